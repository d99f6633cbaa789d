// The user's own groups below "My Groups": making, adding, deleting and moving them
// undoably, recording renames and filter edits, and counting them by their filters.
#include "src/core/library/ActivityGroups.h"

#include "src/core/library/UndoRecord.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"

using Groups = ActivityGroups;

namespace {

// Keys of the records built for insertions and removals; executeUndo treats a record whose
// operation string is empty as a value change and applies it with setValueForKeyPath instead.
const QString kOperationKey = QStringLiteral("operation");
const QString kNodeKey = QStringLiteral("node");
const QString kRootKey = QStringLiteral("root");
const QString kIndexKey = QStringLiteral("index");
// The two key paths watched on every observed custom node; kPredicateKey also selects the
// predicate comparison in sameValue.
const QString kTitleKey = QStringLiteral("title");
const QString kPredicateKey = QStringLiteral("predicate");

// Thresholds of the default filter in metres: kThreeMiles is 3 × 1609.344 = 4828.032.
constexpr double kFiveKilometres = 5000.0;
constexpr double kThreeMiles = 4828.032;

// True when a change notification carries equal old and new values, so no undo record is made;
// predicates are compared with predicatesEqual, any other key path with QVariant equality.
bool sameValue(const QString& keyPath, const platform::KeyValueChange& change)
{
    if (keyPath == kPredicateKey)
        return platform::predicatesEqual(change.oldValue.value<platform::PredicateRef>(),
                                         change.newValue.value<platform::PredicateRef>());
    return change.oldValue == change.newValue;
}

} // namespace

// Null both when there is no custom root and when it has no children, so an empty My Groups gives
// nothing to archive.
Groups::NodeRef Groups::customGroupsForArchiving() const
{
    const NodeRef root = m_groups->findNodeOfType(ActivityGroupTypeCustom);
    return root && !root->isLeaf() ? root : nullptr;
}

// Recomputes sort keys, unique value IDs and predicates over the whole loaded tree before it joins
// m_groups and gets observers.
void Groups::installStoredCustomGroups(const NodeRef& root)
{
    root->updateSortKeysRecursively();
    root->updateUniqueValueIDsRecursively();
    root->updatePredicatesRecursively();
    addCustomNodesGroup(root);
}

void Groups::addCustomNodesGroup(const NodeRef& root)
{
    // The title is set before observation starts, so this rename registers no undo record.
    root->setTitle(platform::localized(QStringLiteral("GRP:MY GROUPS")));
    root->setCustomGroupTypeRecursively(ActivityGroupTypeCustom);
    m_groups->addNode(root);
    startObservingCustomGroupsNodeRecursively(root);
}

// Makes a group without inserting it anywhere, numbered one past the root's child count: with two
// groups it is titled with 3 and gets sort key 2, and with no root it is titled with 1 and gets
// sort key 0.
Groups::NodeRef Groups::customGroupWithPredicate(const platform::PredicateRef& predicate) const
{
    const NodeRef root = m_groups->findNodeOfType(ActivityGroupTypeCustom);
    const qint64 number = root ? root->count() + 1 : 1;
    const NodeRef group = ActivityGroupNode::initWithGroupType(
        ActivityGroupTypeCustom, platform::localizedFormat(QStringLiteral("GRP:My Group %ld"), number),
        ActivityGroupNode::uniqueValueIDForCustomNode(), number - 1);
    group->setPredicate(predicate);
    return group;
}

// Builds an AND of one clause: distance greater than 5000 with metric distances, greater than
// 4828.032 otherwise.
platform::PredicateRef Groups::defaultCustomPredicate()
{
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    const double distance = metric ? kFiveKilometres : kThreeMiles;
    return platform::CompoundPredicate::andPredicate({platform::ComparisonPredicate::withKeyPath(
        QStringLiteral("distance"), platform::PredicateOperatorType::GreaterThan, distance)});
}

void Groups::addCustomGroup(const NodeRef& group)
{
    // Observation starts before the insert; the group goes last, at an index equal to the root's
    // current child count, and the insert is recorded for undo.
    const NodeRef root = m_groups->addRootNodeOfType(ActivityGroupTypeCustom);
    startObservingCustomGroupsNodeRecursively(group);
    undoableNodeInsert(group, root, root->count());
}

void Groups::deleteCustomGroup(const NodeRef& group)
{
    const NodeRef root = m_groups->findNodeOfType(ActivityGroupTypeCustom);
    // findRootOfNode gives the group's parent; a null group, a missing custom root or a group
    // outside it leaves everything unchanged.
    const NodeRef parent = root && group ? root->findRootOfNode(group.get()) : nullptr;
    if (!parent)
        return;
    // Observers come off before removal, the reverse of addCustomGroup; the recorded index lets
    // undo put the group back in its old place.
    stopObservingCustomGroupsNodeRecursively(group);
    undoableNodeRemove(group, parent, parent->nodes().indexOf(group));
}

// target is the slot for the next node; each moved node takes the slot after the previous one, and
// nodes with no parent are skipped without using a slot.
void Groups::moveNodes(const NodeList& nodes, const NodeRef& newParent, qsizetype index)
{
    qsizetype target = index;
    for (const NodeRef& node : nodes) {
        const NodeRef parent = m_groups->findRootOfNode(node.get());
        if (!parent)
            continue;
        const qsizetype oldIndex = parent->nodes().indexOf(node);
        // Removing a node that sits before target in the same parent shifts later children up by
        // one: moving A of [A,B,C,D] to index 3 lowers target to 2, and removal followed by
        // insertion at 2 gives [B,C,A,D].
        if (parent == newParent && oldIndex < target)
            --target;
        // A node already in its slot records nothing; any other move records a removal and an
        // insertion, so undo replays both.
        if (parent != newParent || oldIndex != target) {
            undoableNodeRemove(node, parent, oldIndex);
            undoableNodeInsert(node, newParent, target);
        }
        ++target;
    }
}

void Groups::updateCustomGroupCountersForActivities(const ActivityList& activities, ActivityGroupCountingMode mode)
{
    const NodeRef root = m_groups->findNodeOfType(ActivityGroupTypeCustom);
    if (!root)
        return;
    // Only the direct children of the custom root are recounted against the given activities.
    for (const NodeRef& group : root->nodes())
        group->updateCustomGroupUsageCounterByCountingMatchingActivities(activities, mode, true);
}

// ---- undo ----

QVariantMap Groups::makeUndoDictionaryForOperation(const QString& operation, const NodeRef& node, const NodeRef& root,
                                                   qsizetype index)
{
    // node and root are stored with kvc::toVariant and read back with kvc::fromVariant in
    // executeUndo; the index is widened to qint64.
    return {
        {kOperationKey, operation},
        {kNodeKey, platform::kvc::toVariant(node)},
        {kRootKey, platform::kvc::toVariant(root)},
        {kIndexKey, qint64(index)},
    };
}

QVariantMap Groups::makeValueUndoDictionaryForNode(const NodeRef& node, const QString& keyPath, const QVariant& value)
{
    return makeUndoDictionaryForObject(node, keyPath, value);
}

void Groups::registerUndo(const QVariantMap& record)
{
    // Every registration marks the groups dirty, including those made while an undo runs.
    m_undoManager->registerUndo(this, &Groups::executeUndo, record);
    m_isDirty = true;
}

void Groups::undoableNodeInsert(const NodeRef& node, const NodeRef& root, qsizetype index)
{
    // The record is made before the change; without an undo manager the insert still happens,
    // unrecorded.
    if (m_undoManager)
        registerUndo(makeUndoDictionaryForOperation(kActivityGroupsCustomGroupAdded, node, root, index));
    root->insertNode(node, index);
}

void Groups::undoableNodeRemove(const NodeRef& node, const NodeRef& root, qsizetype index)
{
    if (m_undoManager)
        registerUndo(makeUndoDictionaryForOperation(kActivityGroupsCustomGroupRemoved, node, root, index));
    root->removeNode(node.get());
}

// Performs the inverse through the undoable helpers, which register the opposite record in turn,
// so the undone step can be redone.
void Groups::executeUndo(const QVariantMap& record)
{
    const QString operation = record.value(kOperationKey).toString();
    if (operation.isEmpty()) {
        // Restoring the old value on an observed node fires observeValueForKeyPath, which
        // registers the value it replaces.
        if (const auto node = std::dynamic_pointer_cast<ActivityGroupNode>(undoRecordObject(record)))
            node->setValueForKeyPath(undoRecordValue(record), undoRecordKeyPath(record));
        return;
    }
    const auto node = platform::kvc::fromVariant<NodeRef>(record.value(kNodeKey));
    const auto root = platform::kvc::fromVariant<NodeRef>(record.value(kRootKey));
    // Records whose node or root does not convert back are ignored, as are unknown operation
    // names.
    if (!node || !root)
        return;
    // A missing index reads as 0.
    const qsizetype index = record.value(kIndexKey).toLongLong();
    if (operation == kActivityGroupsCustomGroupAdded) {
        // Undoing an insert mirrors deleteCustomGroup and undoing a removal mirrors
        // addCustomGroup, so observers match membership afterwards.
        stopObservingCustomGroupsNodeRecursively(node);
        undoableNodeRemove(node, root, index);
    } else if (operation == kActivityGroupsCustomGroupRemoved) {
        undoableNodeInsert(node, root, index);
        startObservingCustomGroupsNodeRecursively(node);
    }
}

// ---- observation ----

void Groups::startObservingCustomGroupNode(const NodeRef& node)
{
    // m_observedCustomNodes maps a node's address to a weak reference; a live entry means the
    // observers are already on and must not be added twice, while an expired entry left at a
    // reused address is replaced.
    const auto observed = m_observedCustomNodes.constFind(node.get());
    if (observed != m_observedCustomNodes.constEnd() && !observed->expired())
        return;
    m_observedCustomNodes.insert(node.get(), node);
    constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;
    // Both registrations ask for old and new values; the context addresses let
    // observeValueForKeyPath tell these from any other observation.
    node->addObserver(this, kTitleKey, kOldAndNew, &kActivityGroupsCustomGroupNodeTitleContext);
    node->addObserver(this, kPredicateKey, kOldAndNew, &kActivityGroupsCustomGroupNodePredicateContext);
}

void Groups::stopObservingCustomGroupNode(const NodeRef& node)
{
    // Only nodes found in the map lose their observers, so stopping a node twice, or one never
    // observed, does nothing.
    const auto observed = m_observedCustomNodes.find(node.get());
    if (observed == m_observedCustomNodes.end())
        return;
    m_observedCustomNodes.erase(observed);
    removeCustomGroupObservers(*node);
}

void Groups::removeCustomGroupObservers(ActivityGroupNode& node)
{
    node.removeObserver(this, kTitleKey, &kActivityGroupsCustomGroupNodeTitleContext);
    node.removeObserver(this, kPredicateKey, &kActivityGroupsCustomGroupNodePredicateContext);
}

void Groups::startObservingCustomGroupsNodeRecursively(const NodeRef& node)
{
    // Covers the node and all its descendants, parent first.
    startObservingCustomGroupNode(node);
    for (const NodeRef& child : node->nodes())
        startObservingCustomGroupsNodeRecursively(child);
}

void Groups::stopObservingCustomGroupsNodeRecursively(const NodeRef& node)
{
    stopObservingCustomGroupNode(node);
    for (const NodeRef& child : node->nodes())
        stopObservingCustomGroupsNodeRecursively(child);
}

void Groups::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                    const platform::KeyValueChange& change, const void* context)
{
    // Notifications without an object or with another context are ignored, as are objects that are
    // not ActivityGroupNode.
    if (!object
        || (context != &kActivityGroupsCustomGroupNodeTitleContext
            && context != &kActivityGroupsCustomGroupNodePredicateContext))
        return;
    if (const auto node = std::dynamic_pointer_cast<ActivityGroupNode>(object->shared_from_this()))
        registerUndoForKeyPath(keyPath, node, change);
}

// The recorded value is change.oldValue, so undo sets the key path back to what it held before the
// edit.
void Groups::registerUndoForKeyPath(const QString& keyPath, const NodeRef& node, const platform::KeyValueChange& change)
{
    // The title also announces every recount (it shows the count): that is no edit.
    if (m_undoManager && !sameValue(keyPath, change))
        registerUndo(makeValueUndoDictionaryForNode(node, keyPath, change.oldValue));
}
