/*
 * Builds and reads the availability flags. A record starts with every byte at 1, each activity
 * then clears the flags it lacks, and the chart-type switch answers from the flags that remain.
 * Restriction acts as an AND across activities: a flag stays set only when every activity
 * restricted into the record has that data. Once a flag is clear, later activities are not asked
 * about it. The bests and swim flags come from scanning the activity's best segments and laps, not
 * its track.
 */
#include "src/core/calc/DataAvailability.h"

#include "src/core/calc/BestSegments.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"
#include "src/core/model/ActivityTypeInfo.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"

#include <cstring>

namespace {

// A set flag becomes the test's answer; a clear one stays clear without the test.
template <class Test>
void restrict(quint8& flag, Test&& test)
{
    // The test runs only while the flag is set. After one activity lacks the data, no later
    // activity is queried for it, and the flag can never come back to 1.
    if (flag)
        flag = test() ? 1 : 0;
}

// Which of the four best-segment kinds the activity has. Each starts false, and findBests sets it
// at most once.
struct BestsFound {
    bool distanceSpeed = false;
    bool durationSpeed = false;
    bool distancePower = false;
    bool durationPower = false;
};

// The distance types follow the distance units.
BestsFound findBests(const Activity& activity, bool powerWanted, bool metric)
{
    // Only the segment type for the given distance units counts. Distance bests stored under the
    // other units leave both distance flags false.
    const qint32 distanceType = metric ? TarvikActivitySegementTypeFastestMetric : TarvikActivitySegementTypeFastestImperial;
    const qint32 distancePowerType = metric ? TarvikActivitySegementTypePowerMetric : TarvikActivitySegementTypePowerImperial;
    BestsFound found;
    for (const auto& segment : activity.bestSegments()) {
        const qint32 type = segment->type();
        // Each segment matches at most one kind. A kind already found is skipped, so a repeated
        // type falls through to the remaining tests and then matches nothing.
        if (!found.distanceSpeed && type == distanceType)
            found.distanceSpeed = true;
        else if (!found.durationSpeed && type == TarvikActivitySegementTypeFastestDuration)
            found.durationSpeed = true;
        else if (!found.distancePower && type == distancePowerType)
            found.distancePower = true;
        else if (!found.durationPower && type == TarvikActivitySegementTypePowerDuration)
            found.durationPower = true;
        // When power is not wanted, the power kinds count as done. The scan can then stop after
        // the two speed kinds, and a power kind not met by then stays false.
        const bool speedDone = found.distanceSpeed && found.durationSpeed;
        const bool powerDone = (found.distancePower && found.durationPower) || !powerWanted;
        if (speedDone && powerDone)
            break;
    }
    return found;
}

// Swim lengths need three things: a swimming type, at least one lap and no track points at all.
// Any track point, no laps or no type answers false.
bool hasSwimLengths(const Activity& activity)
{
    if (activity.numberOfTrackPoints() != 0 || activity.laps().isEmpty())
        return false;
    const auto type = activity.activityType();
    return type && type->isSwimmingActivity();
}

} // namespace

void PVDataAvailabilityInit(PVDataAvailability* availability)
{
    // Setting every byte to 1 gives each flag its set value. This works only because every field
    // is one byte, which the header's 19-byte size assertion checks.
    std::memset(availability, 1, sizeof(PVDataAvailability));
}

void PVDataAvailabilityRestrictToActivity(const Activity& activity, PVDataAvailability* availability)
{
    // Reads the distance-unit preference from the shared preferences on every call.
    PVDataAvailabilityRestrictToActivity(activity, availability,
                                         AppPreferences::sharedPreferences().metricUnitsForDistance());
}

void PVDataAvailabilityRestrictToActivity(const Activity& activity, PVDataAvailability* availability,
                                          bool metricUnitsForDistance)
{
    PVDataAvailability& a = *availability;
    restrict(a.trackHasTimingInformation, [&] { return activity.hasTrackTimingInformation(); });
    restrict(a.trackHasTrackDataAndTimingInformation, [&] { return activity.hasTrackDataAndTimingInformation(); });
    // Fields 1 to 3 are kept exclusive. Track data with timing clears distance outright, and
    // either one clears speed. Cleared flags never return, so take one activity with track data
    // (1,0,0) followed by one with only distance: the result is 0,0,0.
    if (a.trackHasTrackDataAndTimingInformation)
        a.trackHasDistanceAndTimingInformation = 0;
    else
        restrict(a.trackHasDistanceAndTimingInformation, [&] { return activity.hasDistanceAndTimingInformation(); });
    if (a.trackHasDistanceAndTimingInformation || a.trackHasTrackDataAndTimingInformation)
        a.trackHasSpeedAndTimingInformation = 0;
    else
        restrict(a.trackHasSpeedAndTimingInformation, [&] { return activity.hasSpeedAndTimingInformation(); });
    restrict(a.trackHasLocationData, [&] { return activity.hasTrackDataCoordinatesInformation(); });
    restrict(a.trackHasElevationData, [&] { return activity.hasElevationInformation(); });
    restrict(a.trackHasHeartrateInformation, [&] { return activity.hasHeartrateTrackInformation(); });
    restrict(a.trackHasCadenceInformation, [&] { return activity.hasCadenceTrackInformation(); });
    restrict(a.trackHasPowerInformation, [&] { return activity.hasPowerAndTimingInformation(); });
    restrict(a.trackHasTemperatureInformation, [&] { return activity.hasTemperatureInformation(); });
    restrict(a.trackHasVerticalOscillationInformation, [&] { return activity.hasVerticalOscillationInformation(); });
    restrict(a.trackHasStanceTimeInformation, [&] { return activity.hasStanceTimeInformation(); });
    restrict(a.trackHasLeftRightBalanceInformation, [&] { return activity.hasLeftRightBalanceInformation(); });
    restrict(a.trackHasGearInforomation, [&] { return activity.hasGearInformation(); });

    // Best power segments are looked for only while the power flag is still set, so a record
    // without power stops the scan after the speed kinds.
    const BestsFound bests = findBests(activity, a.trackHasPowerInformation, metricUnitsForDistance);
    const bool swimLengths = hasSwimLengths(activity);
    // ANDing with 0 or 1 keeps each flag at 0 or 1. Unlike restrict, the segment and lap scans run
    // even when these flags are already clear.
    a.activityHasBestsWithDistanceSpeed &= quint8(bests.distanceSpeed);
    a.activityHasBestsWithDurationSpeed &= quint8(bests.durationSpeed);
    a.activityHasBestsWithDistancePower &= quint8(bests.distancePower);
    a.activityHasBestsWithDurationPower &= quint8(bests.durationPower);
    a.activityHasSwimLengthsInformation &= quint8(swimLengths);
}

bool PVChartTypeIsAvailable(unsigned chartType, const PVDataAvailability& a)
{
    // Each chart type needs certain flags, and an unknown type answers false. Speed and pace
    // accept any of the three exclusive timing sources, while duration, normalized speed and EXP2
    // need track data or distance.
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypePace:
        return a.trackHasTrackDataAndTimingInformation || a.trackHasDistanceAndTimingInformation
               || a.trackHasSpeedAndTimingInformation;
    case PVChartTypeDuration:
    case PVChartTypeNormSpeed:
    case PVChartTypeEXP2:
        return a.trackHasTrackDataAndTimingInformation || a.trackHasDistanceAndTimingInformation;
    case PVChartTypeDistance:
        return a.trackHasLocationData || a.trackHasDistanceAndTimingInformation;
    case PVChartTypeElevation:
    case PVChartTypeElevationRaw:
        return a.trackHasElevationData;
    case PVChartTypeHeartRate:
    case PVChartTypeTrimp:
    case PVChartTypeHeartRatePercentHRmax:
        return a.trackHasHeartrateInformation;
    case PVChartTypeCadence:
        return a.trackHasCadenceInformation;
    case PVChartTypePower:
    case PVChartTypeEnergy:
        return a.trackHasPowerInformation;
    case PVChartTypeCalories:
        // Calories need heart rate together with timing.
        return a.trackHasHeartrateInformation && a.trackHasTimingInformation;
    case PVChartTypeGradient:
    case PVChartTypeAscent:
    case PVChartTypeClimb:
        // Gradient, ascent and climb need both location and elevation.
        return a.trackHasLocationData && a.trackHasElevationData;
    case PVChartTypeRateOfClimb:
        return a.trackHasTrackDataAndTimingInformation && a.trackHasElevationData;
    case PVChartTypeSamples:
        return a.trackHasLocationData;
    case PVChartTypeTemperature:
        return a.trackHasTemperatureInformation;
    case PVChartTypeBestSpeed:
    case PVChartTypeBestPace:
        return a.activityHasBestsWithDistanceSpeed || a.activityHasBestsWithDurationSpeed;
    case PVChartTypeBestPower:
        return a.activityHasBestsWithDistancePower || a.activityHasBestsWithDurationPower;
    case PVChartTypeSwimPace:
    case PVChartTypeSwimStrokes:
    case PVChartTypeSWOLF:
    case PVChartTypeNormalizedSWOLF:
    case PVChartTypeSwimDuration:
        return a.activityHasSwimLengthsInformation;
    // The best-duration chart reads only the distance-speed bests, not the duration bests.
    case PVChartTypeBestDuration:
        return a.activityHasBestsWithDistanceSpeed;
    case PVChartTypeVerticalOscillation:
        return a.trackHasVerticalOscillationInformation;
    case PVChartTypeStanceTime:
        return a.trackHasStanceTimeInformation;
    case PVChartTypeLeftRightBalance:
        return a.trackHasLeftRightBalanceInformation;
    case PVChartTypeGears:
        return a.trackHasGearInforomation;
    default:
        return false;
    }
}

bool PVDataAvailabilityHasAny(const PVDataAvailability& availability)
{
    // The record is read as raw bytes from index 1, so field 0 (timing) is skipped and any other
    // set byte answers true. This relies on the fields lying in declaration order without padding,
    // which the size assertion confirms.
    const auto* flags = reinterpret_cast<const quint8*>(&availability);
    for (size_t field = 1; field < sizeof(PVDataAvailability); ++field)
        if (flags[field])
            return true;
    return false;
}
