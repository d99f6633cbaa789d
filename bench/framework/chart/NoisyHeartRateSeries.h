/*
 * Builds the series from a fixed seed, so every call with the same count gives the same values,
 * and a smaller count gives the first points of the same sequence. Each point's x is its index.
 */
#pragma once

// The heart-rate-like line the chart benchmarks draw: 360,000 noisy points in nine levels with
// rare spikes, red, with five zones.
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <random>

inline std::shared_ptr<QZChartSeries> noisyHeartRateSeries(qint64 count = 360000)
{
    std::mt19937 random(20261214);
    std::normal_distribution<double> noise(0.0, 2.5);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double levels[] = {118, 152, 139, 171, 128, 160, 145, 178, 124};
    QZChartPoints points;
    points.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        // The level changes every 40,000 points and wraps after nine levels: point 100,000 gives
        // 100000 / 40000 = 2, so level 139.
        double value = levels[size_t(i / 40000) % std::size(levels)] + noise(random) + 6 * std::sin(double(i) / 900.0);
        if (chance(random) < 0.0004)
            value += 35;
        points.push_back(
            std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value}, 1.0, i, i));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    series->setXValueType(3);
    series->setUnitValue(1);
    series->setChartColors({QZColors::redColor()});
    // Zone k is named by its index, gets its zone color at 55% alpha and the bound at index k.
    const double bounds[] = {120, 140, 160, 175, 250};
    for (int zone = 0; zone < 5; ++zone)
        series->addZone(QString::number(zone), QZColors::zoneColorWithIndex(zone).withAlpha(0.55), bounds[zone]);
    return series;
}
