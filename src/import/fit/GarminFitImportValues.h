#pragma once

#include "src/import/fit/GarminFitDecoderDelegate.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// What the FIT import makes of the decoder's values, apart from the import data set that
// assembles the activities: the activity type of a sport, the lap dictionaries of laps and pool
// lengths, and which values of a point are present.

// The activity type of the decoder's sport and sub-sport codes (FIT value + 2); none for sports
// without a type (generic, transition, hunting, unknown) and swims other than lap and open water.
std::optional<QString> activityTypeIdFromGarminFitSport(int sport, int subSport);

// A lap as a lap dictionary: every value that is 0 or more; no time stamp, no stroke.
QVariantMap lapDictionaryFromGarminFitLap(const GarminFitLap& lap);

// A pool length as a lap dictionary of its swim interval; the stroke only for an active length.
QVariantMap lapDictionaryFromGarminFitLength(const GarminFitLength& length, qint64 swimInterval);

// The values of a reported point that the import keeps; absent outside their bounds.
struct GarminFitImportedPoint {
    std::optional<double> distance, speed, temperature;
    std::optional<qint64> heartrate, cadence, power;
    // Running dynamics for the last point; none when the value is absent.
    std::optional<double> verticalOscillation, stanceTime;
    std::optional<qint64> leftRightBalance;
};
GarminFitImportedPoint importedValuesOfGarminFitPoint(const GarminFitCoordinate& point);
