/*
 * Picks a zone for an offset by scanning every available zone id and comparing each zone's offset
 * at the current moment.
 */
#include "framework/common/TimeZoneAdditions.h"

#include "platform/core/Date.h"

#include <QDateTime>
#include <cmath>

QTimeZone bestTimeZoneWithOffset(double offset)
{
    const QDateTime now = platform::Date::now().toDateTime();
    const bool east = offset >= 0.0;
    QTimeZone best;
    double bestDifference = INFINITY;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QTimeZone zone(id);
        const int zoneOffset = zone.offsetFromUtc(now);
        // Zones on the other side are skipped even when nearer: for an offset of -1800, a zone at
        // 0 counts as east and is never taken.
        if ((zoneOffset >= 0) != east)
            continue;
        const double difference = std::fabs(zoneOffset - offset);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = zone;
        }
    }
    return best;
}
