/*
 * Checks the helpers that turn decoded FIT values into importer values. The first test covers the
 * activity type chosen from a sport and sub-sport pair. The second covers the lap dictionaries
 * built from laps and pool lengths, and the third covers the per-point values that drop readings
 * outside their bounds. Each test fills plain structs, calls one helper and compares the result
 * field by field.
 */
#include "src/import/fit/GarminFitImportValues.h"

#include <gtest/gtest.h>

TEST(GarminFitImportValues, ActivityTypeOfSportAndSubSport)
{
    struct Case {
        int sport, subSport;
        std::optional<QString> type;
    };
    // Each case pairs a sport and sub-sport with the expected type. std::nullopt means the pair
    // maps to no type: sport 7 with sub-sport 2 gives nothing, while 7 with 19 or 20 gives a
    // swimming type.
    const Case cases[] = {
        {3, 3, "Treadmill"},          {3, 5, "Trail Running"},      {3, 1, "Running"},
        {4, 10, "Mountain Biking"},   {4, 11, "Mountain Biking"},   {4, 15, "Track Cycling"},
        {4, 0, "Biking"},             {6, 29, "Walking"},           {6, 2, "Workout"},
        {7, 19, "Swimming"},          {7, 20, "Open Water Swimming"}, {7, 2, std::nullopt},
        {12, 22, "Power"},            {12, 1, "Workout"},           {20, 1, "Other"},
        {30, 1, std::nullopt},        {31, 1, "Fishing"},           {49, 1, "Boxing"},
        {50, 1, "Floorclimbing"},     {0, 1, std::nullopt},         {2, 1, std::nullopt},
        {5, 1, std::nullopt},         {47, 1, std::nullopt},        {48, 1, std::nullopt},
        {1, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(activityTypeIdFromGarminFitSport(c.sport, c.subSport), c.type) << c.sport << "/" << c.subSport;
}

TEST(GarminFitImportValues, LapDictionariesHoldTheValuesThatAreZeroOrMore)
{
    GarminFitLap lap;
    lap.totalTime = 600.5;
    lap.distance = 0;
    lap.calories = 0;
    lap.avgHeartrate = 140;
    lap.swimStroke = "Freestyle";
    // A zero distance and zero calories stay in the map, while the stroke name does not appear at
    // all. Counts come back as qint64 and times and distances as double, and the map compares
    // equal only with those exact types.
    const QVariantMap map = lapDictionaryFromGarminFitLap(lap);
    EXPECT_EQ(map, (QVariantMap{{"totalTime", 600.5}, {"distance", 0.0}, {"calories", qint64(0)},
                                {"avgHeartrate", qint64(140)}}));

    GarminFitLength length;
    length.timestamp = platform::Date(1000);
    length.totalTime = 30.4;
    length.avgSpeed = 0.82;
    length.totalStrokes = 18;
    length.swimStroke = "Freestyle";
    length.active = true;
    // The second argument comes back as exerciseGroup and the stroke count as
    // numberOfExerciseUnits. No calories key is written for a length.
    QVariantMap swim = lapDictionaryFromGarminFitLength(length, 2);
    EXPECT_EQ(swim.value("distance").toDouble(), 25.0);
    EXPECT_EQ(swim.value("exerciseGroup").toLongLong(), 2);
    EXPECT_EQ(swim.value("numberOfExerciseUnits").toLongLong(), 18);
    EXPECT_EQ(swim.value("exerciseDescription").toString(), "Freestyle");
    EXPECT_EQ(swim.value("timestamp").value<platform::Date>(), platform::Date(1000));
    EXPECT_FALSE(swim.contains("calories"));
    // An inactive length with a negative speed loses its distance and its stroke, and reports
    // isActiveExercise as false.
    length.active = false;
    length.avgSpeed = -1;
    swim = lapDictionaryFromGarminFitLength(length, 3);
    EXPECT_FALSE(swim.contains("exerciseDescription")) << "a rest has no stroke";
    EXPECT_FALSE(swim.contains("distance"));
    EXPECT_FALSE(swim.value("isActiveExercise").toBool());
}

TEST(GarminFitImportValues, PointValuesOutsideTheirBoundsAreAbsent)
{
    GarminFitCoordinate point;
    point.heartrate = 19;
    point.temperature = -300.0;
    point.distance = 0;
    point.speed = -1;
    point.cadence = 0;
    point.leftRightBalance = 48;
    // Heart rate 19 and temperature -300 fall below their bounds and vanish, and a negative speed
    // vanishes. Zero distance and zero cadence are kept. Power and vertical oscillation, left at
    // their defaults, are absent.
    GarminFitImportedPoint values = importedValuesOfGarminFitPoint(point);
    EXPECT_FALSE(values.heartrate);
    EXPECT_FALSE(values.temperature);
    EXPECT_EQ(values.distance, 0.0);
    EXPECT_FALSE(values.speed);
    EXPECT_EQ(values.cadence, 0);
    EXPECT_FALSE(values.power);
    EXPECT_EQ(values.leftRightBalance, 48);
    EXPECT_FALSE(values.verticalOscillation);
    // 20 bpm and -273.15 degrees are kept, so they are the lowest accepted values.
    point.heartrate = 20;
    point.temperature = -273.15;
    values = importedValuesOfGarminFitPoint(point);
    EXPECT_EQ(values.heartrate, 20);
    EXPECT_EQ(values.temperature, -273.15);
}
