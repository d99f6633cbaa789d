/*
 * Turns decoder values into what the import keeps: an activity type name for a sport and sub-sport
 * pair, lap dictionaries for laps and pool lengths, and the subset of a point's values that are
 * present. Presence is judged by each field's sentinel: a negative value for most fields, below
 * absolute zero for temperature, below 20 for heart rate, and kGarminFitNoBalance for balance. For
 * sport codes 3, 4, 6, 7 and 12 the type depends on the sub-sport table and its fallback; any
 * other code goes through the fixed typeOfSport switch.
 */
#include "src/import/fit/GarminFitImportValues.h"

#include <cmath>

namespace {

// The temperature sentinel of −300 falls below this, so it never counts as a measured value.
constexpr double kAbsoluteZero = -273.15;

// Scans the table in order, so the first matching code wins. Example: the running table with
// subSport 5 gives "Trail Running", while subSport 1 matches nothing and gives the fallback
// "Running"; a null fallback gives nullopt.
std::optional<QString> typeForSubSport(int subSport, std::initializer_list<std::pair<int, const char*>> table,
                                       const char* otherwise)
{
    for (const auto& [code, type] : table) {
        if (code == subSport)
            return QString::fromLatin1(type);
    }
    return otherwise ? std::optional<QString>(QString::fromLatin1(otherwise)) : std::nullopt;
}

// Sports whose type does not depend on the sub-sport, by sport code.
const char* typeOfSport(int sport)
{
    // Returns nullptr for unlisted codes, including the sub-sport-dependent ones that
    // activityTypeIdFromGarminFitSport handles before it falls back here.
    switch (sport) {
    case 8: return "Basketball";
    case 9: return "Soccer";
    case 10: return "Tennis";
    case 11: return "Football";
    case 13: return "Walking";
    case 14: return "Cross Country Skiing";
    case 15: return "Skiing";
    case 16: return "Snowboarding";
    case 17: return "Rowing";
    case 18: return "Mountaineering";
    case 19: return "Hiking";
    case 20: return "Other";
    case 21: return "Paddling";
    case 22: return "Flying";
    case 23: return "E-Biking";
    case 24: return "Motorcycling";
    case 25: return "Power Boating";
    case 26: return "Driving";
    case 27: return "Golfing";
    case 28: return "Hang-Gliding";
    case 29: return "Horseback Riding";
    case 31: return "Fishing";
    case 32: return "Inline Skating";
    case 33: return "Climbing";
    case 34: return "Sailing";
    case 35: return "Ice Skating";
    case 36: return "Skydiving";
    case 37: return "Snow Shoeing";
    case 38: return "Snowmobiling";
    case 39: return "Standup Paddling";
    case 40: return "Surfing";
    case 41: return "Wakeboarding";
    case 42: return "Waterskiing";
    case 43: return "Kayaking";
    case 44: return "Rafting";
    case 45: return "Windsurfing";
    case 46: return "Kite Surfing";
    case 49: return "Boxing";
    case 50: return "Floorclimbing";
    default: return nullptr;
    }
}

// Zero is kept; only negative values, the absent sentinel, are dropped.
void insertIfNotNegative(QVariantMap& map, const QString& key, double value)
{
    if (value >= 0)
        map.insert(key, value);
}

// A separate qint64 overload keeps integer fields as integers in the QVariant instead of turning
// them into doubles.
void insertIfNotNegative(QVariantMap& map, const QString& key, qint64 value)
{
    if (value >= 0)
        map.insert(key, value);
}

} // namespace

// Codes are FIT values plus two. Example: sport 4 with subSport 11 gives "Mountain Biking", the
// same as subSport 10.
std::optional<QString> activityTypeIdFromGarminFitSport(int sport, int subSport)
{
    switch (sport) {
    case 3:
        return typeForSubSport(subSport, {{3, "Treadmill"}, {5, "Trail Running"}, {6, "Track Running"}}, "Running");
    case 4:
        return typeForSubSport(subSport,
                               {{7, "Spinning"}, {8, "Exercise Biking"}, {9, "Road Cycling"}, {10, "Mountain Biking"},
                                {11, "Mountain Biking"}, {12, "Recumbent Cycling"}, {13, "Cyclo-Cross"},
                                {14, "Hand Cycling"}, {15, "Track Cycling"}},
                               "Biking");
    case 6:
        return typeForSubSport(subSport,
                               {{16, "Indoor Rowing"}, {17, "Elliptical"}, {18, "Stair Climbing"}, {27, "Indoor Skiing"},
                                {29, "Walking"}},
                               "Workout");
    case 7:
        // Swimming has no fallback, so any sub-sport other than 19 or 20 yields no type.
        return typeForSubSport(subSport, {{19, "Swimming"}, {20, "Open Water Swimming"}}, nullptr);
    case 12:
        return typeForSubSport(subSport, {{21, "Stretching"}, {22, "Power"}}, "Workout");
    default:
        if (const char* type = typeOfSport(sport))
            return QString::fromLatin1(type);
        return std::nullopt;
    }
}

// Leaves out the timestamp and swimStroke; only the numeric values are copied, and only when they
// are non-negative.
QVariantMap lapDictionaryFromGarminFitLap(const GarminFitLap& lap)
{
    QVariantMap map;
    insertIfNotNegative(map, QStringLiteral("totalTime"), lap.totalTime);
    insertIfNotNegative(map, QStringLiteral("elapsedTime"), lap.elapsedTime);
    insertIfNotNegative(map, QStringLiteral("distance"), lap.distance);
    insertIfNotNegative(map, QStringLiteral("avgSpeed"), lap.avgSpeed);
    insertIfNotNegative(map, QStringLiteral("maxSpeed"), lap.maxSpeed);
    insertIfNotNegative(map, QStringLiteral("calories"), lap.calories);
    insertIfNotNegative(map, QStringLiteral("avgCadence"), lap.avgCadence);
    insertIfNotNegative(map, QStringLiteral("maxCadence"), lap.maxCadence);
    insertIfNotNegative(map, QStringLiteral("avgHeartrate"), lap.avgHeartrate);
    insertIfNotNegative(map, QStringLiteral("maxHeartrate"), lap.maxHeartrate);
    insertIfNotNegative(map, QStringLiteral("avgPower"), lap.avgPower);
    insertIfNotNegative(map, QStringLiteral("maxPower"), lap.maxPower);
    insertIfNotNegative(map, QStringLiteral("totalAscent"), lap.totalAscent);
    insertIfNotNegative(map, QStringLiteral("totalDescent"), lap.totalDescent);
    return map;
}

QVariantMap lapDictionaryFromGarminFitLength(const GarminFitLength& length, qint64 swimInterval)
{
    QVariantMap map;
    // The timestamp is always inserted, unlike lapDictionaryFromGarminFitLap.
    map.insert(QStringLiteral("timestamp"), QVariant::fromValue(length.timestamp));
    insertIfNotNegative(map, QStringLiteral("totalTime"), length.totalTime);
    insertIfNotNegative(map, QStringLiteral("avgSpeed"), length.avgSpeed);
    // Distance is derived only when both factors are positive. Example: 30.4 s × 0.82 m/s =
    // 24.928, which rounds to 25.
    if (length.totalTime > 0 && length.avgSpeed > 0)
        map.insert(QStringLiteral("distance"), std::round(length.totalTime * length.avgSpeed));
    insertIfNotNegative(map, QStringLiteral("calories"), length.calories);
    insertIfNotNegative(map, QStringLiteral("avgCadence"), length.cadence);
    insertIfNotNegative(map, QStringLiteral("numberOfExerciseUnits"), length.totalStrokes);
    // isActiveExercise and exerciseGroup are inserted for every length, so idle lengths still
    // carry their interval.
    map.insert(QStringLiteral("isActiveExercise"), length.active);
    map.insert(QStringLiteral("exerciseGroup"), swimInterval);
    // A stroke is recorded only for active lengths whose stroke has a name.
    if (length.active && !length.swimStroke.isNull())
        map.insert(QStringLiteral("exerciseDescription"), length.swimStroke);
    return map;
}

// Each optional is filled only when the point's value is inside its bounds; otherwise it stays
// empty.
GarminFitImportedPoint importedValuesOfGarminFitPoint(const GarminFitCoordinate& point)
{
    GarminFitImportedPoint values;
    if (point.distance >= 0)
        values.distance = point.distance;
    if (point.speed >= 0)
        values.speed = point.speed;
    if (point.temperature >= kAbsoluteZero)
        values.temperature = point.temperature;
    // Readings below 20 count as a strap without contact, so they are not kept.
    if (point.heartrate >= kGarminFitLowestHeartRate)
        values.heartrate = point.heartrate;
    if (point.cadence >= 0)
        values.cadence = point.cadence;
    if (point.power >= 0)
        values.power = point.power;
    if (point.verticalOscillation >= 0)
        values.verticalOscillation = point.verticalOscillation;
    if (point.stanceTime >= 0)
        values.stanceTime = point.stanceTime;
    if (point.leftRightBalance != kGarminFitNoBalance)
        values.leftRightBalance = point.leftRightBalance;
    return values;
}
