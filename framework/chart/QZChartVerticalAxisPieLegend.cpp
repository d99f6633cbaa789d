/*
 * Builds and draws the pie-chart legend on the vertical axis: one entry for each distinct colour
 * among the named points of the series tree, laid out as a grid of swatch-and-label cells.
 * buildAxisPieEntriesForSize collects the entries through buildAxisPieEntriesForSeries and picks a
 * column count and text width for the given area. It stores each cell's rectangle relative to the
 * legend's own origin and returns the legend width, or 0 when there is nothing to show or it
 * cannot fit. drawPieLegendInRect only reads those stored rectangles and shifts them into the
 * drawing rectangle, so it depends on a prior size pass.
 */
#include "framework/chart/QZChartVerticalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <QPen>

#include <cmath>

using platform::Rect;
using platform::Size;

// Walks the series depth-first, points before sub-series, sharing one colour set and the running
// maximum text height and width across the whole tree. Reaching the entry limit returns at once,
// so every later point and sub-series is skipped.
void QZChartVerticalAxis::buildAxisPieEntriesForSeries(const QZChartSeries& series, QSet<QRgb>& uniqueColors,
                                                       double& maxItemHeight, double& maxItemWidth)
{
    // Labels are measured with the same text attributes that drawPieLegendInRect later draws them
    // with.
    const auto& attributes = preferences()->verticalAxisLabelTextAttributes();
    for (const auto& point : series.pointsData()) {
        if (entries().size() >= kMaximumNumberOfEntries)
            return;
        if (point->displayName().isEmpty())
            continue;
        // Points without a colour all use key 0, so only the first of them gets an entry; colours
        // are compared as full RGBA values, alpha included.
        const QRgb key = point->color() ? point->color().toQColor().rgba() : 0;
        if (uniqueColors.contains(key))
            continue;
        uniqueColors.insert(key);
        const Rect measured = measureText(point->displayName(), attributes);
        // Sizes are rounded up, so a label measuring 13.2 by 40.5 counts as 14 by 41.
        maxItemHeight = std::max(maxItemHeight, std::ceil(measured.height()));
        maxItemWidth = std::max(maxItemWidth, std::ceil(measured.width()));
        QZChartAxisEntry& entry = addDisplayEntry(point->displayName(), double(point->pointIndex()));
        entry.color = point->color();
        // Holds the measured text size for now; buildAxisPieEntriesForSize later replaces it with
        // the grid cell.
        entry.displayRect = measured;
    }
    for (const auto& sub : series.subSeries()) {
        if (sub)
            buildAxisPieEntriesForSeries(*sub, uniqueColors, maxItemHeight, maxItemWidth);
    }
}

double QZChartVerticalAxis::buildAxisPieEntriesForSize(const Size& size)
{
    entries().clear();
    if (!series())
        return 0.0;
    QSet<QRgb> uniqueColors;
    double itemHeight = 0.0, itemWidth = 0.0;
    buildAxisPieEntriesForSeries(*series(), uniqueColors, itemHeight, itemWidth);
    const qint64 count = qint64(entries().size());
    if (count == 0)
        return 0.0;
    const double availableWidth = size.width(), availableHeight = size.height();
    const auto rowsFor = [count](qint64 columns) { return (count + columns - 1) / columns; };
    const auto columnHeight = [itemHeight](qint64 rows) { return double(rows) * itemHeight + double(rows - 1) * kPieLegendGap; };
    qint64 columns = 1;
    // Adds columns until the rows fit the height or only one row remains. Example: 7 entries in
    // one column need 7 rows; with 2 columns rowsFor gives (7+1)/2 = 4 rows, and with 3 columns it
    // gives 3 rows, each tested as rows times item height plus the gaps between rows.
    while (rowsFor(columns) > 1 && columnHeight(rowsFor(columns)) > availableHeight)
        ++columns;
    const qint64 rows = rowsFor(columns);
    // Each column holds a square swatch as wide as the item height, a gap and then the text, and
    // neighbouring columns are separated by the column gap.
    const auto legendWidth = [&](double textWidth) {
        return kPieLegendColumnGap * double(columns - 1) + double(columns) * (textWidth + itemHeight + kPieLegendGap);
    };
    double width = legendWidth(itemWidth);
    if (width > availableWidth) {
        // Shrinks the text width to what fits, truncated toward zero. The negated comparison also
        // rejects NaN, and any result below the minimum gives no legend (0).
        itemWidth = std::trunc((availableWidth - kPieLegendColumnGap * double(columns - 1)) / double(columns) -
                               itemHeight - kPieLegendGap);
        if (!(itemWidth >= kPieLegendMinimumTextWidth))
            return 0.0;
        width = legendWidth(itemWidth);
    }
    // Half of the spare height, so the grid block is centred vertically.
    const double margin = std::trunc((availableHeight - columnHeight(rows)) / 2.0);
    qint64 k = 0;
    for (auto& entry : entries()) {
        // Fills rows first: with 3 columns, entry k = 4 goes to column 1 of row 2. Row 1 gets the
        // largest y, and each further row lies one item height plus a gap lower.
        const qint64 column = k % columns;
        const qint64 row = k / columns + 1;
        entry.displayRect = Rect((itemWidth + itemHeight + kPieLegendGap + kPieLegendColumnGap) * double(column),
                                 availableHeight - margin - double(row) * itemHeight - double(row - 1) * kPieLegendGap,
                                 itemWidth + itemHeight + kPieLegendGap, itemHeight);
        ++k;
    }
    return width;
}

void QZChartVerticalAxis::drawPieLegendInRect(QPainter& painter, const Rect& rect) const
{
    // Nothing is drawn when the size pass produced no width or no entries.
    if (width() == 0.0 || entries().empty())
        return;
    const auto& attributes = preferences()->verticalAxisLabelTextAttributes();
    const auto& relief = preferences()->verticalAxisLabelTextShadowAttributes();
    // Stored cells start at the legend's own origin; this offset aligns the legend's right edge
    // with the right edge of rect.
    const double dx = rect.x() + rect.width() - width();
    // save and restore keep the pen and brush changes below out of the caller's painter state.
    painter.save();
    for (const auto& entry : entries()) {
        const Rect item = entry.displayRect.translated(dx, rect.y());
        const double side = item.height();
        const Rect swatch(item.x(), item.y(), side, side);
        painter.setPen(Qt::NoPen);
        // An entry without a colour gets a transparent swatch that still receives the outline
        // below.
        painter.fillRect(swatch, entry.color ? entry.color.toQColor() : QColor(Qt::transparent));
        QPen outline(QZColors::chartAxisColor().toQColor(), 1.0);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch);
        const Rect textRect(item.x() + side + kPieLegendGap, item.y(), item.width() - side - kPieLegendGap, side);
        // A label narrower than the minimum is left out, while its swatch is still drawn.
        if (textRect.width() >= kPieLegendMinimumTextWidth)
            drawAxisLabelText(painter, entry.text(), textRect, platform::UsesLineFragmentOrigin, attributes, &relief);
    }
    painter.restore();
}
