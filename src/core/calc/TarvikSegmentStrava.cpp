/*
 * Builds a TarvikSegment from one Strava segment JSON object, or returns null when the object
 * lacks a usable id or at least three plausible coordinates. Every number is read only when it is
 * a finite JSON number. The track comes from the encoded polyline under "map", or else from
 * "points". Grades in percent become fractions, and a negative distance, elevation gain or star
 * count counts as missing.
 */
#include "src/core/calc/EncodedPolyline.h"
#include "src/core/calc/TarvikSegment.h"

#include <QJsonValue>
#include <cmath>

namespace {

// Strava's ids are whole numbers well inside the exact range of a double.
constexpr double kLargestExactWholeNumber = 9007199254740992.0;
// Fewer points than this make the object describe no segment.
constexpr qsizetype kMinimumCoordinates = 3;

// Missing keys, nulls, strings and non-finite values all give none, so callers never see a default
// zero.
std::optional<double> finiteNumber(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A grade of 6.5 percent becomes 0.065; a missing grade stays missing.
std::optional<double> percentAsFraction(const QJsonObject& json, const QString& key)
{
    const std::optional<double> percent = finiteNumber(json, key);
    return percent ? std::optional<double>(*percent / 100.0) : std::nullopt;
}

// The id must be a whole number from 1 to the limit, so 0, -4 and 12.5 give none; the checked
// double also serves as the fallback for toInteger.
std::optional<qint64> stravaIdOf(const QJsonObject& json)
{
    const std::optional<double> id = finiteNumber(json, QStringLiteral("id"));
    if (!id || *id < 1.0 || *id > kLargestExactWholeNumber || std::floor(*id) != *id)
        return std::nullopt;
    return json.value(QStringLiteral("id")).toInteger(qint64(*id));
}

// Latitudes beyond the poles or longitudes beyond the date line are damaged input.
bool coordinatesArePlausible(const QList<GeoCoordinate>& coordinates)
{
    for (const GeoCoordinate& coordinate : coordinates)
        if (std::abs(coordinate.latitude()) > 90.0 || std::abs(coordinate.longitude()) > 180.0)
            return false;
    return true;
}

// Gives none for a non-string value or a string that does not decode, and rejects the whole list
// when any one coordinate is out of range.
std::optional<QList<GeoCoordinate>> coordinatesOfPolyline(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    std::optional<QList<GeoCoordinate>> coordinates = PVCoordinatesFromEncodedPolyline(value.toString());
    if (coordinates && !coordinatesArePlausible(*coordinates))
        return std::nullopt;
    return coordinates;
}

// When "map" holds an object whose polyline is missing, undecodable or implausible, "points" is
// tried next, so either source can supply the track.
std::optional<QList<GeoCoordinate>> coordinatesOf(const QJsonObject& json)
{
    const QJsonValue map = json.value(QStringLiteral("map"));
    if (map.isObject())
        if (auto coordinates = coordinatesOfPolyline(map.toObject().value(QStringLiteral("polyline"))))
            return coordinates;
    return coordinatesOfPolyline(json.value(QStringLiteral("points")));
}

// A length that cannot be one counts as missing.
std::optional<double> nonNegative(std::optional<double> value)
{
    // -3 gives none, while 0 is kept.
    return value && *value >= 0.0 ? value : std::nullopt;
}

} // namespace

// The id is checked before the polyline is decoded. The first and last coordinates become the
// endpoints, all of them set the extents, and a name that is not a string is passed as none.
TarvikSegment::Ref TarvikSegment::segmentWithStravaJSON(const QJsonObject& json)
{
    const std::optional<qint64> stravaId = stravaIdOf(json);
    if (!stravaId)
        return nullptr;
    const std::optional<QList<GeoCoordinate>> coordinates = coordinatesOf(json);
    if (!coordinates || coordinates->size() < kMinimumCoordinates)
        return nullptr;
    const QJsonValue name = json.value(QStringLiteral("name"));
    return segmentWithName(name.isString() ? std::optional<QString>(name.toString()) : std::nullopt,
                           coordinates->first(), coordinates->last(),
                           GeoMapExtents::geoMapExtentsWithCoordinates(*coordinates), *coordinates,
                           nonNegative(finiteNumber(json, QStringLiteral("distance"))),
                           finiteNumber(json, QStringLiteral("elevation_low")),
                           finiteNumber(json, QStringLiteral("elevation_high")),
                           nonNegative(finiteNumber(json, QStringLiteral("total_elevation_gain"))), std::nullopt,
                           percentAsFraction(json, QStringLiteral("average_grade")),
                           percentAsFraction(json, QStringLiteral("maximum_grade")),
                           nonNegative(finiteNumber(json, QStringLiteral("star_count"))), stravaId);
}
