// The main window's chart panel follows the activity selection.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/charts/ChartConfigurationItemViewController.h"
#include "src/charts/ChartViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityOutlineViewController.h"

#include "framework/chart/QZChartArea.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <QTimeZone>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Ten minutes north at 3 m/s with a rising heart rate.
Track chartWindowTrack(Date start)
{
    Track track;
    for (int second = 0; second <= 600; ++second)
        track.emplace_back(start.addingTimeInterval(second), 0.0, 60.39 + 3.0 * second / 111195.0, 5.32, 20.0, 20.0,
                           TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), 120 + second / 20, 85, TrackPointNumber());
    return track;
}

class MainWindowChartTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        // AppPreferences is one shared object for the whole test run, so SetUp saves the three
        // values this fixture can change and TearDown puts them back; otherwise a later test would
        // start from this one's settings.
        m_savedHide = preferences.hideChartAutomatically();
        m_savedSelect = preferences.selectMostRecentActivityAfterLaunch();
        m_savedLimit = preferences.maximumNumberOfActivitiesInChartAndTrack();
        // With automatic hiding off, the chart area stays shown even with nothing selected.
        // Without a most-recent selection at launch, the chart starts empty, which the first test
        // checks through allSeries().empty().
        preferences.setHideChartAutomatically(false);
        preferences.setSelectMostRecentActivityAfterLaunch(false);
        // Only activities 0 and 3 get tracks. The limit test also selects activity 2, which keeps
        // whatever track the test document gave it.
        for (int index : {0, 3}) {
            const auto& activity = doc.activities[index];
            // Each track starts at its activity's own date, so the samples fall inside that
            // activity.
            activity->setTrack(std::make_shared<Track>(chartWindowTrack(*activity->date())));
            activity->updateTrackFlags();
        }
        // Mode 1 is the display that switchToListDisplay: sets, the activity list whose outline
        // view select() drives.
        doc.data->preferences()->setDisplayMode(1);
        doc.data->preferences()->setShowChart(true);
        controller = std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef());
        // The controller is built first, then window() is asked for so the window and its panels
        // exist, and then the queued work they post is drained, all before any test runs.
        controller->window();
        MainQueue::drain();
    }
    void TearDown() override
    {
        // The window controller is released and its deferred work drained before the shared
        // preferences are restored, so it never reacts to the restore.
        controller.reset();
        MainQueue::drain();
        AppPreferences& preferences = AppPreferences::sharedPreferences();
        preferences.setHideChartAutomatically(m_savedHide);
        preferences.setSelectMostRecentActivityAfterLaunch(m_savedSelect);
        preferences.setMaximumNumberOfActivitiesInChartAndTrack(m_savedLimit);
        UiTest::TearDown();
    }
    // Maps each activity index to its row in the activity list and selects those rows. It then
    // runs 30 frames of 1/60 s, half a second of manual time, so the selection reaches the chart
    // and any animation it starts has finished.
    void select(std::initializer_list<int> indexes)
    {
        ActivityOutlineViewController& list = *controller->activityOutlineViewController();
        IndexSet rows;
        for (int index : indexes)
            rows.addIndex(list.outlineView()->rowForItem(list.outlineItemForObject(doc.activities[index])));
        list.outlineView()->selectRowIndexes(rows, false);
        for (int frame = 0; frame < 30; ++frame) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    // The activities the chart manager currently holds, in the order it keeps them.
    ChartViewManagementController::ActivityList charted() const
    {
        return controller->chartViewController()->chartManager().currentActivities();
    }

    // The manual clock starts at a fixed date and moves only through clock.advance, so animation
    // timing is the same on every run.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikWindowController> controller;

private:
    bool m_savedHide = false, m_savedSelect = false;
    // The initial values are overwritten in SetUp before they matter.
    qint64 m_savedLimit = 4;
};

// Before any selection the chart already sits in the main window with its area shown and no
// series. After activity 0 is selected it holds that activity alone, has series, and is more than
// 100 points tall.
TEST_F(MainWindowChartTest, TheChartAreaShowsTheCurvesOfTheSelectedActivity)
{
    ChartViewController* panel = controller->chartViewController();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->chart(), nullptr);
    EXPECT_EQ(panel->chart()->window(), controller->window());
    EXPECT_FALSE(controller->multiSplitView()->isAreaHidden(QStringLiteral("chart")));
    EXPECT_TRUE(panel->chart()->allSeries().empty());

    select({0});
    ASSERT_EQ(charted(), ChartViewManagementController::ActivityList{doc.activities[0]});
    EXPECT_FALSE(panel->chart()->allSeries().empty());
    EXPECT_GT(panel->chart()->frame().height(), 100.0);
}

// With a limit of 1, selecting activity 3 and then 0, 2 and 3 keeps only 3, the one that was
// selected first, not the lowest index. With a limit of 2, selecting 0 and then 0 and 3 charts
// both, in that order.
TEST_F(MainWindowChartTest, TheChartShowsTheEarliestSelectedActivitiesUpToTheLimit)
{
    AppPreferences::sharedPreferences().setMaximumNumberOfActivitiesInChartAndTrack(1);
    select({3});
    select({0, 2, 3});
    EXPECT_EQ(charted(), ChartViewManagementController::ActivityList{doc.activities[3]});

    AppPreferences::sharedPreferences().setMaximumNumberOfActivitiesInChartAndTrack(2);
    select({0});
    select({0, 3});
    EXPECT_EQ(charted(), (ChartViewManagementController::ActivityList{doc.activities[0], doc.activities[3]}));
}

// Displaying the scope-bar accessory for the first series opens a popover in the area that holds
// that series. The popover's view controller is a chart configuration item bound to that same
// series.
TEST_F(MainWindowChartTest, ASeriesButtonOfTheChartOpensItsConfigurationPopover)
{
    select({0});
    QZChartView& chart = *controller->chartViewController()->chart();
    ASSERT_FALSE(chart.allSeries().empty());
    const auto series = chart.allSeries().front();
    QZChartArea* area = chart.mainArea()->areaContainingSeries(series.get());
    ASSERT_NE(area, nullptr);
    area->displayScopeBarAccessoryForSeries(series, nullptr, false);
    QZShapeWindowController* popover = area->currentAccessoryWindowController();
    ASSERT_NE(popover, nullptr);
    auto* configuration = dynamic_cast<ChartConfigurationItemViewController*>(popover->viewController());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->series(), series);
    popover->closeWindowAndMakeParentKey(false);
    // One second of frames at 1/30 s lets the closing animation end before TearDown releases the
    // window.
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(1.0 / 30);
        TimedAnimation::runFrame();
        MainQueue::drain();
    }
}

} // namespace
