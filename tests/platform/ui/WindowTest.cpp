/*
 * Checks window behaviour against one fake 1440 × 900 screen: y-up screen coordinates and their Qt
 * mirror, frames with shadow margins, and child windows. It also covers key and main
 * notifications, frame autosave, animations on a manual clock, escape and close routed through a
 * delegate, undo validation, the content layout rect, window controllers, and windows that ignore
 * the mouse. ScreenTest installs the screen in SetUp and removes it in TearDown, and
 * NotificationCounter tallies posts by name for one object. CancellingDelegate answers
 * "cancelOperation:" and can refuse closing, while NeverKeyWindow refuses to become key or main.
 */
#include "platform/archive/UserDefaults.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/WindowController.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QMap>

using namespace platform;

namespace {

// One fake screen of 1440 × 900 points with a 25-point bar at its top.
class ScreenTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The screen's frame, its visible frame in Qt y-down terms with the 25-point bar at the
        // top, and a backing scale of 2.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), 2.0}});
    }
    void TearDown() override
    {
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
};

// Counts the notifications of the window names it is told.
class NotificationCounter {
public:
    NotificationCounter(const void* object, const QStringList& names)
    {
        for (const QString& name : names)
            m_tokens.push_back(NotificationCenter::defaultCenter().observe(name, object, [this](const Notification& n) { ++counts[n.name]; }));
    }
    QMap<QString, int> counts;

private:
    std::vector<NotificationObservation> m_tokens;
};

class CancellingDelegate : public WindowDelegate, public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void cancelOperation() { ++cancels; }
    bool windowShouldClose(Window&) override { return allowClose; }
    void windowWillClose(Window&) override { ++willClose; }
    int cancels = 0;
    int willClose = 0;
    bool allowClose = true;
};

const ActionTable& CancellingDelegate::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<CancellingDelegate>(nullptr)
                                         .action(QStringLiteral("cancelOperation:"), &CancellingDelegate::cancelOperation)
                                         .build();
    return table;
}

class NeverKeyWindow : public Window {
public:
    using Window::Window;
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
};

} // namespace

TEST_F(ScreenTest, FramesRunUpFromThePrimaryScreensBottomAndTheVisibleFrameLeavesOutTheBar)
{
    const std::vector<Screen> screens = Screen::screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(rectEqual(screens[0].frame(), QRectF(0, 0, 1440, 900)));
    EXPECT_TRUE(rectEqual(screens[0].visibleFrame(), QRectF(0, 0, 1440, 875)));
    EXPECT_EQ(screens[0].backingScaleFactor(), 2.0);
    // Qt y 100 with height 200 maps to y-up 900 - 100 - 200 = 600, and the reverse call undoes it.
    EXPECT_TRUE(rectEqual(Screen::screenFromQtGlobal(QRectF(100, 100, 300, 200)), QRectF(100, 600, 300, 200)));
    EXPECT_TRUE(rectEqual(Screen::qtGlobalFromScreen(QRectF(100, 600, 300, 200)), QRectF(100, 100, 300, 200)));
    // A rect outside every screen yields an empty optional, not a nearest screen.
    EXPECT_FALSE(Screen::screenContaining(QRectF(3000, 3000, 10, 10)).has_value());
}

TEST_F(ScreenTest, AWindowReportsTheFrameItWasGivenAndTheWidgetSitsWhereQtExpectsIt)
{
    Window window(QRectF(100, 600, 300, 200));
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(100, 600, 300, 200)));
    // The reverse mapping gives Qt top 900 - 600 - 200 = 100.
    EXPECT_EQ(window.widget()->geometry(), QRect(100, 100, 300, 200));

    // Borderless and translucent with a shadow: the widget grows by the shadow's margin,
    // the frame stays, and window coordinates still start at the content's corner.
    window.setStyleMask(WindowStyleBorderless);
    window.setOpaque(false);
    window.setBackgroundColor(Color::clear());
    ASSERT_GT(window.shadowMargin(), 0.0);
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(100, 600, 300, 200)));
    EXPECT_GT(window.widget()->width(), 300);
    auto* view = new tarvik::test::RecordingView(QStringLiteral("corner"), QRectF(0, 0, 20, 20));
    window.contentView()->addSubview(view);
    window.orderFront();
    EventSimulator(window).click(QPointF(5, 5));
    EXPECT_EQ(view->log, (QStringList{"down", "up"}));
    // The click at (5, 5) is reported at (5, 5) in the window, unaffected by the widget's shadow
    // margin.
    EXPECT_TRUE(pointEqual(view->last.locationInWindow(), QPointF(5, 5)));

    window.setFrameOrigin(QPointF(10, 20));
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(10, 20, 300, 200)));
}

TEST_F(ScreenTest, AChildWindowMovesWithItsParentAndClosesWithIt)
{
    Window parent(QRectF(100, 100, 400, 300));
    Window child(QRectF(150, 150, 100, 50));
    parent.orderFront();
    parent.addChildWindow(&child);
    EXPECT_EQ(child.parentWindow(), &parent);
    EXPECT_TRUE(child.isVisible());

    parent.setFrameOrigin(QPointF(130, 90));
    // The parent moved by (+30, -10), so the child goes from (150, 150) to (180, 140) and keeps
    // its offset.
    EXPECT_TRUE(rectEqual(child.frame(), QRectF(180, 140, 100, 50)));

    NotificationCounter closing(&child, {WindowWillCloseNotification});
    parent.close();
    // Closing the parent closes the child once and hides both.
    EXPECT_EQ(closing.counts.value(WindowWillCloseNotification), 1);
    EXPECT_FALSE(child.isVisible());
    EXPECT_FALSE(parent.isVisible());
}

TEST_F(ScreenTest, KeyAndMainNotificationsArriveOncePerChangeAndAWindowThatCannotBeKeyNeverTakesTheKeyboard)
{
    Window first(QRectF(0, 0, 200, 100));
    Window second(QRectF(300, 0, 200, 100));
    NotificationCounter firstCounts(&first, {WindowDidBecomeKeyNotification, WindowDidResignKeyNotification,
                                             WindowDidBecomeMainNotification, WindowDidResignMainNotification});
    first.makeKeyAndOrderFront();
    // Repeating the call on an already key window must not post a second notification.
    first.makeKeyAndOrderFront();
    // Lets pending activation events run before the other window takes over.
    QCoreApplication::processEvents();
    second.makeKeyAndOrderFront();
    QCoreApplication::processEvents();
    EXPECT_EQ(firstCounts.counts.value(WindowDidBecomeKeyNotification), 1);
    EXPECT_EQ(firstCounts.counts.value(WindowDidBecomeMainNotification), 1);
    EXPECT_EQ(firstCounts.counts.value(WindowDidResignKeyNotification), 1);
    EXPECT_EQ(firstCounts.counts.value(WindowDidResignMainNotification), 1);

    NeverKeyWindow overlay(QRectF(0, 200, 200, 100));
    overlay.makeKeyAndOrderFront();
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.isKeyWindow());
    EXPECT_TRUE(second.isMainWindow());
    EXPECT_FALSE(overlay.isKeyWindow());
    EXPECT_NE(QApplication::activeWindow(), overlay.widget());
    // The widget carries Qt's no-focus flag, so Qt never activates it.
    EXPECT_TRUE(overlay.widget()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(ScreenTest, AFrameAutosaveNameRestoresTheFrameAndBringsAnOffScreenFrameBackOntoTheMainScreen)
{
    const QString name = QStringLiteral("autosave-test");
    // Removes any stored frame so the first window keeps the frame it was made with.
    UserDefaults::standard().removeObjectForKey(Window::frameDefaultsKey(name));
    {
        Window window(QRectF(100, 100, 300, 200));
        ASSERT_TRUE(window.setFrameAutosaveName(name));
        Window rival;
        EXPECT_FALSE(rival.setFrameAutosaveName(name)); // one window per name
        // This frame is saved under the name; leaving the block destroys the window and frees the
        // name for the next one.
        window.setFrame(QRectF(220, 140, 320, 240));
    }
    {
        Window reopened(QRectF(0, 0, 100, 100));
        reopened.setFrameAutosaveName(name);
        EXPECT_TRUE(rectEqual(reopened.frame(), QRectF(220, 140, 320, 240)));
    }
    // Stored on a second screen that is gone now.
    UserDefaults::standard().setObject(QStringLiteral("2000 100 300 200 1440 0 1920 1080"), Window::frameDefaultsKey(name));
    {
        Window moved(QRectF(0, 0, 100, 100));
        moved.setFrameAutosaveName(name);
        // The stored frame lies off the only screen, so it is moved onto it: x 0, with its top at
        // the visible frame's top, 875 - 200 = 675.
        EXPECT_TRUE(rectEqual(moved.frame(), QRectF(0, 675, 300, 200)));
    }
    // Damaged: the window keeps the frame it was made with.
    for (const QString& damaged : {QStringLiteral("a b c d"), QStringLiteral("1 2 3"), QStringLiteral("1 2 -3 4")}) {
        UserDefaults::standard().setObject(damaged, Window::frameDefaultsKey(name));
        Window kept(QRectF(10, 10, 100, 100));
        kept.setFrameAutosaveName(name);
        // Non-numbers, too few fields and a negative size each leave the window's own frame in
        // place.
        EXPECT_TRUE(rectEqual(kept.frame(), QRectF(10, 10, 100, 100))) << damaged.toStdString();
    }
}

TEST_F(ScreenTest, AWindowAnimationFollowsItsCurveOnTheClockAndCompletesOnce)
{
    // Time moves only when advance is called, so animation progress is exact.
    ScopedManualClock clock{Date(1000.0)};
    Window window(QRectF(0, 0, 100, 100));
    window.setAlphaValue(0.0);
    int completions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.3);
            context.setTimingFunction(TimingFunction::easeInEaseOut());
            window.animator().setFrame(QRectF(200, 0, 100, 100));
            window.animator().setAlphaValue(1.0);
        },
        [&] { ++completions; });
    clock.advance(0.15);
    TimedAnimation::runFrame();
    // At 0.15 of 0.3 seconds, the symmetric ease-in-ease-out curve is at its midpoint: x 100 and
    // alpha 0.5.
    EXPECT_NEAR(window.frame().x(), 100.0, 1.0);
    EXPECT_NEAR(window.alphaValue(), 0.5, 1e-3);
    EXPECT_EQ(completions, 0);
    // Advancing to 0.35 passes the end, and draining the queue applies the final values and runs
    // the completion.
    clock.advance(0.2);
    MainQueue::drain();
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(200, 0, 100, 100)));
    EXPECT_EQ(window.alphaValue(), 1.0);
    EXPECT_EQ(completions, 1);
    // Time passing after the end does not run the completion again.
    clock.advance(1.0);
    MainQueue::drain();
    EXPECT_EQ(completions, 1);
}

TEST_F(ScreenTest, EscapeGoesToADelegateThatAnswersCancelAndCloseAsksTheDelegate)
{
    Window window(QRectF(0, 0, 200, 100));
    window.makeKeyAndOrderFront();
    CancellingDelegate delegate;
    window.setDelegate(&delegate);
    EventSimulator input(window);
    const int beeps = beepCount();
    // The escape key reaches the delegate through the responder chain, where the action table maps
    // "cancelOperation:" to its counter.
    input.key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    EXPECT_EQ(delegate.cancels, 1);
    // A handled escape produces no beep.
    EXPECT_EQ(beepCount(), beeps);

    window.setDelegate(nullptr); // without a taker the key travels on and beeps
    input.key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    // With no delegate the count stays at 1.
    EXPECT_EQ(delegate.cancels, 1);

    window.setDelegate(&delegate);
    delegate.allowClose = false;
    // Refusing in windowShouldClose keeps the window visible and skips windowWillClose.
    window.performClose();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(delegate.willClose, 0);
    delegate.allowClose = true;
    window.performClose();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(delegate.willClose, 1);
}

TEST_F(ScreenTest, UndoAndRedoAreValidatedAndTitledFromTheWindowsUndoManager)
{
    Window window(QRectF(0, 0, 200, 100));
    UndoManager* manager = window.undoManager();
    ASSERT_NE(manager, nullptr);
    MenuItem undo(QStringLiteral("Undo"), QStringLiteral("undo:"), QString());
    // With nothing to undo, the item is disabled and keeps its plain title.
    EXPECT_FALSE(window.validateMenuItem(undo));
    EXPECT_EQ(undo.title(), QStringLiteral("Undo"));
    int value = 0;
    manager->registerUndo(&value, [&value] { value = 0; });
    manager->setActionName(QStringLiteral("Typing"));
    EXPECT_TRUE(window.validateMenuItem(undo));
    // Once an action is registered, the title gets the action name appended after "Undo".
    EXPECT_EQ(undo.title(), QStringLiteral("Undo Typing"));
    value = 5;
    // "undo:" sent to the window runs the registered handler, which resets value to 0.
    window.tryToPerform(QStringLiteral("undo:"), nullptr);
    EXPECT_EQ(value, 0);
}

TEST_F(ScreenTest, TheContentLayoutRectLeavesOutTheDeclaredTitleBarOverlapAndReportsChanges)
{
    Window window(QRectF(0, 0, 300, 200));
    EXPECT_TRUE(rectEqual(window.contentLayoutRect(), QRectF(0, 0, 300, 200)));
    NotificationCounter changes(&window, {WindowContentLayoutRectDidChangeNotification});
    window.setTitlebarOverlap(28);
    // A 28-point overlap takes 200 - 28 = 172 off the height, and the change is posted once.
    EXPECT_TRUE(rectEqual(window.contentLayoutRect(), QRectF(0, 0, 300, 172)));
    EXPECT_EQ(changes.counts.value(WindowContentLayoutRectDidChangeNotification), 1);
}

namespace {

class AwakeView : public View {
public:
    // Holds a reference to the journal, so the journal must outlive the view.
    AwakeView(QStringList& journal) : View(QRectF(0, 0, 10, 10)), m_journal(journal) {}
    void awakeFromNib() override { m_journal << QStringLiteral("view awake"); }

private:
    QStringList& m_journal;
};

class FormController : public WindowController {
public:
    FormController()
    {
        // The form runs when the window is first built and puts the view and the content size in
        // place.
        setForm([this](Window& window) {
            outlet = new AwakeView(journal);
            window.contentView()->addSubview(outlet);
            window.setContentSize(QSizeF(260, 120));
            journal << QStringLiteral("form");
        });
    }
    QStringList journal;
    AwakeView* outlet = nullptr;

protected:
    void awakeFromNib() override { journal << QStringLiteral("controller awake"); }
    void windowDidLoad() override { journal << QStringLiteral("did load"); }
    void windowWillClose() override { journal << QStringLiteral("will close"); }
};

} // namespace

TEST_F(ScreenTest, AWindowControllerBuildsItsWindowOnFirstUseFromItsForm)
{
    FormController controller;
    EXPECT_FALSE(controller.isWindowLoaded());
    Window* window = controller.window();
    ASSERT_NE(window, nullptr);
    // A second call returns the same window, and the journal shows the form ran only once.
    EXPECT_EQ(controller.window(), window);
    // Order: the form, then the views' awakeFromNib, then the controller's, then windowDidLoad.
    EXPECT_EQ(controller.journal, (QStringList{"form", "view awake", "controller awake", "did load"}));
    // The controller follows the window in the responder chain.
    EXPECT_EQ(window->nextResponder(), &controller);
    EXPECT_EQ(window->contentRect().size(), QSizeF(260, 120));
    controller.showWindow();
    EXPECT_TRUE(window->isVisible());
    controller.close();
    EXPECT_EQ(controller.journal.last(), QStringLiteral("will close"));
}

TEST_F(ScreenTest, AWindowThatIgnoresMouseEventsLetsClicksPass)
{
    Window window(QRectF(0, 0, 200, 100));
    auto* view = new tarvik::test::RecordingView(QStringLiteral("v"), QRectF(0, 0, 200, 100));
    window.contentView()->addSubview(view);
    window.setIgnoresMouseEvents(true);
    window.orderFront();
    EventSimulator(window).click(QPointF(10, 10));
    // The view logs nothing, and the widget carries Qt's transparent-for-input flag.
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_TRUE(window.widget()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}
