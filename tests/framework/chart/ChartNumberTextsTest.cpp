/*
 * Checks how chart numbers become text: QZChartNumberFormatter by value type and by a series'
 * settings, and QZChartTimeIntervalValueTransformer in both directions. The locale test changes
 * the process-wide default locale, so it sets the C locale back before it ends.
 */
#include "framework/chart/QZChartNumberFormatter.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartTimeIntervalValueTransformer.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Turns any number into "v" plus the number, so a result starting with "v" proves the series'
// transformer was used.
class PrefixingTransformer : public platform::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override
    {
        return QStringLiteral("v%1").arg(value.toDouble());
    }
};

TEST(ChartNumberTexts, ByValueType)
{
    const QZChartNumberFormatter formatter;
    EXPECT_EQ(formatter.numberTextForValueType(0.25, 2), QStringLiteral("25.0"));
    // Halves round away from zero: 2.5 gives 3 and −2.5 gives −3.
    EXPECT_EQ(formatter.numberTextForValueType(2.5, 1), QStringLiteral("3"));
    EXPECT_EQ(formatter.numberTextForValueType(-2.5, 1), QStringLiteral("-3"));
    EXPECT_EQ(formatter.numberTextForValueType(3, 0), QStringLiteral("3.0"));
    // 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(formatter.numberTextForValueType(3725, 3), QStringLiteral("1:02:05"));

    QZChartSeries series;
    series.setYValueType(4);
    EXPECT_EQ(formatter.numberTextForPoints(1.26, series), QStringLiteral("1.3"));
    series.setNumberTransformer(std::make_shared<PrefixingTransformer>());
    EXPECT_EQ(formatter.numberTextForPoints(1.26, series), QStringLiteral("v1.26"));
    series.setYValueType(2);
    // The transformer is still set, yet value type 2 is expected to format 1.26 as 126.0, so the
    // transformer does not take over for every type.
    EXPECT_EQ(formatter.numberTextForPoints(1.26, series), QStringLiteral("126.0"));
}

TEST(ChartNumberTexts, DecimalSeparatorOfTheLocale)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QZChartNumberFormatter formatter;
    EXPECT_EQ(formatter.numberTextForValueType(3, 0), QStringLiteral("3,0"));
    EXPECT_EQ(formatter.numberTextForValueType(0.25, 2), QStringLiteral("25,0"));
    // EXPECT failures do not stop the test, so this line always runs and later tests see the C
    // locale again.
    QLocale::setDefault(QLocale::c());
}

TEST(ChartNumberTexts, TimeIntervalsBothWays)
{
    const QZChartTimeIntervalValueTransformer transformer;
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725, "1:02:05"}, {59.6, "1:00"},     {86400, "1:00:00:00"}, {90061, "1:01:01:01"},
        {3599.6, "1:00:00"}, {-90, "-1:30"}, {0, "0:00"},
    };
    // 59.6 rounds up to a full minute and 3599.6 to a full hour before the fields are split; 86400
    // needs a fourth field for days.
    for (const auto& c : cases)
        EXPECT_EQ(transformer.transformedValue(c.seconds).toString(), QString::fromLatin1(c.text)) << c.seconds;
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    EXPECT_THROW(transformer.transformedValue(QVariant::fromValue(QSizeF(1, 1))), platform::Exception);

    const struct {
        const char* text;
        double seconds;
    } reverse[] = {{"1:02:05", 3725}, {"5", 5}, {"2:00:00:00:10", 172810}, {"-1:30", -90}, {"", 0}};
    // Five fields give 172810, which is 2 × 86400 + 10; a single field is plain seconds.
    for (const auto& c : reverse)
        EXPECT_EQ(transformer.reverseTransformedValue(QString::fromLatin1(c.text)).toDouble(), c.seconds) << c.text;
    // What the transformer writes reads back to the same value.
    EXPECT_EQ(transformer.reverseTransformedValue(transformer.transformedValue(-3725)).toDouble(), -3725);
    // A number instead of text gives an invalid QVariant.
    EXPECT_FALSE(transformer.reverseTransformedValue(42).isValid());
    EXPECT_TRUE(transformer.allowsReverseTransformation());
}

} // namespace
