#include "platform/core/DateFormatter.h"

#include <QLocale>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform {
namespace {

icu::UnicodeString toUnicode(const QString& text)
{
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
    if (id.startsWith(QLatin1String("UTC")) && id.size() > 3)
        id.replace(0, 3, QStringLiteral("GMT"));
    if (!zone.isValid() || id.isEmpty())
        id = QStringLiteral("GMT");
    icu::TimeZone* result = icu::TimeZone::createTimeZone(toUnicode(id));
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
    return U_FAILURE(status) ? QString() : fromUnicode(pattern);
}

} // namespace

struct DateFormatter::Impl {
    mutable QMutex mutex;
    QString localeIdentifier = currentLocaleIdentifier();
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    QString pattern;
    std::unique_ptr<icu::SimpleDateFormat> format;

    // Rebuilt after a setting changes; ICU formatters keep per-call state, so use is locked.
    icu::SimpleDateFormat* ensureFormat()
    {
        if (format)
            return format.get();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icuLocale(localeIdentifier);
        auto created = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
        if (U_FAILURE(status))
            return nullptr;
        auto* calendar = new icu::GregorianCalendar(icuTimeZone(timeZone), locale, status);
        if (U_FAILURE(status)) {
            delete calendar;
            return nullptr;
        }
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
    d->localeIdentifier = localeIdentifier;
    d->format.reset();
}

void DateFormatter::setTimeZone(const QTimeZone& zone)
{
    QMutexLocker lock(&d->mutex);
    d->timeZone = zone;
    d->format.reset();
}

void DateFormatter::setDateFormat(const QString& pattern)
{
    QMutexLocker lock(&d->mutex);
    if (pattern == d->pattern)
        return;
    d->pattern = pattern;
    if (d->format)
        d->format->applyPattern(toUnicode(pattern));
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
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date::fromUnixTime(parsed / 1000.0);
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
    const QString pattern = bestPattern(dateTemplate, localeIdentifier);
    QMutexLocker lock(&cacheMutex);
    cache.insert(key, pattern);
    return pattern;
}

QString DateFormatter::datePatternForStyle(DateStyle style, const QString& localeIdentifier)
{
    const icu::DateFormat::EStyle icuStyle = style == DateStyle::Short    ? icu::DateFormat::kShort
                                             : style == DateStyle::Medium ? icu::DateFormat::kMedium
                                             : style == DateStyle::Long   ? icu::DateFormat::kLong
                                                                          : icu::DateFormat::kFull;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icuStyle, icuLocale(localeIdentifier)));
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromUnicode(pattern);
}

QString DateFormatter::currentLocaleIdentifier()
{
    return QLocale().name();
}

} // namespace platform
