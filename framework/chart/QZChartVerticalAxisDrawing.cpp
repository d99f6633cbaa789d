/*
 * Paints the vertical axis from the entries and range set by the layout code. drawVerticalAxis
 * draws a gradient strip, then either the pie legend or the labels with ticks, the axis line and
 * the unit label. The grid is drawn separately across the content. Each entry's y comes from its
 * fractional yOffset scaled into the target rect. For integer-valued series, entries that are not
 * printable as integers are skipped in both the labels and the grid.
 */
#include "framework/chart/QZChartVerticalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/common/ChartTypes.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"

#include <QPainter>
#include <QPen>

#include <cmath>

using platform::Color;
using platform::Rect;

namespace {


// A 1-point flat-capped pen, so lines do not run past their endpoints. The pen stays set on the
// painter, and callers restore the painter state afterwards.
void strokeLine(QPainter& painter, QPointF from, QPointF to, const Color& color)
{
    QPen pen(color.toQColor(), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(from, to);
}

} // namespace

bool QZChartVerticalAxis::skipsEntry(const QZChartAxisEntry& entry) const
{
    return series() && series()->yValueType() == PVYValueTypeInteger && !entry.isIntegerPrintable();
}

double QZChartVerticalAxis::entryY(const QZChartAxisEntry& entry, const Rect& rect) const
{
    // Labels, ticks and grid all use this rounding, so they land on the same rows; yOffset 0 is
    // the rect's y.
    return std::round(entry.yOffset * rect.height()) + rect.y();
}

void QZChartVerticalAxis::drawVerticalAxis(QPainter& painter, const Rect& axisRect, const Rect& unitLabelRect) const
{
    drawVerticalAxisBackground(painter, axisRect);
    if (series() && series()->displayType() == PVChartDisplayTypePie) {
        drawPieLegendInRect(painter, axisRect);
        return;
    }
    drawVerticalAxisLabelsInRect(painter, axisRect, true);
    drawVerticalAxisLine(painter, axisRect);
    drawVerticalAxisUnitLabel(painter, unitLabelRect);
}

void QZChartVerticalAxis::drawVerticalAxisLabelsInRect(QPainter& painter, const Rect& rect, bool withTicks) const
{
    if (!series())
        return;
    const auto& attributes = preferences()->verticalAxisLabelTextAttributes();
    const auto& relief = preferences()->verticalAxisLabelTextShadowAttributes();
    const auto& formatter = *preferences()->numberFormatter();
    const double right = rect.x() + rect.width();
    painter.save();
    for (const auto& entry : entries()) {
        if (skipsEntry(entry) || !entry.number())
            continue;
        const double y = entryY(entry, rect);
        if (m_printLabels) {
            const double textWidth = entry.displayRect.width();
            const double textHeight = entry.displayRect.height();
            // The label is right-aligned, leaving the tick length plus a gap before the axis edge,
            // and is centred vertically on the tick.
            const Rect labelRect(right - textWidth - kTickLength - kLabelGap, y - textHeight / 2.0, textWidth, textHeight);
            drawAxisLabelText(painter, formatter.numberTextForPoints(*entry.number(), *series()), labelRect,
                              platform::UsesLineFragmentOrigin, attributes, &relief);
        }
        if (withTicks)
            strokeLine(painter, QPointF(right - kTickLength, y), QPointF(right, y), QZColors::chartTickColor());
    }
    painter.restore();
}

void QZChartVerticalAxis::drawVerticalAxisGridInRect(QPainter& painter, const Rect& contentRect, double offset) const
{
    const double left = std::trunc(contentRect.x());
    // The dash period is 6 (1 on, 5 off). The phase shifts the dashes with the scroll offset: an
    // offset of 8 gives 6 − 2 = 4. A non-finite offset falls back to 0.
    const double phase = 6.0 - std::fmod(offset, 6.0);
    QPen pen(QZColors::chartGridLineMajor(preferences()->transparentBackground()).toQColor(), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1.0, 5.0});
    pen.setDashOffset(std::isfinite(phase) ? phase : 0.0);
    painter.save();
    painter.setPen(pen);
    for (const auto& entry : entries()) {
        if (skipsEntry(entry))
            continue;
        const double y = entryY(entry, contentRect);
        // Starts one point inside the content edge and runs on into the horizontal overhang.
        painter.drawLine(QPointF(left + 1.0, y),
                         QPointF(left + contentRect.width() + preferences()->horizontalAxisOverhang(), y));
    }
    painter.restore();
}

void QZChartVerticalAxis::drawVerticalAxisLine(QPainter& painter, const Rect& rect) const
{
    const double x = rect.x() + rect.width();
    painter.save();
    // The line runs the rect's full height and past its far end by the vertical overhang.
    strokeLine(painter, QPointF(x, rect.y()),
               QPointF(x, rect.y() + rect.height() + preferences()->verticalAxisOverhang()), QZColors::chartAxisColor());
    painter.restore();
}

void QZChartVerticalAxis::drawVerticalAxisUnitLabel(QPainter& painter, const Rect& unitLabelRect) const
{
    const QString label = unitLabel();
    if (label.isEmpty())
        return;
    const platform::Size size = verticalAxisUnitLabelSize();
    const double textHeight = size.height();
    // The label sits 4 points in from the left and 1 point short of the rect's far edge, with its
    // width capped by the rect.
    const Rect labelRect(unitLabelRect.x() + 4.0, unitLabelRect.y() + unitLabelRect.height() - textHeight - 1.0,
                         std::min(size.width(), unitLabelRect.width()), textHeight);
    painter.save();
    if (preferences()->drawVerticalAxisUnitLabelBackground()) {
        // A tab behind the label: along its bottom, a quarter circle up to the right, back along its top.
        const double bottom = labelRect.y();
        const double turn = labelRect.x() + labelRect.width() - 0.3 * textHeight;
        platform::BezierPath tab;
        tab.moveTo(QPointF(unitLabelRect.x(), bottom));
        tab.lineTo(QPointF(turn, bottom));
        tab.appendArc(QPointF(turn, bottom + textHeight), textHeight, 270.0, 360.0);
        tab.lineTo(QPointF(unitLabelRect.x(), bottom + textHeight));
        tab.closePath();
        tab.fill(painter, Color::calibratedWhite(0.9));
        tab.stroke(painter, Color::calibratedWhite(0.7));
    }
    drawAxisLabelText(painter, label, labelRect, platform::UsesLineFragmentOrigin,
                      preferences()->verticalAxisUnitLabelTextAttributes(),
                      &preferences()->verticalAxisUnitLabelTextShadowAttributes());
    painter.restore();
}

void QZChartVerticalAxis::drawVerticalAxisBackground(QPainter& painter, const Rect& rect) const
{
    // Draws nothing for a null series, a pie, or a series without a colour.
    if (!series() || series()->displayType() == PVChartDisplayTypePie || !series()->chartColor())
        return;
    const Rect strip(rect.x() + rect.width() - kBackgroundStripWidth, rect.y(), kBackgroundStripWidth, rect.height());
    const auto& others = series()->axisPointsOf();
    // The strip is split evenly between the series and each entry of axisPointsOf. For example,
    // two others give three stripes of 10/3 points. Entries that are null or have no colour leave
    // their stripe empty.
    const double stripeWidth = strip.width() / double(others.size() + 1);
    drawVerticalAxisBackground(painter, Rect(strip.x(), strip.y(), stripeWidth, strip.height()), series()->chartColor());
    for (size_t i = 0; i < others.size(); ++i) {
        if (!others[i] || !others[i]->chartColor())
            continue;
        drawVerticalAxisBackground(painter,
                                   Rect(strip.x() + double(i + 1) * stripeWidth, strip.y(), stripeWidth, strip.height()),
                                   others[i]->chartColor());
    }
}

void QZChartVerticalAxis::drawVerticalAxisBackground(QPainter& painter, const Rect& rect, const Color& color) const
{
    const platform::Gradient gradient(color.withAlpha(0.0), color);
    // The parts above and below the zero line are filled separately with opposite gradient angles,
    // mirrored about the zero line; a part with no height is skipped.
    const double zeroHeight = m_zeroOffset * rect.height();
    const double aboveHeight = rect.height() - zeroHeight;
    painter.save();
    if (aboveHeight > 0.0)
        gradient.drawInRect(painter, Rect(rect.x(), rect.y() + zeroHeight, rect.width(), aboveHeight), 270.0);
    if (zeroHeight > 0.0)
        gradient.drawInRect(painter, Rect(rect.x(), rect.y(), rect.width(), zeroHeight), 90.0);
    painter.restore();
}
