/*
 * Builds the dashboard page and keeps its parts in step with the timeline and the chosen activity
 * types. With no activities the host shows only a centred message, and no further views,
 * controllers or observers are made. Otherwise loadView creates the timeline, type tiles,
 * configuration pop-up and chart, plus two array controllers: one holding the activities and one
 * the used types. viewDidLoad then wires observers, the interval and status controllers and the
 * layout manager. Every timeline or type change runs updateActivityInfo: the data controller
 * filters first, then the interval, status and chart displays read its result, and the new
 * selection is written to the dashboard preferences.
 */
#include "src/windows/DashboardViewController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/DateAdditions.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/controls/QZValueRangesViewPreferences.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/PopUpButton.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/CollectionActivityTypeController.h"
#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardHostView.h"
#include "src/windows/DashboardIntervalViewController.h"
#include "src/windows/DashboardStatusViewController.h"
#include "src/windows/DashboardViewLayoutManager.h"

#include <QSet>

using namespace platform;

namespace {

// Binding and key-path names shared by bind/addObserver and their unbind/removeObserver calls in
// the destructor, so both sides always use the same string.
const QString kDashboardArrangedObjects = QStringLiteral("arrangedObjects");
const QString kDashboardSelectedObjects = QStringLiteral("selectedObjects");
const QString kDashboardContentBinding = QStringLiteral("content");
const QString kDashboardSelectionIndexesBinding = QStringLiteral("selectionIndexes");

// Yields null for null data or missing document preferences; every later use of m_preferences
// checks for null.
std::shared_ptr<TarvikDocumentDashboardPreferences> dashboardPreferencesOf(const std::shared_ptr<TarvikData>& data)
{
    TarvikDocumentPreferences* preferences = data ? data->preferences() : nullptr;
    return preferences ? preferences->dashboardPreferences() : nullptr;
}

// Objects that are not activity types give an empty id.
QString dashboardTypeIdOf(const ObjectRef& object)
{
    const auto* type = dynamic_cast<const TarvikActivityType*>(object.get());
    return type ? type->uniqueId() : QString();
}

} // namespace

// m_preferences is computed from m_data in the initializer list, so m_data must be declared before
// m_preferences in the class.
DashboardViewController::DashboardViewController(std::shared_ptr<TarvikData> data,
                                                 DashboardViewControllerDelegate* delegate)
    : m_data(std::move(data)),
      m_delegate(delegate),
      m_preferences(dashboardPreferencesOf(m_data)),
      m_calendar(currentCalendarWithCustomFirstWeekDay())
{
    m_dataController = std::make_shared<DashboardDataController>(m_data);
    // Chart and pop-up share one variable configuration; with no preferences both get null.
    const auto variableConfiguration = m_preferences ? m_preferences->variableConfiguration() : nullptr;
    // History mode with fixed, unzoomable series, axis units shown and empty history series
    // skipped, so the chart only displays what updateChart hands it.
    m_chartController = std::make_shared<ChartViewManagementController>(m_preferences, variableConfiguration, nullptr,
                                                                        nullptr, nullptr,
                                                                        ChartViewManagementController::ModeHistory);
    m_chartController->setActivityTypes(m_data ? m_data->activityTypeStore() : nullptr);
    m_chartController->setSeriesConfigurable(false);
    m_chartController->setSeriesSupportZoom(false);
    m_chartController->setShowAxisUnitLabels(true);
    m_chartController->setSkipEmptyHistorySeries(true);
    m_chartController->setNeverUseChartLayouts(true);
    m_chartController->setAthlete(m_data ? m_data->athleteRef() : nullptr);
    // The used types are read once here, and loadView copies this list into the types controller.
    if (m_data && m_data->activityTypeStore())
        m_usedActivityTypes = m_data->activityTypeStore()->usedTypesInActivities(true, false);
    // This controller is its delegate, so choosing a configuration in the pop-up comes back
    // through variableConfigurationControllerRequestsSetActiveConfigurationKey.
    m_variableConfigurationController =
        std::make_unique<TarvikDocumentVariableConfigurationController>(variableConfiguration, this);
}

DashboardViewController::~DashboardViewController()
{
    // Delegates and bindings that point back at this controller are removed before it goes; the
    // views may outlive it inside the host.
    if (QZTimelineView* timeline = m_timelineView.data())
        timeline->setTimelineDelegate(nullptr);
    if (QZCollectionView* tiles = m_collectionView.data()) {
        tiles->setDelegate(nullptr);
        tiles->unbind(kDashboardContentBinding);
        tiles->unbind(kDashboardSelectionIndexesBinding);
    }
    // Set only once both observers are registered in viewDidLoad/setupTypeTiles; on the
    // empty-message page neither exists and both array controllers are null.
    if (m_observing) {
        m_activitiesController->removeObserver(this, kDashboardArrangedObjects, kDashboardViewControllerActivitiesChangeContext);
        m_activityTypesController->removeObserver(this, kDashboardSelectedObjects,
                                                  kDashboardViewControllerSelectedActivityTypesChangeContext);
    }
    // The content binding is made in loadView, so it can exist even if viewDidLoad never ran.
    if (m_activitiesController)
        m_activitiesController->unbind(BindingName::ContentArray);
    // The layout manager stops listening to the host before the host goes with the view.
    m_layoutManager.reset();
}

// Nine keys in tile order, filled column by column, used by the status controller while no keys
// are stored.
QStringList DashboardViewController::defaultStatusKeys()
{
    return {kTarvikDataStatusNumberOfActivitiesKey, kTarvikDataStatusTotalAscentKey,
            kTarvikDataStatusTotalCaloriesKey,      kTarvikDataStatusTotalDurationKey,
            kTarvikDataStatusAverageDurationKey,    kTarvikDataStatusMaxDurationKey,
            kTarvikDataStatusTotalDistanceKey,      kTarvikDataStatusAverageDistanceKey,
            kTarvikDataStatusMaxDistanceKey};
}

DashboardHostView* DashboardViewController::hostView() const
{
    // Checks isViewLoaded first, so callers get null instead of view() being asked on an unloaded
    // controller.
    return isViewLoaded() ? static_cast<DashboardHostView*>(const_cast<DashboardViewController*>(this)->view()) : nullptr;
}

bool DashboardViewController::hasActivities() const
{
    // Null data counts as having no activities, which selects the empty-message page.
    return m_data && !m_data->activities().isEmpty();
}

PredicateRef DashboardViewController::predicateWithDateNotNil()
{
    // Matches objects whose "date" key path is not equal to a null QVariant.
    return std::make_shared<ComparisonPredicate>(Expression::keyPath(QStringLiteral("date")),
                                                 Expression::constantValue(QVariant()),
                                                 ComparisonPredicateModifier::Direct, PredicateOperatorType::NotEqualTo);
}

// ---- loading -------------------------------------------------------------------------------

void DashboardViewController::loadView()
{
    // The frame is only a starting size; the host takes its real frame from whatever contains it.
    auto* host = new DashboardHostView(this, m_delegate.get(), QRectF(0, 0, 1000, 700));
    setView(host);
    // Must agree with the check in viewDidLoad, which skips all wiring when this branch was taken.
    if (!hasActivities()) {
        loadEmptyMessage(*host);
        return;
    }
    auto* chart = new QZChartView(QRectF());
    auto* timeline = new QZTimelineView(QRectF());
    auto* tiles = new QZCollectionView(QRectF());
    // Only the pop-up gets a size here; the layout manager sets every frame in viewDidLoad.
    auto* popup = new PopUpButton(QRectF(QPointF(), DashboardViewLayoutManager::kPopupSize));
    host->addSubview(timeline);
    host->addSubview(tiles);
    host->addSubview(popup);
    host->addSubview(chart);
    // The host owns the subviews; these members only watch them and become null if a view is
    // destroyed.
    m_chartView = chart;
    m_timelineView = timeline;
    m_collectionView = tiles;
    m_configurationsPopup = popup;

    m_activitiesController = std::make_shared<ArrayController>();
    // An empty selection is allowed; the types grid enforces its own rule through
    // setRequiresSelection.
    m_activitiesController->setAvoidsEmptySelection(false);
    // Unsorted: the timeline's background only counts activities per week, in one colour,
    // and sorting thousands of them by key would cost every opening.
    m_activitiesController->bind(BindingName::ContentArray, m_data, QStringLiteral("activities"));
    // The used types are fixed for the page's life: a type first used later is offered the
    // next time the dashboard opens.
    m_activityTypesController = std::make_shared<ArrayController>();
    // As with activities, an empty selection is allowed at the controller level.
    m_activityTypesController->setAvoidsEmptySelection(false);
    if (m_usedActivityTypes)
        m_activityTypesController->setContent({m_usedActivityTypes->begin(), m_usedActivityTypes->end()});
}

void DashboardViewController::loadEmptyMessage(DashboardHostView& host)
{
    // Fills the host and grows in both directions, with the text centred horizontally and
    // vertically.
    auto* message = new QZStatusTextView(host.bounds());
    message->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    message->setFont(Font::systemFont(20));
    message->setTextColor(QZColors::gray40());
    message->setTextAlignment(QZStatusTextView::AlignCenter);
    message->setCenterTextVertically(true);
    message->setTextKern(1.1);
    message->setText(localized(QStringLiteral("APP:STATUS:no activities")));
    host.addSubview(message);
    // Kept so the message view can be reached later; it is the only subview on this page.
    m_emptyStatusView = message;
}

void DashboardViewController::viewDidLoad()
{
    // Nothing was created in loadView on the empty page, so every step below would dereference
    // null.
    if (!hasActivities())
        return;
    DashboardHostView* host = hostView();
    // Set before any filtering so that prepareFilteredData sees the selected types.
    m_dataController->setActivityTypesArrayController(m_activityTypesController);
    // Any change to the activity list reaches observeValueForKeyPath with this context.
    m_activitiesController->addObserver(this, kDashboardArrangedObjects, ObservingOptionNew,
                                        kDashboardViewControllerActivitiesChangeContext);

    // Selection and its observer are in place before setupTimeline and updateActivityInfo run.
    setupTypeTiles();
    // Draws the per-week activity background through
    // timelineViewControllerWantsBackgroundDrawnInRect.
    m_timelineBackgroundDrawer = std::make_unique<QZTimelineObjectsBackgroundDrawer>(m_timelineView->timelineController());
    setupChartView();

    // Interval and status controllers share the data controller, so a single prepareFilteredData
    // call feeds both.
    m_intervalController = std::make_shared<DashboardIntervalViewController>(host, m_dataController);
    m_statusController = std::make_shared<DashboardStatusViewController>(host, m_dataController, m_preferences,
                                                                         kStatusColumns, defaultStatusKeys());
    // The layout manager receives every view and controller before the first updateLayout call at
    // the end.
    m_layoutManager = std::make_unique<DashboardViewLayoutManager>(host);
    m_layoutManager->setCollectionV(m_collectionView);
    m_layoutManager->setTimelineView(m_timelineView);
    m_layoutManager->setChartView(m_chartView);
    m_layoutManager->setStatusController(m_statusController);
    m_layoutManager->setIntervalController(m_intervalController);
    m_layoutManager->setConfigurationsPopup(m_configurationsPopup);
    // The two sub-controllers add their views to the host.
    m_intervalController->install();
    m_statusController->install();

    // The pop-up is wrapped from the watched pointer; editing is turned off before the menu is
    // built.
    m_variableConfigurationController->setPopupButton(
        std::make_shared<PopUpButtonConfigurationPopup>(m_configurationsPopup.data()));
    m_variableConfigurationController->setCanEditConfigurations(false);
    m_variableConfigurationController->setupConfigurationsMenu();

    // Draws the chart from the data controller's state before any timeline selection exists;
    // updateActivityInfo redraws it after filtering.
    updateChart();
    setupTimeline();
    updateActivityInfo();
    // Runs last, once every part has been created and filled.
    m_layoutManager->updateLayout();
}

void DashboardViewController::setupTypeTiles()
{
    QZCollectionView& tiles = *m_collectionView;
    // One tile controller serves all type tiles; withTileController points it at one item at a
    // time.
    m_activityTypeController = std::make_unique<CollectionActivityTypeController>(&tiles, false, 0);
    m_activityTypeController->setSmallBorder(true);
    m_activityTypeController->setOverrideColor(QZColors::superDarkPurpleColor());
    m_activityTypeController->setRoundItems(true);

    // The stored selection is in place before it is observed: opening saves nothing.
    const TarvikActivityTypes::TypeList selected = selectedActivityTypes();
    // With types Run, Ride and Swim and Ride stored as deselected, the grid opens with Run and
    // Swim selected.
    m_activityTypesController->setSelectedObjects({selected.begin(), selected.end()});
    m_activityTypesController->addObserver(this, kDashboardSelectedObjects, ObservingOptionNew,
                                           kDashboardViewControllerSelectedActivityTypesChangeContext);
    // Lets the destructor remove both observers.
    m_observing = true;

    tiles.setIgnoreWindowContentLayoutRect(true);
    tiles.setDelegate(this);
    tiles.setItemSize(kTypeItemSize);
    tiles.setItemSpacing(kTypeItemSpacing);
    tiles.setContentSpacing(QZEdgeInsetsMake(0, 8, 0, 8));
    tiles.setDrawsBackground(false);
    // Together with selection toggle mode, a click adds or removes a type, and the last selected
    // type cannot be removed.
    tiles.setRequiresSelection(true);
    tiles.setSupportsMultiSelection(true);
    tiles.setSelectionToggleMode(true);
    tiles.setShowsFadeLayers(false);
    tiles.setFadesScrollBar(true);
    tiles.controller()->setCentersItemsVerticallyIfPossible(true);
    // Selection indexes are bound in both directions, so clicking a tile changes the types
    // controller and fires the selected-types observer.
    tiles.bind(kDashboardContentBinding, m_activityTypesController, kDashboardArrangedObjects);
    tiles.bind(kDashboardSelectionIndexesBinding, m_activityTypesController, kDashboardSelectionIndexesBinding);
}

void DashboardViewController::setupChartView()
{
    // Transparent, fixed-layout chart with no selection; its main area is then handed to the chart
    // controller.
    QZChartPreferences& preferences = *m_chartView->preferences();
    preferences.setTransparentBackground(true);
    preferences.setAutoLayoutCreatesAreasForSeries(true);
    preferences.setAllowsLayoutChanges(false);
    preferences.setAreaDividerWidth(0);
    preferences.setAllowsSelection(false);
    preferences.setChartContentTopSpacing(18);
    preferences.setGlassScopebar(false);
    m_chartController->setChartMainArea(m_chartView->mainArea());
    m_chartController->setAthlete(m_data->athleteRef());
}

void DashboardViewController::viewDidAppear()
{
    // Does nothing before the view is loaded.
    if (DashboardHostView* host = hostView())
        host->makeFirstResponderOfWindow();
}

// ---- type selection ------------------------------------------------------------------------

TarvikActivityTypes::TypeList DashboardViewController::selectedActivityTypes() const
{
    TarvikActivityTypes::TypeList arranged;
    // Without a types controller the result is empty.
    if (m_activityTypesController)
        for (const ObjectRef& object : m_activityTypesController->arrangedObjects())
            if (auto type = std::dynamic_pointer_cast<TarvikActivityType>(object))
                arranged << type;
    const QSet<QString> deselected =
        m_preferences && m_preferences->deselectedActivityTypeIds() ? *m_preferences->deselectedActivityTypeIds() : QSet<QString>();
    TarvikActivityTypes::TypeList selected;
    for (const auto& type : arranged)
        if (!deselected.contains(type->uniqueId()))
            selected << type;
    // Stored ids that cover every type would leave a grid that requires a selection empty.
    return selected.isEmpty() ? arranged : selected;
}

void DashboardViewController::saveActivityTypeSelection()
{
    if (!m_preferences || !m_activityTypesController)
        return;
    const QList<ObjectRef> selected = m_activityTypesController->selectedObjects();
    QSet<QString> deselected;
    for (const ObjectRef& object : m_activityTypesController->arrangedObjects())
        if (!selected.contains(object))
            deselected.insert(dashboardTypeIdOf(object));
    // Only the deselected ones are kept, so that a type used for the first time comes up selected.
    m_preferences->setDeselectedActivityTypeIds(deselected.isEmpty() ? std::nullopt
                                                                     : std::optional<QSet<QString>>(deselected));
}

// ---- timeline and recomputing --------------------------------------------------------------

void DashboardViewController::setupTimeline()
{
    QZTimelineView* timeline = m_timelineView.data();
    // Null on the empty page or once the view has gone.
    if (!timeline)
        return;
    QZValueRangesViewPreferences& preferences = timeline->preferences();
    preferences.setTransparentBackground(true);
    preferences.setDrawBorderedRanges(false);
    preferences.setAuxiliaryMarkerColor(QZColors::gray90());
    preferences.setAuxiliaryMarkerTextAttributes(QZTextAttributesManager::attributesByReplacingColorInAttributes(
        preferences.markerBubbleBackgroundTextAttributes(), QZColors::gray20()));
    // Selection changes come back through the timelineViewController delegate methods below.
    timeline->setTimelineDelegate(this);

    std::optional<Date> oldest;
    std::optional<Date> newest;
    // The dates are read directly: a predicate would read each of thousands by key.
    for (const auto& activity : m_data->activities()) {
        // Activities without a date play no part in the range.
        if (!activity || !activity->date())
            continue;
        const Date date = *activity->date();
        oldest = oldest ? std::min(*oldest, date) : date;
        newest = newest ? std::max(*newest, date) : date;
    }
    // With no dated activity the timeline gets no range and keeps no selection, so
    // updateActivityInfo stops at its start check.
    if (!oldest)
        return;
    // Whole days: an oldest activity at 14:30 on one day begins the range at that day's midnight,
    // and the newest ends it at the next midnight, so the newest day is fully inside.
    const Date rangeStart = startOfDay(*oldest, m_calendar);
    const Date rangeEnd = startOfNextDay(*newest, m_calendar);
    // A stored end of none stands for the end of the range, so that the shown period
    // reaches activities imported later.
    const OptionalDate start = m_preferences && m_preferences->startDate() ? m_preferences->startDate() : rangeStart;
    const OptionalDate end = m_preferences && m_preferences->endDate() ? m_preferences->endDate() : rangeEnd;
    // Comparison dates are passed as stored, possibly none.
    const OptionalDate compareStart = m_preferences ? m_preferences->comparisonStartDate() : std::nullopt;
    const OptionalDate compareEnd = m_preferences ? m_preferences->comparisonEndDate() : std::nullopt;
    timeline->setRangeBegin(rangeStart, rangeEnd, start, end, compareStart, compareEnd, false);
}

void DashboardViewController::updateActivityInfo()
{
    QZTimelineView* timeline = m_timelineView.data();
    if (!timeline)
        return;
    const OptionalDate start = timeline->selectionStartDate();
    // Without a selection start nothing is filtered and no display changes.
    if (!start)
        return;
    // B exists whenever A does: the timeline runs in its comparison mode.
    m_dataController->prepareFilteredData(*start, timeline->selectionEndDate(),
                                          timeline->selectionBStartDate().value_or(*start), timeline->selectionBEndDate());
    // Displays refresh only after prepareFilteredData, because they read its filtered result.
    if (m_intervalController)
        m_intervalController->updateDisplay();
    if (m_statusController)
        m_statusController->updateDisplay();
    updateChart();
}

void DashboardViewController::updateChart()
{
    // Both history and activities come from the data controller: filtered ones for the selected
    // period and unfiltered ones as well.
    m_chartController->setAthleteHistory(m_dataController->filteredAthleteLog());
    m_chartController->setupChartForActivities(m_dataController->filteredActivities(),
                                               m_dataController->unfilteredActivities());
}

void DashboardViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    // On the empty page this observer never exists, but m_timelineView is still checked.
    if (context == kDashboardViewControllerActivitiesChangeContext) {
        if (m_timelineView)
            m_timelineView->setBackgroundNeedsUpdate();
        // Called directly as well, so the chart follows a changed list even when
        // updateActivityInfo returns early for lack of a selection start.
        updateChart();
        updateActivityInfo();
    } else if (context == kDashboardViewControllerSelectedActivityTypesChangeContext) {
        // Filters first and saves afterwards; only the saving writes to the preferences.
        updateActivityInfo();
        saveActivityTypeSelection();
    }
}

// ---- timeline delegate ---------------------------------------------------------------------

void DashboardViewController::timelineViewControllerSelectionDidChange(QZTimelineViewController& controller, Date start,
                                                                       Date)
{
    // The effective end is none while the selection reaches the end of the range.
    if (m_preferences) {
        // The start is stored as given; the end parameter is ignored in favour of the effective
        // end.
        m_preferences->setStartDate(start);
        m_preferences->setEndDate(controller.effectiveSelectionEndDate());
    }
    updateActivityInfo();
}

void DashboardViewController::timelineViewControllerSelectionBDidChange(QZTimelineViewController&, Date start, Date end)
{
    if (m_preferences) {
        // Comparison dates are stored exactly as the timeline reports them.
        m_preferences->setComparisonStartDate(start);
        m_preferences->setComparisonEndDate(end);
    }
    updateActivityInfo();
}

void DashboardViewController::timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController&,
                                                                              QPainter& painter, const QRectF& rect)
{
    // Both are null on the empty page or before viewDidLoad.
    if (!m_timelineBackgroundDrawer || !m_activitiesController)
        return;
    // Uses the unsorted arranged list; order does not matter for the per-week count.
    const QList<ObjectRef>& activities = m_activitiesController->arrangedObjects();
    QZTimelineObjectsBackgroundDrawer::Objects objects;
    // Raw pointers taken from the shared list, valid only during this call.
    objects.reserve(size_t(activities.size()));
    for (const ObjectRef& activity : activities)
        objects.push_back(activity.get());
    // Prepare, draw, finalize: the drawer expects this order within one call.
    m_timelineBackgroundDrawer->prepareDrawingInRect(rect);
    m_timelineBackgroundDrawer->drawObjects(painter, objects, rect, QZColors::gray40());
    m_timelineBackgroundDrawer->finalizeDrawing();
}

// ---- configuration pop-up ------------------------------------------------------------------

void DashboardViewController::variableConfigurationControllerRequestsSetActiveConfigurationKey(
    TarvikDocumentVariableConfigurationController&, const std::optional<QString>& key)
{
    // A key of none is passed through unchanged; without preferences only the chart is redrawn.
    if (m_preferences && m_preferences->variableConfiguration())
        m_preferences->variableConfiguration()->setActiveConfigurationKey(key);
    updateChart();
}

// ---- type tiles ----------------------------------------------------------------------------

template <typename Work>
void DashboardViewController::withTileController(const ObjectRef& item, QZCollectionItemLayer* layer, bool selected,
                                                 Work&& work)
{
    // Absent before setupTypeTiles, in which case tile events and drawing are dropped.
    CollectionActivityTypeController* tile = m_activityTypeController.get();
    if (!tile)
        return;
    tile->setLayer(layer);
    // Becomes null when the item is not an activity type.
    tile->setActivityType(std::dynamic_pointer_cast<TarvikActivityType>(item));
    tile->setSelected(selected);
    // Uses the storage made in collectionViewWillDisplayItem for this item.
    tile->activateStateStorageForObject(item);
    work(*tile);
    // Layer, type and storage are cleared after the work, so the shared controller holds nothing
    // between calls.
    tile->setActivityType(nullptr);
    tile->setLayer(nullptr);
    tile->deactivateStateStorage();
}

void DashboardViewController::collectionViewWillDisplayItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                            QZCollectionItemLayer*)
{
    // Creates the per-item state that withTileController later activates.
    if (m_activityTypeController)
        m_activityTypeController->prepareStateStorageForObject(item);
}

void DashboardViewController::collectionViewWillRemoveItem(QZCollectionView*, const ObjectRef& item, qsizetype)
{
    // Drops that item's state when its tile leaves the grid.
    if (m_activityTypeController)
        m_activityTypeController->removeStateStorageForObject(item);
}

bool DashboardViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                               QZCollectionItemLayer* layer, bool isSelected,
                                                               QPainter& painter)
{
    withTileController(item, layer, isSelected,
                       [&](CollectionActivityTypeController& tile) { tile.drawRect(painter, layer->bounds()); });
    // Always reports the item as drawn, even when no tile controller exists.
    return true;
}

void DashboardViewController::collectionViewMouseDown(QZCollectionView*, const Event& event, QPointF location,
                                                      const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                      bool isSelected)
{
    withTileController(item, layer, isSelected, [&](CollectionActivityTypeController& t) { t.mouseDown(event, location); });
}

void DashboardViewController::collectionViewMouseUp(QZCollectionView*, const Event& event, QPointF location,
                                                    const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                    bool isSelected)
{
    withTileController(item, layer, isSelected, [&](CollectionActivityTypeController& t) { t.mouseUp(event, location); });
}

void DashboardViewController::collectionViewMouseMoved(QZCollectionView*, const Event& event, QPointF location,
                                                       const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                       bool isSelected)
{
    withTileController(item, layer, isSelected, [&](CollectionActivityTypeController& t) { t.mouseMoved(event, location); });
}

void DashboardViewController::collectionViewMouseDragged(QZCollectionView*, const Event& event, QPointF location,
                                                         const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                         bool isSelected)
{
    withTileController(item, layer, isSelected,
                       [&](CollectionActivityTypeController& t) { t.mouseDragged(event, location); });
}

void DashboardViewController::collectionViewMouseMovedAway(QZCollectionView*, const Event* event, const ObjectRef& item,
                                                           qsizetype, QZCollectionItemLayer* layer, bool isSelected)
{
    // The event may be null here, and it is passed on unchanged.
    withTileController(item, layer, isSelected, [&](CollectionActivityTypeController& t) { t.mouseExited(event); });
}
