// Weather records from the texts of weather services and activity files.
#include "src/core/model/WeatherData.h"

#include "platform/NumberParsing.h"

#if __has_include("framework/common/DateParsing.h")
#include "framework/common/DateParsing.h"
#define TARVIK_HAS_GPS_TIME_STAMPS 1
#else
#include <QDateTime>
#endif

namespace {

constexpr double kKilometresPerMile = 1.0 / 0.621371192237334;

std::optional<platform::Date> observationTime(const QString& text)
{
#ifdef TARVIK_HAS_GPS_TIME_STAMPS
    return dateWithGPSTimeStamp(text);
#else
    // ISO-8601 stamps, read as UTC unless they name an offset.
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return platform::Date::fromDateTime(time);
#endif
}

std::optional<double> number(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return platform::NumberParsing::doubleValue(text);
}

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
    std::optional<platform::Date> observed = date.isEmpty() ? std::nullopt : observationTime(date);
    if (observed)
        observed = observed->addingTimeInterval(-timeZoneOffset);

    std::optional<double> celsius = number(temperature);
    if (celsius && temperatureInFahrenheit)
        celsius = (*celsius - 32.0) / 1.8;

    const auto kilometresPerHour = [speedInMPH](const QString& speedText) {
        std::optional<double> speed = nonNegative(speedText);
        if (speed && speedInMPH)
            speed = *speed * kKilometresPerMile;
        return speed;
    };
    return weatherDataWithDate(observed, celsius, text(condition), text(windDirection), kilometresPerHour(windSpeed),
                               std::nullopt, kilometresPerHour(windGust), nonNegative(humidity));
}
