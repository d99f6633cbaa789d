/*
 * Covers QZValueRange factories, maxValue change notices, and the shared QZValueRangeAnimator. The
 * animator gathers animated requests into a slot, waits briefly after the last request, then runs
 * a single animation for all of them. Open ends are NaN values that change at once. Notices counts
 * maxValue changes through a key-value observation. The fixture's manual clock makes every delay
 * and frame exact.
 */
#include "framework/controls/QZValueRange.h"
#include "platform/core/Clock.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <cmath>

using namespace platform;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts the change notices of a range's maxValue.
struct Notices {
    // count is declared before observation, so it is initialized before the observation whose
    // lambda increments it through this.
    explicit Notices(QZValueRange& range)
        : observation(range.observe(QStringLiteral("maxValue"), 0, [this](const KeyValueChange&) { ++count; }))
    {
    }
    int count = 0;
    KeyValueObservation observation;
};

} // namespace

class QZValueRangeTest : public tarvik::test::UiTest {
protected:
    // The animator is reached through a static accessor, so a slot or animation still pending here
    // would carry over into the next test.
    void TearDown() override
    {
        clock.advance(2.0); // every batch committed and run to its end
        UiTest::TearDown();
    }
    ScopedManualClock clock{Date(7000.0)};
};

TEST_F(QZValueRangeTest, FactoriesFillEveryPropertyWithTheirDefaults)
{
    // Only the name, value, colour and represented object are given; every other property checked
    // below comes from the defaults.
    const auto plain = QZValueRange::valueRangeWithName(QStringLiteral("Z1"), 120, Color::white(), QVariant(3));
    EXPECT_EQ(plain->name(), QStringLiteral("Z1"));
    EXPECT_EQ(plain->representedObject(), QVariant(3));
    EXPECT_FALSE(plain->isMainValue());
    EXPECT_TRUE(plain->visible());
    EXPECT_FALSE(plain->dividerHidden());
    EXPECT_FALSE(plain->tint());
    EXPECT_EQ(plain->hasAbsoluteBoundary(), 0);
    EXPECT_FALSE(plain->attachMarkerToBottom());
    EXPECT_EQ(plain->previousRange(), nullptr);

    // The extra positional arguments set main value to true, visible to false and tint to black.
    const auto tinted = QZValueRange::valueRangeWithName(QStringLiteral("Z2"), 140, Color::white(), {}, true, false,
                                                         Color::black());
    EXPECT_TRUE(tinted->isMainValue());
    EXPECT_FALSE(tinted->visible());
    EXPECT_FALSE(tinted->dividerHidden());
    EXPECT_EQ(tinted->tint(), Color::black());
}

TEST_F(QZValueRangeTest, AnEqualValueSendsNoNoticeAndQueuesNothing)
{
    const auto range = QZValueRange::valueRangeWithName(QStringLiteral("Z1"), 10, Color::white());
    Notices notices(*range);
    // Neither the animated nor the immediate request with the equal value sends a notice or opens
    // a slot.
    range->setMaxValue(10, true);
    range->setMaxValue(10, false);
    EXPECT_EQ(notices.count, 0);
    EXPECT_FALSE(QZValueRangeAnimator::animator().currentSlot());
}

TEST_F(QZValueRangeTest, ChangesFromOrToAnOpenEndApplyAtOnceWithOneNotice)
{
    const auto range = QZValueRange::valueRangeWithName(QStringLiteral("open"), kNaN, Color::white());
    Notices notices(*range);
    // So the count goes to 1 here, and to 2 for the move to 50.
    range->setMaxValue(kNaN, false); // NaN to NaN counts as a change
    EXPECT_EQ(notices.count, 1);
    range->setMaxValue(50, false);
    EXPECT_EQ(notices.count, 2);
    EXPECT_EQ(range->maxValue(), 50);
    // There is nothing to move between a number and an open end, so animated changes apply at once too.
    range->setMaxValue(kNaN, true);
    EXPECT_TRUE(std::isnan(range->maxValue()));
    range->setMaxValue(60, true);
    EXPECT_EQ(range->maxValue(), 60);
    EXPECT_FALSE(QZValueRangeAnimator::animator().currentSlot());
}

TEST_F(QZValueRangeTest, ABurstOfRequestsBecomesOneAnimationAfterTheLastRequest)
{
    const auto a = QZValueRange::valueRangeWithName(QStringLiteral("a"), 0, Color::white());
    const auto b = QZValueRange::valueRangeWithName(QStringLiteral("b"), 100, Color::white());
    const auto c = QZValueRange::valueRangeWithName(QStringLiteral("c"), 200, Color::white());
    QZValueRangeAnimator& animator = QZValueRangeAnimator::animator();
    const auto before = animator.lastAnimation();

    // The requests come at 0, 0.02 and 0.04 seconds. A first request alone would have fired at
    // 0.05, yet nothing has run by 0.089, so each request restarts a 0.05-second wait, and launch
    // comes at 0.04 + 0.05 = 0.09.
    a->setMaxValue(10, true);
    clock.advance(0.02);
    b->setMaxValue(120, true);
    clock.advance(0.02);
    c->setMaxValue(240, true);
    ASSERT_TRUE(animator.currentSlot());
    EXPECT_EQ(animator.currentSlot()->size(), 3);

    clock.advance(0.049); // 0.089 after the first request: still waiting for the third one's delay
    EXPECT_EQ(a->maxValue(), 0);
    EXPECT_EQ(animator.lastAnimation(), before);
    clock.advance(0.001);
    const auto animation = animator.lastAnimation();
    ASSERT_TRUE(animation);
    EXPECT_NE(animation, before);
    EXPECT_TRUE(animation->isAnimating());
    // All three changes share one animation of 0.5 seconds.
    EXPECT_DOUBLE_EQ(animation->duration(), 0.5);
    EXPECT_FALSE(animator.currentSlot());

    clock.advance(0.25); // half way of an ease-in-out curve: half of every change
    TimedAnimation::runFrame();
    // Mid-curve values are compared with a tolerance; at the end the final frame lands on the
    // requested values exactly.
    EXPECT_NEAR(a->maxValue(), 5, 1e-6);
    EXPECT_NEAR(b->maxValue(), 110, 1e-6);
    EXPECT_NEAR(c->maxValue(), 220, 1e-6);
    EXPECT_EQ(animator.lastAnimation(), animation);

    clock.advance(0.25);
    TimedAnimation::runFrame();
    EXPECT_EQ(a->maxValue(), 10);
    EXPECT_EQ(b->maxValue(), 120);
    EXPECT_EQ(c->maxValue(), 240);
    EXPECT_FALSE(animation->isAnimating());
}

TEST_F(QZValueRangeTest, ARangeReleasedDuringItsAnimationLivesUntilTheEnd)
{
    auto range = QZValueRange::valueRangeWithName(QStringLiteral("z"), 0, Color::white());
    std::weak_ptr<QZValueRange> weak = range;
    range->setMaxValue(100, true);
    // The first 0.05 seconds lets the queued request launch, and the next 0.2 seconds runs into
    // its 0.5-second animation.
    clock.advance(0.05);
    clock.advance(0.2);
    TimedAnimation::runFrame();
    // The test drops its only handle, and the running animation keeps the range alive.
    range.reset();
    ASSERT_FALSE(weak.expired());
    EXPECT_GT(weak.lock()->maxValue(), 0);
    clock.advance(0.3);
    TimedAnimation::runFrame();
    // The main queue is drained so that any release queued there has run before expiry is checked.
    MainQueue::drain();
    EXPECT_TRUE(weak.expired());
}
