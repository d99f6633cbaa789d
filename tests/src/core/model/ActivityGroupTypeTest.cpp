/*
 * Tests the free functions behind activity grouping: group values built as a type prefix and a
 * suffix, root titles, and the bands that distances, durations and usage counts fall into. Each
 * band function returns a band index and writes the step, metre or second width and, for
 * durations, a format string through pointers. Types with no mapping throw platform::Exception,
 * and non-finite inputs land in band 0.
 */
#include "src/core/model/ActivityGroupType.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>
#include <limits>

TEST(ActivityGroupTypeTest, ValuesArePrefixPlusSuffix)
{
    EXPECT_EQ(TarvikMakeValue(ActivityGroupTypeRegionCountry, QStringLiteral("DE")), "region-country:DE");
    EXPECT_EQ(TarvikMakeValue(ActivityGroupTypeDate), "date:");
    // The route type shares the "location" prefix; with no suffix the value is the prefix and
    // colon alone.
    EXPECT_EQ(TarvikMakeValue(ActivityGroupTypeRoute, QStringLiteral("x")), "location:x");
    EXPECT_EQ(TarvikMakeValue(ActivityGroupTypeTag, QStringLiteral("")), "tags:");
    EXPECT_EQ(TarvikMakeValue(ActivityGroupTypeCustom), "custom:");
    // Type 19 has no prefix, so building a value throws.
    EXPECT_THROW(TarvikMakeValue(ActivityGroupType(19)), platform::Exception);
}

TEST(ActivityGroupTypeTest, RootTitles)
{
    EXPECT_EQ(TarvikMakeActivityGroupTypeTitle(ActivityGroupTypeSpecial), "");
    EXPECT_EQ(TarvikMakeActivityGroupTypeTitle(ActivityGroupTypeRegionCity), "Places");
    EXPECT_EQ(TarvikMakeActivityGroupTypeTitle(ActivityGroupTypeCustom), "My Groups");
    // These types have no title mapping; each throw must be InternalInconsistencyException with
    // this exact reason.
    for (int type : {5, 6, 19, -1}) {
        try {
            TarvikMakeActivityGroupTypeTitle(ActivityGroupType(type));
            ADD_FAILURE() << type;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.name(), platform::InternalInconsistencyException);
            EXPECT_EQ(e.reason(), "no activity group type mapping for this type");
        }
    }
}

TEST(ActivityGroupTypeTest, DistanceBands)
{
    constexpr double kMile = 1.609344;
    struct Case {
        double distanceKm;
        double unitLength;
        double scale;
        long lower, upper; // band in display units
    };
    // Lower and upper are index × step and (index + 1) × step in display units, with the lower
    // edge inclusive: 20 km lands in 20–30, not 15–20. Scale 20 widens the bands, so 50 km gives
    // 0–100. In miles, 60 gives 50–75 but 70 gives 50–100.
    const Case cases[] = {
        {3, 1, 1, 0, 5},          {19.99, 1, 1, 15, 20},   {20, 1, 1, 20, 30},        {50, 1, 1, 50, 75},
        {99, 1, 1, 75, 100},      {100, 1, 1, 100, 150},   {250, 1, 1, 200, 300},     {600, 1, 1, 500, 750},
        {1500, 1, 1, 1500, 2000}, {50, 1, 20, 0, 100},     {400, 1, 20, 400, 600},    {1000, 1, 20, 1000, 1500},
        {2000, 1, 20, 2000, 3000}, {12000, 1, 20, 10000, 15000},
        {3 * kMile, kMile, 1, 0, 5}, {60 * kMile, kMile, 1, 50, 75}, {70 * kMile, kMile, 1, 50, 100},
        {99 * kMile, kMile, 1, 50, 100}, {100 * kMile, kMile, 1, 100, 150},
    };
    for (const Case& c : cases) {
        double width = 0;
        long step = 0;
        const long index = TarvikDistanceGroupBand(&width, &step, c.distanceKm * 1000.0, c.unitLength, c.scale);
        EXPECT_EQ(index * step, c.lower) << c.distanceKm << " / " << c.unitLength << " / " << c.scale;
        EXPECT_EQ((index + 1) * step, c.upper) << c.distanceKm;
        // The width is the step in metres: step × 1000 × unit length.
        EXPECT_NEAR(width, step * 1000.0 * c.unitLength, 1e-6) << c.distanceKm;
    }
    double width = 0;
    long step = 0;
    EXPECT_EQ(TarvikDistanceGroupBand(&width, &step, 0, 1, 1), 0);
    EXPECT_EQ(TarvikDistanceGroupBand(&width, &step, -500, 1, 1), 0);
}

TEST(ActivityGroupTypeTest, DurationBandsCompareStrictly)
{
    struct Case {
        double hours;
        double scale;
        long index, step;
        const char* format;
    };
    // Band edges belong to the higher band: 2 h is index 4 of 30-minute steps, 120–150 min, while
    // 3 h is 3–4 hrs. With scale 10, 12 h is 2 × 6 but 13 h is 1 × 12, and 100 h is 4–8 days.
    const Case cases[] = {
        {2, 1, 4, 30, "%ld – %ld min"},   {3, 1, 3, 1, "%ld – %ld hrs"},  {12, 1, 4, 3, "%ld – %ld hrs"},
        {24, 1, 4, 6, "%ld – %ld hrs"},   {30, 1, 1, 1, "%ld – %ld days"}, {2.5, 1, 2, 1, "%ld – %ld hrs"},
        {0, 1, 0, 30, "%ld – %ld min"},   {12, 10, 2, 6, "%ld – %ld hrs"}, {13, 10, 1, 12, "%ld – %ld hrs"},
        {48, 10, 4, 12, "%ld – %ld hrs"}, {49, 10, 2, 24, "%ld – %ld hrs"}, {100, 10, 1, 4, "%ld – %ld days"},
    };
    for (const Case& c : cases) {
        double width = 0;
        long step = 0;
        QString format;
        EXPECT_EQ(TarvikDurationGroupBand(&width, &step, &format, c.hours * 3600.0, c.scale), c.index) << c.hours;
        EXPECT_EQ(step, c.step) << c.hours;
        EXPECT_EQ(format, QString::fromUtf8(c.format)) << c.hours;
    }
}

TEST(ActivityGroupTypeTest, UsageCountBuckets)
{
    struct Case {
        long count, index, lower, upper;
    };
    // Counts up to 10, negatives included, go to band 0 (1–10). From 501 on, the last band, 9, has
    // upper −1.
    const Case cases[] = {{-3, 0, 1, 10}, {10, 0, 1, 10},   {11, 1, 11, 25},   {75, 3, 51, 75},
                          {76, 4, 76, 100}, {500, 8, 301, 500}, {501, 9, 501, -1}, {100000, 9, 501, -1}};
    for (const Case& c : cases) {
        long lower = 0, upper = 0;
        EXPECT_EQ(TarvikUsageCountGroupBand(c.count, &lower, &upper), c.index) << c.count;
        EXPECT_EQ(lower, c.lower) << c.count;
        EXPECT_EQ(upper, c.upper) << c.count;
    }
}

TEST(ActivityGroupTypeTest, DamagedValuesFallIntoTheFirstBand)
{
    // Both infinities and NaN must give band 0 for distance and duration.
    const double damaged[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity()};
    for (double value : damaged) {
        double width = 0;
        long step = 0;
        QString format;
        EXPECT_EQ(TarvikDistanceGroupBand(&width, &step, value, 1, 1), 0) << value;
        EXPECT_EQ(TarvikDurationGroupBand(&width, &step, &format, value, 1), 0) << value;
    }
    double width = 0;
    long step = 0;
    // A huge but finite distance with scale 20 must still give a positive index and step.
    EXPECT_GT(TarvikDistanceGroupBand(&width, &step, 1e300, 1, 20), 0);
    EXPECT_GT(step, 0);
}
