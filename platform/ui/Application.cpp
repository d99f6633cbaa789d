/*
 * Implements the application singleton's window bookkeeping and its delivery of actions. Windows
 * register and unregister themselves, and setKeyWindow and setMainWindow notify the outgoing
 * window before the incoming one. targetForAction looks for a taker in order: an explicit target,
 * the view of a running context menu, the key window's chain, the main window's chain, then the
 * application, its delegate and the document controller. sendAction beeps through noResponderFor
 * when no taker answers. ContextMenuScope and CurrentEvent are scoped helpers that stack the
 * context-menu view and the event being dispatched.
 */
#include "platform/ui/Application.h"

#include "platform/core/Beep.h"
#include "platform/ui/ApplicationWindow.h"
#include "platform/ui/ContextMenuScope.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <algorithm>

namespace platform {
namespace {

// Far more than any real chain: a chain patched into a loop ends here instead of hanging.
constexpr int kLongestChain = 4096;

bool answers(const ActionTarget* target, const QString& action)
{
    // A null target never answers, so callers need not check first.
    return target && target->respondsToAction(action);
}

// The view of the running context menu; gone with the view.
QPointer<View>& contextMenuView()
{
    static QPointer<View> view;
    return view;
}

// From `start` up to the window, then its delegate, its controller and what that names next.
ActionTarget* takerFrom(Window* window, Responder* start, const QString& action)
{
    int steps = 0;
    bool reachedWindow = false;
    // Example: with a chain of view, superview and window, the window itself is asked and then the
    // walk stops. Responders after the window are never consulted.
    for (Responder* responder = start; responder && steps < kLongestChain; responder = responder->nextResponder(), ++steps) {
        if (answers(responder, action))
            return responder;
        if (responder == window) {
            reachedWindow = true;
            break;
        }
    }
    // The window is asked here only when the walk did not reach it: the chain ended in null, the
    // step cap was hit, or the start lay outside the window.
    if (!reachedWindow && answers(window, action))
        return window;
    // The delegate is asked only when it also derives from ActionTarget.
    if (auto* delegate = dynamic_cast<ActionTarget*>(window->delegate()); answers(delegate, action))
        return delegate;
    WindowController* controller = window->windowController();
    if (answers(controller, action))
        return controller;
    if (controller && answers(controller->nextActionTarget(), action))
        return controller->nextActionTarget();
    return nullptr;
}

} // namespace

Application& Application::shared()
{
    static Application* application = new Application; // windows may outlive static destruction
    return *application;
}

Application::Application()
{
    setBeepHandler([] { QApplication::beep(); });
}

void Application::setMainMenu(std::shared_ptr<Menu> menu)
{
    m_mainMenu = std::move(menu);
    // Every registered window rebuilds its menu bar from the new menu.
    for (Window* window : windows())
        window->updateMenuBar();
}

Window* Application::keyWindow() const
{
    // Null when the stored responder is not a Window.
    return dynamic_cast<Window*>(m_keyWindow.get());
}

Window* Application::mainWindow() const
{
    return dynamic_cast<Window*>(m_mainWindow.get());
}

void Application::addWindow(Window* window)
{
    // Null and already-registered windows are ignored, so the list keeps creation order without
    // duplicates.
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.push_back(window);
}

void Application::removeWindow(Window* window)
{
    // Visibility is reported before key and main are cleared, so the application window update
    // gets scheduled.
    std::erase(m_windows, window);
    windowVisibilityChanged(window);
    if (keyWindow() == window)
        m_keyWindow = nullptr;
    if (mainWindow() == window)
        m_mainWindow = nullptr;
}

void Application::setKeyWindow(Window* window)
{
    Window* previous = keyWindow();
    if (previous == window)
        return;
    // Stored before the old window resigns, so keyWindow() already answers the new window during
    // resignKeyWindow.
    m_keyWindow = window;
    if (previous)
        previous->resignKeyWindow();
    if (window) {
        window->becomeKeyWindow();
        // A window that cannot become main, such as a panel, takes the keyboard and leaves the
        // main window as it was.
        if (window->canBecomeMainWindow())
            setMainWindow(window);
    }
}

void Application::setMainWindow(Window* window)
{
    Window* previous = mainWindow();
    if (previous == window)
        return;
    m_mainWindow = window;
    if (previous)
        previous->resignMainWindow();
    if (window)
        window->becomeMainWindow();
}

ActionTarget* Application::takerInWindow(Window* window, const QString& action) const
{
    return takerFrom(window, window->firstResponder(), action);
}

// The previous view is saved and restored by the destructor, so scopes nest.
ContextMenuScope::ContextMenuScope(View* view) : m_previous(contextMenuView())
{
    contextMenuView() = view;
}

ContextMenuScope::~ContextMenuScope()
{
    contextMenuView() = m_previous;
}

View* ContextMenuScope::currentView()
{
    return contextMenuView();
}

ActionTarget* Application::targetForAction(const QString& action, ActionTarget* to, const ActionArgument&) const
{
    if (action.isEmpty())
        return nullptr;
    // An explicit target gets no fallback: if it does not answer, the result is null.
    if (to)
        return answers(to, action) ? to : nullptr;
    // The right-clicked view's window comes before the key window, so menu items act where the
    // menu opened.
    if (View* clicked = contextMenuView())
        if (Window* window = clicked->window())
            if (ActionTarget* taker = takerFrom(window, clicked, action))
                return taker;
    Window* key = keyWindow();
    if (key)
        if (ActionTarget* taker = takerInWindow(key, action))
            return taker;
    Window* main = mainWindow();
    // The main window is skipped when it is the key window, so it is not asked twice.
    if (main && main != key)
        if (ActionTarget* taker = takerInWindow(main, action))
            return taker;
    if (answers(this, action))
        return const_cast<Application*>(this);
    if (auto* delegate = dynamic_cast<ActionTarget*>(m_delegate); answers(delegate, action))
        return delegate;
    if (answers(m_documentController.get(), action))
        return m_documentController.get();
    return nullptr;
}

bool Application::sendAction(const QString& action, ActionTarget* to, const ActionArgument& from)
{
    ActionTarget* target = targetForAction(action, to, from);
    if (!target) {
        noResponderFor(action);
        return false;
    }
    return target->performAction(action, from);
}

bool Application::tryToPerform(const QString& action, const ActionArgument& argument)
{
    if (Responder::tryToPerform(action, argument))
        return true;
    auto* delegate = dynamic_cast<ActionTarget*>(m_delegate);
    // The delegate runs the action only when it derives from ActionTarget and answers it.
    return answers(delegate, action) && delegate->performAction(action, argument);
}

Application::CurrentEvent::CurrentEvent(const Event& event)
{
    Application& application = shared();
    application.m_currentEvents.push_back(event);
    // Entered and exited events leave the current modifier flags unchanged.
    if (event.type() != EventType::MouseEntered && event.type() != EventType::MouseExited)
        Event::setCurrentModifierFlags(event.modifierFlags());
}

Application::CurrentEvent::~CurrentEvent()
{
    // Pops the newest entry, so CurrentEvent objects must be destroyed in reverse order of
    // creation.
    shared().m_currentEvents.pop_back();
}

} // namespace platform
