#include "framework/common/transformers/DateValueTransformers.h"

#include "platform/Date.h"
#include "platform/Localization.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The date in local time; raises for anything that is not a date.
QDateTime localDateTime(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<platform::Date>())
        return value.value<platform::Date>().toDateTime().toLocalTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime();
    platform::transformer::raiseForValue(QStringLiteral("Value (%@) is not an NSDate."), value);
}

} // namespace

QString FriendlyTimeOfDayValueTransformer::keyForHour(int hour)
{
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
    return platform::localized(keyForHour(localDateTime(value).time().hour()));
}

QVariant DayOfWeekValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    return QLocale().standaloneDayName(localDateTime(value).date().dayOfWeek(), QLocale::LongFormat);
}
