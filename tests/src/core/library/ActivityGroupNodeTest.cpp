/*
 * Exercises ActivityGroupNode on its own, without a full ActivityGroups tree: building roots and
 * children, usage counters and sums, lookup by value and type, sibling ordering, pruning, counting
 * through predicates, filter upgrades, and copy and archive round trips. Each test builds its own
 * small tree with makeNode, then links nodes through addRootNodeOfType, addNodeOfType,
 * addNodeWithGroupType or insertNode. Activities come from makeActivity, whose arguments, as the
 * sums show, are an optional date, a distance in metres and optionally a duration in seconds.
 */
#include "GroupsTestSupport.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <cmath>

namespace {

using Node = ActivityGroupNode;
using platform::ComparisonPredicate;
using platform::CompoundPredicate;
using platform::PredicateOperatorType;

// Builds a detached node from UTF-8 literals; tests link it with insertNode or use it alone for
// compare.
Node::Ref makeNode(ActivityGroupType type, const char* title, const char* value, qint64 sortKey)
{
    return Node::initWithGroupType(type, QString::fromUtf8(title), QString::fromUtf8(value), sortKey);
}

// The filter that custom groups use here; longerThan(5000.0) matches runs of 8000 and 12000 m but
// not 3000 m.
platform::PredicateRef longerThan(double metres)
{
    return ComparisonPredicate::withKeyPath(QStringLiteral("distance"), PredicateOperatorType::GreaterThan, metres);
}

TEST(ActivityGroupNode, BuildingFindsOrMakesChildrenAndCountsObjects)
{
    // A special node with empty title and value serves as the top; the group roots are added below
    // it.
    const auto top = makeNode(ActivityGroupTypeSpecial, "", "", 0);
    const auto tags = top->addRootNodeOfType(ActivityGroupTypeTag);
    // Asking again for a root type returns the existing root instead of adding a second one.
    EXPECT_EQ(top->addRootNodeOfType(ActivityGroupTypeTag), tags);
    EXPECT_TRUE(tags->isGroupRoot());
    EXPECT_EQ(tags->value(), QStringLiteral("tags:"));
    EXPECT_EQ(tags->title(), QStringLiteral("Tags"));
    // A root takes its value from the type prefix, here tags:, and its sort key from the group
    // type, so roots order by type.
    EXPECT_EQ(tags->sortKey(), ActivityGroupTypeTag);

    const auto activity = makeActivity(std::nullopt, 4000.0, 600.0);
    // addNodeOfType finds or makes the child with this value and counts the activity in the same
    // call.
    const auto hills = tags->addNodeOfType(ActivityGroupTypeTag, QStringLiteral("hills"), QStringLiteral("Hills"), 3,
                                           activity.get());
    // An existing child keeps its title and sort key.
    EXPECT_EQ(tags->addNodeOfType(ActivityGroupTypeTag, QStringLiteral("hills"), QStringLiteral("Other"), 9,
                                  activity.get()),
              hills);
    EXPECT_EQ(hills->title(), QStringLiteral("Hills"));
    EXPECT_EQ(hills->sortKey(), 3);
    // Both calls counted the activity: 2 uses, 2 × 4000 m and 2 × 600 s.
    EXPECT_EQ(hills->usageCounter(), 2);
    EXPECT_DOUBLE_EQ(hills->usageDistance(), 8000.0);
    EXPECT_DOUBLE_EQ(hills->usageDuration(), 1200.0);
    EXPECT_EQ(top->findNodeOfType(ActivityGroupTypeTag, QStringLiteral("hills")), hills);
    EXPECT_FALSE(top->findNodeOfType(ActivityGroupTypeDate, QStringLiteral("hills")));

    // An explicit 10000 m replaces the activity's 4000 m, so 8000 − 10000 clamps to 0, while the
    // missing duration falls back to the activity's own 600 s: 1200 − 600.
    hills->decreaseUsageCounterForObject(activity.get(), 10000.0, std::nullopt);
    EXPECT_EQ(hills->usageCounter(), 1);
    EXPECT_DOUBLE_EQ(hills->usageDistance(), 0.0); // never below 0
    EXPECT_DOUBLE_EQ(hills->usageDuration(), 600.0);
    hills->decreaseUsageCounterForObject(activity.get(), std::nullopt, std::nullopt);
    hills->decreaseUsageCounterForObject(activity.get(), std::nullopt, std::nullopt);
    EXPECT_EQ(hills->usageCounter(), -1); // the count is not clamped
    // A NaN distance leaves the clamped sum at 0 rather than making it NaN.
    hills->applyCounterChangesForObject(activity.get(), NAN, std::nullopt);
    EXPECT_DOUBLE_EQ(hills->usageDistance(), 0.0);
    // A null object is ignored, so the counter stays at −1.
    hills->increaseUsageCounterForObject(nullptr);
    EXPECT_EQ(hills->usageCounter(), -1);
}

TEST(ActivityGroupNode, LongSiblingListsFindTheFirstChildOfAValueAfterEveryChange)
{
    const auto parent = makeNode(ActivityGroupTypeLocation, "", "location:", 7);
    Node::NodeList children;
    // Forty siblings, v0 to v39, all with sort key 0, so the lookup runs over a long list.
    for (int i = 0; i < 40; ++i)
        children << parent->addNodeWithGroupType(ActivityGroupTypeLocation, QString(), QStringLiteral("v%1").arg(i), 0);
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v30")), children[30]);
    // The twin is appended after the first v30, so the lookup still returns the earlier one in
    // list order.
    const auto twin = parent->addNodeWithGroupType(ActivityGroupTypeLocation, QString(), QStringLiteral("v30"), 0);
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v30")), children[30]);
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v40")), nullptr);

    // setValue must keep the lookup current: the new value is found and the old one no longer is.
    children[5]->setValue(QStringLiteral("renamed"));
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("renamed")), children[5]);
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v5")), nullptr);
    // Removing the first v30 exposes the twin; inserting another at position 0 puts it ahead of
    // the twin.
    parent->removeNode(children[30].get());
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v30")), twin);
    const auto first = makeNode(ActivityGroupTypeLocation, "", "v30", 0);
    parent->insertNode(first, 0);
    EXPECT_EQ(parent->findNodeOfValue(QStringLiteral("v30")), first);
}

TEST(ActivityGroupNode, InsertingRenumbersAndAnnouncesTheFirstChild)
{
    const auto parent = makeNode(ActivityGroupTypeCustom, "p", "p", 0);
    QStringList announced;
    // Records each new isLeaf value announced on the parent while the handle is held.
    const auto leaf = parent->observe(QStringLiteral("isLeaf"), platform::ObservingOptionNew,
                                      [&](const platform::KeyValueChange& change) {
                                          announced << change.newValue.toString();
                                      });
    const auto a = makeNode(ActivityGroupTypeCustom, "a", "a", 7);
    const auto b = makeNode(ActivityGroupTypeCustom, "b", "b", 7);
    parent->insertNode(a, 0);
    parent->insertNode(b, 0);
    // Only the first insertion turns the parent from leaf to non-leaf, so exactly one change,
    // false, is announced.
    EXPECT_EQ(announced, QStringList{"false"});
    EXPECT_EQ(titlesOf(parent->nodes()), (QStringList{"b", "a"}));
    // insertNode renumbers sort keys to list positions: both nodes were made with 7, and b,
    // inserted last at 0, gets 0 while a is pushed to 1.
    EXPECT_EQ(b->sortKey(), 0);
    EXPECT_EQ(a->sortKey(), 1);
    // Removal goes by identity: a fresh node with the same title and value is no child and is
    // ignored.
    parent->removeNode(makeNode(ActivityGroupTypeCustom, "a", "a", 0).get()); // not a child
    parent->removeNode(a.get());
    EXPECT_EQ(titlesOf(parent->nodes()), QStringList{"b"});
    // The parent is found for its direct child b; a, once removed, is no longer found at all.
    EXPECT_EQ(parent->findRootOfNode(b.get()), parent);
    EXPECT_FALSE(parent->findRootOfNode(a.get()));
}

TEST(ActivityGroupNode, PruningKeepsFixedNodesAndCustomGroups)
{
    const auto top = makeNode(ActivityGroupTypeSpecial, "", "", 0);
    const auto all = top->addRootNodeOfType(ActivityGroupTypeAll);
    // A fixed node survives pruning although nothing counted it.
    all->addNodeWithGroupType(ActivityGroupTypeAll, QStringLiteral("All"), QStringLiteral("all:all"), 0)
        ->setIsFixedNode(true);
    all->addNodeWithGroupType(ActivityGroupTypeAll, QStringLiteral("Gone"), QStringLiteral("all:x"), 1);
    const auto custom = top->addRootNodeOfType(ActivityGroupTypeCustom);
    const auto mine = custom->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("Mine"), QStringLiteral("id"), 0);
    mine->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("Inner"), QStringLiteral("id2"), 0);
    top->addRootNodeOfType(ActivityGroupTypeDate);

    top->removeUnusedNodes();
    // The all root stays for its fixed child, the custom root stays with Mine and Inner though
    // none were counted, while Gone and the empty date root go.
    EXPECT_EQ(valuesOf(top->nodes()), (QStringList{"all:", "custom:"}));
    EXPECT_EQ(valuesOf(all->nodes()), QStringList{"all:all"});
    EXPECT_EQ(mine->count(), 1);
    // An emptied custom root stays too: undo records of its groups refer to it.
    custom->removeNode(mine.get());
    top->removeUnusedNodes();
    EXPECT_EQ(top->findNodeOfType(ActivityGroupTypeCustom), custom);
}

TEST(ActivityGroupNode, SiblingsOrderByRootKindValueOrSortKeyThenTitle)
{
    const auto austria = makeNode(ActivityGroupTypeRegionCountry, "Austria", "region-country:AUT", 0);
    const auto swiss = makeNode(ActivityGroupTypeRegionCountry, "Switzerland", "region-country:CHE", 0);
    const auto unknown = makeNode(ActivityGroupTypeRegionCountry, "Places unknown", "region-country:hasNoRegion", 2);
    // Equal sort keys fall back to text: Switzerland after Austria. The unknown place has sort key
    // 2 against 0, so it follows regardless of title.
    EXPECT_EQ(swiss->compare(*austria), 1);
    EXPECT_EQ(unknown->compare(*swiss), 1);
    const auto tagA = makeNode(ActivityGroupTypeTag, "z", "tags:a", 9);
    const auto tagB = makeNode(ActivityGroupTypeTag, "a", "tags:b", 1);
    // Tags order by value alone: tags:a comes first although its sort key 9 and title z would both
    // put it last.
    EXPECT_EQ(tagA->compare(*tagB), -1);
    const auto yearA = makeNode(ActivityGroupTypeDate, "b", "date:7", 7);
    const auto yearB = makeNode(ActivityGroupTypeDate, "a", "date:7", 7);
    // Dates with the same value and sort key compare equal; the differing titles are not
    // consulted.
    EXPECT_EQ(yearA->compare(*yearB), 0);
    const auto mileage = makeNode(ActivityGroupTypeMileage, "", "mileage:", 15);
    const auto rating = makeNode(ActivityGroupTypeRating, "", "rating:", 12);
    mileage->setIsGroupRoot(true);
    rating->setIsGroupRoot(true);
    mileage->setSortGroupType(ActivityGroupTypeDistance);
    // For these roots compare ignores the sort keys 15 and 12: after setSortGroupType it puts
    // mileage first, while groupTypeCompare, using the group type itself, puts it after rating.
    EXPECT_EQ(mileage->compare(*rating), -1);
    EXPECT_EQ(mileage->groupTypeCompare(*rating), 1);
}

TEST(ActivityGroupNode, CountingByPredicateSetsAddsAndSubtractsDownTheTree)
{
    const ActivityGroups::ActivityList activities{makeActivity(std::nullopt, 3000.0), makeActivity(std::nullopt, 8000.0),
                                                  makeActivity(std::nullopt, 12000.0)};
    const auto group = makeNode(ActivityGroupTypeCustom, "g", "g", 0);
    group->setPredicate(longerThan(5000.0));
    const auto inner = group->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("i"), QStringLiteral("i"), 0);
    inner->setPredicate(longerThan(10000.0));
    qint64 announcements = 0;
    const auto title = group->observe(QStringLiteral("title"), 0, [&](const platform::KeyValueChange&) { ++announcements; });

    // Set, recursive: the parent counts 8000 and 12000 m, 2 uses and 20000 m; the child matches
    // only 12000, evaluated on the full list rather than on its parent's matches.
    group->updateCustomGroupUsageCounterByCountingMatchingActivities(activities, ActivityGroupCountingSet, true);
    EXPECT_EQ(group->usageCounter(), 2);
    EXPECT_DOUBLE_EQ(group->usageDistance(), 20000.0);
    EXPECT_EQ(inner->usageCounter(), 1); // from the full list, not its parent's matches
    // The recount announces the title key once, so title observers refresh after counting.
    EXPECT_EQ(announcements, 1);
    // Add, not recursive: the parent's 2 matches are added again for 4, and the child is left
    // alone.
    group->updateUsageCounterByCountingMatchingActivities(activities, ActivityGroupCountingAdd, false);
    EXPECT_EQ(group->usageCounter(), 4);
    // Subtract, recursive: 4 − 2 = 2 on the parent and 1 − 1 = 0 on the child.
    group->updateUsageCounterByCountingMatchingActivities(activities, ActivityGroupCountingSubtract, true);
    EXPECT_EQ(group->usageCounter(), 2);
    EXPECT_EQ(inner->usageCounter(), 0);

    const auto automatic = makeNode(ActivityGroupTypeTag, "t", "tags:t", 0);
    automatic->setUsageCounterByCountingMatchingActivities(activities);
    EXPECT_EQ(automatic->usageCounter(), 0); // only custom groups count this way

    // Resetting clears automatic groups only; the custom group's 2 survives.
    group->resetUsageCountersRecursively();
    EXPECT_EQ(group->usageCounter(), 2); // custom groups keep their counts
}

TEST(ActivityGroupNode, StoredFiltersAreUpgradedAndTypeFiltersRecognised)
{
    const auto old = CompoundPredicate::andPredicate(
        {ComparisonPredicate::withKeyPath(QStringLiteral("weather"), PredicateOperatorType::EqualTo, QStringLiteral("rain")),
         ComparisonPredicate::withKeyPath(QStringLiteral("notes.string"), PredicateOperatorType::Contains,
                                          QStringLiteral("hill")),
         ComparisonPredicate::withKeyPath(QStringLiteral("temperature"), PredicateOperatorType::LessThan, 5)});
    // The old key paths weather, notes.string and temperature become weatherData.condition, notes
    // and weatherData.temperature; operators, values and the AND structure are kept.
    EXPECT_EQ(Node::upgradePredicate(old)->predicateFormat(),
              QStringLiteral("weatherData.condition == \"rain\" AND notes CONTAINS \"hill\" AND "
                             "weatherData.temperature < 5"));
    const auto current = longerThan(1.0);
    // A filter with nothing to upgrade comes back as the very same object, compared by pointer.
    EXPECT_EQ(Node::upgradePredicate(current), current);

    const auto type = ComparisonPredicate::withKeyPath(QStringLiteral("activityTypeId"), PredicateOperatorType::EqualTo,
                                                       QStringLiteral("Running"));
    const auto name = ComparisonPredicate::withKeyPath(QStringLiteral("localizedActivityType"),
                                                       PredicateOperatorType::EqualTo, QStringLiteral("Running"));
    // A type filter is an equality on activityTypeId or localizedActivityType, alone or in an OR
    // made only of such parts; one other part, an empty compound or null disqualifies it.
    EXPECT_TRUE(Node::isActivityTypePredicate(type));
    EXPECT_TRUE(Node::isActivityTypePredicate(CompoundPredicate::orPredicate({type, name})));
    EXPECT_FALSE(Node::isActivityTypePredicate(CompoundPredicate::orPredicate({type, current})));
    EXPECT_FALSE(Node::isActivityTypePredicate(CompoundPredicate::andPredicate({})));
    EXPECT_FALSE(Node::isActivityTypePredicate(nullptr));
}

TEST(ActivityGroupNode, ValuesAreFoundOnceDepthFirstAndIdsFillEmptyValues)
{
    const auto top = makeNode(ActivityGroupTypeSpecial, "", "", 0);
    const auto root = top->addRootNodeOfType(ActivityGroupTypeCustom);
    const auto first = root->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("1"), QStringLiteral("x"), 0);
    const auto deep = first->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("2"), QStringLiteral("y"), 0);
    const auto second = root->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("3"), QStringLiteral("x"), 1);
    QSet<QString> values{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("missing")};
    Node::NodeList found;
    // Depth first: x is found at 1, y at its child 2, and the later x at 3 is skipped; found
    // values leave the set, so only missing remains.
    top->findGroupsWithValues(values, found);
    EXPECT_EQ(titlesOf(found), (QStringList{"1", "2"}));
    EXPECT_EQ(values, QSet<QString>{QStringLiteral("missing")});
    Node::NodeList all;
    // This collects every node carrying x, here both 1 and 3, where findGroupsWithValues stopped
    // at the first.
    top->allNodesWithValues({QStringLiteral("x")}, true, all);
    EXPECT_EQ(titlesOf(all), (QStringList{"1", "3"}));

    deep->setValue(QString());
    // Only the emptied value gets a generated id of 36 upper-case characters; the group root keeps
    // custom:.
    top->updateUniqueValueIDsRecursively();
    EXPECT_EQ(deep->value().size(), 36);
    EXPECT_EQ(deep->value(), deep->value().toUpper());
    EXPECT_EQ(root->value(), QStringLiteral("custom:")); // a group root keeps its value
    second->setSortKey(5);
    // Renumbering sets each sort key to the list position, so second goes from 5 back to 1.
    root->updateSortKeysRecursively();
    EXPECT_EQ(second->sortKey(), 1);
}

TEST(ActivityGroupNode, CopiesAndArchivesKeepTheFields)
{
    // Registers the classes so the unarchiver can create ActivityGroupNode by class name.
    registerLibraryClasses();
    const auto root = makeNode(ActivityGroupTypeCustom, "Mine", "custom:", 18);
    root->setIsGroupRoot(true);
    const auto group = root->addNodeWithGroupType(ActivityGroupTypeCustom, QStringLiteral("Long"), QStringLiteral("ID-1"), 0);
    group->setPredicate(longerThan(10000.0));
    group->setImageName(QStringLiteral("ccflag_%@_de"));
    group->setActivityTypeId(QStringLiteral("Running"));
    group->setSortGroupType(ActivityGroupTypeDistance);
    group->updateUsageCounterByCountingMatchingActivities({makeActivity(std::nullopt, 20000.0)}, ActivityGroupCountingSet,
                                                          false);

    const auto copied = group->copy();
    EXPECT_EQ(copied->title(), group->title());
    EXPECT_EQ(copied->usageDistance(), 20000.0);
    // The copy shares the predicate object, compared by pointer, but takes its sort group type
    // back from its group type.
    EXPECT_EQ(copied->predicate(), group->predicate());
    EXPECT_EQ(copied->sortGroupType(), ActivityGroupTypeCustom);
    EXPECT_TRUE(copied->isLeaf());

    // Archives the subtree from the root and reads it back allowing only the node class.
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(root), QStringLiteral("root"));
    const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("ActivityGroupNode")}, data)
                          .objectAs<Node>();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isGroupRoot());
    ASSERT_EQ(read->count(), 1);
    const auto back = read->nodes().first();
    EXPECT_EQ(back->title(), QStringLiteral("Long"));
    EXPECT_EQ(back->value(), QStringLiteral("ID-1"));
    EXPECT_EQ(back->usageCounter(), 1);
    EXPECT_DOUBLE_EQ(back->usageDistance(), 20000.0);
    EXPECT_EQ(back->imageName(), QStringLiteral("ccflag_%@_de"));
    EXPECT_EQ(back->activityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(back->sortGroupType(), back->groupType()); // not stored
    // The unarchived predicate is a new object, so equality is checked by content.
    EXPECT_TRUE(platform::predicatesEqual(back->predicate(), group->predicate()));
}

} // namespace
