#pragma once

#include "platform/ui/TableView.h"

#include <QSet>

namespace platform {

class OutlineView;

// Items and their values for an outline without bindings. The root's item is invalid.
class OutlineViewDataSource : public virtual Weakable {
public:
    virtual int numberOfChildrenOfItem(OutlineView&, const QVariant& /*item*/) { return 0; }
    virtual QVariant child(OutlineView&, int /*index*/, const QVariant& /*item*/) { return {}; }
    virtual bool isItemExpandable(OutlineView&, const QVariant& /*item*/) { return false; }
    virtual QVariant objectValueForTableColumn(OutlineView&, TableColumn*, const QVariant& /*item*/) { return {}; }
    virtual void setObjectValue(OutlineView&, const QVariant& /*value*/, TableColumn*, const QVariant& /*item*/) {}
};

// An outline's delegate asks by item; its row methods map rows to items.
class OutlineViewDelegate : public TableViewDelegate {
public:
    virtual void willDisplayCellForItem(OutlineView&, Cell&, TableColumn*, const QVariant& /*item*/) {}
    virtual bool isGroupItem(OutlineView&, const QVariant& /*item*/) { return false; }
    // False hides the item's disclosure triangle.
    virtual bool shouldShowOutlineCellForItem(OutlineView&, const QVariant& /*item*/) { return true; }
    virtual bool shouldSelectItem(OutlineView&, const QVariant& /*item*/) { return true; }
    virtual bool shouldExpandItem(OutlineView&, const QVariant& /*item*/) { return true; }
    virtual bool shouldCollapseItem(OutlineView&, const QVariant& /*item*/) { return true; }
    virtual void itemDidExpand(OutlineView&, const QVariant& /*item*/) {}
    virtual void itemDidCollapse(OutlineView&, const QVariant& /*item*/) {}
    virtual double heightOfRowByItem(OutlineView&, const QVariant& /*item*/) { return 0; }

    void willDisplayCell(TableView& table, Cell& cell, TableColumn* column, int row) override;
    bool isGroupRow(TableView& table, int row) override;
    bool shouldSelectRow(TableView& table, int row) override;
    double heightOfRow(TableView& table, int row) override;
};

// A table whose rows are the visible items of a tree: expanded items show their children,
// indented by level in the outline column, with a disclosure triangle. Items come from a data
// source or from the content binding to a tree controller's arrangedObjects (its nodes).
class OutlineView : public TableView {
public:
    explicit OutlineView(const QRectF& frame = QRectF());
    ~OutlineView() override;

    OutlineViewDataSource* outlineDataSource() const { return m_outlineSource.get(); }
    void setDataSource(OutlineViewDataSource* dataSource);
    OutlineViewDelegate* outlineDelegate() const { return m_outlineDelegate.get(); }
    void setDelegate(OutlineViewDelegate* delegate);

    TableColumn* outlineTableColumn() const;
    void setOutlineTableColumn(TableColumn* column) { m_outlineColumn = column; }
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double indentation);

    int numberOfRows() const override { return static_cast<int>(m_visible.size()); }
    QVariant itemAtRow(int row) const;
    int rowForItem(const QVariant& item) const;
    int levelForItem(const QVariant& item) const;
    int levelForRow(int row) const;
    QVariant parentForItem(const QVariant& item) const;
    bool isExpandable(const QVariant& item) const;
    bool isItemExpanded(const QVariant& item) const;
    void expandItem(const QVariant& item, bool expandChildren = false);
    void collapseItem(const QVariant& item, bool collapseChildren = false);
    // The triangle's rectangle in a row, in content coordinates; null when it has none.
    QRectF frameOfOutlineCellAtRow(int row) const;

    void reloadData() override;
    void reloadItem(const QVariant& item, bool reloadChildren = false);
    QVariant objectValueAt(TableColumn* column, int row) const override;
    QVariant rowModelObject(int row) const override;
    bool isGroupRow(int row) override;
    bool qtPressed(QPointF viewportPoint, Qt::KeyboardModifiers modifiers) override;

    QStringList exposedBindings() const override;

protected:
    void boundValueChanged(const QString& binding) override;
    void contentDidChange() override { reloadData(); }
    QRectF cellContentRect(const QRectF& rect, int logicalColumn, int row) override;
    void drawOutlineDecoration(QPainter& painter, const QRectF& rect, int logicalColumn, int row) override;
    void writeSelectionBinding() override;
    void adoptControllerFromColumn(TableColumn& column) override;

private:
    struct Node;
    static QString keyOf(const QVariant& item);
    Node* nodeForItem(const QVariant& item) const;
    void loadChildren(Node& node);
    void expandNode(Node& node, bool children);
    void collapseNode(Node& node, bool children);
    void rebuildVisible();
    void changingRows(const std::function<void()>& change);
    bool showsDisclosure(const Node& node) const;

    WeakPtr<OutlineViewDataSource> m_outlineSource;
    WeakPtr<OutlineViewDelegate> m_outlineDelegate;
    TableColumn* m_outlineColumn = nullptr;
    double m_indentation = 16;
    std::unique_ptr<Node> m_root;
    std::vector<Node*> m_visible;
    QSet<QString> m_expandedKeys;
};

} // namespace platform
