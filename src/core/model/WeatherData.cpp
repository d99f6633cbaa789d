/*
 * Holds optional weather readings and derives display values from them. Wind speed and gust given
 * to the constructor in km/h are stored in m/s; windChill converts back to km/h for its formula.
 * Wind is described either by an angle or by one of sixteen compass names, and
 * effectiveWindDirection, displayWindAngle and windDirectionForAngle map between the two. Bulk
 * changes go through the setters or setAndNotify so observers hear of each key. The key table
 * publishes stored and derived keys, with the stored keys each derived one reads.
 */
#include "src/core/model/WeatherData.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <cmath>

namespace {

// Divide km/h by this to get m/s; multiply m/s by it to get km/h.
constexpr double kSecondsPerHourOverMetres = 3.6; // km/h per m/s
// 360 degrees spread over the sixteen compass names.
constexpr double kCompassStep = 22.5;
// Wind chill applies only at or below this temperature in °C, with wind of at least
// kWindChillMinimumSpeed; heat index applies only at or above kHeatIndexMinimumTemperature.
constexpr double kWindChillMaximumTemperature = 15.0;
constexpr double kWindChillMinimumSpeed = 2.5; // km/h
constexpr double kHeatIndexMinimumTemperature = 18.0;

std::optional<double> kilometresPerHourToMetresPerSecond(std::optional<double> speed)
{
    if (!speed)
        return std::nullopt;
    // Example: 36 km/h gives 10 m/s; an absent speed stays absent.
    return *speed / kSecondsPerHourOverMetres;
}

// Takes `theirs` where `own` is absent, or (without emptyOnly) where `theirs` is present.
template <class T>
void applySelectively(T& own, const T& theirs, bool emptyOnly)
{
    // Example: own absent and theirs 12 takes 12. With emptyOnly false, own 10 and theirs absent
    // keeps 10, while own 10 and theirs 8 takes 8.
    if (!own || (!emptyOnly && theirs))
        own = theirs;
}

QString optionalText(const std::optional<QString>& text)
{
    // This is the text printed for an absent string in the debug description.
    return text ? *text : QStringLiteral("(null)");
}

QVariant optionalNumber(const std::optional<double>& number)
{
    return number ? QVariant(*number) : QVariant();
}

} // namespace

// windSpeed and windGust are given in km/h and stored in m/s; temperature, angle and humidity are
// stored as given.
TarvikWeatherData::TarvikWeatherData(std::optional<platform::Date> date, std::optional<double> temperature,
                                     std::optional<QString> condition, std::optional<QString> windDirection,
                                     std::optional<double> windSpeed, std::optional<double> windAngle,
                                     std::optional<double> windGust, std::optional<double> humidity)
    : m_date(date),
      m_temperature(temperature),
      m_condition(std::move(condition)),
      m_windDirection(std::move(windDirection)),
      m_windSpeed(kilometresPerHourToMetresPerSecond(windSpeed)),
      m_windAngle(windAngle),
      m_windGust(kilometresPerHourToMetresPerSecond(windGust)),
      m_humidity(humidity)
{
}

platform::Ref<TarvikWeatherData> TarvikWeatherData::weatherDataWithDate(
    std::optional<platform::Date> date, std::optional<double> temperature, std::optional<QString> condition,
    std::optional<QString> windDirection, std::optional<double> windSpeed, std::optional<double> windAngle,
    std::optional<double> windGust, std::optional<double> humidity)
{
    return std::make_shared<TarvikWeatherData>(date, temperature, std::move(condition), std::move(windDirection),
                                               windSpeed, windAngle, windGust, humidity);
}

const QStringList& TarvikWeatherData::circularWindDirections()
{
    // Ordered clockwise from north in 22.5-degree steps, so a name's index times kCompassStep is
    // its angle.
    static const QStringList directions{
        QStringLiteral("N"), QStringLiteral("NNE"), QStringLiteral("NE"), QStringLiteral("ENE"),
        QStringLiteral("E"), QStringLiteral("ESE"), QStringLiteral("SE"), QStringLiteral("SSE"),
        QStringLiteral("S"), QStringLiteral("SSW"), QStringLiteral("SW"), QStringLiteral("WSW"),
        QStringLiteral("W"), QStringLiteral("WNW"), QStringLiteral("NW"), QStringLiteral("NNW"),
    };
    return directions;
}

QString TarvikWeatherData::windDirectionForAngle(double angle)
{
    // The remainder keeps the sign of the angle, so small negative angles still give "N".
    const double sector = std::trunc(std::fmod(angle + kCompassStep / 2.0, 360.0) / kCompassStep);
    // Adding half a step centres each name on its angle. For example, 90 gives 101.25 / 22.5 =
    // 4.5, truncated to 4, "E"; 350 gives 361.25, which the remainder makes 1.25, sector 0, "N". A
    // NaN angle fails both comparisons and gives "NONE".
    if (!(sector >= 0.0 && sector <= 15.0))
        return QStringLiteral("NONE");
    return circularWindDirections().at(qsizetype(sector));
}

void TarvikWeatherData::clear()
{
    // Only the eight stored readings are reset, each with its own notification;
    // forceHasWeatherInformation keeps its value.
    setDate(std::nullopt);
    setTemperature(std::nullopt);
    setCondition(std::nullopt);
    setWindDirection(std::nullopt);
    setWindSpeed(std::nullopt);
    setWindAngle(std::nullopt);
    setWindGust(std::nullopt);
    setHumidity(std::nullopt);
}

void TarvikWeatherData::copyValuesFrom(const TarvikWeatherData* other)
{
    if (!other)
        return;
    // Copies every reading, absent ones included, so absent values in other clear values here. A
    // null other changes nothing, and forceHasWeatherInformation is not copied.
    setDate(other->m_date);
    setTemperature(other->m_temperature);
    setCondition(other->m_condition);
    setWindDirection(other->m_windDirection);
    setWindSpeed(other->m_windSpeed);
    setWindAngle(other->m_windAngle);
    setWindGust(other->m_windGust);
    setHumidity(other->m_humidity);
}

void TarvikWeatherData::applyValuesSelectivelyFrom(const TarvikWeatherData* other, bool emptyOnly)
{
    if (!other)
        return;
    // Works on a copy and calls setAndNotify only when the value differs, so unchanged keys send
    // no notification.
    const auto apply = [&](auto& own, const auto& theirs, const QString& key) {
        auto value = own;
        applySelectively(value, theirs, emptyOnly);
        if (value != own)
            setAndNotify(own, value, key);
    };
    apply(m_date, other->m_date, QStringLiteral("date"));
    apply(m_temperature, other->m_temperature, QStringLiteral("temperature"));
    apply(m_condition, other->m_condition, QStringLiteral("condition"));
    apply(m_windDirection, other->m_windDirection, QStringLiteral("windDirection"));
    apply(m_windSpeed, other->m_windSpeed, QStringLiteral("windSpeed"));
    apply(m_windAngle, other->m_windAngle, QStringLiteral("windAngle"));
    apply(m_windGust, other->m_windGust, QStringLiteral("windGust"));
    apply(m_humidity, other->m_humidity, QStringLiteral("humidity"));
}

void TarvikWeatherData::setDefaultValues()
{
    // Sets temperature, humidity, wind direction, wind speed and condition; date, angle and gust
    // are left as they are.
    setTemperature(20.0);
    setHumidity(40.0);
    setWindDirection(QStringLiteral("NONE"));
    setWindSpeed(0.0);
    setCondition(defaultCondition());
}

std::optional<QString> TarvikWeatherData::effectiveWindDirection() const
{
    // A stored angle takes precedence over the stored direction name.
    if (m_windAngle)
        return windDirectionForAngle(*m_windAngle);
    return m_windDirection;
}

std::optional<double> TarvikWeatherData::displayWindAngle() const
{
    if (m_windAngle)
        return m_windAngle;
    if (!m_windDirection)
        return std::nullopt;
    // A name outside the sixteen, such as "NONE" or "VARIABLE", has no angle. Example: "E" is
    // index 4, giving 90.
    const qsizetype index = circularWindDirections().indexOf(*m_windDirection);
    if (index < 0)
        return std::nullopt;
    return kCompassStep * double(index);
}

void TarvikWeatherData::setDisplayWindAngle(std::optional<double> angle)
{
    // With only a direction name stored, the angle is turned into a name and no angle is stored;
    // an absent angle counts as 0 and gives "N".
    if (!m_windAngle && m_windDirection) {
        setWindDirection(windDirectionForAngle(angle.value_or(0.0)));
        return;
    }
    setWindAngle(angle);
}

std::optional<double> TarvikWeatherData::heatIndex() const
{
    // An absent temperature counts as 0 and so gives no heat index; an absent humidity counts as
    // 0.
    const double t = m_temperature.value_or(0.0);
    if (t < kHeatIndexMinimumTemperature)
        return std::nullopt;
    // The polynomial works in Fahrenheit, with humidity r as stored; the result is converted back
    // to Celsius.
    const double f = t * 1.8 + 32.0;
    const double r = m_humidity.value_or(0.0);
    const double f2 = f * f, f3 = f2 * f, r2 = r * r, r3 = r2 * r;
    const double hi = 16.923 + 0.185212 * f + 5.37941 * r - 0.100254 * f * r + 0.00941695 * f2 + 0.00728898 * r2
                      + 0.000345372 * f2 * r - 0.000814971 * f * r2 + 1.02102e-5 * f2 * r2 - 3.8646e-5 * f3
                      + 2.91583e-5 * r3 + 1.42721e-6 * f3 * r + 1.97483e-7 * f * r3 - 2.18429e-8 * f3 * r2
                      + 8.43296e-10 * f2 * r3 - 4.81975e-11 * f3 * r3;
    return (hi - 32.0) / 1.8;
}

std::optional<double> TarvikWeatherData::windChill() const
{
    const double t = m_temperature.value_or(0.0);
    // The stored m/s are converted to km/h for the formula. An absent speed counts as 0 and falls
    // below the minimum.
    const double v = m_windSpeed.value_or(0.0) * kSecondsPerHourOverMetres;
    if (!(t <= kWindChillMaximumTemperature && v >= kWindChillMinimumSpeed))
        return std::nullopt;
    // The wind chill index formula, with t in °C and v in km/h.
    const double vPower = std::pow(v, 0.16);
    return 13.12 + 0.6215 * t - 11.37 * vPower + 0.3965 * t * vPower;
}

std::optional<double> TarvikWeatherData::apparentTemperature() const
{
    if (!m_temperature)
        return std::nullopt;
    const double t = *m_temperature;
    // At or below 15 °C, wind chill applies when it is defined, and the air temperature otherwise.
    // At or above 18 °C the heat index applies. Between them, for example at 16 °C, the
    // temperature itself is returned.
    if (t <= kWindChillMaximumTemperature)
        return windChill().value_or(t);
    if (t >= kHeatIndexMinimumTemperature)
        return heatIndex();
    return t;
}

std::optional<QString> TarvikWeatherData::localizedCondition() const
{
    if (!m_condition)
        return std::nullopt;
    // Condition names are looked up in lower case and direction names in upper case.
    return platform::localized(m_condition->toLower());
}

std::optional<QString> TarvikWeatherData::localizedWindDirection() const
{
    if (!m_windDirection)
        return std::nullopt;
    return platform::localized(m_windDirection->toUpper());
}

QString TarvikWeatherData::localizedDisplayWindDirection() const
{
    // With neither an angle nor a listed direction name, the angle counts as 0, so the text is the
    // one for "N".
    return platform::localized(windDirectionForAngle(displayWindAngle().value_or(0.0)).toUpper());
}

bool TarvikWeatherData::hasWeatherInformation() const
{
    // Only condition, temperature or the force flag count here; hasAnyWeatherInformation also
    // counts the wind fields and humidity.
    return m_forceHasWeatherInformation || m_condition || m_temperature;
}

bool TarvikWeatherData::hasAnyWeatherInformation() const
{
    return m_forceHasWeatherInformation || m_condition || m_temperature || m_windDirection || m_windSpeed
           || m_humidity || m_windGust || m_windAngle;
}

bool TarvikWeatherData::isWindless() const
{
    // Any angle means wind. Without one, a missing name, "VARIABLE" or "NONE" counts as windless.
    return !m_windAngle
           && (!m_windDirection || *m_windDirection == u"VARIABLE" || *m_windDirection == u"NONE");
}

QString TarvikWeatherData::debugDescription() const
{
    // Absent text prints as "(null)"; absent numbers and an absent date pass an invalid QVariant
    // to the formatter.
    return platform::stringWithFormat(
        QStringLiteral("<TarvikWeatherData: %p> {\n    Date: %@\n    Temperature (C): %@\n    Condition: %@\n"
                       "    Wind Direction: %@\n    Wind Speed: %@\n    Wind Angle: %@\n    Wind Gust: %@\n"
                       "    Humidity: %@\n}"),
        quintptr(this), m_date ? QVariant::fromValue(*m_date) : QVariant(), optionalNumber(m_temperature),
        optionalText(m_condition), optionalText(m_windDirection), optionalNumber(m_windSpeed),
        optionalNumber(m_windAngle), optionalNumber(m_windGust), optionalNumber(m_humidity));
}

const platform::KeyTable& TarvikWeatherData::staticKeyTable()
{
    using W = TarvikWeatherData;
    // Built once. Each dependsOn entry ties a derived key to the stored keys its value is read
    // from.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<W>(&Object::staticKeyTable())
            .property(QStringLiteral("date"), &W::date, &W::setDate)
            .property(QStringLiteral("temperature"), &W::temperature, &W::setTemperature)
            .property(QStringLiteral("condition"), &W::condition, &W::setCondition)
            .property(QStringLiteral("windDirection"), &W::windDirection, &W::setWindDirection)
            .property(QStringLiteral("windSpeed"), &W::windSpeed, &W::setWindSpeed)
            .property(QStringLiteral("windAngle"), &W::windAngle, &W::setWindAngle)
            .property(QStringLiteral("windGust"), &W::windGust, &W::setWindGust)
            .property(QStringLiteral("humidity"), &W::humidity, &W::setHumidity)
            .property(QStringLiteral("forceHasWeatherInformation"), &W::forceHasWeatherInformation,
                      &W::setForceHasWeatherInformation)
            .readOnly(QStringLiteral("effectiveWindDirection"), &W::effectiveWindDirection)
            .property(QStringLiteral("displayWindAngle"), &W::displayWindAngle, &W::setDisplayWindAngle)
            .readOnly(QStringLiteral("apparentTemperature"), &W::apparentTemperature)
            .readOnly(QStringLiteral("localizedCondition"), &W::localizedCondition)
            .readOnly(QStringLiteral("localizedWindDirection"), &W::localizedWindDirection)
            .readOnly(QStringLiteral("localizedDisplayWindDirection"), &W::localizedDisplayWindDirection)
            .readOnly(QStringLiteral("hasAnyWeatherInformation"), &W::hasAnyWeatherInformation)
            .readOnly(QStringLiteral("hasWeatherInformation"), &W::hasWeatherInformation)
            .readOnly(QStringLiteral("heatIndex"), &W::heatIndex)
            .readOnly(QStringLiteral("windChill"), &W::windChill)
            .dependsOn(QStringLiteral("effectiveWindDirection"), {QStringLiteral("windAngle"), QStringLiteral("windDirection")})
            .dependsOn(QStringLiteral("displayWindAngle"), {QStringLiteral("windAngle"), QStringLiteral("windDirection")})
            .dependsOn(QStringLiteral("apparentTemperature"),
                       {QStringLiteral("temperature"), QStringLiteral("humidity"), QStringLiteral("windSpeed")})
            .dependsOn(QStringLiteral("localizedCondition"), {QStringLiteral("condition")})
            .dependsOn(QStringLiteral("localizedWindDirection"), {QStringLiteral("windDirection"), QStringLiteral("windAngle")})
            .dependsOn(QStringLiteral("localizedDisplayWindDirection"),
                       {QStringLiteral("windDirection"), QStringLiteral("windAngle")})
            .dependsOn(QStringLiteral("hasAnyWeatherInformation"),
                       {QStringLiteral("condition"), QStringLiteral("temperature"), QStringLiteral("windDirection"),
                        QStringLiteral("windSpeed"), QStringLiteral("windAngle"), QStringLiteral("windGust"),
                        QStringLiteral("humidity"), QStringLiteral("forceHasWeatherInformation")})
            .build();
    return table;
}
