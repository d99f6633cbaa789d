#include "src/import/xml/XMLValues.h"

#include "framework/common/DateParsing.h"
#include "platform/core/Log.h"

#include <QRandomGenerator>
#include <QString>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <gtest/gtest.h>

namespace {

// What the readers got before reading bytes: QString's number, none when it is no number.
std::optional<double> qtNumber(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Fails when only one side reads a number; when both do, the raw bits are compared.
void expectSameNumber(const std::string& text)
{
    const std::optional<double> expected = qtNumber(text);
    const std::optional<double> read = XMLImport::numberFromText(text);
    ASSERT_EQ(read.has_value(), expected.has_value()) << text;
    // NaN is checked only for presence, since NaN never compares equal to itself.
    if (expected && !std::isnan(*expected)) { // bit for bit, so -0 and the last digit count
        EXPECT_EQ(std::bit_cast<quint64>(*read), std::bit_cast<quint64>(*expected)) << text;
    }
}

} // namespace

TEST(XMLValues, NumbersEqualQStringsReading)
{
    // The cases include signs, leading zeros, 2^53+1 and other values beyond double precision,
    // out-of-range exponents, a comma decimal, hex, stray characters and an empty string.
    for (const char* text :
         {"46.5", "-12.25", "0", "-0", "-0.0", "000123.4500", "52.097312388941646", "6.641664756461978",
          "0.1", "0.3", "123456789012345", "1234567890123456789", "9007199254740993", "1.7976931348623157",
          "46.5000000000000000000001", "0.000000000000000000000000001", " 46.5 ", "\n\t46.5\r\n", "+46.5", "46.",
          ".5", "-.5", "1e2", "4.6E+1", "inf", "-inf", "nan", "1e400", "46,5", "0x10", "abc", "", " ", "-", "1.2.3",
          "12a", "\u00a046.5"})
        expectSameNumber(text);

    // Plain decimals of every length up to 20 digits, as devices write them.
    QRandomGenerator random(7);
    // Each round builds a number of 1 to 20 digits. A point index of 0, or one equal to digits,
    // inserts no point, so whole numbers are covered too.
    for (int round = 0; round < 20000; ++round) {
        const int digits = 1 + int(random.bounded(20));
        std::string text = random.bounded(2) ? "-" : "";
        const int point = int(random.bounded(digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point && i > 0)
                text += '.';
            text += char('0' + random.bounded(10));
        }
        expectSameNumber(text);
    }
}

// Long decimals as devices write them (exact expansions of single-precision values, 17-digit
// doubles) and the hard cases of rounding: expansions of values half-way between two doubles
// and numbers a digit's width beside them.
TEST(XMLValues, LongDecimalsEqualQStringsReadingAtEveryRoundingEdge)
{
    for (const char* text : {"52.09731238894164562225341796875", "6.64166475646197795867919921875",
                             "6.80000019073486328125", "-0.000000000000000000000000000123456789012345678901",
                             "1234567890123456789012.5", "0.99999999999999999999", "9999999999999999999.9",
                             "00000000000000000000000000000000000001.5", "0.00000000000000000000000000000000000000"})
        expectSameNumber(text);
    QRandomGenerator random(11);
    // Prints the value with 60 decimals, trims the trailing zeros and a bare point, then keeps at
    // most 40 characters, which may cut the expansion short.
    const auto exact = [](double value) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%.60f", value);
        std::string text(buffer);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text.substr(0, 40);
    };
    for (int round = 0; round < 20000; ++round) {
        // base lies in [0.5, 1.5) scaled by 2^-12 to 2^11.
        const double base = std::ldexp(random.generateDouble() + 0.5, int(random.bounded(24)) - 12);
        expectSameNumber(exact(double(float(base))));
        // Half-way between a double and the next one up: a tie that one more digit decides.
        const long double midpoint = (static_cast<long double>(base) + std::nextafter(base, 2 * base)) / 2;
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%.40Lf", midpoint);
        std::string text(buffer);
        text.erase(text.find_last_not_of('0') + 1);
        expectSameNumber(text.substr(0, 40));
        // The midpoint cut to 18 to 25 characters lands just beside the tie, where dropped digits
        // change which way it rounds.
        for (const int length : {18, 19, 20, 21, 25})
            expectSameNumber(text.substr(0, size_t(length)));
        // Lowering the last digit by one gives a number just below the tie.
        if (!text.empty() && text.back() >= '1') {
            text.back() = char(text.back() - 1);
            expectSameNumber(text.substr(0, 40));
        }
        // A random decimal of 16 to 39 digits, with the point somewhere after the first digit.
        std::string digits = random.bounded(2) ? "-" : "";
        const int length = 16 + int(random.bounded(24));
        const int point = 1 + int(random.bounded(length - 1));
        for (int i = 0; i < length; ++i)
            digits += (i == point ? "." : "") + std::string(1, char('0' + random.bounded(10)));
        expectSameNumber(digits);
    }
}

TEST(XMLValues, WholeNumbersDropTheFractionAndRefuseWhatNoIntegerHolds)
{
    // The fraction is dropped toward zero, so -3.7 gives -3, not -4.
    EXPECT_EQ(XMLImport::wholeNumberOrZero("141.9"), 141.0);
    EXPECT_EQ(XMLImport::wholeNumberOrZero("-3.7"), -3.0);
    // Text that is no number gives 0.
    EXPECT_EQ(XMLImport::wholeNumberOrZero("beats"), 0.0);
    // Beyond 64 bits the conversion has no defined value: such a number reads as 0.
    for (const char* text : {"1e30", "-1e30", "inf", "nan", "9223372036854775808"})
        EXPECT_EQ(XMLImport::wholeNumberOrZero(text), 0.0) << text;
}

TEST(XMLValues, TimeStampsEqualTheGeneralParser)
{
    // Log output is discarded for the rest of the test.
    platform::setLogSink([](const QString&) {});
    // The cases cover fractions, offsets in several forms, leap days, out-of-range fields, a
    // lowercase z, missing parts and trailing text. For each one, both parsers must give the same
    // result.
    for (const char* text :
         {"2020-04-18T11:10:44Z", "2020-04-18T11:10:44.000Z", "2020-04-18T11:10:44.123456Z",
          "2020-04-18T11:10:44.9", "2020-04-18T11:10:44", "2020-04-18T11:10:44+02:00", "2020-04-18T11:10:44-0330",
          "2020-04-18T11:10:44.5+05:50", "2020-04-18T11:10:44+00:00", "2020-04-18T11:10:44+14:00",
          "2020-04-18T11:10:44-05", "  2020-04-18T11:10:44Z\n", "2020-04-18 11:10:44Z", "2021-02-30T07:00:09Z",
          "2020-12-31T23:59:59Z", "2000-02-29T00:00:00Z", "1900-03-01T00:00:00Z", "1969-12-31T23:59:59Z",
          "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z", "2020-04-18T11:10:60Z", "2020-04-18T24:00:00Z",
          "2020-13-01T00:00:00Z", "2020-00-10T00:00:00Z", "2020-04-00T00:00:00Z", "2020-04-18T11:10:44z",
          "2020-04-18T11:10:44.Z", "2020-4-8T1:0:4Z", "2020-04-18T11:10Z", "2020-04-18", "2020-04-18T11:10:44 Z",
          "2020-04-18T11:10:44Z junk", "2020-04-18T11:10:44+2:00", "bad", ""})
        EXPECT_EQ(XMLImport::dateFromGPSText(text), dateWithGPSTimeStamp(QString::fromLatin1(text))) << text;
}
