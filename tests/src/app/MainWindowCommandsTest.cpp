// The main window's menu commands: display switches, activity-based setups, the log entry and
// editor sheets, map zoom and the chart options.

#include "DocumentMainWindowFixture.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/windows/DashboardBaseController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapView.h"
#include "platform/ui/TimedAnimation.h"

#include <functional>

using namespace platform;
using tarvik::test::DocumentMainWindowTest;

namespace {

// Adds helpers on top of DocumentMainWindowTest; main, doc, document, clock and settle() come from
// that base.
class MainWindowCommandsTest : public DocumentMainWindowTest {
protected:
    TarvikDocumentPreferences& preferences() { return *doc.data->preferences(); }
    // The assertion fails when the window does not handle the command. Being an ASSERT inside a
    // void helper, it ends only this helper; the test goes on.
    void perform(const char* action) { ASSERT_TRUE(main->performAction(QString::fromLatin1(action), nullptr)) << action; }
    void select(const QList<std::shared_ptr<Activity>>& activities)
    {
        main->setCurrentActivitySelection(activities);
        settle();
    }
    // Steps manual time in 1/60 s frames until the requested time has passed. For 0.7 s that is
    // about 42 frames; float accumulation can add one more.
    void runFrames(double seconds)
    {
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
};

} // namespace

TEST_F(MainWindowCommandsTest, SwitchingTheDisplayHidesTheDashboardAndShowsTheActivityList)
{
    // One switch command, the display mode it must store, and whether the dashboard is opened and
    // the activity list hidden beforehand.
    struct Case {
        const char* action;
        int displayMode;
        bool dashboardShown;
        bool activitiesHidden;
    };
    const Case cases[] = {
        {"switchToListDisplay:", 1, true, false},
        {"switchToCalendarDisplay:", 2, false, true},
        {"switchToSegmentDisplay:", 3, true, true},
        {"switchToCollectionDisplay:", 0, false, false},
    };
    // The rows run in order on one window, so each switch starts from the display the previous row
    // left. Every switch must close the dashboard, show the activity list again and make the
    // display controller for the new mode current.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.action);
        if (row.dashboardShown) {
            preferences().setDashboardVisible(true);
            // The dashboard slides in over time; 0.7 s of frames lets it arrive so its controller
            // exists before the switch.
            runFrames(0.7);
            ASSERT_NE(main->dashboardController(), nullptr);
        }
        if (row.activitiesHidden)
            preferences().setShowActivities(false);
        settle();

        perform(row.action);
        runFrames(0.7);
        settle();
        EXPECT_EQ(preferences().displayMode(), row.displayMode);
        EXPECT_FALSE(preferences().dashboardVisible());
        EXPECT_EQ(main->dashboardController(), nullptr);
        EXPECT_TRUE(preferences().showActivities());
        EXPECT_EQ(main->currentActivityDisplayController(), main->displayControllerForMode(row.displayMode));
    }
}

TEST_F(MainWindowCommandsTest, TheSetupCommandsGiveThePrimaryActivityTheChosenConfigurationKind)
{
    TarvikDocumentVariableConfiguration& configuration = *preferences().variableConfiguration();
    const std::shared_ptr<Activity> run = doc.activities[0];
    const auto kindFor = [&](const std::shared_ptr<Activity>& activity) {
        // Starts at -1 so a kind that configurationForActivity never writes would show up as a
        // mismatch.
        int kind = -1;
        configuration.configurationForActivity(activity.get(), &kind);
        return kind;
    };

    // With no selection there is no primary activity, so both setup commands must leave the number
    // of configuration items unchanged.
    select({});
    ASSERT_EQ(main->currentPrimaryActivity(), nullptr);
    const qsizetype items = configuration.numberOfConfigurationItems();
    perform("switchActivityBasedSetupToActivityType:");
    perform("switchActivityBasedSetupToCategory:");
    EXPECT_EQ(configuration.numberOfConfigurationItems(), items) << "nothing without a selection";

    // The primary activity is the one selected first; the other's type is left alone.
    select({run});
    // Selecting run alone first and then both makes run the primary one.
    select({run, doc.activities[1]});
    ASSERT_EQ(main->currentPrimaryActivity(), run);
    const struct {
        const char* action;
        int kind;
    } cases[] = {
        {"switchActivityBasedSetupToActivityType:", TarvikConfigurationKindActivityType},
        {"switchActivityBasedSetupToCategory:", TarvikConfigurationKindCategory},
        {"switchActivityBasedSetupToCommon:", TarvikConfigurationKindDefault},
    };
    // Each command replaces run's configuration kind, so the third row returns it to the default
    // kind. Activity 1 keeps the default kind throughout.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.action);
        perform(row.action);
        EXPECT_EQ(kindFor(run), row.kind);
        EXPECT_EQ(kindFor(doc.activities[1]), TarvikConfigurationKindDefault);
    }
    // The description item performs but adds no configuration item.
    perform("activityBasedSetupDescriptionItem:");
    EXPECT_EQ(configuration.numberOfConfigurationItems(), items);
}

TEST_F(MainWindowCommandsTest, EachSheetOpensOnceOnTheDocumentWindowAndIsReleasedWhenItCloses)
{
    select({doc.activities[3]});
    struct Case {
        const char* action;
        std::function<WindowController*()> sheet;
        std::function<void()> close;
    };
    // Each row holds the command, a getter for the sheet controller it should open (null while
    // closed), and the way that sheet is dismissed.
    const Case cases[] = {
        {"addNewLogEntry:", [&] { return main->newAthleteItemSheetController(); },
         [&] { main->newAthleteItemSheetController()->cancelAddingActivity(nullptr); }},
        {"editActivityTypes:", [&] { return main->activityTypesEditor(); }, [&] { main->activityTypesEditor()->cancel(); }},
        {"editZones:", [&] { return main->zonesEditor(); }, [&] { main->zonesEditor()->done(); }},
    };
    Window* documentWindow = document->windowForSheet();
    ASSERT_NE(documentWindow, nullptr);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.action);
        perform(row.action);
        WindowController* sheet = row.sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(documentWindow->attachedSheet(), sheet->window());
        // perform still asserts that the command is handled; the open sheet must stay the same
        // object.
        perform(row.action);
        EXPECT_EQ(row.sheet(), sheet) << "a second command while it is open does nothing";

        row.close();
        // settle() lets the dismissal finish so the controller can be released and the sheet
        // detached before the check.
        settle();
        EXPECT_EQ(row.sheet(), nullptr);
        EXPECT_EQ(documentWindow->attachedSheet(), nullptr);
    }

    // The zones that apply to the primary activity; without one the common zones.
    for (const std::shared_ptr<Activity>& primary : {doc.activities[3], std::shared_ptr<Activity>()}) {
        select(primary ? QList{primary} : QList<std::shared_ptr<Activity>>());
        perform("editZones:");
        ASSERT_NE(main->zonesEditor(), nullptr);
        EXPECT_EQ(main->zonesEditor()->activity(), primary);
        main->zonesEditor()->done();
        settle();
    }
}

// Both hidden and shown are tried for each of the two zoom commands. Because canZoom() holds in
// every case, only whether the track is shown decides if the zoom command starts a map animation.
TEST_F(MainWindowCommandsTest, MapZoomReachesTheMapOnlyWhileTheTrackIsShown)
{
    ASSERT_NE(main->mapView(), nullptr);
    QZMapController& map = *main->mapView()->controller();
    for (const char* action : {"zoomIn:", "zoomOut:"}) {
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(std::string(action) + (shown ? " shown" : " hidden"));
            preferences().setShowTrack(shown);
            // One second of frames lets the track's show or hide settle and any earlier zoom
            // animation end before isAnimating is checked.
            runFrames(1.0);
            ASSERT_TRUE(map.canZoom()) << "the map keeps its size, so only the command decides";
            ASSERT_FALSE(map.map().isAnimating());
            perform(action);
            EXPECT_EQ(map.map().isAnimating(), shown);
            runFrames(1.0);
        }
    }
}

TEST_F(MainWindowCommandsTest, TheChartOptionsChangeTheDocumentsChartPreferences)
{
    TarvikDocumentChartPreferences& chart = *preferences().chartPreferences();
    // The bool preferences are wrapped as int so a single Case type can hold every row. Case
    // stores a reference to these named functions, which live until the end of the test.
    const std::function<int()> basis = [&] { return chart.chartBasis(); };
    const std::function<int()> subdivision = [&] { return chart.subdivision(); };
    const std::function<int()> metricsHidden = [&] { return int(chart.selectionMetricsHidden()); };
    const std::function<int()> gridLines = [&] { return int(chart.showGridLines()); };
    // The toggles start from whatever the document held, so their expected values are taken
    // relative to these first readings.
    const int metricsHiddenAtFirst = metricsHidden();
    const int gridLinesAtFirst = gridLines();
    struct Case {
        const char* action;
        const std::function<int()>& value;
        int expected;
    };
    // In order: each row starts where the one before left the preferences.
    const Case cases[] = {
        {"makeChartTimeBased:", basis, 1},
        {"makeChartDistanceBased:", basis, 0},
        {"setChartSubDivisionsSegments:", subdivision, 2},
        {"setChartSubDivisionsSections:", subdivision, 1},
        {"setChartSubdivisionNone:", subdivision, 0},
        {"toggleChartShowMetrics:", metricsHidden, !metricsHiddenAtFirst},
        {"toggleChartShowMetrics:", metricsHidden, metricsHiddenAtFirst},
        {"toggleChartShowGridLines:", gridLines, !gridLinesAtFirst},
        {"toggleChartShowGridLines:", gridLines, gridLinesAtFirst},
    };
    for (const Case& row : cases) {
        perform(row.action);
        EXPECT_EQ(row.value(), row.expected) << row.action;
    }
}
