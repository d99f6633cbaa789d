/*
 * Tests the geometry and state of single marker types with no controller: the sizes of the info
 * card and indicator, where the metric bubble sits between two handles, the handle's highlight
 * animation, the hover bubble's text and the annotation styles. A 400 × 200 parent layer sets the
 * limits the bubble is placed within. handleAt makes a handle at a given anchor and places it
 * without animation. A manual clock starting at zero lets the handle test finish its animation by
 * advancing time and ticking frames.
 */
#include "framework/chart/QZChartAnnotationInfoIndicatorMarker.h"
#include "framework/chart/QZChartAnnotationInfoMarker.h"
#include "framework/chart/QZChartAnnotationMarker.h"
#include "framework/chart/QZChartMultiLineMetricMarker.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "framework/chart/QZChartPointSelectionMarker.h"
#include "platform/core/Clock.h"
#include "platform/graphics/AnimationFrames.h"
#include "tests/framework/chart/ChartMarkerTestSupport.h"

#include <gtest/gtest.h>

using platform::Image;
using platform::Layer;
using platform::LayerRef;
using tarvik::test::placedSeries;

namespace {

class ChartMarkersTest : public ::testing::Test {
protected:
    ChartMarkersTest()
    {
        // These bounds set the bubble's room: 400 wide for choosing a side, and a top limit of 200
        // - 20.
        parent->setBounds(QRectF(0, 0, 400, 200));
    }
    std::shared_ptr<QZChartPointSelectionMarker> handleAt(QPointF origin, double width = 10.0)
    {
        auto handle = std::make_shared<QZChartPointSelectionMarker>(nullptr, nullptr, preferences, parent.get(), false);
        handle->setAnchorOrigin(origin);
        handle->setAnchorDimensions(QSizeF(width, 0));
        // Without animation the frame is final at once, so the bubble can be placed against it.
        handle->moveIntoPlaceWithAnimation(false);
        return handle;
    }
    // A bubble 100 × 40 between two handles, placed.
    QRectF bubbleFrameBetween(QPointF start, QPointF end)
    {
        auto bubble = std::make_shared<QZChartMultiLineMetricMarker>(nullptr, handleAt(start), handleAt(end),
                                                                     preferences, parent.get());
        // Placing the bubble uses the handles' frames, so both handles must be placed first, as
        // handleAt does.
        bubble->positionLayerFrameWithContentSize(QSizeF(100, 40));
        return bubble->layerFrame();
    }

    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
    LayerRef parent = Layer::make();
};

} // namespace

TEST_F(ChartMarkersTest, AnInfoCardWithOnlyAnImageIs84By97)
{
    QZChartAnnotationInfoMarker card(preferences, parent.get(), true);
    card.setMarkerInfo({{kQZChartAnnotationInfoMarkerImageKey, QVariant::fromValue(Image(QSizeF(80, 40)))}});
    EXPECT_EQ(card.sizeOfContent(), QSizeF(84, 97));

    // With a text and no image the card wraps the text.
    card.setMarkerInfo({{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("Summit")}});
    const QSizeF size = card.sizeOfContent();
    // Each side adds 3 + 3 + 22 to the rounded-up text size; text 40.2 wide, for example, gives 41
    // + 28 = 69.
    EXPECT_EQ(size.width(), std::ceil(card.textRect().width()) + 3 + 3 + 22);
    EXPECT_EQ(size.height(), std::ceil(card.textRect().height()) + 3 + 3 + 22);
}

TEST_F(ChartMarkersTest, TheInfoIndicatorFollowsTheValueWidthWithin6To8Points)
{
    // Each pair is a value width and the expected square side; widths of 10 and below give 10.
    for (const auto& [width, side] : std::vector<std::pair<double, double>>{{20, 12}, {10, 10}, {15, 11}, {2, 10}}) {
        QZChartAnnotationInfoIndicatorMarker indicator(preferences, parent.get(), platform::Color::black());
        indicator.setAnchorDimensions(QSizeF(width, 30));
        EXPECT_EQ(indicator.sizeOfContent(), QSizeF(side, side)) << width;
    }
}

TEST_F(ChartMarkersTest, TheMetricsBubbleChoosesItsSideAndStaysBetweenTheParentTopAndYZero)
{
    // Left to right with room on the right: after the right handle's right edge.
    EXPECT_EQ(bubbleFrameBetween(QPointF(50, 60), QPointF(150, 80)), QRectF(160, 60, 100, 40));
    // Right to left with room on the left: before the left handle.
    EXPECT_EQ(bubbleFrameBetween(QPointF(300, 60), QPointF(200, 80)), QRectF(100, 80, 100, 40));
    // Left to right without room on the right but on the left.
    EXPECT_EQ(bubbleFrameBetween(QPointF(200, 60), QPointF(350, 80)), QRectF(100, 60, 100, 40));
    // Right to left with no room on either side: at the left handle's right edge.
    EXPECT_EQ(bubbleFrameBetween(QPointF(330, 60), QPointF(60, 80)), QRectF(70, 80, 100, 40));
    // Near the top it is pulled down below the top limit (200 - 20).
    EXPECT_EQ(bubbleFrameBetween(QPointF(50, 170), QPointF(150, 170)).y(), 140);
    // Taller than the parent: never below y 0.
    auto tall = std::make_shared<QZChartMultiLineMetricMarker>(nullptr, handleAt(QPointF(50, 20)),
                                                               handleAt(QPointF(150, 20)), preferences, parent.get());
    // The content is 400 tall, twice the parent's height, so it cannot fit under the top limit.
    tall->positionLayerFrameWithContentSize(QSizeF(100, 400));
    EXPECT_EQ(tall->layerFrame().y(), 0);
}

TEST_F(ChartMarkersTest, AHandleHighlightedTwiceAnimatesOnceAndGrowsAboutTheValue)
{
    auto handle = handleAt(QPointF(100, 50));
    EXPECT_EQ(handle->layerFrame(), QRectF(97, 42, 17, 17)); // round(105 - 8.5, 50 - 8.5)
    // Highlighting animates the change and grows the frame from 17 to 20 on a side.
    handle->setHighlit(true);
    EXPECT_TRUE(handle->layer()->hasAnimations());
    EXPECT_EQ(handle->layerFrame().size(), QSizeF(20, 20));
    // After 0.2 s of time and one tick, the highlight animation is done.
    clock.advance(0.2);
    platform::AnimationFrames::shared().tick();
    EXPECT_FALSE(handle->layer()->hasAnimations());
    // A handle that is already highlighted starts no new animation.
    handle->setHighlit(true);
    EXPECT_FALSE(handle->layer()->hasAnimations());

    // A bounce adds an animation under the "transform" key.
    handle->bounceWithDirection(1);
    EXPECT_TRUE(handle->layer()->animationForKey(QStringLiteral("transform")) != nullptr);
}

TEST_F(ChartMarkersTest, TheHoverBubbleShowsTheValueNameAboveTheNumberOnlyWhenNamed)
{
    auto series = placedSeries({12, 30}, 1);
    series->setYValueType(1);
    QZChartPointHighlightMarker bubble(preferences, parent.get());
    bubble.setSeries(series);
    bubble.setPoint(series->pointAtIndex(1));
    bubble.setValueIndex(0);
    EXPECT_EQ(bubble.valueText(), QStringLiteral("30"));
    // Once the series has value names, the name of the value index goes on a line above the
    // number.
    series->setValueNames({QStringLiteral("Power")});
    EXPECT_EQ(bubble.valueText(), QStringLiteral("Power\n30"));
    bubble.setValueIndex(1); // beyond the names: the number alone
    EXPECT_EQ(bubble.valueText(), QStringLiteral("0"));
    EXPECT_FALSE(bubble.usesCircularAnchor());
    // Changing the display type to 3 switches the bubble to a circular anchor.
    series->setDisplayType(3);
    EXPECT_TRUE(bubble.usesCircularAnchor());
}

TEST_F(ChartMarkersTest, AnnotationStylesChooseColoursAndDepthAndTheTagLeansAwayFromTheValue)
{
    auto series = placedSeries({12, -5, 7}, 1);
    series->setChartColors({platform::Color::calibratedRGB(1, 0, 0)});
    // Style 2 gives a background marker at depth 105, style 1 a normal one, and the default style
    // a selected one at depth 1000.
    series->pointAtIndex(1)->annotationStyle = 2;
    series->pointAtIndex(2)->annotationStyle = 1;
    QZChartAnnotationMarker plain(series, series->pointAtIndex(0), 0, preferences, parent.get());
    QZChartAnnotationMarker background(series, series->pointAtIndex(1), 0, preferences, parent.get());
    QZChartAnnotationMarker normal(series, series->pointAtIndex(2), 0, preferences, parent.get());
    EXPECT_EQ(plain.type(), QZMarkerTypeSelected);
    EXPECT_EQ(plain.layerZPosition(), 1000);
    EXPECT_EQ(background.type(), QZMarkerTypeBackground);
    EXPECT_EQ(background.layerZPosition(), 105);
    EXPECT_EQ(normal.type(), QZMarkerTypeNormal);
    EXPECT_EQ(plain.anchorLocation(), 3);

    // Plain stands above zero with height 12 and background below it with height -5, so their tags
    // lean opposite ways.
    plain.setAnchorDimensions(QSizeF(10, 12));
    background.setAnchorDimensions(QSizeF(10, -5));
    // Active: upright; at rest the tag leans one way above the value and the other below it.
    EXPECT_EQ(plain.activeTransform().m12(), 0.0);
    EXPECT_LT(plain.inactiveTransform().m12(), 0.0);
    EXPECT_GT(background.inactiveTransform().m12(), 0.0);
    // The active background marker is scaled to 0.8 on x.
    EXPECT_NEAR(background.activeTransform().m11(), 0.8, 1e-9);
}
