/*
 * Tests timed view animations, animation groups and the poof effect against a manual clock.
 * Advancing the clock runs animation frames, as the expectations after each advance show, and
 * runFrame forces a frame at the current time when a test checks a midpoint. Counting tallies the
 * delegate's end and stop callbacks, so each test can check that exactly one kind fires, and only
 * once. The fixture starts every test with its clock at 5000.
 */
#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/PoofEffect.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

using namespace platform;

namespace {

class Counting : public AnimationDelegate {
public:
    void animationDidEnd(TimedAnimation&) override { ++ended; }
    void animationDidStop(TimedAnimation&) override { ++stopped; }
    int ended = 0;
    int stopped = 0;
};

} // namespace

class ViewAnimationTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(5000.0)};
};

TEST_F(ViewAnimationTest, AFrameAnimationFollowsItsCurveAndEndsExactlyOnItsEndFrameOnce)
{
    View view(QRectF(0, 0, 100, 100));
    // Fractional end coordinates check that the last frame lands exactly on the end frame rather
    // than on a rounded or interpolated value.
    const QRectF end(100.1, 0.3, 100, 100);
    // The start frame is nullopt. The midpoint below, half of 100.1, shows that the view's current
    // frame serves as the start.
    auto animation = ViewAnimation::make({{&view, std::nullopt, end}});
    Counting delegate;
    animation->setDelegate(&delegate);
    EXPECT_DOUBLE_EQ(animation->duration(), 0.25);
    EXPECT_EQ(animation->animationCurve(), AnimationCurve::EaseInOut);
    animation->startAnimation();
    EXPECT_TRUE(TimedAnimation::anyRunning());

    // 0.125 is half of the default 0.25 seconds. Ease-in-out gives progress 0.5 there, so x is
    // half of 100.1.
    clock.advance(0.125);
    TimedAnimation::runFrame(); // a frame at exactly half the time
    EXPECT_NEAR(view.frame().x(), 50.05, 1e-4); // the ease-in-out curve's midpoint
    EXPECT_NEAR(animation->currentProgress(), 0.5, 1e-12);
    EXPECT_EQ(delegate.ended, 0);

    // Reaching 0.325 seconds passes the end, so the view takes the end frame and animationDidEnd
    // fires once.
    clock.advance(0.2);
    EXPECT_TRUE(rectEqual(view.frame(), end));
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_EQ(delegate.stopped, 0);
    EXPECT_FALSE(animation->isAnimating());
    // A further second produces no second end callback.
    clock.advance(1.0);
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_FALSE(TimedAnimation::anyRunning()); // no frames while nothing runs
}

TEST_F(ViewAnimationTest, AStoppedAnimationReportsAStopAndNoEnd)
{
    View view(QRectF(0, 0, 100, 100));
    auto animation = ViewAnimation::make({{&view, std::nullopt, QRectF(100, 0, 100, 100)}});
    Counting delegate;
    animation->setDelegate(&delegate);
    animation->startAnimation();
    clock.advance(0.1);
    // Stopping at 0.1 of 0.25 seconds leaves the view between its start and end and fires only
    // animationDidStop.
    animation->stopAnimation();
    const QRectF stoppedAt = view.frame();
    clock.advance(1.0);
    EXPECT_EQ(delegate.stopped, 1);
    EXPECT_EQ(delegate.ended, 0);
    EXPECT_TRUE(rectEqual(view.frame(), stoppedAt));
    EXPECT_GT(stoppedAt.x(), 0.0);
    EXPECT_LT(stoppedAt.x(), 100.0);
}

TEST_F(ViewAnimationTest, ARunningAnimationLivesWithoutItsCreatorAndFadesOut)
{
    View view(QRectF(0, 0, 10, 10));
    Counting delegate;
    {
        // The returned handle is dropped at the end of this block; the test expects the animation
        // to keep running regardless.
        auto animation = ViewAnimation::make({{&view, std::nullopt, std::nullopt, ViewAnimation::Effect::FadeOut}});
        animation->setDuration(0.5);
        animation->setDelegate(&delegate);
        animation->startAnimation();
    }
    // Halfway through the 0.5 second fade, the alpha lies strictly between 0 and 1.
    clock.advance(0.25);
    EXPECT_GT(view.alphaValue(), 0.0);
    EXPECT_LT(view.alphaValue(), 1.0);
    clock.advance(0.3);
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_TRUE(view.isHidden()); // faded out: hidden, its alpha restored
    EXPECT_DOUBLE_EQ(view.alphaValue(), 1.0);
}

TEST_F(ViewAnimationTest, AGroupAnimatesProxiesAndCompletesOnceAllEnded)
{
    View left(QRectF(0, 0, 100, 100));
    View split(QRectF(0, 0, 100, 100));
    double factor = 0.25;
    // Registers a getter and setter under a key, so animator(split).setValue can animate a plain
    // double.
    split.registerAnimatableProperty(QStringLiteral("splitFactor"), [&] { return factor; }, [&](double v) { factor = v; });
    int completions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.5);
            context.setTimingFunction(TimingFunction(0.0, 0.0, 1.0, 1.0)); // custom control points: linear
            animator(left).setFrameOrigin(QPointF(100, 0));
            animator(left).setAlphaValue(0.5);
            animator(split).setValue(QStringLiteral("splitFactor"), 0.75);
        },
        [&] { ++completions; });
    // With a linear curve, 0.25 of 0.5 seconds gives x 50 of 100, and factor 0.5, halfway from
    // 0.25 to 0.75.
    clock.advance(0.25);
    TimedAnimation::runFrame();
    EXPECT_NEAR(left.frame().x(), 50.0, 1e-9);
    EXPECT_NEAR(factor, 0.5, 1e-9);
    EXPECT_EQ(completions, 0);
    clock.advance(0.3);
    EXPECT_TRUE(pointEqual(left.frame().topLeft(), QPointF(100, 0)));
    EXPECT_DOUBLE_EQ(left.alphaValue(), 0.5);
    EXPECT_DOUBLE_EQ(factor, 0.75);
    // The completion runs once, after all three property animations have ended.
    EXPECT_EQ(completions, 1);
}

TEST_F(ViewAnimationTest, ANewerChangeOfAPropertyReplacesTheRunningOne)
{
    View view(QRectF(0, 0, 100, 100));
    int first = 0, second = 0;
    AnimationContext::runAnimationGroup([&](AnimationContext&) { animator(view).setFrameOrigin(QPointF(100, 0)); }, [&] { ++first; });
    clock.advance(0.1);
    // Starts a second animation of the same view's frame origin 0.1 seconds into the first one.
    AnimationContext::runAnimationGroup([&](AnimationContext&) { animator(view).setFrameOrigin(QPointF(0, 200)); }, [&] { ++second; });
    EXPECT_EQ(first, 1); // its only animation was replaced
    clock.advance(0.3);
    EXPECT_TRUE(pointEqual(view.frame().topLeft(), QPointF(0, 200)));
    EXPECT_EQ(second, 1);

    // A group without animations completes at the next turn; duration 0 applies at once.
    int empty = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.0);
            animator(view).setFrameSize(QSizeF(10, 10));
        },
        [&] { ++empty; });
    // Duration 0 applies the size at once, but the completion still waits until MainQueue is
    // drained.
    EXPECT_TRUE(sizeEqual(view.frame().size(), QSizeF(10, 10)));
    EXPECT_EQ(empty, 0);
    MainQueue::drain();
    EXPECT_EQ(empty, 1);
}

namespace {

// Finds the poof by its tool-tip window type, as the only such visible top-level window the test
// expects.
QWidget* visibleToolTipWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::ToolTip)
            return widget;
    return nullptr;
}

} // namespace

TEST_F(ViewAnimationTest, APoofPlaysAroundItsScreenPointAndRemovesItsWindow)
{
    const int before = poofEffectCount();
    // The point is in screen coordinates, which the geometry check below converts.
    showPoofEffect(QPointF(300, 200));
    EXPECT_EQ(poofEffectCount(), before + 1);
    QWidget* poof = visibleToolTipWindow();
    ASSERT_NE(poof, nullptr);
    // Screen points run y up; Qt places the window y down. An even side centres half a pixel up-left.
    const QPointF desktop = Screen::qtGlobalFromScreen(QPointF(300, 200));
    EXPECT_EQ(poof->geometry().center(), QPoint(int(std::lround(desktop.x())), int(std::lround(desktop.y()))) - QPoint(1, 1));
    // Either setting lets mouse input pass through the poof window.
    EXPECT_TRUE(poof->testAttribute(Qt::WA_TransparentForMouseEvents) || poof->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // After 0.4 seconds the poof is expected to have finished and scheduled its window for
    // deletion; sending DeferredDelete events carries out that deletion now.
    clock.advance(0.4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(visibleToolTipWindow(), nullptr);
}
