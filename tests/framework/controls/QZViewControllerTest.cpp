/*
 * Covers the base view controller and the panels and status line built on it, all under a manual
 * clock so timed deliveries can be stepped through. Selection changes are held back and delivered
 * to the delegate by an action name, either after a quiet period or on demand. Other cases check
 * responder chain patching, placing the view in a container or a multi-split area, wrapping
 * content in a visual effect view, the background view that follows a preference colour, and the
 * status line's layout, progress indicator, clicks and window dragging. The owner records each
 * delivery with the clock time it arrived at, and each click.
 */
#include "framework/common/AppPreferences.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZStatusViewController.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"

#include "platform/ui/UiTestSupport.h"

#include <QImage>
#include <QPainter>

using namespace platform;

namespace {

// Receives the change action and the status line's click.
class Owner : public ActionTarget, public QZStatusViewControllerDelegate {
    PLATFORM_ACTION_TABLE
public:
    // Storing the clock time with each value lets tests check when the delayed delivery fired, not
    // just that it did.
    void selectionDidChange(const ActionArgument& argument) { received.push_back({argument.value(), Clock::current().now().timeIntervalSinceReferenceDate()}); }
    void statusViewControllerWasClicked(QZStatusViewController& controller) override { clicked.push_back(&controller); }
    std::vector<std::pair<QVariant, double>> received;
    std::vector<QZStatusViewController*> clicked;
};

// Maps the action name the controllers are given to Owner's method, on top of the base action
// table; a name missing here finds no method.
const ActionTable& Owner::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<Owner>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("selectionDidChange:"), &Owner::selectionDidChange)
                                         .build();
    return table;
}

// Records every split area it is told it will appear in, so a test can check that the notice was
// passed through the wrappers.
class Appearing : public View, public QZSplitAreaAppearing {
public:
    using View::View;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) override { areas.push_back(area); }
    std::vector<QZMultiSplitLayoutArea*> areas;
};

// A panel controller whose content is set in code before the wrapping.
class EffectPanel : public QZVisualEffectViewController {
public:
    // Passing false keeps the content unwrapped.
    explicit EffectPanel(bool wantsEffect = true) : m_wantsEffect(wantsEffect) {}
    bool wantsVisualEffectsBackground() const override { return m_wantsEffect; }
    Appearing* content = nullptr;

protected:
    // The content is installed before the base loadView so that the base class finds it and wraps
    // it when effects are wanted.
    void loadView() override
    {
        content = new Appearing(QRectF(0, 0, 200, 100));
        setView(content);
        QZVisualEffectViewController::loadView();
    }

private:
    bool m_wantsEffect;
};

} // namespace

class QZViewControllerTest : public tarvik::test::UiTest {
protected:
    // The manual clock starts at 2000 seconds and only moves when a test advances it, which is
    // what fires delayed deliveries.
    ScopedManualClock clock{Date(2000.0)};
    Owner owner;
};

TEST_F(QZViewControllerTest, ABurstOfSelectionChangesReachesTheDelegateOnceWithTheLastObject)
{
    QZViewController controller;
    View container(QRectF(0, 0, 300, 200));
    controller.setupViewInContainer(&container, &owner, QStringLiteral("selectionDidChange:"), false);
    EXPECT_EQ(controller.view()->frame(), container.bounds());
    EXPECT_EQ(controller.view()->autoresizingMask(), ViewWidthSizable | ViewHeightSizable);
    // Five changes 0.05 apart put the last one at 2000.2, and the loop leaves the clock at
    // 2000.25.
    for (int i = 1; i <= 5; ++i) {
        controller.selectionChanged(i);
        clock.advance(0.05);
    }
    EXPECT_TRUE(owner.received.empty());
    const double fifth = 2000.0 + 0.2;
    // Delivery comes 0.25 after the last change, at 2000.45. The clock is now at 2000.449, still
    // short of it, and the next step to 2000.451 passes it.
    clock.advance(0.25 - 0.05 - 0.001);
    EXPECT_TRUE(owner.received.empty());
    clock.advance(0.002);
    ASSERT_EQ(owner.received.size(), 1u);
    // Only the last value of the burst arrives.
    EXPECT_EQ(owner.received[0].first, QVariant(5));
    EXPECT_NEAR(owner.received[0].second, fifth + 0.25, 1e-6);
    clock.advance(1.0);
    EXPECT_EQ(owner.received.size(), 1u);
}

TEST_F(QZViewControllerTest, ApplyingImmediatelyDeliversOnlyWhatIsPendingAndADeafDelegateGetsNothing)
{
    QZViewController controller;
    controller.setDelegate(&owner);
    controller.setChangeAction(QStringLiteral("selectionDidChange:"));
    // With nothing pending, applying immediately delivers nothing.
    controller.applySelectionImmediately();
    EXPECT_TRUE(owner.received.empty());
    controller.selectionChanged(QStringLiteral("A"));
    controller.applySelectionImmediately();
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].first, QVariant(QStringLiteral("A")));
    EXPECT_FALSE(controller.currentDelayedSelection());
    clock.advance(0.5);
    // Applying immediately clears the pending value, so the timed delivery that was already
    // scheduled finds nothing to send.
    EXPECT_EQ(owner.received.size(), 1u); // the timed delivery finds nothing pending

    controller.setChangeAction(QStringLiteral("unknownAction:"));
    // The delegate has no method for this action, so the change is not scheduled at all.
    controller.selectionChanged(QStringLiteral("B"));
    EXPECT_FALSE(controller.currentDelayedSelection()); // nothing scheduled
    clock.advance(0.5);
    EXPECT_EQ(owner.received.size(), 1u);
}

TEST_F(QZViewControllerTest, TheResponderChainIsPatchedOnce)
{
    QZViewController controller;
    View container(QRectF(0, 0, 100, 100));
    ::setupViewInContainer(controller, &container, true);
    // The global helper, given true, leaves the view hidden in the container.
    EXPECT_TRUE(controller.view()->isHidden());
    controller.patchResponderChain();
    EXPECT_TRUE(controller.responderChainPatched());
    // After patching, the controller sits between its view and the container in the responder
    // chain.
    EXPECT_EQ(controller.view()->nextResponder(), &controller);
    EXPECT_EQ(controller.nextResponder(), &container);
    controller.view()->setNextResponder(nullptr); // back to its superview
    // The patched flag stops a second patch from relinking the chain, so the view keeps the next
    // responder it was given.
    controller.patchResponderChain();
    EXPECT_EQ(controller.view()->nextResponder(), &container);
}

TEST_F(QZViewControllerTest, TheViewOfAMultiSplitAreaIsItsOnlyAndActiveView)
{
    QZViewController controller;
    auto area = QZMultiSplitLayoutArea::areaWithName(QStringLiteral("list"), 1, 100, 0, 0, false, {}, {}, false);
    controller.view()->setAutoresizingMask(ViewWidthSizable);
    // Setup in a split area makes the view the area's only and active view, resets its
    // autoresizing and stores the action.
    controller.setupViewInMultiSplitArea(area.get(), &owner, QStringLiteral("selectionDidChange:"));
    EXPECT_EQ(area->activeView(), controller.view());
    EXPECT_EQ(area->views().size(), 1u);
    EXPECT_EQ(controller.view()->autoresizingMask(), ViewNotSizable);
    EXPECT_EQ(controller.changeAction(), QStringLiteral("selectionDidChange:"));
}

TEST_F(QZViewControllerTest, TheContentIsWrappedInTheEffectViewAndLearnsWhenItsAreaAppears)
{
    EffectPanel plain(false);
    EXPECT_EQ(plain.view(), plain.content);

    EffectPanel panel;
    // With effects wanted, the view is the effect view, with a background view holding the
    // content.
    panel.setUsesAppearanceBackgroundColor(true);
    auto* effect = dynamic_cast<QZVisualEffectView*>(panel.view());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->state(), VisualEffectView::State::Active);
    EXPECT_EQ(effect->blendingMode(), VisualEffectView::BlendingMode::BehindWindow);
    ASSERT_EQ(effect->subviews().size(), 1u);
    auto* background = dynamic_cast<QZVisualEffectViewBackgroundView*>(effect->subviews()[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(panel.content->superview(), background);
    // The content's next responder skips both wrappers and goes straight to the panel.
    EXPECT_EQ(panel.content->nextResponder(), &panel); // past the wrappers

    auto area = QZMultiSplitLayoutArea::areaWithName(QStringLiteral("chart"), 1, 100, 0, 0, false, {}, {}, false);
    // The effect view forwards the appearing notice to the content.
    effect->viewWillAppearInSplitArea(area.get());
    ASSERT_EQ(panel.content->areas.size(), 1u);
    EXPECT_EQ(panel.content->areas[0], area.get());
}

TEST_F(QZViewControllerTest, TheBackgroundFillsWithThePreferenceColourAndFollowsItsChanges)
{
    // The preferences are shared across tests, so the colour is saved here and restored at the
    // end.
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    const Color before = preferences.effectViewBackgroundColor();
    // An empty colour makes the background view draw nothing, letting the material show through.
    preferences.setEffectViewBackgroundColor(Color());
    QZVisualEffectViewBackgroundView view(QRectF(0, 0, 20, 20));
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 200, 10));
    {
        QPainter painter(&image);
        view.drawRect(painter, view.bounds());
    }
    EXPECT_EQ(image.pixel(5, 5), QColor(10, 200, 10).rgb()); // nothing drawn: the material shows
    // Clearing the flag first shows that the preference change itself asks for a redraw.
    view.setNeedsDisplay(false);
    preferences.setEffectViewBackgroundColor(Color::calibratedRGB(1, 0, 0, 0.5));
    EXPECT_TRUE(view.needsDisplay());
    {
        QPainter painter(&image);
        view.drawRect(painter, view.bounds());
    }
    // Blending half-transparent red over opaque green would leave alpha 255; alpha 128 shows the
    // colour is copied over the pixels.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 128); // replaced, not blended
    preferences.setEffectViewBackgroundColor(before);
}

TEST_F(QZViewControllerTest, TheStatusLineLaysOutItsTextAndIndicatorAndReportsClicks)
{
    QZStatusViewController withProgress(true), without(false);
    without.view();
    // Without an indicator the text starts at 20; with one it starts at 24, beside an 18-point
    // indicator at 4. Both texts end at 460.
    EXPECT_EQ(without.statusText()->frame(), QRectF(20, 4, 440, 16));
    EXPECT_EQ(without.progressView(), nullptr);
    withProgress.view();
    EXPECT_EQ(withProgress.statusText()->frame(), QRectF(24, 4, 436, 16));
    QZUIProgressView* progress = withProgress.progressView();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->frame(), QRectF(4, 1, 18, 18));
    EXPECT_TRUE(progress->isHidden());
    EXPECT_TRUE(progress->isIndeterminate());
    EXPECT_FALSE(progress->isAnimating());
    auto* effect = dynamic_cast<VisualEffectView*>(withProgress.view());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blendingMode(), VisualEffectView::BlendingMode::WithinWindow);

    withProgress.showProgress();
    EXPECT_FALSE(progress->isHidden());
    EXPECT_TRUE(progress->isAnimating());
    withProgress.hideProgress();
    EXPECT_TRUE(progress->isHidden());
    EXPECT_FALSE(progress->isAnimating());

    // Without a delegate the click is ignored.
    withProgress.statusTextClicked(nullptr); // no delegate yet
    withProgress.setDelegate(&owner);
    withProgress.statusTextClicked(nullptr);
    ASSERT_EQ(owner.clicked.size(), 1u);
    EXPECT_EQ(owner.clicked[0], &withProgress);
    withProgress.setStatus(QStringLiteral("3 activities"), false);
    EXPECT_EQ(withProgress.statusText()->text(), QStringLiteral("3 activities"));

    QZStatusViewController plain(false);
    plain.setUsesVisualEffectsBackground(false);
    // With effects turned off, the view is the plain background view.
    EXPECT_NE(dynamic_cast<QZStatusViewControllerBackgroundView*>(plain.view()), nullptr);
}

TEST_F(QZViewControllerTest, APressOnTheBareStatusBackgroundDragsTheWindowButNotOneOnTheText)
{
    Window window(QRectF(300, 300, 480, 20));
    QZStatusViewController status(false);
    window.setContentView(status.view());
    window.orderFront();
    status.setStatus(QStringLiteral("Ready"), false);
    QImage image(480, 20, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        status.statusText()->drawRect(painter, status.statusText()->bounds());
    }
    // The text's centre is converted into window coordinates for the simulated events.
    const QPointF onText = status.statusText()->convertPointToView(status.statusText()->textRect().center(), nullptr);
    EventSimulator events(window);
    const QRectF start = window.frame();

    events.mouseDown(onText);
    events.mouseDragged(onText + QPointF(40, 0));
    events.mouseUp(onText + QPointF(40, 0));
    // Dragging that starts on the text leaves the window where it was.
    EXPECT_EQ(window.frame(), start);

    events.mouseDown(QPointF(8, 10));
    events.mouseDragged(QPointF(38, 4));
    // Dragging from the bare background moves the window by the mouse's own offset: (38 − 8, 4 −
    // 10) = (30, −6).
    EXPECT_EQ(window.frame().topLeft(), start.topLeft() + QPointF(30, -6));
    events.mouseUp(QPointF(38, 4));
    const QRectF dropped = window.frame();
    // Once the button is up, further drags no longer move the window.
    events.mouseDragged(QPointF(80, 4)); // released: no longer follows
    EXPECT_EQ(window.frame(), dropped);
}
