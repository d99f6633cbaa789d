#pragma once

#include <cstdint>

namespace fit {

// A FIT base type: its size in bytes, how its bits read and the value that means "none".
struct FitBaseType {
    std::uint8_t number = 0; // the low five bits of the base-type byte
    std::uint8_t size = 1;
    bool isSigned = false;
    bool isFloat = false;
    std::uint64_t invalid = 0xFF;
};

inline constexpr std::uint8_t kFitBaseTypeCount = 17;

// The base type of a definition's base-type byte; null for a number the protocol does not know.
const FitBaseType* fitBaseType(std::uint8_t baseTypeByte);

// Named numbers of the base types the profile uses.
namespace base {
inline constexpr std::uint8_t Enum = 0, Sint8 = 1, Uint8 = 2, Sint16 = 3, Uint16 = 4, Sint32 = 5,
                              Uint32 = 6, String = 7, Float32 = 8, Float64 = 9, Uint8z = 10,
                              Uint16z = 11, Uint32z = 12, Byte = 13, Sint64 = 14, Uint64 = 15,
                              Uint64z = 16;
} // namespace base

} // namespace fit
