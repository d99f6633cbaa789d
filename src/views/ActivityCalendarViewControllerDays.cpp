// The calendar's day delegate: tiles drawn and hit through the two renderers, the units'
// summaries, new events from a day's tab and the anchors of popovers.
#include "src/views/ActivityCalendarViewController.h"

#include "framework/calendar/QZCalendarDayLayer.h"
#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/calendar/QZCalendarView.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikEvent.h"
#include "src/core/model/Activity.h"

using platform::ObjectRef;

namespace {

// Maps a popover action to the renderer button number that rectForButton takes. The four actions
// give 1 to 4 in array order; for example, "showCurrentActivityLaps:" sits at index 2 and yields
// 3. Any other action yields 0.
int calendarButtonForAction(const QString& action)
{
    static const QString actions[] = {QStringLiteral("showCurrentActivityWeather:"),
                                      QStringLiteral("editCurrentActivityType:"),
                                      QStringLiteral("showCurrentActivityLaps:"),
                                      QStringLiteral("showCurrentActivityEquipment:")};
    for (int button = 1; button <= 4; ++button)
        if (action == actions[button - 1])
            return button;
    return 0;
}

} // namespace

// ---- renderer set-up -------------------------------------------------------------------------

CollectionItemController* ActivityCalendarViewController::setupItemControllerForItem(const QZCalendarItem& item,
                                                                                     platform::Layer* layer, bool selected)
{
    // The renderer is chosen by the item's dynamic type, with activities tried first. Within
    // withItemController the pointer was cleared by the previous reset, so an item of neither kind
    // leaves it null and the call answers null.
    if (auto activity = std::dynamic_pointer_cast<Activity>(item)) {
        m_collectionActivityController->setActivity(activity);
        m_collectionItemController = m_collectionActivityController.get();
    } else if (auto event = std::dynamic_pointer_cast<TarvikEvent>(item)) {
        m_collectionEventController->setEvent(event);
        m_collectionItemController = m_collectionEventController.get();
    }
    if (!m_collectionItemController)
        return nullptr;
    // Both renderers are shared by every tile, so the layer, the selection state and the item's
    // state storage must be set before each draw or hit test. The storage made ready in
    // calendarViewWillDisplayItem is switched on here.
    m_collectionItemController->setLayer(layer);
    m_collectionItemController->setSelected(selected);
    m_collectionItemController->activateStateStorageForObject(item);
    return m_collectionItemController;
}

// Undoes setupItemControllerForItem. It clears the object from whichever renderer was used, then
// detaches that renderer's layer and state storage, so the next tile starts from an empty
// renderer.
void ActivityCalendarViewController::resetActivityController()
{
    if (m_collectionItemController == m_collectionActivityController.get())
        m_collectionActivityController->setActivity(nullptr);
    else if (m_collectionItemController == m_collectionEventController.get())
        m_collectionEventController->setEvent(nullptr);
    if (m_collectionItemController) {
        m_collectionItemController->setLayer(nullptr);
        m_collectionItemController->deactivateStateStorage();
    }
    m_collectionItemController = nullptr;
}

// Runs the work with the renderer set up for one item, then always resets it, even when no
// renderer matched. This way neither shared renderer keeps a tile between delegate calls.
template <typename Work>
void ActivityCalendarViewController::withItemController(const QZCalendarItem& item, platform::Layer* layer, bool selected,
                                                        Work&& work)
{
    if (CollectionItemController* renderer = setupItemControllerForItem(item, layer, selected))
        work(*renderer);
    resetActivityController();
}

// ---- items -----------------------------------------------------------------------------------

void ActivityCalendarViewController::calendarViewWillDisplayItem(QZCalendarView*, const QZCalendarItem& item, int)
{
    // Each item is registered once. A null item, or a repeat display of an item already in the
    // map, does nothing.
    if (!item || m_observedCalendarItems.contains(item.get()))
        return;
    startObservingCalendarItem(item);
    // The map is keyed by the raw pointer and holds only a weak reference, so registering an item
    // does not keep it alive.
    m_observedCalendarItems.insert(item.get(), item);
    // Events get state storage in the event renderer; everything else gets it in the activity
    // renderer.
    if (dynamic_cast<TarvikEvent*>(item.get()))
        m_collectionEventController->prepareStateStorageForObject(item);
    else
        m_collectionActivityController->prepareStateStorageForObject(item);
}

void ActivityCalendarViewController::calendarViewWillRemoveItem(QZCalendarView*, const QZCalendarItem& item, int)
{
    // Only items registered by calendarViewWillDisplayItem are torn down. A removal without a
    // matching display, or a second removal, is a no-op.
    if (!item || !m_observedCalendarItems.contains(item.get()))
        return;
    // The observations stop before the map entry goes, while the item is still known to be
    // registered.
    stopObservingCalendarItem(item);
    m_observedCalendarItems.remove(item.get());
    if (dynamic_cast<TarvikEvent*>(item.get()))
        m_collectionEventController->removeStateStorageForObject(item);
    else
        m_collectionActivityController->removeStateStorageForObject(item);
}

void ActivityCalendarViewController::calendarViewDrawItem(QZCalendarView*, const QZCalendarItem& item,
                                                          QZCalendarDayLayer& layer, QPainter& painter, const QRectF& rect,
                                                          bool, bool selected, int)
{
    // The highlight flag and the day index are ignored; the tile is drawn with its selection state
    // only.
    withItemController(item, &layer, selected, [&](CollectionItemController& renderer) { renderer.drawRect(painter, rect); });
}

// Keeps only the activities, in the items' order. For example, [activity A, event E, activity B]
// gives [A, B].
QList<platform::Ref<Activity>> ActivityCalendarViewController::filteredItemsRemovingEventsFromArray(const QZCalendarItems& items)
{
    QList<platform::Ref<Activity>> activities;
    for (const QZCalendarItem& item : items)
        if (auto activity = std::dynamic_pointer_cast<Activity>(item))
            activities << activity;
    return activities;
}

void ActivityCalendarViewController::calendarViewDidEnumerateUnit(QZCalendarView*, QZCalendarUnitController& unit,
                                                                  const QZCalendarItems& items)
{
    // The unit's start, in seconds since the reference date, is the cache key that
    // calendarViewDrawScratchArea and unitSummaryForStartDate read back.
    const double start = unit.unitRange().from().timeIntervalSinceReferenceDate();
    StatusProperties summary;
    // The summary stays empty in three cases: an empty unit, no document data, or a unit that
    // holds only events.
    if (!items.empty() && tarvikData()) {
        const QList<platform::Ref<Activity>> activities = filteredItemsRemovingEventsFromArray(items);
        if (!activities.isEmpty())
            summary = TarvikDataStatus(tarvikData()->athlete()).activityStatusPropertiesWithActivities(activities, false, nullptr);
    }
    // An empty summary removes the key instead of storing an empty entry. The cache therefore
    // holds only units with something to show, and a unit whose activities vanished loses its
    // stale summary.
    if (summary.isEmpty())
        m_unitSummaries.remove(start);
    else
        m_unitSummaries.insert(start, summary);
}

void ActivityCalendarViewController::calendarViewDrawScratchArea(QZCalendarView*, QPainter& painter, const QRectF& rect,
                                                                 QZCalendarUnitController& unit, const QZCalendarItems&)
{
    // Looks up the summary stored at enumeration under the same start key. The unit's items passed
    // here are not used, so the area shows only what was cached then.
    const auto summary = m_unitSummaries.constFind(unit.unitRange().from().timeIntervalSinceReferenceDate());
    if (summary != m_unitSummaries.cend())
        m_collectionActivityController->drawSummaryProperties(painter, *summary, rect);
}

// ---- mouse -----------------------------------------------------------------------------------

void ActivityCalendarViewController::calendarViewMouseDown(QZCalendarView*, const platform::Event& event, QPointF location,
                                                           const QZCalendarItem& item, int, QZCalendarDayLayer& layer,
                                                           bool isSelected)
{
    // Each mouse handler forwards the event and location to the item's renderer, set up on the
    // tile's layer with its selection state.
    withItemController(item, &layer, isSelected, [&](CollectionItemController& r) { r.mouseDown(event, location); });
}

void ActivityCalendarViewController::calendarViewMouseUp(QZCalendarView*, const platform::Event& event, QPointF location,
                                                         const QZCalendarItem& item, int, QZCalendarDayLayer& layer,
                                                         bool isSelected, const QRectF&)
{
    // A double click opens the editor for the current selection instead of reaching the tile. The
    // clicked item itself is not consulted; editCurrentActivity picks between activities and
    // events.
    if (event.clickCount() == 2) {
        editCurrentActivity(platform::ActionArgument(this));
        return;
    }
    withItemController(item, &layer, isSelected, [&](CollectionItemController& r) { r.mouseUp(event, location); });
}

void ActivityCalendarViewController::calendarViewMouseMoved(QZCalendarView*, const platform::Event& event, QPointF location,
                                                            const QZCalendarItem& item, int, QZCalendarDayLayer& layer,
                                                            bool isSelected)
{
    withItemController(item, &layer, isSelected, [&](CollectionItemController& r) { r.mouseMoved(event, location); });
}

void ActivityCalendarViewController::calendarViewMouseDragged(QZCalendarView*, const platform::Event& event,
                                                              QPointF location, const QZCalendarItem& item, int,
                                                              QZCalendarDayLayer& layer, bool isSelected)
{
    withItemController(item, &layer, isSelected, [&](CollectionItemController& r) { r.mouseDragged(event, location); });
}

void ActivityCalendarViewController::calendarViewMouseMovedAway(QZCalendarView*, const platform::Event& event,
                                                                const QZCalendarItem& item, int, QZCalendarDayLayer& layer,
                                                                bool isSelected)
{
    // Unlike the other handlers, the exit call takes the event by pointer and passes no location.
    withItemController(item, &layer, isSelected, [&](CollectionItemController& r) { r.mouseExited(&event); });
}

void ActivityCalendarViewController::calendarViewMouseUpAtDayActionLocation(QZCalendarView*, const platform::Event&,
                                                                            QZCalendarDayLayer& layer)
{
    // Releasing the mouse on a day's tab starts a new event on that day.
    editNewEventAtDayLayer(layer);
}

// ---- new events ------------------------------------------------------------------------------

void ActivityCalendarViewController::editNewEventAtDayLayer(QZCalendarDayLayer& layer)
{
    // Not in the document yet: the window adds it when its editor closes wanting it.
    auto event = TarvikEvent::initWithDate(layer.date());
    event->setName(platform::localized(QStringLiteral("UI-EVENTS:New Event")));
    // The date comes from the layer's day and the time of day from the moment of the click.
    event->setTimeOfDay(platform::Date::now());
    // Kept as the context event so that anchorFrameForEvent can still give its popover a frame
    // while no tile shows it.
    m_contextEvent = event;
    // Cleared first, so the frame stays the zero rectangle when the calendar view is gone.
    m_contextEventFrame = QRectF();
    if (QZCalendarView* view = m_calendarView.data())
        m_contextEventFrame = view->convertRectToView(view->convertRectFromLayer(layer.bounds(), &layer), nullptr);
    // Sent with no target and this controller as sender, so the responder chain finds the handler.
    platform::Application::shared().sendAction(QStringLiteral("editNewEvent:"), nullptr, platform::ActionArgument(this));
}

// ---- anchors ---------------------------------------------------------------------------------

QRectF ActivityCalendarViewController::anchorFrameInController(platform::Layer* layer, const QRectF& rect) const
{
    // The calendar view must exist; both callers check it before calling.
    QZCalendarView* view = m_calendarView.data();
    // Clipped to the calendar's bounds, so a button partly scrolled out gives only its visible
    // part. A button fully out gives the zero rectangle.
    const QRectF visible = view->convertRectFromLayer(rect, layer).intersected(view->bounds());
    return visible.isEmpty() ? QRectF() : view->convertRectToView(visible, nullptr);
}

ActivityCollectionBaseViewController::Anchor
ActivityCalendarViewController::anchorFrameForActivity(const ObjectRef& activity, const QString& action) const
{
    QZCalendarView* view = m_calendarView.data();
    // Only an item whose tile is currently shown has a layer.
    QZCalendarDayLayer* layer = view && activity ? view->layerRepresentingItem(activity) : nullptr;
    // Events get no activity anchor; their popovers use anchorFrameForEvent.
    if (!layer || !dynamic_cast<Activity*>(activity.get()))
        return {};
    // The shared renderer has to be set up and reset even for this const query. It ends in the
    // same cleared state it started in.
    auto* self = const_cast<ActivityCalendarViewController*>(this); // the renderer is set up and reset
    Anchor anchor;
    self->withItemController(activity, layer, false, [&](CollectionItemController& renderer) {
        // An unknown action asks for button 0.
        const CollectionItemButtonAnchor button = renderer.rectForButton(calendarButtonForAction(action));
        // The renderer's button data is copied as it stands. The frame is set only inside the
        // work, so an item without a renderer leaves the anchor at its defaults.
        anchor.primaryAnchorNotAvailable = button.buttonNotAvailable;
        anchor.imageOffset = button.imageOffset;
        anchor.image = button.image;
        anchor.frame = anchorFrameInController(layer, button.rect);
    });
    return anchor;
}

QRectF ActivityCalendarViewController::anchorFrameForEvent(const platform::Ref<TarvikEvent>& event) const
{
    QZCalendarView* view = m_calendarView.data();
    QZCalendarDayLayer* layer = view && event ? view->layerRepresentingItem(event) : nullptr;
    // When no tile shows the event, only the new context event gets its stored day frame; any
    // other event gets the zero rectangle.
    if (!layer)
        return event && event == m_contextEvent ? m_contextEventFrame : QRectF();
    auto* self = const_cast<ActivityCalendarViewController*>(this);
    QRectF frame;
    self->withItemController(event, layer, false, [&](CollectionItemController& renderer) {
        // The renderer's rectangle for NoButton is converted to window coordinates and clipped
        // like a button's.
        frame = anchorFrameInController(layer, renderer.rectForButton(CollectionItemController::NoButton).rect);
    });
    return frame;
}
