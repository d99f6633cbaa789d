/*
 * Builds land, sea and border tiles from the country index's division rings. load reads every ring
 * once, projects it onto the unit Mercator square as floats, turns it clockwise, sorts rings
 * largest first and pairs shared edges. band builds a simplified copy per zoom level on first
 * request, with its own edge pairs and country grouping. Both steps run under std::call_once, so
 * several threads may ask at the same time. Ring indexes stored in edgePartners and ringsByCountry
 * refer to the final sorted ring order, so sorting must come before pairing.
 */
#include "framework/map/QZMapLandSeaAtlas.h"

#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapPackedRing.h"
#include "framework/map/QZMapProjection.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace {

// Half a pixel: finer detail is lost in the fill's own smoothing.
constexpr double kTolerancePixels = 0.5;
// Tile size that sets each band's world size in pixels and the point where bandLevel steps to a
// finer band.
constexpr int kTilePixels = 256;

// Drops NaN, infinite and out-of-range coordinates before projecting.
bool isUsableVertex(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0 &&
           std::abs(longitude) <= 180.0;
}

// The unit Mercator square: x eastward from the antimeridian, y southward from the top edge.
QPointF unitMercator(double latitude, double longitude)
{
    const double limit = QZMapProjectionSphericalMercator::kLatitudeLimit;
    // Clamping to the projection limit keeps tan finite near the poles. Latitude 0 and longitude 0
    // give (0.5, 0.5).
    const double clamped = std::clamp(latitude, -limit, limit) * M_PI / 180.0;
    return {(longitude + 180.0) / 360.0, (1.0 - std::asinh(std::tan(clamped)) / M_PI) / 2.0};
}

template <typename Point>
double squaredDistanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = dx * dx + dy * dy;
    // t is the projection of p onto ab, clamped to the segment. A zero-length segment measures to
    // a. With a=(0,0), b=(2,0) and p=(1,1), t=0.5 and the result is 1; with p=(3,1), t clamps to 1
    // and the result is 2.
    double t = length > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

} // namespace

QZMapLandSeaAtlas::QZMapLandSeaAtlas(IndexSource source) : m_source(std::move(source)) {}

std::shared_ptr<QZMapLandSeaAtlas> QZMapLandSeaAtlas::sharedAtlas()
{
    // The function-local static is created once, even across threads. The lambda delays
    // sharedIndex until the first load.
    static const std::shared_ptr<QZMapLandSeaAtlas> shared =
        std::make_shared<QZMapLandSeaAtlas>([] { return QZMapCountryIndex::sharedIndex(); });
    return shared;
}

QRgb QZMapLandSeaAtlas::seaColor()
{
    return qRgb(0xd3, 0xdd, 0xe4);
}

QRgb QZMapLandSeaAtlas::landColor()
{
    return qRgb(0xf1, 0xec, 0xde);
}

QRgb QZMapLandSeaAtlas::borderColor()
{
    return qRgb(0x9c, 0x9a, 0x96);
}

void QZMapLandSeaAtlas::load() const
{
    // Callers on other threads wait until the first load has finished. With no source or no index,
    // the empty raw band is still sorted and marked.
    std::call_once(m_loaded, [this] {
        QZMapCountryIndex* index = m_source ? m_source() : nullptr;
        if (index)
            readIndex(*index);
        sortLargestFirst(m_raw);
        markSharedEdges(m_raw);
    });
}

void QZMapLandSeaAtlas::readIndex(QZMapCountryIndex& index) const
{
    QStringList codes = index.index().keys();
    // Countries are numbered 1 upward in code order. A skipped country still uses its number,
    // because the increment comes before the skip.
    codes.sort(); // the same country numbers from run to run
    m_countryCount = quint32(codes.size());
    quint32 country = 0;
    for (const QString& code : codes) {
        ++country;
        // A missing or damaged border file leaves its country out.
        const Ref<QZMapCountry> loaded = index.countryWithCode(code);
        if (!loaded)
            continue;
        for (const auto& division : loaded->divisions()) {
            for (const QByteArray& data : division->polygonsData()) {
                Ring ring;
                ring.first = quint32(m_raw.points.size());
                ring.country = country;
                // The bounds start inverted inside the unit square, so the first point sets all
                // four.
                double west = 1, north = 1, east = 0, south = 0;
                const qsizetype vertices = QZMapPackedRing::vertexCount(data);
                for (qsizetype i = 0; i < vertices; ++i) {
                    const double latitude = QZMapPackedRing::latitudeAt(data, i);
                    const double longitude = QZMapPackedRing::longitudeAt(data, i);
                    // A bad vertex is left out while the rest of the ring stays.
                    if (!isUsableVertex(latitude, longitude))
                        continue;
                    const QPointF point = unitMercator(latitude, longitude);
                    m_raw.points.push_back({float(point.x()), float(point.y())});
                    west = std::min(west, point.x());
                    east = std::max(east, point.x());
                    north = std::min(north, point.y());
                    south = std::max(south, point.y());
                }
                ring.count = quint32(m_raw.points.size() - ring.first);
                // Fewer than three usable points enclose nothing, so the points appended for this
                // ring are removed again.
                if (ring.count < 3) {
                    m_raw.points.resize(ring.first);
                    continue;
                }
                ring.bounds = QRectF(QPointF(west, north), QPointF(east, south));
                orientClockwise(m_raw.points.data() + ring.first, ring.count);
                m_raw.rings.push_back(ring);
            }
        }
    }
}

// One turning sense for every ring, so that a non-zero fill of many rings is their union.
void QZMapLandSeaAtlas::orientClockwise(WorldPoint* points, quint32 count)
{
    double twiceArea = 0;
    // j trails i and wraps to the last point. For the square (0,0),(1,0),(1,1),(0,1), only the
    // edge from (1,1) to (0,1) adds 2, so the sum is positive and the ring is kept as it is. The
    // count is at least 3 here, so count - 1 does not underflow.
    for (quint32 i = 0, j = count - 1; i < count; j = i++)
        twiceArea += (double(points[j].x) - points[i].x) * (double(points[j].y) + points[i].y);
    // With y southward, a positive sum turns clockwise on screen.
    if (twiceArea < 0)
        std::reverse(points, points + count);
}

void QZMapLandSeaAtlas::sortLargestFirst(Band& band)
{
    // Sorts by bounding-box area, not ring area. The stable sort keeps index order for equal
    // areas, so the order repeats from run to run.
    std::stable_sort(band.rings.begin(), band.rings.end(), [](const Ring& a, const Ring& b) {
        return a.bounds.width() * a.bounds.height() > b.bounds.width() * b.bounds.height();
    });
}

bool QZMapLandSeaAtlas::isEmpty() const
{
    load();
    return m_raw.rings.empty();
}

qsizetype QZMapLandSeaAtlas::vertexCount() const
{
    load();
    return qsizetype(m_raw.points.size());
}

int QZMapLandSeaAtlas::bandLevel(qint64 z, int size)
{
    // A larger tile shows the detail of the next zoom levels.
    int level = int(std::clamp<qint64>(z, 0, kFinestBand));
    // z=3 with size 256 stays at 3; size 512 gives 4 and size 1024 gives 5. Any z above 12 is
    // clamped to 12.
    for (int pixels = kTilePixels; pixels < size && level < kFinestBand; pixels *= 2)
        ++level;
    return level;
}

const QZMapLandSeaAtlas::Band& QZMapLandSeaAtlas::band(int level) const
{
    load();
    // Each level is built once. level must lie in 0…kFinestBand, as bandLevel ensures. load runs
    // first because simplified reads the raw band and its edge pairs.
    std::call_once(m_bandBuilt[size_t(level)], [this, level] {
        // Level 0 has 256 world pixels, so the tolerance is 0.5/256 of the unit square. Each level
        // halves it.
        const double worldPixels = kTilePixels * std::ldexp(1.0, level);
        m_bands[size_t(level)] = simplified(m_raw, kTolerancePixels / worldPixels);
        // Simplification drops points and renumbers them, so the band needs its own pairs.
        markSharedEdges(m_bands[size_t(level)]);
        groupByCountry(m_bands[size_t(level)]);
    });
    return m_bands[size_t(level)];
}

// Pairs each edge with one running the other way between the same points, once: the pair's
// coverage cancels, so the land needs neither.
void QZMapLandSeaAtlas::markSharedEdges(Band& band)
{
    struct EdgeKeyHash {
        size_t operator()(const std::pair<quint64, quint64>& key) const
        {
            return std::hash<quint64>()(key.first * 0x9e3779b97f4a7c15ull ^ key.second);
        }
    };
    // Edges match only when both floats are bit-identical, which holds for borders projected from
    // the same source vertices.
    const auto bits = [](const WorldPoint& p) {
        quint32 x, y;
        std::memcpy(&x, &p.x, sizeof x);
        std::memcpy(&y, &p.y, sizeof y);
        return quint64(x) << 32 | y;
    };
    band.edgePartners.assign(band.points.size(), kNoPartner);
    std::vector<quint32> ringOfPoint(band.points.size());
    // Maps each point index back to its ring, for recording the partner's ring.
    for (quint32 r = 0; r < quint32(band.rings.size()); ++r)
        std::fill_n(ringOfPoint.begin() + band.rings[r].first, band.rings[r].count, r);
    std::unordered_map<std::pair<quint64, quint64>, quint32, EdgeKeyHash> open;
    open.reserve(band.points.size());
    for (const Ring& ring : band.rings)
        for (quint32 i = 0; i < ring.count; ++i) {
            const quint32 from = ring.first + i, to = ring.first + (i + 1 < ring.count ? i + 1 : 0);
            const quint64 a = bits(band.points[from]), b = bits(band.points[to]);
            // Edges of zero length are skipped and keep kNoPartner.
            if (a == b)
                continue;
            // An open b→a edge pairs with this a→b edge: each gets the other's ring, and the entry
            // is removed so that it pairs only once.
            const auto reverse = open.find({b, a});
            if (reverse != open.end()) {
                band.edgePartners[from] = ringOfPoint[reverse->second];
                band.edgePartners[reverse->second] = ringOfPoint[from];
                open.erase(reverse);
            } else {
                // A repeated a→b edge replaces the earlier one as the edge waiting for a match.
                open.insert_or_assign({a, b}, from);
            }
        }
}

void QZMapLandSeaAtlas::groupByCountry(Band& band)
{
    std::unordered_map<quint32, quint32> rank;
    for (const Ring& ring : band.rings)
        rank.try_emplace(ring.country, quint32(rank.size()));
    band.ringsByCountry.resize(band.rings.size());
    std::iota(band.ringsByCountry.begin(), band.ringsByCountry.end(), 0u);
    // The stable sort keeps rings largest first within each country.
    std::stable_sort(band.ringsByCountry.begin(), band.ringsByCountry.end(), [&](quint32 a, quint32 b) {
        return rank[band.rings[a].country] < rank[band.rings[b].country];
    });
}

// Douglas–Peucker on each ring; rings within a pixel are dropped.
QZMapLandSeaAtlas::Band QZMapLandSeaAtlas::simplified(const Band& source, double tolerance)
{
    Band result;
    const double squaredTolerance = tolerance * tolerance;
    std::vector<char> keep;
    std::vector<std::pair<quint32, quint32>> spans;
    for (const Ring& ring : source.rings) {
        // Drops rings whose bounds are under one pixel both wide and high, since the tolerance is
        // half a pixel.
        if (ring.bounds.width() < 2 * tolerance && ring.bounds.height() < 2 * tolerance)
            continue;
        const WorldPoint* points = source.points.data() + ring.first;
        keep.assign(ring.count, 0);
        // The ends are kept because they bound the first and last spans.
        keep.front() = keep.back() = 1;
        // Where the neighbour across the border changes, the vertex stays: a border two rings
        // share is then simplified alike in both and stays shared.
        const quint32* partners = source.edgePartners.data() + ring.first;
        if (!source.edgePartners.empty())
            for (quint32 i = 1; i < ring.count; ++i)
                keep[i] = keep[i] || partners[i - 1] != partners[i];
        spans.clear();
        // Splits the ring into spans between kept vertices. Each span is then simplified on its
        // own.
        for (quint32 from = 0, to = 1; to < ring.count; ++to)
            if (keep[to]) {
                spans.push_back({from, to});
                from = to;
            }
        // An explicit stack replaces recursion, so long coastlines cannot exhaust the call stack.
        while (!spans.empty()) {
            const auto [from, to] = spans.back();
            spans.pop_back();
            // Only a point farther away than the tolerance splits a span. Split index 0 can never
            // be an inner point, so it means "none".
            double farthest = squaredTolerance;
            quint32 split = 0;
            for (quint32 i = from + 1; i < to; ++i) {
                const double distance = squaredDistanceToSegment(points[i], points[from], points[to]);
                if (distance > farthest) {
                    farthest = distance;
                    split = i;
                }
            }
            if (split == 0)
                continue;
            keep[split] = 1;
            spans.push_back({from, split});
            spans.push_back({split, to});
        }
        // Bounds and country carry over from the raw ring; only first and count change.
        Ring kept = ring;
        kept.first = quint32(result.points.size());
        for (quint32 i = 0; i < ring.count; ++i)
            if (keep[i])
                result.points.push_back(points[i]);
        kept.count = quint32(result.points.size() - kept.first);
        // A ring reduced below three points is removed again.
        if (kept.count < 3) {
            result.points.resize(kept.first);
            continue;
        }
        result.rings.push_back(kept);
    }
    // The source is sorted already: the order carries over.
    result.points.shrink_to_fit();
    return result;
}
