/*
 * Tests the distributions of TarvikDataCruncher, which split a track's time or distance among the
 * zones of a chart type or among gears. Each result is a list of chart points holding shares that
 * add up to 1, with colours taken from the zones or gears. The legend argument picks the display
 * name: zone bounds, share, zone name or amount. The fixture's distribution helper asks for the
 * whole track in metric units, taking the factor and constant from the zones, as the chart
 * controller does. Further tests cover distributionLegendDescriptionForCounterValue and
 * updateDistributionCountersForActivity, which fills a TarvikDocumentZonesCounter for one
 * activity.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/TarvikDocumentZonesCounter.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentZones.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/ChartColors.h"

#include <numeric>

using namespace tarvik::test;

namespace {

// Legend indices passed to generateDistributionForBasis; any other value, such as 7, leaves
// display names null.
constexpr int kZoneBounds = 0;
constexpr int kShare = 1;
constexpr int kZoneName = 2;
constexpr int kAmount = 3;

// The zones of a chart type in a new document's configuration.
TarvikDocumentZones::Ref documentZones(int chartType)
{
    // A fresh configuration supplies the default zones for each chart type, so the expected zone
    // indices follow those defaults.
    const auto configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    return configuration->activeConfiguration()->zonesConfiguration()->zonesForChartType(chartType);
}

// Altitude along a ride at 5 m/s whose gradient changes every 100 s: −5 %, +1 %, −9 %, +3 %.
double altitudeAt(double seconds)
{
    const double slopes[] = {-0.05, 0.01, -0.09, 0.03};
    double altitude = 500.0;
    // Each 100 s stretch adds its slope times 5 m/s times the seconds spent in it; at 150 s that
    // is 500 − 0.05·5·100 + 0.01·5·50 = 477.5 m, and past 400 s the altitude stays flat.
    for (int stretch = 0; stretch < 4 && seconds > 0.0; ++stretch) {
        const double inStretch = std::min(seconds, 100.0);
        altitude += slopes[stretch] * 5.0 * inStretch;
        seconds -= inStretch;
    }
    return altitude;
}

double sumOf(const QZChartPoints& points)
{
    // Shares from one distribution should add up to 1, which the tests check with this sum.
    const std::vector<double> values = valuesOf(points);
    return std::accumulate(values.begin(), values.end(), 0.0);
}

class DistributionTest : public CruncherTest {
protected:
    // As the chart controller asks: metric chart units, the set's own factor and constant.
    QZChartPoints distribution(TarvikDataCruncher& cruncher, int basis, int chartType,
                               const TarvikDocumentZones* zones, int legend)
    {
        // Zone bounds are stored in metric values, so the chart must not convert into the user's
        // units before counting.
        cruncher.setStrictlyUseMetricUnits(true);
        double constant = 0.0;
        // Without zones, as for gears, values pass unscaled with factor 1 and constant 0.
        const double factor = zones ? zones->zonesValueFactorForActivity(*activity, athlete.get(), &constant) : 1.0;
        // The last index is included, so 0 and size − 1 cover the whole track.
        return cruncher.generateDistributionForBasis(basis, chartType, PVChartValueTypeAverage, zones, factor,
                                                     constant, legend, 0, qint64(track().size()) - 1);
    }
};

} // namespace

TEST_F(DistributionTest, MirroredGradientListsDownhillZonesSteepestFirstThenUphill)
{
    auto cruncher = cruncherFor(SyntheticTrack().straight(400, 5.0).altitude(altitudeAt).build());
    const auto zones = documentZones(PVChartTypeGradient);
    // The test depends on mirroring: downhill gradients fall into the zone of their absolute value
    // and are drawn with a fill pattern.
    ASSERT_TRUE(zones->mirrorNegativeValues());
    const QZChartPoints points = distribution(*cruncher, PVChartBasisDistance, PVChartTypeGradient, zones.get(), kShare);
    ASSERT_EQ(points.size(), 4u);
    // The −9 % and −5 % stretches come first, steepest first, followed by +1 % and +3 %, each
    // taking about a quarter of the distance.
    const std::vector<qint64> zoneOrder{4, 2, 0, 1};
    const std::vector<bool> filled{true, true, false, false};
    for (size_t position = 0; position < points.size(); ++position) {
        const QZChartPoint& point = *points[position];
        EXPECT_EQ(point.color(), zones->items()[zoneOrder[position]]->color()) << position;
        EXPECT_EQ(point.useFillPattern, filled[position]) << position;
        EXPECT_EQ(point.units(), 1.0);
        EXPECT_NEAR(point.valueAtIndex(0), 0.25, 0.003) << position;
    }
    EXPECT_NEAR(sumOf(points), 1.0, 1e-12);
    // The share legend prints the percentage with one decimal, a hair space and a per-cent sign.
    EXPECT_EQ(points[0]->displayName(), QStringLiteral("25.0\u200A%"));

    // The bounds of a downhill zone are those of its negative side.
    const QZChartPoints bounds =
        distribution(*cruncher, PVChartBasisDistance, PVChartTypeGradient, zones.get(), kZoneBounds);
    ASSERT_EQ(bounds.size(), 4u);
    // A downhill zone and an uphill zone can share an index, so the negative text option is what
    // keeps their bounds apart.
    EXPECT_EQ(bounds[0]->displayName(), zones->items()[4]->valueBoundsDescriptionWithOptions(TarvikZonesTextNegative));
    EXPECT_EQ(bounds[3]->displayName(), zones->items()[1]->valueBoundsDescriptionWithOptions(0));
    EXPECT_NE(bounds[0]->displayName(), bounds[3]->displayName());
}

TEST_F(DistributionTest, HeartRateZonesOnTheTimeBasisWithEachLegend)
{
    AthleteProfile profile;
    profile.maximumHeartrate = 190;
    // 120 bpm is 63 % of the maximum (zone 1), 155 bpm 82 % (zone 4).
    auto cruncher = cruncherFor(SyntheticTrack()
                                    .straight(399, 3.0)
                                    .heartrate([](double seconds) { return seconds < 300.0 ? 120.0 : 155.0; })
                                    .build(),
                                &profile);
    const auto zones = documentZones(PVChartTypeHeartRate);
    const QZChartPoints shares = distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, zones.get(), kShare);
    ASSERT_EQ(shares.size(), 2u);
    // The expected shares split 399 counted seconds into 299 at 120 bpm and 100 at 155 bpm.
    EXPECT_DOUBLE_EQ(shares[0]->valueAtIndex(0), 299.0 / 399.0);
    EXPECT_DOUBLE_EQ(shares[1]->valueAtIndex(0), 100.0 / 399.0);
    EXPECT_EQ(shares[1]->color(), zones->items()[4]->color());
    // Heart rate has no negative side, so no point gets the fill pattern.
    EXPECT_FALSE(shares[0]->useFillPattern);

    EXPECT_EQ(textsOf(distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, zones.get(), kZoneName)),
              (std::vector{zones->items()[1]->name(), zones->items()[4]->name()}));
    const QZChartPoints amounts = distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, zones.get(), kAmount);
    // The amount legend reuses the static formatter on the counted seconds of the zone.
    EXPECT_EQ(amounts[1]->displayName(),
              TarvikDataCruncher::distributionLegendDescriptionForCounterValue(100.0, PVChartBasisTime));
    EXPECT_FALSE(amounts[1]->displayName().isEmpty());
    // An unknown legend index still yields points, but with null names.
    EXPECT_TRUE(distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, zones.get(), 7)[0]->displayName().isNull());
}

TEST_F(DistributionTest, AmountsOnTheDistanceBasisReadInTheDistanceUnit)
{
    // On the distance basis the counted metres are shown in the distance unit with two decimals,
    // e.g. 1500 m becomes 1.50 km, and 1609.344 m is exactly 1.00 mi under imperial units.
    EXPECT_EQ(TarvikDataCruncher::distributionLegendDescriptionForCounterValue(1500.0, PVChartBasisDistance),
              QStringLiteral("1.50\u200Akm"));
    ScopedUnitOptions imperial(kImperialUnits);
    EXPECT_EQ(TarvikDataCruncher::distributionLegendDescriptionForCounterValue(1609.344, PVChartBasisDistance),
              QStringLiteral("1.00\u200Ami"));
    EXPECT_TRUE(TarvikDataCruncher::distributionLegendDescriptionForCounterValue(1.0, 7).isNull());
}

TEST_F(DistributionTest, NothingCountedGivesAnEmptyResult)
{
    // No zones to fall into.
    auto cruncher = cruncherFor(SyntheticTrack().straight(100, 3.0).heartrate(constant(140)).build());
    // A zone set with no items gives nothing to count into, so the result is empty and not a point
    // with zero share.
    const auto empty = std::make_shared<TarvikDocumentZones>(PVChartTypeHeartRate);
    EXPECT_TRUE(distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, empty.get(), kShare).empty());

    // Values above every zone that the set holds.
    const auto absolute = std::make_shared<TarvikDocumentZones>(PVChartTypeHeartRate);
    // Absolute bounds of 110, 120 and 130 bpm all lie below the constant 140 bpm, so no value
    // lands in a zone.
    absolute->setZonesOptions(TarvikZonesOptionAbsolute);
    absolute->setItems({TarvikDocumentZone::zoneWithName(QStringLiteral("Easy"), 110, {}, absolute.get()),
                        TarvikDocumentZone::zoneWithName(QStringLiteral("Steady"), 120, {}, absolute.get()),
                        TarvikDocumentZone::zoneWithName(QStringLiteral("Hard"), 130, {}, absolute.get())});
    absolute->setTopZoneIndex(5);
    EXPECT_TRUE(distribution(*cruncher, PVChartBasisTime, PVChartTypeHeartRate, absolute.get(), kShare).empty());

    // Heart rate in per cent of a maximum that is not known: no values.
    EXPECT_TRUE(cruncher
                    ->generateDistributionForBasis(PVChartBasisTime, PVChartTypeHeartRatePercentHRmax, 0,
                                                   documentZones(PVChartTypeHeartRate).get(), 1.0, 0.0, kShare, 0, 99)
                    .empty());

    // No gear data, and a track too short to count.
    EXPECT_TRUE(distribution(*cruncher, PVChartBasisTime, PVChartTypeGears, nullptr, kShare).empty());
    // A track of a single point has no step to count, even for gears.
    auto single = cruncherFor(SyntheticTrack().standStill(0).build());
    EXPECT_TRUE(distribution(*single, PVChartBasisTime, PVChartTypeGears, nullptr, kShare).empty());
}

TEST_F(DistributionTest, GearsAreLabelledAndColouredByChainringAndCog)
{
    // No gear for 20 s, then 50x11, 50x15 and 34x11; the gear stays through a dropout.
    auto cruncher = cruncherFor(SyntheticTrack()
                                    .straight(300, 8.0)
                                    .gears([](double s) -> std::optional<std::pair<int, int>> {
                                        // Between 250 s and 260 s no gear is reported, but the
                                        // 34x11 gear is expected to carry through that gap.
                                        if (s < 20.0 || (s > 250.0 && s < 260.0))
                                            return std::nullopt;
                                        if (s < 120.0)
                                            return std::pair{50, 11};
                                        if (s < 220.0)
                                            return std::pair{50, 15};
                                        return std::pair{34, 11};
                                    })
                                    .build());
    const QZChartPoints points = distribution(*cruncher, PVChartBasisTime, PVChartTypeGears, nullptr, kZoneName);
    // Points come sorted by their gear label, so 34x11 precedes both 50-tooth gears.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(textsOf(points), (std::vector<QString>{QStringLiteral("34x11"), QStringLiteral("50x11"),
                                                     QStringLiteral("50x15")}));
    // The 20 s before any gear are not counted, leaving 281 s: 100 s each for 50x11 and 50x15 and
    // 81 s for 34x11 including the dropout.
    EXPECT_DOUBLE_EQ(points[0]->valueAtIndex(0), 81.0 / 281.0);
    EXPECT_DOUBLE_EQ(points[1]->valueAtIndex(0), 100.0 / 281.0);
    EXPECT_NEAR(sumOf(points), 1.0, 1e-12);

    // Each chainring takes a series colour by its order, 34 first and 50 second, and each further
    // cog on the same ring is a shade darker.
    const platform::Color bigRing = colorForMultiSeriesChartSeriesWithIndex(1);
    EXPECT_EQ(points[0]->color(), colorForMultiSeriesChartSeriesWithIndex(0));
    EXPECT_EQ(points[1]->color(), bigRing);
    EXPECT_EQ(points[2]->color(), bigRing.shadow(0.4));
    EXPECT_LT(points[2]->color().brightnessComponent(), points[1]->color().brightnessComponent());

    const QZChartPoints shares = distribution(*cruncher, PVChartBasisTime, PVChartTypeGears, nullptr, kShare);
    // The share legend for gears prefixes the label: 100/281 is 35.587 %, shown as 35.6 %.
    EXPECT_EQ(shares[1]->displayName(), QStringLiteral("50x11 35.6\u200A%"));
}

TEST_F(DistributionTest, ZonesIndexCountsAWholeActivityInMetricUnits)
{
    // Imperial units are set to show that the counter still works in metric values.
    ScopedUnitOptions imperial(kImperialUnits);
    auto cruncher = cruncherFor(SyntheticTrack().straight(200, 4.0).build());
    const auto zones = documentZones(PVChartTypeSpeed);
    const auto summary = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr);
    TarvikDocumentZonesCounter counter(PVChartBasisTime, PVChartTypeSpeed);
    // Without a chart range, this call counts the whole activity at once into the caller's
    // counter.
    summary->updateDistributionCountersForActivity(*activity, activity->track(), PVChartBasisTime, PVChartTypeSpeed,
                                                   zones.get(), counter, std::make_shared<TrackStepDistances>(track()));
    // 14.4 km/h counts in the zone of 4 m/s, whatever units the user chose.
    const qint64 zone = zones->zoneOfValue(4.0)->index();
    // The 200 s at 4 m/s (14.4 km/h) all land in the one zone that holds 4.0.
    EXPECT_NEAR(counter.unitsInZoneWithIndex(zone, false), 200.0, 1e-9);
    EXPECT_NEAR(counter.sumOfUnits(), 200.0, 1e-9);

    // An activity without the chart type's data is not counted.
    TarvikDocumentZonesCounter heartrate(PVChartBasisTime, PVChartTypeHeartRate);
    summary->updateDistributionCountersForActivity(*activity, activity->track(), PVChartBasisTime,
                                                   PVChartTypeHeartRate, documentZones(PVChartTypeHeartRate).get(),
                                                   heartrate);
    // The synthetic track has no heart rate, so the counter gets nothing and stays empty.
    EXPECT_TRUE(heartrate.isEmpty());
}
