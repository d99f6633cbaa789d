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

// Named numbers of the base types.
namespace base {
inline constexpr std::uint8_t Enum = 0, Sint8 = 1, Uint8 = 2, Sint16 = 3, Uint16 = 4, Sint32 = 5,
                              Uint32 = 6, String = 7, Float32 = 8, Float64 = 9, Uint8z = 10,
                              Uint16z = 11, Uint32z = 12, Byte = 13, Sint64 = 14, Uint64 = 15,
                              Uint64z = 16;
} // namespace base

inline constexpr FitBaseType kFitBaseTypes[kFitBaseTypeCount] = {
    {base::Enum, 1, false, false, 0xFF},
    {base::Sint8, 1, true, false, 0x7F},
    {base::Uint8, 1, false, false, 0xFF},
    {base::Sint16, 2, true, false, 0x7FFF},
    {base::Uint16, 2, false, false, 0xFFFF},
    {base::Sint32, 4, true, false, 0x7FFFFFFF},
    {base::Uint32, 4, false, false, 0xFFFFFFFF},
    {base::String, 1, false, false, 0x00},
    {base::Float32, 4, false, true, 0xFFFFFFFF},
    {base::Float64, 8, false, true, 0xFFFFFFFFFFFFFFFF},
    {base::Uint8z, 1, false, false, 0x00},
    {base::Uint16z, 2, false, false, 0x0000},
    {base::Uint32z, 4, false, false, 0x00000000},
    {base::Byte, 1, false, false, 0xFF},
    {base::Sint64, 8, true, false, 0x7FFFFFFFFFFFFFFF},
    {base::Uint64, 8, false, false, 0xFFFFFFFFFFFFFFFF},
    {base::Uint64z, 8, false, false, 0x0000000000000000},
};

// The base type of a definition's base-type byte; null for a number the protocol does not know.
inline const FitBaseType* fitBaseType(std::uint8_t baseTypeByte)
{
    const std::uint8_t number = baseTypeByte & 0x1F;
    return number < kFitBaseTypeCount ? &kFitBaseTypes[number] : nullptr;
}

} // namespace fit
