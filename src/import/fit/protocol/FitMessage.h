#pragma once

#include "src/import/fit/protocol/FitProfile.h"

#include <array>
#include <cstdint>

namespace fit {

// One decoded message of interest: its profile fields as raw values (the unit of the profile,
// unscaled), each slot holding its invalid value where the file supplied none.
struct FitMessage {
    std::uint16_t globalNumber = 0;
    std::uint64_t byteOffset = 0; // of the record header in the stream
    std::uint32_t byteSize = 0;   // of the record, header included
    const FitMessageProfile* profile = nullptr;
    std::array<std::uint64_t, kMaxSlots> values{};
    // The elements of the one array field (hrv time), invalid elements included.
    std::array<std::uint16_t, 255> array{};
    std::uint16_t arrayCount = 0;

    std::uint64_t raw(std::uint8_t slot) const { return values[slot]; }
    bool has(std::uint8_t slot) const { return values[slot] != profile->invalid[slot]; }
    // The value of a signed slot (sint8, sint32), sign-extended.
    std::int64_t signedValue(std::uint8_t slot) const;
};

} // namespace fit
