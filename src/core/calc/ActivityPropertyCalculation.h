#pragma once

#include "src/core/calc/ActivityEffort.h"

#include <QSet>
#include <QString>
#include <optional>

class Activity;
class TarvikAthlete;
class TarvikDocumentPreferences;

// Recomputes every figure of an activity from its loaded track in a fixed order: altitudes,
// stops, statistics, calories, peaks, splits, laps, best segments, heart-rate variability,
// type and effort. Synchronous on the caller's thread; the preferences are passed through.

// The track sequence, or the summary completion for an activity without a usable track (no
// points, or all at one coordinate). `calculateProperties` false skips the stops, statistics
// and calories.
void calculatePropertiesForAthlete(Activity& activity, TarvikAthlete* athlete, TarvikDocumentPreferences* preferences,
                                   bool calculateEffort, bool calculateProperties = true);
// For a freshly set track: statistics, calories, peaks, laps, segments and effort; altitudes,
// marks, variability and type stay.
void calculateSimplifiedPropertiesUsingTrackData(Activity& activity, TarvikAthlete* athlete,
                                                 TarvikDocumentPreferences* preferences, bool calculateEffort);
void calculateTrackLessPropertiesForAthlete(Activity& activity, TarvikAthlete* athlete);

// Writes the statistics of the whole track (overloaded by the device's lap data in use), one
// key at a time in a fixed order; only the keys of `keys` when given.
void updateAutomaticPropertiesWithAthlete(Activity& activity, const TarvikAthlete* athlete,
                                          const std::optional<QSet<QString>>& keys = std::nullopt,
                                          const SharedStepDistances& steps = {});

// The name of the guessed built-in type, from the fastest kilometre or the average speed.
QString detectedActivityTypeName(const Activity& activity);
// The id of that type in the activity's document; none when it has no such type.
std::optional<QString> detectActivityType(const Activity& activity);
// Gives an activity without a type the guessed or the document's default type.
void presetActivityType(Activity& activity);

// The intensity assignment of the activity's type in its document (none without one).
int intensityAssignmentForActivity(const Activity& activity);

// The step table of the calculation running on this thread for the track, or null.
const TrackStepDistances* currentRunStepDistances(const Track& track);
SharedStepDistances currentRunSharedStepDistances(const Track& track);

// Makes one step table for a track the caller works on in several calculations on this thread
// (properties, effort, zone counting), so that each takes it instead of computing its own.
class ActivityCalculationRun {
public:
    explicit ActivityCalculationRun(const Track& track);
    ~ActivityCalculationRun();
    ActivityCalculationRun(const ActivityCalculationRun&) = delete;
    ActivityCalculationRun& operator=(const ActivityCalculationRun&) = delete;

private:
    SharedStepDistances m_saved;
};
