/*
 * Checks how QZChartSeries hides points it need not draw, how it smooths values with a rolling
 * window and how it maps track index ranges to point indexes. seriesOf builds n one-value points,
 * each 1 unit wide and covering the ten track indexes i*10 to i*10+9. Reduction runs either as one
 * reduceVisibleDataPoints call or as its steps in order: pixel units, reduction with an epsilon,
 * required points, gap filling, hiding points without a number. One test requires both ways to
 * mark the same points.
 */
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A quiet NaN stands for a point without a number.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<QZChartSeries> seriesOf(qint64 n, const std::function<double(qint64)>& value)
{
    auto series = std::make_shared<QZChartSeries>();
    QZChartPoints points;
    for (qint64 i = 0; i < n; ++i)
        points.push_back(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value(i)}, 1.0,
                                                        i * 10, i * 10 + 9));
    series->addPoints(std::move(points));
    return series;
}

qint64 visibleCount(const QZChartSeries& series)
{
    qint64 visible = 0;
    for (const auto& point : series.pointsData())
        visible += point->visible ? 1 : 0;
    return visible;
}

TEST(ChartSeriesPointReduction, SmallOrSparseSeriesAreShownWhole)
{
    for (const auto& [n, width] : {std::pair<qint64, double>{2, 1}, {100, 200}, {100, 1000}}) {
        auto series = seriesOf(n, [](qint64 i) { return double(i % 7); });
        // Everything is hidden first, so the count afterwards shows what the reduction made
        // visible.
        series->resetPointVisibility(false);
        // A third argument of 0 lets the series pick its epsilon; a positive one is used as given.
        series->reduceVisibleDataPoints(1, width, 0);
        EXPECT_EQ(visibleCount(*series), n) << n << " in " << width;
    }
}

TEST(ChartSeriesPointReduction, AutomaticEpsilonByDensity)
{
    const struct {
        qint64 n;
        double width, epsilon;
    } cases[] = {{5000, 80, 0.5}, {5000, 400, 0.4}, {2000, 400, 0.25}, {1000, 1600, 0.025}};
    for (const auto& c : cases) {
        // The more pixels per point, the smaller the epsilon: 80 / 5000 = 0.016 gives 0.5, 1600 /
        // 1000 = 1.6 gives 0.025.
        EXPECT_EQ(QZChartSeries::automaticEpsilon(c.width / double(c.n), c.n), c.epsilon);
        // A straight line keeps no split point, so the first pass stands.
        auto series = seriesOf(c.n, [](qint64 i) { return double(i); });
        series->reduceVisibleDataPoints(0.01, c.width, 0);
        EXPECT_EQ(series->lastReductionEpsilon(), c.epsilon) << c.n << " in " << c.width;
    }
}

TEST(ChartSeriesPointReduction, AStraightLineKeepsItsEndsAndGapFills)
{
    for (bool prePass : {false, true}) {
        auto series = seriesOf(1000, [](qint64 i) { return 3.0 * double(i); });
        // The result must be the same with and without the column pre-pass.
        series->setUsesColumnPrePass(prePass);
        series->calculateAccumulatedPixelUnitsForTotalWidth(100);
        // Every point lies on one line, so epsilon 0.01 keeps only the ends 0 and 999.
        series->reduceVisibleDataPointsWithEpsilon(0, 0.01, 100, 1000);
        EXPECT_EQ(visibleCount(*series), 2);
        EXPECT_TRUE(series->pointAtIndex(0)->visible);
        EXPECT_TRUE(series->pointAtIndex(999)->visible);

        // 1000 points over 100 pixels lie 0.1 apart; the gap fill shows points again until no two
        // visible neighbours are more than 2.2 apart, and 100 / 2.2 ≈ 45 lies in the expected 40
        // to 60.
        series->fillVisibleGaps();
        double lastVisibleX = 0;
        for (const auto& point : series->pointsData()) {
            if (!point->visible)
                continue;
            EXPECT_LE(point->accumulatedUnits - lastVisibleX, 2.2);
            lastVisibleX = point->accumulatedUnits;
        }
        EXPECT_GT(visibleCount(*series), 40);
        EXPECT_LT(visibleCount(*series), 60);
    }
}

TEST(ChartSeriesPointReduction, DenseResultsDoubleTheAutomaticEpsilonOnly)
{
    for (bool prePass : {false, true}) {
        // A zigzag of 100 value units keeps nearly every point.
        auto series = seriesOf(5000, [](qint64 i) { return i % 2 ? 100.0 : 0.0; });
        series->setUsesColumnPrePass(prePass);
        series->reduceVisibleDataPoints(1, 500, 0);
        // The automatic start of 0.25 doubles after each pass that leaves too many points, three
        // times, to 2.0.
        EXPECT_EQ(series->lastReductionEpsilon(), 8 * 0.25) << "three passes, doubled after each";
        series->reduceVisibleDataPoints(1, 500, 0.3);
        // A preset epsilon is used as given and never doubled.
        EXPECT_EQ(series->lastReductionEpsilon(), 0.3);
    }
}

TEST(ChartSeriesPointReduction, RequiredPointsStayVisible)
{
    auto series = seriesOf(1000, [](qint64 i) { return double(i); });
    series->pointAtIndex(300)->annotation = QStringLiteral("Lap 2");
    auto selection = QZChartSeriesSelection::selectionWithSeries(series, series->pointAtIndex(500));
    selection->setEndPoint(series->pointAtIndex(700));
    series->reduceVisibleDataPoints(0.01, 40, 0);
    // Kept whatever the line's shape: both ends, the annotated point and the selection's two ends.
    for (qint64 index : {0, 300, 500, 700, 999})
        EXPECT_TRUE(series->pointAtIndex(index)->visible) << index;

    // The same request again does no work; a changed selection end asks for it anew.
    series->pointAtIndex(700)->visible = false;
    series->reduceVisibleDataPoints(0.01, 40, 0);
    // The point hidden by hand stays hidden, so the repeated request ran no reduction.
    EXPECT_FALSE(series->pointAtIndex(700)->visible);
    selection->setEndPoint(series->pointAtIndex(600));
    series->reduceVisibleDataPoints(0.01, 40, 0);
    // Moving the selection end counts as a new request, and the new end is shown.
    EXPECT_TRUE(series->pointAtIndex(600)->visible);
    selection.reset();
    // Destroying the selection clears the mark on its start point.
    EXPECT_FALSE(series->pointAtIndex(500)->isSelectionStartOrEnd);
}

// The one call reads the points once; the same steps taken one by one must mark the same points.
TEST(ChartSeriesPointReduction, OneCallMarksWhatTheStepsMark)
{
    const auto noisy = [](qint64 i) {
        // 300 of every 5000 points, 4701 to 4999, have no number.
        if (i % 5000 > 4700)
            return kGap; // a pause: points without a number
        if (i % 2000 < 908) // a ramp left to the gap filling, which at 7,000 pixels stops just before its end
            return double(i % 2000) / 10.0;
        // The rest is noise: a 23-step pattern, a slow sine and a jump of 40 where i % 9000 is 17.
        return 120.0 + double((i * 7919) % 23) + 15.0 * std::sin(double(i) / 700.0) + (i % 9000 == 17 ? 40.0 : 0.0);
    };
    for (bool prePass : {false, true}) {
        for (double width : {150.0, 1920.0, 7000.0}) {
            const auto build = [&] {
                auto series = seriesOf(20000, noisy);
                series->setUsesColumnPrePass(prePass);
                // Every 3001st point gets a second value, so the points differ in how many values
                // they hold.
                for (qint64 i = 0; i < series->count(); i += 3001)
                    series->pointAtIndex(i)->addSecondaryValue(double(i % 40));
                series->pointAtIndex(4800)->annotation = QStringLiteral("Lap 3"); // inside a pause
                series->pointAtIndex(12345)->annotation = QStringLiteral("Lap 5");
                return series;
            };
            auto fused = build();
            fused->reduceVisibleDataPoints(2.0, width, 0);
            // Hides the points without a number, as the last stepwise call does, so both series
            // are compared on the same terms.
            fused->setNanPointsVisible(false);

            auto stepwise = build();
            stepwise->calculateAccumulatedPixelUnitsForTotalWidth(width);
            stepwise->reduceVisibleDataPointsWithEpsilon(0, 2.0, width, stepwise->count());
            stepwise->makeRequiredPointsVisible();
            stepwise->fillVisibleGaps();
            stepwise->setNanPointsVisible(false);

            EXPECT_EQ(fused->lastReductionEpsilon(), stepwise->lastReductionEpsilon());
            qint64 differences = 0;
            for (qint64 i = 0; i < fused->count(); ++i)
                differences += fused->pointAtIndex(i)->visible != stepwise->pointAtIndex(i)->visible ? 1 : 0;
            EXPECT_EQ(differences, 0) << "pre-pass " << prePass << ", width " << width;
            // The annotation does not make a point without a number visible.
            EXPECT_FALSE(fused->pointAtIndex(4800)->visible) << "a point without a number stays hidden";
            EXPECT_TRUE(fused->pointAtIndex(12345)->visible);
        }
    }
}

TEST(ChartSeriesPointReduction, ChordsOfLengthZeroAndShortPoints)
{
    auto series = seriesOf(3, [](qint64 i) { return i == 1 ? 9.0 : 5.0; });
    for (const auto& point : series->pointsData())
        point->accumulatedUnits = 0;
    std::vector<qint64> kept;
    // All three points share accumulated units 0, so the chord from 0 to 2 has length zero; the
    // call returns 0 even though the middle value 9 stands 4 above the ends.
    EXPECT_EQ(series->reduceVisibleDataPointsAtIndex(0, 0.1, 1, 0, 2, kept), 0);

    // A point with fewer values, gaps and infinities read as missing values, never raise.
    auto mixed = seriesOf(600, [](qint64 i) { return i % 50 == 7 ? std::numeric_limits<double>::infinity() : double(i % 13); });
    mixed->pointAtIndex(10)->addSecondaryValue(4.0);
    mixed->pointAtIndex(20)->addSecondaryValue(kGap);
    EXPECT_NO_THROW(mixed->reduceVisibleDataPoints(1, 100, 0));
    // Point 10 holds the series' only number at value index 1, and reduction keeps it.
    EXPECT_TRUE(mixed->pointAtIndex(10)->visible) << "the only number of value 1";
    mixed->prepareForApplyingRollingInterpolation();
    EXPECT_NO_THROW(mixed->applyRollingInterpolation(5, true));
    EXPECT_TRUE(std::isfinite(mixed->maxPointValue()));
    EXPECT_EQ(mixed->pointAtIndex(0)->numberOfValues(), 1);
}

TEST(ChartSeriesSmoothing, WindowGapsAndBackups)
{
    const std::vector<double> original = {kGap, kGap, 1, 2, kGap, 4, 5, kGap};
    auto series = seriesOf(qint64(original.size()), [&](qint64 i) { return original[size_t(i)]; });
    const auto values = [&] {
        std::vector<double> result;
        for (const auto& point : series->pointsData())
            result.push_back(point->valueAtIndex(0));
        return result;
    };
    series->prepareForApplyingRollingInterpolation();
    // A window of 2 with originals kept: NaNs at the ends stay, and an inner NaN is filled from
    // its neighbours.
    series->applyRollingInterpolation(2, true);
    const std::vector<double> once = values();
    EXPECT_TRUE(std::isnan(once[0]) && std::isnan(once[1])) << "leading gaps stay";
    EXPECT_TRUE(std::isnan(once[7])) << "trailing gaps stay";
    EXPECT_FALSE(std::isnan(once[4])) << "an inner gap is bridged";
    EXPECT_GT(once[4], 2);
    EXPECT_LT(once[4], 4);
    // Units count all 8 points, gaps included.
    EXPECT_EQ(series->subTotalUnits(), 8);

    // Preparing again before the second pass gives the same values, so smoothing does not pile up
    // on its last result.
    series->prepareForApplyingRollingInterpolation();
    series->applyRollingInterpolation(2, true);
    const std::vector<double> twice = values();
    for (size_t i = 2; i < 7; ++i)
        EXPECT_DOUBLE_EQ(twice[i], once[i]) << i;

    series->prepareForApplyingRollingInterpolation();
    series->applyRollingInterpolation(0, false);
    // Width 0 without the originals keeps the smoothed values.
    EXPECT_DOUBLE_EQ(values()[3], once[3]) << "width 0 keeps the values";
    series->prepareForApplyingRollingInterpolation();
    series->applyRollingInterpolation(0, true);
    // Width 0 with the originals restores the values as first given, gaps included, and the
    // maximum is 5 again.
    EXPECT_EQ(values()[3], 2.0) << "and with the originals restores them";
    EXPECT_TRUE(std::isnan(values()[4]));
    EXPECT_EQ(series->maxPointValue(), 5);
    EXPECT_EQ(series->subTotalUnits(), 8);
}

TEST(ChartSeriesIndexMapping, TrackRangesToPoints)
{
    auto shifted = std::make_shared<QZChartSeries>();
    for (qint64 i = 1; i <= 3; ++i)
        shifted->addNamedPoint(QString(), {1.0}, 1, i * 10, i * 10 + 9);
    // The points cover 10 to 19, 20 to 29 and 30 to 39; a query from 5 to 50 reaches all three,
    // one from 12 to 25 the first two.
    EXPECT_EQ(shifted->pointIndexesForStartEndIndexes(platform::IndexSet{5, 50}), (platform::IndexSet{0, 2}));
    EXPECT_EQ(shifted->pointIndexesForStartEndIndexes(platform::IndexSet{12, 25}), (platform::IndexSet{0, 1}));
    EXPECT_TRUE(shifted->pointIndexesForStartEndIndexes(platform::IndexSet{}).isEmpty());
}

// A series in track order skips the points that end before a track index; one out of order is
// walked from its start. Both find the same points.
TEST(ChartSeriesIndexMapping, SeriesInAndOutOfTrackOrderFindTheSamePoints)
{
    const std::vector<std::pair<qint64, qint64>> ranges{{0, 4}, {10, 19}, {20, 20}, {25, 40}, {41, 41}, {50, 70}};
    auto ordered = std::make_shared<QZChartSeries>();
    auto unordered = std::make_shared<QZChartSeries>();
    for (const auto& [start, end] : ranges) {
        ordered->addNamedPoint(QString(), {1.0}, 1, start, end);
        unordered->addNamedPoint(QString(), {1.0}, 1, start, end);
    }
    // Behind all others, so it is never the first match.
    unordered->addNamedPoint(QString(), {1.0}, 1, 30, 30);
    // The extra point at 30 comes after the one at 41, which breaks track order, so the unordered
    // series is walked from its start.
    ASSERT_TRUE(ordered->pointsInTrackOrder());
    ASSERT_FALSE(unordered->pointsInTrackOrder());

    const std::vector<platform::IndexSet> queries{{0, 70}, {7, 22}, {20}, {3, 30}, {19, 25}, {-3, 2}, {45, 55}, {42, 60}};
    for (const platform::IndexSet& query : queries) {
        SCOPED_TRACE(query.firstIndex());
        EXPECT_EQ(ordered->pointIndexesForStartEndIndexes(query), unordered->pointIndexesForStartEndIndexes(query));
    }
    // 12 falls in point 1's range 10 to 19 and 55 in point 5's range 50 to 70.
    EXPECT_EQ(ordered->pointIndexesForStartEndIndexes(platform::IndexSet{12, 55}), (platform::IndexSet{1, 5}));

    // Emptied, a series starts over in order.
    unordered->removeAllPoints();
    EXPECT_TRUE(unordered->pointsInTrackOrder());
}

} // namespace
