/*
 * Ties a controller to its window and builds that window on first use. window() runs loadWindow,
 * which makes a window and lets the form fill it, then calls awakeFromNib on every view and on the
 * controller, then windowDidLoad, then sets the title from the document. The window is held weakly
 * in m_window. It is also held in m_ownedWindow when the controller built it or was handed it, so
 * windowIfLoaded turns null once a window it does not own is destroyed. setWindow keeps the
 * window's back pointer and frame autosave name in step with the controller.
 */
#include "platform/ui/WindowController.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QWidget>
#include <functional>

namespace platform {

void setUpDesignerForm(Window& window, const std::function<void(QWidget*)>& setupUi)
{
    // setupUi fills the content view, and may resize it; only a non-empty size is passed on, so a
    // form that sets no size leaves the window's size alone.
    View* content = window.contentView();
    setupUi(content);
    // The form sized the content view; the window follows it.
    if (!content->size().isEmpty())
        window.setContentSize(QSizeF(content->size()));
}

WindowController::WindowController(Window* window)
{
    if (window)
        setWindow(window);
}

WindowController::~WindowController()
{
    // The back pointer is cleared only while it still names this controller, so a window that
    // another controller has since claimed keeps its controller.
    if (Window* window = windowIfLoaded(); window && window->windowController() == this)
        window->setWindowController(nullptr);
}

Window* WindowController::windowIfLoaded() const
{
    return dynamic_cast<Window*>(m_window.get());
}

Window* WindowController::window()
{
    // m_loading stops a window() call made during loadWindow or the form from building a second
    // window; such a call returns whatever window is set so far.
    if (!windowIfLoaded() && !m_loading) {
        m_loading = true;
        loadWindow();
        m_loading = false;
        if (Window* loaded = windowIfLoaded()) {
            // Depth-first and parent before subviews, starting at the content view, so every view
            // is awake before the controller's own hooks run.
            const std::function<void(View&)> awake = [&](View& view) {
                view.awakeFromNib();
                for (View* subview : view.subviews())
                    awake(*subview);
            };
            if (View* content = loaded->contentView())
                awake(*content);
            awakeFromNib();
            windowDidLoad();
            synchronizeWindowTitleWithDocumentName();
        }
    }
    return windowIfLoaded();
}

void WindowController::loadWindow()
{
    setWindow(std::make_unique<Window>());
    if (m_form)
        m_form(*windowIfLoaded());
}

void WindowController::setWindow(Window* window)
{
    Window* old = windowIfLoaded();
    if (window == old)
        return;
    if (old && old->windowController() == this)
        old->setWindowController(nullptr);
    // A different previous window is closed here and deleted when owned leaves scope. The same
    // window is released rather than deleted, because the unique_ptr overload stores it again
    // right after.
    std::unique_ptr<Window> owned = std::move(m_ownedWindow);
    if (owned && owned.get() != window)
        owned->close();
    else
        (void)owned.release(); // handed in again by its new owner
    m_window = window;
    if (!window)
        return;
    window->setWindowController(this);
    // Passing the name on can move the window to a frame stored in the defaults.
    if (!m_frameAutosaveName.isEmpty())
        window->setFrameAutosaveName(m_frameAutosaveName);
}

void WindowController::setWindow(std::unique_ptr<Window> window)
{
    setWindow(window.get());
    m_ownedWindow = std::move(window);
}

void WindowController::showWindow()
{
    if (Window* w = window()) {
        // Cascading happens before the window is ordered front, so it first appears already in its
        // place.
        cascadeWindow(*w);
        w->makeKeyAndOrderFront();
    }
}

void WindowController::close()
{
    if (Window* w = windowIfLoaded())
        w->close();
}

void WindowController::setWindowFrameAutosaveName(const QString& name)
{
    m_frameAutosaveName = name;
    if (Window* w = windowIfLoaded())
        w->setFrameAutosaveName(name);
}

} // namespace platform
