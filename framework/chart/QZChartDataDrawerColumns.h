#pragma once

#include <QPointF>

#include <cmath>
#include <vector>

// A line vertex with the value it stands for (zones are chosen by value).
struct QZChartLineVertex {
    QPointF point;
    double value = 0.0;
};
using QZChartLineVertices = std::vector<QZChartLineVertex>;

// The device pixel columns of a drawing: device x = x × scale + offset, column = floor of it.
struct QZChartColumnGrid {
    double scale = 1.0;
    double offset = 0.0;

    long long column(double x) const { return static_cast<long long>(std::floor(x * scale + offset)); }
    double columnLeft(long long column) const { return (double(column) - offset) / scale; }
    // Grids whose columns fall on the same x (the same scale, offsets a whole number apart).
    bool alignsWith(const QZChartColumnGrid& other) const;
};

// Reduces a line, fed vertex by vertex in x order, to what a line drawn in pixel columns
// depends on: per half column its first, lowest, highest and last vertex with the segments
// next to the lowest and the highest, in their order. Halves keep the segments over the
// columns' edges and middles whole, where a 1-pixel line without antialiasing chooses its
// pixels, so such a line lights the same pixels as one through every vertex.
class QZChartColumnReducer {
public:
    QZChartColumnReducer(const QZChartColumnGrid& grid, QZChartLineVertices& output);
    void add(const QZChartLineVertex& vertex);
    // Emits the last column; call once after the last vertex.
    void finish();

private:
    void flush();

    // Half columns of the drawing's grid.
    QZChartColumnGrid m_grid;
    QZChartLineVertices& m_output;
    long long m_column = 0;
    // The vertices of the current column, reused from column to column.
    QZChartLineVertices m_columnVertices;
    std::vector<char> m_keep;
};

// How far a line reaches up and down in each pixel column of a range (y-up coordinates),
// following its segments across the columns it passes.
class QZChartColumnExtents {
public:
    QZChartColumnExtents(const QZChartColumnGrid& grid, long long firstColumn, long long lastColumn);
    void addPolyline(const QPointF* vertices, size_t count);

    long long firstColumn() const { return m_first; }
    long long lastColumn() const { return m_first + static_cast<long long>(m_low.size()) - 1; }
    bool covers(long long column) const { return m_low[index(column)] <= m_high[index(column)]; }
    double low(long long column) const { return m_low[index(column)]; }
    double high(long long column) const { return m_high[index(column)]; }
    const QZChartColumnGrid& grid() const { return m_grid; }

private:
    size_t index(long long column) const { return static_cast<size_t>(column - m_first); }
    void extend(long long column, double y);

    QZChartColumnGrid m_grid;
    long long m_first;
    std::vector<double> m_low;
    std::vector<double> m_high;
};
