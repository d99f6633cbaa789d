/*
 * Two rasterisers for 32-bit tile images. QZMapLandSeaTileFill sets every pixel whose centre lies
 * inside a shape under the non-zero rule. For a short polygon, fillPolygon tests every edge on
 * each row. Otherwise it builds an edge table through beginShape, addEdge and fillShape; fillShape
 * walks rows with an active edge list. Both paths hand each row's crossings to fillSpans.
 * QZMapLandSeaTileCoverage clips edges to the tile in addLine and accumulates signed area deltas
 * per row in addLineOnTile; blend turns their running sums into cover and mixes a colour in.
 */
#include "framework/map/QZMapLandSeaTileFill.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows × edges up to which a ring is filled without an edge table.
constexpr qint64 kDirectWork = 256;

// std::ceil without the library call, for values well inside int's range.
int ceilOf(double value)
{
    // Truncation rounds toward zero, so only positive fractions need one added: 2.3 gives 2, then
    // 3; -2.3 gives -2, which is already its ceiling.
    const int truncated = int(value);
    return truncated + (double(truncated) < value ? 1 : 0);
}

// Float overload, so addLineOnTile's float values need no conversion.
int ceilOf(float value)
{
    const int truncated = int(value);
    return truncated + (float(truncated) < value ? 1 : 0);
}

} // namespace

// Must come before the addEdge calls of each shape, since fillShape fills whatever edges are
// pending.
void QZMapLandSeaTileFill::beginShape()
{
    m_edges.clear();
    m_damaged = false;
}

void QZMapLandSeaTileFill::addEdge(const QPointF& a, const QPointF& b)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) {
        // A damaged shape makes fillShape drop all its edges and fill nothing.
        m_damaged = true; // without it the shape would not close
        return;
    }
    if (a.y() == b.y())
        return; // a level edge crosses no row centre
    const QPointF& top = a.y() < b.y() ? a : b;
    const QPointF& bottom = a.y() < b.y() ? b : a;
    // Rows whose centre lies in [top, bottom): a shared vertex counts once.
    const int height = m_image.height();
    // Example: top y 2.3 and bottom y 5.5 give first 2 and last 4, rows whose centres 2.5, 3.5 and
    // 4.5 lie in [2.3, 5.5); top 2.6 and bottom 3.4 give first 3 and last 2, so no row.
    const double first = std::ceil(top.y() - 0.5), last = std::ceil(bottom.y() - 0.5) - 1.0;
    if (last < 0.0 || first >= height || first > last)
        return;
    // Rows are clamped to the image, but topX and topY stay unclamped, so x at a clamped row
    // centre is still measured from the true top. Winding is +1 when the edge runs toward larger
    // y.
    m_edges.push_back({int(std::max(first, 0.0)), int(std::min(last, double(height - 1))), top.x(), top.y(),
                       (bottom.x() - top.x()) / (bottom.y() - top.y()), a.y() < b.y() ? 1 : -1});
}

void QZMapLandSeaTileFill::fillShape(QRgb value)
{
    // Rows are written as QRgb, so only 32-bit images are filled; pending edges are dropped either
    // way.
    if (m_damaged || m_image.depth() != 32) {
        m_edges.clear();
        return;
    }
    // The sort lets edges join the active list in row order. The loop keeps pointers into m_edges,
    // so m_edges must not change until it ends.
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& l, const Edge& r) { return l.firstRow < r.firstRow; });
    m_active.clear();
    size_t next = 0;
    int row = m_edges.empty() ? 0 : m_edges.front().firstRow;
    while (next < m_edges.size() || !m_active.empty()) {
        if (m_active.empty())
            row = std::max(row, m_edges[next].firstRow);
        while (next < m_edges.size() && m_edges[next].firstRow <= row)
            m_active.push_back(&m_edges[next++]);
        fillRow(row, value);
        ++row;
        // Edges whose last row is behind the new row leave the active list.
        std::erase_if(m_active, [row](const Edge* edge) { return edge->lastRow < row; });
    }
    m_edges.clear();
}

void QZMapLandSeaTileFill::fillPolygon(const QPointF* points, qsizetype count, QRgb value)
{
    if (count < 3 || m_image.depth() != 32)
        return;
    // Any non-finite point ends the fill before a row is touched.
    double top = points[0].y(), bottom = top;
    for (qsizetype i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y()))
            return; // a damaged ring fills nothing
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    const int height = m_image.height();
    // Clamping top to -1 and bottom to height + 1 keeps ceilOf well inside int's range for far-off
    // points without changing the row range.
    const int firstRow = std::max(0, ceilOf(std::max(top, -1.0) - 0.5));
    const int lastRow = std::min(height - 1, ceilOf(std::min(bottom, height + 1.0) - 0.5) - 1);
    if (firstRow > lastRow)
        return;
    // Most rings are a few pixels tall: looking at every edge on each row beats sorting them.
    if (qint64(lastRow - firstRow + 1) * count <= kDirectWork) {
        for (int row = firstRow; row <= lastRow; ++row)
            fillRowDirectly(points, count, row, value);
        return;
    }
    beginShape();
    for (qsizetype i = 0; i < count; ++i)
        addEdge(points[i], points[i + 1 < count ? i + 1 : 0]);
    fillShape(value);
}

void QZMapLandSeaTileFill::fillRowDirectly(const QPointF* points, qsizetype count, int row, QRgb value)
{
    // The half-open test below counts an edge when its top ≤ centre < its bottom, as addEdge does.
    // Level edges never pass, so the division below never sees equal y.
    const double centre = row + 0.5;
    m_crossings.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1 < count ? i + 1 : 0];
        // The edge covers the centre in [top, bottom), as in collectEdges.
        if ((a.y() <= centre) != (b.y() <= centre))
            m_crossings.push_back({a.x() + (centre - a.y()) * (b.x() - a.x()) / (b.y() - a.y()), a.y() < b.y() ? 1 : -1});
    }
    fillSpans(row, value);
}

void QZMapLandSeaTileFill::fillRow(int row, QRgb value)
{
    // Each active edge's x at the row centre comes from its stored top and step.
    const double centre = row + 0.5;
    m_crossings.clear();
    for (const Edge* edge : m_active)
        m_crossings.push_back({edge->topX + (centre - edge->topY) * edge->step, edge->winding});
    fillSpans(row, value);
}

void QZMapLandSeaTileFill::fillSpans(int row, QRgb value)
{
    // Few crossings on a row: insertion sort.
    for (size_t i = 1; i < m_crossings.size(); ++i)
        for (size_t j = i; j > 0 && m_crossings[j].x < m_crossings[j - 1].x; --j)
            std::swap(m_crossings[j], m_crossings[j - 1]);
    // A span opens when the winding leaves zero and closes when it returns, so overlapping rings
    // running the same way fill as one.
    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(row));
    const int width = m_image.width();
    int winding = 0;
    double start = 0;
    for (const Crossing& crossing : m_crossings) {
        const int before = winding;
        winding += crossing.winding;
        if (before == 0 && winding != 0) {
            start = crossing.x;
        } else if (before != 0 && winding == 0) {
            // Pixels whose centre lies in [start, end).
            const int from = std::max(ceilOf(std::max(start, -1.0) - 0.5), 0);
            const int to = std::min(ceilOf(std::min(crossing.x, width + 1.0) - 0.5), width);
            if (from < to)
                std::fill(line + from, line + to, value);
        }
    }
}

// A negative size becomes 0. Two spare columns take addLineOnTile's writes at indexes up to size +
// 1; blend reads only the first size columns.
QZMapLandSeaTileCoverage::QZMapLandSeaTileCoverage(int size)
    : m_size(std::max(size, 0)), m_stride(m_size + 2), m_area(size_t(m_stride) * size_t(m_size), 0.0f)
{
}

void QZMapLandSeaTileCoverage::addPolygon(const QPointF* points, qsizetype count)
{
    if (count < 3)
        return;
    // The last point joins back to the first, closing the ring.
    for (qsizetype i = 0; i < count; ++i)
        addLine(points[i], points[i + 1 < count ? i + 1 : 0]);
}

void QZMapLandSeaTileCoverage::addLine(QPointF from, QPointF to)
{
    if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y()))
        return;
    const double size = m_size;
    double ax = from.x(), ay = from.y(), bx = to.x(), by = to.y();
    // Fast path: an edge wholly on the tile needs no clipping.
    if (ax >= 0.0 && ax <= size && bx >= 0.0 && bx <= size && ay >= 0.0 && ay <= size && by >= 0.0 && by <= size) {
        addLineOnTile(float(ax), float(ay), float(bx), float(by)); // most edges lie on the tile
        return;
    }
    // Rows above and below the tile take nothing.
    if (ay == by || std::max(ay, by) <= 0.0 || std::min(ay, by) >= size)
        return;
    // The lambda reads ax and ay by reference, but the clipped point stays on the same line, so
    // the second call still gives the right x.
    const auto xAtY = [&](double y) { return ax + (y - ay) * (bx - ax) / (by - ay); };
    // Ends above or below the tile move along the edge to y = 0 or y = size.
    if (ay < 0.0 || ay > size) {
        const double y = std::clamp(ay, 0.0, size);
        ax = xAtY(y);
        ay = y;
    }
    if (by < 0.0 || by > size) {
        const double y = std::clamp(by, 0.0, size);
        bx = xAtY(y);
        by = y;
    }
    if (ay == by || (ax >= size && bx >= size))
        return; // right of the tile: no pixel lies right of it
    // Left of the tile an edge still changes every pixel of its rows, as if it ran along x = 0;
    // right of it, it changes none.
    double cuts[4] = {0.0, 0.0, 0.0, 1.0};
    int count = 1;
    if (ax != bx)
        for (const double x : {0.0, size}) {
            const double t = (x - ax) / (bx - ax);
            if (t > 0.0 && t < 1.0)
                cuts[count++] = t;
        }
    cuts[count++] = 1.0;
    std::sort(cuts, cuts + count);
    for (int i = 0; i + 1 < count; ++i) {
        const double x0 = ax + cuts[i] * (bx - ax), y0 = ay + cuts[i] * (by - ay);
        const double x1 = ax + cuts[i + 1] * (bx - ax), y1 = ay + cuts[i + 1] * (by - ay);
        const double middle = 0.5 * (x0 + x1);
        // A piece's midpoint decides its side: right pieces add nothing, left pieces are moved
        // onto x = 0.
        if (middle >= size)
            continue;
        if (middle <= 0.0)
            addLineOnTile(0.0f, float(y0), 0.0f, float(y1));
        else
            addLineOnTile(float(x0), float(y0), float(x1), float(y1));
    }
}

void QZMapLandSeaTileCoverage::addLineOnTile(float x0, float y0, float x1, float y1)
{
    const float size = float(m_size);
    x0 = std::clamp(x0, 0.0f, size);
    x1 = std::clamp(x1, 0.0f, size);
    y0 = std::clamp(y0, 0.0f, size);
    y1 = std::clamp(y1, 0.0f, size);
    // An edge clamped to zero height covers no area.
    if (y0 == y1)
        return;
    float direction = 1.0f;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1.0f;
    }
    // After the swap y0 < y1, so the edge runs down the rows and direction keeps its original
    // sign.
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    const int lastRow = std::min(m_size, ceilOf(y1));
    // Rows run from floor(y0) to ceil(y1) - 1. Example: y0 0.5 and y1 2.25 visit rows 0, 1 and 2
    // with dy 0.5, 1 and 0.25.
    for (int row = int(y0); row < lastRow; ++row) {
        float* line = m_area.data() + size_t(row) * size_t(m_stride);
        const float dy = std::min(float(row + 1), y1) - std::max(float(row), y0);
        const float next = std::clamp(x + dxdy * dy, 0.0f, size);
        const float d = dy * direction;
        const float left = std::min(x, next), right = std::max(x, next);
        const int leftColumn = int(left); // not negative: the floor
        const float leftFloor = float(leftColumn);
        const int rightColumn = ceilOf(right);
        // The deltas of each row add up to d, so the running sum in blend reaches full d in every
        // column right of the edge.
        if (rightColumn <= leftColumn + 1) {
            // Within one column: the part right of the line's middle.
            const float middle = 0.5f * (x + next) - leftFloor;
            // Example: x from 2.2 to 2.6 with dy 1 gives middle 0.4, column 2 += 0.6 and column 3
            // += 0.4, so the sums are 0.6 in column 2 and 1 from column 3 on.
            line[leftColumn] += d - d * middle;
            line[leftColumn + 1] += d * middle;
        } else {
            // Across several columns the cover right of the edge ramps up by s per column; first
            // and last are the corner triangles at either end.
            const float s = 1.0f / (right - left);
            const float leftFraction = left - leftFloor;
            const float first = 0.5f * s * (1.0f - leftFraction) * (1.0f - leftFraction);
            const float rightFraction = right - float(rightColumn) + 1.0f;
            const float last = 0.5f * s * rightFraction * rightFraction;
            line[leftColumn] += d * first;
            if (rightColumn == leftColumn + 2) {
                // Example: left 2.5 and right 3.5 give s 1, first 0.125 and last 0.125, so column
                // 3 gets 0.75 and the sums run 0.125, 0.875, 1.
                line[leftColumn + 1] += d * (1.0f - first - last);
            } else {
                const float second = s * (1.5f - leftFraction);
                line[leftColumn + 1] += d * (second - first);
                for (int column = leftColumn + 2; column < rightColumn - 1; ++column)
                    line[column] += d * s;
                // beforeLast is the sum reached after the middle columns, so column rightColumn -
                // 1 takes what is left short of last.
                const float beforeLast = second + float(rightColumn - leftColumn - 3) * s;
                line[rightColumn - 1] += d * (1.0f - beforeLast - last);
            }
            line[rightColumn] += d * last;
        }
        // The next row starts where this one ended.
        x = next;
    }
}

void QZMapLandSeaTileCoverage::blend(QImage& image, QRgb color, const QImage* settled) const
{
    if (image.depth() != 32 || image.width() < m_size || image.height() < m_size)
        return;
    // A settled image of the wrong depth or too small is ignored rather than ending the blend.
    if (settled && (settled->depth() != 32 || settled->width() < m_size || settled->height() < m_size))
        settled = nullptr;
    // Cover below half an 8-bit alpha step would round to zero alpha.
    constexpr float kLeastVisible = 0.5f / 255.0f;
    for (int row = 0; row < m_size; ++row) {
        const float* line = m_area.data() + size_t(row) * size_t(m_stride);
        const auto* skip = settled ? reinterpret_cast<const QRgb*>(settled->constScanLine(row)) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        float sum = 0.0f;
        for (int column = 0; column < m_size; ++column) {
            sum += line[column];
            // The absolute value counts rings of either turning; sums of one or more, from rings
            // that overlap, paint the full colour.
            const float cover = std::abs(sum);
            // The mask tests only red, green and blue, so a settled pixel with zero colour and any
            // alpha is still blended.
            if (cover < kLeastVisible || (skip && (skip[column] & 0xffffffu) != 0))
                continue;
            if (cover >= 1.0f) {
                out[column] = color;
                continue;
            }
            const int alpha = int(cover * 255.0f + 0.5f);
            const QRgb under = out[column];
            // Integer mix rounded to nearest. Example: cover 0.5 gives alpha 128, and white over
            // black gives (32640 + 127) / 255 = 128.
            const auto mix = [alpha](int over, int below) { return (over * alpha + below * (255 - alpha) + 127) / 255; };
            out[column] = qRgba(mix(qRed(color), qRed(under)), mix(qGreen(color), qGreen(under)),
                                mix(qBlue(color), qBlue(under)), 255);
        }
    }
}
