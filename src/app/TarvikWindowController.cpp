/*
 * Drives a document's main window: it builds the multi-split layout of status line, group sidebar,
 * chart, map track and activity displays, and connects their view controllers. The constructor
 * starts observing preferences and the athlete. loadWindow creates the window, split view and
 * array controller, and awakeFromNib relies on them to build the areas, bind the array controller
 * to the activities and restore launch state. Document-preference changes arrive in
 * observeValueForKeyPath and switch the shown activity display, the window features or the status
 * line. Switching displays is either immediate or an animated order-in that finishes in
 * multiSplitViewDidOrderInView and then catches up. The destructor cancels pending calls and
 * detaches every delegate it set.
 */
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikSearchFilterPredicateProducer.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TarvikActivitySelectionCoordinator.h"
#include "src/charts/TarvikChartPopoverFactory.h"
#include "src/charts/TrackViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityGroupsMainWindow.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/views/ActivityOutlineViewController.h"
#include "src/views/SegmentOutlineViewController.h"
#include "src/views/TrackEditorViewController.h"
#include "src/windows/DashboardBaseController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/map/QZMapController.h"
#include "platform/archive/CodedValue.h"
#include "platform/archive/CodedValueVariant.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/SegmentedControl.h"


using platform::ObjectRef;
using platform::PredicateRef;

// Area names, used both when building the layout and when an area is looked up again, as
// updateDisplayMode does with kCollectionArea.
const QString TarvikWindowController::kOuterContainerArea = QStringLiteral("outerContainer");
const QString TarvikWindowController::kStatusArea = QStringLiteral("status");
const QString TarvikWindowController::kContainerArea = QStringLiteral("container");
const QString TarvikWindowController::kSidebarArea = QStringLiteral("sidebar");
const QString TarvikWindowController::kContentArea = QStringLiteral("content");
const QString TarvikWindowController::kChartArea = QStringLiteral("chart");
const QString TarvikWindowController::kTopArea = QStringLiteral("top");
const QString TarvikWindowController::kTrackArea = QStringLiteral("track");
const QString TarvikWindowController::kCollectionArea = QStringLiteral("collection");

namespace {

// Set as the change action of the selectable displays and registered in the action table, so a
// display's selection change reaches activitySelectionChanged.
const QString kActivitySelectionChanged = QStringLiteral("activitySelectionChanged:");
constexpr unsigned kObserveNew = platform::ObservingOptionNew;

// The preference keys the window follows, with their contexts.
struct ObservedPreference {
    const char* key;
    const char* context;
};
const ObservedPreference kObservedPreferences[] = {
    {"dashboardVisible", kTarvikWindowControllerDocumentPreferencesDashboardVisibleChangeContext},
    {"displayMode", kTarvikWindowControllerDocumentPreferencesDisplayModeChangeContext},
    {"editingTrackData", kTarvikWindowControllerDocumentPreferencesEditingTrackDataChangeContext},
    {"showSidebar", kTarvikWindowControllerDocumentPreferencesShowSidebarChangeContext},
    {"showActivities", kTarvikWindowControllerDocumentPreferencesShowActivitiesChangeContext},
    {"showTrack", kTarvikWindowControllerDocumentPreferencesShowTrackChangeContext},
    {"showChart", kTarvikWindowControllerDocumentPreferencesShowChartChangeContext},
    {"statusMessageVerbosity", kTarvikWindowControllerDocumentPreferencesStatusMessageVerbosityChangeContext},
};

} // namespace

// Built once, on the first call, with the base window controller's table as parent. The
// add*Actions helpers register further groups of actions on the same builder before it is built.
const platform::ActionTable& TarvikWindowController::staticActionTable()
{
    static const platform::ActionTable table = [] {
        platform::ActionTableBuilder<TarvikWindowController> builder(&TarvikBaseWindowController::staticActionTable());
        builder.action(ActivityGroupsMainWindow::kActivityGroupSelectionChanged,
                       &TarvikWindowController::activityGroupSelectionChanged)
            .action(kActivitySelectionChanged, &TarvikWindowController::activitySelectionChanged)
            .action(QStringLiteral("searchFieldTextChanged:"), &TarvikWindowController::searchFieldTextChanged)
            .action(QStringLiteral("clearSearchFilters:"), &TarvikWindowController::clearSearchFilters)
            .action(QStringLiteral("searchFieldSearchButtonClicked:"),
                    &TarvikWindowController::searchFieldSearchButtonClicked)
            .action(QStringLiteral("displayModeSegmentClicked:"), &TarvikWindowController::displayModeSegmentClicked);
        addSyncManagerActions(builder);
        addActivityEditingActions(builder);
        addWindowFeatureActions(builder);
        addTrackEditorActions(builder);
        addDashboardActions(builder);
        addPopoverActions(builder);
        addSegmentActions(builder);
        addNewActivityActions(builder);
        addCustomGroupActions(builder);
        addCommandActions(builder);
        addSharingActions(builder);
        return builder.build();
    }();
    return table;
}

// ---- creation ---------------------------------------------------------------------------------

TarvikWindowController::TarvikWindowController(DataRef data, PreferencesRef preferences)
    : m_tarvikData(std::move(data)), m_documentPreferences(std::move(preferences)),
      m_appPreferences(&AppPreferences::sharedPreferences())
{
    // Falls back to the data's own preferences when none are passed; with neither data nor
    // preferences, the observer registration below skips itself.
    if (!m_documentPreferences && m_tarvikData)
        m_documentPreferences = m_tarvikData->preferencesRef();
    // The observers come first; the search producer and athlete observations need no window and
    // are ready before loadWindow.
    addPreferencesObservers();
    m_searchPredicateProducer = std::make_shared<TarvikSearchFilterPredicateProducer>();
    observeAthlete();
}

TarvikWindowController::~TarvikWindowController()
{
    // Pending delayed calls are cancelled first, so none can run against a controller being
    // destroyed.
    m_patchResponderChainsCall.cancel();
    m_delayedDashboardReveal.cancel();
    // Only popovers that still point at this controller are cleared; one whose delegate changed is
    // left alone.
    for (const platform::WeakPtr<QZShapeWindowController>& popover : std::as_const(m_popoversDelegatingHere))
        if (QZShapeWindowController* alive = popover.get(); alive && alive->delegate() == this)
            alive->setDelegate(nullptr);
    // These sheets report their closing through plain pointers.
    if (m_activityTypesEditor)
        m_activityTypesEditor->setEditorDelegate(nullptr);
    if (m_zonesEditor)
        m_zonesEditor->setEditorDelegate(nullptr);
    teardownSyncManager();
    clearWindowToolbar();
    m_athleteObservations.clear();
    // Removed only when awakeFromNib added them, because it sets the flag only after a successful
    // addObserver.
    if (m_arrangedObjectsObserved && m_activityController) {
        m_activityController->removeObserver(this, QStringLiteral("arrangedObjects"),
                                             kTarvikWindowControllerArrangedObjectsChangeContext);
        m_activityController->unbind(platform::BindingName::ContentArray);
    }
    removePreferencesObservers();
    if (m_multiSplitView)
        m_multiSplitView->setDelegate(nullptr);
    // The window's general delegate is cleared only if it is still this controller; the
    // master-window delegate is always cleared.
    if (TarvikDocumentMasterWindow* window = masterWindow()) {
        window->setMasterWindowDelegate(nullptr);
        if (window->delegate() == this)
            window->setDelegate(nullptr);
    }
    unlinkTrackEditorFromMap();
    for (ActivityCollectionBaseViewController* display : activityDisplays())
        if (display)
            display->setDelegate(nullptr);
}

// A document without data gets no window controller at all.
std::shared_ptr<platform::WindowController> TarvikWindowController::makeForDocument(TarvikDocument& document)
{
    if (!document.tarvikData())
        return nullptr;
    return std::make_shared<TarvikWindowController>(document.tarvikData(), document.documentPreferences());
}

TarvikDocument* TarvikWindowController::tarvikDocument() const
{
    // Null when the controller has no document or the document is of another type.
    return dynamic_cast<TarvikDocument*>(document());
}

TarvikDocumentMasterWindow* TarvikWindowController::masterWindow() const
{
    // Null until the window is loaded, and for a window of any other type.
    return dynamic_cast<TarvikDocumentMasterWindow*>(windowIfLoaded());
}

void TarvikWindowController::loadWindow()
{
    // A fresh window opens at 120, 120 with a size of 1200 by 760.
    auto window = std::make_unique<TarvikDocumentMasterWindow>(QRectF(120, 120, 1200, 760));
    // The split view fills a plain content view, above which the welcome panel of an empty
    // document floats.
    auto* content = new platform::View(QRectF(QPointF(), window->contentRect().size()));
    auto* split = new QZMultiSplitView(content->bounds());
    // The split view resizes with the content view in both directions, so it always fills the
    // window.
    split->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    content->addSubview(split);
    window->setContentView(content);
    window->setDelegate(this);
    window->awakeFromNib();
    // Kept so that awakeFromNib and the split-layout code can add areas to the split view and set
    // its delegate.
    m_multiSplitView = split;
    m_activityController = std::make_shared<platform::ArrayController>();
    setWindow(std::move(window));
}

bool TarvikWindowController::chartVisibleAtLaunch(bool showChart, bool hideChartAutomatically,
                                                  bool selectMostRecentActivityAfterLaunch)
{
    // The chart shows only if the preference asks for it, and then only if automatic hiding is off
    // or the most recent activity will be selected. For example, show true, hide true, select
    // false gives false, while select true gives true.
    return showChart && (!hideChartAutomatically || selectMostRecentActivityAfterLaunch);
}

void TarvikWindowController::awakeFromNib()
{
    if (TarvikDocumentMasterWindow* window = masterWindow())
        window->setMasterWindowDelegate(this);
    // A window with no data or no activities starts collapsed; m_startedCollapsed remembers this
    // for later steps.
    const bool collapsed = !m_tarvikData || m_tarvikData->activities().isEmpty();
    m_startedCollapsed = collapsed;
    // Reads the document preferences without a null check, so by this point the document must have
    // provided them.
    const bool chartVisible = chartVisibleAtLaunch(m_documentPreferences->showChart(),
                                                   m_appPreferences->hideChartAutomatically(),
                                                   m_appPreferences->selectMostRecentActivityAfterLaunch());
    setupSplitView(collapsed, chartVisible);
    updateDisplayMode(false);
    // The map is centred on the stored location once the window has its layout: centred before
    // it, the first layout moves the map and the moved centre is stored in place of the user's.
    platform::WeakPtr<platform::ActionTarget> alive(this);
    platform::MainQueue::async([this, alive] {
        if (alive && m_trackViewController)
            m_trackViewController->setInitialLocation();
    });

    // Selects the last activity remembered for this document; an empty remembered id becomes
    // nullopt, so the controller picks the most recent activity on its own.
    if (m_appPreferences->selectMostRecentActivityAfterLaunch() && m_currentActivityDisplayController) {
        const std::optional<QString> documentId = m_documentPreferences->documentID();
        std::optional<QString> activityId;
        if (documentId) {
            const QString remembered = m_appPreferences->LastSelectedActivityIdForDocumentId(*documentId);
            if (!remembered.isEmpty())
                activityId = remembered;
        }
        m_currentActivityDisplayController->selectMostRecentActivityWithId(activityId);
    }

    if (m_activityController && m_tarvikData) {
        // The observer is added before binding, so the initial content set by the binding already
        // reaches observeValueForKeyPath and refreshes content and status.
        m_activityController->addObserver(this, QStringLiteral("arrangedObjects"), kObserveNew,
                                          kTarvikWindowControllerArrangedObjectsChangeContext);
        m_arrangedObjectsObserved = true;
        // Binds the content to the data's activities; the binding is set not to conditionally set
        // editable and to raise for keys that do not apply.
        m_activityController->bind(platform::BindingName::ContentArray, m_tarvikData, QStringLiteral("activities"),
                                   {{platform::BindingOption::ConditionallySetsEditable, false},
                                    {platform::BindingOption::RaisesForNotApplicableKeys, true}});
    }

    // A null predicate here makes the status line describe all activities, since no filter is set
    // up yet.
    showContent(!collapsed, true);
    updateStatusAnimated(false, nullptr);

    setupWindowToolbar();
    applyWindowFeaturesSettings();
    platform::WeakPtr<platform::ActionTarget> self(this);
    // Runs 0.1 seconds later, after the view controllers have settled; the handle is kept so the
    // destructor can cancel it.
    m_patchResponderChainsCall = platform::MainQueue::after(0.1, [this, self] {
        if (self)
            patchViewControllerResponderChains();
    });

    // Steps 9–11: the sync manager, its notifications, and its interface suppressed while the
    // window starts collapsed.
    setupSyncManager();
}

void TarvikWindowController::windowDidLoad()
{
    // The base class runs first, so the window exists before the sync manager is given it as host
    // window.
    TarvikBaseWindowController::windowDidLoad();
    setupSyncManagerHostWindow();
}

void TarvikWindowController::showWindow()
{
    TarvikBaseWindowController::showWindow();
    // A document saved with its dashboard shown opens with it, once the window is up.
    if (m_documentPreferences && m_documentPreferences->dashboardVisible()) {
        constexpr double kDashboardRevealDelay = 0.5;
        platform::WeakPtr<platform::ActionTarget> self(this);
        // Cancels any earlier reveal, so repeated showWindow calls leave a single pending reveal.
        m_delayedDashboardReveal.cancel();
        m_delayedDashboardReveal = platform::MainQueue::after(kDashboardRevealDelay, [this, self] {
            if (self)
                delayedMakeDashboardVisibleAnimated();
        });
    }
}

void TarvikWindowController::windowWillClose()
{
    TarvikBaseWindowController::windowWillClose();
    // Saves the chart's layout before the window closes.
    if (m_chartViewController)
        m_chartViewController->saveLayout();
}

// ---- split layout ---------------------------------------------------------------------------

void TarvikWindowController::setupSplitView(bool collapsed, bool chartVisible)
{
    using Area = QZMultiSplitLayoutArea;
    // Used for the launch flags below; the document preferences must exist.
    const TarvikDocumentPreferences& preferences = *m_documentPreferences;
    const auto status = Area::areaWithName(kStatusArea, 0.01, 24, 24, 0, false);
    // The last argument is derived from the preferences and the collapsed state: for the sidebar
    // it is true when the sidebar is off or the window starts collapsed.
    const auto sidebar =
        Area::areaWithName(kSidebarArea, 0.01, 188, 300, 200, true, {}, {}, !preferences.showSidebar() || collapsed);
    const auto chart = Area::areaWithName(kChartArea, 0.45, 160, 0, 280, false, {}, {}, !chartVisible || collapsed);
    // Unlike the other areas, the track's flag is false in a collapsed window even with showTrack
    // off.
    const auto track = Area::areaWithName(kTrackArea, 0.5, 450, 0, 0, false, {}, {}, !preferences.showTrack() && !collapsed);
    const auto collection =
        Area::areaWithName(kCollectionArea, 0.01, 280, 0, 290, false, {}, {}, !preferences.showActivities() || collapsed);
    collection->setAllowsPreferredSizingOverride(true);
    // Nesting: outer holds status and container; container holds sidebar and content; content
    // holds chart and top; top holds track and collection.
    const auto top = Area::areaWithName(kTopArea, 0.55, 250, 0, 0, false, {track, collection});
    const auto content = Area::areaWithName(kContentArea, 0.8, 0, 0, 0, true, {chart, top});
    const auto container = Area::areaWithName(kContainerArea, 1.0, 0, 0, 0, false, {sidebar, content});
    const auto outer = Area::areaWithName(kOuterContainerArea, 1.0, 0, 0, 0, true, {status, container});

    m_groupsViewController = std::make_shared<ActivityGroupsViewController>(
        m_tarvikData.get(), &m_documentPreferences->collapsedActivityGroups(), true, true);
    m_groupsViewController->setUsesAppearanceBackgroundColor(true);
    m_groupsViewController->setupViewInMultiSplitArea(sidebar.get(), this,
                                                      ActivityGroupsMainWindow::kActivityGroupSelectionChanged);
    m_groupsViewController->makeEditable();

    m_collectionViewController = std::make_shared<ActivityCollectionViewController>(m_tarvikData);
    m_collectionViewController->setPreferences(m_documentPreferences.get());
    m_activityOutlineViewController =
        std::make_shared<ActivityOutlineViewController>(m_tarvikData, m_documentPreferences.get(), this);
    m_calendarViewController = std::make_shared<ActivityCalendarViewController>(m_tarvikData, m_documentPreferences.get());
    m_segmentOutlineViewController =
        std::make_shared<SegmentOutlineViewController>(m_tarvikData, m_documentPreferences.get());
    m_trackEditorController = std::make_shared<TrackEditorViewController>(m_tarvikData, m_documentPreferences.get(),
                                                                          m_tarvikData->undoManager());
    // Every display's view goes into the collection area and starts hidden; updateDisplayMode
    // later orders in the wanted one.
    std::vector<platform::View*> displayViews;
    for (ActivityCollectionBaseViewController* display : activityDisplays()) {
        display->setUsesAppearanceBackgroundColor(true);
        display->setDelegate(this);
        // The editor reports no selection to the window: it shows the one activity it edits.
        if (display != m_trackEditorController.get())
            display->setChangeAction(kActivitySelectionChanged);
        displayViews.push_back(display->view());
    }
    // Must run before the views are handed to the area, because it builds the grid inside the
    // collection controller's content view.
    installTileGridView();
    collection->setViews(displayViews);
    for (platform::View* view : displayViews)
        view->setHidden(true);

    // The selection coordinator keeps selected stretches in step between chart and map.
    m_selectionCoordinator = std::make_shared<TarvikActivitySelectionCoordinator>();
    m_chartViewController = std::make_shared<ChartViewController>(
        preferences.chartPreferences(), preferences.variableConfiguration(), m_selectionCoordinator.get(), nullptr,
        ChartViewManagementController::ModeActivities, m_tarvikData->activityTypeStore(), m_tarvikData->athleteRef(),
        m_tarvikData->segments());
    m_chartViewController->setUsesAppearanceBackgroundColor(true);
    m_chartPopoverFactory = std::make_unique<TarvikChartPopoverFactory>();
    m_chartViewController->chartManager().setPopoverFactory(m_chartPopoverFactory.get());
    m_chartViewController->setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode::BehindWindow);
    m_chartViewController->setupViewInMultiSplitArea(chart.get(), nullptr, QString());
    // A new document opens the map over northern Europe, zoomed out.
    if (!m_documentPreferences->startupMapCoordinate()) {
        m_documentPreferences->setStartupMapCoordinate(QZMapCoordinate::mapCoordinateWithLatitude(58.5, 0.0, 0.0));
        m_documentPreferences->setStartupMapZoom(2.0);
    }
    // The links to the track editor come with their owners.
    m_trackViewController = std::make_shared<TrackViewController>(
        m_selectionCoordinator.get(), preferences.variableConfiguration(), m_tarvikData->athleteRef(),
        m_tarvikData->segments(), m_tarvikData->activityTypeStore(), m_documentPreferences);
    m_trackViewController->setupViewInMultiSplitArea(track.get(), nullptr, QString());
    // The map-panel delegate is set before the map controller starts, and the editor is linked
    // only once the map exists.
    becomeMapPanelDelegate();
    m_trackViewController->mapView()->controller()->startup();
    linkTrackEditorWithMap();

    m_statusViewController = std::make_shared<QZStatusViewController>(true);
    m_statusViewController->setUsesAppearanceBackgroundColor(true);
    m_statusViewController->setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode::BehindWindow);
    m_statusViewController->setupViewInMultiSplitArea(status.get(), this, QString());

    QVariantMap storedLayout;
    const QVariant stored = m_documentPreferences->splitLayoutForKey(kTarvikWindowControllerSplitLayoutKey).toVariant();
    // Only a stored map is used; any other valid value is logged and ignored, and an empty map
    // passes null so the built layout is used.
    if (stored.typeId() == QMetaType::QVariantMap)
        storedLayout = stored.toMap();
    else if (stored.isValid())
        platform::logLine(QStringLiteral("The stored main window layout is not a dictionary; using the built one."));
    m_multiSplitView->addAreas({outer}, true, storedLayout.isEmpty() ? nullptr : &storedLayout);
    m_multiSplitView->setDelegate(this);
}

QZMapView* TarvikWindowController::mapView() const
{
    // Null until setupSplitView has created the track controller.
    return m_trackViewController ? m_trackViewController->mapView() : nullptr;
}

void TarvikWindowController::installTileGridView()
{
    // The grid's scrolling view is made by its controller but placed by the window that shows it.
    QZCollectionView* grid = m_collectionViewController->collectionV();
    m_collectionViewController->view();
    platform::View* content = m_collectionViewController->contentView();
    // Returns if the grid already has a superview, so a second call adds nothing.
    if (!grid || !content || grid->superview())
        return;
    if (platform::View* holder = content->superview())
        content->setFrame(holder->bounds());
    content->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    grid->setFrame(content->bounds());
    grid->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    content->addSubview(grid);
}

void TarvikWindowController::multiSplitViewDidResizeArea(QZMultiSplitView&, QZMultiSplitLayoutArea*)
{
    // Every resize of an area saves the whole current layout into the document preferences.
    saveSplitLayout();
}

void TarvikWindowController::saveSplitLayout()
{
    if (m_multiSplitView && m_documentPreferences)
        m_documentPreferences->saveSplitLayout(platform::codedValueFromVariant(m_multiSplitView->currentLayout()),
                                               kTarvikWindowControllerSplitLayoutKey);
}

void TarvikWindowController::patchViewControllerResponderChains()
{
    if (m_groupsViewController)
        m_groupsViewController->patchResponderChain();
    if (m_chartViewController)
        m_chartViewController->patchResponderChain();
    if (m_trackViewController)
        m_trackViewController->patchResponderChain();
    if (m_currentActivityDisplayController)
        m_currentActivityDisplayController->patchResponderChain();
}

// ---- preferences ----------------------------------------------------------------------------

void TarvikWindowController::addPreferencesObservers()
{
    // Guarded by the flag, so a second call adds no duplicate observers.
    if (m_preferencesObserved || !m_documentPreferences)
        return;
    for (const ObservedPreference& observed : kObservedPreferences)
        m_documentPreferences->addObserver(this, QString::fromLatin1(observed.key), kObserveNew, observed.context);
    m_appPreferences->addObserver(this, QStringLiteral("unitOptions"), kObserveNew,
                                  kTarvikWindowControllerAppPreferencesUnitOptionsChangeContext);
    m_preferencesObserved = true;
}

void TarvikWindowController::removePreferencesObservers()
{
    // Only removes what addPreferencesObservers added, so calling it without a prior add is
    // harmless.
    if (!m_preferencesObserved)
        return;
    for (const ObservedPreference& observed : kObservedPreferences)
        m_documentPreferences->removeObserver(this, QString::fromLatin1(observed.key), observed.context);
    m_appPreferences->removeObserver(this, QStringLiteral("unitOptions"),
                                     kTarvikWindowControllerAppPreferencesUnitOptionsChangeContext);
    m_preferencesObserved = false;
}

void TarvikWindowController::observeAthlete()
{
    TarvikAthlete* athlete = m_tarvikData ? m_tarvikData->athlete() : nullptr;
    if (!athlete)
        return;
    platform::WeakPtr<platform::ActionTarget> self(this);
    // A change of the athlete's name or picture rebuilds the athlete toolbar button, if one
    // exists. The observations are kept in m_athleteObservations, which the destructor clears.
    for (const QString& key : {QStringLiteral("name"), QStringLiteral("picture")})
        m_athleteObservations.push_back(athlete->observe(key, kObserveNew, [this, self](const platform::KeyValueChange&) {
            if (self && m_athleteToolbarButton)
                setupAthleteToolbarButton(*m_athleteToolbarButton);
        }));
}

void TarvikWindowController::observeValueForKeyPath(const QString&, platform::Object* object,
                                                    const platform::KeyValueChange&, const void* context)
{
    TarvikDocumentPreferences& preferences = *m_documentPreferences;
    if (context == kTarvikWindowControllerDocumentPreferencesDashboardVisibleChangeContext) {
        updateDisplayModeSegmentIfRequired();
        makeDashboardVisible(preferences.dashboardVisible(), true);
    } else if (context == kTarvikWindowControllerDocumentPreferencesDisplayModeChangeContext) {
        updateDisplayModeSegmentIfRequired();
        updateDisplayMode(true);
        // Choosing a display mode also turns the activities area back on.
        if (!preferences.showActivities())
            preferences.setShowActivities(true);
    } else if (context == kTarvikWindowControllerDocumentPreferencesEditingTrackDataChangeContext) {
        updateDisplayModeSegmentIfRequired();
        updateDisplayMode(true);
    } else if (context == kTarvikWindowControllerDocumentPreferencesShowSidebarChangeContext
               || context == kTarvikWindowControllerDocumentPreferencesShowActivitiesChangeContext
               || context == kTarvikWindowControllerDocumentPreferencesShowTrackChangeContext
               || context == kTarvikWindowControllerDocumentPreferencesShowChartChangeContext) {
        // The feature index is 0 for the sidebar, 1 for activities, 2 for the track and 3 for the
        // chart.
        const int feature = context == kTarvikWindowControllerDocumentPreferencesShowSidebarChangeContext      ? 0
                            : context == kTarvikWindowControllerDocumentPreferencesShowActivitiesChangeContext ? 1
                            : context == kTarvikWindowControllerDocumentPreferencesShowTrackChangeContext      ? 2
                                                                                                               : 3;
        updateVisibiltyForWindowFeature(feature);
    } else if (context == kTarvikWindowControllerDocumentPreferencesStatusMessageVerbosityChangeContext
               || context == kTarvikWindowControllerAppPreferencesUnitOptionsChangeContext) {
        updateStatusAnimated(true);
    } else if (context == kTarvikWindowControllerArrangedObjectsChangeContext) {
        // Whenever the arranged activities change, the content is shown exactly when there is at
        // least one activity.
        showContent(m_tarvikData && !m_tarvikData->activities().isEmpty(), false);
        updateStatusAnimated(false);
    } else if (context == kTarvikWindowControllerMainToolbarVisibilityChangeContext) {
        // The toolbar's visibility is remembered only while no dashboard is up and only for this
        // window's own toolbar.
        if (!m_dashboardController && m_toolbar && object == m_toolbar.get())
            m_appPreferences->setMainToolbarVisible(m_toolbar->isVisible());
    }
}

// ---- display modes --------------------------------------------------------------------------

namespace {

void activateDisplay(ActivityCollectionBaseViewController* display, bool activate, const PredicateRef& predicate,
                     const std::optional<QList<ObjectRef>>& selection)
{
    // Tolerates a missing display, so callers need not check.
    if (display)
        display->activateView(activate, predicate, selection);
}

} // namespace

ActivityCollectionBaseViewController* TarvikWindowController::displayControllerForMode(int displayMode) const
{
    // Mode 1 is the outline, 2 the calendar and 3 the segment outline; 0 and any other value,
    // negative ones included, give the tile collection.
    switch (displayMode) {
    case 1:
        return m_activityOutlineViewController.get();
    case 2:
        return m_calendarViewController.get();
    case 3:
        return m_segmentOutlineViewController.get();
    default:
        return m_collectionViewController.get();
    }
}

std::array<ActivityCollectionBaseViewController*, 5> TarvikWindowController::activityDisplays() const
{
    // A fixed order of five; entries stay null until setupSplitView creates them.
    return {m_collectionViewController.get(), m_activityOutlineViewController.get(), m_calendarViewController.get(),
            m_segmentOutlineViewController.get(), m_trackEditorController.get()};
}

ActivityCollectionBaseViewController* TarvikWindowController::wantedActivityDisplayController() const
{
    // Editing track data takes precedence over the display mode, as long as the editor exists.
    if (m_documentPreferences->editingTrackData() && m_trackEditorController)
        return m_trackEditorController.get();
    return displayControllerForMode(m_documentPreferences->displayMode());
}

QList<ObjectRef> TarvikWindowController::selectionOrderObjects() const
{
    QList<ObjectRef> objects;
    // Selection entries that are not platform Objects are dropped.
    for (const SelectionObject& object : selectionOrder())
        if (auto model = std::dynamic_pointer_cast<platform::Object>(object))
            objects << model;
    return objects;
}

QList<ObjectRef> TarvikWindowController::selectionForDisplay(ActivityCollectionBaseViewController* display) const
{
    QList<ObjectRef> selection = selectionOrderObjects();
    // The editor shows the first activity it is given: the one the user works on.
    if (display == m_trackEditorController.get())
        if (const ActivityRef current = currentActivity()) {
            // The current activity is moved to the front: [A, B, C] with C current becomes [C, A,
            // B].
            selection.removeAll(ObjectRef(current));
            selection.prepend(current);
        }
    return selection;
}

void TarvikWindowController::updateDisplayMode(bool animated)
{
    if (!m_multiSplitView || !m_documentPreferences)
        return;
    ActivityCollectionBaseViewController* wanted = wantedActivityDisplayController();
    // Nothing happens when the wanted display is missing or already shown.
    if (!wanted || wanted == m_currentActivityDisplayController)
        return;
    // A switch under way finishes first and then catches up (see multiSplitViewDidOrderInView).
    if (m_multiSplitView->isViewSwitchAnimationRunning())
        return;
    QZMultiSplitLayoutArea* area = m_multiSplitView->areaWithName(kCollectionArea);
    if (!area)
        return;
    // The sticky popover points into the display that goes.
    notifyActivityControllersToClose();
    ActivityCollectionBaseViewController* current = m_currentActivityDisplayController;
    // An animated switch needs a current display and a visible activities area; otherwise the
    // switch below is immediate.
    if (animated && current && m_documentPreferences->showActivities() && !area->isHidden()) {
        wanted->setDelegate(this);
        // Remembers whether the outgoing display had the focus, so multiSplitViewDidOrderInView
        // can hand it on after the slide.
        m_needToSetFirstResponderAfterDisplayControllerAnimation = current->containsFirstResponder();
        m_multiSplitView->prepareAnimatedOrderInView(wanted->view(), area);
        activateDisplay(wanted, true, filterPredicate(), selectionForDisplay(wanted));
        m_multiSplitView->orderInView(wanted->view(), area, true);
        wanted->patchResponderChain();
        setMapEditing(wanted == m_trackEditorController.get());
        // The outgoing display stays current and active until the order-in reports back.
        return;
    }
    // Read before the current display is deactivated, which could move the focus.
    const bool hadFocus = current && current->containsFirstResponder();
    if (current) {
        current->setDelegate(nullptr);
        activateDisplay(current, false, nullptr, std::nullopt);
    }
    wanted->setDelegate(this);
    m_multiSplitView->orderInView(wanted->view(), area, false);
    activateDisplay(wanted, true, filterPredicate(), selectionForDisplay(wanted));
    if (hadFocus)
        wanted->makeFirstResponder();
    // In the immediate path the new display becomes current at once.
    setActivityDisplayController(wanted);
    setMapEditing(wanted == m_trackEditorController.get());
}

void TarvikWindowController::setActivityDisplayController(ActivityCollectionBaseViewController* controller)
{
    m_currentActivityDisplayController = controller;
}

void TarvikWindowController::multiSplitViewDidOrderInView(QZMultiSplitView&, platform::View* orderedIn, platform::View*)
{
    ActivityCollectionBaseViewController* incoming = nullptr;
    // The incoming controller is found by matching its view against each display's.
    for (ActivityCollectionBaseViewController* display : activityDisplays())
        if (display && orderedIn && display->view() == orderedIn)
            incoming = display;
    if (!incoming)
        platform::raiseAssertion(QStringLiteral("New ActivityCollectionBaseViewController must not be nil!"));
    // The outgoing display is released only after the slide, and never when it is the incoming
    // one.
    if (ActivityCollectionBaseViewController* outgoing = m_currentActivityDisplayController;
        outgoing && outgoing != incoming) {
        outgoing->setDelegate(nullptr);
        activateDisplay(outgoing, false, nullptr, std::nullopt);
    }
    if (m_needToSetFirstResponderAfterDisplayControllerAnimation)
        incoming->makeFirstResponder();
    // Reset after each order-in, so the focus is handed on at most once.
    m_needToSetFirstResponderAfterDisplayControllerAnimation = false;
    setActivityDisplayController(incoming);
    // A mode chosen while the slide ran.
    updateDisplayMode(false);
}

int TarvikWindowController::displayModeSegmentIndex() const
{
    // Mode 0 when there are no document preferences.
    return m_documentPreferences ? m_documentPreferences->displayMode() : 0;
}

void TarvikWindowController::setDisplayModeSegmentIndex(int index)
{
    // The flag stops the change made by updateDisplayModeSegmentIfRequired from being written back
    // to the preferences.
    if (m_settingDisplayModeSegmentIndex || !m_documentPreferences)
        return;
    // Hides the dashboard before the mode changes, so the chosen display is what the user sees.
    if (m_documentPreferences->dashboardVisible())
        m_documentPreferences->setDashboardVisible(false);
    m_documentPreferences->setDisplayMode(index);
}

void TarvikWindowController::displayModeSegmentClicked(const platform::ActionArgument& sender)
{
    if (auto* segment = sender.senderAs<platform::SegmentedControl>())
        setDisplayModeSegmentIndex(segment->selectedSegment());
}

void TarvikWindowController::updateDisplayModeSegmentIfRequired()
{
    if (!m_displayModeSegment || !m_documentPreferences)
        return;
    const int mode = m_documentPreferences->displayMode();
    // Skips unchanged values and out-of-range modes: mode 4 on a four-segment control leaves the
    // selection alone.
    if (mode == m_displayModeSegment->selectedSegment() || mode < 0 || mode >= m_displayModeSegment->segmentCount())
        return;
    // The flag is set only around setSelectedSegment, so any callback it triggers sees the guard
    // in setDisplayModeSegmentIndex.
    m_settingDisplayModeSegmentIndex = true;
    m_displayModeSegment->setSelectedSegment(mode);
    m_settingDisplayModeSegmentIndex = false;
}

// ---- filter and status line -----------------------------------------------------------------

PredicateRef TarvikWindowController::filterPredicate() const
{
    // Either part may be null: with no search text only the groups predicate applies, and with
    // both they are combined with AND.
    PredicateRef groups = m_groupsViewController ? m_groupsViewController->currentCompoundPredicate() : nullptr;
    if (!m_searchPredicateProducer || !m_searchField)
        return groups;
    PredicateRef search = m_searchPredicateProducer->predicateForSearchFilter(m_searchField->stringValue());
    if (!search)
        return groups;
    if (!groups)
        return search;
    return platform::CompoundPredicate::andPredicate({search, groups});
}

void TarvikWindowController::updateStatusAnimated(bool animated)
{
    // Recomputes the filter on each call, so the status matches the current groups and search
    // text.
    updateStatusAnimated(animated, filterPredicate());
}

void TarvikWindowController::updateStatusAnimated(bool animated, const PredicateRef& predicate)
{
    if (!m_statusViewController || !m_tarvikData)
        return;
    const TarvikData::ActivityList activities = m_tarvikData->activities();
    QList<ActivityRef> described;
    const QList<ActivityRef> selection = currentActivitySelection();
    // With fewer than two activities selected, the status describes every activity the filter
    // passes (all of them when the predicate is null). With two or more, it describes the
    // selection and ignores the filter.
    if (selection.size() < 2) {
        for (const ActivityRef& activity : activities)
            if (!predicate || predicate->evaluateWithObject(ObjectRef(activity)))
                described << activity;
    } else {
        described = selection;
    }
    const QString text = TarvikDataStatus(m_tarvikData->athlete())
                             .activityStatusMessageWithActivities(described, true,
                                                                  m_documentPreferences->statusMessageVerbosity());
    m_statusViewController->setStatus(text, animated);
}

void TarvikWindowController::statusViewControllerWasClicked(QZStatusViewController&)
{
    // Summary, details, everything, and round again; other values are left alone.
    const int verbosity = m_documentPreferences->statusMessageVerbosity();
    // Cycles 0, 1, 2, 0.
    if (verbosity >= 0 && verbosity <= 2)
        m_documentPreferences->setStatusMessageVerbosity((verbosity + 1) % 3);
}

// ---- master window --------------------------------------------------------------------------

bool TarvikWindowController::tarvikDocumentMasterWindowCanClose(TarvikDocumentMasterWindow&)
{
    TarvikDocument* document = tarvikDocument();
    // A window without a document may always close.
    return !document || document->documentCanClose();
}

bool TarvikWindowController::tarvikDocumentMasterWindowShouldShowToogleToolbarEnabled(TarvikDocumentMasterWindow&)
{
    // Only an overlay that hid the toolbar (the celebration) turns the toolbar commands off.
    return !(m_dashboardController && m_dashboardController->shouldHideToolbar());
}

