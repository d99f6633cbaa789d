#pragma once

#include <cstdint>
#include <string>

namespace fit {

// What the stream decoder answers, numbered as the converter answers of the FIT protocol.
enum class FitAnswer : int {
    Continue = 0,                    // give the next chunk
    Message = 1,                     // a message of interest is available
    Error = 2,
    EndOfFile = 3,                   // the last chained file ended cleanly with the input
    ProtocolVersionNotSupported = 4,
    DataTypeNotSupported = 5,
    MessageNumberFound = 6,          // never answered here: every message is decoded whole
};

// Why decoding stopped, and where.
struct FitError {
    FitAnswer answer = FitAnswer::Error;
    std::string reason;
    std::uint64_t byteOffset = 0;
};

} // namespace fit
