#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

class QLocale;

// Format strings in the platform's style: %@ (an object's description), %d %i %u
// %x %X %o %c %s %f %e %g with flags, width, precision ("%.2ld", "%05.1f") and
// length modifiers (hh h l ll q z t j L), %% for a percent sign, and positional
// arguments ("%2$@ %1$d") so that a translation may reorder them.
// Arguments are QVariants; numbers are converted to what the conversion needs
// (text is read leniently), and a missing argument prints as "(null)" or 0.
namespace platform {

// Plain form: "." as decimal point, no grouping.
QString formatList(const QString& format, const QVariantList& arguments);

// Locale-aware form: the locale's decimal separator, and digit grouping for
// decimal integers and fixed-point numbers.
QString localizedFormatList(const QLocale& locale, const QString& format, const QVariantList& arguments);
// The same with the application's default locale.
QString localizedFormatList(const QString& format, const QVariantList& arguments);

// An object's description, as %@ prints it.
QString formatDescription(const QVariant& value);

template <typename T>
QVariant formatArgument(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(value);
    else if constexpr (std::is_enum_v<T>)
        return QVariant(qint64(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return QVariant(qint64(value));
    else if constexpr (std::is_integral_v<T>)
        return QVariant(quint64(value));
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(double(value));
    else if constexpr (std::is_same_v<T, QVariant>)
        return value;
    else if constexpr (std::is_constructible_v<QVariant, const T&>)
        return QVariant(value);
    else
        return QVariant::fromValue(value);
}

template <typename... Args>
QString stringWithFormat(const QString& format, const Args&... arguments)
{
    return formatList(format, QVariantList{formatArgument(arguments)...});
}

template <typename... Args>
QString localizedStringWithFormat(const QString& format, const Args&... arguments)
{
    return localizedFormatList(format, QVariantList{formatArgument(arguments)...});
}

} // namespace platform
