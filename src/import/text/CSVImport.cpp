/*
 * Reads the lines of a CSV file into a TarvikDataImport. importCSVLines picks the layout, header
 * line and separator, maps each header column to its mapping, and hands every later non-blank line
 * to one of two paths. On the track path a CSVTrackRow is filled field by field and becomes a
 * track point. On the other path the fields are paired with their mappings for the MotoACTV,
 * athlete-log or summary readers. Track fields are converted by mappedValue and mappedNumber,
 * which update the running sums held in the layout's mappings, so rows must be read in file order.
 */
#include "src/import/text/TextImport.h"

#include "platform/core/FileDates.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/text/CSVRecords.h"
#include "src/import/text/TextValues.h"

#include <array>
#include <cmath>
#include <limits>

namespace TextImport {

namespace {

// The roles of the track layouts' columns, resolved once per column from the context.
enum class CSVTrackRole {
    // Columns without a mapping, or whose context has no entry in trackRoleOf, get None and are
    // never read.
    None,
    TimeStamp,
    Time,
    Distance,
    Speed,
    Latitude,
    Longitude,
    AltitudeRaw,
    Altitude,
    Calories,
    Work,
    Temperature,
    VerticalOscillation,
    StanceTime,
    LeftRightBalance,
    Heartrate,
    Cadence,
    Power,
    GearInfo,
    Split,
    Stop,
};

// Finds the role by comparing context addresses, not text, so only the inline constants themselves
// match; a QString with equal text at another address gives None.
CSVTrackRole trackRoleOf(CSVImportContext context)
{
    // Built on the first call only; the 20 must equal the number of entries below, since a surplus
    // initializer does not compile.
    static const std::array<std::pair<CSVImportContext, CSVTrackRole>, 20> roles = {{
        {&kTarvikDataImportCSVActivityTrackColumnTimeStampContext, CSVTrackRole::TimeStamp},
        {&kTarvikDataImportCSVActivityTrackColumnTimeContext, CSVTrackRole::Time},
        {&kTarvikDataImportCSVActivityTrackColumnDistanceContext, CSVTrackRole::Distance},
        {&kTarvikDataImportCSVActivityTrackColumnSpeedContext, CSVTrackRole::Speed},
        {&kTarvikDataImportCSVActivityTrackColumnLatitudeContext, CSVTrackRole::Latitude},
        {&kTarvikDataImportCSVActivityTrackColumnLongitudeContext, CSVTrackRole::Longitude},
        {&kTarvikDataImportCSVActivityTrackColumnAltitudeRawContext, CSVTrackRole::AltitudeRaw},
        {&kTarvikDataImportCSVActivityTrackColumnAltitudeContext, CSVTrackRole::Altitude},
        {&kTarvikDataImportCSVActivityTrackColumnCaloriesContext, CSVTrackRole::Calories},
        {&kTarvikDataImportCSVActivityTrackColumnWorkContext, CSVTrackRole::Work},
        {&kTarvikDataImportCSVActivityTrackColumnTemperatureContext, CSVTrackRole::Temperature},
        {&kTarvikDataImportCSVActivityTrackColumnVerticalOscillationContext, CSVTrackRole::VerticalOscillation},
        {&kTarvikDataImportCSVActivityTrackColumnStanceTimeContext, CSVTrackRole::StanceTime},
        {&kTarvikDataImportCSVActivityTrackColumnLeftRightBalanceContext, CSVTrackRole::LeftRightBalance},
        {&kTarvikDataImportCSVActivityTrackColumnHeartrateContext, CSVTrackRole::Heartrate},
        {&kTarvikDataImportCSVActivityTrackColumnCadenceContext, CSVTrackRole::Cadence},
        {&kTarvikDataImportCSVActivityTrackColumnPowerContext, CSVTrackRole::Power},
        {&kTarvikDataImportCSVActivityTrackColumnGearInfoContext, CSVTrackRole::GearInfo},
        {&kTarvikDataImportCSVActivityTrackColumnSplitContext, CSVTrackRole::Split},
        {&kTarvikDataImportCSVActivityTrackColumnStopContext, CSVTrackRole::Stop},
    }};
    for (const auto& [known, role] : roles)
        if (known == context)
            return role;
    // Energy, gear and ignored columns feed nothing.
    return CSVTrackRole::None;
}

// The values of one track row.
struct CSVTrackRow {
    // Set by a TimeStamp column (a parsed date) or a Time column (seconds after the start); when a
    // row has both, the later column wins.
    std::optional<platform::Date> time;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitudeRaw;
    std::optional<double> altitude;
    // These hold an integer or a double as csvTrackNumber chose, and are tested as conditions in
    // importCSVActivityTrackRow to decide whether the row carries data.
    TrackPointNumber distance;
    TrackPointNumber speed;
    TrackPointNumber heartrate;
    TrackPointNumber cadence;
    TrackPointNumber power;
    TrackPointNumber temperature;
    // Only marks that a calorie field was present; the value itself is not kept, it just lets the
    // row count as data.
    bool hasCalories = false;
    std::optional<double> verticalOscillation;
    std::optional<double> stanceTime;
    std::optional<qint64> leftRightBalance;
    // The four numbers of a GearInfo field, present only when the field had exactly four parts.
    std::optional<std::array<qint64, 4>> gears;
    // Each true only when its field's mapped value is exactly 1; a later column of the same role
    // overwrites it.
    bool split = false;
    bool stop = false;
};

// What one file's track rows share.
struct CSVTrackReading {
    // The base for Time columns: the file's creation date, or the current time.
    platform::Date startTime;
    // True only for the two Daum layouts, whose fields may use "," as the decimal point.
    bool commaDigitSeparator = false;
    // One role per header column, at the same index as the column pointers.
    std::vector<CSVTrackRole> roles;
};

// Rounds through toInteger for integer mappings, so a heart rate read as 142.0 is stored as the
// integer 142.
TrackPointNumber csvTrackNumber(double value, const CSVImportColumnMapping& mapping)
{
    return mapping.isInt ? TrackPointNumber(TrackPointNumber::toInteger(value)) : TrackPointNumber(value);
}

// Splits the text at "-" into exactly four numbers: "1-2-3-4" gives {1,2,3,4}, while "1-2-3" and
// "1-2-3-4-5" give nothing (the fifth part finds count already at 4).
std::optional<std::array<qint64, 4>> gearInfoFromText(QStringView text)
{
    std::array<qint64, 4> gears{};
    int count = 0;
    qsizetype start = 0;
    // The index runs one past the end so that the end of the text closes the last part like a
    // dash.
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && text[index] != u'-')
            continue;
        if (count == 4)
            return std::nullopt;
        // An empty part, as in "1--3-4", still counts as one of the four.
        gears[size_t(count++)] = qint64(wholeNumberOrZero(text.sliced(start, index - start)));
        start = index + 1;
    }
    if (count != 4)
        return std::nullopt;
    return gears;
}

// A field's number by its mapping: factor, shift, running sum, rounding.
double mappedNumber(double number, CSVImportColumnMapping& mapping)
{
    // Factor first, then shift: 12.5 in a km column with factor 1000 gives 12500; -2 in the
    // balance column with shift 50 gives 48.
    double value = number * mapping.valueFactor + double(mapping.valueShift);
    if (mapping.isCumulative) {
        // The running sum lives in the layout's mapping and carries across rows: increments 5, 5,
        // 5 yield 5, 10, 15.
        value += mapping.cumulativeValue;
        mapping.cumulativeValue = value;
    }
    // Rounding follows the sum and the stored sum stays unrounded: integer increments 0.4 and 0.4
    // give 0 and then 1 (from 0.8).
    return mapping.isInt ? std::round(value) : value;
}

double mappedValue(QStringView text, CSVImportColumnMapping& mapping, bool commaDigitSeparator)
{
    // Each comma becomes a point, so "1,5" reads as 1.5; the copy is made only when a comma is
    // present.
    if (commaDigitSeparator && text.contains(u',')) {
        QString decimal = text.toString();
        decimal.replace(u',', u'.');
        return mappedNumber(numberOrZero(decimal), mapping);
    }
    return mappedNumber(numberOrZero(text), mapping);
}

// Roles read as numbers; a TimeStamp is a date and GearInfo is text, and None feeds nothing, so
// these three never take the single-walk number path.
bool isNumberRole(CSVTrackRole role)
{
    return role != CSVTrackRole::None && role != CSVTrackRole::TimeStamp && role != CSVTrackRole::GearInfo;
}

// Declared ahead because importCSVActivityTrackField calls it before its definition.
void importCSVActivityTrackValue(double value, const CSVImportColumnMapping& mapping, CSVTrackRole role,
                                 const CSVTrackReading& reading, CSVTrackRow& row);

void importCSVActivityTrackField(QStringView field, CSVImportColumnMapping& mapping, CSVTrackRole role,
                                 const CSVTrackReading& reading, CSVTrackRow& row)
{
    // Quotes are trimmed first, so a quoted "12" reads as 12 and an empty quoted field is skipped.
    const QStringView text = trimmedOfQuotes(field);
    if (text.isEmpty() || role == CSVTrackRole::None)
        return;
    if (role == CSVTrackRole::TimeStamp) {
        // A TimeStamp column is parsed only when its mapping is marked as a date.
        if (mapping.isDate)
            row.time = dateFromGPSField(text);
        return;
    }
    if (role == CSVTrackRole::GearInfo) {
        // A malformed gear field leaves any gears already in the row as they are.
        if (const auto gears = gearInfoFromText(text))
            row.gears = gears;
        return;
    }
    importCSVActivityTrackValue(mappedValue(text, mapping, reading.commaDigitSeparator), mapping, role, reading, row);
}

void importCSVActivityTrackValue(double value, const CSVImportColumnMapping& mapping, CSVTrackRole role,
                                 const CSVTrackReading& reading, CSVTrackRow& row)
{
    switch (role) {
    case CSVTrackRole::Time:
        // Whole seconds after the start: 90.7 puts the point 90 s after startTime.
        row.time = platform::Date(reading.startTime.timeIntervalSinceReferenceDate() + std::trunc(value));
        break;
    case CSVTrackRole::Distance: row.distance = csvTrackNumber(value, mapping); break;
    case CSVTrackRole::Speed: row.speed = csvTrackNumber(value, mapping); break;
    case CSVTrackRole::Latitude: row.latitude = value; break;
    case CSVTrackRole::Longitude: row.longitude = value; break;
    case CSVTrackRole::AltitudeRaw: row.altitudeRaw = value; break;
    case CSVTrackRole::Altitude: row.altitude = value; break;
    // A Calories value only marks the row as carrying data.
    case CSVTrackRole::Calories: row.hasCalories = true; break;
    // A Work value is not kept in the row.
    case CSVTrackRole::Work: break;
    case CSVTrackRole::Temperature: row.temperature = csvTrackNumber(value, mapping); break;
    case CSVTrackRole::VerticalOscillation: row.verticalOscillation = value; break;
    case CSVTrackRole::StanceTime: row.stanceTime = value; break;
    // Taken as a whole number directly, without csvTrackNumber.
    case CSVTrackRole::LeftRightBalance: row.leftRightBalance = TrackPointNumber::toInteger(value); break;
    case CSVTrackRole::Heartrate:
        // The test uses the mapped value; readings under 20, such as a 0 written for no contact,
        // leave the heart rate unset.
        if (value >= 20)
            row.heartrate = csvTrackNumber(value, mapping);
        break;
    case CSVTrackRole::Cadence:
        // Negative cadence and power values are dropped.
        if (value >= 0)
            row.cadence = csvTrackNumber(value, mapping);
        break;
    case CSVTrackRole::Power:
        if (value >= 0)
            row.power = csvTrackNumber(value, mapping);
        break;
    case CSVTrackRole::Split: row.split = value == 1; break;
    case CSVTrackRole::Stop: row.stop = value == 1; break;
    default: break;
    }
}

// Pairs fields and columns by index up to the shorter list, so surplus fields or missing trailing
// fields are ignored; null columns and empty fields are skipped.
void readCSVActivityTrackFields(const std::vector<QStringView>& fields,
                                const std::vector<CSVImportColumnMapping*>& columns, const CSVTrackReading& reading,
                                CSVTrackRow& row)
{
    const size_t count = std::min(fields.size(), columns.size());
    for (size_t index = 0; index < count; ++index)
        if (columns[index] && !fields[index].isEmpty())
            importCSVActivityTrackField(fields[index], *columns[index], reading.roles[index], reading, row);
}

// The same for a line without double quotes, read in one walk: a field in the plain decimal form
// ends where its number does, so most fields are never searched for their end. Any other field
// goes the general way with the same view splitRecord would give it.
void readCSVActivityTrackLine(QStringView line, QChar separator, const std::vector<CSVImportColumnMapping*>& columns,
                              const CSVTrackReading& reading, CSVTrackRow& row)
{
    // Offset of the current field in the line; a trailing separator leaves it at the end, so one
    // empty last field is still visited, and then skipped.
    qsizetype start = 0;
    for (size_t index = 0; index < columns.size() && start <= line.size(); ++index) {
        const QStringView rest = line.sliced(start);
        CSVImportColumnMapping* mapping = columns[index];
        const CSVTrackRole role = reading.roles[index];
        double number = 0;
        // A length of 0 sends the field to the general path below, as for unmapped columns and the
        // three non-number roles.
        const qsizetype length = mapping && isNumberRole(role) ? readPlainDecimal(rest, number) : 0;
        // The number must end the field: in "12.5,80" the 12.5 stops at the separator and is taken
        // here, while "12.5km" or a Daum "1,5" under ";" goes the general way.
        if (length > 0 && (length == rest.size() || rest[length] == separator)) {
            importCSVActivityTrackValue(mappedNumber(number, *mapping), *mapping, role, reading, row);
            // Skips the number and its separator.
            start += length + 1;
            continue;
        }
        qsizetype fieldLength = rest.indexOf(separator);
        if (fieldLength < 0)
            fieldLength = rest.size();
        // An unmapped field still advances the offset, keeping later fields aligned with their
        // columns.
        if (mapping && fieldLength > 0)
            importCSVActivityTrackField(rest.first(fieldLength), *mapping, role, reading, row);
        start += fieldLength + 1;
    }
}

// Makes one track point from the row and returns whether it did.
bool importCSVActivityTrackRow(TarvikDataImport& data, const CSVTrackRow& row)
{
    if (!row.time)
        return false;
    const bool hasPosition = row.latitude && row.longitude;
    // Vertical oscillation, stance time, balance, gears, split and stop alone do not count as
    // data, nor does a latitude without a longitude.
    const bool hasData = hasPosition || row.altitudeRaw || row.altitude || row.distance || row.speed ||
                         row.heartrate || row.cadence || row.power || row.hasCalories || row.temperature;
    if (!hasData)
        return false;
    ++data.importCounter;
    // A missing coordinate or altitude goes in as 0, and the raw altitude is preferred when both
    // altitude columns are filled.
    data.importTrackPointWithTimestamp(row.time, 0, row.latitude.value_or(0), row.longitude.value_or(0),
                                       row.altitudeRaw ? *row.altitudeRaw : row.altitude.value_or(0), row.distance,
                                       row.speed, row.temperature, row.heartrate, row.cadence, row.power, row.split,
                                       row.stop);
    // Missing values among the three are passed as -1 or as the largest qint64.
    if (row.verticalOscillation || row.stanceTime || row.leftRightBalance)
        data.updateCurrentTrackpointWithVerticalOscillation(row.verticalOscillation.value_or(-1),
                                                            row.stanceTime.value_or(-1),
                                                            row.leftRightBalance.value_or(std::numeric_limits<qint64>::max()));
    if (row.gears) {
        // The gears reach the point through kept().pendingGears, filled here just before the
        // update call that uses them.
        std::copy(row.gears->begin(), row.gears->end(), data.kept().pendingGears);
        data.updateCurrentTrackpointWithPendingGearInfo();
    }
    return true;
}

// The four layouts whose lines are track points; the other three go through pairFields.
bool isTrackLayout(CSVLayoutKind kind)
{
    return kind == CSVLayoutKind::DaumErgo || kind == CSVLayoutKind::DaumErgo2003 || kind == CSVLayoutKind::SigmaRox ||
           kind == CSVLayoutKind::ActivityTrack;
}

} // namespace

// Gives the creation date of a local file when it can be read, otherwise the current time.
platform::Date importActivityTrackStartDateFromFileURL(const std::optional<QUrl>& fileURL)
{
    if (fileURL && fileURL->isLocalFile())
        if (const std::optional<platform::Date> created = platform::fileCreationDate(fileURL->toLocalFile()))
            return *created;
    return platform::Date::now();
}

bool importCSVLines(TarvikDataImport& data, const QStringList& lines, const std::optional<QUrl>& fileURL)
{
    data.resetTCXStoredProperties();
    // A fresh set for each call, so running sums start at 0; the column pointers below point into
    // it, so it must not change while lines are read.
    QList<CSVLayout> layouts = CSVLayouts(data.options().metricUnitsForWeight);
    QStringList headers;
    qsizetype headerLine = 0;
    QChar separator = u',';
    const int chosen = bestMatchingCSVMappingForLines(lines, layouts, headers, headerLine, separator);
    // Fails when no line matched any layout or when the header is the last line.
    if (chosen < 0 || headerLine + 1 >= lines.size())
        return false;
    // The index is cast to the kind, so the order of CSVLayouts must follow CSVLayoutKind.
    const auto kind = CSVLayoutKind(chosen);
    CSVLayout& layout = layouts[chosen];
    // One pointer per header column; null when the header is not in the layout.
    const std::vector<CSVImportColumnMapping*> columns = mappingsOfColumns(headers, layout);

    CSVTrackReading reading;
    if (isTrackLayout(kind)) {
        reading.startTime = importActivityTrackStartDateFromFileURL(fileURL);
        reading.commaDigitSeparator = kind == CSVLayoutKind::DaumErgo || kind == CSVLayoutKind::DaumErgo2003;
        for (const CSVImportColumnMapping* mapping : columns)
            reading.roles.push_back(mapping ? trackRoleOf(mapping->context) : CSVTrackRole::None);
        // An upper bound: with the header at index 2 of 100 lines it expects 97, counting blank
        // and rejected lines too.
        data.expectTrackPoints(lines.size() - headerLine - 1);
    }
    MotoACTVPrevious previous;
    std::vector<QStringView> fields;
    std::vector<CSVPairedField> paired;
    bool any = false;
    for (qsizetype index = headerLine + 1; index < lines.size(); ++index) {
        const QStringView line = trimmedLine(lines.at(index));
        if (line.isEmpty())
            continue;
        bool taken = false;
        if (isTrackLayout(kind)) {
            CSVTrackRow row;
            // Quoted lines need splitRecord's quoting rules; other lines take the single walk,
            // which gives the same fields.
            if (line.contains(u'"')) {
                splitRecord(line, separator, fields);
                readCSVActivityTrackFields(fields, columns, reading, row);
            } else {
                readCSVActivityTrackLine(line, separator, columns, reading, row);
            }
            taken = importCSVActivityTrackRow(data, row);
        } else {
            splitRecord(line, separator, fields);
            pairFields(fields, columns, paired);
            if (kind == CSVLayoutKind::MotoACTV)
                taken = importCSVMotoACTVRecord(data, paired, previous);
            else if (kind == CSVLayoutKind::Athlete)
                taken = importCSVAthleteLogRecord(data, paired);
            else
                taken = importCSVActivitySummaryRecord(data, paired);
        }
        // Becomes true once any line produced data and stays true.
        any = any || taken;
    }
    // One activity is added for all that was taken, except for athlete logs.
    if (any && kind != CSVLayoutKind::Athlete)
        data.addImportedActivityWithSplits({}, {}, {});
    // False when no line was taken, even if a layout matched.
    return any;
}

} // namespace TextImport
