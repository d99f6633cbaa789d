/*
 * Links a window controller to its document. setDocument listens for windows that are about to
 * close and syncs the title. The document's undo manager and the document itself serve the window
 * through documentUndoManager and nextActionTarget. Closing the window either detaches the
 * controller from the document or closes the document. cascadeWindow offsets a document window,
 * the first time it is shown, from the visible main window.
 */
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

// The document side of a window controller.
namespace platform {

namespace {

// How far a cascaded window sits from the one before it.
constexpr double CascadeOffset = 22.0;

} // namespace

Document* WindowController::document() const
{
    return m_document.get();
}

void WindowController::setDocument(Document* document)
{
    m_document = document;
    if (!document) {
        m_closeObservation.reset();
        return;
    }
    // A closed window's controller leaves its document (or closes it, when asked to).
    m_closeObservation = NotificationCenter::defaultCenter().observe(WindowWillCloseNotification, nullptr, [this](const Notification& note) {
        if (note.object && note.object == windowIfLoaded())
            windowClosed();
    });
    synchronizeWindowTitleWithDocumentName();
}

UndoManager* WindowController::documentUndoManager() const
{
    Document* shown = document();
    return shown ? shown->undoManager() : nullptr;
}

ActionTarget* WindowController::nextActionTarget() const
{
    if (ActionTarget* target = m_nextActionTarget.get())
        return target;
    return document();
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    Window* shown = windowIfLoaded();
    Document* owner = document();
    if (!shown || !owner)
        return;
    QString title = windowTitleForDocumentDisplayName(owner->displayName());
    // For example, a display name "Report" on an edited document becomes "Report — " followed by
    // the localized edited mark.
    if (owner->isDocumentEdited())
        title += QStringLiteral(" — ") + localized(QStringLiteral("DOCUMENT:Edited"));
    shown->setTitle(title);
}

bool WindowController::performCloseOfWindow()
{
    Document* owner = document();
    // Returning false lets the window close on its own: with no document, or when other windows
    // still show the document and this one does not close it; the close notification then detaches
    // the controller.
    if (!owner || (!m_shouldCloseDocument && owner->windowControllers().size() > 1))
        return false;
    // The document closes only when its close check answers yes; otherwise the window and document
    // stay open, yet the close is still reported as taken over.
    owner->canCloseDocumentWithDelegate(
        [](Document& asked, bool shouldClose, void*) {
            if (shouldClose)
                asked.close();
        },
        nullptr);
    return true;
}

void WindowController::windowClosed()
{
    Document* owner = document();
    if (!owner)
        return;
    if (m_shouldCloseDocument)
        owner->close();
    else
        owner->removeWindowController(this);
}

void WindowController::cascadeWindow(Window& window)
{
    // m_cascaded is set before the main window is checked, so at most one attempt is made per
    // controller, even when no visible main window was there to follow.
    if (m_cascaded || !m_shouldCascadeWindows || !document() || !window.frameAutosaveName().isEmpty())
        return;
    m_cascaded = true;
    Window* main = Application::shared().mainWindow();
    if (!main || main == &window || !main->isVisible())
        return;
    const QRectF reference = main->frame();
    // Frames grow upward in y, so this puts the top edge 22 below the main window's top. Example:
    // main (100, 200, 800×600) and window height 400 give origin (122, 200+600−400−22 = 378), top
    // at 778 against 800.
    window.setFrameOrigin(QPointF(reference.x() + CascadeOffset, reference.y() + reference.height() - window.frame().height() - CascadeOffset));
}

} // namespace platform
