/*
 * Checks the display transformers, which turn model numbers into text with units. Each case feeds
 * in a value and compares the text, with the hair space written as "~", under the metric and
 * imperial unit options that the fixture sets. Later tests cover the German locale, time zone
 * names, and how the number formatter parses empty and invalid fields. The last test creates a
 * transformer by class name after registration. Wrong input is checked through the reason of the
 * platform::Exception that is thrown.
 */
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"
#include "framework/common/transformers/ValueTransformerRegistration.h"
#include "framework/common/transformers/ZoneValueTransformers.h"

#include "TransformerTestSupport.h"
#include "platform/core/Exception.h"

namespace {

// Fixture over TransformerTest, so each test starts under the US English locale and gets its unit
// options restored afterwards.
class DisplayTest : public TransformerTest {
protected:
    // Texts below write the hair space as "~".
    static QString shown(const platform::ValueTransformer& transformer, const QVariant& value)
    {
        return transformer.transformedValue(value).toString().replace(kHairSpace, QStringLiteral("~"));
    }
};

} // namespace

TEST_F(DisplayTest, UnitTextsInBothUnitSystems)
{
    DistanceDisplayValueTransformer distance;
    // Same transformer with whole-number output: 12345 m gives 12 km, and 7.67 mi rounds to 8.
    DistanceDisplayValueTransformer integral;
    integral.setIntegralOnly(true);
    DistanceDisplayValueTransformer nautical;
    // Nautical output ignores the unit system, so 1852 m is 1.00 nmi under both.
    nautical.setUsesNauticalUnits(true);
    SpeedDisplayValueTransformer speed;
    PaceDisplayValueTransformer pace;
    SmallDistanceDisplayValueTransformer elevation;
    WeightDisplayValueTransformer weight;
    TemperatureDisplayValueTransformer temperature;
    BodySizeDisplayValueTransformer bodySize;
    TimeIntervalDisplayValueTransformer duration;
    ZonesPaceValueTransformer zonePace;
    struct Case {
        const platform::ValueTransformer* transformer;
        double value;
        const char* metric;
        const char* imperial;
    };
    // Worked numbers: 12345 / 1609.344 gives 7.67 mi. Speed 10 m/s is 36.0 km/h and 22.4 mph. Pace
    // 3.333 m/s is 300.03 s per km (5:00) and 482.9 s per mile (8:03). zonePace takes 300 s per km
    // directly, and 300 × 1.609344 gives the same 8:03. 1.80 m is 70.9 in, shown as 5 feet 11
    // inches.
    const Case cases[] = {
        {&distance, 12345, "12.35~km", "7.67~mi"},
        {&integral, 12345, "12~km", "8~mi"},
        {&nautical, 1852, "1.00~nmi", "1.00~nmi"},
        {&speed, 10, "36.0~km/h", "22.4~mph"},
        {&pace, 3.333, "5:00~m/km", "8:03~m/mi"},
        {&elevation, 100, "100~m", "328~ft"},
        {&weight, 70, "70.0~kg", "154.3~lbs"},
        {&temperature, 20, "20.0~\u2103", "68.0~\u2109"},
        {&bodySize, 1.80, "180~cm", "5\u02B9 11\u02BA"},
        {&duration, 3723, "1:02:03~h", "1:02:03~h"},
        {&zonePace, 300, "5:00~m/km", "8:03~m/mi"},
    };
    // Each transformer is checked in both systems in turn, and an invalid QVariant must come back
    // invalid rather than as text.
    for (const Case& c : cases) {
        useUnits(kMetric);
        EXPECT_EQ(shown(*c.transformer, c.value), QString::fromUtf8(c.metric));
        useUnits(kImperial);
        EXPECT_EQ(shown(*c.transformer, c.value), QString::fromUtf8(c.imperial));
        EXPECT_FALSE(c.transformer->transformedValue(QVariant()).isValid());
    }
}

TEST_F(DisplayTest, CountsPercentagesAndFixedUnits)
{
    struct Case {
        std::unique_ptr<platform::ValueTransformer> transformer;
        double value;
        const char* expected;
    };
    // Each case owns its transformer through unique_ptr, so each one lives until the array goes
    // out of scope.
    Case cases[] = {
        {std::make_unique<HeartrateDisplayAbsoluteValueTransformer>(), 149.9, "149~bpm"},
        {std::make_unique<ZonesHeartrateAbsoluteValueTransformer>(), -149.9, "-149~bpm"},
        {std::make_unique<PowerDisplayValueTransformer>(), 1234, "1,234~W"},
        {std::make_unique<UnitlessDoubleValueTransformer>(), 2.345, "2.35"},
        {std::make_unique<VO2MaxDisplayValueTransformer>(), 52.26, "52.3~ml/kg/min"},
        {std::make_unique<AgeYearsDisplayValueTransformer>(), 41.9, "41~years"},
        {std::make_unique<WindAngleDisplayValueTransformer>(), 270, "270~°"},
        {std::make_unique<IntegerPercentageDisplayValueTransformer>(), 85, "85~%"},
        {std::make_unique<RoundingIntegerPercentDisplayValueTransformer>(), 0.854, "85~%"},
        {std::make_unique<ZonesHeartratePercentValueTransformer>(), 0.854, "85.0~%"},
        {std::make_unique<GradientDisplayValueTransformer>(), -0.054, "-5.4~%"},
        {std::make_unique<EnergyDisplayValueTransformer>(), 1234567, "1,235~kJ"},
        {std::make_unique<TarvikMilliUnitsUnitlessDisplayValueTransformer>(), 0.0125, "12.5"},
    };
    // The expected texts show the rules. Heart rate drops the fraction toward zero (149.9 gives
    // 149, -149.9 gives -149), and age drops it too. Power and energy use the US thousands
    // separator, and energy counts in thousands (1234567 gives 1,235 kJ). The rounding percentage
    // scales 0.854 to 85, while the integer percentage takes 85 as it is. The milli-unit
    // transformer multiplies by 1000, so 0.0125 gives 12.5.
    for (const Case& c : cases)
        EXPECT_EQ(shown(*c.transformer, c.value), QString::fromUtf8(c.expected)) << c.expected;

    TarvikMilliUnitsUnitlessDisplayValueTransformer milli;
    // The reverse divides by 1000 again, giving back 0.0125.
    EXPECT_DOUBLE_EQ(milli.reverseTransformedValue(12.5).toDouble(), 0.0125);
    // A list is not a number; FAIL() is reached only if no exception is thrown.
    try {
        HeartrateDisplayAbsoluteValueTransformer().transformedValue(QVariantList{});
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Value (QVariantList) does not respond to -doubleValue."));
    }
}

TEST_F(DisplayTest, LocaleRulesOfNumbers)
{
    // Under German rules the decimal separator is a comma; TearDown sets the default locale back
    // to C.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    useUnits(kMetric);
    EXPECT_EQ(shown(DistanceDisplayValueTransformer(), 12345), QStringLiteral("12,35~km"));
    // HbA1c is written with a point whatever the locale.
    EXPECT_EQ(shown(HemoglobinA1CDisplayValueTransformer(), 0.0654), QStringLiteral("6.54~%"));
    // Currency output follows the locale too, with the symbol after the amount.
    EXPECT_EQ(shown(CurrencyDisplayValueTransformer(), 12.5), QStringLiteral("12,5\u00A0€"));
    try {
        // Currency accepts only numbers, so even numeric text is rejected.
        CurrencyDisplayValueTransformer().transformedValue(QStringLiteral("12"));
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Value (String) is not an NSNumber class."));
    }
}

TEST_F(DisplayTest, TimeZoneNames)
{
    TimezoneDisplayValueTransformer zone;
    struct Case {
        const char* name;
        const char* expected;
    };
    // Names are split on '/'. The area comes first and is shortened (Europe to EU, America to AM),
    // and the later parts follow in reverse order with underscores turned into spaces. The edge
    // cases are a name with no slash, an empty last part, and a leading slash, which is left as it
    // stands.
    for (const Case& c : {Case{"Europe/Berlin", "EU, Berlin"}, Case{"America/Argentina/Buenos_Aires", "AM, Buenos Aires, Argentina"},
                          Case{"UTC", "UTC"}, Case{"Etc/GMT+2", "Etc, GMT+2"}, Case{"Europe/", "EU"}, Case{"/Odd", "/Odd"},
                          Case{"America/New_York", "AM, New York"}})
        EXPECT_EQ(text(zone.transformedValue(QString::fromUtf8(c.name))), QString::fromUtf8(c.expected));
    try {
        // A number is rejected, and the reason names its type.
        zone.transformedValue(3);
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Value (Number) is not NSString."));
    }
}

TEST_F(DisplayTest, NumberFormatterAcceptsEmptyFields)
{
    // With the decimal style, parsing follows the US English locale set by the fixture, so a comma
    // groups thousands.
    QZNumberFormatter formatter;
    formatter.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
    QVariant object = 1.0;
    // Empty text counts as success and clears the object to an invalid QVariant, replacing the 1.0
    // it held.
    EXPECT_TRUE(formatter.getObjectValue(&object, QString()));
    EXPECT_FALSE(object.isValid());
    EXPECT_TRUE(formatter.getObjectValue(&object, QStringLiteral("1,234.5")));
    EXPECT_DOUBLE_EQ(object.toDouble(), 1234.5);
    QString error;
    // Without the ignore flag, unreadable text fails and fills in the error string.
    EXPECT_FALSE(formatter.getObjectValue(&object, QStringLiteral("abc"), &error));
    EXPECT_FALSE(error.isEmpty());
    // With invalid values ignored, the same text succeeds but still leaves no value.
    formatter.setIgnoreInvalidValues(true);
    object = 1.0;
    EXPECT_TRUE(formatter.getObjectValue(&object, QStringLiteral("abc")));
    EXPECT_FALSE(object.isValid());
    EXPECT_EQ(formatter.stringForObjectValue(2.5), QStringLiteral("2.5"));
}

TEST_F(DisplayTest, BindingsCreateTransformersByClassName)
{
    // Registration fills the name table that ValueTransformer::create looks up.
    registerCommonValueTransformers();
    EXPECT_GE(platform::ValueTransformer::registeredClassNames().size(), 60);
    const auto transformer = platform::ValueTransformer::create(QStringLiteral("HeartrateDisplayAbsoluteValueTransformer"));
    ASSERT_TRUE(transformer);
    EXPECT_EQ(shown(*transformer, 150), QStringLiteral("150~bpm"));
    // An unknown name yields a null pointer, not an exception.
    EXPECT_EQ(platform::ValueTransformer::create(QStringLiteral("NoSuchTransformer")), nullptr);
}
