/*
 * Tests the wobble helpers under a manual clock. QZWobbleTransform turns a step direction, a point
 * count, a factor, a base transform and a layer size into a scale about the layer's centre. The
 * animators play a list of factors as one step each and then go back to the base transform, unless
 * a stop block ends them early, and they call the completion block exactly once. Each test creates
 * the ScopedManualClock before starting an animation, so that clock.advance drives every step.
 */
#include "framework/drawing/Wobble.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

using platform::Layer;
using platform::LayerRef;

namespace {

// The layer is made and sized inside a transaction opened with true; the transaction ends when the
// function returns.
LayerRef sized(double w, double h)
{
    platform::ScopedTransaction noAnimation(true);
    LayerRef layer = Layer::make();
    layer->setBounds(QRectF(0, 0, w, h));
    return layer;
}

} // namespace

TEST(WobbleTest, StepTransformsGrowAndShrinkAboutTheCentre)
{
    // 40 × 20, 16 points up, factor 2: d = min(10, 16) / 2 = 5, k = 1.125, shift −(2.5, 1.25).
    const QTransform grown = QZWobbleTransform(true, 16, 2, QTransform(), QSizeF(40, 20));
    EXPECT_DOUBLE_EQ(grown.m11(), 1.125);
    EXPECT_DOUBLE_EQ(grown.dx(), -2.5);
    EXPECT_DOUBLE_EQ(grown.dy(), -1.25);
    // Worked example: 20 × 1.125 − 2.5 = 20 and 10 × 1.125 − 1.25 = 10, so the centre maps to
    // itself.
    EXPECT_EQ(grown.map(QPointF(20, 10)), QPointF(20, 10)); // the centre stays put
    // Shrinking by 4 points at factor 1: d = 4, k = 1 − 4/40 = 0.9, and the shift is +40 × 0.1 / 2
    // = 2.0.
    const QTransform shrunk = QZWobbleTransform(false, 4, 1, QTransform(), QSizeF(40, 20));
    EXPECT_DOUBLE_EQ(shrunk.m11(), 0.9);
    EXPECT_DOUBLE_EQ(shrunk.dx(), 2.0);
}

TEST(WobbleTest, RunsEveryStepThenReturnsToTheBase)
{
    platform::ScopedManualClock clock;
    LayerRef layer = sized(40, 20);
    const QTransform base = QTransform::fromTranslate(3, 0);
    int done = 0;
    QZWobbleAnimateLayer(layer, {1, -1, 2, -2}, nullptr, [&] { ++done; }, 0.1, 16, 12, base);
    // Halfway through the first step; its factor +1 grows the layer.
    clock.advance(0.05);
    EXPECT_GT(layer->presentation().transform.m11(), 1.0); // growing
    // Four steps of 0.1 s plus the return to base fit well inside 1 s.
    clock.advance(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(layer->transform(), base);
    clock.advance(1.0);
    // The extra second checks that, after completion, nothing moves the presentation away from the
    // base and the completion block does not fire again.
    EXPECT_EQ(layer->presentation().transform, base);
    EXPECT_EQ(done, 1);
}

TEST(WobbleTest, StopBlockEndsAtTheCurrentStep)
{
    platform::ScopedManualClock clock;
    LayerRef layer = sized(40, 20);
    int done = 0, asked = 0;
    // The stop block sets stop on its first call, so it is asked only once.
    QZWobbleAnimateLayers({layer}, {1, -1, 2}, [&](bool& stop) { stop = ++asked >= 1; }, [&] { ++done; }, 0.1, 16, 12,
                          QTransform());
    clock.advance(2.0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done, 1);
    // The layer stays at the first step's grown transform instead of going back to the base.
    EXPECT_EQ(layer->transform(), QZWobbleTransform(true, 16, 1, QTransform(), QSizeF(40, 20)));
}

TEST(WobbleTest, NoFactorsReturnsToTheBaseAndIsDone)
{
    platform::ScopedManualClock clock;
    LayerRef layer = sized(40, 20);
    const QTransform base = QTransform::fromScale(2, 2);
    int done = 0;
    QZWobbleAnimateLayer(layer, {}, nullptr, [&] { ++done; }, 0.1, 16, 12, base);
    clock.advance(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(layer->transform(), base);
}

TEST(WobbleTest, AZeroSizeLayerKeepsItsTransformAndTheWobbleStillEnds)
{
    platform::ScopedManualClock clock;
    LayerRef empty = sized(0, 0);
    const QTransform before = QTransform::fromTranslate(5, 7);
    {
        platform::ScopedTransaction noAnimation(true);
        empty->setTransform(before);
    }
    // With a zero width the scale would divide by zero; identity is expected instead.
    EXPECT_EQ(QZWobbleTransform(true, 12, 1, QTransform(), QSizeF(0, 0)), QTransform()); // no NaN
    int done = 0;
    QZWobbleAnimateLayer(empty, {1, -1, 2, -2, 3, -3, 5, -5, 9, -9}, nullptr, [&] { ++done; }, 0.05, 12, 12,
                         QTransform());
    // Steps that animate nothing complete at the next turn of the main queue.
    for (int turn = 0; turn < 20 && done == 0; ++turn)
        platform::MainQueue::drain();
    EXPECT_EQ(done, 1);
    // The layer keeps its own transform; the base passed to the animator is not applied.
    EXPECT_EQ(empty->transform(), before);
}
