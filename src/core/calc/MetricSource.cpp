#include "src/core/calc/MetricSource.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"

namespace {

const TarvikActivityType* typeOf(const Activity* activity)
{
    // The type object stays alive in the document's store while the update runs.
    return activity ? dynamic_cast<const TarvikActivityType*>(activity->activityType().get()) : nullptr;
}

} // namespace

MetricSource MetricSource::fromActivity(const Activity& activity)
{
    MetricSource source;
    source.activity = &activity;
    source.type = typeOf(&activity);
    source.weather = activity.weatherData().get();
    source.date = activity.date();
    source.startDate = activity.startDate();
    source.timeZoneName = activity.timeZoneName();
    source.locationAndRoute = activity.locationAndRoute();
    source.extents = activity.extents();
    source.hasDuration = activity.hasDurationInformation();
    source.hasDistance = activity.hasDistanceInformation();
    source.hasHeartrate = activity.hasHeartrateInformation();
    source.hasCadence = activity.hasCadenceInformation();
    source.hasPower = activity.hasPowerInformation();
#define TARVIK_COPY(name) source.name = activity.name();
    TARVIK_COPY(duration) TARVIK_COPY(rawDuration) TARVIK_COPY(distance) TARVIK_COPY(rawDistance)
    TARVIK_COPY(minSpeed) TARVIK_COPY(maxSpeed) TARVIK_COPY(averageSpeed) TARVIK_COPY(ascent) TARVIK_COPY(descent)
    TARVIK_COPY(averageHeartrate) TARVIK_COPY(calories) TARVIK_COPY(averageCadence) TARVIK_COPY(averagePower)
    TARVIK_COPY(effectivePower) TARVIK_COPY(totalEnergy)
#undef TARVIK_COPY
    return source;
}

MetricSource MetricSource::fromLap(const LapMetrics& lap)
{
    MetricSource source;
    source.activity = lap.activity();
    source.lap = &lap;
    source.type = typeOf(lap.activity());
    source.date = lap.date();
    source.startDate = lap.startDate();
    source.timeZoneName = lap.timeZoneName();
    // Like the date, place and weather are the activity's.
    if (const Activity* activity = lap.activity()) {
        source.locationAndRoute = activity->locationAndRoute();
        source.weather = activity->weatherData().get();
    }
    source.extents = lap.extents();
    source.hasDuration = lap.hasDurationInformation();
    source.hasDistance = lap.hasDistanceInformation();
    source.hasHeartrate = lap.hasHeartrateInformation();
    source.hasCadence = lap.hasCadenceInformation();
    source.hasPower = lap.hasPowerInformation();
#define TARVIK_COPY(name) source.name = lap.name();
    TARVIK_COPY(duration) TARVIK_COPY(rawDuration) TARVIK_COPY(distance) TARVIK_COPY(rawDistance)
    TARVIK_COPY(minSpeed) TARVIK_COPY(maxSpeed) TARVIK_COPY(averageSpeed) TARVIK_COPY(ascent) TARVIK_COPY(descent)
    TARVIK_COPY(averageHeartrate) TARVIK_COPY(calories) TARVIK_COPY(averageCadence) TARVIK_COPY(averagePower)
    TARVIK_COPY(effectivePower) TARVIK_COPY(totalEnergy) TARVIK_COPY(exerciseGroup) TARVIK_COPY(isActiveExercise)
    TARVIK_COPY(numberOfExerciseUnits) TARVIK_COPY(exerciseDescription)
#undef TARVIK_COPY
    source.lapNumber = lap.lapNumber();
    return source;
}

bool MetricSource::isSwimming() const
{
    return type && type->isSwimmingActivity();
}

bool MetricSource::usesNauticalUnits() const
{
    return type && type->usesNauticalUnits() && !isSwimming();
}
