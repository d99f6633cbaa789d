/*
 * Implements a borderless overlay window that slides in and out over a parent window and reports
 * the end of each slide to a delegate, if that delegate derives from QZViewOverlayWindowDelegate.
 * Becoming key keeps the parent as the main window. The toggleFullScreen: action is routed through
 * the action table to the parent. Menu validation for that action defers to the parent. Escape
 * while the parent is full screen triggers the same action.
 */
#include "framework/controls/QZViewOverlayWindow.h"
#include "framework/controls/QZBorderlessWindow.h"

#include "platform/ui/AnimationContext.h"
#include "platform/ui/MenuItem.h"

using namespace platform;

namespace {

// Used by the action table, by menu validation and by the Escape handling, so all three agree on
// one name.
const QString kToggleFullScreen = QStringLiteral("toggleFullScreen:");
constexpr double kSlideDuration = 0.5;

} // namespace

const ActionTable& QZViewOverlayWindow::staticActionTable()
{
    // Built once. It inherits Window's table and adds only the full-screen action.
    static const ActionTable table = ActionTableBuilder<QZViewOverlayWindow>(&Window::staticActionTable())
                                         .action(kToggleFullScreen, &QZViewOverlayWindow::toggleFullScreenOfParent)
                                         .build();
    return table;
}

QZViewOverlayWindow::QZViewOverlayWindow(const QRectF& contentRect) : Window(contentRect)
{
    makeBorderlessClearWindow(*this, contentRect, false);
}

QZViewOverlayWindowDelegate* QZViewOverlayWindow::overlayDelegate() const
{
    // Returns null when the window delegate doesn't derive from QZViewOverlayWindowDelegate, and
    // the slide notifications are then skipped.
    return dynamic_cast<QZViewOverlayWindowDelegate*>(delegate());
}

void QZViewOverlayWindow::becomeKeyWindow()
{
    Window::becomeKeyWindow();
    // While this window takes key status, the parent is made main again if it isn't already and is
    // able to be.
    if (Window* parent = parentWindow(); parent && !parent->isMainWindow() && parent->canBecomeMainWindow())
        parent->makeMainWindow();
}

void QZViewOverlayWindow::showWindowAtTargetFrame(const QRectF& frame)
{
    setFrame(frame, false);
    makeKeyAndOrderFront();
    // The key view loop is rebuilt after the window is ordered front, and then the first key view
    // is selected.
    recalculateKeyViewLoop();
    selectNextKeyView();
}

void QZViewOverlayWindow::slideInFromFrame(const QRectF& from, const QRectF& target)
{
    setFrame(from, false);
    makeKeyAndOrderFront();
    // The completion block holds only a weak reference, so it does nothing if the window is gone
    // by the time the slide ends.
    const WeakPtr<Responder> alive(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kSlideDuration);
            context.setTimingFunction(TimingFunction::easeInEaseOut());
            animator().setFrame(target);
        },
        [alive] {
            // A static_cast is valid here because the weak pointer was made from this window.
            auto* window = static_cast<QZViewOverlayWindow*>(alive.get());
            if (!window)
                return;
            window->recalculateKeyViewLoop();
            window->selectNextKeyView();
            if (QZViewOverlayWindowDelegate* delegate = window->overlayDelegate())
                delegate->viewOverlayWindowDidFinishOrderInAnimation(*window);
        });
}

void QZViewOverlayWindow::slideOutToFrame(const QRectF& frame)
{
    const WeakPtr<Responder> alive(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kSlideDuration);
            context.setTimingFunction(TimingFunction::easeIn());
            animator().setFrame(frame);
        },
        [alive] {
            auto* window = static_cast<QZViewOverlayWindow*>(alive.get());
            // Unlike a slide-in, a slide-out leaves the key view loop untouched and only notifies
            // the delegate.
            if (QZViewOverlayWindowDelegate* delegate = window ? window->overlayDelegate() : nullptr)
                delegate->viewOverlayWindowDidFinishOrderOutAnimation(*window);
        });
}

void QZViewOverlayWindow::toggleFullScreenOfParent()
{
    if (Window* parent = parentWindow())
        parent->toggleFullScreen();
}

bool QZViewOverlayWindow::validateMenuItem(MenuItem& item)
{
    if (item.action() == kToggleFullScreen) {
        Window* parent = parentWindow();
        // Without a parent the item is disabled. Otherwise the parent decides.
        return parent && parent->validateMenuItem(item);
    }
    return Window::validateMenuItem(item);
}

bool QZViewOverlayWindow::performKeyEquivalent(const Event& event)
{
    const Window* parent = parentWindow();
    // A plain Escape key-down, while the parent's style mask contains WindowStyleFullScreen, is
    // the only key taken here.
    if (event.type() == EventType::KeyDown && event.charactersIgnoringModifiers() == QString(QChar(KeyCharacter::Escape))
        && parent && (parent->styleMask() & WindowStyleFullScreen)) {
        // Sent through the responder chain, where the action table maps it to
        // toggleFullScreenOfParent. Returning true consumes the key.
        tryToPerform(kToggleFullScreen, ActionArgument(this));
        return true;
    }
    return Window::performKeyEquivalent(event);
}
