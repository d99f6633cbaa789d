/*
 * Converts between reference-date seconds and Qt's epoch milliseconds, rounding to the nearest
 * millisecond toward Qt, and reads now from the installed clock.
 */
#include "platform/core/Date.h"

#include "platform/core/Clock.h"

#include <QDateTime>
#include <cmath>

namespace platform {

Date Date::now()
{
    return Clock::current().now();
}

Date Date::fromDateTime(const QDateTime& dateTime)
{
    return fromUnixTime(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    const auto msecs = static_cast<qint64>(std::llround(timeIntervalSince1970() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace platform
