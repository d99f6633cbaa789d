/*
 * Prints a view to a printer, a preview window or a PDF file. pageRects cuts the view into
 * rectangles, taken from the view's own page range if it has one, else from its bounds split by
 * the pagination at pageScale. render then paints each rectangle onto its own page within the
 * margins. runOperation picks the device from the job disposition and panel settings, and records
 * failures through fail.
 */
#include "platform/ui/PrintOperation.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Pieces of `length` that cover `total`, at least one.
int pieces(double total, double length)
{
    if (length <= 0 || total <= 0)
        return 1;
    // The small epsilon keeps an exact fit from gaining a page through rounding: a total of 902
    // over a length of 451 gives 2, while 1000 over 451 gives 3.
    return std::max(1, static_cast<int>(std::ceil(total / length - 1e-9)));
}

} // namespace

PrintOperation::PrintOperation(View& view, const PrintInfo& info) : m_view(&view), m_info(info) {}

std::unique_ptr<PrintOperation> PrintOperation::printOperationWithView(View& view, const PrintInfo& info)
{
    return std::make_unique<PrintOperation>(view, info);
}

double PrintOperation::pageScale() const
{
    double scale = m_info.scalingFactor();
    if (!m_view)
        return scale;
    const QRectF bounds = m_view->bounds();
    const QRectF printable = m_info.printableRect();
    // Fit shrinks the view until its width fits the printable width: bounds 902 wide on a
    // 451-point printable width give a scale of 0.5.
    if (m_info.horizontalPagination() == PrintingPagination::Fit && bounds.width() * scale > printable.width())
        scale = printable.width() / bounds.width();
    if (m_info.verticalPagination() == PrintingPagination::Fit && bounds.height() * scale > printable.height())
        scale = std::min(scale, printable.height() / bounds.height());
    return scale;
}

std::vector<QRectF> PrintOperation::pageRects() const
{
    std::vector<QRectF> pages;
    if (!m_view)
        return pages;
    int first = 0, last = -1;
    // A view that names its pages is printed page by page as it says; a range whose last page is
    // below its first yields no pages.
    if (m_view->knowsPageRange(first, last)) {
        for (int page = first; page <= last; ++page)
            pages.push_back(m_view->rectForPage(page));
        return pages;
    }
    const QRectF bounds = m_view->bounds();
    const QRectF printable = m_info.printableRect();
    const double scale = pageScale();
    // The page size is in view units, so a smaller scale puts more of the view on one page.
    const double pageWidth = printable.width() / scale, pageHeight = printable.height() / scale;
    const bool autoColumns = m_info.horizontalPagination() == PrintingPagination::Automatic;
    const bool autoRows = m_info.verticalPagination() == PrintingPagination::Automatic;
    // Only Automatic pagination splits into several pages; Fit and Clip keep one column or row,
    // and with Clip whatever exceeds the page is cut off.
    const int columns = autoColumns ? pieces(bounds.width(), pageWidth) : 1;
    const int rows = autoRows ? pieces(bounds.height(), pageHeight) : 1;
    const double width = std::min(bounds.width(), pageWidth), height = std::min(bounds.height(), pageHeight);
    // Top row first; a flipped view counts its rows downwards from its origin.
    for (int row = 0; row < rows; ++row) {
        const double top = m_view->isFlipped() ? bounds.y() + row * height : bounds.y() + bounds.height() - row * height;
        // The last row is only what remains: bounds 1500 high with a page height of 662 give rows
        // of 662, 662 and 176.
        const double rowHeight = std::min(height, m_view->isFlipped() ? bounds.y() + bounds.height() - top : top - bounds.y());
        for (int column = 0; column < columns; ++column) {
            const double left = bounds.x() + column * width;
            const double columnWidth = std::min(width, bounds.x() + bounds.width() - left);
            const double y = m_view->isFlipped() ? top : top - rowHeight;
            pages.emplace_back(left, y, columnWidth, rowHeight);
        }
    }
    return pages;
}

bool PrintOperation::fail(const QString& description)
{
    m_error = Error(CocoaErrorDomain, 4, description);
    return false;
}

bool PrintOperation::render(QPagedPaintDevice& device, QPainter& painter)
{
    const std::vector<QRectF> pages = pageRects();
    const QRectF bounds = m_view->bounds();
    const QRectF printable = m_info.printableRect();
    const double scale = pageScale();
    for (size_t index = 0; index < pages.size(); ++index) {
        // The first page needs no newPage call; each later page does, and a refusal stops the job.
        if (index > 0 && !device.newPage())
            return fail(QStringLiteral("The printer refused a new page."));
        const QRectF page = pages[index];
        // The page's rectangle in the view's Qt (y-down) coordinates.
        const double sourceY = m_view->isFlipped() ? page.y() - bounds.y() : bounds.y() + bounds.height() - page.y() - page.height();
        const QRect source = QRectF(page.x() - bounds.x(), sourceY, page.width(), page.height()).toAlignedRect();
        const double spareX = printable.width() - page.width() * scale;
        const double spareY = printable.height() - page.height() * scale;
        // Centring only uses room that is left over, so a page wider than the printable area
        // starts at the margin.
        const double x = m_info.leftMargin() + (m_info.isHorizontallyCentered() && spareX > 0 ? spareX / 2 : 0);
        const double y = m_info.topMargin() + (m_info.isVerticallyCentered() && spareY > 0 ? spareY / 2 : 0);
        painter.save();
        painter.translate(x, y);
        painter.scale(scale, scale);
        // The clip is in view units after scaling, so the content of neighbouring pages does not
        // spill onto this one.
        painter.setClipRect(QRectF(0, 0, page.width(), page.height()));
        m_view->render(&painter, QPoint(0, 0), QRegion(source), QWidget::DrawChildren);
        painter.restore();
    }
    return true;
}

bool PrintOperation::runOperation()
{
    m_error = Error();
    if (!m_view)
        return fail(QStringLiteral("There is nothing to print."));
    if (pageRects().empty())
        return fail(QStringLiteral("The view has no pages to print."));
    const QPageSize pageSize(m_info.paperSize(), QPageSize::Point);
    if (m_info.jobDisposition() == PrintJobDisposition::Save) {
        if (m_info.savePath().isEmpty())
            return fail(QStringLiteral("No file was named for the PDF."));
        QPdfWriter writer(m_info.savePath());
        // At 72 device units per inch, painter coordinates equal the print info's points.
        writer.setResolution(72); // one device unit per point
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("The PDF file could not be written."));
        const bool done = render(writer, painter);
        // A finishing failure is reported only when rendering succeeded, so render's own error is
        // kept.
        if (!painter.end() && done)
            return fail(QStringLiteral("The PDF file could not be finished."));
        return done;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(pageSize);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setResolution(72);
    // A print panel with the preview option shows the preview window in place of the print dialog.
    const bool previewPanel = m_showsPrintPanel && (m_printPanelOptions & PrintPanelShowsPreview);
    if (m_info.jobDisposition() == PrintJobDisposition::Preview || previewPanel) {
        QPrintPreviewDialog preview(&printer);
        bool done = true;
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            QPainter painter(target);
            // The preview can request painting more than once; any render that fails leaves done
            // false for good.
            done = render(*target, painter) && done;
        });
        return preview.exec() == QDialog::Accepted && done;
    }
    if (m_showsPrintPanel) {
        QPrintDialog panel(&printer);
        if (panel.exec() != QDialog::Accepted)
            return false; // the user cancelled: no error
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("The printer could not be opened."));
    const bool done = render(printer, painter);
    painter.end();
    if (done && printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer reported an error."));
    return done;
}

void PrintOperation::runOperationModalForWindow(Window&, std::function<void(bool success)> completion)
{
    // The job runs to completion before this returns; the completion is handed to MainQueue::async
    // rather than called inline, with success captured by value.
    const bool success = runOperation();
    MainQueue::async([completion = std::move(completion), success] {
        if (completion)
            completion(success);
    });
}

} // namespace platform
