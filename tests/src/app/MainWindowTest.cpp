/*
 * Tests the main window controller on a whole document: an empty document that opens collapsed and
 * then opens out, which areas show at launch, switching display modes with and without the list's
 * slide, keyboard focus, the status line, stored split layouts and toolbar configurations, the
 * search field, the athlete button and offscreen drawing. AppPreferencesScope saves the app
 * preferences the window reads, clears the stored toolbar configuration, and puts both back
 * afterwards. The fixture can open any number of controllers on the same document and keeps them
 * until TearDown. run drives a manual clock frame by frame, so animations and queued work finish
 * deterministically.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikEmptyDocumentOverlayController.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/views/ActivityOutlineViewController.h"
#include "src/views/SegmentOutlineViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZStatusTextView.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Toolbar.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>

using namespace platform;
using tarvik::test::ViewsTestDocument;
using Controller = TarvikWindowController;

namespace {

// The application preferences the window reads, put back after each test.
class AppPreferencesScope {
public:
    // Records the three preferences before a test changes them and removes the stored toolbar
    // configuration, so each window starts from the default toolbar; the destructor restores the
    // three and removes the configuration again.
    AppPreferencesScope()
        : m_hide(prefs().hideChartAutomatically()), m_select(prefs().selectMostRecentActivityAfterLaunch()),
          m_toolbar(prefs().mainToolbarVisible())
    {
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
    }
    ~AppPreferencesScope()
    {
        prefs().setHideChartAutomatically(m_hide);
        prefs().setSelectMostRecentActivityAfterLaunch(m_select);
        prefs().setMainToolbarVisible(m_toolbar);
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
    }
    static AppPreferences& prefs() { return AppPreferences::sharedPreferences(); }

private:
    // Filled by the constructor's initialiser list before anything can change them.
    bool m_hide, m_select, m_toolbar;
};

class MainWindowTest : public tarvik::test::UiTest {
protected:
    // Unlike the selection tests, the launch selection is on here, so a window opened on a
    // non-empty document starts with an activity selected.
    void SetUp() override
    {
        UiTest::SetUp();
        AppPreferencesScope::prefs().setHideChartAutomatically(false);
        AppPreferencesScope::prefs().setSelectMostRecentActivityAfterLaunch(true);
    }
    void TearDown() override
    {
        // Every window is destroyed before the queue is drained, so their queued work runs while
        // the document still exists.
        controllers.clear();
        MainQueue::drain();
        UiTest::TearDown();
    }

    Controller& open(const TarvikData::Ref& data)
    {
        // Windows stay alive in the vector until TearDown, so a test can hold several at once. The
        // returned reference is to the controller itself, which a growing vector of shared
        // pointers does not move.
        controllers.push_back(std::make_shared<Controller>(data, data->preferencesRef()));
        Controller& controller = *controllers.back();
        controller.window();
        // Only the queue is drained; the clock does not advance, so animations started by opening
        // stay in progress until the test calls run.
        MainQueue::drain();
        return controller;
    }
    // Runs the clock on in animation frames, with the main queue's work in between.
    void run(double seconds)
    {
        // Counts sixtieths of a second until the sum reaches seconds. There is no margin, so
        // rounding of the sum can add one frame.
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    static bool hidden(Controller& controller, const char* area)
    {
        return controller.multiSplitView()->isAreaHidden(QString::fromLatin1(area));
    }

    // Declared first, so it is destroyed last, after the windows that read the preferences.
    AppPreferencesScope appPreferences;
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    // Used by the empty-document test so that adding the activities can be undone.
    UndoManager undo;
    std::vector<std::shared_ptr<Controller>> controllers;
};

TEST_F(MainWindowTest, AnEmptyDocumentOpensCollapsedAndOpensOutWhenItsFirstActivitiesArrive)
{
    // Every activity is removed without undo, so the document is empty before the window opens.
    doc.data->removeActivitiesWithIndexesNotUndoable(IndexSet::range(0, doc.data->activities().size()));
    doc.data->setUndoManager(&undo);
    Controller& controller = open(doc.data);
    EXPECT_TRUE(controller.startedCollapsed());
    EXPECT_TRUE(controller.isShowingEmptyDocument());
    // Collapsed means sidebar, list and chart are hidden, while the map, the status line and the
    // top and content areas stay.
    for (const char* area : {"sidebar", "collection", "chart"})
        EXPECT_TRUE(hidden(controller, area)) << area;
    for (const char* area : {"track", "status", "top", "content"})
        EXPECT_FALSE(hidden(controller, area)) << area;
    ASSERT_TRUE(controller.displayModeSegment());
    EXPECT_FALSE(controller.displayModeSegment()->isEnabled());

    // Adding activities starts the overlay's removal at once and ends the empty state.
    doc.data->addActivitiesUndoable(doc.activities);
    EXPECT_TRUE(controller.isRemovingEmptyDocumentOverlayController());
    EXPECT_FALSE(controller.isShowingEmptyDocument());
    // The welcome panel slides out first.
    run(TarvikEmptyDocumentOverlayController::kSlideDelay + TarvikEmptyDocumentOverlayController::kSlideDuration + 0.05);
    EXPECT_EQ(controller.emptyDocumentOverlayController(), nullptr);
    // Then the areas slide. 0.3 s later a sizing animation runs with the chart still hidden. After
    // 0.3 s more, sidebar and list are shown, with the first activity of the collection selected.
    // The chart follows after another 0.6 s.
    run(0.3);
    EXPECT_TRUE(controller.multiSplitView()->isSizingAnimationRunning());
    EXPECT_TRUE(hidden(controller, "chart"));
    run(0.3);
    EXPECT_FALSE(hidden(controller, "sidebar"));
    EXPECT_FALSE(hidden(controller, "collection"));
    ASSERT_EQ(controller.currentActivitySelection().size(), 1);
    EXPECT_EQ(controller.currentActivitySelection().first(), controller.currentActivityCollection().first());
    EXPECT_TRUE(controller.displayModeSegment()->isEnabled());
    run(0.6);
    EXPECT_FALSE(hidden(controller, "chart"));
    EXPECT_FALSE(controller.isRemovingEmptyDocumentOverlayController());

    // Deleting everything again leaves the window open.
    undo.undo();
    MainQueue::drain();
    // Undoing the addition empties the document again, yet the window does not return to the empty
    // state and the list stays shown.
    EXPECT_FALSE(controller.isShowingEmptyDocument());
    EXPECT_FALSE(hidden(controller, "collection"));
}

TEST_F(MainWindowTest, TheChartShowsAtLaunchAsShowChartHideAutomaticallyAndSelectMostRecentSay)
{
    struct Row {
        bool showChart, hideAutomatically, selectMostRecent, visible;
    };
    // Each row is showChart, hideAutomatically, selectMostRecent and the result. From the rows,
    // the chart is visible when showChart is set and either hideAutomatically is off or
    // selectMostRecent is on. So (true, true, false) is the one hidden row with showChart set.
    const Row rows[] = {
        {false, false, false, false}, {false, false, true, false}, {false, true, false, false},
        {false, true, true, false},   {true, false, false, true},  {true, false, true, true},
        {true, true, false, false},   {true, true, true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Controller::chartVisibleAtLaunch(row.showChart, row.hideAutomatically, row.selectMostRecent), row.visible)
            << row.showChart << row.hideAutomatically << row.selectMostRecent;
    }
    // And in a window: the chart hides automatically while nothing is selected at launch.
    doc.data->preferences()->setShowChart(true);
    AppPreferencesScope::prefs().setHideChartAutomatically(true);
    AppPreferencesScope::prefs().setSelectMostRecentActivityAfterLaunch(false);
    // With no launch selection and hiding on, the chart starts hidden.
    EXPECT_TRUE(hidden(open(doc.data), "chart"));
    AppPreferencesScope::prefs().setSelectMostRecentActivityAfterLaunch(true);
    // With the launch selection on, the window opens uncollapsed, with chart and sidebar shown and
    // a current activity.
    Controller& selecting = open(doc.data);
    EXPECT_FALSE(hidden(selecting, "chart"));
    EXPECT_FALSE(hidden(selecting, "sidebar"));
    EXPECT_FALSE(selecting.startedCollapsed());
    ASSERT_TRUE(selecting.currentActivity());
    EXPECT_EQ(selecting.currentActivity(), doc.activities[5]); // the latest dated one
}

TEST_F(MainWindowTest, DisplayModesSwitchAtOnceWhileTheListIsHiddenAndWhenTheSlideEndsOtherwise)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(0);
    Controller& controller = open(doc.data);
    ASSERT_EQ(controller.currentActivityDisplayController(), controller.collectionViewController());
    EXPECT_EQ(controller.displayModeSegment()->selectedSegment(), 0);

    // Shown: the list slides in, and becomes current only when the split view reports the end.
    preferences.setDisplayMode(1);
    // The segment shows 1 at once while the tiles stay current; 0.3 s lets the switch report its
    // end.
    EXPECT_TRUE(controller.multiSplitView()->isViewSwitchAnimationRunning());
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.collectionViewController());
    EXPECT_EQ(controller.displayModeSegment()->selectedSegment(), 1);
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.activityOutlineViewController());
    // Only the current display has its object controller connected; the outgoing one is
    // disconnected.
    EXPECT_TRUE(controller.activityOutlineViewController()->objectControllerConnected());
    EXPECT_FALSE(controller.collectionViewController()->objectControllerConnected());

    // Hidden: the switch is immediate and the list is shown again.
    preferences.setShowActivities(false);
    run(0.3);
    EXPECT_TRUE(hidden(controller, "collection"));
    // The switch happens within this call: no view-switch animation runs, and showActivities is
    // already true before any run.
    preferences.setDisplayMode(0);
    EXPECT_FALSE(controller.multiSplitView()->isViewSwitchAnimationRunning());
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.collectionViewController());
    EXPECT_TRUE(preferences.showActivities());
    run(0.3);
    EXPECT_FALSE(hidden(controller, "collection"));

    // An unknown mode shows the tiles.
    const std::pair<int, ActivityCollectionBaseViewController*> modes[] = {
        {2, controller.calendarViewController()},
        {3, controller.segmentOutlineViewController()},
        {7, controller.collectionViewController()},
        {2, controller.calendarViewController()},
        {-1, controller.collectionViewController()},
    };
    // Each mode is set and given 0.3 s to settle. Mode 2 gives the calendar, 3 the segment list,
    // and both 7 and -1 the tiles. Setting 2 after 7 checks that a fallback can be left.
    for (const auto& [mode, display] : modes) {
        preferences.setDisplayMode(mode);
        run(0.3);
        EXPECT_EQ(controller.currentActivityDisplayController(), display) << mode;
    }
}

TEST_F(MainWindowTest, TheCalendarModeShowsTheCalendarWithTheWindowsFilterAndSelection)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(2);
    // Files the activities into groups, so the sidebar has a Running group to select.
    doc.data->resetActivityGroups();
    Controller& controller = open(doc.data);
    ActivityCalendarViewController& calendar = *controller.calendarViewController();
    ASSERT_EQ(controller.currentActivityDisplayController(), &calendar);
    EXPECT_TRUE(calendar.objectControllerConnected());
    EXPECT_FALSE(calendar.view()->isHidden());
    EXPECT_EQ(calendar.currentObjectCollection().size(), doc.activities.size());

    // The sidebar's filter reaches the calendar.
    const auto running = doc.data->activityGroups()->groups()->findNodeOfType(ActivityGroupTypeAll, QStringLiteral("Running"));
    ASSERT_TRUE(running);
    // Selecting the group filters the calendar to the three running activities once the sidebar
    // has reported.
    controller.groupsViewController()->selectGroup(running.get());
    run(0.6);
    const QList<ObjectRef> runs = calendar.currentObjectCollection();
    EXPECT_EQ(runs.size(), 3);
    // A selection made in the calendar becomes the window's current activity.
    calendar.setCurrentSelection({doc.activities[3]});
    run(0.6);
    EXPECT_EQ(controller.currentActivity(), doc.activities[3]);

    // Away and back: let go of the content, then shown again with the filter and the selection.
    preferences.setDisplayMode(0);
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.collectionViewController());
    EXPECT_FALSE(calendar.objectControllerConnected());
    EXPECT_TRUE(calendar.combinedContent().isEmpty());
    preferences.setDisplayMode(2);
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController(), &calendar);
    EXPECT_EQ(calendar.currentObjectCollection(), runs);
    EXPECT_EQ(calendar.currentSelection(), QList<ObjectRef>{doc.activities[3]});
}

TEST_F(MainWindowTest, TheKeyboardFocusMovesToTheDisplayThatSlidInOnlyWhenTheOutgoingOneHadIt)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(0);
    Controller& controller = open(doc.data);
    ActivityCollectionBaseViewController* tiles = controller.collectionViewController();
    ActivityCollectionBaseViewController* list = controller.activityOutlineViewController();
    // The tiles hold the keyboard focus before the switch, so the focus follows to the list and
    // back.
    tiles->makeFirstResponder();
    ASSERT_TRUE(tiles->containsFirstResponder());

    preferences.setDisplayMode(1);
    run(0.3);
    ASSERT_EQ(controller.currentActivityDisplayController(), list);
    EXPECT_TRUE(list->containsFirstResponder());
    preferences.setDisplayMode(0);
    run(0.3);
    EXPECT_TRUE(tiles->containsFirstResponder());

    // The focus elsewhere stays there.
    ASSERT_TRUE(controller.window()->makeFirstResponder(nullptr));
    preferences.setDisplayMode(1);
    run(0.3);
    ASSERT_EQ(controller.currentActivityDisplayController(), list);
    EXPECT_FALSE(list->containsFirstResponder());
    EXPECT_EQ(controller.window()->firstResponder(), controller.window());
}

TEST_F(MainWindowTest, TheDisplayModeSegmentHidesTheDashboardAndIgnoresItsOwnUpdates)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    Controller& controller = open(doc.data);
    preferences.setDashboardVisible(true);
    // Clicking a segment writes the display mode and hides the dashboard.
    controller.displayModeSegment()->clickSegment(1);
    EXPECT_FALSE(preferences.dashboardVisible());
    EXPECT_EQ(preferences.displayMode(), 1);
    EXPECT_EQ(controller.displayModeSegmentIndex(), 1);
    run(0.3);
    // A mode beyond the segments leaves the segment where it is.
    preferences.setDisplayMode(9);
    EXPECT_EQ(controller.displayModeSegment()->selectedSegment(), 1);
}

TEST_F(MainWindowTest, AForeignViewAtTheEndOfASwitchIsAProgrammingError)
{
    Controller& controller = open(doc.data);
    View foreign;
    // A view that is not one of the window's displays, reported as ordered in, throws
    // platform::Exception.
    EXPECT_THROW(controller.multiSplitViewDidOrderInView(*controller.multiSplitView(), &foreign, nullptr),
                 platform::Exception);
}

TEST_F(MainWindowTest, TheStatusLineDescribesTheFilteredActivitiesUntilTwoAreSelected)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setStatusMessageVerbosity(1);
    preferences.setDisplayMode(1); // the list reports its selection
    Controller& controller = open(doc.data);
    auto statusText = [&] { return controller.statusViewController()->statusText()->text(); };
    const TarvikDataStatus status(doc.data->athlete());
    // The message over every activity at verbosity 1, which is expected while fewer than two are
    // selected.
    const QString all = status.activityStatusMessageWithActivities(doc.data->activities(), true, 1);

    // The user's selection in the list's table.
    ActivityOutlineViewController& list = *controller.activityOutlineViewController();
    auto select = [&](std::initializer_list<int> indexes) {
        IndexSet rows;
        for (int index : indexes)
            rows.addIndex(list.outlineView()->rowForItem(list.outlineItemForObject(doc.activities[index])));
        list.outlineView()->selectRowIndexes(rows, false);
        run(0.6); // the selection's report, then the line's fade
    };
    select({1});
    EXPECT_EQ(controller.currentActivitySelection().size(), 1);
    EXPECT_EQ(statusText(), all);

    select({1, 3});
    const QList<platform::Ref<Activity>> selection = controller.currentActivitySelection();
    ASSERT_EQ(selection.size(), 2);
    // From two selected on, the message covers the selection only.
    EXPECT_EQ(statusText(), status.activityStatusMessageWithActivities(selection, true, 1));
    EXPECT_NE(statusText(), all);

    // With a predicate, fewer than two selected: only what passes it.
    select({1});
    const auto running = ComparisonPredicate::withKeyPath(QStringLiteral("activityTypeId"), PredicateOperatorType::EqualTo,
                                                          QStringLiteral("Running"));
    // Not animated, so the line changes within the call. With one selected it describes the
    // activities that pass the predicate, the running ones.
    controller.updateStatusAnimated(false, running);
    QList<platform::Ref<Activity>> runs;
    for (const auto& activity : doc.data->activities())
        if (activity->activityTypeId() == QStringLiteral("Running"))
            runs << activity;
    EXPECT_EQ(statusText(), status.activityStatusMessageWithActivities(runs, true, 1));

    // Clicking the line steps the verbosity round, which the line follows.
    for (int expected : {2, 0, 1}) {
        // Each click steps the verbosity: 1, 2, 0 and back to 1, wrapping after 2.
        controller.statusViewControllerWasClicked(*controller.statusViewController());
        EXPECT_EQ(preferences.statusMessageVerbosity(), expected);
    }
    // A verbosity set directly also reaches the line once it has updated.
    preferences.setStatusMessageVerbosity(2);
    run(0.5);
    EXPECT_EQ(statusText(), status.activityStatusMessageWithActivities(doc.data->activities(), true, 2));
}

TEST_F(MainWindowTest, ADividerDragStoresTheLayoutAndANewWindowRestoresIt)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    Controller& first = open(doc.data);
    first.window()->orderFront();
    QZMultiSplitView& split = *first.multiSplitView();
    // The first divider of the container is the one dragged; its centre is converted to window
    // coordinates for the simulated mouse.
    QZMultiSplitLayoutArea* container = split.areaWithName(QStringLiteral("container"));
    const double sidebarWidth = split.areaWithName(QStringLiteral("sidebar"))->frame().width();
    const QRectF divider = split.dividerRectForIndex(0, container);
    ASSERT_FALSE(divider.isEmpty());
    // No layout is stored before the drag.
    EXPECT_TRUE(preferences.splitLayoutForKey(kTarvikWindowControllerSplitLayoutKey).isNil());

    EventSimulator input(*first.window());
    const QPointF from = split.convertPointToView(divider.center(), nullptr);
    // A 40-point drag to the right widens the sidebar by 40, within one point, and stores the
    // layout as a dictionary.
    input.mouseDown(from);
    input.mouseDragged(from + QPointF(40, 0));
    input.mouseUp(from + QPointF(40, 0));
    const double dragged = split.areaWithName(QStringLiteral("sidebar"))->frame().width();
    EXPECT_NEAR(dragged, sidebarWidth + 40, 1.0);
    const platform::CodedValue stored = preferences.splitLayoutForKey(kTarvikWindowControllerSplitLayoutKey);
    ASSERT_EQ(stored.kind(), platform::CodedValue::Kind::Dictionary);

    // A second window on the same document reads the stored layout and gets the dragged width.
    Controller& second = open(doc.data);
    EXPECT_NEAR(second.multiSplitView()->areaWithName(QStringLiteral("sidebar"))->frame().width(), dragged, 1.0);

    // A damaged layout, or one of other areas, leaves the built one.
    for (const platform::CodedValue& damaged :
         {platform::CodedValue(QStringLiteral("not a layout")),
          platform::CodedValue::dictionary({platform::CodedValue(kQZMultiSplitViewAreaSubAreasKey)},
                                           {platform::CodedValue::array({platform::CodedValue::dictionary(
                                               {platform::CodedValue(kQZMultiSplitViewAreaNameKey),
                                                platform::CodedValue(kQZMultiSplitViewAreaSpaceKey)},
                                               {platform::CodedValue(QStringLiteral("elsewhere")),
                                                platform::CodedValue(-5.0)})})})}) {
        // Two damaged layouts are tried: a plain string, and a dictionary whose only area is named
        // "elsewhere" with a space of -5. With either stored, a new window keeps its built layout
        // and the sidebar's first width.
        preferences.saveSplitLayout(damaged, kTarvikWindowControllerSplitLayoutKey);
        Controller& third = open(doc.data);
        EXPECT_NEAR(third.multiSplitView()->areaWithName(QStringLiteral("sidebar"))->frame().width(), sidebarWidth, 1.0);
    }
}

TEST_F(MainWindowTest, TheToolbarStartsInItsDefaultOrderAndKeepsACustomisedOne)
{
    Controller& first = open(doc.data);
    Toolbar* toolbar = first.toolbar();
    ASSERT_TRUE(toolbar);
    // The default configuration: this identifier, icon-only display, customisable and autosaved,
    // items in the default order, with four display-mode, five window-feature and two
    // document-feature segments.
    EXPECT_EQ(toolbar->identifier(), QStringLiteral("Tarvik4Plus"));
    EXPECT_EQ(toolbar->displayMode(), ToolbarDisplayMode::IconOnly);
    EXPECT_TRUE(toolbar->allowsUserCustomization());
    EXPECT_TRUE(toolbar->autosavesConfiguration());
    EXPECT_EQ(toolbar->itemIdentifiers(), Controller::toolbarDefaultItemIdentifierList());
    EXPECT_EQ(first.window()->toolbar().get(), toolbar);
    ASSERT_TRUE(first.displayModeSegment());
    EXPECT_EQ(first.displayModeSegment()->segmentCount(), 4);
    EXPECT_EQ(first.windowFeaturesSegment()->segmentCount(), 5);
    EXPECT_EQ(first.documentFeaturesSegment()->segmentCount(), 2);
    EXPECT_EQ(first.displayModeSegment()->toolTipForSegment(1), QStringLiteral("Show the activities as a list"));
    EXPECT_EQ(toolbar->itemWithIdentifier(TarvikMainToolbarItem::Search)->label(), QStringLiteral("Search"));

    // Customised: the search field first, the places item gone; a new window keeps it.
    const int places = int(toolbar->itemIdentifiers().indexOf(TarvikMainToolbarItem::Places));
    // Removing the item also removes the window's places segment. Moving the last item to index 0
    // is what puts the search field first, so it is last in the default order.
    toolbar->removeItemAtIndex(places);
    EXPECT_FALSE(first.showPlacesSegment());
    toolbar->moveItem(int(toolbar->itemIdentifiers().size()) - 1, 0);
    const QStringList customised = toolbar->itemIdentifiers();
    // The configuration is autosaved, so a second window builds the customised toolbar.
    Controller& second = open(doc.data);
    EXPECT_EQ(second.toolbar()->itemIdentifiers(), customised);
    EXPECT_FALSE(second.showPlacesSegment());

    // A stored configuration naming items the window does not know: they are skipped.
    QVariantMap configuration = second.toolbar()->configurationDictionary();
    QVariantList items = configuration.value(QStringLiteral("items")).toList();
    ASSERT_FALSE(items.isEmpty());
    {
        // An unknown identifier stored at index 1 is dropped when a third window builds its
        // toolbar, leaving exactly the customised items.
        items.insert(1, QStringLiteral("no-such-item"));
        configuration.insert(QStringLiteral("items"), items);
        UserDefaults::standard().setObject(configuration, Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        Controller& third = open(doc.data);
        EXPECT_EQ(third.toolbar()->itemIdentifiers(), customised);
    }
}

TEST_F(MainWindowTest, ASearchFieldAddedBackHasItsRecentSearchesAndButtonAction)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    // Recent searches are kept newest first: after bergen, race and then coast, the list reads
    // coast, race, bergen.
    preferences.addSearchFilter(QStringLiteral("bergen"));
    preferences.addSearchFilter(QStringLiteral("race"));
    Controller& controller = open(doc.data);
    Toolbar& toolbar = *controller.toolbar();
    ASSERT_TRUE(controller.searchField());
    EXPECT_EQ(controller.searchField()->recentSearches(), preferences.recentSearchFilters());

    const int index = int(toolbar.itemIdentifiers().indexOf(TarvikMainToolbarItem::Search));
    toolbar.removeItemAtIndex(index);
    EXPECT_FALSE(controller.searchField());
    // Added while the field is gone; the field inserted again reads the current list, coast
    // included.
    preferences.addSearchFilter(QStringLiteral("coast"));
    toolbar.insertItemWithItemIdentifier(TarvikMainToolbarItem::Search, 0);
    SearchField* field = controller.searchField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->recentSearches(), (QStringList{"coast", "race", "bergen"}));
    // The re-inserted field's search button and text changes are wired to this controller.
    EXPECT_EQ(field->searchButtonTarget(), &controller);
    EXPECT_EQ(field->searchButtonAction(), QStringLiteral("searchFieldSearchButtonClicked:"));
    EXPECT_EQ(field->action(), QStringLiteral("searchFieldTextChanged:"));

    // A search stores its text among the recent ones.
    field->typeText(QStringLiteral("hill"));
    // A performed search puts its text first, both in the document's recent searches and in the
    // field; clearing empties both.
    field->performSearch();
    EXPECT_EQ(preferences.recentSearchFilters().first(), QStringLiteral("hill"));
    EXPECT_EQ(field->recentSearches().first(), QStringLiteral("hill"));
    controller.clearSearchFilters(nullptr);
    EXPECT_TRUE(field->recentSearches().isEmpty());
    EXPECT_TRUE(preferences.recentSearchFilters().isEmpty());
}

TEST_F(MainWindowTest, TheAthleteButtonShowsTheNameOrTheNoNameTextAndARoundPicture)
{
    Controller& controller = open(doc.data);
    Button* button = controller.athleteToolbarButton();
    ASSERT_TRUE(button);
    // An empty name shows the no-name text, and names are padded with one space on each side.
    doc.data->athlete()->setName(QString());
    EXPECT_EQ(button->title(), QStringLiteral(" No Name "));
    doc.data->athlete()->setName(QStringLiteral("Kari"));
    EXPECT_EQ(button->title(), QStringLiteral(" Kari "));
    EXPECT_EQ(button->image().size(), QSizeF(24, 24));
    // Without a picture the placeholder is drawn; the corners stay clear, the centre does not.
    const QImage image = Controller::athleteToolbarImage(Image()).bitmap();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QImage drawn = Controller::athleteToolbarImage(doc.data->athlete()->pictureOrPlaceHolder()).bitmap();
    EXPECT_GT(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 0);
}

TEST_F(MainWindowTest, TheToolbarFollowsItsVisibilityPreferenceAndWaitsForTheFirstActivities)
{
    AppPreferencesScope::prefs().setMainToolbarVisible(false);
    Controller& hiddenBar = open(doc.data);
    // With the preference off, the toolbar starts hidden; showing it from the window writes the
    // preference back.
    EXPECT_FALSE(hiddenBar.toolbar()->isVisible());
    hiddenBar.window()->toggleToolbarShown();
    EXPECT_TRUE(AppPreferencesScope::prefs().mainToolbarVisible());

    // While an empty document waits, items added by customisation arrive disabled but sync
    // and the action menu.
    doc.data->removeActivitiesWithIndexesNotUndoable(IndexSet::range(0, doc.data->activities().size()));
    Controller& empty = open(doc.data);
    Toolbar& toolbar = *empty.toolbar();
    // Removing each item and inserting it again at index 0 makes it a newly added item. The search
    // field, which is not re-added, is disabled as well.
    for (const QString& identifier : {TarvikMainToolbarItem::Places, TarvikMainToolbarItem::Sync}) {
        toolbar.removeItemAtIndex(int(toolbar.itemIdentifiers().indexOf(identifier)));
        toolbar.insertItemWithItemIdentifier(identifier, 0);
    }
    ASSERT_TRUE(empty.showPlacesSegment());
    EXPECT_FALSE(empty.showPlacesSegment()->isEnabled());
    ASSERT_TRUE(empty.syncSegment());
    EXPECT_TRUE(empty.syncSegment()->isEnabled());
    EXPECT_FALSE(empty.searchField()->isEnabled());
}

TEST_F(MainWindowTest, TheSidebarsGroupFiltersTheListAndTheStatusLine)
{
    doc.data->preferences()->setStatusMessageVerbosity(1);
    doc.data->resetActivityGroups(); // the fixture's activities were added without filing them
    Controller& controller = open(doc.data);
    const auto running = doc.data->activityGroups()->groups()->findNodeOfType(ActivityGroupTypeAll, QStringLiteral("Running"));
    ASSERT_TRUE(running);
    // Selecting the group sets the window's filter predicate. The activities that pass it are
    // counted independently and must be the three running ones.
    controller.groupsViewController()->selectGroup(running.get());
    run(0.6); // the sidebar's report, then the line's fade
    ASSERT_TRUE(controller.filterPredicate());
    QList<platform::Ref<Activity>> runs;
    for (const auto& activity : doc.data->activities())
        if (controller.filterPredicate()->evaluateWithObject(ObjectRef(activity)))
            runs << activity;
    EXPECT_EQ(runs.size(), 3);
    for (const auto& activity : runs)
        EXPECT_EQ(activity->activityTypeId(), QStringLiteral("Running"));
    // The current display arranges the same three, and the status line describes them.
    EXPECT_EQ(controller.currentActivityDisplayController()->contentObjectsController()->arrangedObjects().size(), 3);
    EXPECT_EQ(controller.statusViewController()->statusText()->text(),
              TarvikDataStatus(doc.data->athlete()).activityStatusMessageWithActivities(runs, true, 1));

    // A switch of display keeps the filter.
    doc.data->preferences()->setDisplayMode(1);
    // After the switch to the list, three objects are still arranged.
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController()->contentObjectsController()->arrangedObjects().size(), 3);
}

TEST_F(MainWindowTest, ANewWindowSelectsTheActivityLastSelectedInThisDocument)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    // The remembered activity is stored under the document's id, which must exist.
    ASSERT_TRUE(preferences.documentID());
    preferences.setDisplayMode(1);
    Controller& first = open(doc.data);
    ActivityOutlineViewController& list = *first.activityOutlineViewController();
    list.outlineView()->selectRowIndexes(
        IndexSet{list.outlineView()->rowForItem(list.outlineItemForObject(doc.activities[2]))}, false);
    run(0.3);
    ASSERT_EQ(first.currentActivity(), doc.activities[2]);
    // Selecting in the list stores activity 2's id for this document. A second window opens with
    // the launch selection on and makes that activity current.
    EXPECT_EQ(AppPreferencesScope::prefs().LastSelectedActivityIdForDocumentId(*preferences.documentID()),
              doc.activities[2]->uniqueId());
    Controller& second = open(doc.data);
    EXPECT_EQ(second.currentActivity(), doc.activities[2]);
}

TEST_F(MainWindowTest, TheWindowDrawsOffscreenWithToolbarAndStatusLine)
{
    Controller& controller = open(doc.data);
    // Ordered front and run for 0.5 s, so the layout and the status line's text are in place
    // before the grab.
    controller.window()->orderFront();
    run(0.5);
    const QImage image = controller.window()->widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The grab is taller than the split view because it includes the toolbar above the content.
    EXPECT_GT(image.height(), int(controller.multiSplitView()->frame().height())); // the toolbar above the content
    EXPECT_FALSE(controller.statusViewController()->statusText()->text().isEmpty());
}

} // namespace
