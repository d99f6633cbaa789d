#pragma once

#include "platform/ui/Document.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Object;
}

// The base of every document sheet: displaySheetForWindow begins it on a window,
// endSheetWithReturnCode ends it, and the subclass acts in didEndSheetWithReturnCode.
class BaseSheetController : public platform::WindowController {
public:
    BaseSheetController(const QString& windowNibName, platform::Document* document);
    ~BaseSheetController() override;

    const QString& windowNibName() const { return m_windowNibName; }
    platform::Document* tarvikDocument() const { return m_tarvikDocument.get(); }
    // The document's data root; null when the document does not offer one.
    platform::Object* tarvikDataObject() const;
    platform::Weakable* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::Weakable* delegate) { m_delegate = delegate; }

    void displaySheetForWindow(platform::Window* window);
    void endSheetWithReturnCode(long returnCode);
    // After the sheet ended and was ordered out.
    virtual void didEndSheetWithReturnCode(long returnCode);

private:
    QString m_windowNibName;
    platform::WeakPtr<platform::Document> m_tarvikDocument;
    platform::WeakPtr<platform::Weakable> m_delegate;
};

// A sheet window of the given content size, built in code.
std::unique_ptr<platform::Window> makeSheetWindow(QSizeF contentSize);
