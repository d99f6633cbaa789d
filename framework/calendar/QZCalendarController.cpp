/*
 * Keeps the calendar's item index, its item date range and its selection of items and of a day, in
 * step with the bound content and the preferences. Items arrive through the "content" binding.
 * updateItems compares the arranged objects with m_itemIndex, files each new dated item under the
 * start of its day in m_dayItemIndex, observes its date, widens or rescans the item date range,
 * and then tells every live and cached unit. Date changes come back through observeValueForKeyPath
 * and move the item between day sets or into m_undatedItems. A selection of items is written
 * through the "selectedObjects" binding and then redrawn day by day, while one selected day is
 * shown by the shared day marker.
 */
#include "framework/calendar/QZCalendarController.h"

#include "framework/calendar/QZCalendarDayMarker.h"
#include "framework/common/DateAdditions.h"
#include "framework/common/QZDateRangeFormatter.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/QZArrayController.h"

#include <algorithm>

using platform::Date;

namespace {

// The addresses of these arrays, not their text, identify each observation. observeValueForKeyPath
// compares the context pointer against them.
constexpr char kQZCalendarDisplayModeChangeContext[] = "kQZCalendarDisplayModeChangeContext";
constexpr char kQZCalendarShowScratchLayerChangeContext[] = "kQZCalendarShowScratchLayerChangeContext";
constexpr char kQZCalendarAutoHideScratchLayerChangeContext[] = "kQZCalendarAutoHideScratchLayerChangeContext";
constexpr char kQZCalendarSortOrderChangeContext[] = "kQZCalendarSortOrderChangeContext";
constexpr char kQZCalendarItemDateChangeContext[] = "kQZCalendarItemDateChangeContext";
constexpr char kQZCalendarUsesScopebarChangeContext[] = "kQZCalendarUsesScopebarChangeContext";

struct ObservedPreference {
    const char* key;
    const char* context;
};
// The constructor adds and the destructor removes an observer for each entry, so a key listed here
// is registered and unregistered as a pair under the same context.
constexpr ObservedPreference kObservedPreferences[] = {
    {"displayMode", kQZCalendarDisplayModeChangeContext},
    {"orderedDescending", kQZCalendarSortOrderChangeContext},
    {"usesScopebar", kQZCalendarUsesScopebarChangeContext},
    {"showScratchLayer", kQZCalendarShowScratchLayerChangeContext},
    {"autoHideScratchLayer", kQZCalendarAutoHideScratchLayerChangeContext},
};

// Makes one masked sublayer of the root with its anchor at the origin, so its position is its
// corner. The z value orders it among its siblings: 90 for the fades and 100 for the scope bar,
// which therefore draws over them.
platform::LayerRef makeChromeLayer(platform::Layer& root, platform::LayerDelegate* delegate, const QString& name, double z)
{
    platform::LayerRef layer = platform::Layer::make();
    layer->setName(name);
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setDelegate(delegate);
    layer->setMasksToBounds(true);
    layer->setZPosition(z);
    root.addSublayer(layer);
    return layer;
}

// Any variant that does not hold a Date, including an empty one, counts as no date.
std::optional<Date> dateFromChangeValue(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<Date>())
        return std::nullopt; // nil or NSNull
    return value.value<Date>();
}

const QString kArrangedObjectsKeyPath = QStringLiteral("arrangedObjects");

// An element that kvc::toObject turns into a null reference is dropped, so the result may be
// shorter than the list. A value that is not a list yields no items.
QZCalendarItems objectsFromValue(const QVariant& value)
{
    QZCalendarItems objects;
    const QVariantList list = value.toList();
    objects.reserve(list.size());
    for (const QVariant& element : list)
        if (platform::ObjectRef object = platform::kvc::toObject(element))
            objects.push_back(std::move(object));
    return objects;
}

} // namespace

QZCalendarController::QZCalendarController(QZCalendarPreferencesRef preferences, platform::LayerRef containerLayer,
                                           QZCalendarView* containerView)
    : QZCalendarObject(std::move(preferences))
    , m_containerView(containerView)
    , m_calendar(currentCalendarWithCustomFirstWeekDay())
    , m_dateFormatter(std::make_shared<platform::DateFormatter>())
    , m_dateRangeFormatter(std::make_shared<QZDateRangeFormatter>())
{
    // Every layer change made while building runs inside this one transaction, which ends when the
    // constructor returns.
    platform::ScopedTransaction noActions(true);
    // A supplied layer is taken as it is, with its own delegate. Only a layer made here gets the
    // controller as its delegate, which is why the destructor clears the delegate only while it is
    // still this controller.
    if (containerLayer) {
        m_rootLayer = std::move(containerLayer);
    } else {
        m_rootLayer = platform::Layer::make();
        m_rootLayer->setNeedsDisplayOnBoundsChange(true);
        m_rootLayer->setDelegate(this);
        m_rootLayer->setNeedsDisplay();
        m_rootLayer->setMasksToBounds(true);
    }
    const bool transparent = this->preferences()->transparentBackground();
    m_topFadeLayer = makeChromeLayer(*m_rootLayer, this, QStringLiteral("topFadeLayer"), 90);
    m_bottomFadeLayer = makeChromeLayer(*m_rootLayer, this, QStringLiteral("bottomFadeLayer"), 90);
    m_scopeLayer = makeChromeLayer(*m_rootLayer, this, QStringLiteral("scopeBar"), 100);
    if (transparent)
        m_scopeLayer->setBackgroundFilters({platform::LayerFilter::gaussianBlur(20)});
    m_dayMarker = std::make_shared<QZCalendarDayMarker>(nullptr);
    setupScopeBar();
    // Preference observers are registered last, after the layers and the scope bar exist, since
    // the handler touches the scratch-area button and the layout.
    for (const ObservedPreference& observed : kObservedPreferences)
        this->preferences()->addObserver(this, QString::fromLatin1(observed.key), platform::ObservingOptionNew, observed.context);
}

// Order matters here. The shared alive flag goes false first, so delayed work that holds a copy
// sees the controller gone. Queued work and the pending drag finalization are cancelled next.
// Items and preferences then stop being observed, before the units, the marker and the scope bar
// are released.
QZCalendarController::~QZCalendarController()
{
    *m_alive = false;
    platform::MainQueue::cancelAll(this);
    m_pendingFinalizeUnitDrag.cancel();
    // Unobserves every indexed item and tells all units the items are gone, while those units
    // still exist.
    removeAllItems();
    for (const ObservedPreference& observed : kObservedPreferences)
        preferences()->removeObserver(this, QString::fromLatin1(observed.key), observed.context);
    m_mouseMovedUnit = nullptr;
    m_dayMarker->setUnit(nullptr);
    m_dayMarker->setDayLayer(nullptr);
    m_dayMarker->removeLayer();
    m_units.clear();
    m_unitCache.clear();
    m_scopeBar.reset();
    // The chrome layers hang off the root layer, which may be a container's layer that outlives
    // the controller, so each one loses its delegate and leaves it.
    for (const platform::LayerRef& layer : {m_scopeLayer, m_topFadeLayer, m_bottomFadeLayer}) {
        layer->setDelegate(nullptr);
        layer->removeFromSuperlayer();
    }
    if (m_rootLayer->delegate() == this)
        m_rootLayer->setDelegate(nullptr);
}

const QZCalendarVisualConfigurationValues& QZCalendarController::values() const
{
    // Shared default values, returned when the preferences have no current configuration, so
    // callers always get a valid reference.
    static const QZCalendarVisualConfigurationValues none;
    const QZCalendarVisualConfiguration* configuration = preferences()->currentConfiguration();
    return configuration ? *configuration : none;
}

void QZCalendarController::setDelegate(QZCalendarDayDelegate* delegate)
{
    m_delegate = delegate;
    // Cached units get the delegate too, so a unit reused from the cache already reports to the
    // current delegate.
    forEachUnitAndCachedUnit([delegate](QZCalendarUnitController& unit) { unit.setDelegate(delegate); });
}

void QZCalendarController::forEachUnitAndCachedUnit(const std::function<void(QZCalendarUnitController&)>& work) const
{
    // Live units are visited before cached ones. The work must not add or remove units, since both
    // vectors are iterated directly.
    for (const UnitRef& unit : m_units)
        work(*unit);
    for (const UnitRef& unit : m_unitCache)
        work(*unit);
}

platform::Image QZCalendarController::unitBackgroundImageForSize(QSizeF size) const
{
    // Sizes match exactly by width and height, so 100×80.5 and 100×80 are separate entries. A miss
    // returns a default-constructed image.
    const auto found = m_unitBackgroundImages.find({size.width(), size.height()});
    return found == m_unitBackgroundImages.end() ? platform::Image() : found->second;
}

void QZCalendarController::setUnitBackgroundImage(const platform::Image& image, QSizeF size)
{
    m_unitBackgroundImages[{size.width(), size.height()}] = image;
}

// Bindings -------------------------------------------------------------------------------------

QStringList QZCalendarController::exposedBindings() const
{
    return {kQZCalendarContentBinding, kQZCalendarSelectedObjectsBinding};
}

void QZCalendarController::bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
                                const QVariantMap& options)
{
    if (binding == kQZCalendarContentBinding) {
        // Old items are dropped and unobserved before the new object is bound.
        removeAllItems();
        // While this flag is set, boundValueChanged does not wait for a pending rearrangement, so
        // content reported during binding is indexed at once.
        m_bindingContent = true;
        Bindable::bind(binding, object, keyPath, options);
        m_bindingContent = false;
    } else if (binding == kQZCalendarSelectedObjectsBinding) {
        Bindable::bind(binding, object, keyPath, options);
    }
}

void QZCalendarController::unbind(const QString& binding)
{
    if (!bindingNamed(binding))
        return;
    // Local state is cleared while the binding still exists. Clearing the selection here redraws
    // no day.
    if (binding == kQZCalendarContentBinding)
        removeAllItems();
    else if (binding == kQZCalendarSelectedObjectsBinding)
        m_currentSelectedObjects.clear();
    Bindable::unbind(binding);
}

void QZCalendarController::boundValueChanged(const QString& binding)
{
    if (binding == kQZCalendarContentBinding) {
        // A rearrangement follows and reports again.
        auto* arranger = dynamic_cast<platform::QZArrayController*>(bindingNamed(binding)->observedObject().get());
        // Waits only for a QZArrayController that will rearrange later, and never during bind().
        if (!m_bindingContent && arranger && arranger->willRearrangeLater())
            return;
        updateItems();
    } else if (binding == kQZCalendarSelectedObjectsBinding) {
        updateItemSelection();
    }
}

QZCalendarItems QZCalendarController::arrangedObjects() const
{
    const platform::Binding* content = bindingNamed(kQZCalendarContentBinding);
    if (!content)
        return {};
    // The usual binding, read without boxing every object in a variant and back.
    if (const auto* controller = dynamic_cast<const platform::ArrayController*>(content->observedObject().get());
        controller && content->keyPath() == kArrangedObjectsKeyPath) {
        // Fast path for an ArrayController bound at "arrangedObjects": its list is copied straight
        // into the result, keeping its order.
        const QList<platform::ObjectRef>& arranged = controller->arrangedObjects();
        return QZCalendarItems(arranged.begin(), arranged.end());
    }
    return objectsFromValue(content->modelValue());
}

QZCalendarItemSet QZCalendarController::selectedObjects() const
{
    const platform::Binding* selection = bindingNamed(kQZCalendarSelectedObjectsBinding);
    if (!selection)
        return {};
    // Duplicates in the bound list collapse into one set entry.
    const QZCalendarItems objects = objectsFromValue(selection->modelValue());
    return QZCalendarItemSet(objects.begin(), objects.end());
}

void QZCalendarController::observeValueForKeyPath(const QString&, platform::Object* object,
                                                  const platform::KeyValueChange& change, const void* context)
{
    // Only the notification sent after a change is handled.
    if (change.isPrior)
        return;
    if (context == kQZCalendarItemDateChangeContext) {
        // The observed object is turned back into a shared reference, which requires it to be
        // owned by one.
        if (object)
            observeDateChangeForItem(object->shared_from_this(), dateFromChangeValue(change.oldValue),
                                     dateFromChangeValue(change.newValue));
    } else if (context == kQZCalendarDisplayModeChangeContext) {
        changeDisplayMode();
    } else if (context == kQZCalendarShowScratchLayerChangeContext || context == kQZCalendarAutoHideScratchLayerChangeContext) {
        // Both scratch-layer preferences lead to one refresh. Visibility follows showScratchLayer,
        // and the button is selected while auto-hide is off.
        makeScratchLayerVisible(preferences()->showScratchLayer());
        m_scratchAreaButton->setSelected(!preferences()->autoHideScratchLayer());
    } else if (context == kQZCalendarSortOrderChangeContext) {
        updateUnitsWithNewReferenceDate(std::nullopt, true);
    } else if (context == kQZCalendarUsesScopebarChangeContext) {
        // Showing or hiding the scope bar lays the components out again for the last frame,
        // without animation.
        updateComponentsWithBounds(m_currentFrameRect, false);
    }
}

// Item index -----------------------------------------------------------------------------------

Date QZCalendarController::dayIndexKeyForItemDate(Date date) const
{
    // Items are filed under the start of their day in m_calendar, so a morning time and an evening
    // time on the same day share one key.
    return startOfDay(date, m_calendar);
}

QZCalendarItems QZCalendarController::itemsForDay(Date day, bool sorted) const
{
    // The day must already be a day key: the lookup is exact, so a time inside the day finds
    // nothing.
    const auto found = m_dayItemIndex.find(day);
    if (found == m_dayItemIndex.end())
        return {};
    QZCalendarItems items(found->second.begin(), found->second.end());
    if (sorted)
        std::stable_sort(items.begin(), items.end(), [](const QZCalendarItem& a, const QZCalendarItem& b) {
            return QZCalendarItemDate(*a).value_or(Date()) < QZCalendarItemDate(*b).value_or(Date());
        });
    return items;
}

void QZCalendarController::addItem(const QZCalendarItem& item, Date key)
{
    m_dayItemIndex[key].insert(item);
}

void QZCalendarController::removeItem(const QZCalendarItem& item, Date key)
{
    const auto found = m_dayItemIndex.find(key);
    if (found == m_dayItemIndex.end())
        return;
    found->second.erase(item);
    // An emptied day is erased, so every key of m_dayItemIndex has at least one item.
    if (found->second.empty())
        m_dayItemIndex.erase(found);
}

void QZCalendarController::addItemToIndex(const QZCalendarItem& item)
{
    if (const std::optional<Date> date = QZCalendarItemDate(*item))
        addItem(item, dayIndexKeyForItemDate(*date));
    else
        m_undatedItems.insert(item);
}

void QZCalendarController::removeItemFromIndex(const QZCalendarItem& item)
{
    // An undated item is in no day set, so finding it among the undated items ends the removal.
    if (m_undatedItems.erase(item))
        return;
    if (const std::optional<Date> date = QZCalendarItemDate(*item))
        removeItem(item, dayIndexKeyForItemDate(*date));
}

void QZCalendarController::updateItems()
{
    // Taken before any change; it decides below whether the old range can be widened.
    const bool hadItems = !m_itemIndex.empty();
    // Starts as every indexed item. Each arranged object still present is taken out, leaving
    // exactly the items that disappeared.
    QZCalendarItemSet removed = m_itemIndex;
    QZCalendarItems added;
    std::vector<Date> addedDates;
    for (const QZCalendarItem& object : arrangedObjects()) {
        // The second check skips an object listed twice in the arranged objects, whose first copy
        // already left removed.
        if (removed.erase(object) || m_itemIndex.contains(object))
            continue;
        // New objects without a date are neither indexed nor observed. added and addedDates stay
        // parallel, entry by entry.
        if (const std::optional<Date> date = QZCalendarItemDate(*object); date && m_itemIndex.insert(object).second) {
            added.push_back(object);
            addedDates.push_back(*date);
        }
    }
    // Removal iterates a copy, since the loop changes m_itemIndex.
    const QZCalendarItems removedItems(removed.begin(), removed.end());
    for (const QZCalendarItem& item : removedItems) {
        // Uses the item's current date to find its day set, before its observer is removed.
        removeItemFromIndex(item);
        item->removeObserver(this, kQZCalendarItemDateKey, kQZCalendarItemDateChangeContext);
        m_itemIndex.erase(item);
    }
    for (size_t i = 0; i < added.size(); ++i) {
        addItem(added[i], dayIndexKeyForItemDate(addedDates[i]));
        added[i]->addObserver(this, kQZCalendarItemDateKey, platform::ObservingOptionNew | platform::ObservingOptionOld,
                              kQZCalendarItemDateChangeContext);
    }
    // Added items can only widen the range of the items there were; when there were none, their
    // own span is the range. A removed item may have been a boundary: then every item is looked at.
    if (removedItems.empty() && !addedDates.empty()) {
        // Example: a range of day 3 to day 10 with added days 1 and 5 gives earliest 1 and latest
        // 5, so the new range is day 1 to day 10, with no rescan counted.
        const auto [earliest, latest] = std::minmax_element(addedDates.begin(), addedDates.end());
        if (hadItems && m_itemDateRange) {
            setItemDateRange(QZCalendarDateRange::dateRange(std::min(m_itemDateRange->from(), *earliest),
                                                            std::max(m_itemDateRange->to(), *latest)));
        } else {
            ++m_itemDateRangeRecomputations;
            setItemDateRange(QZCalendarDateRange::dateRange(*earliest, *latest));
        }
    } else if (!removedItems.empty()) {
        setItemDateRange();
    }
    // When nothing was added or removed, the units are not told and nothing scrolls.
    if (removedItems.empty() && added.empty())
        return;
    notifyUnitsOfRemovedItems(removedItems, added);
    makeItemRangeVisible({});
}

void QZCalendarController::notifyUnitsOfRemovedItems(const QZCalendarItems& removed, const QZCalendarItems& added)
{
    // Every live and cached unit marks its days for redraw before it hears of the change. The call
    // takes the added items first.
    forEachUnitAndCachedUnit([&](QZCalendarUnitController& unit) {
        unit.setNeedsDisplayDays();
        unit.controllerDidAddItems(added, removed);
    });
}

void QZCalendarController::removeAllItems()
{
    const QZCalendarItems all(m_itemIndex.begin(), m_itemIndex.end());
    // Units hear of the removal only when there were items; no redraw is requested here.
    if (!all.empty())
        forEachUnitAndCachedUnit([&](QZCalendarUnitController& unit) { unit.controllerDidAddItems({}, all); });
    for (const QZCalendarItem& item : all)
        item->removeObserver(this, kQZCalendarItemDateKey, kQZCalendarItemDateChangeContext);
    m_itemIndex.clear();
    m_undatedItems.clear();
    m_dayItemIndex.clear();
}

void QZCalendarController::setItemDateRange()
{
    // Scans every indexed item and skips undated ones. Example: days 5, 2 and 9 give the range day
    // 2 to day 9.
    std::optional<Date> earliest, latest;
    for (const QZCalendarItem& item : m_itemIndex) {
        const std::optional<Date> date = QZCalendarItemDate(*item);
        if (!date)
            continue;
        if (!earliest || *date < *earliest)
            earliest = date;
        if (!latest || *date > *latest)
            latest = date;
    }
    // With no dated item the range stays as it was, and the scan is not counted.
    if (!earliest)
        return;
    ++m_itemDateRangeRecomputations;
    setItemDateRange(QZCalendarDateRange::dateRange(*earliest, *latest));
}

void QZCalendarController::setItemDateRange(std::optional<QZCalendarDateRange> range)
{
    // An equal range sends no change notification; otherwise observers see will and did around the
    // assignment.
    if (range == m_itemDateRange)
        return;
    willChangeValueForKey(kQZCalendarItemDateRangeKey);
    m_itemDateRange = range;
    didChangeValueForKey(kQZCalendarItemDateRangeKey);
}

void QZCalendarController::observeDateChangeForItem(const QZCalendarItem& item, std::optional<Date> from,
                                                    std::optional<Date> to)
{
    // Ignores items that are not indexed, such as items that had no date when they were added.
    if (!m_itemIndex.contains(item))
        return;
    // Holds the item while sets erase it, since the reference passed in may point into one of
    // them.
    const QZCalendarItem keepAlive = item;
    // Units are found from the raw dates before the index changes. A date that is not on screen
    // has no unit.
    QZCalendarUnitController* oldUnit = from ? unitForDate(*from) : nullptr;
    QZCalendarUnitController* newUnit = to ? unitForDate(*to) : nullptr;
    if (from)
        removeItem(item, dayIndexKeyForItemDate(*from));
    // Erased in every case, so an undated item leaves m_undatedItems once it gets a date.
    m_undatedItems.erase(item);
    if (to)
        addItem(item, dayIndexKeyForItemDate(*to));
    else
        m_undatedItems.insert(item); // kept until it has a date again
    if (oldUnit) {
        oldUnit->setNeedsDisplayForDate(*from);
        oldUnit->updateDependents();
    }
    // When both dates fall in one unit, its dependents are updated only once.
    if (newUnit) {
        newUnit->setNeedsDisplayForDate(*to);
        if (newUnit != oldUnit)
            newUnit->updateDependents();
    }
    // Example: with a range of day 2 to day 9, moving day 5 to day 7 needs no rescan. Moving away
    // from day 2, a boundary, or to day 12, outside the range, rescans. A missing range or a
    // missing date always rescans.
    const bool boundaryMayMove = !m_itemDateRange || !from || !to || m_itemDateRange->isBoundaryDate(*from)
                                 || !m_itemDateRange->containsDate(*to);
    if (boundaryMayMove)
        setItemDateRange();
}

QZCalendarUnitController* QZCalendarController::unitForDate(Date date) const
{
    // Only live units are searched, and the first whose range holds the date is returned; cached
    // units never answer.
    for (const UnitRef& unit : m_units)
        if (unit->unitRange().containsDate(date))
            return unit.get();
    return nullptr;
}

void QZCalendarController::setNeedsDisplayItem(const QZCalendarItem& item)
{
    const std::optional<Date> date = item ? QZCalendarItemDate(*item) : std::nullopt;
    if (!date)
        return;
    if (QZCalendarUnitController* unit = unitForDate(*date))
        unit->setNeedsDisplayForDate(*date);
}

QZCalendarDayLayer* QZCalendarController::layerRepresentingItem(const QZCalendarItem& item) const
{
    const std::optional<Date> date = item ? QZCalendarItemDate(*item) : std::nullopt;
    if (!date)
        return nullptr;
    const auto day = m_dayItemIndex.find(dayIndexKeyForItemDate(*date));
    // The item must actually be filed under that day, so an item whose index entry lags its date
    // finds no layer.
    if (day == m_dayItemIndex.end() || !day->second.contains(item))
        return nullptr;
    QZCalendarUnitController* unit = unitForDate(*date);
    return unit ? unit->layerRepresentingItem(item) : nullptr;
}

// Selection ------------------------------------------------------------------------------------

void QZCalendarController::setSelectedObject(const QZCalendarItem& item, bool addingToSelection)
{
    QZCalendarItemSet selection;
    if (item) {
        // Adding to a non-empty selection toggles the item: with {A, B}, adding B gives {A} and
        // adding C gives {A, B, C}. Otherwise the item alone is selected, and a null item clears
        // the selection.
        if (addingToSelection && !m_currentSelectedObjects.empty()) {
            selection = m_currentSelectedObjects;
            if (!selection.erase(item))
                selection.insert(item);
        } else {
            selection.insert(item);
        }
    }
    platform::Binding* binding = bindingNamed(kQZCalendarSelectedObjectsBinding);
    // Without the binding nothing changes, not even the local selection.
    if (!binding)
        return;
    QVariantList written;
    for (const QZCalendarItem& selected : selection)
        written.append(QVariant::fromValue(selected));
    // The binding does not report our own write back.
    if (binding->setModelValue(written))
        updateItemSelection();
}

void QZCalendarController::updateItemSelection()
{
    const QZCalendarItemSet selection = selectedObjects();
    // Set when a newly selected item lies in a live unit, which then redraws that day.
    bool shown = false;
    for (const QZCalendarItem& item : selection) {
        if (m_currentSelectedObjects.contains(item))
            continue;
        const std::optional<Date> date = QZCalendarItemDate(*item);
        if (QZCalendarUnitController* unit = date ? unitForDate(*date) : nullptr) {
            unit->setNeedsDisplayForDate(*date);
            shown = true;
        }
    }
    // Days of items that are no longer selected redraw as well, which removes their old highlight.
    for (const QZCalendarItem& item : m_currentSelectedObjects) {
        if (selection.contains(item))
            continue;
        const std::optional<Date> date = QZCalendarItemDate(*item);
        if (QZCalendarUnitController* unit = date ? unitForDate(*date) : nullptr)
            unit->setNeedsDisplayForDate(*date);
    }
    m_currentSelectedObjects = selection;
    // Passes true only when no newly selected item was found in a live unit.
    makeSelectionVisible(!shown);
}

void QZCalendarController::clearSelection()
{
    setSelectedObject(nullptr, false);
    hideDayMarker();
}

// Day selection --------------------------------------------------------------------------------

void QZCalendarController::setSelectedDayLayer(QZCalendarDayLayer* dayLayer, QZCalendarUnitController* unit,
                                               const platform::Event* event, bool notifyDelegate)
{
    // A missing layer or unit means that no day is selected, so the marker is hidden.
    if (!dayLayer || !unit) {
        hideDayMarker();
        return;
    }
    showDayMarkerAtLayer(dayLayer, unit);
    makeUnitFullyVisible(*unit);
    // The delegate hears of the selection only when asked to, when a delegate is set and when an
    // event is given.
    if (notifyDelegate && m_delegate && event)
        m_delegate->calendarViewDidSelectDay(m_containerView, dayLayer->date(), *event, *dayLayer);
}

void QZCalendarController::showDayMarkerAtLayer(QZCalendarDayLayer* dayLayer, QZCalendarUnitController* unit)
{
    QZCalendarUnitController* previous = m_dayMarker->unit();
    // The old day layer is deactivated only when the marker moves elsewhere, so marking the same
    // layer again does not deactivate it first.
    if (previous && m_dayMarker->dayLayer() && (previous != unit || m_dayMarker->dayLayer() != dayLayer))
        previous->deactivateLayer(m_dayMarker->dayLayer());
    m_dayMarker->setUnit(unit);
    m_dayMarker->setParentLayer(unit->layer().get());
    // The day layer must be owned by a shared pointer for shared_from_this to work.
    m_dayMarker->setDayLayer(std::static_pointer_cast<QZCalendarDayLayer>(dayLayer->shared_from_this()));
    m_dayMarker->moveIntoPlaceWithAnimation(false);
    unit->activateLayer(dayLayer);
}

void QZCalendarController::hideDayMarker()
{
    // Deactivation comes before the marker forgets its unit and day layer, because the call needs
    // both.
    if (QZCalendarUnitController* unit = m_dayMarker->unit(); unit && m_dayMarker->dayLayer())
        unit->deactivateLayer(m_dayMarker->dayLayer());
    m_dayMarker->hide();
    m_dayMarker->setUnit(nullptr);
    m_dayMarker->setParentLayer(nullptr);
    m_dayMarker->setDayLayer(nullptr);
}

void QZCalendarController::updateDayMarkerFrame()
{
    if (!m_dayMarker->dayLayer())
        return;
    m_dayMarker->setNeedsUpdate();
    m_dayMarker->moveIntoPlaceWithAnimation(false);
}
