#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class TarvikDataImport;

// The JSON entry of the reader dispatch: files and downloaded wrappers go through one parsed
// object, whose top-level keys choose the reader (the service wrappers and the Nike+ documents).
namespace JSONImport {

// The data reader: UTF-8 JSON whose top level is an object.
bool importJSONData(TarvikDataImport& data, const QByteArray& bytes);
// The parse importJSONData reads (taken as the data set's prepared data for a JSON text); none
// for bytes that are no UTF-8 text of an object.
std::shared_ptr<void> parseJSONData(const QByteArray& bytes);
bool importJSONString(TarvikDataImport& data, const QString& text);
// A downloaded wrapper, converted once into the object the readers read.
bool importJSONMap(TarvikDataImport& data, const QVariantMap& map);
// The dispatch by top-level key; a reader that answers no leaves the next key its chance.
bool importJSONDictionary(TarvikDataImport& data, const QJsonObject& root);

// ---- Nike+ ----
bool importNikePlusServiceJSON(TarvikDataImport& data, const QJsonObject& service);
bool importNikePlusActivityJSON(TarvikDataImport& data, const QJsonObject& activity);

// ---- Strava ----
bool importStravaJSON(TarvikDataImport& data, const QJsonObject& wrapper);
bool importStravaActivity(TarvikDataImport& data, const QJsonObject& activity);
// The built-in type id of a Strava type, or none.
std::optional<QString> activityTypeIdFromStravaActivityType(const QString& type);

// ---- Garmin Connect ----
bool importGarminConnectJSON(TarvikDataImport& data, const QJsonObject& wrapper);
std::optional<QString> activityTypeIdFromGarminConnectActivityType(const QString& typeKey);
// The localised name of a stroke given as the service's integer code (0 freestyle … 4 drill).
QString garminConnectSwimStrokeName(qint64 code);
// A summary of the service's earlier layout, whose values are {"value", "uom"} dictionaries: an
// activity's totals (no without a readable "BeginTimestamp", which it hands out) or a lap's
// record (handing out its end time stamp when above 0).
bool importGarminConnectJSONSummaryOld(TarvikDataImport& data, const QJsonObject& record, bool isLap,
                                       std::optional<platform::Date>* timestamp);

// ---- RunKeeper ----
bool importRunKeeperJSON(TarvikDataImport& data, const QJsonObject& wrapper);
// "EEE, d MMM yyyy HH:mm:ss" in English, local time; none when the text does not match.
std::optional<platform::Date> dateFromRunKeeperDate(const QString& text);

} // namespace JSONImport
