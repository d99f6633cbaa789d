#pragma once

#include "framework/common/DateParsing.h"
#include "src/core/model/TrackPointNumber.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <limits>
#include <optional>

// The JSON readers take a value only when it has the kind they expect; a value of another kind
// counts as absent. Booleans are no numbers here, except where a field is a boolean number.
namespace JSONImport {

// A finite number (a number too large for a double reads as none).
inline std::optional<double> numberValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

inline std::optional<double> number(const QJsonObject& object, QLatin1String key)
{
    return numberValue(object.value(key));
}

inline std::optional<QString> text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

inline std::optional<QJsonObject> objectValue(const QJsonValue& value)
{
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

template <typename Key> std::optional<QJsonObject> object(const QJsonObject& object, const Key& key)
{
    return objectValue(object.value(key));
}

template <typename Key> std::optional<QJsonArray> array(const QJsonObject& object, const Key& key)
{
    const QJsonValue value = object.value(key);
    return value.isArray() ? std::optional(value.toArray()) : std::nullopt;
}

// A boolean number: true and false as well as numbers (non-zero is true).
inline std::optional<bool> booleanNumberValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (const auto number = numberValue(value))
        return *number != 0;
    return std::nullopt;
}

// The number truncated toward zero; 0 when it lies outside the 64-bit range.
inline qint64 truncatedInteger(double value)
{
    constexpr double limit = 9223372036854775807.0;
    return std::isfinite(value) && value > -limit && value < limit ? qint64(value) : 0;
}

// The number or 0.
inline double numberOrZero(const QJsonObject& object, QLatin1String key)
{
    return number(object, key).value_or(0);
}

inline TrackPointNumber trackNumber(const std::optional<double>& value)
{
    return value ? TrackPointNumber(*value) : TrackPointNumber();
}

inline TrackPointNumber trackInteger(const std::optional<double>& value)
{
    return value ? TrackPointNumber(truncatedInteger(*value)) : TrackPointNumber();
}

// An ISO 8601 time stamp; none without a text or when it is unreadable.
inline std::optional<platform::Date> gpsDate(const std::optional<QString>& text)
{
    return text ? dateWithGPSTimeStamp(*text) : std::nullopt;
}

} // namespace JSONImport
