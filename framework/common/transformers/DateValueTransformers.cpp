/*
 * Turns a date into display text in two ways: the part of the day it falls in, as a localized
 * label, and its full weekday name. Both accept platform::Date or QDateTime through dateValue,
 * which raises for any other type. An invalid value gives an invalid result before dateValue is
 * reached.
 */
#include "framework/common/transformers/DateValueTransformers.h"

#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

#include <QDateTime>

namespace {

// Raises for anything that is not a date.
platform::Date dateValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<platform::Date>())
        return value.value<platform::Date>();
    if (value.typeId() == QMetaType::QDateTime)
        return platform::Date::fromDateTime(value.toDateTime());
    platform::transformer::raiseForValue(QStringLiteral("Value (%@) is not an NSDate."), value);
}

// One formatter for all instances, made on first use and kept.
const platform::DateFormatter& weekdayFormatter()
{
    // Function-local static initialisation runs once, even if the first calls are concurrent, so
    // the weekday pattern is set before any caller sees the formatter.
    static const platform::DateFormatter* formatter = [] {
        auto* made = new platform::DateFormatter;
        made->setDateFormat(QStringLiteral("cccc"));
        return made;
    }();
    return *formatter;
}

} // namespace

QString FriendlyTimeOfDayValueTransformer::keyForHour(int hour)
{
    // Hours 5 to 8 are morning. Anything the chain misses falls through to night: 21 to 4, and any
    // value outside 0 to 23. So 13 gives noon and 21 gives night.
    if (hour >= 5 && hour <= 8)
        return QStringLiteral("FTVT:Morning");
    if (hour >= 9 && hour <= 11)
        return QStringLiteral("FTVT:Late Morning");
    if (hour >= 12 && hour <= 13)
        return QStringLiteral("FTVT:Noon");
    if (hour >= 14 && hour <= 16)
        return QStringLiteral("FTVT:Afternoon");
    if (hour >= 17 && hour <= 20)
        return QStringLiteral("FTVT:Evening");
    return QStringLiteral("FTVT:Night");
}

QVariant FriendlyTimeOfDayValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    const int hour = platform::Calendar::current().component(platform::CalendarUnitHour, dateValue(value));
    return platform::localized(keyForHour(hour));
}

QVariant DayOfWeekValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    return weekdayFormatter().stringFromDate(dateValue(value));
}
