/*
 * Maps chart type numbers to the colours of their series, and gives each curve of a chart shared
 * by several activities or equipment items its own colour. kSeriesColors holds one row of QZColors
 * functions per chart type, and colorsForChartType calls that row's functions on each request, so
 * the colours come out in the row's order. The chart type number indexes the table directly, so a
 * row added or removed out of place shifts the colours of every later type. The multi-series
 * palette is built once and then cycled, with every later cycle blended further towards dark
 * purple.
 */
#include "framework/drawing/ChartColors.h"

#include "framework/common/ChartTypes.h"
#include "framework/drawing/QZColors.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

using ColorFunction = platform::Color (*)();
using Q = QZColors;

// One row per chart type, in type order.
const std::array<std::initializer_list<ColorFunction>, kPVChartTypeCount> kSeriesColors{{
    {Q::greenColor},                     // 0 speed
    {Q::greenColor},                     // 1 pace
    {Q::darkGreenColor},                 // 2 duration
    {Q::blueColor},                      // 3 distance
    {Q::purpleColor},                    // 4 elevation
    {Q::purpleGrayColor},                // 5 raw elevation
    {Q::redColor},                       // 6 heart rate
    {Q::lightOrangeColor},               // 7 cadence
    {Q::lightBlueColor},                 // 8 power
    {Q::darkRedColor},                   // 9 calories
    {Q::darkPurpleColor},                // 10 gradient
    {Q::darkYellowColor},                // 11 ascent
    {Q::aquaColor},                      // 12 climb
    {Q::darkAquaColor},                  // 13 rate of climb
    {Q::gray40},                         // 14 samples
    {Q::lightBlueGrayColor},             // 15 energy
    {Q::lightPurpleColor},               // 16 temperature
    {Q::lightRedColor},                  // 17 TRIMP
    {Q::lightBlueGrayColor},             // 18 TSL
    {Q::greenColor},                     // 19 best speed
    {Q::greenColor},                     // 20 best pace
    {Q::lightBlueColor},                 // 21 best power
    {Q::orangeColor},                    // 22 LTS
    {Q::lightOrangeColor},               // 23 STS
    {Q::brownColor},                     // 24 SB
    {Q::greenColor},                     // 25 swim pace
    {Q::blueColor},                      // 26 swim strokes
    {Q::darkAquaColor},                  // 27 SWOLF
    {Q::darkBlueColor},                  // 28 normalized SWOLF
    {Q::pinkColor},                      // 29 normalized speed
    {Q::darkPinkColor},                  // 30 EXP2
    {Q::darkGreenColor},                 // 31 best duration
    {Q::darkGreenColor},                 // 32 swim duration
    {Q::darkOrangeColor},                // 33 vertical oscillation
    {Q::darkGreenColor2},                // 34 stance time
    {Q::darkBlueColor},                  // 35 left-right balance
    {Q::orangeColor, Q::lightOrangeColor, Q::brownColor}, // 36 combined stress
    {Q::athleteWeight},                  // 37
    {Q::athleteBMI},                     // 38
    {Q::athleteRestingHeartrate, Q::athleteMaximumHeartrate, Q::athleteRecoveryHeartrate}, // 39
    {Q::athleteVO2max},                  // 40
    {Q::athleteCalorieIntake},           // 41
    {Q::athleteBodyFatMass},             // 42
    {Q::athleteBodyFatPercent},          // 43
    {Q::athleteTotalBodyWater},          // 44
    {Q::athleteBasalMetabolicRate, Q::athleteActiveMetabolicRate, Q::athleteCalorieIntake}, // 45
    {Q::athleteMetabolicAge},            // 46
    {Q::athleteBoneMass},                // 47
    {Q::athleteMuscleMass},              // 48
    {Q::athleteVisceralFatMass},         // 49
    {Q::athleteVisceralFatRating},       // 50
    {Q::athleteSkinfold},                // 51
    {Q::athleteBloodPressureSystolic, Q::athleteBloodPressureDiastolic}, // 52
    {Q::athleteSleepHours},              // 53
    {Q::athleteLactateThresholdPace},    // 54
    {Q::athleteLactateThresholdPower},   // 55
    {Q::athleteLactateThresholdTrimp},   // 56
    {Q::lightBlueColor},                 // 57 humidity
    {Q::purpleColor},                    // 58 apparent temperature
    {Q::athleteCholesterolLowDensity, Q::athleteCholesterolHighDensity, Q::athleteCholesterolTriglyceride}, // 59
    {Q::athleteBloodSugarFastening, Q::athleteBloodSugarTolerance}, // 60
    {Q::athleteBoneDensity},             // 61
    {Q::darkBlueColor},                  // 62 wind speed
    {Q::darkRedColor},                   // 63 heart rate % HRmax
    {Q::athleteLactateThresholdSwimPace}, // 64
    {Q::darkPurpleColor},                // 65 heart rate variability
    {Q::darkBlueColor},                  // 66 effective power
    {Q::gray30},                         // 67 gears
    {Q::redColor},                       // 68 descent
    {Q::lightRedColor},                  // 69 rate of descent
    {Q::athleteHemoglobinA1c},           // 70
}};

} // namespace

// Rows with several functions give several colours; for example type 39 gives the resting, maximum
// and recovery heart-rate colours, in that order.
QList<platform::Color> colorsForChartType(int type)
{
    QList<platform::Color> colors;
    // The table is indexed without a bounds check, so a negative number or one at or past
    // kPVChartTypeCount must return the empty list here.
    if (type < 0 || type >= kPVChartTypeCount)
        return colors;
    // The functions run at this point, so each call builds new Color values from the current
    // QZColors definitions.
    for (ColorFunction color : kSeriesColors[static_cast<size_t>(type)])
        colors.append(color());
    return colors;
}

platform::Color colorForMultiSeriesChartSeriesWithIndex(qint64 index)
{
    // This is a function-local static, so the eight colours are built on the first call only; the
    // modulus and divisor 8 below must match the array's size.
    static const std::array<platform::Color, 8> palette{Q::redColor(),      Q::greenColor(),      Q::blueColor(),
                                                        Q::orangeColor(),   Q::lightAquaColor(),  Q::darkYellowColor(),
                                                        Q::lightBlueColor(), Q::darkGreenColor()};
    // Negative indexes are clamped to 0, so they all get the first colour, red.
    const qint64 i = std::max<qint64>(index, 0);
    // Example: index 19 gives 19 % 8 = 3, so orange is the base colour.
    const platform::Color base = palette[static_cast<size_t>(i % 8)];
    // The round counts completed cycles of eight; index 19 is in round 2.
    const qint64 round = i / 8;
    // The first eight indexes use the base colours unchanged.
    if (round == 0)
        return base;
    // The blend fraction is 1 − 0.5^round: 0.5 for round 1, 0.75 for round 2 and 0.875 for round
    // 3. It comes closer to dark purple each round without reaching it, so later rounds differ
    // less and less from one another.
    return base.blended(1.0 - std::pow(0.5, static_cast<double>(round)), Q::darkPurpleColor());
}
