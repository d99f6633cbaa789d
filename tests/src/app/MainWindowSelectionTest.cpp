// The main window turns selections into chart, map, places and status line, and follows its
// window features with their animations and the focus mode.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TarvikActivitySelectionCoordinator.h"
#include "src/charts/TrackViewController.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/ActivityGroupType.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/views/ActivityOutlineViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZMultiSplitView.h"
#include "framework/controls/QZStatusTextView.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

using ActivityList = QList<Ref<Activity>>;

// Ten minutes of running north from a start that differs per activity.
Track selectionTestTrack(Date start, double latitude)
{
    Track track;
    // Takes one point per second from 0 to 600 inclusive, 601 points. The latitude grows by 3.0 /
    // 111195.0 per second, so at second 600 it is latitude + 1800 / 111195, about 0.016 higher.
    // The integer division in 120 + second / 20 raises that argument by one every 20 seconds, from
    // 120 to 150.
    for (int second = 0; second <= 600; ++second)
        track.emplace_back(start.addingTimeInterval(second), 0.0, latitude + 3.0 * second / 111195.0, 5.32, 20.0, 20.0,
                           TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), 120 + second / 20, 85,
                           TrackPointNumber());
    return track;
}

// Reduces a list to a set of raw pointers, so a comparison ignores order and repeats; used where a
// test checks which activities are shown but not their order.
QSet<Activity*> membersOf(const ActivityList& activities)
{
    QSet<Activity*> members;
    for (const auto& activity : activities)
        members.insert(activity.get());
    return members;
}

// SetUp saves three app-wide preferences and overrides them, gives the first six activities
// tracks, and shows every area in list mode; TearDown destroys the window, drains the queue and
// puts the preferences back. Tests call open, then act through select, deliver or the controller,
// and run the manual clock to let delays and animations pass.
class MainWindowSelectionTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The shared preferences outlive the test, so their values are saved here and restored in
        // TearDown.
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        m_savedHide = preferences.hideChartAutomatically();
        m_savedSelect = preferences.selectMostRecentActivityAfterLaunch();
        m_savedLimit = preferences.maximumNumberOfActivitiesInChartAndTrack();
        preferences.setHideChartAutomatically(false);
        preferences.setSelectMostRecentActivityAfterLaunch(false);
        // Four is below the six activities the tests can select, so the limit is observable: six
        // selected, four charted.
        preferences.setMaximumNumberOfActivitiesInChartAndTrack(4);
        // Requires the document to hold at least six activities. Each track starts at its
        // activity's own date and at latitude 60.0, 60.1 and so on up to 60.5, so the six
        // activities show apart on the map.
        for (int index = 0; index < 6; ++index) {
            const auto& activity = doc.activities[index];
            activity->setTrack(std::make_shared<Track>(selectionTestTrack(*activity->date(), 60.0 + index * 0.1)));
            activity->updateTrackFlags();
        }
        TarvikDocumentPreferences& document = *doc.data->preferences();
        // Mode 1 is the list, which select() clicks through; the other settings show chart, map,
        // sidebar and list, so no area starts hidden.
        document.setDisplayMode(1);
        document.setShowChart(true);
        document.setShowTrack(true);
        document.setShowSidebar(true);
        document.setShowActivities(true);
    }
    void TearDown() override
    {
        // The controller goes first, and the queue is drained while the document and the manual
        // clock still exist, so work left queued by the window runs now and not in a later test.
        controller.reset();
        MainQueue::drain();
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        preferences.setHideChartAutomatically(m_savedHide);
        preferences.setSelectMostRecentActivityAfterLaunch(m_savedSelect);
        preferences.setMaximumNumberOfActivitiesInChartAndTrack(m_savedLimit);
        UiTest::TearDown();
    }
    void open()
    {
        // Building the window creates the views; the half-second run lets opening animations and
        // queued work finish before the test acts.
        controller = std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef());
        controller->window();
        run(0.5);
    }
    void run(double seconds)
    {
        // Runs one frame per 1/60 s. The 1e-9 margin stops rounding of the summed steps from
        // adding a frame: run(0.3) runs 18 frames, exactly 0.3 s on the clock.
        for (double passed = 0; passed < seconds - 1e-9; passed += 1.0 / 60) {
            // Clock first, then the animation frame, then the queue, so work posted by an
            // animation, or a delayed delivery that has fallen due, runs within the same frame.
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    // Selects rows in the list as a click does; delivered 0.25 s later.
    void select(std::initializer_list<int> indexes)
    {
        // Each index is mapped to its row through the outline item. The row set is the complete
        // new selection, so a call lists every activity that should be selected: select({5, 4})
        // keeps 5 and adds 4.
        ActivityOutlineViewController& list = *controller->activityOutlineViewController();
        IndexSet rows;
        for (int index : indexes)
            rows.addIndex(list.outlineView()->rowForItem(list.outlineItemForObject(doc.activities[index])));
        list.outlineView()->selectRowIndexes(rows, false);
    }
    // Keeps the order given, so EXPECT_EQ against a list checks order as well as membership.
    ActivityList activities(std::initializer_list<int> indexes) const
    {
        ActivityList list;
        for (int index : indexes)
            list << doc.activities[index];
        return list;
    }
    // These read what the chart and the map actually show, as opposed to the window's selection.
    ActivityList charted() const { return controller->chartViewController()->chartManager().currentActivities(); }
    ActivityList mapped() const { return controller->trackViewController()->controller().allDisplayedActivities(); }
    // Area names are those of the split view's layout, such as "chart", "track", "sidebar" and
    // "collection".
    bool areaHidden(const char* name) const { return controller->multiSplitView()->isAreaHidden(QString::fromLatin1(name)); }
    // Empties chart and map, so that a later update shows.
    void clearChartAndMap()
    {
        controller->chartViewController()->showActivities({});
        controller->trackViewController()->showActivities({}, {});
    }
    void deliver(const ActivityList& selection)
    {
        // Calls the window's selection action directly, with the activities wrapped as object
        // references in a variant. Unlike select() there is no list and no 0.25 s wait, so its
        // effect can be checked right after the call.
        QList<ObjectRef> objects;
        for (const auto& activity : selection)
            objects << activity;
        controller->performAction(QStringLiteral("activitySelectionChanged:"),
                                  ActionArgument::value(QVariant::fromValue(objects)));
    }

    // Members are destroyed in reverse order: the controller first, then the document, then the
    // clock.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikWindowController> controller;

private:
    // Placeholders only; SetUp overwrites all three with the current preferences before changing
    // them.
    bool m_savedHide = false, m_savedSelect = false;
    qint64 m_savedLimit = 4;
};

TEST_F(MainWindowSelectionTest, ChartAndMapShowTheEarliestSelectedUpToTheLimitAndTheStatusLineAllOfThem)
{
    open();
    // One after another, each delivered: 5, then 4, then 3 join the selection.
    select({5});
    // 0.3 s is longer than the 0.25 s delay, so each of these three selections is delivered on its
    // own.
    run(0.3);
    select({5, 4});
    run(0.3);
    select({5, 4, 3});
    run(0.3);
    // A burst of three more arrives once, 0.25 s after its last change.
    select({5, 4, 3, 2});
    run(0.1);
    select({5, 4, 3, 2, 1});
    run(0.1);
    select({5, 4, 3, 2, 1, 0});
    // The last change is only 0.2 s old, short of the delay, so the burst has not arrived yet and
    // the chart still holds 5, 4 and 3.
    run(0.2);
    EXPECT_EQ(membersOf(charted()), membersOf(activities({5, 4, 3})));
    // Now 0.3 s after the last change, the six are delivered at once.
    run(0.1);
    // Six selected against a limit of four: chart and map take the four selected first, 5, 4, 3
    // and 2, and leave out 1 and 0, which joined last.
    const auto firstFour = membersOf(activities({5, 4, 3, 2}));
    EXPECT_EQ(membersOf(charted()), firstFour);
    EXPECT_EQ(membersOf(mapped()), firstFour);
    const ActivityList all = activities({5, 4, 3, 2, 1, 0});
    // The status line is built from the whole selection, all six, not from the four the limit lets
    // through.
    EXPECT_EQ(controller->statusViewController()->statusText()->text(),
              TarvikDataStatus(doc.data->athlete())
                  .activityStatusMessageWithActivities(controller->currentActivitySelection(), true,
                                                       doc.data->preferences()->statusMessageVerbosity()));
    EXPECT_EQ(membersOf(controller->currentActivitySelection()), membersOf(all));
    // The primary activity is the one selected first.
    EXPECT_EQ(controller->currentPrimaryActivity(), doc.activities[5]);

    // The same set again updates neither chart nor map.
    clearChartAndMap();
    // The clear went to chart and map directly and left the window's selection as it was.
    // Delivering the same six therefore counts as no change, and both stay empty.
    deliver(all);
    run(0.3);
    EXPECT_TRUE(charted().isEmpty());
    EXPECT_TRUE(mapped().isEmpty());

    // The lowest limit shows the one selected first (the preference refuses values below one).
    AppPreferences::sharedPreferences().setMaximumNumberOfActivitiesInChartAndTrack(1);
    select({1});
    run(0.3);
    select({1, 0});
    run(0.3);
    // Compared as lists: exactly one activity, and it is 1, which was selected before 0.
    EXPECT_EQ(charted(), activities({1}));
    EXPECT_EQ(mapped(), activities({1}));
}

TEST_F(MainWindowSelectionTest, ASelectionSetInCodeReachesChartAndMapLikeAClick)
{
    struct Case {
        const char* what;
        int displayMode;
    };
    // Runs once with the tiles and once with the list, each time on a fresh window opened in that
    // mode.
    for (const Case& row : {Case{"tile grid", 0}, Case{"list", 1}}) {
        SCOPED_TRACE(row.what);
        doc.data->preferences()->setDisplayMode(row.displayMode);
        open();
        // Set in code, not by a click; 0.4 s is more than the delay a clicked selection has.
        controller->setCurrentActivitySelection(activities({3}));
        run(0.4);
        EXPECT_EQ(charted(), activities({3}));
        EXPECT_EQ(mapped(), activities({3}));
        // Destroys this row's window and drains its queued work before the next row opens another.
        controller.reset();
        MainQueue::drain();
    }
}

TEST_F(MainWindowSelectionTest, OneSelectionCoordinatorLinksTheChartAndTheMap)
{
    open();
    TarvikActivitySelectionCoordinator* coordinator = controller->selectionCoordinator();
    ASSERT_NE(coordinator, nullptr);
    // The coordinator holds the same chart manager and track controller as the window's chart and
    // map view controllers, compared by address.
    EXPECT_EQ(coordinator->chartController(), &controller->chartViewController()->chartManager());
    EXPECT_EQ(coordinator->trackController(), &controller->trackViewController()->controller());
}

TEST_F(MainWindowSelectionTest, TheLaunchSelectionReachesChartAndMapAndTheLastSelectedIsRemembered)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // The launch selection is looked up by activity id under this document's id, so both are
    // stored before the window opens; open's 0.5 s run lets the selection reach chart and map.
    const QString documentId = *doc.data->preferences()->documentID();
    preferences.setSelectMostRecentActivityAfterLaunch(true);
    preferences.setLastSelectedActivityId(doc.activities[4]->uniqueId(), documentId);
    open();
    EXPECT_EQ(charted(), activities({4}));
    EXPECT_EQ(mapped(), activities({4}));

    select({2});
    run(0.3);
    // A clicked and delivered selection replaces the stored id for this document.
    EXPECT_EQ(preferences.LastSelectedActivityIdForDocumentId(documentId), doc.activities[2]->uniqueId());
}

TEST_F(MainWindowSelectionTest, ASelectionWhileTheSidebarSlidesInStillReachesChartAndMap)
{
    // With automatic hiding on and the launch selection off from SetUp, the window opens with the
    // chart hidden. The sidebar also starts hidden, so showing it later starts a slide.
    AppPreferences::sharedPreferences().setHideChartAutomatically(true);
    doc.data->preferences()->setShowSidebar(false);
    open();
    // The automatic chart opens the window without it; the selection wants it back.
    ASSERT_TRUE(areaHidden("chart"));
    select({3});
    // At 0.15 s the selection is still waiting out its delay when the sidebar starts to slide in,
    // so it is delivered during the slide.
    run(0.15);
    doc.data->preferences()->setShowSidebar(true);
    ASSERT_TRUE(controller->multiSplitView()->isSizingAnimationRunning());
    // Long enough for both the delivery and the slide to end.
    run(0.5);
    EXPECT_EQ(charted(), activities({3}));
    EXPECT_EQ(mapped(), activities({3}));
    EXPECT_FALSE(areaHidden("sidebar"));
}

TEST_F(MainWindowSelectionTest, ALapClickInASelectedActivityOnlyMovesTheLapHighlight)
{
    open();
    select({0});
    run(0.3);
    // Activity 0 must be charted first, so the lap clicked below belongs to a selected activity.
    ASSERT_EQ(charted(), activities({0}));
    const auto laps = doc.activities[0]->laps();
    ASSERT_GE(laps.size(), 2);

    // Chart and map are emptied directly, so any refill caused by the lap click would show.
    clearChartAndMap();
    controller->lapSelectionChanged(*laps[1]);
    EXPECT_TRUE(charted().isEmpty());
    EXPECT_TRUE(controller->trackViewCurrentlyDisplayingLap());
    // The track view's own list still holds activity 0 while the lap is highlighted.
    EXPECT_EQ(controller->trackViewController()->activities(), activities({0}));

    // The same set delivered again only takes the highlight away.
    deliver(activities({0}));
    EXPECT_FALSE(controller->trackViewCurrentlyDisplayingLap());
    EXPECT_TRUE(charted().isEmpty());

    // A lap of another activity selects that activity, then highlights the lap.
    controller->lapSelectionChanged(*doc.activities[3]->laps()[0]);
    // No run comes before this check: the selection of activity 3 reaches the chart within the
    // call, with no click delay.
    EXPECT_EQ(charted(), activities({3}));
    EXPECT_TRUE(controller->trackViewCurrentlyDisplayingLap());
}

TEST_F(MainWindowSelectionTest, MapPlacesFilterByTheFinestRegionLevelAtWhichTheyDiffer)
{
    struct Region {
        const char *country, *division, *city;
    };
    // Activities 0 and 4 share country, division and city, and the others differ at some level. A
    // case expects the groups of the first level at which its activities differ.
    const Region regions[] = {{"NO", "Vestland", "Bergen"}, {"NO", "Vestland", "Voss"}, {"NO", "Oslo", "Oslo"},
                              {"SE", "Skane", "Malmo"},     {"NO", "Vestland", "Bergen"}, {"SE", "Stockholm", "Stockholm"}};
    for (int index = 0; index < 6; ++index) {
        doc.activities[index]->setRegionInfoCountryCode(QString::fromLatin1(regions[index].country));
        doc.activities[index]->setRegionInfoDivision(QString::fromLatin1(regions[index].division));
        doc.activities[index]->setRegionInfoCity(QString::fromLatin1(regions[index].city));
    }
    open();
    const auto value = [](ActivityGroupType type, const char* text) { return TarvikMakeValue(type, QString::fromLatin1(text)); };
    struct Case {
        const char* what;
        std::initializer_list<int> places;
        QSet<QString> regionGroups;
    };
    // Worked: {0, 3} is NO against SE, so two country groups. {0, 2} is NO for both but Vestland
    // against Oslo, so two division groups. {0, 1, 4} differs only in city, Bergen, Voss and
    // Bergen, so two city groups, with the repeated Bergen giving one.
    const Case cases[] = {
        {"two countries", {0, 3}, {value(ActivityGroupTypeRegionCountry, "NO"), value(ActivityGroupTypeRegionCountry, "SE")}},
        {"one country, two divisions",
         {0, 2},
         {value(ActivityGroupTypeRegionDivision, "Vestland"), value(ActivityGroupTypeRegionDivision, "Oslo")}},
        {"one division", {0, 1, 4}, {value(ActivityGroupTypeRegionCity, "Bergen"), value(ActivityGroupTypeRegionCity, "Voss")}},
    };
    ActivityGroupsViewController& sidebar = *controller->groupsViewController();
    // The ids selected before any filter. Each case starts from them, and the set difference
    // leaves only the region groups that case added.
    const QSet<QString> before = sidebar.selectedNodesIds();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        sidebar.selectNodesWithIds(before);
        controller->trackViewControllerRequestsFilterForActivities(activities(row.places));
        const QSet<QString> selected = sidebar.selectedNodesIds();
        EXPECT_EQ(selected - before, row.regionGroups);
    }

    // A double click on a place of one activity selects it; on a place of two it filters.
    sidebar.selectNodesWithIds(before);
    // A request for one activity selects it and is delivered after the delay; a request for two
    // filters like the first case, adding the two country groups.
    controller->trackViewControllerRequestsSelectionForActivities(activities({3}));
    run(0.3);
    EXPECT_EQ(controller->currentActivitySelection(), activities({3}));
    controller->trackViewControllerRequestsSelectionForActivities(activities({0, 3}));
    EXPECT_EQ(sidebar.selectedNodesIds() - before, cases[0].regionGroups);
}

TEST_F(MainWindowSelectionTest, FocusModeRevealsAHiddenMapFirstAndLeavingItRestoresSidebarAndList)
{
    // The map starts hidden, so entering focus mode has to reveal it first.
    doc.data->preferences()->setShowTrack(false);
    open();
    ASSERT_TRUE(areaHidden("track"));
    select({3});
    run(0.3);
    ASSERT_TRUE(controller->canEnterFocusMode());
    SegmentedControl& segment = *controller->windowFeaturesSegment();

    // The mode, the segment and the showTrack preference change within the call. The map's reveal
    // has already started, so nothing is left pending.
    controller->toggleFocusMode(nullptr);
    EXPECT_TRUE(controller->activityFocusMode());
    EXPECT_TRUE(segment.isSelectedForSegment(4));
    EXPECT_TRUE(doc.data->preferences()->showTrack());
    EXPECT_FALSE(controller->trackAreaRevealPending());
    run(0.3); // the map first
    EXPECT_FALSE(areaHidden("track"));
    EXPECT_FALSE(areaHidden("sidebar"));
    EXPECT_FALSE(areaHidden("collection"));
    // The first 0.3 s reveals the map while sidebar and list stay; after the remaining time both
    // are hidden.
    run(1.1); // then sidebar and list
    EXPECT_TRUE(areaHidden("sidebar"));
    EXPECT_TRUE(areaHidden("collection"));
    EXPECT_EQ(mapped(), activities({3}));
    // In focus mode segment 4 stays enabled and segment 0 is disabled.
    EXPECT_TRUE(segment.isEnabledForSegment(4));
    EXPECT_FALSE(segment.isEnabledForSegment(0));

    // Leaving brings back sidebar, list and map, and the showTrack preference stays on as focus
    // mode set it.
    controller->toggleFocusMode(nullptr);
    run(1.1);
    EXPECT_FALSE(controller->activityFocusMode());
    EXPECT_FALSE(segment.isSelectedForSegment(4));
    EXPECT_FALSE(areaHidden("sidebar"));
    EXPECT_FALSE(areaHidden("collection"));
    EXPECT_FALSE(areaHidden("track"));
    EXPECT_TRUE(doc.data->preferences()->showTrack());

    // While another area slides the split view would refuse the transition: nothing changes.
    doc.data->preferences()->setShowChart(false);
    // Hiding the chart starts a sizing animation. Toggling during it leaves the mode and the
    // segment unchanged, and no area is hidden afterwards.
    ASSERT_TRUE(controller->multiSplitView()->isSizingAnimationRunning());
    controller->toggleFocusMode(nullptr);
    EXPECT_FALSE(controller->activityFocusMode());
    EXPECT_FALSE(segment.isSelectedForSegment(4));
    run(1.1);
    EXPECT_FALSE(areaHidden("sidebar"));
    EXPECT_FALSE(areaHidden("collection"));
}

TEST_F(MainWindowSelectionTest, ShowingThePlacesInFocusModeLeavesItThenClearsTheSelection)
{
    open();
    select({3});
    run(0.3);
    // Focus mode needs a selection, so activity 3 is selected and delivered first; 1.1 s then
    // completes the transition.
    controller->toggleFocusMode(nullptr);
    run(1.1);
    ASSERT_TRUE(controller->activityFocusMode());
    // The selection survives while focus mode is being left and is cleared only afterwards, so
    // showing the places takes two steps: first leave, then clear.
    controller->performAction(QStringLiteral("showPlaces:"), nullptr);
    EXPECT_EQ(controller->currentActivitySelection(), activities({3}));
    run(1.1);
    EXPECT_FALSE(controller->activityFocusMode());
    // With the selection cleared the map shows no selected activity, while the track view holds
    // the list's places.
    run(0.3);
    EXPECT_TRUE(controller->currentActivitySelection().isEmpty());
    EXPECT_TRUE(mapped().isEmpty());
    EXPECT_FALSE(controller->trackViewController()->activities().isEmpty()) << "the places of the list";
}

TEST_F(MainWindowSelectionTest, WindowFeatureSegmentsAreEnabledByEditingFocusAndTheOtherFeatures)
{
    struct Case {
        const char* what;
        bool editing, sidebar, activities, track, selection;
        // enabled lists segments 0, 1, 2 and 4 in that order; segment 3 is not checked.
        bool enabled[4]; // segments 0, 1, 2 and 4
    };
    // From the table: a hidden map disables segment 1, and a hidden list disables 2. Hiding
    // sidebar and list together also disables 4, as does an empty selection, and an open track
    // editor disables all four.
    const Case cases[] = {
        {"all shown", false, true, true, true, true, {true, true, true, true}},
        {"map hidden", false, true, true, false, true, {true, false, true, true}},
        {"list hidden", false, true, false, true, true, {true, true, false, true}},
        {"sidebar and list hidden", false, false, false, true, true, {true, true, false, false}},
        {"nothing selected", false, true, true, true, false, {true, true, true, false}},
        {"track editor open", true, true, true, true, true, {false, false, false, false}},
    };
    open();
    SegmentedControl& segment = *controller->windowFeaturesSegment();
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        preferences.setShowSidebar(row.sidebar);
        preferences.setShowActivities(row.activities);
        preferences.setShowTrack(row.track);
        // Every row sets all three areas and the selection itself, so rows do not depend on each
        // other; 0.5 s lets the areas finish sliding.
        controller->setCurrentActivitySelection(row.selection ? activities({2}) : ActivityList());
        run(0.5);
        // Editing is switched on only after the layout has settled, and availability is recomputed
        // explicitly before the segments are read.
        preferences.setEditingTrackData(row.editing);
        controller->reflectWindowFeaturesAvailability();
        const int segments[] = {0, 1, 2, 4};
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(segment.isEnabledForSegment(segments[index]), row.enabled[index]) << "segment " << segments[index];
        // The places segment is enabled exactly when something is selected.
        EXPECT_EQ(controller->showPlacesSegment()->isEnabledForSegment(0), row.selection);
        // Editing is switched off and the window settles, so the next row starts outside the
        // editor.
        preferences.setEditingTrackData(false);
        run(0.5);
    }
}

TEST_F(MainWindowSelectionTest, TheAutomaticChartNeverChangesThePreferenceAndAlwaysCompletes)
{
    struct Case {
        const char* what;
        bool hideAutomatically, otherAreaSliding, show;
        bool completedAtOnce, chartHiddenAfter;
    };
    // Worked: with the option off, the call completes at once and changes nothing. Hiding a shown
    // chart completes only when its slide ends. Showing a shown chart completes at once. A hide
    // while the sidebar slides completes at once and leaves the chart showing. In every case the
    // completion runs exactly once and showChart stays true.
    const Case cases[] = {
        {"automatic chart off", false, false, false, true, false},
        {"hide", true, false, false, false, true},
        {"show what is shown", true, false, true, true, false},
        {"hide while another area slides", true, true, false, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        AppPreferences::sharedPreferences().setHideChartAutomatically(row.hideAutomatically);
        doc.data->preferences()->setShowSidebar(true);
        open();
        // With hiding on and no launch selection the chart may open hidden, so it is revealed
        // first and each row starts from a shown chart.
        if (areaHidden("chart")) {
            controller->multiSplitView()->revealAreaNamed(QStringLiteral("chart"));
            run(0.3);
        }
        // Hiding the sidebar starts the slide the fourth case needs.
        if (row.otherAreaSliding)
            doc.data->preferences()->setShowSidebar(false);
        int completions = 0;
        // Completions are counted right away and again after 0.5 s, which tells an immediate
        // completion from one at the end of the animation.
        controller->autoToggleChart(row.show, [&completions](bool) { ++completions; });
        EXPECT_EQ(completions, row.completedAtOnce ? 1 : 0);
        run(0.5);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(areaHidden("chart"), row.chartHiddenAfter);
        EXPECT_TRUE(doc.data->preferences()->showChart());
        controller.reset();
        MainQueue::drain();
    }
}

TEST_F(MainWindowSelectionTest, SegmentsWithoutACommandBeepAndThePlacesSegmentClearsTheSelection)
{
    open();
    select({3});
    run(0.3);
    // A window without a document has no equipment or summary window to open.
    SegmentedControl& features = *controller->documentFeaturesSegment();
    // Each document-features segment sends the action once and must beep exactly once, since there
    // is nothing to open.
    for (int segment : {0, 1}) {
        const int before = beepCount();
        features.setSelectedSegment(segment);
        controller->performAction(QStringLiteral("showDocumentFeatures:"), ActionArgument(&features));
        EXPECT_EQ(beepCount(), before + 1) << "segment " << segment;
    }
    const int before = beepCount();
    SegmentedControl& places = *controller->showPlacesSegment();
    places.setSelectedSegment(0);
    // The places segment does not beep. After the delay the selection is cleared, the track view
    // keeps the list's places, and the segment turns disabled because nothing is selected.
    controller->performAction(QStringLiteral("showPlacesClicked:"), ActionArgument(&places));
    EXPECT_EQ(beepCount(), before);
    run(0.3);
    EXPECT_TRUE(controller->currentActivitySelection().isEmpty());
    EXPECT_TRUE(mapped().isEmpty());
    EXPECT_FALSE(controller->trackViewController()->activities().isEmpty()) << "the places of the list";
    EXPECT_FALSE(places.isEnabledForSegment(0));
}

} // namespace

TEST_F(MainWindowSelectionTest, AnUnchangedEmptySelectionClearsTheMapOnlyInTheSegmentList)
{
    struct Case {
        const char* what;
        int displayMode;
        bool cleared;
    };
    // When an unchanged empty selection arrives, list mode keeps a map that was filled directly,
    // while segment-list mode, mode 3, clears it.
    for (const Case& row : {Case{"list", 1, false}, Case{"segment list", 3, true}}) {
        SCOPED_TRACE(row.what);
        doc.data->preferences()->setDisplayMode(row.displayMode);
        open();
        // SetUp turned the launch selection off, so the selection is empty and the delivery below
        // does not change it.
        ASSERT_TRUE(controller->currentActivitySelection().isEmpty());
        // Puts activity 2 on the map directly, so a clear is visible.
        controller->trackViewController()->showActivities(activities({2}), {});
        deliver({});
        run(0.3);
        EXPECT_EQ(mapped().isEmpty(), row.cleared);
        controller.reset();
        MainQueue::drain();
    }
}
