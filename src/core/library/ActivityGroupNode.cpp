/*
 * Implements the grouping-tree node. The key table exposes its fields for key-value access and
 * change observation. Every change to the children goes through insertObjectInNodesAtIndex,
 * removeObjectFromNodesAtIndex or replaceObjectInNodesAtIndex, which announce index sets to
 * observers. The building helpers all end in insertChild, which also announces "isLeaf" when the
 * first child arrives. Lookups by value scan short sibling lists and use a lazily built hash for
 * long ones. That hash is dropped locally on structural changes and made stale everywhere by a
 * process-wide generation that each setValue bumps. Counter changes are bracketed by
 * willChangeUsage and didChangeUsage, and compare defines the sidebar order of siblings.
 */
#include "src/core/library/ActivityGroupNode.h"

#include "src/core/model/Activity.h"

#include <algorithm>
#include <cmath>

using Node = ActivityGroupNode;

namespace {

const QString kNodesKey = QStringLiteral("nodes");
const QString kIsLeafKey = QStringLiteral("isLeaf");

// Maps two integers to -1, 0 or 1; used for sort keys, sort kinds and kinds.
int threeWay(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// localeAwareCompare may return any magnitude, so it is folded to -1, 0 or 1 to keep compare's
// range.
int localizedCompare(const QString& a, const QString& b)
{
    const int result = QString::localeAwareCompare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Not-a-number or negative becomes 0: for example, 5.0 − 7.5 = −2.5 is stored as 0.
double clampedSum(double sum)
{
    return std::isnan(sum) || sum < 0.0 ? 0.0 : sum;
}

// Null for any object that is not an Activity, so such objects change the count but never the
// sums.
const Activity* asActivity(const platform::Object* object)
{
    return dynamic_cast<const Activity*>(object);
}

} // namespace

// Built once and chained to Object's table. "nodes" is computed from the child list, and kind,
// counters, sums, leaf flag and count are registered without setters.
const platform::KeyTable& Node::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Node>(&Object::staticKeyTable())
            .computed(kNodesKey, [](const Node& n) { return platform::kvc::toVariant(n.nodes()); })
            .readOnly(QStringLiteral("groupType"), &Node::groupType)
            .property(QStringLiteral("sortGroupType"), &Node::sortGroupType, &Node::setSortGroupType)
            .property(QStringLiteral("title"), &Node::title, &Node::setTitle)
            .property(QStringLiteral("value"), &Node::value, &Node::setValue)
            .property(QStringLiteral("sortKey"), &Node::sortKey, &Node::setSortKey)
            .property(QStringLiteral("predicate"), &Node::predicate, &Node::setPredicate)
            .property(QStringLiteral("isFixedNode"), &Node::isFixedNode, &Node::setIsFixedNode)
            .readOnly(QStringLiteral("usageCounter"), &Node::usageCounter)
            .readOnly(QStringLiteral("usageDistance"), &Node::usageDistance)
            .readOnly(QStringLiteral("usageDuration"), &Node::usageDuration)
            .property(QStringLiteral("imageName"), &Node::imageName, &Node::setImageName)
            .property(QStringLiteral("showsProgress"), &Node::showsProgress, &Node::setShowsProgress)
            .property(QStringLiteral("isGroupRoot"), &Node::isGroupRoot, &Node::setIsGroupRoot)
            .property(QStringLiteral("activityTypeId"), &Node::activityTypeId, &Node::setActivityTypeId)
            .readOnly(kIsLeafKey, &Node::isLeaf)
            .readOnly(QStringLiteral("count"), &Node::count)
            // A title shown with a badge refreshes when the count changes.
            .dependsOn(QStringLiteral("title"), {QStringLiteral("usageCounter")})
            .build();
    return table;
}

// Starts at 1 and only grows, so it never matches the 0 that m_valueIndexGeneration uses to mean
// "no index".
std::atomic<quint64> Node::s_valueGeneration{1};

// The sort kind starts equal to the kind; the other fields take their in-class defaults.
Node::ActivityGroupNode(ActivityGroupType groupType, const QString& title, const QString& value, qint64 sortKey)
    : m_groupType(groupType)
    , m_sortGroupType(groupType)
    , m_title(title)
    , m_value(value)
    , m_sortKey(sortKey)
{
}

Node::Ref Node::initWithGroupType(ActivityGroupType groupType, const QString& title, const QString& value,
                                  qint64 sortKey)
{
    // Nodes are made with shared ownership because selfRef depends on shared_from_this.
    return std::make_shared<Node>(groupType, title, value, sortKey);
}

Node::Ref Node::selfRef() const
{
    // The const finders return mutable references, so constness is cast away here.
    return std::static_pointer_cast<Node>(std::const_pointer_cast<Object>(shared_from_this()));
}

void Node::setValue(const QString& value)
{
    // A parent's index may hold this node under its old value.
    s_valueGeneration.fetch_add(1, std::memory_order_relaxed);
    setAndNotify(m_value, value, QStringLiteral("value"));
}

// ---- to-many "nodes" ----

void Node::insertObjectInNodesAtIndex(const Ref& node, qsizetype index)
{
    // Appending keeps an existing index usable: the new child is added only when no earlier
    // sibling has its value, matching the first-wins rule of the rebuild. Any other position drops
    // the index.
    if (index == m_nodes.size() && m_valueIndexGeneration != 0) {
        if (!m_valueIndex.contains(node->m_value)) // a later sibling never shadows an earlier one
            m_valueIndex.insert(node->m_value, node);
    } else {
        dropValueIndex();
    }
    // Without observers the list changes silently; otherwise the will/did pair brackets the
    // mutation at that index.
    if (!isObserved()) {
        m_nodes.insert(index, node);
        return;
    }
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kNodesKey);
    m_nodes.insert(index, node);
    didChange(platform::ChangeKind::Insertion, at, kNodesKey);
}

void Node::removeObjectFromNodesAtIndex(qsizetype index)
{
    // The removed child may be in the index, so the index is dropped before the list shrinks.
    dropValueIndex();
    if (!isObserved()) {
        m_nodes.removeAt(index);
        return;
    }
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Removal, at, kNodesKey);
    m_nodes.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, kNodesKey);
}

void Node::replaceObjectInNodesAtIndex(qsizetype index, const Ref& node)
{
    // Unlike insert and remove, a replacement is announced whether or not the node is observed.
    dropValueIndex();
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Replacement, at, kNodesKey);
    m_nodes[index] = node;
    didChange(platform::ChangeKind::Replacement, at, kNodesKey);
}

// ---- building ----

void Node::addNode(const Ref& node)
{
    // Appends without renumbering, so the child keeps the sort key it was made with.
    insertChild(node, m_nodes.size(), false);
}

void Node::insertChild(const Ref& node, qsizetype index, bool renumber)
{
    // Only a change from no children to one child flips "isLeaf", and its announcement brackets
    // the whole insertion.
    const bool wasLeaf = m_nodes.isEmpty();
    if (wasLeaf)
        willChangeValueForKey(kIsLeafKey);
    if (renumber) {
        // For example, inserting at 1 into [A, B, C] gives sort keys A=0, B=2, C=3 and the new
        // node 1.
        updateSortKeysForInsertAtIndex(index);
        node->setSortKey(index);
    }
    insertObjectInNodesAtIndex(node, index);
    if (wasLeaf)
        didChangeValueForKey(kIsLeafKey);
}

void Node::insertNode(const Ref& node, qsizetype index)
{
    // Out-of-range positions are clamped: −3 inserts first, and any index past the end appends.
    insertChild(node, std::clamp<qsizetype>(index, 0, m_nodes.size()), true);
}

Node::Ref Node::internalAddNodeWithGroupType(ActivityGroupType groupType, bool isRoot, const QString& title,
                                             const QString& value, qint64 sortKey)
{
    Ref node = initWithGroupType(groupType, title, value, sortKey);
    // Set directly, without notification, because the node is not attached yet.
    node->m_isGroupRoot = isRoot;
    addNode(node);
    return node;
}

Node::Ref Node::addNodeWithGroupType(ActivityGroupType groupType, const QString& title, const QString& value,
                                     qint64 sortKey)
{
    return internalAddNodeWithGroupType(groupType, false, title, value, sortKey);
}

Node::Ref Node::addRootNodeOfType(ActivityGroupType groupType)
{
    // Any existing child of that kind is returned, even one that is not marked as a group root.
    if (Ref root = findNodeOfType(groupType))
        return root;
    return internalAddNodeWithGroupType(groupType, true, TarvikMakeActivityGroupTypeTitle(groupType),
                                        TarvikMakeValue(groupType), groupType);
}

Node::Ref Node::addNodeOfType(ActivityGroupType groupType, const QString& value, const QString& title, qint64 sortKey,
                              const platform::Object* object)
{
    // The lookup uses the prefixed value, so equal texts under different kinds never collide; an
    // existing node keeps its title and sort key.
    const QString fullValue = TarvikMakeValue(groupType, value);
    Ref node = findNodeOfValue(fullValue);
    if (!node)
        node = internalAddNodeWithGroupType(groupType, false, title, fullValue, sortKey);
    // A newly made node is counted too, so its counter starts at 1 when an object is given.
    node->increaseUsageCounterForObject(object);
    return node;
}

void Node::removeNode(const ActivityGroupNode* node)
{
    // Compares by address and removes only the first match.
    for (qsizetype index = 0; index < m_nodes.size(); ++index) {
        if (m_nodes[index].get() == node) {
            removeObjectFromNodesAtIndex(index);
            return;
        }
    }
}

void Node::updateSortKeysForInsertAtIndex(qsizetype index)
{
    // Renumbers every sibling by position, leaving a gap at `index` for the incoming node.
    for (qsizetype position = 0; position < m_nodes.size(); ++position)
        m_nodes[position]->setSortKey(position >= index ? position + 1 : position);
}

void Node::updateSortKeysRecursively()
{
    // Renumbers each level to 0, 1, 2… in list order, depth first.
    for (qsizetype position = 0; position < m_nodes.size(); ++position) {
        m_nodes[position]->setSortKey(position);
        m_nodes[position]->updateSortKeysRecursively();
    }
}

void Node::setCustomGroupTypeRecursively(ActivityGroupType groupType)
{
    // The kind is assigned without notification; only the sort kind is announced.
    m_groupType = groupType;
    setSortGroupType(groupType);
    for (const Ref& node : std::as_const(m_nodes))
        node->setCustomGroupTypeRecursively(groupType);
}

void Node::removeUnusedNodes()
{
    // A custom group, with its whole subtree, is never pruned.
    if (m_groupType == ActivityGroupTypeCustom)
        return;
    // Children are pruned first, so a node emptied by pruning can itself be removed in the loop
    // below.
    for (const Ref& node : std::as_const(m_nodes))
        node->removeUnusedNodes();
    // Walks backwards so a removal does not shift the index of a sibling not yet visited.
    for (qsizetype index = m_nodes.size() - 1; index >= 0; --index) {
        const Node& node = *m_nodes[index];
        // An emptied custom-groups root stays: undo records of its groups still refer to it.
        if (node.isLeaf() && node.m_usageCounter < 1 && !node.m_isFixedNode
            && node.m_groupType != ActivityGroupTypeCustom)
            removeObjectFromNodesAtIndex(index);
    }
}

void Node::clearNodes()
{
    // Neither the removal nor a change of "isLeaf" is announced.
    dropValueIndex();
    m_nodes.clear();
}

// ---- finding ----

Node::Ref Node::findNodeOfType(ActivityGroupType groupType) const
{
    for (const Ref& node : m_nodes)
        if (node->m_groupType == groupType)
            return node;
    return nullptr;
}

Node::Ref Node::findNodeOfValue(const QString& value) const
{
    // Fewer than 16 siblings are scanned in order, and the first match wins.
    if (m_nodes.size() < kIndexedSiblings) {
        for (const Ref& node : m_nodes)
            if (node->m_value == value)
                return node;
        return nullptr;
    }
    const quint64 generation = s_valueGeneration.load(std::memory_order_relaxed);
    // The index is rebuilt when it was dropped (0) or when any node's value changed since it was
    // built; the first child with each value is kept.
    if (m_valueIndexGeneration != generation) {
        m_valueIndex.clear();
        for (const Ref& node : m_nodes)
            if (!m_valueIndex.contains(node->m_value))
                m_valueIndex.insert(node->m_value, node);
        m_valueIndexGeneration = generation;
    }
    // Returns a null reference for a value that is not present.
    return m_valueIndex.value(value);
}

Node::Ref Node::findNodeOfType(ActivityGroupType groupType, const QString& value) const
{
    const Ref root = findNodeOfType(groupType);
    // Null when there is no child of that kind.
    return root ? root->findNodeOfValue(TarvikMakeValue(groupType, value)) : nullptr;
}

void Node::allNodesWithValues(const QSet<QString>& values, bool recursive, NodeList& result) const
{
    // Pre-order: a matching child is appended before any of its matching descendants.
    for (const Ref& node : m_nodes) {
        if (values.contains(node->m_value))
            result.append(node);
        if (recursive)
            node->allNodesWithValues(values, true, result);
    }
}

Node::Ref Node::findRootOfNode(const ActivityGroupNode* node) const
{
    // Direct children are checked before any deeper search, so the nearest parent is found.
    for (const Ref& child : m_nodes)
        if (child.get() == node)
            return selfRef();
    for (const Ref& child : m_nodes)
        if (Ref parent = child->findRootOfNode(node))
            return parent;
    return nullptr;
}

bool Node::isRootOfNode(const ActivityGroupNode* node) const
{
    return findRootOfNode(node) != nullptr;
}

void Node::findGroupsWithValues(QSet<QString>& values, NodeList& nodes) const
{
    // This node is checked before its children. Removing the value means a later node with the
    // same value is not collected, and the walk stops once every value is found.
    if (values.remove(m_value))
        nodes.append(selfRef());
    for (const Ref& child : m_nodes) {
        if (values.isEmpty())
            return;
        child->findGroupsWithValues(values, nodes);
    }
}

// ---- counting ----

void Node::clampSums()
{
    m_usageDistance = clampedSum(m_usageDistance);
    m_usageDuration = clampedSum(m_usageDuration);
}

void Node::increaseUsageCounterForObject(const platform::Object* object)
{
    // A null object changes nothing at all, not even the announcement.
    if (!object)
        return;
    willChangeUsage();
    ++m_usageCounter;
    if (const Activity* activity = asActivity(object)) {
        m_usageDistance += activity->distance().value_or(0.0);
        m_usageDuration += activity->duration().value_or(0.0);
    }
    didChangeUsage();
}

void Node::decreaseUsageCounterForObject(const platform::Object* object, std::optional<double> overrideDistance,
                                         std::optional<double> overrideDuration)
{
    if (!object)
        return;
    willChangeUsage();
    --m_usageCounter;
    if (const Activity* activity = asActivity(object)) {
        // An override lets a caller subtract the amount that was added earlier: for example, after
        // an edit from 12 to 10 km, passing 12 removes exactly the 12 that was counted.
        m_usageDistance -= overrideDistance ? *overrideDistance : activity->distance().value_or(0.0);
        m_usageDuration -= overrideDuration ? *overrideDuration : activity->duration().value_or(0.0);
        clampSums();
    }
    didChangeUsage();
}

void Node::applyCounterChangesForObject(const platform::Object* object, std::optional<double> distanceDelta,
                                        std::optional<double> durationDelta)
{
    // Needs an activity and at least one delta; the count itself never changes here.
    if (!object || (!distanceDelta && !durationDelta) || !asActivity(object))
        return;
    willChangeUsage();
    m_usageDistance += distanceDelta.value_or(0.0);
    m_usageDuration += durationDelta.value_or(0.0);
    clampSums();
    didChangeUsage();
}

void Node::resetUsageCounters()
{
    // Not announced, so observers must be refreshed by other means.
    m_usageCounter = 0;
    m_usageDistance = 0.0;
    m_usageDuration = 0.0;
}

void Node::resetUsageCountersRecursively()
{
    // The custom group's own counters stay too, since the reset of this node comes after its
    // children.
    if (m_groupType == ActivityGroupTypeCustom)
        return;
    for (const Ref& node : std::as_const(m_nodes))
        node->resetUsageCountersRecursively();
    resetUsageCounters();
}

void Node::updateUsageCounterByCountingMatchingActivities(const ActivityList& activities,
                                                          ActivityGroupCountingMode mode, bool recursive)
{
    qint64 count = 0;
    double distance = 0.0;
    double duration = 0.0;
    for (const platform::Ref<Activity>& activity : activities) {
        // A null predicate matches every activity.
        if (m_predicate && !m_predicate->evaluateWithObject(platform::ObjectRef(activity)))
            continue;
        ++count;
        distance += activity->distance().value_or(0.0);
        duration += activity->duration().value_or(0.0);
    }
    willChangeUsage();
    // Set replaces the values, while Add and Subtract apply the totals; the sums are not clamped
    // in any mode.
    switch (mode) {
    case ActivityGroupCountingSet:
        m_usageCounter = count;
        m_usageDistance = distance;
        m_usageDuration = duration;
        break;
    case ActivityGroupCountingAdd:
        m_usageCounter += count;
        m_usageDistance += distance;
        m_usageDuration += duration;
        break;
    case ActivityGroupCountingSubtract:
        m_usageCounter -= count;
        m_usageDistance -= distance;
        m_usageDuration -= duration;
        break;
    }
    didChangeUsage();
    // Each descendant tests the full list against its own predicate, not only the activities its
    // parent matched.
    if (recursive)
        for (const Ref& node : std::as_const(m_nodes))
            node->updateUsageCounterByCountingMatchingActivities(activities, mode, true);
}

void Node::updateCustomGroupUsageCounterByCountingMatchingActivities(const ActivityList& activities,
                                                                    ActivityGroupCountingMode mode, bool recursive)
{
    // Nodes of other kinds are left unchanged.
    if (m_groupType == ActivityGroupTypeCustom)
        updateUsageCounterByCountingMatchingActivities(activities, mode, recursive);
}

void Node::setUsageCounterByCountingMatchingActivities(const ActivityList& activities)
{
    // A non-recursive Set, which affects custom groups only.
    updateCustomGroupUsageCounterByCountingMatchingActivities(activities, ActivityGroupCountingSet, false);
}

// ---- ordering ----

int Node::compare(const ActivityGroupNode& other) const
{
    // Two group roots are ordered by sort kind alone.
    if (m_isGroupRoot && other.m_isGroupRoot)
        return threeWay(m_sortGroupType, other.m_sortGroupType);
    // The kind of this node picks the rule, so a pair with only one root is still ordered by this
    // node's kind.
    switch (m_groupType) {
    case ActivityGroupTypeLocation:
    case ActivityGroupTypeRoute:
    case ActivityGroupTypeTag:
    case ActivityGroupTypeEquipment:
    case ActivityGroupTypeBrand:
        return localizedCompare(m_value, other.m_value);
    default:
        break;
    }
    // Otherwise the sort key decides; ties in that range of kinds fall back to the localized
    // title.
    if (m_sortKey != other.m_sortKey)
        return threeWay(m_sortKey, other.m_sortKey);
    if (m_groupType >= ActivityGroupTypeAll && m_groupType <= ActivityGroupTypeRegionRoute)
        return localizedCompare(m_title, other.m_title);
    // Equal nodes return 0, and stable_sort then keeps their list order.
    return 0;
}

int Node::groupTypeCompare(const ActivityGroupNode& other) const
{
    return threeWay(m_groupType, other.m_groupType);
}

Node::NodeList Node::sortedNodes() const
{
    NodeList sorted = m_nodes;
    // Sorts a copy, so the stored child order and observers stay untouched.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref& a, const Ref& b) { return a->compare(*b) < 0; });
    return sorted;
}
