#pragma once

// The summary numbers that activities and laps both carry, absent when there is
// no value; (name, Name). Each class adds its own after these.
#define TARVIK_TRACK_SUMMARY_NUMBERS(X)                                                                        \
    X(rawDuration, RawDuration)                                                                                \
    X(duration, Duration)                                                                                      \
    X(rawDistance, RawDistance)                                                                                \
    X(distance, Distance)                                                                                      \
    X(minSpeed, MinSpeed)                                                                                      \
    X(maxSpeed, MaxSpeed)                                                                                      \
    X(averageSpeed, AverageSpeed)                                                                              \
    X(ascent, Ascent)                                                                                          \
    X(descent, Descent)                                                                                        \
    X(averageHeartrate, AverageHeartrate)                                                                      \
    X(minHeartrate, MinHeartrate)                                                                              \
    X(maxHeartrate, MaxHeartrate)                                                                              \
    X(calories, Calories)                                                                                      \
    X(averageCadence, AverageCadence)                                                                          \
    X(minCadence, MinCadence)                                                                                  \
    X(maxCadence, MaxCadence)                                                                                  \
    X(averagePower, AveragePower)                                                                              \
    X(minPower, MinPower)                                                                                      \
    X(maxPower, MaxPower)                                                                                      \
    X(totalEnergy, TotalEnergy)

// The tests of the track flags; (name, TrackFlag). They read the stored
// flags, so they answer while the track is not loaded. Laps answer them for their activity.
#define TARVIK_TRACK_FLAG_TESTS(X)                                                                            \
    X(hasTrackTimingInformation, TrackFlagTiming)                                                             \
    X(hasTrackDataAndTimingInformation, TrackFlagDataAndTiming)                                               \
    X(hasTrackDataCoordinatesInformation, TrackFlagCoordinates)                                               \
    X(hasDistanceAndTimingInformation, TrackFlagDistanceAndTiming)                                            \
    X(hasSpeedAndTimingInformation, TrackFlagSpeedAndTiming)                                                  \
    X(hasSpeedInformation, TrackFlagSpeed)                                                                    \
    X(hasTemperatureInformation, TrackFlagTemperature)                                                        \
    X(hasTrackDataAndElevationInformation, TrackFlagDataAndElevation)                                         \
    X(hasElevationInformation, TrackFlagElevation)                                                            \
    X(hasPowerAndTimingInformation, TrackFlagPowerAndTiming)                                                  \
    X(hasHeartrateTrackInformation, TrackFlagHeartrate)                                                       \
    X(hasCadenceTrackInformation, TrackFlagCadence)                                                           \
    X(hasPowerTrackInformation, TrackFlagPower)                                                               \
    X(hasVerticalOscillationInformation, TrackFlagVerticalOscillation)                                        \
    X(hasStanceTimeInformation, TrackFlagStanceTime)                                                          \
    X(hasLeftRightBalanceInformation, TrackFlagLeftRightBalance)                                              \
    X(hasGearInformation, TrackFlagGear)                                                                      \
    X(hasDistanceTrackInformation, TrackFlagDistance)

// The tests of the summary that need no track; (name).
#define TARVIK_SUMMARY_DATA_TESTS(X)                                                                          \
    X(hasTrackData)                                                                                           \
    X(hasDistanceInformation)                                                                                 \
    X(hasDurationInformation)                                                                                 \
    X(hasHeartrateInformation)                                                                                \
    X(hasCadenceInformation)                                                                                  \
    X(hasPowerInformation)                                                                                    \
    X(hasWeatherInformation)
