// Bytes of a phone-sync session, as a nearby device may send them: any bytes, in any pieces,
// are cut into frames or refused, and every frame body either decodes to a message or is
// refused; what decodes encodes again and decodes to the same kind.
#include "platform/ui/PeerFrame.h"
#include "src/network/TarvikNetworkMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // The first byte chooses the size of the pieces the socket hands over.
    const qsizetype piece = input.isEmpty() ? 1 : qsizetype(std::uint8_t(input[0])) + 1;
    platform::PeerFrameReader reader(qint64(1) << 20);
    QList<QByteArray> bodies;
    for (qsizetype at = 1; at < input.size() && !reader.hasFailed(); at += piece) {
        reader.append(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)));
        while (reader.hasFrame())
            bodies.append(reader.takeFrame().body);
    }
    // Bytes that are no frames are tried as a packet too.
    if (bodies.isEmpty())
        bodies.append(input);

    for (const QByteArray& body : bodies) {
        const auto message = TarvikNetworkMessage::networkMessageWithData(body);
        if (!message)
            continue;
        if (message->payloadSize() != body.size())
            std::abort();
        (void)message->description();
        const auto again = TarvikNetworkMessage::networkMessageWithData(message->data());
        if (!again || again->type() != message->type())
            std::abort();
    }
    return 0;
}
