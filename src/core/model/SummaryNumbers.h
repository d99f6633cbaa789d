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
