#pragma once

#include "src/import/fit/GarminFitDecoder.h"
#include "src/import/fit/protocol/FitMessage.h"

// Reading a message's raw slots in the decoder's conventions: scaled doubles, integers and dates,
// each with the value that stands for "absent".
namespace garmin_fit {

inline double scaledValue(const fit::FitMessage& message, std::uint8_t slot, double scale, double absent = -1.0)
{
    return message.has(slot) ? double(message.raw(slot)) / scale : absent;
}

inline qint64 integerValue(const fit::FitMessage& message, std::uint8_t slot)
{
    return message.has(slot) ? qint64(message.raw(slot)) : -1;
}

inline std::optional<platform::Date> dateValue(const fit::FitMessage& message, std::uint8_t slot)
{
    return message.has(slot) ? GarminFitDecoder::timestampForFitDateTime(message.raw(slot)) : std::nullopt;
}

// The later of two times, either of which may be absent.
inline std::optional<platform::Date> laterDate(std::optional<platform::Date> a, std::optional<platform::Date> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *b > *a ? b : a;
}

} // namespace garmin_fit
