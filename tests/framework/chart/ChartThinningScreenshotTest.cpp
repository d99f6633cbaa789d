/*
 * Builds a reproducible 360000-point series that looks like a heart-rate recording, then reduces
 * its visible points twice: once with the passes over every point and once with the column
 * pre-pass. For each pixel column, coverage compares the raw minimum and maximum of all non-NaN
 * points with the span that the line through the visible points reaches inside that column. The
 * test requires the pre-pass to thin the data, to miss no large excursion, and to miss no more
 * columns than the reference. It then draws all points in grey under the visible points in red and
 * saves the image as a screenshot.
 */
#include "framework/chart/QZChartSeries.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr int kImageWidth = 1920;
constexpr int kImageHeight = 400;
// Nine blocks of 40000 points each, one block per entry of levels; the last index, i = 359999,
// gives 359999 / 40000 = 8.
constexpr qint64 kPoints = 360000;

// A heart-rate-like recording: steady stretches at changing levels, noise, short spikes
// and a dropout.
std::shared_ptr<QZChartSeries> noisyHeartRateSeries()
{
    // The fixed seed makes every run produce the same points, so the counts the test compares stay
    // stable.
    std::mt19937 random(76);
    std::normal_distribution<double> noise(0.0, 2.5);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double levels[] = {118, 152, 139, 171, 128, 160, 145, 178, 124};
    QZChartPoints points;
    points.reserve(size_t(kPoints));
    for (qint64 i = 0; i < kPoints; ++i) {
        // The block level is shifted by Gaussian noise with a standard deviation of 2.5 and by a
        // slow sine wave of amplitude 6.
        double value = levels[size_t(i / 40000)] + noise(random) + 6 * std::sin(double(i) / 900.0);
        // About 4 points in 10000 get a +35 spike, roughly 144 over the whole series, each far
        // above the excursion threshold.
        if (chance(random) < 0.0004)
            value += 35;
        // A 1500-point run of NaN forms a dropout, and both coverage and drawing break the line
        // there.
        if (i >= 250000 && i < 251500)
            value = std::numeric_limits<double>::quiet_NaN();
        points.push_back(
            std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value}, 1.0, i, i));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    return series;
}

// How the line through the visible points covers each pixel column's raw extremes: within
// epsilon (+1 pixel for drawing), widening the column by epsilon as a perpendicular distance allows.
struct Coverage {
    int missedColumns = 0;
    int missedExcursions = 0;
    qint64 visible = 0;
};

// All non-NaN points feed the raw extremes of their column. Each chord between consecutive visible
// points feeds the line extremes of every column it crosses, sampled at the column's edges widened
// by epsilon. A NaN resets the chain, so no chord spans a dropout.
Coverage coverage(const QZChartSeries& series, double yPixelsPerUnit, double excursionPixels)
{
    const double epsilon = series.lastReductionEpsilon();
    // The sentinels make low greater than high in a column that no point reached, and the final
    // loop skips such columns.
    std::vector<double> rawLow(kImageWidth, 1e9), rawHigh(kImageWidth, -1e9);
    std::vector<double> lineLow(kImageWidth, 1e9), lineHigh(kImageWidth, -1e9);
    const auto column = [](double x) { return std::clamp(int(std::floor(x)), 0, kImageWidth - 1); };
    const QZChartPoint* previous = nullptr;
    Coverage result;
    for (const auto& point : series.pointsData()) {
        const double y = QZChartSeries::numberAtIndex(*point, 0) * yPixelsPerUnit;
        if (std::isnan(y)) {
            previous = nullptr;
            continue;
        }
        const int c = column(point->accumulatedUnits);
        rawLow[size_t(c)] = std::min(rawLow[size_t(c)], y);
        rawHigh[size_t(c)] = std::max(rawHigh[size_t(c)], y);
        if (!point->visible)
            continue;
        ++result.visible;
        const double x = point->accumulatedUnits;
        if (previous) {
            const double x0 = previous->accumulatedUnits;
            const double y0 = QZChartSeries::numberAtIndex(*previous, 0) * yPixelsPerUnit;
            for (int k = column(x0); k <= column(x); ++k) {
                // Example with epsilon 0.5: for a chord from x0 = 10.3 to x = 12.7, column 11 is
                // sampled from max(10.3, 10.5) = 10.5 to min(12.7, 12.5) = 12.5. Because the chord
                // is straight, its extremes inside that range lie at these two ends.
                const double from = std::max(x0, double(k) - epsilon), to = std::min(x, double(k + 1) + epsilon);
                for (double at : {from, to}) {
                    // When both points share an x, the code takes the current y and so never
                    // divides by zero.
                    const double ya = x > x0 ? y0 + (y - y0) * (at - x0) / (x - x0) : y;
                    lineLow[size_t(k)] = std::min(lineLow[size_t(k)], ya);
                    lineHigh[size_t(k)] = std::max(lineHigh[size_t(k)], ya);
                }
            }
        }
        // A visible point always counts toward its own column, including the first point after a
        // dropout, which has no chord.
        lineLow[size_t(c)] = std::min(lineLow[size_t(c)], y);
        lineHigh[size_t(c)] = std::max(lineHigh[size_t(c)], y);
        previous = point.get();
    }
    // The line may fall short of a raw extreme by epsilon plus one pixel of drawing tolerance.
    const double slack = epsilon + 1.0;
    for (int c = 0; c < kImageWidth; ++c) {
        const size_t i = size_t(c);
        if (rawLow[i] > rawHigh[i])
            continue;
        if (lineLow[i] <= rawLow[i] + slack && lineHigh[i] >= rawHigh[i] - slack)
            continue;
        ++result.missedColumns;
        // A spike or a step: the line must reach at least most of the way.
        const double reach = std::min(rawHigh[i], lineHigh[i]) - std::max(rawLow[i], lineLow[i]);
        if (rawHigh[i] - rawLow[i] >= excursionPixels && reach < 0.75 * (rawHigh[i] - rawLow[i]))
            ++result.missedExcursions;
    }
    return result;
}

TEST(ChartThinningScreenshot, TheThinnedLineFollowsEveryExcursion)
{
    const std::shared_ptr<QZChartSeries> series = noisyHeartRateSeries();
    const double bottom = 90, top = 230;
    // (400 - 20) / (230 - 90) ≈ 2.714 pixels per unit, so the excursion threshold of 25 units is
    // about 67.9 pixels.
    const double yPixelsPerUnit = (kImageHeight - 20) / (top - bottom);
    const double excursion = 25 * yPixelsPerUnit;

    // The reference: the passes over every point.
    series->setUsesColumnPrePass(false);
    // The reference run reduces without the pre-pass, and its miss count is the bound for the
    // pre-pass run.
    series->reduceVisibleDataPoints(yPixelsPerUnit, kImageWidth, 0);
    const Coverage everyPoint = coverage(*series, yPixelsPerUnit, excursion);
    series->setUsesColumnPrePass(true);
    series->invalidatePointReduction();
    series->reduceVisibleDataPoints(yPixelsPerUnit, kImageWidth, 0);
    series->setNanPointsVisible(false);
    const Coverage columns = coverage(*series, yPixelsPerUnit, excursion);

    // Fewer than 18000 of the 360000 points may stay visible.
    EXPECT_LT(columns.visible, kPoints / 20) << "thinned";
    EXPECT_EQ(columns.missedExcursions, 0);
    // The point-to-line distance lets a near-vertical chord drop a column's extreme; the column
    // pre-pass must not do that more often than the passes over every point.
    EXPECT_LE(columns.missedColumns, everyPoint.missedColumns);
    // Fewer than 96 of the 1920 columns may miss their extremes.
    EXPECT_LT(columns.missedColumns, kImageWidth / 20);

    QImage image(kImageWidth, kImageHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto pixel = [&](const QZChartPoint& point) {
        const double value = QZChartSeries::numberAtIndex(point, 0);
        // The y axis is flipped, so the value 90 lands at y = 390 and the value 230 lands at 390 -
        // 380 = 10.
        return QPointF(point.accumulatedUnits, kImageHeight - 10 - (value - bottom) * yPixelsPerUnit);
    };
    // The polyline is flushed and restarted at each NaN point, so dropouts show as gaps. With
    // visibleOnly set, points that are not visible are skipped without breaking the line.
    const auto drawLine = [&](bool visibleOnly, const QPen& pen) {
        painter.setPen(pen);
        QPolygonF line;
        for (const auto& point : series->pointsData()) {
            if (std::isnan(QZChartSeries::numberAtIndex(*point, 0))) {
                painter.drawPolyline(line);
                line.clear();
            } else if (!visibleOnly || point->visible) {
                line.append(pixel(*point));
            }
        }
        painter.drawPolyline(line);
    };
    drawLine(false, QPen(QColor(170, 170, 170), 1.0));
    drawLine(true, QPen(QColor(200, 30, 40, 190), 0.8));
    painter.end();
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("chart-thinning"))));
}

} // namespace
