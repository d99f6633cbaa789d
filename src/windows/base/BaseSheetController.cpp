/*
 * Gives every sheet the same lifecycle. The constructor only stores the form name and a weak
 * reference to the document. displaySheetForWindow begins the sheet with a completion that orders
 * the sheet out and then calls the virtual didEndSheetWithReturnCode. endSheetWithReturnCode, or
 * destruction while the sheet is still attached, ends it on its parent window.
 */
#include "src/windows/base/BaseSheetController.h"
#include "src/windows/base/TarvikDocumentServices.h"
#include "platform/ui/Window.h"

using namespace platform;

BaseSheetController::BaseSheetController(const QString& windowNibName, Document* document)
    : m_windowNibName(windowNibName), m_tarvikDocument(document)
{
}

// Ends a sheet that is still attached with code 0. Its completion then finds the weak pointer
// empty, so didEndSheetWithReturnCode is not called on a half-destroyed controller.
BaseSheetController::~BaseSheetController()
{
    Window* sheet = windowIfLoaded();
    if (Window* parent = sheet ? sheet->sheetParent() : nullptr)
        parent->endSheet(sheet, 0);
}

Object* BaseSheetController::tarvikDataObject() const
{
    return tarvikDataObjectOfDocument(m_tarvikDocument.get());
}

void BaseSheetController::displaySheetForWindow(Window* window)
{
    Window* sheet = this->window();
    if (!window || !sheet)
        return;
    // The completion holds only a weak pointer, so a controller destroyed before the sheet ends is
    // skipped.
    const WeakPtr<BaseSheetController> self(this);
    window->beginSheet(sheet, [self](long returnCode) {
        BaseSheetController* controller = self.get();
        if (!controller)
            return;
        if (Window* sheetWindow = controller->windowIfLoaded())
            sheetWindow->orderOut();
        controller->didEndSheetWithReturnCode(returnCode);
    });
}

void BaseSheetController::endSheetWithReturnCode(long returnCode)
{
    Window* sheet = windowIfLoaded();
    if (Window* parent = sheet ? sheet->sheetParent() : nullptr)
        parent->endSheet(sheet, returnCode);
}

void BaseSheetController::didEndSheetWithReturnCode(long) {}

std::unique_ptr<Window> makeSheetWindow(QSizeF contentSize)
{
    auto window = std::make_unique<Window>(QRectF(QPointF(200, 200), contentSize));
    window->setStyleMask(WindowStyleTitled);
    return window;
}
