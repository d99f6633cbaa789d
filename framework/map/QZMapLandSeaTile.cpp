#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapLandSeaTileFill.h"

#include <algorithm>
#include <cmath>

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
    const QRectF reach(originX / scale, originY / scale, size / scale, size / scale);

    QZMapLandSeaTileCoverage land(size);
    QZMapLandSeaTileFill countries(ids);
    const auto touchesTile = [&reach](const Ring& entry) {
        const QRectF& bounds = entry.bounds;
        return !(bounds.right() < reach.left() || bounds.left() > reach.right() || bounds.bottom() < reach.top() ||
                 bounds.top() > reach.bottom());
    };
    std::vector<QPointF> ring;
    const std::vector<quint32>& order = band.ringsByCountry;
    for (size_t next = 0; next < order.size();) {
        // One fill per country: the borders between its divisions drop out, and an enclave of
        // another country stays a hole in it.
        const quint32 country = band.rings[order[next]].country;
        countries.beginShape();
        bool shown = false;
        for (; next < order.size() && band.rings[order[next]].country == country; ++next) {
            const Ring& entry = band.rings[order[next]];
            if (!touchesTile(entry))
                continue;
            shown = true;
            ring.resize(entry.count);
            const WorldPoint* points = band.points.data() + entry.first;
            for (quint32 i = 0; i < entry.count; ++i)
                ring[i] = QPointF(points[i].x * scale - originX, points[i].y * scale - originY);
            // Every ring turns the same way: their summed coverage is the land, where a border two
            // drawn rings share adds nothing. Both of such a pair are left out, or neither.
            const quint32* partners = band.edgePartners.data() + entry.first;
            for (quint32 i = 0; i < entry.count; ++i) {
                const QPointF& from = ring[i];
                const QPointF& to = ring[i + 1 < entry.count ? i + 1 : 0];
                const quint32 partner = partners[i];
                const bool pairDrawn = partner != kNoPartner && touchesTile(band.rings[partner]);
                if (!pairDrawn)
                    land.addLine(from, to);
                if (!pairDrawn || band.rings[partner].country != country)
                    countries.addEdge(from, to);
            }
        }
        if (shown)
            countries.fillShape(0xff000000u | country);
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
