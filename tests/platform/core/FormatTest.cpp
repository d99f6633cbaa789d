/*
 * Tests the printf-style formatter that builds a QString from a format and a QVariantList. It
 * covers conversions, flags, width, precision, positional arguments, missing or mismatched
 * arguments, the variadic wrapper and the locale-aware variant.
 */
#include "platform/core/Format.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace platform;

TEST(Format, PlainConversions)
{
    // The rows pin down several rules. %x of -1 gives 32 bits and %lx gives 64. Halves round to
    // even: 2.5 to 2 and 1.25 to 1.2. A string argument to %d or %f is read for its leading
    // number. A missing argument prints (null) for %@ and 0 for %d. An unknown or trailing % stays
    // as text.
    const struct {
        const char* format;
        QVariantList arguments;
        const char* expected;
    } cases[] = {
        {"%@ has %d", {QStringLiteral("Run"), 3}, "Run has 3"},
        {"%ld|%lu|%.2ld", {qint64(-5), quint64(7), 5}, "-5|7|05"},
        {"%x %X %lx", {255, 255, -1}, "ff FF ffffffffffffffff"},
        {"%x %u", {-1, -1}, "ffffffff 4294967295"},
        {"%.0f %.1f %.2f %.3f %.5f", {2.5, 1.25, 1234.5, -0.0005, 1.0 / 3}, "2 1.2 1234.50 -0.001 0.33333"},
        {"100%% %5d|%-4d|%03d", {42, 7, 5}, "100%    42|7   |005"},
        {"%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"%1$@ %1$@ %2$d", {QStringLiteral("x"), 2}, "x x 2"},
        {"%@ %@ %@ %@", {QVariant(), 1.5, true, qint64(12)}, "(null) 1.5 1 12"},
        {"%d", {QStringLiteral(" 12 apples")}, "12"},
        {"%.1f", {QStringLiteral("2.25")}, "2.2"},
        {"missing %@ %d", {}, "missing (null) 0"},
        {"%k and trailing %", {}, "%k and trailing %"},
        {"%s|%.2s|%c", {QStringLiteral("abc"), QStringLiteral("xyz"), 65}, "abc|xy|A"},
        {"%*d", {4, 7}, "   7"},
    };
    // The format is streamed into the failure message so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(formatList(QString::fromUtf8(c.format), c.arguments).toStdString(), c.expected) << c.format;
}

TEST(Format, VariadicForm)
{
    // Plain C types are accepted: const char* for %@, std::size_t for %ld, and float for %.1f,
    // where 4.25f rounds to 4.2.
    EXPECT_EQ(stringWithFormat(QStringLiteral("%@: %ld of %.1f"), "km", std::size_t(3), 4.25f).toStdString(), "km: 3 of 4.2");
}

TEST(Format, LocalizedUsesDecimalSeparatorAndGrouping)
{
    // German groups with '.' and uses ',' for decimals, even inside a width. 1234 in %8d becomes
    // 1.234, padded to eight characters, and %05.1f of 3.25 becomes 003,2.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(localizedFormatList(german, QStringLiteral("%.2f|%d|%@|%8d|%05.1f"), {1234567.891, 1234567, 2.5, 1234, 3.25}).toStdString(),
              "1.234.567,89|1.234.567|2,5|   1.234|003,2");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // %x is neither grouped nor localized, and 999.96 rounds up across a group boundary to
    // 1,000.0.
    EXPECT_EQ(localizedFormatList(english, QStringLiteral("%d|%.1f|%x|%d"), {-1234, 999.96, 65535, 999}).toStdString(),
              "-1,234|1,000.0|ffff|999");
}

TEST(Format, DamagedWidthIsKeptAsText)
{
    // A width too large to honour leaves the whole conversion as literal text.
    EXPECT_EQ(formatList(QStringLiteral("%99999999d"), {1}), QStringLiteral("%99999999d"));
}
