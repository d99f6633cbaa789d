#pragma once

// Drawing lines, fills and bands as one span per device pixel column, for the data drawer.

#include "framework/chart/QZChartDataDrawerColumns.h"

#include <QBrush>
#include <QPointF>

#include <functional>
#include <vector>

class QPainter;

namespace QZChartSpans {

// The painter's device pixel columns in its drawing coordinates.
QZChartColumnGrid deviceColumnGrid(const QPainter& painter);

// Extents of the columns from x `from` to `to`, limited to the painter's device.
QZChartColumnExtents extentsForRange(const QPainter& painter, const QZChartColumnGrid& grid, double from, double to);

// A line with more vertices than this per pixel column is drawn as column spans.
constexpr double kSpanDensity = 2.0;
bool isDense(const QPainter& painter, const std::vector<QPointF>& vertices);

// Per column of the extents, a rectangle from x `from` to `to` (cut to the column) between the
// heights that `span` answers (false: nothing in that column); filled without antialiasing.
using SpanFunction = std::function<bool(long long column, double& low, double& high)>;
void fillSpans(QPainter& painter, const QZChartColumnExtents& extents, double from, double to, const QBrush& brush,
               const SpanFunction& span);

// A wide line through dense vertices: per column its reach widened by half the width.
void strokeDenseLine(QPainter& painter, const std::vector<QPointF>& vertices, double lineWidth, const QColor& color);

} // namespace QZChartSpans
