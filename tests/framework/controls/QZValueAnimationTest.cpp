/*
 * Checks the easing functions against known numbers, then drives QZValueAnimation in its value,
 * point, list and target forms, along with its stop and ownership behaviour. Frames arrive in
 * three ways: a direct setCurrentProgress call, TimedAnimation::runFrame, or clock.advance on the
 * manual clock, which also runs due frames. Gauge exposes keyed properties that notify observers.
 * Meter registers an animatable view property. ProgressRecorder and EndCounter capture delegate
 * calls so the tests can inspect them.
 */
#include "framework/controls/QZEasing.h"
#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Clock.h"
#include "platform/core/Object.h"
#include "platform/ui/View.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// A model object with a number and a point, observed by key.
class Gauge : public Object {
    PLATFORM_KEY_TABLE
public:
    double level() const { return m_level; }
    // setAndNotify tells observers of "level", so each animation frame that writes here can be
    // counted by a KeyValueObservation.
    void setLevel(double level) { setAndNotify(m_level, level, QStringLiteral("level")); }
    QPointF spot() const { return m_spot; }
    void setSpot(QPointF spot) { setAndNotify(m_spot, spot, QStringLiteral("spot")); }

private:
    // The target-form test reads this -1 to show that the gauge was never written.
    double m_level = -1.0;
    QPointF m_spot{-1, -1};
};

// Chains onto Object's table so inherited keys stay reachable. The table is built once, on the
// first call, as a function-local static.
const KeyTable& Gauge::staticKeyTable()
{
    static const KeyTable table = KeyTableBuilder<Gauge>(&Object::staticKeyTable())
                                      .property(QStringLiteral("level"), &Gauge::level, &Gauge::setLevel)
                                      .property(QStringLiteral("spot"), &Gauge::spot, &Gauge::setSpot)
                                      .build();
    return table;
}

// A view with a numeric property registered for animation.
class Meter : public View {
public:
    Meter()
    {
        // The lambdas capture this, so a frame reaches a live Meter only while it exists. The last
        // test deletes one mid-animation to show that later frames then do nothing.
        registerAnimatableProperty(QStringLiteral("needle"), [this] { return needle; }, [this](double value) { needle = value; });
    }
    double needle = -1.0;
};

class ProgressRecorder : public QZValueAnimationDelegate {
public:
    // Appends one entry per delivered frame, in call order, so the index of a progress matches the
    // index of its context.
    void valueAnimation(QZValueAnimation&, double progress, const QVariant& context) override
    {
        progresses.push_back(progress);
        contexts.push_back(context);
    }
    std::vector<double> progresses;
    QVariantList contexts;
};

class EndCounter : public AnimationDelegate {
public:
    void animationDidEnd(TimedAnimation&) override { ++ended; }
    int ended = 0;
};

// A start or end left empty omits its key. The c entry below shows that a missing start counts as
// 0, even though c's level begins at -1.
QVariantMap listEntry(const QVariant& object, const QString& keyPath, std::optional<double> start, std::optional<double> end)
{
    QVariantMap entry{{kQZValueAnimationObjectKey, object}, {kQZValueAnimationKeyPathKey, keyPath}};
    if (start)
        entry.insert(kQZValueAnimationStartValueKey, *start);
    if (end)
        entry.insert(kQZValueAnimationEndValueKey, *end);
    return entry;
}

} // namespace

class QZValueAnimationTest : public tarvik::test::UiTest {
protected:
    // Time moves only through clock.advance, so every elapsed interval and frame in these tests is
    // exact.
    ScopedManualClock clock{Date(5000.0)};
};

TEST(QZEasing, CurvesAndEasingFunctionsShapeProgressAlike)
{
    struct Case {
        unsigned curve;
        double p;
        double eased;
    };
    // Curve 0 eases in and out: 0.25 gives 4·0.25³ = 0.0625 and 0.75 gives 1 − 4·0.25³ = 0.9375.
    // Curve 1 cubes (0.5 gives 0.125) and curve 2 mirrors it (1 − 0.5³ = 0.875). Curves 3 and 7
    // pass progress through unchanged.
    for (const Case& c : {Case{0, 0.25, 0.0625}, Case{0, 0.75, 0.9375}, Case{1, 0.5, 0.125}, Case{2, 0.5, 0.875},
                          Case{3, 0.3, 0.3}, Case{7, 0.3, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.p);
        EXPECT_DOUBLE_EQ(QZCubicProgress(c.curve, c.p), c.eased);
        // An animation of that curve must map linear progress to the same eased value as the free
        // function.
        EXPECT_DOUBLE_EQ(QZValueAnimation(1.0, c.curve).cubicProgressFromLinearProgress(c.p), c.eased);
    }
    for (unsigned curve : {0u, 1u, 2u, 5u}) {
        EXPECT_EQ(QZCubicProgress(curve, 0.0), 0.0);
        EXPECT_EQ(QZCubicProgress(curve, 1.0), 1.0); // the last frame lands on the end value
    }
    // (t, b, c, d): begin 10, change 20, over 4 seconds.
    for (double t : {0.0, 1.0, 2.0, 3.0, 4.0}) {
        EXPECT_DOUBLE_EQ(QZEaseInOutCubic(t, 10, 20, 4), 10 + 20 * QZCubicProgress(0, t / 4));
        EXPECT_DOUBLE_EQ(QZEaseInCubic(t, 10, 20, 4), 10 + 20 * QZCubicProgress(1, t / 4));
        EXPECT_DOUBLE_EQ(QZEaseOutCubic(t, 10, 20, 4), 10 + 20 * QZCubicProgress(2, t / 4));
    }
    // At t/d = 0.5, ease-in quad gives 10 + 20·0.25 = 15 and ease-out gives 10 + 20·0.75 = 25.
    // In-out at t = 1 of 4 is in its first half, giving 10 + 10·0.5² = 12.5. At t = 3 it mirrors
    // to 30 − 2.5 = 27.5.
    EXPECT_DOUBLE_EQ(QZEaseInQuad(1, 10, 20, 2), 15.0);
    EXPECT_DOUBLE_EQ(QZEaseOutQuad(1, 10, 20, 2), 25.0);
    EXPECT_DOUBLE_EQ(QZEaseInOutQuad(1, 10, 20, 4), 12.5);
    EXPECT_DOUBLE_EQ(QZEaseInOutQuad(3, 10, 20, 4), 27.5);
    EXPECT_DOUBLE_EQ(QZEaseInOutQuad(4, 10, 20, 4), 30.0);
}

TEST_F(QZValueAnimationTest, NumbersRoundHalfAwayFromZeroOnlyWhenAskedAndPointsPerCoordinate)
{
    auto gauge = std::make_shared<Gauge>();
    // Curve 3 is linear, so 0.25 of 0→10 is 2.5, and rounding makes it 3.
    auto rounded = QZValueAnimation::makeWithValues(1.0, 3, gauge, QStringLiteral("level"), 0, 10, true);
    rounded->setCurrentProgress(0.25);
    EXPECT_EQ(gauge->level(), 3.0);
    auto plain = QZValueAnimation::makeWithValues(1.0, 3, gauge, QStringLiteral("level"), 0, 10, false);
    plain->setCurrentProgress(0.25);
    EXPECT_EQ(gauge->level(), 2.5);
    plain->setEndValue(-10); // read anew at every frame
    plain->setCurrentProgress(0.25);
    EXPECT_EQ(gauge->level(), -2.5);

    // Rounding applies to each coordinate separately. At 0.5, (2.5, −2.5) becomes (3, −3), so
    // halves go away from zero on both signs. At 0.3, (1.5, −1.5) becomes (2, −2).
    auto points = QZValueAnimation::makeWithPoints(1.0, 3, gauge, QStringLiteral("spot"), QPointF(0, 0), QPointF(5, -5), true);
    points->setCurrentProgress(0.5);
    EXPECT_EQ(gauge->spot(), QPointF(3, -3));
    points->setCurrentProgress(0.3);
    EXPECT_EQ(gauge->spot(), QPointF(2, -2));
}

TEST_F(QZValueAnimationTest, EveryEntryOfAListMovesByTheSameEasedProgressOfTheFrame)
{
    auto a = std::make_shared<Gauge>(), b = std::make_shared<Gauge>(), c = std::make_shared<Gauge>();
    Meter meter;
    QVariantList list{listEntry(QVariant::fromValue(ObjectRef(a)), QStringLiteral("level"), 0, 8),
                      listEntry(QVariant::fromValue(ObjectRef(b)), QStringLiteral("level"), 100, -100),
                      listEntry(QVariant::fromValue(ObjectRef(c)), QStringLiteral("level"), std::nullopt, 16), // start reads 0
                      listEntry(QVariant(), QStringLiteral("level"), 0, 1), // no object: sets nothing
                      listEntry(QVariant::fromValue(static_cast<View*>(&meter)), QStringLiteral("needle"), 10, 18)};
    std::vector<double> seenByA;
    const KeyValueObservation observation = a->observe(QStringLiteral("level"), ObservingOptionNew,
                                                       [&](const KeyValueChange& change) { seenByA.push_back(change.newValue.toDouble()); });
    // Curve 1 at 0.5 gives 0.125. So a = 0 + 8·0.125 = 1, b = 100 − 200·0.125 = 75, c = 16·0.125 =
    // 2 and the meter = 10 + 8·0.125 = 11. The entry with no object is skipped without stopping
    // the entries after it.
    auto animation = QZValueAnimation::makeWithAnimations(1.0, 1, list, false);
    animation->setCurrentProgress(0.5); // curve 1: 0.125
    EXPECT_EQ(a->level(), 1.0);
    EXPECT_EQ(b->level(), 75.0);
    EXPECT_EQ(c->level(), 2.0);
    EXPECT_EQ(meter.needle, 11.0);
    // One frame gives a's observer exactly one notice, carrying the new value.
    EXPECT_EQ(seenByA, std::vector<double>{1.0});
}

TEST_F(QZValueAnimationTest, AStoppedAnimationStaysSilentThroughLateFramesAndRestarts)
{
    auto gauge = std::make_shared<Gauge>();
    auto animation = QZValueAnimation::makeWithValues(1.0, 3, gauge, QStringLiteral("level"), 0, 100, true);
    // Curve 3 is linear, so half of the 1-second duration sets 0→100 to 50.
    animation->startAnimation();
    clock.advance(0.5);
    TimedAnimation::runFrame();
    EXPECT_EQ(gauge->level(), 50.0);
    animation->stopAnimation();
    EXPECT_TRUE(animation->isValueAnimationStopped());
    // Neither this late frame, nor the startAnimation call, nor the second of clock that follows
    // moves the level off 50, and the animation still reports itself stopped.
    animation->setCurrentProgress(0.8); // a frame still delivered
    animation->startAnimation();
    clock.advance(1.0);
    EXPECT_EQ(gauge->level(), 50.0);
    EXPECT_TRUE(animation->isValueAnimationStopped());

    // Stopped through the base class, it is silenced all the same.
    auto other = QZValueAnimation::makeWithValues(1.0, 3, gauge, QStringLiteral("level"), 0, 10, false);
    // Starting applies the first frame at progress 0, which sets the level to 0. Once the
    // animation is stopped through the base class, progress 1.0 would give 10, but the level stays
    // at 0.
    other->startAnimation();
    static_cast<TimedAnimation&>(*other).stopAnimation();
    other->setCurrentProgress(1.0);
    EXPECT_EQ(gauge->level(), 0.0);
}

TEST_F(QZValueAnimationTest, TheTargetFormHandsOverTheUnroundedProgressAndItsContext)
{
    auto target = std::make_shared<ProgressRecorder>();
    auto gauge = std::make_shared<Gauge>();
    // The delegate gets the eased progress (curve 2 at 0.5 gives 0.875), not a value between 0 and
    // 10, together with the context given here.
    auto animation = QZValueAnimation::makeWithTarget(1.0, 2, target, QStringLiteral("sizing"));
    animation->setStartValue(0);
    animation->setEndValue(10);
    EXPECT_FALSE(animation->roundValue());
    animation->setCurrentProgress(0.5);
    ASSERT_EQ(target->progresses.size(), 1u);
    EXPECT_EQ(target->progresses[0], 0.875);
    EXPECT_EQ(target->contexts[0], QVariant(QStringLiteral("sizing")));
    EXPECT_EQ(gauge->level(), -1.0);
}

TEST_F(QZValueAnimationTest, ARunningAnimationKeepsItsObjectAndRunsToItsEndAfterItsCreatorLetGo)
{
    std::weak_ptr<Gauge> released;
    int steps = 0;
    KeyValueObservation observation;
    EndCounter ends;
    {
        auto gauge = std::make_shared<Gauge>();
        released = gauge;
        observation = gauge->observe(QStringLiteral("level"), 0, [&](const KeyValueChange&) { ++steps; });
        // The 0.5-second curve-0 animation and the local gauge handle both leave this scope.
        // observation and ends are declared outside it, so they outlive the block.
        auto animation = QZValueAnimation::makeWithValues(0.5, 0, gauge, QStringLiteral("level"), 0, 60, false);
        animation->setDelegate(&ends);
        animation->startAnimation();
    }
    clock.advance(0.25);
    ASSERT_FALSE(released.expired());
    EXPECT_GT(released.lock()->level(), 0.0);
    EXPECT_LT(released.lock()->level(), 60.0);
    clock.advance(0.5);
    EXPECT_EQ(ends.ended, 1);
    EXPECT_TRUE(released.expired()); // let go with the animation
    // 60 frames a second over half a second, and the one applied when it starts; observers saw each.
    EXPECT_GE(steps, 30);
    EXPECT_LE(steps, 32);
}

TEST_F(QZValueAnimationTest, FramesForAWidgetThatWentAwayDoNothing)
{
    auto* meter = new Meter;
    EndCounter ends;
    // Passed as a plain QObject pointer. Linear curve 3 at 0.25 of 0.5 seconds is progress 0.5, so
    // the needle reads 5.
    auto animation = QZValueAnimation::makeWithValues(0.5, 3, static_cast<QObject*>(meter), QStringLiteral("needle"), 0, 10, false);
    animation->setDelegate(&ends);
    animation->startAnimation();
    clock.advance(0.25);
    TimedAnimation::runFrame();
    EXPECT_EQ(meter->needle, 5.0);
    // After the delete, the remaining frames leave the freed meter alone, and the delegate still
    // hears the end exactly once.
    delete meter;
    clock.advance(0.5);
    EXPECT_EQ(ends.ended, 1);
}
