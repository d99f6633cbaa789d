/*
 * Parses and writes numbers in the default QLocale, making a fresh locale on each call. With
 * NumberStyle::None, group separators are rejected when reading and left out when writing. Decimal
 * keeps the locale's normal handling.
 */
#include "framework/common/QZNumberFormatter.h"

#include "platform/core/Localization.h"

#include <QLocale>

bool QZNumberFormatter::parseNumber(const QString& text, double* number) const
{
    QLocale locale;
    // In an English locale, "1,234" fails to parse under None but reads as 1234 under Decimal.
    if (m_numberStyle == NumberStyle::None)
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = locale.toDouble(text.trimmed(), &ok);
    if (ok)
        *number = parsed;
    return ok;
}

bool QZNumberFormatter::getObjectValue(QVariant* object, const QString& text, QString* error) const
{
    double number = 0.0;
    if (parseNumber(text, &number)) {
        *object = number;
        return true;
    }
    // Blank text is always accepted as no value. Unreadable text is accepted the same way only
    // when invalid values are ignored.
    if (text.trimmed().isEmpty() || m_ignoreInvalidValues) {
        *object = QVariant();
        return true;
    }
    if (error)
        *error = platform::localized(QStringLiteral("FORMATTER:Invalid number"));
    return false;
}

QString QZNumberFormatter::stringForObjectValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    QLocale locale;
    if (m_numberStyle == NumberStyle::None)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Fixed notation with up to m_maximumFractionDigits digits, then trimmed: with 3 digits, 2.5
    // gives "2.500" and then "2.5", and 3 gives "3.000", then "3.", then "3".
    QString text = locale.toString(value.toDouble(), 'f', m_maximumFractionDigits);
    // Trailing zeros of the fraction are not shown ("2.5", not "2.500").
    const QString point = locale.decimalPoint();
    // Zeros are stripped only after a decimal point, so "100" written with zero fraction digits
    // stays "100".
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}
