#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapLandSeaTileFill.h"

#include <algorithm>
#include <cmath>

namespace {

// Rings are cut at the tile's edges for the country ids.
constexpr double kLandSeaClipMargin = 0.0;

enum class LandSeaClipSide { Left, Right, Top, Bottom };

bool isInsideClipSide(const QPointF& p, LandSeaClipSide side, double low, double high)
{
    switch (side) {
    case LandSeaClipSide::Left: return p.x() >= low;
    case LandSeaClipSide::Right: return p.x() <= high;
    case LandSeaClipSide::Top: return p.y() >= low;
    case LandSeaClipSide::Bottom: return p.y() <= high;
    }
    return true;
}

QPointF crossingOfClipSide(const QPointF& a, const QPointF& b, LandSeaClipSide side, double low, double high)
{
    const bool vertical = side == LandSeaClipSide::Left || side == LandSeaClipSide::Right;
    const double edge = side == LandSeaClipSide::Left || side == LandSeaClipSide::Top ? low : high;
    if (vertical) {
        const double t = (edge - a.x()) / (b.x() - a.x());
        return {edge, a.y() + t * (b.y() - a.y())};
    }
    const double t = (edge - a.y()) / (b.y() - a.y());
    return {a.x() + t * (b.x() - a.x()), edge};
}

// Sutherland–Hodgman against the square low…high: a long coast reaching past the tile is
// handed to the rasteriser as a few points instead of thousands.
void clipRingToSquare(std::vector<QPointF>& ring, std::vector<QPointF>& scratch, double low, double high)
{
    for (const LandSeaClipSide side :
         {LandSeaClipSide::Left, LandSeaClipSide::Right, LandSeaClipSide::Top, LandSeaClipSide::Bottom}) {
        scratch.clear();
        if (ring.empty())
            return;
        QPointF previous = ring.back();
        bool previousInside = isInsideClipSide(previous, side, low, high);
        for (const QPointF& current : ring) {
            const bool inside = isInsideClipSide(current, side, low, high);
            if (inside != previousInside)
                scratch.push_back(crossingOfClipSide(previous, current, side, low, high));
            if (inside)
                scratch.push_back(current);
            previous = current;
            previousInside = inside;
        }
        ring.swap(scratch);
    }
}

} // namespace

QImage QZMapLandSeaAtlas::tileImage(qint64 z, qint64 x, qint64 y, int size) const
{
    if (size <= 0 || z < 0 || z > 30 || isEmpty())
        return {};
    const qint64 tiles = qint64(1) << z;
    if (x < 0 || y < 0 || x >= tiles || y >= tiles)
        return {};
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(seaColor());
    QImage ids(size, size, QImage::Format_RGB32);
    ids.fill(0);
    drawRings(band(bandLevel(z, size)), z, x, y, size, picture, ids);
    drawBorders(picture, ids);
    return picture;
}

void QZMapLandSeaAtlas::drawRings(const Band& band, qint64 z, qint64 x, qint64 y, int size, QImage& picture,
                                  QImage& ids) const
{
    // Unit square to tile pixels.
    const double scale = size * std::ldexp(1.0, int(z));
    const double originX = double(x) * size, originY = double(y) * size;
    const double margin = kLandSeaClipMargin;
    const QRectF reach((originX - margin) / scale, (originY - margin) / scale, (size + 2 * margin) / scale,
                       (size + 2 * margin) / scale);

    QZMapLandSeaTileCoverage land(size);
    QZMapLandSeaTileFill countries(ids);
    std::vector<QPointF> ring, scratch;
    const auto touchesTile = [&reach](const Ring& entry) {
        const QRectF& bounds = entry.bounds;
        return !(bounds.right() < reach.left() || bounds.left() > reach.right() || bounds.bottom() < reach.top() ||
                 bounds.top() > reach.bottom());
    };
    for (const Ring& entry : band.rings) {
        if (!touchesTile(entry))
            continue;
        const QRectF& bounds = entry.bounds;
        ring.resize(entry.count);
        const WorldPoint* points = band.points.data() + entry.first;
        for (quint32 i = 0; i < entry.count; ++i)
            ring[i] = QPointF(points[i].x * scale - originX, points[i].y * scale - originY);
        // Every ring turns the same way: their summed coverage is the land, where a border two
        // drawn rings share adds nothing. Edges are cut to the tile one by one, so both of a
        // pair are left out or neither.
        const quint32* partners = band.edgePartners.data() + entry.first;
        for (quint32 i = 0; i < entry.count; ++i)
            if (partners[i] == kNoPartner || !touchesTile(band.rings[partners[i]]))
                land.addLine(ring[i], ring[i + 1 < entry.count ? i + 1 : 0]);
        if (!reach.contains(bounds))
            clipRingToSquare(ring, scratch, -margin, size + margin);
        if (ring.size() < 3)
            continue;
        // Ring by ring, in order: an enclave drawn after its host keeps its own id.
        countries.fillPolygon(ring.data(), qsizetype(ring.size()), 0xff000000u | entry.country);
    }
    // Pixels with a country number get their colour from drawBorders.
    land.blend(picture, landColor(), &ids);
}

// A border pixel is land whose right or lower neighbour is another country's land. Pixels whose
// centre lies in some ring are plain land: the soft edges stay at the coast and do not show as
// seams between neighbouring divisions.
void QZMapLandSeaAtlas::drawBorders(QImage& picture, const QImage& ids)
{
    const int width = ids.width(), height = ids.height();
    const QRgb border = borderColor(), land = landColor();
    for (int row = 0; row < height; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(ids.constScanLine(row));
        const QRgb* below = row + 1 < height ? reinterpret_cast<const QRgb*>(ids.constScanLine(row + 1)) : nullptr;
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const QRgb here = line[column] & 0xffffffu;
            if (here == 0)
                continue;
            const QRgb right = column + 1 < width ? line[column + 1] & 0xffffffu : here;
            const QRgb under = below ? below[column] & 0xffffffu : here;
            out[column] = (right != 0 && right != here) || (under != 0 && under != here) ? border : land;
        }
    }
}
