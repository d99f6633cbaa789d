/*
 * Reads NMEA logs in one or two passes over the lines. In the first pass, each RMC sentence with a
 * readable date sets the current date, and each later GGA sentence becomes a track point carrying
 * position and altitude. If no GGA point was fed, a second pass feeds the RMC sentences' own
 * positions with altitude 0. Every point's UTC time stamp is built from date and time text by the
 * decode helpers below. One activity is added only when at least one point was fed.
 */
#include "src/import/text/TextImport.h"

#include "framework/common/DateParsing.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/text/TextValues.h"

#include <vector>

namespace TextImport {

namespace {

// Sentences with fewer fields are ignored.
constexpr size_t kNMEAMinimumFields = 11;
// The RMC date sits at index 9, so ten fields are enough to read it.
constexpr size_t kNMEAMinimumFieldsForDate = 10;

// Two digits as a number; none when they are not digits.
std::optional<int> twoDigitNumber(QStringView text)
{
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return std::nullopt;
    // For example, "07" gives 7. A sign, a blank or a third character gives none.
    return text[0].digitValue() * 10 + text[1].digitValue();
}

std::optional<platform::Date> NMEATimeStamp(const QString& date, const QString& time)
{
    // Joining date, time and "+0000" makes every NMEA stamp UTC.
    return dateWithTimestamp(QStringLiteral("%1 %2 +0000").arg(date, time));
}

std::optional<QString> decodeRMCDateFromLine(const std::vector<QStringView>& fields)
{
    if (fields.size() < kNMEAMinimumFieldsForDate)
        return std::nullopt;
    return GPSDateFromRMCDate(fields[9]);
}

// One GGA fix on `date`; true when it was fed (a fix whose time stamp cannot be read gives no point,
// and a file of such fixes alone is not taken).
bool importNMEAGGALine(TarvikDataImport& data, const std::vector<QStringView>& fields, const QString& date)
{
    if (fields.size() < kNMEAMinimumFields)
        return false;
    // Field 1 is the UTC time. A field shorter than six characters drops the sentence.
    const std::optional<QString> time = decodeNMEATime(fields[1]);
    if (!time)
        return false;
    const std::optional<platform::Date> stamp = NMEATimeStamp(date, *time);
    if (!stamp)
        return false;
    // In GGA, fields 2 and 3 are latitude and hemisphere, 4 and 5 are longitude and hemisphere,
    // and 9 is altitude. The split offset is 0 and the point is not a split.
    data.importTrackPointWithTimestamp(stamp, 0, decodeNMEAAngle(fields[2], fields[3]),
                                       decodeNMEAAngle(fields[4], fields[5]), numberOrZero(fields[9]), {}, {}, {}, {},
                                       {}, {}, false, false);
    return true;
}

// One RMC fix; true when it was fed.
bool importNMEARMCLine(TarvikDataImport& data, const std::vector<QStringView>& fields)
{
    if (fields.size() < kNMEAMinimumFields)
        return false;
    const std::optional<QString> time = decodeNMEATime(fields[1]);
    // RMC keeps its status in field 2, so the positions sit one field later than in GGA (3 to 6),
    // and the date is in field 9.
    const std::optional<QString> date = GPSDateFromRMCDate(fields[9]);
    if (!time || !date)
        return false;
    const std::optional<platform::Date> stamp = NMEATimeStamp(*date, *time);
    if (!stamp)
        return false;
    data.importTrackPointWithTimestamp(stamp, 0, decodeNMEAAngle(fields[3], fields[4]),
                                       decodeNMEAAngle(fields[5], fields[6]), 0, {}, {}, {}, {}, {}, {}, false, false);
    return true;
}

} // namespace

std::optional<QString> decodeNMEATime(QStringView field)
{
    if (field.size() < 6)
        return std::nullopt;
    // Each two-character pair is read as a whole number, and non-digits give 0. For example,
    // "123519.00" gives 12, 35 and 19.
    const auto pair = [&](qsizetype at) { return qint64(wholeNumberOrZero(field.sliced(at, 2))); };
    // "%.2lld" pads each part to two digits, so 5 becomes "05".
    return QString::asprintf("%.2lld:%.2lld:%.2lld", pair(0), pair(2), pair(4));
}

double decodeNMEAAngle(QStringView field, QStringView sign)
{
    const qsizetype dot = field.indexOf(u'.');
    // The dot must be at index 3 or later, so that at least one degree digit comes before the two
    // minute digits.
    if (dot < 3)
        return 0;
    const double degrees = numberOrZero(field.first(dot - 2));
    const double minutes = numberOrZero(field.sliced(dot - 2));
    // For example, "4807.038" has its dot at 4, which gives degrees "48" and minutes "07.038", so
    // 48 + 7.038 / 60 = 48.1173.
    const double angle = degrees + minutes / 60;
    return sign == u"S" || sign == u"W" ? -angle : angle;
}

std::optional<QString> GPSDateFromRMCDate(QStringView field)
{
    if (field.size() != 6)
        return std::nullopt;
    const std::optional<int> day = twoDigitNumber(field.sliced(0, 2));
    const std::optional<int> month = twoDigitNumber(field.sliced(2, 2));
    const std::optional<int> year = twoDigitNumber(field.sliced(4, 2));
    // A zero day or month is refused. Larger values pass on to the time-stamp reader.
    if (!day || !month || !year || *day < 1 || *month < 1)
        return std::nullopt;
    // Two-digit years of 84 and above are placed in the 1900s, and 83 and below in the 2000s.
    const int century = *year > 83 ? 19 : 20;
    return QString::asprintf("%.2d%.2d-%.2d-%.2d", century, *year, *month, *day);
}

bool importNMEALines(TarvikDataImport& data, const QStringList& lines)
{
    static const QString gga = QStringLiteral("$GPGGA,");
    static const QString rmc = QStringLiteral("$GPRMC,");
    bool haveRMC = false;
    bool taken = false;
    // Holds the date of the latest readable RMC. GGA lines seen before the first such date are
    // skipped.
    std::optional<QString> date;
    // Reused for every line. Its views point into the current line and are only read while that
    // line is being handled.
    std::vector<QStringView> fields;
    for (const QString& line : lines) {
        if (line.startsWith(rmc)) {
            haveRMC = true;
            splitAll(line, u',', fields);
            // An RMC with an unreadable date keeps the date taken from an earlier one.
            if (const std::optional<QString> lineDate = decodeRMCDateFromLine(fields))
                date = lineDate;
        } else if (date && line.startsWith(gga)) {
            splitAll(line, u',', fields);
            // The import is called before "||", so every GGA line is tried even once `taken` is
            // true.
            taken = importNMEAGGALine(data, fields, *date) || taken;
        }
    }
    // Without a usable GGA fix the RMC positions serve.
    if (haveRMC && !taken) {
        // This fallback pass ignores the date carried over from the first pass, because each RMC
        // line supplies its own.
        for (const QString& line : lines) {
            if (!line.startsWith(rmc))
                continue;
            splitAll(line, u',', fields);
            taken = importNMEARMCLine(data, fields) || taken;
        }
    }
    if (!taken)
        return false;
    // The activity carries no extra info; its data are the points fed above.
    data.addImportedActivityWithSplits({}, {}, {});
    return true;
}

} // namespace TextImport
