/*
 * Shows the document's activities as a grid of tiles, optionally split into sections. A
 * QZArrayController holds and sorts the activities; the QZCollectionView binds its content and
 * selection to it, and one shared CollectionActivityController is pointed at one tile at a time,
 * through withRenderer, to draw it, handle the mouse and find button frames. Sorting, grouping and
 * display mode follow the document preferences through key-value observing. During each layout
 * pass the view asks for every tile's section index, which the ActivityCollectionSectionIndex
 * records in sorted order, and section metrics are gathered when enumeration ends. An activity is
 * observed, and its track kept available, only while its tile is displayed; tearing down the view
 * or the controller releases all of it.
 */
#include "src/views/ActivityCollectionViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/ui/QZArrayController.h"
#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

#include <QPainter>

namespace {
// Only the addresses of these arrays matter: observeValueForKeyPath compares context pointers,
// never the texts.
const char kSelectedObjectsChangeContext[] = "kActivityCollectionSelectedObjectsChangeContext";
const char kUnitOptionsChangeContext[] = "kActivityCollectionUnitOptionsChangeContext";
// Indexed by display mode 0 to 2; the action table, the submenu and validateMenuItem all use this
// index, so mode n always means entry n.
const QString kDisplayModeActions[] = {QStringLiteral("setStandardDisplayMode:"), QStringLiteral("setCompactDisplayMode:"),
                                       QStringLiteral("setEssentialDisplayMode:")};
} // namespace

// Extends the base controller's table with the three display mode actions; the function-local
// static is built once, on first call.
const platform::ActionTable& ActivityCollectionViewController::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<ActivityCollectionViewController>(
            &ActivityCollectionBaseViewController::staticActionTable())
            .action(kDisplayModeActions[0], &ActivityCollectionViewController::setStandardDisplayMode)
            .action(kDisplayModeActions[1], &ActivityCollectionViewController::setCompactDisplayMode)
            .action(kDisplayModeActions[2], &ActivityCollectionViewController::setEssentialDisplayMode)
            .build();
    return table;
}

// A new menu on each call; the check mark of each item is set later by validateMenuItem.
std::shared_ptr<platform::Menu> ActivityCollectionViewController::displayModeMenu() const
{
    auto menu = platform::Menu::make();
    menu->addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Standard")),
                  kDisplayModeActions[0]);
    menu->addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Compact")),
                  kDisplayModeActions[1]);
    menu->addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Essential")),
                  kDisplayModeActions[2]);
    return menu;
}

void ActivityCollectionViewController::addCustomMenuItemsToMenu(platform::Menu& menu)
{
    menu.addSeparator();
    // The parent item has an empty action, so it only opens the submenu.
    platform::MenuItem* item =
        menu.addItem(platform::localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode")), QString());
    item->setSubmenu(displayModeMenu());
}

// A display mode item is checked when its index equals the stored mode: the document preference if
// present, otherwise the renderer's current mode. For example, a stored 1 puts Compact On and
// Standard and Essential Off. Any other action goes to the base class.
bool ActivityCollectionViewController::validateMenuItem(platform::MenuItem& item)
{
    for (int mode = 0; mode < 3; ++mode) {
        if (item.action() == kDisplayModeActions[mode]) {
            const int stored = m_preferences ? m_preferences->activityCollectionDisplayMode()
                                             : m_activityController->displayMode();
            item.setState(stored == mode ? platform::ControlStateValueOn : platform::ControlStateValueOff);
            return true;
        }
    }
    return ActivityCollectionBaseViewController::validateMenuItem(item);
}

// The renderer must exist before setDisplayMode and setPreferences, which both use it, and the
// preferences are attached before the bindings so the first sort order is in place when content
// arrives.
ActivityCollectionViewController::ActivityCollectionViewController(std::shared_ptr<TarvikData> data)
    : ActivityCollectionBaseViewController(std::move(data)),
      m_arrayController(std::make_shared<platform::QZArrayController>()),
      m_collectionView(new QZCollectionView)
{
    // A window's view tree deletes the tile view with itself, possibly before the grid.
    m_collectionViewDestroyed = QObject::connect(m_collectionView.data(), &QObject::destroyed,
                                                 [this] { collectionViewDestroyed(); });
    // Without document data the renderer gets no activity type store.
    TarvikActivityTypes* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
    m_activityController = std::make_unique<CollectionActivityController>(m_collectionView.data(), types, false, 0);
    m_activityController->setDelegate(this);
    m_collectionView->setDelegate(this);
    m_collectionView->setContentSpacing(QZEdgeInsets{5, 0, 0, 5});
    m_collectionView->setDrawsBackground(false);
    m_collectionView->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    // Standard size as a default; setPreferences below replaces it with the stored mode when
    // preferences exist.
    setDisplayMode(0);
    setPreferences(tarvikData() ? tarvikData()->preferences() : nullptr);
    AppPreferences::sharedPreferences().addObserver(this, QStringLiteral("unitOptions"), platform::ObservingOptionNew,
                                                    kUnitOptionsChangeContext);
    // The flags let stopFollowingData remove each observer only once, whether it runs from
    // collectionViewDestroyed, from the destructor or from both.
    m_observingUnitOptions = true;
    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), platform::ObservingOptionNew,
                                   kSelectedObjectsChangeContext);
    m_observingSelection = true;
    // The grid shows arrangedObjects, so the array controller's sort descriptors decide tile order
    // and therefore the section order.
    m_collectionView->bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    m_collectionView->bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));
    m_collectionView->setMenu(contextMenu());
}

// Disconnecting first keeps the deletion below from calling collectionViewDestroyed on a
// controller that is being destroyed.
ActivityCollectionViewController::~ActivityCollectionViewController()
{
    QObject::disconnect(m_collectionViewDestroyed);
    // A live view loses its delegate and bindings so it cannot call back or read the array
    // controller after this object is gone.
    if (QZCollectionView* view = m_collectionView.data()) {
        view->setDelegate(nullptr);
        view->unbind(QStringLiteral("content"));
        view->unbind(QStringLiteral("selectionIndexes"));
    }
    // After collectionViewDestroyed this repeats nothing: both flags are false and the activity
    // set is empty.
    stopFollowingData();
    // Never shown: still ours. Otherwise its superview or the base (through view()) owns it.
    if (!isViewLoaded() && m_collectionView && !m_collectionView->parentWidget())
        delete m_collectionView.data();
}

void ActivityCollectionViewController::loadView()
{
    // Without the tile view the base loadView runs with no view set here.
    if (m_collectionView)
        setView(m_collectionView.data());
    QZVisualEffectViewController::loadView();
}

// setPreferences(nullptr) drops the preference observers; each observed activity then gives back
// the track taken in collectionViewWillDisplayItem and loses its observers.
void ActivityCollectionViewController::stopFollowingData()
{
    setPreferences(nullptr);
    if (m_observingUnitOptions)
        AppPreferences::sharedPreferences().removeObserver(this, QStringLiteral("unitOptions"),
                                                           kUnitOptionsChangeContext);
    m_observingUnitOptions = false;
    if (m_observingSelection)
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"), kSelectedObjectsChangeContext);
    m_observingSelection = false;
    for (Activity* activity : std::as_const(m_observedActivities)) {
        activity->relinquishTrack();
        stopObservingActivity(*activity);
    }
    // Cleared after the loop so the loop never changes the set it walks.
    m_observedActivities.clear();
}

void ActivityCollectionViewController::collectionViewDestroyed()
{
    // Nothing is on screen any more: let go of the tiles' tracks and of every observation.
    m_activityController->setLayer(nullptr);
    stopFollowingData();
}

namespace {

const char kGroupByChangeContext[] = "kActivityCollectionGroupByKeyChangeContext";
const char kSortKeyChangeContext[] = "kActivityCollectionSortKeyChangeContext";
const char kDisplayModeChangeContext[] = "kActivityCollectionDisplayModeChangeContext";

// Both group-by preferences share one context and both sort preferences another, since either
// change rebuilds the whole list of sort descriptors.
const QList<std::pair<QString, const void*>>& preferenceObservations()
{
    static const QList<std::pair<QString, const void*>> table{
        {QStringLiteral("activityCollectionGroupByKey"), kGroupByChangeContext},
        {QStringLiteral("activityCollectionGroupByAscending"), kGroupByChangeContext},
        {QStringLiteral("activityCollectionSortKey"), kSortKeyChangeContext},
        {QStringLiteral("activityCollectionSortAscending"), kSortKeyChangeContext},
        {QStringLiteral("activityCollectionDisplayMode"), kDisplayModeChangeContext},
    };
    return table;
}

const char kTrackChangeContext[] = "kActivityCollectionActivityTrackChangeContext";
const char kActivityChangeContext[] = "kActivityCollectionActivityChangeContext";
const char kSummaryChangeContext[] = "kActivityCollectionActivitySectionSummaryAffectingChangeContext";
const char kSelectionOrderContext[] = "kActivityCollectionActivitySelectionOrderIndexChangeContext";
const char kWeatherChangeContext[] = "kActivityCollectionActivityWeatherChangeContext";

// Track changes may only matter for graphs; activity keys change a tile's texts; summary keys also
// feed section metrics such as type colours; the selection order index only redraws the tile.
const QList<std::pair<QStringList, const void*>>& activityObservations()
{
    static const QList<std::pair<QStringList, const void*>> table{
        {{"track"}, kTrackChangeContext},
        {{"date", "timeZoneName", "timeOfDay", "locationAndRoute", "rawDuration", "rawDistance", "minSpeed", "maxSpeed",
          "averageSpeed", "averageHeartrate", "rating", "tags", "averagePower", "totalEnergy", "trackChangeCounter",
          "equipmentIds", "regionInfoCountryCode", "regionInfoDivision", "regionInfoCity"},
         kActivityChangeContext},
        {{"activityTypeId", "duration", "distance", "ascent", "descent", "calories"}, kSummaryChangeContext},
        {{"selectionOrderIndex"}, kSelectionOrderContext},
    };
    return table;
}

// Observed on the activity's weather object, not on the activity.
const QStringList& weatherKeys()
{
    static const QStringList keys{"temperature", "condition", "displayWindDirection", "windSpeed"};
    return keys;
}

} // namespace

// Every key of every table entry is observed with its entry's context.
void ActivityCollectionViewController::startObservingActivity(Activity& activity)
{
    for (const auto& [keys, context] : activityObservations()) {
        for (const QString& key : keys)
            activity.addObserver(this, key, platform::ObservingOptionNew, context);
    }
    // Activities without weather data add no weather observers and no map entry.
    if (auto weather = std::static_pointer_cast<platform::Object>(activity.weatherData())) {
        for (const QString& key : weatherKeys())
            weather->addObserver(this, key, platform::ObservingOptionNew, kWeatherChangeContext);
        // The weather object is remembered so removal uses the object that was observed, even if
        // the activity's weather data changes later.
        m_observedWeather.insert(&activity, weather);
    }
}

void ActivityCollectionViewController::stopObservingActivity(Activity& activity)
{
    for (const auto& [keys, context] : activityObservations()) {
        for (const QString& key : keys)
            activity.removeObserver(this, key, context);
    }
    // take removes the entry and returns the stored object, or null for an activity that had none,
    // which then skips weather removal.
    if (auto weather = m_observedWeather.take(&activity)) {
        for (const QString& key : weatherKeys())
            weather->removeObserver(this, key, kWeatherChangeContext);
    }
}

void ActivityCollectionViewController::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                                              const platform::KeyValueChange&, const void* context)
{
    // Once the tile view is gone there is nothing to redraw or re-sort.
    QZCollectionView* view = m_collectionView.data();
    if (!view)
        return;
    if (context == kSelectedObjectsChangeContext) {
        reportContentSelectionChange();
        return;
    }
    // updateCurrentSortDescriptor always re-sorts, but rebuilds sections only when the effective
    // group key changed.
    if (context == kGroupByChangeContext || context == kSortKeyChangeContext) {
        updateCurrentSortDescriptor();
        return;
    }
    if (context == kDisplayModeChangeContext) {
        if (m_preferences)
            setDisplayMode(m_preferences->activityCollectionDisplayMode());
        return;
    }
    if (context == kUnitOptionsChangeContext) {
        // Metric texts and the distance bands' titles are in the units.
        view->setNeedsDisplayItemLayers();
        view->setNeedsDisplaySectionLayers();
        return;
    }
    Activity* activity = dynamic_cast<Activity*>(object);
    // Weather notifications name the weather object, so the map is searched for the activity that
    // owns it.
    if (context == kWeatherChangeContext) {
        for (auto it = m_observedWeather.cbegin(); it != m_observedWeather.cend(); ++it) {
            if (it.value().get() == object)
                activity = it.key();
        }
    }
    if (!activity)
        return;
    // Without graph support a track change has no visible effect on the tile.
    if (context == kTrackChangeContext && !m_activityController->supportsGraphs())
        return;
    if (context == kActivityChangeContext || context == kSummaryChangeContext) {
        if (ActivityCollectionGrouping::valueChangeRequiresFullUpdate(m_sections.groupByKey(), keyPath)) {
            // The activity may belong to another section now: sort again, which lays out
            // the tiles and enumerates the sections anew.
            m_arrayController->rearrangeObjects();
        } else if (context == kSummaryChangeContext && m_sections.groupByKey() && tarvikData()) {
            m_sections.updateSectionForActivity(*activity, *tarvikData());
            view->setNeedsDisplaySectionLayers();
        }
    }
    // Reached by every activity change not returned above, including after a re-sort, so the tile
    // itself always redraws.
    view->setNeedsDisplayItemLayer(activity);
}

platform::View* ActivityCollectionViewController::collectionContainerView() const
{
    return m_collectionView.data();
}

platform::ArrayController* ActivityCollectionViewController::contentObjectsController() const
{
    return m_arrayController.get();
}

// The first selected object, or null when nothing is selected.
platform::ObjectRef ActivityCollectionViewController::currentObject() const
{
    const QList<platform::ObjectRef> selected = m_arrayController->selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

QList<platform::ObjectRef> ActivityCollectionViewController::currentSelection() const
{
    return m_arrayController->selectedObjects();
}

void ActivityCollectionViewController::setCurrentSelection(const QList<platform::ObjectRef>& objects)
{
    m_arrayController->setSelectedObjects(objects);
}

QList<platform::ObjectRef> ActivityCollectionViewController::currentObjectCollection() const
{
    return m_arrayController->arrangedObjects();
}

// Unknown modes give an empty size, which setDisplayMode treats as a request to ignore.
QSizeF ActivityCollectionViewController::itemSizeForDisplayMode(int mode)
{
    switch (mode) {
    case 0:
        return CollectionActivityController::kStandardActivityItemSize;
    case 1:
        return CollectionActivityController::kCompactActivityItemSize;
    case 2:
        return CollectionActivityController::kEssentialActivityItemSize;
    default:
        return {};
    }
}

// For example, mode 5 yields QSizeF(), which is empty, so nothing changes; modes 0 to 2 apply the
// renderer's mode, fixed spacings and the matching tile size.
void ActivityCollectionViewController::setDisplayMode(int mode)
{
    const QSizeF size = itemSizeForDisplayMode(mode);
    if (size.isEmpty() || !m_collectionView)
        return;
    m_activityController->setDisplayMode(mode);
    m_collectionView->setSectionTopSpacing(1.0);
    m_collectionView->setSectionBottomSpacing(2.0);
    m_collectionView->setItemSpacing(QSizeF(1.0, 1.0), false);
    m_collectionView->setItemSize(size);
}

void ActivityCollectionViewController::setGroupByKey(const std::optional<QString>& key)
{
    // A fresh index is empty; it fills during the next layout pass.
    m_sections = ActivityCollectionSectionIndex(key);
    if (m_collectionView)
        m_collectionView->setSupportsSections(m_sections.groupByKey().has_value());
}

// Tile buttons 1 to 4 map to these actions; any other number gives an empty action.
QString ActivityCollectionViewController::actionForButton(int button)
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

// The inverse of actionForButton: "showCurrentActivityLaps:" gives 3, and an unknown action gives
// 0.
int ActivityCollectionViewController::buttonForAction(const QString& action)
{
    for (int button = 1; button <= 4; ++button) {
        if (action == actionForButton(button))
            return button;
    }
    return 0;
}

// Gives an empty Anchor when the activity has no tile layer or its button lies outside the visible
// bounds.
ActivityCollectionBaseViewController::Anchor
ActivityCollectionViewController::anchorFrameForActivity(const platform::ObjectRef& activity, const QString& action) const
{
    QZCollectionView* view = m_collectionView.data();
    QZCollectionItemLayer* layer = view && activity ? view->layerRepresentingItem(activity.get()) : nullptr;
    if (!layer)
        return {};
    CollectionItemButtonAnchor button;
    // The renderer reports the button rectangle in the tile layer's coordinates.
    withRenderer(activity, layer, false,
                 [&](CollectionActivityController& renderer) { button = renderer.rectForButton(buttonForAction(action)); });
    // Converted into the view and clipped to its bounds, so a button on a tile scrolled out of
    // sight yields an empty rectangle.
    const QRectF visible = view->convertRectFromLayer(button.rect, layer).intersected(view->bounds());
    if (visible.isEmpty())
        return {};
    return {view->convertRectToView(visible, nullptr), button.buttonNotAvailable, button.imageOffset, button.image};
}

// Points the shared renderer at one tile, its activity, its selected state and its per-object
// state storage, runs the work, then clears all of them; the work must not use the renderer after
// it returns.
template <typename Work>
void ActivityCollectionViewController::withRenderer(const platform::ObjectRef& item, platform::Layer* layer,
                                                    bool selected, Work&& work) const
{
    CollectionActivityController& renderer = *m_activityController;
    renderer.setLayer(layer);
    renderer.setActivity(std::dynamic_pointer_cast<Activity>(item));
    renderer.setSelected(selected);
    renderer.activateStateStorageForObject(item);
    work(renderer);
    renderer.setActivity(nullptr);
    renderer.setLayer(nullptr);
    renderer.deactivateStateStorage();
}

// Only the first display of an activity does anything: the set check prevents duplicate observers
// and repeated track requests.
void ActivityCollectionViewController::collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item,
                                                                     qsizetype, QZCollectionItemLayer*)
{
    auto activity = std::dynamic_pointer_cast<Activity>(item);
    if (!activity || m_observedActivities.contains(activity.get()))
        return;
    activity->makeTrackAvailable();
    startObservingActivity(*activity);
    m_observedActivities.insert(activity.get());
    m_activityController->prepareStateStorageForObject(item);
}

// Mirrors collectionViewWillDisplayItem, and only for activities it registered.
void ActivityCollectionViewController::collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item,
                                                                    qsizetype)
{
    auto activity = std::dynamic_pointer_cast<Activity>(item);
    if (!activity || !m_observedActivities.contains(activity.get()))
        return;
    activity->relinquishTrack();
    stopObservingActivity(*activity);
    m_observedActivities.remove(activity.get());
    m_activityController->removeStateStorageForObject(item);
}

// Draws the tile into the layer's bounds and always reports it drawn.
bool ActivityCollectionViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*,
                                                                        const platform::ObjectRef& item, qsizetype,
                                                                        QZCollectionItemLayer* layer, bool isSelected,
                                                                        QPainter& painter)
{
    withRenderer(item, layer, isSelected,
                 [&](CollectionActivityController& renderer) { renderer.drawRect(painter, layer->bounds()); });
    return true;
}

void ActivityCollectionViewController::collectionViewMouseDown(QZCollectionView*, const platform::Event& event,
                                                               QPointF location, const platform::ObjectRef& item,
                                                               qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    // Only single clicks reach the renderer; the double click is handled on release in
    // collectionViewMouseUp.
    if (event.clickCount() != 1)
        return;
    withRenderer(item, layer, isSelected, [&](CollectionActivityController& r) { r.mouseDown(event, location); });
}

void ActivityCollectionViewController::collectionViewMouseUp(QZCollectionView* view, const platform::Event& event,
                                                             QPointF location, const platform::ObjectRef& item,
                                                             qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    // The second release of a double click asks the responder chain to edit and skips the
    // renderer's mouseUp.
    if (event.clickCount() == 2) {
        // No target: the first responder up the chain that edits activities.
        if (view)
            view->tryToPerform(QStringLiteral("editCurrentActivity:"), this);
        return;
    }
    withRenderer(item, layer, isSelected, [&](CollectionActivityController& r) { r.mouseUp(event, location); });
}

void ActivityCollectionViewController::collectionViewMouseMoved(QZCollectionView*, const platform::Event& event,
                                                                QPointF location, const platform::ObjectRef& item,
                                                                qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityController& r) { r.mouseMoved(event, location); });
}

void ActivityCollectionViewController::collectionViewMouseDragged(QZCollectionView*, const platform::Event& event,
                                                                  QPointF location, const platform::ObjectRef& item,
                                                                  qsizetype, QZCollectionItemLayer* layer,
                                                                  bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityController& r) { r.mouseDragged(event, location); });
}

void ActivityCollectionViewController::collectionViewMouseMovedAway(QZCollectionView*, const platform::Event* event,
                                                                    const platform::ObjectRef& item, qsizetype,
                                                                    QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityController& r) { r.mouseExited(event); });
}

// Runs after a layout pass has assigned all section indexes; without grouping or data there are no
// figures to collect.
void ActivityCollectionViewController::collectionViewDidEndEnumeratingSection(QZCollectionView*)
{
    if (!m_sections.sections().isEmpty() && tarvikData())
        m_sections.collectSectionMetrics(*tarvikData());
}

// Called for each tile in sorted order during a layout pass; the index from the section index
// becomes the view's section identifier, and -1 becomes the view's no-section value.
qint64 ActivityCollectionViewController::collectionViewNeedsSectionIndexForItem(QZCollectionView*,
                                                                               const platform::ObjectRef& item,
                                                                               qsizetype)
{
    const qsizetype index = m_sections.makeSectionIndexEntryForActivity(std::dynamic_pointer_cast<Activity>(item));
    return index < 0 ? kQZCollectionViewNoSectionIdentifier : qint64(index);
}

double ActivityCollectionViewController::collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype)
{
    return m_activityController->sectionHeight();
}

bool ActivityCollectionViewController::collectionViewNeedsDisplayOfSectionWithIndex(
    QZCollectionView* view, qsizetype section, const platform::ObjectRef&, qsizetype, QZCollectionSectionLayer* layer,
    QPainter& painter)
{
    // An index outside the recorded sections draws nothing but still reports the section handled.
    if (section < 0 || section >= m_sections.sections().size())
        return true;
    const ActivityCollectionSection& info = m_sections.sections().at(section);
    // drawSection takes a std::vector, so the colour counts are copied out of the QList.
    const std::vector<std::pair<platform::Color, double>> colors(info.colorInfo().begin(), info.colorInfo().end());
    // The header is drawn differently when the grid has keyboard focus.
    const bool firstResponder = view && view->window() && view->window()->firstResponder() == view;
    m_activityController->drawSection(painter, m_sections.sectionTitleForSection(section), info.statusText(), colors,
                                      info.colorInfoSum(), layer->bounds(), firstResponder);
    return true;
}

void ActivityCollectionViewController::collectionItemControllerDidPressButton(CollectionItemController*, int button)
{
    // A button with no mapped action does nothing.
    const QString action = actionForButton(button);
    if (!action.isEmpty() && m_collectionView)
        m_collectionView->tryToPerform(action, this);
}

// Moves the preference observers from the old object to the new; the same pointer returns at once,
// and null only detaches, as stopFollowingData needs.
void ActivityCollectionViewController::setPreferences(TarvikDocumentPreferences* preferences)
{
    if (preferences == m_preferences)
        return;
    if (m_preferences) {
        for (const auto& [key, context] : preferenceObservations())
            m_preferences->removeObserver(this, key, context);
    }
    m_preferences = preferences;
    if (!m_preferences)
        return;
    for (const auto& [key, context] : preferenceObservations())
        m_preferences->addObserver(this, key, platform::ObservingOptionNew, context);
    // The observers report only later changes, so the stored sort order and display mode are
    // applied here at once.
    updateCurrentSortDescriptor();
    setDisplayMode(m_preferences->activityCollectionDisplayMode());
}

// Both the descriptors and the array controller's sorting are refreshed on every call.
void ActivityCollectionViewController::updateCurrentSortDescriptor()
{
    if (!m_preferences || !m_collectionView)
        return;
    // An unknown stored key (a damaged or newer document) shows the grid without sections.
    const std::optional<QString> groupKey =
        ActivityCollectionGrouping::validGroupByKey(m_preferences->activityCollectionGroupByKey());
    m_sortDescriptors = ActivityCollectionGrouping::buildSortDescriptors(
        groupKey, m_preferences->activityCollectionGroupByAscending(), m_preferences->activityCollectionSortKey(),
        m_preferences->activityCollectionSortAscending());
    m_arrayController->setSortDescriptors(m_sortDescriptors);
    // Sections are rebuilt only when the effective key changed or the view's section support
    // disagrees with it; for example, going from no grouping to "dateGroup" makes a new index,
    // turns on sections, and the empty content change makes the view lay out again.
    if (m_sections.groupByKey() != groupKey || m_collectionView->supportsSections() != groupKey.has_value()) {
        setGroupByKey(groupKey);
        m_collectionView->beginChangingContent();
        m_collectionView->finishedChangingContent();
    }
}

// The next layout animates and keeps the selection visible; with preferences the mode is written
// there, and the display mode observer then applies it.
void ActivityCollectionViewController::storeDisplayMode(int mode)
{
    if (!m_collectionView)
        return;
    m_collectionView->oneTimeShowLayerAnimation(true);
    m_collectionView->oneTimeNeedsEnsureSelectionVisibility(true);
    if (m_preferences)
        m_preferences->setActivityCollectionDisplayMode(mode);
    else
        setDisplayMode(mode);
}

std::optional<QString> ActivityCollectionViewController::currentGroupByDescriptorKey() const
{
    // The stored key as is, without validation; no preferences give no key.
    return m_preferences ? m_preferences->activityCollectionGroupByKey() : std::nullopt;
}

void ActivityCollectionViewController::setCurrentGroupByDescriptorKey(const std::optional<QString>& key)
{
    if (m_preferences)
        m_preferences->setActivityCollectionGroupByKey(key);
}

bool ActivityCollectionViewController::currentGroupByOrderAscending() const
{
    // False without preferences.
    return m_preferences && m_preferences->activityCollectionGroupByAscending();
}

void ActivityCollectionViewController::setCurrentGroupByOrderAscending(bool ascending)
{
    if (m_preferences)
        m_preferences->setActivityCollectionGroupByAscending(ascending);
}

std::optional<QString> ActivityCollectionViewController::currentSortDescriptorKey() const
{
    return m_preferences ? std::optional<QString>(m_preferences->activityCollectionSortKey()) : std::nullopt;
}

void ActivityCollectionViewController::setCurrentSortDescriptorKey(const std::optional<QString>& key)
{
    // A missing key leaves the stored sort key unchanged.
    if (m_preferences && key)
        m_preferences->setActivityCollectionSortKey(*key);
}

bool ActivityCollectionViewController::currentSortOrderAscending() const
{
    return m_preferences && m_preferences->activityCollectionSortAscending();
}

void ActivityCollectionViewController::setCurrentSortOrderAscending(bool ascending)
{
    if (m_preferences)
        m_preferences->setActivityCollectionSortAscending(ascending);
}
