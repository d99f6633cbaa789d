/*
 * Parses Withings JSON replies into per-group measure maps for a delegate. getBody checks the
 * reply layer by layer and reduces every failure to a status code. getUserMeasuresFromBody stores
 * that status in the object and returns the body only when the status is 0. parseMeasures walks
 * measure groups from last to first, converts each measure to value times ten to the unit, and
 * hands the delegate one map per group holding the date and any non-zero known measures.
 */
#include "framework/services/QZWithingsAPI.h"

#include "framework/services/QZCloudAccessController.h"
#include "platform/core/Date.h"
#include "platform/core/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <cmath>
#include <map>

namespace {

bool isWithingsNumber(const QVariant& value)
{
    return QZCloudAccessController::isJSONNumber(value);
}

// The measure key of a type; none for type 5 (ignored) and unknown types (logged).
std::optional<QString> withingsKeyForType(int type)
{
    // Types 1 to 11 and 76 to 88 map to key names; any type not listed here yields no key.
    static const std::map<int, QString> keys = {
        {1, QStringLiteral("weight")},         {4, QStringLiteral("height")},
        {6, QStringLiteral("fatpct")},         {8, QStringLiteral("fat")},
        {9, QStringLiteral("bloodpressure_dia")}, {10, QStringLiteral("bloodpressure_sys")},
        {11, QStringLiteral("pulse")},         {76, QStringLiteral("musclemass")},
        {77, QStringLiteral("hydration")},     {88, QStringLiteral("bonemass")},
    };
    const auto found = keys.find(type);
    if (found != keys.end())
        return found->second;
    if (type != 5)
        platform::logLine(QStringLiteral("Withings: Unknown measure type %1").arg(type));
    return std::nullopt;
}

// Logs the missing or non-number field so a rejected reply can be traced.
bool withingsFieldIsNumber(const QVariantMap& map, const char* name)
{
    if (isWithingsNumber(map.value(QLatin1String(name))))
        return true;
    platform::logLine(QStringLiteral("'@\"%1\"' not a NSNumber .").arg(QLatin1String(name)));
    return false;
}

} // namespace

std::optional<QVariantMap> QZWithingsAPI::getBody(const QString& reply, int* statusOut)
{
    int result = 0;
    std::optional<QVariantMap> body;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    // An empty reply counts as not JSON, even though parsing it would report its own error.
    if (reply.isEmpty() || error.error != QJsonParseError::NoError) {
        result = kStatusNotJSON;
    } else if (!document.isObject()) {
        platform::logLine(QStringLiteral("'obj' not dictionnary"));
        result = kStatusNotObject;
    } else {
        const QVariantMap object = document.object().toVariantMap();
        const QVariant statusValue = object.value(QStringLiteral("status"));
        if (!isWithingsNumber(statusValue)) {
            platform::logLine(QStringLiteral("'status' not number"));
            result = kStatusStatusNotNumber;
        } else {
            // The service status is taken as is, so any non-zero value from the server passes
            // through unchanged.
            result = statusValue.toInt();
            if (object.contains(QStringLiteral("body"))) {
                const QVariant bodyValue = object.value(QStringLiteral("body"));
                // A body that is present but not an object overrides the server status with
                // kStatusBodyNotObject; a missing body keeps the status and returns nothing.
                if (bodyValue.typeId() == QMetaType::QVariantMap) {
                    body = bodyValue.toMap();
                } else {
                    platform::logLine(QStringLiteral("'body' not a dictionnary"));
                    result = kStatusBodyNotObject;
                }
            }
        }
    }
    // statusOut may be null when only the body is wanted.
    if (statusOut)
        *statusOut = result;
    return body;
}

std::optional<QVariantMap> QZWithingsAPI::getUserMeasuresFromBody(const QString& reply)
{
    int result = 0;
    std::optional<QVariantMap> body = getBody(reply, &result);
    // The status is kept on the object, so callers can read why nothing was returned.
    status = result;
    if (status != 0) {
        platform::logLine(QStringLiteral("Error measure/getmeas: status = %1").arg(status));
        return std::nullopt;
    }
    return body;
}

bool QZWithingsAPI::parseMeasures(const QVariantMap& body, QZWithingsAPIDelegate* delegate)
{
    const QVariant groupsValue = body.value(QStringLiteral("measuregrps"));
    if (groupsValue.typeId() != QMetaType::QVariantList) {
        platform::logLine(QStringLiteral("'@\"measuregrps\"' not a 'NSArray'."));
        return false;
    }
    const QVariantList groups = groupsValue.toList();
    // Groups are handed to the delegate from the last index to the first; entries that are not
    // objects are skipped.
    for (qsizetype g = groups.size() - 1; g >= 0; --g) {
        if (groups[g].typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap group = groups[g].toMap();
        if (group.value(QStringLiteral("measures")).typeId() != QMetaType::QVariantList) {
            platform::logLine(QStringLiteral("'@\"measures\"' not a 'NSArray'."));
            // One malformed group stops the whole parse with false, after the later-index groups
            // have already been handed to the delegate.
            return false;
        }
        for (const char* field : {"grpid", "attrib", "date", "category"})
            if (!withingsFieldIsNumber(group, field))
                return false;
        // Only category 1 groups contribute measure values; other groups still produce an entry
        // that holds just the date.
        const bool takesValues = group.value(QStringLiteral("category")).toLongLong() == 1;
        QVariantMap values;
        for (const QVariant& measureValue : group.value(QStringLiteral("measures")).toList()) {
            if (measureValue.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap measure = measureValue.toMap();
            for (const char* field : {"type", "value", "unit"})
                if (!withingsFieldIsNumber(measure, field))
                    return false;
            // The value is scaled by ten to the unit, e.g. value 7250 with unit -2 gives 72.5; the
            // math is done in float.
            const float value = float(measure.value(QStringLiteral("value")).toDouble())
                * std::pow(10.0f, float(measure.value(QStringLiteral("unit")).toInt()));
            const std::optional<QString> key = withingsKeyForType(measure.value(QStringLiteral("type")).toInt());
            // Measures of unknown types or from non-value groups are dropped, but their fields
            // were still validated.
            if (key && takesValues)
                values.insert(*key, double(value));
        }
        QVariantMap entry{{QStringLiteral("date"), QVariant::fromValue(platform::Date::fromUnixTime(
                                                       group.value(QStringLiteral("date")).toDouble()))}};
        // Zero-valued measures are left out, so the entry holds only the date and non-zero
        // readings.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.value().toDouble() != 0.0)
                entry.insert(it.key(), it.value());
        // The delegate may be null, in which case groups are parsed and checked but not delivered.
        if (delegate)
            delegate->QZWithingsAPIReceivedMeasures(*this, entry);
    }
    return true;
}
