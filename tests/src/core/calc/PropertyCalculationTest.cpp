/*
 * Tests the activity property calculation on synthetic tracks. activityOf adopts a built track
 * into a CalculationDocument and recalculates extents and start and end locations. calculate then
 * runs the full sequence with the document's athlete. KeyRecorder observes the automatic keys to
 * check the order and the filtering of the change notifications. Metric units are held for every
 * test.
 */
#include "CalcTestSupport.h"
#include "fixtures/CalculationDocument.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/LapMetrics.h"

using namespace tarvik::test;

namespace {

// Records the order of the automatic-property changes.
class KeyRecorder : public platform::KeyValueObserver {
public:
    // The recorder keeps a reference to the activity and unregisters in its destructor, so it must
    // be destroyed before the activity.
    KeyRecorder(Activity& activity, const QStringList& keys) : m_activity(activity), m_keys(keys)
    {
        for (const QString& key : keys)
            activity.addObserver(this, key);
    }
    ~KeyRecorder() override
    {
        for (const QString& key : m_keys)
            m_activity.removeObserver(this, key);
    }
    void observeValueForKeyPath(const QString& keyPath, platform::Object*, const platform::KeyValueChange&,
                                const void*) override
    {
        // Every change notification adds its key, so a key changed twice appears twice.
        seen << keyPath;
    }
    QStringList seen;

private:
    Activity& m_activity;
    QStringList m_keys;
};

// The automatic properties in the order in which the first test expects the update to report them.
const QStringList kAutomaticKeys{
    QStringLiteral("duration"),     QStringLiteral("rawDuration"),      QStringLiteral("distance"),
    QStringLiteral("rawDistance"),  QStringLiteral("minSpeed"),         QStringLiteral("maxSpeed"),
    QStringLiteral("averageSpeed"), QStringLiteral("ascent"),           QStringLiteral("descent"),
    QStringLiteral("averageHeartrate"), QStringLiteral("minHeartrate"), QStringLiteral("maxHeartrate"),
    QStringLiteral("averageCadence"), QStringLiteral("minCadence"),     QStringLiteral("maxCadence"),
    QStringLiteral("averagePower"), QStringLiteral("minPower"),         QStringLiteral("maxPower"),
    QStringLiteral("totalEnergy"),  QStringLiteral("calories")};

class PropertyCalculationTest : public ::testing::Test {
protected:
    std::shared_ptr<Activity> activityOf(const SyntheticTrack& builder)
    {
        auto activity = document.adopt(activityWithTrack(builder.build()));
        // Extents and start and end locations are recalculated before any calculation runs.
        activity->recalculateExtentsAndStartEndLocation();
        return activity;
    }
    void calculate(Activity& activity)
    {
        calculatePropertiesForAthlete(activity, document.athlete(), nullptr, true);
    }

    ScopedUnitOptions units{kMetricUnits};
    CalculationDocument document;
};

} // namespace

TEST_F(PropertyCalculationTest, KeysArriveInOrderAndTheFilterLeavesOthersAlone)
{
    auto activity = activityOf(SyntheticTrack().straight(600, 4.0).heartrate(constant(140)).cadence(constant(85)));
    KeyRecorder recorder(*activity, kAutomaticKeys);
    updateAutomaticPropertiesWithAthlete(*activity, nullptr);
    QStringList expected = kAutomaticKeys;
    // The track has heart rate and cadence but no power, so no minimum power is found and minPower
    // is not reported.
    expected.removeAll(QStringLiteral("minPower")); // no power: none found
    expected.removeAll(QStringLiteral("calories")); // no lap data
    EXPECT_EQ(recorder.seen, expected);

    recorder.seen.clear();
    activity->setMinPower(55.0);
    // Clearing again drops the notification from setMinPower itself, so only the filtered update
    // is recorded.
    recorder.seen.clear();
    // Only the keys in the set are updated. minPower is among them, but with no power found it
    // keeps 55 and sends no change, while heart rate stays untouched at 140.
    updateAutomaticPropertiesWithAthlete(
        *activity, nullptr,
        QSet<QString>{QStringLiteral("averagePower"), QStringLiteral("minPower"), QStringLiteral("maxPower"),
                      QStringLiteral("totalEnergy")});
    EXPECT_EQ(recorder.seen, (QStringList{QStringLiteral("averagePower"), QStringLiteral("maxPower"),
                                          QStringLiteral("totalEnergy")}));
    EXPECT_EQ(activity->minPower(), 55.0);
    EXPECT_EQ(activity->averageHeartrate(), 140.0);
}

// With every point at one coordinate, the set distance and duration become the raw figures, and
// the speed is 5000 m / 1000 s = 5 m/s. A zero maximum heart rate takes the average, and no peaks
// or best segments are made.
TEST_F(PropertyCalculationTest, AllPointsAtOneCoordinateTakeTheTrackLessPath)
{
    auto activity = activityOf(SyntheticTrack().straight(1, 3.0).standStill(300));
    Track& track = *activity->track();
    for (TrackPoint& point : track)
        point.coordinate() = track.front().coordinate();
    activity->setDistance(5000.0);
    activity->setDuration(1000.0);
    activity->setMaxHeartrate(0.0);
    activity->setAverageHeartrate(130.0);
    calculate(*activity);
    EXPECT_EQ(activity->rawDistance(), 5000.0);
    EXPECT_EQ(activity->rawDuration(), 1000.0);
    EXPECT_EQ(activity->averageSpeed(), 5.0);
    EXPECT_EQ(activity->minSpeed(), 5.0);
    EXPECT_EQ(activity->maxHeartrate(), 130.0);
    EXPECT_FALSE(activity->trackPeakIndexes());
    EXPECT_TRUE(activity->bestSegments().isEmpty());
}

// The same fastest kilometre at 4.5 gives Biking over 50 km and Running over 40 km.
TEST_F(PropertyCalculationTest, TypeGuessFromTheFastestKilometre)
{
    Activity activity;
    activity.setTarvikData(&document);
    activity.setBestSegments({TarvikActivitySegment::activitySegmentWithOfType(0, 1000.0, 4.5, 0, 10, std::nullopt)});
    activity.setDistance(50000.0);
    EXPECT_EQ(detectedActivityTypeName(activity), QStringLiteral("Biking"));
    activity.setDistance(40000.0);
    EXPECT_EQ(detectedActivityTypeName(activity), QStringLiteral("Running"));
}

TEST_F(PropertyCalculationTest, FullSequenceTypesFlatRunsByTheirExtent)
{
    // 3031 s at 3.3 m/s is about 10002 m, within 10 m of 10 km.
    auto straight = activityOf(SyntheticTrack().straight(3031, 3.3).altitude(constant(400.0)));
    calculate(*straight);
    EXPECT_EQ(document.typeNameOf(*straight), QStringLiteral("Running"));
    EXPECT_NEAR(straight->distance().value_or(0.0), 10000.0, 10.0);

    auto loop = activityOf(SyntheticTrack().loop(3031, 3.3, 400.0).altitude(constant(400.0)));
    calculate(*loop);
    EXPECT_EQ(document.typeNameOf(*loop), QStringLiteral("Track Running"));

    // A type once set stays.
    loop->setActivityTypeId(document.activityTypeIdForIdOrName(QStringLiteral("Biking")));
    calculate(*loop);
    EXPECT_EQ(document.typeNameOf(*loop), QStringLiteral("Biking"));
}

// With original lap data in use, the full sequence keeps the set 42 calories. The simplified
// track-data path recomputes them from heart rate.
TEST_F(PropertyCalculationTest, LapDataCaloriesStayInTheFullSequenceOnly)
{
    document.athleteRef = athleteOn(SyntheticTrack::startDate(), AthleteProfile{});
    auto activity = activityOf(SyntheticTrack().straight(1800, 3.0).heartrate(constant(150)));
    activity->setOriginalLapData({QVariantMap{{QStringLiteral("totalTime"), 1800.0}}});
    activity->setUsesOriginalLapData(true);
    activity->setCalories(42.0);
    calculate(*activity);
    EXPECT_EQ(activity->calories(), 42.0);
    calculateSimplifiedPropertiesUsingTrackData(*activity, document.athlete(), nullptr, true);
    EXPECT_GT(activity->calories().value_or(0.0), 100.0);
}

TEST_F(PropertyCalculationTest, OnlySlowActivitiesRunTheThirdStopPass)
{
    // A crawl at 0.3 m/s between two walks: a stop at 1.5 km/h, moving at 0.8 km/h. Only a walk
    // whose average stays at or below 3 km/h after the first pass runs the 0.8 km/h pass.
    struct Case {
        double walk;
        bool thirdPass;
    };
    // 0.83 m/s is 2.988 km/h, at or below 3 km/h, while 0.84 m/s is 3.024 km/h, above it. The
    // crawl at 0.3 m/s is 1.08 km/h, between the two thresholds.
    for (const Case& c : {Case{0.80, true}, Case{0.83, true}, Case{0.84, false}, Case{1.2, false}}) {
        auto activity = activityOf(SyntheticTrack().straight(600, c.walk).straight(120, 0.3).straight(600, c.walk));
        calculate(*activity);
        qint64 stops = 0;
        for (const TrackPoint& point : *activity->track())
            stops += point.isStop() ? 1 : 0;
        if (c.thirdPass) {
            EXPECT_EQ(stops, 0) << c.walk;
            // The figures are those of the last pass: the crawl counts as moving.
            EXPECT_NEAR(activity->duration().value_or(0.0), 1320.0, 1.0) << c.walk;
        } else {
            EXPECT_GE(stops, 119) << c.walk;
            // Without the third pass the 120 s crawl is mostly stopped, leaving about 1200 s of
            // moving time.
            EXPECT_NEAR(activity->duration().value_or(0.0), 1200.0, 2.0) << c.walk;
        }
    }
}

TEST_F(PropertyCalculationTest, ACallersRunGivesTheSameFiguresAndEndsWithItsScope)
{
    document.athleteRef = athleteOn(SyntheticTrack::startDate(), AthleteProfile{});
    const SyntheticTrack ride = SyntheticTrack()
                                    .straight(900, 4.0, 30.0)
                                    .loop(1200, 7.0, 2000.0)
                                    .altitude([](double seconds) { return 300.0 + 40.0 * std::sin(seconds / 200.0); })
                                    .heartrate(linear(120.0, 0.02))
                                    .power(linear(150.0, 0.05));
    auto plain = activityOf(ride);
    calculate(*plain);

    auto inRun = activityOf(ride);
    const Track& track = *inRun->track();
    {
        // While the run is in scope, the track has shared step distances. The calculation inside
        // it must keep the same shared object and yield the same figures as a calculation without
        // the run.
        ActivityCalculationRun run(track);
        const SharedStepDistances shared = currentRunSharedStepDistances(track);
        ASSERT_TRUE(shared);
        calculate(*inRun);
        EXPECT_EQ(currentRunSharedStepDistances(track), shared);
    }
    // Leaving the scope removes the shared step distances for this track.
    EXPECT_FALSE(currentRunSharedStepDistances(track));

    for (const QString& key : kAutomaticKeys + QStringList{QStringLiteral("trimp"), QStringLiteral("trainingIntensity"),
                                                          QStringLiteral("effectivePower")})
        EXPECT_EQ(plain->valueForKey(key), inRun->valueForKey(key)) << qPrintable(key);
    EXPECT_EQ(plain->bestSegments().size(), inRun->bestSegments().size());
}
