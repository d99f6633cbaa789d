/*
 * Checks how a hosted chart display controller places and configures its five layers (vertical
 * axis, horizontal axis, content, selection, highlight). It covers names, depths, frames and fade
 * actions, the pie inset, a shared horizontal-axis provider, areas too narrow for content, redraws
 * on observed changes, the grey dragging indicator, and hover highlighting. Each test wraps a
 * series and the fixture's shared preferences in a `HostedDisplayController`, calls `layout` with
 * an area, then reads the controller's rects and layers.
 */
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"
#include "tests/framework/chart/ChartDisplayControllerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::LayerRef;
using tarvik::test::HostedDisplayController;
using tarvik::test::seriesOfValues;

namespace {

// One value per row on a sine wave around 100, swinging by 40: row 0 gives 100, row 11 gives about
// 100 + 40·sin(1.57) ≈ 140. Display type 1 unless a test passes another, as the provider test does
// with 0.
std::shared_ptr<QZChartSeries> waveSeries(int count, int displayType = 1)
{
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({100.0 + 40.0 * std::sin(i / 7.0)});
    return seriesOfValues(rows, displayType);
}

class ChartDisplayControllerLayoutTest : public ::testing::Test {
protected:
    // Time is held at date 0 and moves only if a test advances it.
    platform::ScopedManualClock clock{platform::Date(0.0)};
    // One preferences object is shared by every controller a test builds, so a setter call reaches
    // all of them.
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
};

} // namespace

TEST_F(ChartDisplayControllerLayoutTest, LayersCarryTheirNamesDepthsAndNoContentsFade)
{
    HostedDisplayController host(waveSeries(50), preferences);
    EXPECT_FALSE(host.controller->contentLayer()); // made at the first frame update
    host.layout(QRectF(0, 0, 600, 300));
    const auto& c = *host.controller;
    struct Expected {
        const LayerRef& layer;
        const char* name;
        double z;
    };
    // For each layer the test checks name, depth, parent, origin and animation answers. The
    // content layer sits far below both axes (145 against 2000 and 2020), and highlight sits above
    // selection (300 over 200).
    for (const Expected& e : {Expected{c.verticalAxisLayer(), "verticalAxis", 2020},
                              Expected{c.horizontalAxisLayer(), "horizontalAxes", 2000},
                              Expected{c.contentLayer(), "chartContent", 145},
                              Expected{c.selectionLayer(), "selection", 200},
                              Expected{c.highlightLayer(), "highlight", 300}}) {
        ASSERT_TRUE(e.layer);
        EXPECT_EQ(e.layer->name(), QLatin1String(e.name));
        EXPECT_EQ(e.layer->zPosition(), e.z) << e.name;
        EXPECT_EQ(e.layer->superlayer(), host.parentLayer.get());
        EXPECT_EQ(e.layer->frame().topLeft(), QPointF(0, 0));
        // A present but null "contents" action turns off the contents fade. An empty optional for
        // "position" means the controller gives no answer of its own for that key.
        const auto action = host.controller->actionForLayer(*e.layer, QStringLiteral("contents"));
        ASSERT_TRUE(action.has_value());
        EXPECT_EQ(*action, nullptr);
        EXPECT_FALSE(host.controller->actionForLayer(*e.layer, QStringLiteral("position")).has_value());
    }
    // Content reaches the far corner plus the spacings; selection and highlight take its frame.
    const QRectF content = c.contentRect();
    // The content layer reaches the content rect's far corner plus 20 across and 12 up.
    EXPECT_EQ(c.contentLayer()->frame(), QRectF(0, 0, content.right() + 20, content.bottom() + 12));
    EXPECT_EQ(c.highlightLayer()->frame(), c.contentLayer()->frame());
    EXPECT_EQ(c.verticalAxisLayer()->frame().width(), c.verticalAxisPositionRect().right());
    EXPECT_EQ(c.horizontalAxisLayer()->frame().height(), c.horizontalAxisPositionRect().bottom());
    // The content starts right of the vertical axis and above the horizontal one.
    EXPECT_EQ(content.x(), 5 + c.verticalAxisPositionRect().width());
    EXPECT_EQ(content.y(), 5 + c.horizontalAxisPositionRect().height());
    // The content stops 20 short of the 600-wide area.
    EXPECT_EQ(content.right(), 600 - 20);
}

TEST_F(ChartDisplayControllerLayoutTest, APieIsInsetOnEverySideAndHasNoHorizontalAxis)
{
    auto pie = seriesOfValues({{30}, {50}, {20}}, 3);
    HostedDisplayController host(pie, preferences);
    // A pie's plain frame is inset 5 on all four sides: 300×200 becomes (5, 5, 290, 190).
    EXPECT_EQ(host.controller->plainFrameForFrameRect(QRectF(0, 0, 300, 200)), QRectF(5, 5, 290, 190));
    host.layout(QRectF(0, 0, 300, 200));
    EXPECT_TRUE(host.controller->horizontalAxisPositionRect().isNull());
    const double axisWidth = host.controller->verticalAxisPositionRect().width();
    // Worked: the x is the 5 inset plus the axis width plus 5 spacing. The width is what remains
    // of 290, and the height keeps the full inset 190 because there is no horizontal axis.
    EXPECT_EQ(host.controller->contentRect(), QRectF(5 + axisWidth + 5, 5, 290 - axisWidth - 5, 190));
    EXPECT_EQ(host.controller->horizontalAxisLayer()->superlayer(), nullptr); // no area: out of the tree
    // In the background a pie draws nothing at all; other series show at a quarter.
    host.controller->setLayerVisibility(false, nullptr);
    // The pie's content fades out completely when its visibility is turned off.
    EXPECT_EQ(host.controller->contentLayer()->opacity(), 0.0);
    HostedDisplayController line(waveSeries(20), preferences);
    line.layout(QRectF(0, 0, 300, 200));
    line.controller->setLayerVisibility(false, nullptr);
    EXPECT_EQ(line.controller->contentLayer()->opacity(), 0.25);
    // In the background a line series also drops to depth 100, below the foreground 145 from the
    // first test.
    EXPECT_EQ(line.controller->contentLayer()->zPosition(), 100);
}

TEST_F(ChartDisplayControllerLayoutTest, WithAProviderOnlyTheProvidersHorizontalAxisShows)
{
    // Both controllers hang under one parent layer, as stacked charts would.
    auto parent = platform::Layer::make();
    HostedDisplayController provider(waveSeries(40), preferences, parent);
    HostedDisplayController user(waveSeries(40, 0), preferences, parent);
    // The user takes its horizontal axis from the provider. The provider is then marked as the one
    // that shows it.
    user.controller->setHorizontalAxisProvider(provider.controller);
    provider.controller->setProvidesEffectiveHorizontalAxis(true);
    provider.layout(QRectF(0, 0, 500, 250));
    user.layout(QRectF(0, 0, 500, 250));
    // Each controller applies its frames with the user controller passed in. The provider passes
    // false and the user passes true.
    provider.controller->applyLayerFrames(false, user.controller.get());
    user.controller->applyLayerFrames(true, user.controller.get());
    EXPECT_EQ(user.controller->horizontalAxisLayer()->opacity(), 0.0);
    EXPECT_EQ(provider.controller->horizontalAxisLayer()->opacity(), 1.0);
    EXPECT_EQ(provider.controller->verticalAxisLayer()->opacity(), 0.0);
    // The user's effective axis is the provider's own axis object, not a copy.
    EXPECT_EQ(&user.controller->effectiveHorizontalAxis(), &provider.controller->horizontalAxis());

    // The user follows the provider's scroll offset.
    preferences->setUsesSynchronizedScrolling(false);
    // A zoom of 3 gives room to scroll. Synchronized scrolling is off, so only the provider's
    // offset is set directly.
    preferences->setHorizontalZoom(3);
    provider.controller->setNewScrollOffset(QPointF(-100, 0));
    // The user reports the provider's offset and marks its content for redraw.
    EXPECT_EQ(user.controller->effectiveScrollOffset(), QPointF(-100, 0));
    EXPECT_TRUE(user.controller->contentLayer()->needsDisplay());
}

TEST_F(ChartDisplayControllerLayoutTest, AnAreaWithoutRoomForContentDropsTheContentLayersAndTakesThemBackLater)
{
    HostedDisplayController host(waveSeries(30), preferences);
    host.layout(QRectF(0, 0, 400, 200));
    // The axis width is read from a roomy layout first, then used to size an area too narrow for
    // content.
    const double axisWidth = host.controller->verticalAxis().width();
    // Axis width plus 20 leaves no room once the spacings and insets are taken out, so the content
    // width falls to zero or below.
    host.layout(QRectF(0, 0, axisWidth + 20, 200)); // narrower than axis, spacings and insets
    EXPECT_LE(host.controller->contentRect().width(), 0.0);
    EXPECT_EQ(host.controller->contentLayer()->superlayer(), nullptr);
    EXPECT_EQ(host.controller->selectionLayer()->superlayer(), nullptr);
    EXPECT_EQ(host.controller->verticalAxisLayer()->superlayer(), host.parentLayer.get());
    // The pointer lands in the narrow area where no content layer exists.
    host.controller->respondToMoveAtPoint(QPointF(axisWidth + 12, 100)); // no content to hit: nothing happens
    // Going back to 400 wide puts the content and highlight layers back under the parent.
    host.layout(QRectF(0, 0, 400, 200));
    EXPECT_EQ(host.controller->contentLayer()->superlayer(), host.parentLayer.get());
    EXPECT_EQ(host.controller->highlightLayer()->superlayer(), host.parentLayer.get());
}

TEST_F(ChartDisplayControllerLayoutTest, ObservedChangesRedrawVisibleControllersOnly)
{
    HostedDisplayController shown(waveSeries(30), preferences);
    HostedDisplayController carousel(waveSeries(30), preferences);
    shown.layout(QRectF(0, 0, 400, 200));
    carousel.layout(QRectF(0, 0, 400, 200));
    // Marked invisible, as a controller scrolled off in a carousel would be.
    carousel.controller->setIsVisible(false);
    // Displaying both first clears any pending redraw, so the checks below see only new marks.
    shown.displayLayers();
    carousel.displayLayers();
    preferences->setShowGridLines(true);
    EXPECT_TRUE(shown.controller->contentLayer()->needsDisplay());
    EXPECT_FALSE(carousel.controller->contentLayer()->needsDisplay());
    shown.displayLayers();
    shown.controller->series()->setDisplaysAverage(true);
    EXPECT_TRUE(shown.controller->contentLayer()->needsDisplay());
    carousel.controller->series()->setDisplaysAverage(true);
    EXPECT_FALSE(carousel.controller->contentLayer()->needsDisplay());
    // A zoom change leaves the hidden controller's offset at zero and its axis unmarked.
    preferences->setHorizontalZoom(2);
    EXPECT_EQ(carousel.controller->scrollOffset(), QPointF(0, 0));
    EXPECT_FALSE(carousel.controller->horizontalAxisLayer()->needsDisplay());
}

TEST_F(ChartDisplayControllerLayoutTest, TheDraggingIndicatorTurnsTheFiveLayersGreyAndItsRemovalRestoresThem)
{
    auto series = waveSeries(30);
    // A strong chart colour, so a grey filter changes what the layers show.
    series->setChartColors({platform::Color::calibratedRGB(0.9, 0.1, 0.1)});
    HostedDisplayController host(series, preferences);
    host.layout(QRectF(0, 0, 400, 200));
    // Each of the five layers gets exactly one filter, the mono photo effect.
    host.controller->applyDraggingIndicator();
    for (const LayerRef& layer : {host.controller->verticalAxisLayer(), host.controller->horizontalAxisLayer(),
                                  host.controller->contentLayer(), host.controller->selectionLayer(),
                                  host.controller->highlightLayer()})
        EXPECT_EQ(layer->filters(), std::vector<platform::LayerFilter>{platform::LayerFilter::PhotoEffectMono});
    host.controller->removeDraggingIndicator();
    // After removal the filter list is empty again, as checked on two of the layers.
    for (const LayerRef& layer : {host.controller->verticalAxisLayer(), host.controller->contentLayer()})
        EXPECT_TRUE(layer->filters().empty());
}

TEST_F(ChartDisplayControllerLayoutTest, HoveringAValueShowsTheBubbleInTheHighlightParentAndLeavingDropsIt)
{
    // A tiny epsilon keeps the reduction from dropping any point, so point 10 has its own vertex.
    preferences->setLineEpsilon(0.01); // every point stays drawn and can be hit
    HostedDisplayController host(waveSeries(30), preferences);
    // The extra 22 passed to layout shows up below in the bubble's anchor limits: 200 − 22 = 178
    // high.
    host.layout(QRectF(0, 0, 400, 200), 22);
    auto point = host.controller->series()->pointAtIndex(10);
    // The pointer sits 2 below the vertex of point 10, converted from content space into the
    // parent layer.
    const QPointF at = host.parentPoint(point->valuePointAtIndex(0) - QPointF(0, 2)); // just under the vertex
    EXPECT_EQ(host.controller->respondToMoveAtPoint(at), point);
    EXPECT_TRUE(point->highlighted);
    EXPECT_FALSE(host.controller->highlightLayer()->isHidden());
    auto bubble = host.controller->markerController()->highlightPointMarker();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->point(), point);
    EXPECT_EQ(bubble->anchorLimits().height(), 200 - 22);
    // The zoom centre follows the pointer over the content.
    const QRectF axis = host.controller->horizontalAxisPositionRect();
    // Worked: the centre is the pointer's fraction across the axis rect. With an axis at x 50 and
    // 300 wide, a pointer at 150 gives 1/3.
    EXPECT_NEAR(preferences->horizontalZoomCenter(), (at.x() - axis.x()) / axis.width(), 1e-9);

    // Leaving clears the point's highlight, hides the highlight layer and drops the bubble marker.
    host.controller->respondToMouseExit();
    EXPECT_FALSE(point->highlighted);
    EXPECT_TRUE(host.controller->highlightLayer()->isHidden());
    EXPECT_FALSE(host.controller->markerController()->highlightPointMarker());
}
