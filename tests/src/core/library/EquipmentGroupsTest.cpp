/*
 * Tests the equipment grouping tree, whose usage, mileage, brand, tag, rating and activity-type
 * nodes file items by their values. The tests follow how nodes are refiled and pruned as items
 * change and how a standalone tree honours hidden root kinds and a rebuild. The helpers find nodes
 * in the store's tree by type and value suffix. While the fixture lives, a kilometre unit setting
 * is in force, which gives the mileage bands in the store's tree KM values and km titles.
 */
#include "EquipmentTestSupport.h"
#include "GroupsTestSupport.h"

namespace {

using Node = ActivityGroupNode;

class EquipmentGroupsTest : public EquipmentTest {
protected:
    // The root node of the given type in the store's tree, or null once it has been pruned.
    Node::Ref root(ActivityGroupType type) const { return store->activityGroups()->groups()->findNodeOfType(type); }
    Node::Ref node(ActivityGroupType type, const QString& suffix) const
    {
        return store->activityGroups()->groups()->findNodeOfType(type, suffix);
    }
    // The values of the usage root's children in their sorted order, each prefixed with "usage:".
    QStringList usageValues() const { return valuesOf(root(ActivityGroupTypeUsage)->sortedNodes()); }

    ScopedDistanceUnits kilometres{true};
};

TEST_F(EquipmentGroupsTest, UsageNodesInUseNotInUseAndBuckets)
{
    const auto fresh = addItem(QStringLiteral("Fresh"));
    // With zero uses an item is filed as in use but in no usage bucket.
    EXPECT_EQ(usageValues(), QStringList{QStringLiteral("usage:inuse")}) << "0 uses: no bucket";

    const auto worn = addItem(QStringLiteral("Worn"));
    act([&] { worn->setUsageCount(600); });
    // With 600 uses the item falls into the open-ended bucket above 500.
    const auto open = node(ActivityGroupTypeUsage, QStringLiteral("501--1"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->title(), QStringLiteral("> 500 times"));
    EXPECT_EQ(open->usageCounter(), 1);

    act([&] { fresh->setUsageCount(30); });
    EXPECT_EQ(node(ActivityGroupTypeUsage, QStringLiteral("26-50"))->title(), QStringLiteral("26 – 50 times"));

    act([&] { fresh->setRetired(true); });
    act([&] { worn->setRetired(true); });
    // Once both items are retired, the in-use node has no members and is pruned.
    EXPECT_FALSE(node(ActivityGroupTypeUsage, QStringLiteral("inuse"))) << "emptied and pruned";
    act([&] { worn->setRetired(false); });
    // Sorted order puts in use first, then not in use, then buckets in ascending order. Fresh,
    // though retired, is still expected in its 26–50 bucket.
    EXPECT_EQ(usageValues(), (QStringList{QStringLiteral("usage:inuse"), QStringLiteral("usage:notinuse"),
                                          QStringLiteral("usage:26-50"), QStringLiteral("usage:501--1")}));
    EXPECT_EQ(node(ActivityGroupTypeUsage, QStringLiteral("notinuse"))->title(), QStringLiteral("Not in Use"));
}

TEST_F(EquipmentGroupsTest, MileageBandsFollowTheDistance)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 150000.0);
    // Band values are in metres: 150000 m falls into the 100000–200000 band, titled 100 – 200 km.
    const auto band = node(ActivityGroupTypeMileage, QStringLiteral("KM-100000-200000"));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->title(), QStringLiteral("100 – 200 km"));
    act([&] { shoes->setDistance(250000.0); });
    // Moving the item to 250000 m empties its old band, which is pruned.
    EXPECT_FALSE(node(ActivityGroupTypeMileage, QStringLiteral("KM-100000-200000")));
    ASSERT_TRUE(node(ActivityGroupTypeMileage, QStringLiteral("KM-200000-300000")));

    // Counting an activity refiles too; items add no distance to the sums.
    const auto ride = equipmentActivity(10000.0, {shoes->uniqueId()});
    act([&] { store->takeNoteOfActivity(*ride, ride->equipmentIds()); });
    EXPECT_TRUE(node(ActivityGroupTypeUsage, QStringLiteral("1-10")));
    const auto moved = node(ActivityGroupTypeMileage, QStringLiteral("KM-200000-300000"));
    EXPECT_EQ(moved->usageCounter(), 1);
    // The count takes the item to 260000 m, which is still in the same band. The node counts the
    // item once but sums no distance from items.
    EXPECT_EQ(moved->usageDistance(), 0.0);
    EXPECT_EQ(root(ActivityGroupTypeAll)->findNodeOfValue(QStringLiteral("all:all"))->usageDistance(), 0.0);
}

TEST_F(EquipmentGroupsTest, RootsInTheirOrderAndSharedNodes)
{
    const auto a = addItem(QStringLiteral("A"), 50000.0);
    const auto b = addItem(QStringLiteral("B"));
    act([&] {
        for (const auto& item : {a, b}) {
            item->setBrand(QStringLiteral("Trek"));
            item->setRating(4.0);
            item->setTags(QStringList{QStringLiteral("road")});
            item->setActivityTypeId(QStringLiteral("Biking"));
        }
    });
    // The tree's roots are expected in this fixed order, not in the order the items' values were
    // set.
    EXPECT_EQ(titlesOf(store->activityGroups()->groups()->sortedNodes()),
              (QStringList{QStringLiteral("Activities"), QStringLiteral("Mileage"), QStringLiteral("Rating"),
                           QStringLiteral("Tags"), QStringLiteral("Brand"), QStringLiteral("Usage")}));
    EXPECT_EQ(node(ActivityGroupTypeBrand, QStringLiteral("Trek"))->usageCounter(), 2);
    EXPECT_EQ(node(ActivityGroupTypeTag, QStringLiteral("road"))->usageCounter(), 2);
    EXPECT_EQ(node(ActivityGroupTypeRating, QStringLiteral("4"))->usageCounter(), 2);
    EXPECT_EQ(node(ActivityGroupTypeAll, QStringLiteral("Biking"))->usageCounter(), 2);
    // The activity type counts the two items as equipment uses; with no activities filed, its
    // activity counter stays at zero.
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Biking"))->equipmentUsageCounter(), 2);
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Biking"))->activityUsageCounter(), 0);

    act([&] { b->setBrand(QStringLiteral("Giant")); });
    EXPECT_EQ(node(ActivityGroupTypeBrand, QStringLiteral("Trek"))->usageCounter(), 1);
    act([&] { store->removeEquipment(a); });
    EXPECT_FALSE(node(ActivityGroupTypeBrand, QStringLiteral("Trek")));
    // Removing the item with a distance is expected to drop the whole mileage root, not just its
    // band.
    EXPECT_FALSE(root(ActivityGroupTypeMileage)) << "removal prunes the whole tree";
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Biking"))->equipmentUsageCounter(), 1);
    EXPECT_EQ(root(ActivityGroupTypeAll)->findNodeOfValue(QStringLiteral("all:all"))->usageCounter(), 1);
}

TEST_F(EquipmentGroupsTest, HiddenKindsAndAFullRebuild)
{
    // A standalone tree whose flags leave out the usage and brand roots, so neither is ever built.
    const auto tree = std::make_shared<ActivityGroups>(false, EquipmentGroupRootNodeUsage | EquipmentGroupRootNodeBrand);
    const auto item = Equipment::equipmentNamed(QStringLiteral("Bike"));
    item->setBrand(QStringLiteral("Trek"));
    // 150 miles in metres is 241401.6 m. This falls into the band from 160934 m to 321869 m, which
    // is 100 and 200 miles rounded to metres.
    item->setDistance(1609.344 * 150.0);
    tree->makeGroupsForEquipment({item});
    // Filing the same item a second time is expected to leave every counter at one.
    tree->makeGroupsForEquipment({item});
    EXPECT_FALSE(tree->groups()->findNodeOfType(ActivityGroupTypeUsage));
    EXPECT_FALSE(tree->groups()->findNodeOfType(ActivityGroupTypeBrand));
    const auto miles = tree->groups()->findNodeOfType(ActivityGroupTypeMileage, QStringLiteral("MI-160934-321869"));
    ASSERT_TRUE(miles);
    EXPECT_EQ(miles->title(), QStringLiteral("100 – 200 mi."));
    EXPECT_EQ(miles->usageCounter(), 1) << "an item filed already is not counted twice";

    // A rebuild with no items leaves only the single top node with value "all:".
    tree->resetGroupsWithEquipment({});
    EXPECT_EQ(valuesOf(tree->groups()->nodes()), QStringList{QStringLiteral("all:")});
}

} // namespace
