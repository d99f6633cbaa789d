/*
 * Classifies a QVariant by the metatype it holds, so callers can tell integer and floating numbers
 * apart or accept both as numbers; booleans, strings and all other types report false.
 */
#pragma once

#include <QVariant>

namespace platform {

// The integer types a QVariant may hold; booleans are not among them.
inline bool isIntegerVariant(const QVariant& value)
{
    // Only the stored type id is checked, so a string such as "3" does not count as a number here.
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

inline bool isFloatingVariant(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

inline bool isNumberVariant(const QVariant& value)
{
    return isIntegerVariant(value) || isFloatingVariant(value);
}

} // namespace platform
