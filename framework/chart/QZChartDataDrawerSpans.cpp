#include "framework/chart/QZChartDataDrawerSpans.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace QZChartSpans {

QZChartColumnGrid deviceColumnGrid(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    QZChartColumnGrid grid;
    grid.scale = transform.m11() > 0 ? transform.m11() : 1.0;
    grid.offset = transform.dx();
    return grid;
}

QZChartColumnExtents extentsForRange(const QPainter& painter, const QZChartColumnGrid& grid, double from, double to)
{
    const long long deviceWidth = painter.device() ? painter.device()->width() : 0;
    const long long first = std::max(grid.column(std::min(from, to)), -1LL);
    const long long last = std::min(grid.column(std::max(from, to)), deviceWidth);
    return QZChartColumnExtents(grid, first, last);
}

bool isDense(const QPainter& painter, const std::vector<QPointF>& vertices)
{
    if (vertices.size() < 2)
        return false;
    const QZChartColumnGrid grid = deviceColumnGrid(painter);
    const long long deviceWidth = painter.device() ? painter.device()->width() : 0;
    const long long first = std::max(grid.column(vertices.front().x()), 0LL);
    const long long last = std::min(grid.column(vertices.back().x()), deviceWidth);
    const double columns = double(std::max(last - first + 1, 1LL));
    return double(vertices.size()) > kSpanDensity * columns;
}

void fillSpans(QPainter& painter, const QZChartColumnExtents& extents, double from, double to, const QBrush& brush,
               const SpanFunction& span)
{
    const QZChartColumnGrid& grid = extents.grid();
    std::vector<QRectF> rects;
    from = std::max(from, grid.columnLeft(extents.firstColumn()));
    to = std::min(to, grid.columnLeft(extents.lastColumn() + 1));
    if (!(to > from))
        return;
    const long long first = std::max(extents.firstColumn(), grid.column(from));
    const long long last = std::min(extents.lastColumn(), grid.column(to));
    rects.reserve(size_t(std::max(last - first + 1, 0LL)));
    for (long long k = first; k <= last; ++k) {
        double low = 0, high = 0;
        if (!span(k, low, high) || !(high > low))
            continue;
        const double left = std::max(from, grid.columnLeft(k));
        const double right = std::min(to, grid.columnLeft(k + 1));
        if (right > left)
            rects.emplace_back(left, low, right - left, high - low);
    }
    if (rects.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRects(rects.data(), int(rects.size()));
    painter.restore();
}

void strokeDenseLine(QPainter& painter, const std::vector<QPointF>& vertices, double lineWidth, const QColor& color)
{
    if (vertices.empty())
        return;
    const QZChartColumnGrid grid = deviceColumnGrid(painter);
    QZChartColumnExtents extents = extentsForRange(painter, grid, vertices.front().x(), vertices.back().x());
    extents.addPolyline(vertices.data(), vertices.size());
    const double half = lineWidth / 2;
    fillSpans(painter, extents, -1e300, 1e300, QBrush(color), [&](long long k, double& low, double& high) {
        if (!extents.covers(k))
            return false;
        low = extents.low(k) - half;
        high = extents.high(k) + half;
        return true;
    });
}

} // namespace QZChartSpans
