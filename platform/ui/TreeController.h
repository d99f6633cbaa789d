#pragma once

#include "platform/core/SortDescriptor.h"
#include "platform/ui/ObjectController.h"

#include <QList>

#include <memory>

namespace platform {

using IndexPath = QList<qsizetype>;

// One node of a tree controller's arrangement: a model object, where it stands (its index
// path) and its arranged children. The root node represents nothing.
class TreeNode : public Object {
    PLATFORM_KEY_TABLE
public:
    // `index` is the node's place among its parent's children (unused for a root).
    TreeNode(ObjectRef representedObject, qsizetype index, TreeNode* parent)
        : m_represented(std::move(representedObject)), m_parent(parent), m_index(qint32(index))
    {
    }

    const ObjectRef& representedObject() const { return m_represented; }
    // Made from the parents on request: a node per row of a long list keeps no path of its own.
    IndexPath indexPath() const;
    const QList<std::shared_ptr<TreeNode>>& childNodes() const;
    TreeNode* parentNode() const { return m_parent; }
    bool isLeaf() const { return m_leaf; }
    // The node at a path below this one; null when the path leads nowhere.
    TreeNode* descendantNodeAtIndexPath(const IndexPath& path) const;

private:
    friend class TreeController;
    ObjectRef m_represented;
    TreeNode* m_parent;
    // None for leaves, most nodes of a long list.
    std::unique_ptr<QList<std::shared_ptr<TreeNode>>> m_children;
    qint32 m_index;
    bool m_leaf = true;
};
using TreeNodeRef = std::shared_ptr<TreeNode>;

// A controller of a tree of objects: the root objects are its content, their children come
// from childrenKeyPath, and arrangedObjects is a root TreeNode sorted by sortDescriptors on
// every level. The selection is a list of index paths and follows its objects across
// rearrangements. Model-side: used without windows. Main thread only.
class TreeController : public ObjectController {
    PLATFORM_KEY_TABLE
public:
    TreeController();
    ~TreeController() override;

    const QList<ObjectRef>& content() const { return m_content; }
    void setContent(const QList<ObjectRef>& content);
    void setContentObject(const ObjectRef& content) override;

    const QString& childrenKeyPath() const { return m_childrenKeyPath; }
    void setChildrenKeyPath(const QString& keyPath) { m_childrenKeyPath = keyPath; }
    const QString& countKeyPath() const { return m_countKeyPath; }
    void setCountKeyPath(const QString& keyPath) { m_countKeyPath = keyPath; }
    const QString& leafKeyPath() const { return m_leafKeyPath; }
    void setLeafKeyPath(const QString& keyPath) { m_leafKeyPath = keyPath; }

    const TreeNodeRef& arrangedObjects() const { return m_root; }
    void rearrangeObjects();
    const QList<SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptorRef>& descriptors);
    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool on) { m_avoidsEmptySelection = on; }

    const QList<IndexPath>& selectionIndexPaths() const { return m_selectionIndexPaths; }
    // Paths that lead nowhere are dropped. False when nothing changed.
    bool setSelectionIndexPaths(const QList<IndexPath>& paths);
    QList<ObjectRef> selectedObjects() const override;
    QList<TreeNodeRef> selectedNodes() const;
    // The node of an object anywhere in the arrangement; null when it is not there.
    TreeNode* nodeForObject(const ObjectRef& object) const;

    QStringList exposedBindings() const override;

protected:
    QStringList selectionKeys() const override;
    void boundValueChanged(const QString& binding) override;

private:
    QList<ObjectRef> childrenOf(const ObjectRef& object) const;
    bool isLeafObject(const ObjectRef& object, const QList<ObjectRef>& children) const;
    void buildChildren(TreeNode& node, const QList<ObjectRef>& objects, int depth);
    QList<IndexPath> pathsOfObjects(const QList<ObjectRef>& objects) const;
    void rebuild(const QList<ObjectRef>& keepSelected);

    QList<ObjectRef> m_content;
    QString m_childrenKeyPath;
    QString m_countKeyPath;
    QString m_leafKeyPath;
    TreeNodeRef m_root;
    QList<SortDescriptorRef> m_sortDescriptors;
    QList<IndexPath> m_selectionIndexPaths;
    bool m_avoidsEmptySelection = true;
};

} // namespace platform
