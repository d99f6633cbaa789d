/*
 * Tests how the main window shows the dashboard and the achievement celebration. The fixture opens
 * a TarvikWindowController on the test document and drives time with a manual clock, running
 * animation frames and draining the main queue. Toolbar visibility, shown achievements and the
 * stored toolbar defaults are app-wide, so they are set in SetUp and restored or removed in
 * TearDown. A celebration is produced by giving the first activity type a pending achievement and
 * then calling the window's achievement check, as happens after an import. Each test follows the
 * dashboard preference, the toolbar, the title bar and the segment buttons through slide-in and
 * slide-out timing.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocumentMasterWindow.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/DashboardCelebrationController.h"
#include "src/windows/DashboardController.h"
#include "src/windows/DashboardHostView.h"
#include "src/windows/DashboardViewController.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/Toolbar.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;
using Controller = TarvikWindowController;

namespace {

class MainWindowDashboardTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Removing the stored toolbar defaults makes every test start from the toolbar's default
        // setup. TearDown removes them again so nothing carries over.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        toolbarWasVisible = prefs().mainToolbarVisible();
        achievementsWereShown = prefs().showAchievements();
        prefs().setMainToolbarVisible(true);
        prefs().setShowAchievements(true);
        // The type whose pending achievements the celebration tests set and read.
        type = doc.data->activityTypeStore()->items().front();
    }
    void TearDown() override
    {
        controller.reset();
        MainQueue::drain();
        prefs().setMainToolbarVisible(toolbarWasVisible);
        prefs().setShowAchievements(achievementsWereShown);
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        UiTest::TearDown();
    }
    static AppPreferences& prefs() { return AppPreferences::sharedPreferences(); }
    // Replaces any earlier controller. The window is loaded and the queue drained before the
    // controller is returned.
    Controller& open()
    {
        controller = std::make_shared<Controller>(doc.data, doc.data->preferencesRef());
        controller->window();
        MainQueue::drain();
        return *controller;
    }
    void run(double seconds)
    {
        // The 1e-9 margin stops float accumulation from adding a frame: run(0.6) runs exactly 36
        // frames of 1/60 s.
        for (double done = 0; done < seconds - 1e-9; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    void makeAchievementPending()
    {
        // Gives the type a totals counter and marks the number-of-activities achievement as
        // pending, which is what the window's achievement check looks for.
        type->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(100, 0.0, 0.0));
        type->setPendingAchievements({kTarvikActivityTypeAchievementNumberOfActivitiesKey});
    }
    // The celebration of the pending achievements, as the check after an import opens it.
    void celebrate()
    {
        makeAchievementPending();
        controller->doCheckAchievementsAndShowCelebration();
        run(1.05);
    }
    DashboardCelebrationController* celebration() const
    {
        return dynamic_cast<DashboardCelebrationController*>(controller->dashboardController());
    }
    bool toolbarCommandsEnabled() const
    {
        // A menu item with the toggleToolbarShown: action, validated by the master window, tells
        // whether the toolbar commands are currently allowed.
        MenuItem item(QStringLiteral("Hide Toolbar"), QStringLiteral("toggleToolbarShown:"));
        return controller->masterWindow()->validateMenuItem(item);
    }
    TarvikDocumentPreferences& preferences() { return *doc.data->preferences(); }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    TarvikActivityType::Ref type;
    std::shared_ptr<Controller> controller;
    bool toolbarWasVisible = true;
    bool achievementsWereShown = true;
};

// Shows that the dashboard fills the content view and disables the window-features segment. Escape
// starts the slide-out: at 0.5 s the dashboard and the preference are still there, and by 0.6 s
// both are gone and the segments are back.
TEST_F(MainWindowDashboardTest, EscapeRemovesTheDashboardAfterTheSlideAndOnlyThenClearsDashboardVisible)
{
    Controller& window = open();
    preferences().setDashboardVisible(true);
    auto* dashboard = dynamic_cast<DashboardController*>(window.dashboardController());
    ASSERT_NE(dashboard, nullptr);
    DashboardBackgroundView* backdrop = dashboard->backgroundView();
    EXPECT_EQ(backdrop->superview(), window.window()->contentView());
    EXPECT_TRUE(window.dashboardSegment()->isSelectedForSegment(0));
    EXPECT_FALSE(window.windowFeaturesSegment()->isEnabled());
    run(0.6);
    // After 0.6 s the slide-in is done and the backdrop covers the whole content view.
    EXPECT_EQ(backdrop->frame(), window.window()->contentView()->bounds());

    DashboardHostView* page = dashboard->dashboardViewController()->hostView();
    ASSERT_NE(page, nullptr);
    // The host view becomes first responder so the Escape key reaches the dashboard.
    window.window()->makeFirstResponder(page);
    EventSimulator(*window.window()).key(Qt::Key_Escape);
    run(0.5);
    EXPECT_TRUE(preferences().dashboardVisible());
    EXPECT_EQ(backdrop->superview(), window.window()->contentView());
    run(0.1);
    EXPECT_FALSE(preferences().dashboardVisible());
    EXPECT_EQ(window.dashboardController(), nullptr);
    EXPECT_FALSE(window.dashboardSegment()->isSelectedForSegment(0));
    EXPECT_TRUE(window.windowFeaturesSegment()->isEnabled());
}

TEST_F(MainWindowDashboardTest, OnlyTheCelebrationHidesTheToolbarWhichComesBackOnlyWhenTheUserShowsIt)
{
    // Runs once with the toolbar shown and once hidden. Each pass opens a new window and releases
    // it at the end, so the next pass starts fresh.
    for (const bool mainToolbarVisible : {true, false}) {
        prefs().setMainToolbarVisible(mainToolbarVisible);
        Controller& window = open();
        Toolbar& toolbar = *window.toolbar();
        ASSERT_EQ(toolbar.isVisible(), mainToolbarVisible);

        // The plain dashboard leaves toolbar, title bar and the toolbar commands alone.
        preferences().setDashboardVisible(true);
        run(0.6);
        EXPECT_EQ(toolbar.isVisible(), mainToolbarVisible);
        EXPECT_FALSE(window.window()->titlebarAppearsTransparent());
        EXPECT_TRUE(toolbarCommandsEnabled());
        preferences().setDashboardVisible(false);
        run(0.6);
        ASSERT_EQ(window.dashboardController(), nullptr);

        celebrate();
        ASSERT_NE(celebration(), nullptr);
        EXPECT_FALSE(toolbar.isVisible());
        EXPECT_TRUE(window.window()->titlebarAppearsTransparent());
        EXPECT_FALSE(toolbarCommandsEnabled());
        EXPECT_EQ(prefs().mainToolbarVisible(), mainToolbarVisible); // hiding it was not the user's choice

        // Closing the celebration must give back the toolbar exactly as the user's preference had
        // it, along with an opaque title bar and working toolbar commands.
        window.ensureDashboardClosed();
        run(0.6);
        EXPECT_EQ(window.dashboardController(), nullptr);
        EXPECT_EQ(toolbar.isVisible(), mainToolbarVisible) << mainToolbarVisible;
        EXPECT_FALSE(window.window()->titlebarAppearsTransparent());
        EXPECT_TRUE(toolbarCommandsEnabled());
        controller.reset();
        MainQueue::drain();
    }
}

// With the plain dashboard already up, the achievement check neither replaces it nor opens a
// celebration.
TEST_F(MainWindowDashboardTest, ACelebrationAskedForWhileTheDashboardIsShownDoesNotAppear)
{
    Controller& window = open();
    preferences().setDashboardVisible(true);
    run(0.6);
    DashboardBaseController* dashboard = window.dashboardController();
    celebrate();
    EXPECT_EQ(window.dashboardController(), dashboard);
    EXPECT_EQ(celebration(), nullptr);
    // Nothing was shown, so nothing was consumed.
    EXPECT_FALSE(type->pendingAchievements().isEmpty());
}

TEST_F(MainWindowDashboardTest, TheDashboardButtonDuringACelebrationClosesItAndLeavesDashboardVisibleOff)
{
    Controller& window = open();
    window.window()->makeKeyAndOrderFront(); // the button's action travels the key window's responders
    celebrate();
    ASSERT_NE(celebration(), nullptr);
    EXPECT_FALSE(preferences().dashboardVisible()); // a celebration is not stored

    // Clicking segment 0 closes the celebration. The preference stays off before, during and after
    // the slide-out.
    window.dashboardSegment()->clickSegment(0);
    EXPECT_FALSE(preferences().dashboardVisible());
    run(0.6);
    EXPECT_EQ(window.dashboardController(), nullptr);
    EXPECT_FALSE(preferences().dashboardVisible());
    EXPECT_FALSE(window.dashboardSegment()->isSelectedForSegment(0));

    // Closing consumed the milestones: the next check after an import celebrates nothing.
    EXPECT_FALSE(doc.data->activityTypeStore()->activityTypesWithPendingAchievements());
    // Runs the check again for 1.5 s, longer than celebrate() waits, to show that nothing appears.
    window.doCheckAchievementsAndShowCelebration();
    run(1.5);
    EXPECT_EQ(window.dashboardController(), nullptr);

    // The button opens the plain dashboard again once the celebration has gone.
    window.dashboardSegment()->clickSegment(0);
    EXPECT_TRUE(preferences().dashboardVisible());
    EXPECT_NE(dynamic_cast<DashboardController*>(window.dashboardController()), nullptr);
}

// The preference is set before the window opens. Nothing is shown until showWindow(), and nothing
// at 0.45 s after it; by 0.55 s the plain dashboard is there.
TEST_F(MainWindowDashboardTest, ADocumentSavedWithTheDashboardShowsIt500MillisecondsAfterTheWindow)
{
    preferences().setDashboardVisible(true);
    Controller& window = open();
    EXPECT_EQ(window.dashboardController(), nullptr);
    window.showWindow();
    run(0.45);
    EXPECT_EQ(window.dashboardController(), nullptr);
    run(0.1);
    EXPECT_NE(dynamic_cast<DashboardController*>(window.dashboardController()), nullptr);
}

} // namespace
