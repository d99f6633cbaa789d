/*
 * Tests the marker controller of a chart series: annotation markers made from annotated points,
 * selection handles and metric bubbles, scrolling, and the hover bubble with its info card. The
 * fixture places the parent layer at (40, 30) inside a larger highlight parent, so coordinates
 * given in the highlight parent show that offset. controllerFor joins a controller to both layers
 * and puts it in the foreground. A manual clock that starts at zero only moves in settle(), which
 * also ticks animation frames and drains the main queue before a test reads positions. Each series
 * comes from placedSeries, so every point's first value already has known geometry.
 */
#include "framework/chart/QZChartAnnotationInfoMarker.h"
#include "framework/chart/QZChartAnnotationMarker.h"
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartMultiLineMetricMarker.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "framework/chart/QZChartPointSelectionMarker.h"
#include "framework/chart/QZChartSelectionMarkerController.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "tests/framework/chart/ChartMarkerTestSupport.h"

#include <gtest/gtest.h>

using platform::Layer;
using platform::LayerRef;
using tarvik::test::placedSeries;
using tarvik::test::RecordingSeriesDelegate;

namespace {

class ChartMarkerControllerTest : public ::testing::Test {
protected:
    ChartMarkerControllerTest()
    {
        // The highlight parent is larger than the parent and holds it, so an origin or limit
        // converted into it shows the parent's position.
        highlightParent->setBounds(QRectF(0, 0, 600, 300));
        parent->setBounds(QRectF(0, 0, 500, 250));
        // Tests add this (40, 30) when they expect highlight-parent coordinates, as in the hover
        // bubble origin x of 40 + 10 - 0.5.
        parent->setPosition(QPointF(40, 30));
        highlightParent->addSublayer(parent);
    }
    // Every controller in one test shares the fixture's preferences, so a preference change
    // reaches each controller that observes it.
    std::shared_ptr<QZChartMarkerController> controllerFor(const std::shared_ptr<QZChartSeries>& series)
    {
        auto controller = std::make_shared<QZChartMarkerController>(preferences, series, highlightParent);
        controller->setParentLayer(parent);
        controller->setIsInForeground(true);
        return controller;
    }
    std::shared_ptr<QZChartSeriesSelection> selectionOf(const std::shared_ptr<QZChartSeries>& series, qint64 from,
                                                        qint64 to)
    {
        // The indices must lie within the series; the selection starts at point `from` and is then
        // stretched to point `to`.
        auto selection = QZChartSeriesSelection::selectionWithSeries(series, series->pointAtIndex(from));
        selection->setEndPoint(series->pointAtIndex(to));
        return selection;
    }
    void settle()
    {
        // One second passes, so animations begun earlier can finish at this tick, and then work
        // queued on the main queue runs.
        clock.advance(1.0);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }

    // Time stays at zero unless settle() or a test moves it, so animation states are decided by
    // the test alone.
    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
    LayerRef highlightParent = Layer::make();
    LayerRef parent = Layer::make();
};

} // namespace

TEST_F(ChartMarkerControllerTest, AnnotationsAreMadeOnceForVisibleAnnotatedPointsOfTheSeriesAndItsSubSeries)
{
    auto series = placedSeries({10, 20, 30, 40}, 1);
    series->pointAtIndex(0)->annotation = QStringLiteral("Start");
    // Only point 0 and the sub-series point should yield markers: point 1 has an empty text and
    // point 2 is hidden.
    series->pointAtIndex(1)->annotation = QString(); // empty: no marker
    series->pointAtIndex(2)->annotation = QStringLiteral("Hidden");
    series->pointAtIndex(2)->visible = false;
    auto sub = placedSeries({5, 6}, 1);
    sub->pointAtIndex(1)->annotation = QStringLiteral("Sub");
    series->addSubSeries(sub);
    auto controller = controllerFor(series);
    controller->addMarkers();
    // Calling addMarkers a second time must not add duplicates, so the count stays at two (Start
    // and Sub).
    controller->addMarkers();
    ASSERT_EQ(controller->markers().size(), 2u);
    EXPECT_EQ(dynamic_cast<QZChartAnnotationMarker&>(*controller->markers()[0]).markerText(), QStringLiteral("Start"));
    // The sub-series marker comes after the series' own markers and is also found through its
    // point.
    EXPECT_EQ(controller->annotationMarkerForPoint(sub->pointAtIndex(1).get()), controller->markers()[1].get());
    controller->cleanup();
    EXPECT_TRUE(controller->markers().empty());
    // After cleanup empties the list, makeMarkersIfNecessary builds the same two markers again.
    controller->makeMarkersIfNecessary();
    EXPECT_EQ(controller->markers().size(), 2u);
}

// A series found without annotations is not read again on every layout, but it is once its
// points change or while an annotated point was hidden.
TEST_F(ChartMarkerControllerTest, AScanWithoutAnnotationsHoldsUntilThePointsChangeOrAHiddenOneShows)
{
    auto series = placedSeries({10, 20, 30}, 1);
    series->pointAtIndex(1)->annotation = QStringLiteral("Later");
    series->pointAtIndex(1)->visible = false;
    auto controller = controllerFor(series);
    // The only annotated point is hidden, so nothing is made, but the scan must be repeated later.
    controller->makeMarkersIfNecessary();
    EXPECT_TRUE(controller->markers().empty());
    series->pointAtIndex(1)->visible = true;
    // Once the point shows again, the next call scans again and makes its marker.
    controller->makeMarkersIfNecessary();
    EXPECT_EQ(controller->markers().size(), 1u);

    auto plain = placedSeries({10, 20}, 1);
    auto other = controllerFor(plain);
    // The first scan of `plain` finds no annotation at all.
    other->makeMarkersIfNecessary();
    auto added = QZChartPoint::chartDataPointWithValue(30, QString(), 1, 2, 2);
    added->annotation = QStringLiteral("Added");
    plain->addPoint(added);
    // The series gained an annotated point, so its points changed and this call scans them again.
    other->makeMarkersIfNecessary();
    EXPECT_EQ(other->markers().size(), 1u);
}

TEST_F(ChartMarkerControllerTest, LineOffsetsMoveLineValuesAwayFromZeroAndOnlyPositiveBarsUp)
{
    struct Case {
        int displayType;
        double value;
        double dy;
    };
    // Each case gives a display type, a value and the expected extra y shift. For Case{1, -8, -1}:
    // origin (0, 0) plus offset (3, 4) less 0.5 on each axis gives (2.5, 3.5), and -1 then moves y
    // to 2.5.
    for (const Case& c : {Case{1, 8, 1}, Case{1, -8, -1}, Case{2, -8, -1}, Case{0, 8, 1}, Case{0, -8, 0},
                          Case{3, 8, 0}}) {
        auto series = placedSeries({c.value}, c.displayType);
        auto controller = controllerFor(series);
        controller->setContentOffset(QPointF(3, 4));
        QZChartPointSelectionMarker marker(nullptr, nullptr, preferences, parent.get(), false);
        ASSERT_TRUE(controller->setupMarker(marker, *series->pointAtIndex(0), 0, true, 0));
        EXPECT_EQ(marker.anchorOrigin(), QPointF(2.5, 3.5 + c.dy)) << c.displayType << " " << c.value;
        // The offset moves only the origin. The dimensions keep the value's own size, with a
        // negative height for a negative value.
        EXPECT_EQ(marker.anchorDimensions(), QSizeF(10, c.value));
        // A value index outside the point's values anchors nothing.
        EXPECT_FALSE(controller->setupMarker(marker, *series->pointAtIndex(0), 1, true, 0));
    }
}

TEST_F(ChartMarkerControllerTest, AScrollChangeMovesEveryMarkerByTheDifferenceAndKeepsHiddenOnesHidden)
{
    auto series = placedSeries({10, 20, 30, 40}, 1);
    series->pointAtIndex(1)->annotation = QStringLiteral("A");
    series->pointAtIndex(3)->annotation = QStringLiteral("B");
    series->setSupportsMetrics(true);
    auto controller = controllerFor(series);
    RecordingSeriesDelegate delegate;
    series->setDelegate(&delegate);
    controller->setContentOffset(QPointF(0.5, 0.5)); // whole-point anchors: no rounding in the frames
    controller->makeMarkersIfNecessary();
    // Markers get their frames before the selection is added, so the recorded positions are real
    // ones.
    controller->updateFramesAndMakeVisible();
    auto selection = selectionOf(series, 0, 2);
    // The last argument true gives this selection a metric bubble, which the next assertion needs.
    controller->addSelection(selection, true, true);
    QZChartSelectionMarkerController* handles = controller->selectionMarkers(selection.get());
    ASSERT_TRUE(handles && handles->metricMarker());
    // One annotation marker is hidden so the test can check that a scroll does not show it again.
    controller->markers()[1]->setLayerHidden(true);
    // Positions must be settled before they are recorded, or a running animation would shift them.
    settle();

    // The first annotation marker, the start handle and the metric bubble each stand for one kind
    // of marker that must move.
    const QPointF before[] = {controller->markers()[0]->anchorOrigin(), handles->startMarker()->anchorOrigin(),
                              handles->metricMarker()->layer()->position()};
    controller->setScrollOffset(QPointF(-40, 0));
    controller->setScrollOffset(QPointF(-40, 0)); // the same offset again moves nothing
    // Starting from a scroll of zero, two calls with -40 move by -40 in total, not -80, because
    // only the change in offset moves markers.
    EXPECT_EQ(controller->markers()[0]->anchorOrigin(), before[0] + QPointF(-40, 0));
    EXPECT_EQ(handles->startMarker()->anchorOrigin(), before[1] + QPointF(-40, 0));
    EXPECT_EQ(handles->metricMarker()->layer()->position(), before[2] + QPointF(-40, 0));
    // The move animates, while the marker hidden earlier stays hidden.
    EXPECT_TRUE(controller->markers()[0]->layer()->hasAnimations());
    EXPECT_TRUE(controller->markers()[1]->isHidden());
}

TEST_F(ChartMarkerControllerTest, HandlesAreHitByTheirFramesAndFollowTheSelectionsPointsAndHighlights)
{
    auto series = placedSeries({10, 20, 30, 40, 50}, 1);
    auto controller = controllerFor(series);
    auto selection = selectionOf(series, 1, 3);
    // With false as the last argument, no metric bubble is made for this selection.
    controller->addSelection(selection, true, false);
    QZChartSelectionMarkerController* handles = controller->selectionMarkers(selection.get());
    ASSERT_TRUE(handles);
    EXPECT_FALSE(handles->metricMarker());
    // At first the end handle is the highlighted one, not the start handle.
    EXPECT_TRUE(handles->endMarker()->highlit());
    EXPECT_FALSE(handles->startMarker()->highlit());

    std::shared_ptr<QZChartPoint> hit;
    const QPointF startCentre = handles->startMarker()->layerFrame().center();
    // A hit at the start handle's frame centre returns the selection and reports that handle's
    // point, index 1, through `hit`.
    EXPECT_EQ(controller->selectionForMarkersAtPoint(startCentre, &hit), selection);
    EXPECT_EQ(hit, series->pointAtIndex(1));
    // A point away from both handles returns null.
    EXPECT_EQ(controller->selectionForMarkersAtPoint(QPointF(25, 40), &hit), nullptr);

    // The end handle follows the new end point: point 4 starts at x 40, and 40 - 0.5 gives 39.5
    // with no content offset.
    selection->setEndPoint(series->pointAtIndex(4));
    EXPECT_EQ(handles->endMarker()->point(), series->pointAtIndex(4));
    EXPECT_EQ(handles->endMarker()->anchorOrigin().x(), 39.5);
    // Highlighting the start point moves the highlight from the end handle to the start handle.
    selection->setHighlights(series->pointAtIndex(1).get());
    EXPECT_TRUE(handles->startMarker()->highlit());
    EXPECT_FALSE(handles->endMarker()->highlit());

    controller->removeSelection(selection.get());
    // Removing the selection removes its handle controller as well.
    EXPECT_EQ(controller->numberOfSelectionMarkers(), 0u);
    selection->setEndPoint(series->pointAtIndex(0)); // no controller left to tell
}

TEST_F(ChartMarkerControllerTest, TheMetricsPreferenceRemovesAndRebuildsTheBubbleOnlyForSelectionsMadeWithMetrics)
{
    auto series = placedSeries({10, 20, 30, 40}, 1);
    series->setSupportsMetrics(true);
    RecordingSeriesDelegate delegate;
    series->setDelegate(&delegate);
    auto controller = controllerFor(series);
    auto withMetrics = selectionOf(series, 0, 2);
    auto without = selectionOf(series, 1, 3);
    controller->addSelection(withMetrics, true, true);
    controller->addSelection(without, true, false);
    QZChartSelectionMarkerController* shown = controller->selectionMarkers(withMetrics.get());
    QZChartSelectionMarkerController* plain = controller->selectionMarkers(without.get());
    ASSERT_TRUE(shown->metricMarker());
    // Making the bubble asked the delegate for metrics at least once.
    EXPECT_GT(delegate.metricRequests, 0);
    // Only a selection added with metrics observes the preference.
    EXPECT_FALSE(plain->observesMetricsPreference());
    EXPECT_TRUE(shown->observesMetricsPreference());

    // Turning metrics off removes the bubble; turning them on rebuilds it with a frame, and the
    // plain selection still gets none.
    preferences->setShowSelectionMetrics(false);
    EXPECT_FALSE(shown->metricMarker());
    preferences->setShowSelectionMetrics(true);
    ASSERT_TRUE(shown->metricMarker());
    EXPECT_TRUE(shown->metricMarker()->hasFrame());
    EXPECT_FALSE(plain->metricMarker());
}

TEST_F(ChartMarkerControllerTest, WithoutALayerHostWindowTheHoverBubbleShowsAndTheInfoCardDoesNot)
{
    auto series = placedSeries({10, 20}, 0);
    series->pointAtIndex(1)->annotationInfo = {{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("Lap 2")}};
    auto controller = controllerFor(series);
    // The bubble is shown for value index 0 of point 1, whose value is 20.
    controller->updateHighlightMarkerForPoint(series->pointAtIndex(1), 0, 20);
    auto bubble = controller->highlightPointMarker();
    ASSERT_TRUE(bubble);
    // The hover bubble goes into the highlight parent, not into the chart's parent layer.
    EXPECT_EQ(bubble->layer()->superlayer(), highlightParent.get());
    // Anchored in the highlight parent's coordinates, within the main area less its top bar.
    EXPECT_EQ(bubble->anchorOrigin(), QPointF(40 + 10 - 0.5, 30 - 0.5 + 1));
    // The limits are the parent's rectangle moved to (40, 30), with a height of 250 - 20 = 230.
    EXPECT_EQ(bubble->anchorLimits(), QRectF(40, 30, 500, 230));
    ASSERT_TRUE(controller->highlightInfoMarker());
    // The info card exists but is attached to no layer.
    EXPECT_EQ(controller->highlightInfoMarker()->layer()->superlayer(), nullptr);

    // A value index the point does not have shows nothing new.
    controller->clearHighlightPointMarker();
    // Point 1 has no value index 3, so no bubble comes back after clearing.
    controller->updateHighlightMarkerForPoint(series->pointAtIndex(1), 3, 20);
    EXPECT_FALSE(controller->highlightPointMarker());
}

TEST_F(ChartMarkerControllerTest, AnInfoIndexOutsideTheSeriesInfosFallsBackToThePointsInfo)
{
    auto series = placedSeries({10, 20}, 0);
    // The series holds one value info, for value index 0 only.
    series->setValueInfos({QVariantMap{{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("from series")}}});
    // A secondary value gives point 0 a value index 1, which lies beyond the series infos.
    series->pointAtIndex(0)->addSecondaryValue(4);
    series->pointAtIndex(0)->annotationInfo = {{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("from point")}};
    auto controller = controllerFor(series);
    controller->updateHighlightMarkerForPoint(series->pointAtIndex(0), 0, 0);
    EXPECT_EQ(controller->highlightInfoMarker()->valueText(), QStringLiteral("from series"));
    // Index 1 has no series info, so the text comes from the point's own annotationInfo.
    controller->updateHighlightMarkerForPoint(series->pointAtIndex(0), 1, 0);
    EXPECT_EQ(controller->highlightInfoMarker()->valueText(), QStringLiteral("from point"));
}
