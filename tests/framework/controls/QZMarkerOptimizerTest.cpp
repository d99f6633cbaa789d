#include "framework/controls/QZMarkerOptimizer.h"

#include "MarkerTestSupport.h"
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using tarvik::test::MarkerTestPreferences;

namespace {

class PlacedBubble : public QZBubbleTextPointMarker {
public:
    using QZBubbleTextPointMarker::QZBubbleTextPointMarker;
    QString valueText() const override { return QStringLiteral("Average 142 bpm"); }
};

class QZMarkerOptimizerTest : public ::testing::Test {
protected:
    // A bubble framed (not committed) with its anchor at x and the given offset.
    std::shared_ptr<QZBubbleTextPointMarker> bubbleAt(double x, double offset = 0, double y = 50)
    {
        auto bubble = std::make_shared<PlacedBubble>(MarkerTestPreferences::make(), parent.get(), 0.0);
        bubble->setAnchorOrigin(QPointF(x, y));
        bubble->setAnchorDimensions(QSizeF(0, 10));
        bubble->moveIntoPlaceNotCommittingLocation();
        bubble->offsetLayerFrameAndAdjustTip(offset);
        return bubble;
    }
    // How far the bodies of two bubbles overlap sideways.
    static double bodyOverlap(const QZBubbleTextPointMarker& a, const QZBubbleTextPointMarker& b)
    {
        const QRectF fa = a.layerFrame().translated(a.layerPositionOffset());
        const QRectF fb = b.layerFrame().translated(b.layerPositionOffset());
        return rectIntersection(fa, fb).width() - a.margin() - b.margin();
    }
    double bodyWidth() { return bubbleAt(0)->layerFrame().width() - 22; }

    LayerRef parent = Layer::make();
};

} // namespace

TEST_F(QZMarkerOptimizerTest, BubblesApartOrInsideTheSpringsSlackStayWhereTheyAre)
{
    const double apart = bodyWidth() + 5;
    auto left = bubbleAt(100, 0.5), right = bubbleAt(100 + apart, -0.5);
    QZMarkerOptimizer optimizer({left, right});
    optimizer.readData();
    EXPECT_EQ(optimizer.forceBetweenMarkerAtIndex(0, 1, nullptr), 0.0);
    EXPECT_EQ(optimizer.offsetForceForMarkerAtIndex(0), 0.0);
    EXPECT_EQ(optimizer.calculateForces(0), 0.0);
    EXPECT_FALSE(optimizer.applyForces());
    left->offsetLayerFrameAndAdjustTip(0.25); // not what the records hold: a write would be seen
    optimizer.optimizeOffsets();
    EXPECT_EQ(left->layerPositionOffset().x(), 0.25);
    EXPECT_EQ(right->layerPositionOffset().x(), -0.5);

    // Overlapping sideways but not vertically: no force either.
    auto high = bubbleAt(110, 0, 200);
    QZMarkerOptimizer vertical({left, high});
    vertical.readData();
    EXPECT_EQ(vertical.forceBetweenMarkerAtIndex(0, 1, nullptr), 0.0);
}

TEST_F(QZMarkerOptimizerTest, OverlappingBubblesMoveApartSymmetricallyTheEarlierToTheLeft)
{
    const double overlap = 6;
    auto first = bubbleAt(100), second = bubbleAt(100 + bodyWidth() - overlap);
    QZMarkerOptimizer probe({first, second});
    probe.readData();
    QString log;
    EXPECT_DOUBLE_EQ(probe.forceBetweenMarkerAtIndex(0, 1, &log), overlap * overlap);
    EXPECT_EQ(log, QStringLiteral("Overlap: 6; "));

    QZMarkerOptimizer::optimizeOffsetsForMarkers({first, second});
    const double a = first->layerPositionOffset().x(), b = second->layerPositionOffset().x();
    EXPECT_LT(a, -1.0);
    EXPECT_NEAR(a, -b, 1e-9);
    // The run stops once the total has been steady for five iterations; the bodies have moved
    // most of the way but not past the springs' balance.
    const double left = bodyOverlap(*first, *second);
    EXPECT_LT(left, 2.0);
    EXPECT_GT(left, std::sqrt(0.2));
}

TEST_F(QZMarkerOptimizerTest, ForcesBalanceAtAboutAHalfPointOfOverlap)
{
    auto first = bubbleAt(100), second = bubbleAt(100 + bodyWidth() - 4);
    QZMarkerOptimizer optimizer({first, second});
    optimizer.readData();
    for (int i = 0; i < 20000; ++i) {
        optimizer.calculateForces(i);
        optimizer.applyForces();
    }
    optimizer.writeOffsets();
    // Half the squared overlap against the spring's 0.1.
    EXPECT_NEAR(bodyOverlap(*first, *second), std::sqrt(0.2), 0.01);
}

TEST_F(QZMarkerOptimizerTest, NoOffsetPassesTheMaximum)
{
    // Three bubbles on one anchor push hard; the outer ones stop at their maximum offset.
    auto a = bubbleAt(100), b = bubbleAt(100), c = bubbleAt(100);
    QZMarkerOptimizer::optimizeOffsetsForMarkers({a, b, c});
    const double maximum = a->maximumBubbleOffset();
    for (const auto& bubble : {a, b, c})
        EXPECT_LE(std::abs(bubble->layerPositionOffset().x()), maximum);
    EXPECT_DOUBLE_EQ(a->layerPositionOffset().x(), -maximum);
    EXPECT_DOUBLE_EQ(c->layerPositionOffset().x(), maximum);
}

TEST_F(QZMarkerOptimizerTest, ARunEndingAtExactlyZeroWritesNothing)
{
    // Equal and opposite offsets, no overlap: the springs cancel to a total of exactly 0.
    const double apart = bodyWidth() + 20;
    auto left = bubbleAt(100, -3), right = bubbleAt(100 + apart, 3);
    QZMarkerOptimizer optimizer({left, right});
    optimizer.readData();
    EXPECT_EQ(optimizer.calculateForces(0), 0.0);
    EXPECT_TRUE(optimizer.applyForces()); // each spring moved its bubble
    left->offsetLayerFrameAndAdjustTip(-7);
    optimizer.optimizeOffsets();
    EXPECT_EQ(left->layerPositionOffset().x(), -7.0);
    EXPECT_EQ(right->layerPositionOffset().x(), 3.0);
}
