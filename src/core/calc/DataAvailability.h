#pragma once

#include <QtGlobal>

#include <iterator>

class Activity;

// Which kinds of recorded data every activity of a set has, one byte a flag (0 or 1). The
// chart area keeps one for the activities on show and offers only the chart types it
// allows; zone counting asks it per activity. Fields 1 to 3 are exclusive for one activity:
// it counts for the first of track data, distance or speed (each with timing) that it has.
struct PVDataAvailability {
    quint8 trackHasTimingInformation;
    quint8 trackHasTrackDataAndTimingInformation;
    quint8 trackHasDistanceAndTimingInformation;
    quint8 trackHasSpeedAndTimingInformation;
    quint8 trackHasLocationData;
    quint8 trackHasElevationData;
    quint8 trackHasHeartrateInformation;
    quint8 trackHasCadenceInformation;
    quint8 trackHasPowerInformation;
    quint8 trackHasTemperatureInformation;
    quint8 trackHasVerticalOscillationInformation;
    quint8 trackHasStanceTimeInformation;
    quint8 trackHasLeftRightBalanceInformation;
    quint8 trackHasGearInforomation;
    quint8 activityHasBestsWithDistanceSpeed;
    quint8 activityHasBestsWithDurationSpeed;
    quint8 activityHasBestsWithDistancePower;
    quint8 activityHasBestsWithDurationPower;
    quint8 activityHasSwimLengthsInformation;
};
static_assert(sizeof(PVDataAvailability) == 19);

// Every flag set.
void PVDataAvailabilityInit(PVDataAvailability* availability);
// Clears what the activity lacks; a flag already clear stays so and is not tested again.
void PVDataAvailabilityRestrictToActivity(const Activity& activity, PVDataAvailability* availability);
// The same with the distance units given (work off the main thread captures them).
void PVDataAvailabilityRestrictToActivity(const Activity& activity, PVDataAvailability* availability,
                                          bool metricUnitsForDistance);
bool PVChartTypeIsAvailable(unsigned chartType, const PVDataAvailability& availability);
// Any of the fields after timing: timing alone gives a chart nothing to show.
bool PVDataAvailabilityHasAny(const PVDataAvailability& availability);

// Any collection of activity pointers (plain or shared), in its order.
template <class Activities>
void PVDataAvailabilityForActivities(const Activities& activities, PVDataAvailability* availability)
{
    PVDataAvailabilityInit(availability);
    for (const auto& activity : activities)
        if (activity)
            PVDataAvailabilityRestrictToActivity(*activity, availability);
}

// NO for an empty collection, without building a record.
template <class Activities>
bool PVActivitiesHaveChartData(const Activities& activities)
{
    if (std::empty(activities))
        return false;
    PVDataAvailability availability;
    PVDataAvailabilityForActivities(activities, &availability);
    return PVDataAvailabilityHasAny(availability);
}
