#pragma once

#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Window.h"

#include <QList>
#include <QUrl>

// Answered by a document window's delegate that takes files dropped on the window.
class TarvikDocumentWindowFileDropping {
public:
    virtual ~TarvikDocumentWindowFileDropping() = default;
    virtual void fileURLsDropped(const QList<QUrl>& urls) = 0;
};

// A document's window that takes files dragged onto it and hands them to its delegate; only
// local file URLs are taken from a drag, anything else on the pasteboard is ignored.
class TarvikDocumentWindow : public platform::Window, public platform::DraggingDestination {
public:
    explicit TarvikDocumentWindow(const QRectF& contentRect = QRectF(100, 100, 480, 270));

    // Registers for file drops (the window's part of being loaded).
    void awakeFromNib();

    static QList<QUrl> draggedFileURLs(platform::DraggingInfo& info);
    unsigned draggingEntered(platform::DraggingInfo& info) override;
    unsigned draggingUpdated(platform::DraggingInfo& info) override { return draggingEntered(info); }
    bool prepareForDragOperation(platform::DraggingInfo& info) override;
    // Beeps and refuses when the delegate takes no files.
    bool performDragOperation(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo*) override {}
    void concludeDragOperation(platform::DraggingInfo*) override {}
    bool wantsPeriodicDraggingUpdates() const { return false; }
};

// A document's main window: its title is hidden, the title bar keeps its buttons and toolbar.
class TarvikDocumentMainWindow : public TarvikDocumentWindow {
public:
    explicit TarvikDocumentMainWindow(const QRectF& contentRect = QRectF(100, 100, 480, 270));
};
