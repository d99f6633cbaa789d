/*
 * Moves the stack of calendar units vertically, either as animated row steps or by following
 * precise scroll gestures, and brings dates, selections and item ranges into view. Units in
 * m_units run from top to bottom, with y growing upwards; referenceUnitForScrollDirection picks
 * the visible unit at the edge being scrolled towards, and insertUnitsForScrollDirection adds
 * units beyond it before they slide in. autoScroll guards each animation with m_scrollInProgress,
 * a generation counter and the m_alive flag, so stale completions do nothing. Gesture drags move
 * units directly and end in finalizeUnitDrag, which snaps the top unit to the area's top edge with
 * a short autoScroll.
 */
#include "framework/calendar/QZCalendarController.h"

#include "framework/common/DateAdditions.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <cmath>

using platform::Date;

namespace {

// Animation time per scrolled row; autoScroll clamps a scroll to between one and two of these.
constexpr double kWeekRowDuration = 0.17;
constexpr double kMonthRowDuration = 0.25;
// Wait after a gesture ends before snapping, so that momentum events can still cancel it.
constexpr double kSnapDelayAfterGesture = 0.1;
// Fraction of the top unit that may stick out above the area before the snap goes forward instead
// of back.
constexpr double kSnapThreshold = 0.5;

// Upper edge in this y-up layout: bottom y plus height.
double topOf(const QRectF& frame) { return frame.y() + frame.height(); }

} // namespace

double QZCalendarController::rowDuration() const
{
    return preferences()->displayMode() == QZCalendarDisplayModeWeek ? kWeekRowDuration : kMonthRowDuration;
}

void QZCalendarController::scrollUp() { scrollWithDirection(-1, 1, {}); }
void QZCalendarController::scrollDown() { scrollWithDirection(1, 1, {}); }

void QZCalendarController::scrollToToday()
{
    const Date today = Date::now();
    std::weak_ptr<bool> alive = m_alive;
    // The weak flag keeps the completion from touching a controller whose flag is gone or cleared;
    // once scrolled, today's day flashes if its unit exists.
    scrollToDate(today, [this, alive, today] {
        if (alive.expired() || !*alive.lock())
            return;
        if (QZCalendarUnitController* unit = unitForDate(today))
            unit->flashDayForDate(today);
    });
}

// Edge units -----------------------------------------------------------------------------------

QZCalendarUnitController* QZCalendarController::referenceUnitForScrollDirection(int direction, bool inUnitsFrame) const
{
    if (direction == 0 || m_units.empty())
        return nullptr;
    const QRectF frame = inUnitsFrame ? m_currentUnitsFrame : currentVisibleUnitsFrame();
    // With this setting a unit counts as visible only when at least half of it is above the
    // frame's bottom edge: a unit 100 high whose top is 40 above that edge is not counted.
    const bool halfRule = values().autoAdjustUnitsToFillClientHeight;
    const auto visible = [&](const QZCalendarUnitController& unit) {
        const QRectF f = unit.frame();
        if (!f.intersects(frame))
            return false;
        return !halfRule || topOf(f) - frame.y() >= f.height() / 2;
    };
    // Upwards returns the first visible unit, the top one; downwards returns the last unit of the
    // first visible run, or the last visible unit when the run reaches the list's end.
    QZCalendarUnitController* last = nullptr;
    for (const UnitRef& unit : m_units) {
        const bool shown = visible(*unit);
        if (direction < 0 && shown)
            return unit.get();
        if (direction > 0) {
            if (shown)
                last = unit.get();
            else if (last)
                return last;
        }
    }
    return last;
}

bool QZCalendarController::referenceData(int direction, bool inUnitsFrame, Date* date, QRectF* frame) const
{
    QZCalendarUnitController* unit = referenceUnitForScrollDirection(direction, inUnitsFrame);
    // On failure the outputs are left as they were.
    if (!unit)
        return false;
    *date = unit->referenceDate();
    *frame = unit->frame();
    return true;
}

// Scrolling by rows ----------------------------------------------------------------------------

bool QZCalendarController::scrollWithDirection(int direction, int rowCount, std::function<void()> completion)
{
    int columns = 1, rows = 1, topRows = 0;
    const QSizeF size = numberOfUnitsForContentSize(m_currentUnitsFrame.size(), &columns, &rows, &topRows);
    const double s = values().unitSpacing;
    // Asking for more rows than the area shows inserts only the last rows plus topRows of them: 10
    // rows with 3 rows and 1 top row gives startRow 6 and an offset of 4 rows.
    const int startRow = std::max(0, rowCount - (rows + topRows));
    // Negative for upward scrolls, which moves units down so the ones added above slide in.
    const double offset = std::trunc((rowCount - startRow) * (size.height() + s) * direction);
    return autoScroll(direction, offset, rowCount, startRow, std::move(completion));
}

bool QZCalendarController::autoScroll(int direction, double offset, int rowCount, int startRow, std::function<void()> completion)
{
    // A running scroll refuses a new one with false; having no reference unit returns true without
    // moving anything.
    if (m_scrollInProgress)
        return false;
    Date date;
    QRectF frame;
    if (!referenceData(direction, false, &date, &frame))
        return true;
    m_scrollInProgress = true;
    // The counter lets stopScrolling or a newer scroll invalidate callbacks still queued for this
    // one.
    const quint64 generation = ++m_scrollGeneration;
    const double step = rowDuration();
    // Example in month mode with 5 rows: min(0.5, max(0.25, 1.25)) gives 0.5.
    const double duration = std::min(2 * step, std::max(step, (rowCount - startRow) * step));
    std::weak_ptr<bool> alive = m_alive;
    // Runs as the completion of the insert transaction, so new units stand at their start
    // positions before the animated move begins.
    const auto animate = [this, alive, generation, offset, duration, completion = std::move(completion)] {
        if (alive.expired() || !*alive.lock() || generation != m_scrollGeneration || !m_scrollInProgress)
            return;
        platform::Transaction::begin();
        platform::Transaction::setCompletionBlock([this, alive, generation, completion] {
            if (alive.expired() || !*alive.lock() || generation != m_scrollGeneration || !m_scrollInProgress)
                return;
            // Offscreen units are dropped and the reference date recomputed only after the move
            // ends; clearing the flag then lets the next scroll start.
            cleanupUnits(true);
            updateReferenceDate();
            m_scrollInProgress = false;
            if (completion)
                completion();
        });
        for (const UnitRef& unit : m_units)
            unit->offsetFrameBy(0, offset, true, duration);
        platform::Transaction::commit();
    };
    platform::Transaction::begin();
    // The insertion runs with actions off, so new units appear in place without animating.
    platform::Transaction::setDisableActions(true);
    platform::Transaction::setCompletionBlock(animate);
    insertUnitsForScrollDirection(direction, date, frame, rowCount, startRow);
    platform::Transaction::commit();
    return true;
}

void QZCalendarController::insertUnitsForScrollDirection(int direction, Date referenceDate, const QRectF& referenceFrame,
                                                         int rowCount, int startRow)
{
    int columns = 1;
    const QSizeF size = numberOfUnitsForContentSize(m_currentUnitsFrame.size(), &columns, nullptr, nullptr);
    const double s = values().unitSpacing, w = size.width(), h = size.height();
    for (int row = startRow; row < rowCount; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Date date = unitReferenceDateRelativeToDate(referenceDate, direction, columns, column, row);
            // Dates that already have a unit are skipped, so overlapping requests add no
            // duplicates.
            if (unitByDate(date))
                continue;
            const double x = m_currentUnitsFrame.x() + (w + s) * column;
            // Upwards, row startRow sits one spacing above the reference unit and later rows
            // further up; downwards, rows stack below it the same way.
            const double y = direction < 0 ? referenceFrame.y() + referenceFrame.height() + s + (h + s) * (row - startRow)
                                           : referenceFrame.y() - (h + s) * (row - startRow + 1);
            UnitRef unit = makeUnit(QRectF(x, y, w, h), date, false, true);
            // Each upward row goes to the front at its column index, keeping m_units in
            // top-to-bottom order.
            if (direction < 0)
                m_units.insert(m_units.begin() + std::min<size_t>(column, m_units.size()), unit);
            else
                m_units.push_back(unit);
        }
    }
}

void QZCalendarController::stopScrolling()
{
    platform::ScopedTransaction noActions(true);
    for (const UnitRef& unit : m_units)
        unit->stopAnimations();
    // Clearing the flag makes pending autoScroll callbacks return early.
    m_scrollInProgress = false;
}

// Pixel scrolling and snapping -------------------------------------------------------------------

void QZCalendarController::addToScrollOffset(double offset)
{
    const double h = unitSizeForContentSize(m_currentUnitsFrame.size()).height();
    // One call moves at most one unit height, rounded to a whole value; at most one row is
    // inserted per call.
    const double step = std::round(std::clamp(offset, -h, h));
    if (step == 0)
        return;
    const int direction = step < 0 ? -1 : 1;
    QZCalendarUnitController* edge = referenceUnitForScrollDirection(direction, false);
    if (!edge)
        return;
    const QRectF edgeFrame = edge->frame();
    const QRectF moved = edgeFrame.translated(0, step);
    const QRectF visible = currentVisibleUnitsFrame();
    const double s = values().unitSpacing;
    platform::ScopedTransaction noActions(true);
    // Adds a row above when the visible top would lie more than a spacing above the moved top
    // unit, or below when the moved bottom unit would rise more than a spacing above the visible
    // bottom.
    if (direction < 0 && topOf(visible) > topOf(moved) + s)
        insertUnitsForScrollDirection(-1, edge->referenceDate(), edgeFrame, 1, 0);
    else if (direction > 0 && moved.y() - s > visible.y())
        insertUnitsForScrollDirection(1, edge->referenceDate(), edgeFrame, 1, 0);
    for (const UnitRef& unit : m_units)
        unit->offsetFrameBy(0, step, false, 0);
    moveOffscreenUnitsToCache();
}

void QZCalendarController::finalizeUnitDrag()
{
    m_pendingFinalizeUnitDrag.cancel();
    m_dragInProgress = false;
    if (m_units.empty())
        return;
    QZCalendarUnitController* top = topUnit();
    if (!top)
        return;
    const QRectF frame = top->frame();
    // Positive when the top unit sticks out above the units area.
    const double overhang = topOf(frame) - topOf(m_currentUnitsFrame);
    // Example with height 100: an overhang of 30 is under half, so units move down 30 to meet the
    // top edge; an overhang of 70 moves them up by spacing plus 30, bringing the next unit's top
    // to the edge with one new row below.
    if (frame.height() > 0 && overhang / frame.height() < kSnapThreshold)
        autoScroll(-1, -overhang, 0, 0, {});
    else
        autoScroll(1, values().unitSpacing + (topOf(m_currentUnitsFrame) - frame.y()), 1, 0, {});
}

void QZCalendarController::scheduleFinalizeUnitDrag()
{
    m_pendingFinalizeUnitDrag.cancel();
    // Replaces any pending snap, so only the latest gesture end triggers it.
    m_pendingFinalizeUnitDrag = platform::MainQueue::after(kSnapDelayAfterGesture, [this] { finalizeUnitDrag(); }, this);
}

bool QZCalendarController::scrollWheel(const platform::Event& event)
{
    // A gesture's end may come without deltas, and so without the precise flag: its phase tells.
    const bool precise = event.hasPreciseScrollingDeltas() || event.phase() != platform::EventPhaseNone
                         || event.momentumPhase() != platform::EventPhaseNone;
    if (!precise) {
        const double deltaY = event.deltaY();
        // Line-based wheels scroll whole rows: deltaY 2.3 scrolls three rows up, -1 one row down.
        const int rows = static_cast<int>(std::ceil(std::abs(deltaY)));
        if (deltaY > 0)
            scrollWithDirection(-1, rows, {});
        else if (deltaY < 0)
            scrollWithDirection(1, rows, {});
        // The event is always reported unhandled.
        return false;
    }
    // Drag deltas are dropped while an animated scroll runs.
    if (m_scrollInProgress)
        return false;
    m_pendingFinalizeUnitDrag.cancel();
    if (event.scrollingDeltaY() != 0) {
        m_dragInProgress = true;
        // A positive delta moves units down, matching the row-wise case where a positive deltaY
        // scrolls up.
        addToScrollOffset(-event.scrollingDeltaY());
    }
    // Momentum arrives as further events, each cancelling the pending snap; the last one ends
    // in the ended phase again and schedules it anew.
    if (event.momentumPhase() == platform::EventPhaseEnded)
        finalizeUnitDrag();
    else if (event.phase() == platform::EventPhaseEnded)
        scheduleFinalizeUnitDrag();
    return false;
}

// Visibility -----------------------------------------------------------------------------------

bool QZCalendarController::isFramePartiallyCutOffAndAtTop(const QRectF& frame) const
{
    // True when the frame's bottom, raised by unitMargin, reaches the area's top edge.
    return frame.y() + values().unitMargin >= topOf(m_currentUnitsFrame);
}

bool QZCalendarController::isFramePartiallyCutOffAndNotAtTop(const QRectF& frame) const
{
    const double m = values().unitMargin;
    // True when the frame's bottom is more than unitMargin below the area's bottom while its top
    // is still below the area's top.
    return m_currentUnitsFrame.y() > frame.y() + m && topOf(m_currentUnitsFrame) > topOf(frame);
}

bool QZCalendarController::isUnitFullyVisible(const QZCalendarUnitController& unit) const
{
    const QRectF frame = unit.frame();
    return !isFramePartiallyCutOffAndAtTop(frame) && !isFramePartiallyCutOffAndNotAtTop(frame);
}

void QZCalendarController::makeUnitFullyVisible(const QZCalendarUnitController& unit)
{
    const QRectF frame = unit.frame();
    // Scrolls one row towards whichever edge cuts the unit.
    if (isFramePartiallyCutOffAndAtTop(frame))
        scrollUp();
    else if (isFramePartiallyCutOffAndNotAtTop(frame))
        scrollDown();
}

// Scrolling to a date ----------------------------------------------------------------------------

int QZCalendarController::scrollDirectionAndReferenceFrameForTargetDate(Date target, Date* referenceDate, QRectF* frame) const
{
    Date topDate, bottomDate;
    QRectF topFrame, bottomFrame;
    const bool hasTop = referenceData(-1, true, &topDate, &topFrame);
    const bool hasBottom = referenceData(1, true, &bottomDate, &bottomFrame);
    const bool descending = preferences()->orderedDescending();
    // In ascending order a target before the top unit's date scrolls up from it and one after the
    // bottom unit's date scrolls down; descending order flips both tests. Otherwise 0 comes back
    // and the outputs stay untouched.
    if (hasTop && (descending ? target > topDate : target < topDate)) {
        *referenceDate = topDate;
        *frame = topFrame;
        return -1;
    }
    if (hasBottom && (descending ? target < bottomDate : target > bottomDate)) {
        *referenceDate = bottomDate;
        *frame = bottomFrame;
        return 1;
    }
    return 0;
}

qint64 QZCalendarController::numberOfUnitsFromDate(Date from, Date to) const
{
    if (preferences()->displayMode() == QZCalendarDisplayModeWeek) {
        // Whole weeks between the weeks' first days, also across the turn of a year.
        const qint64 days = m_calendar.daysFromDate(firstDayOfWeek(from, m_calendar), firstDayOfWeek(to, m_calendar));
        return std::abs(days) / 7;
    }
    return std::abs(m_calendar.monthsFromDate(firstDayOfMonth(from, m_calendar), firstDayOfMonth(to, m_calendar)));
}

qint64 QZCalendarController::numberOfRowsFromDate(Date from, Date to) const
{
    int columns = 1;
    numberOfUnitsForContentSize(m_currentUnitsFrame.size(), &columns, nullptr, nullptr);
    const qint64 units = numberOfUnitsFromDate(from, to);
    // Ceiling division: 7 units across 3 columns make 3 rows.
    return (units + columns - 1) / std::max(1, columns);
}

void QZCalendarController::scrollToDate(std::optional<Date> date, std::function<void()> completion)
{
    // An empty date returns without running completion.
    if (!date)
        return;
    Date reference;
    QRectF frame;
    const int direction = scrollDirectionAndReferenceFrameForTargetDate(*date, &reference, &frame);
    if (direction != 0) {
        qint64 rows = numberOfRowsFromDate(reference, *date);
        if (rows > 0) {
            // Adds one row when the reference unit is itself cut off at the bottom.
            if (isFramePartiallyCutOffAndNotAtTop(frame))
                ++rows;
            scrollWithDirection(direction, static_cast<int>(rows), std::move(completion));
            return;
        }
    }
    // A target between the edge units or zero rows away moves nothing, and completion runs at
    // once.
    if (completion)
        completion();
}

void QZCalendarController::scrollToUnitContainingDate(std::optional<Date> date)
{
    if (!date)
        return;
    // A loaded unit only needs nudging fully into view; otherwise the view scrolls by rows to the
    // date.
    if (QZCalendarUnitController* unit = unitForDate(*date))
        makeUnitFullyVisible(*unit);
    else
        scrollToDate(date, {});
}

// Selection and items into view ------------------------------------------------------------------

void QZCalendarController::makeSelectionVisible(bool force)
{
    if (m_currentSelectedObjects.empty())
        return;
    std::vector<QZCalendarUnitController*> partlyShown;
    std::optional<Date> latest;
    // One fully visible selected item is enough, and nothing scrolls.
    bool anyFullyVisible = false;
    for (const QZCalendarItem& item : m_currentSelectedObjects) {
        const std::optional<Date> date = QZCalendarItemDate(*item);
        if (!date)
            continue;
        if (!latest || *date > *latest)
            latest = date;
        // Forcing only collects the latest date and always scrolls to it.
        if (force)
            continue;
        if (QZCalendarUnitController* unit = unitForDate(*date)) {
            if (isUnitFullyVisible(*unit))
                anyFullyVisible = true;
            else
                partlyShown.push_back(unit);
        }
    }
    if (anyFullyVisible)
        return;
    // Items whose unit is not loaded count as neither; with no partly shown unit the view scrolls
    // to the latest selected date, else the last partly shown unit is made fully visible.
    if (force || partlyShown.empty())
        scrollToDate(latest, {});
    else
        makeUnitFullyVisible(*partlyShown.back());
}

void QZCalendarController::makeSelectionVisibleWithDelay(double seconds)
{
    // Each call bumps the counter and only the callback holding the newest value acts, so rapid
    // calls collapse into the last.
    const qint64 request = ++m_delayedMakeSelectionVisibleCounter;
    platform::MainQueue::after(seconds, [this, request] { delayedMakeSelectionVisibleExpired(request); }, this);
}

void QZCalendarController::delayedMakeSelectionVisibleExpired(qint64 request)
{
    if (request != m_delayedMakeSelectionVisibleCounter)
        return;
    // With no selection, the range of all dated items is brought into view instead.
    if (!m_currentSelectedObjects.empty())
        makeSelectionVisible(false);
    else
        makeItemRangeVisible({});
}

void QZCalendarController::makeItemRangeVisible(std::function<void()> completion)
{
    // Without items or a computed range nothing happens and completion is not called.
    if (m_itemIndex.empty() || !m_itemDateRange)
        return;
    const QZCalendarDateRange range = *m_itemDateRange;
    bool intersects = false;
    for (const UnitRef& unit : m_units)
        intersects = intersects || unit->unitRange().intersectsRange(range);
    if (intersects) {
        QZCalendarUnitController* firstShown = nullptr;
        // Walks in arranged order: any item in a fully visible unit means enough is shown;
        // otherwise the first item with a loaded unit gets that unit made fully visible.
        for (const QZCalendarItem& item : arrangedObjects()) {
            const std::optional<Date> date = m_itemIndex.contains(item) ? QZCalendarItemDate(*item) : std::nullopt;
            QZCalendarUnitController* unit = date ? unitForDate(*date) : nullptr;
            if (unit && isUnitFullyVisible(*unit))
                return;
            if (unit && !firstShown)
                firstShown = unit;
        }
        if (firstShown) {
            makeUnitFullyVisible(*firstShown);
            return;
        }
    }
    Date topDate, bottomDate;
    QRectF topFrame, bottomFrame;
    // Reached when no unit overlaps the range or no item has a unit: scrolls to the range start if
    // it lies past the top unit's date, else to its end if the bottom unit's date differs; in
    // neither case completion does not run.
    if (referenceData(-1, true, &topDate, &topFrame) && range.from() > topDate)
        scrollToDate(range.from(), std::move(completion));
    else if (referenceData(1, true, &bottomDate, &bottomFrame) && bottomDate != range.to())
        scrollToDate(range.to(), std::move(completion));
}
