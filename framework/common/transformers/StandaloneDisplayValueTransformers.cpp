/*
 * Four independent transformers that each turn a stored value into display form. They handle money
 * in the current locale, thousandths scaled to units and back, a slash-separated time-zone name
 * shortened to a region code and a place, and an HbA1c fraction shown as a percentage. The
 * currency and time-zone transformers treat an invalid input as no value but call raiseForValue on
 * a present value of the wrong type. The others go through numberInput and return no value when it
 * yields nothing. readableTimeZoneName is static and depends only on its argument and a fixed
 * table, so it can be called without an instance.
 */
#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QHash>
#include <QLocale>

namespace tf = platform::transformer;

QVariant CurrencyDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    // The invalid check comes before the type check, so a missing value returns empty instead of
    // reaching raiseForValue.
    if (!value.isValid())
        return {};
    if (!tf::isNumber(value))
        tf::raiseForValue(QStringLiteral("Value (%@) is not an NSNumber class."), value);
    // The default QLocale and an empty symbol argument let the locale supply its own currency
    // symbol, and precision 1 gives one decimal. For example, 12.34 shows as 12.3 with that
    // symbol.
    return QLocale().toCurrencyString(value.toDouble(), QString(), 1);
}

QVariant TarvikMilliUnitsUnitlessDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> number = tf::numberInput(value);
    // Forward multiplies by 1000, so 0.25 becomes 250.0. Reverse divides, so 250 becomes 0.25
    // again.
    return number ? QVariant(*number * 1000.0) : QVariant();
}

QVariant TarvikMilliUnitsUnitlessDisplayValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    const std::optional<double> number = tf::numberInput(value);
    return number ? QVariant(*number / 1000.0) : QVariant();
}

QString TimezoneDisplayValueTransformer::readableTimeZoneName(const QString& name)
{
    // A result of -1 (no slash) or 0 (leading slash) returns the name unchanged, so a name such as
    // "UTC" passes through as is.
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return name;
    // The table is built once. Any area name not listed maps to itself through value's default
    // argument.
    static const QHash<QString, QString> regionCodes{
        {QStringLiteral("Africa"), QStringLiteral("AF")},   {QStringLiteral("America"), QStringLiteral("AM")},
        {QStringLiteral("Antarctica"), QStringLiteral("AN")}, {QStringLiteral("Arctic"), QStringLiteral("AR")},
        {QStringLiteral("Asia"), QStringLiteral("AS")},     {QStringLiteral("Atlantic"), QStringLiteral("AT")},
        {QStringLiteral("Australia"), QStringLiteral("AU")}, {QStringLiteral("Europe"), QStringLiteral("EU")},
        {QStringLiteral("Indian"), QStringLiteral("IN")},   {QStringLiteral("Pacific"), QStringLiteral("PA")},
    };
    const QString region = name.left(slash).trimmed();
    QString place = name.mid(slash + 1).trimmed();
    const QString code = regionCodes.value(region, region);
    // A name ending in a slash, such as "Europe/", gives just the code "EU".
    if (place.isEmpty())
        return code;
    // Underscores become spaces, so "America/New_York" gives "AM, New York".
    place.replace(QLatin1Char('_'), QLatin1Char(' '));
    // The search starts at index 1, so a slash at the place's first character is never a split
    // point. A two-level place is reversed: "America/Argentina/Buenos_Aires" gives the place
    // "Buenos Aires, Argentina" and the result "AM, Buenos Aires, Argentina".
    const qsizetype innerSlash = place.indexOf(QLatin1Char('/'), 1);
    if (innerSlash > 0)
        place = platform::stringWithFormat(QStringLiteral("%@, %@"), place.mid(innerSlash + 1), place.left(innerSlash));
    return platform::stringWithFormat(QStringLiteral("%@, %@"), code, place);
}

QVariant TimezoneDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    // Only a present, non-string value reaches raiseForValue.
    if (!tf::isString(value))
        tf::raiseForValue(QStringLiteral("Value (%@) is not NSString."), value);
    return readableTimeZoneName(value.toString());
}

QVariant HemoglobinA1CDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> fraction = tf::numberInput(value);
    if (!fraction)
        return {};
    // The fraction is scaled to percent and printed with two decimals, and %% prints a literal
    // percent sign. For example, 0.065 prints as 6.50 followed by the sign. The key is localized
    // on every call.
    return platform::stringWithFormat(platform::localized(QStringLiteral("METR-HBA1C:%.2f\\U200A%%")), *fraction * 100.0);
}
