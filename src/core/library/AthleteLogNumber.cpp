/*
 * Converts athlete log numbers to and from QVariant and orders them. fromVariant takes the kind
 * from the variant's type and toVariant writes it back in that kind. compare works exactly on
 * whole numbers when both values are whole, and on doubles otherwise.
 */
#include "src/core/library/AthleteLogNumber.h"

#include "platform/core/VariantNumbers.h"

AthleteLogNumber AthleteLogNumber::fromVariant(const QVariant& value)
{
    // Floating types are tested first, so they never become whole numbers.
    if (platform::isFloatingVariant(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::ULongLong)
        return qint64(value.toULongLong());
    // Booleans become 0 or 1.
    if (platform::isIntegerVariant(value) || value.typeId() == QMetaType::Bool)
        return value.toLongLong();
    return {};
}

QVariant AthleteLogNumber::toVariant() const
{
    switch (m_kind) {
    case Kind::Integer: return QVariant(m_integer);
    case Kind::Floating: return QVariant(m_floating);
    case Kind::None: break;
    }
    return {};
}

platform::ComparisonResult AthleteLogNumber::compare(const AthleteLogNumber& other) const
{
    // Two whole numbers are compared without going through double, which keeps large values exact.
    if (isInteger() && other.isInteger())
        return m_integer < other.m_integer   ? platform::OrderedAscending
               : m_integer > other.m_integer ? platform::OrderedDescending
                                             : platform::OrderedSame;
    const double a = toDouble();
    const double b = other.toDouble();
    return a < b ? platform::OrderedAscending : a > b ? platform::OrderedDescending : platform::OrderedSame;
}

bool AthleteLogNumber::operator==(const AthleteLogNumber& other) const
{
    // Absent equals absent only, and it never equals any present value.
    if (!hasValue() || !other.hasValue())
        return hasValue() == other.hasValue();
    return compare(other) == platform::OrderedSame;
}
