/*
 * Lets a document window take files that are dropped on it. Each drag callback reads the file URLs
 * from the pasteboard, and the drag is offered as a copy only while there is at least one URL. On
 * the drop the URLs go to the window's delegate if that delegate implements the file-dropping
 * interface.
 */
#include "src/windows/base/TarvikDocumentWindow.h"

#include "platform/core/Beep.h"
#include "platform/ui/Pasteboard.h"

TarvikDocumentWindow::TarvikDocumentWindow(const QRectF& contentRect) : platform::Window(contentRect) {}

void TarvikDocumentWindow::awakeFromNib()
{
    // Both pasteboard types are registered, so a file drag of either kind reaches the callbacks
    // below.
    registerForDraggedTypes({platform::FilenamesPboardType, platform::PasteboardTypeFileURL});
}

QList<QUrl> TarvikDocumentWindow::draggedFileURLs(platform::DraggingInfo& info)
{
    // Only readable local files: links, text and anything else on the pasteboard are ignored.
    return info.draggingPasteboard().readFileURLs();
}

unsigned TarvikDocumentWindow::draggingEntered(platform::DraggingInfo& info)
{
    return draggedFileURLs(info).isEmpty() ? platform::DragOperationNone : platform::DragOperationCopy;
}

bool TarvikDocumentWindow::prepareForDragOperation(platform::DraggingInfo& info)
{
    return !draggedFileURLs(info).isEmpty();
}

bool TarvikDocumentWindow::performDragOperation(platform::DraggingInfo& info)
{
    const QList<QUrl> urls = draggedFileURLs(info);
    if (urls.isEmpty())
        return false;
    // The delegate is checked only at drop time, so a drag over a window whose delegate takes no
    // files still shows the copy cursor until the drop.
    if (auto* taker = dynamic_cast<TarvikDocumentWindowFileDropping*>(delegate())) {
        taker->fileURLsDropped(urls);
        return true;
    }
    platform::beep();
    return false;
}

// The title is hidden at construction, before the window is shown.
TarvikDocumentMainWindow::TarvikDocumentMainWindow(const QRectF& contentRect) : TarvikDocumentWindow(contentRect)
{
    setTitleHidden(true);
}
