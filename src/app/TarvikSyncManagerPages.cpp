/*
 * Builds the sync sheet's three pages: a scrolling table with one cell per sync item, a progress
 * page with a round indicator and two labels, and a result page holding an import result view. The
 * table view keeps its cells in a QPointer list. It rebuilds them on each reload and stacks them
 * at a fixed row height in flipped coordinates. It also resizes itself to the rows' total height
 * so its scroll view can scroll. Each controller builds its view lazily in loadView; tableView()
 * and showProgressWithTask first call view() so their subviews exist. Pages start at kPageFrame
 * and follow the container through their autoresizing masks.
 */
#include "src/app/TarvikSyncManagerPages.h"

#include "src/app/PVGImportResultView.h"

#include "framework/controls/QZUIProgressView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <QPainter>

using namespace platform;

namespace {

// Size of a page as built; the sheet's container sizes it.
const QRectF kPageFrame(0, 0, TarvikSyncManagerTableCellView::kWidth, 360);

} // namespace

TarvikSyncManagerTableCellView* TarvikSyncManagerTableView::viewAtRow(int row) const
{
    // An index outside 0..count-1 gives nullptr, and so does a row whose cell was already
    // destroyed, because its QPointer is then null.
    return row >= 0 && row < m_cells.size() ? m_cells.at(row).data() : nullptr;
}

void TarvikSyncManagerTableView::reload(const TarvikDocumentSyncPreferences::ItemList& items,
                                        TarvikSyncManagerTableCellViewDelegate* delegate)
{
    // Old cells are removed and deleted explicitly; the QPointer check skips any cell already
    // destroyed elsewhere.
    for (const QPointer<TarvikSyncManagerTableCellView>& cell : std::as_const(m_cells))
        if (cell) {
            cell->removeFromSuperview();
            delete cell.data();
        }
    m_cells.clear();
    for (const TarvikSyncItem::Ref& item : items) {
        // The cell starts at least kWidth wide even while the table is still zero-width;
        // layoutRows right after sets every cell to the table's own width.
        auto* cell = new TarvikSyncManagerTableCellView(
            QRectF(0, 0, std::max(frame().width(), TarvikSyncManagerTableCellView::kWidth), TarvikSyncManagerTableCellView::kHeight));
        cell->setItem(item);
        cell->setCellDelegate(delegate);
        addSubview(cell);
        m_cells.append(cell);
    }
    layoutRows();
}

void TarvikSyncManagerTableView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    // Re-laying the rows makes the cells follow a width change, but layoutRows also forces the
    // height back to rows × kHeight, so a caller's height does not hold.
    layoutRows();
}

void TarvikSyncManagerTableView::layoutRows()
{
    const double width = frame().width();
    // For example, 3 cells give a height of 3 × kHeight, and no cells give 0.
    const double height = m_cells.size() * TarvikSyncManagerTableCellView::kHeight;
    if (frame().height() != height) {
        // View::setFrame is called directly rather than the override, which would re-enter
        // layoutRows.
        View::setFrame(QRectF(frame().topLeft(), QSizeF(width, height)));
    }
    double y = 0;
    for (const QPointer<TarvikSyncManagerTableCellView>& cell : std::as_const(m_cells)) {
        if (cell)
            cell->setFrame(QRectF(0, y, width, TarvikSyncManagerTableCellView::kHeight));
        // y advances even for a destroyed cell, so each live cell keeps the slot of its row and
        // stays aligned with the separators drawRect draws.
        y += TarvikSyncManagerTableCellView::kHeight;
    }
}

void TarvikSyncManagerTableView::drawRect(QPainter& painter, const QRectF&)
{
    const QColor line = SystemColors::grid().toQColor();
    // Starting at row 1 draws lines only between rows: n rows give n−1 lines, and zero or one row
    // gives none.
    for (int row = 1; row < m_cells.size(); ++row) {
        const double y = row * TarvikSyncManagerTableCellView::kHeight;
        // Each line is inset 14 points on both sides; starting it at y − 0.5 centres the 1-point
        // line on the row boundary.
        painter.fillRect(QRectF(14, y - 0.5, frame().width() - 28, 1), line);
    }
}

// ---------------------------------------------------------------------------------------------

TarvikSyncManagerTableViewController::TarvikSyncManagerTableViewController(TarvikDocumentSyncPreferences::Ref preferences,
                                                                           TarvikSyncManagerTableCellViewDelegate* cellDelegate)
    : m_preferences(std::move(preferences)), m_cellDelegate(cellDelegate)
{
}

TarvikSyncManagerTableView* TarvikSyncManagerTableViewController::tableView()
{
    // view() loads the page on first use, so m_tableView is set before it is returned.
    view();
    return m_tableView;
}

void TarvikSyncManagerTableViewController::loadView()
{
    auto* page = new View(kPageFrame);
    m_scrollView = new ScrollView(kPageFrame);
    m_scrollView->setHasVerticalScroller(true);
    m_scrollView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // Starts zero-high; reload grows it to fit the rows, and only the width follows the scroll
    // view.
    m_tableView = new TarvikSyncManagerTableView(QRectF(0, 0, kPageFrame.width(), 0));
    m_tableView->setAutoresizingMask(ViewWidthSizable);
    m_scrollView->setDocumentView(m_tableView);
    page->addSubview(m_scrollView);
    setView(page);
}

void TarvikSyncManagerTableViewController::viewDidLoad()
{
    // The first fill happens here, once the table view exists.
    reloadData();
}

void TarvikSyncManagerTableViewController::reloadData()
{
    // Does nothing before the view is loaded or without preferences; the delegate is held weakly,
    // so null may be passed to the cells.
    if (m_tableView && m_preferences)
        m_tableView->reload(m_preferences->items(), m_cellDelegate.get());
}

// ---------------------------------------------------------------------------------------------

void TarvikSyncManagerProgressViewController::loadView()
{
    auto* page = new View(kPageFrame);
    const double width = kPageFrame.width();
    // A 96 × 96 indicator centred horizontally at y 150; the flexible margins keep it centred when
    // the page is resized.
    m_progressView = new QZUIProgressView(QRectF((width - 96) / 2, 150, 96, 96));
    m_progressView->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin);
    page->addSubview(m_progressView);
    m_taskField = TextField::labelWithString(QString());
    m_taskField->setFrame(QRectF(20, 110, width - 40, 22));
    m_taskField->setFont(Font::boldSystemFont(15.0));
    m_taskField->setAlignment(Qt::AlignHCenter);
    m_taskField->setLineBreakMode(LineBreakMode::TruncateTail);
    m_taskField->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin | ViewMaxYMargin);
    page->addSubview(m_taskField);
    m_messageField = TextField::labelWithString(QString());
    m_messageField->setFrame(QRectF(20, 84, width - 40, 18));
    m_messageField->setFont(Font::systemFont(Font::smallSystemFontSize()));
    m_messageField->setAlignment(Qt::AlignHCenter);
    m_messageField->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_messageField->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin | ViewMaxYMargin);
    page->addSubview(m_messageField);
    setView(page);
}

void TarvikSyncManagerProgressViewController::viewDidLoad()
{
    // The initial task is read only here, when the view loads; setInitialTask after that changes
    // no text on screen.
    m_taskField->setStringValue(m_initialTask);
    m_messageField->setStringValue(QString());
    m_progressView->setDarkBackground(true);
    m_progressView->setIndeterminate(true);
}

void TarvikSyncManagerProgressViewController::showProgressWithTask(const QString& task, const QString& message,
                                                                   bool indeterminate, double progress)
{
    // Loads the page first, so the fields and indicator exist even when the page was never shown.
    view();
    if (indeterminate) {
        m_progressView->setIndeterminate(true);
    } else {
        m_progressView->setIndeterminate(false, false);
        m_progressView->setProgress(progress, true);
    }
    // An empty but non-null task does replace the text, clearing it.
    if (!task.isNull())
        m_taskField->setStringValue(task);
    m_messageField->setStringValue(message.isNull() ? QString() : message);
}

void TarvikSyncManagerProgressViewController::stopAnimation()
{
    // Does nothing before the view is loaded or after the indicator is gone.
    if (m_progressView)
        m_progressView->stopAnimation();
}

// ---------------------------------------------------------------------------------------------

TarvikSyncManagerResultViewController::TarvikSyncManagerResultViewController(const TarvikImportResult& importResult)
    : m_importResult(importResult)
{
}

void TarvikSyncManagerResultViewController::loadView()
{
    // The result view gets the import result held by this controller, at a fixed starting frame.
    setView(new PVGImportResultView(QRectF(0, 0, 200, 100), m_importResult));
}
