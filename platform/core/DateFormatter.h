#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QTimeZone;

namespace platform {

// Formats and parses dates with Unicode date patterns ("yyyy-MM-dd", "LLLL",
// "cccc", "xxxx") or with the locale's date and time styles, Gregorian calendar.
// Defaults: the application's locale and the system time zone. Safe to share
// between threads.
class DateFormatter {
public:
    // The platform's styles of a date part or a time part; None leaves the part out.
    enum class DateStyle { None, Short, Medium, Long, Full };

    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // A locale identifier such as "en_US" or "en_US_POSIX".
    void setLocale(const QString& localeIdentifier);
    void setTimeZone(const QTimeZone& zone);
    // A pattern of its own; the styles are then no longer used.
    void setDateFormat(const QString& pattern);
    QString dateFormat() const;
    // The pattern follows the locale's styles (also after a change of locale).
    void setDateStyle(DateStyle style);
    void setTimeStyle(DateStyle style);
    DateStyle dateStyle() const;
    DateStyle timeStyle() const;

    QString stringFromDate(Date date) const;
    // Strict: the whole pattern must match.
    std::optional<Date> dateFromString(const QString& text) const;

    // Weekday names of the formatter's locale, Sunday first: whole names as they stand alone
    // ("Monday"), abbreviated ("Mon"), abbreviated as they stand alone, and one-letter ("M").
    QStringList standaloneWeekdaySymbols() const;
    QStringList shortWeekdaySymbols() const;
    QStringList shortStandaloneWeekdaySymbols() const;
    QStringList veryShortWeekdaySymbols() const;

    // The locale's pattern for a template of fields ("dMMMMy" → "MMMM d, y" in English).
    static QString dateFormatFromTemplate(const QString& dateTemplate, const QString& localeIdentifier);
    // The locale's pattern of a date style ("M/d/yy" for the short style in American English).
    static QString datePatternForStyle(DateStyle style, const QString& localeIdentifier);
    // The locale's pattern of a date style and a time style together; empty for two None.
    static QString patternForStyles(DateStyle dateStyle, DateStyle timeStyle, const QString& localeIdentifier);
    // The application's locale as an identifier for the calls above.
    static QString currentLocaleIdentifier();

    // What formatted texts depend on besides their date: the locale and the system's zone. Caches of
    // formatted texts keep the one they were made under and start again when it changes.
    struct Context {
        QString localeIdentifier;
        QByteArray systemZone;
        bool operator==(const Context&) const = default;
    };
    static Context currentContext();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
