#pragma once

// Drawing lines, fills and bands as one span per device pixel column, for the data drawer.

#include "framework/chart/QZChartDataDrawerColumns.h"

#include <QColor>
#include <QPointF>

#include <functional>
#include <vector>

class QPainter;

namespace QZChartSpans {

// The painter's device pixel columns in its drawing coordinates.
QZChartColumnGrid deviceColumnGrid(const QPainter& painter);

// Extents of the columns from x `from` to `to`, limited to the painter's device.
QZChartColumnExtents extentsForRange(const QPainter& painter, const QZChartColumnGrid& grid, double from, double to);

// A line with fewer vertices than this per pixel column is drawn segment by segment; denser
// ones (their segments overlap, and stroking them would cost far more) as column spans.
constexpr double kSpanDensity = 0.25;
bool isDense(const QPainter& painter, const std::vector<QPointF>& vertices);

// Per column of the extents whose middle lies from x `from` to `to`, the pixels between the
// heights that `span` answers (false: nothing in that column), without antialiasing, in the
// colour whose index it answers.
using SpanFunction = std::function<bool(long long column, double& low, double& high, size_t& color)>;
void fillSpans(QPainter& painter, const QZChartColumnExtents& extents, double from, double to,
               const std::vector<QColor>& colors, const SpanFunction& span);
// The same in a vertical gradient from `topColor` at height `gradientTop` to `bottomColor`
// at `gradientBottom` (the colour index is not used).
void fillSpansWithVerticalGradient(QPainter& painter, const QZChartColumnExtents& extents, double from, double to,
                                   double gradientTop, double gradientBottom, const QColor& topColor,
                                   const QColor& bottomColor, const SpanFunction& span);

// A wide line through dense vertices: per column its reach widened by half the width up and
// down, and over as many neighbouring columns as the width covers.
void strokeDenseLine(QPainter& painter, const std::vector<QPointF>& vertices, double lineWidth, const QColor& color);

} // namespace QZChartSpans
