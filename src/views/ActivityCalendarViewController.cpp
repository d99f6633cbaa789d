/*
 * Shows the document's activities and events together in one calendar view. Activities come
 * through m_activityController, which is returned as the content controller, and events through
 * m_eventController, which is bound to the document's event list. When either one rearranges,
 * their arranged objects are concatenated into m_combinedController, which the calendar uses for
 * both content and selection. The controller also mirrors calendar display preferences into the
 * document and observes the items passed to startObservingCalendarItem so their tiles redraw. It
 * routes edit and delete to events or activities by what is selected. All observations are undone
 * on destruction, or earlier if the calendar view is destroyed first.
 */
#include "src/views/ActivityCalendarViewController.h"

#include "framework/calendar/QZCalendarDayLayer.h"
#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/calendar/QZCalendarView.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/QZArrayController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEvent.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

using platform::ObjectRef;

namespace {

// Only the address of each array is compared in observeValueForKeyPath; the text merely keeps
// every context distinct.
const char kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext[] =
    "kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext";
const char kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext[] =
    "kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext";
const char kActivityCalendarViewControllerEventsArrangedObjectsChangeContext[] =
    "kActivityCalendarViewControllerEventsArrangedObjectsChangeContext";
const char kActivityCalendarViewCalendarItemChangeContext[] = "kActivityCalendarViewCalendarItemChangeContext";
const char kActivityCalendarViewActivityWeatherChangeContext[] = "kActivityCalendarViewActivityWeatherChangeContext";
const char kActivityCalendarViewControllerDisplayModeChangeContext[] =
    "kActivityCalendarViewControllerDisplayModeChangeContext";
const char kActivityCalendarViewControllerSortOrderChangeContext[] =
    "kActivityCalendarViewControllerSortOrderChangeContext";
const char kActivityCalendarViewControllerAutoHideScratchLayerChangeContext[] =
    "kActivityCalendarViewControllerAutoHideScratchLayerChangeContext";

const QString kArrangedObjects = QStringLiteral("arrangedObjects");
const QString kSelectedObjects = QStringLiteral("selectedObjects");
const QString kEditActivityAction = QStringLiteral("editCurrentActivity:");
const QString kDeleteSelectionAction = QStringLiteral("delete:");

// The calendar preferences this controller keeps in the document.
const QList<std::pair<QString, const void*>>& calendarPreferenceObservations()
{
    // Pairs each calendar preference key with its context; the same table adds and removes the
    // observations, so the two sets always match.
    static const QList<std::pair<QString, const void*>> table{
        {QStringLiteral("displayMode"), kActivityCalendarViewControllerDisplayModeChangeContext},
        {QStringLiteral("orderedDescending"), kActivityCalendarViewControllerSortOrderChangeContext},
        {QStringLiteral("autoHideScratchLayer"), kActivityCalendarViewControllerAutoHideScratchLayerChangeContext},
    };
    return table;
}

// The keys of an activity that its tile shows, before and after its weather record's.
const QStringList& calendarActivityKeys()
{
    // A change to any of these keys redraws the activity's tile; a key left out here would leave
    // its tile stale after that change.
    static const QStringList keys{"date",          "timeZoneName", "timeOfDay", "locationAndRoute", "activityTypeId",
                                  "duration",      "rawDuration",  "distance",  "rawDistance",      "minSpeed",
                                  "maxSpeed",      "averageSpeed", "ascent",    "descent",          "calories",
                                  "averageHeartrate", "rating",    "tags",      "averagePower",     "totalEnergy",
                                  "equipmentIds",  "selectionOrderIndex"};
    return keys;
}

const QStringList& calendarWeatherKeys()
{
    static const QStringList keys{"temperature", "condition"};
    return keys;
}

const QStringList& calendarEventKeys()
{
    static const QStringList keys{"name", "date", "location", "duration"};
    return keys;
}

// Tile buttons 1 to 4 map to actions; any other number gives an empty string, which
// collectionItemControllerDidPressButton ignores.
QString actionForCalendarTileButton(int button)
{
    switch (button) {
    case 1:
        return QStringLiteral("showCurrentActivityWeather:");
    case 2:
        return QStringLiteral("editCurrentActivityType:");
    case 3:
        return QStringLiteral("showCurrentActivityLaps:");
    case 4:
        return QStringLiteral("showCurrentActivityEquipment:");
    default:
        return {};
    }
}

} // namespace

const platform::ActionTable& ActivityCalendarViewController::staticActionTable()
{
    using Self = ActivityCalendarViewController;
    // Adds edit and delete on top of the base collection table, which is given as the parent for
    // every other action.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<Self>(&ActivityCollectionBaseViewController::staticActionTable())
            .action(kEditActivityAction, &Self::editCurrentActivity)
            .action(kDeleteSelectionAction, &Self::deleteSelection)
            .build();
    return table;
}

// The calendar view is created here, not in loadView, so it is set up, bound and observed before
// it is ever shown.
ActivityCalendarViewController::ActivityCalendarViewController(std::shared_ptr<TarvikData> data,
                                                               TarvikDocumentPreferences* preferences)
    : ActivityCollectionBaseViewController(std::move(data)),
      m_preferences(preferences),
      m_calendarView(new QZCalendarView(QRectF(0, 0, 600, 500))),
      m_activityController(std::make_shared<platform::QZArrayController>()),
      m_eventController(std::make_shared<platform::ArrayController>()),
      m_combinedController(std::make_shared<platform::ArrayController>())
{
    // A window's view tree deletes the calendar with itself, possibly before this controller.
    m_calendarViewDestroyed = QObject::connect(m_calendarView.data(), &QObject::destroyed,
                                               [this] { calendarViewDestroyed(); });
    // Neither controller selects an item by itself when content changes, so the calendar may have
    // an empty selection.
    m_combinedController->setAvoidsEmptySelection(false);
    m_activityController->setAvoidsEmptySelection(false);
    m_calendarView->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    // Must come after the controllers are created, because it binds and observes them.
    setupCalendar();
}

ActivityCalendarViewController::~ActivityCalendarViewController()
{
    // Disconnected first, so deleting the calendar at the end does not call calendarViewDestroyed
    // on a controller being destroyed.
    QObject::disconnect(m_calendarViewDestroyed);
    // Only a calendar that still exists is detached; QPointer reads null once it has been
    // destroyed.
    if (QZCalendarView* view = m_calendarView.data()) {
        view->setDelegate(nullptr);
        view->unbind(kQZCalendarContentBinding);
        view->unbind(kQZCalendarSelectedObjectsBinding);
    }
    // Removes every key-value observation before the controllers are released with this object.
    stopFollowingData();
    // Drops the event controller's binding to the document's event list.
    m_eventController->unbind(platform::BindingName::ContentArray);
    // Never shown: still ours. Otherwise its superview or the base (through view()) owns it.
    if (!isViewLoaded() && m_calendarView && !m_calendarView->parentWidget())
        delete m_calendarView.data();
}

void ActivityCalendarViewController::setupCalendar()
{
    QZCalendarView& view = *m_calendarView;
    // Without document data the activity tile controller is given no type store.
    TarvikActivityTypes* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
    m_collectionActivityController = std::make_unique<CollectionActivityController>(&view, types, true, 0);
    m_collectionActivityController->setDelegate(this);
    m_collectionEventController = std::make_unique<CollectionEventController>(&view, true, 0);

    QZCalendarPreferences& calendar = *view.preferences();
    // Document preferences are copied into the calendar before the preference observers are added
    // below, so loading them does not write them straight back.
    if (m_preferences) {
        calendar.setDisplayMode(m_preferences->calendarDisplayMode());
        calendar.setAutoHideScratchLayer(m_preferences->autoHideActivitySummary());
        calendar.setOrderedDescending(m_preferences->calendarOrderedDescending());
    }
    calendar.setTransparentBackground(true);
    view.setDelegate(this);
    view.setReferenceDate(platform::Date::now());
    // The calendar shows and selects through the combined controller only; the activity and event
    // controllers just feed it.
    view.bind(kQZCalendarContentBinding, m_combinedController, kArrangedObjects);
    view.bind(kQZCalendarSelectedObjectsBinding, m_combinedController, kSelectedObjects);

    // If either source rearranges, the combined content is rebuilt; a selection change is reported
    // upward; preference changes are written to the document.
    m_activityController->addObserver(this, kArrangedObjects, platform::ObservingOptionNew,
                                      kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext);
    m_eventController->addObserver(this, kArrangedObjects, platform::ObservingOptionNew,
                                   kActivityCalendarViewControllerEventsArrangedObjectsChangeContext);
    m_combinedController->addObserver(this, kSelectedObjects, platform::ObservingOptionNew,
                                      kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext);
    for (const auto& [key, context] : calendarPreferenceObservations())
        calendar.addObserver(this, key, platform::ObservingOptionNew, context);
    // Marks the observations above as added, so stopFollowingData removes them only once.
    m_observing = true;
    view.setMenu(contextMenu());
}

void ActivityCalendarViewController::loadView()
{
    // The calendar is installed as the view before the base loadView runs.
    if (m_calendarView)
        setView(m_calendarView.data());
    QZVisualEffectViewController::loadView();
}

void ActivityCalendarViewController::stopFollowingData()
{
    // Guarded by m_observing, so a second call does not remove the controller observations again.
    if (m_observing) {
        m_activityController->removeObserver(this, kArrangedObjects,
                                             kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext);
        m_eventController->removeObserver(this, kArrangedObjects,
                                          kActivityCalendarViewControllerEventsArrangedObjectsChangeContext);
        m_combinedController->removeObserver(this, kSelectedObjects,
                                             kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext);
        // Preference observations are removed only while the calendar still exists.
        if (m_calendarView)
            for (const auto& [key, context] : calendarPreferenceObservations())
                m_calendarView->preferences()->removeObserver(this, key, context);
    }
    m_observing = false;
    // Iterates a copy of the observed items; items already freed are skipped because lock() yields
    // null.
    const QList<std::weak_ptr<platform::Object>> observed = m_observedCalendarItems.values();
    for (const std::weak_ptr<platform::Object>& item : observed)
        if (const ObjectRef alive = item.lock())
            stopObservingCalendarItem(alive);
    m_observedCalendarItems.clear();
    // Records of activities that went without being removed from the calendar.
    for (const platform::Ref<platform::Object>& weather : std::as_const(m_observedWeather))
        for (const QString& key : calendarWeatherKeys())
            weather->removeObserver(this, key, kActivityCalendarViewActivityWeatherChangeContext);
    m_observedWeather.clear();
}

void ActivityCalendarViewController::calendarViewDestroyed()
{
    // Nothing is on screen any more: let go of every observation. The calendar's
    // preferences went with it, and so did their observations.
    m_observing = false;
    // The three controller observations are removed directly, and m_observing is already false.
    // stopFollowingData below therefore skips its own removals, including those of the vanished
    // preferences, and only clears item and weather observations.
    m_activityController->removeObserver(this, kArrangedObjects,
                                         kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext);
    m_eventController->removeObserver(this, kArrangedObjects,
                                      kActivityCalendarViewControllerEventsArrangedObjectsChangeContext);
    m_combinedController->removeObserver(this, kSelectedObjects,
                                         kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext);
    stopFollowingData();
}

// ---- content ---------------------------------------------------------------------------------

platform::ArrayController* ActivityCalendarViewController::contentObjectsController() const
{
    return m_activityController.get();
}

QZCalendarView* ActivityCalendarViewController::calendarView() const
{
    return m_calendarView.data();
}

platform::ArrayController* ActivityCalendarViewController::combinedController() const
{
    return m_combinedController.get();
}

platform::ArrayController* ActivityCalendarViewController::eventController() const
{
    return m_eventController.get();
}

void ActivityCalendarViewController::rearrangeCombinedContent()
{
    // The event controller holds all of the document's events while connected, none otherwise.
    m_combinedContent = m_activityController->arrangedObjects() + m_eventController->arrangedObjects();
    // Activities come first, then events: 3 activities and 2 events give 5 items in that order,
    // and the combined content is replaced as a whole.
    m_combinedController->setContent(m_combinedContent);
}

void ActivityCalendarViewController::setupArrayController(bool activate, const platform::PredicateRef& predicate,
                                                          const std::optional<QList<ObjectRef>>& selection)
{
    // Deactivating empties both sources, then clears the combined list directly rather than
    // waiting for a rearrange notification.
    if (!activate) {
        m_eventController->unbind(platform::BindingName::ContentArray);
        m_eventController->setContent({});
        ActivityCollectionBaseViewController::setupArrayController(false, nullptr, std::nullopt);
        m_combinedContent.clear();
        m_combinedController->setContent({});
        return;
    }
    // While a selection is to be restored, observeValueForKeyPath sees willResetSelection and
    // suppresses the intermediate selection reports.
    if (selection)
        setWillResetSelection(true);
    // The base is given no selection; it is restored below on the combined controller once events
    // are in.
    ActivityCollectionBaseViewController::setupArrayController(true, predicate, std::nullopt);
    // Events are bound only when the document has an event list; otherwise only activities are
    // shown.
    if (tarvikData() && tarvikData()->events())
        m_eventController->bind(platform::BindingName::ContentArray, tarvikData()->events(), QStringLiteral("items"));
    // Rebuilt explicitly, so the combined content is current even if no rearrange notification
    // arrived.
    rearrangeCombinedContent();
    if (selection) {
        setWillResetSelection(false);
        // Set after the flag is cleared, so this one selection change is reported.
        setCurrentSelection(*selection);
    }
}

// ---- selection -------------------------------------------------------------------------------

QList<ObjectRef> ActivityCalendarViewController::currentSelectionExcludingItemKind(ItemKind excluded, bool* mixed) const
{
    QList<ObjectRef> selected = m_combinedController->selectedObjects();
    if (mixed)
        *mixed = false;
    // With None, every item is kept and mixed tells whether activities and events are both
    // present; one activity and one event give mixed true.
    if (excluded == ItemKind::None) {
        const bool hasActivity = std::any_of(selected.cbegin(), selected.cend(),
                                             [](const ObjectRef& o) { return dynamic_cast<Activity*>(o.get()); });
        const bool hasEvent = std::any_of(selected.cbegin(), selected.cend(),
                                          [](const ObjectRef& o) { return dynamic_cast<TarvikEvent*>(o.get()); });
        if (mixed)
            *mixed = hasActivity && hasEvent;
        return selected;
    }
    // Otherwise only items of the excluded kind are dropped; objects of neither kind stay in the
    // list.
    selected.removeIf([excluded](const ObjectRef& object) {
        return excluded == ItemKind::Activities ? dynamic_cast<Activity*>(object.get()) != nullptr
                                                : dynamic_cast<TarvikEvent*>(object.get()) != nullptr;
    });
    return selected;
}

QList<ObjectRef> ActivityCalendarViewController::currentSelection() const
{
    // Events are excluded, so only activities count as the selection for the base class.
    return currentSelectionExcludingItemKind(ItemKind::Events);
}

ObjectRef ActivityCalendarViewController::currentObject() const
{
    const QList<ObjectRef> selection = currentSelection();
    // The first in the combined controller's selection order, or null when no activity is
    // selected.
    return selection.isEmpty() ? nullptr : selection.first();
}

platform::Ref<TarvikEvent> ActivityCalendarViewController::currentEvent() const
{
    const QList<ObjectRef> events = currentEvents();
    return events.isEmpty() ? nullptr : std::dynamic_pointer_cast<TarvikEvent>(events.first());
}

QList<ObjectRef> ActivityCalendarViewController::currentEvents() const
{
    return currentSelectionExcludingItemKind(ItemKind::Activities);
}

void ActivityCalendarViewController::setCurrentSelection(const QList<ObjectRef>& objects)
{
    m_combinedController->setSelectedObjects(objects);
}

QList<ObjectRef> ActivityCalendarViewController::currentObjectCollection() const
{
    // Only activities, not events, make up the collection.
    return m_activityController->arrangedObjects();
}

platform::View* ActivityCalendarViewController::collectionContainerView() const
{
    return m_calendarView.data();
}

// ---- order and commands ----------------------------------------------------------------------

bool ActivityCalendarViewController::currentSortOrderAscending() const
{
    // Without a calendar this reports false, meaning not ascending.
    return m_calendarView && !m_calendarView->preferences()->orderedDescending();
}

void ActivityCalendarViewController::setCurrentSortOrderAscending(bool ascending)
{
    if (m_calendarView)
        m_calendarView->preferences()->setOrderedDescending(!ascending);
}

bool ActivityCalendarViewController::selectionIsEditable() const
{
    bool mixed = false;
    const QList<ObjectRef> selection = currentSelectionExcludingItemKind(ItemKind::None, &mixed);
    // A selection is editable when it is non-empty and holds only one kind; an activity and an
    // event together disable both edit and delete.
    return !selection.isEmpty() && !mixed;
}

void ActivityCalendarViewController::sendUpResponderChain(const QString& action, const platform::ActionArgument& sender)
{
    // From the next responder: this controller answers the same action itself.
    if (platform::Responder* next = nextResponder())
        next->tryToPerform(action, sender);
}

void ActivityCalendarViewController::editCurrentActivity(const platform::ActionArgument& sender)
{
    if (!selectionIsEditable())
        return;
    // The selection holds only one kind, so its first item decides whether the event action or the
    // activity action is sent.
    if (dynamic_cast<TarvikEvent*>(m_combinedController->selectedObjects().first().get()))
        platform::Application::shared().sendAction(QStringLiteral("editCurrentEvent:"), nullptr, platform::ActionArgument(this));
    else
        sendUpResponderChain(kEditActivityAction, sender);
}

void ActivityCalendarViewController::deleteSelection(const platform::ActionArgument& sender)
{
    if (!selectionIsEditable())
        return;
    // Same routing as editCurrentActivity: events get their own action, and activities go up the
    // responder chain.
    if (dynamic_cast<TarvikEvent*>(m_combinedController->selectedObjects().first().get()))
        platform::Application::shared().sendAction(QStringLiteral("deleteCurrentEvents:"), nullptr,
                                                   platform::ActionArgument(this));
    else
        sendUpResponderChain(kDeleteSelectionAction, sender);
}

bool ActivityCalendarViewController::validateMenuItem(platform::MenuItem& item)
{
    // Edit and delete are enabled by the same check their actions use.
    if (item.action() == kEditActivityAction || item.action() == kDeleteSelectionAction)
        return selectionIsEditable();
    return ActivityCollectionBaseViewController::validateMenuItem(item);
}

void ActivityCalendarViewController::collectionItemControllerDidPressButton(CollectionItemController*, int button)
{
    const QString action = actionForCalendarTileButton(button);
    // Sent with this controller as the sender and no explicit target.
    if (!action.isEmpty())
        platform::Application::shared().sendAction(action, nullptr, platform::ActionArgument(this));
}

// ---- observation -----------------------------------------------------------------------------

void ActivityCalendarViewController::startObservingCalendarItem(const QZCalendarItem& item)
{
    // Activities get the tile keys and, if present, their weather record's keys; events get only
    // the event keys.
    if (auto* activity = dynamic_cast<Activity*>(item.get())) {
        for (const QString& key : calendarActivityKeys())
            activity->addObserver(this, key, platform::ObservingOptionNew, kActivityCalendarViewCalendarItemChangeContext);
        if (auto weather = std::static_pointer_cast<platform::Object>(activity->weatherData())) {
            for (const QString& key : calendarWeatherKeys())
                weather->addObserver(this, key, platform::ObservingOptionNew,
                                     kActivityCalendarViewActivityWeatherChangeContext);
            // The record is stored under its activity, so the observation is later removed from
            // that same record.
            m_observedWeather.insert(activity, weather);
        }
    } else if (auto* event = dynamic_cast<TarvikEvent*>(item.get())) {
        for (const QString& key : calendarEventKeys())
            event->addObserver(this, key, platform::ObservingOptionNew, kActivityCalendarViewCalendarItemChangeContext);
    }
}

void ActivityCalendarViewController::stopObservingCalendarItem(const QZCalendarItem& item)
{
    if (auto* activity = dynamic_cast<Activity*>(item.get())) {
        for (const QString& key : calendarActivityKeys())
            activity->removeObserver(this, key, kActivityCalendarViewCalendarItemChangeContext);
        // From the record the observation was added to, even when the activity holds another now.
        if (auto weather = m_observedWeather.take(activity))
            for (const QString& key : calendarWeatherKeys())
                weather->removeObserver(this, key, kActivityCalendarViewActivityWeatherChangeContext);
    } else if (auto* event = dynamic_cast<TarvikEvent*>(item.get())) {
        for (const QString& key : calendarEventKeys())
            event->removeObserver(this, key, kActivityCalendarViewCalendarItemChangeContext);
    }
}

// Linear search by pointer; returns null when the record belongs to no observed activity.
Activity* ActivityCalendarViewController::activityForWeatherData(const platform::Object* weather) const
{
    for (auto it = m_observedWeather.cbegin(); it != m_observedWeather.cend(); ++it)
        if (it.value().get() == weather)
            return it.key();
    return nullptr;
}

void ActivityCalendarViewController::observeValueForKeyPath(const QString&, platform::Object* object,
                                                            const platform::KeyValueChange&, const void* context)
{
    if (context == kActivityCalendarViewControllerCalendarSelectedObjectsChangeContext) {
        // Selection reports are suppressed while setupArrayController restores a selection.
        if (!willResetSelection())
            selectionChanged(QVariant::fromValue(currentSelection()));
    } else if (context == kActivityCalendarViewControllerActivitiesArrangedObjectsChangeContext
               || context == kActivityCalendarViewControllerEventsArrangedObjectsChangeContext) {
        rearrangeCombinedContent();
    } else if (context == kActivityCalendarViewCalendarItemChangeContext) {
        // The changed object is itself the calendar item to redraw.
        if (m_calendarView && object)
            m_calendarView->setNeedsDisplayItem(object->shared_from_this());
    } else if (context == kActivityCalendarViewActivityWeatherChangeContext) {
        // A weather change redraws the activity that owns the record, found through
        // m_observedWeather.
        if (Activity* activity = activityForWeatherData(object); activity && m_calendarView)
            m_calendarView->setNeedsDisplayItem(activity->shared_from_this());
    } else if (m_preferences && m_calendarView) {
        // The remaining contexts are preference changes, written back only while both the document
        // preferences and the calendar exist.
        const QZCalendarPreferences& calendar = *m_calendarView->preferences();
        if (context == kActivityCalendarViewControllerDisplayModeChangeContext)
            m_preferences->setCalendarDisplayMode(calendar.displayMode());
        else if (context == kActivityCalendarViewControllerSortOrderChangeContext)
            m_preferences->setCalendarOrderedDescending(calendar.orderedDescending());
        else if (context == kActivityCalendarViewControllerAutoHideScratchLayerChangeContext)
            m_preferences->setAutoHideActivitySummary(calendar.autoHideScratchLayer());
    }
}
