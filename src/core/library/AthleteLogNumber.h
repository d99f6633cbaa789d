#pragma once

#include "platform/core/Comparison.h"

#include <QVariant>
#include <cmath>
#include <concepts>
#include <optional>

// One optional measure of the athlete log: absent, a whole number or a floating one.
// The kind travels with the value through copies, key-value coding and archives,
// because the text form writes whole numbers without decimals ("72" against "72.00").
class AthleteLogNumber {
public:
    enum class Kind : quint8 { None, Integer, Floating };

    constexpr AthleteLogNumber() = default;
    constexpr AthleteLogNumber(std::nullopt_t) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr AthleteLogNumber(T value) : m_kind(Kind::Integer), m_integer(qint64(value))
    {
    }
    template <std::floating_point T>
    constexpr AthleteLogNumber(T value) : m_kind(Kind::Floating), m_floating(double(value))
    {
    }
    // Only numbers count; anything else (text, dates, null) is no value. Booleans are whole numbers.
    static AthleteLogNumber fromVariant(const QVariant& value);
    QVariant toVariant() const;

    constexpr Kind kind() const { return m_kind; }
    constexpr bool hasValue() const { return m_kind != Kind::None; }
    constexpr explicit operator bool() const { return hasValue(); }
    constexpr bool isInteger() const { return m_kind == Kind::Integer; }
    constexpr bool isFloating() const { return m_kind == Kind::Floating; }

    // 0 when absent.
    constexpr double toDouble() const
    {
        return m_kind == Kind::Floating ? m_floating : m_kind == Kind::Integer ? double(m_integer) : 0.0;
    }
    // Floating values truncated toward zero; 0 when absent.
    qint64 toInteger() const
    {
        if (m_kind == Kind::Integer)
            return m_integer;
        return m_kind == Kind::Floating && std::isfinite(m_floating) ? qint64(m_floating) : 0;
    }
    std::optional<double> optionalDouble() const
    {
        return hasValue() ? std::optional(toDouble()) : std::nullopt;
    }

    // The numeric order of two present values.
    platform::ComparisonResult compare(const AthleteLogNumber& other) const;
    // Numeric equality whatever the kinds (70 equals 70.0); absent equals absent only.
    bool operator==(const AthleteLogNumber& other) const;

private:
    Kind m_kind = Kind::None;
    union {
        qint64 m_integer = 0;
        double m_floating;
    };
};
