/*
 * Checks numeric helpers: rounding to "nice" axis and time steps, axis start offsets, decimal
 * exponents and four-digit rounding, and rubber-band and log-damped offsets. It also covers
 * clamping, cubic Bézier values, pace from speed, plural text choice and comparisons. expectAll
 * runs a table of input and expected pairs through one single-argument function and labels each
 * failure with the name and input.
 */
#include "framework/common/NumberFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NumberCase {
    double input;
    double expected;
};

void expectAll(double (*function)(double), std::initializer_list<NumberCase> cases, const char* name)
{
    for (const NumberCase& c : cases)
        EXPECT_DOUBLE_EQ(function(c.input), c.expected) << name << "(" << c.input << ")";
}

} // namespace

TEST(NumberFunctions, NiceNumbers)
{
    // Signs are kept and zero stays zero. With the option false, 3.2 and 80 go to 5 and 100
    // instead of 2.5 and 75.
    expectAll(QZNiceNumber,
              {{0, 0}, {0.37, 0.5}, {-0.37, -0.5}, {1, 1}, {1.6, 2}, {3.2, 2.5}, {8, 10}, {9, 10}, {80, 75},
               {90, 100}, {130, 100}, {0.1, 0.1}, {4200, 5000}, {12000, 10000}},
              "QZNiceNumber");
    EXPECT_DOUBLE_EQ(QZNiceNumberWithOptions(false, 3.2), 5);
    EXPECT_DOUBLE_EQ(QZNiceNumberWithOptions(false, 80), 100);
    // Integer steps never fall below 1 in size: 0 and 0.3 give 1, and 3.2 gives 5 rather than 2.5.
    expectAll(QZNiceIntegerStep, {{0.3, 1}, {-0.3, -1}, {3.2, 5}, {0, 1}, {27, 50}, {17, 20}}, "QZNiceIntegerStep");
}

TEST(NumberFunctions, NiceTimeSteps)
{
    // Seconds snap to the listed steps, signs kept: 0 gives 5, 6 gives 15, 200 gives 150 and 3601
    // gives 3600.
    expectAll(QZNiceTimeInterval,
              {{0, 5}, {5, 5}, {6, 15}, {15, 15}, {29, 30}, {40, 60}, {-40, -60}, {60, 60}, {61, 60}, {200, 150},
               {3600, 3000}, {3601, 3600}, {4000, 3600}, {9000, 9000}, {-20000, -18000}},
              "QZNiceTimeInterval");
}

TEST(NumberFunctions, AxisStarts)
{
    // Offsets round toward zero to a step: 3725 gives 3700, 99.9 gives 95 and 0.37 gives 0.35, and
    // negatives mirror positives.
    expectAll(QZAxisOffsetForValue,
              {{3725, 3700}, {-3725, -3700}, {37, 35}, {7.3, 7}, {0.37, 0.35}, {100, 100}, {99.9, 95}, {0, 0}},
              "QZAxisOffsetForValue");
    expectAll(QZAxisIntegerOffsetForValue, {{0.37, 0}, {37, 35}, {7.6, 7}}, "QZAxisIntegerOffsetForValue");
    // Time offsets round down to steps of the values shown: 170 gives 165, 60 gives 45 and 14
    // gives 0.
    expectAll(QZAxisTimeOffsetForValue,
              {{170, 165}, {130, 120}, {700, 660}, {59, 45}, {15, 15}, {14, 0}, {-170, -165}, {60, 45},
               {7300, 7200}},
              "QZAxisTimeOffsetForValue");
}

TEST(NumberFunctions, ExponentAndSignificantDigits)
{
    // The exponent is the power of ten below the magnitude: -250 gives 2 and 0.05 gives -2.
    expectAll(QZDecimalExponent, {{1, 0}, {9.99, 0}, {10, 1}, {-250, 2}, {0.5, -1}, {0.05, -2}}, "QZDecimalExponent");
    expectAll(QZRoundToFourSignificantDigits, {{1234.5678, 1235}, {-0.000123456, -0.0001235}, {7, 7}},
              "QZRoundToFourSignificantDigits");
}

TEST(NumberFunctions, RubberBandAndDampedOffsets)
{
    // Each row holds distance, maximum, limit and the expected offset. With m = 150, distance 75
    // is half of m, so the angle is π/4; 50 × 0.7071 = 35.36 truncates to 35. Beyond m the result
    // is capped at the maximum with its sign.
    const struct {
        double distance, maximum, limit, expected;
    } rubber[] = {
        {0, 50, 200, 0},
        {150, 50, 200, 50},     // distance equal to m = max(50, 150)
        {75, 50, 200, 35},      // trunc(50 sin(pi/4))
        {-500, 50, 200, -50},   // capped, sign kept
        {-75, 50, 200, -35},
        {30, 50, kNaN, 40},     // m falls back to maximum: trunc(50 sin(0.3 pi))
        {30, 0, 0, 0},          // no room: no offset rather than NaN
    };
    for (const auto& c : rubber)
        EXPECT_DOUBLE_EQ(QZRubberBandOffset(c.distance, c.maximum, c.limit), c.expected)
            << c.distance << " " << c.maximum << " " << c.limit;

    // The offset is 0 at zero and near-zero distance and reaches the maximum at the limit, capped
    // with sign beyond it. Distance 1 gives 40 × 0.6^5 ≈ 3.11, and a zero limit gives the full
    // maximum.
    EXPECT_DOUBLE_EQ(QZLogDampedOffset(0, 40, 100), 0);
    EXPECT_DOUBLE_EQ(QZLogDampedOffset(100, 40, 100), 40);
    EXPECT_DOUBLE_EQ(QZLogDampedOffset(-1000, 40, 100), -40);
    EXPECT_DOUBLE_EQ(QZLogDampedOffset(1e-3, 40, 100), 0);
    EXPECT_NEAR(QZLogDampedOffset(1, 40, 100), 40 * std::pow(0.6, 5), 1e-12);
    EXPECT_DOUBLE_EQ(QZLogDampedOffset(5, 40, 0), 40);
}

TEST(NumberFunctions, ClampBezierAndPace)
{
    // NaN clamps to the lower bound; with the bounds reversed, 10 then 0, the result is 0.
    EXPECT_EQ(QZClamp(kNaN, 0, 10), 0);
    EXPECT_EQ(QZClamp(5, 10, 0), 0);
    EXPECT_EQ(QZClamp(-1, 0, 10), 0);
    EXPECT_EQ(QZClamp(11, 0, 10), 10);
    EXPECT_EQ(QZClamp(4, 0, 10), 4);
    // The curve starts at the first control value and ends at the last. With controls 0, 0, 1, 1
    // at t = 0.5, 0.375 × 1 + 0.125 × 1 = 0.5.
    EXPECT_DOUBLE_EQ(QZCubicBezierValue(0, 1, 2, 3, 4), 1);
    EXPECT_DOUBLE_EQ(QZCubicBezierValue(1, 1, 2, 3, 4), 4);
    EXPECT_DOUBLE_EQ(QZCubicBezierValue(0.5, 0, 0, 1, 1), 0.5);
    // Speed 4 gives 1000/4 = 250, and zero speed gives 0 rather than infinity.
    EXPECT_DOUBLE_EQ(QZPaceFromSpeed(4), 250);
    EXPECT_DOUBLE_EQ(QZPaceFromSpeed(0), 0);
}

TEST(NumberFunctions, PluralTexts)
{
    const QString zero = QStringLiteral("none"), one = QStringLiteral("one"), many = QStringLiteral("many");
    // expected refers to the strings above, which outlive the array. Counts of ±1 choose one, 0
    // chooses zero, and every other count chooses many, including negatives and values past 32
    // bits.
    const struct {
        qint64 count;
        const QString& expected;
    } cases[] = {{0, zero}, {1, one}, {-1, one}, {2, many}, {-2, many}, {1000000000000, many}};
    for (const auto& c : cases)
        EXPECT_EQ(QZPluralText(c.count, zero, one, many), c.expected) << c.count;
}

TEST(NumberFunctions, ComparisonsAndSwap)
{
    using namespace platform;
    // Comparing the extremes guards against a plain subtraction, which would overflow for max
    // against min.
    EXPECT_EQ(QZCompareIntegers(1, 2), OrderedAscending);
    EXPECT_EQ(QZCompareIntegers(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()),
              OrderedDescending);
    EXPECT_EQ(QZCompareLongIntegers(3, 3), OrderedSame);
    EXPECT_EQ(QZCompareDoubles(0.5, 0.25), OrderedDescending);
    // NaN compares as the same, and the reverse of any value other than ±1, such as 7, is the
    // same.
    EXPECT_EQ(QZCompareDoubles(kNaN, 1), OrderedSame);
    EXPECT_EQ(QZReverseComparisonResult(-1), OrderedDescending);
    EXPECT_EQ(QZReverseComparisonResult(1), OrderedAscending);
    EXPECT_EQ(QZReverseComparisonResult(0), OrderedSame);
    EXPECT_EQ(QZReverseComparisonResult(7), OrderedSame);
    qint64 a = 1, b = 2;
    QZSwapIntegers(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}
