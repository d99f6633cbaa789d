/*
 * Builds the horizontal axis entries in three modes and chooses which of them are labelled.
 * Numeric mode places labels from the largest whole step down to the start value, lowering the
 * label count until a nice step leaves room between neighbours. Text and timeline modes add one
 * minor entry per point at its running unit offset. fitAxisEntriesWithAvailableWidth then unmarks
 * every step-th entry, counted back from the last. Offsets are stored as fractions of the total
 * units, so the widths passed in only decide spacing.
 */
#include "framework/chart/QZChartHorizontalAxis.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartTimelineTexts.h"
#include "framework/common/NumberFunctions.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// For this x value type, steps are rounded to nice time intervals instead of nice numbers.
constexpr int kTimeIntervalValueType = 3;
// Remainders of the label walk below this count as the start value itself.
constexpr double kStepRemainder = 0.0000000001;

} // namespace

// Numeric labels

void QZChartHorizontalAxis::buildAndMeasureLabelsDynamic(const Rect& rect)
{
    entries().clear();
    if (!series())
        return;
    const QZChartSeries& s = *series();
    const double width = rect.width();
    // Units are scaled by unitValue so that steps and labels are in x values: 50 units of 2 give a
    // total of 100.
    const double total = s.totalUnits() * s.unitValue();
    const double minimumStep = s.unitMinIncrease() * s.unitValue();
    // A zero, infinite or NaN total, a non-finite start or a non-positive width leaves no entries.
    if (total == 0.0 || !std::isfinite(total) || !std::isfinite(s.unitStartValue()) || !(width > 0.0))
        return;
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    const int valueType = s.xValueType();
    const double spacing = measureLabel(0.0, valueType, attributes).width();
    const double startWidth = measureLabel(s.unitStartValue(), valueType, attributes).width();
    const double endWidth = measureLabel(s.unitStartValue() + total, valueType, attributes).width();
    // Each label is given the mean width of the two end labels plus a zero label's width as its
    // gap: 600 wide, with end labels of 40 and 60 and a zero label of 10, gives 600 / 60 = 10
    // labels.
    const double perLabel = (startWidth + endWidth) / 2.0 + spacing;
    qint64 count = perLabel > 0.0 ? qint64(std::min(width / perLabel, double(kMaximumNumberOfEntries))) : 0;

    // The step for a label count: at least the minimum increase, else nice, in multiples of it when asked.
    const auto stepForCount = [&](qint64 n) {
        const double raw = total / double(n);
        // When the even split is below the minimum increase, the minimum is used unrounded.
        if (minimumStep >= raw)
            return minimumStep;
        double step = valueType == kTimeIntervalValueType ? QZNiceTimeInterval(raw) : QZNiceNumber(raw);
        if (s.increaseUnitsInMultiplesOfUnitMinIncrease() && minimumStep > 0.0) {
            const double multiples = step / minimumStep;
            // A step that is not a whole multiple of the minimum rounds up to one: a nice 5 with a
            // minimum of 2 becomes 6.
            if (multiples != std::floor(multiples))
                step = std::ceil(multiples) * minimumStep;
        }
        return step;
    };
    if (count <= 0)
        return;
    double step = stepForCount(count);
    const double pixelsPerUnit = width / total;
    // Fewer labels until a step fits; when none does, the last attempt's entries stay.
    while (!tryFitNumericLabelsWithUnitsPerLabel(step, total, spacing, pixelsPerUnit)) {
        double next = step;
        // The count drops until its step is strictly larger than the failed one, so neighbouring
        // counts that give the same step are skipped.
        while (count > 0 && next <= step) {
            --count;
            if (count > 0)
                next = stepForCount(count);
        }
        if (count <= 0)
            break;
        // Cleared only before a retry, because a failed attempt has already inserted its
        // right-hand labels.
        entries().clear();
        step = next;
    }
}

bool QZChartHorizontalAxis::tryFitNumericLabelsWithUnitsPerLabel(double step, double totalUnits, double minSpacing,
                                                                 double pixelsPerUnit)
{
    // The last label is the largest whole multiple of the step within the total: a total of 100
    // and a step of 30 give 90, then 60, 30 and 0.
    const double last = std::trunc(totalUnits / step) * step;
    // A NaN last value, as from an infinite step, or a negative one ends with success and no
    // entries.
    if (std::isnan(last) || last < 0.0)
        return true;
    // A step so small that the labels could never fit is a failed attempt, not an endless walk.
    if (!(step > 0.0) || totalUnits / step > double(kMaximumNumberOfEntries))
        return false;
    const QZChartSeries& s = *series();
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    bool placed = false;
    double previousX = 0.0;
    // The walk goes right to left; the -kStepRemainder bound and the snap to 0 keep floating drift
    // from skipping the start value or passing below it.
    for (double v = last; v > -kStepRemainder; v -= step) {
        if (std::fabs(v) < kStepRemainder)
            v = 0.0;
        const double value = s.unitStartValue() + v;
        Rect label = measureLabel(value, s.xValueType(), attributes);
        // Labels are centred on v. A label whose right edge plus spacing passes the left edge of
        // the label to its right fails the whole step.
        const double x = v * pixelsPerUnit - label.width() / 2.0;
        if (placed && x + label.width() + minSpacing > previousX)
            return false;
        label.moveLeft(x);
        // Entries already inserted for this step stay in place if a later label fails.
        QZChartAxisEntry& entry = insertEntry(value, v / totalUnits, 0);
        entry.displayRect = label;
        entry.isMinorTick = false;
        placed = true;
        previousX = x;
        // An exact 0 after the snap ends the walk, so the start label is placed once.
        if (v == 0.0)
            break;
    }
    return true;
}

// Text labels

void QZChartHorizontalAxis::buildAndMeasurePointsDefinedLabels(const Rect& rect)
{
    buildAndMeasureTextLabels();
    // The width of three spaces is the minimum gap between text labels.
    fitAxisEntriesWithAvailableWidth(rect.width(), textWidth(QStringLiteral("   ")));
}

void QZChartHorizontalAxis::buildAndMeasureTextLabels()
{
    entries().clear();
    if (!series())
        return;
    const QZChartSeries* labelled = series().get();
    // Whenever there are sub-series, labels come from the first one, even if the parent has
    // points.
    if (labelled->hasSubSeries())
        labelled = labelled->subSeries().front().get();
    if (labelled && labelled->totalUnits() > 0.0)
        buildAndMeasureTextLabelsForSeries(*labelled);
}

void QZChartHorizontalAxis::buildAndMeasureTextLabelsForSeries(const QZChartSeries& series)
{
    const double total = series.totalUnits();
    if (!(total > 0.0))
        return;
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    double unitsBefore = 0.0;
    for (const auto& point : series.pointsData()) {
        // The offset is the units before this point over the total: after 3 of 10 units a point
        // sits at 0.3.
        QZChartAxisEntry& entry = addDisplayEntry(point->displayName(), unitsBefore / total);
        entry.displayRect = measureText(point->displayName(), attributes);
        // Marked minor until the fitting pass picks the entries to label.
        entry.isMinorTick = true;
        unitsBefore += QZChartSeries::effectiveUnits(*point);
    }
}

// Timeline

void QZChartHorizontalAxis::buildAndMeasureTimeline(const Rect& rect)
{
    if (!series())
        return;
    setupTimelineDateFormatters();
    // Dropped because the entries are refitted below for a width that may differ.
    m_cachedSectionLevel.reset();
    const double total = series()->totalUnits();
    const double start = series()->unitStartValue();
    // Entries are rebuilt only when there are none or the total or start changed; otherwise the
    // same entries are just refitted.
    if (entries().empty() || total != m_axisTotalUnits || start != m_axisUnitStartValue) {
        m_axisTotalUnits = total;
        m_axisUnitStartValue = start;
        entries().clear();
        buildAndMeasureTimelineLabelsWithTotalUnits(total, start);
    }
    fitAxisEntriesWithAvailableWidth(rect.width(), zeroTextWidth());
}

void QZChartHorizontalAxis::buildAndMeasureTimelineLabelsWithTotalUnits(double totalUnits, double unitStartValue)
{
    // Needs a positive total, points and at least the label formatter; otherwise no entries are
    // added.
    if (!(totalUnits > 0.0) || !series() || series()->count() == 0 || m_timelineFormatters.empty())
        return;
    const auto& attributes = preferences()->horizontalAxisLabelTextAttributes();
    QZChartTimelineTexts& texts = QZChartTimelineTexts::forContext(m_timelineContext);
    std::vector<QZChartTimelineTexts::Table*> tables;
    tables.reserve(m_timelineFormatters.size());
    for (const auto& formatter : m_timelineFormatters)
        tables.push_back(&texts.tableForFormatter(*formatter));
    // Each formatter after the label formatter adds one section text per entry.
    const qsizetype sectionLevels = qsizetype(m_timelineFormatters.size()) - 1;
    double t = unitStartValue;
    double unitsBefore = 0.0;
    for (const auto& point : series()->pointsData()) {
        // A point's own date resets the running time; a point without one continues from the
        // previous time plus the previous point's units, starting at unitStartValue.
        if (point->date)
            t = point->date->timeIntervalSinceReferenceDate();
        const platform::Date date(t);
        const QString text = QZChartTimelineTexts::text(*tables.front(), *m_timelineFormatters.front(), date);
        QZChartAxisEntry& entry = addDisplayEntry(text, unitsBefore / totalUnits);
        entry.date = date;
        entry.sectionTexts.reserve(sectionLevels);
        for (size_t i = 1; i < m_timelineFormatters.size(); ++i)
            entry.sectionTexts.append(QZChartTimelineTexts::text(*tables[i], *m_timelineFormatters[i], date));
        entry.displayRect = measureText(text, attributes);
        entry.isMinorTick = true;
        const double units = QZChartSeries::effectiveUnits(*point);
        // Time advances by the same effective units as the offset, in the seconds of
        // timeIntervalSinceReferenceDate.
        t += units;
        unitsBefore += units;
    }
}

// Choosing the labelled entries

void QZChartHorizontalAxis::fitAxisEntriesWithAvailableWidth(double width, double minimumSpacing)
{
    resetEntryVisibility();
    const qint64 count = qint64(entries().size());
    if (count == 0)
        return;
    // A label's width is taken as the mean of the first and last entries' widths, rounded up.
    const double average = std::ceil((entries().front().displayRect.width() + entries().back().displayRect.width()) / 2.0);
    const double fitting = average > 0.0 ? std::trunc(width / average) : double(count);
    // First guess at the step. Fewer than 3 fitting labels leave only the ends, a step of count -
    // 1; otherwise the count spreads over fitting - 1 gaps. Example: 100 entries, width 600 and
    // average 50 give 12 fitting labels and a step of 100 / 11 = 9.
    qint64 step = fitting < 3.0 ? count - 1 : count / (qint64(std::min(fitting, double(count) + 1.0)) - 1);
    step = std::max<qint64>(step, 1);
    // The step grows until labels counted back from the last entry fit, up to count at most.
    while (!tryFitTextLabelsOneWayWithIndexIncrease(step, width, minimumSpacing, -1) && step < count)
        ++step;
    // Labels that far apart show only the two ends.
    if (step < count - 1 && 2 * step >= count)
        step = count - 1;
    // The labelled entries are the last one and every step-th before it, so the first entry is
    // labelled only when step divides count - 1.
    setLabelVisibilityOneWayWithStep(std::max<qint64>(step, 1), -1);
}

bool QZChartHorizontalAxis::tryFitTextLabelsOneWayWithIndexIncrease(qint64 step, double width, double minimumSpacing,
                                                                    int direction) const
{
    const qint64 count = qint64(entries().size());
    if (step < 1 || count == 0)
        return true;
    bool first = true;
    double previousX = 0.0, previousWidth = 0.0;
    // Walks leftward from the last entry for direction -1 and rightward from the first otherwise,
    // comparing each entry only with the one visited before it.
    for (qint64 i = direction < 0 ? count - 1 : 0; i >= 0 && i < count; i += direction * step) {
        const auto& entry = entries()[size_t(i)];
        const double x = entry.yOffset * width;
        const double labelWidth = entry.displayRect.width();
        if (!first) {
            // Leftward, a label must end minimumSpacing before the previously visited one starts;
            // rightward, it must start that far after its end. The offset times width is taken as
            // the label's left edge.
            if (direction < 0 ? x + labelWidth + minimumSpacing > previousX
                              : x < previousX + previousWidth + minimumSpacing)
                return false;
        }
        first = false;
        previousX = x;
        previousWidth = labelWidth;
    }
    return true;
}

void QZChartHorizontalAxis::setLabelVisibilityOneWayWithStep(qint64 step, int direction)
{
    const qint64 count = qint64(entries().size());
    if (step < 1)
        return;
    for (qint64 i = direction < 0 ? count - 1 : 0; i >= 0 && i < count; i += direction * step)
        entries()[size_t(i)].isMinorTick = false;
}

bool QZChartHorizontalAxis::tryFitTextLabelsTwoWayWithIndexIncrease(qint64 step, double width,
                                                                    double minimumSpacing) const
{
    const qint64 count = qint64(entries().size());
    if (step < 1 || count == 0)
        return true;
    // From both ends toward the middle; the last pair may meet on one entry.
    for (qint64 low = 0, high = count - 1; low + step <= high; low += step, high -= step) {
        const auto& left = entries()[size_t(low)];
        const auto& nextLeft = entries()[size_t(low + step)];
        // Each side checks only its own neighbour pair; the two entries nearest the middle are not
        // compared with each other.
        if (nextLeft.yOffset * width < left.yOffset * width + left.displayRect.width() + minimumSpacing)
            return false;
        const auto& right = entries()[size_t(high)];
        const auto& nextRight = entries()[size_t(high - step)];
        if (nextRight.yOffset * width + nextRight.displayRect.width() + minimumSpacing > right.yOffset * width)
            return false;
    }
    return true;
}

void QZChartHorizontalAxis::setLabelVisibilityTwoWayWithStep(qint64 step)
{
    const qint64 count = qint64(entries().size());
    if (step < 1)
        return;
    // low and high may reach the same entry, which is then simply marked twice.
    for (qint64 low = 0, high = count - 1; low <= high; low += step, high -= step) {
        entries()[size_t(low)].isMinorTick = false;
        entries()[size_t(high)].isMinorTick = false;
    }
}

void QZChartHorizontalAxis::resetEntryVisibility()
{
    // Every entry goes back to minor, so labels from an earlier fit with another step do not
    // remain.
    for (auto& entry : entries())
        entry.isMinorTick = true;
}

bool QZChartHorizontalAxis::axisEntryFitsForEntry(const QZChartAxisEntry& entry, const QZChartAxisEntry& previousEntry,
                                                  double availableWidth, double spacing)
{
    // Compares the distance between centres with half of each width plus the spacing: entries 100
    // apart with widths 80 and 100 fit for any spacing up to 10.
    return entry.yOffset * availableWidth - previousEntry.yOffset * availableWidth >=
           previousEntry.displayRect.width() / 2.0 + entry.displayRect.width() / 2.0 + spacing;
}
