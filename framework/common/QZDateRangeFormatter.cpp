/*
 * Builds locale-aware headings for a span of two dates: it asks the platform formatter for
 * localized patterns built from templates, formats each end, and joins the two with the translated
 * separator. rangeStringFromDate decides how much of the pattern each end repeats. Dates in
 * different years, or a locale whose full pattern does not contain its day-month pattern, get two
 * complete dates. Otherwise the shared month and year are written once. Every call resets the
 * pattern of the one formatter the object holds, even in const methods.
 */
#include "framework/common/QZDateRangeFormatter.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

using platform::Date;
using platform::DateFormatter;

namespace {

// Stands in for the day-month part of the full pattern, so the remaining frame (year and
// punctuation) is formatted once and the marker is then swapped for the joined parts.
const QString kPlaceholder = QStringLiteral("$$$$$");

} // namespace

QZDateRangeFormatter::QZDateRangeFormatter()
    : m_formatter(std::make_unique<DateFormatter>())
{
}

QZDateRangeFormatter::~QZDateRangeFormatter() = default;

QString QZDateRangeFormatter::stringFromDate(Date date, const QString& format) const
{
    // The pattern is set before every use, so no call depends on the pattern a previous call left
    // behind.
    m_formatter->setDateFormat(format);
    return m_formatter->stringFromDate(date);
}

QString QZDateRangeFormatter::concatenateDatePart(const QString& first, const QString& second) const
{
    return platform::localizedFormat(QStringLiteral("QZDateRangeFormatter:concat:%@%@"), first, second);
}

QString QZDateRangeFormatter::rangeStringFromDate(Date from, Date to, const platform::Calendar& calendar,
                                                  int option) const
{
    const QString locale = DateFormatter::currentLocaleIdentifier();
    const QString dayPattern = DateFormatter::dateFormatFromTemplate(QStringLiteral("d"), locale);
    const bool full = option == OptionFull;
    const QString partPattern = DateFormatter::dateFormatFromTemplate(full ? QStringLiteral("dMMMM") : QStringLiteral("dMMM"), locale);
    const QString fullPattern = DateFormatter::dateFormatFromTemplate(full ? QStringLiteral("dMMMMy") : QStringLiteral("dMMMy"), locale);
    // The numeric option changes only the case of two complete dates; ranges within one year still
    // spell or abbreviate the month.
    const QString separatePattern =
        option == OptionNumeric ? DateFormatter::dateFormatFromTemplate(QStringLiteral("dMy"), locale) : fullPattern;

    // Example: 30 December 2011 to 2 January 2012 takes this branch and gives two complete dates
    // joined by the separator.
    if (!fullPattern.contains(partPattern)
        || calendar.component(platform::CalendarUnitYear, from) != calendar.component(platform::CalendarUnitYear, to))
        return concatenateDatePart(stringFromDate(from, separatePattern), stringFromDate(to, separatePattern));

    QString joined;
    const bool sameMonth = calendar.component(platform::CalendarUnitMonth, from)
        == calendar.component(platform::CalendarUnitMonth, to);
    // Different months repeat the day and month on both ends ("March 30–April 2"). If the pattern
    // starts with the day, `from` keeps only its day ("3–5 March"). Otherwise `to` keeps only its
    // day ("March 3–5").
    if (!partPattern.contains(dayPattern) || !sameMonth)
        joined = concatenateDatePart(stringFromDate(from, partPattern), stringFromDate(to, partPattern));
    else if (partPattern.startsWith(dayPattern))
        joined = concatenateDatePart(stringFromDate(from, dayPattern), stringFromDate(to, partPattern));
    else
        joined = concatenateDatePart(stringFromDate(from, partPattern), stringFromDate(to, dayPattern));

    QString framePattern = fullPattern;
    // Example: the full pattern "MMMM d, y" with part "MMMM d" becomes "$$$$$, y". Formatting `to`
    // gives "$$$$$, 2012", and the marker then becomes "March 3–5", so the result is "March 3–5,
    // 2012".
    framePattern.replace(partPattern, kPlaceholder);
    return stringFromDate(to, framePattern).replace(kPlaceholder, joined);
}

QString QZDateRangeFormatter::rangeStringFromDate(Date from, Date to) const
{
    // Uses the full month option with the calendar from currentCalendarWithCustomFirstWeekDay.
    return rangeStringFromDate(from, to, currentCalendarWithCustomFirstWeekDay());
}
