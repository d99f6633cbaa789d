#pragma once

#include "src/app/ActivitySheetDelegates.h"
#include "src/app/TarvikImportActivity.h"
#include "src/app/TarvikDocumentMasterWindow.h"
#include "src/views/ActivityListMainWindow.h"
#include "src/windows/DashboardControllerDelegate.h"
#include "src/views/CustomActivityGroupEditorSheetController.h"
#include "src/views/SegmentDetailsViewController.h"
#include "src/views/ActivityTypesEditorWindowController.h"
#include "src/views/ZonesEditorWindowController.h"
#include "src/windows/NewAthleteItemSheetController.h"
#include "src/windows/TarvikSummaryMainWindow.h"
#include "src/windows/base/TarvikBaseWindowController.h"
#include "src/windows/base/TarvikDocumentWindow.h"

#include "framework/controls/QZMultiSplitView.h"
#include "framework/controls/QZShapeWindowController.h"
#include "framework/controls/QZStatusViewController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Action.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Validation.h"
#include "platform/ui/Window.h"

#include "platform/graphics/Image.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <array>
#include <memory>
#include <vector>

class Activity;
class ActivityCollectionBaseViewController;
class ActivityCollectionViewController;
class ActivityGroupsViewController;
class ActivityOutlineViewController;
class AppPreferences;
class LapMetrics;
class TarvikData;
class TarvikDocument;
class TarvikDocumentPreferences;
class TarvikDocumentZones;
class QZShapeWindowController;
// Panels, sheets and helpers that later work adds; held here so that the state stays in one place.
class ActivityCalendarViewController;
class SegmentOutlineViewController;
class TrackEditorViewController;
class ChartViewController;
class TarvikChartPopoverFactory;
class TrackViewController;
class DashboardBaseController;
class TarvikEmptyDocumentOverlayController;
class TarvikSyncManager;
class TarvikActivitySelectionCoordinator;
class NewActivitySheetController;
class DuplicateActivitySheetController;
class NewAthleteItemSheetController;
class CustomActivityGroupEditorSheetController;
class ActivityTypesEditorWindowController;
class ZonesEditorWindowController;
class QZStravaAccessController;
class TarvikEvent;
class TrackPointMarker;
class TarvikStravaSegmentsDownload;
class TarvikSearchFilterPredicateProducer;
class TarvikSearchFilterWindowController;
class TrackViewControllerDelegate;
namespace platform {
class Alert;
class ArrayController;
class Menu;
class OpenPanel;
class View;
} // namespace platform

// Observation contexts of the main window; each is compared by address.
inline const char kTarvikWindowControllerDocumentPreferencesDashboardVisibleChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesDashboardVisibleChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesDisplayModeChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesDisplayModeChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesEditingTrackDataChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesEditingTrackDataChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesShowSidebarChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesShowSidebarChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesShowActivitiesChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesShowActivitiesChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesShowTrackChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesShowTrackChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesShowChartChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesShowChartChangeContext";
inline const char kTarvikWindowControllerDocumentPreferencesStatusMessageVerbosityChangeContext[] =
    "kTarvikWindowControllerDocumentPreferencesStatusMessageVerbosityChangeContext";
inline const char kTarvikWindowControllerAppPreferencesUnitOptionsChangeContext[] =
    "kTarvikWindowControllerAppPreferencesUnitOptionsChangeContext";
inline const char kTarvikWindowControllerArrangedObjectsChangeContext[] = "kTarvikWindowControllerArrangedObjectsChangeContext";
inline const char kTarvikWindowControllerAthleteNameChangeContext[] = "kTarvikWindowControllerAthleteNameChangeContext";
inline const char kTarvikWindowControllerAthletePictureChangeContext[] = "kTarvikWindowControllerAthletePictureChangeContext";
inline const char kTarvikWindowControllerMainToolbarVisibilityChangeContext[] =
    "kTarvikWindowControllerMainToolbarVisibilityChangeContext";

// The document preferences key of the main window's split layout.
inline const QString kTarvikWindowControllerSplitLayoutKey = QStringLiteral("kTarvikWindowControllerSplitLayoutKey");

// The identifiers of the main window's toolbar items; stored by the toolbar's autosave.
namespace TarvikMainToolbarItem {
inline const QString Dashboard = QStringLiteral("C8B283B8-1E68-4754-9072-79221AD68EAF");
inline const QString DisplayMode = QStringLiteral("5A0821AB-D43B-40B2-A5BC-1B4B20364284");
inline const QString Sync = QStringLiteral("48E92E5B-FD35-445D-A12A-8C57DA5886C4");
inline const QString Action = QStringLiteral("2171F1AC-A846-4D3C-BF1A-728AE50AB243");
inline const QString WindowFeatures = QStringLiteral("4AE161DB-7A77-481C-B118-952FCEFA93A7");
inline const QString Places = QStringLiteral("FA973982-6826-4A90-8A54-B249364586C2");
inline const QString Athlete = QStringLiteral("84E53F57-B863-4CA9-8E06-D65D257A82C6");
inline const QString DocumentFeatures = QStringLiteral("D1FA0B48-4FCC-4254-B1F7-3A9F03AB36C6");
inline const QString Search = QStringLiteral("15DA02DE-3BBF-494F-B7D3-D9465F785EE0");
} // namespace TarvikMainToolbarItem
inline const QString kTarvikMainToolbarIdentifier = QStringLiteral("Tarvik4Plus");

// The window controller of a document's main window: the groups sidebar, the activity displays,
// the map, the chart and the status line in one split layout, the toolbar, and the following
// of the document preferences. One per document, made by the document.
class TarvikWindowController : public TarvikBaseWindowController,
                               public platform::WindowDelegate,
                               public platform::ToolbarDelegate,
                               public TarvikDocumentMasterWindowDelegate,
                               public TarvikDocumentWindowFileDropping,
                               public QZMultiSplitViewDelegate,
                               public QZStatusViewControllerDelegate,
                               public ActivityListMainWindow,
                               public TarvikSummaryMainWindow,
                               public TarvikImportActivitySource,
                               public DashboardControllerDelegate,
                               public platform::MenuItemValidation,
                               public QZShapeWindowControllerDelegate,
                               public SegmentDetailsViewControllerDelegate,
                               public NewActivitySheetDelegate,
                               public DuplicateActivitySheetDelegate,
                               public CustomActivityGroupEditorSheetDelegate,
                               public NewAthleteItemSheetDelegate,
                               public ActivityTypesEditorWindowControllerDelegate,
                               public ZonesEditorWindowControllerDelegate,
                               private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    using DataRef = std::shared_ptr<TarvikData>;
    using PreferencesRef = std::shared_ptr<TarvikDocumentPreferences>;
    using ActivityRef = std::shared_ptr<Activity>;

    // The areas of the split layout, by name.
    static const QString kOuterContainerArea, kStatusArea, kContainerArea, kSidebarArea, kContentArea, kChartArea,
        kTopArea, kTrackArea, kCollectionArea;

    TarvikWindowController(DataRef data, PreferencesRef preferences);
    ~TarvikWindowController() override;

    // The document's main window controller, as the document makes it.
    static std::shared_ptr<platform::WindowController> makeForDocument(TarvikDocument& document);

    const DataRef& tarvikData() const { return m_tarvikData; }
    const PreferencesRef& documentPreferences() const { return m_documentPreferences; }
    TarvikDocument* tarvikDocument() const;
    TarvikDocumentMasterWindow* masterWindow() const;

    // ---- lifecycle ----
    void showWindow() override;
    void windowWillClose() override;

    // ---- split layout ----
    void setupSplitView(bool collapsed, bool chartVisible);
    QZMultiSplitView* multiSplitView() const { return m_multiSplitView; }
    void patchViewControllerResponderChains();
    void multiSplitViewDidOrderInView(QZMultiSplitView& view, platform::View* orderedIn,
                                      platform::View* orderedOut) override;
    void multiSplitViewDidResizeArea(QZMultiSplitView& view, QZMultiSplitLayoutArea* area) override;
    // Whether the chart is to be shown when the window opens.
    static bool chartVisibleAtLaunch(bool showChart, bool hideChartAutomatically, bool selectMostRecentActivityAfterLaunch);
    bool startedCollapsed() const { return m_startedCollapsed; }

    // ---- panels ----
    ActivityGroupsViewController* groupsViewController() const { return m_groupsViewController.get(); }
    ActivityCollectionViewController* collectionViewController() const { return m_collectionViewController.get(); }
    ActivityOutlineViewController* activityOutlineViewController() const { return m_activityOutlineViewController.get(); }
    ActivityCalendarViewController* calendarViewController() const { return m_calendarViewController.get(); }
    ActivityCollectionBaseViewController* currentActivityDisplayController() const { return m_currentActivityDisplayController; }
    QZStatusViewController* statusViewController() const { return m_statusViewController.get(); }
    ChartViewController* chartViewController() const { return m_chartViewController.get(); }
    TrackViewController* trackViewController() const { return m_trackViewController.get(); }
    // The map panel's view; null before the split layout is built.
    QZMapView* mapView() const;
    platform::ArrayController* activityController() const { return m_activityController.get(); }

    // ---- preferences ----
    void addPreferencesObservers();
    void removePreferencesObservers();

    // ---- display modes ----
    void updateDisplayMode(bool animated);
    // The display a mode shows: 0 the tile grid, 1 the list, 2 the calendar, 3 the segment list; a
    // stored value outside 0–3 shows the tile grid.
    ActivityCollectionBaseViewController* displayControllerForMode(int displayMode) const;
    int displayModeSegmentIndex() const;
    void setDisplayModeSegmentIndex(int index);
    void updateDisplayModeSegmentIfRequired();

    // ---- filter and status line ----
    platform::PredicateRef filterPredicate() const;
    void updateStatusAnimated(bool animated);
    void updateStatusAnimated(bool animated, const platform::PredicateRef& predicate);
    void statusViewControllerWasClicked(QZStatusViewController& controller) override;

    // ---- selection (the change actions of the sidebar and the displays) ----
    void activityGroupSelectionChanged(const platform::ActionArgument& sender);
    void activitySelectionChanged(const platform::ActionArgument& sender);
    void updateActivityFilterPredicates();
    // The activities the chart shows: the earliest selected, at most the preference's number.
    QList<ActivityRef> activitiesForChartAndTrack() const;
    ActivityRef currentActivity() const;
    QList<ActivityRef> currentActivitySelection() const;
    void setCurrentActivitySelection(const QList<ActivityRef>& activities);
    QList<ActivityRef> currentActivityCollection() const;
    void lapSelectionChanged(LapMetrics& lap) override;

    // ---- deleting activities ----
    // The "delete:" command: the current display's selection.
    void deleteSelectedActivities(const platform::ActionArgument& sender);
    // One undo step; nothing for an empty list.
    void deleteActivities(const QList<ActivityRef>& activities);

    // ---- menu validation (TarvikWindowControllerValidation.cpp) ----
    // Titles, ticks and hidden items by the window's state; any action it does not know is enabled.
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- toolbar ----
    void setupWindowToolbar();
    void clearWindowToolbar();
    void setToolbarItemsEnabled(bool enabled, bool forTrackEditing, bool forDashBoard);
    platform::Toolbar* toolbar() const { return m_toolbar.get(); }
    static QStringList toolbarAllowedItemIdentifierList();
    static QStringList toolbarDefaultItemIdentifierList();
    platform::ToolbarItemRef itemForItemIdentifier(platform::Toolbar& toolbar, const QString& identifier,
                                                   bool willBeInserted) override;
    QStringList allowedItemIdentifiers(platform::Toolbar& toolbar) override;
    QStringList defaultItemIdentifiers(platform::Toolbar& toolbar) override;
    void toolbarWillAddItem(const platform::Notification& notification) override;
    void toolbarDidRemoveItem(const platform::Notification& notification) override;
    void setupAthleteToolbarButton(platform::Button& button);
    // The athlete's round 24 × 24 image: the picture (or its placeholder) in a circle.
    static platform::Image athleteToolbarImage(const platform::Image& picture);
    void setupSearchFieldMenu();
    platform::SegmentedControl* displayModeSegment() const { return m_displayModeSegment.get(); }
    platform::SegmentedControl* windowFeaturesSegment() const { return m_windowFeaturesSegment.get(); }
    platform::SegmentedControl* documentFeaturesSegment() const { return m_documentFeaturesSegment.get(); }
    platform::SegmentedControl* showPlacesSegment() const { return m_showPlacesSegment.get(); }
    platform::SegmentedControl* syncSegment() const { return m_syncSegment.get(); }
    platform::SegmentedControl* dashboardSegment() const { return m_dashboardSegment.get(); }
    platform::SearchField* searchField() const { return m_searchField.get(); }
    platform::Button* athleteToolbarButton() const { return m_athleteToolbarButton.get(); }
    const std::shared_ptr<platform::Menu>& searchFieldMenuTemplate() const { return m_searchFieldMenuTemplate; }
    const std::shared_ptr<platform::Menu>& syncMenu() const { return m_syncMenu; }

    // ---- search field ----
    void searchFieldTextChanged(const platform::ActionArgument& sender);
    void clearSearchFilters(const platform::ActionArgument& sender);
    void searchFieldSearchButtonClicked(const platform::ActionArgument& sender);
    // The search popover while it is open.
    TarvikSearchFilterWindowController* searchFilterPopover() const { return m_searchFilterPopover.get(); }

    // ---- window features (the area visibility commands join later) ----
    void applyWindowFeaturesSettings();
    // 0 sidebar, 1 activities, 2 track, 3 chart: segment and area follow the preference.
    void updateVisibiltyForWindowFeature(int feature);

    // ---- selection updates and window features: chart, map, places, focus mode ----
    using BoolCompletion = std::function<void(bool)>;
    ActivityRef currentPrimaryActivity() const;
    QSet<QString> currentActivitySelectionActivityTypeIds() const;
    bool selectActivityWithId(const QString& uniqueId) override;
    void activitySelectionChangedWithActivities(QList<ActivityRef> selection);
    void updateChartForActivities(const QList<ActivityRef>& activities);
    void updateTrackForActivities(const QList<ActivityRef>& activities);
    void showPlacesForCurrentActivityCollection();
    void updateTrackForLap(LapMetrics& lap);
    void removeTrackLapHighlightForActivity(const ActivityRef& activity);
    void updateChartAndTrackForActivities(const QList<ActivityRef>& activities, bool updateChart, bool updateTrack);
    void updateForActivities(const QList<ActivityRef>& activities);
    void updatePlacesIfNilSelection();
    void notifyActivityControllersToClose();
    bool trackViewCurrentlyDisplayingLap() const { return m_trackViewCurrentlyDisplayingLap; }
    // The map panel's requests (its delegate is a small adapter that forwards here).
    void trackViewControllerRequestsFilterForActivities(const QList<ActivityRef>& activities);
    void trackViewControllerRequestsSelectionForActivities(const QList<ActivityRef>& activities);
    void trackViewControllerWantsPlacesForActiveFilter();
    bool validateMenuItemForTrackController(const platform::MenuItem& item) const;
    TarvikActivitySelectionCoordinator* selectionCoordinator() const { return m_selectionCoordinator.get(); }

    void reflectWindowFeaturesAvailability();
    void toggleWindowFeatures(const platform::ActionArgument& sender);
    void toggleWindowFeatureSidebar(const platform::ActionArgument& sender);
    void toggleWindowFeatureActivities(const platform::ActionArgument& sender);
    void toggleWindowFeatureTrack(const platform::ActionArgument& sender);
    void toggleWindowFeatureChart(const platform::ActionArgument& sender);
    void showTrackAreaAnimated();
    void showChartAreaAnimated();
    // Shows or hides the chart area as the selection asks; never changes the preference.
    void autoToggleChart(bool show, BoolCompletion completion);
    bool canEnterFocusMode() const;
    bool activityFocusMode() const { return m_activityFocusMode; }
    bool trackAreaRevealPending() const { return m_trackAreaRevealPending; }
    void toggleFocusMode(const platform::ActionArgument& sender);
    void toggleFocusModeWithCompletionHandler(BoolCompletion handler);
    void showPlaces(const platform::ActionArgument& sender);
    void showPlacesClicked(const platform::ActionArgument& sender);
    void showDocumentFeatures(const platform::ActionArgument& sender);

private:
    static void addWindowFeatureActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    void becomeMapPanelDelegate();
    // Whether an area animation runs; the split view refuses another meanwhile and drops its completion.
    bool areaAnimationRunning() const;
    // Reveals or hides those of the areas that are not so yet; with none left the completion runs at once.
    void changeAreasVisibility(const QStringList& names, bool reveal, double duration,
                               QZMultiSplitView::Completion completion = {});
    void selectFocusModeSegment();
    std::unique_ptr<TrackViewControllerDelegate> m_mapPanelDelegate;
    platform::DelayedCall m_delayedTrackReveal;
    platform::DelayedCall m_delayedChartReveal;
    quint64 m_selectionGeneration = 0;

public:

    // ---- empty document ----
    void showContent(bool hasContent, bool mayShowOverlay);
    void createEmptyDocumentController(bool ignored);
    void removeEmptyDocumentController();
    void makeWindowFeaturesVisible();
    void selectActivitiesAndMakeChartFeatureVisible(const ActivityRef& activity);
    bool isRemovingEmptyDocumentOverlayController() const { return m_isRemovingEmptyDocumentOverlayController; }
    // Whether the window is collapsed for an empty document and waits for its first activities.
    bool isShowingEmptyDocument() const { return m_showingEmptyDocument; }
    // The welcome panel while it shows, else null.
    TarvikEmptyDocumentOverlayController* emptyDocumentOverlayController() const { return m_emptyDocumentOverlayController.get(); }

    // ---- master window and window delegate ----
    bool tarvikDocumentMasterWindowCanClose(TarvikDocumentMasterWindow& window) override;
    bool tarvikDocumentMasterWindowShouldShowToogleToolbarEnabled(TarvikDocumentMasterWindow& window) override;
    void fileURLsDropped(const QList<QUrl>& urls) override;

    // ---- imports and sync (the sync manager's work adds its entry points and handlers) ----
    TarvikSyncManager* syncManager() const { return m_syncManager.get(); }
    // What a save of the document asks: whether this window's sync manager is importing.
    TarvikImportActivity* importActivity() const override;
    void setDocument(platform::Document* document) override;

protected:
    void loadWindow() override;
    void awakeFromNib() override;
    void windowDidLoad() override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void observeAthlete();
    void installTileGridView();
    void setActivityDisplayController(ActivityCollectionBaseViewController* controller);
    QList<platform::ObjectRef> selectionOrderObjects() const;
    void saveSplitLayout();
    void displayModeSegmentClicked(const platform::ActionArgument& sender);
    void setSegmentEnabled(platform::SegmentedControl* control, bool enabled);
    // The field that remembers the segmented control of a toolbar item; null for other items.
    QPointer<platform::SegmentedControl>* segmentField(const QString& identifier);

    // Awake steps 9–11: the sync manager, its notifications and its suppressed interface. The
    // sync manager's work defines these; until then they do nothing.
    void setupSyncManager();
    void handMergesOverThroughTheDocumentsHold();
    void setupSyncManagerHostWindow();
    void teardownSyncManager();
    void setSyncManagerSuppressesUI(bool suppress);
    static void addSyncManagerActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    static void addActivityEditingActions(platform::ActionTableBuilder<TarvikWindowController>& builder);

    // ---- state ----
    DataRef m_tarvikData;
    PreferencesRef m_documentPreferences;
    AppPreferences* m_appPreferences = nullptr;
    std::shared_ptr<TarvikActivitySelectionCoordinator> m_selectionCoordinator;
    std::shared_ptr<TarvikSearchFilterPredicateProducer> m_searchPredicateProducer;
    std::shared_ptr<TarvikSyncManager> m_syncManager;
    // Notification observations of the sync manager's work (awake step 10).
    std::vector<platform::NotificationObservation> m_syncNotificationObservations;

    QPointer<QZMultiSplitView> m_multiSplitView;
    std::shared_ptr<platform::ArrayController> m_activityController;
    std::shared_ptr<ActivityGroupsViewController> m_groupsViewController;
    std::shared_ptr<ActivityCollectionViewController> m_collectionViewController;
    std::shared_ptr<ActivityOutlineViewController> m_activityOutlineViewController;
    std::shared_ptr<ActivityCalendarViewController> m_calendarViewController;
    std::shared_ptr<SegmentOutlineViewController> m_segmentOutlineViewController;
    std::shared_ptr<TrackEditorViewController> m_trackEditorController;
    ActivityCollectionBaseViewController* m_currentActivityDisplayController = nullptr;
    // Declared before the chart so that it outlives the chart manager that uses it.
    std::unique_ptr<TarvikChartPopoverFactory> m_chartPopoverFactory;
    std::shared_ptr<ChartViewController> m_chartViewController;
    std::shared_ptr<TrackViewController> m_trackViewController;
    std::shared_ptr<QZStatusViewController> m_statusViewController;
    std::shared_ptr<DashboardBaseController> m_dashboardController;
    std::shared_ptr<TarvikEmptyDocumentOverlayController> m_emptyDocumentOverlayController;
    bool m_isRemovingEmptyDocumentOverlayController = false;
    bool m_showingEmptyDocument = false;
    bool m_startedCollapsed = false;
    // The popover that stays open when it loses key; it owns itself (it autoreleases when closed).
    platform::WeakPtr<QZShapeWindowController> m_currentStickyDetailWindowController;
    // Popovers told to report their closing here; a closing may end after this window is gone.
    QList<platform::WeakPtr<QZShapeWindowController>> m_popoversDelegatingHere;
    void becomePopoverDelegate(QZShapeWindowController& controller);
    std::shared_ptr<NewActivitySheetController> m_newActivitySheetController;
    std::shared_ptr<DuplicateActivitySheetController> m_duplicateActivitySheetController;
    std::shared_ptr<NewAthleteItemSheetController> m_newAthleteItemSheetController;
    std::shared_ptr<CustomActivityGroupEditorSheetController> m_customActivityGroupEditorSheetController;
    std::shared_ptr<ActivityTypesEditorWindowController> m_activityTypesEditor;
    std::shared_ptr<ZonesEditorWindowController> m_zonesEditor;
    std::shared_ptr<QZStravaAccessController> m_stravaSegmentsController;

    std::shared_ptr<platform::Toolbar> m_toolbar;
    QStringList m_toolbarAllowedItemIdentifiers;
    QStringList m_toolbarDefaultItemIdentifiers;
    QPointer<platform::SegmentedControl> m_displayModeSegment;
    QPointer<platform::SegmentedControl> m_windowFeaturesSegment;
    QPointer<platform::SegmentedControl> m_documentFeaturesSegment;
    QPointer<platform::SegmentedControl> m_showPlacesSegment;
    QPointer<platform::SegmentedControl> m_syncSegment;
    QPointer<platform::SegmentedControl> m_dashboardSegment;
    QPointer<platform::SearchField> m_searchField;
    QPointer<platform::Button> m_athleteToolbarButton;
    std::shared_ptr<platform::Menu> m_syncMenu;
    std::shared_ptr<platform::Menu> m_searchFieldMenuTemplate;
    std::shared_ptr<platform::Menu> m_toolbarActionMenu;
    platform::WeakPtr<TarvikSearchFilterWindowController> m_searchFilterPopover;

    std::shared_ptr<TarvikDocumentZones> m_editingZones;
    bool m_editingZonesChanged = false;
    bool m_activityFocusMode = false;
    bool m_trackAreaRevealPending = false;
    bool m_needToSetFirstResponderAfterDisplayControllerAnimation = false;
    bool m_settingDisplayModeSegmentIndex = false;
    bool m_trackViewCurrentlyDisplayingLap = false;

    bool m_preferencesObserved = false;
    std::vector<platform::KeyValueObservation> m_athleteObservations;
    bool m_arrangedObjectsObserved = false;
    bool m_toolbarVisibilityObserved = false;
    platform::DelayedCall m_patchResponderChainsCall;

    // ---- imports and sync: entry points and notification handlers ----
public:
    // Entry points (menu commands and the toolbar's sync menu).
    void syncWithDevice();
    void syncAll();
    void syncUsingManager();
    void makeAndImportDemoActivities();
    void importDataFromFile();
    void integrateDataFromDocument();
    // A dropped object: anything but a list of URLs beeps.
    void fileURLsDroppedObject(const QVariant& object);
    // By lower-cased extension: documents and everything else; each set only when not empty.
    static void splitFileURLs(const QList<QUrl>& urls, std::optional<QList<QUrl>>& fileURLs,
                              std::optional<QList<QUrl>>& documentURLs);
    void doImportFromDroppedURLs(const QList<QUrl>& urls);
    // False when one of them is the document's own file.
    bool checkImportURLs(const QList<QUrl>& urls) const;
    void doImportFileURLs(const QList<QUrl>& urls, const QSet<QString>& fileExtensions, bool overrideImportExtensions);
    void importFilesSheetWithTitle(const QString& title, const QString& message, const QString& button,
                                   const QSet<QString>& fileExtensions, bool allowsMultiSelect,
                                   bool overrideImportExtensions);
    static QSet<QString> importableFileExtensions();
    // "CSV, FIT, …": the import sheet's list of formats.
    static QString importSheetFormatList();
    QUrl importSheetStartFolder() const;
    platform::OpenPanel* importPanel() const { return m_importPanel.get(); }
    void ensureDashboardClosed();
    void showLastImported();

    // Handlers.
    void syncManagerStartedDataImportNotification(const platform::Notification& notification);
    void syncManagerFinishedDataImportNotification(const platform::Notification& notification);
    void syncManagerAddedNewActivitiesNotification(const platform::Notification& notification);
    void syncManagerSheetDidCloseNotification(const platform::Notification& notification);
    void networkSyncDidFinishNotification(const platform::Notification& notification);
    void backgroundProcessorDidStartTaskNotification(const platform::Notification& notification);
    void backgroundProcessorDidCompleteTaskNotification(const platform::Notification& notification);
    void variableConfigurationZonesConfigurationWillStartNotification(const platform::Notification& notification);
    void variableConfigurationZonesConfigurationDidFinishNotification(const platform::Notification& notification);
    void variableConfigurationZonesConfigurationDidChangeNotification(const platform::Notification& notification);
    void variableConfigurationZonesConfigurationDidApplyChangesWithSideEffectsNotification(
        const platform::Notification& notification);
    void doCheckAchievementsAndShowCelebration();
    void checkAchievementsAfterSyncCompleteNotification(const platform::Notification& notification,
                                                        const QString& addedActivityCountKey);
    void scheduleZonesDistributionTaskWithChangesInZonesOrNil(const TarvikDocumentZones* zones);
    void setProgressHidden(bool hidden);
    bool emptyDocumentProgressShown() const { return m_emptyDocumentProgressShown; }

private:
    bool importIsRefused() const;

    // ---- new and duplicated activities (TarvikWindowControllerNewActivity.cpp) ----
public:
    // Each sheet at most once at a time, on the document's window for sheets.
    void showNewActivityWindow(const platform::ActionArgument& sender = nullptr);
    void newActivitySheetDidClose(NewActivitySheetController& sheet) override;
    // A copy of the current activity on the date the sheet asks for; nothing without one.
    void duplicateActivity(const platform::ActionArgument& sender = nullptr);
    void duplicateActivitySheetDidClose(DuplicateActivitySheetController& sheet,
                                        std::optional<platform::Date> newDate) override;
    NewActivitySheetController* newActivitySheetController() const { return m_newActivitySheetController.get(); }
    DuplicateActivitySheetController* duplicateActivitySheetController() const
    {
        return m_duplicateActivitySheetController.get();
    }

private:
    static void addNewActivityActions(platform::ActionTableBuilder<TarvikWindowController>& builder);

    // ---- custom activity groups (TarvikWindowControllerCustomGroups.cpp) ----
public:
    void addCustomActivityGroup(const platform::ActionArgument& sender = nullptr);
    // The sidebar's first selected custom group; nothing without one.
    void editCustomActivityGroup(const platform::ActionArgument& sender = nullptr);
    void deleteCustomActivityGroup(const platform::ActionArgument& sender = nullptr);
    // A new group whose filter is the window's current filter.
    void makeGroupFromSearchFilter(const platform::ActionArgument& sender = nullptr);
    // The group editor sheet, at most one at a time.
    void showCustomActivityGroupEditorWindowForPredicate(const std::shared_ptr<ActivityGroupNode>& group, bool addingNew);
    void customActivityGroupEditorSheetDidClose(CustomActivityGroupEditorSheetController& sheet, bool addedNewGroup) override;
    CustomActivityGroupEditorSheetController* customActivityGroupEditorSheetController() const
    {
        return m_customActivityGroupEditorSheetController.get();
    }

private:
    static void addCustomGroupActions(platform::ActionTableBuilder<TarvikWindowController>& builder);

    // ---- segment list and track editor ----
public:
    SegmentOutlineViewController* segmentOutlineViewController() const { return m_segmentOutlineViewController.get(); }
    TrackEditorViewController* trackEditorController() const { return m_trackEditorController.get(); }
    // The segment list while it is the current display, else null: its selected segments go to
    // the map and limit the places shown.
    SegmentOutlineViewController* currentSegmentOutline() const;
    // Closes the editor while it is open, else opens it for the current activity.
    void showActivityTrackData(const platform::ActionArgument& sender = nullptr);
    // Nothing without a current activity.
    void switchToTrackEditor(const platform::ActionArgument& sender = nullptr);
    void closeTrackEditor(const platform::ActionArgument& sender = nullptr);

private:
    static void addTrackEditorActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    // The five displays of the collection area, in the area's order.
    std::array<ActivityCollectionBaseViewController*, 5> activityDisplays() const;
    // The track editor while the track data are edited, else the display of the display mode.
    ActivityCollectionBaseViewController* wantedActivityDisplayController() const;
    // What a display is activated with: the selection order, or for the editor the current
    // activity first.
    QList<platform::ObjectRef> selectionForDisplay(ActivityCollectionBaseViewController* display) const;
    void linkTrackEditorWithMap();
    void unlinkTrackEditorFromMap();
    void setMapEditing(bool editing);
    std::shared_ptr<platform::OpenPanel> m_importPanel;
    platform::DelayedCall m_newestActivitySelection;
    platform::DelayedCall m_celebrationCall;
    bool m_emptyDocumentProgressShown = false;

    // ---- dashboard and achievements celebration overlays ----
public:
    using ActivityTypeList = QList<std::shared_ptr<class TarvikActivityType>>;
    // Shows (with types: as the celebration of their achievements) or hides the one overlay;
    // a request to show while an overlay is shown is dropped.
    void makeDashboardVisible(bool visible, bool animated, const std::optional<ActivityTypeList>& celebrationActivityTypes);
    void makeDashboardVisible(bool visible, bool animated);
    void delayedMakeDashboardVisibleAnimated();
    // The dashboard command: closes a celebration, else shows or hides the dashboard.
    void toggleDashboard(const platform::ActionArgument& sender = nullptr);
    void dashboardControllerDidFinishOrderIn(DashboardBaseController& controller) override;
    void dashboardControllerDidFinishOrderOut(DashboardBaseController& controller) override;
    // The dashboard or celebration while shown, else null.
    DashboardBaseController* dashboardController() const { return m_dashboardController.get(); }

private:
    static void addDashboardActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    void setStatusTextFaded(bool faded);
    platform::DelayedCall m_delayedDashboardReveal;

    // ---- popovers, calendar events, segments and the equipment menu ----
public:
    // Presents a popover made with `new` (it autoreleases when closed) at the anchor of the
    // activities, or at the special anchor of the command that opened it.
    void showAuxiliaryWindowWithController(QZShapeWindowController* controller, const QList<ActivityRef>& activities,
                                           const QString& invokedBySelector);
    // The anchor of the first of the activities the current display can point at; without one a
    // point in the display's view (the zero rectangle without a display).
    QRectF anchorFrameForActivities(const QList<ActivityRef>& activities, const QString& selector,
                                    bool* primaryAnchorNotAvailable, platform::Image* anchorImage,
                                    QSizeF* anchorImageOffset) const;
    // The window rectangle that the athlete and search popovers point at: their toolbar control,
    // else the window-features control, else the action menu, else the zero rectangle.
    QRectF athletePopoverAnchor() const;
    QRectF searchPopoverAnchor() const;
    void showAuxiliaryCalendarWindowWithController(QZShapeWindowController* controller,
                                                   const std::shared_ptr<TarvikEvent>& event);
    QZShapeWindowController* currentStickyDetailWindowController() const
    {
        return m_currentStickyDetailWindowController.get();
    }
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller) override;
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override;

    // Openers; the current-… commands do nothing without a selection or current activity.
    void editActivities(const QList<ActivityRef>& activities);
    void editCurrentActivity(const platform::ActionArgument& sender);
    // The lap details or the laps list, as the preference says, the other while Option is held.
    void showLapsForActivity(const ActivityRef& activity);
    void showCurrentActivityLaps(const platform::ActionArgument& sender);
    void showEquipmentForActivity(const ActivityRef& activity);
    void showCurrentActivityEquipment(const platform::ActionArgument& sender);
    void showCurrentActivityOptions(const platform::ActionArgument& sender);
    void editTypesForActivities(const QList<ActivityRef>& activities);
    void editCurrentActivityType(const platform::ActionArgument& sender);
    void showActivityWeather(const ActivityRef& activity);
    void showCurrentActivityWeather(const platform::ActionArgument& sender);
    // The weather of the map point in the map's context information.
    void showCurrentCoordinateWeather(const platform::ActionArgument& sender);
    // Nothing while the athlete details are open already.
    void showAthleteDetails(const platform::ActionArgument& sender);
    void editAthlete(const platform::ActionArgument& sender);
    void editTrackPointMarker(const std::shared_ptr<TrackPointMarker>& marker, qint64 trackIndex,
                              const QRectF& mapLocation);
    void editSegment(const std::shared_ptr<TarvikSegment>& segment, const ActivityRef& activity,
                     const std::optional<QString>& location, bool newSegment);
    // Only its name serves: the segment popover's special anchor.
    void showSegmentDetails(const platform::ActionArgument&) {}

    // Calendar events; a new event is added only when its popover closes asking for it.
    void editEvent(const std::shared_ptr<TarvikEvent>& event, bool isNewEvent);
    void editNewEvent(const platform::ActionArgument& sender);
    void editCurrentEvent(const platform::ActionArgument& sender);
    void deleteCurrentEvents(const platform::ActionArgument& sender);

    // Segments: from the map's selection, and downloaded from Strava for the current activity.
    void makeNewSegmentFromSelection(const platform::ActionArgument& sender);
    // In test mode only whether a segment can be made; otherwise opens the new one and answers false.
    bool makeNewSegmentFromSelectionTestOnly(bool testOnly);
    void editSegmentWithId(const QString& segmentId);
    void segmentDetailsViewControllerDidFinishEditingSegment(SegmentDetailsViewController& controller,
                                                             const TarvikSegment::Ref& segment) override;
    void segmentDetailsViewControllerDidCancelEditingSegment(SegmentDetailsViewController&,
                                                             const TarvikSegment::Ref&) override
    {
    }
    // Nothing while one runs, without a stored Strava login, without this build's Strava client
    // credentials or without the activity's valid extents.
    void downloadSegmentsFromStravaForCurrentActivity(const platform::ActionArgument& sender);
    bool canDownloadSegmentsFromStrava() const;
    bool stravaSegmentsDownloadRunning() const { return m_stravaSegmentsController != nullptr; }
    void stravaSegmentsDownloadDidFinish(QZStravaAccessController& controller, bool success);
    void showStravaNoSegmentsAlert(const platform::ActionArgument& sender = nullptr);
    platform::Alert* stravaNoSegmentsAlert() const { return m_stravaNoSegmentsAlert.get(); }

    // The equipment menu of the activity displays: items with parts, then the others, then the
    // manage item; retired items only when a selected activity uses them.
    void menuNeedsUpdate(platform::Menu& menu) override;
    void assignEquipment(const platform::ActionArgument& sender);

private:
    static void addPopoverActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    static void addSegmentActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    QRectF toolbarPopoverAnchor(platform::View* preferred) const;
    std::shared_ptr<TarvikStravaSegmentsDownload> m_stravaSegmentsDownload;
    std::shared_ptr<platform::Alert> m_stravaNoSegmentsAlert;

    // ---- commands (TarvikWindowControllerCommands.cpp) ----
public:
    // Each hides the dashboard and shows the activity list with that display.
    void switchToCollectionDisplay(const platform::ActionArgument& sender = nullptr);
    void switchToListDisplay(const platform::ActionArgument& sender = nullptr);
    void switchToCalendarDisplay(const platform::ActionArgument& sender = nullptr);
    void switchToSegmentDisplay(const platform::ActionArgument& sender = nullptr);
    // The primary activity's chart, track and zones: the common ones, its category's or its
    // type's own; nothing without a primary activity.
    void switchActivityBasedSetupToCommon(const platform::ActionArgument& sender = nullptr);
    void switchActivityBasedSetupToCategory(const platform::ActionArgument& sender = nullptr);
    void switchActivityBasedSetupToActivityType(const platform::ActionArgument& sender = nullptr);
    // The caption above the setup items.
    void activityBasedSetupDescriptionItem(const platform::ActionArgument&) {}
    // The athlete log's new-entry sheet, at most one at a time.
    void addNewLogEntry(const platform::ActionArgument& sender = nullptr);
    void newAthleteItemSheetDidClose(NewAthleteItemSheetController& sheet) override;
    NewAthleteItemSheetController* newAthleteItemSheetController() const { return m_newAthleteItemSheetController.get(); }
    // The map's zoom, only while the map is shown.
    void zoomIn(const platform::ActionArgument& sender = nullptr);
    void zoomOut(const platform::ActionArgument& sender = nullptr);
    void zoomExtents(const platform::ActionArgument& sender = nullptr);
    // The chart's options, kept in the document's chart preferences, and its zoom.
    void makeChartDistanceBased(const platform::ActionArgument& sender = nullptr);
    void makeChartTimeBased(const platform::ActionArgument& sender = nullptr);
    void makeChartZoomIn(const platform::ActionArgument& sender = nullptr);
    void makeChartZoomOut(const platform::ActionArgument& sender = nullptr);
    void makeChartZoomAll(const platform::ActionArgument& sender = nullptr);
    void toggleChartShowMetrics(const platform::ActionArgument& sender = nullptr);
    void setChartSubdivisionNone(const platform::ActionArgument& sender = nullptr);
    void setChartSubDivisionsSections(const platform::ActionArgument& sender = nullptr);
    void setChartSubDivisionsSegments(const platform::ActionArgument& sender = nullptr);
    void toggleChartShowGridLines(const platform::ActionArgument& sender = nullptr);
    // The activity types and zones sheets, each at most once; the zones are those that apply
    // to the primary activity (the common ones without one).
    void editActivityTypes(const platform::ActionArgument& sender = nullptr);
    void activityTypesEditorWindowControllerDidClose(ActivityTypesEditorWindowController& controller) override;
    void editZones(const platform::ActionArgument& sender = nullptr);
    void zonesEditorWindowControllerDidClose(ZonesEditorWindowController& controller) override;
    ActivityTypesEditorWindowController* activityTypesEditor() const { return m_activityTypesEditor.get(); }
    ZonesEditorWindowController* zonesEditor() const { return m_zonesEditor.get(); }

    // Sharing (TarvikWindowControllerSharing.cpp): the current activity, or the shown
    // collection's status, as the body of a new e-mail; nothing without a text.
    void shareUsingEmail(const platform::ActionArgument& sender = nullptr);
    // The shared text; empty without data.
    QString sharingText(bool verbose) const;
    // A mailto: address without recipient whose body is the text.
    static QUrl mailtoURLWithBody(const QString& text);

private:
    static void addCommandActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    static void addSharingActions(platform::ActionTableBuilder<TarvikWindowController>& builder);
    void switchToDisplayMode(int displayMode);
    void switchActivityBasedSetupToKind(int kind);
    // The sheet window of the document, or this window without a document.
    platform::Window* windowForCommandSheets() const;
};
