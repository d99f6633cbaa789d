/*
 * Builds whole ActivityGroups trees from sets of activities and checks what each root shows: the
 * activities root with types and latest import, places, locations, dates, distance and duration
 * bands, ratings, tags and equipment. The fixture's makeTree takes the activities, a mask of
 * hidden root kinds and whether distances are metric, and files every activity; tests then reach
 * nodes by root type and value through root and node. Date groups depend on the fixture's clock,
 * so tests that move the clock see nodes change.
 */
#include "GroupsTestSupport.h"

#include "src/core/library/TarvikActivityTypes.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/DateFormatter.h"
#include "support/LogCapture.h"

namespace {

using Node = ActivityGroupNode;

TEST_F(GroupsTest, AnEmptyDocumentShowsOnlyTheFixedAllNode)
{
    const auto tree = makeTree({});
    // With nothing to file only one root remains: the activities root, holding the fixed All node
    // with no filter.
    ASSERT_EQ(tree->groups()->count(), 1);
    const auto activities = root(*tree, ActivityGroupTypeAll);
    EXPECT_EQ(activities->title(), QStringLiteral("Activities"));
    ASSERT_EQ(activities->count(), 1);
    const auto all = activities->nodes().first();
    EXPECT_EQ(all->value(), QStringLiteral("all:all"));
    EXPECT_EQ(all->title(), QStringLiteral("All"));
    EXPECT_EQ(all->usageCounter(), 0);
    EXPECT_TRUE(all->isFixedNode());
    EXPECT_FALSE(all->predicate());
}

TEST_F(GroupsTest, ActivitiesRootListsAllThenTypesByTitleThenTheLatestImport)
{
    auto types = std::make_shared<TarvikActivityTypes>();
    const auto running = makeActivity(clock.now());
    running->setActivityTypeId(QStringLiteral("Running"));
    const auto biking = makeActivity(clock.now());
    biking->setActivityTypeId(QStringLiteral("Biking"));
    // latestImportIds in the document marks running as the latest import; both the activity and
    // the tree are given the document.
    document.latestImportIds.insert(running->uniqueId());
    running->setTarvikData(&document);
    auto tree = std::make_shared<ActivityGroups>(true, 0);
    tree->setTarvikData(&document);
    tree->setActivityTypes(types);
    tree->makeGroupsForActivities({running, biking}, true);

    const auto sorted = root(*tree, ActivityGroupTypeAll)->sortedNodes();
    // All first, then type nodes ordered by title, then Latest Import last.
    EXPECT_EQ(titlesOf(sorted), (QStringList{"All", "Biking", "Running", "Latest Import"}));
    EXPECT_EQ(sorted.last()->imageName(), QStringLiteral("ag_lastimport"));
    EXPECT_TRUE(sorted.last()->predicate()->evaluateWithObject(platform::ObjectRef(running)));
    EXPECT_EQ(sorted[1]->activityTypeId(), QStringLiteral("Biking"));
    EXPECT_TRUE(sorted[1]->predicate()->evaluateWithObject(platform::ObjectRef(biking)));
    EXPECT_FALSE(sorted[1]->predicate()->evaluateWithObject(platform::ObjectRef(running)));
    // Filing counts the type's activities; taking the activity out counts it back.
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Running"))->activityUsageCounter(), 1);
    // Removing the activity drops Running's type counter to 0 and prunes the emptied Running node.
    tree->removeActivity(running.get());
    EXPECT_EQ(types->activityTypeForId(QStringLiteral("Running"))->activityUsageCounter(), 0);
    EXPECT_FALSE(node(*tree, ActivityGroupTypeAll, QStringLiteral("Running")));
}

TEST_F(GroupsTest, RemovalsOfTheLatestImportCanBeIgnored)
{
    const auto activity = makeActivity(clock.now());
    document.latestImportIds.insert(activity->uniqueId());
    const auto tree = makeTree({activity});
    // With the flag set, removal leaves the latest-import count alone until resetNewImportCounter
    // sets it to 0.
    tree->setIgnoreIsNewImportRemovals(true);
    tree->removeActivity(activity.get());
    EXPECT_EQ(node(*tree, ActivityGroupTypeAll, QStringLiteral("isNewImport"))->usageCounter(), 1);
    tree->resetNewImportCounter();
    EXPECT_EQ(node(*tree, ActivityGroupTypeAll, QStringLiteral("isNewImport"))->usageCounter(), 0);
}

TEST_F(GroupsTest, PlacesFileCountriesDivisionsAndTheUnknownPlaceLast)
{
    const auto munich = makeActivity(clock.now());
    munich->setRegionInfoCountryCode(QStringLiteral("DEU"));
    munich->setRegionInfoDivision(QStringLiteral("Bavaria"));
    munich->setRegionInfoCity(QStringLiteral("Munich"));
    munich->setLocation(QStringLiteral("Englischer Garten"));
    munich->setRoute(QStringLiteral("Lake loop"));
    const auto berlin = makeActivity(clock.now());
    berlin->setRegionInfoCountryCode(QStringLiteral("DEU"));
    // Surrounding whitespace is trimmed from the division, giving region-division:Berlin.
    berlin->setRegionInfoDivision(QStringLiteral(" Berlin\n"));
    const auto vienna = makeActivity(clock.now());
    vienna->setRegionInfoCountryCode(QStringLiteral("AUT"));
    const auto nowhere = makeActivity(clock.now());
    // A division without a country and a blank location file under the unknown place, which stays
    // a leaf.
    nowhere->setRegionInfoDivision(QStringLiteral("Ghost"));
    nowhere->setLocation(QStringLiteral("   "));
    const auto tree = makeTree({munich, berlin, vienna, nowhere});

    const auto places = root(*tree, ActivityGroupTypeRegionCountry);
    // Countries are titled from their codes and ordered by title; the unknown place has sort key 2
    // and so comes last.
    EXPECT_EQ(titlesOf(places->sortedNodes()), (QStringList{"Austria", "Germany", "Places unknown"}));
    const auto unknown = places->sortedNodes().last();
    EXPECT_EQ(unknown->value(), QStringLiteral("region-country:hasNoRegion"));
    EXPECT_EQ(unknown->sortKey(), 2);
    EXPECT_TRUE(unknown->isLeaf());
    EXPECT_EQ(unknown->imageName(), QStringLiteral("ccflag_%@_unknown"));
    EXPECT_TRUE(unknown->predicate()->evaluateWithObject(platform::ObjectRef(nowhere)));
    // Vienna has a country, so the unknown filter does not match it.
    EXPECT_FALSE(unknown->predicate()->evaluateWithObject(platform::ObjectRef(vienna)));

    const auto germany = node(*tree, ActivityGroupTypeRegionCountry, QStringLiteral("DEU"));
    EXPECT_EQ(germany->imageName(), QStringLiteral("ccflag_%@_de"));
    EXPECT_EQ(germany->usageCounter(), 2);
    EXPECT_EQ(valuesOf(germany->nodes()), (QStringList{"region-division:Bavaria", "region-division:Berlin"}));
    EXPECT_EQ(germany->nodes().first()->imageName(), QStringLiteral("ccflag_%@_de"));
    const auto city = germany->nodes().first()->nodes().first();
    EXPECT_EQ(city->value(), QStringLiteral("region-city:Munich"));
    const auto location = city->nodes().first();
    EXPECT_EQ(location->value(), QStringLiteral("region-location:Englischer Garten"));
    const auto route = location->nodes().first();
    EXPECT_EQ(route->value(), QStringLiteral("region-route:Lake loop"));
    // Every level on Munich's path matches Munich, from the country down to the route; the route
    // filter excludes Berlin.
    for (const auto& level : {germany, germany->nodes().first(), city, location, route})
        EXPECT_TRUE(level->predicate()->evaluateWithObject(platform::ObjectRef(munich))) << level->value().toStdString();
    EXPECT_FALSE(route->predicate()->evaluateWithObject(platform::ObjectRef(berlin)));
}

TEST_F(GroupsTest, HiddenPlaceLevelsMoveTheRouteToTheCity)
{
    const auto activity = makeActivity(clock.now());
    activity->setRegionInfoCountryCode(QStringLiteral("CHE"));
    activity->setRegionInfoDivision(QStringLiteral("Zurich"));
    activity->setRegionInfoCity(QStringLiteral("Zurich"));
    activity->setLocation(QStringLiteral("Uetliberg"));
    activity->setRoute(QStringLiteral("Summit"));
    // Hiding the location level moves the route directly below the city.
    const auto tree = makeTree({activity}, ActivityGroupRootNodeRegionLocation);
    const auto city = node(*tree, ActivityGroupTypeRegionCountry, QStringLiteral("CHE"))->nodes().first()->nodes().first();
    ASSERT_EQ(city->count(), 1);
    EXPECT_EQ(city->nodes().first()->value(), QStringLiteral("region-route:Summit"));
}

TEST_F(GroupsTest, LocationGroupsFileRoutesBelowTheirLocationAndBlanksAsUnknown)
{
    const auto park = makeActivity(clock.now());
    park->setLocation(QStringLiteral(" Park "));
    park->setRoute(QStringLiteral("North"));
    const auto blank = makeActivity(clock.now());
    // A whitespace-only location counts as none, so the unknown node takes blank and none, 2 uses,
    // and stays a leaf despite blank's route.
    blank->setLocation(QStringLiteral(" \t"));
    blank->setRoute(QStringLiteral("Lost"));
    const auto none = makeActivity(clock.now());
    const auto tree = makeTree({park, blank, none});

    const auto locations = root(*tree, ActivityGroupTypeLocation);
    EXPECT_EQ(valuesOf(locations->sortedNodes()), (QStringList{"location:Location unknown", "location:Park"}));
    const auto unknown = node(*tree, ActivityGroupTypeLocation, QStringLiteral("Location unknown"));
    EXPECT_EQ(unknown->usageCounter(), 2);
    EXPECT_TRUE(unknown->isLeaf());
    EXPECT_TRUE(unknown->predicate()->evaluateWithObject(platform::ObjectRef(none)));
    EXPECT_TRUE(unknown->predicate()->evaluateWithObject(platform::ObjectRef(blank)));
    EXPECT_FALSE(unknown->predicate()->evaluateWithObject(platform::ObjectRef(park)));
    const auto route = node(*tree, ActivityGroupTypeLocation, QStringLiteral("Park"))->nodes().first();
    EXPECT_EQ(route->groupType(), ActivityGroupTypeRoute);
    // Route nodes below a location have type Route but keep the location: prefix.
    EXPECT_EQ(route->value(), QStringLiteral("location:North"));
    EXPECT_TRUE(route->predicate()->evaluateWithObject(platform::ObjectRef(park)));
}

TEST_F(GroupsTest, DateRootListsThePeriodsThenEarlierYearsFromTheMostRecent)
{
    const auto tree = makeTree({
        makeActivity(localDate(2023, 1, 1)),
        makeActivity(localDate(2026, 6, 17, 9)),
        makeActivity(localDate(2026, 6, 16, 23, 59)),
        makeActivity(localDate(2026, 6, 10)),
        makeActivity(localDate(2026, 5, 20)),
        makeActivity(localDate(2026, 2, 1)),
        makeActivity(localDate(2025, 3, 1)),
    });
    platform::DateFormatter months;
    months.setDateFormat(QStringLiteral("LLLL"));
    const auto dates = root(*tree, ActivityGroupTypeDate)->sortedNodes();
    // With the 9:00 activity on 17 June 2026 counted as today, the periods come first, then two
    // month names, then years newest first; 2024 has no activity and no node.
    EXPECT_EQ(titlesOf(dates),
              (QStringList{"Today", "Yesterday", "This Week", "Last Week", months.stringFromDate(localDate(2026, 6, 1)),
                           months.stringFromDate(localDate(2026, 5, 1)), "2026", "2025", "2023"}));
    EXPECT_EQ(valuesOf(dates).last(), QStringLiteral("date:9"));
    EXPECT_EQ(dates[7]->sortKey(), 7);

    // The earlier year's filter spans that calendar year only.
    const auto lastYear = dates[7]->predicate();
    // The year filter is half-open: midnight on 1 January 2025 is inside, midnight on 1 January
    // 2026 is not.
    EXPECT_TRUE(lastYear->evaluateWithObject(platform::ObjectRef(makeActivity(localDate(2025, 1, 1, 0, 0)))));
    EXPECT_FALSE(lastYear->evaluateWithObject(platform::ObjectRef(makeActivity(localDate(2026, 1, 1, 0, 0)))));

    // The month names, shared by every tree, follow a change of locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto german = makeTree({makeActivity(localDate(2026, 6, 10))});
    const QStringList germanTitles = titlesOf(root(*german, ActivityGroupTypeDate)->sortedNodes());
    // The default locale is restored before the check, so the change never outlives the tree built
    // under it.
    QLocale::setDefault(before);
    EXPECT_TRUE(germanTitles.contains(QStringLiteral("Juni"))) << germanTitles.join(u',').toStdString();
}

TEST_F(GroupsTest, TheDailyRefreshMovesTodayToYesterdayAndPrunesTheEmptiedDay)
{
    const auto lateYesterday = makeActivity(localDate(2026, 6, 16, 23, 59));
    const auto today = makeActivity(localDate(2026, 6, 17, 9));
    const auto tree = makeTree({lateYesterday, today});
    EXPECT_EQ(node(*tree, ActivityGroupTypeDate, QStringLiteral("1"))->usageCounter(), 1);
    EXPECT_EQ(node(*tree, ActivityGroupTypeDate, QStringLiteral("2"))->usageCounter(), 2); // the week began Monday

    tarvik::test::LogCapture log;
    // A refresh within the same day logs nothing and changes nothing.
    tree->updateDateGroupsForActivities({lateYesterday, today}); // the same day: nothing
    EXPECT_TRUE(log.lines.isEmpty());

    // From 10:00 on 17 June, 14.5 hours reach 00:30 on 18 June.
    clock.advance(14.5 * 3600); // 00:30 the next day
    tree->updateDateGroupsForActivities({lateYesterday, today});
    EXPECT_EQ(log.lines, QStringList{"Activity groups: Day changed, updating date groups"});
    // The today node empties and is pruned; the 9:00 activity is now yesterday's only member and
    // 23:59 on 16 June falls outside. This week keeps 2, as 18 June lies in the same
    // Monday-started week.
    EXPECT_FALSE(node(*tree, ActivityGroupTypeDate, QStringLiteral("0")));
    const auto yesterday = node(*tree, ActivityGroupTypeDate, QStringLiteral("1"));
    EXPECT_EQ(yesterday->usageCounter(), 1);
    EXPECT_TRUE(yesterday->predicate()->evaluateWithObject(platform::ObjectRef(today)));
    EXPECT_FALSE(yesterday->predicate()->evaluateWithObject(platform::ObjectRef(lateYesterday)));
    EXPECT_EQ(node(*tree, ActivityGroupTypeDate, QStringLiteral("2"))->usageCounter(), 2);
}

TEST_F(GroupsTest, BandsRatingsAndTagsFileEachActivity)
{
    const auto activity = makeActivity(clock.now(), 12500.0, 7200.0);
    activity->setTags({QStringLiteral("hills"), QStringLiteral("easy")});
    activity->setRating(9.0);
    const auto unrated = makeActivity(clock.now(), 0.0, std::nullopt);
    const auto tree = makeTree({activity, unrated});

    const auto distance = root(*tree, ActivityGroupTypeDistance);
    // A distance of 0 gets no band and an unset duration no duration band, so each root holds one
    // node.
    ASSERT_EQ(distance->count(), 1); // no band for a distance of 0
    EXPECT_EQ(distance->nodes().first()->value(), QStringLiteral("distance:KM-10000-15000"));
    EXPECT_EQ(distance->nodes().first()->title(), QStringLiteral("10 – 15 km"));
    // A band's sort key is its lower bound in metres.
    EXPECT_EQ(distance->nodes().first()->sortKey(), 10000);
    const auto duration = root(*tree, ActivityGroupTypeDuration)->nodes();
    ASSERT_EQ(duration.size(), 1);
    EXPECT_EQ(duration.first()->value(), QStringLiteral("duration:7200-9000"));
    EXPECT_EQ(duration.first()->title(), QStringLiteral("120 – 150 min"));
    // A rating of 9 files under rating:5, titled 5 Stars, and the unrated activity under rating:0,
    // sorted after it.
    EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeRating)->sortedNodes()), (QStringList{"rating:5", "rating:0"}));
    EXPECT_EQ(root(*tree, ActivityGroupTypeRating)->sortedNodes().first()->title(), QStringLiteral("5 Stars"));
    EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeTag)->sortedNodes()), (QStringList{"tags:easy", "tags:hills"}));
    EXPECT_TRUE(node(*tree, ActivityGroupTypeTag, QStringLiteral("hills"))
                    ->predicate()
                    ->evaluateWithObject(platform::ObjectRef(activity)));

    // In miles the bands keep metre bounds: 5 mi is about 8047 m and 10 mi about 16093 m, and
    // 12500 m lies between.
    const auto miles = makeTree({activity}, 0, false);
    EXPECT_EQ(root(*miles, ActivityGroupTypeDistance)->nodes().first()->value(),
              QStringLiteral("distance:MI-8047-16093"));
    EXPECT_EQ(root(*miles, ActivityGroupTypeDistance)->nodes().first()->title(), QStringLiteral("5 – 10 mi."));
}

TEST_F(GroupsTest, RetiredEquipmentIsLeftOutWhenTheOptionHidesIt)
{
    auto equipment = std::make_shared<FakeEquipmentLookup>();
    equipment->items.insert(QStringLiteral("A"), {QStringLiteral("Trail shoes"), false});
    equipment->items.insert(QStringLiteral("B"), {QStringLiteral("Old shoes"), true});
    const auto activity = makeActivity(clock.now());
    activity->setEquipmentIds({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Runs once without and once with the retired-equipment bit in the hidden mask.
    for (qint32 hidden : {0, int(ActivityGroupRootNodeEquipmentShowRetired)}) {
        auto tree = std::make_shared<ActivityGroups>(true, hidden);
        tree->setTarvikEquipment(equipment);
        tree->makeGroupsForActivities({activity}, true);
        // Known ids show by name, the unknown C by its id; the retired Old shoes is dropped when
        // the bit is set.
        const QStringList expected = hidden ? QStringList{"equipment:C", "equipment:Trail shoes"}
                                            : QStringList{"equipment:C", "equipment:Old shoes", "equipment:Trail shoes"};
        EXPECT_EQ(valuesOf(root(*tree, ActivityGroupTypeEquipment)->sortedNodes()), expected);
        const auto named = node(*tree, ActivityGroupTypeEquipment, QStringLiteral("Trail shoes"));
        EXPECT_TRUE(named->predicate()->evaluateWithObject(platform::ObjectRef(activity)));
    }
}

TEST_F(GroupsTest, HiddenKindsGetNoRoot)
{
    const auto activity = makeActivity(clock.now());
    activity->setTags({QStringLiteral("x")});
    // Hiding every kind in the low 16 bits leaves a single root.
    const auto tree = makeTree({activity}, 0xffff);
    EXPECT_EQ(tree->groups()->count(), 1);
    // A kind counts as visible when any bit asked for is not hidden: 0x10000 lies outside the
    // 0xffff mask.
    EXPECT_TRUE(tree->isRootNodeVisible(ActivityGroupRootNodeRegion | ActivityGroupRootNodeEquipment | 0x10000));
    EXPECT_FALSE(tree->isRootNodeVisible(ActivityGroupRootNodeRegion | ActivityGroupRootNodeEquipment));
}

TEST_F(GroupsTest, BadInputFilesWhatItCanAndChangesNothingElse)
{
    const auto tree = makeTree({makeActivity(clock.now())});
    const auto all = node(*tree, ActivityGroupTypeAll, QStringLiteral("all"));
    const qsizetype roots = tree->groups()->count();

    tree->addActivity(nullptr);
    EXPECT_EQ(all->usageCounter(), 1);
    EXPECT_EQ(tree->groups()->count(), roots);

    // Never filed: nothing changes, not even the nodes it would share.
    const auto stranger = makeActivity(clock.now(), 100000.0);
    stranger->setTags({QStringLiteral("never")});
    // Removing an activity that was never filed changes no counter and adds no node, not even the
    // tag root it would need.
    tree->removeActivity(stranger.get());
    EXPECT_EQ(tree->groups()->count(), roots);
    EXPECT_EQ(all->usageCounter(), 1);
    EXPECT_EQ(node(*tree, ActivityGroupTypeDate, QStringLiteral("0"))->usageCounter(), 1);
    EXPECT_FALSE(root(*tree, ActivityGroupTypeTag));
}

TEST_F(GroupsTest, RegionSelectionAndValuesFindTheirNodes)
{
    const auto a = makeActivity(clock.now());
    a->setRegionInfoCountryCode(QStringLiteral("DEU"));
    a->setRegionInfoDivision(QStringLiteral("Bavaria"));
    a->setRegionInfoCity(QStringLiteral("Munich"));
    const auto b = makeActivity(clock.now());
    b->setRegionInfoCountryCode(QStringLiteral("DEU"));
    b->setRegionInfoDivision(QStringLiteral("Berlin"));
    const auto tree = makeTree({a, b});
    const QSet<QString> germany{QStringLiteral("region-country:DEU")};

    // The deepest non-empty level decides: the country alone, then both divisions, then only
    // Munich.
    EXPECT_EQ(valuesOf(*tree->regionGroupNodesWithCountryCodeNodeValues(germany, {}, {})), QStringList{"region-country:DEU"});
    EXPECT_EQ(valuesOf(*tree->regionGroupNodesWithCountryCodeNodeValues(
                  germany, {QStringLiteral("region-division:Bavaria"), QStringLiteral("region-division:Berlin")}, {})),
              (QStringList{"region-division:Bavaria", "region-division:Berlin"}));
    EXPECT_EQ(valuesOf(*tree->regionGroupNodesWithCountryCodeNodeValues(germany,
                                                                        {QStringLiteral("region-division:Bavaria")},
                                                                        {QStringLiteral("region-city:Munich")})),
              QStringList{"region-city:Munich"});
    // An unknown country yields no list at all rather than an empty one.
    EXPECT_FALSE(tree->regionGroupNodesWithCountryCodeNodeValues({QStringLiteral("region-country:FRA")}, {}, {}));

    const auto found = tree->groupsWithValues({QStringLiteral("region-city:Munich"), QStringLiteral("all:all"),
                                               QStringLiteral("nowhere")});
    ASSERT_TRUE(found);
    // Results come in tree order, not the order asked, and values without a node are skipped;
    // finding nothing gives null.
    EXPECT_EQ(valuesOf(*found), (QStringList{"all:all", "region-city:Munich"}));
    EXPECT_FALSE(tree->groupsWithValues({QStringLiteral("nowhere")}));
}

TEST_F(GroupsTest, TheArchiveKeepsTheTreeAndReadsWithDefaultSettings)
{
    const auto tree = makeTree({makeActivity(clock.now())}, ActivityGroupRootNodeDate, false);
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(tree), QStringLiteral("root"));
    const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("ActivityGroups")}, data)
                          .objectAs<ActivityGroups>();
    ASSERT_TRUE(read);
    // Settings are not archived: the read tree has metric distances and no hidden roots, yet the
    // same root values as the tree built with the date root hidden and miles.
    EXPECT_TRUE(read->metricUnitsForDistance());
    EXPECT_EQ(read->hiddenRootNodes(), 0);
    EXPECT_EQ(valuesOf(read->groups()->nodes()), valuesOf(tree->groups()->nodes()));
}

} // namespace
