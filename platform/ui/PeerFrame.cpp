/*
 * Turns typed byte bodies into length-prefixed frames, and turns a byte stream that arrives in
 * pieces of any size back into whole frames. The reader has two phases: while m_bodyLength is
 * negative it collects header bytes; once a header is accepted, it collects body bytes until the
 * stated length is reached. Each finished frame waits in a queue until takeFrame removes it. Once
 * the reader fails, it stays failed.
 */
#include "platform/ui/PeerFrame.h"

#include <QtEndian>

namespace platform {
namespace {
// Four bytes of big-endian body length, then one byte of kind.
constexpr qsizetype kFrameHeaderLength = 5;
constexpr qint64 kInitialBodyReserve = 1024 * 1024;

bool isKnownFrameKind(quint8 kind)
{
    // This accepts Invitation through Data only because the enum values run without gaps from 1 to
    // 4.
    return kind >= quint8(PeerFrameKind::Invitation) && kind <= quint8(PeerFrameKind::Data);
}
} // namespace

QByteArray encodePeerFrame(PeerFrameKind kind, QByteArrayView body)
{
    QByteArray frame(kFrameHeaderLength, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    frame[4] = char(kind);
    frame.append(body);
    return frame;
}

bool PeerFrameReader::readHeader()
{
    // For example, the bytes 00 00 01 00 04 give a Data frame whose body is 256 bytes long.
    const quint32 length = qFromBigEndian<quint32>(m_header.constData());
    const auto kind = quint8(m_header.at(4));
    m_header.clear();
    if (!isKnownFrameKind(kind) || qint64(length) > m_maximumLength)
        return false;
    m_kind = PeerFrameKind(kind);
    m_bodyLength = length;
    m_body = QByteArray();
    // A header alone must not make the reader set aside a whole cap of memory.
    m_body.reserve(qsizetype(std::min<qint64>(length, kInitialBodyReserve)));
    return true;
}

bool PeerFrameReader::append(QByteArrayView bytes)
{
    while (!m_failed && !bytes.isEmpty()) {
        if (m_bodyLength < 0) {
            // This takes only the bytes the header still lacks. With 3 header bytes held and a
            // 10-byte chunk, it takes 2, and the other 8 go to the body.
            const qsizetype take = std::min(kFrameHeaderLength - m_header.size(), bytes.size());
            m_header.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (m_header.size() < kFrameHeaderLength)
                break;
            if (!readHeader()) {
                m_failed = true;
                break;
            }
        }
        // A zero-length body finishes here at once with take 0, even when the chunk is used up.
        const qsizetype take = std::min(qsizetype(m_bodyLength - m_body.size()), bytes.size());
        m_body.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_body.size() == m_bodyLength) {
            m_frames.push_back(PeerFrame{m_kind, std::move(m_body)});
            m_body = QByteArray();
            m_bodyLength = -1;
        }
    }
    return !m_failed;
}

// The caller must check hasFrame first; front() on an empty deque is undefined.
PeerFrame PeerFrameReader::takeFrame()
{
    PeerFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

} // namespace platform
