/*
 * Tests how the data cruncher turns stored best segments and swim laps into chart points. It
 * covers labels and values in the user's units, padding for comparison lists, a trailing "Flat"
 * point, history entries that carry their activity, and the mapping from basis and chart type to
 * segment type. In the lap series, inactive laps appear as NaN gaps. ScopedUnitOptions switches
 * between metric and imperial units within a test.
 */
#include "CalcTestSupport.h"

#include "src/core/model/ActivitySegment.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/ChartTypes.h"

#include <limits>

using namespace tarvik::test;

namespace {

// The start and end index expected for a history entry.
constexpr qint64 kNoIndex = std::numeric_limits<qint64>::max();

// Every test segment spans track indices 10 to 20, so the tests can check that these indices reach
// the chart point.
platform::Ref<TarvikActivitySegment> segment(qint32 type, double units, double value,
                                             std::optional<QString> name = std::nullopt)
{
    return TarvikActivitySegment::activitySegmentWithOfType(type, units, value, 10, 20, std::move(name));
}

platform::Ref<LapMetrics> swimLap(Activity& activity, double metres, double seconds, double strokes, bool active,
                                  std::optional<QString> stroke = QStringLiteral("Freestyle"))
{
    auto lap = LapMetrics::lapMetricsWithActivity(&activity, -1, -1, activity.laps().size() + 1);
    lap->setDistance(metres);
    lap->setDuration(seconds);
    // A lap of zero seconds gets a speed of 0 instead of a division by zero.
    lap->setAverageSpeed(seconds > 0.0 ? metres / seconds : 0.0);
    lap->setNumberOfExerciseUnits(strokes);
    lap->setIsActiveExercise(active ? 1.0 : 0.0);
    lap->setExerciseDescription(std::move(stroke));
    return lap;
}

class BestsTest : public CruncherTest {
protected:
    // The bests are set after the cruncher is built. The tests that later change the bests and get
    // new series rely on the cruncher reading them only when a series is generated.
    std::unique_ptr<TarvikDataCruncher> cruncherWithBests(QList<platform::Ref<TarvikActivitySegment>> bests)
    {
        auto cruncher = cruncherFor(SyntheticTrack().straight(60, 4.0).build());
        activity->setBestSegments(bests);
        return cruncher;
    }
};

} // namespace

TEST_F(BestsTest, UnnamedBestsReadTheirDistanceInTheUserUnit)
{
    auto cruncher = cruncherWithBests({segment(0, 400.0, 5.0), segment(0, 5000.0, 4.0),
                                       segment(0, 21097.5, 3.5, QStringLiteral("Half marathon")),
                                       segment(2, 60.0, 6.0)});
    // The type 2 (duration) segment is left out on the distance basis. The three distance segments
    // stay in order, and the named one keeps its name.
    const auto points = cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestSpeed);
    ASSERT_TRUE(points);
    EXPECT_EQ(textsOf(*points), (std::vector<QString>{QStringLiteral("0.40\u200Akm"), QStringLiteral("5\u200Akm"),
                                                      QStringLiteral("Half marathon")}));
    // Speeds in km/h: 5, 4 and 3.5 m/s times 3.6 give 18, 14.4 and 12.6.
    EXPECT_EQ(valuesOf(*points), (std::vector<double>{18.0, 14.4, 12.6}));
    EXPECT_EQ((*points)[0]->startIndex(), 10);
    EXPECT_EQ((*points)[0]->endIndex(), 20);

    // Durations on the time basis, labelled by the time text.
    const auto durations = cruncher->generateBestsForBasis(PVChartBasisTime, PVChartTypeBestSpeed);
    ASSERT_TRUE(durations);
    ASSERT_EQ(durations->size(), 1u);
    EXPECT_FALSE((*durations)[0]->displayName().isEmpty());
    EXPECT_FALSE((*durations)[0]->displayName().contains(QStringLiteral("km")));

    ScopedUnitOptions imperial(kImperialUnits);
    // Imperial units look for type 1 segments, and there are none, so nothing is returned.
    EXPECT_FALSE(cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestSpeed)) << "no imperial bests";
    activity->setBestSegments({segment(1, 3218.688, 4.0)});
    // 3218.688 m is labelled "2 mi".
    EXPECT_EQ(textsOf(*cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestSpeed)),
              (std::vector<QString>{QStringLiteral("2\u200Ami")}));
}

TEST_F(BestsTest, ValuesByChartTypeInTheUserUnits)
{
    auto cruncher = cruncherWithBests({segment(0, 1000.0, 4.0), segment(4, 1000.0, 250.0)});
    const auto value = [&](int basis, int chartType) {
        const auto points = cruncher->generateBestsForBasis(basis, chartType);
        return points ? (*points)[0]->valueAtIndex(0) : kNaN;
    };
    // Pace in seconds per km: 1000 / 4 m/s = 250.
    EXPECT_DOUBLE_EQ(value(PVChartBasisDistance, PVChartTypeBestPace), 250.0);
    EXPECT_DOUBLE_EQ(value(PVChartBasisDistance, PVChartTypeBestSpeed), 14.4);
    EXPECT_DOUBLE_EQ(value(PVChartBasisDistance, PVChartTypeBestPower), 250.0);
    // The seconds taken for the distance.
    EXPECT_DOUBLE_EQ(value(PVChartBasisTime, PVChartTypeBestDuration), 250.0);
    ScopedUnitOptions imperial(kImperialUnits);
    activity->setBestSegments({segment(1, 1000.0, 4.0)});
    // Imperial pace in seconds per mile: 1609.344 / 4 = 402.336.
    EXPECT_DOUBLE_EQ(value(PVChartBasisDistance, PVChartTypeBestPace), 402.336);
}

TEST_F(BestsTest, ComparisonsPadTheSeriesAndFlatsFollow)
{
    auto cruncher = cruncherWithBests({segment(0, 400.0, 5.0), segment(0, 1000.0, 4.5), segment(3, 800.0, 4.0)});
    TarvikBestsList five;
    for (double metres : {400.0, 1000.0, 1609.344, 3000.0, 5000.0})
        five.append(segment(0, metres, 4.0));
    const QList<TarvikBestsList> comparisons{five, TarvikBestsList{segment(0, 400.0, 4.0)}};
    // The activity has two type 0 bests, and the longest comparison list has five. The series is
    // padded to five points, and the type 3 segment follows as "Flat".
    const auto points = cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestSpeed, comparisons);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 6u);
    for (size_t padding = 2; padding < 5; ++padding) {
        EXPECT_TRUE(std::isnan((*points)[padding]->valueAtIndex(0))) << padding;
        EXPECT_TRUE((*points)[padding]->displayName().isEmpty());
        EXPECT_EQ((*points)[padding]->startIndex(), 0);
    }
    EXPECT_EQ((*points)[5]->displayName(), QStringLiteral("Flat"));
    // The flat point's 4 m/s is shown as 14.4 km/h.
    EXPECT_DOUBLE_EQ((*points)[5]->valueAtIndex(0), 14.4);

    // Power lists no flats; a list without bests of the kind gives none.
    activity->setBestSegments({segment(4, 1000.0, 250.0), segment(3, 800.0, 4.0)});
    EXPECT_EQ(cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestPower)->size(), 1u);
    activity->setBestSegments({segment(3, 800.0, 4.0)});
    // With only a flat segment there is no series at all.
    EXPECT_FALSE(cruncher->generateBestsForBasis(PVChartBasisDistance, PVChartTypeBestSpeed));
}

TEST_F(BestsTest, HistoryEntriesCarryTheirActivity)
{
    auto cruncher = cruncherWithBests({});
    const QVariantMap info{{kQZChartAnnotationInfoMarkerTextKey, QStringLiteral("Morning run")}};
    const TarvikBestsList history{TarvikBestsEntry(segment(0, 5000.0, 4.0), info, QStringLiteral("A-1")),
                                  segment(2, 60.0, 5.0)};
    const auto points =
        cruncher->generateBestsForSegments(history, PVChartBasisDistance, PVChartTypeBestSpeed, {}, false);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 1u);
    const QZChartPoint& point = *(*points)[0];
    EXPECT_EQ(point.annotationInfo, info);
    EXPECT_EQ(point.annotationStyle, 1);
    // The activity id comes back as the point's represented object.
    EXPECT_EQ(point.representedObjectForValueAtIndex(0).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(point.startIndex(), kNoIndex);
    EXPECT_EQ(point.endIndex(), kNoIndex);
}

TEST(BestsSegmentTypeTest, ByBasisChartTypeAndDistanceUnits)
{
    struct Case {
        int basis;
        int chartType;
        qint32 metric;
        qint32 imperial;
    };
    // Each case gives the expected segment type under metric and under imperial units. Basis 7 is
    // not a known basis, and with power it maps to 2.
    const Case cases[] = {{PVChartBasisTime, PVChartTypeBestPower, 6, 6},     {PVChartBasisTime, PVChartTypeBestDuration, 0, 1},
                          {PVChartBasisTime, PVChartTypeBestSpeed, 2, 2},     {PVChartBasisDistance, PVChartTypeBestPower, 4, 5},
                          {PVChartBasisDistance, PVChartTypeBestPace, 0, 1},  {7, PVChartTypeBestPower, 2, 2}};
    for (const Case& c : cases) {
        {
            ScopedUnitOptions metric(kMetricUnits);
            EXPECT_EQ(TarvikDataCruncher::activitySegmentTypeWithBasis(c.basis, c.chartType), c.metric);
        }
        ScopedUnitOptions imperial(kImperialUnits);
        EXPECT_EQ(TarvikDataCruncher::activitySegmentTypeWithBasis(c.basis, c.chartType), c.imperial);
    }
}

class LapValuesTest : public CruncherTest {
protected:
    std::unique_ptr<TarvikDataCruncher> swimCruncher()
    {
        activity = std::make_shared<Activity>();
        // Lap 2 is an inactive rest lap. Lap 4 is active but covers 0 m, which is the edge case
        // for pace and normalized SWOLF.
        activity->setLaps({swimLap(*activity, 25.0, 20.0, 10.0, true), swimLap(*activity, 0.0, 15.0, 0.0, false),
                           swimLap(*activity, 25.0, 25.0, 12.0, true, QStringLiteral("Breaststroke")),
                           swimLap(*activity, 0.0, 10.0, 5.0, true, QStringLiteral("Breaststroke"))});
        return TarvikDataCruncher::cruncherForActivity(*activity, nullptr);
    }
};

TEST_F(LapValuesTest, ValuesPerChartTypeWithInactiveLapsAsGaps)
{
    auto cruncher = swimCruncher();
    const auto values = [&](int chartType) {
        return valuesOf(cruncher->generateLapSequenceForBasis(PVChartBasisDistance, chartType, true, false));
    };
    // Counts two NaNs as equal and compares the other values with a tolerance of 1e-9.
    const auto same = [](const std::vector<double>& got, const std::vector<double>& expected) {
        if (got.size() != expected.size())
            return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (!(std::isnan(got[i]) && std::isnan(expected[i])) && std::fabs(got[i] - expected[i]) > 1e-9)
                return false;
        return true;
    };
    // Pace per 100 m: 20 s / 25 m × 100 = 80, and 25 s / 25 m × 100 = 100. The 0 m lap has no
    // pace.
    EXPECT_TRUE(same(values(PVChartTypeSwimPace), {80.0, kNaN, 100.0, kNaN}));
    EXPECT_TRUE(same(values(PVChartTypeSwimStrokes), {10.0, kNaN, 12.0, 5.0}));
    // SWOLF is seconds plus strokes: 20 + 10 = 30, 25 + 12 = 37 and 10 + 5 = 15.
    EXPECT_TRUE(same(values(PVChartTypeSWOLF), {30.0, kNaN, 37.0, 15.0}));
    // A lap of 0 m has no normalized SWOLF.
    EXPECT_TRUE(same(values(PVChartTypeNormalizedSWOLF), {30.0, kNaN, 37.0, kNaN}));
    EXPECT_TRUE(same(values(PVChartTypeSwimDuration), {20.0, kNaN, 25.0, 10.0}));
    ScopedUnitOptions imperial(kImperialUnits);
    // The imperial pace is the metric value times 0.9144 (yards per metre), for example 80 becomes
    // about 73.15.
    EXPECT_NEAR(values(PVChartTypeSwimPace)[0], 80.0 * 0.9143999986101121, 1e-9);
}

TEST_F(LapValuesTest, PositionsWidthsAndStrokeAnnotations)
{
    auto cruncher = swimCruncher();
    // Only the three active laps are kept. On the time basis each point's width is the lap's
    // duration.
    const QZChartPoints active = cruncher->generateLapSequenceForBasis(PVChartBasisTime, PVChartTypeSWOLF, false, true);
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(unitsOf(active), (std::vector<double>{20.0, 25.0, 10.0}));
    // The second active lap keeps index 2, its place in the full lap list, so the skipped rest lap
    // still counts.
    EXPECT_EQ(active[1]->startIndex(), 2);
    EXPECT_EQ(active[1]->endIndex(), 2);
    EXPECT_EQ(active[0]->annotation, QStringLiteral("Freestyle"));
    EXPECT_EQ(active[1]->annotation, QStringLiteral("Breaststroke"));
    // The stroke is named only where it changes, so the second Breaststroke lap has no annotation.
    EXPECT_TRUE(active[2]->annotation.isEmpty());
    // On the distance basis every lap gets a width of 1.
    EXPECT_EQ(unitsOf(cruncher->generateLapSequenceForBasis(PVChartBasisDistance, PVChartTypeSWOLF, false, false)),
              (std::vector<double>{1.0, 1.0, 1.0}));
    activity->setLaps({});
    EXPECT_TRUE(cruncher->generateLapSequenceForBasis(PVChartBasisTime, PVChartTypeSWOLF, true, true).empty());
}
