/*
 * Paints the horizontal axis in a fixed order: scroller, section bands, label texts with their
 * ticks, axis line, and finally the unit label, which needs the rect of the last label drawn to
 * find free room. Entry positions are fractions of axisRect's width, so the same entries draw at
 * any zoom. Labels outside the clip are skipped. The scroller also records its thumb in
 * m_scrollerThumbRect, which every call clears first.
 */
#include "framework/chart/QZChartHorizontalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"
#include "framework/drawing/QZDrawingUtilities.h"

#include <QPainter>
#include <QPen>

#include <cmath>

using platform::Rect;

namespace {

constexpr double kCenteredTickLength = 3.0;
constexpr double kTickLength = 5.0;
constexpr double kMinimumUnitLabelRoom = 5.0;

// In the y-up painter a rect's top edge is y + height.
double rectTop(const Rect& rect)
{
    return rect.y() + rect.height();
}

double rectRight(const Rect& rect)
{
    return rect.x() + rect.width();
}

void strokeLine(QPainter& painter, QPointF from, QPointF to, const platform::Color& color)
{
    QPen pen(color.toQColor(), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(from, to);
}

} // namespace

void QZChartHorizontalAxis::drawHorizontalAxis(QPainter& painter, const Rect& axisRect, const Rect& clip,
                                               const Rect& axisPositionRect, double scrollPosition, int scrollerState,
                                               qint64 highlightSectionIndex)
{
    // Save and restore bracket the whole sequence, so pens set by strokeLine do not reach the
    // caller.
    painter.save();
    drawHorizontalAxisScroller(painter, axisRect, clip, axisPositionRect, scrollPosition, scrollerState);
    drawHorizontalAxisEntrySections(painter, axisRect, clip, highlightSectionIndex);
    const Rect lastLabel = drawHorizontalAxisEntries(painter, axisRect, clip);
    drawHorizontalAxisLine(painter, axisRect);
    drawHorizontalAxisUnitLabel(painter, axisRect, lastLabel);
    painter.restore();
}

bool QZChartHorizontalAxis::drawHorizontalAxisScroller(QPainter& painter, const Rect& axisRect, const Rect& /*clip*/,
                                                       const Rect& axisPositionRect, double scrollPosition, int state)
{
    // Cleared first, so no stale thumb rect remains when the whole axis fits.
    m_scrollerThumbRect = Rect();
    const double contentWidth = axisRect.width();
    const double visibleWidth = axisPositionRect.width();
    // Written as a negation so that a NaN width also means no scroller.
    if (!(contentWidth > visibleWidth))
        return false;
    const double y = std::trunc(axisPositionRect.y());
    const Rect track(axisPositionRect.x(), y, visibleWidth, kScrollerHeight);
    // The thumb's width is the visible share of the track, and its x moves opposite to
    // scrollPosition: content 1000, visible 250 and scrollPosition -375 give a 62.5-wide thumb
    // 93.75 right of the track start.
    m_scrollerThumbRect = Rect(axisPositionRect.x() - scrollPosition / contentWidth * visibleWidth, y,
                               visibleWidth * visibleWidth / contentWidth, kScrollerHeight);
    QZDrawChartScrollbar(painter, state, track, m_scrollerThumbRect);
    return true;
}

Rect QZChartHorizontalAxis::drawHorizontalAxisEntries(QPainter& painter, const Rect& rect, const Rect& clip) const
{
    Rect lastLabel;
    if (!series())
        return lastLabel;
    const double totalUnits = series()->totalUnits();
    // Half a unit in pixels; with no units the whole width counts as one unit. Centred numeric
    // labels shift by this amount to sit in the middle of their unit.
    const double halfUnit = (totalUnits > 0.0 ? rect.width() / totalUnits : rect.width()) / 2.0;
    const bool timeline = series()->isTimeline();
    const bool centered = timeline || series()->centerLablesOnXAxis();
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    const auto& relief = preferences()->horizontalAxisLabelTextShadowAttributes();
    const double top = rectTop(rect);
    const auto& all = entries();
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& entry = all[i];
        // Entries the fitting pass left minor get neither a label nor a tick.
        if (entry.isMinorTick)
            continue;
        const double x = rect.x() + entry.yOffset * rect.width();
        double labelCenter = x;
        if (timeline) {
            // Timeline labels centre between their entry and the next one; the last label centres
            // between its entry and the right edge.
            const double next = i + 1 < all.size() ? rect.x() + all[i + 1].yOffset * rect.width() : rectRight(rect);
            labelCenter = (x + next) / 2.0;
        } else if (series()->centerLablesOnXAxis()) {
            labelCenter = x + halfUnit;
        }
        const double width = entry.displayRect.width();
        const double height = entry.displayRect.height();
        // The label's upper edge sits kLabelRowOffset below the axis line at rect's top.
        const Rect label(labelCenter - width / 2.0, top - kLabelRowOffset - height, width, height);
        // Skipped labels leave lastLabel unchanged, so it ends as the last label drawn inside the
        // clip.
        if (!platform::rectIntersectsRect(label, clip))
            continue;
        drawAxisLabelText(painter, entryText(entry), label, platform::UsesLineFragmentOrigin, attributes, &relief);
        // Ticks hang down from the axis line: 3 long under centred labels, 5 long otherwise.
        strokeLine(painter, QPointF(x, top), QPointF(x, top - (centered ? kCenteredTickLength : kTickLength)),
                   QZColors::chartTickColor());
        lastLabel = label;
    }
    return lastLabel;
}

void QZChartHorizontalAxis::drawHorizontalAxisLine(QPainter& painter, const Rect& rect) const
{
    const double top = rectTop(rect);
    // The line runs past the right edge by the overhang from the preferences.
    strokeLine(painter, QPointF(rect.x(), top), QPointF(rectRight(rect) + preferences()->horizontalAxisOverhang(), top),
               QZColors::chartAxisColor());
}

void QZChartHorizontalAxis::drawHorizontalAxisUnitLabel(QPainter& painter, const Rect& rect,
                                                        const Rect& lastLabelRect) const
{
    if (m_unitLabel.isEmpty())
        return;
    const double right = rectRight(rect);
    // Room is counted from the last label's centre; with no label drawn, the empty rect puts that
    // centre at x 0.
    const double room = right - (lastLabelRect.x() + lastLabelRect.width() / 2.0) - kUnitLabelGap;
    // Room of 5 or less leaves the unit label undrawn.
    if (room <= kMinimumUnitLabelRoom)
        return;
    const auto& attributes = preferences()->horizontalAxisUnitLabelTextAttributes();
    const platform::Size size = measureText(m_unitLabel, attributes).size();
    Rect label;
    const double labelTop = rectTop(lastLabelRect);
    const double axisTop = rectTop(rect);
    // First choice: right-aligned in the gap past the last label's right edge, centred on the
    // label row. Second choice: in the band between the last label's top and the axis line,
    // narrowed to the room. Otherwise nothing is drawn.
    if (size.width() <= right - rectRight(lastLabelRect) - kUnitLabelGap) {
        // Centred on the label row: the section row below it keeps its texts.
        const double sectionRow = m_showingSections ? m_sectionTextHeight : 0.0;
        const double rowHeight = rect.height() - sectionRow;
        label = Rect(right - size.width(), rect.y() + sectionRow + (rowHeight - size.height()) / 2.0, size.width(),
                     size.height());
    } else if (size.height() <= axisTop - labelTop) {
        const double width = std::min(size.width(), room);
        label = Rect(right - width, labelTop + (axisTop - labelTop - size.height()) / 2.0, width, size.height());
    } else {
        return;
    }
    drawAxisLabelText(painter, m_unitLabel, label, platform::UsesLineFragmentOrigin, attributes,
                      &preferences()->horizontalAxisUnitLabelTextShadowAttributes());
}
