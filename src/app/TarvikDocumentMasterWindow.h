#pragma once

#include "src/windows/base/TarvikDocumentWindow.h"

#include "platform/ui/Weak.h"

class TarvikDocumentMasterWindow;

// Asked by the document's master window before it closes and when it validates the toolbar
// commands.
class TarvikDocumentMasterWindowDelegate : public virtual platform::Weakable {
public:
    virtual bool tarvikDocumentMasterWindowCanClose(TarvikDocumentMasterWindow& window) = 0;
    virtual bool tarvikDocumentMasterWindowShouldShowToogleToolbarEnabled(TarvikDocumentMasterWindow& window) = 0;
};

// The document's main window: closing (the close button and the Close command) waits for its
// delegate's consent, silently, and the show/hide and customise toolbar commands follow the
// delegate. Without a delegate it behaves like a plain main window.
class TarvikDocumentMasterWindow : public TarvikDocumentMainWindow {
public:
    using TarvikDocumentMainWindow::TarvikDocumentMainWindow;

    TarvikDocumentMasterWindowDelegate* masterWindowDelegate() const { return m_masterWindowDelegate.get(); }
    void setMasterWindowDelegate(TarvikDocumentMasterWindowDelegate* delegate) { m_masterWindowDelegate = delegate; }

    void performClose() override;
    bool validateMenuItem(platform::MenuItem& item) override;

private:
    bool delegateRefusesClose();

    platform::WeakPtr<TarvikDocumentMasterWindowDelegate> m_masterWindowDelegate;
};
