/*
 * Derives an activity's figures from its track or, without a usable one, from its summary values,
 * sharing one table of step distances per track. A thread-local table, installed by ScopedRunSteps
 * inside one calculation and by ActivityCalculationRun around several, lets calls made through the
 * activity, such as preparing laps, find it through currentRunStepDistances. Each scope puts back
 * the table it displaced when it ends, so scopes nest. The track sequence runs its steps in an
 * order where later steps read what earlier ones wrote.
 */
#include "src/core/calc/ActivityPropertyCalculation.h"

#include "src/core/calc/ActivityCalories.h"
#include "src/core/calc/ActivityPeaks.h"
#include "src/core/calc/ActivityStops.h"
#include "src/core/calc/AltitudeProcessing.h"
#include "src/core/calc/BestSegments.h"
#include "src/core/calc/HeartrateVariability.h"
#include "src/core/calc/OriginalLapData.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kStopSpeed = 0.416666666666667;     // 1.5 km/h
constexpr double kSlowStopSpeed = 0.222222222222222; // 0.8 km/h
// 3 km/h; an average of exactly 3 km/h counts as slow.
constexpr double kSlowActivitySpeed = 3.0 / 3.6;

// The table of the run on this thread, so that the laps, which the activity computes through
// the calculation interface, share it.
thread_local SharedStepDistances t_runSteps;

// Copying is deleted so that no second destructor restores the saved table again.
class ScopedRunSteps {
public:
    explicit ScopedRunSteps(SharedStepDistances steps) : m_saved(std::move(t_runSteps)) { t_runSteps = std::move(steps); }
    ~ScopedRunSteps() { t_runSteps = std::move(m_saved); }
    ScopedRunSteps(const ScopedRunSteps&) = delete;
    ScopedRunSteps& operator=(const ScopedRunSteps&) = delete;

private:
    SharedStepDistances m_saved;
};

// A missing value counts as zero.
bool isZero(const std::optional<double>& value)
{
    return value.value_or(0.0) == 0.0;
}

// Truncates before comparing, so a stored 0.7 counts as zero and gets replaced.
bool isZeroInteger(const std::optional<double>& value)
{
    return qint64(value.value_or(0.0)) == 0;
}

void runEffort(Activity& activity, TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    calculateEffortWithAthlete(activity, athlete, intensityAssignmentForActivity(activity), steps);
}

// Stop passes with the statistics after each; the last pass that runs decides the marks.
void detectStopsAndUpdate(Activity& activity, TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    bool longGaps = false;
    findStopsWithThreshold(activity, kStopSpeed, false, &longGaps, steps.get());
    // Each statistics update feeds the next pass: the second pass's implausible-speed limit is
    // three times the maximum speed just written, and the slow test below reads the average speed
    // written last.
    updateAutomaticPropertiesWithAthlete(activity, athlete, std::nullopt, steps);
    if (longGaps) {
        findStopsWithThreshold(activity, kStopSpeed, true, &longGaps, steps.get());
        updateAutomaticPropertiesWithAthlete(activity, athlete, std::nullopt, steps);
    }
    // An average of 0.8 m/s, for example, is at or below the slow limit, so a third pass with the
    // lower stop speed replaces the earlier marks.
    if (activity.averageSpeed().value_or(0.0) <= kSlowActivitySpeed) {
        findStopsWithThreshold(activity, kSlowStopSpeed, true, &longGaps, steps.get());
        updateAutomaticPropertiesWithAthlete(activity, athlete, std::nullopt, steps);
    }
}

void calculatePropertiesUsingTrackData(Activity& activity, const TrackRef& track, TarvikAthlete* athlete,
                                       bool calculateEffort, bool calculateProperties)
{
    // The caller's table when it opened a run for this track (the coordinates, all it reads, stay).
    SharedStepDistances steps = currentRunSharedStepDistances(*track);
    // Only a run table whose point count matches is reused; otherwise this calculation builds its
    // own.
    if (!steps)
        steps = std::make_shared<const TrackStepDistances>(*track);
    // Installed for the whole sequence so the laps prepared below find this table.
    ScopedRunSteps run(steps);
    // Runs before every other step, so those steps see the altitudes it sets.
    if (activity.usesElevationCorrection())
        smoothenAltitudes(activity, steps.get());
    else
        moveRawAltitudesToAltitudes(activity);
    if (calculateProperties) {
        if (activity.usesStopDetection() && activity.hasTrackDataAndTimingInformation()) {
            detectStopsAndUpdate(activity, athlete, steps);
        } else {
            clearAllStops(activity);
            updateAutomaticPropertiesWithAthlete(activity, athlete, std::nullopt, steps);
        }
        // Calories from the device's lap data are kept: with original lap data in use and 512
        // stored calories nothing is recomputed, but with 0 stored they are.
        if (!(activity.usesOriginalLapData() && !isZeroInteger(activity.calories())))
            calculateCaloriesForAthlete(activity, athlete);
    }
    // Peaks follow the stop marks because the shape test passes over entries marked as stops.
    calculatePeaks(activity, steps.get());
    // Splits are cleaned before the laps are prepared.
    cleanupSplits(activity);
    activity.prepareLapsWithAthlete(athlete);
    calculateSegmentsWithAthlete(activity, athlete, steps);
    calculateHeartrateVariability(activity);
    // Type guessing follows the segments since it reads the fastest 1000 m segment.
    presetActivityType(activity);
    // Effort runs last, after the type has been preset.
    if (calculateEffort)
        runEffort(activity, athlete, steps);
}

// The activity's loaded track, loading it when it is not; null without points.
TrackRef loadedTrack(Activity& activity)
{
    if (!activity.track())
        activity.makeTrackAvailableImmediately();
    const TrackRef track = activity.track();
    // An empty track counts as none, so the caller keeps the stored figures.
    return track && !track->empty() ? track : nullptr;
}

} // namespace

const TrackStepDistances* currentRunStepDistances(const Track& track)
{
    // The raw pointer stays valid only while something holds the shared table.
    return currentRunSharedStepDistances(track).get();
}

SharedStepDistances currentRunSharedStepDistances(const Track& track)
{
    // Matched by point count alone; the table is shared, so a caller holding it keeps it past the
    // run's end.
    if (t_runSteps && t_runSteps->count() == qsizetype(track.size()))
        return t_runSteps;
    return {};
}

ActivityCalculationRun::ActivityCalculationRun(const Track& track) : m_saved(std::move(t_runSteps))
{
    // The table is built at once; the displaced one, moved into m_saved, comes back in the
    // destructor.
    t_runSteps = std::make_shared<const TrackStepDistances>(track);
}

ActivityCalculationRun::~ActivityCalculationRun()
{
    t_runSteps = std::move(m_saved);
}

void calculatePropertiesForAthlete(Activity& activity, TarvikAthlete* athlete, TarvikDocumentPreferences*,
                                   bool calculateEffort, bool calculateProperties)
{
    // A single-point activity takes the summary path too.
    if (!activity.hasTrackData() || activity.isSinglePointActivity()) {
        calculateTrackLessPropertiesForAthlete(activity, athlete);
        return;
    }
    // A track that cannot be loaded leaves the stored figures as they are.
    if (const TrackRef track = loadedTrack(activity))
        calculatePropertiesUsingTrackData(activity, track, athlete, calculateEffort, calculateProperties);
}

void calculateSimplifiedPropertiesUsingTrackData(Activity& activity, TarvikAthlete* athlete,
                                                 TarvikDocumentPreferences*, bool calculateEffort)
{
    const TrackRef track = activity.track();
    // Always a fresh table, never a run's; a null track yields a null table.
    const auto steps = track ? std::make_shared<const TrackStepDistances>(*track) : SharedStepDistances();
    ScopedRunSteps run(steps);
    updateAutomaticPropertiesWithAthlete(activity, athlete, std::nullopt, steps);
    calculateCaloriesForAthlete(activity, athlete);
    calculatePeaks(activity, steps.get());
    activity.prepareLapsWithAthlete(athlete);
    calculateSegmentsWithAthlete(activity, athlete, steps);
    if (calculateEffort)
        runEffort(activity, athlete, steps);
}

void calculateTrackLessPropertiesForAthlete(Activity& activity, TarvikAthlete* athlete)
{
    // The raw duration is filled only when missing or zero, whereas the raw distance is always
    // overwritten.
    if (isZero(activity.rawDuration()))
        activity.setRawDuration(activity.duration());
    activity.setRawDistance(activity.distance());
    const double duration = activity.duration().value_or(0.0);
    // For example 10000 m over 3600 s gives about 2.78 m/s; a zero duration clears the average
    // instead of dividing.
    if (duration != 0.0)
        activity.setAverageSpeed(activity.distance().value_or(0.0) / duration);
    else
        activity.setAverageSpeed(std::nullopt);
    // Each missing or zero minimum and maximum takes the matching average, so a summary-only
    // activity shows one figure in all three.
    if (isZero(activity.minSpeed()))
        activity.setMinSpeed(activity.averageSpeed());
    if (isZero(activity.maxSpeed()))
        activity.setMaxSpeed(activity.averageSpeed());
    if (isZeroInteger(activity.minHeartrate()))
        activity.setMinHeartrate(activity.averageHeartrate());
    if (isZeroInteger(activity.maxHeartrate()))
        activity.setMaxHeartrate(activity.averageHeartrate());
    if (isZeroInteger(activity.minCadence()))
        activity.setMinCadence(activity.averageCadence());
    if (isZeroInteger(activity.maxCadence()))
        activity.setMaxCadence(activity.averageCadence());
    if (isZeroInteger(activity.minPower()))
        activity.setMinPower(activity.averagePower());
    if (isZeroInteger(activity.maxPower()))
        activity.setMaxPower(activity.averagePower());
    if (activity.activityTypeId().value_or(QString()).isEmpty())
        presetActivityType(activity);
    activity.prepareLapsWithAthlete(athlete);
}

void updateAutomaticPropertiesWithAthlete(Activity& activity, const TarvikAthlete*,
                                          const std::optional<QSet<QString>>& keys, const SharedStepDistances& steps)
{
    // The statistics cover track indexes 0 through the last; without a track the defaults of
    // TrackStatistics are what gets written.
    TrackStatistics figures;
    if (const TrackRef track = activity.track())
        calculateAutomaticPropertiesInTrack(activity, *track, 0, qint64(track->size()) - 1, figures,
                                            steps ? steps.get() : currentRunStepDistances(*track));
    qint64 lapCalories = 0;
    // Lap index -1 is passed; the lap data may overwrite the figures and reports calories through
    // lapCalories.
    if (activity.usesOriginalLapData())
        overloadPropertiesUsingOriginalLapDataForLap(activity, -1, figures, lapCalories);

    // No key set means every key; a set holding only "distance" writes only the distance.
    const auto wanted = [&](const char* key) { return !keys || keys->contains(QLatin1String(key)); };
    const auto integer = [](qint64 value) { return std::optional<double>(double(value)); };
    if (wanted("duration"))
        activity.setDuration(figures.duration);
    if (wanted("rawDuration"))
        activity.setRawDuration(figures.rawDuration);
    if (wanted("distance"))
        activity.setDistance(figures.distance);
    if (wanted("rawDistance"))
        activity.setRawDistance(figures.rawDistance);
    // A minimum is written only when one was found, so a track without such readings keeps the
    // stored minimum; maxima and averages are always written.
    if (wanted("minSpeed") && figures.foundMinSpeed())
        activity.setMinSpeed(figures.minSpeed);
    if (wanted("maxSpeed"))
        activity.setMaxSpeed(figures.maxSpeed);
    if (wanted("averageSpeed"))
        activity.setAverageSpeed(figures.averageSpeed);
    if (wanted("ascent"))
        activity.setAscent(figures.ascent);
    if (wanted("descent"))
        activity.setDescent(figures.descent);
    if (wanted("averageHeartrate"))
        activity.setAverageHeartrate(integer(figures.averageHeartrate));
    if (wanted("minHeartrate") && figures.minHeartrate != TrackStatistics::kNotFoundInteger)
        activity.setMinHeartrate(integer(figures.minHeartrate));
    if (wanted("maxHeartrate"))
        activity.setMaxHeartrate(integer(figures.maxHeartrate));
    if (wanted("averageCadence"))
        activity.setAverageCadence(integer(figures.averageCadence));
    if (wanted("minCadence") && figures.minCadence != TrackStatistics::kNotFoundInteger)
        activity.setMinCadence(integer(figures.minCadence));
    if (wanted("maxCadence"))
        activity.setMaxCadence(integer(figures.maxCadence));
    if (wanted("averagePower"))
        activity.setAveragePower(integer(figures.averagePower));
    if (wanted("minPower") && figures.minPower != TrackStatistics::kNotFoundInteger)
        activity.setMinPower(integer(figures.minPower));
    if (wanted("maxPower"))
        activity.setMaxPower(integer(figures.maxPower));
    if (wanted("totalEnergy"))
        activity.setTotalEnergy(figures.totalEnergy);
    // Lap calories below 1 leave the stored calories untouched.
    if (wanted("calories") && lapCalories >= 1)
        activity.setCalories(integer(lapCalories));
}

QString detectedActivityTypeName(const Activity& activity)
{
    const double moving = activity.duration().value_or(0.0);
    const double distance = activity.distance().value_or(0.0);
    const double climb = std::fabs(activity.ascent().value_or(0.0)) + std::fabs(activity.descent().value_or(0.0));
    // Ascent plus descent per kilometre: 600 m up and 600 m down over 10 km gives 120, which with
    // a slow fastest kilometre chooses Mountaineering.
    const double climbPerKm = distance > 0.0 ? climb / (distance / 1000.0) : 0.0;
    // Without positions the extent is unknown: no reason to call a run a track run.
    const GeoCoordinate& southWest = activity.extents().southWest();
    const GeoCoordinate& northEast = activity.extents().northEast();
    // Invalid corners make the extent infinite, which rules out Track Running.
    const double extent = southWest.isValid() && northEast.isValid() ? southWest.distanceTo(northEast)
                                                                     : std::numeric_limits<double>::infinity();

    const auto best = activity.segmentOfType(TarvikActivitySegementTypeFastestMetric, 1000.0);
    // Without a fastest 1000 m segment the average speed decides alone.
    if (!best) {
        const double average = activity.averageSpeed().value_or(0.0);
        if (average < 1.38888888888889)
            return moving > 7200.0 ? QStringLiteral("Hiking") : QStringLiteral("Walking");
        return average < 4.16666666666667 ? QStringLiteral("Running") : QStringLiteral("Biking");
    }
    const double speed = best->value();
    // A fastest kilometre at 4.5 m/s over 50 km takes the biking branch through the distance test;
    // at 4.5 m/s over 20 km it falls through to running.
    if (speed >= 5.55555555555556 || (speed >= 4.16666666666667 && distance > 44000.0))
        return climbPerKm >= 40.0 && speed < 11.1111111111111 ? QStringLiteral("Mountain Biking")
                                                               : QStringLiteral("Biking");
    if (speed >= 4.16666666666667 || speed > 1.88888888888889) {
        if (extent <= 500.0)
            return QStringLiteral("Track Running");
        if (climbPerKm >= 80.0)
            return QStringLiteral("Mountain Running");
        return climb >= 200.0 ? QStringLiteral("Trail Running") : QStringLiteral("Running");
    }
    if (climbPerKm >= 100.0)
        return QStringLiteral("Mountaineering");
    // Slow activities: steep ones become hiking, and so do long ones with over 7200 s of moving
    // time.
    return climbPerKm >= 40.0 || moving > 7200.0 ? QStringLiteral("Hiking") : QStringLiteral("Walking");
}

std::optional<QString> detectActivityType(const Activity& activity)
{
    const ActivityDocument* document = activity.tarvikData();
    // Without a document there is no id to map the name to.
    return document ? document->activityTypeIdForIdOrName(detectedActivityTypeName(activity)) : std::nullopt;
}

void presetActivityType(Activity& activity)
{
    if (!activity.activityTypeId().value_or(QString()).isEmpty())
        return;
    std::optional<QString> typeId = detectActivityType(activity);
    // The document's default is used only when detection gives no id; an empty id is never
    // written.
    if (!typeId && activity.tarvikData())
        typeId = activity.tarvikData()->defaultActivityTypeId();
    if (typeId && !typeId->isEmpty())
        activity.setActivityTypeId(typeId);
}

int intensityAssignmentForActivity(const Activity& activity)
{
    const ActivityDocument* document = activity.tarvikData();
    // 0 when the activity belongs to no document.
    return document ? document->intensityAssignmentForActivity(activity) : 0;
}
