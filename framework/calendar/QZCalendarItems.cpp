/*
 * Yields an item's date only when its "date" value holds exactly a platform::Date; otherwise none.
 */
#include "framework/calendar/QZCalendarItems.h"

std::optional<platform::Date> QZCalendarItemDate(const platform::Object& item)
{
    const QVariant value = item.valueForKey(kQZCalendarItemDateKey);
    if (value.metaType() != QMetaType::fromType<platform::Date>())
        return std::nullopt;
    return value.value<platform::Date>();
}
