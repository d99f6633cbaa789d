/*
 * Checks that currencyStringFromNumber takes its symbol, grouping and decimal separators from an
 * explicit locale name, or from the default QLocale when none is given.
 */
#include "platform/core/CurrencyFormatting.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// ICU puts a no-break space between amount and symbol in some locales.
QString plainSpaces(QString text)
{
    // U+00A0 is the no-break space and U+202F the narrow no-break space; both become plain spaces
    // so the expected strings can be written plainly.
    return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

} // namespace

TEST(CurrencyFormattingTest, UsesTheLocalesCurrencyAndSeparators)
{
    EXPECT_EQ(currencyStringFromNumber(1234.5, QStringLiteral("en_US")), "$1,234.50");
    EXPECT_EQ(plainSpaces(currencyStringFromNumber(1234.5, QStringLiteral("de_DE"))), "1.234,50 €");

    const QLocale previous;
    // The default locale is process-wide, so the previous one is saved and put back after the
    // check.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(plainSpaces(currencyStringFromNumber(12.0)), "12,00 €");
    QLocale::setDefault(previous);
}
