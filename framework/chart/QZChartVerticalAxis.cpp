/*
 * Computes the value axis range, where its zero line sits, and which tick values are labelled.
 * setMinMax starts from the base range, then applies preset ends, a raised start for positive data
 * and the series' axis factors. It then derives m_zeroOffset, the fraction of the height below
 * zero. The entry builder walks outward from the zero line in nice steps in both directions. The
 * measuring methods size the labels, the width and the space reserved above and below. For pie
 * series the layout builds the legend instead of ticks.
 */
#include "framework/chart/QZChartVerticalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/NumberFunctions.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;

namespace {

// Where a raised axis starts: rounded down on whole minutes, whole numbers or nice decades.
double axisStartForValue(double value, int valueType)
{
    switch (valueType) {
    case PVYValueTypeTimeInterval:
        return QZAxisTimeOffsetForValue(value);
    case PVYValueTypeInteger:
        return QZAxisIntegerOffsetForValue(value);
    default:
        return QZAxisOffsetForValue(value);
    }
}

} // namespace

QZChartVerticalAxis::QZChartVerticalAxis(std::shared_ptr<QZChartPreferences> preferences)
    : QZChartAxis(std::move(preferences))
{
}

bool QZChartVerticalAxis::visible() const
{
    return m_visible && !(series() && series()->axisPoints());
}

void QZChartVerticalAxis::setMinMax(const std::shared_ptr<QZChartSeries>& series, bool /*normalizeValues*/)
{
    // The zero line and value offset are reset before the early return, so a null series leaves a
    // plain axis.
    QZChartAxis::setMinMax(series);
    m_zeroOffset = 0.0;
    setValueOffset(0.0);
    if (!series)
        return;
    double minimum = minValue();
    double maximum = maxValue();
    double offset = 0.0;
    double presetMinimum = series->presetMinAxisValue();
    const double presetMaximum = series->presetMaxAxisValue();
    // A preset minimum at or above the data maximum would leave no range, so it is dropped and the
    // data decides.
    if (!std::isnan(presetMinimum) && presetMinimum >= maximum)
        presetMinimum = std::numeric_limits<double>::quiet_NaN();
    bool minimumIsPreset = false;
    bool maximumIsPreset = false;
    if (std::isnan(presetMinimum)) {
        // For positive data the start is derived from the scaled minimum. It is kept only if it
        // reaches kRaisedStartThreshold of the maximum: with a maximum of 100, any offset under 30
        // falls back to 0.
        if (minimum > 0.0) {
            offset = axisStartForValue(minimum * series->minValueAxisFactor(), series->yValueType());
            if (offset < kRaisedStartThreshold * maximum)
                offset = 0.0;
            // The minimum becomes 0 either way; a raised start lives in valueOffset, not in
            // minValue.
            minimum = 0.0;
        }
    } else {
        // A positive preset becomes the raised start; a zero or negative preset is used directly
        // as the axis minimum.
        if (presetMinimum > 0.0) {
            offset = presetMinimum;
            minimum = 0.0;
        } else {
            minimum = presetMinimum;
        }
        minimumIsPreset = true;
    }
    // The preset maximum is used only if it lies above the minimum and, for an axis with no
    // negative part, above the raised start, so the range stays positive.
    if (!std::isnan(presetMaximum) && presetMaximum > minimum && (minimum < 0.0 || presetMaximum > offset)) {
        maximum = presetMaximum;
        maximumIsPreset = true;
    }
    // All-negative data keeps 0 as the top of the axis.
    if (maximum < 0.0)
        maximum = 0.0;
    // The negative side widens by the same factor as the positive side.
    if (!minimumIsPreset && minimum < 0.0)
        minimum *= series->maxValueAxisFactor();
    // Preset ends are exact; only computed ends get the headroom factor.
    if (!maximumIsPreset && maximum > 0.0)
        maximum *= series->maxValueAxisFactor();
    setMinValue(minimum);
    setMaxValue(maximum);
    setValueOffset(offset);
    setZeroOffsetAccordingToMinMaxValue();
    // The width is zeroed here and recomputed by buildLabelsForMaximumSize.
    m_width = 0.0;
}

void QZChartVerticalAxis::setZeroOffsetAccordingToMinMaxValue()
{
    const double below = std::fabs(minValue());
    const double above = std::fabs(maxValue());
    // Example: a range of −20..60 gives 20/80 = 0.25, putting the zero line a quarter of the way
    // up.
    const double offset = below / (above + below);
    // Both ends 0, or a range without finite ends, keep the zero line at the bottom.
    m_zeroOffset = std::isfinite(offset) ? offset : 0.0;
}

void QZChartVerticalAxis::adjustMinMaxForNewZeroOffset(double zeroOffset)
{
    // Acts only when the axis spans both signs and the target is not 0; a target of 0 would divide
    // by zero below.
    if (zeroOffset == 0.0 || !(m_zeroOffset > 0.0 && m_zeroOffset < 1.0))
        return;
    // Lowering the zero line raises the maximum and keeps the minimum. For −20..60 (0.25) with a
    // target of 0.2, the maximum becomes (0.8/0.2)×20 = 80. Raising the zero line lowers the
    // minimum instead.
    if (zeroOffset < m_zeroOffset)
        setMaxValue(-((1.0 - zeroOffset) / zeroOffset) * minValue());
    else if (zeroOffset > m_zeroOffset)
        setMinValue(-(zeroOffset / (1.0 - zeroOffset)) * maxValue());
    m_zeroOffset = zeroOffset;
}

void QZChartVerticalAxis::adjustZeroOffsetToUnifiedMinValue(double minimum, double maximum)
{
    if (m_zeroOffset < 0.0 || m_zeroOffset > 1.0)
        return;
    setMinValue(minimum);
    setMaxValue(maximum);
    setZeroOffsetAccordingToMinMaxValue();
}

// Positive values are measured from the raised start toward maxValue; negative values as a share
// of minValue. Example: offset 80, maximum 100, value 90 and height 200 give 10/20×200 = 100.
double QZChartVerticalAxis::projectedHeight(double value, double height) const
{
    if (std::isnan(value))
        return 0.0;
    if (value >= 0.0) {
        if (maxValue() != valueOffset())
            return (value - valueOffset()) / (maxValue() - valueOffset()) * height;
        return 0.0;
    }
    if (minValue() != 0.0)
        return value / minValue() * height;
    return 0.0;
}

double QZChartVerticalAxis::valueAtOffset(double fraction) const
{
    // Example: minimum 0, offset 80, maximum 100 and fraction 0.5 give 80 + 0.5×20 = 90.
    return valueOffset() + minValue() + fraction * (maxValue() - (minValue() + valueOffset()));
}

void QZChartVerticalAxis::buildAxisEntriesForHeight(double height, double textHeight)
{
    entries().clear();
    // The zero line, or the raised start, is always the first entry, even when no ticks follow.
    addEntry(valueOffset(), m_zeroOffset);
    if (minValue() == 0.0 && maxValue() == 0.0)
        return;
    const double range = maxValue() - (minValue() + valueOffset());
    if (!std::isfinite(range) || range <= 0.0 || !std::isfinite(m_zeroOffset))
        return;
    // Ticks are counted on the larger side of the zero line: fraction is that side's share of the
    // height, and direction points into it.
    double fraction = 1.0;
    int direction = 1;
    if (minValue() == 0.0) {
        direction = 1;
    } else if (maxValue() == 0.0) {
        direction = -1;
    } else if (m_zeroOffset < 0.5) {
        fraction = 1.0 - m_zeroOffset;
    } else {
        fraction = m_zeroOffset;
        direction = -1;
    }
    // The count includes the zero entry, so at least 2 are needed for any step.
    qint64 count = findNumStringsForAvailableHeight(fraction * height, textHeight);
    if (count < 2)
        return;
    // Example: fraction 1, count 6 and range 100 give a raw step of 0.2, a value of 20. If that is
    // niced to 10, the step becomes 0.1 and the count becomes 10 + 2 = 12, capped by
    // kMaximumNumberOfEntries.
    const double rawStep = fraction / double(count - 1);
    const double stepValue = rawStep * range;
    const double niceValue = series() && series()->yValueType() == PVYValueTypeTimeInterval
                                 ? QZNiceTimeInterval(stepValue)
                                 : QZNiceNumber(stepValue);
    const double niceStep = niceValue / range;
    if (!std::isfinite(niceStep) || niceStep <= 0.0)
        return;
    // A step rounded down fits more labels than counted.
    if (niceStep < rawStep)
        count = qint64(std::min(fraction / niceStep, double(kMaximumNumberOfEntries))) + 2;
    // The second call walks the smaller side; each walk stops where a position leaves 0..1.
    buildAxisEntriesPartWithStep(count, niceStep, direction);
    buildAxisEntriesPartWithStep(count, niceStep, -direction);
}

void QZChartVerticalAxis::buildAxisEntriesPartWithStep(qint64 count, double stepSize, int direction)
{
    // Starts at i = 1 because the zero entry already exists; the cap applies to the entries of
    // both sides together.
    for (qint64 i = 1; i < count && entries().size() < kMaximumNumberOfEntries; ++i) {
        const double position = m_zeroOffset + double(i) * stepSize * double(direction);
        if (position > 1.0 || position < 0.0)
            break;
        addEntry(QZRoundToFourSignificantDigits(valueAtOffset(position)), position);
    }
}

void QZChartVerticalAxis::measureSpaceReserveWithAvailableSize(const Size& /*size*/)
{
    const auto& attributes = preferences()->verticalAxisLabelTextAttributes();
    Rect minimumLabel, maximumLabel;
    if (series()) {
        minimumLabel = measureLabel(minValue(), *series(), attributes);
        maximumLabel = measureLabel(maxValue(), *series(), attributes);
    }
    setTextSize(std::max(minimumLabel.height(), maximumLabel.height()));
    setSpaceReserveLeft(0.0);
    setSpaceReserveRight(0.0);
    // Half of each end label overhangs the axis; the top also holds the unit label.
    setSpaceReserveTop(std::trunc(maximumLabel.height() / 2.0) + verticalAxisUnitLabelSize().height());
    setSpaceReserveBottom(std::trunc(minimumLabel.height() / 2.0));
}

void QZChartVerticalAxis::resetSpaceReserve()
{
    setSpaceReserveLeft(0.0);
    setSpaceReserveRight(0.0);
    setSpaceReserveTop(0.0);
    setSpaceReserveBottom(0.0);
}

double QZChartVerticalAxis::measureLabels(const platform::TextAttributes& attributes)
{
    double widest = 0.0;
    for (auto& entry : entries()) {
        // Entries without a number get an empty rect and do not affect the width.
        entry.displayRect = series() && entry.number() ? measureLabel(*entry.number(), *series(), attributes) : Rect();
        widest = std::max(widest, entry.displayRect.width());
    }
    return widest;
}

void QZChartVerticalAxis::buildLabelsForMaximumSize(const Size& size)
{
    if (series() && series()->displayType() == PVChartDisplayTypePie) {
        if (preferences()->showPieLegend())
            m_width = buildAxisPieEntriesForSize(size);
        return;
    }
    m_width = 0.0;
    if (preferences()->showVerticalAxisNumbers()) {
        buildAxisEntriesForHeight(size.height(), textSize());
        m_width = std::ceil(measureLabels(preferences()->verticalAxisLabelTextAttributes()));
    }
    // The ruler width is added even when the numbers are hidden.
    m_width += kAxisRulerWidth;
}

QString QZChartVerticalAxis::unitLabel() const
{
    return series() ? series()->unitLabel() : QString();
}

Size QZChartVerticalAxis::verticalAxisUnitLabelSize() const
{
    const QString label = unitLabel();
    if (label.isEmpty())
        return Size(0.0, 0.0);
    return measureText(label, preferences()->verticalAxisUnitLabelTextAttributes()).size();
}
