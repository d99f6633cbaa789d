// An activity's region: country, division and city found in the place index,
// the region paths the groups sidebar and lists show, and the dictionary that
// carries a region from one activity to another.
#include "src/core/model/Activity.h"

#include "src/core/model/GeoCoordinateMapConversion.h"

#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCountryDivision.h"
#include "framework/map/QZMapCountryIndex.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

// A missing optional or an excluded part both give an empty string, so the path code only has to
// test emptiness.
QString trimmedOrEmpty(const std::optional<QString>& text, bool included = true)
{
    return included && text ? text->trimmed() : QString();
}

// Tests the untrimmed text, so whitespace counts as filled here although trimmedOrEmpty turns it
// into an empty string.
bool isFilled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Gives an empty QVariant for a missing date, so the log format still receives an argument.
QVariant dateArgument(const std::optional<platform::Date>& date)
{
    return date ? QVariant::fromValue(*date) : QVariant();
}

QZMapCoordinate mapPoint(const GeoCoordinate& coordinate)
{
    return QZMapCoordinate(coordinate.latitude(), coordinate.longitude(), coordinate.altitude());
}

} // namespace

// ---- paths ----

std::optional<QString> Activity::regionPathWithSeparator(const QString& separator, bool includeCity,
                                                         bool includeLocation, bool includeRoute, bool reverse,
                                                         bool longCountry) const
{
    QString country = trimmedOrEmpty(m_regionInfoCountryCode);
    const QString division = trimmedOrEmpty(m_regionInfoDivision);
    const QString city = trimmedOrEmpty(m_regionInfoCity, includeCity);
    const QString location = trimmedOrEmpty(m_location, includeLocation);
    const QString route = trimmedOrEmpty(m_route, includeRoute);
    // The localised name replaces the code only when the index knows the code; otherwise the code
    // stays.
    if (longCountry && !country.isEmpty()) {
        if (const QZMapCountryCodeRef code = QZMapCountryIndex::countryISOIndex().value(country))
            country = code->localizedName();
    }
    // Without both country and division, the result is the country text alone. It is nullopt only
    // when no code is stored; a blank code gives an empty string. Example: code "ABC" with no
    // division gives "ABC" whatever the city.
    if (country.isEmpty() || division.isEmpty()) {
        if (!m_regionInfoCountryCode)
            return std::nullopt;
        return country;
    }
    // Each part only after the one it belongs to: no route without a location, no location without a city.
    QStringList parts{country, division};
    if (!city.isEmpty()) {
        parts << city;
        if (!location.isEmpty()) {
            parts << location;
            if (!route.isEmpty())
                parts << route;
        }
    }
    // Example: "ABC", "North" and "Town" with "." give "ABC.North.Town", and "Town.North.ABC" when
    // reversed.
    if (reverse)
        std::reverse(parts.begin(), parts.end());
    return parts.join(separator);
}

// The four dot-separated paths add city, location and route in turn, and never reverse the parts
// or expand the code.
std::optional<QString> Activity::regionInfoCountryCodeDivisionPath() const
{
    return regionPathWithSeparator(QStringLiteral("."), false, false, false, false, false);
}

std::optional<QString> Activity::regionInfoCountryCodeDivisionCityPath() const
{
    return regionPathWithSeparator(QStringLiteral("."), true, false, false, false, false);
}

std::optional<QString> Activity::regionInfoCountryCodeDivisionCityLocationPath() const
{
    return regionPathWithSeparator(QStringLiteral("."), true, true, false, false, false);
}

std::optional<QString> Activity::regionInfoCountryCodeDivisionCityLocationRoutePath() const
{
    return regionPathWithSeparator(QStringLiteral("."), true, true, true, false, false);
}

// ---- tests ----

bool Activity::hasRegionInformation() const
{
    // Any one filled part is enough here; hasFullRegionInformation needs all three.
    return isFilled(m_regionInfoCountryCode) || isFilled(m_regionInfoDivision) || isFilled(m_regionInfoCity);
}

bool Activity::hasFullRegionInformation() const
{
    return isFilled(m_regionInfoCountryCode) && isFilled(m_regionInfoDivision) && isFilled(m_regionInfoCity);
}

bool Activity::hasCountryDivisionRegionInformation() const
{
    return isFilled(m_regionInfoCountryCode) && isFilled(m_regionInfoDivision);
}

bool Activity::version4RegionInfoRequiresUpdate() const
{
    // True when no country code is stored, or when the code is one of the two listed.
    return !m_regionInfoCountryCode || *m_regionInfoCountryCode == QLatin1String("FRA")
           || *m_regionInfoCountryCode == QLatin1String("FIN");
}

// ---- dictionary ----

std::optional<QVariantMap> Activity::regionInfoDictionary() const
{
    QVariantMap info;
    // Only fields that are set get keys, so feeding the result to
    // copyRegionInformationFromInfoDictionary leaves the other fields of the target as they are.
    if (m_startLocation)
        info.insert(kActivityRegionInfoDictionaryStartLocationKey, QVariant::fromValue(*m_startLocation));
    if (m_endLocation)
        info.insert(kActivityRegionInfoDictionaryEndLocationKey, QVariant::fromValue(*m_endLocation));
    if (m_regionInfoCountryCode)
        info.insert(kActivityRegionInfoDictionaryCountryCodeKey, *m_regionInfoCountryCode);
    if (m_regionInfoDivision)
        info.insert(kActivityRegionInfoDictionaryDivisionKey, *m_regionInfoDivision);
    if (m_regionInfoCity)
        info.insert(kActivityRegionInfoDictionaryCityKey, *m_regionInfoCity);
    if (info.isEmpty())
        return std::nullopt;
    return info;
}

void Activity::copyRegionInformationFromInfoDictionary(const QVariantMap& info)
{
    // A present key always yields a string: a non-string value goes through toString and may
    // become empty rather than nullopt.
    const auto text = [&info](const QString& key) { return std::optional<QString>(info.value(key).toString()); };
    // A present location key whose value does not convert clears that location.
    const auto coordinate = [&info](const QString& key) {
        const QVariant value = info.value(key);
        return value.canConvert<GeoCoordinate>() ? std::optional(value.value<GeoCoordinate>()) : std::nullopt;
    };
    // Absent keys leave fields unchanged; present keys overwrite them.
    if (info.contains(kActivityRegionInfoDictionaryCountryCodeKey))
        setRegionInfoCountryCode(text(kActivityRegionInfoDictionaryCountryCodeKey));
    if (info.contains(kActivityRegionInfoDictionaryDivisionKey))
        setRegionInfoDivision(text(kActivityRegionInfoDictionaryDivisionKey));
    if (info.contains(kActivityRegionInfoDictionaryCityKey))
        setRegionInfoCity(text(kActivityRegionInfoDictionaryCityKey));
    if (info.contains(kActivityRegionInfoDictionaryStartLocationKey))
        setStartLocation(coordinate(kActivityRegionInfoDictionaryStartLocationKey));
    if (info.contains(kActivityRegionInfoDictionaryEndLocationKey))
        setEndLocation(coordinate(kActivityRegionInfoDictionaryEndLocationKey));
}

// ---- lookup ----

void Activity::updateRegionInformation(bool force, const Track* track, bool updateTimezone)
{
    // Needs a start location, and an existing country code blocks the lookup unless force is set.
    if (!m_startLocation || (!force && m_regionInfoCountryCode))
        return;
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    if (!index)
        return;
    const QZMapCoordinate start = mapPoint(*m_startLocation);
    // The polygons that contain the start point limit every later search, including the end and
    // track searches; if there are none, nothing changes.
    const std::optional<QZMapPolygonInfos> candidates =
        index->polygonInfoForCountryDivisionPolygonsContainingCoordinate(start);
    if (!candidates || candidates->empty())
        return;
    qint64 infoIndex = QZMapCountryIndex::kNoInfoIndex;
    Ref<QZMapCountryDivision> division = index->divisionContainingCoordinate(start, *candidates, &infoIndex);
    if (!division && m_endLocation && m_endLocation->isValid())
        division = index->divisionContainingCoordinate(mapPoint(*m_endLocation), *candidates, &infoIndex);
    // The slower track scan runs only when start and end both fail and a track was passed.
    if (!division && track) {
        platform::logLine(platform::stringWithFormat(
            QStringLiteral("Region information update for activity %@ (%@) unsuccessful using start/end "
                           "location, now using track coordinates"),
            m_uniqueId, dateArgument(m_date)));
        division = mapCountryDivisionUsingTrack(*track, *index, *candidates, &infoIndex);
    }
    // Checks the index written by the lookup before it selects the country code from the
    // candidates.
    if (!division || infoIndex < 0 || infoIndex >= qint64(candidates->size()))
        return;
    double cityDistance = 0.0;
    // The city is always the one nearest the start, even when the division was found from the end
    // or a track point.
    const Ref<QZMapCity> city = division->nearestCity(start, &cityDistance);
    setRegionInfoCountryCode((*candidates)[size_t(infoIndex)].countryCode);
    setRegionInfoDivision(division->name());
    // Country and division are always replaced here; the city is cleared when the division has no
    // nearest city.
    setRegionInfoCity(city ? std::optional(city->name()) : std::nullopt);
    // The time zone changes only when requested, a city was found and the index resolves that
    // city's zone.
    if (updateTimezone && city) {
        if (const std::optional<QString> zone = index->timezoneNameWithIndex(city->timezoneIndex()))
            setTimeZoneName(*zone);
    }
}

Ref<QZMapCountryDivision> Activity::mapCountryDivisionUsingTrack(const Track& track, QZMapCountryIndex& index,
                                                                 const std::vector<QZMapPolygonInfo>& candidates,
                                                                 qint64* infoIndex)
{
    // Counts only valid points, so the logged number is a position among the valid coordinates.
    qint64 tried = 0;
    for (const TrackPoint& point : track) {
        if (!point.coordinate().isValid())
            continue;
        ++tried;
        // The first point inside a candidate division wins, and infoIndex then refers to that
        // match.
        if (Ref<QZMapCountryDivision> division =
                index.divisionContainingCoordinate(mapPoint(point.coordinate()), candidates, infoIndex)) {
            platform::logLine(platform::stringWithFormat(QStringLiteral("Found region information using coordinate #%ld"),
                                                         tried));
            return division;
        }
    }
    return nullptr;
}

void Activity::autoSetStartEndLocationToCityCoordinate()
{
    // Country and division must both be filled; otherwise nothing changes.
    if (!isFilled(m_regionInfoCountryCode) || !isFilled(m_regionInfoDivision))
        return;
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    const Ref<QZMapCountryDivision> division =
        index ? index->divisionInCountryWithCode(*m_regionInfoCountryCode, *m_regionInfoDivision) : nullptr;
    if (!division)
        return;
    Ref<QZMapCoordinate> coordinate;
    // Prefers the named city's coordinate, and falls back to the centre of the first polygon's
    // extents when the city is empty or not found.
    if (isFilled(m_regionInfoCity)) {
        if (const Ref<QZMapCity> city = division->cityNamed(*m_regionInfoCity))
            coordinate = city->coordinate();
    }
    if (!coordinate) {
        if (const Ref<QZMapExtents> box = division->firstPolygonExtents())
            coordinate = box->center();
    }
    if (!coordinate)
        return;
    const GeoCoordinate place = geoCoordinate(*coordinate);
    // Start and end are both set to the same point.
    setStartLocation(place);
    setEndLocation(place);
}
