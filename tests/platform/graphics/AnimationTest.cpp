/*
 * Tests layer animation against a manual clock. Timing curves map time fractions to values.
 * Transactions carry duration, curve, disabled actions and completion blocks, and nested
 * transactions inherit unset values. Implicit animations follow model changes while presentation()
 * reports the shown value. The tests also cover explicit animations with repeat and autoreverse,
 * removal, and stop handlers that free their own layer. Completions run once, either as animations
 * end or at the next main-queue turn.
 */
#include "platform/graphics/AnimationFrames.h"
#include "platform/core/Clock.h"
#include "platform/graphics/Layer.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

QPointF shownPosition(const Layer& layer)
{
    return layer.presentation().position;
}

// Setting the bounds inside a transaction with actions disabled, so the new layer starts without
// any animation.
LayerRef placedLayer()
{
    ScopedTransaction noAnimation(true);
    LayerRef layer = Layer::make();
    layer->setBounds(QRectF(0, 0, 10, 10));
    return layer;
}

class Refuser : public LayerDelegate {
public:
    // An empty ActionRef refuses an animation for opacity. Every other key gets std::nullopt,
    // which leaves the choice to the layer.
    std::optional<ActionRef> actionForLayer(Layer&, const QString& key) override
    {
        if (key == QStringLiteral("opacity"))
            return ActionRef(); // no action
        return std::nullopt;
    }
};

} // namespace

TEST(AnimationTest, TimingCurvesMatchTheirControlPoints)
{
    struct Case {
        TimingFunction function;
        double time, value;
    };
    // easeIn and easeOut mirror each other, so 0.3153 and 0.6847 sum to 1. easeInEaseOut passes
    // exactly through 0.5 at half time.
    const Case cases[] = {
        {TimingFunction::linear(), 0.3, 0.3},
        {TimingFunction::easeIn(), 0.5, 0.3153},
        {TimingFunction::easeOut(), 0.5, 0.6847},
        {TimingFunction::easeInEaseOut(), 0.5, 0.5},
        {TimingFunction::easeInEaseOut(), 0.25, 0.1291},
        {TimingFunction::systemDefault(), 0.5, 0.8024},
        {TimingFunction(0.0, 1.0, 0.0, 1.0), 0.5, 0.9912},
        {TimingFunction::easeIn(), 0.0, 0.0},
        {TimingFunction::easeIn(), 1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.function.valueAt(c.time), c.value, 2e-3) << c.time;
}

TEST(AnimationTest, ImplicitPositionChangeFollowsTheTransactionCurveAndCompletesOnce)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    int completions = 0;
    Transaction::begin();
    Transaction::setAnimationDuration(0.5);
    Transaction::setAnimationTimingFunction(TimingFunction::easeInEaseOut());
    Transaction::setCompletionBlock([&] { ++completions; });
    layer->setPosition(QPointF(100, 0));
    Transaction::commit();

    EXPECT_EQ(layer->position(), QPointF(100, 0)); // the model changes at once
    EXPECT_EQ(shownPosition(*layer), QPointF(0, 0));
    // A quarter of the 0.5 s duration gives a fraction of 0.25, which eases to about 0.1291, so x
    // is about 12.9.
    clock.advance(0.125);
    const double eased = 100 * TimingFunction::easeInEaseOut().valueAt(0.25);
    EXPECT_NEAR(shownPosition(*layer).x(), eased, 1e-6);
    EXPECT_LT(shownPosition(*layer).x(), 20); // by the curve: well behind a linear 25
    clock.advance(0.125);
    EXPECT_NEAR(shownPosition(*layer).x(), 50, 1e-6);
    EXPECT_EQ(completions, 0);
    // At 0.45 s the animation is still running; at 0.55 s it has ended and the completion has run
    // exactly once.
    clock.advance(0.2);
    EXPECT_EQ(completions, 0);
    clock.advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(shownPosition(*layer), QPointF(100, 0));
    EXPECT_FALSE(layer->hasAnimations());
    clock.advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(AnimationFrames::shared().isRunning()); // frames stop when nothing moves
}

TEST(AnimationTest, DisabledActionsApplyAtOnce)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    {
        ScopedTransaction transaction(true);
        layer->setPosition(QPointF(30, 40));
        layer->setOpacity(0.5);
    }
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_EQ(shownPosition(*layer), QPointF(30, 40));
    EXPECT_EQ(layer->presentation().opacity, 0.5);
}

TEST(AnimationTest, NestedTransactionsInheritUnsetValues)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    Transaction::begin();
    Transaction::setAnimationDuration(1.0);
    Transaction::setAnimationTimingFunction(TimingFunction::linear());
    Transaction::begin();
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), 1.0);
    // Inherits the outer 1 s linear values. The innermost transaction disables actions only for
    // the zPosition change.
    layer->setPosition(QPointF(100, 0)); // inner: inherits 1 s linear
    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setZPosition(5);
    Transaction::commit();
    Transaction::commit();
    EXPECT_FALSE(Transaction::disableActions());
    Transaction::commit();
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), Transaction::kDefaultAnimationDuration);
    clock.advance(0.5);
    // Halfway through a 1 s linear move to 100, x is 50, while zPosition already shows 5 because
    // it was not animated.
    EXPECT_NEAR(shownPosition(*layer).x(), 50, 1e-6);
    EXPECT_EQ(layer->presentation().zPosition, 5);
}

TEST(AnimationTest, OnlyGeometryAndOpacityAnimateAndActionLookupCanRefuse)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    ScopedTransaction transaction;
    // Hidden, contents and background colour change without animating; the next block shows which
    // properties do animate.
    layer->setHidden(true);
    layer->setContents(Image(QSizeF(2, 2)));
    layer->setBackgroundColor(Color::white());
    EXPECT_FALSE(layer->hasAnimations());

    layer->setBounds(QRectF(0, 0, 20, 20));
    layer->setTransform(QTransform::fromScale(2, 2));
    layer->setZPosition(3);
    EXPECT_EQ(layer->animationKeys(),
              (QStringList{QStringLiteral("bounds"), QStringLiteral("transform"), QStringLiteral("zPosition")}));

    Refuser refuser;
    layer->setDelegate(&refuser);
    layer->setOpacity(0.2);
    EXPECT_EQ(layer->animationForKey(QStringLiteral("opacity")), nullptr);
    layer->setDelegate(nullptr);
    // A table entry holding an empty ActionRef refuses the animation just as the delegate did.
    layer->setActions({{QStringLiteral("position"), ActionRef()}});
    layer->setPosition(QPointF(9, 9));
    EXPECT_EQ(layer->animationForKey(QStringLiteral("position")), nullptr);

    // A table entry with an animation of its own is used as given.
    auto slow = BasicAnimation::make(QString());
    slow->setDuration(4.0);
    layer->setActions({{QStringLiteral("position"), slow}});
    layer->setPosition(QPointF(49, 9));
    ASSERT_NE(layer->animationForKey(QStringLiteral("position")), nullptr);
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("position"))->duration(), 4.0);
    clock.advance(2.0);
    // The move runs from 9 to 49 over 4 s on the default curve. At 2 s, the halfway point, x is 9
    // + 40 times the curve's value at 0.5.
    EXPECT_NEAR(shownPosition(*layer).x(), 9 + 40 * TimingFunction::systemDefault().valueAt(0.5), 1e-6);
}

TEST(AnimationTest, ExplicitAnimationRepeatsAutoreversesAndCanBeRemoved)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    auto pulse = BasicAnimation::make(QStringLiteral("opacity"));
    pulse->setFromValue(0.0);
    pulse->setToValue(1.0);
    pulse->setDuration(1.0);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(2);
    std::vector<bool> stops;
    pulse->setDidStop([&](bool finished) { stops.push_back(finished); });
    int completions = 0;
    {
        ScopedTransaction transaction;
        Transaction::setCompletionBlock([&] { ++completions; });
        layer->addAnimation(pulse, QStringLiteral("pulse"));
    }
    struct Step {
        double advance, opacity;
    };
    // Each pass lasts 1 s from 0 to 1, with an autoreverse back. At 0.25 s the value is 0.25. At
    // 1.25 s it is reversing, at 0.75. At 2.25 s it is in the second forward pass, at 0.25. At 3.5
    // s it is halfway back, at 0.5.
    for (const Step step : {Step{0.25, 0.25}, Step{1.0, 0.75}, Step{1.0, 0.25}, Step{1.25, 0.5}})
    {
        clock.advance(step.advance);
        EXPECT_NEAR(layer->presentation().opacity, step.opacity, 1e-6);
    }
    layer->removeAllAnimations();
    // The explicit animation never changed the model, so removal shows the layer's own opacity of
    // 1.
    EXPECT_EQ(layer->presentation().opacity, 1.0); // the model value
    // Removal stops the animation unfinished, so didStop gets false once.
    EXPECT_EQ(stops, std::vector<bool>{false});
    EXPECT_EQ(completions, 0); // removal completes at the next turn
    MainQueue::drain();
    EXPECT_EQ(completions, 1);
}

TEST(AnimationTest, RotationAnimatesAsARotationAndRetargetingStartsFromTheShownValue)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    {
        ScopedTransaction transaction;
        Transaction::setAnimationDuration(1.0);
        Transaction::setAnimationTimingFunction(TimingFunction::linear());
        QTransform half;
        half.rotate(90);
        layer->setTransform(half);
        layer->setPosition(QPointF(100, 0));
    }
    clock.advance(0.5);
    const QTransform shown = layer->presentation().transform;
    // Halfway through 90° the transform is a 45° rotation. Mixing the two matrices linearly would
    // give 0.5 on both entries.
    EXPECT_NEAR(shown.m11(), std::cos(M_PI / 4), 1e-6); // 45°, not a shrunken mix of matrices
    EXPECT_NEAR(shown.m12(), std::sin(M_PI / 4), 1e-6);
    {
        ScopedTransaction transaction;
        Transaction::setAnimationDuration(1.0);
        Transaction::setAnimationTimingFunction(TimingFunction::linear());
        // The new animation starts from the shown x of 50, so after half of 1 s linear it is at
        // 25.
        layer->setPosition(QPointF(0, 0)); // back from where it is now (50)
    }
    clock.advance(0.5);
    EXPECT_NEAR(shownPosition(*layer).x(), 25, 1e-6);
}

TEST(AnimationTest, DestroyingAnAnimatingLayerStillCompletesItsTransaction)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    int completions = 0;
    {
        ScopedTransaction transaction;
        Transaction::setCompletionBlock([&] { ++completions; });
        layer->setOpacity(0.0);
    }
    // The layer dies while animating, yet its transaction's completion still runs after the clock
    // and drain.
    layer.reset();
    clock.advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(completions, 1);
}

TEST(AnimationTest, CompletionWithoutAnimationsRunsAtTheNextTurn)
{
    ScopedManualClock clock;
    bool ran = false;
    {
        ScopedTransaction transaction;
        Transaction::setCompletionBlock([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
    MainQueue::drain();
    EXPECT_TRUE(ran);
}

TEST(AnimationTest, CompletionsChainInClockTime)
{
    ScopedManualClock clock;
    LayerRef layer = placedLayer();
    std::vector<double> finishedAt;
    std::function<void(int)> step = [&](int i) {
        ScopedTransaction transaction;
        Transaction::setAnimationDuration(0.1);
        // Each completion starts the next 0.1 s move, so the three finishes land near 0.1, 0.2 and
        // 0.3 s.
        Transaction::setCompletionBlock([&, i] {
            finishedAt.push_back(Date::now().timeIntervalSinceReferenceDate());
            if (i < 2)
                step(i + 1);
        });
        layer->setPosition(QPointF(10.0 * (i + 1), 0));
    };
    step(0);
    clock.advance(1.0);
    ASSERT_EQ(finishedAt.size(), 3u);
    // The tolerance allows one 60 Hz frame of delay per link in the chain of three.
    EXPECT_NEAR(finishedAt[2], 0.3, 1.0 / 60 * 3 + 1e-9); // each within a frame of its end
    EXPECT_EQ(shownPosition(*layer), QPointF(30, 0));
}

TEST(AnimationTest, AStopHandlerMayDropTheLayersLastOwner)
{
    ScopedManualClock clock;
    LayerRef parent = placedLayer();
    std::weak_ptr<Layer> watched;
    int stops = 0;
    auto makeFading = [&] {
        LayerRef child = placedLayer();
        auto fade = BasicAnimation::make(QStringLiteral("opacity"));
        fade->setDuration(1.0);
        fade->setFromValue(1.0);
        fade->setToValue(0.0);
        Layer* raw = child.get();
        fade->setDidStop([&stops, raw](bool) {
            ++stops;
            // The layer may be freed inside its own stop handler. Each of the three cases below
            // must survive that.
            raw->removeFromSuperlayer(); // the parent held the only reference
        });
        child->addAnimation(fade, QStringLiteral("fade"));
        parent->addSublayer(child);
        watched = child;
    };
    makeFading();
    parent->sublayers().front()->removeAllAnimations();
    EXPECT_TRUE(watched.expired());
    makeFading();
    parent->sublayers().front()->setPosition(QPointF(5, 5)); // no removal: the layer keeps its fade
    // Adding under the same key replaces the fade, which stops it and frees the layer.
    parent->sublayers().front()->addAnimation(BasicAnimation::make(QStringLiteral("opacity")), QStringLiteral("fade"));
    EXPECT_TRUE(watched.expired());
    makeFading();
    // The fade ends on its own after 1 s, which makes the third stop.
    clock.advance(1.1);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(parent->sublayers().empty());
    EXPECT_EQ(stops, 3);
}
