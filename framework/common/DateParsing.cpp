/*
 * Reads and writes the timestamps of GPS track data. dateWithTimestamp parses the fixed form
 * "yyyy-MM-dd HH:mm:ss ±hhmm" with strptime_l in the C locale and its own day count, and falls
 * back to a DateFormatter with the same pattern. dateWithGPSTimeStamp splits a looser stamp into
 * date, time and zone, rebuilds it in that fixed form with a numeric offset, and then shifts the
 * result for a named zone or a requested time zone. The writers format whole seconds in UTC.
 */
#include "framework/common/DateParsing.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QTimeZone>
#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

using platform::Date;

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date; out-of-range days carry over.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // The month is first brought into 1…12, carrying years: month 14 of 2020 becomes February
    // 2021, month 0 becomes December of the year before.
    year += (month - 1) / 12 - ((month - 1) % 12 < 0 ? 1 : 0);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Years are counted from March, so the leap day falls at the end of a year.
    year -= month <= 2;
    // Eras of 400 years, floored for negative years. 1970-01-01 traces to year 1969, era 4,
    // yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 × 146097 + 135080 - 719468 = 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

locale_t posixLocale()
{
    // Created once; parsing in the C locale keeps month and number reading independent of the
    // user's locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

const platform::DateFormatter& fallbackParser()
{
    // Used only when strptime_l fails; the xxxx field reads the same ±hhmm offset.
    static const auto* parser = [] {
        auto* formatter = new platform::DateFormatter;
        formatter->setLocale(QStringLiteral("en_US_POSIX"));
        formatter->setTimeZone(QTimeZone::utc());
        formatter->setDateFormat(QStringLiteral("yyyy'-'MM'-'dd' 'HH':'mm':'ss' 'xxxx"));
        return formatter;
    }();
    return *parser;
}

bool isZoneStop(QChar c)
{
    // Only uppercase letters stop, so "Z" or a zone name ends the time.
    return c == u'+' || c == u'-' || (c >= u'A' && c <= u'Z');
}

// The parts of a GPS stamp, split as a scanner would.
struct StampParts {
    QString date;
    QString time;
    QString zone;
};

// "2021-05-03T14:22:10.5+02:00" gives date "2021-05-03", time "14:22:10" and zone "+02:00";
// without a T or space only the date is set, and the caller rejects the stamp.
StampParts splitStamp(const QString& text)
{
    StampParts parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype dateStart = i;
    while (i < n && text.at(i) != u'T' && text.at(i) != u' ')
        ++i;
    parts.date = text.mid(dateStart, i - dateStart);
    if (i >= n)
        return parts;
    ++i; // the separator
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype timeStart = i;
    while (i < n && text.at(i) != u'.' && !isZoneStop(text.at(i)))
        ++i;
    parts.time = text.mid(timeStart, i - timeStart);
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && !isZoneStop(text.at(i)))
            ++i; // the fraction is not used
    }
    parts.zone = text.mid(i).trimmed();
    return parts;
}

// A numeric offset "±hh:mm" or "±hhmm" as "±hhmm"; anything else is UTC.
QString offsetText(const QString& zone)
{
    QString digits;
    // Index 0 is the sign. "+02:00" and "+0200" give "+0200"; "+2" has too few digits and becomes
    // "+0000".
    for (qsizetype i = 1; i < zone.size(); ++i) {
        const QChar c = zone.at(i);
        if (c.isDigit())
            digits.append(c);
        else if (c != u':')
            break;
    }
    if (digits.size() != 4)
        return QStringLiteral("+0000");
    return zone.at(0) + digits;
}

} // namespace

std::optional<Date> dateWithTimestamp(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::tm parts{};
    if (strptime_l(utf8.constData(), "%Y-%m-%d %H:%M:%S %z", &parts, posixLocale())) {
        const qint64 days = daysFromCivil(qint64(parts.tm_year) + 1900, parts.tm_mon + 1, parts.tm_mday);
        // strptime_l puts the parsed %z offset in tm_gmtoff; subtracting it gives UTC seconds
        // without any look-up of the local zone.
        const qint64 seconds = days * 86400 + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec
            - parts.tm_gmtoff;
        return Date::fromUnixTime(double(seconds));
    }
    return fallbackParser().dateFromString(text);
}

std::optional<Date> dateWithGPSTimeStamp(const QString& text, const QTimeZone& zone, bool useTimeZone)
{
    if (text.isNull())
        return std::nullopt;
    const StampParts parts = splitStamp(text);

    QString offset = QStringLiteral("+0000");
    double shift = 0.0;
    bool zoneByName = false;
    // A numeric offset goes into the rebuilt text, while "Z" or no zone means UTC. A name of three
    // or more letters is looked up at the offset it has now, not at the stamp's date; an unknown
    // or shorter name falls back to the system zone. A stamp read as 14:00 in a zone at +3600 is
    // parsed as 14:00 UTC and shifted by -3600 to 13:00 UTC.
    if (parts.zone.startsWith(u'+') || parts.zone.startsWith(u'-')) {
        offset = offsetText(parts.zone);
    } else if (!parts.zone.isEmpty() && parts.zone != u"Z") {
        zoneByName = true;
        const QTimeZone named = parts.zone.size() >= 3 ? QTimeZone(parts.zone.toUtf8()) : QTimeZone();
        const QDateTime now = Date::now().toDateTime();
        if (named.isValid()) {
            shift = -named.offsetFromUtc(now);
        } else {
            shift = -QTimeZone::systemTimeZone().offsetFromUtc(now);
            platform::logLine(QStringLiteral("Could not decode timezone \"%1\" -- using local time zone").arg(parts.zone));
        }
    }

    if (parts.date.isEmpty() || parts.time.isEmpty()) {
        platform::logLine(QStringLiteral("Could not decode date \"%1\"").arg(text));
        return std::nullopt;
    }
    std::optional<Date> date = dateWithTimestamp(parts.date + u' ' + parts.time + u' ' + offset);
    if (!date) {
        platform::logLine(QStringLiteral("Could not decode date \"%1\"").arg(text));
        return std::nullopt;
    }
    // A requested zone replaces the shift unless the stamp named its own zone. The wall-clock time
    // is then taken as local time in `zone`, using the offset at the parsed instant, even when the
    // stamp carried a numeric offset or Z.
    if (useTimeZone && !zoneByName)
        shift = -zone.offsetFromUtc(date->toDateTime());
    return shift != 0.0 ? date->addingTimeInterval(shift) : date;
}

std::optional<Date> dateWithGPSTimeStamp(const QString& text, bool usingLocalTimezone)
{
    // When local time is not wanted, the default QTimeZone goes unused because useTimeZone is
    // false.
    return dateWithGPSTimeStamp(text, usingLocalTimezone ? QTimeZone::systemTimeZone() : QTimeZone(),
                                usingLocalTimezone);
}

QString GPSTimeStamp(Date date)
{
    // floor drops fractions toward the past, also before 1970: -0.5 seconds becomes -1.
    const auto seconds = static_cast<qint64>(std::floor(date.timeIntervalSince1970()));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString GPSDate(Date date)
{
    const auto seconds = static_cast<qint64>(std::floor(date.timeIntervalSince1970()));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
}
