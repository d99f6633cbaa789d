/*
 * Reads Polar HRM text, whose bracketed lines switch between sections tracked in PolarHRMReading.
 * [Params] supplies the row interval, the date, the start time and the SMode column flags. [Note]
 * collects the notes, and [IntTimes] collects the lap offsets. [HRData] rows become track points
 * timed by an offset accumulated from the start. Rows are read only once the start and the
 * interval are known, so [Params] must come before [HRData]. Distance builds up in the stored
 * TCXDistanceMeters, which is reset first. One activity, carrying any notes, is added when at
 * least one row held a value.
 */
#include "src/import/text/TextImport.h"

#include "framework/common/DateParsing.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/text/TextValues.h"

#include <cmath>
#include <vector>

namespace TextImport {

namespace {

// "Interval=" of R-R recordings: each row is one heartbeat interval in milliseconds.
constexpr qint64 kPolarRRInterval = 238;
// "Interval=" of a recording kind this reader does not read.
constexpr qint64 kPolarUnreadInterval = 204;
// Points closer than this to the previous one are left out.
constexpr qint64 kPolarMinimumPointSpacing = 2;
constexpr double kMilesInKilometres = 1.609344;

enum class HRMSection { None, Params, HRData, Note, IntTimes };

// The state of one file as its lines are read.
struct PolarHRMReading {
    // The section whose lines are being read. None ignores every line.
    HRMSection section = HRMSection::None;
    // The sections already opened. A second header of the same kind closes reading instead of
    // reopening it.
    QList<HRMSection> opened;
    // -1 until "Interval=" is seen. Otherwise it is the seconds per row, or the marker for R-R
    // rows, where each row carries its own length.
    qint64 interval = -1;
    std::optional<QString> date;
    std::optional<QString> startTime;
    bool haveMode = false;
    PolarSMode mode;
    std::optional<platform::Date> start;
    // Seconds from the start to the current row. It is a double because R-R rows add fractions of
    // a second.
    double offset = 0;
    // Starts at -10 so that the point at second 0 passes the spacing test (0 - (-10) = 10 ≥ 2).
    qint64 lastOffset = -10;
    // Rows that held a value, including those left out as points for being too close.
    qint64 rows = 0;
    std::optional<QString> notes;
    // Lap ends in whole seconds. They are used up from the front as the points pass them.
    QList<qint64> lapOffsets;
};

HRMSection sectionNamed(QStringView line)
{
    if (line == u"[Params]")
        return HRMSection::Params;
    if (line == u"[HRData]")
        return HRMSection::HRData;
    if (line == u"[Note]")
        return HRMSection::Note;
    if (line == u"[IntTimes]")
        return HRMSection::IntTimes;
    return HRMSection::None;
}

// The first section of each kind opens; any other section line closes the open one.
void switchHRMSection(QStringView line, PolarHRMReading& reading)
{
    const HRMSection named = sectionNamed(line);
    // An unknown or repeated section sets None, so its lines are dropped until the next new
    // section.
    if (named == HRMSection::None || reading.opened.contains(named)) {
        reading.section = HRMSection::None;
        return;
    }
    reading.opened.append(named);
    reading.section = named;
}

void readHRMParameter(QStringView line, PolarHRMReading& reading)
{
    const auto take = [&](QStringView parameter) {
        return parameterContentInINIParametersLine(line, parameter);
    };
    // Each parameter is taken from its first line only, and one line fills at most one value.
    if (reading.interval < 0) {
        if (const auto value = take(u"Interval=")) {
            reading.interval = qint64(wholeNumberOrZero(*value));
            return;
        }
    }
    if (!reading.date) {
        if (const auto value = take(u"Date=")) {
            reading.date = value->toString();
            return;
        }
    }
    if (!reading.startTime) {
        if (const auto value = take(u"StartTime=")) {
            reading.startTime = value->toString();
            return;
        }
    }
    if (!reading.haveMode) {
        if (const auto value = take(u"SMode=")) {
            reading.haveMode = true;
            // haveMode is set even when the text is too short, in which case the flags keep their
            // defaults.
            decodePolarSMode(*value, reading.mode);
        }
    }
}

void readHRMLapTimes(QStringView line, PolarHRMReading& reading)
{
    const QList<QStringView> fields = line.split(u'\t');
    if (fields.size() < 2)
        return;
    // The first tab-separated column holds the lap time. A time of zero or less, or an unreadable
    // one, adds no lap.
    const double seconds = SuuntoImport::timeIntervalFromTimestampString(fields.front().trimmed());
    if (seconds > 0)
        reading.lapOffsets.append(TrackPointNumber::toInteger(seconds));
}

// One data row; true when it held any value.
bool importPolarHRDataLine(TarvikDataImport& data, QStringView line, PolarHRMReading& reading, double& rowLength)
{
    std::vector<QStringView> fields;
    splitAtBlanks(line, fields);
    const PolarSMode& mode = reading.mode;
    size_t column = 0;
    // A column is used up only for a value the mode says is present, so the columns shift. For
    // example, with speed off and altitude on, the row "140 250" gives heart rate 140 and altitude
    // 250.
    const auto next = [&](bool present) -> std::optional<QStringView> {
        if (!present)
            return std::nullopt;
        const size_t index = column++;
        return index < fields.size() ? std::optional(fields[index]) : std::nullopt;
    };
    const std::optional<QStringView> heartrateField = next(true);
    const std::optional<QStringView> speedField = next(mode.haveSpeed);
    const std::optional<QStringView> cadenceField = next(mode.haveCadence);
    const std::optional<QStringView> altitudeField = next(mode.haveAltitude);
    const std::optional<QStringView> powerField = next(mode.havePower);
    // Heart rate always takes the first column, so this is false only for a row with no fields.
    if (!heartrateField && !cadenceField && !altitudeField && !powerField)
        return false;

    TrackPointNumber heartrate;
    const bool isRR = reading.interval == kPolarRRInterval;
    rowLength = 0;
    if (heartrateField) {
        const qint64 value = qint64(wholeNumberOrZero(*heartrateField));
        if (!isRR)
            heartrate = value;
        else if (value > 0) {
            // An R-R interval of 0 is no heartbeat: no rate and no time.
            rowLength = double(value) / 1000;
            // For example, an interval of 800 ms gives a row length of 0.8 s and 60000 / 800 = 75
            // beats per minute.
            heartrate = qint64(60000 / value);
        }
    }
    TrackPointNumber speed;
    TrackPointNumber distance;
    if (speedField) {
        // Speed is stored in tenths. For example, 125 means 12.5 km/h, which is 12.5 × 1000 / 3600
        // = 3.47 m/s with metric units.
        const double tenths = numberOrZero(*speedField) / 10;
        if (tenths > 0) {
            const double metresPerSecond = tenths * (mode.metricUnits ? 1.0 : kMilesInKilometres) * 1000 / 3600;
            speed = metresPerSecond;
            // Distance grows by speed times the row's length: the interval, or the measured R-R
            // length.
            const double step = isRR ? rowLength : double(reading.interval);
            if (step > 0) {
                // The running total lives in the stored properties, and each point carries the
                // total so far.
                data.stored().TCXDistanceMeters += metresPerSecond * step;
                distance = data.stored().TCXDistanceMeters;
            }
        }
    }
    const qint64 seconds = TrackPointNumber::toInteger(std::trunc(reading.offset));
    // A row this close to the last point still counts and has already added its distance, but it
    // gives no point.
    if (double(seconds) - double(reading.lastOffset) < double(kPolarMinimumPointSpacing))
        return true;
    reading.lastOffset = seconds;
    double splitOffset = 0;
    bool isSplit = false;
    if (!reading.lapOffsets.isEmpty() && seconds > reading.lapOffsets.front()) {
        // The first point past a lap end marks the split. The offset is lap end minus point time,
        // so a lap at 300 and a point at 302 give -2.
        splitOffset = double(reading.lapOffsets.takeFirst()) - double(seconds);
        isSplit = true;
    }
    // `start` is set, because readHRMLine reads HRData only after it exists.
    const platform::Date time(reading.start->timeIntervalSinceReferenceDate() + double(seconds));
    // HRM rows hold no position, so latitude and longitude are passed as 0.
    data.importTrackPointWithTimestamp(time, splitOffset, 0, 0, altitudeField ? numberOrZero(*altitudeField) : 0,
                                       distance, speed, {}, heartrate,
                                       cadenceField ? TrackPointNumber(qint64(wholeNumberOrZero(*cadenceField))) : TrackPointNumber(),
                                       powerField ? TrackPointNumber(qint64(wholeNumberOrZero(*powerField))) : TrackPointNumber(),
                                       isSplit, false);
    return true;
}

void readHRMLine(TarvikDataImport& data, const QString& line, PolarHRMReading& reading)
{
    switch (reading.section) {
    case HRMSection::Params:
        readHRMParameter(line, reading);
        // The start is built as soon as both the date and the start time have been read, whatever
        // their order.
        if (!reading.start && reading.date && reading.startTime)
            reading.start = makeTimestampFromPolarDate(*reading.date, *reading.startTime);
        break;
    case HRMSection::Note: {
        const QString text = QStringView(line).trimmed().toString();
        if (!text.isEmpty())
            reading.notes = reading.notes ? *reading.notes + QLatin1Char('\n') + text : text;
        break;
    }
    case HRMSection::IntTimes: readHRMLapTimes(line, reading); break;
    case HRMSection::HRData: {
        // Rows are skipped while the start or the interval is unknown, or when the interval marks
        // the unread recording kind.
        if (!reading.start || reading.interval < 0 || reading.interval == kPolarUnreadInterval)
            break;
        double rowLength = 0;
        if (importPolarHRDataLine(data, line, reading, rowLength)) {
            ++reading.rows;
            // The offset advances only for rows that held a value.
            reading.offset += reading.interval == kPolarRRInterval ? rowLength : double(reading.interval);
        }
        break;
    }
    case HRMSection::None: break;
    }
}

} // namespace

std::optional<platform::Date> makeTimestampFromPolarDate(QStringView date, QStringView startTime)
{
    if (date.size() != 8)
        return std::nullopt;
    QStringView time = startTime;
    // Drops a trailing " Uhr" and any fraction, so "9:05:30.5 Uhr" becomes "9:05:30".
    if (time.endsWith(u" Uhr"))
        time.chop(4);
    if (const qsizetype dot = time.indexOf(u'.'); dot >= 0)
        time = time.first(dot);
    // A seven-character time has a one-digit hour and is padded, so "9:05:30" becomes "09:05:30".
    const QString clock = time.size() == 7 ? QLatin1Char('0') + time.toString() : time.toString();
    // The eight characters are only counted, then split 4-2-2 into "yyyy-mm-dd"; the time-stamp
    // reader judges the digits.
    return dateWithTimestamp(QStringLiteral("%1-%2-%3 %4 +0000")
                                 .arg(date.first(4), date.sliced(4, 2), date.sliced(6, 2), clock));
}

void decodePolarSMode(QStringView text, PolarSMode& mode)
{
    if (text.size() >= 4) {
        // The first four characters flag speed, cadence, altitude and power columns, in that
        // order.
        mode.haveSpeed = text[0] == u'1';
        mode.haveCadence = text[1] == u'1';
        mode.haveAltitude = text[2] == u'1';
        mode.havePower = text[3] == u'1';
    }
    if (text.size() >= 8)
        mode.metricUnits = text[7] != u'1';
}

bool importPolarHRMLines(TarvikDataImport& data, const QStringList& lines)
{
    // The reset comes first so that distance totals from an earlier import never carry into this
    // one.
    data.resetTCXStoredProperties();
    if (lines.isEmpty())
        return false;
    PolarHRMReading reading;
    for (const QString& line : lines) {
        // Any line in brackets changes section, even an unknown name, which closes the open
        // section.
        if (line.startsWith(u'[') && line.endsWith(u']'))
            switchHRMSection(line, reading);
        else
            readHRMLine(data, line, reading);
    }
    // A file whose rows never held a value adds no activity.
    if (reading.rows == 0)
        return false;
    QVariantMap info;
    if (reading.notes)
        info.insert(QStringLiteral("notes"), *reading.notes);
    data.addImportedActivityWithSplits({}, {}, info);
    return true;
}

} // namespace TextImport
