/*
 * Keeps a division's borders as packed byte rings for point tests. It also keeps them as rings of
 * coordinate objects, but only while the division is being built or after restorePolygons. A
 * division read from a border file starts with packed rings and cities. A division built from
 * coordinates starts with coordinate rings, which makePolygonsData packs in the same order, so
 * ring positions match. Point tests read only packed rings, while fullExtents reads only
 * coordinate rings.
 */
#include "framework/map/QZMapCountryDivision.h"

#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapPackedRing.h"

#include "platform/core/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

QZMapCountryDivision::QZMapCountryDivision(QString name, std::vector<Ring> polygons)
    : m_name(std::move(name))
    , m_polygons(std::move(polygons))
{
}

QZMapCountryDivision::QZMapCountryDivision(QString name, std::vector<QByteArray> polygonsData,
                                           std::vector<Ref<QZMapCity>> cities)
    : m_name(std::move(name))
    , m_polygonsData(std::move(polygonsData))
    , m_cities(std::move(cities))
{
}

Ref<QZMapCountryDivision> QZMapCountryDivision::divisionWithName(QString name, std::vector<Ring> polygons)
{
    return std::make_shared<QZMapCountryDivision>(std::move(name), std::move(polygons));
}

bool QZMapCountryDivision::containsCoordinate(const QZMapCoordinate& coordinate, qsizetype polygonIndex) const
{
    // A negative or past-the-end index answers false. So does any index of a division not yet
    // packed, since only packed rings are tested.
    if (polygonIndex < 0 || polygonIndex >= qsizetype(m_polygonsData.size()))
        return false;
    return polygonsData(m_polygonsData[size_t(polygonIndex)], coordinate);
}

bool QZMapCountryDivision::polygonsData(const QByteArray& ring, const QZMapCoordinate& coordinate)
{
    return QZMapPackedRing::contains(ring, coordinate.latitude(), coordinate.longitude());
}

bool QZMapCountryDivision::polygon(const Ring& ring, const QZMapCoordinate& coordinate)
{
    // Even-odd ray casting on plain degrees, with longitude as x and latitude as y: each edge
    // crossing the point's horizontal line to its right flips the answer. For the square (0,0),
    // (0,10), (10,10), (10,0) and the point (5,5), only the edge at x = 10 crosses right of x = 5,
    // so the point is inside.
    const size_t n = ring.size();
    if (n == 0)
        return false;
    const double x = coordinate.longitude(), y = coordinate.latitude();
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[i]->longitude(), yi = ring[i]->latitude();
        const double xj = ring[j]->longitude(), yj = ring[j]->latitude();
        // The division by yj - yi is reached only when one end lies above the point and the other
        // does not, so the two latitudes differ.
        if ((yi > y) != (yj > y) && x < (y - yi) * (xj - xi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

Ref<QZMapExtents> QZMapCountryDivision::extentsOfPolygonAtIndex(qsizetype index) const
{
    // Coordinate rings, when present, are measured instead of packed ones. Both forms keep ring
    // positions, so an index names the same ring either way.
    if (m_polygons) {
        if (index < 0 || index >= qsizetype(m_polygons->size()))
            return nullptr;
        return QZMapExtents::mapExtentsWithTrack((*m_polygons)[size_t(index)]);
    }
    if (index < 0 || index >= qsizetype(m_polygonsData.size()))
        return nullptr;
    return extentsWithPolygonData(m_polygonsData[size_t(index)]);
}

Ref<QZMapExtents> QZMapCountryDivision::extentsWithPolygonData(const QByteArray& ring)
{
    const qsizetype n = QZMapPackedRing::vertexCount(ring);
    if (n == 0)
        return nullptr;
    // Starting from plus and minus infinity lets the first vertex set all four bounds.
    double minLatitude = std::numeric_limits<double>::infinity(), maxLatitude = -minLatitude;
    double minLongitude = minLatitude, maxLongitude = -minLatitude;
    for (qsizetype i = 0; i < n; ++i) {
        const double longitude = QZMapPackedRing::longitudeAt(ring, i);
        const double latitude = QZMapPackedRing::latitudeAt(ring, i);
        minLatitude = std::min(minLatitude, latitude);
        maxLatitude = std::max(maxLatitude, latitude);
        minLongitude = std::min(minLongitude, longitude);
        maxLongitude = std::max(maxLongitude, longitude);
    }
    return QZMapExtents::mapExtentsWithValues(minLatitude, minLongitude, maxLatitude, maxLongitude);
}

namespace {

// A distance no longer than the geodesic one: the great circle on a sphere whose radius is the
// ellipsoid's smallest radius of curvature, a(1 - e²), less a margin for Vincenty's rounding.
// Zero where the geodesic distance is zero by definition (a missing position).
double geodesicLowerBound(const QZMapCoordinate& from, const QZMapCoordinate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0.0;
    constexpr double radius = 6335439.327;
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    const double halfLatitude = std::sin((to.latitude() - from.latitude()) * degrees / 2.0);
    const double halfLongitude = std::sin((to.longitude() - from.longitude()) * degrees / 2.0);
    const double h = halfLatitude * halfLatitude + std::cos(from.latitude() * degrees)
                                                       * std::cos(to.latitude() * degrees) * halfLongitude * halfLongitude;
    const double arc = 2.0 * radius * std::asin(std::sqrt(std::min(1.0, h)));
    return arc * (1.0 - 1e-9) - 0.01;
}

} // namespace

Ref<QZMapCity> QZMapCountryDivision::nearestCity(const QZMapCoordinate& coordinate, double* distance) const
{
    // The first city at the smallest geodesic distance. The exact distance is costly, so start
    // from the city with the smallest lower bound and skip cities whose bound is already larger.
    const size_t count = m_cities.size();
    // best stays equal to count only if no bound fell below the largest double, as when there are
    // no cities.
    size_t best = count;
    double bestBound = std::numeric_limits<double>::max();
    for (size_t i = 0; i < count; ++i) {
        const double bound = geodesicLowerBound(coordinate, *m_cities[i]->coordinate());
        if (bound < bestBound) {
            bestBound = bound;
            best = i;
        }
    }
    if (best == count)
        return nullptr;
    double bestDistance = m_cities[best]->coordinate()->distanceTo(coordinate);
    for (size_t i = 0; i < count; ++i) {
        // A city whose lower bound already exceeds the best exact distance cannot be nearer, so
        // its costly distance is skipped. With a best of 10.2 km, a city bounded at 12 km is
        // passed over.
        if (i == best || geodesicLowerBound(coordinate, *m_cities[i]->coordinate()) > bestDistance)
            continue;
        const double d = m_cities[i]->coordinate()->distanceTo(coordinate);
        // Equal distances go to the lower index, so the result is the first nearest city in stored
        // order, as a plain scan would give.
        if (d < bestDistance || (d == bestDistance && i < best)) {
            bestDistance = d;
            best = i;
        }
    }
    // A distance that did not converge never counts as nearest.
    if (bestDistance == std::numeric_limits<double>::max())
        return nullptr;
    if (distance)
        *distance = bestDistance;
    return m_cities[best];
}

Ref<QZMapCity> QZMapCountryDivision::cityNamed(const QString& name) const
{
    // The match ignores case; the first matching city in stored order wins.
    for (const auto& city : m_cities)
        if (city->name().compare(name, Qt::CaseInsensitive) == 0)
            return city;
    return nullptr;
}

QString QZMapCountryDivision::localizedNameForCity(const QZMapCity& city) const
{
    return city.name();
}

std::optional<QStringList> QZMapCountryDivision::localizedCityNames() const
{
    // No cities gives no list rather than an empty one.
    if (m_cities.empty())
        return std::nullopt;
    QStringList names;
    for (const auto& city : m_cities)
        names.append(localizedNameForCity(*city));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

std::optional<QZMapCountryDivision::Ring> QZMapCountryDivision::polygonFromData(const QByteArray& ring)
{
    if (ring.size() % QZMapPackedRing::kRecordSize != 0)
        platform::raiseAssertion(QStringLiteral("Incorrect polygon data length"));
    // Whole records with no vertex yield no ring.
    const qsizetype n = QZMapPackedRing::vertexCount(ring);
    if (n == 0)
        return std::nullopt;
    Ring coordinates;
    coordinates.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        coordinates.push_back(QZMapCoordinate::mapCoordinateWithLatitude(QZMapPackedRing::latitudeAt(ring, i),
                                                                         QZMapPackedRing::longitudeAt(ring, i)));
    return coordinates;
}

QByteArray QZMapCountryDivision::dataFromPolygon(const Ring& ring)
{
    QByteArray data;
    data.reserve(qsizetype(ring.size()) * QZMapPackedRing::kRecordSize);
    for (const auto& coordinate : ring) {
        // Each vertex becomes one record, longitude first and latitude second.
        QZMapPackedRing::appendDouble(data, coordinate->longitude());
        QZMapPackedRing::appendDouble(data, coordinate->latitude());
    }
    return data;
}

void QZMapCountryDivision::restorePolygons()
{
    std::vector<Ring> rings;
    rings.reserve(m_polygonsData.size());
    // A stored ring without vertices stays an empty ring so ring positions keep matching the world index.
    for (const auto& data : m_polygonsData)
        rings.push_back(polygonFromData(data).value_or(Ring{}));
    // Replaces any coordinate rings already held.
    m_polygons = std::move(rings);
}

void QZMapCountryDivision::purgePolygons()
{
    // A division still being built has no packed rings, so its coordinate rings are its only
    // border and are kept.
    if (!m_polygonsData.empty())
        m_polygons.reset();
}

void QZMapCountryDivision::addPolygons(const std::vector<Ring>& rings)
{
    // Added rings go after existing ones, which keep their positions.
    if (!m_polygons)
        m_polygons.emplace();
    m_polygons->insert(m_polygons->end(), rings.begin(), rings.end());
}

void QZMapCountryDivision::addCity(Ref<QZMapCity> city)
{
    m_cities.push_back(std::move(city));
}

void QZMapCountryDivision::makePolygonsData()
{
    // Old packed rings are dropped first, so without coordinate rings the division ends with none.
    m_polygonsData.clear();
    if (!m_polygons)
        return;
    for (const auto& ring : *m_polygons)
        m_polygonsData.push_back(dataFromPolygon(ring));
}

QZMapExtents QZMapCountryDivision::fullExtents() const
{
    Ref<QZMapCoordinate> southWest, northEast;
    // Only coordinate rings count. A division with just packed rings, or with no vertices, gives
    // default extents.
    if (m_polygons)
        for (const auto& ring : *m_polygons)
            for (const auto& coordinate : ring)
                QZMapExtentsAddCoordinate(coordinate.get(), southWest, northEast);
    if (!southWest || !northEast)
        return QZMapExtents();
    return QZMapExtents(southWest, northEast);
}

bool QZMapCountryDivision::containsDivision(QZMapCountryDivision& other) const
{
    // Rings the other division already holds (while it is built) are used and kept as they
    // are; only rings restored for this test are dropped again.
    const bool restored = !other.m_polygons.has_value();
    // True when some non-empty ring of the other division has every vertex inside one packed ring
    // of this division. Only vertices are tested, not the edges between them.
    if (restored)
        other.restorePolygons();
    bool contained = false;
    for (const auto& data : m_polygonsData) {
        for (const auto& ring : *other.m_polygons) {
            contained = !ring.empty() && std::all_of(ring.begin(), ring.end(), [&](const auto& coordinate) {
                return polygonsData(data, *coordinate);
            });
            if (contained)
                break;
        }
        if (contained)
            break;
    }
    if (restored)
        other.m_polygons.reset();
    return contained;
}

std::size_t QZMapCountryDivision::memoryFootprint() const
{
    // QString holds UTF-16, so each character of capacity counts two bytes.
    std::size_t bytes = sizeof(*this) + size_t(m_name.capacity()) * 2;
    for (const auto& ring : m_polygonsData)
        bytes += sizeof(ring) + size_t(ring.capacity());
    // Each city adds a fixed allowance plus its name.
    for (const auto& city : m_cities)
        bytes += sizeof(QZMapCity) + sizeof(QZMapCoordinate) + 64 + size_t(city->name().capacity()) * 2;
    return bytes;
}
