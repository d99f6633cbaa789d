// The application's life cycle: launching, files and URLs handed to it, reopening, the
// application window while no document window is shown, and quitting.
#include "platform/ui/Application.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ApplicationWindow.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/EventMapping.h"
#include "platform/ui/InstanceMessage.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// The longest wait for the autosaves of a quit without questions: the session ends anyway.
constexpr int kQuitAutosaveMilliseconds = 20000;

// The socket pair is -1 until installed. The signal handler writes to [1], and the main thread
// reads [0] through a socket notifier.
int g_signalPipe[2] = {-1, -1};

void handleTerminationSignal(int)
{
    // Only write is called here, and its result is ignored: a full non-blocking socket just drops
    // the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM arrives on any thread at any moment: the handler only writes a byte (never
// blocking: one waiting byte is enough), which the main thread reads from its event loop.
void installTerminationSignalHandler()
{
    // Installs at most once, because a later call sees [0] already open. If socketpair fails,
    // SIGTERM keeps its default action.
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        // Draining the byte stops the notifier from firing again. Repeated signals are harmless
        // because terminateWithoutQuestions returns early after the first.
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        logLine(QStringLiteral("Application: terminated by a signal"));
        Application::shared().terminateWithoutQuestions();
    });
    struct sigaction action = {};
    action.sa_handler = handleTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted on the receiving thread restart instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

bool isDocumentWindow(const Window* window, const ApplicationWindow* applicationWindow)
{
    // Panels, sheets, child windows and the application window do not count as document windows.
    return window != applicationWindow && window->canBecomeMainWindow() && !window->isSheet() && !window->parentWindow();
}

QString schemeOf(const QString& url)
{
    // A colon at index 0, or no colon at all, gives an empty scheme. Example: "Mailto:x" gives
    // "mailto", which matches handlers stored in lower case.
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    return colon > 0 ? url.left(colon).toLower() : QString();
}

} // namespace

const ActionTable& Application::staticActionTable()
{
    // Inherits the Responder table and adds terminate: as the application's own action.
    static const ActionTable table = ActionTableBuilder<Application>(&Responder::staticActionTable())
                                         .action(QStringLiteral("terminate:"), &Application::terminate)
                                         .build();
    return table;
}

void Application::finishLaunching(const QStringList& arguments, const QString& workingDirectory)
{
    // A second launch does nothing until resetLaunchState clears the flag.
    if (m_launched)
        return;
    // The settings below are skipped when the core application is not a GUI one.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Quitting is ours to decide (the application window, the delegate).
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Wayland matches windows to the desktop entry by this name.
        if (QGuiApplication::desktopFileName().isEmpty())
            QGuiApplication::setDesktopFileName(QCoreApplication::applicationName().toLower());
        Event::setCurrentModifierFlags(EventMapping::modifierFlags(QGuiApplication::queryKeyboardModifiers()));
        QObject::connect(application, &QGuiApplication::commitDataRequest, application, [](QSessionManager&) {
            logLine(QStringLiteral("Application: the desktop session ends"));
            Application::shared().terminateWithoutQuestions();
        });
    }
    installTerminationSignalHandler();
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching();
    // Files still being read count as opened: no untitled document beside them.
    const int files = openArguments(arguments, workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
    DocumentController& controller = DocumentController::shared();
    // An untitled document is made only when nothing was opened, no document exists, some document
    // type is registered, and the delegate (if any) agrees.
    if (files == 0 && controller.documents().empty() && !controller.documentTypes().empty() &&
        (!m_delegate || m_delegate->applicationShouldOpenUntitledFile()))
        controller.newDocument();
    // Set before applicationDidFinishLaunching, so windows the delegate shows there already
    // schedule application window updates.
    m_launched = true;
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching({});
    // Lets the application window appear if launching left no document window shown.
    scheduleApplicationWindowUpdate();
}

// Leaves the delegate, the registered windows and the signal handler in place.
void Application::resetLaunchState()
{
    m_launched = false;
    m_terminating = false;
    m_quittingWithoutQuestions = false;
    m_hadDocumentWindow = false;
    m_urlHandlers.clear();
    m_exitHandler = nullptr;
    m_applicationWindow.reset();
}

// Only file arguments are counted; URLs are handed to their handlers without adding to the result.
int Application::openArguments(const QStringList& arguments, const QString& workingDirectory)
{
    int files = 0;
    for (const QString& argument : arguments) {
        QString reason;
        const auto item = launchItemForArgument(argument, workingDirectory, &reason);
        if (!item)
            logLine(QStringLiteral("Application: ignored argument: %1").arg(reason));
        else if (item->kind == LaunchItem::Kind::File) {
            ++files;
            openFiles({item->value});
        } else {
            handleURL(item->value);
        }
    }
    return files;
}

void Application::handleInstanceMessage(const InstanceMessage& message)
{
    if (message.kind == InstanceMessage::Kind::Reopen)
        reopen();
    else
        openArguments(message.arguments); // absolute paths and URLs only
}

void Application::openFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // A delegate answering true has handled the file, so the document controller is skipped.
        if (m_delegate && m_delegate->applicationOpenFile(path))
            continue;
        DocumentController::shared().openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, {});
    }
}

void Application::setURLHandler(const QString& scheme, URLHandler handler)
{
    // A null handler unregisters the scheme. Schemes are lower-cased as schemeOf does.
    if (handler)
        m_urlHandlers.insert(scheme.toLower(), std::move(handler));
    else
        m_urlHandlers.remove(scheme.toLower());
}

void Application::handleURL(const QString& url)
{
    const auto handler = m_urlHandlers.constFind(schemeOf(url));
    if (handler == m_urlHandlers.constEnd()) {
        logLine(QStringLiteral("Application: no handler for the URL \"%1\"; ignored").arg(url));
        return;
    }
    const URLHandler call = *handler; // the handler may register others
    call(url);
}

bool Application::hasVisibleDocumentWindows() const
{
    return std::any_of(m_windows.begin(), m_windows.end(), [this](const Window* window) {
        return isDocumentWindow(window, m_applicationWindow.get()) && window->isVisible();
    });
}

void Application::reopen()
{
    // Computed before asking the delegate, which receives it.
    const bool visible = hasVisibleDocumentWindows();
    if (m_delegate && !m_delegate->applicationShouldHandleReopen(visible))
        return;
    Window* front = mainWindow();
    // The main window is kept only if it is a shown document window; otherwise the loop picks one.
    if (!front || !front->isVisible() || !isDocumentWindow(front, m_applicationWindow.get())) {
        front = nullptr;
        // The first shown document window, else a hidden one (minimised or ordered out).
        for (Window* window : m_windows)
            if (isDocumentWindow(window, m_applicationWindow.get()) && (!front || (window->isVisible() && !front->isVisible())))
                front = window;
    }
    if (front) {
        front->makeKeyAndOrderFront();
        QWidget* widget = front->widget();
        // Clears only the minimised flag, so other states such as maximised survive.
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->activateWindow();
        return;
    }
    DocumentController& controller = DocumentController::shared();
    if (controller.documents().empty() && !controller.documentTypes().empty() &&
        (!m_delegate || m_delegate->applicationShouldOpenUntitledFile())) {
        controller.newDocument();
        return;
    }
    // With no document window and no untitled document, the shown application window comes forward
    // instead.
    if (m_applicationWindow && m_applicationWindow->isVisible()) {
        m_applicationWindow->makeKeyAndOrderFront();
        m_applicationWindow->widget()->activateWindow();
    }
}

void Application::terminate()
{
    // A terminate arriving while the review is pending is ignored.
    if (m_terminating)
        return;
    m_terminating = true;
    DocumentController::shared().reviewUnsavedDocuments([this](bool shouldTerminate) {
        if (shouldTerminate) {
            finishTermination();
            return;
        }
        // Cleared so a later quit can ask again. The update is scheduled because
        // updateApplicationWindow skips its work while terminating.
        m_terminating = false;
        if (m_delegate)
            m_delegate->applicationDidCancelTermination();
        scheduleApplicationWindowUpdate();
    });
}

void Application::terminateWithoutQuestions()
{
    if (m_quittingWithoutQuestions)
        return;
    m_quittingWithoutQuestions = true;
    // Also makes terminate() and updateApplicationWindow do nothing while the autosaves run.
    m_terminating = true;
    // Closing would autosave these; the others' unsaved changes are lost.
    std::vector<std::shared_ptr<Document>> autosaving;
    for (const std::shared_ptr<Document>& document : DocumentController::shared().documents()) {
        // Documents without a file use draft autosaving; saved documents use autosaving in place.
        const bool autosaves = document->fileURL().isEmpty() ? document->autosavesDrafts() : document->autosavesInPlace();
        if (autosaves && document->hasUnautosavedChanges())
            autosaving.push_back(document);
        else if (document->isDocumentEdited())
            logLine(QStringLiteral("Application: unsaved changes of \"%1\" are lost").arg(document->displayName()));
    }
    // The count and the flag are shared so they outlive this call for the callbacks and the timer.
    auto remaining = std::make_shared<size_t>(autosaving.size());
    auto finished = std::make_shared<bool>(false);
    // Both the timer and the last autosave call this closure. Whichever comes first ends the
    // program, and the other returns early.
    auto finish = [this, finished] {
        if (*finished)
            return;
        *finished = true;
        finishTermination();
    };
    if (autosaving.empty()) {
        finish();
        return;
    }
    // If the autosaves have not all reported within the limit, the timer ends the program anyway.
    QTimer::singleShot(kQuitAutosaveMilliseconds, qApp, finish);
    for (const std::shared_ptr<Document>& document : autosaving)
        document->autosaveWithImplicitCancellability(false, [remaining, finish](const DocumentResult&) {
            if (--*remaining == 0)
                finish();
        });
}

void Application::finishTermination()
{
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    // The exit handler replaces QCoreApplication::exit; applicationWillTerminate runs in both
    // cases.
    if (m_exitHandler)
        m_exitHandler(0);
    else
        QCoreApplication::exit(0);
}

ApplicationWindow* Application::applicationWindow() const
{
    return m_applicationWindow.get();
}

void Application::windowVisibilityChanged(Window* window)
{
    // Changes to the application window itself do not reschedule, so showing or hiding it cannot
    // loop.
    if (m_launched && window != m_applicationWindow.get())
        scheduleApplicationWindowUpdate();
}

void Application::scheduleApplicationWindowUpdate()
{
    // Many visibility changes within one turn collapse into a single update.
    if (m_windowUpdateScheduled || !m_launched)
        return;
    m_windowUpdateScheduled = true;
    // Later, so that a window closing to make way for another does not flash it.
    MainQueue::async([this] {
        m_windowUpdateScheduled = false;
        updateApplicationWindow();
    });
}

void Application::updateApplicationWindow()
{
    if (!m_launched || m_terminating)
        return;
    if (hasVisibleDocumentWindows()) {
        // Records that a document window was shown, which later lets closing the last one
        // terminate.
        m_hadDocumentWindow = true;
        if (m_applicationWindow)
            m_applicationWindow->orderOut();
        return;
    }
    // Example: launched with no document and never shown one, the flag is false, so the
    // application window appears instead of the program quitting.
    if (m_hadDocumentWindow && m_delegate && m_delegate->applicationShouldTerminateAfterLastWindowClosed()) {
        terminate();
        return;
    }
    // Created lazily on the first turn that finds no shown document window.
    if (!m_applicationWindow)
        m_applicationWindow = std::make_unique<ApplicationWindow>();
    if (!m_applicationWindow->isVisible())
        m_applicationWindow->show();
}

} // namespace platform
