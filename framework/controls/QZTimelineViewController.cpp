/*
 * Keeps a date scale, selection A and an optional earlier selection B as value ranges whose values
 * are seconds since the reference date. Every setter converts dates to seconds and clamps them
 * with sanitizeIntervals before writing them to the ranges. The first full setter builds the
 * ranges and registers observers on their maxValue. Observed changes are coalesced through
 * MainQueue into one delayed reaction per kind: notifying the delegate about A, notifying it about
 * B, or relaying out and redrawing after a scale change. Dragged values snap through
 * constrainedTimeInterval, whose threshold and year markers must be refreshed whenever the scale
 * changes. Background drawing is passed to the timeline delegate.
 */
#include "framework/controls/QZTimelineViewController.h"

#include "framework/common/DateAdditions.h"
#include "framework/controls/QZValueRangesView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/MainQueue.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// Each context is compared by address in observeValueForKeyPath, so every kind of observation
// needs its own distinct array; the text itself is never read.
const char kQZTimelineViewControllerRangeMaxValueChangeContext[] = "kQZTimelineViewControllerRangeMaxValueChangeContext";
const char kQZTimelineViewControllerSelectionStartRangeMaxValueChangeContext[] =
    "kQZTimelineViewControllerSelectionStartRangeMaxValueChangeContext";
const char kQZTimelineViewControllerSelectionEndRangeMaxValueChangeContext[] =
    "kQZTimelineViewControllerSelectionEndRangeMaxValueChangeContext";
const char kQZTimelineViewControllerSelectionBStartRangeMaxValueChangeContext[] =
    "kQZTimelineViewControllerSelectionBStartRangeMaxValueChangeContext";
const char kQZTimelineViewControllerSelectionBEndRangeMaxValueChangeContext[] =
    "kQZTimelineViewControllerSelectionBEndRangeMaxValueChangeContext";
const QString kMaxValueKey = QStringLiteral("maxValue");

// Turns an absent date into 0.0, so a missing date lands on the reference date and is then clamped
// like any other value.
double seconds(const std::optional<Date>& date)
{
    return date ? date->timeIntervalSinceReferenceDate() : 0.0; // a null date is the reference date
}

double secondsOf(Date date)
{
    return date.timeIntervalSinceReferenceDate();
}

// The candidate nearer to t; the earlier one only when strictly nearer.
double nearer(double t, double earlier, double later)
{
    return (t - earlier) < (later - t) ? earlier : later;
}

} // namespace

// The calendar uses a custom first weekday, and both formatters take its time zone so that the
// label texts agree with the dates the calendar snaps to.
QZTimelineViewController::QZTimelineViewController(QZValueRangesView* view, LayerRef containerLayer)
    : QZValueRangesViewController(view, std::move(containerLayer)), m_calendar(currentCalendarWithCustomFirstWeekDay())
{
    m_dateFormatter.setDateStyle(DateFormatter::DateStyle::Medium);
    m_dateFormatter.setTimeStyle(DateFormatter::DateStyle::None);
    m_dateFormatter.setTimeZone(m_calendar.timeZone());
    // The year labels shown on the bubbles use the current locale's pattern for the "y" template.
    m_yearFormatter.setDateFormat(
        DateFormatter::dateFormatFromTemplate(QStringLiteral("y"), DateFormatter::currentLocaleIdentifier()));
    m_yearFormatter.setTimeZone(m_calendar.timeZone());
}

// These settings are applied after the base initializer has run. The controller makes itself the
// bar's delegate, so the range texts, year texts, snapping and keyboard steps all come from this
// class.
void QZTimelineViewController::initialize()
{
    QZValueRangesViewController::initialize();
    QZValueRangesViewPreferences& p = *preferences();
    p.setMarkerAttachment(4);
    p.setShouldTryToAvoidMarkerOverlaps(true);
    p.setInteractiveRanges(false);
    p.setRangesBackgroundRadius(3.0);
    p.setAuxiliaryMarkerColor(QZColors::timelineAuxiliaryMarkerColor());
    // Leaves 30 points at each end and 45 above and below the bar.
    setBorders(QZEdgeInsets{.left = 30, .right = 30, .top = 45, .bottom = 45});
    setDelegate(this);
}

// Cancels the delayed reactions queued with this as owner, so none of them runs on a destroyed
// controller, then detaches the range observers.
QZTimelineViewController::~QZTimelineViewController()
{
    MainQueue::cancelAll(this);
    cleanupRanges();
}

// Setting dates --------------------------------------------------------------------------------

void QZTimelineViewController::setValue(const QZValueRangeRef& range, double value, bool animated)
{
    // A null range is skipped. This happens before the ranges are built, and for the B ranges in
    // single-selection mode.
    if (range)
        range->setMaxValue(value, animated);
}

// Changes only the scale; the current selection is clamped into it and written back only when
// clamping moved it. Example: scale 100..200 with selection 50..150 gives 100..150, so the
// selection is rewritten. Before the ranges exist, only the snapping data changes, because every
// setValue call finds a null range.
void QZTimelineViewController::setRangeBegin(OptionalDate begin, OptionalDate end, bool animated)
{
    double start = seconds(begin), stop = seconds(end);
    double aStart = m_selectionStartRange ? m_selectionStartRange->maxValue() : start;
    double aEnd = m_selectionEndRange ? m_selectionEndRange->maxValue() : stop;
    const bool selectionChanged = sanitizeIntervals(start, stop, aStart, aEnd);
    setValue(m_startDateRange, start, animated);
    setValue(m_endDateRange, stop, animated);
    // The snapping threshold and year markers follow the sanitised scale, so they must be
    // refreshed before any later drag.
    updateConstrainedDateThresholdWithRangeStart(start, stop);
    if (selectionChanged) {
        setValue(m_selectionStartRange, aStart, animated);
        setValue(m_selectionEndRange, aEnd, animated);
    }
}

// Keeps the scale as it is and clamps the new selection into it. The end range is created together
// with the start range, so checking the start range covers both.
void QZTimelineViewController::setSelectionBegin(OptionalDate begin, OptionalDate end, bool animated)
{
    if (!m_startDateRange)
        return; // no scale to put a selection on yet
    double start = m_startDateRange->maxValue(), stop = m_endDateRange->maxValue();
    double aStart = seconds(begin), aEnd = seconds(end);
    sanitizeIntervals(start, stop, aStart, aEnd);
    setValue(m_selectionStartRange, aStart, animated);
    setValue(m_selectionEndRange, aEnd, animated);
}

// The first call builds the ranges in single-selection mode; B's values are passed as start and
// start but are not used because makeB is false.
void QZTimelineViewController::setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate selectionBegin,
                                             OptionalDate selectionEnd, bool animated)
{
    double start = seconds(begin), stop = seconds(end);
    double aStart = seconds(selectionBegin), aEnd = seconds(selectionEnd);
    sanitizeIntervals(start, stop, aStart, aEnd);
    updateConstrainedDateThresholdWithRangeStart(start, stop);
    if (!m_startDateRange) {
        buildRanges(start, stop, aStart, aEnd, start, start, false);
        return;
    }
    setValue(m_startDateRange, start, animated);
    setValue(m_endDateRange, stop, animated);
    setValue(m_selectionStartRange, aStart, animated);
    setValue(m_selectionEndRange, aEnd, animated);
}

// Clamps A into the current scale, then clamps B to lie between the scale start and A's start.
void QZTimelineViewController::setSelectionABegin(OptionalDate aBegin, OptionalDate aEnd, OptionalDate bBegin,
                                                  OptionalDate bEnd, bool animated)
{
    if (!m_startDateRange)
        return;
    double start = m_startDateRange->maxValue(), stop = m_endDateRange->maxValue();
    double as = seconds(aBegin), ae = seconds(aEnd), bs = seconds(bBegin), be = seconds(bEnd);
    sanitizeIntervals(start, stop, as, ae, bs, be);
    setValue(m_selectionStartRange, as, animated);
    setValue(m_selectionEndRange, ae, animated);
    setValue(m_selectionBStartRange, bs, animated);
    setValue(m_selectionBEndRange, be, animated);
}

// The comparison-mode counterpart: the first call builds all six dated ranges plus the future
// range.
void QZTimelineViewController::setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate aBegin,
                                             OptionalDate aEnd, OptionalDate bBegin, OptionalDate bEnd, bool animated)
{
    double start = seconds(begin), stop = seconds(end);
    double as = seconds(aBegin), ae = seconds(aEnd), bs = seconds(bBegin), be = seconds(bEnd);
    sanitizeIntervals(start, stop, as, ae, bs, be);
    updateConstrainedDateThresholdWithRangeStart(start, stop);
    if (!m_startDateRange) {
        buildRanges(start, stop, as, ae, bs, be, true);
        return;
    }
    setValue(m_startDateRange, start, animated);
    setValue(m_endDateRange, stop, animated);
    setValue(m_selectionStartRange, as, animated);
    setValue(m_selectionEndRange, ae, animated);
    setValue(m_selectionBStartRange, bs, animated);
    setValue(m_selectionBEndRange, be, animated);
}

// The year markers are stored without a commit before setRanges installs the new ranges.
void QZTimelineViewController::buildRanges(double start, double end, double aStart, double aEnd, double bStart,
                                           double bEnd, bool makeB)
{
    updateRangeMarkerDatesWithStart(start, end, false);
    setRanges(dateRangesWithStartDate(start, end, aStart, aEnd, bStart, bEnd, makeB), true, 0.0, true, false);
}

// A range's maxValue is its date in seconds since the reference date.
std::optional<Date> QZTimelineViewController::dateOfRange(const QZValueRangeRef& range)
{
    if (!range)
        return std::nullopt;
    return Date(range->maxValue());
}

// Example: with a scale end of 200, a selection end of 200 gives null and a selection end of 150
// gives the date at 150.
std::optional<Date> QZTimelineViewController::effectiveSelectionEndDate() const
{
    if (!m_selectionEndRange || !m_endDateRange || m_selectionEndRange->maxValue() >= m_endDateRange->maxValue())
        return std::nullopt;
    return Date(m_selectionEndRange->maxValue());
}

// Sanitising and snapping ----------------------------------------------------------------------

bool QZTimelineViewController::sanitizeIntervals(double& start, double& end, double& selectionStart,
                                                 double& selectionEnd)
{
    // Forces start below end, then clamps the selection end into [start, end], then pulls the
    // selection start down to the end. Example: a scale of 100..100 becomes 99..100, and a
    // selection of 50..300 becomes 99..100. A selection of 300..400 on a scale of 100..200 becomes
    // 200..200, because the start is lowered only through the end.
    const double oldStart = selectionStart, oldEnd = selectionEnd;
    if (start >= end)
        start = end - 1.0;
    if (selectionStart < start)
        selectionStart = start;
    if (selectionEnd > end)
        selectionEnd = end;
    if (selectionEnd < start)
        selectionEnd = start;
    if (selectionEnd < selectionStart)
        selectionStart = selectionEnd;
    // Compares with the values on entry, so a selection that was already inside the scale reports
    // false and setRangeBegin leaves it untouched.
    return oldStart != selectionStart || oldEnd != selectionEnd;
}

// A is clamped first, so B is bounded by A's final start. Example: scale 0..100 and A 40..60 turn
// a B of 30..80 into 30..40, and a B of 50..70 into 40..40.
bool QZTimelineViewController::sanitizeIntervals(double& start, double& end, double& aStart, double& aEnd,
                                                 double& bStart, double& bEnd)
{
    bool changed = sanitizeIntervals(start, end, aStart, aEnd);
    const double oldStart = bStart, oldEnd = bEnd;
    // B lies before A: A's start is its upper limit.
    if (bStart < start)
        bStart = start;
    if (bEnd > aStart)
        bEnd = aStart;
    if (bEnd < start)
        bEnd = start;
    if (bStart > bEnd)
        bStart = bEnd;
    return changed || oldStart != bStart || oldEnd != bEnd;
}

// The threshold is 28 days before the first day of the week containing the end date. The year
// markers are the dates whole years before the end that lie strictly after the start, newest
// first. A scale about two and a half years long gives two markers: the end minus one year and the
// end minus two years.
void QZTimelineViewController::updateConstrainedDateThresholdWithRangeStart(double start, double end)
{
    const Date weekStart = firstDayOfWeek(Date(end), m_calendar);
    m_constrainedDateThreshold = secondsOf(m_calendar.dateByAddingUnit(CalendarUnitDay, -28, weekStart));
    std::vector<double> years;
    for (qint64 n = 1;; ++n) {
        const double date = secondsOf(m_calendar.dateByAddingUnit(CalendarUnitYear, -n, Date(end)));
        // The negated comparison also stops the loop when a date cannot be compared with start.
        if (!(date > start))
            break;
        years.push_back(date);
    }
    // An empty list is stored as nullopt, so constrainedTimeInterval skips the loop.
    m_constrainedYearMarkers = years.empty() ? std::nullopt : std::optional(std::move(years));
}

// Values outside the scale snap to its nearest end. Otherwise the nearest month start wins, unless
// a week start (only at or after the threshold), the threshold itself or a year marker is strictly
// closer. Example: 10 days into a 30-day month before the threshold, the month start is 10 days
// away and the next month 20 days away. The result is the month start, unless the threshold or a
// year marker lies within 10 days.
double QZTimelineViewController::constrainedTimeInterval(double t) const
{
    if (m_startDateRange && t < m_startDateRange->maxValue())
        return m_startDateRange->maxValue();
    if (m_endDateRange && t > m_endDateRange->maxValue())
        return m_endDateRange->maxValue();
    const Date date(t);
    const double monthStart = secondsOf(firstDayOfMonth(date, m_calendar));
    const double nextMonth = secondsOf(firstDayOfNextMonth(date, m_calendar));
    double weekStart = monthStart, nextWeek = nextMonth;
    // Before the threshold the week candidates stay equal to the month ones, so weekly snapping
    // happens only in the last weeks of the scale.
    if (t >= m_constrainedDateThreshold) {
        weekStart = secondsOf(firstDayOfWeek(date, m_calendar));
        nextWeek = secondsOf(firstDayOfNextWeek(date, m_calendar));
    }
    const double month = nearer(t, monthStart, nextMonth);
    const double week = nearer(t, weekStart, nextWeek);
    double result = std::abs(t - week) < std::abs(t - month) ? week : month;
    if (std::abs(t - m_constrainedDateThreshold) < std::abs(t - result))
        result = m_constrainedDateThreshold;
    if (m_constrainedYearMarkers) {
        for (double year : *m_constrainedYearMarkers) {
            // The first marker strictly closer than the current result is returned without looking
            // at the rest.
            if (std::abs(t - year) < std::abs(t - result))
                return year;
        }
    }
    return result;
}

// Only the sign of the suggested delta is used. A backward step goes to the start of the current
// month, or to the previous month's start when the date is already on a month start. A forward
// step goes to the next month's start. The result is a delta, not a date.
double QZTimelineViewController::keyboardStepFromValue(double rangeValue, double suggestedDelta) const
{
    if (suggestedDelta == 0.0)
        return 0.0;
    const Date date(rangeValue);
    Date target;
    if (suggestedDelta < 0.0) {
        const Date monthStart = firstDayOfMonth(date, m_calendar);
        target = monthStart == date ? firstDayOfLastMonth(date, m_calendar) : monthStart;
    } else {
        target = firstDayOfNextMonth(date, m_calendar);
    }
    return secondsOf(target) - rangeValue;
}

// Year bubbles and the ranges ------------------------------------------------------------------

void QZTimelineViewController::updateRangeMarkerDatesWithStart(double start, double end, bool commit)
{
    std::vector<double> values;
    for (Date year = firstDayOfNextYear(Date(start), m_calendar); secondsOf(year) < end;
         year = m_calendar.dateByAddingUnit(CalendarUnitYear, 1, year))
        values.push_back(secondsOf(year));
    setAuxiliaryMarkerValues(std::move(values));
    if (commit)
        updateAuxiliaryMarkers(true);
}

// Releases any old ranges and their observers first. The returned order is start, then B start and
// B end in comparison mode, then A start, A end, end and future. That order is the one setRanges
// receives.
std::vector<QZValueRangeRef> QZTimelineViewController::dateRangesWithStartDate(double start, double end,
                                                                               double aStart, double aEnd,
                                                                               double bStart, double bEnd,
                                                                               bool makeSelectionB)
{
    cleanupRanges();
    const Color outside = QZColors::timelineOutsideColor();
    // In single-selection mode A's markers get a null tint.
    const Color selectionTint = makeSelectionB ? QZColors::timelinePrimarySelectionMarkerColor() : Color();
    auto make = [](const char* name, double value, const Color& color) {
        return QZValueRange::valueRangeWithName(QString::fromLatin1(name), value, color);
    };
    m_startDateRange = make("startDate", start, outside);
    if (makeSelectionB) {
        m_selectionBStartRange = make("selectionBStart", bStart, outside);
        m_selectionBEndRange = make("selectionBEnd", bEnd, QZColors::timelineSecondarySelectionColor());
        m_selectionBStartRange->setTint(QZColors::timelineSecondarySelectionMarkerColor());
        m_selectionBEndRange->setTint(QZColors::timelineSecondarySelectionMarkerColor());
    }
    m_selectionStartRange = make("selectionStart", aStart, outside);
    m_selectionEndRange = make("selectionEnd", aEnd,
                               makeSelectionB ? QZColors::timelinePrimarySelectionColor()
                                              : QZColors::timelineSelectionColor());
    m_selectionStartRange->setTint(selectionTint);
    m_selectionEndRange->setTint(selectionTint);
    m_endDateRange = make("endDate", end, outside);
    // The future range holds NaN, is never observed and is released separately in cleanupRanges.
    m_futureDateRange = make("future", std::numeric_limits<double>::quiet_NaN(), outside);
    // Start and end share one context, so a change to either schedules the same relayout.
    for (const QZValueRangeRef& range : {m_startDateRange, m_endDateRange}) {
        range->setDividerHidden(true);
        range->setAttachMarkerToBottom(true);
        range->setTint(QZColors::timelineEndMarkerColor());
        range->addObserver(this, kMaxValueKey, platform::ObservingOptionNew,
                           kQZTimelineViewControllerRangeMaxValueChangeContext);
    }
    m_selectionStartRange->addObserver(this, kMaxValueKey, platform::ObservingOptionNew,
                                       kQZTimelineViewControllerSelectionStartRangeMaxValueChangeContext);
    m_selectionEndRange->addObserver(this, kMaxValueKey, platform::ObservingOptionNew,
                                     kQZTimelineViewControllerSelectionEndRangeMaxValueChangeContext);
    std::vector<QZValueRangeRef> ranges{m_startDateRange};
    if (makeSelectionB) {
        m_selectionBStartRange->addObserver(this, kMaxValueKey, platform::ObservingOptionNew,
                                            kQZTimelineViewControllerSelectionBStartRangeMaxValueChangeContext);
        m_selectionBEndRange->addObserver(this, kMaxValueKey, platform::ObservingOptionNew,
                                          kQZTimelineViewControllerSelectionBEndRangeMaxValueChangeContext);
        ranges.push_back(m_selectionBStartRange);
        ranges.push_back(m_selectionBEndRange);
    }
    ranges.insert(ranges.end(), {m_selectionStartRange, m_selectionEndRange, m_endDateRange, m_futureDateRange});
    return ranges;
}

// Removes observers only from ranges that exist, then nulls every range. A second call therefore
// finds null ranges and only resets them.
void QZTimelineViewController::cleanupRanges()
{
    const std::pair<QZValueRangeRef*, const char*> observed[] = {
        {&m_startDateRange, kQZTimelineViewControllerRangeMaxValueChangeContext},
        {&m_endDateRange, kQZTimelineViewControllerRangeMaxValueChangeContext},
        {&m_selectionStartRange, kQZTimelineViewControllerSelectionStartRangeMaxValueChangeContext},
        {&m_selectionEndRange, kQZTimelineViewControllerSelectionEndRangeMaxValueChangeContext},
        {&m_selectionBStartRange, kQZTimelineViewControllerSelectionBStartRangeMaxValueChangeContext},
        {&m_selectionBEndRange, kQZTimelineViewControllerSelectionBEndRangeMaxValueChangeContext},
    };
    // B's entries are null in single-selection mode and are only reset.
    for (const auto& [range, context] : observed) {
        if (*range)
            (*range)->removeObserver(this, kMaxValueKey, context);
        range->reset();
    }
    m_futureDateRange.reset();
}

// Delayed reactions ----------------------------------------------------------------------------

void QZTimelineViewController::observeValueForKeyPath(const QString& keyPath, Object* object,
                                                      const KeyValueChange& change, const void* context)
{
    // Dispatches on the context pointer; any context not registered here belongs to the base
    // class.
    if (context == kQZTimelineViewControllerRangeMaxValueChangeContext) {
        schedule(m_updateAfterRangeChangeCounter, &QZTimelineViewController::updateAfterRangeChange);
    } else if (context == kQZTimelineViewControllerSelectionStartRangeMaxValueChangeContext
               || context == kQZTimelineViewControllerSelectionEndRangeMaxValueChangeContext) {
        schedule(m_notifyDelegateOfSelectionChangeCounter, &QZTimelineViewController::notifyDelegateOfSelectionChange);
    } else if (context == kQZTimelineViewControllerSelectionBStartRangeMaxValueChangeContext
               || context == kQZTimelineViewControllerSelectionBEndRangeMaxValueChangeContext) {
        schedule(m_notifyDelegateOfSelectionBChangeCounter,
                 &QZTimelineViewController::notifyDelegateOfSelectionBChange);
    } else {
        QZValueRangesViewController::observeValueForKeyPath(keyPath, object, change, context);
    }
}

// The counter is a member reached through a pointer, so every queued call compares against its
// latest value. Example: three changes in one burst raise the counter to 1, 2 and 3. Only the call
// carrying 3 runs, kDelegateDelay seconds after the last change. Queuing with this as owner lets
// the destructor cancel all of them.
void QZTimelineViewController::schedule(long long& counter, void (QZTimelineViewController::*reaction)())
{
    const long long generation = ++counter;
    long long* slot = &counter;
    // Only the last change of a burst acts: earlier calls find a newer generation.
    MainQueue::after(
        kDelegateDelay,
        [this, slot, generation, reaction] {
            if (*slot == generation)
                (this->*reaction)();
        },
        this);
}

void QZTimelineViewController::notifyDelegateOfSelectionChange()
{
    // Both dates are dereferenced after checking only the start range; the end range is created
    // and cleared together with it.
    if (auto* delegate = timelineDelegate(); delegate && m_selectionStartRange)
        delegate->timelineViewControllerSelectionDidChange(*this, *selectionStartDate(), *selectionEndDate());
}

void QZTimelineViewController::notifyDelegateOfSelectionBChange()
{
    if (auto* delegate = timelineDelegate(); delegate && m_selectionBStartRange)
        delegate->timelineViewControllerSelectionBDidChange(*this, *selectionBStartDate(), *selectionBEndDate());
}

// Compares the optimal width for the last proposed width with the one last returned. A change in
// width needs a full update; otherwise redrawing the background band is enough. The year bubbles
// are then rebuilt and committed for the new scale.
void QZTimelineViewController::updateAfterRangeChange()
{
    if (!m_startDateRange)
        return;
    const double previous = m_lastOptimalWidth;
    if (currentOptimalWidthWithProposedWidth(m_lastProposedWidth) != previous)
        fullUpdate();
    else
        setBackgroundNeedsUpdate();
    updateRangeMarkerDatesWithStart(m_startDateRange->maxValue(), m_endDateRange->maxValue(), true);
}

// Layout and drawing ---------------------------------------------------------------------------

void QZTimelineViewController::setBackgroundNeedsUpdate()
{
    // There is nothing to invalidate before the background layer exists.
    if (rangesBackgroundLayer())
        rangesBackgroundLayer()->setNeedsDisplay();
}

double QZTimelineViewController::contentBarHeight() const
{
    return 2.0 * QZValueRangesViewController::contentBarHeight();
}

double QZTimelineViewController::contentBackgroundBarHeight() const
{
    return 6.0 * QZValueRangesViewController::contentBackgroundBarHeight();
}

// Counts whole weeks from the start of the scale start's week to the start of the week after the
// scale end, rounding up. It gives 10 points per week plus the overhang at both ends, never more
// than proposed. Example: 10 weeks with an overhang of 5 give 110, and a proposed width of 80
// gives 80.
double QZTimelineViewController::currentOptimalWidthWithProposedWidth(double width) const
{
    if (!m_startDateRange || !m_endDateRange)
        return width;
    const Date weekStart = firstDayOfWeek(Date(m_startDateRange->maxValue()), m_calendar);
    const Date weekEnd = firstDayOfNextWeek(Date(m_endDateRange->maxValue()), m_calendar);
    const qint64 days = m_calendar.daysFromDate(weekStart, weekEnd);
    // Clamped to 1 so a calendar reporting zero days per week cannot cause a division by zero.
    const qint64 daysInWeek = std::max<qint64>(1, numberOfDaysInWeek(weekStart, m_calendar));
    const double weeks = std::ceil(double(days) / double(daysInWeek));
    return std::min(width, 2.0 * contentOverhang() + kPointsPerWeek * weeks);
}

double QZTimelineViewController::optimalWidthWithProposedWidth(double width) const
{
    // The cached pair lets updateAfterRangeChange tell whether a scale change alters the width.
    m_lastProposedWidth = width;
    m_lastOptimalWidth = currentOptimalWidthWithProposedWidth(width);
    return m_lastOptimalWidth;
}

void QZTimelineViewController::drawRangesBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    const double overhang = contentOverhang();
    // Without a delegate the band stays empty; the rectangle passed on leaves out the overhang at
    // both ends.
    if (auto* delegate = timelineDelegate())
        delegate->timelineViewControllerWantsBackgroundDrawnInRect(*this, painter,
                                                                   rect.adjusted(overhang, 0, -overhang, 0));
}

// As the bar's delegate ------------------------------------------------------------------------

QString QZTimelineViewController::QZValueRangesViewNeedsTextForRange(QZValueRangesView&, QZValueRange& range)
{
    return m_dateFormatter.stringFromDate(Date(range.maxValue()));
}

QString QZTimelineViewController::QZValueRangesViewNeedsTextForFixedValue(QZValueRangesView&, double value)
{
    return m_yearFormatter.stringFromDate(Date(value));
}

double QZTimelineViewController::QZValueRangesViewValueForSuggestedValue(QZValueRangesView&, double value,
                                                                        QZValueRange&)
{
    // Every suggested drag value goes through the snapping rules above.
    return constrainedTimeInterval(value);
}

double QZTimelineViewController::QZValueRangesViewValueForSuggestedKeyboardMovementValue(QZValueRangesView&,
                                                                                        double value,
                                                                                        QZValueRange& range)
{
    // The view's suggested value is treated as a delta; only its sign decides the direction of the
    // month step.
    return keyboardStepFromValue(range.maxValue(), value);
}
