/*
 * Shows a flat QTreeView as a table whose rows come either from the Content binding (m_rowObjects
 * read through each column's key path) or from the data source. Every selection change, whether
 * from Qt's SelectionModel, a deferred click or code, ends in applySelection, and user changes
 * pass through proposeSelection so the delegate can filter them first. applySelection clips the
 * rows to the row count, writes them into Qt with m_applyingSelection set so SelectionModel lets
 * them through, and notifies observers. Columns are stored in the order they were added (logical),
 * the header may show them in another order (visual), and the public column indexes are visual.
 * syncColumnToHeader pushes column state into the header while m_syncingHeader mutes the header's
 * own signals. Header clicks drive the sort descriptors, and row drags write rows through the data
 * source.
 */
#include "platform/ui/TableView.h"

#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TarvikCollectionSortDescriptor.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/CellPainterState.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/SharedStyle.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QProxyStyle>
#include <optional>
#include <utility>

namespace platform {

// The rows and columns as Qt sees them: logical columns in the order they were added.
class TableView::Model : public QAbstractTableModel {
public:
    explicit Model(TableView& table) : m_table(table) {}
    // A valid parent has no children, which keeps the model flat.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_table.numberOfRows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_table.numberOfColumns(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Qt's column index is logical; the string form is only what Qt itself sees, since
        // painting goes through ItemDelegate.
        return m_table.objectValueAt(m_table.columnAtLogical(index.column()), index.row()).toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal header has data; a vertical header gets nothing.
        if (orientation != Qt::Horizontal || section < 0 || section >= m_table.numberOfColumns())
            return {};
        TableColumn* column = m_table.columnAtLogical(section);
        if (role == Qt::DisplayRole)
            return column->title();
        // An empty tooltip returns nothing, so the header shows none.
        if (role == Qt::ToolTipRole && !column->headerToolTip().isEmpty())
            return column->headerToolTip();
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Items are selectable but not editable in Qt; editing goes through editColumn.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    void reset(const std::function<void()>& change)
    {
        // The change runs between begin and end so attached views drop every cached row and
        // column.
        beginResetModel();
        change();
        endResetModel();
    }
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::endRemoveColumns;

private:
    TableView& m_table;
};

// Paints every cell through its column's data cell.
class TableView::ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(TableView& table, QObject* parent) : QStyledItemDelegate(parent), m_table(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const CellPainterState state(*painter);
        // The row background is painted first and the cell over it; both get the logical column
        // from the index.
        m_table.drawRowBackground(*painter, option.rect, index.row(), selected);
        m_table.drawCell(*painter, option.rect, index.column(), index.row(), selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const TableColumn* column = m_table.columnAtLogical(index.column());
        // The width comes from the column and the height from heightOfRow, which asks the
        // delegate, rounded to whole pixels.
        return QSize(int(column->width()), int(std::lround(m_table.heightOfRow(index.row()))));
    }

private:
    TableView& m_table;
};

// The table's selection goes through the table, which asks its delegate.
class TableView::SelectionModel : public QItemSelectionModel {
public:
    SelectionModel(TableView& table, QAbstractItemModel* model) : QItemSelectionModel(model), m_table(table) {}
    // The single-index form is forwarded so it goes through the same table logic.
    void select(const QModelIndex& index, SelectionFlags command) override { select(QItemSelection(index, index), command); }
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        // While applySelection writes the table's own selection, Qt's model takes it unchanged so
        // the two match.
        if (m_table.m_applyingSelection) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        if (command == NoUpdate)
            return;
        // Only rows count: the cells of a row collapse to one index.
        IndexSet touched;
        for (const QModelIndex& index : selection.indexes())
            touched.addIndex(index.row());
        // The base is the table's selection, not Qt's, and is empty when the command clears.
        IndexSet rows = command & Clear ? IndexSet() : m_table.selectedRowIndexes();
        for (qsizetype row : touched) {
            // Toggle takes precedence over Deselect, which takes precedence over Select.
            if (command & Toggle) {
                rows.containsIndex(row) ? rows.removeIndex(row) : rows.addIndex(row);
            } else if (command & Deselect) {
                rows.removeIndex(row);
            } else if (command & Select) {
                rows.addIndex(row);
            }
        }
        if (!m_table.allowsMultipleSelection() && rows.count() > 1)
            rows = IndexSet{touched.isEmpty() ? rows.lastIndex() : touched.lastIndex()};
        // Nothing is written to Qt here; the result comes back through proposeSelection and
        // applySelection with the pass-through flag set.
        m_table.proposeSelection(rows);
    }

private:
    TableView& m_table;
};

// The item delegate fills every cell's rectangle with its opaque row colour, so the style's
// row panel under it would never show: it is left out.
class TableRowStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Only the row panel is skipped; every other element draws as the base style does.
        if (element != PE_PanelItemViewRow)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

class TableView::QtView : public QTreeView {
public:
    explicit QtView(TableView& table) : m_table(table)
    {
        // The shared style leaves out the row panel under the delegate's opaque cells.
        setStyle(sharedStyle<TableRowStyle>());
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setIndentation(0);
        // Turned off again by setDelegate, because a delegate may give rows their own heights.
        setUniformRowHeights(true);
        setSelectionBehavior(SelectRows);
        setSelectionMode(ExtendedSelection);
        // Qt never starts an edit itself; a double-click reaches editColumn through qtClicked.
        setEditTriggers(NoEditTriggers);
        setVerticalScrollMode(ScrollPerPixel);
        setHorizontalScrollMode(ScrollPerPixel);
        setFrameShape(QFrame::NoFrame);
        setAllColumnsShowFocus(true);
        // Movable sections let the visual column order differ from the logical order kept in
        // m_columns.
        header()->setSectionsMovable(true);
        header()->setSectionsClickable(true);
        header()->setStretchLastSection(false);
        header()->setContextMenuPolicy(Qt::CustomContextMenu);
        // Stays hidden until setSortDescriptors finds a column matching the primary descriptor.
        header()->setSortIndicatorShown(false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Press state is reset, so nothing from an earlier press carries over.
        m_pressPoint.reset();
        m_draggedRows = false;
        m_deferredRow = -1;
        // When qtPressed returns true the press is consumed and Qt never sees it.
        if (m_table.qtPressed(event->position(), event->modifiers()))
            return;
        // The action is sent before Qt handles the press, with the clicked row and column taken
        // from the press point.
        m_table.qtClicked(event->position(), false);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && index.isValid()
            && m_table.dataSource() && m_table.selectedRowIndexes().count() > 1
            && m_table.selectedRowIndexes().containsIndex(index.row())) {
            // A press on one of several selected rows may drag them all: the selection narrows
            // to the row only when the button goes up without a drag.
            m_deferredRow = index.row();
            // Qt doesn't see this press, so the multi-row selection stays intact for a possible
            // drag.
            m_pressPoint = event->position();
            return;
        }
        QTreeView::mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            m_pressPoint = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_draggedRows)
            return; // the rest of the press belongs to the drag
        // Once the mouse has moved the platform's drag distance, the press point is used up, so a
        // drag is tried at most once per press.
        if (m_pressPoint && (event->buttons() & Qt::LeftButton)
            && (event->position() - *m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            const QPointF from = *m_pressPoint;
            m_pressPoint.reset();
            // Assigns and tests at once: a started drag takes the remaining moves of this press.
            if ((m_draggedRows = m_table.qtDraggedFrom(from)))
                return;
        }
        // While a narrowing is deferred, Qt gets no moves, so its drag selection can't change the
        // selected rows.
        if (m_deferredRow < 0)
            QTreeView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressPoint.reset();
        // The deferred row is taken and cleared; the selection narrows to it only when no drag
        // began.
        const int deferred = std::exchange(m_deferredRow, -1);
        if (deferred >= 0 && !m_draggedRows)
            m_table.proposeSelection(IndexSet{qsizetype(deferred)});
        m_draggedRows = false;
        QTreeView::mouseReleaseEvent(event);
        // Runs after Qt's release, so a selection changed during the press is reported as finished
        // last.
        m_table.qtMouseReleased();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt's double-click handling is bypassed: the second press reaches neither Qt nor the
        // single-click path, only qtClicked as a double-click.
        m_table.qtClicked(event->position(), true);
    }
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    TableView& m_table;
    std::optional<QPointF> m_pressPoint;
    bool m_draggedRows = false;
    int m_deferredRow = -1;
};

// The table's side of a row drag: the operations it was told to allow.
class TableView::RowDragSource : public DraggingSource {
public:
    explicit RowDragSource(TableView& table) : m_table(table) {}
    unsigned draggingSourceOperationMask(DraggingSession&, DraggingContext context) override
    {
        // Local and foreign drags each get the mask that setDraggingSourceOperationMask stored for
        // them.
        return m_table.draggingSourceOperationMask(context == DraggingContext::WithinApplication);
    }

private:
    TableView& m_table;
};

TableView::TableView(const QRectF& frame) : Control(frame), m_model(std::make_unique<Model>(*this))
{
    // The model already exists here because m_model is initialised before the body runs.
    m_view = new QtView(*this);
    m_view->setModel(m_model.get());
    m_selectionModel = new SelectionModel(*this, m_model.get());
    // Parented to the Qt view, so it is destroyed with the view.
    m_selectionModel->setParent(m_view);
    m_view->setSelectionModel(m_selectionModel);
    // The delegate is parented to the view, which destroys it.
    m_view->setItemDelegate(new ItemDelegate(*this, m_view));
    setHostedWidget(m_view);
    QHeaderView* header = m_view->header();
    // Resizes that syncColumnToHeader makes, and sections with no column, are ignored. A user
    // resize is clamped to the column's limits and stored directly in m_width, which skips
    // setWidth's notification. A clamped width is pushed back: dragging to 30 with a minimum of 40
    // stores 40 and resizes the section to 40, and that second resize is muted by m_syncingHeader.
    QObject::connect(header, &QHeaderView::sectionResized, m_view, [this](int logical, int oldSize, int newSize) {
        if (m_syncingHeader || logical >= numberOfColumns())
            return;
        TableColumn* column = columnAtLogical(logical);
        const double kept = std::clamp<double>(newSize, column->minWidth(), std::max(column->minWidth(), column->maxWidth()));
        column->m_width = kept;
        if (kept != newSize)
            syncColumnToHeader(logical);
        postNotification(TableViewColumnDidResizeNotification,
                         {{QStringLiteral("NSTableColumn"), column->identifier()}, {QStringLiteral("NSOldWidth"), oldSize}});
    });
    // Moves made by moveColumn post this notification too; only moves made during a header sync
    // are muted.
    QObject::connect(header, &QHeaderView::sectionMoved, m_view, [this](int, int oldVisual, int newVisual) {
        if (!m_syncingHeader)
            postNotification(TableViewColumnDidMoveNotification,
                             {{QStringLiteral("NSOldColumn"), oldVisual}, {QStringLiteral("NSNewColumn"), newVisual}});
    });
    QObject::connect(header, &QHeaderView::sectionPressed, m_view, [this](int logical) {
        if (m_delegate && logical < numberOfColumns())
            m_delegate->mouseDownInHeaderOfTableColumn(*this, columnAtLogical(logical));
    });
    QObject::connect(header, &QHeaderView::sectionClicked, m_view, [this](int logical) {
        if (logical < numberOfColumns())
            clickHeaderOfColumn(m_view->header()->visualIndex(logical));
    });
    QObject::connect(header, &QHeaderView::customContextMenuRequested, m_view, [this](const QPoint& point) {
        if (!m_headerMenu)
            return;
        // The header's point is mapped into the table widget and then into view coordinates for
        // the menu.
        const QPoint inTable = m_view->header()->mapTo(this, point);
        m_headerMenu->popUpMenuPositioningItem(nullptr, viewPointFromQt(QPointF(inTable)), this);
    });
}

TableView::~TableView()
{
    // The Qt view (and the selection model it owns) goes before the model it shows.
    delete m_view;
    m_view = nullptr;
}

QTreeView* TableView::qtView() const
{
    return m_view;
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_delegate = delegate;
    // A delegate may give per-row heights, which Qt's uniform row heights would ignore.
    m_view->setUniformRowHeights(delegate == nullptr);
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    // A new data source reloads at once, which also drops selected rows beyond its count.
    reloadData();
}

// Columns ----------------------------------------------------------------------------------

int TableView::logicalIndexOf(const TableColumn* column) const
{
    // Columns are matched by pointer identity; -1 when the column isn't in this table.
    for (int i = 0; i < numberOfColumns(); ++i)
        if (m_columns[i].get() == column)
            return i;
    return -1;
}

std::vector<TableColumn*> TableView::tableColumns() const
{
    std::vector<TableColumn*> columns(m_columns.size());
    for (int logical = 0; logical < numberOfColumns(); ++logical) {
        // Each column goes to its header position, which gives the visual order the public column
        // indexes use.
        const int visual = m_view->header()->visualIndex(logical);
        columns[visual >= 0 && visual < numberOfColumns() ? visual : logical] = m_columns[logical].get();
    }
    return columns;
}

void TableView::addTableColumn(std::unique_ptr<TableColumn> column)
{
    // A null column is ignored; otherwise the table takes ownership and becomes the column's
    // table.
    if (!column)
        return;
    column->m_tableView = this;
    const int logical = numberOfColumns();
    // The insertion is bracketed by begin and end so Qt gets the new section before
    // syncColumnToHeader resizes it.
    m_model->beginInsertColumns(QModelIndex(), logical, logical);
    m_columns.push_back(std::move(column));
    m_model->endInsertColumns();
    syncColumnToHeader(logical);
    // A column bound to a controller may bind the table itself to that controller.
    columnBindingChanged(*m_columns.back());
}

void TableView::removeTableColumn(TableColumn* column)
{
    const int logical = logicalIndexOf(column);
    if (logical < 0)
        return;
    m_model->beginRemoveColumns(QModelIndex(), logical, logical);
    // Destroys the column; later logical indexes shift down by one.
    m_columns.erase(m_columns.begin() + logical);
    m_model->endRemoveColumns();
}

int TableView::columnWithIdentifier(const QString& identifier) const
{
    const std::vector<TableColumn*> columns = tableColumns();
    // The index returned is the visual position.
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i]->identifier() == identifier)
            return i;
    return -1;
}

TableColumn* TableView::tableColumnWithIdentifier(const QString& identifier) const
{
    const int index = columnWithIdentifier(identifier);
    return index < 0 ? nullptr : tableColumns()[index];
}

void TableView::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= numberOfColumns() || to >= numberOfColumns() || from == to)
        return;
    // QHeaderView::moveSection takes visual indexes, which matches the public column indexes.
    m_view->header()->moveSection(from, to);
}

void TableView::columnDidChange(TableColumn& column)
{
    const int logical = logicalIndexOf(&column);
    if (logical >= 0)
        syncColumnToHeader(logical);
}

void TableView::syncColumnToHeader(int logical)
{
    TableColumn* column = columnAtLogical(logical);
    QHeaderView* header = m_view->header();
    // Set while the header is changed so the sectionResized handler doesn't treat these resizes as
    // user resizes.
    m_syncingHeader = true;
    header->setSectionHidden(logical, column->isHidden());
    // Only columns with UserResizingMask can be dragged wider or narrower in the header.
    header->setSectionResizeMode(logical, column->resizingMask() & TableColumn::UserResizingMask ? QHeaderView::Interactive
                                                                                                   : QHeaderView::Fixed);
    // The header holds whole pixels, so a width of 100.6 shows as 101 while the column keeps
    // 100.6.
    header->resizeSection(logical, int(std::lround(column->width())));
    m_syncingHeader = false;
    // Makes the header fetch the title and tooltip again.
    m_model->headerDataChanged(Qt::Horizontal, logical, logical);
}

// Rows -------------------------------------------------------------------------------------

int TableView::numberOfRows() const
{
    // A Content binding wins over the data source even when both are set.
    if (bindingNamed(BindingName::Content))
        return int(m_rowObjects.size());
    // A negative count from the data source becomes 0.
    return m_dataSource ? std::max(0, m_dataSource->numberOfRowsInTableView(const_cast<TableView&>(*this))) : 0;
}

QVariant TableView::rowModelObject(int row) const
{
    // Out-of-range rows give a null value.
    return row >= 0 && row < m_rowObjects.size() ? m_rowObjects.at(row) : QVariant();
}

QVariant TableView::objectValueAt(TableColumn* column, int row) const
{
    if (!column)
        return {};
    // A column bound under arrangedObjects reads the row object by key path, or, for a row that
    // isn't an object, looks the whole key path up as one map key. A key path exception gives
    // null. The result then passes through the binding's display transform.
    if (const QString key = column->boundRowKeyPath(); !key.isEmpty()) {
        QVariant value;
        if (ObjectRef object = kvc::toObject(rowModelObject(row))) {
            try {
                value = object->valueForKeyPath(key);
            } catch (const Exception&) {
                value = QVariant();
            }
        } else {
            value = rowModelObject(row).toMap().value(key);
        }
        return column->bindingNamed(BindingName::Value)->displayForModelValue(value).value;
    }
    // Unbound columns ask the data source, and give null without one.
    if (m_dataSource)
        return m_dataSource->objectValueForTableColumn(const_cast<TableView&>(*this), column, row);
    return {};
}

void TableView::reloadData()
{
    // A reset with no change makes Qt read all counts again.
    m_model->reset([] {});
    for (int logical = 0; logical < numberOfColumns(); ++logical)
        syncColumnToHeader(logical);
    applySelection(m_selection); // rows that went away drop out
}

void TableView::reloadDataForRows(const IndexSet& rows)
{
    // Rows past the current count are skipped, and each remaining row is marked changed across
    // every column.
    for (qsizetype row : rows)
        if (row < numberOfRows())
            Q_EMIT m_model->dataChanged(m_model->index(int(row), 0), m_model->index(int(row), numberOfColumns() - 1));
    m_view->viewport()->update();
}

// These bracket row changes made from outside; each will call must be followed by its did call, as
// Qt's model requires.
void TableView::rowsWillChange() { m_model->beginResetModel(); }
void TableView::rowsDidChange() { m_model->endResetModel(); }
void TableView::rowsWillInsert(int first, int last) { m_model->beginInsertRows(QModelIndex(), first, last); }
void TableView::rowsDidInsert() { m_model->endInsertRows(); }
void TableView::rowsWillRemove(int first, int last) { m_model->beginRemoveRows(QModelIndex(), first, last); }
void TableView::rowsDidRemove() { m_model->endRemoveRows(); }

void TableView::setRowHeight(double height)
{
    // Heights below 1 become 1, and the view lays out again at once.
    m_rowHeight = std::max(1.0, height);
    m_view->doItemsLayout();
}

double TableView::rowHeightForSizeStyle(RowSizeStyle style)
{
    switch (style) {
    case RowSizeStyle::Small: return 20;
    case RowSizeStyle::Medium: return 24;
    case RowSizeStyle::Large: return 32;
    case RowSizeStyle::Custom: break;
    }
    // Custom has no fixed height, and setRowSizeStyle leaves the current height in place for it.
    return 0;
}

void TableView::setRowSizeStyle(RowSizeStyle style)
{
    m_rowSizeStyle = style;
    if (style != RowSizeStyle::Custom)
        setRowHeight(rowHeightForSizeStyle(style));
}

void TableView::setIntercellSpacing(QSizeF spacing)
{
    m_intercellSpacing = spacing;
    m_view->viewport()->update();
}

void TableView::setGridStyleMask(unsigned mask)
{
    m_gridStyle = mask;
    m_view->viewport()->update();
}

void TableView::setUsesAlternatingRowBackgroundColors(bool on)
{
    m_alternating = on;
    m_view->viewport()->update();
}

void TableView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    m_highlightStyle = style;
    QPalette palette = m_view->palette();
    // The base colour is stored in the palette; drawRowBackground reads it back for unselected
    // source-list rows.
    const QColor base = style == SelectionHighlightStyle::SourceList ? QColor::fromRgbF(0.89f, 0.91f, 0.94f)
                                                                      : SystemColors::controlBackground().toQColor();
    palette.setColor(QPalette::Base, base);
    m_view->setPalette(palette);
    m_view->viewport()->update();
}

void TableView::setColumnAutoresizingStyle(ColumnAutoresizingStyle style)
{
    m_columnAutoresizingStyle = style;
    // Only LastColumnOnly stretches the last section; every other style leaves section widths as
    // they are.
    m_view->header()->setStretchLastSection(style == ColumnAutoresizingStyle::LastColumnOnly);
}

void TableView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    // Qt's own click selection follows the same rule that SelectionModel enforces.
    m_view->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

double TableView::heightOfRow(int row)
{
    // The delegate's height is used only when positive; 0 or less falls back to m_rowHeight.
    if (m_delegate)
        if (const double height = m_delegate->heightOfRow(*this, row); height > 0)
            return height;
    return m_rowHeight;
}

bool TableView::isGroupRow(int row)
{
    return m_delegate && m_delegate->isGroupRow(*this, row);
}

// Drawing ----------------------------------------------------------------------------------

void TableView::drawRowBackground(QPainter& painter, const QRectF& rect, int row, bool selected)
{
    const bool sourceList = m_highlightStyle == SelectionHighlightStyle::SourceList;
    QColor color;
    // In order of precedence: selection, then the source-list base, then alternating odd rows,
    // then the plain background.
    if (selected)
        color = SystemColors::alternateSelectedControl().toQColor();
    else if (sourceList)
        color = m_view->palette().color(QPalette::Base);
    else if (m_alternating && row % 2 == 1)
        color = QColor::fromRgbF(0.957f, 0.961f, 0.961f);
    else
        color = SystemColors::controlBackground().toQColor();
    painter.fillRect(rect, color);
}

void TableView::willDisplayCell(Cell& cell, TableColumn* column, int row)
{
    if (m_delegate)
        m_delegate->willDisplayCell(*this, cell, column, row);
}

void TableView::drawCell(QPainter& painter, const QRectF& rect, int logicalColumn, int row, bool selected)
{
    TableColumn* column = columnAtLogical(logicalColumn);
    // One cell per column is reconfigured for every row, so anything set for one row must be
    // undone before the next row.
    Cell& cell = column->dataCell();
    const bool group = isGroupRow(row);
    cell.setObjectValue(objectValueAt(column, row));
    cell.setHighlighted(selected);
    cell.setBackgroundStyle(selected ? BackgroundStyle::Dark : BackgroundStyle::Light);
    // The font is saved so group rows can switch to bold and restore it after drawing.
    const Font font = cell.font();
    if (group)
        cell.setFont(Font::boldSystemFont(Font::smallSystemFontSize()));
    willDisplayCell(cell, column, row);
    // Inset by half the spacing on each side: spacing (3, 2) moves each edge in by 1.5
    // horizontally and 1 vertically.
    const QRectF spaced = rect.adjusted(m_intercellSpacing.width() / 2, m_intercellSpacing.height() / 2,
                                        -m_intercellSpacing.width() / 2, -m_intercellSpacing.height() / 2);
    drawOutlineDecoration(painter, spaced, logicalColumn, row);
    // Unselected source-list group headings are drawn in capitals and the secondary label colour.
    if (group && m_highlightStyle == SelectionHighlightStyle::SourceList && !selected) {
        cell.setTextColor(SystemColors::secondaryLabel().toQColor());
        cell.setObjectValue(cell.stringValue().toUpper());
    }
    cell.drawWithFrame(painter, cellContentRect(spaced, logicalColumn, row), this);
    if (group)
        cell.setFont(font);
    // The text colour is reset to an invalid QColor after any source-list group row, selected or
    // not.
    if (group && m_highlightStyle == SelectionHighlightStyle::SourceList)
        cell.setTextColor(QColor());
    // Grid lines run on the half-pixel along each cell's right and bottom edges, outside the
    // spaced area.
    if (m_gridStyle & (SolidVerticalGridLineMask | SolidHorizontalGridLineMask))
        painter.setPen(SystemColors::grid().toQColor());
    if (m_gridStyle & SolidVerticalGridLineMask)
        painter.drawLine(QPointF(rect.right() + 0.5, rect.top()), QPointF(rect.right() + 0.5, rect.bottom() + 1));
    if (m_gridStyle & SolidHorizontalGridLineMask)
        painter.drawLine(QPointF(rect.left(), rect.bottom() + 0.5), QPointF(rect.right() + 1, rect.bottom() + 0.5));
}

// Selection --------------------------------------------------------------------------------

void TableView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection)
{
    // Goes straight to applySelection, so the delegate is not asked about these rows.
    IndexSet selection = byExtendingSelection ? m_selection : IndexSet();
    selection.addIndexes(rows);
    applySelection(selection);
}

void TableView::deselectAll()
{
    applySelection(IndexSet());
}

void TableView::proposeSelection(const IndexSet& proposed)
{
    IndexSet allowed;
    // Rows already selected stay without asking; each new row must pass shouldSelectRow.
    for (qsizetype row : proposed)
        if (m_selection.containsIndex(row) || !m_delegate || m_delegate->shouldSelectRow(*this, int(row)))
            allowed.addIndex(row);
    if (m_delegate)
        allowed = m_delegate->selectionIndexesForProposedSelection(*this, allowed);
    // An empty result is refused when empty selection isn't allowed: the current selection stays,
    // unless it is already empty.
    if (allowed.isEmpty() && !m_allowsEmptySelection && !m_selection.isEmpty())
        allowed = m_selection;
    applySelection(allowed);
}

void TableView::applySelection(const IndexSet& requested)
{
    IndexSet rows;
    const int count = numberOfRows();
    // Rows outside the current count are dropped: {2, 9} with 5 rows gives {2}.
    for (qsizetype row : requested)
        if (row >= 0 && row < count)
            rows.addIndex(row);
    m_applyingSelection = true;
    QItemSelection selection;
    for (qsizetype row : rows)
        selection.select(m_model->index(int(row), 0), m_model->index(int(row), std::max(0, numberOfColumns() - 1)));
    // Qt is always updated, even for an unchanged set, so the view matches after reloads.
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_applyingSelection = false;
    // Notifications and the binding write happen only when the set of rows changed.
    if (rows == m_selection)
        return;
    m_selection = rows;
    qtSelectionChanged();
}

void TableView::qtSelectionChanged()
{
    // With the left button down, the change is reported as in progress and flagged, so
    // qtMouseReleased reports it as finished once.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // Still dragging: told as changing now, as changed when the button goes up.
        m_selectionChangingByMouse = true;
        postNotification(TableViewSelectionIsChangingNotification);
        writeSelectionBinding();
        return;
    }
    m_selectionChangingByMouse = false;
    postNotification(TableViewSelectionDidChangeNotification);
    if (m_delegate)
        m_delegate->selectionDidChange(*this);
    writeSelectionBinding();
}

void TableView::qtMouseReleased()
{
    // Only a selection changed during this press is reported here.
    if (!m_selectionChangingByMouse)
        return;
    m_selectionChangingByMouse = false;
    postNotification(TableViewSelectionDidChangeNotification);
    if (m_delegate)
        m_delegate->selectionDidChange(*this);
}

void TableView::writeSelectionBinding()
{
    // Written only when the binding's value differs, so a value the binding delivered is not
    // written back to it.
    if (Binding* binding = bindingNamed(BindingName::SelectionIndexes);
        binding && !(binding->modelValue().value<IndexSet>() == m_selection))
        binding->setModelValue(QVariant::fromValue(m_selection));
}

// Sorting and clicks -------------------------------------------------------------------------

void TableView::setSortDescriptors(const QList<SortDescriptorRef>& descriptors)
{
    const QList<SortDescriptorRef> old = m_sortDescriptors;
    m_sortDescriptors = descriptors;
    QHeaderView* header = m_view->header();
    int indicated = -1;
    // The indicated column is the last one whose prototype key matches the primary descriptor's
    // key.
    if (!descriptors.isEmpty())
        for (int logical = 0; logical < numberOfColumns(); ++logical)
            if (const SortDescriptorRef& prototype = columnAtLogical(logical)->sortDescriptorPrototype();
                prototype && prototype->key() == descriptors.first()->key())
                indicated = logical;
    header->setSortIndicatorShown(indicated >= 0);
    if (indicated >= 0)
        header->setSortIndicator(indicated, descriptors.first()->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The change handlers run only when the list really differs from the old one.
    if (!sortDescriptorsEqual(old, descriptors))
        sortDescriptorsChanged(old);
}

void TableView::sortDescriptorsChanged(const QList<SortDescriptorRef>& old)
{
    // The data source is told first, then the delegate, then the bound model.
    if (m_dataSource)
        m_dataSource->sortDescriptorsDidChange(*this, old);
    if (m_delegate)
        m_delegate->sortDescriptorsDidChange(*this, old);
    if (Binding* binding = bindingNamed(BindingName::SortDescriptors))
        binding->setModelValue(QVariant::fromValue(m_sortDescriptors));
}

namespace {

// The same order the other way round: group headings keep their own class, others compare
// their values as the original does.
SortDescriptorRef reversed(const SortDescriptorRef& descriptor)
{
    // A new descriptor is built each time; the one it reverses is left as it was.
    if (dynamic_cast<const TarvikCollectionSortDescriptor*>(descriptor.get()))
        return std::make_shared<TarvikCollectionSortDescriptor>(descriptor->key(), !descriptor->ascending());
    return std::make_shared<SortDescriptor>(descriptor->key(), !descriptor->ascending(),
                                            [descriptor](const QVariant& a, const QVariant& b) { return descriptor->compareValues(a, b); });
}

} // namespace

void TableView::clickHeaderOfColumn(int visualColumn)
{
    const std::vector<TableColumn*> columns = tableColumns();
    if (visualColumn < 0 || visualColumn >= int(columns.size()))
        return;
    TableColumn* column = columns[visualColumn];
    // Columns without a prototype don't sort, but the delegate still hears of the click.
    if (const SortDescriptorRef& prototype = column->sortDescriptorPrototype()) {
        QList<SortDescriptorRef> descriptors = m_sortDescriptors;
        // Clicking the primary column again reverses it: [date↑, name↑] becomes [date↓, name↑].
        if (!descriptors.isEmpty() && descriptors.first()->key() == prototype->key()) {
            descriptors.first() = reversed(descriptors.first());
        } else {
            // Any other column's key is removed from the list and its prototype put first, so
            // [name↑, date↓] with a click on date becomes [date as prototyped, name↑].
            descriptors.removeIf([&](const SortDescriptorRef& d) { return d->key() == prototype->key(); });
            descriptors.prepend(prototype);
        }
        setSortDescriptors(descriptors);
    }
    if (m_delegate)
        m_delegate->didClickTableColumn(*this, column);
}

bool TableView::qtPressed(QPointF, Qt::KeyboardModifiers)
{
    // The default consumes no press.
    return false;
}

void TableView::qtClicked(QPointF viewportPoint, bool doubleClick)
{
    const QModelIndex index = m_view->indexAt(viewportPoint.toPoint());
    // The clicked row and column are kept for the action's target to read; the column is visual,
    // and a click on empty space gives -1 for both.
    m_clickedRow = index.isValid() ? index.row() : -1;
    m_clickedColumn = index.isValid() ? m_view->header()->visualIndex(index.column()) : -1;
    if (!doubleClick) {
        sendAction();
        return;
    }
    // A set double action goes to the target; without one, a double-click on a cell edits it.
    if (!m_doubleAction.isEmpty()) {
        Application::shared().sendAction(m_doubleAction, target(), this);
        return;
    }
    if (m_clickedRow >= 0 && m_clickedColumn >= 0)
        editColumn(m_clickedColumn, m_clickedRow);
}

// Geometry ---------------------------------------------------------------------------------

namespace {
QPointF scrollOffset(const QTreeView& view)
{
    // The scroll bar values give the viewport's offset into the content, in pixels.
    return QPointF(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
}
} // namespace

int TableView::rowAtPoint(QPointF point) const
{
    // Points are in content coordinates and are shifted into the viewport for Qt.
    const QModelIndex index = m_view->indexAt((point - scrollOffset(*m_view)).toPoint());
    return index.isValid() ? index.row() : -1;
}

int TableView::columnAtPoint(QPointF point) const
{
    const int logical = m_view->header()->logicalIndexAt(int(point.x() - scrollOffset(*m_view).x()));
    // The header returns a logical index, which is turned into a visual one.
    return logical < 0 ? -1 : m_view->header()->visualIndex(logical);
}

QRectF TableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows() || numberOfColumns() == 0)
        return {};
    QRectF rect;
    // Hidden sections are skipped; the union of the shown cells is shifted back into content
    // coordinates.
    for (int logical = 0; logical < numberOfColumns(); ++logical)
        if (!m_view->header()->isSectionHidden(logical))
            rect = rect.united(QRectF(m_view->visualRect(m_model->index(row, logical))));
    return rect.translated(scrollOffset(*m_view));
}

QRectF TableView::rectOfColumn(int column) const
{
    const std::vector<TableColumn*> columns = tableColumns();
    if (column < 0 || column >= int(columns.size()))
        return {};
    const int logical = logicalIndexOf(columns[column]);
    const QHeaderView* header = m_view->header();
    // The height is the row count times m_rowHeight; per-row delegate heights are not used here.
    return QRectF(header->sectionPosition(logical), 0, header->sectionSize(logical),
                  double(numberOfRows()) * m_rowHeight);
}

QRectF TableView::frameOfCellAtColumn(int column, int row) const
{
    const std::vector<TableColumn*> columns = tableColumns();
    if (column < 0 || column >= int(columns.size()) || row < 0 || row >= numberOfRows())
        return {};
    const QRectF rect(m_view->visualRect(m_model->index(row, logicalIndexOf(columns[column]))));
    // Inset by half the intercell spacing, the same way drawCell insets each cell.
    return rect.translated(scrollOffset(*m_view))
        .adjusted(m_intercellSpacing.width() / 2, m_intercellSpacing.height() / 2, -m_intercellSpacing.width() / 2,
                  -m_intercellSpacing.height() / 2);
}

void TableView::scrollRowToVisible(int row)
{
    if (row >= 0 && row < numberOfRows())
        m_view->scrollTo(m_model->index(row, 0));
}

std::pair<int, int> TableView::visibleRowRange() const
{
    // Probes a point just inside the viewport's top and bottom. When the rows end above the
    // bottom, the last row is used, so an empty table gives {0, -1}.
    const QModelIndex first = m_view->indexAt(QPoint(1, 1));
    const QModelIndex last = m_view->indexAt(QPoint(1, m_view->viewport()->height() - 1));
    const int from = first.isValid() ? first.row() : 0;
    return {from, last.isValid() ? last.row() : numberOfRows() - 1};
}

// Editing ----------------------------------------------------------------------------------

void TableView::editColumn(int column, int row)
{
    const std::vector<TableColumn*> columns = tableColumns();
    if (column < 0 || column >= int(columns.size()) || row < 0 || row >= numberOfRows())
        return;
    TableColumn* tableColumn = columns[column];
    // Both the column's own flag and the delegate must allow the edit.
    if (!tableColumn->isEditable() || (m_delegate && !m_delegate->shouldEditTableColumn(*this, tableColumn, row)))
        return;
    Cell& cell = tableColumn->dataCell();
    cell.setObjectValue(objectValueAt(tableColumn, row));
    // The editor lives in the viewport, so the frame is shifted back out of content coordinates.
    const QRectF frame = frameOfCellAtColumn(column, row).translated(-scrollOffset(*m_view));
    // A callback that arrives after the table is gone does nothing.
    WeakPtr<TableView> alive(this);
    m_fieldEditor = cell.editWithFrame(frame, m_view->viewport(), [this, alive, tableColumn, row](const QString& text, bool committed) {
        // A cancelled edit writes nothing.
        if (!alive || !committed)
            return;
        QVariant value = text;
        // Text the formatter can't convert is dropped without a write.
        if (const auto& formatter = tableColumn->dataCell().formatter(); formatter && !formatter->getObjectValue(value, text))
            return;
        setEditedValue(tableColumn, row, value);
    });
}

QLineEdit* TableView::currentFieldEditor() const
{
    return m_fieldEditor.data();
}

bool TableView::setEditedValue(TableColumn* column, int row, const QVariant& value)
{
    bool written = false;
    if (const QString key = column->boundRowKeyPath(); !key.isEmpty()) {
        // A bound column converts the text back through the binding's transform and sets it by key
        // path. A failed conversion, a row that isn't an object, or an exception leaves it
        // unwritten.
        const std::optional<QVariant> model = column->bindingNamed(BindingName::Value)->modelValueForDisplayValue(value);
        ObjectRef object = kvc::toObject(rowModelObject(row));
        if (model && object) {
            try {
                object->setValueForKeyPath(*model, key);
                written = true;
            } catch (const Exception&) {
                written = false;
            }
        }
    } else if (m_dataSource) {
        m_dataSource->setObjectValue(*this, value, column, row);
        written = true;
    }
    // The row is redrawn whether or not the write succeeded, which shows the value as it really
    // is.
    reloadDataForRows(IndexSet{row});
    return written;
}

// Bindings ---------------------------------------------------------------------------------

QStringList TableView::exposedBindings() const
{
    return {BindingName::Content, BindingName::SelectionIndexes, BindingName::SortDescriptors, BindingName::Enabled,
            BindingName::Hidden};
}

void TableView::boundValueChanged(const QString& name)
{
    const Binding* binding = bindingNamed(name);
    if (!binding)
        return;
    if (name == BindingName::Content) {
        // A controller about to rearrange again: wait for its last rearrangement.
        if (auto* coalescing = dynamic_cast<QZArrayController*>(binding->observedObject().get()); coalescing && coalescing->willRearrangeLater())
            return;
        m_rowObjects = binding->modelValue().toList();
        contentDidChange();
        // Selected indexes refer to the new rows, so the bound selection is applied again after
        // they change.
        if (const Binding* selection = bindingNamed(BindingName::SelectionIndexes))
            applySelection(selection->modelValue().value<IndexSet>());
    } else if (name == BindingName::SelectionIndexes) {
        applySelection(binding->modelValue().value<IndexSet>());
    } else if (name == BindingName::SortDescriptors) {
        const QList<SortDescriptorRef> descriptors = binding->modelValue().value<QList<SortDescriptorRef>>();
        if (!sortDescriptorsEqual(descriptors, m_sortDescriptors))
            setSortDescriptors(descriptors);
    } else {
        Control::boundValueChanged(name);
    }
}

void TableView::columnBindingChanged(TableColumn& column)
{
    // A column without a value binding only needs a repaint.
    if (!column.bindingNamed(BindingName::Value)) {
        m_view->viewport()->update();
        return;
    }
    adoptControllerFromColumn(column);
    m_view->viewport()->update();
}

void TableView::adoptControllerFromColumn(TableColumn& column)
{
    const Binding* binding = column.bindingNamed(BindingName::Value);
    if (!binding || column.boundRowKeyPath().isEmpty())
        return;
    const ObjectRef& controller = binding->observedObject();
    // Columns bound to a controller's arranged objects bring the table's own bindings to it.
    if (!bindingNamed(BindingName::Content))
        bind(BindingName::Content, controller, QStringLiteral("arrangedObjects"));
    // Only array controllers also take the table's selection and sort bindings.
    if (dynamic_cast<ArrayController*>(controller.get())) {
        if (!bindingNamed(BindingName::SelectionIndexes))
            bind(BindingName::SelectionIndexes, controller, QStringLiteral("selectionIndexes"));
        if (!bindingNamed(BindingName::SortDescriptors))
            bind(BindingName::SortDescriptors, controller, QStringLiteral("sortDescriptors"));
    }
}

// Drops ------------------------------------------------------------------------------------

std::pair<int, TableViewDropOperation> TableView::dropTargetAt(QPointF windowPoint) const
{
    // Converts from window to view, from view to the table widget, then into the viewport where Qt
    // finds rows.
    const QPointF inView = convertPointFromView(windowPoint, nullptr);
    const QPointF inQt = qtRect(QRectF(inView, QSizeF())).topLeft();
    const QPointF inViewport = QPointF(m_view->viewport()->mapFrom(this, inQt.toPoint()));
    const QModelIndex index = m_view->indexAt(inViewport.toPoint());
    if (!index.isValid())
        return {numberOfRows(), TableViewDropOperation::Above};
    const QRectF rect(m_view->visualRect(index));
    // The top quarter drops above the row, the bottom quarter above the next row, and the middle
    // onto the row. For row 3 spanning y 60–80: y 63 gives (3, Above), y 77 gives (4, Above) and y
    // 70 gives (3, On).
    const double quarter = rect.height() / 4;
    if (inViewport.y() < rect.top() + quarter)
        return {index.row(), TableViewDropOperation::Above};
    if (inViewport.y() > rect.bottom() - quarter)
        return {index.row() + 1, TableViewDropOperation::Above};
    return {index.row(), TableViewDropOperation::On};
}

void TableView::setDraggingSourceOperationMask(unsigned mask, bool local)
{
    (local ? m_localDragMask : m_foreignDragMask) = mask;
}

std::shared_ptr<DraggingSession> TableView::dragRowsWithIndexes(const IndexSet& rows, QPointF windowPoint)
{
    // No drag without a data source, with no rows, or when the last row is past the count.
    if (!m_dataSource || rows.isEmpty() || rows.lastIndex() >= qsizetype(numberOfRows()))
        return {};
    // Written once up front, so a data source that declines starts no drag at all.
    auto written = std::make_shared<Pasteboard>();
    if (!m_dataSource->writeRowsWithIndexes(*this, rows, *written))
        return {};
    QRectF frame;
    // The frame is the union of the dragged rows in content coordinates.
    for (qsizetype row : rows.indexes())
        frame = frame.united(rectOfRow(int(row)));
    // The dragged rows as they show, half transparent.
    const QRectF shown = frame.translated(-scrollOffset(*m_view)).intersected(QRectF(m_view->viewport()->rect()));
    Image image;
    if (!shown.isEmpty()) {
        // The picture covers only the visible part; each visible row is grabbed from the viewport
        // and placed at its offset inside it.
        QImage picture(shown.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setOpacity(0.7);
        for (qsizetype row : rows.indexes()) {
            const QRectF rect = rectOfRow(int(row)).translated(-scrollOffset(*m_view));
            if (rect.intersects(shown))
                painter.drawPixmap(rect.topLeft() - shown.topLeft(), m_view->viewport()->grab(rect.toAlignedRect()));
        }
        painter.end();
        image = Image::fromBitmap(picture);
    }
    // When the session asks, every type written up front is copied into its pasteboard.
    DraggingItem item{[written](Pasteboard& pasteboard) {
                          for (const QString& type : written->types())
                              pasteboard.setData(written->dataForType(type), type);
                      },
                      frame, image};
    // Made on first use and kept for later drags.
    if (!m_rowDragSource)
        m_rowDragSource = std::make_unique<RowDragSource>(*this);
    return beginDraggingSession(*this, {item}, windowPoint, *m_rowDragSource);
}

bool TableView::qtDraggedFrom(QPointF pressViewportPoint)
{
    const QModelIndex index = m_view->indexAt(pressViewportPoint.toPoint());
    if (!index.isValid() || !m_dataSource)
        return false;
    const int row = index.row();
    // A press on a selected row drags the whole selection; any other row is dragged alone.
    const IndexSet rows = m_selection.containsIndex(row) ? m_selection : IndexSet{qsizetype(row)};
    const QPointF inTable = QPointF(m_view->viewport()->mapTo(this, pressViewportPoint.toPoint()));
    // The press point is turned from viewport to table widget, to view coordinates, and then to
    // window coordinates for the session.
    const QPointF inWindow = convertPointToView(viewPointFromQt(inTable), nullptr);
    if (!dragRowsWithIndexes(rows, inWindow))
        return false;
    // The press began a drag, not a selection by dragging.
    qtMouseReleased();
    return true;
}

unsigned TableView::draggingEntered(DraggingInfo& info)
{
    const auto [row, operation] = dropTargetAt(info.draggingLocation());
    // The data source's verdict is kept as the last operation; without a data source nothing is
    // allowed.
    m_lastOperation = m_dataSource ? m_dataSource->validateDrop(*this, info, row, operation) : DragOperationNone;
    return m_lastOperation;
}

bool TableView::performDragOperation(DraggingInfo& info)
{
    const auto [row, operation] = dropTargetAt(info.draggingLocation());
    // The drop is accepted only when a data source takes it at the computed row and operation.
    return m_dataSource && m_dataSource->acceptDrop(*this, info, row, operation);
}

} // namespace platform
