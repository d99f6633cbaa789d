/*
 * Drives QZShapeWindowController and its shape window through placement, margins, animation and
 * every closing path, plus the scope bar accessory and the auto-height view controller. The
 * fixture installs one 1440 × 900 screen, a 1000 × 800 parent window made key, and a manual clock;
 * time only moves through clock.advance, and queued work only runs on MainQueue::drain, so each
 * test advances and drains explicitly. popover() builds a controller around a fresh LapEditor and
 * keeps a raw pointer to it in editor, which the controller owns. place() reproduces what showing
 * does and returns the target frame, leaving the chosen edge in anchorEdge().
 */
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Screen.h"

#include "platform/ui/UiTestSupport.h"
#include "support/LogCapture.h"

using namespace platform;

namespace {

// Compares each rectangle component within 1e-6, since placement arithmetic works in floating
// point.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 && std::abs(a.width() - b.width()) < 1e-6
           && std::abs(a.height() - b.height()) < 1e-6;
}

// On failure prints the actual rectangle's components; actual is evaluated several times, so it
// should be free of side effects.
#define EXPECT_RECT(actual, expected)                                                                                  \
    EXPECT_TRUE(sameRect(actual, expected)) << #actual << " is " << (actual).x() << ", " << (actual).y() << ", "       \
                                            << (actual).width() << ", " << (actual).height()

// Counts disconnectObject and cancelEdits calls, and loadView gives it a plain view of the
// requested size, 300 × 200 by default.
class LapEditor : public QZShapeWindowViewController {
public:
    explicit LapEditor(QSizeF size = QSizeF(300, 200)) : m_size(size) {}
    void disconnectObject() override { ++disconnects; }
    void cancelEdits() override { ++cancels; }
    int disconnects = 0;
    int cancels = 0;

protected:
    void loadView() override { setView(new View(QRectF(QPointF(0, 0), m_size))); }

private:
    QSizeF m_size;
};

// Counts the callbacks; at did-close it also records controllerIsClosing(), which shows whether
// the controller was still reachable and closing then.
class Delegate : public QZShapeWindowControllerDelegate {
public:
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController&) override { ++outOfOrder; }
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override
    {
        ++closed;
        closingWasStillAlive = controller.controllerIsClosing();
    }
    int outOfOrder = 0;
    int closed = 0;
    bool closingWasStillAlive = false;
};

} // namespace

class QZShapeWindowControllerTest : public tarvik::test::UiTest {
protected:
    // The screen is installed before the parent is framed and made key so the parent lands on it.
    void SetUp() override
    {
        UiTest::SetUp();
        useScreen(QRectF(0, 0, 1440, 900));
        parent.setFrame(QRectF(0, 0, 1000, 800));
        parent.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // Clears the test screens so later tests start without them.
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // Takes the visible frame with y counted up from the bottom and flips it: a visible frame (0,
    // 0, 1440, 300) becomes Qt y 900 - 0 - 300 = 600, the bottom 300 points.
    static void useScreen(const QRectF& visible)
    {
        // Qt's screens run y down from the top: a visible frame at the bottom of a 900-point screen.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900),
                                       QRectF(visible.x(), 900 - visible.y() - visible.height(), visible.width(), visible.height()),
                                       1.0}});
    }
    // A popover of mode 1 below a 60 × 24 anchor, with a 300 × 200 editor.
    std::unique_ptr<QZShapeWindowController> popover(const QRectF& anchor, int mode = 1)
    {
        auto controller = std::make_unique<QZShapeWindowController>(&parent, anchor);
        controller->setAnchorMode(mode);
        auto editor = std::make_unique<LapEditor>();
        this->editor = editor.get();
        controller->setViewController(std::move(editor));
        return controller;
    }
    // Fits the window for the preferred edge first, then asks for the target frame, in the same
    // order as showing.
    QRectF place(QZShapeWindowController& controller)
    {
        controller.fitWindowFrameWithAnchorEdge(controller.preferredAnchorEdge(), QRectF(), false, true); // as showing does
        return controller.setupWindowTargetFrameAndEdge();
    }

    ScopedManualClock clock{Date(8000.0)};
    Window parent{QRectF(0, 0, 1000, 800)};
    LapEditor* editor = nullptr;
};

TEST_F(QZShapeWindowControllerTest, OpensBelowTheAnchorAndAboveItWhenThereIsNoRoomBelow)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    // The 28 × 18 arrow rectangle is centred on the 60-wide anchor: 200 + (60 - 28) / 2 = 216.
    EXPECT_RECT(controller->anchorScreenFrameOnEdge(QZMinYEdge), QRectF(216, 300, 28, 18));
    // 320 × 240 is the 300 × 200 editor plus the default 10-point margin on each side; x 196 is 20
    // left of the arrow at 216, and the top at 320 is 300 + 18 + 2.
    EXPECT_RECT(place(*controller), QRectF(196, 80, 320, 240));
    EXPECT_EQ(controller->anchorEdge(), unsigned(QZMinYEdge));

    // Moved down to y 100, the same placement would end at 100 + 20 - 240 = -120, off the visible
    // frame, so the popover flips to the max-Y edge.
    controller->setAnchorFrame(QRectF(200, 100, 60, 24));
    EXPECT_RECT(controller->setupWindowTargetFrameAndEdge(), QRectF(196, 112, 320, 240));
    EXPECT_EQ(controller->anchorEdge(), unsigned(QZMaxYEdge));
    EXPECT_RECT(controller->anchorScreenFrame(), QRectF(216, 112, 28, 18));
}

TEST_F(QZShapeWindowControllerTest, WithoutRoomAboveOrBelowItTriesTheSidesAndLastOpensBelowShifted)
{
    // A 300-high visible frame cannot hold the 240-high window on either side of the anchor
    // vertically.
    useScreen(QRectF(0, 0, 1440, 300)); // too low for above or below
    auto controller = popover(QRectF(1300, 100, 60, 24));
    // Anchored at x 1300 the 320-wide window would pass 1440 on the right, so it goes to the min-X
    // side.
    place(*controller); // no room right of the anchor either
    EXPECT_EQ(controller->anchorEdge(), unsigned(QZMinXEdge));

    // On a 500-wide screen with the anchor at 200, neither 200 - 320 nor 260 + 320 fits, so
    // placement falls back to the min-Y edge.
    useScreen(QRectF(0, 0, 500, 300)); // no side fits
    controller->setAnchorFrame(QRectF(200, 100, 60, 24));
    const QRectF frame = place(*controller);
    EXPECT_EQ(controller->anchorEdge(), unsigned(QZMinYEdge));
    // y is 100 + 18 + 2 - 240 = -120, and x is 196 - 16 = 180.
    EXPECT_RECT(frame, QRectF(180, -120, 320, 240)); // 16 points left onto the screen
}

TEST_F(QZShapeWindowControllerTest, TheMarginComesFromTheViewControllerThenTheControllerThenTen)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    // With the defaults the 10-point margin adds 20 to each dimension.
    EXPECT_EQ(controller->windowContentSizeForEdge(QZMinYEdge), QSizeF(320, 240));
    controller->setWindowViewBorder(0);
    // A controller border of 0 leaves the editor size; the editor's own border of 5 then overrides
    // the controller's 0, giving 310 × 230.
    EXPECT_EQ(controller->windowContentSizeForEdge(QZMinYEdge), QSizeF(300, 220));
    editor->setWindowViewBorder(5);
    EXPECT_EQ(controller->windowContentSizeForEdge(QZMinYEdge), QSizeF(310, 230));
}

TEST_F(QZShapeWindowControllerTest, CenterTipCentresThePopoverOnItsArrowByTheArrowsHeight)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    controller->setCenterTip(true);
    // Centring the tip gives x 65; without it the frame returns to 20 left of the arrow, 196.
    EXPECT_DOUBLE_EQ(place(*controller).x(), 216 - 151);
    controller->setCenterTip(false);
    EXPECT_DOUBLE_EQ(place(*controller).x(), 216 - 20);
}

TEST_F(QZShapeWindowControllerTest, TheShiftOntoTheScreenStopsAtTheRoomThereIs)
{
    // Built by hand so the editor is 280 wide; the shift calls below pass their own window frames.
    auto controller = std::make_unique<QZShapeWindowController>(&parent, QRectF(200, 300, 60, 24));
    controller->setAnchorMode(1);
    controller->setViewController(std::make_unique<LapEditor>(QSizeF(280, 200)));
    parent.setFrame(QRectF(0, 0, 200, 200));
    controller->fitWindowFrameWithAnchorEdge(QZMinYEdge, QRectF(), false, true);
    useScreen(QRectF(0, 0, 360, 900)); // 100 points of room left, 40 beyond the right side
    // The 300-wide frame at x 100 ends at 400, 40 beyond the 360-wide visible frame, and there are
    // 100 points of room on the left, so it moves the full 40 to x 60.
    EXPECT_DOUBLE_EQ(controller->applyFrameShiftForWindowFrame(QRectF(100, 100, 300, 240), QPointF(20, 0)).x(), 60);
    useScreen(QRectF(0, 0, 285, 900)); // 25 points of room
    // Here it still overflows by 40 but only 25 points lie to the left, so the shift stops at x 0.
    EXPECT_DOUBLE_EQ(controller->applyFrameShiftForWindowFrame(QRectF(25, 100, 300, 240), QPointF(20, 0)).x(), 0);
}

TEST_F(QZShapeWindowControllerTest, WithoutAParentEveryAnchorRectangleIsZero)
{
    // A default-constructed controller has no parent window, so anchorScreenFrame() is null while
    // anchorFrameOnEdge() still derives the arrow rectangle from the anchor frame alone.
    QZShapeWindowController controller;
    controller.setAnchorFrame(QRectF(200, 300, 60, 24));
    controller.setAnchorMode(1);
    EXPECT_TRUE(controller.anchorScreenFrame().isNull());
    EXPECT_RECT(controller.anchorFrameOnEdge(QZMinYEdge), QRectF(216, 300, 28, 18));
}

TEST_F(QZShapeWindowControllerTest, UpdatingTheAnchorReplacesThePopoverAtOnceWithoutMovingTheView)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    // Ordering front without animation puts the window at its final frame immediately.
    controller->orderFrontWindowUsingAnimation(false);
    QZShapeWindow* window = controller->shapeWindow();
    EXPECT_RECT(window->frame(), QRectF(196, 80, 320, 240));
    EXPECT_EQ(window->parentWindow(), &parent);
    View* view = editor->view();
    // The editor's view sits inside the window at the 10-point margin.
    EXPECT_EQ(view->frame().topLeft(), QPointF(10, 10));
    EXPECT_EQ(view->window(), window);
    // The shadow follows the outline: the arrow casts one, the corners beside it do not.
    window->contentView()->grab();
    EXPECT_TRUE(window->shadowPath().contains(QPointF(34, 230)));
    EXPECT_FALSE(window->shadowPath().contains(QPointF(160, 235)));
    EXPECT_TRUE(window->shadowPath().contains(QPointF(160, 100)));

    // The window is re-placed at once, flipping to the max-Y edge as in the first test, while the
    // view keeps its 10, 10 offset.
    controller->updateAnchorFrame(QRectF(200, 100, 60, 24));
    EXPECT_RECT(window->frame(), QRectF(196, 112, 320, 240));
    EXPECT_EQ(window->anchorEdge(), unsigned(QZMaxYEdge));
    EXPECT_EQ(view->frame().topLeft(), QPointF(10, 10));
}

TEST_F(QZShapeWindowControllerTest, TheZoomOpensToTheTargetInOneStepOrTwoAndMakesThePopoverKey)
{
    // Mode 0 and mode 1 must both end in the same finished state.
    for (int mode : {0, 1}) {
        auto controller = popover(QRectF(200, 300, 60, 24), mode);
        controller->orderFrontWindow();
        QZShapeWindow* window = controller->shapeWindow();
        const QRectF target = controller->setupWindowTargetFrameAndEdge();
        // The animated open starts fully transparent yet makes the popover key straight away.
        EXPECT_EQ(window->alphaValue(), 0.0);
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_TRUE(parent.isMainWindow()); // the document window stays main under its popover
        clock.advance(QZShapeWindow::zoomDuration(target) * 0.6); // mode 1: into its second step
        MainQueue::drain();
        EXPECT_FALSE(window->orderFrontAnimationComplete());
        // A further second is longer than any remaining step, so the animation must be complete
        // after this drain.
        clock.advance(1.0);
        MainQueue::drain();
        EXPECT_TRUE(window->orderFrontAnimationComplete()) << "mode " << mode;
        EXPECT_EQ(window->alphaValue(), 1.0);
        EXPECT_RECT(window->frame(), target);
        EXPECT_EQ(editor->view()->window(), window);
        EXPECT_EQ(editor->view()->convertRectToView(editor->view()->bounds(), nullptr).topLeft(), QPointF(10, 10));
        // Closes silently so the next iteration starts with no visible popover; popover() then
        // replaces editor.
        controller->closeImmediatelyAndDoNotNotify();
    }
}

TEST_F(QZShapeWindowControllerTest, ClosingDuringTheFirstZoomStepStartsNoSecondStepAndLogsOnce)
{
    tarvik::test::LogCapture log;
    auto controller = popover(QRectF(200, 300, 60, 24));
    Delegate delegate;
    controller->setDelegate(&delegate);
    controller->orderFrontWindow();
    QZShapeWindow* window = controller->shapeWindow();
    // 0.005 s falls inside the first step.
    clock.advance(0.005); // the first step lasts about 0.018 s
    controller->closeWindowAndMakeParentKey(true);
    // The repeated close must not add a second delegate call, disconnect or log line.
    controller->closeWindowAndMakeParentKey(true);
    // Two advance-and-drain rounds give any second step that was still queued the chance to run.
    clock.advance(1.0);
    MainQueue::drain();
    clock.advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(log.lines.count(QStringLiteral("Canceling window animation step 3")), 1);
    EXPECT_FALSE(window->orderFrontAnimationComplete());
    EXPECT_EQ(delegate.closed, 1);
    EXPECT_EQ(editor->disconnects, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(parent.childWindows().empty());
    // Closing with true hands key status back to the parent.
    EXPECT_TRUE(parent.isKeyWindow());
}

TEST_F(QZShapeWindowControllerTest, KeyLossClosesOnlyAfterTheOpeningFinished)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    controller->setClosesWhenLoosingKey(true);
    controller->orderFrontWindow();
    QZShapeWindow* window = controller->shapeWindow();
    // Key loss during the opening animation is ignored.
    NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, static_cast<Window*>(window));
    EXPECT_FALSE(controller->controllerIsClosing());
    clock.advance(1.0);
    MainQueue::drain();
    ASSERT_TRUE(window->orderFrontAnimationComplete());
    NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, static_cast<Window*>(window));
    EXPECT_TRUE(controller->controllerIsClosing());
    // A close caused by key loss does not make the parent key.
    EXPECT_FALSE(controller->makeParentKeyWhenClosed());
}

TEST_F(QZShapeWindowControllerTest, EscapeCancelsTheEditsAndClosesUnlessTurnedOff)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    controller->orderFrontWindowUsingAnimation(false);
    QZShapeWindow* window = controller->shapeWindow();
    window->makeKeyAndOrderFront();
    // With this off, Escape leaves the popover open.
    controller->setShouldCloseWithCancelOperation(false);
    EventSimulator(*window).key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_FALSE(controller->controllerIsClosing());
    controller->setShouldCloseWithCancelOperation(true);
    // With it on, Escape cancels the editor's edits once and starts closing.
    EventSimulator(*window).key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_EQ(editor->cancels, 1);
    EXPECT_TRUE(controller->controllerIsClosing());
}

TEST_F(QZShapeWindowControllerTest, AnAutoreleasingControllerLivesThroughItsCloseAndGoesOnTheNextTurn)
{
    // Released from the unique_ptr because an autoreleasing controller disposes of itself; the
    // WeakPtr watches for that.
    auto* controller = popover(QRectF(200, 300, 60, 24)).release();
    controller->setAutoreleasesWhenClosed(true);
    Delegate delegate;
    controller->setDelegate(&delegate);
    const WeakPtr<Responder> alive(controller);
    controller->orderFrontWindowUsingAnimation(false);
    controller->closeWindowAndMakeParentKey(false);
    clock.advance(0.5);
    // The first drain finishes the close, and the delegate sees the controller still closing; the
    // second drain at 380 lets it go.
    MainQueue::drain();
    EXPECT_EQ(delegate.closed, 1);
    EXPECT_TRUE(delegate.closingWasStillAlive);
    MainQueue::drain();
    EXPECT_FALSE(alive);
}

TEST_F(QZShapeWindowControllerTest, ClosingImmediatelyTellsNobodyAndOutOfOrderClosingDropsTheDelegate)
{
    auto controller = popover(QRectF(200, 300, 60, 24));
    Delegate delegate;
    controller->setDelegate(&delegate);
    controller->orderFrontWindowUsingAnimation(false);
    // Reports an out-of-order close to the delegate and clears it.
    controller->willCloseAndRemoveDelegate();
    EXPECT_EQ(delegate.outOfOrder, 1);
    EXPECT_EQ(controller->delegate(), nullptr);
    controller->setDelegate(&delegate);
    // With the delegate set again, an immediate close hides the window and detaches it from the
    // parent, yet even after a drain neither the delegate nor the editor hears of it.
    controller->closeImmediatelyAndDoNotNotify();
    EXPECT_FALSE(controller->shapeWindow()->isVisible());
    EXPECT_TRUE(parent.childWindows().empty());
    MainQueue::drain();
    EXPECT_EQ(delegate.closed, 0);
    EXPECT_EQ(editor->disconnects, 0);
}

namespace {

// Records each rectangle the accessory asks it to fill with extra content.
class ExtraDrawing : public QZScopeBarAccessoryWindowControllerDrawDelegate {
public:
    void scopeBarAccessoryWindowControllerRequestsDrawingOfExtraContentInRect(QZScopeBarAccessoryWindowController&, QPainter&,
                                                                           const QRectF& rect) override
    {
        rects.push_back(rect);
    }
    std::vector<QRectF> rects;
};

} // namespace

TEST_F(QZShapeWindowControllerTest, TheScopeBarAccessoryOpensAboveItsItemAndDrawsItsTextOnTheTab)
{
    // The bar is built on a bare host layer and uses the same text attributes for both of its
    // style arguments.
    LayerRef host = Layer::make();
    TextAttributes text;
    text.font = Font::boldSystemFont(11);
    QZScopeBar bar(host, text, text);
    bar.addButton(QStringLiteral("Laps"), {}, {});
    ExtraDrawing extra;
    const QRectF item(300, 500, 70, 22);
    // Anchored to the bar's first button at item and owned by itself once autoreleasing, so it is
    // held only as a raw pointer.
    auto* accessory = new QZScopeBarAccessoryWindowController(bar.items().front(), std::make_unique<LapEditor>(), &parent, item, &extra);
    accessory->setAutoreleasesWhenClosed(true);
    const WeakPtr<Responder> alive(accessory);
    EXPECT_EQ(accessory->button(), bar.items().front().get());
    accessory->orderFrontWindowUsingAnimation(false);
    // The accessory opens above its item, on the max-Y edge.
    EXPECT_EQ(accessory->anchorEdge(), unsigned(QZMaxYEdge));
    const QImage drawn = accessory->shapeWindow()->contentView()->grab().toImage();
    ASSERT_FALSE(extra.rects.empty());
    const QRectF anchor = static_cast<QZShapeWindowContentView*>(accessory->shapeWindow()->contentView())->anchorFrame();
    // The extra content rectangle is the content view's anchor frame inset by 1 on every side and
    // moved by (-0.5, 1.5).
    EXPECT_RECT(extra.rects.back(), anchor.adjusted(1, 1, -1, -1).translated(-0.5, 1.5));
    EXPECT_FALSE(drawn.isNull());

    accessory->closeWindowAndMakeParentKey(false);
    clock.advance(0.5);
    MainQueue::drain();
    // As with the autoreleasing popover, the second drain is what frees the accessory.
    MainQueue::drain();
    EXPECT_FALSE(alive);
}

TEST_F(QZShapeWindowControllerTest, AHeadingFieldGrowsTheViewByWhatItsTextNeedsOrHidesWithoutOne)
{
    TarvikAutoHeightAdjustingShapeWindowViewController controller;
    controller.setView(new View(QRectF(0, 0, 200, 100)));
    auto* heading = new TextField(QRectF(10, 70, 120, 20));
    auto* container = new View(QRectF(0, 0, 200, 60));
    controller.view()->addSubview(heading);
    controller.view()->addSubview(container);
    // A long heading makes the field taller than its 20 points; the view grows by the same amount
    // while the field's top plus height stays at 70 + 20 = 90.
    controller.setupHeadingField(*heading, QStringLiteral("A heading long enough to need a second and a third line"), *container);
    EXPECT_GT(heading->frame().height(), 20);
    EXPECT_DOUBLE_EQ(controller.view()->frame().height(), 100 + heading->frame().height() - 20);
    EXPECT_DOUBLE_EQ(heading->frame().top() + heading->frame().height(), 90); // grown downwards

    TarvikAutoHeightAdjustingShapeWindowViewController bare;
    bare.setView(new View(QRectF(0, 0, 200, 100)));
    auto* unused = new TextField(QRectF(10, 70, 120, 20));
    bare.view()->addSubview(unused);
    // With no text the field is hidden and the view shrinks by 90 - 60 = 30, to 70.
    bare.setupHeadingField(*unused, QString(), *container);
    EXPECT_TRUE(unused->isHidden());
    EXPECT_DOUBLE_EQ(bare.view()->frame().height(), 100 - (90 - 60));
}

TEST_F(QZShapeWindowControllerTest, AParentOnNoScreenMeasuresAgainstTheZeroRectangle)
{
    // The anchor is in parent coordinates, so it lies at 5200, 5300 on screen, outside every
    // screen.
    parent.setFrame(QRectF(5000, 5000, 400, 400)); // off every screen
    auto controller = popover(QRectF(200, 300, 60, 24));
    const QRectF frame = place(*controller);
    EXPECT_EQ(controller->anchorEdge(), unsigned(QZMinYEdge)); // above the zero rectangle's bottom
    EXPECT_EQ(frame.size(), QSizeF(320, 240));
    // 5000 + 300 + 18 + 2 - 240 = 5080.
    EXPECT_DOUBLE_EQ(frame.y(), 5000 + 300 + 18 + 2 - 240);
    // Beyond the zero rectangle's right side: shifted left by as much as the arrow allows.
    EXPECT_DOUBLE_EQ(frame.x(), 5000 + 216 - 20 - (320 - 28 - 20 - 18));
}
