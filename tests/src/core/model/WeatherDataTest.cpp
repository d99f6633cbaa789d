/*
 * Checks TarvikWeatherData: compass names of wind angles, the link between display angle and
 * direction, felt temperature from wind chill or heat index, and conversion of wind to metres per
 * second. It also covers what counts as weather, merging from another record, decoding from texts,
 * and change notices for derived keys. The weather helper builds a record through
 * weatherDataWithDate with only temperature, wind speed in km/h and humidity set.
 */
#include "src/core/model/WeatherData.h"

#include <gtest/gtest.h>

namespace {

platform::Ref<TarvikWeatherData> weather(std::optional<double> temperature, std::optional<double> windSpeedKmh,
                                         std::optional<double> humidity = std::nullopt)
{
    return TarvikWeatherData::weatherDataWithDate(std::nullopt, temperature, std::nullopt, std::nullopt,
                                                  windSpeedKmh, std::nullopt, std::nullopt, humidity);
}

} // namespace

TEST(WeatherData, CompassNamesOfAngles)
{
    const struct {
        double angle;
        const char* name;
    } cases[] = {{0, "N"},    {11.24, "N"},  {348.75, "N"}, {11.25, "NNE"}, {359, "N"},   {-20, "N"},
                 {-30, "N"},  {-40, "NONE"}, {90, "E"},     {225, "SW"},    {720, "N"}, {std::nan(""), "NONE"}};
    // Each name covers 22.5° centred on its angle, with 11.25 already NNE. 720 wraps to N, and -20
    // and -30 still give N, while -40 and NaN give NONE.
    for (const auto& c : cases)
        EXPECT_EQ(TarvikWeatherData::windDirectionForAngle(c.angle), QString::fromLatin1(c.name)) << c.angle;
}

TEST(WeatherData, DisplayAngleAndDirection)
{
    TarvikWeatherData record;
    record.setWindDirection(QStringLiteral("SW"));
    // A direction alone gives its sector's angle for display, so SW shows 225°.
    EXPECT_EQ(record.displayWindAngle(), 225.0);
    EXPECT_EQ(record.effectiveWindDirection(), QStringLiteral("SW"));
    record.setDisplayWindAngle(95.0); // no angle yet: the direction follows
    EXPECT_EQ(record.windDirection(), QStringLiteral("E"));
    EXPECT_FALSE(record.windAngle().has_value());

    // VARIABLE has no angle, is shown as N and counts as windless.
    record.setWindDirection(QStringLiteral("VARIABLE"));
    EXPECT_FALSE(record.displayWindAngle().has_value());
    EXPECT_EQ(record.localizedDisplayWindDirection(), QStringLiteral("N"));
    EXPECT_TRUE(record.isWindless());

    record.setWindAngle(200.0);
    // Once an angle is set, it wins over the stored direction: 200° lies in the SSW sector, and
    // setting the display angle now moves the angle itself.
    EXPECT_EQ(record.effectiveWindDirection(), QStringLiteral("SSW"));
    EXPECT_FALSE(record.isWindless());
    record.setDisplayWindAngle(10.0);
    EXPECT_EQ(record.windAngle(), 10.0);
}

TEST(WeatherData, FeltTemperature)
{
    EXPECT_DOUBLE_EQ(*weather(16, 30)->apparentTemperature(), 16.0); // neither formula
    EXPECT_NEAR(*weather(10, 18)->apparentTemperature(), 7.6, 0.05);  // 5 m/s wind chill
    // At 30 °C and 50 % humidity with no wind, the heat index gives about 31.5. At 17 °C, no heat
    // index is given.
    EXPECT_NEAR(*weather(30, std::nullopt, 50)->apparentTemperature(), 31.5, 0.1);
    const auto calm = weather(10, 1.8); // 0.5 m/s: no wind chill
    EXPECT_FALSE(calm->windChill().has_value());
    EXPECT_DOUBLE_EQ(*calm->apparentTemperature(), 10.0);
    EXPECT_FALSE(weather(std::nullopt, 20)->apparentTemperature().has_value());
    EXPECT_TRUE(weather(std::nullopt, 20)->windChill().has_value()); // absent temperature counts as 0
    EXPECT_FALSE(weather(17, 20)->heatIndex().has_value());
}

TEST(WeatherData, StoresWindInMetresPerSecond)
{
    const auto record = TarvikWeatherData::weatherDataWithDate(std::nullopt, 5, QStringLiteral("rain"), std::nullopt,
                                                               36.0, std::nullopt, 72.0, std::nullopt);
    // The factory takes wind and gust in km/h and divides by 3.6, so 36 gives 10 m/s and 72 gives
    // 20 m/s.
    EXPECT_DOUBLE_EQ(*record->windSpeed(), 10.0);
    EXPECT_DOUBLE_EQ(*record->windGust(), 20.0);
}

TEST(WeatherData, WhatCountsAsWeather)
{
    TarvikWeatherData record;
    EXPECT_FALSE(record.hasAnyWeatherInformation());
    record.setWindSpeed(3.0);
    // Wind alone counts as some weather but not as weather information. The force switch makes a
    // record count whatever its values.
    EXPECT_FALSE(record.hasWeatherInformation());
    EXPECT_TRUE(record.hasAnyWeatherInformation());
    record.clear();
    record.setForceHasWeatherInformation(true);
    EXPECT_TRUE(record.hasWeatherInformation());
    record.clear(); // the switch stays
    EXPECT_TRUE(record.forceHasWeatherInformation());

    record.setDefaultValues();
    EXPECT_EQ(record.temperature(), 20.0);
    EXPECT_EQ(record.humidity(), 40.0);
    EXPECT_EQ(record.windDirection(), QStringLiteral("NONE"));
    EXPECT_EQ(record.windSpeed(), 0.0);
    EXPECT_EQ(record.condition(), QStringLiteral("partly cloudy"));
}

TEST(WeatherData, SelectiveMerge)
{
    const auto other = TarvikWeatherData::weatherDataWithDate(platform::Date(50), 25.0, std::nullopt,
                                                              QStringLiteral("N"), 3.6, std::nullopt, std::nullopt, 60);
    TarvikWeatherData emptyOnly;
    emptyOnly.setTemperature(10.0);
    emptyOnly.setCondition(QStringLiteral("rain"));
    // With true, only absent values are filled, so humidity 60 and date 50 s come in.
    emptyOnly.applyValuesSelectivelyFrom(other.get(), true);
    EXPECT_EQ(emptyOnly.temperature(), 10.0); // present values stay
    EXPECT_EQ(emptyOnly.condition(), QStringLiteral("rain"));
    EXPECT_EQ(emptyOnly.humidity(), 60.0);
    EXPECT_EQ(emptyOnly.date(), platform::Date(50));

    TarvikWeatherData overwrite;
    overwrite.setTemperature(10.0);
    overwrite.setCondition(QStringLiteral("rain"));
    // With false, the other record's present values replace the own ones. A null source changes
    // nothing, so the wind stays at 3.6 km/h / 3.6 = 1 m/s.
    overwrite.applyValuesSelectivelyFrom(other.get(), false);
    EXPECT_EQ(overwrite.temperature(), 25.0);                 // replaced by a present value
    EXPECT_EQ(overwrite.condition(), QStringLiteral("rain")); // never by an absent one
    overwrite.applyValuesSelectivelyFrom(nullptr, false);
    EXPECT_EQ(overwrite.windSpeed(), 1.0);

    TarvikWeatherData copy;
    // copyValuesFrom takes the source's values: direction N comes in, and the absent condition
    // stays absent.
    copy.copyValuesFrom(other.get());
    EXPECT_EQ(copy.windDirection(), QStringLiteral("N"));
    EXPECT_FALSE(copy.condition().has_value());
}

TEST(WeatherData, FromTexts)
{
    const auto record = TarvikWeatherData::weatherDataDecodedWithDate(
        QStringLiteral("2024-06-01T12:00:00Z"), 7200, QStringLiteral("68"), QStringLiteral("sunny"), QString(),
        QStringLiteral("10"), true, true, QStringLiteral("-1"), QStringLiteral("55"));
    // With both flags set, the temperature 68 is read as °F (20 °C) and the wind of 10 as mph,
    // turned into km/h and then m/s. The 7200 s offset moves 12:00 back to 10:00 UTC.
    ASSERT_TRUE(record->date().has_value());
    EXPECT_EQ(record->date()->toDateTime(), QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(*record->temperature(), 20.0);
    EXPECT_EQ(record->condition(), QStringLiteral("sunny"));
    EXPECT_FALSE(record->windDirection().has_value());
    EXPECT_NEAR(*record->windSpeed(), 10 / 0.621371192237334 / 3.6, 1e-12);
    EXPECT_FALSE(record->windGust().has_value()); // negative
    EXPECT_FALSE(record->windAngle().has_value());
    EXPECT_EQ(record->humidity(), 55.0);

    const auto empty = TarvikWeatherData::weatherDataDecodedWithDate(QString(), 0, QString(), QString(), QString(),
                                                                     QString(), false, false, QString(), QString());
    // All-empty texts give a record with no weather and no date.
    EXPECT_FALSE(empty->hasAnyWeatherInformation());
    EXPECT_FALSE(empty->date().has_value());
}

TEST(WeatherData, DerivedKeysFollowTheirSources)
{
    TarvikWeatherData record;
    record.setTemperature(10.0);
    int changes = 0;
    auto observation = record.observe(QStringLiteral("apparentTemperature"), platform::ObservingOptionNew,
                                      [&](const platform::KeyValueChange&) { ++changes; });
    // Setting a wind of 5 m/s notifies observers of apparentTemperature once, because it is
    // derived from the wind speed. setWindSpeed takes m/s, unlike the factory's km/h, which is why
    // the result matches the 18 km/h case above.
    record.setWindSpeed(5.0);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(record.valueForKey(QStringLiteral("apparentTemperature")).toDouble(), 7.6, 0.05);
}
