#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <deque>

namespace platform {

// What travels on a phone-sync session: frames of a five-byte header (the body's length,
// 32 bits big-endian, then the kind) and the body. One send is one frame, so the receiver
// gets exactly the bytes that were sent, in one piece.
enum class PeerFrameKind : quint8 { Invitation = 1, Accept = 2, Decline = 3, Data = 4 };

// The largest body a session accepts unless told otherwise.
inline constexpr qint64 kDefaultMaximumPeerFrameLength = qint64(64) * 1024 * 1024;

QByteArray encodePeerFrame(PeerFrameKind kind, QByteArrayView body);

struct PeerFrame {
    PeerFrameKind kind;
    QByteArray body;
};

// Cuts the bytes of a session, in pieces of any size, into frames. A header that names an
// unknown kind or a body above the cap fails the reader before anything is allocated.
class PeerFrameReader {
public:
    explicit PeerFrameReader(qint64 maximumLength = kDefaultMaximumPeerFrameLength) : m_maximumLength(maximumLength) {}

    // False once the stream is invalid; later bytes are ignored.
    bool append(QByteArrayView bytes);
    bool hasFailed() const { return m_failed; }
    bool hasFrame() const { return !m_frames.empty(); }
    PeerFrame takeFrame();

private:
    bool readHeader();

    qint64 m_maximumLength;
    QByteArray m_header;
    QByteArray m_body;
    qint64 m_bodyLength = -1;
    PeerFrameKind m_kind = PeerFrameKind::Data;
    std::deque<PeerFrame> m_frames;
    bool m_failed = false;
};

} // namespace platform
