/*
 * Turns a coordinate value into localized text in degrees-minutes-seconds or decimal-degree form.
 * A value is read through a reader registered for its meta type, else from a QVariantMap with
 * "latitude" and "longitude" keys, else from a key-value object with those keys. Registered
 * readers live in one process-wide table guarded by a mutex, so registering and reading may run on
 * different threads.
 */
#include "framework/common/transformers/CoordinateValueTransformer.h"

#include "platform/core/Localization.h"
#include "platform/core/Object.h"

#include <QHash>

#include <cmath>
#include <mutex>

using platform::localized;
using platform::localizedFormat;

namespace {

struct CoordinateTypes {
    std::mutex mutex;
    // Keyed by meta type id.
    QHash<int, CoordinateValueTransformer::CoordinateReader> readers;
};

CoordinateTypes& coordinateTypes()
{
    static CoordinateTypes types;
    return types;
}

CoordinateValueTransformer::CoordinateReader readerForType(int typeId)
{
    CoordinateTypes& types = coordinateTypes();
    std::lock_guard lock(types.mutex);
    // For an id never registered, value() gives a default-constructed reader, which the check in
    // readCoordinate treats as absent.
    return types.readers.value(typeId);
}

bool readCoordinate(const QVariant& value, double& latitude, double& longitude)
{
    // A registered reader wins over the map and object paths; its point carries latitude in x and
    // longitude in y.
    if (const auto reader = readerForType(value.typeId())) {
        const QPointF coordinate = reader(value);
        latitude = coordinate.x();
        longitude = coordinate.y();
        return true;
    }
    const QString latitudeKey = QStringLiteral("latitude");
    const QString longitudeKey = QStringLiteral("longitude");
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        if (!map.contains(latitudeKey) || !map.contains(longitudeKey))
            return false;
        latitude = map.value(latitudeKey).toDouble();
        longitude = map.value(longitudeKey).toDouble();
        return true;
    }
    // Any other value is tried as a key-value object; no object, or a missing key, reports
    // failure.
    const platform::ObjectRef object = platform::kvc::toObject(value);
    if (!object || !object->hasKey(latitudeKey) || !object->hasKey(longitudeKey))
        return false;
    latitude = object->valueForKey(latitudeKey).toDouble();
    longitude = object->valueForKey(longitudeKey).toDouble();
    return true;
}

struct DegreesMinutesSeconds {
    qint64 degrees;
    qint64 minutes;
    double seconds;
};

// Seconds are cut to tenths, never rounded up to 60.
DegreesMinutesSeconds split(double x)
{
    // 12.515625 splits into 12°, 30′ and 56.2″: 0.9375 minutes × 600 = 562.5 tenths of a second,
    // cut to 562.
    const double degrees = std::trunc(x);
    const double minutesAndFraction = (x - degrees) * 60.0;
    const double minutes = std::trunc(minutesAndFraction);
    const double tenths = std::trunc((minutesAndFraction - minutes) * 600.0);
    return {static_cast<qint64>(degrees), static_cast<qint64>(minutes), tenths / 10.0};
}

} // namespace

// Registering a type again replaces its earlier reader.
void CoordinateValueTransformer::registerCoordinateType(QMetaType type, CoordinateReader reader)
{
    CoordinateTypes& types = coordinateTypes();
    std::lock_guard lock(types.mutex);
    types.readers.insert(type.id(), reader);
}

QString CoordinateValueTransformer::stringForCoordinate(double latitude, double longitude) const
{
    // Letters follow the sign before fabs, so the printed numbers are always absolute; latitude 0
    // gets N.
    const QString latitudeLetter = localized(latitude < 0 ? QStringLiteral("GPS:S") : QStringLiteral("GPS:N"));
    const QString longitudeLetter = localized(longitude > 0 ? QStringLiteral("GPS:E") : QStringLiteral("GPS:W"));
    // The classic form always shows both coordinates; the latitude-only and longitude-only flags
    // apply only to the decimal form.
    if (m_classic) {
        const DegreesMinutesSeconds lat = split(std::fabs(latitude));
        const DegreesMinutesSeconds lon = split(std::fabs(longitude));
        return localizedFormat(QStringLiteral("METR-COOR:%ld°%ld′%.1f″%@ %ld°%ld′%.1f″%@"), lat.degrees, lat.minutes,
                               lat.seconds, latitudeLetter, lon.degrees, lon.minutes, lon.seconds, longitudeLetter);
    }
    const QString singleKey = QStringLiteral("METR-COOR:%.5f\\UC2B0%@");
    // Checked before longitude-only, so with both flags set only the latitude is shown.
    if (m_latitudeOnly)
        return localizedFormat(singleKey, std::fabs(latitude), latitudeLetter);
    if (m_longitudeOnly)
        return localizedFormat(singleKey, std::fabs(longitude), longitudeLetter);
    return localizedFormat(QStringLiteral("METR-COOR:%.5f\\UC2B0%@ %.5f\\UC2B0%@"), std::fabs(latitude), latitudeLetter,
                           std::fabs(longitude), longitudeLetter);
}

QVariant CoordinateValueTransformer::transformedValue(const QVariant& value) const
{
    // An invalid value gives an invalid result without reaching raiseForValue.
    if (!value.isValid())
        return {};
    double latitude = 0.0;
    double longitude = 0.0;
    // A value none of the readers accepts is passed to raiseForValue.
    if (!readCoordinate(value, latitude, longitude))
        platform::transformer::raiseForValue(QStringLiteral("Value (%@) does not respond to -latitude or -longitude."), value);
    return stringForCoordinate(latitude, longitude);
}
