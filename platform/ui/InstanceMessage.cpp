/*
 * Encodes and decodes the frames that carry a second launch's arguments to the running instance,
 * and collects one frame's bytes as they come from a stream. Encoding writes the header with a
 * placeholder count and patches the count once the fitting arguments are known. Decoding checks
 * every field and refuses the whole message on any inconsistency. The reader rejects an oversized
 * length prefix before the body arrives. launchItemForArgument classifies a single argument as an
 * absolute file path or a URL.
 */
#include "platform/ui/InstanceMessage.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QStringDecoder>
#include <QUrl>
#include <QtEndian>

namespace platform {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'K', 'I'};
// Magic (4), version (1), kind (1) and count (2) make 8 bytes, with the count at offset 6.
constexpr qsizetype kHeaderSize = 4 + 1 + 1 + 2;

void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

quint32 readBigEndian32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

bool fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// Scheme letters as URLs allow them; at least two, so that no drive-letter-like text passes.
bool hasURLScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Needs at least two characters before the colon: "C:/dir" has its colon at 1 and is refused,
    // and text with no colon gives -1 and is refused too.
    if (colon < 2 || !text.at(0).isLetter())
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        const bool allowed = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('+') ||
                             c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

QByteArray encodeInstanceMessage(const InstanceMessage& message)
{
    QByteArray body(kMagic, 4);
    body.append(char(kInstanceMessageVersion));
    body.append(char(message.kind));
    body.append(2, '\0'); // the count, once known
    quint16 count = 0;
    for (const QString& argument : message.arguments) {
        const QByteArray utf8 = argument.toUtf8();
        // The check counts the frame's 4-byte length, the body so far, the 4-byte argument length
        // and the bytes: with a 65000-byte body, a 600-byte argument makes 65608 > 65536 and is
        // left out. Later, shorter arguments may still fit.
        if (count == kMaximumInstanceMessageArguments || 4 + body.size() + 4 + utf8.size() > kMaximumInstanceMessageSize) {
            logLine(QStringLiteral("Single instance: too many or too long arguments; left out \"%1\"").arg(argument));
            continue;
        }
        appendBigEndian32(body, quint32(utf8.size()));
        body.append(utf8);
        ++count;
    }
    // The count is patched in after the loop because skipped arguments are not counted.
    qToBigEndian(count, body.data() + 6);
    QByteArray frame;
    appendBigEndian32(frame, quint32(body.size()));
    // The frame length excludes its own 4 bytes.
    return frame + body;
}

std::optional<InstanceMessage> decodeInstanceMessage(QByteArrayView body, QString* reason)
{
    // The limit covers the body plus the 4-byte prefix, as in encoding.
    if (body.size() + 4 > kMaximumInstanceMessageSize) {
        fail(reason, QStringLiteral("message too long"));
        return std::nullopt;
    }
    // The size check comes first, so the reads of bytes 0 to 7 below stay inside the body.
    if (body.size() < kHeaderSize || QByteArrayView(kMagic, 4) != body.first(4)) {
        fail(reason, QStringLiteral("not a message of this program"));
        return std::nullopt;
    }
    if (quint8(body[4]) != kInstanceMessageVersion) {
        fail(reason, QStringLiteral("unknown version %1").arg(quint8(body[4])));
        return std::nullopt;
    }
    InstanceMessage message;
    const quint8 kind = quint8(body[5]);
    if (kind != quint8(InstanceMessage::Kind::Open) && kind != quint8(InstanceMessage::Kind::Reopen)) {
        fail(reason, QStringLiteral("unknown kind %1").arg(kind));
        return std::nullopt;
    }
    message.kind = InstanceMessage::Kind(kind);
    const quint16 count = qFromBigEndian<quint16>(body.data() + 6);
    // A reopen must carry no arguments.
    if (count > kMaximumInstanceMessageArguments || (message.kind == InstanceMessage::Kind::Reopen && count != 0)) {
        fail(reason, QStringLiteral("%1 arguments").arg(count));
        return std::nullopt;
    }
    qsizetype at = kHeaderSize;
    for (quint16 i = 0; i < count; ++i) {
        // Lengths are compared with the bytes remaining rather than added to `at`, so a length
        // such as 0xFFFFFFFF cannot wrap the position.
        if (body.size() - at < 4) {
            fail(reason, QStringLiteral("truncated"));
            return std::nullopt;
        }
        const quint32 length = readBigEndian32(body, at);
        at += 4;
        if (length > quint32(body.size() - at)) {
            fail(reason, QStringLiteral("truncated"));
            return std::nullopt;
        }
        // A fresh stateless decoder per argument reports invalid UTF-8 through hasError instead of
        // silently replacing it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString argument = decoder.decode(body.sliced(at, length));
        if (decoder.hasError()) {
            fail(reason, QStringLiteral("not UTF-8"));
            return std::nullopt;
        }
        message.arguments.append(argument);
        at += length;
    }
    // Every byte must belong to an argument.
    if (at != body.size()) {
        fail(reason, QStringLiteral("trailing bytes"));
        return std::nullopt;
    }
    return message;
}

InstanceMessageReader::State InstanceMessageReader::append(QByteArrayView bytes)
{
    // The reader is one-shot: once Complete or Invalid, further bytes are ignored and the state
    // stays.
    if (m_state != State::NeedMore)
        return m_state;
    m_buffer.append(bytes);
    if (m_buffer.size() < 4)
        return m_state;
    const quint32 length = readBigEndian32(m_buffer, 0);
    // Checked as soon as the 4 prefix bytes are present, before any body is buffered; widening to
    // qint64 keeps length + 4 from overflowing.
    if (qint64(length) + 4 > kMaximumInstanceMessageSize) {
        m_reason = QStringLiteral("message of %1 bytes is too long").arg(length);
        m_buffer.clear();
        return m_state = State::Invalid;
    }
    // Bytes past the frame make it invalid: with length 10 and 15 bytes buffered, 11 > 10.
    if (m_buffer.size() - 4 > qsizetype(length)) {
        m_reason = QStringLiteral("bytes after the message");
        m_buffer.clear();
        return m_state = State::Invalid;
    }
    if (m_buffer.size() - 4 == qsizetype(length))
        m_state = State::Complete;
    return m_state;
}

std::optional<LaunchItem> launchItemForArgument(const QString& argument, const QString& workingDirectory, QString* reason)
{
    if (argument.isEmpty()) {
        fail(reason, QStringLiteral("empty argument"));
        return std::nullopt;
    }
    for (const QChar c : argument) {
        // Rejects control characters such as NUL and newlines.
        if (c.category() == QChar::Other_Control) {
            fail(reason, QStringLiteral("control character in argument"));
            return std::nullopt;
        }
    }
    // Anything that starts with '-' is refused, so options never pass as files.
    if (argument.startsWith(QLatin1Char('-'))) {
        fail(reason, QStringLiteral("option \"%1\"").arg(argument));
        return std::nullopt;
    }
    if (hasURLScheme(argument)) {
        const QUrl url(argument, QUrl::StrictMode);
        // URLs of other schemes are passed on verbatim.
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return LaunchItem{LaunchItem::Kind::URL, argument};
        const QString host = url.host();
        // A file URL must parse strictly, name no host or localhost, and have an absolute path.
        if (!url.isValid() || !(host.isEmpty() || host == QLatin1String("localhost")) || !url.path().startsWith(QLatin1Char('/'))) {
            fail(reason, QStringLiteral("not a local file URL \"%1\"").arg(argument));
            return std::nullopt;
        }
        return LaunchItem{LaunchItem::Kind::File, QDir::cleanPath(url.toLocalFile())};
    }
    // Absolute paths are cleaned: "/tmp/a/../b" becomes "/tmp/b".
    if (QDir::isAbsolutePath(argument))
        return LaunchItem{LaunchItem::Kind::File, QDir::cleanPath(argument)};
    if (workingDirectory.isEmpty() || !QDir::isAbsolutePath(workingDirectory)) {
        fail(reason, QStringLiteral("relative path \"%1\"").arg(argument));
        return std::nullopt;
    }
    // Relative paths resolve against the working directory: "/tmp" with "x/./y" gives "/tmp/x/y".
    return LaunchItem{LaunchItem::Kind::File, QDir::cleanPath(QDir(workingDirectory).filePath(argument))};
}

} // namespace platform
