#pragma once

#include "framework/common/WebRequest.h"
#include "platform/core/Date.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

class QZMapCoordinate;

// The application's client of the weather-forecast service: holds the API key, builds the
// request path and asks the service. Answers and failures arrive on the main thread.
class QZWeatherForecastManager {
public:
    using Success = WebJSONSession::Success;
    using Failure = WebJSONSession::Failure;

    // Made on first use, from any thread.
    static QZWeatherForecastManager& sharedManager();

    void setAPIKey(const QString& key);
    QString APIKey() const;
    // Raises "QZWeatherForcastManager" without a key: calling without one is a programming error.
    void checkForAPIKey() const;

    // Nothing for an empty list, else the texts joined by ",".
    static std::optional<QString> stringForExclusions(const QStringList& exclusions);
    // The request path relative to the base URL; `time` in seconds since 1970, 0 for none.
    QString urlStringforLatitude(double latitude, double longitude, double time,
                                 const std::optional<QStringList>& exclusions, const std::optional<QString>& extend,
                                 const std::optional<QString>& language) const;
    // The service's base URL (a setting whose path ends in "/forecast/").
    static QUrl baseURL();

    // Starts a GET for the coordinate (now when no date is given) and returns at once.
    void retrieveWeatherForCoordinate(const QZMapCoordinate& coordinate, const std::optional<platform::Date>& timestamp,
                                      const std::optional<QStringList>& exclusions, Success success, Failure failure);

private:
    QZWeatherForecastManager() = default;

    mutable QMutex m_mutex;
    QString m_APIKey;
};
