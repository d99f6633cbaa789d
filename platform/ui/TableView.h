#pragma once

#include "platform/core/IndexSet.h"
#include "platform/ui/Control.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableColumn.h"

#include <QLineEdit>
#include <memory>
#include <vector>

class QTreeView;

namespace platform {

class TableView;

inline const QString TableViewSelectionDidChangeNotification = QStringLiteral("NSTableViewSelectionDidChangeNotification");
inline const QString TableViewSelectionIsChangingNotification = QStringLiteral("NSTableViewSelectionIsChangingNotification");
inline const QString TableViewColumnDidMoveNotification = QStringLiteral("NSTableViewColumnDidMoveNotification");
inline const QString TableViewColumnDidResizeNotification = QStringLiteral("NSTableViewColumnDidResizeNotification");

enum class TableViewDropOperation { On = 0, Above = 1 };

// Rows and their values for a table without bindings.
class TableViewDataSource : public virtual Weakable {
public:
    virtual int numberOfRowsInTableView(TableView&) { return 0; }
    virtual QVariant objectValueForTableColumn(TableView&, TableColumn*, int /*row*/) { return {}; }
    virtual void setObjectValue(TableView&, const QVariant& /*value*/, TableColumn*, int /*row*/) {}
    virtual void sortDescriptorsDidChange(TableView&, const QList<SortDescriptorRef>& /*oldDescriptors*/) {}
    virtual unsigned validateDrop(TableView&, DraggingInfo&, int /*row*/, TableViewDropOperation) { return DragOperationNone; }
    virtual bool acceptDrop(TableView&, DraggingInfo&, int /*row*/, TableViewDropOperation) { return false; }
    // Dragging rows out: writes the rows' data and answers true to start the drag; the
    // default starts none.
    virtual bool writeRowsWithIndexes(TableView&, const IndexSet& /*rows*/, Pasteboard&) { return false; }
};

// What a table asks and tells its delegate; every method has a default.
class TableViewDelegate : public virtual Weakable {
public:
    // Called for every drawn cell, just before it draws: the per-cell decoration hook.
    virtual void willDisplayCell(TableView&, Cell&, TableColumn*, int /*row*/) {}
    virtual bool shouldSelectRow(TableView&, int /*row*/) { return true; }
    virtual IndexSet selectionIndexesForProposedSelection(TableView&, const IndexSet& proposed) { return proposed; }
    virtual bool isGroupRow(TableView&, int /*row*/) { return false; }
    // A height for the row; 0 or less uses the table's row height.
    virtual double heightOfRow(TableView&, int /*row*/) { return 0; }
    virtual bool shouldEditTableColumn(TableView&, TableColumn*, int /*row*/) { return true; }
    virtual void sortDescriptorsDidChange(TableView&, const QList<SortDescriptorRef>& /*oldDescriptors*/) {}
    virtual void didClickTableColumn(TableView&, TableColumn*) {}
    virtual void mouseDownInHeaderOfTableColumn(TableView&, TableColumn*) {}
    virtual void selectionDidChange(TableView&) {}
};

// Rows of values in columns, over a QTreeView and its QHeaderView. Rows come from a data
// source or from bindings (content from an array controller's arrangedObjects, columns bound
// to "arrangedObjects.<key>", selection indexes, sort descriptors). Columns are listed in their
// visual order. Coordinates of rows and cells are the table's content, y down from row 0.
class TableView : public Control, public DraggingDestination {
public:
    enum GridStyle : unsigned { GridNone = 0, SolidVerticalGridLineMask = 1, SolidHorizontalGridLineMask = 2 };
    enum class SelectionHighlightStyle { Regular, SourceList };
    // LastColumnOnly: the last column fills what the other columns and a shown scroller leave.
    enum class ColumnAutoresizingStyle { None, LastColumnOnly };
    // Row heights by size, as the platform numbers them; Custom keeps the set row height.
    enum class RowSizeStyle : int { Custom = -1, Small = 1, Medium = 2, Large = 3 };

    explicit TableView(const QRectF& frame = QRectF());
    ~TableView() override;

    // Takes the keyboard (arrow keys, type-select) while enabled, so clicks, the key-view loop
    // and the views that hand the focus on reach it.
    bool acceptsFirstResponder() const override { return isEnabled(); }

    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_delegate.get(); }
    // A delegate may give rows their own heights, so rows stop sharing one.
    void setDelegate(TableViewDelegate* delegate);

    // Columns, in visual order.
    std::vector<TableColumn*> tableColumns() const;
    int numberOfColumns() const { return static_cast<int>(m_columns.size()); }
    void addTableColumn(std::unique_ptr<TableColumn> column);
    void removeTableColumn(TableColumn* column);
    // The column's visual index; −1 when there is none.
    int columnWithIdentifier(const QString& identifier) const;
    TableColumn* tableColumnWithIdentifier(const QString& identifier) const;
    void moveColumn(int from, int to);
    std::shared_ptr<Menu> headerMenu() const { return m_headerMenu; }
    void setHeaderMenu(std::shared_ptr<Menu> menu) { m_headerMenu = std::move(menu); }

    virtual int numberOfRows() const;
    virtual void reloadData();
    void reloadDataForRows(const IndexSet& rows);
    // The value a column shows in a row (data source or binding), before the cell formats it.
    virtual QVariant objectValueAt(TableColumn* column, int row) const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    RowSizeStyle rowSizeStyle() const { return m_rowSizeStyle; }
    // Sets the row height of the size (Small 20, Medium 24, Large 32 pt).
    void setRowSizeStyle(RowSizeStyle style);
    static double rowHeightForSizeStyle(RowSizeStyle style);
    QSizeF intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(QSizeF spacing);
    unsigned gridStyleMask() const { return m_gridStyle; }
    void setGridStyleMask(unsigned mask);
    bool usesAlternatingRowBackgroundColors() const { return m_alternating; }
    void setUsesAlternatingRowBackgroundColors(bool on);
    SelectionHighlightStyle selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);
    ColumnAutoresizingStyle columnAutoresizingStyle() const { return m_columnAutoresizingStyle; }
    void setColumnAutoresizingStyle(ColumnAutoresizingStyle style);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    const QList<SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptorRef>& descriptors);

    // Selection.
    const IndexSet& selectedRowIndexes() const { return m_selection; }
    int selectedRow() const { return static_cast<int>(m_selection.lastIndex()); }
    void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectAll();
    // The user's selection: what the delegate lets through of `proposed` is selected.
    void proposeSelection(const IndexSet& proposed);

    // Clicks.
    const QString& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(const QString& action) { m_doubleAction = action; }
    int clickedRow() const { return m_clickedRow; }
    int clickedColumn() const { return m_clickedColumn; }
    // A click on the header of the column at a visual index: sorts by its prototype.
    void clickHeaderOfColumn(int column);

    // Geometry in content coordinates.
    int rowAtPoint(QPointF point) const;
    int columnAtPoint(QPointF point) const;
    QRectF rectOfRow(int row) const;
    QRectF rectOfColumn(int column) const;
    QRectF frameOfCellAtColumn(int column, int row) const;
    void scrollRowToVisible(int row);
    // The rows that show now.
    std::pair<int, int> visibleRowRange() const;

    // Editing a cell through its column's data cell and a field editor.
    void editColumn(int column, int row);
    QLineEdit* currentFieldEditor() const;

    // The Qt view inside, for tests, rendering and benchmarks.
    QTreeView* qtView() const;

    QStringList exposedBindings() const override;

    // Drops of rows: above or on a row, as the data source validates them.
    unsigned draggingEntered(DraggingInfo& info) override;
    unsigned draggingUpdated(DraggingInfo& info) override { return draggingEntered(info); }
    bool performDragOperation(DraggingInfo& info) override;
    // Where a drop at a window point goes.
    std::pair<int, TableViewDropOperation> dropTargetAt(QPointF windowPoint) const;

    // Drags of rows out of the table, started by pressing on a row and moving past the
    // drag distance; the data source writes them. What the drag allows within and outside
    // the application (Copy | Move within, Copy outside until set).
    void setDraggingSourceOperationMask(unsigned mask, bool local);
    unsigned draggingSourceOperationMask(bool local) const { return local ? m_localDragMask : m_foreignDragMask; }
    // Starts a drag of `rows` at a point in the window; null when the data source writes nothing.
    std::shared_ptr<DraggingSession> dragRowsWithIndexes(const IndexSet& rows, QPointF windowPoint);

    // For the columns.
    void columnDidChange(TableColumn& column);
    void columnBindingChanged(TableColumn& column);

    // For the Qt view: draws one cell.
    void drawCell(QPainter& painter, const QRectF& rect, int logicalColumn, int row, bool selected);
    virtual void drawRowBackground(QPainter& painter, const QRectF& rect, int row, bool selected);
    virtual double heightOfRow(int row);
    virtual bool isGroupRow(int row);
    void qtSelectionChanged();
    // The mouse button went up: a selection made by dragging is final.
    void qtMouseReleased();
    // A press in the Qt view; true when the table used it (a disclosure triangle).
    virtual bool qtPressed(QPointF viewportPoint, Qt::KeyboardModifiers modifiers);
    void qtClicked(QPointF viewportPoint, bool doubleClick);
    // The mouse moved with the button down from a press at `pressPoint`; true when a drag of
    // rows started (the Qt view then stops extending the selection).
    bool qtDraggedFrom(QPointF pressViewportPoint);
    virtual QVariant rowModelObject(int row) const;

protected:
    void boundValueChanged(const QString& binding) override;
    // Outlines shift and decorate the outline column.
    virtual QRectF cellContentRect(const QRectF& rect, int logicalColumn, int row) { (void)logicalColumn, (void)row; return rect; }
    virtual void drawOutlineDecoration(QPainter&, const QRectF&, int /*logicalColumn*/, int /*row*/) {}
    virtual void willDisplayCell(Cell& cell, TableColumn* column, int row);
    virtual void contentDidChange() { reloadData(); }
    // The row model objects from the content binding.
    QVariantList m_rowObjects;
    void rowsWillChange();
    void rowsDidChange();
    void rowsWillInsert(int first, int last);
    void rowsDidInsert();
    void rowsWillRemove(int first, int last);
    void rowsDidRemove();
    virtual void writeSelectionBinding();
    virtual void sortDescriptorsChanged(const QList<SortDescriptorRef>& old);
    virtual void adoptControllerFromColumn(TableColumn& column);
    void applySelection(const IndexSet& rows);
    bool setEditedValue(TableColumn* column, int row, const QVariant& value);
    TableColumn* columnAtLogical(int logical) const { return m_columns.at(logical).get(); }
    int logicalIndexOf(const TableColumn* column) const;

private:
    class Model;
    class ItemDelegate;
    class QtView;
    class SelectionModel;
    class RowDragSource;
    void syncColumnToHeader(int logical);

    std::unique_ptr<Model> m_model;
    QtView* m_view = nullptr;
    SelectionModel* m_selectionModel = nullptr;
    std::vector<std::unique_ptr<TableColumn>> m_columns;
    WeakPtr<TableViewDataSource> m_dataSource;
    WeakPtr<TableViewDelegate> m_delegate;
    std::shared_ptr<Menu> m_headerMenu;
    double m_rowHeight = 20;
    RowSizeStyle m_rowSizeStyle = RowSizeStyle::Custom;
    QSizeF m_intercellSpacing{3, 2};
    unsigned m_gridStyle = GridNone;
    bool m_alternating = false;
    SelectionHighlightStyle m_highlightStyle = SelectionHighlightStyle::Regular;
    ColumnAutoresizingStyle m_columnAutoresizingStyle = ColumnAutoresizingStyle::None;
    bool m_allowsMultipleSelection = true;
    bool m_allowsEmptySelection = true;
    QList<SortDescriptorRef> m_sortDescriptors;
    IndexSet m_selection;
    bool m_applyingSelection = false;
    bool m_selectionChangingByMouse = false;
    QString m_doubleAction;
    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    bool m_syncingHeader = false;
    QPointer<QLineEdit> m_fieldEditor;
    unsigned m_localDragMask = DragOperationCopy | DragOperationMove;
    unsigned m_foreignDragMask = DragOperationCopy;
    std::unique_ptr<RowDragSource> m_rowDragSource;
};

} // namespace platform
