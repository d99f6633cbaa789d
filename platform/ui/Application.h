#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Menu;
class Window;

// The application's delegate: the object that launching, opening and termination are
// reported to (those come with the desktop integration). When it derives from ActionTarget
// it also answers actions that no window takes, such as menu commands with no document open.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
};

// The application object, one per process (over the QApplication that main() creates): its
// windows, the key and main window, the main menu, the event being dispatched and the
// delivery of actions. Starting it installs the desktop bell as the sound of beep().
class Application : public Responder {
public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    // The main menu: its key equivalents work in every window of the application.
    const std::shared_ptr<Menu>& mainMenu() const { return m_mainMenu; }
    void setMainMenu(std::shared_ptr<Menu> menu);

    // Windows, in the order they were made; the key window takes the keyboard, the main
    // window is the document window the user works in (the key window unless that is a panel).
    const std::vector<Window*>& windows() const { return m_windows; }
    Window* keyWindow() const;
    Window* mainWindow() const;

    // The event being dispatched now, or null between events.
    const Event* currentEvent() const { return m_currentEvents.empty() ? nullptr : &m_currentEvents.back(); }

    // Sends an action: to `to` when it is given, alive and answers it, otherwise to the
    // first taker among the key window's first responder and its next responders up to the
    // window, the window's delegate, its window controller and what that names next; the
    // same for the main window when it is not the key window; the application, its delegate
    // and the document controller. No taker: noResponderFor beeps and the answer is false.
    bool sendAction(const QString& action, ActionTarget* to, const ActionArgument& from);
    // The object sendAction would deliver to, or null.
    ActionTarget* targetForAction(const QString& action, ActionTarget* to = nullptr, const ActionArgument& from = {}) const;
    // Here, then at the delegate.
    bool tryToPerform(const QString& action, const ActionArgument& argument) override;

    // The document controller, once there is one: the last stop for actions.
    void setDocumentControllerTarget(ActionTarget* target) { m_documentController = target; }

    // For windows: registration, focus and the event being dispatched.
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);
    class CurrentEvent {
    public:
        CurrentEvent(const Event& event);
        ~CurrentEvent();
        CurrentEvent(const CurrentEvent&) = delete;
        CurrentEvent& operator=(const CurrentEvent&) = delete;
    };

private:
    Application();
    ActionTarget* takerInWindow(Window* window, const QString& action) const;
    ApplicationDelegate* m_delegate = nullptr;
    std::shared_ptr<Menu> m_mainMenu;
    std::vector<Window*> m_windows;
    WeakPtr<Responder> m_keyWindow;
    WeakPtr<Responder> m_mainWindow;
    WeakPtr<ActionTarget> m_documentController;
    std::vector<Event> m_currentEvents; // nested dispatch (a modal menu) stacks them
};

} // namespace platform
