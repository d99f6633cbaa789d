/*
 * Tests TarvikDataMetrics, which turns an activity, a lap or an equipment item into a map from
 * metric names to display texts. The fixture fixes metric units, US English and the Berlin process
 * zone so that the expected texts are stable, and run() builds an activity with known totals. An
 * optional configuration set restricts which names are filled, except for place and date, and it
 * has no effect on equipment. Setters switch to long units, skip the combined metrics or choose
 * short dates, each for the following updates. The texts depend on activity type for nautical
 * units and swim laps, and on the activity's own time zone for dates and times.
 */
#include "CalcTestSupport.h"
#include "FormattingTestSupport.h"

#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/library/Equipment.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/transformers/CoordinateValueTransformer.h"

using namespace tarvik::test;

namespace {

// Combined metrics join two values in one text; setSkipCombinedMetrics drops each of them for
// activities.
const QStringList kCombinedNames{QStringLiteral("elevation"), QStringLiteral("avgSpeedPace"),
                                 QStringLiteral("avgPaceSpeed"), QStringLiteral("vitals"),
                                 QStringLiteral("powerAndEnergy")};

// Metric units, American English; the process in Berlin.
class FormattedMetricsTest : public ::testing::Test {
protected:
    // 12 km in one hour on 12 March 2026, 05:00 UTC, with heart rate, power and climbing.
    platform::Ref<Activity> run(const QString& typeId = QStringLiteral("Running"))
    {
        // 12000 m in 3600 s gives 12.0 km/h and a pace of 3600/12 = 300 s per km, i.e. 5:00; the
        // raw distance of 12500 m becomes totalDistance.
        auto activity = document.activityOfType(typeId);
        activity->setDate(utcDate(2026, 3, 12, 5, 0));
        activity->setLocation(QStringLiteral("Lake Loop"));
        activity->setDistance(12000.0);
        activity->setRawDistance(12500.0);
        activity->setDuration(3600.0);
        activity->setRawDuration(3900.0);
        activity->setAverageSpeed(12000.0 / 3600.0);
        activity->setMinSpeed(2.0);
        activity->setMaxSpeed(5.0);
        activity->setAscent(120.0);
        activity->setDescent(-110.0);
        activity->setAverageHeartrate(142.7);
        activity->setCalories(650.0);
        activity->setAveragePower(210.9);
        activity->setTotalEnergy(750000.0);
        return activity;
    }

    static QMap<QString, QString> metricsOf(const Activity& activity, std::optional<QSet<QString>> configuration = {})
    {
        // Without a configuration every name may be filled; with one, only its names plus place
        // and date are.
        TarvikDataMetrics metrics(std::move(configuration));
        metrics.updateForActivityOrLap(activity);
        return metrics.metrics();
    }

    ScopedUnitOptions units{kMetricUnits};
    ScopedLocale locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    ScopedProcessTimeZone berlin{"Europe/Berlin"};
    TypesDocument document;
};

TEST_F(FormattedMetricsTest, AnActivityGetsItsTextsWithUnits)
{
    const QMap<QString, QString> metrics = metricsOf(*run());
    EXPECT_EQ(metrics.value("distance"), hair("12.00_km"));
    EXPECT_EQ(metrics.value("totalDistance"), hair("12.50_km"));
    EXPECT_EQ(metrics.value("avgSpeed"), hair("12.0_km/h"));
    EXPECT_EQ(metrics.value("avgPace"), hair("5:00_min/km"));
    EXPECT_EQ(metrics.value("avgSpeedPace"), hair("5:00_/_12.0_km/h"));
    EXPECT_EQ(metrics.value("avgPaceSpeed"), hair("12.0_km/h_/_5:00"));
    EXPECT_EQ(metrics.value("ascent"), hair("120_m"));
    EXPECT_EQ(metrics.value("descent"), hair("-110_m"));
    EXPECT_EQ(metrics.value("elevation"), hair("120_m_/_-110_m"));
    // 142.7 bpm is shown as 142 and 210.9 W as 210, so these values are cut off, not rounded.
    EXPECT_EQ(metrics.value("heartrate"), hair("142_bpm"));
    EXPECT_EQ(metrics.value("calories"), hair("650_kcal"));
    EXPECT_EQ(metrics.value("vitals"), hair("142_b_/_650_k"));
    EXPECT_EQ(metrics.value("power"), hair("210_W"));
    EXPECT_EQ(metrics.value("energy"), hair("750_kJ"));
    EXPECT_EQ(metrics.value("powerAndEnergy"), hair("210_W_/_750_kJ"));
    EXPECT_EQ(metrics.value("date"), "Mar 12, 2026");
    EXPECT_EQ(metrics.value("location"), "Lake Loop");
    EXPECT_EQ(metrics.value("date-inline"), "Mar 12, 2026");
    EXPECT_TRUE(metrics.contains("duration"));
    EXPECT_TRUE(metrics.contains("totalDuration"));
    // Cadence and temperature are absent because run() never sets them.
    EXPECT_FALSE(metrics.contains("cadence"));
    EXPECT_FALSE(metrics.contains("power_effective"));
    EXPECT_FALSE(metrics.contains("temperature"));

    TarvikDataMetrics longUnits;
    // Long units leave the watt unit as it is.
    longUnits.setUseLongUnits(true);
    longUnits.updateForActivityOrLap(*run());
    EXPECT_EQ(longUnits.metrics().value("power"), hair("210_W"));
}

TEST_F(FormattedMetricsTest, TheConfigurationGatesEveryNameButPlaceAndDate)
{
    const QMap<QString, QString> metrics = metricsOf(*run(), QSet<QString>{QStringLiteral("duration")});
    EXPECT_FALSE(metrics.contains("distance"));
    EXPECT_FALSE(metrics.contains("avgSpeed"));
    EXPECT_FALSE(metrics.contains("ascent"));
    EXPECT_FALSE(metrics.contains("vitals"));
    for (const char* name : {"location", "locationOnly", "date", "date-inline", "duration"})
        EXPECT_TRUE(metrics.contains(name)) << name;
}

TEST_F(FormattedMetricsTest, WithoutPlaceTheDateOrTheCentreStandsForTheLocation)
{
    auto activity = run();
    activity->setLocation(std::nullopt);
    QMap<QString, QString> metrics = metricsOf(*activity);
    // Without a place, the formatted date stands in for the location and is then not repeated as
    // date-inline.
    EXPECT_EQ(metrics.value("location"), "Mar 12, 2026");
    EXPECT_FALSE(metrics.contains("date-inline"));
    EXPECT_FALSE(metrics.contains("locationOnly"));

    Track track(2);
    track[0].coordinate() = GeoCoordinate(47.0, 8.0, 400.0, 400.0);
    track[1].coordinate() = GeoCoordinate(47.2, 8.4, 420.0, 420.0);
    activity->recalculateExtentsAndStartEndLocationUsingTrack(track);
    activity->setDate(std::nullopt);
    metrics = metricsOf(*activity);
    // With no date either, the location is the centre of the start and end extents: (47.0 +
    // 47.2)/2 = 47.1 and (8.0 + 8.4)/2 = 8.2.
    EXPECT_EQ(metrics.value("location"), CoordinateValueTransformer().stringForCoordinate(47.1, 8.2));
    EXPECT_FALSE(metrics.contains("date"));
    EXPECT_FALSE(metrics.contains("time"));

    // Nothing known at all: no placeholder.
    const auto blank = std::make_shared<Activity>();
    blank->setDate(std::nullopt);
    metrics = metricsOf(*blank);
    EXPECT_FALSE(metrics.contains("location"));
    EXPECT_FALSE(metrics.contains("distance"));
    EXPECT_FALSE(metrics.contains("vitals"));
}

TEST_F(FormattedMetricsTest, SwimmingLapsAtRestHaveNoDistanceSpeedOrStrokeType)
{
    auto activity = run(QStringLiteral("Swimming"));
    const auto active = LapMetrics::lapMetricsWithActivity(activity.get(), 0, 10, 3);
    active->setDistance(25.0);
    active->setRawDistance(25.0);
    active->setDuration(30.0);
    active->setAverageSpeed(25.0 / 30.0);
    active->setIsActiveExercise(1.0);
    active->setExerciseGroup(1.0);
    active->setNumberOfExerciseUnits(18.9);
    active->setExerciseDescription(QStringLiteral("Freestyle"));
    const auto resting = LapMetrics::lapMetricsWithActivity(activity.get(), 10, 12, 4);
    resting->setDistance(25.0);
    resting->setRawDistance(25.0);
    resting->setDuration(20.0);
    resting->setAverageSpeed(1.25);
    resting->setIsActiveExercise(0.0);
    resting->setExerciseDescription(QStringLiteral("Freestyle"));

    TarvikDataMetrics metrics;
    metrics.updateForActivityOrLap(*active);
    QMap<QString, QString> texts = metrics.metrics();
    EXPECT_EQ(texts.value("swimStrokes"), "18 strokes");
    EXPECT_EQ(texts.value("swimStrokeType"), "Freestyle");
    EXPECT_EQ(texts.value("distance"), hair("25.00_m"));
    // 25 m in 30 s is 120 s per 100 m, shown as 2:00 in the swimming pace unit; the 18.9 strokes
    // are cut off to 18.
    EXPECT_EQ(texts.value("avgPace"), hair("2:00_min/100m"));
    EXPECT_EQ(texts.value("laps"), "Length 3 / Interval 2");

    // The same metrics object is reused, so texts of the active lap must not remain for the
    // resting one.
    metrics.updateForActivityOrLap(*resting);
    texts = metrics.metrics();
    EXPECT_EQ(texts.value("swimStrokes"), "Rest");
    for (const char* name : {"distance", "totalDistance", "avgSpeed", "avgPace", "swimStrokeType"})
        EXPECT_FALSE(texts.contains(name)) << name;
    EXPECT_EQ(texts.value("laps"), "Length 4 / Interval 1");
    // After the resting lap the test expects no current lap.
    EXPECT_EQ(metrics.currentLap(), nullptr);
}

TEST_F(FormattedMetricsTest, ElevationNeedsAscentOrDescent)
{
    auto activity = run();
    activity->setAscent(0.0);
    activity->setDescent(-12.0);
    QMap<QString, QString> metrics = metricsOf(*activity);
    EXPECT_EQ(metrics.value("ascent"), hair("0_m"));
    EXPECT_EQ(metrics.value("descent"), hair("-12_m"));
    // Elevation is shown as soon as either the ascent or the descent is non-zero.
    EXPECT_EQ(metrics.value("elevation"), hair("0_m_/_-12_m"));

    activity->setDescent(0.0);
    metrics = metricsOf(*activity);
    for (const char* name : {"ascent", "descent", "elevation"})
        EXPECT_FALSE(metrics.contains(name)) << name;

    // Feet with imperial elevation, also for a nautical type.
    ScopedUnitOptions imperial{kImperialUnits};
    auto sail = run(QStringLiteral("Sailing"));
    sail->setAscent(100.0);
    // 100 m is 328.08 ft, shown as 328 ft; nautical types keep feet for elevation.
    EXPECT_EQ(metricsOf(*sail).value("ascent"), hair("328_ft"));
}

TEST_F(FormattedMetricsTest, VitalsShowTheHeartRateWithZeroCalories)
{
    auto activity = run();
    activity->setCalories(0.0);
    QMap<QString, QString> metrics = metricsOf(*activity);
    EXPECT_FALSE(metrics.contains("calories"));
    // Zero calories drop the calories metric, but vitals still pairs the heart rate with 0 k.
    EXPECT_EQ(metrics.value("vitals"), hair("142_b_/_0_k"));

    activity->setAverageHeartrate(std::nullopt);
    activity->setCalories(480.0);
    // Without a heart rate, vitals is the calories alone with the full unit.
    EXPECT_EQ(metricsOf(*activity).value("vitals"), hair("480_kcal"));
    activity->setCalories(std::nullopt);
    EXPECT_FALSE(metricsOf(*activity).contains("vitals"));
}

TEST_F(FormattedMetricsTest, SkippingCombinedMetricsKeepsTheEquipmentsElevation)
{
    TarvikDataMetrics metrics;
    metrics.setSkipCombinedMetrics(true);
    metrics.updateForActivityOrLap(*run());
    const QMap<QString, QString> texts = metrics.metrics();
    for (const QString& name : kCombinedNames)
        EXPECT_FALSE(texts.contains(name)) << name.toStdString();
    EXPECT_TRUE(texts.contains("ascent"));
    EXPECT_TRUE(texts.contains("power"));

    const auto shoe = std::make_shared<Equipment>();
    shoe->setAscent(300.0);
    shoe->setDescent(-280.0);
    // Equipment still gets its elevation text even though combined metrics are skipped.
    metrics.updateForEquipment(*shoe);
    EXPECT_EQ(metrics.metrics().value("elevation"), hair("300_m_/_-280_m"));
}

TEST_F(FormattedMetricsTest, NauticalTypesUseNauticalMilesAndKnots)
{
    auto activity = run(QStringLiteral("Sailing"));
    activity->setDistance(18520.0);
    activity->setAverageSpeed(18520.0 / 3600.0);
    activity->weatherData()->setWindSpeed(1852.0 / 3600.0 * 12.0);
    activity->weatherData()->setTemperature(18.3);
    const QMap<QString, QString> metrics = metricsOf(*activity);
    // 18520 m is 10 nautical miles of 1852 m, and 18520 m in an hour is 10 kn.
    EXPECT_EQ(metrics.value("distance"), hair("10.00_nmi"));
    EXPECT_EQ(metrics.value("avgSpeed"), hair("10.0_kn"));
    EXPECT_EQ(metrics.value("windSpeed"), hair("12.0_kn"));
    // Paces stay in the ordinary unit.
    EXPECT_EQ(metrics.value("avgPace"), hair("3:14_min/km"));
    EXPECT_EQ(metrics.value("temperature"), QStringLiteral("18.3") + QChar(0x200A) + QStringLiteral("℃"));

    const QMap<QString, QString> running = metricsOf(*run());
    EXPECT_EQ(running.value("distance"), hair("12.00_km"));
}

TEST_F(FormattedMetricsTest, TimesAreShownInTheActivitysOwnZone)
{
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin");
    auto activity = run();
    activity->setDate(utcDate(2026, 3, 12, 23, 30));
    activity->setTimeZoneName(QStringLiteral("Asia/Tokyo"));
    QMap<QString, QString> metrics = metricsOf(*activity);
    // 23:30 UTC is 08:30 the next day in Tokyo, so the date also moves to Mar 13; the narrow space
    // before AM is normalised before comparing.
    EXPECT_EQ(metrics.value("time").replace(QChar(0x202F), u' '), "8:30 AM");
    EXPECT_EQ(metrics.value("date"), "Mar 13, 2026");

    // The shared formatters never keep the zone of the object before.
    activity->setTimeZoneName(QStringLiteral("Nowhere/Unknown"));
    metrics = metricsOf(*activity);
    // An unknown or empty zone name falls back to the system zone, Berlin, where 23:30 UTC is
    // 00:30 on Mar 13.
    EXPECT_EQ(metrics.value("time").replace(QChar(0x202F), u' '), "12:30 AM");
    EXPECT_EQ(metrics.value("date"), "Mar 13, 2026");
    activity->setTimeZoneName(QString());
    EXPECT_EQ(metricsOf(*activity).value("time").replace(QChar(0x202F), u' '), "12:30 AM");
}

TEST_F(FormattedMetricsTest, GermanLocaleAndShortDates)
{
    ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
    TarvikDataMetrics metrics;
    metrics.setUseShortDateStyle(true);
    metrics.updateForActivityOrLap(*run());
    const QMap<QString, QString> texts = metrics.metrics();
    EXPECT_EQ(texts.value("distance"), hair("12,00_km"));
    EXPECT_EQ(texts.value("date"), "12.03.26");
    // German formatting gives a decimal comma, a two-digit year in the short style and a 24-hour
    // time, 05:00 UTC being 06:00 in Berlin.
    EXPECT_EQ(texts.value("time"), "06:00");
    // The medium style comes back with the next update that asks for it.
    EXPECT_EQ(metricsOf(*run()).value("date"), "12.03.2026");
}

TEST_F(FormattedMetricsTest, EquipmentItemsIgnoreTheConfiguration)
{
    const auto item = std::make_shared<Equipment>();
    Equipment& bike = *item;
    bike.setName(QStringLiteral("Roadie"));
    bike.setBrand(QStringLiteral("Velo"));
    bike.setDate(utcDate(2025, 6, 1, 12));
    bike.setDistance(1234500.0);
    bike.setUsageCount(42);
    bike.setPrice(1299.0);
    bike.setStore(QStringLiteral("Corner Shop"));

    // The configuration lists only duration, yet the equipment texts below appear all the same.
    TarvikDataMetrics metrics(QSet<QString>{QStringLiteral("duration")});
    metrics.updateForEquipment(bike);
    QMap<QString, QString> texts = metrics.metrics();
    EXPECT_EQ(texts.value("name"), "Roadie");
    EXPECT_EQ(texts.value("brand"), "Velo");
    EXPECT_TRUE(texts.contains("nameAndBrand"));
    EXPECT_EQ(texts.value("date"), "Jun 1, 2025");
    // 1234500 m is 1234.5 km, grouped with a comma in US English.
    EXPECT_EQ(texts.value("distance"), hair("1,234.50_km"));
    EXPECT_EQ(texts.value("usageCount"), "42×");
    EXPECT_EQ(texts.value("store"), "$1,299.00 at Corner Shop");
    EXPECT_FALSE(texts.contains("duration"));
    EXPECT_FALSE(texts.contains("elevation"));

    bike.setStore(QString());
    metrics.updateForEquipment(bike);
    // Without a store, the price stands alone; with a price of zero, only the store is shown.
    EXPECT_EQ(metrics.metrics().value("store"), "$1,299.00");
    bike.setPrice(0.0);
    bike.setStore(QStringLiteral("Corner Shop"));
    metrics.updateForEquipment(bike);
    EXPECT_EQ(metrics.metrics().value("store"), "Corner Shop");
    bike.setStore(std::nullopt);
    bike.setUsageCount(0);
    metrics.updateForEquipment(bike);
    // With neither a price nor a store there is no store text, and a usage count of zero drops the
    // usage text.
    EXPECT_FALSE(metrics.metrics().contains("store"));
    EXPECT_FALSE(metrics.metrics().contains("usageCount"));
}

} // namespace
