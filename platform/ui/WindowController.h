#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Responder.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class Document;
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
// keys and actions that the window's views leave reach it. With a document it shows that
// document: the title follows the document's name and edited state, the window's undo manager
// is the document's, the document follows the controller in the search for an action's
// target, and closing the window asks the document and closes it.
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

    // The undo manager of the document the window shows, if any.
    virtual UndoManager* documentUndoManager() const;

    // What follows the controller in the search for an action's target: the one set, else
    // its document.
    virtual ActionTarget* nextActionTarget() const;
    void setNextActionTarget(ActionTarget* target) { m_nextActionTarget = target; }

    // The document side ------------------------------------------------------------------------
    // Not owned: the document holds its window controllers and sets itself here.
    Document* document() const;
    virtual void setDocument(Document* document);
    // Whether closing the window closes the document (after the document's close check); the
    // only window of a document closes it in any case.
    bool shouldCloseDocument() const { return m_shouldCloseDocument; }
    void setShouldCloseDocument(bool on) { m_shouldCloseDocument = on; }
    // Whether the window is placed below and right of the main window when first shown (not
    // when it has a frame autosave name).
    bool shouldCascadeWindows() const { return m_shouldCascadeWindows; }
    void setShouldCascadeWindows(bool on) { m_shouldCascadeWindows = on; }
    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const { return displayName; }
    // The window's title from the document's name, marked while the document is edited.
    void synchronizeWindowTitleWithDocumentName();
    // The window's close button: true when the controller took the close over (it closes the
    // window once the document agreed).
    virtual bool performCloseOfWindow();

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
    void cascadeWindow(Window& window);
    void windowClosed();
    WeakPtr<Document> m_document;
    NotificationObservation m_closeObservation;
    bool m_shouldCloseDocument = false;
    bool m_shouldCascadeWindows = true;
    bool m_cascaded = false;
};

} // namespace platform
