#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Menu;
class Window;

class ApplicationWindow;
struct InstanceMessage;

// The application's delegate: the object that launching, opening, reopening and termination
// are reported to, always on the main thread. When it derives from ActionTarget it also
// answers actions that no window takes, such as menu commands with no document open.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual void applicationWillFinishLaunching() {}
    // The launch information is empty: the desktop hands nothing more to a starting program
    // (a click on a notification cannot start one).
    virtual void applicationDidFinishLaunching(const QVariantMap& /*launchInfo*/) {}
    // Asked when launching ends with no document and on a reopen with no document window;
    // YES lets the document controller open an untitled document.
    virtual bool applicationShouldOpenUntitledFile() { return true; }
    // NO keeps the program running, reachable through the application window.
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // A second start without arguments (this desktop's dock click). YES lets the platform
    // bring the front document window forward, show a hidden one, or open an untitled one.
    virtual bool applicationShouldHandleReopen(bool /*hasVisibleWindows*/) { return true; }
    // A file the program was given; false lets the document controller open it.
    virtual bool applicationOpenFile(const QString& /*path*/) { return false; }
    virtual void applicationWillTerminate() {}
    // terminate: is asynchronous (documents are asked in turn): a cancelled quit ends here.
    virtual void applicationDidCancelTermination() {}
};

// The application object, one per process (over the QApplication that main() creates): its
// windows, the key and main window, the main menu, the event being dispatched and the
// delivery of actions. Starting it installs the desktop bell as the sound of beep().
class Application : public Responder {
    PLATFORM_ACTION_TABLE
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

    // Life cycle ---------------------------------------------------------------------------------
    // Runs the launch: will finish launching (the modifier keys held at launch are the
    // current flags by then, where the display server reports them), the files and URLs
    // among `arguments` (the command line without the program), an untitled document when
    // nothing opened and the delegate agrees, did finish launching. From then on the
    // application window stands in for the menu bar whenever no document window is shown.
    void finishLaunching(const QStringList& arguments, const QString& workingDirectory = {});
    bool isLaunched() const { return m_launched; }
    // Back to before launching, without windows of its own (tests).
    void resetLaunchState();

    // Files go to the delegate, else to the shared document controller (which reports a file
    // of no document type). URLs go to the handler of their scheme; others are logged and dropped.
    void openFiles(const QStringList& paths);
    using URLHandler = std::function<void(const QString& url)>;
    void setURLHandler(const QString& scheme, URLHandler handler);
    void handleURL(const QString& url);
    // Arguments as the command line or a second start hands them: absolute paths, file URLs
    // and URLs in their order; anything else is logged and dropped. Answers the number of files.
    int openArguments(const QStringList& arguments, const QString& workingDirectory = {});
    // A message of a second start, on the main thread.
    void handleInstanceMessage(const InstanceMessage& message);
    // The dock click: see ApplicationDelegate::applicationShouldHandleReopen.
    void reopen();
    // Shown document windows (not panels, sheets or the application window).
    bool hasVisibleDocumentWindows() const;

    // "terminate:": the document controller reviews unsaved documents (cancellable); then
    // applicationWillTerminate and the exit handler. Asynchronous.
    void terminate();
    bool isTerminating() const { return m_terminating; }
    // SIGTERM and the end of the desktop session: no questions; documents that autosave write
    // what closing would, then the program ends. Edited documents that do not autosave lose
    // their changes.
    void terminateWithoutQuestions();
    // Ends the process's event loop (QCoreApplication::exit); tests put a recorder here.
    void setExitHandler(std::function<void(int)> handler) { m_exitHandler = std::move(handler); }
    // The small window that carries the main menu while no document window is shown.
    ApplicationWindow* applicationWindow() const;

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

    // For windows: a window was shown or hidden.
    void windowVisibilityChanged(Window* window);

private:
    Application();
    void finishTermination();
    void updateApplicationWindow();
    void scheduleApplicationWindowUpdate();
    ActionTarget* takerInWindow(Window* window, const QString& action) const;
    ApplicationDelegate* m_delegate = nullptr;
    std::shared_ptr<Menu> m_mainMenu;
    std::vector<Window*> m_windows;
    WeakPtr<Responder> m_keyWindow;
    WeakPtr<Responder> m_mainWindow;
    WeakPtr<ActionTarget> m_documentController;
    std::vector<Event> m_currentEvents; // nested dispatch (a modal menu) stacks them
    bool m_launched = false;
    bool m_terminating = false;
    bool m_quittingWithoutQuestions = false;
    bool m_hadDocumentWindow = false;
    bool m_windowUpdateScheduled = false;
    QHash<QString, URLHandler> m_urlHandlers;
    std::function<void(int)> m_exitHandler;
    std::unique_ptr<ApplicationWindow> m_applicationWindow;
};

} // namespace platform
