#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// What a second start of the program hands to the running one: the files and URLs it was
// given, or a reopen when it was given none. Only paths and URLs travel, never options.
struct InstanceMessage {
    enum class Kind : quint8 { Open = 1, Reopen = 2 };
    Kind kind = Kind::Reopen;
    QStringList arguments;

    friend bool operator==(const InstanceMessage&, const InstanceMessage&) = default;
};

// A frame is a 32-bit big-endian length and a body: "TVKI", version, kind, a 16-bit count
// and the arguments, each a 32-bit length and UTF-8 bytes.
constexpr qsizetype kMaximumInstanceMessageSize = 64 * 1024;
constexpr int kMaximumInstanceMessageArguments = 256;
constexpr quint8 kInstanceMessageVersion = 1;

// The whole frame. Arguments past the limits are left out with a log line.
QByteArray encodeInstanceMessage(const InstanceMessage& message);
// A body as it came from another process: nothing, with the reason, unless it is well formed.
std::optional<InstanceMessage> decodeInstanceMessage(QByteArrayView body, QString* reason = nullptr);

// Collects the bytes of one frame from a socket, refusing a length past the limit before
// reading the body.
class InstanceMessageReader {
public:
    enum class State { NeedMore, Complete, Invalid };
    State append(QByteArrayView bytes);
    State state() const { return m_state; }
    // The body once complete.
    QByteArray body() const { return m_buffer.mid(4); }
    const QString& reason() const { return m_reason; }

private:
    QByteArray m_buffer;
    State m_state = State::NeedMore;
    QString m_reason;
};

// One argument of a start: an absolute file path (from a path or a file URL; a relative
// path counts from `workingDirectory`, and is refused without one) or a URL of another
// scheme, as given. Options, empty texts, control characters and anything else: nothing,
// with the reason.
struct LaunchItem {
    enum class Kind { File, URL };
    Kind kind = Kind::File;
    QString value; // the absolute path, or the URL text
};
std::optional<LaunchItem> launchItemForArgument(const QString& argument, const QString& workingDirectory, QString* reason = nullptr);

} // namespace platform
