#pragma once

#include "src/import/fit/protocol/FitStreamDecoder.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

namespace fit::test {

struct Decoded {
    std::vector<FitMessage> messages;
    FitAnswer end = FitAnswer::Continue;
    FitError error;
};

// Decodes the data fed in chunks of `chunk` bytes (0: all at once).
// `crcCheckedSize`: the size the caller claims to have checked the whole-stream CRC of (0: none).
inline Decoded decodeFit(const QByteArray& data, std::size_t chunk = 0, std::uint64_t crcCheckedSize = 0)
{
    Decoded result;
    FitStreamDecoder decoder;
    decoder.setWholeStreamCrcChecked(crcCheckedSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const auto size = static_cast<std::size_t>(data.size());
    std::size_t position = 0;
    do {
        const std::size_t take = chunk ? std::min(chunk, size - position) : size;
        decoder.setInput(bytes + position, take, position + take == size);
        position += take;
        FitAnswer answer;
        while ((answer = decoder.read()) == FitAnswer::Message)
            result.messages.push_back(decoder.message());
        if (answer != FitAnswer::Continue) {
            result.end = answer;
            result.error = decoder.error();
            return result;
        }
    } while (position < size);
    return result;
}

} // namespace fit::test
