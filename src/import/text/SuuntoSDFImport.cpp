/*
 * Reads Suunto SDF text in two stages. [HEADER] lines fill SDFHeader and the stored totals for
 * calories, duration and distance. At [POINTS] the start date is fixed from the header's DATE or
 * STARTTIME, and each quoted record line is fed according to its kind. TP and T6LOG records carry
 * their own date and time and go through importTrackPointWithGPSData, while ALTHR and MONITORLOG
 * records are timed from the start and are skipped without one. When any point was fed, one
 * activity with the header info is added. Otherwise an activity without a track is added when
 * there is a start and a positive duration.
 */
#include "src/import/text/TextImport.h"

#include "framework/common/DateParsing.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/text/TextValues.h"

#include <vector>

namespace TextImport {

namespace {

// Heart rates below this in the header are no readings.
constexpr qint64 kSDFLowestHeartrate = 21;

// A number field as text, as the GPS-data point operation reads it; none when absent.
QVariant SDFTextValue(const std::vector<QStringView>& fields, size_t index)
{
    // The text is passed on as it stands, so the GPS-data import reads it itself.
    return index < fields.size() ? QVariant(fields[index].toString()) : QVariant();
}

TrackPointNumber SDFNumber(const std::vector<QStringView>& fields, size_t index)
{
    // A missing field gives an empty number, while a field that is present but unreadable gives 0.
    return index < fields.size() ? TrackPointNumber(numberOrZero(fields[index])) : TrackPointNumber();
}

TrackPointNumber SDFWholeNumber(const std::vector<QStringView>& fields, size_t index)
{
    return index < fields.size() ? TrackPointNumber(qint64(wholeNumberOrZero(fields[index]))) : TrackPointNumber();
}

bool importSuuntoSDFTPLine(TarvikDataImport& data, const std::vector<QStringView>& fields)
{
    if (fields.size() < 6)
        return false;
    // Fields 1 and 2 are the record's date and time. A record whose stamp cannot be read is
    // dropped.
    const std::optional<QString> stamp = GPSTimeStampFromSuuntoSDFDate(fields[1], fields[2]);
    if (!stamp)
        return false;
    // Fields 3 to 5 go as text, then field 7 is passed before field 6.
    data.importTrackPointWithGPSData(*stamp, std::nullopt, SDFTextValue(fields, 3), SDFTextValue(fields, 4),
                                     SDFTextValue(fields, 5), SDFNumber(fields, 7), SDFNumber(fields, 6), {}, {}, {},
                                     {}, false, false);
    return true;
}

bool importSuuntoSDFT6Line(TarvikDataImport& data, const std::vector<QStringView>& fields)
{
    if (fields.size() < 7)
        return false;
    const std::optional<QString> stamp = GPSTimeStampFromSuuntoSDFDate(fields[1], fields[2]);
    if (!stamp)
        return false;
    // Only field 3 goes as text. Fields 14 and 15 and the whole number in field 6 fill later
    // slots.
    data.importTrackPointWithGPSData(*stamp, std::nullopt, QVariant(), QVariant(), SDFTextValue(fields, 3),
                                     SDFNumber(fields, 14), SDFNumber(fields, 15), {}, SDFWholeNumber(fields, 6), {},
                                     {}, false, false);
    return true;
}

bool importSuuntoSDFALTHRLine(TarvikDataImport& data, const std::vector<QStringView>& fields, platform::Date start)
{
    if (fields.size() < 4)
        return false;
    // Field 1 is seconds after the start, field 2 is altitude and field 3 is heart rate.
    const platform::Date time(start.timeIntervalSinceReferenceDate() + wholeNumberOrZero(fields[1]));
    data.importTrackPointWithTimestamp(time, 0, 0, 0, wholeNumberOrZero(fields[2]), {}, {}, {},
                                       SDFWholeNumber(fields, 3), {}, {}, false, false);
    return true;
}

bool importSuuntoSDFMONITORLOGLine(TarvikDataImport& data, const std::vector<QStringView>& fields,
                                   platform::Date start, qint64& secondsSinceStart)
{
    if (fields.size() < 2)
        return false;
    const platform::Date time(start.timeIntervalSinceReferenceDate() + double(secondsSinceStart));
    // A MONITORLOG line holds heart rate alone, in field 1.
    data.importTrackPointWithTimestamp(time, 0, 0, 0, 0, {}, {}, {}, SDFWholeNumber(fields, 1), {}, {}, false, false);
    // The counter belongs to the caller, so successive MONITORLOG lines fall one second apart from
    // the start.
    ++secondsSinceStart;
    return true;
}

// The header's values, each taken from its first usable line.
struct SDFHeader {
    std::optional<QString> name;
    std::optional<QString> notes;
    std::optional<QString> date;
    std::optional<QString> startTime;
    std::optional<qint64> averageHeartrate;
    std::optional<qint64> minimumHeartrate;
    std::optional<qint64> maximumHeartrate;

    // Only values that were read are inserted. The name is stored under "location".
    QVariantMap info() const
    {
        QVariantMap info;
        if (name)
            info.insert(QStringLiteral("location"), *name);
        if (notes)
            info.insert(QStringLiteral("notes"), *notes);
        if (averageHeartrate)
            info.insert(QStringLiteral("avgHR"), *averageHeartrate);
        if (minimumHeartrate)
            info.insert(QStringLiteral("minHR"), *minimumHeartrate);
        if (maximumHeartrate)
            info.insert(QStringLiteral("maxHR"), *maximumHeartrate);
        return info;
    }
};

// Matches one header line against the parameters not yet taken; the first match consumes it.
void readSDFHeaderLine(TarvikDataImport& data, QStringView line, SDFHeader& header)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    // Returns true when the line held this parameter, which stops the chain. An already filled
    // value returns false, so the line can still match the parameters after it.
    const auto text = [&](std::optional<QString>& value, QStringView parameter) {
        if (value)
            return false;
        const auto content = parameterContentInINIParametersLine(line, parameter);
        if (content)
            value = content->toString();
        return bool(content);
    };
    // A matched line counts as used even when the rate is too low to keep.
    const auto heartrate = [&](std::optional<qint64>& value, QStringView parameter) {
        if (value)
            return false;
        const auto content = parameterContentInINIParametersLine(line, parameter);
        if (!content)
            return false;
        const qint64 rate = qint64(wholeNumberOrZero(*content));
        if (rate >= kSDFLowestHeartrate)
            value = rate;
        return true;
    };
    // Zero means "not yet read". The value is converted to whatever type the stored field has.
    const auto number = [&](auto& value, QStringView parameter) {
        if (value != 0)
            return false;
        const auto content = parameterContentInINIParametersLine(line, parameter);
        if (content)
            value = std::remove_reference_t<decltype(value)>(wholeNumberOrZero(*content));
        return bool(content);
    };
    const auto seconds = [&](double& value, QStringView parameter) {
        if (value != 0)
            return false;
        const auto content = parameterContentInINIParametersLine(line, parameter);
        if (content)
            value = numberOrZero(*content);
        return bool(content);
    };
    // "||" stops at the first lambda that returns true, so each line fills at most one value, in
    // the order given.
    text(header.name, u"NAME=") || text(header.notes, u"NOTES=") || text(header.date, u"DATE=") ||
        text(header.startTime, u"STARTTIME=") || number(stored.TCXCalories, u"TOTENERGYCONSUMPTION=") ||
        seconds(stored.TCXTotalTimeSeconds, u"DURATION=") || seconds(stored.TCXDistanceMeters, u"DISTANCE=") ||
        heartrate(header.averageHeartrate, u"AVGHR=") || heartrate(header.minimumHeartrate, u"MINHR=") ||
        heartrate(header.maximumHeartrate, u"MAXHR=");
}

std::optional<platform::Date> SDFStartDate(const SDFHeader& header)
{
    // DATE wins over STARTTIME, and either must hold both date and time.
    const std::optional<QString>& value = header.date ? header.date : header.startTime;
    if (!value)
        return std::nullopt;
    const std::optional<QString> stamp = GPSTimeStampFromSuuntoSDFDate(*value);
    return stamp ? dateWithGPSTimeStamp(*stamp) : std::nullopt;
}

} // namespace

std::optional<QStringView> parameterContentInINIParametersLine(QStringView line, QStringView parameter)
{
    // A line holding only the parameter, such as "NAME=", gives none, while "NAME=Run" gives
    // "Run".
    if (!line.startsWith(parameter) || line.size() == parameter.size())
        return std::nullopt;
    return line.sliced(parameter.size());
}

std::optional<QString> GPSTimeStampFromSuuntoSDFDate(QStringView date, QStringView time)
{
    const QList<QStringView> dateParts = date.split(u'.');
    if (dateParts.size() != 3)
        return std::nullopt;
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = dateParts[0].toInt(&dayOk);
    const int month = dateParts[1].toInt(&monthOk);
    const int year = dateParts[2].toInt(&yearOk);
    // The day and month are checked for range, but the year is only checked to be a number.
    if (!dayOk || !monthOk || !yearOk || day < 1 || day > 31 || month < 1 || month > 12)
        return std::nullopt;
    // "h:m.s" is "h:m:s"; each part is written with two digits for the time-stamp reader.
    QList<QStringView> timeParts = time.split(u':');
    if (timeParts.size() == 2) {
        const QList<QStringView> minuteAndSecond = timeParts[1].split(u'.');
        if (minuteAndSecond.size() != 2)
            return std::nullopt;
        // For example, "10:05.30" is taken apart as 10, 05 and 30.
        timeParts = {timeParts[0], minuteAndSecond[0], minuteAndSecond[1]};
    }
    if (timeParts.size() != 3)
        return std::nullopt;
    int clock[3] = {0, 0, 0};
    for (int index = 0; index < 3; ++index) {
        bool ok = false;
        clock[index] = timeParts[index].toInt(&ok);
        if (!ok || clock[index] < 0)
            return std::nullopt;
    }
    // Fields are padded, so year 7, month 3, day 9 and time 8:5:0 give "0007-03-09 08:05:00".
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, clock[0], clock[1], clock[2]);
}

std::optional<QString> GPSTimeStampFromSuuntoSDFDate(QStringView dateAndTime)
{
    // Runs of spaces are skipped, so "1.2.2000  10:00:00" still gives two parts.
    const QList<QStringView> parts = dateAndTime.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    return GPSTimeStampFromSuuntoSDFDate(parts[0], parts[1]);
}

bool importSuuntoSDFLines(TarvikDataImport& data, const QStringList& lines)
{
    data.resetTCXStoredProperties();
    enum class Section { None, Header, Points } section = Section::None;
    SDFHeader header;
    std::optional<platform::Date> start;
    qint64 monitorSeconds = 0;
    bool fed = false;
    std::vector<QStringView> fields;
    for (const QString& line : lines) {
        // Once [POINTS] is reached it is never left. Every later line is treated as a possible
        // record.
        if (section == Section::Points) {
            // Record lines begin with a quoted kind, and any other line here is ignored.
            if (!line.startsWith(u'"'))
                continue;
            splitAll(line, u',', fields);
            // splitAll always gives at least one field, so front() is valid.
            const QStringView record = fields.front();
            if (record == u"\"TP\"")
                fed = importSuuntoSDFTPLine(data, fields) || fed;
            else if (record == u"\"T6LOG\"")
                fed = importSuuntoSDFT6Line(data, fields) || fed;
            else if (record == u"\"ALTHR\"" && start)
                fed = importSuuntoSDFALTHRLine(data, fields, *start) || fed;
            else if (record == u"\"MONITORLOG\"" && start)
                fed = importSuuntoSDFMONITORLOGLine(data, fields, *start, monitorSeconds) || fed;
            continue;
        }
        if (line == u"[POINTS]") {
            section = Section::Points;
            // The start is fixed from the header lines read so far. Header lines after [POINTS]
            // are not read.
            start = SDFStartDate(header);
        } else if (section == Section::None) {
            if (line == u"[HEADER]")
                section = Section::Header;
        } else {
            // Inside [HEADER], every line, even another bracketed one, is tried as a header
            // parameter.
            readSDFHeaderLine(data, line, header);
        }
    }
    if (!start)
        start = SDFStartDate(header);
    const QVariantMap info = header.info();
    if (fed) {
        data.addImportedActivityWithSplits({}, {}, info);
        return true;
    }
    // Without fed points, a start and a positive DURATION are needed. The result then depends on
    // the add itself succeeding.
    return start && data.stored().TCXTotalTimeSeconds > 0 && data.addTrackDataLessActivityForDate(start, info, false);
}

} // namespace TextImport
