/*
 * Gathers the summary figures of an activity or a lap into one MetricSource value, so the
 * formatted metrics read both the same way. Both factories pass through readSummary, which copies
 * the accessors that activities and laps share. Each then adds what only it has; a lap takes its
 * activity, type, place and weather from its owning activity and adds its lap number and exercise
 * fields. The value keeps plain pointers to the activity, lap, type and weather, so it is only
 * usable while those objects live.
 */
#include "src/core/calc/MetricSource.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"

namespace {

// Answers null for a null activity and also when the activity's type object is not a
// TarvikActivityType, since the dynamic_cast then fails.
const TarvikActivityType* typeOf(const Activity* activity)
{
    // The type object stays alive in the document's store while the update runs.
    return activity ? dynamic_cast<const TarvikActivityType*>(activity->activityType().get()) : nullptr;
}

// What activities and laps both answer, read the same way.
template <class Summary>
void readSummary(MetricSource& source, const Summary& object)
{
    source.date = object.date();
    source.startDate = object.startDate();
    source.timeZoneName = object.timeZoneName();
    source.extents = object.extents();
    source.hasDuration = object.hasDurationInformation();
    source.hasDistance = object.hasDistanceInformation();
    source.hasHeartrate = object.hasHeartrateInformation();
    source.hasCadence = object.hasCadenceInformation();
    source.hasPower = object.hasPowerInformation();
// Copies each named field from the accessor of the same name, as in source.ascent =
// object.ascent(); the macro is undefined right after its use.
#define TARVIK_COPY(name) source.name = object.name();
    TARVIK_COPY(duration) TARVIK_COPY(rawDuration) TARVIK_COPY(distance) TARVIK_COPY(rawDistance)
    TARVIK_COPY(minSpeed) TARVIK_COPY(maxSpeed) TARVIK_COPY(averageSpeed) TARVIK_COPY(ascent) TARVIK_COPY(descent)
    TARVIK_COPY(averageHeartrate) TARVIK_COPY(calories) TARVIK_COPY(averageCadence) TARVIK_COPY(averagePower)
    TARVIK_COPY(effectivePower) TARVIK_COPY(totalEnergy)
#undef TARVIK_COPY
}

} // namespace

MetricSource MetricSource::fromActivity(const Activity& activity)
{
    MetricSource source;
    readSummary(source, activity);
    source.activity = &activity;
    source.type = typeOf(&activity);
    source.weather = activity.weatherData().get();
    source.locationAndRoute = activity.locationAndRoute();
    return source;
}

MetricSource MetricSource::fromLap(const LapMetrics& lap)
{
    MetricSource source;
    readSummary(source, lap);
    source.activity = lap.activity();
    source.lap = &lap;
    // typeOf copes with a lap whose activity is null, so the type stays null here.
    source.type = typeOf(lap.activity());
    // Like the date, place and weather are the activity's.
    if (const Activity* activity = lap.activity()) {
        source.locationAndRoute = activity->locationAndRoute();
        source.weather = activity->weatherData().get();
    }
    // These fields are only ever set for laps; fromActivity leaves their defaults.
    source.lapNumber = lap.lapNumber();
    source.exerciseGroup = lap.exerciseGroup();
    source.isActiveExercise = lap.isActiveExercise();
    source.numberOfExerciseUnits = lap.numberOfExerciseUnits();
    source.exerciseDescription = lap.exerciseDescription();
    return source;
}

// Without a resolved type this answers false.
bool MetricSource::isSwimming() const
{
    return type && type->isSwimmingActivity();
}

bool MetricSource::usesNauticalUnits() const
{
    // Swimming overrides the type's nautical setting: a swimming type that also claims nautical
    // units answers false.
    return type && type->usesNauticalUnits() && !isSwimming();
}
