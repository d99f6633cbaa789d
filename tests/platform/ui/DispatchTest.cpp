/*
 * Drives a Window through an EventSimulator and checks where mouse, key, wheel and context-menu
 * events land and who ends up with the focus. Small RecordingView subclasses each change one hook:
 * hit testing, key interpretation, key equivalents, focus acceptance, or throwing from a handler.
 * The DispatchTest fixture gives each test a 300×200 window with a simulator bound to it. Views
 * are created with new and handed to addSubview. Tests then compare each view's log, the window's
 * first responder, the beep counter, or what a recording menu runner was asked to show.
 */
#include "platform/core/Beep.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/WindowController.h"

#include "UiTestSupport.h"

#include <QApplication>

using namespace platform;
using tarvik::test::RecordingView;

namespace {

// Lets every click through to what lies beneath it.
class PassThroughView : public RecordingView {
public:
    using RecordingView::RecordingView;
    // Returning nullptr reports no hit, so the search goes on to the sibling that lies beneath.
    View* hitTest(QPointF) override { return nullptr; }
};

// Takes the clicks of its subviews.
class ClickTakingView : public RecordingView {
public:
    using RecordingView::RecordingView;
    // If the base hit test finds anything, whether this view or one of its subviews, the answer is
    // replaced by this view, so presses meant for subviews arrive here instead.
    View* hitTest(QPointF point) override { return View::hitTest(point) ? this : nullptr; }
};

// Interprets its keys, as text and list views do.
class KeyBindingView : public RecordingView {
    PLATFORM_ACTION_TABLE
public:
    using RecordingView::RecordingView;
    // Records the key, then hands it to interpretKeyEvents, which turns it into commands such as
    // moveDown: or into insertText calls on this view.
    void keyDown(const Event& event) override
    {
        note(QStringLiteral("keyDown"), event);
        interpretKeyEvents({event});
    }
    // Keeps all text except "q", which goes to the Responder base so that it travels up the chain
    // as unhandled.
    void insertText(const QString& text) override
    {
        if (text == QStringLiteral("q"))
            Responder::insertText(text); // not ours: travels on and beeps
        else
            typed += text;
    }
    // Reached only through the action table below, by the command name "moveDown:".
    void moveDown() { log << QStringLiteral("moveDown:"); }
    QString typed;
};

// Built once, on first use. It is chained to View's table, so actions not registered here still
// resolve through the parent.
const ActionTable& KeyBindingView::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<KeyBindingView>(&View::staticActionTable()).action(QStringLiteral("moveDown:"), &KeyBindingView::moveDown).build();
    return table;
}

class RecordingController : public WindowController {
public:
    using WindowController::WindowController;
    // Records the characters of each key that reaches the controller before the base handler runs,
    // so the default handling, including the beep the tests count, still happens.
    void keyDown(const Event& event) override
    {
        keys << event.characters();
        WindowController::keyDown(event);
    }
    QStringList keys;
};

// Uses Command-K itself.
class ShortcutView : public RecordingView {
public:
    using RecordingView::RecordingView;
    bool performKeyEquivalent(const Event& event) override
    {
        // Claims only "k" with the Command bit; every other equivalent goes on through View's
        // handling.
        if (event.charactersIgnoringModifiers() == QStringLiteral("k") && (event.modifierFlags() & CommandKeyMask)) {
            log << QStringLiteral("equivalent");
            return true;
        }
        return View::performKeyEquivalent(event);
    }
};

// Holds on to the focus while it has unsaved input, or refuses to take it.
class StubbornView : public RecordingView {
public:
    using RecordingView::RecordingView;
    bool acceptsFirstResponder() const override { return true; }
    // The two flags let a test decide, case by case, whether this view takes or gives up the
    // focus.
    bool becomeFirstResponder() override { return willBecome; }
    bool resignFirstResponder() override { return willResign; }
    bool willBecome = true;
    bool willResign = true;
};

// Fails on every press, as code with a broken assertion does.
class ThrowingView : public RecordingView {
public:
    using RecordingView::RecordingView;
    // Notes the press before raising, so the log proves the event arrived even though the handler
    // fails.
    void mouseDown(const Event& event) override
    {
        note(QStringLiteral("down"), event);
        raiseAssertion(QStringLiteral("broken"));
    }
};

} // namespace

// Each test gets a new window and a simulator that posts events to it.
class DispatchTest : public tarvik::test::UiTest {
protected:
    Window window{QRectF(0, 0, 300, 200)};
    EventSimulator input{window};
};

TEST_F(DispatchTest, AViewThatAnswersNoHitLetsThePressReachTheViewBeneath)
{
    auto* beneath = new RecordingView(QStringLiteral("beneath"), QRectF(0, 0, 300, 200));
    auto* overlay = new PassThroughView(QStringLiteral("overlay"), QRectF(50, 50, 100, 100));
    window.contentView()->addSubview(beneath);
    window.contentView()->addSubview(overlay);
    // The click lands inside both views. The overlay declines the hit, so the view beneath
    // receives both the down and the up.
    input.click(QPointF(100, 100));
    EXPECT_TRUE(overlay->log.isEmpty());
    EXPECT_EQ(beneath->log, (QStringList{"down", "up"}));
}

// The press at (20, 20) lands in the left view. The two drags, one over the right view and one
// outside the window, and the release all still go to the left view. The last event keeps window
// coordinates, (200, 30), rather than being clipped to the view.
TEST_F(DispatchTest, DragsAndTheReleaseGoToTheViewThatTookThePress)
{
    auto* left = new RecordingView(QStringLiteral("left"), QRectF(0, 0, 150, 200));
    auto* right = new RecordingView(QStringLiteral("right"), QRectF(150, 0, 150, 200));
    window.contentView()->addSubview(left);
    window.contentView()->addSubview(right);
    input.mouseDown(QPointF(20, 20));
    input.mouseDragged(QPointF(200, 20)); // over the other view
    input.mouseDragged(QPointF(400, 20)); // outside the window
    input.mouseUp(QPointF(200, 30));
    EXPECT_EQ(left->log, (QStringList{"down", "dragged", "dragged", "up"}));
    EXPECT_EQ(left->last.locationInWindow(), QPointF(200, 30));
    EXPECT_TRUE(right->log.isEmpty());
}

TEST_F(DispatchTest, AViewMayTakeTheClicksOfItsSubviews)
{
    auto* taker = new ClickTakingView(QStringLiteral("taker"), QRectF(0, 0, 200, 200));
    auto* inner = new RecordingView(QStringLiteral("inner"), QRectF(10, 10, 50, 50));
    window.contentView()->addSubview(taker);
    taker->addSubview(inner);
    // (20, 20) lies inside inner, which spans 10 to 60, but taker answers the hit for it.
    input.click(QPointF(20, 20));
    EXPECT_EQ(taker->log, (QStringList{"down", "up"}));
    EXPECT_TRUE(inner->log.isEmpty());
}

TEST_F(DispatchTest, AViewThatGoesAwayDuringAPressLosesItsDragsAndRelease)
{
    auto* doomed = new RecordingView(QStringLiteral("doomed"), QRectF(0, 0, 100, 100));
    window.contentView()->addSubview(doomed);
    input.mouseDown(QPointF(10, 10));
    // The view that took the press is destroyed while the button is still down.
    delete doomed;
    input.mouseDragged(QPointF(20, 20));
    input.mouseUp(QPointF(20, 20)); // dropped, nothing crashes
    SUCCEED();
}

// tabOnly, in the top half, takes focus only from the keyboard, while clickable, in the bottom
// half, also takes it from clicks. recalculateKeyViewLoop builds the Tab order from the views'
// positions.
TEST_F(DispatchTest, AViewThatRefusesTheFocusFromClicksGetsItOnlyFromTab)
{
    auto* clickable = new RecordingView(QStringLiteral("clickable"), QRectF(0, 100, 300, 100));
    clickable->accepts = true;
    auto* tabOnly = new RecordingView(QStringLiteral("tabOnly"), QRectF(0, 0, 300, 100));
    tabOnly->acceptsOnlyFromKeys = true;
    window.contentView()->addSubview(clickable);
    window.contentView()->addSubview(tabOnly);
    window.recalculateKeyViewLoop();

    input.click(QPointF(10, 10));
    EXPECT_EQ(window.firstResponder(), &window); // the click did not focus it
    input.click(QPointF(10, 150));
    EXPECT_EQ(window.firstResponder(), clickable);
    input.key(Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_EQ(window.firstResponder(), tabOnly); // below in reading order
    input.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.firstResponder(), clickable);
    // Each key reached the first responder before the window used it.
    EXPECT_EQ(clickable->log.count(QStringLiteral("keyDown")), 1);
    EXPECT_EQ(tabOnly->log.count(QStringLiteral("keyDown")), 1);
}

TEST_F(DispatchTest, AnUnhandledKeyTravelsTheChainToTheWindowControllerAndBeepsOnce)
{
    RecordingController controller(&window);
    auto* focused = new RecordingView(QStringLiteral("focused"), QRectF(0, 0, 100, 100));
    focused->accepts = true;
    window.contentView()->addSubview(focused);
    ASSERT_TRUE(window.makeFirstResponder(focused));
    // The beep counter is global, so the test compares differences from the value taken here.
    const int beeps = beepCount();
    input.key(Qt::Key_A, {}, QStringLiteral("a"));
    // The focused view saw the key but did not handle it, so it went on to the controller, which
    // beeped once at the end of the chain.
    EXPECT_EQ(focused->log, (QStringList{"keyDown"}));
    EXPECT_EQ(controller.keys, (QStringList{"a"}));
    EXPECT_EQ(beepCount() - beeps, 1);

    input.key(Qt::Key_unknown); // a key Qt cannot name travels the same way
    // Qt gives the unnamed key an empty characters string, which the controller still records.
    EXPECT_EQ(controller.keys, (QStringList{"a", ""}));
    EXPECT_EQ(beepCount() - beeps, 2);
}

TEST_F(DispatchTest, InterpretedKeysBecomeCommandsAndTextThatTravelTheChain)
{
    auto* list = new KeyBindingView(QStringLiteral("list"), QRectF(0, 0, 300, 100));
    auto* next = new RecordingView(QStringLiteral("next"), QRectF(0, 100, 300, 100));
    list->accepts = next->accepts = true;
    window.contentView()->addSubview(list);
    window.contentView()->addSubview(next);
    // The two views point at each other, so Tab from list moves to next.
    list->setNextKeyView(next);
    next->setNextKeyView(list);
    window.makeFirstResponder(list);
    const int beeps = beepCount();

    // Down is interpreted as moveDown:, which list's action table answers, so there is no beep.
    input.key(Qt::Key_Down);
    EXPECT_TRUE(list->log.contains(QStringLiteral("moveDown:")));
    // "x" arrives through insertText and is kept in typed.
    input.key(Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(list->typed, QStringLiteral("x"));
    EXPECT_EQ(beepCount(), beeps);
    input.key(Qt::Key_Q, {}, QStringLiteral("q"));
    EXPECT_EQ(beepCount() - beeps, 1); // nobody took the text
    input.key(Qt::Key_Up); // moveUp: has no taker
    EXPECT_EQ(beepCount() - beeps, 2);
    input.key(Qt::Key_Tab, {}, QStringLiteral("\t")); // insertTab: reaches the window
    EXPECT_EQ(window.firstResponder(), next);
}

TEST_F(DispatchTest, KeyEquivalentsRunDownTheViewTreeBeforeTheFirstResponder)
{
    auto* focused = new RecordingView(QStringLiteral("focused"), QRectF(0, 0, 100, 100));
    focused->accepts = true;
    auto* shortcuts = new ShortcutView(QStringLiteral("shortcuts"), QRectF(100, 0, 100, 100));
    window.contentView()->addSubview(focused);
    window.contentView()->addSubview(shortcuts);
    window.makeFirstResponder(focused);
    // The test sends Qt::ControlModifier and expects ShortcutView to see it as CommandKeyMask. The
    // equivalent is claimed during the walk down the view tree, so the focused view never even
    // receives a keyDown.
    input.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shortcuts->log, (QStringList{"equivalent"}));
    EXPECT_TRUE(focused->log.isEmpty());
}

TEST_F(DispatchTest, RightPressesAndControlClicksOpenTheContextMenu)
{
    const auto runner = tarvik::test::installRecordingMenuRunner();
    auto* outer = new RecordingView(QStringLiteral("outer"), QRectF(0, 0, 300, 200));
    auto* inner = new RecordingView(QStringLiteral("inner"), QRectF(10, 10, 100, 100));
    auto menu = Menu::make(QStringLiteral("Context"));
    menu->addItem(QStringLiteral("Delete"), QStringLiteral("delete:"));
    outer->setMenu(menu);
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);

    // (50, 60) lies inside inner, but inner has no menu. The search walks outward to outer, which
    // owns the menu, and inner gets no events.
    input.mouseDown(QPointF(50, 60), Qt::RightButton);
    input.mouseUp(QPointF(50, 60), Qt::RightButton);
    ASSERT_EQ(runner->shown.size(), 1u);
    EXPECT_TRUE(runner->shown[0].request.contextMenu);
    EXPECT_EQ(runner->shown[0].request.view, outer); // the nearest view with a menu
    EXPECT_EQ(runner->shown[0].request.location, QPointF(50, 60));
    EXPECT_TRUE(inner->log.isEmpty());

    // Qt::MetaModifier is the Control key here, and the click opens the same menu a second time.
    input.click(QPointF(50, 60), Qt::LeftButton, Qt::MetaModifier); // Control-click
    EXPECT_EQ(runner->shown.size(), 2u);
    EXPECT_TRUE(inner->log.isEmpty());

    // Without any menu, Control-click becomes an ordinary left press that carries the Control bit,
    // and a right press reaches the view as rightDown without showing a menu.
    outer->setMenu(nullptr);
    input.click(QPointF(50, 60), Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(inner->log, (QStringList{"down", "up"})); // an ordinary press with the Control bit
    EXPECT_TRUE(inner->last.modifierFlags() & ControlKeyMask);
    input.mouseDown(QPointF(50, 60), Qt::RightButton);
    EXPECT_EQ(inner->log.last(), QStringLiteral("rightDown"));
    EXPECT_EQ(runner->shown.size(), 2u);
}

TEST_F(DispatchTest, TheWheelAndPinchesGoToTheViewUnderThePointer)
{
    auto* left = new RecordingView(QStringLiteral("left"), QRectF(0, 0, 150, 200));
    auto* right = new RecordingView(QStringLiteral("right"), QRectF(150, 0, 150, 200));
    window.contentView()->addSubview(left);
    window.contentView()->addSubview(right);
    right->accepts = true;
    window.makeFirstResponder(right);
    // The wheel goes to the view under the pointer even though right holds the focus. An angle
    // delta of 120 is one notch, which the event reports as wheelScrollLines lines.
    input.scroll(QPointF(20, 20), QPoint(0, 120));
    EXPECT_EQ(left->log, (QStringList{"wheel"}));
    EXPECT_DOUBLE_EQ(left->last.scrollingDeltaY(), QApplication::wheelScrollLines()); // a notch's lines
    EXPECT_TRUE(right->log.isEmpty());
}

TEST_F(DispatchTest, AnExceptionInAHandlerIsLoggedAndNeverReachesTheEventLoop)
{
    QStringList lines;
    // Routes log lines into the local list. The sink is cleared before the checks, so a failed
    // check cannot leave the sink pointing at this stack frame.
    setLogSink([&](const QString& line) { lines << line; });
    auto* view = new ThrowingView(QStringLiteral("throwing"), QRectF(0, 0, 100, 100));
    window.contentView()->addSubview(view);
    input.click(QPointF(10, 10));
    input.click(QPointF(20, 20));
    setLogSink({});
    // Each press raises, yet the release and the second click still arrive. The two log lines are
    // one per failed press.
    EXPECT_EQ(view->log, (QStringList{"down", "up", "down", "up"})); // the next events still arrive
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("broken")));
}

TEST_F(DispatchTest, AResponderMayRefuseToTakeOrToGiveUpTheFocus)
{
    auto* editing = new StubbornView(QStringLiteral("editing"), QRectF(0, 0, 100, 100));
    auto* other = new StubbornView(QStringLiteral("other"), QRectF(100, 0, 100, 100));
    window.contentView()->addSubview(editing);
    window.contentView()->addSubview(other);
    ASSERT_TRUE(window.makeFirstResponder(editing));
    // With editing refusing to resign, both the direct request and a click on other leave the
    // focus where it is.
    editing->willResign = false;
    EXPECT_FALSE(window.makeFirstResponder(other));
    input.click(QPointF(150, 50));
    EXPECT_EQ(window.firstResponder(), editing);
    editing->willResign = true;
    // editing resigns, but other refuses to become first responder, so the focus falls back to the
    // window.
    other->willBecome = false;
    EXPECT_FALSE(window.makeFirstResponder(other));
    EXPECT_EQ(window.firstResponder(), &window); // the window holds the focus then
    other->willBecome = true;
    input.click(QPointF(150, 50));
    EXPECT_EQ(window.firstResponder(), other);
    // Deleting the first responder hands the focus back to the window and leaves no pointer to the
    // deleted view.
    delete other;
    EXPECT_EQ(window.firstResponder(), &window); // a first responder that goes away leaves the window
}
