/*
 * Reduces and measures polylines column by column on a grid given by a scale and an offset. The
 * reducer groups consecutive vertices that share a column and keeps only those that shape the
 * column: the first, the last, the lowest and the highest, plus the neighbours of the lowest and
 * highest. The extents type records, for a fixed range of columns, the lowest and highest y that
 * any polyline segment reaches inside each column.
 */
#include "framework/chart/QZChartDataDrawerColumns.h"

#include <algorithm>
#include <limits>

bool QZChartColumnGrid::alignsWith(const QZChartColumnGrid& other) const
{
    if (scale != other.scale)
        return false;
    const double shift = offset - other.offset;
    // Grids align when their scales match and their offsets differ by a whole number within 1e-6.
    // Example: offsets 2.5 and 0.5 align.
    return std::abs(shift - std::round(shift)) < 1e-6;
}

QZChartColumnReducer::QZChartColumnReducer(const QZChartColumnGrid& grid, QZChartLineVertices& output)
    : m_grid{grid.scale * 2, grid.offset * 2}, m_output(output)
{
}

void QZChartColumnReducer::add(const QZChartLineVertex& vertex)
{
    const long long column = m_grid.column(vertex.point.x());
    // Only consecutive vertices are grouped, so a column that is reached again later starts a new
    // run. finish must be called after the last add, or the last run is never written.
    if (!m_columnVertices.empty() && column != m_column)
        flush();
    m_column = column;
    m_columnVertices.push_back(vertex);
}

void QZChartColumnReducer::finish()
{
    if (!m_columnVertices.empty())
        flush();
}

void QZChartColumnReducer::flush()
{
    const size_t count = m_columnVertices.size();
    m_keep.assign(count, 0);
    size_t lowest = 0, highest = 0;
    for (size_t i = 1; i < count; ++i) {
        // Ties keep the earlier vertex, so a flat stretch keeps only its ends.
        if (m_columnVertices[i].point.y() < m_columnVertices[lowest].point.y())
            lowest = i;
        if (m_columnVertices[i].point.y() > m_columnVertices[highest].point.y())
            highest = i;
    }
    // Example: of 10 vertices with the lowest at 2 and the highest at 6, this keeps
    // 0,1,2,3,5,6,7,9 in their original order.
    const auto keepAround = [&](size_t i) {
        m_keep[i] = 1;
        if (i > 0)
            m_keep[i - 1] = 1;
        if (i + 1 < count)
            m_keep[i + 1] = 1;
    };
    m_keep.front() = m_keep.back() = 1;
    keepAround(lowest);
    keepAround(highest);
    for (size_t i = 0; i < count; ++i)
        if (m_keep[i])
            m_output.push_back(m_columnVertices[i]);
    m_columnVertices.clear();
}

QZChartColumnExtents::QZChartColumnExtents(const QZChartColumnGrid& grid, long long firstColumn, long long lastColumn)
    : m_grid(grid), m_first(firstColumn)
{
    // Both ends are included. A reversed range gives no columns, and addPolyline then does
    // nothing.
    const size_t count = lastColumn >= firstColumn ? static_cast<size_t>(lastColumn - firstColumn + 1) : 0;
    // Starting at +infinity and -infinity lets the first y that reaches a column set both its low
    // and its high.
    m_low.assign(count, std::numeric_limits<double>::infinity());
    m_high.assign(count, -std::numeric_limits<double>::infinity());
}

void QZChartColumnExtents::extend(long long column, double y)
{
    const size_t i = index(column);
    m_low[i] = std::min(m_low[i], y);
    m_high[i] = std::max(m_high[i], y);
}

void QZChartColumnExtents::addPolyline(const QPointF* vertices, size_t count)
{
    if (m_low.empty())
        return;
    const long long last = lastColumn();
    for (size_t i = 0; i < count; ++i) {
        const QPointF a = vertices[i];
        // The last vertex pairs with itself, so it still reaches its own column.
        const QPointF b = i + 1 < count ? vertices[i + 1] : a;
        // Each segment is clamped to the stored range of columns.
        const long long ca = std::max(m_grid.column(a.x()), m_first);
        const long long cb = std::min(m_grid.column(b.x()), last);
        const double dx = b.x() - a.x();
        for (long long k = ca; k <= cb; ++k) {
            // A segment with zero or negative width adds both endpoint y values to each column it
            // visits.
            if (dx <= 0.0) {
                extend(k, a.y());
                extend(k, b.y());
                continue;
            }
            const double from = std::max(a.x(), m_grid.columnLeft(k));
            const double to = std::min(b.x(), m_grid.columnLeft(k + 1));
            // A straight segment is most extreme where it enters and leaves a column, so only
            // those two y values are added. Example: from a=(0,0) to b=(10,10), an entry at x=4
            // gives y=4.
            extend(k, a.y() + (b.y() - a.y()) * (from - a.x()) / dx);
            extend(k, a.y() + (b.y() - a.y()) * (to - a.x()) / dx);
        }
    }
}
