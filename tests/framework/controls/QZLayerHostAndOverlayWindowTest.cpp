/*
 * Tests two window types: QZLayerHostWindowController, which shows a layer in a child window of
 * its view's window, and QZViewOverlayWindow, which slides in over its parent. The fixture fakes
 * one 1440×900 screen at scale 1 and creates a key parent window. A manual clock makes animations
 * move only when a test advances it and drains the main queue. Tests attach their windows as
 * children of that parent and detach them before finishing.
 */
#include "framework/controls/QZLayerHostWindow.h"
#include "framework/controls/QZViewOverlayWindow.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Screen.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

class QZLayerHostAndOverlayWindowTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        parent = std::make_unique<Window>(QRectF(100, 100, 600, 400));
        parent->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // The parent is destroyed while the fake screen still exists, before the screens are
        // cleared and the base teardown runs.
        parent.reset();
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // Time stays at this date until clock.advance is called.
    ScopedManualClock clock{Date(9000.0)};
    std::unique_ptr<Window> parent;
};

TEST_F(QZLayerHostAndOverlayWindowTest, TheLayerWindowGrowsByTheBufferAndScaleAroundTheAnchorPoint)
{
    auto* target = new View(QRectF(50, 60, 300, 200));
    LayerRef root = Layer::make();
    target->setLayer(root);
    target->setWantsLayer(true);
    parent->contentView()->addSubview(target);
    // The layer's bounds match the view's 300×200 size.
    root->setBounds(QRectF(0, 0, 300, 200));

    QZLayerHostWindowController host(target);
    const LayerRef& container = host.containerLayer();
    ASSERT_TRUE(container);
    const QRectF layerFrame(20, 30, 100, 40);
    // Anchor (0.5, 0), buffer 20×10, scale 2.
    host.showWindowForLayer(nullptr, layerFrame, root.get(), QPointF(0.5, 0), QSizeF(20, 10), 2.0);
    QZLayerHostWindow* window = host.layerWindow();
    const QRectF origin = target->convertRectToScreen(target->convertRectFromLayer(layerFrame, root.get()));
    // The size is (layer size + buffer) × scale: (100 + 20) × 2 = 240 and (40 + 10) × 2 = 100.
    EXPECT_EQ(window->frame().size(), QSizeF(240, 100));
    // The anchor's fraction of the grown frame sits on the layer's screen origin: x moves back by
    // 0.5 × 240 = 120 and y by 0 × 100 = 0.
    EXPECT_DOUBLE_EQ(window->frame().x(), origin.x() - 120);
    EXPECT_DOUBLE_EQ(window->frame().y(), origin.y());
    EXPECT_EQ(window->parentWindow(), parent.get());

    // A second show with no buffer keeps a single child window, and the window fetched earlier
    // stays visible.
    host.showWindowForLayer(nullptr, layerFrame, root.get(), QPointF(0, 0), QSizeF(), 1.0);
    EXPECT_EQ(parent->childWindows().size(), 1u);
    EXPECT_TRUE(window->isVisible());

    // Transparent for input and never key: the document window keeps the keyboard.
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_FALSE(window->hasShadow());
    // Asking the layer window to become key has no effect.
    window->makeKeyAndOrderFront();
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_TRUE(parent->isKeyWindow());

    // Removing the host hides the window and detaches it from the parent.
    host.removeFromView();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(parent->childWindows().empty());
}

namespace {

// Counts the completion callbacks so the tests can see each slide animation finish exactly once.
class OverlayDelegate : public WindowDelegate, public QZViewOverlayWindowDelegate {
public:
    void viewOverlayWindowDidFinishOrderInAnimation(QZViewOverlayWindow&) override { ++slidIn; }
    void viewOverlayWindowDidFinishOrderOutAnimation(QZViewOverlayWindow&) override { ++slidOut; }
    int slidIn = 0;
    int slidOut = 0;
};

} // namespace

TEST_F(QZLayerHostAndOverlayWindowTest, TheOverlaySlidesInOverItsParentWhichStaysMain)
{
    QZViewOverlayWindow overlay(QRectF(100, 100, 600, 400));
    OverlayDelegate delegate;
    overlay.setDelegate(&delegate);
    parent->addChildWindow(&overlay);
    // Slides from a frame 400 points lower in y (−300 against 100) to the resting frame.
    overlay.slideInFromFrame(QRectF(100, -300, 600, 400), QRectF(100, 100, 600, 400));
    EXPECT_TRUE(overlay.isKeyWindow());
    EXPECT_TRUE(parent->isMainWindow());
    // Advancing 0.6 seconds and then draining lets the animation end and deliver its callback; the
    // frame is then exactly the target.
    clock.advance(0.6);
    MainQueue::drain();
    EXPECT_EQ(overlay.frame(), QRectF(100, 100, 600, 400));
    EXPECT_EQ(delegate.slidIn, 1);

    overlay.slideOutToFrame(QRectF(100, -300, 600, 400));
    clock.advance(0.6);
    MainQueue::drain();
    EXPECT_EQ(delegate.slidOut, 1);
    EXPECT_TRUE(overlay.isVisible()); // left ordered in
    // The overlay is detached before it goes out of scope, while the parent lives on until
    // TearDown.
    parent->removeChildWindow(&overlay);
}

TEST_F(QZLayerHostAndOverlayWindowTest, EscapeLeavesTheParentsFullScreenAndIsOrdinaryOtherwise)
{
    QZViewOverlayWindow overlay(QRectF(100, 100, 600, 400));
    parent->addChildWindow(&overlay);
    auto* field = new tarvik::test::RecordingView(QStringLiteral("field"), QRectF(0, 0, 50, 20));
    field->accepts = true;
    overlay.contentView()->addSubview(field);
    overlay.showWindowAtTargetFrame(QRectF(100, 100, 600, 400));
    overlay.makeFirstResponder(field);
    EventSimulator input(overlay);

    // 0x1B is the Escape character. While the parent is not full screen, the key reaches the first
    // responder as an ordinary keyDown.
    input.key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_EQ(field->log, QStringList{QStringLiteral("keyDown")});
    EXPECT_FALSE(parent->isFullScreen());

    MenuItem toggle(QStringLiteral("Full Screen"), QStringLiteral("toggleFullScreen:"));
    EXPECT_TRUE(overlay.validateMenuItem(toggle));
    // The toggle sent to the overlay acts on the parent window and leaves the overlay's own style
    // alone.
    overlay.tryToPerform(QStringLiteral("toggleFullScreen:"), ActionArgument(&overlay));
    ASSERT_TRUE(parent->isFullScreen());
    EXPECT_FALSE(overlay.styleMask() & WindowStyleFullScreen);
    // Now Escape leaves the parent's full screen and is not passed on, so the field's log keeps
    // its single entry.
    input.key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_FALSE(parent->isFullScreen());
    EXPECT_EQ(field->log.size(), 1);
    parent->removeChildWindow(&overlay);

    // An overlay with no parent has nothing to toggle, so the menu item is disabled.
    QZViewOverlayWindow alone;
    EXPECT_FALSE(alone.validateMenuItem(toggle));
}
