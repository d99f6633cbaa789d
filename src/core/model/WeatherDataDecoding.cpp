// Weather records from the texts of weather services and activity files.
#include "src/core/model/WeatherData.h"

#include "platform/core/NumberParsing.h"

#include "framework/common/DateParsing.h"

namespace {

// Kilometres in one mile, about 1.609; 10 mph becomes about 16.09 km/h.
constexpr double kKilometresPerMile = 1.0 / 0.621371192237334;

std::optional<double> number(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return platform::NumberParsing::doubleValue(text);
}

// Negative numbers count as absent: "-3" gives nothing, "0" stays 0.
std::optional<double> nonNegative(const QString& text)
{
    const auto value = number(text);
    if (!value || *value < 0.0)
        return std::nullopt;
    return value;
}

std::optional<QString> text(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

platform::Ref<TarvikWeatherData> TarvikWeatherData::weatherDataDecodedWithDate(
    const QString& date, double timeZoneOffset, const QString& temperature, const QString& condition,
    const QString& windDirection, const QString& windSpeed, bool temperatureInFahrenheit, bool speedInMPH,
    const QString& windGust, const QString& humidity)
{
    std::optional<platform::Date> observed = date.isEmpty() ? std::nullopt : dateWithGPSTimeStamp(date);
    // Subtracts the offset from the parsed time, so a positive offset moves it earlier.
    if (observed)
        observed = observed->addingTimeInterval(-timeZoneOffset);

    std::optional<double> celsius = number(temperature);
    // Fahrenheit is converted after parsing: 68 gives (68 - 32) / 1.8 = 20 °C. Negative readings
    // are kept.
    if (celsius && temperatureInFahrenheit)
        celsius = (*celsius - 32.0) / 1.8;

    // Shared by wind speed and gust: negative or empty text gives absent, and mph values are
    // scaled to km/h.
    const auto kilometresPerHour = [speedInMPH](const QString& speedText) {
        std::optional<double> speed = nonNegative(speedText);
        if (speed && speedInMPH)
            speed = *speed * kKilometresPerMile;
        return speed;
    };
    // The wind angle is never taken from text and stays absent here.
    return weatherDataWithDate(observed, celsius, text(condition), text(windDirection), kilometresPerHour(windSpeed),
                               std::nullopt, kilometresPerHour(windGust), nonNegative(humidity));
}
