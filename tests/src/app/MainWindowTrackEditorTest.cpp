// The main window's segment list and track editor: the display of mode 3 under the sidebar's
// filter, and the track editor opened and closed from the Activity menu with the map in step.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/MainMenu.h"
#include "src/app/TarvikWindowController.h"
#include "src/charts/TrackViewController.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/views/ActivityOutlineViewController.h"
#include "src/views/SegmentOutlineViewController.h"
#include "src/views/TrackEditorViewController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/TreeController.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// A run of 40 points 5 s apart going north.
platform::Ref<Activity> runWithTrack(double start)
{
    // Point i lies i·5 s after start, at distance i·5.0 and latitude 60.39 + i·0.0001; for
    // example, point 39 sits at start + 195 s and latitude 60.3939. The integer argument cycles
    // through 140 to 148 as i % 9 runs from 0 to 8.
    Track track;
    for (int i = 0; i < 40; ++i)
        track.emplace_back(Date(start + i * 5), i * 5.0, 60.39 + i * 0.0001, 5.32, 20.0 + i, TrackPointNumber(i * 12.0),
                           TrackPointNumber(2.4), TrackPointNumber(), TrackPointNumber(qint64(140 + i % 9)),
                           TrackPointNumber(), TrackPointNumber());
    // The 40 points built here are the 40 track point proxies the editor test expects.
    auto run = Activity::activityWithTrack(std::move(track));
    run->setActivityTypeId(QStringLiteral("Running"));
    run->setDate(Date(start));
    return run;
}

// Every segment shares these two ends, so only the name tells segments apart, and the list checks
// compare names only.
TarvikSegment::Ref segmentCalled(const char* name)
{
    const GeoCoordinate start(60.39, 5.32, 10.0, 10.0);
    const GeoCoordinate end(60.40, 5.33, 60.0, 60.0);
    return std::make_shared<TarvikSegment>(QString::fromUtf8(name), start, end, GeoMapExtents(start, end),
                                           QList<GeoCoordinate>{start, end});
}

// Scans only the menu's top-level items and returns nullptr when no item carries the action;
// callers guard that with ASSERT_TRUE.
MenuItem* menuItemForAction(const Menu& menu, const QString& action)
{
    for (const auto& item : menu.items())
        if (item->action() == action)
            return item.get();
    return nullptr;
}

class MainWindowTrackEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The window's first selection is left to each test. The value this preference had before
        // the fixture ran is held in m_selectMostRecent and put back in TearDown.
        AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterLaunch(false);
        undo.setGroupsByEvent(false);
        // The document records its undo actions into this fixture-owned manager.
        doc.data->setUndoManager(&undo);
    }
    void TearDown() override
    {
        // The window controllers are released before the queue is drained, so work they post while
        // going away runs inside the fixture.
        controllers.clear();
        MainQueue::drain();
        AppPreferences::sharedPreferences().setSelectMostRecentActivityAfterLaunch(m_selectMostRecent);
        UiTest::TearDown();
    }

    // The window in front and key, its displays in the responder chain, as the menu sees it.
    TarvikWindowController& openInFront()
    {
        // The fixture keeps each controller alive, so the reference returned stays valid for the
        // whole test.
        controllers.push_back(std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef()));
        TarvikWindowController& controller = *controllers.back();
        // The first window() call builds the window; draining then runs the work it queued before
        // the window is shown and made key.
        controller.window();
        MainQueue::drain();
        controller.window()->orderFront();
        Application::shared().setKeyWindow(controller.window());
        // This is done after the window becomes key, so menu validation and actions reach the view
        // controllers.
        controller.patchViewControllerResponderChains();
        return controller;
    }
    void run(double seconds)
    {
        // Steps the manual clock in 1/60 s frames: run(0.3) gives about 18 frames, or 19 with
        // floating-point drift. Each frame runs animations and then drains queued work, so
        // animated display switches have finished before the checks.
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    void addMatch(const TarvikSegment::Ref& segment, const platform::Ref<Activity>& activity)
    {
        // Ties the segment to the activity by unique id and date; the remaining numbers are the
        // same for every match.
        auto match = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), activity->date(), 0, 10, 300.0,
                                                                    1000.0);
        match->setActivityId(activity->uniqueId());
        doc.data->segments()->addMatchInfo(match, activity->uniqueId());
    }
    static QStringList segmentRowNames(SegmentOutlineViewController& outline)
    {
        QStringList names;
        // Reads only the top-level rows and casts each to SegmentTreeNode. A segment without a
        // name gives an empty string.
        for (const TreeNodeRef& row : outline.treeController()->arrangedObjects()->childNodes())
            names << std::dynamic_pointer_cast<SegmentTreeNode>(row->representedObject())->segment()->name().value_or(QString());
        return names;
    }

    // Read when the fixture is built, before SetUp overwrites the preference.
    const bool m_selectMostRecent = AppPreferences::sharedPreferences().selectMostRecentActivityAfterLaunch();
    // The manual clock starts at a fixed date, and only run() moves it forward.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    UndoManager undo;
    std::vector<std::shared_ptr<TarvikWindowController>> controllers;
};

} // namespace

// Mode 3 shows the segments that the shown activities match, and the sidebar's filter takes a
// segment away with its last shown match.
TEST_F(MainWindowTrackEditorTest, TheSegmentModeShowsTheSegmentListUnderTheSidebarsFilter)
{
    const auto hill = segmentCalled("Hill");
    const auto bridge = segmentCalled("Bridge");
    doc.data->segments()->addSegments({hill, bridge});
    addMatch(hill, doc.activities[0]);   // a run
    addMatch(hill, doc.activities[1]);   // a ride
    // Hill is matched by activities 0 and 1, and Bridge only by activity 4.
    addMatch(bridge, doc.activities[4]); // a ride
    // The groups are rebuilt from the current activities so that the Running group looked up below
    // can be found.
    doc.data->resetActivityGroups();
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    // The window starts in mode 1, so no segment outline is current yet.
    preferences.setDisplayMode(1);
    TarvikWindowController& controller = openInFront();
    EXPECT_FALSE(controller.currentSegmentOutline());

    controller.setCurrentActivitySelection({doc.activities[0]});
    run(0.3);
    // The selection is made before the switch, and the outline takes it over, as the check below
    // shows.
    preferences.setDisplayMode(3);
    run(0.3);
    SegmentOutlineViewController& outline = *controller.segmentOutlineViewController();
    EXPECT_EQ(outline.currentSelection(), QList<ObjectRef>{doc.activities[0]});
    ASSERT_EQ(controller.currentActivityDisplayController(), &outline);
    EXPECT_EQ(controller.currentSegmentOutline(), &outline);
    EXPECT_FALSE(outline.view()->isHidden());
    EXPECT_TRUE(outline.objectControllerConnected());
    // Only the shown display holds the object controller; the activity outline lets go of it while
    // mode 3 is up.
    EXPECT_FALSE(controller.activityOutlineViewController()->objectControllerConnected());
    // Both segments are listed even though only activity 0 is selected, sorted here as Bridge
    // before Hill.
    EXPECT_EQ(segmentRowNames(outline), (QStringList{QStringLiteral("Bridge"), QStringLiteral("Hill")}));

    const auto running =
        doc.data->activityGroups()->groups()->findNodeOfType(ActivityGroupTypeAll, QStringLiteral("Running"));
    ASSERT_TRUE(running);
    // Running keeps activity 0 among the matched ones. Bridge's only match is a ride, so it drops
    // out; Hill keeps its run.
    controller.groupsViewController()->selectGroup(running.get());
    run(0.6);
    EXPECT_EQ(segmentRowNames(outline), QStringList{QStringLiteral("Hill")});
    // Hill's row holds one child per shown match, and only the run's match is left.
    EXPECT_EQ(outline.treeController()->arrangedObjects()->childNodes().first()->childNodes().size(), 1);

    // Away to the tiles: the list lets go of its activities.
    preferences.setDisplayMode(0);
    run(0.3);
    EXPECT_FALSE(controller.currentSegmentOutline());
    EXPECT_FALSE(outline.objectControllerConnected());
}

// "Edit Track Data" in the Activity menu opens the editor for the current activity with the map
// editing the same track; the item then closes it, back to the display of the display mode.
TEST_F(MainWindowTrackEditorTest, EditTrackDataOpensTheEditorForTheCurrentActivityAndClosingReturnsToTheMode)
{
    // The run falls 20 days after the document's first day.
    const auto withTrack = runWithTrack(ViewsTestDocument::kFirstDay + 20 * 86400.0);
    // Added without undo, so the undo manager stays empty.
    doc.data->addActivitiesNotUndoable({withTrack});
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(1);
    preferences.setShowActivities(true);
    TarvikWindowController& controller = openInFront();
    TrackEditorViewController& editor = *controller.trackEditorController();
    TrackViewController& map = *controller.trackViewController();
    // Linked both ways: the map tells the editor its selections, the editor asks the map.
    EXPECT_EQ(map.controller().editorDelegate(), &editor);
    EXPECT_EQ(editor.trackViewManagementController(), &map.controller());

    // Installed as the application's main menu, so Menu::validate and item actions go through the
    // key window's responder chain.
    const auto mainMenu = buildMainMenu(nullptr, nullptr);
    Application::shared().setMainMenu(mainMenu);
    Menu& activityMenu = *mainMenuSubmenu(*mainMenu, kActivityMenuTitle);
    MenuItem* item = menuItemForAction(activityMenu, QStringLiteral("showActivityTrackData:"));
    ASSERT_TRUE(item);
    // Chooses the item the way a click would, rather than calling the controller directly.
    auto choose = [&] { activityMenu.performActionForItemAtIndex(activityMenu.indexOfItem(item)); };

    // Without a current activity the item is disabled and the commands change nothing.
    controller.setCurrentActivitySelection({});
    run(0.3);
    ASSERT_FALSE(controller.currentActivity());
    EXPECT_FALSE(Menu::validate(*item));
    EXPECT_EQ(item->title(), localized(QStringLiteral("UI:OSX:MainMenu:Edit Track Data")));
    // Called directly, both commands do nothing while there is no current activity.
    controller.showActivityTrackData();
    controller.switchToTrackEditor();
    EXPECT_FALSE(preferences.editingTrackData());

    controller.setCurrentActivitySelection({withTrack});
    run(0.3);
    ASSERT_EQ(controller.currentActivity(), withTrack);
    ASSERT_TRUE(Menu::validate(*item));
    // The dashboard disables it too.
    preferences.setDashboardVisible(true);
    EXPECT_FALSE(Menu::validate(*item));
    preferences.setDashboardVisible(false);

    // The preference flips at once, but the display only switches once frames have run.
    choose();
    EXPECT_TRUE(preferences.editingTrackData());
    run(0.3);
    ASSERT_EQ(controller.currentActivityDisplayController(), &editor);
    EXPECT_FALSE(editor.view()->isHidden());
    EXPECT_EQ(editor.activity(), withTrack);
    // One proxy for each of the 40 points built by runWithTrack.
    EXPECT_EQ(editor.trackPointProxies().size(), 40u);
    EXPECT_TRUE(map.isEditing());
    // The display mode control is disabled for as long as the editor is open.
    EXPECT_FALSE(controller.displayModeSegment()->isEnabled());
    EXPECT_TRUE(Menu::validate(*item));
    EXPECT_EQ(item->title(), localized(QStringLiteral("UI:OSX:MainMenu:Close Track Editor")));

    // A mode chosen meanwhile is where closing leads.
    preferences.setDisplayMode(2);
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController(), &editor);
    choose();
    EXPECT_FALSE(preferences.editingTrackData());
    run(0.3);
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.calendarViewController());
    EXPECT_FALSE(map.isEditing());
    // Closing clears the editor's activity, while the window keeps the same current activity.
    EXPECT_FALSE(editor.activity());
    EXPECT_EQ(controller.currentActivity(), withTrack);
    EXPECT_TRUE(controller.displayModeSegment()->isEnabled());
    EXPECT_TRUE(Menu::validate(*item));
    EXPECT_EQ(item->title(), localized(QStringLiteral("UI:OSX:MainMenu:Edit Track Data")));

    // The editor's own close action travels to the window as well.
    choose();
    run(0.3);
    ASSERT_EQ(controller.currentActivityDisplayController(), &editor);
    // A true result means some responder along the chain from the editor handled the action.
    EXPECT_TRUE(editor.tryToPerform(QStringLiteral("closeTrackEditor:"), nullptr));
    run(0.3);
    EXPECT_FALSE(preferences.editingTrackData());
    EXPECT_EQ(controller.currentActivityDisplayController(), controller.calendarViewController());
}
