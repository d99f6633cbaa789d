/*
 * Tests NumberParsing's lenient reads. Each skips leading whitespace, reads the longest leading
 * number, ignores what follows, and gives zero when no number starts the text.
 */
#include "platform/core/NumberParsing.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

using namespace platform;

TEST(NumberParsing, DoubleValueReadsTheLeadingNumberOnly)
{
    // An exponent with no digits is dropped, so 1e is 1. A comma ends the number, so 12,5 is 12. A
    // hex prefix is not understood, so 0x10 reads only 0. Underflow gives 0, and overflow gives
    // infinity with its sign.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"3.25", 3.25},  {"  \t-1.5kg", -1.5}, {"+.5", 0.5},   {"7.", 7},        {"1e3", 1000},
        {"1e", 1},       {"2E-2x", 0.02},      {"abc", 0},     {"", 0},          {".", 0},
        {"-", 0},        {"12,5", 12},         {"1.2.3", 1.2}, {"0x10", 0},      {"  42  ", 42},
        {"1e-400", 0},   {"-1e400", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NumberParsing::doubleValue(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(NumberParsing, DoubleValueIgnoresTheLocale)
{
    const QLocale previous;
    // Even with a German default locale, '.' stays the decimal separator.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(NumberParsing::doubleValue(QStringLiteral("1.5")), 1.5);
    QLocale::setDefault(previous);
}

TEST(NumberParsing, IntegersTruncateAndSaturate)
{
    // Fractions are cut off, not rounded. An int saturates at its maximum, while longLongValue
    // reads the 64-bit minimum exactly and clamps larger values to the maximum.
    EXPECT_EQ(NumberParsing::intValue(QStringLiteral(" 3.9")), 3);
    EXPECT_EQ(NumberParsing::intValue(QStringLiteral("-17 apples")), -17);
    EXPECT_EQ(NumberParsing::intValue(QStringLiteral("x5")), 0);
    EXPECT_EQ(NumberParsing::intValue(QStringLiteral("99999999999")), std::numeric_limits<int>::max());
    EXPECT_EQ(NumberParsing::longLongValue(QStringLiteral("99999999999")), 99999999999LL);
    EXPECT_EQ(NumberParsing::longLongValue(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(NumberParsing::longLongValue(QStringLiteral("123456789012345678901")), std::numeric_limits<qint64>::max());
}

TEST(NumberParsing, BoolValue)
{
    // Yes, y, true and T words count as true, and so does any nonzero integer such as 007 or -2.
    // Zero, blank text and other words count as false.
    for (const char* yes : {"YES", "yes", "true", "T", "1", " 007", "-2"})
        EXPECT_TRUE(NumberParsing::boolValue(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"NO", "false", "0", "", "  ", "000", "maybe"})
        EXPECT_FALSE(NumberParsing::boolValue(QString::fromUtf8(no))) << no;
}
