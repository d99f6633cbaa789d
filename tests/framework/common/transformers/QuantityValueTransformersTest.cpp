/*
 * Checks the quantity transformers, which convert model numbers into numbers in the user's unit
 * system and back. It also covers the coordinate, left-right balance, time-of-day and weekday
 * transformers. Unit options come from the fixture's useUnits, and cases check both directions:
 * transformedValue for display, reverseTransformedValue for text or numbers the user types.
 * Failing inputs are checked through exceptionReason, which captures the reason of the
 * platform::Exception thrown. A plain struct shows a coordinate type outside QVariantMap becoming
 * readable once it is registered.
 */
#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/common/transformers/DateValueTransformers.h"
#include "framework/common/transformers/LeftRightBalanceValueTransformer.h"
#include "framework/common/transformers/QuantityValueTransformers.h"

#include "TransformerTestSupport.h"
#include "platform/core/Date.h"
#include "platform/core/Exception.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

class QuantityTest : public TransformerTest {};

// A coordinate value type as the model and the map layers have them.
struct PlainCoordinate {
    double lat = 0;
    double lon = 0;
    double latitude() const { return lat; }
    double longitude() const { return lon; }
};

// Runs the action and returns the reason of any platform::Exception it throws, or an empty QString
// when it throws nothing. Other exception types pass through uncaught.
QString exceptionReason(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::Exception& e) {
        return e.reason();
    }
    return {};
}

} // namespace

TEST_F(QuantityTest, NumberConversionsInBothUnitSystemsRoundTrip)
{
    DistanceValueTransformer distance;
    SmallDistanceValueTransformer small;
    DistanceValueTransformer swim;
    swim.setUsesSwimUnits(true);
    DistanceValueTransformer nautical;
    nautical.setUsesNauticalUnits(true);
    // With both flags set, the small unit takes precedence, so imperial gives 328.08 ft rather
    // than swim yards.
    DistanceValueTransformer smallAndSwim;
    smallAndSwim.setUsesSmallUnit(true);
    smallAndSwim.setUsesSwimUnits(true);
    SpeedValueTransformer speed;
    WeightValueTransformer weight;
    TemperatureValueTransformer temperature;
    EnergyValueTransformer energy;
    CholesterolDensityValueTransformer cholesterol;
    CholesterolTriglycerideValueTransformer triglyceride;
    BloodSugarValueTransformer bloodSugar;
    GradientValueTransformer gradient;
    RoundingPercentValueTransformer roundingPercent;

    struct Case {
        const NumberValueTransformer* transformer;
        const char* name;
        double model;
        double metric;
        double imperial;
    };
    // Model values are SI. Worked numbers: 10000 m is 10 km or 6.2137 mi. 100 m is 328.08 ft, or
    // 109.36 yd for swimming. 10 m/s is 36 km/h or 22.369 mph. 20 degrees becomes 68 via × 9/5 +
    // 32. Energy divides by 1000 in both systems. In imperial, cholesterol, triglyceride and blood
    // sugar multiply by 38.67, 88.57 and 18.02. Gradient scales 0.054 to 5.4.
    const Case cases[] = {
        {&distance, "distance", 10000, 10, 6.21371192237334},
        {&small, "small distance", 100, 100, 328.08399},
        {&swim, "swim distance", 100, 100, 109.36133},
        {&nautical, "nautical", 1852, 1.0000000000000, 1.0000000000000},
        {&smallAndSwim, "small wins over swim", 100, 100, 328.08399},
        {&speed, "speed", 10, 36, 22.369362920544},
        {&weight, "weight", 70, 70, 154.3235834},
        {&temperature, "temperature", 20, 20, 68},
        {&energy, "energy", 5000, 5, 5},
        {&cholesterol, "cholesterol", 2, 2, 77.34},
        {&triglyceride, "triglyceride", 2, 2, 177.14},
        {&bloodSugar, "blood sugar", 5, 5, 90.1},
        {&gradient, "gradient", 0.054, 5.4, 5.4},
        {&roundingPercent, "rounding percent", 0.856, 86, 86},
    };
    // Each case is checked under both systems, and the displayed number must convert back to the
    // model value within 1e-9.
    for (const Case& c : cases) {
        for (qint64 units : {kMetric, kImperial}) {
            useUnits(units);
            const double expected = units == kMetric ? c.metric : c.imperial;
            const double shown = c.transformer->transformedValue(c.model).toDouble();
            EXPECT_NEAR(shown, expected, 1e-9) << c.name << " with units " << units;
            // Rounding percent is left out of the round trip because 0.856 shows as 86 and comes
            // back as 0.86.
            if (c.transformer != &roundingPercent) {
                EXPECT_NEAR(c.transformer->reverseTransformedValue(shown).toDouble(), c.model, 1e-9) << c.name;
            }
        }
    }
    // The reverse also reads text; nil stays nil.
    useUnits(kMetric);
    // Text is parsed as a number in the current unit, so 12.5 km becomes 12500 m.
    EXPECT_DOUBLE_EQ(distance.reverseTransformedValue(QStringLiteral("12.5")).toDouble(), 12500);
    EXPECT_FALSE(distance.transformedValue(QVariant()).isValid());
    EXPECT_EQ(exceptionReason([&] { distance.transformedValue(QVariantMap{}); }),
              QStringLiteral("Value (QVariantMap) does not respond to -doubleValue."));
}

TEST_F(QuantityTest, BodySizeTextsAndParsing)
{
    BodySizeValueTransformer size;
    useUnits(kImperial);
    // 1.80 m is 70.87 in, so 5 feet 11 inches.
    EXPECT_EQ(text(size.transformedValue(1.80)), QStringLiteral("5\u02B9 11\u02BA"));
    // 1.828 m is 71.97 in, which rounds to 72 and carries into 6 feet 0 inches rather than 5 feet
    // 12.
    EXPECT_EQ(text(size.transformedValue(1.828)), QStringLiteral("6\u02B9 0\u02BA"));
    struct Case {
        const char* text;
        double feet;
    };
    // Parsing accepts the display marks, ASCII quote marks, ft and in, a decimal foot count, and
    // feet alone. Each result is in metres at 0.304799999536704 per foot.
    for (const Case& c : {Case{"5\u02B911\u02BA", 5 + 11 / 12.0}, Case{"5' 11\"", 5 + 11 / 12.0}, Case{"5ft 6in", 5.5},
                          Case{"5.9", 5.9}, Case{"6'", 6}})
        EXPECT_NEAR(size.reverseTransformedValue(QString::fromUtf8(c.text)).toDouble(), c.feet * 0.304799999536704, 1e-12)
            << c.text;
    // In imperial, a plain number is taken as feet.
    EXPECT_NEAR(size.reverseTransformedValue(6).toDouble(), 6 * 0.304799999536704, 1e-12);

    useUnits(kMetric);
    // Metric shows centimetres without a unit, and reads text with cm, or a bare number, as
    // centimetres.
    EXPECT_EQ(text(size.transformedValue(1.80)), QStringLiteral("180"));
    EXPECT_DOUBLE_EQ(size.reverseTransformedValue(QStringLiteral("180 cm")).toDouble(), 1.80);
    EXPECT_DOUBLE_EQ(size.reverseTransformedValue(175).toDouble(), 1.75);
    // A value that is neither text nor a number is rejected.
    EXPECT_EQ(exceptionReason([&] { size.reverseTransformedValue(QVariantList{}); }),
              QStringLiteral("Value (QVariantList) is not an NSString and does not respond to -doubleValue."));
}

TEST_F(QuantityTest, PercentagesPassOrScale)
{
    PercentValueTransformer percent;
    // PercentValueTransformer scales by 100 in both directions without rounding.
    EXPECT_DOUBLE_EQ(percent.transformedValue(0.856).toDouble(), 85.6);
    EXPECT_DOUBLE_EQ(percent.reverseTransformedValue(85.6).toDouble(), 0.856);
    RoundingPercentValueTransformer rounding;
    // The rounding variant's reverse divides by 100, like the plain one.
    EXPECT_DOUBLE_EQ(rounding.reverseTransformedValue(86).toDouble(), 0.86);
}

TEST_F(QuantityTest, CoordinateTexts)
{
    CoordinateValueTransformer decimal;
    const QVariantMap origin{{"latitude", 0.0}, {"longitude", 0.0}};
    // Five decimals are shown; at zero the test expects N for latitude but W for longitude.
    EXPECT_EQ(text(decimal.transformedValue(origin)), QStringLiteral("0.00000°N 0.00000°W"));
    const QVariantMap berlin{{"latitude", 52.52}, {"longitude", 13.405}};
    const QVariantMap rio{{"latitude", -22.9}, {"longitude", -43.2}};
    EXPECT_EQ(text(decimal.transformedValue(rio)), QStringLiteral("22.90000°S 43.20000°W"));
    // Latitude-only and longitude-only each drop the other half; one flag is cleared before the
    // other is set.
    decimal.setLatitudeOnly(true);
    EXPECT_EQ(text(decimal.transformedValue(berlin)), QStringLiteral("52.52000°N"));
    decimal.setLatitudeOnly(false);
    decimal.setLongitudeOnly(true);
    EXPECT_EQ(text(decimal.transformedValue(berlin)), QStringLiteral("13.40500°E"));

    ClassicCoordinateValueTransformer classic;
    const QVariantMap almostOne{{"latitude", 0.99999}, {"longitude", 13.5}};
    // 0.99999 degrees is 59.9994 minutes, so 59 minutes and 59.964 seconds, shown as 59.9. Seconds
    // are cut to one decimal rather than rounded, so 60.0 never appears.
    EXPECT_EQ(text(classic.transformedValue(almostOne)), QStringLiteral("0°59′59.9″N 13°30′0.0″E"));
    EXPECT_FALSE(classic.transformedValue(QVariant()).isValid());

    // Coordinate value types of higher layers register how they are read.
    const QVariant plain = QVariant::fromValue(PlainCoordinate{-33.5, 151.25});
    // Before registration the struct cannot be read, and the reason ends by naming the missing
    // accessors.
    EXPECT_TRUE(exceptionReason([&] { decimal.transformedValue(plain); }).endsWith(" does not respond to -latitude or -longitude."));
    // After registering, the same value is read through latitude() and longitude(): -33.5 becomes
    // 33°30′ S and 151.25 becomes 151°15′ E.
    CoordinateValueTransformer::registerCoordinateType<PlainCoordinate>();
    EXPECT_EQ(text(classic.transformedValue(plain)), QStringLiteral("33°30′0.0″S 151°15′0.0″E"));
    // A map missing the longitude key is rejected like any other unreadable value.
    EXPECT_EQ(exceptionReason([&] { classic.transformedValue(QVariantMap{{"latitude", 1.0}}); }),
              QStringLiteral("Value (QVariantMap) does not respond to -latitude or -longitude."));
}

TEST_F(QuantityTest, LeftRightBalance)
{
    TarvikLeftRightBalanceValueTransformer balance;
    // Balance is shown as 50 plus 100 × the value, on the L side when positive and the R side when
    // negative: 0.02 gives L 52.
    EXPECT_EQ(text(balance.transformedValue(0.02)), QStringLiteral("L 52"));
    EXPECT_EQ(text(balance.transformedValue(-0.02)), QStringLiteral("R 52"));
    EXPECT_EQ(text(balance.transformedValue(0.0)), QStringLiteral("50"));
    struct Case {
        const char* text;
        double balance;
    };
    // The reverse reads the side letter in either case, with or without a space, and a bare number
    // counts as the R side. The test expects L 30 to give 0, R 120 to be held at -0.5, and
    // unreadable text to give 0.
    for (const Case& c : {Case{"r 52", -0.02}, Case{"52", -0.02}, Case{"L 52", 0.02}, Case{"l52", 0.02}, Case{"L 30", 0.0},
                          Case{"R 120", -0.5}, Case{"abc", 0.0}})
        EXPECT_NEAR(balance.reverseTransformedValue(QString::fromUtf8(c.text)).toDouble(), c.balance, 1e-12) << c.text;
    // A number is read like bare text, on the R side: 55 gives -0.05.
    EXPECT_NEAR(balance.reverseTransformedValue(55).toDouble(), -0.05, 1e-12);
    EXPECT_EQ(exceptionReason([&] { balance.reverseTransformedValue(QVariantList{}); }),
              QStringLiteral("Value (QVariantList) does not respond to -stringValue."));

    // The display variant works in percent: 52 is L 52, 48 is R 52, and its reverse gives the
    // percent back.
    TarvikLeftRightBalanceDisplayValueTransformer display;
    EXPECT_EQ(text(display.transformedValue(52)), QStringLiteral("L 52"));
    EXPECT_EQ(text(display.transformedValue(48)), QStringLiteral("R 52"));
    EXPECT_EQ(text(display.transformedValue(50)), QStringLiteral("50"));
    EXPECT_NEAR(display.reverseTransformedValue(QStringLiteral("L 52")).toDouble(), 52, 1e-9);
}

TEST_F(QuantityTest, TimeOfDayAndWeekday)
{
    FriendlyTimeOfDayValueTransformer timeOfDay;
    const QDate monday(2024, 3, 4);
    struct Case {
        int hour;
        const char* text;
    };
    // Each case is at half past the hour in local time, so only those points are fixed: 4:30 and
    // 21:30 are Night, 5:30 Morning, 9:30 Late Morning, 13:30 Noon, 16:30 Afternoon, 20:30
    // Evening.
    for (const Case& c : {Case{4, "Night"}, Case{5, "Morning"}, Case{9, "Late Morning"}, Case{13, "Noon"},
                          Case{16, "Afternoon"}, Case{20, "Evening"}, Case{21, "Night"}}) {
        const QDateTime local(monday, QTime(c.hour, 30));
        EXPECT_EQ(text(timeOfDay.transformedValue(QVariant::fromValue(platform::Date::fromDateTime(local)))),
                  QString::fromUtf8(c.text))
            << c.hour;
    }
    DayOfWeekValueTransformer weekday;
    // The weekday transformer takes a QDateTime directly, while the time-of-day transformer is
    // given a platform::Date.
    EXPECT_EQ(text(weekday.transformedValue(QDateTime(monday, QTime(12, 0)))), QStringLiteral("Monday"));
    // A number is rejected, and the reason names its type.
    EXPECT_EQ(exceptionReason([&] { weekday.transformedValue(42); }), QStringLiteral("Value (Number) is not an NSDate."));
}
