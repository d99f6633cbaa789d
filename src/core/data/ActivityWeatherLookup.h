#pragma once

#include "framework/services/QZWeatherForecastManager.h"
#include <memory>

#include <QJsonValue>
#include <functional>

class Activity;
class TarvikData;
class TarvikWeatherData;
class QZMapCoordinate;

// The weather lookup of activities and their weather records through the forecast service.
// Requests are fire and forget; answers change the record on the main thread, through the
// data hold of the data that holds the activity by then, and only while the activity still
// belongs to the data it was asked from. Without a configured API key nothing is asked.

// 0 replaces every value of the record, 1 only fills values it lacks.
enum class TarvikWeatherUpdateMode { Replace = 0, Complete = 1 };

// Whether this build has a forecast key; logs one line when it has none.
bool weatherAPIKeyIsConfigured();

void gatherWeatherInformationForLocation(TarvikWeatherData& weather, const QZMapCoordinate& location,
                                         const platform::Date& timestamp, TarvikWeatherUpdateMode mode,
                                         QZWeatherForecastManager::Success success = {},
                                         QZWeatherForecastManager::Failure failure = {});
// Turns the answer's "currently" block into the record.
void setForecastIOWeatherInformation(TarvikWeatherData& weather, const QJsonValue& answer, TarvikWeatherUpdateMode mode);
bool hasAllForecastIOSuppliedWeatherData(const TarvikWeatherData& weather);

// The start location with start and end locations, else the city of full region information.
std::shared_ptr<QZMapCoordinate> mapCoordinateForWeatherInformation(const Activity& activity);
void gatherWeatherInformation(Activity& activity);
void completeMissingWeatherInformation(Activity& activity);
// Every activity whose weather has no condition.
void gatherWeatherInformation(TarvikData& data);
