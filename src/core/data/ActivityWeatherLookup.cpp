/*
 * Looks up weather for an activity's start point, or else for a coordinate of its country,
 * division and city, through the shared forecast manager, and writes the answer's current
 * conditions into the activity's weather record. Requests are asynchronous: an answer is applied
 * only if the record, and the activity that owned it at request time, still exist and the record
 * is still that activity's. It runs through the data hold of the document holding the activity at
 * answer time, when there is one. Replace mode overwrites each value with the answer's, even an
 * absent one; Complete mode sets only values not yet set.
 */
#include "src/core/data/ActivityWeatherLookup.h"

#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapCountryIndex.h"
#include "framework/services/QZLogRedaction.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/DataHold.h"
#include "platform/core/Log.h"
#include "src/core/data/TarvikData.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

#include <QHash>
#include <QJsonObject>

namespace {

// Only the "currently" block is read from an answer; these name the other blocks and are passed
// with every request.
const QStringList weatherLookupExclusions = {QStringLiteral("minutely"), QStringLiteral("hourly"),
                                             QStringLiteral("daily"), QStringLiteral("flags")};

// A member of another kind counts as absent.
std::optional<double> forecastNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// E.g. a cover of 0.45 falls below 0.6 and reads "scattered clouds"; every cover, even a negative
// one, gets some condition.
std::optional<QString> conditionForCloudCover(double cover)
{
    if (cover < 0.1)
        return QStringLiteral("clear");
    if (cover < 0.3)
        return QStringLiteral("partly cloudy");
    if (cover < 0.6)
        return QStringLiteral("scattered clouds");
    if (cover < 0.9)
        return QStringLiteral("mostly cloudy");
    return QStringLiteral("overcast");
}

std::optional<QString> conditionForPrecipitation(const QString& type, double intensity, double cover)
{
    static const QHash<QString, QString> showers = {
        {QStringLiteral("rain"), QStringLiteral("showers rain")},  {QStringLiteral("snow"), QStringLiteral("showers snow")},
        {QStringLiteral("sleet"), QStringLiteral("showers ice pellet")}, {QStringLiteral("hail"), QStringLiteral("showers hail")},
        {QStringLiteral("drizzle"), QStringLiteral("drizzle")}};
    static const QHash<QString, QString> steady = {
        {QStringLiteral("rain"), QStringLiteral("rain")},         {QStringLiteral("snow"), QStringLiteral("snow")},
        {QStringLiteral("sleet"), QStringLiteral("ice pellets")}, {QStringLiteral("hail"), QStringLiteral("hail")},
        {QStringLiteral("drizzle"), QStringLiteral("drizzle")}};
    QString key = type;
    QString prefix;
    // Light rain under 0.4 becomes drizzle without a prefix; other types under 2.0 are "light",
    // above 10.0 "heavy", and between them unprefixed.
    if (intensity < 0.4 && type == QLatin1String("rain"))
        key = QStringLiteral("drizzle");
    else if (intensity < 2.0)
        prefix = QStringLiteral("light ");
    else if (intensity > 10.0)
        prefix = QStringLiteral("heavy ");
    // Below 0.75 cover, precipitation reads as showers: rain at 1.0 with cover 0.5 gives "light
    // showers rain", with cover 0.8 "light rain"; an unknown type gives no condition.
    const QHash<QString, QString>& table = cover < 0.75 ? showers : steady;
    const auto found = table.constFind(key);
    if (found == table.constEnd())
        return std::nullopt;
    return prefix + *found;
}

std::optional<QString> forecastCondition(const QJsonObject& currently)
{
    const double cover = forecastNumber(currently, QStringLiteral("cloudCover")).value_or(0.0);
    const double intensity = forecastNumber(currently, QStringLiteral("precipIntensity")).value_or(0.0);
    const double probability = forecastNumber(currently, QStringLiteral("precipProbability")).value_or(0.0);
    // Missing members count as 0, so no intensity means the sky is described by cloud cover;
    // intensity 0.05 with probability 0.2 also does, while probability 0.5 takes the precipitation
    // path.
    if (intensity <= 0.0 || (intensity < 0.1 && probability < 0.3))
        return conditionForCloudCover(cover);
    const QJsonValue type = currently.value(QStringLiteral("precipType"));
    // Precipitation without a string type yields no condition, which in Replace mode clears the
    // stored one.
    if (!type.isString())
        return std::nullopt;
    // Lowercased so that any casing of the type meets the tables' keys.
    return conditionForPrecipitation(type.toString().toLower(), intensity, cover);
}

template <typename Value, typename Setter>
void updateWeatherValue(const std::optional<Value>& current, const std::optional<Value>& value,
                        TarvikWeatherUpdateMode mode, Setter set)
{
    // Replace writes even an empty value, clearing the field; Complete writes only into an unset
    // field.
    if (mode == TarvikWeatherUpdateMode::Replace || !current)
        set(value);
}

const void* dataHoldOwnerOfActivity(const Activity& activity)
{
    // An activity held by anything other than `TarvikData` gets no hold owner, and its answer is
    // applied directly.
    const auto* data = dynamic_cast<const TarvikData*>(activity.tarvikData());
    return data ? data->dataHoldOwner() : nullptr;
}

} // namespace

bool weatherAPIKeyIsConfigured()
{
    if (!QZServiceConfiguration::credential(QZServiceCredential::WeatherAPIKey).isEmpty())
        return true;
    platform::logLine(QStringLiteral("Weather Import: no forecast API key in this build; weather not looked up"));
    return false;
}

void gatherWeatherInformationForLocation(TarvikWeatherData& weather, const QZMapCoordinate& location,
                                         const platform::Date& timestamp, TarvikWeatherUpdateMode mode,
                                         QZWeatherForecastManager::Success success,
                                         QZWeatherForecastManager::Failure failure)
{
    // Without a key nothing is requested and neither callback is ever called.
    if (!weatherAPIKeyIsConfigured())
        return;
    const QString key = QZServiceConfiguration::credential(QZServiceCredential::WeatherAPIKey);
    QZWeatherForecastManager& manager = QZWeatherForecastManager::sharedManager();
    // The key is set on the shared manager before every request.
    manager.setAPIKey(key);
    // Held weakly: the activity may be removed, or its document closed, before the answer.
    const std::weak_ptr<TarvikWeatherData> weakWeather
        = std::static_pointer_cast<TarvikWeatherData>(weather.weak_from_this().lock());
    Activity* const owner = weather.activity();
    // Both record and activity are reached through `weak_from_this`, so each must be owned by a
    // shared pointer for its answer to apply.
    const std::weak_ptr<Activity> weakActivity
        = owner ? std::static_pointer_cast<Activity>(owner->weak_from_this().lock()) : std::shared_ptr<Activity>();
    // An activity that belonged to a document when asked must still belong to one when the answer
    // arrives.
    const bool askedFromData = owner && owner->tarvikData();
    const QUrl requestURL = QZWeatherForecastManager::baseURL();
    auto apply = [weakWeather, weakActivity, hadActivity = owner != nullptr, askedFromData, mode,
                  success](const QJsonValue& answer) {
        const auto weatherRecord = weakWeather.lock();
        const auto activity = weakActivity.lock();
        // Dropped when the record is gone, when the owning activity is gone, or when it has left
        // its document.
        if (!weatherRecord || (hadActivity && !activity) || (askedFromData && !activity->tarvikData()))
            return;
        // A weather record replaced since the request makes the answer stale.
        if (activity && activity->weatherData() != weatherRecord)
            return;
        setForecastIOWeatherInformation(*weatherRecord, answer, mode);
        if (success)
            success(answer);
    };
    manager.retrieveWeatherForCoordinate(
        location, timestamp, weatherLookupExclusions,
        [weakActivity, apply](const QJsonValue& answer) {
            // The data that holds the activity now: an import's activity may have been merged.
            const auto activity = weakActivity.lock();
            // The hold owner is looked up when the answer arrives, so the answer follows the
            // activity into whatever document holds it then.
            const void* holdOwner = activity ? dataHoldOwnerOfActivity(*activity) : nullptr;
            if (holdOwner)
                platform::DataHold::async(holdOwner, [apply, answer] { apply(answer); });
            else
                apply(answer);
        },
        [key, requestURL, failure](const platform::Error& error, const URLResponse& response) {
            // The error's domain, code and quoted description, e.g. a domain, a number and a
            // message in quotes.
            const QString description = QStringLiteral("%1 %2 \"%3\"").arg(error.domain()).arg(error.code()).arg(error.localizedDescription());
            platform::logLine(QStringLiteral("Weather Import: Something went wrong: %1")
                                  .arg(QZLogRedaction::redactedText(description, response.url.isEmpty() ? requestURL : response.url, {key})));
            if (failure)
                failure(error, response);
        });
}

void setForecastIOWeatherInformation(TarvikWeatherData& weather, const QJsonValue& answer, TarvikWeatherUpdateMode mode)
{
    // An answer without a "currently" block, or with only its time, knows nothing: the record stays.
    const QJsonValue currentlyValue = answer.toObject().value(QStringLiteral("currently"));
    if (!currentlyValue.isObject())
        return;
    const QJsonObject currently = currentlyValue.toObject();
    if (currently.size() == 1 && currently.contains(QStringLiteral("time")))
        return;
    // Read once here because the answer gives a fraction that is stored as a percentage: 0.62
    // becomes 62.
    const std::optional<double> humidity = forecastNumber(currently, QStringLiteral("humidity"));
    updateWeatherValue(weather.condition(), forecastCondition(currently), mode,
                       [&](const auto& value) { weather.setCondition(value); });
    updateWeatherValue(weather.temperature(), forecastNumber(currently, QStringLiteral("temperature")), mode,
                       [&](const auto& value) { weather.setTemperature(value); });
    updateWeatherValue(weather.windAngle(), forecastNumber(currently, QStringLiteral("windBearing")), mode,
                       [&](const auto& value) { weather.setWindAngle(value); });
    updateWeatherValue(weather.windSpeed(), forecastNumber(currently, QStringLiteral("windSpeed")), mode,
                       [&](const auto& value) { weather.setWindSpeed(value); });
    updateWeatherValue(weather.humidity(), humidity ? std::optional<double>(*humidity * 100.0) : std::nullopt, mode,
                       [&](const auto& value) { weather.setHumidity(value); });
}

bool hasAllForecastIOSuppliedWeatherData(const TarvikWeatherData& weather)
{
    // A wind angle is needed only when the wind moves: speed 0 without a bearing still counts as
    // complete; `hasWindSpeed` guards the dereference.
    return weather.hasCondition() && weather.hasTemperature() && weather.hasWindSpeed() && weather.hasHumidity()
        && (weather.hasWindAngle() || *weather.windSpeed() == 0.0);
}

std::shared_ptr<QZMapCoordinate> mapCoordinateForWeatherInformation(const Activity& activity)
{
    // The start location wins; the region lookup needs country, division and city all known.
    if (activity.hasStartEndLocation()) {
        const GeoCoordinate start = *activity.startLocation();
        return std::make_shared<QZMapCoordinate>(start.latitude(), start.longitude());
    }
    if (!activity.hasFullRegionInformation())
        return nullptr;
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    // A missing country index, or no coordinate for the region, gives null and no lookup.
    return index ? index->coordinateForCountryCode(*activity.regionInfoCountryCode(), *activity.regionInfoDivision(),
                                                   *activity.regionInfoCity())
                 : nullptr;
}

void gatherWeatherInformation(Activity& activity)
{
    // The forecast is asked for the activity's date, so without one nothing is requested.
    if (!activity.date())
        return;
    if (const auto coordinate = mapCoordinateForWeatherInformation(activity))
        gatherWeatherInformationForLocation(*activity.weatherData(), *coordinate, *activity.date(),
                                            TarvikWeatherUpdateMode::Replace);
}

void completeMissingWeatherInformation(Activity& activity)
{
    // Completion asks only for the start location, not the region, and skips records already
    // holding every supplied value.
    if (hasAllForecastIOSuppliedWeatherData(*activity.weatherData()) || !activity.hasStartEndLocation() || !activity.date())
        return;
    const GeoCoordinate start = *activity.startLocation();
    gatherWeatherInformationForLocation(*activity.weatherData(), QZMapCoordinate(start.latitude(), start.longitude()),
                                        *activity.date(), TarvikWeatherUpdateMode::Complete);
}

void gatherWeatherInformation(TarvikData& data)
{
    bool checkedKey = false;
    for (const TarvikData::ActivityRef& activity : data.activities()) {
        // Activities that already have a condition, or have no date, need no lookup.
        if (activity->weatherData()->hasCondition() || !activity->date())
            continue;
        // The key is checked only once an activity needs weather; without it the whole pass stops
        // after one log line.
        if (!checkedKey && !weatherAPIKeyIsConfigured())
            return;
        checkedKey = true;
        gatherWeatherInformation(*activity);
    }
}
