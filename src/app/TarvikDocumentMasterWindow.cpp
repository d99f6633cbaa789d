/*
 * The document's main window defers to its delegate. When the delegate refuses, a close returns
 * silently and the Close menu item is disabled. The show-toolbar and customise-toolbar items
 * follow the delegate, but only after the base window's own validation passes. With no delegate,
 * or one that has gone away, everything behaves like the base window.
 */
#include "src/app/TarvikDocumentMasterWindow.h"

#include "platform/ui/MenuItem.h"

bool TarvikDocumentMasterWindow::delegateRefusesClose()
{
    TarvikDocumentMasterWindowDelegate* delegate = masterWindowDelegate();
    return delegate && !delegate->tarvikDocumentMasterWindowCanClose(*this);
}

void TarvikDocumentMasterWindow::performClose()
{
    // Refused silently: the busy document shows its own progress.
    if (delegateRefusesClose())
        return;
    TarvikDocumentMainWindow::performClose();
}

bool TarvikDocumentMasterWindow::validateMenuItem(platform::MenuItem& item)
{
    const QString action = item.action();
    if (action == QStringLiteral("performClose:") && delegateRefusesClose())
        return false;
    if (!TarvikDocumentMainWindow::validateMenuItem(item))
        return false;
    TarvikDocumentMasterWindowDelegate* delegate = masterWindowDelegate();
    if (delegate && (action == QStringLiteral("toggleToolbarShown:") || action == QStringLiteral("runToolbarCustomizationPalette:")))
        return delegate->tarvikDocumentMasterWindowShouldShowToogleToolbarEnabled(*this);
    return true;
}
