/*
 * Shows a tree as rows of the TableView base. A tree of Nodes mirrors the items, fetched lazily
 * from a bound TreeNode content or from the OutlineViewDataSource, and m_visible lists the nodes
 * under expanded parents in row order. Structural changes go through changingRows, which rebuilds
 * m_visible between rowsWillChange and rowsDidChange and reselects the items selected before.
 * Items are compared by keyOf strings, and expansion is remembered as keys so it survives reloads;
 * the outline column is indented by level and carries a disclosure triangle that a press toggles.
 */
#include "platform/ui/OutlineView.h"

#include "platform/core/Log.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/CellPainterState.h"
#include "platform/ui/TreeController.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTreeView>

namespace platform {

namespace {
// Width kept for the disclosure triangle at the start of the outline cell; the cell's content
// starts after it.
constexpr double DisclosureWidth = 14.0;
// Deeper levels are taken as items that contain their ancestors.
constexpr int MaximumLevel = 256;
} // namespace

// One item in the loaded tree; the root has no item and level -1, so its children are at level 0.
struct OutlineView::Node {
    QVariant item;
    Node* parent = nullptr;
    int level = -1;
    // loaded says children has been filled; expanded is restored from m_expandedKeys when a node
    // is made.
    bool loaded = false;
    bool expanded = false;
    bool expandable = false;
    std::vector<std::unique_ptr<Node>> children;
};

// Delegate row methods -------------------------------------------------------------------

void OutlineViewDelegate::willDisplayCell(TableView& table, Cell& cell, TableColumn* column, int row)
{
    // The row-based calls are turned into item-based ones; the cast relies on these being called
    // with an OutlineView.
    auto& outline = static_cast<OutlineView&>(table);
    willDisplayCellForItem(outline, cell, column, outline.itemAtRow(row));
}

bool OutlineViewDelegate::isGroupRow(TableView& table, int row)
{
    auto& outline = static_cast<OutlineView&>(table);
    return isGroupItem(outline, outline.itemAtRow(row));
}

bool OutlineViewDelegate::shouldSelectRow(TableView& table, int row)
{
    auto& outline = static_cast<OutlineView&>(table);
    return shouldSelectItem(outline, outline.itemAtRow(row));
}

double OutlineViewDelegate::heightOfRow(TableView& table, int row)
{
    auto& outline = static_cast<OutlineView&>(table);
    return heightOfRowByItem(outline, outline.itemAtRow(row));
}

// Outline view ---------------------------------------------------------------------------

OutlineView::OutlineView(const QRectF& frame) : TableView(frame), m_root(std::make_unique<Node>())
{
    // The root stays expanded so the top-level items are visible.
    m_root->expanded = true;
    m_root->expandable = true;
}

OutlineView::~OutlineView() = default;

void OutlineView::setDataSource(OutlineViewDataSource* dataSource)
{
    m_outlineSource = dataSource;
    reloadData();
}

void OutlineView::setDelegate(OutlineViewDelegate* delegate)
{
    m_outlineDelegate = delegate;
    TableView::setDelegate(delegate);
}

TableColumn* OutlineView::outlineTableColumn() const
{
    // Without an explicit outline column, the first table column takes the disclosure and the
    // indentation.
    if (m_outlineColumn)
        return m_outlineColumn;
    const std::vector<TableColumn*> columns = tableColumns();
    return columns.empty() ? nullptr : columns.front();
}

void OutlineView::setIndentationPerLevel(double indentation)
{
    // Negative indentation is clamped to zero.
    m_indentation = std::max(0.0, indentation);
    qtView()->viewport()->update();
}

QString OutlineView::keyOf(const QVariant& item)
{
    // Objects are keyed by address, a TreeNode by its represented object's address, so a new node
    // for the same represented object keeps the old one's expansion and selection.
    if (ObjectRef object = kvc::toObject(item)) {
        const Object* identity = object.get();
        if (auto* node = dynamic_cast<TreeNode*>(object.get()); node && node->representedObject())
            identity = node->representedObject().get();
        // The p and v prefixes keep the two kinds apart: a string item p140 keys as vp140, never
        // as an object's p140; values whose toString is equal share a key.
        return QLatin1Char('p') + QString::number(quintptr(identity));
    }
    return QStringLiteral("v") + item.toString();
}

void OutlineView::loadChildren(Node& node)
{
    // Children are fetched once per node; reloadItem clears loaded to fetch them again.
    if (node.loaded)
        return;
    node.loaded = true;
    node.children.clear();
    // Beyond MaximumLevel a node gets no children, which stops the descent through a tree that
    // contains its own ancestors.
    if (node.level >= MaximumLevel) {
        logLine(QStringLiteral("Outline: items deeper than %1 levels are left out.").arg(MaximumLevel));
        return;
    }
    QVariantList items;
    std::vector<bool> expandable;
    if (const Binding* content = bindingNamed(BindingName::Content)) {
        // The root asks the content binding's value, other nodes their own item; anything that is
        // not a TreeNode has no children.
        auto parent = std::dynamic_pointer_cast<TreeNode>(node.parent ? kvc::toObject(node.item) : kvc::toObject(content->modelValue()));
        if (parent)
            for (const TreeNodeRef& child : parent->childNodes()) {
                items.append(QVariant::fromValue(ObjectRef(child)));
                expandable.push_back(!child->isLeaf());
            }
    } else if (OutlineViewDataSource* source = m_outlineSource.get()) {
        const QVariant parentItem = node.parent ? node.item : QVariant();
        // A negative count from the source counts as zero.
        const int count = std::max(0, source->numberOfChildrenOfItem(*this, parentItem));
        for (int i = 0; i < count; ++i) {
            const QVariant child = source->child(*this, i, parentItem);
            items.append(child);
            expandable.push_back(source->isItemExpandable(*this, child));
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->item = items.at(i);
        child->parent = &node;
        child->level = node.level + 1;
        child->expandable = expandable[size_t(i)];
        // Expansion remembered by key survives a reload because the keys outlive the nodes.
        child->expanded = child->expandable && m_expandedKeys.contains(keyOf(child->item));
        node.children.push_back(std::move(child));
    }
}

void OutlineView::rebuildVisible()
{
    m_visible.clear();
    // Walks depth-first without recursion; each entry is a node and the index of its next child to
    // visit, so a parent's row comes before its visible subtree.
    std::vector<std::pair<Node*, size_t>> stack{{m_root.get(), 0}};
    loadChildren(*m_root);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before emplace_back, which may reallocate the stack and leave node and
        // next dangling.
        Node* child = node->children[next++].get();
        m_visible.push_back(child);
        // Collapsed nodes are listed, but their children are neither loaded nor visited.
        if (child->expanded) {
            loadChildren(*child);
            stack.emplace_back(child, 0);
        }
    }
}

void OutlineView::changingRows(const std::function<void()>& change)
{
    // The selection follows its items across the change.
    QVariantList selectedItems;
    // Selected items are read before the change, since their rows may move; afterwards each is
    // looked up again, and items no longer visible drop out of the selection.
    for (qsizetype row : selectedRowIndexes())
        selectedItems.append(itemAtRow(int(row)));
    rowsWillChange();
    change();
    rebuildVisible();
    rowsDidChange();
    IndexSet rows;
    for (const QVariant& item : selectedItems)
        if (const int row = rowForItem(item); row >= 0)
            rows.addIndex(row);
    applySelection(rows);
}

void OutlineView::reloadData()
{
    changingRows([this] {
        // A fresh root discards every loaded node while m_expandedKeys is kept, so expanded items
        // open again as they are reloaded.
        m_root = std::make_unique<Node>();
        m_root->expanded = true;
        m_root->expandable = true;
    });
}

void OutlineView::reloadItem(const QVariant& item, bool reloadChildren)
{
    Node* node = nodeForItem(item);
    // An item without a loaded node, or a reload of the item alone, only redraws its row.
    if (!node || !reloadChildren) {
        TableView::reloadDataForRows(IndexSet{rowForItem(item)});
        return;
    }
    // The node stays valid here: the change runs before rebuildVisible, which refetches its
    // children.
    changingRows([node] { node->loaded = false; });
}

QVariant OutlineView::itemAtRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? m_visible[size_t(row)]->item : QVariant();
}

int OutlineView::rowForItem(const QVariant& item) const
{
    const QString key = keyOf(item);
    // A linear scan by key over the visible rows; the first match wins, and items under collapsed
    // parents give -1.
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (keyOf(m_visible[i]->item) == key)
            return int(i);
    return -1;
}

OutlineView::Node* OutlineView::nodeForItem(const QVariant& item) const
{
    const QString key = keyOf(item);
    // Searches each loaded node, collapsed ones included; an item whose parent was never loaded is
    // not found.
    std::vector<Node*> pending{m_root.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // The root is skipped because it holds no item.
        if (node != m_root.get() && keyOf(node->item) == key)
            return node;
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
    return nullptr;
}

int OutlineView::levelForItem(const QVariant& item) const
{
    const Node* node = nodeForItem(item);
    return node ? node->level : -1;
}

int OutlineView::levelForRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? m_visible[size_t(row)]->level : -1;
}

QVariant OutlineView::parentForItem(const QVariant& item) const
{
    const Node* node = nodeForItem(item);
    // Top-level items have the root as parent and answer an invalid QVariant.
    return node && node->parent && node->parent != m_root.get() ? node->parent->item : QVariant();
}

bool OutlineView::isExpandable(const QVariant& item) const
{
    const Node* node = nodeForItem(item);
    return node && node->expandable;
}

bool OutlineView::isItemExpanded(const QVariant& item) const
{
    const Node* node = nodeForItem(item);
    return node && node->expanded;
}

void OutlineView::expandNode(Node& node, bool children)
{
    if (!node.expandable)
        return;
    if (!node.expanded) {
        // The delegate may refuse; a refused node also leaves its children unexpanded, since the
        // recursion below is skipped.
        if (m_outlineDelegate && !m_outlineDelegate->shouldExpandItem(*this, node.item))
            return;
        node.expanded = true;
        m_expandedKeys.insert(keyOf(node.item));
        loadChildren(node);
        if (m_outlineDelegate)
            m_outlineDelegate->itemDidExpand(*this, node.item);
    }
    // A recursive expand also descends into a node that was already expanded; non-expandable
    // children stop at the check above.
    if (children) {
        loadChildren(node);
        for (const auto& child : node.children)
            expandNode(*child, true);
    }
}

void OutlineView::collapseNode(Node& node, bool children)
{
    // Descendants collapse first, and do so even when the delegate then refuses to collapse this
    // node.
    if (children)
        for (const auto& child : node.children)
            collapseNode(*child, true);
    if (!node.expanded || (m_outlineDelegate && !m_outlineDelegate->shouldCollapseItem(*this, node.item)))
        return;
    node.expanded = false;
    // Forgetting the key keeps a later reload from opening the node again.
    m_expandedKeys.remove(keyOf(node.item));
    if (m_outlineDelegate)
        m_outlineDelegate->itemDidCollapse(*this, node.item);
}

void OutlineView::expandItem(const QVariant& item, bool expandChildren)
{
    // An invalid item means all top-level items.
    if (!item.isValid()) {
        changingRows([&] {
            for (const auto& child : m_root->children)
                expandNode(*child, expandChildren);
        });
        return;
    }
    if (Node* node = nodeForItem(item))
        changingRows([&] { expandNode(*node, expandChildren); });
}

void OutlineView::collapseItem(const QVariant& item, bool collapseChildren)
{
    if (!item.isValid()) {
        changingRows([&] {
            for (const auto& child : m_root->children)
                collapseNode(*child, collapseChildren);
        });
        return;
    }
    if (Node* node = nodeForItem(item))
        changingRows([&] { collapseNode(*node, collapseChildren); });
}

QVariant OutlineView::rowModelObject(int row) const
{
    const QVariant item = itemAtRow(row);
    // Rows from a tree controller yield the represented object rather than the TreeNode wrapping
    // it.
    if (auto node = std::dynamic_pointer_cast<TreeNode>(kvc::toObject(item)))
        return QVariant::fromValue(node->representedObject());
    return item;
}

QVariant OutlineView::objectValueAt(TableColumn* column, int row) const
{
    if (!column)
        return {};
    // Columns bound to a key path, and views without a data source, use the table's binding-based
    // value.
    if (!column->boundRowKeyPath().isEmpty() || !m_outlineSource)
        return TableView::objectValueAt(column, row);
    return m_outlineSource->objectValueForTableColumn(const_cast<OutlineView&>(*this), column, itemAtRow(row));
}

bool OutlineView::isGroupRow(int row)
{
    return m_outlineDelegate && m_outlineDelegate->isGroupItem(*this, itemAtRow(row));
}

bool OutlineView::showsDisclosure(const Node& node) const
{
    // An expandable item shows the triangle unless the delegate hides it.
    return node.expandable && (!m_outlineDelegate || m_outlineDelegate->shouldShowOutlineCellForItem(const_cast<OutlineView&>(*this), node.item));
}

QRectF OutlineView::cellContentRect(const QRectF& rect, int logicalColumn, int row)
{
    if (columnAtLogical(logicalColumn) != outlineTableColumn())
        return rect;
    // For example, at level 2 with 16 points per level the content starts 2*16+14 = 46 points in.
    return rect.adjusted(levelForRow(row) * m_indentation + DisclosureWidth, 0, 0, 0);
}

QRectF OutlineView::frameOfOutlineCellAtRow(int row) const
{
    // Out-of-range rows and rows without a disclosure give an empty rect, which contains no point.
    if (row < 0 || row >= numberOfRows() || !showsDisclosure(*m_visible[size_t(row)]))
        return {};
    const int column = columnWithIdentifier(outlineTableColumn()->identifier());
    const QRectF cell = frameOfCellAtColumn(column, row);
    return QRectF(cell.left() + levelForRow(row) * m_indentation, cell.top(), DisclosureWidth, cell.height());
}

void OutlineView::drawOutlineDecoration(QPainter& painter, const QRectF& rect, int logicalColumn, int row)
{
    // Drawn only in the outline column; row must be a valid visible row here.
    if (columnAtLogical(logicalColumn) != outlineTableColumn() || !showsDisclosure(*m_visible[size_t(row)]))
        return;
    const QRectF box(rect.left() + levelForRow(row) * m_indentation, rect.top(), DisclosureWidth, rect.height());
    const QPointF c = box.center();
    QPainterPath triangle;
    // An 8 by 5 triangle pointing down when expanded, a 5 by 8 one pointing right when collapsed,
    // both around the box center.
    if (m_visible[size_t(row)]->expanded) {
        triangle.moveTo(c.x() - 4, c.y() - 2);
        triangle.lineTo(c.x() + 4, c.y() - 2);
        triangle.lineTo(c.x(), c.y() + 3);
    } else {
        triangle.moveTo(c.x() - 2, c.y() - 4);
        triangle.lineTo(c.x() + 3, c.y());
        triangle.lineTo(c.x() - 2, c.y() + 4);
    }
    triangle.closeSubpath();
    const CellPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectedRowIndexes().containsIndex(row) ? QColor(Qt::white) : SystemColors::secondaryLabel().toQColor());
    painter.drawPath(triangle);
}

bool OutlineView::qtPressed(QPointF viewportPoint, Qt::KeyboardModifiers modifiers)
{
    // Scroll offsets turn the viewport point into content coordinates, where rows and cell frames
    // are measured.
    const QPointF content = viewportPoint + QPointF(qtView()->horizontalScrollBar()->value(), qtView()->verticalScrollBar()->value());
    const int row = rowAtPoint(content);
    // Presses outside a disclosure triangle are left to the table.
    if (!frameOfOutlineCellAtRow(row).contains(content))
        return false;
    const QVariant item = itemAtRow(row);
    // Alt-click expands or collapses the whole subtree.
    const bool recursive = modifiers & Qt::AltModifier;
    if (isItemExpanded(item))
        collapseItem(item, recursive);
    else
        expandItem(item, recursive);
    return true;
}

// Bindings -------------------------------------------------------------------------------

QStringList OutlineView::exposedBindings() const
{
    return TableView::exposedBindings() << QStringLiteral("selectionIndexPaths");
}

void OutlineView::boundValueChanged(const QString& name)
{
    const Binding* binding = bindingNamed(name);
    if (binding && name == QLatin1String("selectionIndexPaths")) {
        IndexSet rows;
        // Each index path is matched against the visible TreeNode rows; paths of hidden items
        // select nothing.
        for (const IndexPath& path : binding->modelValue().value<QList<IndexPath>>())
            for (size_t i = 0; i < m_visible.size(); ++i)
                if (auto node = std::dynamic_pointer_cast<TreeNode>(kvc::toObject(m_visible[i]->item)); node && node->indexPath() == path)
                    rows.addIndex(qsizetype(i));
        applySelection(rows);
        return;
    }
    TableView::boundValueChanged(name);
    // New content rebuilds the rows, so the bound selection is applied to them again.
    if (name == BindingName::Content)
        if (const Binding* selection = bindingNamed(QStringLiteral("selectionIndexPaths")))
            boundValueChanged(selection->name());
}

void OutlineView::writeSelectionBinding()
{
    TableView::writeSelectionBinding();
    Binding* binding = bindingNamed(QStringLiteral("selectionIndexPaths"));
    if (!binding)
        return;
    QList<IndexPath> paths;
    for (qsizetype row : selectedRowIndexes())
        if (auto node = std::dynamic_pointer_cast<TreeNode>(kvc::toObject(itemAtRow(int(row)))))
            paths.append(node->indexPath());
    // Writes only when the paths differ, so reselecting the same rows leaves the model untouched.
    if (binding->modelValue().value<QList<IndexPath>>() != paths)
        binding->setModelValue(QVariant::fromValue(paths));
}

void OutlineView::adoptControllerFromColumn(TableColumn& column)
{
    const Binding* binding = column.bindingNamed(BindingName::Value);
    // A column whose value is bound to a TreeController makes the outline bind content,
    // selectionIndexPaths and sortDescriptors to that controller, each only when not already
    // bound; other columns go to the table's handling.
    auto* tree = binding ? dynamic_cast<TreeController*>(binding->observedObject().get()) : nullptr;
    if (!tree) {
        TableView::adoptControllerFromColumn(column);
        return;
    }
    if (!bindingNamed(BindingName::Content))
        bind(BindingName::Content, binding->observedObject(), QStringLiteral("arrangedObjects"));
    if (!bindingNamed(QStringLiteral("selectionIndexPaths")))
        bind(QStringLiteral("selectionIndexPaths"), binding->observedObject(), QStringLiteral("selectionIndexPaths"));
    if (!bindingNamed(BindingName::SortDescriptors))
        bind(BindingName::SortDescriptors, binding->observedObject(), QStringLiteral("sortDescriptors"));
}

} // namespace platform
