/*
 * Wraps ICU: each DateFormatter keeps its settings and a lazily built SimpleDateFormat in a
 * mutex-guarded Impl, dropping the formatter when locale or zone change and reapplying the pattern
 * in place when only the pattern does. A pattern is set directly or taken from ICU's style
 * patterns for the locale, and usesStyles records which, so a locale change can regenerate style
 * patterns. Weekday symbols and template patterns are cached process-wide per key. Formatter and
 * calendar are non-lenient and a parse must consume the whole string.
 */
#include "platform/core/DateFormatter.h"

#include "platform/core/SystemTimeZone.h"

#include <QLocale>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform {
namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    // Both QString and UnicodeString hold UTF-16, so the buffer is passed through without
    // conversion.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& identifier)
{
    return icu::Locale::createCanonical(identifier.toUtf8().constData());
}

// Qt names fixed offsets "UTC+09:00"; ICU reads them as custom "GMT+09:00" zones.
icu::TimeZone* icuTimeZone(const QTimeZone& zone)
{
    QString id = QString::fromUtf8(zone.id());
    // A bare "UTC" has size 3 and stays unchanged; "UTC+09:00" becomes "GMT+09:00".
    if (id.startsWith(QLatin1String("UTC")) && id.size() > 3)
        id.replace(0, 3, QStringLiteral("GMT"));
    if (!zone.isValid() || id.isEmpty())
        id = QStringLiteral("GMT");
    icu::TimeZone* result = icu::TimeZone::createTimeZone(toUnicode(id));
    // ICU returns its unknown zone, not null, for an id it does not know; a fixed-offset zone with
    // the zone's offset at this moment and the same id takes its place.
    if (*result == icu::TimeZone::getUnknown()) {
        delete result;
        result = new icu::SimpleTimeZone(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) * 1000, toUnicode(id));
    }
    return result;
}

QString bestPattern(const QString& dateTemplate, const QString& localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(localeIdentifier), status));
    if (U_FAILURE(status))
        return QString();
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(dateTemplate), status);
    // Any ICU failure yields an empty pattern, which dateFormatFromTemplate caches like any other
    // answer.
    return U_FAILURE(status) ? QString() : fromUnicode(pattern);
}

icu::DateFormat::EStyle icuStyle(DateFormatter::DateStyle style)
{
    switch (style) {
    case DateFormatter::DateStyle::None:
        return icu::DateFormat::kNone;
    case DateFormatter::DateStyle::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::DateStyle::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::DateStyle::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::DateStyle::Full:
        // Full breaks out to share the return below, which also catches any value outside the
        // enumerators.
        break;
    }
    return icu::DateFormat::kFull;
}

// ICU's weekday lists are indexed by its day numbers (1 Sunday … 7 Saturday); entry 0 is empty.
QStringList loadWeekdaySymbols(const QString& localeIdentifier, icu::DateFormatSymbols::DtContextType context,
                               icu::DateFormatSymbols::DtWidthType width)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icuLocale(localeIdentifier), status);
    if (U_FAILURE(status))
        return {};
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(count, context, width);
    QStringList list;
    // Starting at UCAL_SUNDAY skips the empty entry 0, and the count check stops at a shorter
    // list; a full list gives seven names, Sunday first.
    for (int32_t day = UCAL_SUNDAY; day <= UCAL_SATURDAY && day < count; ++day)
        list << fromUnicode(names[day]);
    return list;
}

// Symbol tables load locale data: lists are kept per locale, context and width.
QStringList weekdaySymbols(const QString& localeIdentifier, icu::DateFormatSymbols::DtContextType context,
                           icu::DateFormatSymbols::DtWidthType width)
{
    static QMutex cacheMutex;
    static QHash<QString, QStringList> cache;
    // Newlines separate the parts so the locale and the two numbers cannot run together into one
    // key.
    const QString key = localeIdentifier + u'\n' + QString::number(context) + u'\n' + QString::number(width);
    {
        QMutexLocker lock(&cacheMutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
    }
    // Loaded outside the lock so a slow load does not block other lookups; two threads that miss
    // together both load, and the later insert stores the same list.
    const QStringList symbols = loadWeekdaySymbols(localeIdentifier, context, width);
    QMutexLocker lock(&cacheMutex);
    cache.insert(key, symbols);
    return symbols;
}

} // namespace

struct DateFormatter::Impl {
    mutable QMutex mutex;
    // Read once at construction, so a formatter does not follow later locale or zone changes until
    // it is told.
    QString localeIdentifier = currentLocaleIdentifier();
    QTimeZone timeZone = systemTimeZoneSeenLately();
    QString pattern;
    // True when the pattern came from the styles, so a locale change must regenerate it;
    // setDateFormat clears it.
    bool usesStyles = false;
    DateStyle dateStyle = DateStyle::None;
    DateStyle timeStyle = DateStyle::None;
    std::unique_ptr<icu::SimpleDateFormat> format;

    void applyPattern(const QString& newPattern)
    {
        // An unchanged pattern skips ICU's reparse; with no formatter built yet, ensureFormat
        // picks the pattern up later.
        if (newPattern == pattern)
            return;
        pattern = newPattern;
        if (format)
            format->applyPattern(toUnicode(pattern));
    }

    void applyStyles()
    {
        usesStyles = true;
        applyPattern(patternForStyles(dateStyle, timeStyle, localeIdentifier));
    }

    // Rebuilt after a setting changes; ICU formatters keep per-call state, so use is locked.
    icu::SimpleDateFormat* ensureFormat()
    {
        if (format)
            return format.get();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icuLocale(localeIdentifier);
        // A failure leaves format null, so the next call tries again while this one returns an
        // empty string or nullopt.
        auto created = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
        if (U_FAILURE(status))
            return nullptr;
        // The calendar takes the ICU zone it is given, and adoptCalendar then takes the calendar.
        auto* calendar = new icu::GregorianCalendar(icuTimeZone(timeZone), locale, status);
        if (U_FAILURE(status)) {
            delete calendar;
            return nullptr;
        }
        // Non-lenient calendar and formatter reject a day 31 in a 30-day month instead of rolling
        // it into the next month.
        calendar->setLenient(false);
        created->adoptCalendar(calendar);
        created->setLenient(false);
        format = std::move(created);
        return format.get();
    }
};

DateFormatter::DateFormatter()
    : d(std::make_unique<Impl>())
{
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setLocale(const QString& localeIdentifier)
{
    QMutexLocker lock(&d->mutex);
    // Callers set the user's locale before every use; rebuilding the formatter each time would be wasted.
    if (localeIdentifier == d->localeIdentifier)
        return;
    d->localeIdentifier = localeIdentifier;
    // The locale is built into the ICU formatter, so it is dropped for a rebuild on next use, and
    // style patterns are regenerated for the new locale.
    d->format.reset();
    if (d->usesStyles)
        d->applyStyles();
}

void DateFormatter::setTimeZone(const QTimeZone& zone)
{
    QMutexLocker lock(&d->mutex);
    if (zone == d->timeZone)
        return;
    d->timeZone = zone;
    // The zone lives in the formatter's calendar, so the formatter is rebuilt on next use.
    d->format.reset();
}

void DateFormatter::setDateFormat(const QString& pattern)
{
    QMutexLocker lock(&d->mutex);
    // An explicit pattern stops later locale changes from replacing it.
    d->usesStyles = false;
    d->applyPattern(pattern);
}

void DateFormatter::setDateStyle(DateStyle style)
{
    QMutexLocker lock(&d->mutex);
    // Callers set the style before every use; finding the locale's pattern again would be wasted.
    if (d->usesStyles && style == d->dateStyle)
        return;
    // The first style call applies even an equal style, since usesStyles was false and the current
    // pattern may be an explicit one.
    d->dateStyle = style;
    d->applyStyles();
}

void DateFormatter::setTimeStyle(DateStyle style)
{
    QMutexLocker lock(&d->mutex);
    if (d->usesStyles && style == d->timeStyle)
        return;
    d->timeStyle = style;
    d->applyStyles();
}

DateFormatter::DateStyle DateFormatter::dateStyle() const
{
    QMutexLocker lock(&d->mutex);
    return d->dateStyle;
}

DateFormatter::DateStyle DateFormatter::timeStyle() const
{
    QMutexLocker lock(&d->mutex);
    return d->timeStyle;
}

QString DateFormatter::dateFormat() const
{
    QMutexLocker lock(&d->mutex);
    return d->pattern;
}

QString DateFormatter::stringFromDate(Date date) const
{
    QMutexLocker lock(&d->mutex);
    icu::SimpleDateFormat* format = d->ensureFormat();
    if (!format)
        return QString();
    icu::UnicodeString text;
    // ICU's UDate counts milliseconds since 1970, so the reference date itself formats from
    // 978307200000.
    format->format(UDate(date.timeIntervalSince1970() * 1000.0), text);
    return fromUnicode(text);
}

std::optional<Date> DateFormatter::dateFromString(const QString& text) const
{
    QMutexLocker lock(&d->mutex);
    icu::SimpleDateFormat* format = d->ensureFormat();
    if (!format)
        return std::nullopt;
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = format->parse(input, position);
    // Rejects a parse error or trailing text: with pattern "d" the input "5x" stops at index 1 of
    // 2 and gives nullopt.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date::fromUnixTime(parsed / 1000.0);
}

QStringList DateFormatter::standaloneWeekdaySymbols() const
{
    QMutexLocker lock(&d->mutex);
    return weekdaySymbols(d->localeIdentifier, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
}

QStringList DateFormatter::shortWeekdaySymbols() const
{
    QMutexLocker lock(&d->mutex);
    return weekdaySymbols(d->localeIdentifier, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
}

QStringList DateFormatter::shortStandaloneWeekdaySymbols() const
{
    QMutexLocker lock(&d->mutex);
    return weekdaySymbols(d->localeIdentifier, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
}

QStringList DateFormatter::veryShortWeekdaySymbols() const
{
    QMutexLocker lock(&d->mutex);
    return weekdaySymbols(d->localeIdentifier, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::NARROW);
}

QString DateFormatter::dateFormatFromTemplate(const QString& dateTemplate, const QString& localeIdentifier)
{
    // Pattern generators load locale data: answers are kept.
    static QMutex cacheMutex;
    static QHash<QString, QString> cache;
    const QString key = localeIdentifier + u'\n' + dateTemplate;
    {
        QMutexLocker lock(&cacheMutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
    }
    // Same keying and unlocked load as weekdaySymbols.
    const QString pattern = bestPattern(dateTemplate, localeIdentifier);
    QMutexLocker lock(&cacheMutex);
    cache.insert(key, pattern);
    return pattern;
}

QString DateFormatter::datePatternForStyle(DateStyle style, const QString& localeIdentifier)
{
    return patternForStyles(style, DateStyle::None, localeIdentifier);
}

QString DateFormatter::patternForStyles(DateStyle dateStyle, DateStyle timeStyle, const QString& localeIdentifier)
{
    // With both styles None there is no pattern to find, so ICU is not asked.
    if (dateStyle == DateStyle::None && timeStyle == DateStyle::None)
        return QString();
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icuLocale(localeIdentifier)));
    // Only a SimpleDateFormat exposes its pattern; any other ICU subclass gives an empty one.
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromUnicode(pattern);
}

DateFormatter::Context DateFormatter::currentContext()
{
    return {currentLocaleIdentifier(), systemTimeZoneIdSeenLately()};
}

QString DateFormatter::currentLocaleIdentifier()
{
    // QLocale() is the application's default locale, named in the underscore form such as "de_DE".
    return QLocale().name();
}

} // namespace platform
