/*
 * Builds the seven known layouts as hashes from lower-case header text to the mapping of that
 * column. The keys must match the headers exactly as importCSVHeader produces them: lower case,
 * without surrounding quotes, blanks kept. Track layouts store each column's context as the
 * address of an inline constant, which trackRoleOf later compares by identity. The athlete and
 * MotoACTV columns get no context, and the summary columns get a summary context each. CSVLayouts
 * returns them in CSVLayoutKind order, and the index of the winning layout is read back as its
 * kind.
 */
#include "src/import/text/CSVImportColumnMapping.h"

namespace TextImport {

namespace {

using Mapping = CSVImportColumnMapping;

// Chooses which of isInt or isDouble a column sets; exactly one of the two ends up true.
enum class CSVNumberKind { Double, Integer };
constexpr CSVNumberKind kCSVDouble = CSVNumberKind::Double;
constexpr CSVNumberKind kCSVInteger = CSVNumberKind::Integer;

// 1000 m over 3600 s: 36 km/h times this factor gives 10 m/s.
constexpr double kKilometresPerHourInMetresPerSecond = 0.2777777777777778;
// One pound in kilograms: 150 lbs gives about 68.04 kg.
constexpr double kPoundsInKilograms = 0.4535923703803783;

// A column of the track layouts: a number with its factor and role, summed over the rows when
// cumulative.
void addTrackColumn(CSVLayout& layout, const char* header, const char* key, CSVNumberKind kind, double factor,
                    const QString& context, bool cumulative = false)
{
    // The context's address is stored, so it must be one of the long-lived inline constants; a
    // temporary QString here would leave the pointer dangling.
    layout.insert(QString::fromUtf8(header),
                  Mapping::columnMappingWithKeyIsCumulative(QString::fromUtf8(key), kind == kCSVInteger,
                                                            kind == kCSVDouble, cumulative, factor, &context));
}

// A column of the athlete log or the MotoACTV export: a number with its factor.
void addValueColumn(CSVLayout& layout, const char* header, const char* key, CSVNumberKind kind, double factor)
{
    // No context and no date flag; these columns are read by the MotoACTV and athlete readers, not
    // by the track path.
    layout.insert(QString::fromUtf8(header), Mapping::columnMappingWithKeyIsDate(QString::fromUtf8(key),
                                                                                 kind == kCSVInteger,
                                                                                 kind == kCSVDouble, false, factor));
}

} // namespace

// Daum files are read as track rows with "," as the decimal point; an element read as 1,25 km
// becomes 1.25 and then 1250 m.
CSVLayout CSVDaumErgoColumnMapping()
{
    CSVLayout layout;
    // Elapsed seconds, added as whole seconds to the file's start date.
    addTrackColumn(layout, "elapsed time (s)", "Elapsed Time (s)", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnTimeContext);
    addTrackColumn(layout, "distance (km)", "Distance (km)", kCSVDouble, 1000, kTarvikDataImportCSVActivityTrackColumnDistanceContext);
    // Energy, Gear and Ignored columns have no track role, so they only raise the layout's score
    // when the header line is matched.
    addTrackColumn(layout, "phys. kjoule", "Phys. kJoule", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnEnergyContext);
    // The factor of an ignored column is never applied, since its field is skipped before
    // conversion.
    addTrackColumn(layout, "slope (%)", "Slope (%)", kCSVDouble, 0.01, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "nm", "NM", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "rpm", "RPM", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnCadenceContext);
    // Read in km/h and stored in m/s: 18 gives 5.
    addTrackColumn(layout, "speed (km/h)", "Speed (km/h)", kCSVDouble, kKilometresPerHourInMetresPerSecond,
                   kTarvikDataImportCSVActivityTrackColumnSpeedContext);
    addTrackColumn(layout, "watt", "Watt", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnPowerContext);
    addTrackColumn(layout, "gear", "Gear", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnGearContext);
    addTrackColumn(layout, "device active", "Device Active", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "pulse", "Pulse", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnHeartrateContext);
    addTrackColumn(layout, "pulse type", "Pulse Type", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "training type", "Training Type", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "training value", "Training Value", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    addTrackColumn(layout, "pulse time 1", "Pulse Time 1", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    // Bare digit headers 2 to 6 count as known columns too, so each raises the score, and each is
    // ignored.
    for (const char* digit : {"2", "3", "4", "5", "6"})
        addTrackColumn(layout, digit, digit, kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnIgnoredContext);
    return layout;
}

// Shares "watt" and "rpm" with the layout above; a header with only those two scores 2 in both,
// and the tie keeps DaumErgo, which comes first.
CSVLayout CSVDaumErgo2003ColumnMapping()
{
    CSVLayout layout;
    addTrackColumn(layout, "watt", "Watt", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnPowerContext);
    addTrackColumn(layout, "puls", "Puls", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnHeartrateContext);
    addTrackColumn(layout, "rpm", "RPM", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnCadenceContext);
    addTrackColumn(layout, "speed", "Speed", kCSVDouble, kKilometresPerHourInMetresPerSecond,
                   kTarvikDataImportCSVActivityTrackColumnSpeedContext);
    // Kilometres to metres, as in the layout above.
    addTrackColumn(layout, "distance", "Distance", kCSVDouble, 1000, kTarvikDataImportCSVActivityTrackColumnDistanceContext);
    addTrackColumn(layout, "kjoule", "KJoule", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnEnergyContext);
    addTrackColumn(layout, "gang", "Gang", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnGearContext);
    addTrackColumn(layout, "time", "Time", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnTimeContext);
    return layout;
}

// SigmaRox time and distance columns are cumulative, so each row holds an increment added to the
// running sum.
CSVLayout CSVSigmaRoxColumnMapping()
{
    CSVLayout layout;
    // A reference to the inline constant, so addTrackColumn still stores the constant's address
    // and trackRoleOf maps it to None.
    const QString& ignored = kTarvikDataImportCSVActivityTrackColumnIgnoredContext;
    addTrackColumn(layout, "number", "number", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "speed [m/s]", "speed", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnSpeedContext);
    addTrackColumn(layout, "speedreference", "speedreference", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "heartrate [bpm]", "heartrate", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnHeartrateContext);
    addTrackColumn(layout, "% of hrmax", "phrmax", kCSVDouble, 1, ignored);
    // The export writes this header with a trailing blank.
    addTrackColumn(layout, "altitude [m] ", "altitude", kCSVInteger, 0.001, kTarvikDataImportCSVActivityTrackColumnAltitudeContext);
    // The header is matched in lower case, so a file's "°C" has to arrive here as "°c".
    addTrackColumn(layout, "temperature [\u00b0c]", "temperature", kCSVDouble, 1,
                   kTarvikDataImportCSVActivityTrackColumnTemperatureContext);
    // Increments 5, 5, 5 put the points at 5, 10 and 15 seconds after the start date.
    addTrackColumn(layout, "trainingtime [s]", "trainingtime", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnTimeContext, true);
    addTrackColumn(layout, "distance [m]", "distance", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnDistanceContext, true);
    addTrackColumn(layout, "incline [%]", "Incline", kCSVDouble, 1, ignored);
    addTrackColumn(layout, "riserate [m/min]", "RiseRate", kCSVDouble, 1, ignored);
    addTrackColumn(layout, "distancedownhill [m]", "DistanceDownhill", kCSVDouble, 1, ignored);
    addTrackColumn(layout, "distanceuphill [m]", "DistanceUphill", kCSVDouble, 1, ignored);
    addTrackColumn(layout, "altitudedifferencedownhill [m]", "AltitudeDifferenceDownhill", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "altitudedifferenceuphill [m]", "AltitudeDifferenceUphill", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "ridetimeuphill [s]", "RideTimeUphill", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "ridetimedownhill [s]", "RideTimeDownhill", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "cadence [rpm]", "Cadence", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnCadenceContext);
    addTrackColumn(layout, "power [watt]", "Power", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnPowerContext);
    addTrackColumn(layout, "intensityzone", "IntensityZone", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "targetzone", "TargetZone", kCSVInteger, 1, ignored);
    addTrackColumn(layout, "latitude", "Latitude", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnLatitudeContext);
    addTrackColumn(layout, "longitude", "Longitude", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnLongitudeContext);
    // Calories mark a row as carrying data; Work values are not kept.
    addTrackColumn(layout, "calories [kcal]", "Calories", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnCaloriesContext);
    addTrackColumn(layout, "work [kj]", "Work", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnWorkContext);
    addTrackColumn(layout, "power to weight ratio [watt/kg]", "PowerWeightRatio", kCSVDouble, 1, ignored);
    return layout;
}

// MotoACTV columns carry no context and factor 1; their rows go through pairFields to
// importCSVMotoACTVRecord.
CSVLayout CSVMotoACTVColumnMapping()
{
    CSVLayout layout;
    for (const char* header : {"distance", "speed", "latitude", "temperature", "elevation", "calorieburn",
                               "longitude", "heading"})
        addValueColumn(layout, header, header, kCSVDouble, 1);
    for (const char* header : {"activity_id", "heartrate", "steps_per_minute", "repetitions", "instant_torque_crank",
                               "power", "strides", "wheel_torque", "rpm", "cadence"})
        addValueColumn(layout, header, header, kCSVInteger, 1);
    // Only the epoch-date flag is set; isInt and isDouble are both false.
    layout.insert(QStringLiteral("timestamp_epoch"),
                  Mapping::columnMappingWithKeyIsEpochDate(QStringLiteral("timestamp_epoch"), false, false, true, 1));
    return layout;
}

CSVLayout CSVAthleteColumnMapping(bool metricUnitsForWeight)
{
    // With metric units plain mass headers are taken as kilograms; otherwise as pounds converted
    // to kilograms.
    const double weightFactor = metricUnitsForWeight ? 1.0 : kPoundsInKilograms;
    CSVLayout layout;
    layout.insert(QStringLiteral("date"), Mapping::columnMappingWithKeyIsDate(QStringLiteral("date"), false, false, true, 1));
    // Masses: without a unit in the user's weight unit, else in the named one.
    for (const auto& [header, key] : {std::pair{"weight", "weight"}, {"fatmass", "bodyFatMass"}, {"bonemass", "boneMass"},
                                      {"musclemass", "muscleMass"}, {"visceralfatmass", "visceralFatMass"}}) {
        // The plain header follows the user's unit, while the _kg and _lbs forms fix the unit:
        // "weight_lbs" of 150 gives about 68.04 whatever the setting; all three share one key.
        addValueColumn(layout, header, key, kCSVDouble, weightFactor);
        // The temporary QByteArray lives until the end of the statement, and addValueColumn
        // converts it with fromUtf8 before then.
        addValueColumn(layout, (QByteArray(header) + "_kg").constData(), key, kCSVDouble, 1);
        addValueColumn(layout, (QByteArray(header) + "_lbs").constData(), key, kCSVDouble, kPoundsInKilograms);
    }
    addValueColumn(layout, "fatmass_percent", "bodyFatPercent", kCSVDouble, 1);
    addValueColumn(layout, "hr_min", "restingHeartrate", kCSVInteger, 1);
    addValueColumn(layout, "hr_max", "maximumHeartrate", kCSVInteger, 1);
    addValueColumn(layout, "hr_rec", "recoveryHeartrate", kCSVInteger, 1);
    addValueColumn(layout, "vo2max", "VO2max", kCSVInteger, 1);
    addValueColumn(layout, "bodywater", "totalBodyWater", kCSVDouble, 1);
    addValueColumn(layout, "bmr", "basalMetabolicRate", kCSVInteger, 1);
    addValueColumn(layout, "amr", "activeMetabolicRate", kCSVInteger, 1);
    // "calories" is also known to the summary layout, so in both it counts toward the score and
    // the higher total decides.
    addValueColumn(layout, "calories", "calorieIntake", kCSVInteger, 1);
    addValueColumn(layout, "metabolic_age", "metabolicAge", kCSVInteger, 1);
    addValueColumn(layout, "visceralfat_percent", "visceralFatRating", kCSVDouble, 1);
    addValueColumn(layout, "skinfold", "skinfold", kCSVDouble, 1);
    addValueColumn(layout, "bpsys", "bloodPressureSystolic", kCSVInteger, 1);
    addValueColumn(layout, "bpdia", "bloodPressureDiastolic", kCSVInteger, 1);
    addValueColumn(layout, "sleep", "sleepHours", kCSVDouble, 1);
    addValueColumn(layout, "cholesterolldl", "cholesterolLowDensity", kCSVDouble, 1);
    addValueColumn(layout, "cholesterolhdl", "cholesterolHighDensity", kCSVDouble, 1);
    addValueColumn(layout, "cholesteroltriglyceride", "cholesterolTriglyceride", kCSVDouble, 1);
    addValueColumn(layout, "bloodsugarfasting", "bloodSugarFastening", kCSVDouble, 1);
    addValueColumn(layout, "bloodsugartolerance", "bloodSugarTolerance", kCSVDouble, 1);
    addValueColumn(layout, "hemoglobina1c", "hemoglobinA1c", kCSVDouble, 1);
    addValueColumn(layout, "bonedensity", "boneDensity", kCSVDouble, 1);
    return layout;
}

// Each helper lambda stores its context's address and sets one kind: text with no flag, integer,
// real or duration.
CSVLayout CSVActivitySummaryColumnMapping()
{
    CSVLayout layout;
    const auto text = [&](const char* header, const char* key, const QString& context) {
        layout.insert(QString::fromUtf8(header), Mapping::columnMappingWithKeyContext(QString::fromUtf8(key), &context));
    };
    const auto integer = [&](const char* header, const char* key, const QString& context) {
        layout.insert(QString::fromUtf8(header), Mapping::columnMappingWithKeyIsInt(QString::fromUtf8(key), true, &context));
    };
    const auto real = [&](const char* header, const char* key, const QString& context) {
        layout.insert(QString::fromUtf8(header), Mapping::columnMappingWithKeyIsDouble(QString::fromUtf8(key), true, &context));
    };
    const auto duration = [&](const char* header, const char* key, const QString& context) {
        layout.insert(QString::fromUtf8(header),
                      Mapping::columnMappingWithKeyIsTimeInterval(QString::fromUtf8(key), true, &context));
    };
    // The date column is the one summary column marked as a date.
    layout.insert(QStringLiteral("date"), Mapping::columnMappingWithKeyIsDateContext(
                                              QStringLiteral("date"), true, &kTarvikDataImportCSVActivitySummaryDateContext));
    text("timezonename", "timeZoneName", kTarvikDataImportCSVActivitySummaryTimeZoneNameContext);
    text("countrycode", "regionInfoCountryCode", kTarvikDataImportCSVActivitySummaryRegionInfoCountryCodeContext);
    text("division", "regionInfoDivision", kTarvikDataImportCSVActivitySummaryRegionInfoDivisionContext);
    text("city", "regionInfoCity", kTarvikDataImportCSVActivitySummaryRegionInfoCityContext);
    text("location", "location", kTarvikDataImportCSVActivitySummaryLocationContext);
    text("route", "route", kTarvikDataImportCSVActivitySummaryRouteContext);
    text("activitytype", "activityTypeId", kTarvikDataImportCSVActivitySummaryActivityTypeContext);
    text("mood", "mood", kTarvikDataImportCSVActivitySummaryMoodContext);
    text("constitution", "constitution", kTarvikDataImportCSVActivitySummaryConstitutionContext);
    text("intensity", "intensity", kTarvikDataImportCSVActivitySummaryIntensityContext);
    // An array column: a list separated by "," under the key importEquipmentIds.
    layout.insert(QStringLiteral("equipment"),
                  Mapping::columnMappingWithKeyIsArray(QStringLiteral("importEquipmentIds"), true,
                                                       &kTarvikDataImportCSVActivitySummaryEquipmentIdsContext));
    text("notes", "notes", kTarvikDataImportCSVActivitySummaryNotesContext);
    text("tags", "tagList", kTarvikDataImportCSVActivitySummaryTagsContext);
    real("temperature", "weatherData.temperature", kTarvikDataImportCSVActivitySummaryWeatherTemperatureContext);
    text("weather", "weatherData.condition", kTarvikDataImportCSVActivitySummaryWeatherConditionContext);
    // "totalduration" and "duration" are separate columns with their own keys and contexts, and
    // both are read as durations.
    duration("totalduration", "rawDuration", kTarvikDataImportCSVActivitySummaryRawDurationContext);
    duration("duration", "duration", kTarvikDataImportCSVActivitySummaryDurationContext);
    real("totaldistance", "rawDistance", kTarvikDataImportCSVActivitySummaryRawDistanceContext);
    real("distance", "distance", kTarvikDataImportCSVActivitySummaryDistanceContext);
    real("avgspeed", "averageSpeed", kTarvikDataImportCSVActivitySummaryAverageSpeedContext);
    real("minspeed", "minSpeed", kTarvikDataImportCSVActivitySummaryMinSpeedContext);
    real("maxspeed", "maxSpeed", kTarvikDataImportCSVActivitySummaryMaxSpeedContext);
    real("ascent", "ascent", kTarvikDataImportCSVActivitySummaryAscentContext);
    real("descent", "descent", kTarvikDataImportCSVActivitySummaryDescentContext);
    integer("avgheartrate", "averageHeartrate", kTarvikDataImportCSVActivitySummaryAverageHeartrateContext);
    integer("minheartrate", "minHeartrate", kTarvikDataImportCSVActivitySummaryMinHeartrateContext);
    integer("maxheartrate", "maxHeartrate", kTarvikDataImportCSVActivitySummaryMaxHeartrateContext);
    integer("calories", "calories", kTarvikDataImportCSVActivitySummaryCaloriesContext);
    integer("avgcadence", "averageCadence", kTarvikDataImportCSVActivitySummaryAverageCadenceContext);
    integer("mincadence", "minCadence", kTarvikDataImportCSVActivitySummaryMinCadenceContext);
    integer("maxcadence", "maxCadence", kTarvikDataImportCSVActivitySummaryMaxCadenceContext);
    integer("avgpower", "averagePower", kTarvikDataImportCSVActivitySummaryAveragePowerContext);
    integer("minpower", "minPower", kTarvikDataImportCSVActivitySummaryMinPowerContext);
    integer("maxpower", "maxPower", kTarvikDataImportCSVActivitySummaryMaxPowerContext);
    integer("totalenergy", "totalEnergy", kTarvikDataImportCSVActivitySummaryTotalEnergyContext);
    real("trainingintensity", "trainingIntensity", kTarvikDataImportCSVActivitySummaryTrainingIntensityContext);
    integer("trainingstresslevel", "trainingStressLevel", kTarvikDataImportCSVActivitySummaryTrainingStressLevelContext);
    integer("trimp", "trimp", kTarvikDataImportCSVActivitySummaryTrimpContext);
    integer("rating", "rating", kTarvikDataImportCSVActivitySummaryRatingContext);
    return layout;
}

// The short track headers of the activity track layout; the timestamp is parsed as a date and
// never converted as a number.
CSVLayout CSVActivityTrackColumnMapping()
{
    CSVLayout layout;
    layout.insert(QStringLiteral("timestamp"),
                  Mapping::columnMappingWithKeyIsDateContext(QStringLiteral("timeStamp"), true,
                                                             &kTarvikDataImportCSVActivityTrackColumnTimeStampContext));
    addTrackColumn(layout, "lat", "latitude", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnLatitudeContext);
    addTrackColumn(layout, "lon", "longitude", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnLongitudeContext);
    // When both "alt" and "alt_c" are filled, importCSVActivityTrackRow uses the value from "alt".
    addTrackColumn(layout, "alt", "altitudeRaw", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnAltitudeRawContext);
    addTrackColumn(layout, "alt_c", "altitude", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnAltitudeContext);
    addTrackColumn(layout, "dist", "distance", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnDistanceContext);
    addTrackColumn(layout, "speed", "speed", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnSpeedContext);
    // Integer columns are rounded in mappedNumber: a heart rate of 141.6 becomes 142.
    addTrackColumn(layout, "heartrate", "heartrate", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnHeartrateContext);
    addTrackColumn(layout, "cadence", "cadence", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnCadenceContext);
    addTrackColumn(layout, "power", "power", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnPowerContext);
    addTrackColumn(layout, "temperature", "temperature", kCSVDouble, 1, kTarvikDataImportCSVActivityTrackColumnTemperatureContext);
    // Millimetres and milliseconds in the file.
    addTrackColumn(layout, "vertosci", "verticalOscillation", kCSVDouble, 0.001,
                   kTarvikDataImportCSVActivityTrackColumnVerticalOscillationContext);
    addTrackColumn(layout, "stancetime", "stanceTime", kCSVDouble, 0.001, kTarvikDataImportCSVActivityTrackColumnStanceTimeContext);
    // The export writes the balance less 50.
    layout.insert(QStringLiteral("lrbalance"),
                  Mapping::columnMappingWithKeyValueShift(QStringLiteral("leftRightBalance"), true, 50,
                                                          &kTarvikDataImportCSVActivityTrackColumnLeftRightBalanceContext));
    // Read as "a-b-c-d" text by gearInfoFromText, never through mappedNumber, so the factor of 0
    // plays no part.
    layout.insert(QStringLiteral("gearinfo"),
                  Mapping::columnMappingWithKeyContext(QStringLiteral("gearInfo"),
                                                       &kTarvikDataImportCSVActivityTrackColumnGearInfoContext));
    // Split and stop turn on only when the field's value is exactly 1.
    addTrackColumn(layout, "split", "split", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnSplitContext);
    addTrackColumn(layout, "stop", "stop", kCSVInteger, 1, kTarvikDataImportCSVActivityTrackColumnStopContext);
    return layout;
}

// The order must follow CSVLayoutKind, since importCSVLines casts the chosen index to a kind, and
// a score tie between layouts keeps the earlier one.
QList<CSVLayout> CSVLayouts(bool metricUnitsForWeight)
{
    return {CSVDaumErgoColumnMapping(),       CSVDaumErgo2003ColumnMapping(),       CSVSigmaRoxColumnMapping(),
            CSVMotoACTVColumnMapping(),       CSVAthleteColumnMapping(metricUnitsForWeight),
            CSVActivitySummaryColumnMapping(), CSVActivityTrackColumnMapping()};
}

} // namespace TextImport
