/*
 * Checks the single-instance machinery from the message format up to running processes.
 * encodeInstanceMessage puts four length bytes before each body. decodeInstanceMessage reads the
 * body alone and gives a reason when it refuses one. InstanceMessageReader gathers a frame from
 * pieces of any size. launchItemForArgument decides which command-line arguments count as files or
 * URLs. The SingleInstance test then starts the probe program twice with the same runtime folder:
 * the first prints the socket it listens on and one line per event, and each second start must
 * forward its items and exit without printing.
 */
#include "platform/ui/InstanceMessage.h"

#include "support/LogCapture.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Bodies without their length prefix.
QByteArray bodyOf(const InstanceMessage& message)
{
    // Skips the four length bytes that encodeInstanceMessage puts before every body, since
    // decodeInstanceMessage takes the body alone.
    return encodeInstanceMessage(message).mid(4);
}

TEST(InstanceMessage, PathsAndURLsTravelInTheirOrder)
{
    // The path carries non-ASCII letters and a space, and the URL a percent escape, so the round
    // trip shows both travel unchanged and in the order given.
    const InstanceMessage open{InstanceMessage::Kind::Open,
                               {QStringLiteral("/home/ann/Läufe 2024.tarvik5"), QStringLiteral("tarvik-fitbit://abc%20d")}};
    EXPECT_EQ(decodeInstanceMessage(bodyOf(open)), open);
    // A Reopen with no arguments must round-trip too.
    const InstanceMessage reopen{InstanceMessage::Kind::Reopen, {}};
    EXPECT_EQ(decodeInstanceMessage(bodyOf(reopen)), reopen);

    InstanceMessageReader reader;
    const QByteArray frame = encodeInstanceMessage(open);
    // Feeds the frame one byte at a time and stops one byte short. Every byte before the last must
    // leave the reader waiting, so it finishes neither on a partial header nor on a partial
    // argument.
    for (qsizetype i = 0; i + 1 < frame.size(); ++i)
        ASSERT_EQ(reader.append(frame.mid(i, 1)), InstanceMessageReader::State::NeedMore);
    // Only the final byte completes the frame, and body() then holds exactly the body that decodes
    // back to the message.
    ASSERT_EQ(reader.append(frame.right(1)), InstanceMessageReader::State::Complete);
    EXPECT_EQ(decodeInstanceMessage(reader.body()), open);
}

TEST(InstanceMessage, ArgumentsPastTheLimitsAreLeftOut)
{
    InstanceMessage many{InstanceMessage::Kind::Open, {}};
    // 300 arguments, 44 of them past the count limit.
    for (int i = 0; i < 300; ++i)
        many.arguments.append(QStringLiteral("/tmp/%1.fit").arg(i));
    tarvik::test::LogCapture log;
    const auto decoded = decodeInstanceMessage(bodyOf(many));
    ASSERT_TRUE(decoded);
    // The decoder keeps the first kMaximumInstanceMessageArguments in order and drops the rest;
    // with /tmp/255.fit last, that limit is 256.
    EXPECT_EQ(decoded->arguments.size(), kMaximumInstanceMessageArguments);
    EXPECT_EQ(decoded->arguments.last(), QStringLiteral("/tmp/255.fit"));

    const InstanceMessage huge{InstanceMessage::Kind::Open,
                               {QStringLiteral("/a"), QStringLiteral("/") + QString(70000, QLatin1Char('x')), QStringLiteral("/b")}};
    const QByteArray frame = encodeInstanceMessage(huge);
    EXPECT_LE(frame.size(), kMaximumInstanceMessageSize);
    EXPECT_EQ(decodeInstanceMessage(frame.mid(4))->arguments, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    // One log line for each of the 44 arguments past the count, plus one for the argument left out
    // for its size: 300 - 256 + 1 = 45.
    EXPECT_EQ(log.lines.size(), 300 - 256 + 1);
}

TEST(InstanceMessage, MalformedBodiesAreRefused)
{
    // The good body is one Open with the argument /x. The cases below patch it at fixed offsets:
    // byte 4 is the version, byte 5 the kind, bytes 6-7 a big-endian argument count, bytes 8-11
    // the big-endian length of the first argument, and bytes 12-13 its text.
    const QByteArray good = bodyOf({InstanceMessage::Kind::Open, {QStringLiteral("/x")}});
    QByteArray badVersion = good;
    badVersion[4] = 2;
    QByteArray badKind = good;
    badKind[5] = 9;
    QByteArray reopenWithArguments = good;
    // Kind 2 is the Reopen, which may carry no arguments, so this body is refused although its
    // layout is otherwise intact.
    reopenWithArguments[5] = 2;
    QByteArray tooManyCounted = good;
    // A count of 5 while the bytes hold only one argument.
    qToBigEndian(quint16(5), tooManyCounted.data() + 6);
    QByteArray overlong = good;
    // A length of 0xFFFFFFF0 reaches far beyond the two bytes that follow it.
    qToBigEndian(quint32(0xFFFFFFF0u), overlong.data() + 8);
    QByteArray badUtf8 = good;
    // 0xC3 opens a two-byte UTF-8 sequence, and as the last byte of the body nothing completes it.
    badUtf8[13] = char(0xC3);
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"empty", {}},
        {"foreign", QByteArray("GET / HTTP/1.1\r\n\r\n")},
        {"short header", good.left(6)},
        {"version", badVersion},
        {"kind", badKind},
        {"reopen with arguments", reopenWithArguments},
        {"count past the bytes", tooManyCounted},
        {"length past the end", overlong},
        {"truncated argument", good.left(good.size() - 1)},
        {"trailing bytes", good + "z"},
        {"not UTF-8", badUtf8},
    };
    for (const auto& c : cases) {
        QString reason;
        // Every case, from empty input to one stray trailing byte, must both fail and explain why
        // through the reason out-parameter.
        EXPECT_FALSE(decodeInstanceMessage(c.body, &reason)) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
    }

    // The reader refuses a declared length past the limit before any body arrives.
    InstanceMessageReader reader;
    // Only the four header bytes are appended. A declared length equal to
    // kMaximumInstanceMessageSize is already refused, so the reader never waits for a body it
    // would reject.
    QByteArray header(4, '\0');
    qToBigEndian(quint32(kMaximumInstanceMessageSize), header.data());
    EXPECT_EQ(reader.append(header), InstanceMessageReader::State::Invalid);
}

TEST(LaunchItem, OnlyPathsAndURLsAreLaunchItems)
{
    using Kind = LaunchItem::Kind;
    // Each case gives the argument, the working directory it resolves against (empty for none),
    // the expected kind or none when it is no launch item, and the expected value. A trailing
    // slash is dropped from an absolute path, and a relative path needs a working directory. A
    // file URL is percent-decoded but refused with a host. Other schemes pass unchanged as URLs.
    // Options, the empty string and a path with a newline are never items.
    const struct {
        QString argument;
        QString workingDirectory;
        std::optional<Kind> kind;
        QString value;
    } cases[] = {
        {"/data/run.tarvik5/", {}, Kind::File, "/data/run.tarvik5"},
        {"run.tarvik", "/home/ann", Kind::File, "/home/ann/run.tarvik"},
        {"run.tarvik", {}, std::nullopt, {}},
        {"file:///data/R%C3%BCn.tarvik", {}, Kind::File, QStringLiteral("/data/R\u00fcn.tarvik")},
        {"file://otherhost/data/a.tarvik", {}, std::nullopt, {}},
        {"tarvik-fitbit://abc%20d", {}, Kind::URL, "tarvik-fitbit://abc%20d"},
        {"https://example.org/", {}, Kind::URL, "https://example.org/"},
        {"--new-instance", "/home/ann", std::nullopt, {}},
        {"-session", "/home/ann", std::nullopt, {}},
        {"", "/home/ann", std::nullopt, {}},
        {"/tmp/a\nb", {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto item = launchItemForArgument(c.argument, c.workingDirectory);
        // The ASSERT stops the test on a mismatch, so *c.kind is read only when an item was both
        // expected and produced.
        ASSERT_EQ(item.has_value(), c.kind.has_value()) << c.argument.toStdString();
        if (item) {
            EXPECT_EQ(item->kind, *c.kind) << c.argument.toStdString();
            EXPECT_EQ(item->value, c.value);
        }
    }
}

// The probe program over the platform, started with a runtime folder of the test's own.
class Probe {
public:
    // Every probe in a test gets the same runtime folder, so a second probe finds the first one's
    // socket; the offscreen platform lets it run without a display.
    explicit Probe(const QString& runtimeFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        // Standard error goes straight to the test's own output, so nextLine and readAll see
        // standard output only.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Probe()
    {
        // Kills the probe if it still runs and waits up to 5 s, so no probe outlives its test.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    void start(const QStringList& arguments) { m_process.start(QStringLiteral(TARVIK_UI_PROBE), arguments); }
    // The next line it prints, or empty after 10 s.
    QString nextLine()
    {
        // Polls in 100 ms slices until a whole line is buffered or 10 s pass; on a timeout
        // readLine yields nothing, and trimmed drops the newline.
        const QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// Starts a second probe and answers its exit code (-1 when it did not end within 5 s).
int secondStart(const QString& runtimeFolder, const QStringList& arguments)
{
    // Waiting 5 s and checking for a normal exit turns both a hang and a crash into -1, which no
    // expected exit code matches.
    Probe second(runtimeFolder);
    second.start(arguments);
    if (!second.process().waitForFinished(5000) || second.process().exitStatus() != QProcess::NormalExit)
        return -1;
    // A second start that printed a listening line would have become a first instance itself.
    EXPECT_TRUE(second.process().readAll().isEmpty()) << "a second start goes no further than forwarding";
    return second.process().exitCode();
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsToTheFirstAndEnds)
{
    QTemporaryDir runtime;
    // The runtime folder is made owner-only before the first probe starts, as a per-user runtime
    // folder is expected to be.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    Probe first(runtime.path());
    first.start({});
    const QString listening = first.nextLine();
    ASSERT_TRUE(listening.startsWith(QStringLiteral("listening "))) << listening.toStdString();
    // mid(10) strips the ten characters of "listening ", leaving the socket path.
    const QString socketPath = listening.mid(10);

    // Only the same user may open the socket.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // 077 masks the group and other permission bits, and all of them must be clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;

    const QString document = runtime.filePath(QStringLiteral("Runs.tarvik5"));
    // The --verbose option is not forwarded: only the file and the URL produce lines, in the order
    // given.
    EXPECT_EQ(secondStart(runtime.path(), {document, QStringLiteral("tarvik-fitbit://abc%20d"), QStringLiteral("--verbose")}), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("open-file %1 main").arg(document));
    EXPECT_EQ(first.nextLine(), QStringLiteral("url tarvik-fitbit://abc%20d main"));

    // Without arguments: the dock click, first with no window shown, then with the one it showed.
    EXPECT_EQ(secondStart(runtime.path(), {}), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("reopen 0 main"));
    EXPECT_EQ(secondStart(runtime.path(), {}), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("reopen 1 main"));

    // Malformed, oversized and foreign messages are dropped; the first instance goes on.
    auto send = [&](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState) << "the instance closes on bad input";
    };
    QByteArray oversized(4, '\0');
    // A header declaring a body of 10 * 1024 * 1024 bytes, followed by only 1000 of them. The
    // connection must still close rather than wait for the rest.
    qToBigEndian(quint32(10 * 1024 * 1024), oversized.data());
    send(oversized + QByteArray(1000, 'x'));
    // A complete frame, length 5 then five bytes, whose body is no valid message. The size 9 is
    // passed because the leading zero bytes would end a plain C string.
    send(QByteArray("\0\0\0\x05hello", 9));
    QByteArray relative = encodeInstanceMessage({InstanceMessage::Kind::Open, {QStringLiteral("relative.tarvik"), QStringLiteral("/ok.tarvik")}});
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(relative);
        // Waiting for a reply rather than for the close shows the instance answers a message it
        // accepts; the socket closes when the block ends.
        ASSERT_TRUE(socket.waitForReadyRead(2000)) << "a well-formed message is acknowledged";
    }
    EXPECT_EQ(first.nextLine(), QStringLiteral("open-file /ok.tarvik main")) << "only the absolute path is opened";
    // After the refused connections a regular second start is still served.
    EXPECT_EQ(secondStart(runtime.path(), {document}), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("open-file %1 main").arg(document));

    // A crashed first instance leaves its socket behind: the next start becomes the first.
    first.process().kill();
    ASSERT_TRUE(first.process().waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(socketPath));
    Probe next(runtime.path());
    next.start({});
    // The new probe listens on the very path the first one printed, so a stale socket file does
    // not stop a later first instance.
    EXPECT_EQ(next.nextLine(), listening);
}

} // namespace
