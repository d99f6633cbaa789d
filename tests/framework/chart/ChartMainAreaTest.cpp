/*
 * Checks the main area on a ChartAreaHost: automatic arrangement, layouts that are saved and
 * applied again, removal and selection, lookups, zoom commands, images, full view, divider
 * snapping, the empty-chart display and gestures. leavesOf flattens the area tree depth first into
 * one identifier list per leaf, so a whole layout can be compared as a nested list.
 * ChartMainAreaInteractionTest adds clock stepping for the animated full-view transition. The
 * empty-chart test builds its own QZChartView and renders its layer to an image.
 */
#include "framework/chart/QZChartView.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/LayerRenderer.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using platform::CodedValue;
using tarvik::test::ChartAreaHost;

namespace {

using SeriesList = std::vector<std::shared_ptr<QZChartSeries>>;

// The series of each leaf, depth first.
void collectLeaves(const QZChartArea& area, std::vector<QStringList>& leaves)
{
    // An area with no subareas is a leaf even without controllers, and then adds an empty list.
    if (area.areas().empty()) {
        QStringList identifiers;
        for (const auto& controller : area.displayControllers())
            identifiers.push_back(controller->series()->identifier());
        leaves.push_back(identifiers);
        return;
    }
    for (const auto& subarea : area.areas())
        collectLeaves(*subarea, leaves);
}

std::vector<QStringList> leavesOf(const QZChartArea& area)
{
    std::vector<QStringList> leaves;
    collectLeaves(area, leaves);
    return leaves;
}

class ChartMainAreaTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    QZChartMainArea& main = *host.mainArea;

    // Series are named a, b, c and so on in order; they are only registered here, not arranged.
    SeriesList addSeries(int count)
    {
        SeriesList made;
        for (int i = 0; i < count; ++i)
            made.push_back(host.series(QString(QChar('a' + i))));
        return made;
    }
};

} // namespace

TEST_F(ChartMainAreaTest, AutomaticArrangementGroupsSeriesAboveTheThreshold)
{
    struct Case {
        int count;
        std::vector<int> groupSizes;
    };
    // Three series give three groups of one. Four give two groups of two. Five give groups of 2, 2
    // and 1. Each case uses a fresh host so that earlier cases leave no series behind.
    for (const Case& c : {Case{3, {1, 1, 1}}, Case{4, {2, 2}}, Case{5, {2, 2, 1}}}) {
        ChartAreaHost fresh;
        for (int i = 0; i < c.count; ++i)
            fresh.series(QString(QChar('a' + i)));
        fresh.mainArea->arrangeSeries(true);
        std::vector<int> sizes;
        for (const auto& group : fresh.mainArea->areas())
            sizes.push_back(int(group->areas().size()));
        EXPECT_EQ(sizes, c.groupSizes) << c.count;
        // One series per leaf, in the order added.
        QStringList shown;
        for (const QStringList& leaf : leavesOf(*fresh.mainArea)) {
            EXPECT_EQ(leaf.size(), 1);
            shown += leaf;
        }
        EXPECT_EQ(shown, fresh.mainArea->allSeriesIdentifiers());
    }
}

TEST_F(ChartMainAreaTest, WithoutAutomaticAreasAllSeriesShareOneArea)
{
    addSeries(4);
    // Variant 0 groups by zero with automatic areas on; variant 1 groups by two with automatic
    // areas off. Either way all four series share a single leaf.
    for (int variant = 0; variant < 2; ++variant) {
        host.preferences->setAutoLayoutGroupByNumber(variant == 0 ? 0 : 2);
        host.preferences->setAutoLayoutCreatesAreasForSeries(variant != 1);
        main.arrangeSeries(true);
        EXPECT_EQ(leavesOf(main), (std::vector<QStringList>{{"a", "b", "c", "d"}})) << variant;
    }
}

TEST_F(ChartMainAreaTest, APartialLayoutPutsTheOtherSeriesIntoTheLargestArea)
{
    addSeries(3);
    main.arrangeSeries(true);
    // Only "a" and "c" are named: "b" joins the largest area shown.
    main.removeSeries(main.seriesWithId("b"));
    QZChartArea& first = *main.areas()[0];
    first.setSpace(0.7);
    main.areas()[1]->setSpace(0.3);
    const CodedValue layout = main.saveLayout();

    ChartAreaHost other;
    for (const char* identifier : {"a", "b", "c"})
        other.series(identifier);
    // Applied to a host holding a, b and c, the layout places b, which it does not name, in a's
    // area.
    other.mainArea->arrangeSeriesUsingLayout(&layout);
    EXPECT_EQ(leavesOf(*other.mainArea), (std::vector<QStringList>{{"a", "b"}, {"c"}}));

    // A layout that names none of the series falls back to the automatic arrangement.
    ChartAreaHost unrelated;
    for (const char* identifier : {"x", "y"})
        unrelated.series(identifier);
    unrelated.mainArea->arrangeSeriesUsingLayout(&layout);
    EXPECT_EQ(leavesOf(*unrelated.mainArea), (std::vector<QStringList>{{"x"}, {"y"}}));
}

TEST_F(ChartMainAreaTest, RemovingASelectedSeriesSelectsANeighbourAndEmptiedAreasGo)
{
    // With automatic areas off all three series share one leaf, so selection moves within it.
    host.preferences->setAutoLayoutCreatesAreasForSeries(false);
    const SeriesList abc = addSeries(3);
    main.arrangeSeries(true);
    QZChartArea* leaf = main.areaForSeries(abc[1].get());
    leaf->selectSeriesAndButton(abc[1].get());
    // Removing the selected b selects a, the one before it. Removing a then selects c, since
    // nothing comes before it.
    main.removeSeries(abc[1]);
    EXPECT_EQ(leaf->selectedSeries(), abc[0]);
    leaf->selectSeriesAndButton(abc[0].get());
    main.removeSeries(abc[0]);
    EXPECT_EQ(leaf->selectedSeries(), abc[2]);
    EXPECT_EQ(main.allSeriesIdentifiers(), QStringList{"c"});

    host.preferences->setAutoLayoutCreatesAreasForSeries(true);
    const SeriesList more = {host.series("d")};
    // With automatic areas back on, rearranging gives d an area of its own. Removing d drops that
    // area along with d's controller, while c keeps its own.
    main.arrangeSeries(true);
    ASSERT_EQ(main.areas().size(), 2u);
    main.removeSeries(more[0]);
    EXPECT_EQ(main.areas().size(), 1u);
    EXPECT_EQ(leavesOf(main), (std::vector<QStringList>{{"c"}}));
    EXPECT_EQ(main.controllerForSeries(more[0].get()), nullptr);
    EXPECT_NE(main.controllerForSeries(abc[2].get()), nullptr);
}

TEST_F(ChartMainAreaTest, SeriesLookupsAndClear)
{
    const auto first = host.series("same");
    const auto second = host.series("same");
    // With two series named "same", the lookup returns the one added first.
    EXPECT_EQ(main.seriesWithId("same"), first);
    EXPECT_EQ(main.seriesWithId("none"), nullptr);
    // allSeries hands back a copy; clearing the copy leaves the main area's data untouched.
    auto copy = main.allSeries();
    copy.clear();
    EXPECT_EQ(main.data().size(), 2u);
    // makeSeriesWithIdentifier only builds a series and does not add it to any main area.
    EXPECT_EQ(QZChartMainArea::makeSeriesWithIdentifier("new")->identifier(), "new");
    EXPECT_EQ(main.data().size(), 2u);
    main.arrangeSeries(true);
    main.clear();
    EXPECT_TRUE(main.data().empty());
    EXPECT_TRUE(main.areas().empty());
    // A use count of 1 shows that after clear only the test still holds the second series.
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(ChartMainAreaTest, ZoomCommands)
{
    host.preferences->setHorizontalZoomMaximum(10.0);
    host.preferences->setHorizontalZoom(1.0);
    // At zoom 1.0 there is nothing to zoom all back to, while 1.01 is already enough to allow it.
    // At the maximum of 10 zooming in is refused.
    EXPECT_FALSE(main.canZoomAll());
    EXPECT_TRUE(main.canZoomIn());
    host.preferences->setHorizontalZoom(1.01);
    EXPECT_TRUE(main.canZoomAll());
    host.preferences->setHorizontalZoom(10.0);
    EXPECT_FALSE(main.canZoomIn());
    EXPECT_TRUE(main.canZoomOut());
    // The commands animate, so the zoom is read only after half a second on the host's clock:
    // zoomAll returns to 1.0, and zoomIn from there gives 2.0.
    main.zoomAll();
    host.clock.advance(0.5);
    EXPECT_DOUBLE_EQ(host.preferences->horizontalZoom(), 1.0);
    main.zoomIn();
    host.clock.advance(0.5);
    EXPECT_DOUBLE_EQ(host.preferences->horizontalZoom(), 2.0);
}

TEST_F(ChartMainAreaTest, ImagesAreNoneForAnEmptyFrameAndGreyWhenPrintingAsks)
{
    addSeries(2);
    main.arrangeSeries(true);
    // Every second pixel in each direction is sampled. A pixel counts as coloured when red and
    // green, or green and blue, differ by more than 8.
    const auto hasColour = [](const platform::Image& image) {
        const QImage bitmap = bestSuitedBitmapImageRepresentation(image).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.height(); y += 2)
            for (int x = 0; x < bitmap.width(); x += 2) {
                const QColor c = bitmap.pixelColor(x, y);
                if (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8)
                    return true;
            }
        return false;
    };
    const platform::Image coloured = main.imageRepresentation();
    ASSERT_FALSE(coloured.isNull());
    EXPECT_TRUE(hasColour(coloured));
    // With print options set to 10, the image comes out without colour.
    host.preferences->setPrintOptions(10);
    const platform::Image grey = main.imageRepresentation();
    ASSERT_FALSE(grey.isNull());
    EXPECT_FALSE(hasColour(grey));

    // A frame of zero height gives a null image.
    host.resize(QSizeF(600, 0));
    EXPECT_TRUE(main.imageRepresentation().isNull());
}

namespace {
class ChartMainAreaInteractionTest : public ChartMainAreaTest {
protected:
    // The clock moves before the tick, and the queue is drained after it, so work queued during
    // the tick runs before the test reads the result.
    void step(double seconds)
    {
        host.clock.advance(seconds);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
    // This waits at most 40 steps of 0.05 s, two seconds in total, and stops once the full-view
    // transition ends.
    void settle()
    {
        for (int i = 0; i < 40 && main.animatingFullview(); ++i)
            step(0.05);
    }
};
} // namespace

TEST_F(ChartMainAreaInteractionTest, FullViewTogglesThroughItsTransitionAndIgnoresASecondRequest)
{
    addSeries(3);
    main.arrangeSeries(true);
    const auto group = main.areas()[1];
    const auto leaf = group->areas()[0];
    const QRectF placed = leaf->frame();

    // While the transition runs, the leaf's layer moves onto the main layer at z 25. A second
    // toggle during the transition is ignored, so the leaf stays the full-view area.
    main.toggleFullviewForArea(leaf.get());
    EXPECT_TRUE(main.animatingFullview());
    EXPECT_EQ(leaf->layer()->superlayer(), main.layer().get());
    EXPECT_EQ(leaf->layer()->zPosition(), 25.0);
    main.toggleFullviewForArea(leaf.get()); // during the transition: ignored
    EXPECT_EQ(main.fullviewArea(), leaf.get());
    settle();
    ASSERT_FALSE(main.animatingFullview());
    // Once settled, the leaf fills the main area's frame and the other group is fully transparent.
    EXPECT_EQ(leaf->frame(), main.frame());
    EXPECT_TRUE(main.isFullviewArea(leaf.get()));
    EXPECT_EQ(main.areas()[0]->layer()->opacity(), 0.0);

    // Toggling again clears the full-view area at once. After the transition the layer is back
    // under its group at kAreaZPosition, in its old frame, and the other group is opaque again.
    main.toggleFullviewForArea(leaf.get());
    EXPECT_EQ(main.fullviewArea(), nullptr);
    settle();
    ASSERT_FALSE(main.animatingFullview());
    EXPECT_EQ(leaf->layer()->superlayer(), group->layer().get());
    EXPECT_EQ(leaf->layer()->zPosition(), QZChartArea::kAreaZPosition);
    EXPECT_EQ(leaf->frame(), placed);
    EXPECT_EQ(main.areas()[0]->layer()->opacity(), 1.0);
}

TEST_F(ChartMainAreaInteractionTest, ADraggedDividerLinesUpWithANearbyOneOnlyWithinEightPoints)
{
    addSeries(4);
    main.arrangeSeries(true); // two columns of two
    QZChartArea& left = *main.areas()[0];
    QZChartArea& right = *main.areas()[1];
    // The right column is split 0.65 to 0.35 while the left one keeps its own split, so the right
    // top leaf's height is the one the left divider can line up with.
    right.areas()[0]->setSpace(0.65);
    right.areas()[1]->setSpace(0.35);
    main.layout(true);
    const double target = right.areas()[0]->frame().height();
    const double dividerHalf = left.dividerWidth() / 2.0;
    const double x = left.frame().center().x();

    for (const double miss : {5.0, 12.0}) {
        // The press is on the left divider's middle line, half a divider width below the top leaf.
        // The drag aims half a divider below the target height, less the miss.
        const double start = left.areas()[0]->frame().height() + dividerHalf;
        main.mouseClickedAtPoint(QPointF(x, start), nullptr);
        ASSERT_EQ(main.splittingArea(), &left) << miss;
        main.mouseDraggedToPoint(QPointF(x, target + dividerHalf - miss), 1.0, 0.0, nullptr);
        main.mouseClickEndedAtPoint(QPointF(x, target + dividerHalf - miss), 0.0);
        main.layout(true);
        EXPECT_EQ(main.splittingArea(), nullptr);
        // A 5-point miss is below kSplitSnapDistance and snaps to the target height. A 12-point
        // miss lands 12 points short of it.
        if (miss < QZChartMainArea::kSplitSnapDistance)
            EXPECT_NEAR(left.areas()[0]->frame().height(), target, 1.0);
        else
            EXPECT_NEAR(left.areas()[0]->frame().height(), target - miss, 1.0);
        // The left split goes back to even halves so that each miss starts from the same place.
        left.areas()[0]->setSpace(0.5);
        left.areas()[1]->setSpace(0.5);
        main.layout(true);
    }
}

// The chart view's main area draws into a layer of its own; a preview's container layer is the caller's.
TEST_F(ChartMainAreaTest, AnEmptyChartShowsItsAddCurveButtonOrWithoutATitleItsMessage)
{
    QZChartView view(QRectF(0, 0, 600, 400));
    QZChartMainArea& main = *view.mainArea();
    QZChartPreferences& preferences = *view.preferences();
    // The layer is marked for redisplay before each render, so changed preferences are drawn. It
    // renders at 600×400 and scale 1 onto white.
    const auto render = [&] {
        main.layer()->setNeedsDisplay();
        return platform::LayerRenderer::renderToImage(*main.layer(), QSizeF(600, 400), 1.0, Qt::white);
    };
    // A pixel counts as dark when its grey value is below 120.
    const auto darkPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) < 120;
        return count;
    };
    preferences.setEmptyChartMessage(QStringLiteral("No curves"));
    // With empty button text there is no button rect, only the message, and more than 20 dark
    // pixels show that it was drawn.
    preferences.setEmptyChartAddCurveButtonText(QString());
    preferences.setShowEmptyChartAddCurveButton(true);
    const QImage message = render();
    EXPECT_TRUE(main.addButtonRect().isNull());
    EXPECT_GT(darkPixels(message), 20);

    preferences.setEmptyChartAddCurveButtonText(QStringLiteral("Add a curve"));
    render();
    const QRectF button = main.addButtonRect();
    ASSERT_FALSE(button.isNull());
    // With a title, the button covers the view's centre at (300, 200).
    EXPECT_TRUE(button.contains(QPointF(300, 200)));

    // Hovering and pressing it; a click on it asks for the popover, which needs a delegate.
    main.mouseMovedAtPoint(button.center());
    EXPECT_TRUE(main.addButtonIsHovering());
    main.mouseClickedAtPoint(button.center(), nullptr);
    EXPECT_TRUE(main.addButtonIsPressed());
    // Releasing the click clears the pressed state, and moving to (5, 5), away from the button,
    // clears the hover.
    main.mouseClickEndedAtPoint(button.center(), 0.0);
    EXPECT_FALSE(main.addButtonIsPressed());
    main.mouseMovedAtPoint(QPointF(5, 5));
    EXPECT_FALSE(main.addButtonIsHovering());

    // Switching the button off redraws at once with the message.
    preferences.setShowEmptyChartAddCurveButton(false);
    render();
    EXPECT_TRUE(main.addButtonRect().isNull());
}

TEST_F(ChartMainAreaTest, ZoomGesturesFlagTheirStepsAndPansStayWithTheAreaWhereTheyBegan)
{
    addSeries(3);
    main.arrangeSeries(true);
    int zoomNotifications = 0;
    // The observer counts horizontalZoom notifications, so the test can check that ending the
    // gesture sends exactly one.
    const auto observation = host.preferences->observe(QStringLiteral("horizontalZoom"), 0,
                                                       [&](const auto&) { ++zoomNotifications; });
    // Starting the gesture sets the incremental-zoom flag, and ending it clears the flag.
    main.zoomGestureStarted();
    EXPECT_TRUE(host.preferences->incrementalZoomInProgress());
    main.zoomGestureEnded();
    EXPECT_FALSE(host.preferences->incrementalZoomInProgress());
    EXPECT_EQ(zoomNotifications, 1); // the observers run once more, without the flag

    const auto& leaf = main.areas()[1]->areas()[0];
    const QPointF inLeaf = leaf->layer()->convertRectTo(leaf->layer()->bounds(), main.layer().get()).center();
    // A pan that begins inside the leaf makes it the clicked area. Ending the pan clears that even
    // at (1, 1), away from the leaf.
    main.panBeganAtPoint(inLeaf);
    EXPECT_EQ(main.clickedArea(), leaf.get());
    main.panHorizontallyWithValue(30.0);
    main.panEndedAtPoint(QPointF(1, 1));
    EXPECT_EQ(main.clickedArea(), nullptr);
}
