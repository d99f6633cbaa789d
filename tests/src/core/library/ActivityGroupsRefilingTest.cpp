/*
 * Checks that ActivityGroups moves an already filed activity to the right nodes when a grouped
 * property changes, and corrects the counters and sums of the nodes it stays in. The change helper
 * mimics the document's notice: it reads the old value, calls the setter, then passes key, old and
 * new value to updateActivity, which refiles. Distance and duration sums are corrected by a
 * separate call, updateUsageCountersForActivity, given the old distance or duration, so tests make
 * that call after change. Trees, nodes and roots come from the GroupsTest fixture and its clock.
 */
#include "GroupsTestSupport.h"

#include "src/core/library/TarvikActivityTypes.h"

namespace {

// Changes a property as the document data reports it: the new value set, then the old one told.
template <class Set, class Value>
void change(ActivityGroups& tree, Activity& activity, const QString& key, Set set, Value newValue)
{
    // Must be read before the setter runs, or old and new would be equal and nothing would move.
    const QVariant old = activity.valueForKey(key);
    (activity.*set)(newValue);
    // Both values go through valueForKey so the tree sees them in key-value form; the
    // member-function pointer lets one helper serve every property type.
    tree.updateActivity(activity, key, old, activity.valueForKey(key));
}

TEST_F(GroupsTest, ADistanceChangeMovesTheBandAndCorrectsTheOtherSums)
{
    const auto changed = makeActivity(clock.now(), 9000.0);
    const auto other = makeActivity(clock.now(), 7000.0);
    const auto tree = makeTree({changed, other});
    const auto oldBand = node(*tree, ActivityGroupTypeDistance, QStringLiteral("KM-5000-10000"));
    const auto all = node(*tree, ActivityGroupTypeAll, QStringLiteral("all"));
    const auto today = node(*tree, ActivityGroupTypeDate, QStringLiteral("0"));
    // Both activities start in the 5 to 10 km band: 9000 + 7000 = 16000 m.
    ASSERT_DOUBLE_EQ(oldBand->usageDistance(), 16000.0);

    // updateActivity refiles the activity in the 10 to 15 km band, but nodes it stays in still
    // hold the old 9000 m.
    change(*tree, *changed, QStringLiteral("distance"), &Activity::setDistance, std::optional(12000.0));
    // Given the old 9000 m, all and today gain 12000 − 9000 = 3000 m, and the old band ends at
    // 16000 − 9000 = 7000 m.
    tree->updateUsageCountersForActivity(*changed, 9000.0, std::nullopt);

    EXPECT_EQ(oldBand->usageCounter(), 1);
    EXPECT_DOUBLE_EQ(oldBand->usageDistance(), 7000.0); // exactly 9 km less
    const auto newBand = node(*tree, ActivityGroupTypeDistance, QStringLiteral("KM-10000-15000"));
    ASSERT_TRUE(newBand);
    EXPECT_EQ(newBand->usageCounter(), 1);
    EXPECT_DOUBLE_EQ(newBand->usageDistance(), 12000.0);
    for (const auto& shared : {all, today}) {
        EXPECT_EQ(shared->usageCounter(), 2);
        EXPECT_DOUBLE_EQ(shared->usageDistance(), 19000.0); // 3 km more
    }
}

TEST_F(GroupsTest, ADurationChangeCorrectsTheSumsOnly)
{
    const auto activity = makeActivity(clock.now(), 5000.0, 1000.0);
    const auto tree = makeTree({activity});
    const auto all = node(*tree, ActivityGroupTypeAll, QStringLiteral("all"));
    // The duration goes from 1000 to 1500 s; the old value goes in the duration slot and distance
    // stays unset.
    change(*tree, *activity, QStringLiteral("duration"), &Activity::setDuration, std::optional(1500.0));
    tree->updateUsageCountersForActivity(*activity, std::nullopt, 1000.0);
    EXPECT_DOUBLE_EQ(all->usageDuration(), 1500.0);
    EXPECT_DOUBLE_EQ(all->usageDistance(), 5000.0);
    // No difference, no work.
    tree->updateUsageCountersForActivity(*activity, 5000.0, 1500.0);
    EXPECT_DOUBLE_EQ(all->usageDuration(), 1500.0);
}

TEST_F(GroupsTest, ARatingOfZeroLandsInNotRatedWhichAlsoMatchesNoRating)
{
    const auto activity = makeActivity(clock.now());
    activity->setRating(3.0);
    const auto tree = makeTree({activity});
    // Rating 3 becomes 0: the 3 node empties and is pruned, and the activity lands in the 0 node.
    change(*tree, *activity, QStringLiteral("rating"), &Activity::setRating, std::optional(0.0));
    EXPECT_FALSE(node(*tree, ActivityGroupTypeRating, QStringLiteral("3")));
    const auto notRated = node(*tree, ActivityGroupTypeRating, QStringLiteral("0"));
    ASSERT_TRUE(notRated);
    EXPECT_EQ(notRated->title(), QStringLiteral("Not rated"));
    EXPECT_EQ(notRated->sortKey(), 5);
    // Not rated matches both a rating of 0 and an activity whose rating was never set.
    EXPECT_TRUE(notRated->predicate()->evaluateWithObject(platform::ObjectRef(activity)));
    EXPECT_TRUE(notRated->predicate()->evaluateWithObject(platform::ObjectRef(makeActivity(clock.now()))));
}

TEST_F(GroupsTest, ATypeChangeMovesTheActivityAndBothTypeCounters)
{
    auto types = std::make_shared<TarvikActivityTypes>();
    const auto activity = makeActivity(clock.now());
    activity->setActivityTypeId(QStringLiteral("Running"));
    auto tree = std::make_shared<ActivityGroups>(true, 0);
    // The tree is given the activity types so filing and refiling keep each type's usage counter
    // in step.
    tree->setActivityTypes(types);
    tree->makeGroupsForActivities({activity}, true);
    change(*tree, *activity, QStringLiteral("activityTypeId"), &Activity::setActivityTypeId,
           std::optional(QStringLiteral("Hiking")));
    // The emptied Running node is pruned and each type counter moves by one.
    EXPECT_FALSE(node(*tree, ActivityGroupTypeAll, QStringLiteral("Running")));
    EXPECT_EQ(node(*tree, ActivityGroupTypeAll, QStringLiteral("Hiking"))->usageCounter(), 1);
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Running"))->activityUsageCounter(), 0);
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Hiking"))->activityUsageCounter(), 1);
    // Sum corrections leave the type counters alone.
    tree->updateUsageCountersForActivity(*activity, 1.0, std::nullopt);
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Hiking"))->activityUsageCounter(), 1);
}

TEST_F(GroupsTest, PlaceChangesRefileFromTheChangedLevelDown)
{
    const auto activity = makeActivity(clock.now());
    activity->setRegionInfoCountryCode(QStringLiteral("DEU"));
    activity->setRegionInfoDivision(QStringLiteral("Bavaria"));
    activity->setRegionInfoCity(QStringLiteral("Munich"));
    activity->setLocation(QStringLiteral("Park"));
    activity->setRoute(QStringLiteral("Loop"));
    const auto neighbour = makeActivity(clock.now());
    neighbour->setRegionInfoCountryCode(QStringLiteral("DEU"));
    neighbour->setRegionInfoDivision(QStringLiteral("Bavaria"));
    const auto tree = makeTree({activity, neighbour});
    const auto germany = node(*tree, ActivityGroupTypeRegionCountry, QStringLiteral("DEU"));

    change(*tree, *activity, QStringLiteral("regionInfoDivision"), &Activity::setRegionInfoDivision,
           std::optional(QStringLiteral("Saxony")));
    // Germany keeps both activities; only the division level changes.
    EXPECT_EQ(germany->usageCounter(), 2);
    EXPECT_EQ(valuesOf(germany->nodes()), (QStringList{"region-division:Bavaria", "region-division:Saxony"}));
    // The city below the old division moves with the activity, leaving Bavaria a leaf for the
    // neighbour, and a Munich node now sits under Saxony.
    EXPECT_TRUE(germany->nodes().first()->isLeaf()); // Munich went with the activity
    const auto munich = germany->nodes().last()->nodes().first();
    EXPECT_EQ(munich->value(), QStringLiteral("region-city:Munich"));

    // A location change refiles below the unchanged city and carries the route along to Lake.
    change(*tree, *activity, QStringLiteral("location"), &Activity::setLocation, std::optional(QStringLiteral("Lake")));
    ASSERT_EQ(munich->count(), 1);
    const auto lake = munich->nodes().first();
    EXPECT_EQ(lake->value(), QStringLiteral("region-location:Lake"));
    EXPECT_EQ(valuesOf(lake->nodes()), QStringList{"region-route:Loop"});

    change(*tree, *activity, QStringLiteral("route"), &Activity::setRoute, std::optional(QStringLiteral("Shore")));
    EXPECT_EQ(valuesOf(lake->nodes()), QStringList{"region-route:Shore"});
    // The refiled route's filter matches the activity's new route.
    EXPECT_TRUE(lake->nodes().first()->predicate()->evaluateWithObject(platform::ObjectRef(activity)));
}

TEST_F(GroupsTest, LocationAndRouteChangesRefileTheLocationGroups)
{
    const auto activity = makeActivity(clock.now());
    activity->setLocation(QStringLiteral("Park"));
    activity->setRoute(QStringLiteral("Loop"));
    const auto tree = makeTree({activity});
    // An unset location files under the location unknown node.
    change(*tree, *activity, QStringLiteral("location"), &Activity::setLocation, std::optional<QString>());
    const auto locations = root(*tree, ActivityGroupTypeLocation);
    EXPECT_EQ(valuesOf(locations->nodes()), QStringList{"location:Location unknown"});

    change(*tree, *activity, QStringLiteral("location"), &Activity::setLocation, std::optional(QStringLiteral("Lake")));
    change(*tree, *activity, QStringLiteral("route"), &Activity::setRoute, std::optional(QStringLiteral("Shore")));
    EXPECT_EQ(valuesOf(locations->nodes()), QStringList{"location:Lake"});
    // In this root routes hang below their location and use the location: prefix.
    EXPECT_EQ(valuesOf(locations->nodes().first()->nodes()), QStringList{"location:Shore"});
}

TEST_F(GroupsTest, DateTagAndEquipmentChangesMoveBetweenNodes)
{
    const auto activity = makeActivity(clock.now());
    activity->setTags({QStringLiteral("a"), QStringLiteral("b")});
    activity->setEquipmentIds({QStringLiteral("shoe")});
    const auto tree = makeTree({activity});

    // Each change empties the old node, which is pruned, so only the new value remains under its
    // root.
    change(*tree, *activity, QStringLiteral("date"), &Activity::setDate, std::optional(localDate(2024, 3, 1)));
    EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeDate)->nodes()), QStringList{"date:8"});
    change(*tree, *activity, QStringLiteral("tags"), &Activity::setTags, QStringList{QStringLiteral("b")});
    EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeTag)->nodes()), QStringList{"tags:b"});
    // The cast picks the QStringList overload of setEquipmentIds.
    change(*tree, *activity, QStringLiteral("equipmentIds"),
           static_cast<void (Activity::*)(const QStringList&)>(&Activity::setEquipmentIds),
           QStringList{QStringLiteral("bike")});
    EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeEquipment)->nodes()), QStringList{"equipment:bike"});
    // A key that is not grouped changes nothing.
    tree->updateActivity(*activity, QStringLiteral("notes"), QStringLiteral("old"));
    EXPECT_EQ(node(*tree, ActivityGroupTypeAll, QStringLiteral("all"))->usageCounter(), 1);
}

} // namespace
