/*
 * Sizes and places the grid of calendar units and reuses units across layouts.
 * unitSizeForContentSize and numberOfUnitsForContentSize turn the units frame into a unit size and
 * counts of columns, rows and top rows. layoutUnits then advances a reference date one unit per
 * cell, filling rows from the high-y edge downward and starting topRows rows above the frame.
 * Before each pass, every live unit moves to m_unitCache so makeUnit can reuse a unit with the
 * same date. Afterwards, cleanupUnits releases units outside the visible frame and tears down
 * cached units that were not picked up again. MaybeTransaction can wrap the updates to reused
 * units in an action-free transaction.
 */
#include "framework/calendar/QZCalendarController.h"

#include "framework/calendar/QZCalendarDayMarker.h"
#include "framework/common/DateAdditions.h"
#include "platform/graphics/Transaction.h"

#include <cmath>

using platform::Date;

namespace {

// An optional transaction with implicit actions disabled.
class MaybeTransaction {
public:
    // Opens a transaction and disables actions only when use is true, and the destructor commits
    // that same transaction. Copying is deleted so each transaction is committed once.
    explicit MaybeTransaction(bool use) : m_use(use)
    {
        if (!m_use)
            return;
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
    }
    ~MaybeTransaction()
    {
        if (m_use)
            platform::Transaction::commit();
    }
    MaybeTransaction(const MaybeTransaction&) = delete;
    MaybeTransaction& operator=(const MaybeTransaction&) = delete;

private:
    bool m_use;
};

} // namespace

// Unit geometry --------------------------------------------------------------------------------

QSizeF QZCalendarController::unitSizeForContentSize(QSizeF size) const
{
    const QZCalendarVisualConfigurationValues& v = values();
    const double W = size.width(), H = size.height(), s = v.unitSpacing;
    const double minW = v.unitMinimumSize.width(), minH = v.unitMinimumSize.height(), maxH = v.unitMaximumSize.height();
    double w = W, h = H;
    double r = 1, c = 1;
    switch (preferences()->displayMode()) {
    case QZCalendarDisplayModeMini: {
        // Mini mode fits as many columns as the minimum width allows, at least 1, then sizes rows
        // by the minimum aspect, or by 0.75 when there is none. Example: W 500, minW 150 and s 10
        // give c 3 and w trunc(480/3) 160. With minH 120, trial is 128, so H 300 gives r 2 and h
        // trunc(290/2) 145.
        c = minW > 0 ? std::max(1.0, std::floor(W / minW)) : 1.0;
        w = std::trunc((W - (c - 1) * s) / c);
        const double trial = minH > 0 && minW > 0 ? std::trunc(minH / minW * w) : std::trunc(0.75 * w);
        r = trial > 0 ? std::max(1.0, std::floor(H / trial)) : 1.0;
        h = std::trunc((H - (r - 1) * s) / r);
        break;
    }
    case QZCalendarDisplayModeWeek:
        // Week mode keeps the full width, so there is one unit per row. Each unit is 30% of the
        // width tall, at least the minimum height and, if a maximum is set, at most that.
        h = std::max(minH, std::trunc(0.3 * W));
        if (maxH > 0)
            h = std::min(h, maxH);
        break;
    default:
        break;
    }
    // Recomputes rows so they fill H: a fractional row count above 0.85 rounds up and anything
    // less rounds down. Example: H 300, h 90 and s 10 give n 2 and m 280/90, about 3.11, so r is 3
    // and h is trunc(280/3) 93.
    if (v.autoAdjustUnitsToFillClientHeight && h > 0) {
        const double n = std::trunc(H / h) - 1;
        const double m = (H - s * n) / h;
        r = m - std::trunc(m) > 0.85 ? std::trunc(m) + 1 : std::trunc(m);
        r = std::max(1.0, r);
        h = std::trunc((H - s * (r - 1)) / r);
    }
    // If the result is still a single unit, it is halved: side by side when the area is wider than
    // tall and columns are allowed, otherwise stacked. Each half is trunc((size - s) / 2).
    if (r == 1 && c == 1 && v.mustDisplayMultipleUnits) {
        if (W > H && v.canDisplayMultipleColumns)
            w = std::trunc((W - s) * 0.5);
        else
            h = std::trunc((H - s) * 0.5);
    }
    return QSizeF(w, h);
}

QSizeF QZCalendarController::numberOfUnitsForContentSize(QSizeF size, int* columns, int* rows, int* topRows) const
{
    const QSizeF unit = unitSizeForContentSize(size);
    const double s = values().unitSpacing;
    const double w = unit.width(), h = unit.height();
    if (columns)
        *columns = w + s > 0 ? std::max(1, static_cast<int>(std::trunc(std::trunc(s + size.width()) / (s + w)))) : 1;
    if (rows)
        *rows = h + s > 0 ? std::max(1, static_cast<int>(std::ceil(size.height() / (s + h)))) : 1;
    if (topRows) {
        const double above = topRowsHeight();
        *topRows = above > 0 && h + s > 0 ? static_cast<int>(std::ceil(above / (h + s))) : 0;
    }
    return unit;
}

double QZCalendarController::topRowsHeight() const
{
    // Space above the units frame counts only with a top border, or with a scope bar over a
    // transparent background. It is the root's height minus the units frame's high-y edge.
    const bool counts = m_currentTopBorder > 0 || (preferences()->transparentBackground() && preferences()->usesScopebar());
    if (!counts)
        return 0;
    return m_rootLayer->bounds().height() - (m_currentUnitsFrame.y() + m_currentUnitsFrame.height());
}

// Unit dates -----------------------------------------------------------------------------------

Date QZCalendarController::unitReferenceDateRelativeToDate(Date date, qint64 offset) const
{
    const unsigned unit = preferences()->displayMode() == QZCalendarDisplayModeWeek ? DateUnitWeeks : DateUnitMonths;
    // Uses weeks in week mode and months otherwise; a descending order flips the offset's sign
    // before it reaches dateBySubtractingUnits.
    return dateBySubtractingUnits(date, unit, preferences()->orderedDescending() ? -offset : offset, m_calendar);
}

Date QZCalendarController::unitReferenceDateRelativeToDate(Date date, int direction, int unitsPerRow, int column, int row) const
{
    // Turns a grid cell into a unit offset. Example: with 3 units per row, column 0 and row 1,
    // going forward gives 1 + 3 = 4. With direction -1, k is 3 and the offset is -(3 + 3) = -6.
    const int k = direction < 0 ? unitsPerRow - column : column + 1;
    return unitReferenceDateRelativeToDate(date, static_cast<qint64>(direction) * (k + unitsPerRow * row));
}

void QZCalendarController::normalizeAndSetReferenceDate(std::optional<Date> date)
{
    // A given date wins over the stored one, and either is moved to the first day of its week or
    // month. With neither, the first unit's date is taken unchanged.
    std::optional<Date> normalized = date ? date : m_calendarReferenceDate;
    if (normalized) {
        normalized = preferences()->displayMode() == QZCalendarDisplayModeWeek ? firstDayOfWeek(*normalized, m_calendar)
                                                                              : firstDayOfMonth(*normalized, m_calendar);
    } else if (!m_units.empty()) {
        normalized = m_units.front()->referenceDate();
    }
    // The date is stored only when it differs; nothing is cleared when no date can be found.
    if (normalized && (!m_calendarReferenceDate || *m_calendarReferenceDate != *normalized))
        m_calendarReferenceDate = normalized;
}

void QZCalendarController::updateReferenceDate()
{
    int columns = 1, rows = 1, topRows = 0;
    if (m_currentUnitsFrame.width() <= 0 || m_currentUnitsFrame.height() <= 0)
        return;
    numberOfUnitsForContentSize(m_currentUnitsFrame.size(), &columns, &rows, &topRows);
    // Picks the first unit below the top rows, since layoutUnits creates the top rows first. For
    // example, 1 top row of 3 columns gives index 3. An out-of-range index keeps the stored date.
    const size_t index = static_cast<size_t>(topRows) * static_cast<size_t>(columns);
    if (index < m_units.size())
        m_calendarReferenceDate = m_units[index]->referenceDate();
}

// Unit life ------------------------------------------------------------------------------------

void QZCalendarController::updateUnitsWithNewReferenceDate(std::optional<Date> date, bool usingTransaction)
{
    normalizeAndSetReferenceDate(date);
    if (m_calendarReferenceDate)
        layoutUnits(usingTransaction);
}

void QZCalendarController::layoutUnits(bool usingTransaction)
{
    // Scrolling stops before the bail-out checks, so an empty frame or a missing date leaves the
    // old units in place but still stops scrolling.
    stopScrolling();
    const QRectF frame = m_currentUnitsFrame;
    if (frame.width() <= 0 || frame.height() <= 0 || !m_calendarReferenceDate)
        return;
    ++m_layoutCount;
    int columns = 1, rows = 1, topRows = 0;
    const QSizeF size = numberOfUnitsForContentSize(frame.size(), &columns, &rows, &topRows);
    const double s = values().unitSpacing, w = size.width(), h = size.height();
    // The first unit sits at the high-y, low-x corner. Top rows shift it up by whole rows and move
    // its date by -topRows * columns units.
    QRectF unitFrame(frame.x(), frame.y() + frame.height() - h, w, h);
    Date date = *m_calendarReferenceDate;
    if (topRows > 0) {
        unitFrame.translate(0, topRows * (h + s));
        date = unitReferenceDateRelativeToDate(date, -static_cast<qint64>(topRows) * columns);
    }
    // Every current unit goes to the cache so makeUnit can pick it up again by date instead of
    // building a new one.
    moveUnitsToCache();
    const double right = frame.x() + frame.width();
    // Fills columns * (rows + topRows) cells, for example 3 * (2 + 1) = 9. Another unit would end
    // at x + w + s + w; if that passes the right edge, the next unit starts one row lower at the
    // left edge.
    for (int index = 0; index < columns * (rows + topRows); ++index) {
        m_units.push_back(makeUnit(unitFrame, date, false, usingTransaction));
        if (unitFrame.x() + 2 * w + s > right)
            unitFrame = QRectF(frame.x(), unitFrame.y() - (h + s), w, h);
        else
            unitFrame.translate(w + s, 0);
        date = nextUnitReferenceDateFromDate(date);
    }
    cleanupUnits(usingTransaction);
}

QZCalendarController::UnitRef QZCalendarController::makeUnit(const QRectF& frame, Date date, bool hidden, bool usingTransaction)
{
    // Looks first among the units already placed in this pass, then in the cache; only a miss in
    // both builds a new unit.
    UnitRef unit = unitByDate(date);
    if (!unit)
        unit = removeUnitFromCacheByDate(date);
    if (!unit)
        return makeNewUnit(frame, date, hidden);
    // Changes to a reused unit can be grouped without implicit actions, while a new unit is always
    // built outside any such transaction.
    MaybeTransaction transaction(usingTransaction);
    const bool otherMode = unit->displayMode() != preferences()->displayMode();
    const bool sameSize = unit->frame().size() == frame.size();
    unit->layer()->setHidden(hidden);
    unit->setDisplayMode(preferences()->displayMode());
    unit->setFrame(frame);
    // A week that began on the first of a month may come back as that month, at the same size.
    if (otherMode && sameSize)
        unit->updateContent();
    return unit;
}

QZCalendarController::UnitRef QZCalendarController::makeNewUnit(const QRectF& frame, Date date, bool hidden)
{
    auto unit = std::make_shared<QZCalendarUnitController>(this, m_calendar, m_dateFormatter, m_dateRangeFormatter, preferences(),
                                                           m_rootLayer.get(), date, preferences()->displayMode(), frame);
    unit->layer()->setHidden(hidden);
    unit->setDelegate(m_delegate);
    unit->updateContent();
    return unit;
}

QZCalendarController::UnitRef QZCalendarController::unitByDate(Date date) const
{
    for (const UnitRef& unit : m_units)
        if (unit->referenceDate() == date)
            return unit;
    return nullptr;
}

QZCalendarController::UnitRef QZCalendarController::removeUnitFromCacheByDate(Date date)
{
    for (auto it = m_unitCache.begin(); it != m_unitCache.end(); ++it) {
        if ((*it)->referenceDate() != date)
            continue;
        UnitRef unit = *it;
        // Erases only the first cached unit with that date, and the returned reference keeps it
        // alive.
        m_unitCache.erase(it);
        return unit;
    }
    return nullptr;
}

void QZCalendarController::moveUnitsToCache()
{
    // The hovered-unit pointer does not own its unit and the moved units may be released, so it is
    // cleared here.
    m_mouseMovedUnit = nullptr;
    m_unitCache.insert(m_unitCache.end(), m_units.begin(), m_units.end());
    m_units.clear();
}

void QZCalendarController::moveOffscreenUnitsToCache()
{
    const QRectF visible = currentVisibleUnitsFrame();
    // Walks backward. erase returns the following element, which the next decrement steps past, so
    // no unit is skipped.
    for (auto it = m_units.end(); it != m_units.begin();) {
        --it;
        QZCalendarUnitController& unit = **it;
        if (unit.frame().intersects(visible))
            continue;
        // Before release, the unit is hidden and any hover pointer or day marker on it is dropped,
        // since both refer to it by pointer.
        unit.layer()->setHidden(true);
        if (m_mouseMovedUnit == &unit)
            m_mouseMovedUnit = nullptr;
        if (m_dayMarker->unit() == &unit)
            hideDayMarker();
        it = m_units.erase(it); // released: the unit cleans up and removes its layer
    }
}

void QZCalendarController::cleanCache()
{
    // Units still cached here were not reused by this pass. Each is cleaned up, cut off from the
    // delegate and detached before the cache lets go of it.
    for (const UnitRef& unit : m_unitCache) {
        if (m_dayMarker->unit() == unit.get())
            hideDayMarker();
        unit->cleanup();
        unit->setDelegate(nullptr); // told once: going away would tell the delegate again
        unit->layer()->removeFromSuperlayer();
    }
    m_unitCache.clear();
}

void QZCalendarController::cleanupUnits(bool usingTransaction)
{
    // Runs in a fixed order: units outside the visible frame are released, then whatever the cache
    // holds is torn down, then any unit still cached is hidden.
    moveOffscreenUnitsToCache();
    cleanCache();
    hideOffScreenUnits(usingTransaction);
}

void QZCalendarController::hideOffScreenUnits(bool usingTransaction)
{
    MaybeTransaction transaction(usingTransaction);
    for (const UnitRef& unit : m_unitCache)
        unit->layer()->setHidden(true);
}

void QZCalendarController::makeScratchLayerVisible(bool visible)
{
    for (const UnitRef& unit : m_units)
        unit->makeScratchLayerVisible(visible, true);
}

void QZCalendarController::deactivateScratchLayersExceptInUnit(QZCalendarUnitController* except, bool animated)
{
    for (const UnitRef& unit : m_units)
        if (unit.get() != except)
            unit->deactivateScratchLayerAnimated(animated);
}
