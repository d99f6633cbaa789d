/*
 * Tests for the laps popover, which shows a run's laps as a grid of tiles and reports the selected
 * lap to the window that opened it. The fixture installs one 1440 by 900 test screen, shows a
 * parent window, and builds laps on the run with runWithLaps. popoverFor anchors the popover on a
 * small rectangle in that parent and hands it a LapRecordingMainWindow. render draws the grid's
 * layers offscreen before tests look at tiles or scrolling. TearDown clears the shared details
 * preference and the test screens.
 */
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityLapsWindowController.h"
#include "src/views/ActivityListMainWindow.h"
#include "src/views/CollectionActivityController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Stands where a document's main window controller will: it hears of lap selections.
class LapRecordingMainWindow : public ActivityListMainWindow {
public:
    // Keeps each reported lap in order, so tests can count reports and check which lap came last.
    void lapSelectionChanged(LapMetrics& lap) override { laps << &lap; }
    QList<LapMetrics*> laps;
};

// Hears of the popover's close as the main window does, with the reopen flag at that moment.
class LapWindowCloseRecorder : public QZShapeWindowControllerDelegate {
public:
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController&) override {}
    // Counts closes and reads the reopen flag as it is at close time. The cast assumes the
    // delegate is only attached to a lap details window controller, which this test ensures.
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override
    {
        ++closes;
        reopen = static_cast<ActivityLapDetailsBaseWindowController&>(controller).reopenWithAlternateWindowController();
    }
    int closes = 0;
    bool reopen = false;
};

class ActivityLapsTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        // The popovers are anchored on this parent, so it is shown and made key first.
        parent.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(false);
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // The run with `count` laps numbered from 1.
    Ref<Activity> runWithLaps(int count)
    {
        Ref<Activity> run = doc.activities[3];
        QList<Ref<LapMetrics>> laps;
        for (int i = 0; i < count; ++i) {
            auto lap = LapMetrics::lapMetricsWithActivity(run.get(), -1, -1, i + 1);
            // Lap i gets distance 1000 + 10·i and duration 300 + i; for lap 2 that is 1020 over
            // 302, a speed of about 3.38.
            lap->setDistance(1000.0 + 10 * i);
            lap->setDuration(300.0 + i);
            lap->setAverageSpeed(lap->distance().value() / lap->duration().value());
            laps << lap;
        }
        run->setLaps(laps);
        return run;
    }
    std::unique_ptr<ActivityLapsWindowController> popoverFor(const Ref<Activity>& activity, ActivityListMainWindow* window)
    {
        // The rectangle (300, 300, 20, 20) in the parent is where the popover points.
        return std::make_unique<ActivityLapsWindowController>(doc.data->preferencesRef(), activity, doc.data->activityTypeStore(),
                                                              window, &parent, QRectF(300, 300, 20, 20));
    }
    static void render(ActivityLapsViewController& laps)
    {
        QZCollectionView& grid = *laps.collectionV();
        // Renders the grid's container layer at the grid's size, which lays out the tiles and sets
        // the scroll range the tests read.
        LayerRenderer::renderToImage(*grid.controller()->containerLayer(), grid.frame().size());
    }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    Window parent{QRectF(100, 100, 900, 700)};
    LapRecordingMainWindow mainWindow;
};

} // namespace

TEST_F(ActivityLapsTest, TheGridFitsOneColumnUpToThreeLapsTwoUpToSixAndFourScrollingRowsBeyond)
{
    const QSizeF tile = CollectionActivityController::kStandardLapItemSize;
    struct Case {
        int laps, columns, rows;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{3, 1, 3}, Case{4, 2, 2}, Case{5, 2, 3}, Case{6, 2, 3}, Case{7, 2, 4}, Case{12, 2, 4}}) {
        auto popover = popoverFor(runWithLaps(c.laps), &mainWindow);
        ActivityLapsViewController& laps = *popover->lapsController();
        View& view = *laps.view();
        QZCollectionView& grid = *laps.collectionV();
        // Width is 16 plus the scroll bar plus the tiles plus one-point gaps, and height is 8 plus
        // the rows plus gaps. For 5 laps that is 2 columns by 3 rows: width 16 + bar + 2w + 1,
        // height 8 + 3h + 2.
        const QSizeF expected(16 + grid.scrollBarWidth() + c.columns * tile.width() + (c.columns - 1),
                              8 + c.rows * tile.height() + (c.rows - 1));
        EXPECT_EQ(grid.frame().size(), expected) << c.laps << " laps";
        // The popover's view wraps the grid with the same margins whatever its size, and Done
        // stays at the right edge.
        EXPECT_DOUBLE_EQ(view.frame().width() - grid.frame().width(), 0.0) << c.laps;
        // The view is taller than the grid by exactly the grid's y offset, so the space for the
        // buttons sits on one side of the grid.
        EXPECT_DOUBLE_EQ(view.frame().height() - grid.frame().height(), grid.frame().y()) << c.laps;
        EXPECT_DOUBLE_EQ(laps.doneButton()->frame().right(), view.frame().width() - 8) << c.laps;
        render(laps);
        // Four rows of two show eight tiles, so only the 12-lap case scrolls, by more than a
        // tile's height.
        if (c.laps > 8)
            EXPECT_GT(grid.controller()->scrollOffsetMax(), tile.height()) << c.laps;
        else
            EXPECT_DOUBLE_EQ(grid.controller()->scrollOffsetMax(), 0.0) << c.laps;
    }
}

TEST_F(ActivityLapsTest, AnActivityWithoutLapsKeepsTheFormsSizeAndSelectsNothing)
{
    const QSizeF formSize = [&] {
        // A controller with no activity gives the bare form size to compare against.
        ActivityLapsViewController bare(doc.data->preferencesRef(), nullptr, doc.data->activityTypeStore(), &mainWindow);
        return bare.view()->frame().size();
    }();
    auto popover = popoverFor(doc.activities[2], &mainWindow); // the swim has no laps
    ActivityLapsViewController& laps = *popover->lapsController();
    EXPECT_EQ(laps.view()->frame().size(), formSize);
    EXPECT_TRUE(laps.arrayController()->selectionIndexes().isEmpty());
    EXPECT_EQ(laps.currentSelection(), nullptr);
    // With no laps nothing is selected, so the main window is never told of a lap.
    EXPECT_TRUE(mainWindow.laps.isEmpty());
    render(laps);
}

TEST_F(ActivityLapsTest, LapsGoToTheWindowThatOpenedThePopoverEvenWhenAnotherIsMain)
{
    const Ref<Activity> run = runWithLaps(4);
    auto popover = popoverFor(run, &mainWindow);
    popover->orderFrontWindowUsingAnimation(false);
    // Showing the popover selects the first lap and reports it once.
    ASSERT_EQ(mainWindow.laps.size(), 1);
    EXPECT_EQ(mainWindow.laps.first(), run->laps().first().get());

    Window other(QRectF(50, 50, 400, 300));
    other.makeKeyAndOrderFront();
    // Another window becomes main, yet the next report still goes to the window the popover was
    // created with.
    other.makeMainWindow();
    popover->lapsController()->arrayController()->setSelectionIndex(2);
    ASSERT_EQ(mainWindow.laps.size(), 2);
    EXPECT_EQ(mainWindow.laps.last(), run->laps().at(2).get());
    popover->closeImmediatelyAndDoNotNotify();
}

TEST_F(ActivityLapsTest, AClosedMainWindowHearsNothingAndNothingBreaks)
{
    auto gone = std::make_unique<LapRecordingMainWindow>();
    auto popover = popoverFor(runWithLaps(3), gone.get());
    ActivityLapsViewController& laps = *popover->lapsController();
    // Loading the view selects the first lap, which is the one report before the window goes away.
    laps.view();
    ASSERT_EQ(gone->laps.size(), 1);
    gone.reset();
    // After the window it reported to is destroyed, the selection still changes and is still
    // tracked by the controller.
    laps.arrayController()->setSelectionIndex(1);
    EXPECT_EQ(laps.currentSelection(), doc.activities[3]->laps().at(1).get());
}

TEST_F(ActivityLapsTest, ChangingTheUnitsRedrawsEveryLapTile)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    const qint64 units = preferences.unitOptions();
    preferences.setUnitOptions(kMetricUnitOptions);
    const Ref<Activity> run = runWithLaps(5);
    auto popover = popoverFor(run, &mainWindow);
    ActivityLapsViewController& laps = *popover->lapsController();
    laps.view();
    render(laps);
    QList<QZCollectionItemLayer*> tiles;
    for (const auto& lap : run->laps()) {
        QZCollectionItemLayer* tile = laps.collectionV()->layerRepresentingItem(lap.get());
        ASSERT_TRUE(tile);
        // After a render, no tile is waiting to be redrawn.
        EXPECT_FALSE(tile->needsDisplay());
        tiles << tile;
    }
    // Clearing the distance bit changes the unit options, and every tile must then be marked for
    // redraw.
    preferences.setUnitOptions(kMetricUnitOptions & ~qint64(UnitOptionDistance));
    for (QZCollectionItemLayer* tile : tiles)
        EXPECT_TRUE(tile->needsDisplay());
    preferences.setUnitOptions(units);
}

TEST_F(ActivityLapsTest, TheSwitchTurnsTheDetailsPreferenceOnAndClosesForTheOtherWindow)
{
    AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(false);
    LapWindowCloseRecorder recorder;
    // Ownership passes to the controller, which is set to release itself when it closes, so the
    // test must not delete it.
    auto* popover = popoverFor(runWithLaps(3), &mainWindow).release();
    popover->setAutoreleasesWhenClosed(true);
    popover->setDelegate(&recorder);
    popover->orderFrontWindowUsingAnimation(false);
    // Before the switch is pressed, no reopen is requested.
    EXPECT_FALSE(popover->reopenWithAlternateWindowController());
    popover->lapsController()->switchButton()->performClick();
    EXPECT_TRUE(AppPreferences::sharedPreferences().showActivityLapDetailsWindow());
    EXPECT_TRUE(popover->controllerIsClosing());
    // The close finishes only after time passes and queued work runs, so the clock, the event loop
    // and the main queue are all advanced.
    clock.advance(1.0);
    QCoreApplication::processEvents();
    MainQueue::drain();
    EXPECT_EQ(recorder.closes, 1);
    // The delegate saw exactly one close, and at that moment the popover asked to be reopened as
    // the details window.
    EXPECT_TRUE(recorder.reopen);
}
