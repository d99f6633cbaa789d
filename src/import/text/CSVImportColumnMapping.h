#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TarvikDataImport;

// The role of a CSV column. Roles are compared by identity (the address of their constant), never
// by text.
using CSVImportContext = const QString*;

#define TARVIK_CSV_SUMMARY_ROLES(X)                                                                            \
    X(Date) X(TimeZoneName) X(RegionInfoCountryCode) X(RegionInfoDivision) X(RegionInfoCity) X(Location)       \
    X(Route) X(ActivityType) X(Mood) X(Constitution) X(Intensity) X(EquipmentIds) X(Notes) X(Tags)             \
    X(WeatherTemperature) X(WeatherCondition) X(RawDuration) X(Duration) X(RawDistance) X(Distance)            \
    X(AverageSpeed) X(MinSpeed) X(MaxSpeed) X(Ascent) X(Descent) X(AverageHeartrate) X(MinHeartrate)           \
    X(MaxHeartrate) X(Calories) X(AverageCadence) X(MinCadence) X(MaxCadence) X(AveragePower) X(MinPower)      \
    X(MaxPower) X(TotalEnergy) X(TrainingIntensity) X(TrainingStressLevel) X(Trimp) X(Rating)

#define TARVIK_CSV_TRACK_ROLES(X)                                                                              \
    X(TimeStamp) X(Time) X(Distance) X(Energy) X(Cadence) X(Speed) X(Power) X(Gear) X(Heartrate) X(Ignored)    \
    X(Latitude) X(Longitude) X(Altitude) X(AltitudeRaw) X(Calories) X(Work) X(Temperature)                     \
    X(VerticalOscillation) X(StanceTime) X(LeftRightBalance) X(GearInfo) X(Split) X(Stop)

#define TARVIK_CSV_SUMMARY_CONTEXT(Role)                                                                       \
    inline const QString kTarvikDataImportCSVActivitySummary##Role##Context =                                  \
        QStringLiteral("kTarvikDataImportCSVActivitySummary" #Role "Context");
#define TARVIK_CSV_TRACK_CONTEXT(Role)                                                                         \
    inline const QString kTarvikDataImportCSVActivityTrackColumn##Role##Context =                              \
        QStringLiteral("kTarvikDataImportCSVActivityTrackColumn" #Role "Context");
TARVIK_CSV_SUMMARY_ROLES(TARVIK_CSV_SUMMARY_CONTEXT)
TARVIK_CSV_TRACK_ROLES(TARVIK_CSV_TRACK_CONTEXT)
#undef TARVIK_CSV_SUMMARY_CONTEXT
#undef TARVIK_CSV_TRACK_CONTEXT

// What one column of a known CSV layout feeds and how its text is converted.
struct CSVImportColumnMapping {
    QString key;
    bool isInt = false;
    bool isDouble = false;
    bool isDate = false;
    // Milliseconds since 1970.
    bool isEpochDate = false;
    // A duration in display form.
    bool isTimeInterval = false;
    // A list separated by ",".
    bool isArray = false;
    // Each row holds an increment; the running sum is the value.
    bool isCumulative = false;
    double valueFactor = 0;
    qint64 valueShift = 0;
    CSVImportContext context = nullptr;
    double cumulativeValue = 0;

    static CSVImportColumnMapping columnMappingWithKeyIsDate(const QString& key, bool isInt, bool isDouble,
                                                             bool isDate, double valueFactor);
    static CSVImportColumnMapping columnMappingWithKeyIsEpochDate(const QString& key, bool isInt, bool isDouble,
                                                                  bool isEpochDate, double valueFactor);
    static CSVImportColumnMapping columnMappingWithKeyIsCumulative(const QString& key, bool isInt, bool isDouble,
                                                                   bool isCumulative, double valueFactor,
                                                                   CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyIsInt(const QString& key, bool isInt, CSVImportContext context);
    // Factor 1.0 and the shift added after it.
    static CSVImportColumnMapping columnMappingWithKeyValueShift(const QString& key, bool isInt, qint64 valueShift,
                                                                 CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyIsDouble(const QString& key, bool isDouble,
                                                               CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyIsDateContext(const QString& key, bool isDate,
                                                                    CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyIsTimeInterval(const QString& key, bool isTimeInterval,
                                                                     CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyIsArray(const QString& key, bool isArray,
                                                              CSVImportContext context);
    static CSVImportColumnMapping columnMappingWithKeyContext(const QString& key, CSVImportContext context);
};

// A layout: lower-case column header to the mapping of that column. Made afresh for every file,
// so that the running sums of cumulative columns start at 0.
using CSVLayout = QHash<QString, CSVImportColumnMapping>;

// The known layouts, in the order in which they are tried.
enum class CSVLayoutKind {
    DaumErgo,
    DaumErgo2003,
    SigmaRox,
    MotoACTV,
    Athlete,
    ActivitySummary,
    ActivityTrack,
};
inline constexpr int kCSVLayoutCount = int(CSVLayoutKind::ActivityTrack) + 1;

namespace TextImport {

CSVLayout CSVDaumErgoColumnMapping();
CSVLayout CSVDaumErgo2003ColumnMapping();
CSVLayout CSVSigmaRoxColumnMapping();
CSVLayout CSVMotoACTVColumnMapping();
// Weights, fat, bone, muscle and visceral-fat masses without a unit in their header are read
// in kilograms or pounds by the data set's weight unit.
CSVLayout CSVAthleteColumnMapping(bool metricUnitsForWeight);
CSVLayout CSVActivitySummaryColumnMapping();
CSVLayout CSVActivityTrackColumnMapping();
// All seven, in trial order (indexed by CSVLayoutKind).
QList<CSVLayout> CSVLayouts(bool metricUnitsForWeight);

// ---- choice of layout, header line and separator ----
// The line split at `trySeparator` when that gives more columns than `current`; then
// `separator` becomes it. Otherwise `current`.
QStringList columnsForCSVHeader(const QString& line, const QStringList& current, QChar trySeparator,
                                QChar& separator);
// The header columns: split at ",", ";" or tab (whichever gives most, in that order on ties),
// lower-cased and trimmed of quotes at both ends; white space stays.
QStringList importCSVHeader(const QString& line, QChar& separator);
// The number of header columns the layout knows (a repeated header counts each time).
int numberOfMatchingFieldsForColumns(const QStringList& columns, const CSVLayout& layout);
// The layout that scores strictly above `matchingFields` on this line, the first of a tie; -1
// when none. Hands out the line's headers, the score and the separator for a winner.
int bestMatchingCSVMappingForHeaderline(const QString& line, const QList<CSVLayout>& layouts,
                                        QStringList& columnHeaders, int& matchingFields, QChar& separator);
// The best layout over the first 20 lines (blank ones skipped, an earlier line keeps a tie):
// its index in `layouts`, or -1 when no line scored.
int bestMatchingCSVMappingForLines(const QStringList& lines, const QList<CSVLayout>& layouts,
                                   QStringList& columnHeaders, qsizetype& headerLineIndex, QChar& separator);

} // namespace TextImport
