#pragma once

#include "platform/core/Date.h"

#include <QString>
#include <optional>

class QTimeZone;

// Time stamps of device files and online services, and the fixed UTC forms the
// exporters write. The parsers keep no shared state: import threads call them at once.

// "yyyy-MM-dd HH:mm:ss ±hhmm" (blanks may repeat).
std::optional<platform::Date> dateWithTimestamp(const QString& text);

// ISO-8601-like stamps: date, "T" or a blank, time, optional ".fraction", then
// nothing (UTC), "Z", a numeric offset (±hhmm or ±hh:mm; others read as UTC) or a
// zone name (its current offset). With `useTimeZone`, a stamp whose zone is not named
// is read as wall-clock time in `zone`. A null text gives no date.
std::optional<platform::Date> dateWithGPSTimeStamp(const QString& text, const QTimeZone& zone, bool useTimeZone);
// With `usingLocalTimezone`, stamps without a named zone are local time.
std::optional<platform::Date> dateWithGPSTimeStamp(const QString& text, bool usingLocalTimezone = false);

// "2012-03-04T05:06:07Z" (fractions dropped).
QString GPSTimeStamp(platform::Date date);
// The UTC day, "2012-03-04".
QString GPSDate(platform::Date date);
