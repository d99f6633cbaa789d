// Messages of a second start, as another process may send them: any bytes, in any pieces,
// either make one well-formed message or are refused; what is accepted encodes back to the
// same message.
#include "platform/ui/InstanceMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // The socket hands bytes over in pieces of any size: the first byte chooses them.
    const qsizetype piece = input.isEmpty() ? 1 : qsizetype(std::uint8_t(input[0])) + 1;
    platform::InstanceMessageReader reader;
    for (qsizetype at = 0; at < input.size() && reader.state() == platform::InstanceMessageReader::State::NeedMore; at += piece)
        reader.append(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)));

    const QByteArray body = reader.state() == platform::InstanceMessageReader::State::Complete ? reader.body() : input;
    const auto message = platform::decodeInstanceMessage(body);
    if (!message)
        return 0;
    for (const QString& argument : message->arguments)
        (void)platform::launchItemForArgument(argument, {});
    if (platform::decodeInstanceMessage(platform::encodeInstanceMessage(*message).mid(4)) != message)
        std::abort();
    return 0;
}
