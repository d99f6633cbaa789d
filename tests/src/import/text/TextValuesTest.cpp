/*
 * Checks TextImport::numberOrZero against fixed cases and against std::from_chars on 50000 random
 * decimal texts.
 */
#include "src/import/text/TextValues.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

// Plain decimals are read straight from the characters; every form must read as the general
// readers read it (from_chars rounds correctly).
TEST(TextValues, NumbersOfFieldsReadAsTheGeneralReaders)
{
    // Reading stops at the first character that does not fit, so "12,5" gives 12 and "1.2.3" gives
    // 1.2. A lone sign, letters or an empty text give 0, and "-0" must keep its sign, which
    // signbit checks.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5},      {"-0", -0.0},         {"007", 7},           {"12,5", 12},
        {"5.", 5},           {".5", 0.5},          {" 7", 7},            {"+3", 3},
        {"1.2.3", 1.2},      {"1e3", 1000},        {"-", 0},             {"abc", 0},
        {"", 0},             {"99999999999999.9", 99999999999999.9}, {"1234567890.123456", 1234567890.123456},
    };
    for (const auto& c : cases) {
        const double read = TextImport::numberOrZero(QString::fromLatin1(c.text));
        EXPECT_EQ(read, c.value) << c.text;
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }

    // A fixed seed makes the same texts on every run.
    std::mt19937_64 random(11);
    int mismatches = 0;
    for (int index = 0; index < 50000; ++index) {
        // Up to 19 digits, so that the general way is compared as well.
        const int digits = 1 + int(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        // The point is inserted before digit number `point`, never before the first digit, so
        // "-12.5" or "7" can be made but never ".5".
        const int point = int(random() % size_t(digits));
        for (int digit = 0; digit < digits; ++digit) {
            if (digit == point && digit > 0)
                text += '.';
            text += char('0' + random() % 10);
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const double read = TextImport::numberOrZero(QString::fromStdString(text));
        // Only the first four mismatches are reported, while the count still covers all of them.
        if (read != expected && ++mismatches < 5)
            ADD_FAILURE() << text << " read " << read;
    }
    EXPECT_EQ(mismatches, 0);
}
