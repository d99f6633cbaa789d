/*
 * Holds the 17 FIT base types, indexed by the low five bits of a definition's base-type byte, and
 * looks them up. Each entry gives the type's size in bytes, whether it is signed or a float, and
 * its invalid value.
 */
#include "src/import/fit/protocol/FitBaseType.h"

namespace fit {

namespace {

constexpr FitBaseType kBaseTypes[kFitBaseTypeCount] = {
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

} // namespace

const FitBaseType* fitBaseType(std::uint8_t baseTypeByte)
{
    // Only the low five bits select the type. Example: 0x84 gives 4 (Uint16), and numbers 17 to 31
    // give null.
    const std::uint8_t number = baseTypeByte & 0x1F;
    return number < kFitBaseTypeCount ? &kBaseTypes[number] : nullptr;
}

} // namespace fit
