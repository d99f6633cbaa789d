// FIT protocol layer: any input decodes to an end or an error, never past the input; fed in
// chunks (their size taken from the input) it gives the same messages and answer as whole.
#include "src/import/fit/protocol/FitStreamDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::uint64_t> values;
    fit::FitAnswer answer = fit::FitAnswer::Continue;
};

Outcome decode(const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    Outcome outcome;
    fit::FitStreamDecoder decoder;
    std::size_t position = 0;
    do {
        const std::size_t take = std::min(chunk, size - position);
        decoder.setInput(data + position, take, position + take == size);
        position += take;
        while ((outcome.answer = decoder.read()) == fit::FitAnswer::Message) {
            const fit::FitMessage& m = decoder.message();
            outcome.values.push_back(m.globalNumber);
            outcome.values.insert(outcome.values.end(), m.values.begin(), m.values.begin() + m.profile->slotCount);
            outcome.values.insert(outcome.values.end(), m.array.begin(), m.array.begin() + m.arrayCount);
        }
        if (outcome.answer != fit::FitAnswer::Continue)
            return outcome;
    } while (position < size);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Outcome whole = decode(data, size, size);
    if (whole.answer == fit::FitAnswer::Continue)
        std::abort(); // the last input always ends in an answer
    const std::size_t chunk = size ? 1 + data[size / 2] % 64 : 1;
    const Outcome chunked = decode(data, size, chunk);
    if (chunked.answer != whole.answer || chunked.values != whole.values)
        std::abort();
    return 0;
}
