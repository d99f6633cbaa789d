/*
 * Tests custom activity groups in the group tree: making and adding groups, moving, renaming and
 * deleting them with undo and redo, the dirty flag, counting matching activities, and storing and
 * reading the custom subtree, including from an older fixture. The fixture builds an empty tree on
 * a fresh undo manager with grouping by event turned off. Each edit is wrapped by act in its own
 * explicit undo group, so one undo reverses one user action. Tests hold group nodes across edits
 * to check that the same node is restored, observed again or ignored after undo and redo.
 */
#include "GroupsTestSupport.h"
#include "LibraryTestSupport.h"

#include "platform/core/UndoManager.h"
#include "support/LogCapture.h"

namespace {

using Node = ActivityGroupNode;
using platform::ComparisonPredicate;
using platform::PredicateOperatorType;

// Each test gets its own undo manager and tree, wired together in SetUp.
class CustomGroupsTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        // With grouping by event off, undo records land only in the groups that act opens
        // explicitly.
        undo.setGroupsByEvent(false);
        tree = makeTree({});
        // The tree must have the manager before any edit, or its changes go unrecorded, as the
        // test without a manager shows.
        tree->setUndoManager(&undo);
    }

    // One user action: a top-level undo group around `edit`.
    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    // defaultCustomGroup only makes a node with the next number. addCustomGroup inserts it under
    // the custom root, creating that root on first use, as one undoable action.
    Node::Ref addGroup()
    {
        const Node::Ref group = tree->defaultCustomGroup();
        act([&] { tree->addCustomGroup(group); });
        return group;
    }

    // Null until the first group has been added.
    Node::Ref customRoot() const { return root(*tree, ActivityGroupTypeCustom); }

    // Declared before tree, so it is destroyed after the tree, which holds a plain pointer to it.
    platform::UndoManager undo;
    platform::Ref<ActivityGroups> tree;
};

TEST_F(CustomGroupsTest, TheFirstGroupIsNumberOneAndMakesTheRoot)
{
    // The first default group is numbered 1, has sort key 0 and a 36-character value.
    const auto first = tree->defaultCustomGroup();
    EXPECT_EQ(first->title(), QStringLiteral("My Group 1"));
    EXPECT_EQ(first->sortKey(), 0);
    EXPECT_EQ(first->groupType(), ActivityGroupTypeCustom);
    EXPECT_EQ(first->value().size(), 36);
    EXPECT_FALSE(customRoot()); // made, not added
    act([&] { tree->addCustomGroup(first); });
    ASSERT_TRUE(customRoot());
    EXPECT_EQ(customRoot()->title(), QStringLiteral("My Groups"));
    EXPECT_EQ(customRoot()->value(), QStringLiteral("custom:"));
    EXPECT_TRUE(tree->isDirty());
    // Numbering and sort keys advance only once a group is in the tree: the next default is number
    // 2 with sort key 1.
    EXPECT_EQ(tree->defaultCustomGroup()->title(), QStringLiteral("My Group 2"));
    EXPECT_EQ(tree->defaultCustomGroup()->sortKey(), 1);
}

TEST_F(CustomGroupsTest, TheDefaultFilterIsFiveKilometresOrThreeMiles)
{
    for (const bool metric : {true, false}) {
        ScopedDistanceUnits units(metric);
        const auto predicate = ActivityGroups::defaultCustomPredicate();
        // The default filter is a distance in metres: 5000 when metric, otherwise three miles, 3 ×
        // 1609.344 = 4828.032.
        EXPECT_EQ(predicate->predicateFormat(), metric ? QStringLiteral("distance > 5000") : QStringLiteral("distance > 4828.032"));
        // An activity of 4900 m lies between the two thresholds, so it matches only the imperial
        // filter.
        EXPECT_EQ(predicate->evaluateWithObject(platform::ObjectRef(makeActivity(std::nullopt, 4900.0))), !metric);
    }
}

TEST_F(CustomGroupsTest, DraggingTheFirstOfThreeToTheEndUndoesInOneStep)
{
    const auto one = addGroup();
    const auto two = addGroup();
    const auto three = addGroup();
    // Index 3 is past the last of three nodes, so one moves to the end. The sort keys are
    // renumbered, so two, three and one get 0, 1 and 2.
    act([&] { tree->moveNodes({one}, customRoot(), 3); });
    EXPECT_EQ(customRoot()->nodes(), (Node::NodeList{two, three, one}));
    EXPECT_EQ(one->sortKey(), 2);
    // A single undo restores the whole order, because act wrapped the move in one group.
    undo.undo();
    EXPECT_EQ(customRoot()->nodes(), (Node::NodeList{one, two, three}));
    // Still observed after moving back and forth.
    act([&] { one->setTitle(QStringLiteral("Renamed")); });
    // The rename is recorded and undone, so the node is still observed after the move and its
    // undo.
    undo.undo();
    EXPECT_EQ(one->title(), QStringLiteral("My Group 1"));
}

TEST_F(CustomGroupsTest, DroppingANodeOnItsOwnPlaceChangesNothing)
{
    addGroup();
    const auto two = addGroup();
    addGroup();
    // Clear the flag so that only the moves could set it.
    tree->setIsDirty(false);
    // Index 1 is the node's own place. Index 2 counts the moved node itself, so it lands back at
    // 1. Neither drop changes the order or dirties the tree.
    for (const qsizetype index : {1, 2})
        act([&] { tree->moveNodes({two}, customRoot(), index); });
    EXPECT_EQ(customRoot()->nodes().indexOf(two), 1);
    EXPECT_FALSE(tree->isDirty());
    undo.undo(); // the third addition, not a move
    // The moves recorded nothing, so this undo took out the third group, leaving two.
    EXPECT_EQ(customRoot()->count(), 2);
}

TEST_F(CustomGroupsTest, MovingIntoAnotherGroupAndSkippingStrangers)
{
    const auto one = addGroup();
    const auto two = addGroup();
    // This node was never added to the tree. moveNodes skips it and moves only two.
    const auto stranger = Node::initWithGroupType(ActivityGroupTypeCustom, QStringLiteral("x"), QStringLiteral("x"), 0);
    // Index 0 under one makes two its first child and takes it off the root.
    act([&] { tree->moveNodes({stranger, two}, one, 0); });
    EXPECT_EQ(customRoot()->nodes(), Node::NodeList{one});
    EXPECT_EQ(one->nodes(), Node::NodeList{two});
    undo.undo();
    EXPECT_EQ(customRoot()->nodes(), (Node::NodeList{one, two}));
}

TEST_F(CustomGroupsTest, RenamingUndoesAndRedoesAndMarksTheTreeDirty)
{
    const auto group = addGroup();
    tree->setIsDirty(false);
    act([&] { group->setTitle(QStringLiteral("Long runs")); });
    EXPECT_TRUE(tree->isDirty());
    // Each undo and each redo marks the tree dirty again, not only the first edit.
    tree->setIsDirty(false);
    undo.undo();
    EXPECT_EQ(group->title(), QStringLiteral("My Group 1"));
    EXPECT_TRUE(tree->isDirty());
    tree->setIsDirty(false);
    undo.redo();
    EXPECT_EQ(group->title(), QStringLiteral("Long runs"));
    EXPECT_TRUE(tree->isDirty());

    const auto before = group->predicate();
    // Predicate changes are undoable too. The undo restores the earlier predicate.
    act([&] { group->setPredicate(ComparisonPredicate::withKeyPath(QStringLiteral("rating"), PredicateOperatorType::EqualTo, 5)); });
    undo.undo();
    EXPECT_EQ(group->predicate(), before);
}

TEST_F(CustomGroupsTest, RecountingIsNoEditAndNeedsNoUndo)
{
    const auto group = addGroup();
    tree->setIsDirty(false);
    // Counting runs inside act yet records nothing and leaves the tree clean. The 9000 m activity
    // passes the default filter in either unit, so the counter is 1.
    act([&] { tree->updateCustomGroupCountersForActivities({makeActivity(std::nullopt, 9000.0)}, ActivityGroupCountingSet); });
    EXPECT_EQ(group->usageCounter(), 1);
    EXPECT_FALSE(tree->isDirty());
    undo.undo(); // the addition
    // Counting left no record, so the one undo removed the group itself.
    EXPECT_FALSE(customRoot()->nodes().contains(group));
}

TEST_F(CustomGroupsTest, UndoingAnAdditionRemovesAndStopsObservingRedoRestoresBoth)
{
    addGroup();
    const auto second = addGroup();
    // Undoing the second addition removes it and stops observing it, so the rename below neither
    // records nor dirties.
    undo.undo();
    EXPECT_EQ(customRoot()->count(), 1);
    tree->setIsDirty(false);
    second->setTitle(QStringLiteral("Not recorded"));
    EXPECT_FALSE(tree->isDirty());
    // Set the title back by hand, since the unrecorded rename would otherwise remain after redo.
    second->setTitle(QStringLiteral("My Group 2"));

    // Redo puts the node back at index 1 and observes it again, so the next rename is recorded and
    // dirties the tree.
    undo.redo();
    EXPECT_EQ(customRoot()->nodes().indexOf(second), 1);
    act([&] { second->setTitle(QStringLiteral("Recorded")); });
    EXPECT_TRUE(tree->isDirty());
    undo.undo();
    EXPECT_EQ(second->title(), QStringLiteral("My Group 2"));
}

TEST_F(CustomGroupsTest, DeletingOnlyRemovesGroupsBelowTheRoot)
{
    const auto all = node(*tree, ActivityGroupTypeAll, QStringLiteral("all"));
    tree->deleteCustomGroup(all); // no custom root yet
    const auto group = addGroup();
    // The all node is not below the custom root, so it stays. The all root still holds its one
    // node.
    act([&] { tree->deleteCustomGroup(all); });
    EXPECT_EQ(root(*tree, ActivityGroupTypeAll)->count(), 1);
    act([&] { tree->deleteCustomGroup(group); });
    EXPECT_TRUE(customRoot()->isLeaf());
    EXPECT_FALSE(tree->customGroupsForArchiving()); // the document stores no empty root
    // Pruning keeps the emptied root, so that the undo brings the group back into the tree.
    tree->removeActivity(nullptr);
    ASSERT_TRUE(customRoot());
    // Undo returns the group to the root that pruning kept.
    undo.undo();
    EXPECT_EQ(customRoot()->nodes(), Node::NodeList{group});
}

TEST_F(CustomGroupsTest, WithoutAnUndoManagerEditsHappenButAreNotRecorded)
{
    // With no manager, edits still change the tree but record no undo and leave the dirty flag
    // unset.
    tree->setUndoManager(nullptr);
    const auto group = tree->defaultCustomGroup();
    tree->addCustomGroup(group);
    group->setTitle(QStringLiteral("x"));
    EXPECT_EQ(customRoot()->count(), 1);
    EXPECT_FALSE(tree->isDirty());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CustomGroupsTest, TheRootSurvivesARebuildWithItsGroupsAndCounters)
{
    const auto group = addGroup();
    // Counts use the tree's custom filters. The rebuild below must keep this counter.
    tree->updateCustomGroupCountersForActivities({makeActivity(clock.now(), 9000.0)}, ActivityGroupCountingSet);
    // The rebuild from one activity keeps the same custom root and its node, while the all node
    // counts the one activity passed in.
    tree->resetGroupsWithActivities({makeActivity(clock.now())});
    const auto kept = customRoot();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->nodes(), Node::NodeList{group});
    EXPECT_EQ(group->usageCounter(), 1);
    EXPECT_EQ(node(*tree, ActivityGroupTypeAll, QStringLiteral("all"))->usageCounter(), 1);
    // Observed once again: one rename, one undo record.
    act([&] { group->setTitle(QStringLiteral("Once")); });
    undo.undo();
    EXPECT_EQ(group->title(), QStringLiteral("My Group 1"));
}

// Reads a custom subtree back from archived data, under the same key used to write it, allowing
// only the group node class.
Node::Ref unarchivedCustomGroups(const QByteArray& data)
{
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("ActivityGroupNode")}, data,
                                                                kCustomActivityGroupsKey)
        .objectAs<Node>();
}

TEST_F(CustomGroupsTest, AStoredSubtreeReadsBackWithTheSameFilters)
{
    const auto group = addGroup();
    // An inner group, nested in the added one, that filters for tags containing race.
    group->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("Inner"), Node::uniqueValueIDForCustomNode(), 0)
        ->setPredicate(ComparisonPredicate::withKeyPath(QStringLiteral("tags"), PredicateOperatorType::Contains,
                                                        QStringLiteral("race")));
    const auto race = makeActivity(std::nullopt, 6000.0);
    race->setTags({QStringLiteral("race")});
    const ActivityGroups::ActivityList activities{race, makeActivity(std::nullopt, 4000.0)};
    // customGroupsForArchiving gives the custom root, and none when there are no groups. It is
    // archived under the key the reader uses.
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(tree->customGroupsForArchiving()),
                                                                  kCustomActivityGroupsKey);

    auto other = makeTree({});
    // A fresh tree has no custom groups to store.
    EXPECT_FALSE(other->customGroupsForArchiving());
    other->installStoredCustomGroups(unarchivedCustomGroups(data));
    // Both trees count the same two activities, so equal counters show that the filters survived
    // the archive.
    other->updateCustomGroupCountersForActivities(activities, ActivityGroupCountingSet);
    tree->updateCustomGroupCountersForActivities(activities, ActivityGroupCountingSet);
    const auto read = root(*other, ActivityGroupTypeCustom)->nodes().first();
    EXPECT_EQ(read->value(), group->value());
    EXPECT_EQ(read->usageCounter(), group->usageCounter());
    // Only the tagged activity matches the inner tag filter, in both trees.
    EXPECT_EQ(read->nodes().first()->usageCounter(), 1);
    EXPECT_EQ(group->nodes().first()->usageCounter(), 1);
}

TEST_F(CustomGroupsTest, AnOlderDocumentsGroupsLoadUpgradedAndARefusedFilterMatchesNothing)
{
    // Captures log lines so that the refused filter's warning can be checked.
    tarvik::test::LogCapture log;
    const auto loaded = unarchivedCustomGroups(libraryFixture(QStringLiteral("custom-groups.archive")));
    ASSERT_TRUE(loaded);
    // Exactly one line is logged, and it names the group whose filter was refused.
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.value(0).contains(QStringLiteral("\"Broken\""))) << log.lines.value(0).toStdString();

    auto other = makeTree({});
    other->installStoredCustomGroups(loaded);
    EXPECT_EQ(loaded->title(), QStringLiteral("My Groups"));
    const auto groups = loaded->nodes();
    // Groups keep their stored order, and the refused one keeps its place at index 2.
    ASSERT_EQ(titlesOf(groups), (QStringList{"Long", "Hills", "Broken", "Warm"}));
    EXPECT_EQ(groups[2]->sortKey(), 2);
    const auto veryLong = groups[0]->nodes().first();
    EXPECT_EQ(veryLong->value().size(), 36); // an empty id is replaced
    EXPECT_TRUE(veryLong->imageName().isNull()); // no path reaches the resources
    EXPECT_EQ(groups[1]->imageName(), QStringLiteral("ccflag_%@_ch"));
    EXPECT_EQ(groups[1]->predicate()->predicateFormat(), QStringLiteral("notes CONTAINS[c] \"hill\""));
    EXPECT_EQ(groups[3]->predicate()->predicateFormat(), QStringLiteral("weatherData.temperature > 20"));

    // With activities of 25000 m and 12000 m, both match Long. Only the first matches the inner
    // group and the hill notes filter. The refused filter matches neither.
    const auto hilly = makeActivity(std::nullopt, 25000.0);
    hilly->setNotes(QStringLiteral("two hills"));
    other->updateCustomGroupCountersForActivities({hilly, makeActivity(std::nullopt, 12000.0)}, ActivityGroupCountingSet);
    EXPECT_EQ(groups[0]->usageCounter(), 2);
    EXPECT_EQ(veryLong->usageCounter(), 1);
    EXPECT_EQ(groups[1]->usageCounter(), 1);
    EXPECT_EQ(groups[2]->usageCounter(), 0);
    // The user can give the refused group a filter of their own.
    groups[2]->setPredicate(ActivityGroups::defaultCustomPredicate());
    // Recounts this one node directly, and the 25000 m activity passes the default filter.
    groups[2]->setUsageCounterByCountingMatchingActivities({hilly});
    EXPECT_EQ(groups[2]->usageCounter(), 1);
}

} // namespace
