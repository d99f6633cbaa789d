// Printing: one page of the current activity's map and chart, or of the map of the activities
// shown, fitted to the paper without margins.

#include "src/app/TarvikDocument.h"

#include "src/app/TarvikPrintView.h"
#include "src/app/TarvikWindowController.h"

#include "platform/ui/PrintOperation.h"
#include "platform/ui/Window.h"

void TarvikDocument::printDocument(const platform::ActionArgument&)
{
    printDocumentWithSettings({}, true);
}

QRectF TarvikDocument::printPageRect(const platform::PrintInfo& info)
{
    const QRectF bounds = info.imageablePageBounds();
    const double scaling = info.scalingFactor();
    return QRectF(bounds.x() + info.leftMargin(), bounds.y() + info.bottomMargin(),
                  (bounds.width() - info.leftMargin() - info.rightMargin()) / scaling,
                  (bounds.height() - info.bottomMargin() - info.topMargin()) / scaling);
}

// The settings are not used: the page is always the one laid out here.
bool TarvikDocument::printDocumentWithSettings(const QVariantMap&, bool showPrintPanel)
{
    if (!m_tarvikData)
        return false;
    m_printInfo.setVerticallyCentered(false);
    m_printInfo.setHorizontallyCentered(false);
    m_printInfo.setHorizontalPagination(platform::PrintingPagination::Fit);
    m_printInfo.setVerticalPagination(platform::PrintingPagination::Fit);
    m_printInfo.setLeftMargin(0);
    m_printInfo.setRightMargin(0);
    m_printInfo.setTopMargin(0);
    m_printInfo.setBottomMargin(0);

    const auto* main = dynamic_cast<TarvikWindowController*>(controller());
    const std::unique_ptr<platform::View> page = TarvikPrintView::printViewWithTarvikData(
        *m_tarvikData, main ? main->currentActivity() : nullptr,
        main ? main->currentActivityCollection() : QList<TarvikWindowController::ActivityRef>(), printPageRect(m_printInfo));

    platform::PrintOperation operation(*page, m_printInfo);
    operation.setShowsPrintPanel(showPrintPanel);
    operation.setShowsProgressPanel(false);
    operation.setPrintPanelOptions(platform::PrintPanelShowsCopies | platform::PrintPanelShowsPreview);
    m_lastPrintPanelOptions = operation.printPanelOptions();
    // The job runs to its end within the call; only the (empty) completion comes later.
    if (platform::Window* window = windowForSheet())
        operation.runOperationModalForWindow(*window, [](bool) {});
    else
        operation.runOperation();
    // A job that failed says why; a cancelled panel leaves no error and shows nothing.
    if (!operation.error().domain().isEmpty()) {
        presentError(operation.error());
        return false;
    }
    return true;
}
