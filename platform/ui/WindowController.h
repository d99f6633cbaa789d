#pragma once

#include "platform/ui/Responder.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class UndoManager;
class View;
class Window;

// Builds a controller's window: code, or a Qt Designer form compiled by uic whose setupUi
// fills the content view and sets the outlets (the form's members):
//     Ui::SheetForm m_form;  …  setForm(designerWindowForm(m_form));
using WindowForm = std::function<void(Window& window)>;
void setUpDesignerForm(Window& window, const std::function<void(QWidget*)>& setupUi);
template <class Ui>
WindowForm designerWindowForm(Ui& ui)
{
    return [&ui](Window& window) { setUpDesignerForm(window, [&ui](QWidget* content) { ui.setupUi(content); }); };
}

// The controller of a window: owns it, builds it on first use, and is its next responder, so
// keys and actions that the window's views leave reach it. The document side (the document,
// closing it, cascading, titles) is added by the documents' window controller.
class WindowController : public Responder {
public:
    // Controls `window` (owned by the caller), or builds its own on first use.
    explicit WindowController(Window* window = nullptr);
    ~WindowController() override;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // Builds the window on first use: loadWindow, awakeFromNib of its views and of this
    // controller, then windowDidLoad.
    Window* window();
    Window* windowIfLoaded() const;
    bool isWindowLoaded() const { return windowIfLoaded() != nullptr; }
    // Controls a window that its caller keeps, or one that the controller owns from now on.
    // A previous window of the controller's own is closed and deleted.
    void setWindow(Window* window);
    void setWindow(std::unique_ptr<Window> window);
    void setForm(WindowForm form) { m_form = std::move(form); }

    // Shows the window in front and makes it key.
    virtual void showWindow();
    // Closes the window (without asking).
    virtual void close();
    // Told by the window just before it closes.
    virtual void windowWillClose() {}

    // Passed to the window, now or when it is built.
    const QString& windowFrameAutosaveName() const { return m_frameAutosaveName; }
    void setWindowFrameAutosaveName(const QString& name);

    // The undo manager of the document the window shows; none here.
    virtual UndoManager* documentUndoManager() const { return nullptr; }

    // What follows the controller in the search for an action's target (its document).
    virtual ActionTarget* nextActionTarget() const { return m_nextActionTarget.get(); }
    void setNextActionTarget(ActionTarget* target) { m_nextActionTarget = target; }

protected:
    // Makes the window: a titled window of the form's size, filled by the form.
    virtual void loadWindow();
    // After the form's objects got awakeFromNib.
    virtual void awakeFromNib() {}
    virtual void windowDidLoad() {}

private:
    WeakPtr<Responder> m_window;
    std::unique_ptr<Window> m_ownedWindow;
    WindowForm m_form;
    QString m_frameAutosaveName;
    WeakPtr<ActionTarget> m_nextActionTarget;
    bool m_loading = false;
};

} // namespace platform
