/*
 * Sign-extends a slot's unsigned raw value from the byte size of the profile's base type for that
 * slot, so a 1-byte raw 0xFF reads as -1.
 */
#include "src/import/fit/protocol/FitMessage.h"

#include "src/import/fit/protocol/FitBaseType.h"

namespace fit {

std::int64_t FitMessage::signedValue(std::uint8_t slot) const
{
    switch (fitBaseType(profile->fields[slot].baseType)->size) {
    case 1: return static_cast<std::int8_t>(values[slot]);
    case 2: return static_cast<std::int16_t>(values[slot]);
    case 4: return static_cast<std::int32_t>(values[slot]);
    default: return static_cast<std::int64_t>(values[slot]);
    }
}

} // namespace fit
