/*
 * Formats an amount as currency with ICU for a canonicalized locale identifier, falling back to
 * the plain number with two decimals when ICU cannot build the formatter; the one-argument form
 * uses the application's locale.
 */
#include "platform/core/CurrencyFormatting.h"

#include "platform/core/DateFormatter.h"

#include <memory>
#include <unicode/numfmt.h>

namespace platform {

QString currencyStringFromNumber(double amount, const QString& localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::createCanonical(localeIdentifier.toUtf8().constData());
    const std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(locale, status));
    if (U_FAILURE(status) || !format)
        return QString::number(amount, 'f', 2);
    icu::UnicodeString text;
    format->format(amount, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString currencyStringFromNumber(double amount)
{
    return currencyStringFromNumber(amount, DateFormatter::currentLocaleIdentifier());
}

} // namespace platform
