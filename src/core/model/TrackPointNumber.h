/*
 * Holds one channel value as a double with two flags, present and integer, so that integer and
 * real channels are told apart even though both are stored as double. Constructors pick the kind
 * from the argument's type, and stored rebuilds a number from raw parts. fromVariant and toVariant
 * carry the number through QVariant, with an absent number as an invalid QVariant.
 */
#pragma once

#include <QVariant>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// An optional channel value of a track point: absent, an integer or a floating
// number. The kind is kept so that archives write integers and reals apart.
class TrackPointNumber {
public:
    constexpr TrackPointNumber() = default;
    constexpr TrackPointNumber(std::nullopt_t) {}
    // Integers are held as double, so magnitudes above 2^53 lose their low bits.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr TrackPointNumber(T value) : m_value(double(value)), m_present(true), m_integer(true)
    {
    }
    template <std::floating_point T>
    constexpr TrackPointNumber(T value) : m_value(double(value)), m_present(true)
    {
    }
    // An empty optional leaves the number absent.
    template <class T>
    constexpr TrackPointNumber(const std::optional<T>& value)
    {
        if (value)
            *this = TrackPointNumber(*value);
    }
    static constexpr TrackPointNumber stored(double value, bool present, bool integer)
    {
        TrackPointNumber number;
        // An absent number made here holds 0.0 and is never an integer, just as the default
        // constructor leaves it. Equality of absent numbers therefore does not depend on the value
        // passed in.
        number.m_value = present ? value : 0.0;
        number.m_present = present;
        number.m_integer = present && integer;
        return number;
    }
    // A number QVariant (integer or floating); anything else is absent.
    static TrackPointNumber fromVariant(const QVariant& value);

    constexpr bool isPresent() const { return m_present; }
    constexpr explicit operator bool() const { return m_present; }
    constexpr bool isInteger() const { return m_integer; }
    // 0 when absent.
    constexpr double doubleValue() const { return m_value; }
    // Truncated towards zero; NaN gives 0 and values beyond the range saturate.
    constexpr qint64 integerValue() const { return toInteger(m_value); }
    QVariant toVariant() const;

    static constexpr qint64 toInteger(double value)
    {
        if (!(value == value))
            return 0;
        // This literal rounds to 2^63, the first double past the qint64 range, so the cast below
        // only sees values that fit.
        if (value >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (value <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(value);
    }

    // Same presence, kind and bits.
    bool operator==(const TrackPointNumber& other) const
    {
        // Two NaNs compare equal here, unlike under plain double comparison.
        return m_present == other.m_present && m_integer == other.m_integer
               && (std::isnan(m_value) ? std::isnan(other.m_value) : m_value == other.m_value);
    }

private:
    double m_value = 0.0;
    bool m_present = false;
    bool m_integer = false;
};

inline TrackPointNumber TrackPointNumber::fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TrackPointNumber(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    // A bool becomes the integer 0 or 1.
    case QMetaType::Bool:
        return TrackPointNumber(value.toLongLong());
    // Strings and other types give an absent number, even when they hold digits.
    default:
        return {};
    }
}

inline QVariant TrackPointNumber::toVariant() const
{
    if (!m_present)
        return {};
    // Integer numbers go back out as qint64 so that archives keep their kind.
    if (m_integer)
        return QVariant(qint64(m_value));
    return QVariant(m_value);
}
