/*
 * Tests the index of zone counters, which files each counter under a key built from basis and
 * chart type and then under an activity id. Counters can be stored, replaced, removed, summed
 * across activities, archived and rebuilt from tracks. The helpers build counters from (units,
 * zone, negative) triples and flatten counter lists to (type, basis) pairs so they can be
 * compared. Later tests count synthetic tracks, turn zone changes into background tasks, and run a
 * type-one task through the background processor to check that it stores what the synchronous
 * build stores. Log lines are captured so that the failure paths can be checked by their messages.
 */
#include "BackgroundProcessorSupport.h"
#include "CalcTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include "framework/common/ChartTypes.h"

#include "platform/archive/KeyedArchiver.h"

#include <gtest/gtest.h>

using namespace tarvik::test;
using Index = TarvikDataZonesDistributionIndex;
using Counter = TarvikDocumentZonesCounter;

namespace {

// Builds a counter for one basis and chart type and adds each triple in order, so triples for the
// same zone and sign accumulate. An empty list gives an empty counter, and applying an empty
// counter removes the entry.
Counter::Ref counterWith(int basis, int type, std::initializer_list<std::tuple<double, qint64, bool>> amounts)
{
    auto counter = std::make_shared<Counter>(basis, type);
    for (const auto& [units, zone, negative] : amounts)
        counter->addUnits(units, zone, negative);
    return counter;
}

// Flattens counters to (chart type, basis) pairs in list order, so one equality checks both which
// counters were built and their order.
QList<std::pair<int, int>> typesAndBases(const QList<Counter::Ref>& counters)
{
    QList<std::pair<int, int>> result;
    for (const auto& counter : counters)
        result.append({counter->chartType(), counter->chartBasis()});
    return result;
}

} // namespace

// Walks one activity through storing, replacing, removing and creating on request under several
// keys. The key format is checked first because a later assert looks up the raw key map.
TEST(ZonesDistributionIndex, ApplyingStoresReplacesAndRemovesByBasisAndType)
{
    Index index;
    const auto activity = std::make_shared<Activity>();
    const QString id = activity->uniqueId();
    // The basis comes before the type in the key, so basis 1 and type 6 give b:1/t:6.
    EXPECT_EQ(Index::indexKeyBasis(1, 6), QStringLiteral("b:1/t:6"));

    // The first counter for a key creates that key's activity index, and the next assert relies on
    // it.
    index.applyZonesCounter(counterWith(1, PVChartTypeHeartRate, {{60.0, 1, false}}), id);
    ASSERT_TRUE(index.activityIndexWithBasis(1, PVChartTypeHeartRate));
    // The lookup finds the counter by the activity's unique id, and its 60 units come straight
    // from the single triple.
    EXPECT_EQ(index.zonesCounterForActivity(*activity, 1, PVChartTypeHeartRate, false)->sumOfUnits(), 60.0);

    // An empty counter removes the entry; a new basis and type gets its own activity index.
    index.applyCounters({std::make_shared<Counter>(1, PVChartTypeHeartRate),
                         counterWith(0, PVChartTypePower, {{5.0, 0, false}})},
                        id);
    EXPECT_FALSE(index.zonesCounterForActivity(*activity, 1, PVChartTypeHeartRate, false));
    // The power counter was filed under basis 0, and the raw key shows the power chart type as 8.
    EXPECT_TRUE(index.index().contains(QStringLiteral("b:0/t:8")));

    // Removing needs the activity index of that key, even when others hold the activity.
    EXPECT_FALSE(index.removeZonesCounterForActivity(*activity, 1, PVChartTypeCadence));
    // Removal under basis 0 and power succeeds; the lookup then finds nothing, although that key's
    // activity index still exists.
    EXPECT_TRUE(index.removeZonesCounterForActivity(*activity, 0, PVChartTypePower));
    EXPECT_FALSE(index.zonesCounterForActivity(*activity, 0, PVChartTypePower, false));

    // Made on request only where the key has an activity index.
    EXPECT_FALSE(index.zonesCounterForActivity(*activity, 1, PVChartTypeCadence, true));
    // The activity index for power survived the removal above, so a fresh, empty counter is
    // returned.
    EXPECT_TRUE(index.makeZonesCounterForActivity(*activity, 0, PVChartTypePower)->isEmpty());
    // Dropping the activity by id also removes the counter that was just made under basis 0 and
    // power.
    index.removeActivityWithId(id);
    EXPECT_FALSE(index.zonesCounterForActivity(*activity, 0, PVChartTypePower, false));
}

// The first activity that has a counter is copied, later ones are added zone by zone, and
// activities without a counter are skipped.
TEST(ZonesDistributionIndex, AccumulatingCopiesTheFirstAndAddsTheRestZoneByZone)
{
    Index index;
    const QList<platform::Ref<Activity>> activities{std::make_shared<Activity>(), std::make_shared<Activity>(),
                                                    std::make_shared<Activity>()};
    // Zone 2 gets 100 negative and 30 positive units; the sign flag keeps them in separate
    // buckets.
    const auto first = counterWith(0, PVChartTypeGradient, {{100.0, 2, true}, {30.0, 2, false}});
    index.applyZonesCounter(first, activities[0]->uniqueId());
    index.applyZonesCounter(counterWith(0, PVChartTypeGradient, {{50.0, 2, true}}), activities[2]->uniqueId());

    // Negative zone 2 sums to 100 + 50 = 150 from the first and third activities. Positive zone 2
    // stays at 30 because only the first has it, and the middle activity has no counter and adds
    // nothing.
    const auto sum = index.accumulatedZonesCounterForActivities(activities, 0, PVChartTypeGradient);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->unitsInZoneWithIndex(2, true), 150.0);
    EXPECT_EQ(sum->unitsInZoneWithIndex(2, false), 30.0);
    EXPECT_EQ(first->unitsInZoneWithIndex(2, true), 100.0); // the stored counter is not changed
    // Only the middle activity is given, and it has no counter, so there is nothing to copy and
    // the result is null.
    EXPECT_FALSE(index.accumulatedZonesCounterForActivities(activities.mid(1, 1), 0, PVChartTypeGradient));
    // No gradient counter is stored on basis 1, so this sum is null as well.
    EXPECT_FALSE(index.accumulatedZonesCounterForActivities(activities, 1, PVChartTypeGradient));
    // The applies above left the index dirty, and the read-only sums do not reset the flag.
    EXPECT_TRUE(index.isDirty());
}

namespace {

// An archive of the index's class with any value under "index".
class ForgedIndex : public platform::Coding {
public:
    // Holds the value that is written under the index key. The class name below makes the archive
    // read as the index class.
    explicit ForgedIndex(platform::CodedValue value) : m_value(std::move(value)) {}
    QString codingClassName() const override { return QStringLiteral("TarvikDataZonesDistributionIndex"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // Only the index key is written, so whatever shape the value has is exactly what the
        // reader meets.
        coder.encodeObject(m_value, QStringLiteral("index"));
    }

private:
    platform::CodedValue m_value;
};

// Archives a root value under the zdindex root key, which readFromArchive finds for a real index
// in the round trip below.
QByteArray partWith(const platform::CodedValue& root)
{
    return platform::KeyedArchiver::archivedData(root, QStringLiteral("zdindex"));
}

} // namespace

TEST(ZonesDistributionIndex, AnArchivedIndexReadsBackEqualAndADamagedOneReadsEmpty)
{
    using platform::CodedValue;
    // Called first so that the archive round trip below can find the index class by name.
    Index::registerCoding();
    auto index = std::make_shared<Index>();
    // Three counters over two keys and two activity ids, so the round trip covers several activity
    // indexes and several ids under one key.
    index->applyZonesCounter(counterWith(0, PVChartTypeHeartRate, {{10.0, 0, false}, {20.0, 3, false}}), "a");
    index->applyZonesCounter(counterWith(1, PVChartTypeGradient, {{5.0, 1, true}}), "a");
    index->applyZonesCounter(counterWith(1, PVChartTypeGradient, {{7.0, 4, false}}), "b");
    const auto read = Index::readFromArchive(partWith(CodedValue(index)));
    ASSERT_TRUE(read);
    // Equality compares the stored contents, and the second check makes sure that an empty index
    // does not compare equal.
    EXPECT_TRUE(*read == *index);
    EXPECT_FALSE(*read == Index());

    // A valid counter of chart type 6 on basis 0, which the damaged cases reuse in the wrong
    // places.
    const CodedValue counter(counterWith(0, 6, {{1.0, 0, false}}));
    // Builds a one-entry dictionary. Nesting it as key, then activity id, then counter mirrors the
    // archived layout of the index.
    const auto inner = [](CodedValue key, CodedValue value) {
        return CodedValue::dictionary({std::move(key)}, {std::move(value)}, true);
    };
    struct Case {
        const char* what;
        CodedValue root;
    };
    // Each case breaks one level: a number where a counter belongs, a counter where an activity
    // index belongs, a number as an activity key, an array instead of the key dictionary, and a
    // counter class at the root.
    const Case damaged[] = {
        {"number for a counter", CodedValue(std::make_shared<ForgedIndex>(inner("b:0/t:6", inner("a", CodedValue(qint64(3))))))},
        {"counter for an activity index", CodedValue(std::make_shared<ForgedIndex>(inner("b:0/t:6", counter)))},
        {"number key", CodedValue(std::make_shared<ForgedIndex>(inner("b:0/t:6", inner(CodedValue(qint64(1)), counter))))},
        {"array", CodedValue(std::make_shared<ForgedIndex>(CodedValue::array({counter})))},
        {"other class at the root", counter},
    };
    // Captures the log so that the number of messages can be checked after the loop.
    LogCapture log;
    for (const Case& c : damaged) {
        // A damaged archive still yields an index object, but an empty one rather than a null
        // result.
        const auto empty = Index::readFromArchive(partWith(c.root));
        ASSERT_TRUE(empty) << c.what;
        EXPECT_TRUE(empty->index().isEmpty()) << c.what;
    }
    // Bytes that are not an archive at all also give an empty index.
    EXPECT_TRUE(Index::readFromArchive(QByteArray("not an archive"))->index().isEmpty());
    // Expects one log line for each damaged case plus one for the bytes that are not an archive.
    EXPECT_EQ(log.lines.size(), qsizetype(std::size(damaged)) + 1);
}

namespace {

// Two activities with 600 points of straight track, one of them also with heart rates. Neither has
// power data, and the expectations below depend on that. Units stay metric while each test runs.
class ZonesIndexCountingTest : public ::testing::Test {
protected:
    ZonesIndexCountingTest()
    {
        heartrateAndPosition = activityWithTrack(SyntheticTrack().straight(600, 3.0).heartrate(linear(100, 0.1)).build());
        positionOnly = activityWithTrack(SyntheticTrack().straight(600, 3.0).build());
    }
    // Returns the zone set that the default configuration uses for a chart type. Passing it to
    // task building stands for a change to that set.
    TarvikDocumentZones::Ref configuredZones(int chartType) const
    {
        return configuration->defaultConfiguration()->zonesConfiguration()->zonesForChartType(chartType);
    }

    ScopedUnitOptions units{kMetricUnits};
    TarvikDocumentVariableConfiguration::Ref configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    // Power is listed so that the tests meet a type that neither activity can count.
    const QList<int> distributionTypes{PVChartTypeHeartRate, PVChartTypeSpeed, PVChartTypePower};
    platform::Ref<Activity> heartrateAndPosition;
    platform::Ref<Activity> positionOnly;
    LogCapture log;
};

} // namespace

TEST_F(ZonesIndexCountingTest, EachAvailableChartTypeIsCountedOnBothBasesOrNotAtAll)
{
    // Three types on two bases give six entries, and the second entry carries basis 1.
    const QVariantList processInfo = Index::processInfoForChartTypes(distributionTypes);
    ASSERT_EQ(processInfo.size(), 6);
    EXPECT_EQ(processInfo[1].toMap().value(kTarvikDataZonesDistributionIndexProcessInfoBasisKey).toInt(), 1);
    // Power has no data, so only heart rate and speed come back, in process-info order, each on
    // basis 0 and then on basis 1.
    const auto counters = Index::buildDistributionCountersForActivity(
        *heartrateAndPosition, heartrateAndPosition->track(), processInfo, *configuration, nullptr);
    ASSERT_TRUE(counters);
    const QList<std::pair<int, int>> expected{{PVChartTypeHeartRate, 0}, {PVChartTypeHeartRate, 1},
                                              {PVChartTypeSpeed, 0}, {PVChartTypeSpeed, 1}};
    EXPECT_EQ(typesAndBases(*counters), expected);
    // Counter 1 is heart rate on basis 1 and sums about 600 seconds. Counter 2 is speed on basis 0
    // and sums about 1800 metres, which is 600 steps of 3.
    EXPECT_NEAR((*counters)[1]->sumOfUnits(), 600.0, 1.0);    // seconds
    EXPECT_NEAR((*counters)[2]->sumOfUnits(), 1800.0, 20.0);  // metres

    // Nothing of the process info applies: nil, and the stored counters stay.
    Index index;
    // Stores speed counters for the position-only activity, to compare against after a build that
    // applies to nothing.
    index.buildCountersForActivity(*positionOnly, *configuration, Index::processInfoForChartType(PVChartTypeSpeed),
                                   nullptr);
    const auto stored = index.zonesCounterForActivity(*positionOnly, 1, PVChartTypeSpeed, false);
    ASSERT_TRUE(stored);
    const QVariantList heartrateOnly = Index::processInfoForChartType(PVChartTypeHeartRate);
    // Heart-rate info finds no heart rates in this track, so no list is built.
    EXPECT_FALSE(Index::buildDistributionCountersForActivity(*positionOnly, positionOnly->track(), heartrateOnly,
                                                             *configuration, nullptr));
    // A build with nothing applicable leaves the stored speed counter as the very same object.
    index.buildCountersForActivity(*positionOnly, *configuration, heartrateOnly, nullptr);
    EXPECT_EQ(index.zonesCounterForActivity(*positionOnly, 1, PVChartTypeSpeed, false), stored);
}

TEST_F(ZonesIndexCountingTest, ATaskTakesOnlyTheActivitiesThatAZoneChangeConcerns)
{
    Index index;
    const QList<platform::Ref<Activity>> activities{heartrateAndPosition, positionOnly};

    // All zone sets: every activity with data for a distribution type.
    const auto all = index.makeBackgroundTaskForActivities(activities, *configuration, distributionTypes, nullptr);
    ASSERT_TRUE(all);
    // Type 1 is the type that the processor test below routes to the index through typeOneTarget.
    EXPECT_EQ(all->type(), 1);
    EXPECT_EQ(all->activityIds(), (QStringList{heartrateAndPosition->uniqueId(), positionOnly->uniqueId()}));
    EXPECT_EQ(all->info().value(kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey).toList(),
              Index::processInfoForChartTypes(distributionTypes));
    // The configuration travels archived in the task info and must decode back.
    EXPECT_TRUE(TarvikDocumentVariableConfiguration::decodeFromArchive(
        all->info().value(kTarvikDataZonesDistributionBackgroundTaskConfigKey).toByteArray()));

    // The heart-rate zones of the configuration: only the activity with heart rates, all types counted.
    const auto heartrate = index.makeBackgroundTaskForActivities(activities, *configuration, distributionTypes,
                                                                 configuredZones(PVChartTypeHeartRate).get());
    ASSERT_TRUE(heartrate);
    EXPECT_EQ(heartrate->activityIds(), QStringList{heartrateAndPosition->uniqueId()});
    EXPECT_EQ(heartrate->info().value(kTarvikDataZonesDistributionBackgroundTaskProcessInfoKey).toList().size(), 6);

    const QString noMatch = QStringLiteral("ZonesDistributionIndex: Chart type doesn't match any activities that need updating: %1");
    // Not a distribution type, or a zone set that no configuration uses: no task.
    EXPECT_FALSE(index.makeBackgroundTaskForActivities(activities, *configuration, {PVChartTypeSpeed},
                                                       configuredZones(PVChartTypeHeartRate).get()));
    EXPECT_TRUE(log.lines.contains(noMatch.arg(PVLocalizedChartTypeName(PVChartTypeHeartRate))));
    // Zones from a separate configuration are not among the sets of the fixture's configuration,
    // so no activity matches and the speed name is logged.
    const auto otherZones = std::make_shared<TarvikDocumentVariableConfiguration>()
                                ->defaultConfiguration()->zonesConfiguration()->zonesForChartType(PVChartTypeSpeed);
    log.lines.clear();
    EXPECT_FALSE(index.makeBackgroundTaskForActivities(activities, *configuration, distributionTypes, otherZones.get()));
    EXPECT_EQ(log.lines, QStringList{noMatch.arg(PVLocalizedChartTypeName(PVChartTypeSpeed))});

    log.lines.clear();
    // The position-only activity with only power requested has nothing to count, which gives the
    // other message.
    EXPECT_FALSE(index.makeBackgroundTaskForActivities(QList<platform::Ref<Activity>>{positionOnly}, *configuration,
                                                       {PVChartTypePower}, nullptr));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("ZonesDistributionIndex: No activities require update")});
}

TEST_F(ZonesIndexCountingTest, ATypeOneTaskThroughTheProcessorStoresWhatTheSynchronousPathWould)
{
    Index index;
    FakeProcessorData data;
    // Type-one tasks that the processor finishes deliver their results to this index.
    data.typeOneTarget = &index;
    QList<platform::Ref<Activity>> activities{heartrateAndPosition, positionOnly};
    for (const auto& activity : activities)
        data.activities.insert(activity->uniqueId(), activity);
    // A stale counter of a type the activity no longer has is kept (no result replaces it).
    index.applyZonesCounter(counterWith(0, PVChartTypePower, {{9.0, 1, false}}), positionOnly->uniqueId());

    {
        // The processor lives only in this scope, so it is destroyed after the task completes and
        // before the comparison.
        TarvikBackgroundProcessor processor(data);
        NotificationLog notifications(processor);
        processor.addTask(index.makeBackgroundTaskForActivities(activities, *configuration, distributionTypes, nullptr));
        // Runs the main loop until the single task reports completion, and fails the test if that
        // never happens.
        ASSERT_TRUE(runMainLoopUntil([&] { return notifications.completedCount() == 1; }));
    }
    // Builds the expected index synchronously, with the same stale power counter and the data's
    // athlete, so both paths must agree exactly.
    Index expected;
    expected.applyZonesCounter(counterWith(0, PVChartTypePower, {{9.0, 1, false}}), positionOnly->uniqueId());
    const QVariantList processInfo = Index::processInfoForChartTypes(distributionTypes);
    for (const auto& activity : activities)
        expected.buildCountersForActivity(*activity, *configuration, processInfo, data.athleteRef.get());
    EXPECT_TRUE(index == expected);
    // Makes sure the two indexes are not equal merely because both are empty.
    EXPECT_TRUE(index.zonesCounterForActivity(*heartrateAndPosition, 1, PVChartTypeHeartRate, false));
}
