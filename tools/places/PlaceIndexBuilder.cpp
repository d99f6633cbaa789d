/*
 * Builds the place index in stages that share the builder's members and must run in order.
 * readDivisions turns tab-separated rings into countries with named divisions, and readPlaces
 * loads GeoNames cities with optional name corrections. assemble enters the countries into the
 * world index and files each city into the division that contains it or the nearest one in reach.
 * write saves a border file per country plus the world and city indexes. Division polygon data
 * exists only inside assemble: it is built first and purged after the last step that measures
 * distances to rings, and counts and failures go to the shared log.
 */
#include "PlaceIndexBuilder.h"

#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapPackedRing.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Natural Earth areas without an ISO 3166 code, filed under the country they lie in, and
// territories whose Natural Earth unit code is not their ISO 3166 code (Svalbard).
const QHash<QString, QString> kTerritoryCountries = {
    {"SOL", "SOM"}, {"CYN", "CYP"}, {"KAB", "KAZ"}, {"ESB", "CYP"}, {"WSB", "CYP"}, {"USG", "CUB"}, {"NSV", "SJM"},
};

// Territories that Natural Earth files as plain divisions of the governing country.
const QHash<QString, QString> kDivisionTerritories = {
    {"NLD\tBonaire", "BES"}, {"NLD\tSaba", "BES"}, {"NLD\tSint Eustatius", "BES"},
};

// Pairs are longitude then latitude, so "10 50 11 51" gives latitude 50, longitude 10 and then
// latitude 51, longitude 11; a trailing odd value is dropped and a non-numeric one reads as 0.
QZMapCountryDivision::Ring parseRing(const QString& text)
{
    const QStringList values = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QZMapCountryDivision::Ring ring;
    ring.reserve(size_t(values.size() / 2));
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        ring.push_back(QZMapCoordinate::mapCoordinateWithLatitude(values[i + 1].toDouble(), values[i].toDouble()));
    return ring;
}

// Distance in kilometres from a point to a ring's edges, on a local flat projection.
double kilometresToRing(const QZMapCoordinate& point, const QByteArray& ring)
{
    // Longitude differences are scaled by the cosine of the point's latitude (half at latitude
    // 60), so both axes are in degrees of latitude before 111.32 km per degree converts the
    // smallest segment distance. A ring under two vertices has no segment and gives a value that
    // no < comparison accepts.
    const qsizetype n = QZMapPackedRing::vertexCount(ring);
    const double kmPerDegree = 111.32;
    const double scale = std::cos(point.latitude() * std::numbers::pi / 180.0);
    double best = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double ax = (QZMapPackedRing::longitudeAt(ring, i) - point.longitude()) * scale;
        const double ay = QZMapPackedRing::latitudeAt(ring, i) - point.latitude();
        const double bx = (QZMapPackedRing::longitudeAt(ring, i + 1) - point.longitude()) * scale;
        const double by = QZMapPackedRing::latitudeAt(ring, i + 1) - point.latitude();
        const double dx = bx - ax, dy = by - ay;
        const double length = dx * dx + dy * dy;
        // t is where the perpendicular meets the segment, clamped to its ends: with the point at
        // the origin, a = (1,-1) and b = (1,1), t is 0.5 and the nearest point (1,0) lies 111.32
        // km away.
        const double t = length > 0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    return best * kmPerDegree;
}

} // namespace

// Tries the territory table for the unit, then the unit itself when it differs from adm0 and is
// known, then the ISO row for a two-letter iso2, then the territory table for adm0, and finally a
// known adm0; an empty result makes readDivisions skip the ring.
QString PlaceIndexBuilder::countryCodeFor(const QString& iso2, const QString& adm0, const QString& unit) const
{
    // A territory that the country table lists on its own row (Martinique, Christmas Island)
    // answers its own code, not the code of the country that governs it.
    if (kTerritoryCountries.contains(unit) && QZMapCountryIndex::isKnownCountryCode(kTerritoryCountries.value(unit)))
        return kTerritoryCountries.value(unit);
    if (unit != adm0 && QZMapCountryIndex::isKnownCountryCode(unit))
        return unit;
    const auto& isoIndex = QZMapCountryIndex::countryISOIndex();
    if (auto row = isoIndex.value(iso2); row && iso2.size() == 2)
        return row->ISO3Code();
    if (kTerritoryCountries.contains(adm0))
        return kTerritoryCountries.value(adm0);
    return QZMapCountryIndex::isKnownCountryCode(adm0) ? adm0 : QString();
}

bool PlaceIndexBuilder::readDivisions(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_log << "cannot read " << path << "\n";
        return false;
    }
    // Rings grouped by country and division, in the order first seen.
    QStringList codes;
    QHash<QString, QStringList> divisionNames;
    QHash<QString, std::vector<QZMapCountryDivision::Ring>> rings;
    int skipped = 0;
    while (!file.atEnd()) {
        // Lines with fewer than five fields are dropped without counting as skipped.
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        if (fields.size() < 5)
            continue;
        const QString name = fields[3].trimmed();
        // A division listed as a territory overrides the computed code.
        const QString code = kDivisionTerritories.value(fields[1] + QLatin1Char('\t') + name,
                                                        countryCodeFor(fields[0], fields[1], fields[2]));
        auto ring = parseRing(fields[4]);
        if (code.isEmpty() || name.isEmpty() || ring.size() < 3) {
            ++skipped;
            continue;
        }
        if (!divisionNames.contains(code))
            codes.append(code);
        // Tab cannot occur inside a field of a tab-split line, so the key is unambiguous; repeated
        // rings under one key join a single division.
        const QString key = code + QLatin1Char('\t') + name;
        if (!rings.contains(key))
            divisionNames[code].append(name);
        rings[key].push_back(std::move(ring));
    }
    for (const QString& code : codes) {
        auto country = QZMapCountry::countryWithCountryCode(code, {});
        for (const QString& name : divisionNames.value(code))
            country->addDivision(name, rings.value(code + QLatin1Char('\t') + name));
        m_countries.push_back(country);
    }
    // rings.size() counts divisions, not rings; a file whose lines were all skipped still returns
    // true.
    m_log << m_countries.size() << " countries, " << rings.size() << " divisions, " << skipped
          << " rings without country or name skipped\n";
    return true;
}

bool PlaceIndexBuilder::readPlaces(const QString& path, const QString& correctionsPath)
{
    QZMapCityIndex::Corrections corrections, used;
    if (!correctionsPath.isEmpty()) {
        QFile file(correctionsPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_log << "cannot read " << correctionsPath << "\n";
            return false;
        }
        while (!file.atEnd()) {
            const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
            // Other lines are ignored without a message.
            if (fields.size() == 2 && !fields[0].startsWith(QLatin1Char('#')))
                corrections.insert(fields[0], fields[1]);
        }
    }
    // Succeeds only if at least one city was added; used lists the corrections applied.
    const int added = m_cityIndex.loadGeonamesTable(path, &corrections, &used, m_worldIndex);
    m_log << added << " cities, " << used.size() << " names corrected, " << m_worldIndex.timezones().size()
          << " time zones\n";
    return added > 0;
}

void PlaceIndexBuilder::assemble()
{
    for (const auto& country : m_countries) {
        // Made before the country enters the world index; divisionNear and
        // lendSeatsToEmptyDivisions read it through polygonsData().
        for (const auto& division : country->divisions())
            division->makePolygonsData();
        m_worldIndex.addCountry(*country);
        m_worldIndex.insertLoadedCountry(country);
    }
    // Cities in a fixed order (by country code, then as imported) so builds repeat exactly.
    QStringList codes = m_cityIndex.countryIndex().keys();
    codes.sort();
    int inside = 0, near = 0, outside = 0;
    for (const QString& code : codes) {
        // A city goes to a division of its own country (Leticia stays Colombian even where
        // the borders are coarse); a country without divisions of its own falls back to any.
        const bool ownCountry = m_worldIndex.countryIndexEntryForCode(code) != nullptr;
        const QString onlyCode = ownCountry ? code : QString();
        for (const auto& city : m_cityIndex.countryIndex().value(code)) {
            const QZMapCoordinate& position = *city->coordinate();
            Ref<QZMapCountryDivision> division;
            const auto candidates = ownCountry
                ? m_worldIndex.polygonInfoForCountryDivisionPolygonsContainingCoordinate(position, code)
                : m_worldIndex.polygonInfoForCountryDivisionPolygonsContainingCoordinate(position);
            if (candidates) {
                qint64 infoIndex = QZMapCountryIndex::kNoInfoIndex;
                division = m_worldIndex.divisionContainingCoordinate(position, *candidates, &infoIndex);
            }
            // A city in no division goes to the nearest division within 500 km in its own country,
            // or within 25 km in any country when its own has no entry; failing both, it joins
            // none.
            if (division)
                ++inside;
            else if ((division = divisionNear(position, ownCountry ? 500.0 : 25.0, onlyCode)))
                ++near; // places that the simplified borders leave just outside their country
            else {
                ++outside;
                continue;
            }
            division->addCity(city);
        }
    }
    // Runs before purgePolygons, since it measures distances to rings.
    const int lent = lendSeatsToEmptyDivisions();
    for (const auto& country : m_countries)
        for (const auto& division : country->divisions())
            division->purgePolygons();
    m_log << inside << " cities inside a division, " << near << " filed with the nearest division, " << outside
          << " left out, " << lent << " divisions without a seat of their own given the nearest one\n";
}

int PlaceIndexBuilder::lendSeatsToEmptyDivisions()
{
    // A division whose seat lies outside it (Středočeský is governed from Prague) would answer
    // no city and no zone; it lists the seat of its own country nearest to its border instead.
    int lent = 0;
    // Candidates are every city already filed in the country, collected before lending so a lent
    // city is not counted again. An empty division gets the one nearest any of its rings, the
    // first on a tie, and a country with no filed cities lends nothing.
    for (const auto& country : m_countries) {
        std::vector<Ref<QZMapCity>> seats;
        for (const auto& division : country->divisions())
            seats.insert(seats.end(), division->cities().begin(), division->cities().end());
        for (const auto& division : country->divisions()) {
            if (!division->cities().empty() || seats.empty())
                continue;
            Ref<QZMapCity> nearest;
            double best = std::numeric_limits<double>::max();
            for (const auto& seat : seats) {
                for (const auto& ring : division->polygonsData()) {
                    const double distance = kilometresToRing(*seat->coordinate(), ring);
                    if (distance < best) {
                        best = distance;
                        nearest = seat;
                    }
                }
            }
            if (nearest) {
                division->addCity(nearest);
                ++lent;
            }
        }
    }
    return lent;
}

Ref<QZMapCountryDivision> PlaceIndexBuilder::divisionNear(const QZMapCoordinate& coordinate, double maximumKilometres,
                                                           const QString& onlyCountryCode)
{
    // Degrees of slack around each country's box, widened by the latitude cosine floored at 0.1 so
    // it stays finite near the poles: 500 km at latitude 60 gives 500 / 111.32 / 0.5 = 8.98
    // degrees on both axes.
    const double margin = maximumKilometres / 111.32 / std::max(0.1, std::cos(coordinate.latitude() * std::numbers::pi / 180.0));
    Ref<QZMapCountryDivision> nearest;
    // Only a division strictly closer than the limit is returned, else null; sorted codes make
    // ties resolve the same way on each run.
    double best = maximumKilometres;
    QStringList codes = onlyCountryCode.isEmpty() ? m_worldIndex.index().keys() : QStringList{onlyCountryCode};
    codes.sort();
    for (const QString& code : codes) {
        // Dereferenced unchecked, so a code passed in must have a world index entry, which
        // assemble ensures.
        const QZMapCountryIndexCountryInfo& info = *m_worldIndex.countryIndexEntryForCode(code);
        if (!info.extents)
            continue;
        const auto reach = QZMapExtents::mapExtentsWithValues(info.extents->southWestLatitude() - margin,
                                                              info.extents->southWestLongitude() - margin,
                                                              info.extents->northEastLatitude() + margin,
                                                              info.extents->northEastLongitude() + margin);
        if (!reach->containsCoordinate(coordinate))
            continue;
        const auto country = m_worldIndex.countryWithCode(info.countryCode);
        for (const auto& division : country->divisions()) {
            for (const auto& ring : division->polygonsData()) {
                const double distance = kilometresToRing(coordinate, ring);
                if (distance < best) {
                    best = distance;
                    nearest = division;
                }
            }
        }
    }
    return nearest;
}

bool PlaceIndexBuilder::write(const QString& folder) const
{
    // Fails at once, without a log line, when the folder cannot be made.
    if (!QDir().mkpath(folder))
        return false;
    bool written = true;
    for (const auto& country : m_countries) {
        // A failed country is logged and the rest are still written.
        if (!country->writeToURL(QDir(folder).filePath(country->countryCode() + QStringLiteral(".border")))) {
            m_log << "cannot write " << country->countryCode() << "\n";
            written = false;
        }
    }
    // || skips the city index when the world index fails; both failures share one message.
    if (!m_worldIndex.writeToURL(QDir(folder).filePath(QStringLiteral("world.index")))
        || !m_cityIndex.writeToURL(QDir(folder).filePath(QStringLiteral("cities.index")))) {
        m_log << "cannot write the world index or the city index\n";
        written = false;
    }
    return written;
}
