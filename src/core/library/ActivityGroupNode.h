#pragma once

#include "src/core/model/ActivityGroupType.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <atomic>
#include <optional>

class Activity;

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// How a node counts the activities that match its predicate.
enum ActivityGroupCountingMode : int {
    ActivityGroupCountingSet = 0,
    ActivityGroupCountingAdd = 1,
    ActivityGroupCountingSubtract = 2,
};

// One node of a grouping tree of the sidebars: a kind, a shown title, a value that
// identifies it in the document (stored sidebar selections), a sort key, a filter
// predicate, counters with distance and duration sums, and its ordered children. The
// tree owns its nodes from the top; there are no parent pointers, parents are found by
// searching. Only the user's own groups (kind 18) are archived. Main thread only.
class ActivityGroupNode : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<ActivityGroupNode>;
    using NodeList = QList<Ref>;
    using ActivityList = QList<platform::Ref<Activity>>;

    ActivityGroupNode(ActivityGroupType groupType, const QString& title, const QString& value, qint64 sortKey);
    static Ref initWithGroupType(ActivityGroupType groupType, const QString& title, const QString& value,
                                 qint64 sortKey);

    // ---- fields ----
    const NodeList& nodes() const { return m_nodes; }
    ActivityGroupType groupType() const { return m_groupType; }
    int sortGroupType() const { return m_sortGroupType; }
    void setSortGroupType(int type) { setAndNotify(m_sortGroupType, type, QStringLiteral("sortGroupType")); }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { setAndNotify(m_title, title, QStringLiteral("title")); }
    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    qint64 sortKey() const { return m_sortKey; }
    void setSortKey(qint64 sortKey) { setAndNotify(m_sortKey, sortKey, QStringLiteral("sortKey")); }
    const platform::PredicateRef& predicate() const { return m_predicate; }
    void setPredicate(const platform::PredicateRef& predicate)
    {
        setAndNotify(m_predicate, predicate, QStringLiteral("predicate"));
    }
    bool isFixedNode() const { return m_isFixedNode; }
    void setIsFixedNode(bool fixed) { setAndNotify(m_isFixedNode, fixed, QStringLiteral("isFixedNode")); }
    qint64 usageCounter() const { return m_usageCounter; }
    double usageDistance() const { return m_usageDistance; }
    double usageDuration() const { return m_usageDuration; }
    // Null for none. May hold one "%@" that the sidebar fills (flags by size).
    const QString& imageName() const { return m_imageName; }
    void setImageName(const QString& name) { setAndNotify(m_imageName, name, QStringLiteral("imageName")); }
    bool showsProgress() const { return m_showsProgress; }
    void setShowsProgress(bool shows) { setAndNotify(m_showsProgress, shows, QStringLiteral("showsProgress")); }
    bool isGroupRoot() const { return m_isGroupRoot; }
    void setIsGroupRoot(bool root) { setAndNotify(m_isGroupRoot, root, QStringLiteral("isGroupRoot")); }
    const QString& activityTypeId() const { return m_activityTypeId; }
    void setActivityTypeId(const QString& typeId)
    {
        setAndNotify(m_activityTypeId, typeId, QStringLiteral("activityTypeId"));
    }
    bool isLeaf() const { return m_nodes.isEmpty(); }
    qsizetype count() const { return m_nodes.size(); }

    // ---- to-many "nodes": every change is announced with its indexes ----
    qsizetype countOfNodes() const { return m_nodes.size(); }
    Ref objectInNodesAtIndex(qsizetype index) const { return m_nodes.value(index); }
    NodeList getNodes(qsizetype index, qsizetype length) const { return m_nodes.mid(index, length); }
    void insertObjectInNodesAtIndex(const Ref& node, qsizetype index);
    void removeObjectFromNodesAtIndex(qsizetype index);
    void replaceObjectInNodesAtIndex(qsizetype index, const Ref& node);

    // ---- building ----
    // Appends a child; a first child also announces "isLeaf".
    void addNode(const Ref& node);
    Ref internalAddNodeWithGroupType(ActivityGroupType groupType, bool isRoot, const QString& title,
                                     const QString& value, qint64 sortKey);
    Ref addNodeWithGroupType(ActivityGroupType groupType, const QString& title, const QString& value, qint64 sortKey);
    // The child of that kind, or a new group root with the kind's title, bare value and
    // the kind's number as sort key.
    Ref addRootNodeOfType(ActivityGroupType groupType);
    // The child whose value is the kind's prefix + `value` (made with `title` and `sortKey`
    // when missing, never changed when present), with `object` counted into it.
    Ref addNodeOfType(ActivityGroupType groupType, const QString& value, const QString& title, qint64 sortKey,
                      const platform::Object* object);
    // Renumbers the siblings and inserts the node with sort key = index.
    void insertNode(const Ref& node, qsizetype index);
    // Removes a direct child (by identity); nothing when it is none.
    void removeNode(const ActivityGroupNode* node);
    // Drops every child without announcing it (a tree's clear).
    void clearNodes();
    void updateSortKeysForInsertAtIndex(qsizetype index);
    void updateSortKeysRecursively();
    void setCustomGroupTypeRecursively(ActivityGroupType groupType);
    // Removes, depth first, children without children, uses and fixed mark. Never below
    // or of a custom group (kind 18).
    void removeUnusedNodes();

    // ---- finding (in the children's order) ----
    Ref findNodeOfType(ActivityGroupType groupType) const;
    Ref findNodeOfValue(const QString& value) const;
    // The child of the kind, then its child with the kind's prefix + `value`.
    Ref findNodeOfType(ActivityGroupType groupType, const QString& value) const;
    // Adds every child whose value is among `values`; with `recursive` also their descendants'.
    void allNodesWithValues(const QSet<QString>& values, bool recursive, NodeList& result) const;
    // The parent of `node` within this subtree (this node for its own child); null when it is not below.
    Ref findRootOfNode(const ActivityGroupNode* node) const;
    bool isRootOfNode(const ActivityGroupNode* node) const;
    // Each value taken out of `values` by the first node (depth first) that holds it.
    void findGroupsWithValues(QSet<QString>& values, NodeList& nodes) const;

    // ---- counting ----
    // Nothing for null; an activity also adds its distance and duration to the sums.
    void increaseUsageCounterForObject(const platform::Object* object);
    // Takes one use away; an activity's sums go by the overrides when given, else its own.
    // A sum never stays negative or not a number; the count is not clamped.
    void decreaseUsageCounterForObject(const platform::Object* object, std::optional<double> overrideDistance,
                                       std::optional<double> overrideDuration);
    // Adds differences to an activity's sums (absent counts as 0), clamped like above.
    void applyCounterChangesForObject(const platform::Object* object, std::optional<double> distanceDelta,
                                      std::optional<double> durationDelta);
    // Unannounced. The recursive form leaves custom groups and their subtrees alone.
    void resetUsageCounters();
    void resetUsageCountersRecursively();
    // Counts the activities matching the predicate (all without one); with `recursive`
    // every descendant counts the full list alike.
    void updateUsageCounterByCountingMatchingActivities(const ActivityList& activities, ActivityGroupCountingMode mode,
                                                        bool recursive);
    // The same for a custom group only.
    void updateCustomGroupUsageCounterByCountingMatchingActivities(const ActivityList& activities,
                                                                  ActivityGroupCountingMode mode, bool recursive);
    void setUsageCounterByCountingMatchingActivities(const ActivityList& activities);

    // ---- ordering ----
    // Sibling order of the sidebar: -1, 0 or 1.
    int compare(const ActivityGroupNode& other) const;
    int groupTypeCompare(const ActivityGroupNode& other) const;
    // The children in sidebar order.
    NodeList sortedNodes() const;

    // ---- custom groups ----
    // A new UUID in its upper-case text form.
    static QString uniqueValueIDForCustomNode();
    // Gives every node of the subtree that is no group root and has no value a new id.
    void updateUniqueValueIDsRecursively();
    // Rewrites key paths that older versions stored ("weather", "temperature", "notes.string").
    static platform::PredicateRef upgradePredicate(const platform::PredicateRef& predicate);
    void updatePredicatesRecursively();
    // Whether the predicate only compares the activity type ("activityTypeId", "localizedActivityType").
    static bool isActivityTypePredicate(const platform::PredicateRef& predicate);
    bool isActivityTypePredicateNode() const { return isActivityTypePredicate(m_predicate); }

    // A copy without children whose sort kind is its kind.
    Ref copy() const;

    // ---- archive "ActivityGroupNode" ----
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("ActivityGroupNode"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    Ref selfRef() const;
    // Inserts a child, announcing "isLeaf" for a first one; `renumber` gives the siblings
    // and the node their positions as sort keys.
    void insertChild(const Ref& node, qsizetype index, bool renumber);
    // Brackets a change of the counter (and the sums) for observers.
    void willChangeUsage() { willChangeValueForKey(QStringLiteral("usageCounter")); }
    void didChangeUsage() { didChangeValueForKey(QStringLiteral("usageCounter")); }
    void clampSums();
    void dropValueIndex() const
    {
        m_valueIndex.clear();
        m_valueIndexGeneration = 0;
    }

    // Long sibling lists (places, locations, tags) are searched by value through an index,
    // built on demand. It is dropped when children are removed or inserted before the end,
    // and every index is when any node's value changes (a process-wide generation).
    static constexpr qsizetype kIndexedSiblings = 16;
    static std::atomic<quint64> s_valueGeneration;

    NodeList m_nodes;
    ActivityGroupType m_groupType;
    int m_sortGroupType;
    QString m_title;
    QString m_value;
    qint64 m_sortKey;
    platform::PredicateRef m_predicate;
    bool m_isFixedNode = false;
    qint64 m_usageCounter = 0;
    double m_usageDistance = 0.0;
    double m_usageDuration = 0.0;
    QString m_imageName;
    bool m_showsProgress = false;
    bool m_isGroupRoot = false;
    QString m_activityTypeId;
    mutable QHash<QString, Ref> m_valueIndex;
    mutable quint64 m_valueIndexGeneration = 0; // 0: no index
};
