/*
 * Keeps one calendar unit's layer, date range and delegate notices in step with the owner's items.
 * The constructor builds and places the layer, sets the reference date before the display mode so
 * the range comes from the new date, and may start observing the owner's item date range.
 * setReferenceDate, setDisplayMode and setFrame mark content or layout as stale. updateContent
 * then tells the delegate the old items are going, rebuilds the days and announces the new
 * in-range items. Items are fetched from the owner day by day on each walk, and hit tests go from
 * day frames to that day's items, top-drawn first.
 */
#include "framework/calendar/QZCalendarUnitController.h"

#include "framework/common/DateAdditions.h"
#include "framework/common/QZDateRangeFormatter.h"
#include "framework/drawing/LayerAdditions.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/Transaction.h"

using platform::Date;
using platform::Layer;

namespace {

// Maps a display mode to the preferences' visual configuration; any mode other than week, month or
// mini yields null, which values() turns into zeros.
QZCalendarVisualConfigurationRef unitConfigurationForMode(const QZCalendarPreferences& preferences, int displayMode)
{
    switch (displayMode) {
    case QZCalendarDisplayModeWeek: return preferences.weekConfiguration();
    case QZCalendarDisplayModeMonth: return preferences.monthConfiguration();
    case QZCalendarDisplayModeMini: return preferences.miniConfiguration();
    default: return nullptr;
    }
}

} // namespace

QZCalendarUnitController::QZCalendarUnitController(QZCalendarUnitOwner* controller, const platform::Calendar& calendar,
                                                   std::shared_ptr<platform::DateFormatter> dateFormatter,
                                                   std::shared_ptr<QZDateRangeFormatter> rangeFormatter,
                                                   QZCalendarPreferencesRef preferences, Layer* parentLayer,
                                                   Date referenceDate, int displayMode, const QRectF& frame)
    : QZCalendarObject(std::move(preferences))
    , m_controller(controller)
    , m_calendar(calendar)
    , m_layer(Layer::make())
    , m_dateRangeFormatter(std::move(rangeFormatter))
    , m_dateFormatter(std::move(dateFormatter))
{
    // Day numbers and month headings are days of this calendar's zone.
    m_dateFormatter->setTimeZone(m_calendar.timeZone());
    // Anchoring at the corner makes the position set below the frame's origin rather than its
    // centre.
    m_layer->setAnchorPoint(QPointF(0, 0));
    // Size changes do not redraw by themselves; setFrame calls updateContent, which marks the
    // layer for display after relayout.
    m_layer->setNeedsDisplayOnBoundsChange(false);
    m_layer->setZPosition(10);
    m_layer->setOpacity(1);
    m_layer->setMasksToBounds(true);
    // With this as delegate, drawLayer, actionForLayer and shouldInheritContentsScale are called
    // for the unit layer.
    m_layer->setDelegate(this);
    m_layer->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    m_layer->setPosition(frame.topLeft());
    // Without a parent layer the unit is built detached and the caller must add its layer.
    if (parentLayer)
        addSublayerAndUpdateContentsScale(*parentLayer, m_layer);
    // The reference date must come first because setDisplayMode computes the unit range from
    // m_referenceDate.
    setReferenceDate(referenceDate);
    setDisplayMode(displayMode);
    // The observation is set up only when out-of-range colouring is on, since only that colouring
    // depends on the owner's item range; the flag lets the destructor remove exactly what was
    // added.
    if (this->preferences()->colorizesOutOfRangeUnits() && m_controller) {
        m_controller->itemDateRangeSubject().addObserver(this, kQZCalendarItemDateRangeKey, platform::ObservingOptionNew,
                                                         kQZCalendarUnitControllerItemDateRangeChangeContext);
        m_observesController = true;
    }
}

QZCalendarUnitController::~QZCalendarUnitController()
{
    // Runs while the day layers still exist, so the delegate hears of every shown item's removal
    // before removeAllDayLayers drops them.
    cleanup();
    // Drops queued main-queue work aimed at this object so none of it runs after destruction.
    platform::MainQueue::cancelAll(this);
    if (m_observesController)
        m_controller->itemDateRangeSubject().removeObserver(this, kQZCalendarItemDateRangeKey,
                                                            kQZCalendarUnitControllerItemDateRangeChangeContext);
    m_delegate = nullptr;
    if (m_scratchLayer) {
        m_scratchLayer->setDelegate(nullptr);
        m_scratchLayer->removeFromSuperlayer();
    }
    removeAllDayLayers();
    // The layer may still be referenced elsewhere, so its delegate is cleared to stop callbacks
    // into a destroyed object.
    m_layer->setDelegate(nullptr);
    m_layer->removeFromSuperlayer();
}

void QZCalendarUnitController::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                                      const platform::KeyValueChange& change, const void* context)
{
    // Only the item-date-range observation registered in the constructor is handled; every other
    // context is ignored.
    if (context != kQZCalendarUnitControllerItemDateRangeChangeContext)
        return;
    Q_UNUSED(keyPath);
    Q_UNUSED(object);
    Q_UNUSED(change);
    // The unit background and each day's fill both depend on whether the owner's item range meets
    // the unit range, so both are redrawn.
    m_layer->setNeedsDisplay();
    setNeedsDisplayDays();
}

const QZCalendarVisualConfigurationValues& QZCalendarUnitController::values() const
{
    // A shared default-constructed set of values serves when the display mode has no
    // configuration.
    static const QZCalendarVisualConfigurationValues none;
    return m_configuration ? *m_configuration : none;
}

// Life and content --------------------------------------------------------------------------

void QZCalendarUnitController::setFrame(const QRectF& frame)
{
    const QSizeF size = m_layer->bounds().size();
    // Only a size change needs relayout: moving from (0,0,700,500) to (20,0,700,500) just
    // repositions the layer.
    m_needsLayoutUpdate = !platform::sizeEqual(frame.size(), size);
    m_layer->setPosition(frame.topLeft());
    if (m_needsLayoutUpdate) {
        m_layer->setBounds(QRectF(QPointF(0, 0), frame.size()));
        // updateContent lays out again because the flag is now set, even when the content itself
        // is unchanged.
        updateContent();
    }
}

void QZCalendarUnitController::setReferenceDate(Date date)
{
    // The first call always stores the date because m_referenceDate starts default-constructed;
    // later calls with an equal date change nothing.
    if (m_hasReferenceDate && date == m_referenceDate)
        return;
    m_referenceDate = date;
    m_hasReferenceDate = true;
    // The unit range is not recomputed here; it follows at the next setDisplayMode.
    m_needsContentUpdate = true;
}

void QZCalendarUnitController::setDisplayMode(int displayMode)
{
    m_displayMode = displayMode;
    // Week mode spans the first day of the reference week up to the first day of the next week.
    // Every other mode, mini included, spans the reference month: a reference on the 17th gives
    // the 1st of that month up to the 1st of the next.
    if (displayMode == QZCalendarDisplayModeWeek)
        m_unitRange = QZCalendarDateRange::dateRange(firstDayOfWeek(m_referenceDate, m_calendar),
                                                     firstDayOfNextWeek(m_referenceDate, m_calendar), true);
    else
        m_unitRange = QZCalendarDateRange::dateRange(firstDayOfMonth(m_referenceDate, m_calendar),
                                                     firstDayOfNextMonth(m_referenceDate, m_calendar), true);
    m_configuration = unitConfigurationForMode(*preferences(), displayMode);
    m_needsContentUpdate = true;
}

void QZCalendarUnitController::updateContent()
{
    // Captured before cleanup, so the delegate hears about the old days' items before
    // makeDaysAndLayout rebuilds them.
    const bool contentChanged = m_needsContentUpdate;
    if (contentChanged)
        cleanup();
    // Today's range is recomputed on every call, even when nothing else is stale, so the next draw
    // uses the current day.
    const Date today = startOfDay(Date::now(), m_calendar);
    m_todayRange = QZCalendarDateRange::dateRange(today, startOfNextDay(today, m_calendar), true);
    if (!contentChanged && !m_needsLayoutUpdate)
        return;
    // Layout always runs here; day redisplay is forced only when the content changed.
    makeDaysAndLayout(true, contentChanged);
    m_layer->setNeedsDisplay();
    // New items are announced only after the days are rebuilt, so enumerateDayItems walks the new
    // grid.
    if (contentChanged)
        announceInRangeItems();
    m_needsContentUpdate = false;
}

void QZCalendarUnitController::announceInRangeItems()
{
    QZCalendarView* view = m_controller ? m_controller->containerView() : nullptr;
    // Each in-range item is announced on its own, then the collected list is reported once as a
    // whole.
    const QZCalendarItems items = enumerateDayItems(true, [&](Date, const QZCalendarItem& item, bool&) {
        if (m_delegate)
            m_delegate->calendarViewWillDisplayItem(view, item, -1);
    });
    if (m_delegate)
        m_delegate->calendarViewDidEnumerateUnit(view, *this, items);
    // The scratch area summarises the unit's items, so it is redrawn after they change.
    if (m_scratchLayer)
        m_scratchLayer->setNeedsDisplay();
}

void QZCalendarUnitController::cleanup()
{
    // Without a delegate there is nobody to tell, so the per-day item walk is skipped.
    if (!m_delegate)
        return;
    QZCalendarView* view = m_controller ? m_controller->containerView() : nullptr;
    // Nothing is collected here; only the per-item removal notices matter.
    enumerateDayItems(false, [&](Date, const QZCalendarItem& item, bool&) {
        if (m_delegate)
            m_delegate->calendarViewWillRemoveItem(view, item, -1);
    });
}

void QZCalendarUnitController::updateDependents()
{
    // Units whose preferences do not show a scratch layer re-report nothing.
    if (!preferences()->showScratchLayer())
        return;
    // An empty block just collects the in-range items.
    const QZCalendarItems items = enumerateDayItems(true, {});
    if (m_delegate)
        m_delegate->calendarViewDidEnumerateUnit(m_controller ? m_controller->containerView() : nullptr, *this, items);
    if (m_scratchLayer)
        m_scratchLayer->setNeedsDisplay();
}

QZCalendarItems QZCalendarUnitController::enumerateDayItems(bool wantingItems, const ItemBlock& block) const
{
    QZCalendarItems collected;
    if (!m_controller)
        return collected;
    bool stop = false;
    // Day layers are walked in grid order, and days outside the unit range are skipped.
    for (const QZCalendarDayLayerRef& day : m_dayLayers) {
        if (day->dateOutsideUnitRange())
            continue;
        // The owner is asked again for each day's items; nothing is cached between walks.
        for (const QZCalendarItem& item : m_controller->itemsForDay(day->date(), false)) {
            if (block)
                block(day->date(), item, stop);
            if (wantingItems)
                collected.push_back(item);
            // Stopping takes effect after the current item is collected, so the item that set stop
            // is included in the result.
            if (stop)
                return collected;
        }
    }
    return collected;
}

void QZCalendarUnitController::enumerateInRangeItems(const QZCalendarItems& items, const ItemBlock& block) const
{
    bool stop = false;
    for (const QZCalendarItem& item : items) {
        // Null items, items without a date and items dated outside the unit range are skipped; the
        // block receives the item's own date.
        const std::optional<Date> date = item ? QZCalendarItemDate(*item) : std::nullopt;
        if (!date || !m_unitRange.containsDate(*date))
            continue;
        block(*date, item, stop);
        if (stop)
            return;
    }
}

void QZCalendarUnitController::controllerDidAddItems(const QZCalendarItems& added, const QZCalendarItems& removed)
{
    QZCalendarView* view = m_controller ? m_controller->containerView() : nullptr;
    bool anyInRange = false;
    // Removals are reported before additions, and a single in-range item of either kind makes the
    // unit re-report its whole item list.
    enumerateInRangeItems(removed, [&](Date, const QZCalendarItem& item, bool&) {
        anyInRange = true;
        if (m_delegate)
            m_delegate->calendarViewWillRemoveItem(view, item, -1);
    });
    enumerateInRangeItems(added, [&](Date, const QZCalendarItem& item, bool&) {
        anyInRange = true;
        if (m_delegate)
            m_delegate->calendarViewWillDisplayItem(view, item, -1);
    });
    // Changes lying wholly outside the unit cause no delegate calls and no scratch redraw.
    if (!anyInRange)
        return;
    if (m_delegate)
        m_delegate->calendarViewDidEnumerateUnit(view, *this, enumerateDayItems(true, {}));
    if (m_scratchLayer)
        m_scratchLayer->setNeedsDisplay();
}

void QZCalendarUnitController::setNeedsDisplayDays()
{
    for (const QZCalendarDayLayerRef& day : m_dayLayers)
        day->setNeedsDisplay();
}

void QZCalendarUnitController::setNeedsDisplayForDate(Date date)
{
    // A day covers its date up to the start of the next day in the unit's calendar, so a time of
    // 14:30 marks the day that began at midnight.
    for (const QZCalendarDayLayerRef& day : m_dayLayers)
        if (day->date() <= date && date < startOfNextDay(day->date(), m_calendar))
            day->setNeedsDisplay();
}

QZCalendarDayLayer* QZCalendarUnitController::layerRepresentingItem(const QZCalendarItem& item) const
{
    const std::optional<Date> date = item ? QZCalendarItemDate(*item) : std::nullopt;
    if (!date)
        return nullptr;
    // Same day test as setNeedsDisplayForDate; the first day layer that covers the item's date is
    // returned.
    for (const QZCalendarDayLayerRef& day : m_dayLayers)
        if (day->date() <= *date && *date < startOfNextDay(day->date(), m_calendar))
            return day.get();
    return nullptr;
}

void QZCalendarUnitController::offsetFrameBy(double x, double y, bool animated, double duration)
{
    const QPointF from = m_layer->position();
    const QPointF to = from + QPointF(x, y);
    {
        // The position jumps to its target inside a transaction that ends with this scope, so the
        // animation added afterwards plays from the old position while the layer already holds its
        // final one.
        platform::ScopedTransaction noImplicitMove(true);
        m_layer->setPosition(to);
    }
    if (!animated)
        return;
    auto move = platform::BasicAnimation::make(QStringLiteral("position"));
    move->setFromValue(from);
    move->setToValue(to);
    move->setDuration(duration);
    move->setTimingFunction(platform::TimingFunction::easeInEaseOut());
    m_layer->addAnimation(move, QStringLiteral("position"));
}

void QZCalendarUnitController::stopAnimations()
{
    m_layer->removeAllAnimations();
}

// Hit tests --------------------------------------------------------------------------------

QZCalendarDayLayer* QZCalendarUnitController::layerForPoint(QPointF point, QPointF* convertedPoint) const
{
    // The first day whose frame, in unit-layer coordinates, contains the point is returned.
    for (const QZCalendarDayLayerRef& day : m_dayLayers) {
        if (!day->frame().contains(point))
            continue;
        // Converted into the day layer's coordinates, which itemForPoint expects.
        if (convertedPoint)
            *convertedPoint = day->convertPointFrom(point, m_layer.get());
        return day.get();
    }
    return nullptr;
}

QZCalendarItem QZCalendarUnitController::itemForPoint(QPointF point, const QZCalendarDayLayer& dayLayer, QRectF* itemRect) const
{
    // Padding days, days not yet drawn (drawDayLayer sets the visible contents rect) and units
    // without an owner have no items to hit.
    if (dayLayer.dateOutsideUnitRange() || dayLayer.visibleContentsRect().isEmpty() || !m_controller)
        return nullptr;
    // Fetched the same way drawItemContentForDayLayer fetches them, so the indexes match the drawn
    // tiles.
    const QZCalendarItems items = m_controller->itemsForDay(dayLayer.date(), true);
    const int count = static_cast<int>(items.size());
    // Walking from the last index down finds the topmost tile first, since drawing goes from index
    // 0 upward; empty rects belong to items that did not fit and cannot be hit.
    for (int index = count - 1; index >= 0; --index) {
        const QRectF rect = frameRectForItemAtIndex(index, count, dayLayer.visibleContentsRect());
        if (!rect.isEmpty() && rect.contains(point)) {
            if (itemRect)
                *itemRect = rect;
            return items[static_cast<size_t>(index)];
        }
    }
    return nullptr;
}

bool QZCalendarUnitController::locateItem(QZCalendarItem* item, QZCalendarDayLayer** dayLayer, QPointF* convertedPoint,
                                          QRectF* itemRect, QPointF point) const
{
    // The day and the converted point are reported even when no item is found, so the caller can
    // still act on the day.
    QPointF converted;
    QZCalendarDayLayer* day = layerForPoint(point, &converted);
    if (dayLayer)
        *dayLayer = day;
    if (convertedPoint)
        *convertedPoint = converted;
    if (!day)
        return false;
    QZCalendarItem found = itemForPoint(converted, *day, itemRect);
    if (item)
        *item = found;
    return found != nullptr;
}
