/*
 * Two display-only cell formatters: dates go through a configured DateFormatter, numbers get a
 * fixed count of decimals, and any other value shows as its QVariant text.
 */
#include "platform/ui/ValueCellFormatters.h"

#include "platform/core/Date.h"

namespace platform {

DateCellFormatter::DateCellFormatter(DateFormatter::DateStyle dateStyle, DateFormatter::DateStyle timeStyle)
{
    m_formatter.setDateStyle(dateStyle);
    m_formatter.setTimeStyle(timeStyle);
}

QString DateCellFormatter::stringForObjectValue(const QVariant& value) const
{
    // Matched by exact user type, so a QDateTime or a string holding a date falls back to
    // toString.
    return value.userType() == qMetaTypeId<Date>() ? m_formatter.stringFromDate(value.value<Date>()) : value.toString();
}

QString DecimalCellFormatter::stringForObjectValue(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every listed numeric type goes through double, e.g. Int 7 with m_decimals 2 gives
        // "7.00"; Bool and Char are not listed and use toString.
        return QString::number(value.toDouble(), 'f', m_decimals);
    default:
        return value.toString();
    }
}

} // namespace platform
