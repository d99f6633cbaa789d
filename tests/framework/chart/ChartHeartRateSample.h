/*
 * Builds a deterministic line series of two hours of heart rate, one point per second. It has a
 * time-typed x axis, a "bpm" unit, a red colour and five named zones, for tests that need a long,
 * realistic dataset.
 */
#pragma once

#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"

#include <cmath>
#include <memory>
#include <random>

namespace tarvik::test {

// Two hours of heart rate, one point a second: warm-up, intervals, a steady block, cool-down.
inline std::shared_ptr<QZChartSeries> twoHoursOfHeartRate()
{
    // A fixed seed gives the same series on every run.
    std::mt19937 random(7200);
    std::normal_distribution<double> noise(0.0, 1.6);
    double value = 95;
    QZChartPoints points;
    for (qint64 second = 0; second < 7200; ++second) {
        const double minute = double(second) / 60.0;
        double target = 0;
        if (minute < 15)
            target = 100 + 3 * minute;
        else if (minute < 55)
            target = std::fmod(minute - 15, 8) < 4 ? 172 : 132;
        else if (minute < 105)
            target = 150 + 4 * std::sin(minute / 6);
        else
            target = 150 - 3 * (minute - 105);
        // The value moves 2% of the way to the target each second, plus damped noise. For example,
        // from 95 toward 100 it gains 0.1 before the noise.
        value += (target - value) * 0.02 + noise(random) * 0.5;
        // Each point adds a second noise draw that is not carried into the next second's value.
        // Both x values are the second.
        points.push_back(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value + noise(random)},
                                                        1.0, second, second));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    series->setXValueType(3);
    series->setUnitValue(1);
    series->setUnitLabel(QStringLiteral("bpm"));
    series->setChartColors({QZColors::redColor()});
    const double bounds[] = {120, 140, 155, 170, 250};
    // Zone n gets bounds[n] and a zone colour at 60% alpha.
    for (int zone = 0; zone < 5; ++zone)
        series->addZone(QStringLiteral("Zone %1").arg(zone + 1), QZColors::zoneColorWithIndex(zone).withAlpha(0.6),
                        bounds[zone]);
    return series;
}

} // namespace tarvik::test
