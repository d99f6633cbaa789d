/*
 * Implements the shared weather-forecast client. The API key is kept behind a mutex because the
 * singleton can be reached from any thread. retrieveWeatherForCoordinate checks the key, builds a
 * relative path with urlStringforLatitude and starts a GET against the configured base URL. The
 * response length is capped by the same user-default setting used for OAuth requests.
 */
#include "framework/services/QZWeatherForecastManager.h"

#include "framework/map/QZMapCoordinate.h"
#include "framework/services/QZOAuthRequestController.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"

QZWeatherForecastManager& QZWeatherForecastManager::sharedManager()
{
    // A function-local static is initialized only once, even when the first calls arrive from
    // several threads at the same time.
    static QZWeatherForecastManager manager;
    return manager;
}

void QZWeatherForecastManager::setAPIKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_APIKey = key;
}

QString QZWeatherForecastManager::APIKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_APIKey;
}

void QZWeatherForecastManager::checkForAPIKey() const
{
    // Any empty key raises, including one set explicitly to an empty string.
    if (APIKey().isEmpty())
        platform::raise(QStringLiteral("QZWeatherForcastManager"),
                        QStringLiteral("The Dark Sky API key must be set before accessing the API."));
}

std::optional<QString> QZWeatherForecastManager::stringForExclusions(const QStringList& exclusions)
{
    // An empty list yields nothing, so the caller then sends "exclude=" with no value.
    if (exclusions.isEmpty())
        return std::nullopt;
    return exclusions.join(QLatin1Char(','));
}

QString QZWeatherForecastManager::urlStringforLatitude(double latitude, double longitude, double time,
                                                       const std::optional<QStringList>& exclusions,
                                                       const std::optional<QString>& extend,
                                                       const std::optional<QString>& language) const
{
    // For key K, latitude 47.5 and longitude 8.25 the path starts "K/47.500000,8.250000".
    QString path = QStringLiteral("%1/%2,%3").arg(APIKey(), QString::number(latitude, 'f', 6),
                                                  QString::number(longitude, 'f', 6));
    // A time of exactly 0 means now and is left out; otherwise it is rounded to whole seconds,
    // e.g. 1234.6 gives ",1235".
    if (time != 0.0)
        path += QLatin1Char(',') + QString::number(time, 'f', 0);
    QStringList query;
    if (exclusions)
        query.append(QStringLiteral("exclude=") + stringForExclusions(*exclusions).value_or(QString()));
    if (extend)
        query.append(QStringLiteral("extend=") + *extend);
    if (language)
        query.append(QStringLiteral("lang=") + *language);
    // SI units are always requested, so a full result looks like
    // "K/47.500000,8.250000,1235?exclude=minutely&lang=en&units=si".
    query.append(QStringLiteral("units=si"));
    return path + QLatin1Char('?') + query.join(QLatin1Char('&'));
}

QUrl QZWeatherForecastManager::baseURL()
{
    return QUrl(QZServiceConfiguration::serviceURL(QStringLiteral("Weather"), QStringLiteral("Forecast")));
}

void QZWeatherForecastManager::retrieveWeatherForCoordinate(const QZMapCoordinate& coordinate,
                                                            const std::optional<platform::Date>& timestamp,
                                                            const std::optional<QStringList>& exclusions,
                                                            Success success, Failure failure)
{
    checkForAPIKey();
    // Without a timestamp the current time is used, so a non-zero time is always sent.
    const double time = (timestamp ? *timestamp : platform::Clock::current().now()).timeIntervalSince1970();
    const QString path = urlStringforLatitude(coordinate.latitude(), coordinate.longitude(), time, exclusions,
                                              std::nullopt, QStringLiteral("en"));
    // A missing or non-positive setting falls back to the default maximum response length.
    const qint64 cap = platform::UserDefaults::standard().integerForKey(QZOAuthRequestController::maximumResponseLengthKey);
    WebJSONSession(baseURL(), cap > 0 ? cap : QZOAuthRequestController::defaultMaximumResponseLength)
        .GET(path, std::move(success), std::move(failure));
}
