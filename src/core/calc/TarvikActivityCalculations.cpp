/*
 * Adapts the library's free calculation functions to the ActivityCalculations interface. Each
 * override hands its arguments to a global function, and install registers one shared instance
 * with ActivityServices. calculateProperties goes to calculatePropertiesForAthlete, and
 * updatePropertiesForLap first adds the track's step distances.
 */
#include "src/core/calc/TarvikActivityCalculations.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/calc/EstimatedPower.h"
#include "src/core/calc/LapProperties.h"
#include "src/core/model/Activity.h"

void TarvikActivityCalculations::calculateProperties(Activity& activity, TarvikAthlete* athlete,
                                                     TarvikDocumentPreferences* preferences, bool calculateEffort)
{
    calculatePropertiesForAthlete(activity, athlete, preferences, calculateEffort);
}

// The :: prefix calls the global function of the same name; without it the call would resolve to
// this member and recurse. The same holds for every forwarding below.
void TarvikActivityCalculations::calculateSimplifiedPropertiesUsingTrackData(Activity& activity,
                                                                             TarvikAthlete* athlete,
                                                                             TarvikDocumentPreferences* preferences,
                                                                             bool calculateEffort)
{
    ::calculateSimplifiedPropertiesUsingTrackData(activity, athlete, preferences, calculateEffort);
}

void TarvikActivityCalculations::updatePropertiesForLap(Activity& activity, LapMetrics& lap, TarvikAthlete* athlete)
{
    // The lap calculation gets the current run's shared step distances from the track; an activity
    // without a track passes null instead.
    const TrackRef track = activity.track();
    ::updatePropertiesForLap(activity, lap, athlete, track ? currentRunSharedStepDistances(*track) : nullptr);
}

void TarvikActivityCalculations::calculatePower(Activity& activity)
{
    ::calculatePower(activity);
}

void TarvikActivityCalculations::resetPower(Activity& activity)
{
    ::resetPower(activity);
}

void TarvikActivityCalculations::addPowerSegments(Activity& activity)
{
    ::addPowerSegments(activity);
}

void TarvikActivityCalculations::removePowerSegments(Activity& activity)
{
    ::removePowerSegments(activity);
}

void TarvikActivityCalculations::install()
{
    ActivityServices::installCalculations(std::make_shared<TarvikActivityCalculations>());
}
