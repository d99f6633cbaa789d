/*
 * Builds a tree of TreeNodes that mirrors the content objects, reading children, leaf state and
 * counts through configurable key paths. setContent, rearrangeObjects and sort changes all call
 * rebuild, which discards the node tree and builds it anew, sorted level by level. rebuild then
 * restores the selection by finding the previously selected objects in the new tree. The selection
 * is kept as a sorted list of index paths, and selectedNodes and selectedObjects are derived from
 * it on demand.
 */
#include "platform/ui/TreeController.h"

#include "platform/core/Exception.h"
#include "platform/core/SortedOrder.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Deeper trees are taken as children that lead back to their ancestors.
constexpr int MaximumDepth = 256;

QVariantList nodesValue(const QList<TreeNodeRef>& nodes)
{
    QVariantList list;
    for (const TreeNodeRef& node : nodes)
        list.append(QVariant::fromValue(ObjectRef(node)));
    return list;
}

// A key-value Exception becomes an invalid QVariant, which the callers read as an empty list,
// false or zero.
QVariant safeValue(const ObjectRef& object, const QString& keyPath)
{
    try {
        return object->valueForKeyPath(keyPath);
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

const KeyTable& TreeNode::staticKeyTable()
{
    static const KeyTable table = KeyTableBuilder<TreeNode>(&Object::staticKeyTable())
                                      .readOnly("representedObject", &TreeNode::representedObject)
                                      .computed("childNodes", [](const TreeNode& n) { return QVariant(nodesValue(n.childNodes())); })
                                      .computed("indexPath", [](const TreeNode& n) { return QVariant::fromValue(n.indexPath()); })
                                      .readOnly("isLeaf", &TreeNode::isLeaf)
                                      .build();
    return table;
}

const QList<TreeNodeRef>& TreeNode::childNodes() const
{
    // Nodes without children all return one static empty list, so a reference can always be
    // returned.
    static const QList<TreeNodeRef> none;
    return m_children ? *m_children : none;
}

// Counts the ancestors to size the path, then fills it from the back. A node at index 2 under a
// top node at index 0 gets [0, 2]. The root has no parent and gets an empty path.
IndexPath TreeNode::indexPath() const
{
    qsizetype depth = 0;
    for (const TreeNode* node = this; node->m_parent; node = node->m_parent)
        ++depth;
    IndexPath path(depth);
    for (const TreeNode* node = this; node->m_parent; node = node->m_parent)
        path[--depth] = node->m_index;
    return path;
}

TreeNode* TreeNode::descendantNodeAtIndexPath(const IndexPath& path) const
{
    // An empty path returns this node. Any index out of range ends the walk with null.
    const TreeNode* node = this;
    for (qsizetype index : path) {
        if (index < 0 || index >= node->childNodes().size())
            return nullptr;
        node = node->childNodes().at(index).get();
    }
    return const_cast<TreeNode*>(node);
}

const KeyTable& TreeController::staticKeyTable()
{
    static const KeyTable table =
        KeyTableBuilder<TreeController>(&ObjectController::staticKeyTable())
            .readOnly("arrangedObjects", &TreeController::arrangedObjects)
            .computed("selectedNodes", [](const TreeController& c) { return QVariant(nodesValue(c.selectedNodes())); })
            .computed("selectionIndexPaths", [](const TreeController& c) { return QVariant::fromValue(c.selectionIndexPaths()); },
                      [](TreeController& c, const QVariant& value) { c.setSelectionIndexPaths(value.value<QList<IndexPath>>()); })
            .computed("sortDescriptors", [](const TreeController& c) { return QVariant::fromValue(c.sortDescriptors()); },
                      [](TreeController& c, const QVariant& value) { c.setSortDescriptors(value.value<QList<SortDescriptorRef>>()); })
            .build();
    return table;
}

TreeController::TreeController() : m_root(std::make_shared<TreeNode>(nullptr, 0, nullptr)) {}

TreeController::~TreeController() = default;

void TreeController::setContent(const QList<ObjectRef>& content)
{
    // The selected objects are captured first, because the stored index paths may point to
    // different nodes once the content changes.
    const QList<ObjectRef> selected = selectedObjects();
    willChangeValueForKey(QStringLiteral("content"));
    m_content = content;
    didChangeValueForKey(QStringLiteral("content"));
    rebuild(selected);
}

void TreeController::setContentObject(const ObjectRef& content)
{
    setContent(content ? QList<ObjectRef>{content} : QList<ObjectRef>{});
}

void TreeController::rearrangeObjects()
{
    rebuild(selectedObjects());
}

void TreeController::setSortDescriptors(const QList<SortDescriptorRef>& descriptors)
{
    setAndNotify(m_sortDescriptors, descriptors, QStringLiteral("sortDescriptors"));
    // The tree is rebuilt on every call, even when the descriptors are unchanged.
    rearrangeObjects();
}

QList<ObjectRef> TreeController::childrenOf(const ObjectRef& object) const
{
    QList<ObjectRef> children;
    // Without a children key path, every object has no children. Entries that are not objects are
    // dropped.
    if (m_childrenKeyPath.isEmpty() || !object)
        return children;
    for (const QVariant& item : safeValue(object, m_childrenKeyPath).toList())
        if (ObjectRef child = kvc::toObject(item))
            children.append(child);
    return children;
}

bool TreeController::isLeafObject(const ObjectRef& object, const QList<ObjectRef>& children) const
{
    // The leaf key path wins over the count key path, and the count wins over the children found.
    // An object with count 0 is a leaf even if its children list is not empty.
    if (!m_leafKeyPath.isEmpty())
        return safeValue(object, m_leafKeyPath).toBool();
    if (!m_countKeyPath.isEmpty())
        return safeValue(object, m_countKeyPath).toLongLong() == 0;
    return children.isEmpty();
}

void TreeController::buildChildren(TreeNode& node, const QList<ObjectRef>& objects, int depth)
{
    // The limit stops cycles in the model from recursing forever. A node reached at depth 257 is
    // left without children.
    if (depth > MaximumDepth) {
        logLine(QStringLiteral("Tree controller: children deeper than %1 levels are left out.").arg(MaximumDepth));
        return;
    }
    // Each sibling list is sorted on its own by the same descriptors.
    const QList<ObjectRef> sorted = m_sortDescriptors.isEmpty() ? objects : sortedInOrderUsingDescriptors(objects, m_sortDescriptors);
    // For every non-root node the caller overwrites this with isLeafObject, and rebuild forces it
    // false for the root.
    node.m_leaf = sorted.isEmpty();
    if (sorted.isEmpty())
        return;
    auto children = std::make_unique<QList<TreeNodeRef>>();
    children->reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        // The child stores its index in the sorted list, which indexPath reads. It also keeps a
        // raw pointer to its parent, which owns it through m_children.
        auto child = std::make_shared<TreeNode>(sorted.at(i), i, &node);
        const QList<ObjectRef> grandchildren = childrenOf(sorted.at(i));
        buildChildren(*child, grandchildren, depth + 1);
        child->m_leaf = isLeafObject(sorted.at(i), grandchildren);
        children->append(std::move(child));
    }
    node.m_children = std::move(children);
}

void TreeController::rebuild(const QList<ObjectRef>& keepSelected)
{
    // The whole tree is built anew between the arrangedObjects change notifications.
    willChangeValueForKey(QStringLiteral("arrangedObjects"));
    m_root = std::make_shared<TreeNode>(nullptr, 0, nullptr);
    buildChildren(*m_root, m_content, 0);
    m_root->m_leaf = false;
    didChangeValueForKey(QStringLiteral("arrangedObjects"));
    QList<IndexPath> paths = pathsOfObjects(keepSelected);
    // With avoidsEmptySelection, if none of the kept objects survive and there is at least one top
    // node, the first top node (path [0]) is selected.
    if (paths.isEmpty() && m_avoidsEmptySelection && !m_root->childNodes().isEmpty())
        paths = {IndexPath{0}};
    // changeSelection runs only on a real change, so observers hear nothing when the same paths
    // come back.
    if (paths != m_selectionIndexPaths)
        changeSelection([&] { m_selectionIndexPaths = paths; });
}

TreeNode* TreeController::nodeForObject(const ObjectRef& object) const
{
    // Depth-first search in child order; children are pushed in reverse so the first child is
    // popped first. The first node representing the object wins, and a null object matches
    // nothing, not even the root.
    std::vector<TreeNode*> pending{m_root.get()};
    while (!pending.empty()) {
        TreeNode* node = pending.back();
        pending.pop_back();
        if (node->representedObject() == object && object)
            return node;
        for (auto child = node->childNodes().rbegin(); child != node->childNodes().rend(); ++child)
            pending.push_back(child->get());
    }
    return nullptr;
}

QList<IndexPath> TreeController::pathsOfObjects(const QList<ObjectRef>& objects) const
{
    QList<IndexPath> paths;
    for (const ObjectRef& object : objects)
        if (const TreeNode* node = nodeForObject(object))
            paths.append(node->indexPath());
    // Sorting lets the result compare equal to m_selectionIndexPaths whatever order the objects
    // came in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool TreeController::setSelectionIndexPaths(const QList<IndexPath>& requested)
{
    QList<IndexPath> paths;
    for (const IndexPath& path : requested)
        if (!path.isEmpty() && m_root->descendantNodeAtIndexPath(path) && !paths.contains(path))
            paths.append(path);
    std::sort(paths.begin(), paths.end());
    if (paths == m_selectionIndexPaths)
        return false;
    changeSelection([&] { m_selectionIndexPaths = paths; });
    return true;
}

QList<TreeNodeRef> TreeController::selectedNodes() const
{
    QList<TreeNodeRef> nodes;
    for (const IndexPath& path : m_selectionIndexPaths)
        if (TreeNode* node = m_root->descendantNodeAtIndexPath(path))
            nodes.append(std::static_pointer_cast<TreeNode>(node->shared_from_this()));
    return nodes;
}

QList<ObjectRef> TreeController::selectedObjects() const
{
    QList<ObjectRef> objects;
    for (const TreeNodeRef& node : selectedNodes())
        objects.append(node->representedObject());
    return objects;
}

QStringList TreeController::selectionKeys() const
{
    return {QStringLiteral("selectionIndexPaths"), QStringLiteral("selectedNodes"), QStringLiteral("selectedObjects"),
            QStringLiteral("selection")};
}

QStringList TreeController::exposedBindings() const
{
    return {BindingName::ContentArray, BindingName::SortDescriptors, BindingName::Editable};
}

void TreeController::boundValueChanged(const QString& binding)
{
    const Binding* bound = bindingNamed(binding);
    if (!bound)
        return;
    if (binding == BindingName::ContentArray) {
        QList<ObjectRef> objects;
        // Entries of the bound array that are not objects are skipped.
        for (const QVariant& item : bound->modelValue().toList())
            if (ObjectRef object = kvc::toObject(item))
                objects.append(object);
        setContent(objects);
    } else if (binding == BindingName::SortDescriptors) {
        setSortDescriptors(bound->modelValue().value<QList<SortDescriptorRef>>());
    } else {
        // Every other binding, Editable included, is left to ObjectController.
        ObjectController::boundValueChanged(binding);
    }
}

} // namespace platform
