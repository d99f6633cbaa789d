/*
 * Picks the window's undo manager and drives undo and redo through it. undoManager asks the
 * delegate first, then the controller's document, and otherwise makes one the window owns on first
 * use, so it never returns null. validateMenuItem retitles the undo and redo items from the
 * manager's action names and enables them only when there is something to undo or redo.
 */
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

// The window's undo manager and the undo: and redo: commands.
namespace platform {

UndoManager* Window::undoManager()
{
    if (m_delegate)
        if (UndoManager* manager = m_delegate->windowWillReturnUndoManager(*this))
            return manager;
    if (WindowController* controller = windowController())
        if (UndoManager* manager = controller->documentUndoManager())
            return manager;
    if (!m_ownUndoManager)
        m_ownUndoManager = std::make_unique<UndoManager>();
    return m_ownUndoManager.get();
}

void Window::undo()
{
    if (UndoManager* manager = undoManager(); manager && manager->canUndo())
        manager->undo();
}

void Window::redo()
{
    if (UndoManager* manager = undoManager(); manager && manager->canRedo())
        manager->redo();
}

bool Window::validateMenuItem(MenuItem& item)
{
    const bool isUndo = item.action() == QStringLiteral("undo:");
    // Items other than undo: and redo: stay enabled and keep their titles.
    if (!isUndo && item.action() != QStringLiteral("redo:"))
        return true;
    UndoManager* manager = undoManager();
    const QString name = isUndo ? manager->undoActionName() : manager->redoActionName();
    const QString verb = localized(isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo"));
    // Example: an undo action named "Typing" gives the localized "Undo %@" format filled with
    // "Typing"; with no name the item shows the bare localized verb.
    item.setTitle(name.isEmpty() ? verb : localizedFormat(isUndo ? QStringLiteral("Undo %@") : QStringLiteral("Redo %@"), name));
    return isUndo ? manager->canUndo() : manager->canRedo();
}

} // namespace platform
