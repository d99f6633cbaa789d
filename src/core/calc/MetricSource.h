#pragma once

#include "src/core/model/GeoMapExtents.h"

#include "platform/core/Date.h"

#include <QString>
#include <optional>

class Activity;
class LapMetrics;
class TarvikActivityType;
class TarvikWeatherData;

// What the formatted metrics read of an activity or a lap, gathered once so that
// both take the same path.
struct MetricSource {
    static MetricSource fromActivity(const Activity& activity);
    static MetricSource fromLap(const LapMetrics& lap);

    const Activity* activity = nullptr; // the lap's activity for a lap
    const LapMetrics* lap = nullptr;
    const TarvikActivityType* type = nullptr;
    const TarvikWeatherData* weather = nullptr;

    std::optional<platform::Date> date;
    std::optional<platform::Date> startDate;
    QString timeZoneName;
    std::optional<QString> locationAndRoute;
    GeoMapExtents extents;

    bool hasDuration = false;
    bool hasDistance = false;
    bool hasHeartrate = false;
    bool hasCadence = false;
    bool hasPower = false;
    std::optional<double> duration, rawDuration, distance, rawDistance;
    std::optional<double> minSpeed, maxSpeed, averageSpeed;
    std::optional<double> ascent, descent;
    std::optional<double> averageHeartrate, calories, averageCadence;
    std::optional<double> averagePower, effectivePower, totalEnergy;

    // Laps only.
    qint64 lapNumber = 0;
    std::optional<double> exerciseGroup, isActiveExercise, numberOfExerciseUnits;
    std::optional<QString> exerciseDescription;

    bool isSwimming() const;
    bool usesNauticalUnits() const;
};
