/*
 * Checks QZChartSeries on its own: its defaults, the statistics it keeps as points are added,
 * sub-series that share draw data and report to their parent, value zones, and how it takes whole
 * point lists.
 */
#include "framework/chart/QZChartSeries.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::Color;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();

std::shared_ptr<QZChartPoint> seriesPoint(std::vector<std::optional<double>> values, double units = 1.0)
{
    return std::make_shared<QZChartPoint>(QString(), values, units, 0, 0);
}

TEST(ChartSeries, DefaultsAfterCreation)
{
    QZChartSeries series;
    EXPECT_EQ(series.minValueAxisFactor(), 0.9);
    EXPECT_EQ(series.maxValueAxisFactor(), 1.05);
    EXPECT_TRUE(std::isnan(series.presetMinAxisValue()));
    EXPECT_TRUE(std::isnan(series.presetMaxAxisValue()));
    EXPECT_EQ(series.unitMinIncrease(), 1);
    EXPECT_TRUE(series.supportsZoom());
    EXPECT_EQ(series.displayType(), 0);
    EXPECT_FALSE(series.centerLablesOnXAxis());
    // With no points the minimum starts at the largest double and the maximum at its negative, so
    // the first value replaces both.
    EXPECT_EQ(series.minPointValue(), kLargest);
    EXPECT_EQ(series.maxPointValue(), -kLargest);
    EXPECT_EQ(series.count(), 0);
    ASSERT_TRUE(series.drawData());
    EXPECT_EQ(series.drawData()->unitWidth, 0);
    EXPECT_EQ(series.drawData()->zeroY, 0);
    EXPECT_EQ(series.drawData()->maximumNumberOfValues, 0);
    // An empty series throws for index 0.
    EXPECT_THROW(series.pointAtIndex(0), platform::Exception);

    series.setTitle(QStringLiteral("Heart rate"));
    // Without an identifier of its own the series answers with its title.
    EXPECT_EQ(series.identifier(), QStringLiteral("Heart rate"));
    series.setIdentifier(QStringLiteral("hr"));
    EXPECT_EQ(series.identifier(), QStringLiteral("hr"));

    EXPECT_FALSE(series.chartColor());
    series.addColors({Color::calibratedRGB(1, 0, 0), Color::calibratedRGB(0, 0, 1)});
    // With two colours added, chartColor gives the last one, blue.
    EXPECT_EQ(series.chartColor(), Color::calibratedRGB(0, 0, 1));
}

TEST(ChartSeries, StatisticsAndTotals)
{
    QZChartSeries series;
    series.addPoint(seriesPoint({2.0}, 1));
    series.addPoint(seriesPoint({4.0}, 3));
    // The average is weighted by units: (2 × 1 + 4 × 3) / 4 = 3.5.
    EXPECT_DOUBLE_EQ(series.averageValue(), 3.5);
    EXPECT_EQ(series.subTotalUnits(), 4);
    EXPECT_EQ(series.minPointValue(), 2);
    EXPECT_EQ(series.maxPointValue(), 4);
    EXPECT_EQ(series.pointAtIndex(1)->pointIndex(), 1);

    // Missing and infinite values leave the extremes; a negative width counts as 0.
    series.addPoint(seriesPoint({kMissing}));
    series.addPoint(seriesPoint({std::numeric_limits<double>::infinity()}, -5));
    series.addPoint(seriesPoint({-std::numeric_limits<double>::infinity()}, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(series.minPointValue(), 2);
    EXPECT_EQ(series.maxPointValue(), 4);
    // Only the missing point adds a unit: width −5 counts as 0, and going by the total of 5 so
    // does the infinite width; the average divides the same 14 by these 5 units.
    EXPECT_EQ(series.subTotalUnits(), 5);
    EXPECT_DOUBLE_EQ(series.averageValue(), 14.0 / 5.0);

    series.setUnitStartValue(10);
    series.setUnitValue(2);
    // End value is start plus unit value times units: 10 + 2 × 5 = 20.
    EXPECT_EQ(series.xEndValue(), 20);
    EXPECT_EQ(series.maximumNumberOfValuesInPoints(), 1);
    series.addPoint(seriesPoint({1.0, 2.0, 3.0}));
    EXPECT_EQ(series.maximumNumberOfValuesInPoints(), 3);
    // The sum at value index 0 is expected to be NaN with missing and infinite values among the
    // points.
    EXPECT_TRUE(std::isnan(series.totalValueSumAtValueIndex(0)));

    series.removeAllPoints();
    EXPECT_EQ(series.minPointValue(), kLargest);
    EXPECT_EQ(series.subTotalUnits(), 0);
    // Emptied, the extremes, units and average return to their starting values.
    EXPECT_EQ(series.averageValue(), 0);
}

TEST(ChartSeries, SubSeriesShareDrawDataAndUpdateTheirParent)
{
    auto parent = std::make_shared<QZChartSeries>();
    auto first = std::make_shared<QZChartSeries>();
    auto second = std::make_shared<QZChartSeries>();
    parent->addSubSeries(first);
    parent->addSubSeries(second);
    EXPECT_EQ(first->superSeries(), parent.get());
    EXPECT_EQ(first->drawData(), parent->drawData());
    first->addPoint(seriesPoint({5.0}, 2));
    second->addPoint(seriesPoint({-1.0, 7.0}, 6));
    EXPECT_EQ(parent->minPointValue(), -1);
    EXPECT_EQ(parent->maxPointValue(), 7);
    // totalUnits is 6, the wider of the sub-series' 2 and 6 and not their sum 8; the extremes come
    // from every value in both.
    EXPECT_EQ(parent->totalUnits(), 6);
    EXPECT_EQ(parent->maximumNumberOfValuesInPoints(), 2);
    EXPECT_EQ(parent->maximumPointUnitsAtIndex(0), 6);
    EXPECT_EQ(parent->maximumPointUnitsAtIndex(1), 0);

    int heard = 0;
    const platform::KeyValueObservation observation =
        parent->observe(QStringLiteral("subSeries"), 0, [&](const platform::KeyValueChange&) { ++heard; });
    parent->removeSubSeries();
    // Removing the sub-series notifies subSeries observers once, and each former child loses its
    // parent.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(first->superSeries(), nullptr);
    EXPECT_FALSE(parent->hasSubSeries());
}

TEST(ChartSeries, ZonesOfValues)
{
    QZChartSeries series;
    series.addZone(QStringLiteral("easy"), Color::calibratedRGB(0, 1, 0), 100);
    series.addZone(QStringLiteral("steady"), Color::calibratedRGB(0, 0, 1), 150);
    series.addZone(QStringLiteral("hard"), Color::calibratedRGB(1, 0, 0), 200);
    const auto zoneName = [&](double value) {
        const auto zone = series.zoneOfValue(value);
        return zone ? zone->name() : QStringLiteral("none");
    };
    EXPECT_EQ(zoneName(120), QStringLiteral("steady"));
    // A zone reaches up to its limit inclusive: 100 is still easy, 120 lies between 100 and 150 in
    // steady, and 250 is above every zone.
    EXPECT_EQ(zoneName(100), QStringLiteral("easy"));
    EXPECT_EQ(zoneName(250), QStringLiteral("none"));
    EXPECT_EQ(zoneName(kMissing), QStringLiteral("none"));
    EXPECT_EQ(zoneName(-120), QStringLiteral("easy"));
    series.setZonesMirrorNegative(true);
    // Mirroring reads −120 as 120.
    EXPECT_EQ(zoneName(-120), QStringLiteral("steady"));
    series.clearZones();
    // clearZones also switches mirroring off.
    EXPECT_FALSE(series.zonesMirrorNegative());
    EXPECT_EQ(zoneName(120), QStringLiteral("none"));
}

TEST(ChartSeries, TakesACruncherListOverWhole)
{
    QZChartPoints points;
    for (int i = 0; i < 4; ++i)
        points.push_back(seriesPoint({double(i)}));
    const QZChartPoint* firstPoint = points.front().get();
    QZChartSeries series;
    series.addPoints(std::move(points));
    // addPoints keeps the same point objects and numbers their point indexes in order.
    EXPECT_EQ(series.pointsData().front().get(), firstPoint);
    EXPECT_EQ(series.pointAtIndex(3)->pointIndex(), 3);
    EXPECT_EQ(series.maxPointValue(), 3);
    series.addPoints(QZChartPoints{seriesPoint({9.0})});
    // Points appended later continue the numbering at 4.
    EXPECT_EQ(series.pointAtIndex(4)->pointIndex(), 4);
    EXPECT_EQ(series.subTotalUnits(), 5);

    series.addSecondaryPoints(QZChartPoints{seriesPoint({1.0})});
    EXPECT_EQ(series.pointAtIndex(0)->numberOfValues(), 2);
    // addSecondaryPoints adds values to points by position; point 4, with no counterpart in the
    // one-point list, reads NaN at value index 1.
    EXPECT_TRUE(std::isnan(series.pointAtIndex(4)->valueAtIndex(1)));
}

} // namespace
