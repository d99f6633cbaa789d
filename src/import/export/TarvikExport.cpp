/*
 * Writes a list of activities as GPX, TCX (activities or courses) or a semicolon-separated text
 * table, building each line by hand from string templates. A LineWriter collects the lines in one
 * buffer and sends it to a QIODevice in large blocks, and it remembers whether any write came up
 * short. `write` picks the format writer and then reports that flag, so `exportedBytes` can fill
 * an in-memory buffer and `exportActivities` can fill a QSaveFile that is only committed after a
 * clean write. Numbers and time stamps are formatted without the locale, so the output is the same
 * under any locale setting.
 */
#include "src/import/export/TarvikExport.h"

#include "framework/common/DateParsing.h"
#include "src/core/calc/QuickStatistics.h"
#include "src/core/model/ActivityTypeInfo.h"
#include "src/core/model/TrackPoint.h"

#include "platform/core/Localization.h"

#include <QBuffer>
#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace TarvikExport {

namespace {

// Lines gathered into blocks so that a large track is not written one call per line.
class LineWriter {
public:
    // The device is held by reference and is never owned, so it must outlive the writer.
    explicit LineWriter(QIODevice& device) : m_device(device) {}
    // Buffered lines are written out on destruction, but a failure seen here can no longer be
    // reported; `write` flushes itself before it checks `failed()`.
    ~LineWriter() { flush(); }
    LineWriter& line(int indent, const QString& text)
    {
        // The indent is made of plain spaces and the text is encoded as UTF-8, with a single
        // newline after it.
        m_buffer.append(QByteArray(indent, ' ')).append(text.toUtf8()).append('\n');
        // The buffer is handed to the device once it reaches 64 KiB, which bounds memory use
        // whatever the track length.
        if (m_buffer.size() >= 64 * 1024)
            flush();
        return *this;
    }
    // One line given as bytes, without indentation.
    void bytes(const QByteArray& line)
    {
        m_buffer.append(line).append('\n');
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }
    void flush()
    {
        // A short or failed write sets the failure flag, and the buffer is cleared anyway, so
        // later lines are still attempted but the result stays failed.
        if (!m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    bool failed() const { return m_failed; }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    // The flag is sticky: once it is set, no later successful flush clears it.
    bool m_failed = false;
};

// What "%.<precision>f" writes in the C locale, whatever locale the program runs in.
void appendFixed(QByteArray& out, double value, int precision)
{
    char text[400]; // the largest double in fixed notation with the longest precision used
    // std::to_chars ignores the locale, so the decimal separator is always '.'.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    // When to_chars reports an error, nothing is appended and the field stays empty.
    if (error == std::errc())
        out.append(text, end - text);
}

} // namespace

// The timestamp is truncated to whole seconds and written as UTC in the form yyyy-MM-ddTHH:mm:ssZ.
void appendGPSTimeStamp(QByteArray& out, platform::Date date)
{
    // Flooring rather than truncating keeps times before 1970 in the right second: -0.5 becomes
    // -1, which is 23:59:59 of the previous day.
    const double seconds = std::floor(date.timeIntervalSince1970());
    // Years 1000 to 9999 by hand; others as the general formatter writes them.
    if (!(seconds >= -30610224000.0 && seconds < 253402300800.0)) {
        // Dates outside the hand-formatted year range fall back to GPSTimeStamp, converted to
        // Latin-1.
        out.append(GPSTimeStamp(date).toLatin1());
        return;
    }
    const qint64 whole = qint64(seconds);
    // This is floor division by a day. For whole = -1, the quotient 0 becomes days = -1 because
    // the remainder is negative, and secondOfDay is then 86399.
    const qint64 days = whole / 86400 - (whole % 86400 < 0 ? 1 : 0);
    const qint64 secondOfDay = whole - days * 86400;
    // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
    const qint64 shifted = days + 719468;
    // For negative day counts, subtracting 146096 first turns the truncating division into floor
    // division, so dayOfEra stays in 0..146096.
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    // Worked example for whole = 86399: shifted = 719468, era = 4, dayOfEra = 135080, yearOfEra =
    // 369, dayOfYear = 306, monthIndex = 10, which gives day 1, month 1, year 369 + 1600 + 1 =
    // 1970, time 23:59:59.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Months are counted from March here, so monthIndex 10 and 11 are January and February of the
    // following year, which is why the year gets +1 for those months.
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    // The fixed template is overwritten in place. Every field has a fixed width, so years
    // 1000..9999 always fill exactly four digits.
    char text[] = "0000-00-00T00:00:00Z";
    // The lambda writes `digits` decimal digits from right to left starting at `at`, padding with
    // zeros. The values passed in are never negative in this range.
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, int(secondOfDay / 3600), 2);
    put(14, int(secondOfDay / 60 % 60), 2);
    put(17, int(secondOfDay % 60), 2);
    // The trailing NUL of the array is left out, so exactly 20 characters are appended.
    out.append(text, sizeof text - 1);
}

namespace {

// This is fixed-point text with `precision` decimals, independent of the locale. It is empty only
// if to_chars fails.
QString exportNumber(int precision, double value)
{
    QByteArray text;
    appendFixed(text, value, precision);
    return QString::fromLatin1(text);
}

// Returns an empty string when the point has no timestamp, so the <time> element or field is
// written empty rather than left out.
QString timeText(const TrackPoint& point)
{
    if (!point.timeStamp())
        return QString();
    QByteArray text;
    appendGPSTimeStamp(text, *point.timeStamp());
    return QString::fromLatin1(text);
}

// Gives the location, followed by " ---- " and the localized type name when a type is set. Without
// a location the text starts with the separator.
QString encodedLocationAndActivityType(const Activity& activity)
{
    QString text = activity.location().value_or(QString());
    if (const auto type = activity.activityType())
        text += QStringLiteral(" ---- ") + type->localizedName();
    return text;
}

// Writes one <trk> per activity, then a single trailing <extensions> block that lists the split
// points of all activities as laps.
void writeGPX(LineWriter& out, const QList<std::shared_ptr<Activity>>& activities)
{
    out.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    out.line(0, QStringLiteral("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "));
    out.line(4, QStringLiteral("version=\"1.1\" "));
    out.line(4, QStringLiteral("creator=\"%1\" ").arg(escapedXMLText(kGPXCreator)));
    out.line(4, QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "));
    out.line(4, QStringLiteral("xmlns:gpxdata=\"http://www.cluetrust.com/XML/GPXDATA/1/0\" "));
    out.line(4, QStringLiteral("xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                               "http://www.topografix.com/GPX/1/1/gpx.xsd http://www.cluetrust.com/XML/GPXDATA/1/0 "
                               "http://www.cluetrust.com/Schemas/gpxdata10.xsd\">"));
    for (const auto& activity : activities) {
        out.line(4, QStringLiteral("<trk>"));
        // <name> is written only when a location exists, even though the text would also carry the
        // type.
        if (activity->location())
            out.line(8, QStringLiteral("<name>%1</name>").arg(escapedXMLText(encodedLocationAndActivityType(*activity))));
        if (activity->notes())
            out.line(8, QStringLiteral("<desc>%1</desc>").arg(escapedXMLText(*activity->notes())));
        out.line(8, QStringLiteral("<trkseg>"));
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            // Points without a valid coordinate are left out entirely, together with their time,
            // heart rate and cadence.
            if (!point.coordinate().isValid())
                continue;
            out.line(12, QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">")
                             .arg(exportNumber(8, point.coordinate().latitude()),
                                  exportNumber(8, point.coordinate().longitude())));
            // An altitude of exactly 0 is treated as absent, so a real sea-level altitude is not
            // exported either.
            if (point.coordinate().altitudeRaw() != 0)
                out.line(16, QStringLiteral("<ele>%1</ele>").arg(exportNumber(1, point.coordinate().altitudeRaw())));
            out.line(16, QStringLiteral("<time>%1</time>").arg(timeText(point)));
            out.line(16, QStringLiteral("<extensions>"));
            // An invalid heart rate or cadence is written as 0, never left out.
            out.line(20, QStringLiteral("<gpxdata:hr>%1</gpxdata:hr>")
                             .arg(point.isHeartrateValid() ? point.heartrate().integerValue() : 0));
            out.line(20, QStringLiteral("<gpxdata:cadence>%1</gpxdata:cadence>")
                             .arg(point.isCadenceValid() ? point.cadence().integerValue() : 0));
            out.line(16, QStringLiteral("</extensions>"));
            out.line(12, QStringLiteral("</trkpt>"));
        }
        out.line(8, QStringLiteral("</trkseg>"));
        out.line(4, QStringLiteral("</trk>"));
    }
    out.line(4, QStringLiteral("<extensions>"));
    // The lap index keeps counting across activities, so laps are numbered 0, 1, 2... through the
    // whole file.
    qint64 lapIndex = 0;
    for (const auto& activity : activities)
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            if (!point.isSplitPoint())
                continue;
            out.line(8, QStringLiteral("<gpxdata:lap xmlns=\"http://www.cluetrust.com/XML/GPXDATA/1/0\">"));
            out.line(12, QStringLiteral("<index>%1</index>").arg(lapIndex++));
            out.line(12, QStringLiteral("<startTime>%1</startTime>").arg(timeText(point)));
            out.line(8, QStringLiteral("</gpxdata:lap>"));
        }
    out.line(4, QStringLiteral("</extensions>"));
    out.line(0, QStringLiteral("</gpx>"));
}


const QString kTCXHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
const QString kTCXStart = QStringLiteral(
    "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 "
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd\">");

// The children are indented two spaces deeper than `indent`. The latitude and longitude get 6
// decimals here, while GPX uses 8.
void writePosition(LineWriter& out, int indent, const GeoCoordinate& place)
{
    out.line(indent + 2, QStringLiteral("<LatitudeDegrees>%1</LatitudeDegrees>").arg(exportNumber(6, place.latitude())));
    out.line(indent + 2,
             QStringLiteral("<LongitudeDegrees>%1</LongitudeDegrees>").arg(exportNumber(6, place.longitude())));
}

// Position lines when the coordinate is valid, then the raw altitude unless it is exactly 0.
void writePlace(LineWriter& out, const TrackPoint& point)
{
    if (point.coordinate().isValid()) {
        out.line(12, QStringLiteral("<Position>"));
        writePosition(out, 12, point.coordinate());
        out.line(12, QStringLiteral("</Position>"));
    }
    if (point.coordinate().altitudeRaw() != 0)
        out.line(12, QStringLiteral("<AltitudeMeters>%1</AltitudeMeters>")
                         .arg(exportNumber(3, point.coordinate().altitudeRaw())));
}

// An extra Trackpoint that carries only the time of `point`.
void writeTimeOnly(LineWriter& out, const TrackPoint& point)
{
    out.line(10, QStringLiteral("<Trackpoint>"));
    out.line(12, QStringLiteral("<Time>%1</Time>").arg(timeText(point)));
    out.line(10, QStringLiteral("</Trackpoint>"));
}

// Writes one TCX Trackpoint. `accumulated` is used as the distance only when the point has none of
// its own and the value is not negative.
void writeTCXPoint(LineWriter& out, const TrackPoint& point, const TrackPoint* previous, double accumulated)
{
    // Before a forced stop, time-only Trackpoints for the previous point and for this point are
    // written ahead of the full one, which marks the gap.
    if (point.isForcedStop()) {
        if (previous)
            writeTimeOnly(out, *previous);
        writeTimeOnly(out, point);
    }
    out.line(10, QStringLiteral("<Trackpoint>"));
    out.line(12, QStringLiteral("<Time>%1</Time>").arg(timeText(point)));
    writePlace(out, point);
    // The point's own distance takes priority. A negative `accumulated` means the summed fallback
    // is switched off.
    if (point.isDistanceValid())
        out.line(12, QStringLiteral("<DistanceMeters>%1</DistanceMeters>")
                         .arg(exportNumber(6, point.distance().doubleValue())));
    else if (accumulated >= 0)
        out.line(12, QStringLiteral("<DistanceMeters>%1</DistanceMeters>").arg(exportNumber(6, accumulated)));
    if (point.isHeartrateValid()) {
        out.line(12, QStringLiteral("<HeartRateBpm xsi:type=\"HeartRateInBeatsPerMinute_t\">"));
        out.line(14, QStringLiteral("<Value>%1</Value>").arg(point.heartrate().integerValue()));
        out.line(12, QStringLiteral("</HeartRateBpm>"));
    }
    if (point.isCadenceValid())
        out.line(12, QStringLiteral("<Cadence>%1</Cadence>").arg(point.cadence().integerValue()));
    // <Extensions> is written only when speed or power exists, so that no empty TPX element
    // appears.
    if (point.isSpeedValid() || point.isPowerValid()) {
        out.line(12, QStringLiteral("<Extensions>"));
        out.line(14, QStringLiteral("<TPX xmlns=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\" "
                                    "CadenceSensor=\"Footpod\">"));
        if (point.isSpeedValid())
            out.line(16, QStringLiteral("<Speed>%1</Speed>").arg(exportNumber(6, point.speed().doubleValue())));
        if (point.isPowerValid())
            out.line(16, QStringLiteral("<Watts>%1</Watts>").arg(point.power().integerValue()));
        out.line(14, QStringLiteral("</TPX>"));
        out.line(12, QStringLiteral("</Extensions>"));
    }
    out.line(10, QStringLiteral("</Trackpoint>"));
}

// Opens a <Lap> that starts at `point`. The totals come from the statistics of the lap at `index`,
// and when they cannot be computed the lap has only Intensity and TriggerMethod.
void writeTCXLapStart(LineWriter& out, const Activity& activity, const TrackPoint& point, qint64 index)
{
    out.line(6, QStringLiteral("<Lap StartTime=\"%1\">").arg(timeText(point)));
    QuickStatistics stats;
    if (quickStatsForLapAtTrackIndex(activity, index, stats, nullptr)) {
        out.line(8, QStringLiteral("<TotalTimeSeconds>%1</TotalTimeSeconds>").arg(exportNumber(2, stats.figures.duration)));
        out.line(8, QStringLiteral("<DistanceMeters>%1</DistanceMeters>").arg(exportNumber(6, stats.figures.distance)));
        out.line(8, QStringLiteral("<MaximumSpeed>%1</MaximumSpeed>").arg(exportNumber(6, stats.figures.maxSpeed)));
        out.line(8, QStringLiteral("<Calories>%1</Calories>").arg(stats.calories));
    }
    out.line(8, QStringLiteral("<Intensity>Active</Intensity>"));
    out.line(8, QStringLiteral("<TriggerMethod>Manual</TriggerMethod>"));
    // The <Track> stays open for the Trackpoints that follow. writeTCXPoints closes it together
    // with the <Lap>.
    out.line(8, QStringLiteral("<Track>"));
}

// Points of one activity; a track without distance gets the distance summed between valid positions.
void writeTCXPoints(LineWriter& out, const Activity& activity, bool course)
{
    // A value of -1 turns the summing off when the activity has its own distance and timing.
    // Otherwise the sum starts at 0.
    double accumulated = activity.hasDistanceAndTimingInformation() ? -1 : 0;
    const TrackPoint* previous = nullptr;
    const TrackPoint* lastPlaced = nullptr;
    for (qint64 index = 0; index < activity.countOfTrack(); ++index) {
        const TrackPoint& point = *activity.trackPointWithIndex(index);
        // Each valid position adds its distance from the previous valid position before the point
        // is written. Points 0, 1 and 2 that are 100 m apart carry 0, 100 and 200.
        if (accumulated >= 0 && point.coordinate().isValid()) {
            if (lastPlaced)
                accumulated += lastPlaced->coordinate().distanceTo(point.coordinate());
            lastPlaced = &point;
        }
        // In course mode only the points with a valid coordinate are written, each with its time
        // and place, and no laps are written.
        if (course) {
            if (point.coordinate().isValid()) {
                out.line(10, QStringLiteral("<Trackpoint>"));
                out.line(12, QStringLiteral("<Time>%1</Time>").arg(timeText(point)));
                writePlace(out, point);
                out.line(10, QStringLiteral("</Trackpoint>"));
            }
            continue;
        }
        // The first point writes the activity <Id> and opens the first lap. A split point on any
        // later point closes the current lap and opens a new one.
        if (index == 0) {
            out.line(6, QStringLiteral("<Id>%1</Id>").arg(timeText(point)));
            writeTCXLapStart(out, activity, point, index);
        } else if (point.isSplitPoint()) {
            out.line(8, QStringLiteral("</Track>"));
            out.line(6, QStringLiteral("</Lap>"));
            writeTCXLapStart(out, activity, point, index);
        }
        writeTCXPoint(out, point, previous, accumulated);
        previous = &point;
    }
    // Closes the last lap. A track with no points opened no lap, so nothing is closed for it.
    if (!course && activity.countOfTrack() > 0) {
        out.line(8, QStringLiteral("</Track>"));
        out.line(6, QStringLiteral("</Lap>"));
    }
}

// Uses the non-empty location and route if there is one, otherwise the GPS time stamp of the
// activity date, and otherwise an empty string.
QString courseName(const Activity& activity)
{
    if (const auto text = activity.locationAndRoute(); text && !text->isEmpty())
        return *text;
    return activity.date() ? GPSTimeStamp(*activity.date()) : QString();
}

// The activity mode writes every activity under <Activities>. The course mode writes one <Folders>
// entry and then one <Course> per activity.
void writeTCX(LineWriter& out, const QList<std::shared_ptr<Activity>>& activities, bool course)
{
    out.line(0, kTCXHeader);
    out.line(0, kTCXStart);
    if (!course) {
        out.line(2, QStringLiteral("<Folders/>"));
        out.line(2, QStringLiteral("<Activities>"));
        for (const auto& activity : activities) {
            const QString type = activity->activityTypeId().value_or(QString());
            // Only the type identifiers "Running" and "Biking" pass through as the sport. Any
            // other type, and no type at all, gives "Other".
            const QString sport =
                type == QLatin1String("Running") || type == QLatin1String("Biking") ? type : QStringLiteral("Other");
            out.line(4, QStringLiteral("<Activity Sport=\"%1\">").arg(sport));
            writeTCXPoints(out, *activity, false);
            out.line(4, QStringLiteral("</Activity>"));
        }
        out.line(2, QStringLiteral("</Activities>"));
        out.line(0, QStringLiteral("</TrainingCenterDatabase>"));
        return;
    }
    // Only the first activity that has a non-empty course name produces the folder reference. When
    // no activity has one, <Folders> is left out.
    for (const auto& activity : activities) {
        const QString name = courseName(*activity);
        if (name.isEmpty())
            continue;
        out.line(2, QStringLiteral("<Folders>"));
        out.line(4, QStringLiteral("<Courses>"));
        out.line(6, QStringLiteral("<CourseFolder Name=\"Tarvik\">"));
        out.line(8, QStringLiteral("<CourseNameRef>"));
        out.line(10, QStringLiteral("<Id>%1</Id>").arg(escapedXMLText(name)));
        out.line(8, QStringLiteral("</CourseNameRef>"));
        out.line(6, QStringLiteral("</CourseFolder>"));
        out.line(4, QStringLiteral("</Courses>"));
        out.line(2, QStringLiteral("</Folders>"));
        break;
    }
    out.line(2, QStringLiteral("<Courses>"));
    for (const auto& activity : activities) {
        out.line(4, QStringLiteral("<Course>"));
        out.line(6, QStringLiteral("<Name>%1</Name>").arg(escapedXMLText(courseName(*activity))));
        out.line(6, QStringLiteral("<Lap>"));
        // A missing duration or distance is exported as 0.
        out.line(8, QStringLiteral("<TotalTimeSeconds>%1</TotalTimeSeconds>")
                        .arg(exportNumber(2, activity->duration().value_or(0))));
        out.line(8, QStringLiteral("<DistanceMeters>%1</DistanceMeters>")
                        .arg(exportNumber(6, activity->distance().value_or(0))));
        const TrackPoint* first = nullptr;
        const TrackPoint* last = nullptr;
        // The first and the last points with a valid coordinate become the begin and end
        // positions. Without any such point, both positions are left out.
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint* point = activity->trackPointWithIndex(index);
            if (point->coordinate().isValid()) {
                first = first ? first : point;
                last = point;
            }
        }
        if (first) {
            out.line(8, QStringLiteral("<BeginPosition>"));
            writePosition(out, 8, first->coordinate());
            out.line(8, QStringLiteral("</BeginPosition>"));
            out.line(8, QStringLiteral("<EndPosition>"));
            writePosition(out, 8, last->coordinate());
            out.line(8, QStringLiteral("</EndPosition>"));
        }
        out.line(8, QStringLiteral("<TriggerMethod>Manual</TriggerMethod>"));
        out.line(6, QStringLiteral("</Lap>"));
        out.line(8, QStringLiteral("<Track>"));
        writeTCXPoints(out, *activity, true);
        out.line(8, QStringLiteral("</Track>"));
        out.line(4, QStringLiteral("</Course>"));
    }
    out.line(2, QStringLiteral("</Courses>"));
    out.line(0, QStringLiteral("</TrainingCenterDatabase>"));
}

// Text rows are built as bytes: the table has a field per measure and far more rows than the XML formats.
void writeText(LineWriter& out, const QList<std::shared_ptr<Activity>>& activities)
{
    // The header has 18 columns, and every row below writes the same 18 fields separated by 17
    // semicolons, the last field having no semicolon after it.
    out.line(0, QStringLiteral("timestamp;time;lat;lon;alt;alt_c;dist;speed;heartrate;cadence;power;temperature;"
                               "vertosci;stancetime;lrbalance;gearinfo;split;stop"));
    // One byte array is cleared and refilled for every row, so a long track does not allocate a
    // new string per line.
    QByteArray row;
    for (const auto& activity : activities) {
        // `previous` starts over for each activity, so the first row of each activity has an empty
        // time difference.
        const TrackPoint* previous = nullptr;
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            row.clear();
            if (point.timeStamp())
                appendGPSTimeStamp(row, *point.timeStamp());
            row.append(';');
            // The time column holds the seconds since the previous point, with one decimal, and
            // only when both points have a timestamp.
            if (previous && previous->timeStamp() && point.timeStamp())
                appendFixed(row, point.timeStamp()->timeIntervalSinceDate(*previous->timeStamp()), 1);
            row.append(';');
            const GeoCoordinate& place = point.coordinate();
            if (place.isValid()) {
                appendFixed(row, place.latitude(), 6);
                row.append(';');
                appendFixed(row, place.longitude(), 6);
                row.append(';');
            } else {
                row.append(";;");
            }
            // A raw altitude of exactly 0 leaves both altitude columns empty. Otherwise the raw
            // value and altitude() follow each other, with 2 decimals each.
            if (place.altitudeRaw() != 0) {
                appendFixed(row, place.altitudeRaw(), 2);
                row.append(';');
                appendFixed(row, place.altitude(), 2);
                row.append(';');
            } else {
                row.append(";;");
            }
            // Writes the value only when it is valid, but always the semicolon after it, so the
            // columns stay aligned.
            auto field = [&](bool valid, int precision, double value) {
                if (valid)
                    appendFixed(row, value, precision);
                row.append(';');
            };
            field(point.isDistanceValid(), 1, point.distance().doubleValue());
            field(point.isSpeedValid(), 1, point.speed().doubleValue());
            field(point.isHeartrateValid(), 0, double(point.heartrate().integerValue()));
            field(point.isCadenceValid(), 0, double(point.cadence().integerValue()));
            field(point.isPowerValid(), 0, double(point.power().integerValue()));
            field(point.isTemperatureValid(), 1, point.temperature().doubleValue());
            // Vertical oscillation and stance time are multiplied by 1000 and written with no
            // decimals.
            field(point.isVerticalOscillationValid(), 0,
                  point.value(TrackPoint::Channel::VerticalOscillation).doubleValue() * 1000);
            field(point.isStanceTimeValid(), 0, point.value(TrackPoint::Channel::StanceTime).doubleValue() * 1000);
            // The left-right balance is shifted by -50, so a stored 50 is written as 0 and 52 as
            // 2.
            field(point.isLeftRightBalanceValid(), 0,
                  double(point.value(TrackPoint::Channel::LeftRightBalance).integerValue() - 50));
            if (point.isGearInfoValid())
                row.append(QStringLiteral("%1-%2-%3-%4")
                               .arg(point.gearInfoFrontNumber())
                               .arg(point.gearInfoFrontToothCount())
                               .arg(point.gearInfoRearNumber())
                               .arg(point.gearInfoRearToothCount())
                               .toLatin1());
            row.append(';');
            if (point.isSplitPoint())
                row.append('1');
            row.append(';');
            if (point.isForcedStop())
                row.append('1');
            // The row goes out as raw bytes: it is already Latin-1 and ASCII, so no UTF-8
            // conversion or indentation is needed.
            out.bytes(row);
            previous = &point;
        }
    }
}

// Builds the export error with the localized "write failed" description, the given reason and the
// file path.
platform::Error writeFailure(const QString& path, const QString& reason)
{
    return platform::Error(platform::CocoaErrorDomain, kExportWriteFailedCode,
                           {{platform::LocalizedDescriptionKey, platform::localized(kExportWriteFailed)},
                            {platform::LocalizedFailureReasonKey, reason},
                            {platform::FilePathErrorKey, path}});
}

// Returns false without writing anything for an unknown format code. Otherwise it returns whether
// every buffered write reached the device in full.
bool write(QIODevice& device, const QList<std::shared_ptr<Activity>>& activities, int format)
{
    LineWriter out(device);
    if (format == FormatGPX)
        writeGPX(out, activities);
    else if (format == FormatTCXActivities || format == FormatTCXCourse)
        writeTCX(out, activities, format == FormatTCXCourse);
    else if (format == FormatText)
        writeText(out, activities);
    else
        return false;
    // This flush must happen here. The destructor flushes only after the return value has been
    // computed, so a failure in that last block would be missed.
    out.flush();
    return !out.failed();
}

} // namespace

QString escapedXMLText(const QString& text)
{
    // toHtmlEscaped handles &, <, > and ", and the apostrophe is added so the text can also go
    // into single-quoted attribute values.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

// The result of `write` is not checked here. An unknown format leaves the array empty.
QByteArray exportedBytes(const QList<std::shared_ptr<Activity>>& activities, int format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, activities, format);
    return bytes;
}

// QSaveFile writes to a temporary file, and only commit() replaces `path`.
std::optional<platform::Error> exportActivities(const QList<std::shared_ptr<Activity>>& activities, const QString& path,
                                                int format)
{
    QSaveFile file(path);
    // Unbuffered, so that a late write failure is seen before the target is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeFailure(path, file.errorString());
    if (!write(file, activities, format)) {
        // The reason is read before cancelWriting so that the error reports the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeFailure(path, reason);
    }
    // A failed commit, which is the replacement of the target, is reported with its own error
    // string.
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return std::nullopt;
}

} // namespace TarvikExport
