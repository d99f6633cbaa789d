/*
 * Checks the chart main area's carousel mode, in which a fixed number of rows stay in the area
 * tree and the remaining series' areas are parked outside it in the carousel list. Each test
 * drives the main area through its public calls, then moves the host's manual clock, ticks the
 * shared animation frames and drains the main queue, so that rotations finish before any state is
 * read. The helpers shownRows and carousel turn the tree and the carousel list into identifier
 * lists, with parked entries in brackets, so expectations compare plain string lists.
 */
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::ChartAreaHost;

namespace {

class ChartMainAreaCarouselTest : public ::testing::Test {
protected:
    // These preferences are set before any test calls arrangeSeries, so every arrangement here
    // runs with carousel mode on, no automatic per-series areas and two shown rows.
    ChartMainAreaCarouselTest()
    {
        host.preferences->setUsesCarouselMode(true);
        host.preferences->setAutoLayoutCreatesAreasForSeries(false);
        host.preferences->setAutoLayoutCarouselRows(2);
    }
    // The clock moves first so the tick sees the new time. The queue is drained last so that work
    // queued during the tick runs before the test looks at the result.
    void carouselStep(double seconds)
    {
        host.clock.advance(seconds);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
    // Ten steps of 0.1 s move the clock one second in total, which lets the rotations these tests
    // start come to rest.
    void settleCarousel()
    {
        for (int i = 0; i < 10; ++i)
            carouselStep(0.1);
    }
    // The identifiers of the shown rows, top to bottom in tree order.
    QStringList shownRows() const
    {
        QStringList rows;
        // With no top-level area, for example before arrangeSeries or after clear, the list is
        // empty rather than reading front() of an empty vector.
        if (main.areas().empty())
            return rows;
        // Rows are taken to be the subareas of the first top-level area, and each is named by its
        // first display controller's series.
        for (const auto& row : main.areas().front()->areas())
            rows.push_back(row->firstDisplayController()->series()->identifier());
        return rows;
    }
    // Every carousel area's series, with parked ones in brackets.
    QStringList carousel() const
    {
        QStringList order;
        for (const auto& area : main.carouselAreas()) {
            const QString identifier = area->firstDisplayController()->series()->identifier();
            // An area with no super area is out of the tree, that is parked, and gets brackets; a
            // rotated-in area loses them.
            order.push_back(area->superArea() ? identifier : "(" + identifier + ")");
        }
        return order;
    }
    void addFive()
    {
        // host.series only registers each series; the single arrangeSeries(true) call then builds
        // the rows and the carousel list from all five.
        for (const char* identifier : {"a", "b", "c", "d", "e"})
            host.series(identifier);
        main.arrangeSeries(true);
    }

    ChartAreaHost host;
    QZChartMainArea& main = *host.mainArea;
};

} // namespace

// With five series and two rows, a and b are shown and c, d and e are parked; a parked area's
// controller is not visible.
TEST_F(ChartMainAreaCarouselTest, RowsAreShownAndTheOtherAreasParkedOnlyWithoutAutomaticAreas)
{
    addFive();
    EXPECT_EQ(shownRows(), (QStringList{"a", "b"}));
    EXPECT_EQ(carousel(), (QStringList{"a", "b", "(c)", "(d)", "(e)"}));
    EXPECT_FALSE(main.carouselAreas()[2]->firstDisplayController()->isVisible());

    // With zero carousel rows a new arrangement builds no carousel, and all five series land in
    // one leaf, as automatic areas are off.
    host.preferences->setAutoLayoutCarouselRows(0);
    main.arrangeSeries(true);
    EXPECT_TRUE(main.carouselAreas().empty());
    EXPECT_EQ(main.areas().front()->areas().front()->displayControllers().size(), 5u);
}

// From index 1 going forward the next parked entry is c at 2. From 0 going backward the search
// wraps to e at 4. From 4 going forward it wraps past the shown a and b to c. A start of 7, beyond
// the five entries, gives null.
TEST_F(ChartMainAreaCarouselTest, TheNextParkedAreaWrapsBothWaysAndIsNoneWhenAllAreShown)
{
    addFive();
    EXPECT_EQ(main.nextAreaInCarouselStartingAtIndex(1, 1), main.carouselAreas()[2].get());
    EXPECT_EQ(main.nextAreaInCarouselStartingAtIndex(0, -1), main.carouselAreas()[4].get());
    EXPECT_EQ(main.nextAreaInCarouselStartingAtIndex(4, 1), main.carouselAreas()[2].get());
    EXPECT_EQ(main.nextAreaInCarouselStartingAtIndex(7, 1), nullptr);

    // A second host is used because the fixture's host already holds five series. With two series
    // and two rows nothing is parked, so neither direction finds an area.
    ChartAreaHost twoRows;
    twoRows.preferences->setUsesCarouselMode(true);
    twoRows.preferences->setAutoLayoutCreatesAreasForSeries(false);
    twoRows.preferences->setAutoLayoutCarouselRows(2);
    twoRows.series("x");
    twoRows.series("y");
    twoRows.mainArea->arrangeSeries(true);
    EXPECT_EQ(twoRows.mainArea->nextAreaInCarouselStartingAtIndex(0, 1), nullptr);
    EXPECT_EQ(twoRows.mainArea->nextAreaInCarouselStartingAtIndex(1, -1), nullptr);
}

TEST_F(ChartMainAreaCarouselTest, RemovingSeriesTurnsInTheParkedAreaBeforeOrDropsTheRow)
{
    addFive();
    // A parked series goes with its area.
    main.removeSeries(main.seriesWithId("d"));
    // After d goes, the list is {a, b, (c), (e)}.
    EXPECT_EQ(carousel(), (QStringList{"a", "b", "(c)", "(e)"}));

    // A shown row turns to the parked area found searching backwards from it.
    main.removeSeries(main.seriesWithId("a"));
    // The replacement rotates in by animation, so the rows are read only after the carousel
    // settles. Going backward from a at index 0 wraps to e, which takes a's place and shows
    // without brackets.
    settleCarousel();
    EXPECT_EQ(shownRows(), (QStringList{"e", "b"}));
    EXPECT_EQ(carousel(), (QStringList{"b", "(c)", "e"}));
    // Now the list is {b, (c), e}. Going backward from b wraps to the shown e and goes on to c,
    // which takes b's row.
    main.removeSeries(main.seriesWithId("b"));
    settleCarousel();
    EXPECT_EQ(shownRows(), (QStringList{"e", "c"}));

    // With every area shown the row goes.
    main.removeSeries(main.seriesWithId("e"));
    settleCarousel();
    EXPECT_EQ(shownRows(), QStringList{"c"});
    EXPECT_EQ(carousel(), QStringList{"c"});
}

TEST_F(ChartMainAreaCarouselTest, ASeriesAddedAfterAShownRowIsParkedNextToItAndRotatedIn)
{
    addFive();
    const auto added = host.series("f");
    // The new series is parked right after a's entry, ahead of b.
    main.addCarouselSeries(added, main.seriesWithId("a"));
    EXPECT_EQ(carousel(), (QStringList{"a", "(f)", "b", "(c)", "(d)", "(e)"}));
    QZChartArea* first = main.carouselAreas()[0].get();
    // Rotating the first row, a's, to the new series puts f there, and b stays in the second row.
    main.rotateToSeries(added, first);
    settleCarousel();
    EXPECT_EQ(shownRows(), (QStringList{"f", "b"}));
}

TEST_F(ChartMainAreaCarouselTest, DraggingARowsButtonOffsetsBelowFiftyPointsAndTurnsBeyondEveryThreeTenths)
{
    addFive();
    QZChartArea* row = main.areas().front()->areas()[0].get();
    QZScopeBarButton* button = row->scopeBar()->buttonRepresentingObject(main.seriesWithId("a").get());
    ASSERT_NE(button, nullptr);
    // The press point is the button's centre in main-layer coordinates, which the main area's
    // mouse calls expect.
    const QPointF press =
        button->layer()->convertRectTo(button->layer()->bounds(), main.layer().get()).center();
    const auto dragTo = [&](double dx) { main.mouseDraggedToPoint(press + QPointF(dx, 0), std::abs(dx), 0.0, nullptr); };
    // This runs at most 20 steps of 0.05 s, one second in total, and stops as soon as the rotation
    // ends.
    const auto finishRotation = [&] {
        for (int i = 0; i < 20 && main.carouselRotating(); ++i)
            carouselStep(0.05);
    };

    carouselStep(10.0); // the first turn needs no earlier one 0.3 s back
    main.mouseClickedAtPoint(press, nullptr);
    EXPECT_TRUE(main.startCarouselDrag());
    dragTo(5); // the first drag starts the carousel
    EXPECT_TRUE(main.didStartCarousel());
    EXPECT_EQ(main.clickedArea(), row);
    // A 40-point drag only moves the row to the right, capped at kCarouselMaxOffset, and nothing
    // rotates.
    dragTo(40);
    EXPECT_FALSE(main.carouselRotating());
    EXPECT_GT(row->layer()->position().x(), 0.0);
    EXPECT_LE(row->layer()->position().x(), QZChartMainArea::kCarouselMaxOffset);
    EXPECT_EQ(carousel(), (QStringList{"a", "b", "(c)", "(d)", "(e)"}));

    // Dragging right turns backwards. From a at index 0 the search wraps to e, and the next turn
    // from e brings in d.
    dragTo(60); // beyond the threshold: turns backwards at once
    EXPECT_TRUE(main.carouselRotating());
    finishRotation();
    EXPECT_EQ(shownRows(), (QStringList{"e", "b"}));
    dragTo(60); // held there: not again before 0.3 s have passed
    EXPECT_FALSE(main.carouselRotating());
    // Just over 0.3 s passes, so holding at 60 points turns once more.
    carouselStep(0.31);
    dragTo(60);
    EXPECT_TRUE(main.carouselRotating());
    finishRotation();
    EXPECT_EQ(shownRows(), (QStringList{"d", "b"}));

    // Releasing ends the carousel drag and clears the clicked area, so the next press starts
    // afresh.
    main.mouseClickEndedAtPoint(press + QPointF(60, 0), 0.0);
    EXPECT_FALSE(main.didStartCarousel());
    EXPECT_EQ(main.clickedArea(), nullptr);
    // Dragging the other way turns forwards.
    QZChartArea* second = main.areas().front()->areas()[1].get();
    QZScopeBarButton* other = second->scopeBar()->buttonRepresentingObject(main.seriesWithId("b").get());
    const QPointF otherPress = other->layer()->convertRectTo(other->layer()->bounds(), main.layer().get()).center();
    main.mouseClickedAtPoint(otherPress, nullptr);
    // The 5-point drag starts the carousel on the second row. The 60-point drag to the left turns
    // forwards, bringing c into b's row.
    main.mouseDraggedToPoint(otherPress + QPointF(-5, 0), 5, 0.0, nullptr);
    main.mouseDraggedToPoint(otherPress + QPointF(-60, 0), 60, 0.0, nullptr);
    finishRotation();
    main.mouseClickEndedAtPoint(otherPress, 0.0);
    EXPECT_EQ(shownRows(), (QStringList{"d", "c"}));
}

TEST_F(ChartMainAreaCarouselTest, AShortDragEndsWithTheRowBackInPlaceAndZoomOrParkedAreasDecideTheRest)
{
    addFive();
    QZChartArea* row = main.areas().front()->areas()[0].get();
    QZScopeBarButton* button = row->scopeBar()->buttonRepresentingObject(main.seriesWithId("a").get());
    const QPointF press = button->layer()->convertRectTo(button->layer()->bounds(), main.layer().get()).center();
    main.mouseClickedAtPoint(press, nullptr);
    main.mouseDraggedToPoint(press + QPointF(5, 0), 5, 0.0, nullptr);
    // At 30 points the drag neither reaches the turning threshold nor leaves the row at rest.
    main.mouseDraggedToPoint(press + QPointF(30, 0), 30, 0.0, nullptr);
    EXPECT_NE(row->layer()->position().x(), 0.0);
    // When the drag is released below the threshold the row returns to offset 0 and the carousel
    // order is unchanged.
    main.mouseClickEndedAtPoint(press + QPointF(30, 0), 0.0);
    EXPECT_EQ(row->layer()->position().x(), 0.0);
    EXPECT_EQ(carousel(), (QStringList{"a", "b", "(c)", "(d)", "(e)"}));

    // Zoomed in, the carousel starts only over a series that cannot zoom.
    EXPECT_TRUE(main.hasCarouselStartedOrCanStartCarouselAtPoint(press));
    // At zoom 2.0 the press point over a's button can no longer start the carousel, until a is
    // marked as not supporting zoom.
    host.preferences->setHorizontalZoom(2.0);
    EXPECT_FALSE(main.hasCarouselStartedOrCanStartCarouselAtPoint(press));
    main.seriesWithId("a")->setSupportsZoom(false);
    EXPECT_TRUE(main.hasCarouselStartedOrCanStartCarouselAtPoint(press));

    // The last row swings one way and the first the other.
    main.showCarouselVisualization();
    EXPECT_GT(main.areas().front()->areas()[1]->layer()->transform().dx(), 0.0);
    EXPECT_LT(main.areas().front()->areas()[0]->layer()->transform().dx(), 0.0);
}
