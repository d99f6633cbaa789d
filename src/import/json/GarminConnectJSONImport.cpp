/*
 * Turns an activity export from the service's JSON (a wrapper holding a summary, optional splits
 * and optional per-sample details) into a TarvikDataImport activity. importGarminConnectJSON reads
 * the summary's start and totals first; that start is required, and the same summary reader also
 * handles each lap without lengths. Laps are read next, and any swim lengths switch the import
 * into pool-swim mode through the TCXLapDataHasSwimLengths flag and TCXSwimInterval counter in the
 * stored properties. Unless it is a pool swim, detail samples are decoded column by column through
 * descriptors sorted by metricsIndex and converted to SI units. With track points the activity
 * gets its split dates; otherwise a trackless activity is added for the start date.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "platform/core/Localization.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/json/JSONValues.h"
#include "src/import/xml/XMLValues.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace JSONImport {

namespace {

// Marks a sample with no right-balance column; it is passed on unchanged to
// updateCurrentTrackpointWithVerticalOscillation when no balance was read.
constexpr qint64 kNoBalance = std::numeric_limits<qint64>::max();

// The metrics a detail column can carry; Distance is recognized but its value is not stored
// anywhere.
enum class GarminMetric {
    Timestamp,
    Latitude,
    Longitude,
    Elevation,
    Speed,
    Heartrate,
    BikeCadence,
    DoubleCadence,
    AirTemperature,
    Power,
    RightBalance,
    GroundContactTime,
    VerticalOscillation,
    Distance,
};

// Maps a descriptor key to its metric; an unknown key gives none, so that column is skipped while
// still keeping its place among the columns.
std::optional<GarminMetric> garminMetricNamed(const QString& name)
{
    static const QHash<QString, GarminMetric> metrics = {
        {QStringLiteral("directTimestamp"), GarminMetric::Timestamp},
        {QStringLiteral("directLatitude"), GarminMetric::Latitude},
        {QStringLiteral("directLongitude"), GarminMetric::Longitude},
        {QStringLiteral("directElevation"), GarminMetric::Elevation},
        {QStringLiteral("directSpeed"), GarminMetric::Speed},
        {QStringLiteral("directHeartRate"), GarminMetric::Heartrate},
        {QStringLiteral("directBikeCadence"), GarminMetric::BikeCadence},
        {QStringLiteral("directDoubleCadence"), GarminMetric::DoubleCadence},
        {QStringLiteral("directAirTemperature"), GarminMetric::AirTemperature},
        {QStringLiteral("directPower"), GarminMetric::Power},
        {QStringLiteral("directRightBalance"), GarminMetric::RightBalance},
        {QStringLiteral("directGroundContactTime"), GarminMetric::GroundContactTime},
        {QStringLiteral("directVerticalOscillation"), GarminMetric::VerticalOscillation},
        {QStringLiteral("sumDistance"), GarminMetric::Distance},
    };
    const auto found = metrics.constFind(name);
    return found == metrics.cend() ? std::nullopt : std::optional(*found);
}

// How a value in a named unit becomes its SI value.
struct GarminUnit {
    // Multiplier to the SI value, e.g. 10 mph × 0.44704 = 4.4704 m/s.
    double factor = 1;
    // Set only for "fahrenheit", whose conversion needs an offset that a factor cannot express.
    bool fahrenheit = false;

    // Fahrenheit uses (value − 32) / 1.8, so 50 gives 10; a result that is infinite or NaN becomes
    // 0, so one bad value cannot spread into a track point.
    double convert(double value) const
    {
        const double converted = fahrenheit ? (value - 32) / 1.8 : value * factor;
        return std::isfinite(converted) ? converted : 0;
    }
};

// Builds the conversion for a unit key; both a missing key and an unknown key give the identity
// conversion (factor 1).
GarminUnit garminUnitNamed(const std::optional<QString>& name)
{
    static const QHash<QString, double> factors = {
        {QStringLiteral("mph"), 0.44704},
        {QStringLiteral("kph"), 0.2777777777777778},
        {QStringLiteral("hmph"), 0.02777777777777778},
        {QStringLiteral("hydph"), 0.025399999961392004},
        {QStringLiteral("mps"), 1},
        {QStringLiteral("celcius"), 1},
        {QStringLiteral("mile"), 1609.344},
        {QStringLiteral("kilometer"), 1000},
        {QStringLiteral("foot"), 0.304799999536704},
        {QStringLiteral("meter"), 1},
        {QStringLiteral("yard"), 0.9143999986101121},
        {QStringLiteral("kilocalorie"), 1},
        {QStringLiteral("bpm"), 1},
        {QStringLiteral("stepsPerMinute"), 1},
        {QStringLiteral("rpm"), 1},
        {QStringLiteral("watt"), 1},
        {QStringLiteral("second"), 1},
        {QStringLiteral("ms"), 0.001},
        {QStringLiteral("dd"), 1},
        {QStringLiteral("gmt"), 0.001},
        {QStringLiteral("percent"), 1},
        {QStringLiteral("centimeter"), 0.01},
        {QStringLiteral("dimensionless"), 1},
    };
    // With no unit name the value is taken as already in SI units.
    if (!name)
        return {};
    // Checked before the table because its conversion is not a plain factor.
    if (*name == QLatin1String("fahrenheit"))
        return {1, true};
    // An unknown unit name falls back to factor 1 rather than dropping the value.
    return {factors.value(*name, 1), false};
}

// A descriptor of the detail metrics, read once for all samples.
struct GarminDescriptor {
    // Position of this column in each sample's metrics array; descriptors are sorted by it before
    // use, and it is 0 when absent.
    double index = 0;
    // None when the key is missing or unknown; such a column is read past but ignored.
    std::optional<GarminMetric> metric;
    GarminUnit unit;
};

// Returns a reference to a static string, so the result stays valid after the call; any stroke not
// in the table, including text with other case, gets the SWIM:None key.
const QString& swimStrokeKey(const QString& stroke)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("FREESTYLE"), QStringLiteral("SWIM:Freestyle")},
        {QStringLiteral("BACKSTROKE"), QStringLiteral("SWIM:Backstroke")},
        {QStringLiteral("BREASTSTROKE"), QStringLiteral("SWIM:Breaststroke")},
        {QStringLiteral("BUTTERFLY"), QStringLiteral("SWIM:Butterfly")},
        {QStringLiteral("DRILL"), QStringLiteral("SWIM:Drill")},
    };
    static const QString none = QStringLiteral("SWIM:None");
    const auto found = keys.constFind(stroke);
    return found == keys.cend() ? none : *found;
}

QString swimStrokeName(const std::optional<QString>& stroke)
{
    // A missing stroke becomes an empty string, which matches no key and so is named with the
    // SWIM:None key.
    return platform::localizedString(swimStrokeKey(stroke.value_or(QString())), QString());
}

// Reads a plain numeric field of the current layout; a missing or non-numeric field gives the
// default.
double summaryValue(const QJsonObject& record, const char* name, double defaultValue)
{
    return number(record, QLatin1String(name)).value_or(defaultValue);
}

void insertIfPresent(QVariantMap& record, const char* key, double value)
{
    // Defaults of −1 mark absent values, so only values of 0 or more are stored; NaN also fails
    // this test.
    if (value >= 0)
        record.insert(QString::fromLatin1(key), value);
}

void insertIntegerIfPresent(QVariantMap& record, const char* key, double value)
{
    if (value >= 0)
        record.insert(QString::fromLatin1(key), truncatedInteger(value));
}

// The fields of a lap record under their names in one of the service's layouts (none: the
// layout has no such field).
struct GarminLapFieldNames {
    const char* totalTime;
    const char* elapsedTime;
    const char* distance;
    const char* calories;
    const char* averageSpeed;
    const char* maxSpeed;
    // The double-cadence fields hold counts of both feet, which the lap builder halves.
    const char* averageDoubleCadence;
    const char* maxDoubleCadence;
    const char* averageBikeCadence;
    const char* maxBikeCadence;
    const char* averageHeartrate;
    const char* maxHeartrate;
    const char* averagePower;
    const char* maxPower;
    const char* ascent;
    const char* descent;
};

// Appends the lap record of the values that `read` (name, default) finds; only values of 0 or
// more are written.
template <typename Read>
void importGarminConnectLapRecord(TarvikDataImport& data, const GarminLapFieldNames& names, Read read)
{
    // A null field name returns the default without reading, so a field that a layout lacks is
    // never written.
    const auto value = [&](const char* name, double defaultValue) { return name ? read(name, defaultValue) : defaultValue; };
    QVariantMap record;
    insertIfPresent(record, "totalTime", value(names.totalTime, -1));
    insertIfPresent(record, "elapsedTime", value(names.elapsedTime, -1));
    insertIfPresent(record, "distance", value(names.distance, -1));
    insertIntegerIfPresent(record, "calories", value(names.calories, -1));
    insertIfPresent(record, "avgSpeed", value(names.averageSpeed, -1));
    insertIfPresent(record, "maxSpeed", value(names.maxSpeed, -1));
    // Running cadences count both feet; without them the bike cadences serve.
    double averageCadence = std::trunc(value(names.averageDoubleCadence, -10) / 2);
    // Example: a max double cadence of 171 becomes trunc(85.5) = 85.
    double maxCadence = std::trunc(value(names.maxDoubleCadence, -10) / 2);
    // If either running value is missing, both come from the bike fields, so average and max
    // always share a source.
    if (averageCadence < 0 || maxCadence < 0) {
        averageCadence = value(names.averageBikeCadence, -1);
        maxCadence = value(names.maxBikeCadence, -1);
    }
    insertIntegerIfPresent(record, "avgCadence", averageCadence);
    insertIntegerIfPresent(record, "maxCadence", maxCadence);
    insertIntegerIfPresent(record, "avgHeartrate", value(names.averageHeartrate, -1));
    insertIntegerIfPresent(record, "maxHeartrate", value(names.maxHeartrate, -1));
    insertIntegerIfPresent(record, "avgPower", value(names.averagePower, -1));
    insertIntegerIfPresent(record, "maxPower", value(names.maxPower, -1));
    insertIntegerIfPresent(record, "totalAscent", value(names.ascent, -1));
    insertIntegerIfPresent(record, "totalDescent", value(names.descent, -1));
    // A lap with no readable field at all adds no record.
    if (!record.isEmpty())
        data.stored().TCXLapData.append(record);
}

void importGarminConnectJSONLapRecord(TarvikDataImport& data, const QJsonObject& lap)
{
    // The current layout's keys; its run cadences fill the double-cadence slots and are therefore
    // halved.
    static constexpr GarminLapFieldNames names{
        "movingDuration", "elapsedDuration", "distance",      "calories",      "averageMovingSpeed", "maxSpeed",
        "averageRunCadence", "maxRunCadence", "averageBikeCadence", "maxBikeCadence", "averageHR", "maxHR",
        "averagePower",   "maxPower",        "elevationGain", "elevationLoss"};
    importGarminConnectLapRecord(data, names, [&](const char* name, double defaultValue) {
        return summaryValue(lap, name, defaultValue);
    });
}

// The activity summary or one lap; none when it has no readable start.
std::optional<platform::Date> importGarminConnectJSONSummary(TarvikDataImport& data, const QJsonObject& record,
                                                             bool isLap)
{
    // Both the activity summary and each lap need a readable startTimeGMT; without it nothing is
    // stored and none is returned.
    const std::optional<platform::Date> start = gpsDate(text(record, QLatin1String("startTimeGMT")));
    if (!start)
        return std::nullopt;
    TarvikDataImport::StoredProperties& stored = data.stored();
    if (!isLap) {
        // Only the activity summary sets the start and totals; laps must not overwrite them.
        data.kept().TCXStartDate = start;
        stored.TCXTotalTimeSeconds = summaryValue(record, "duration", 0);
        // A duration of 0 or a missing one falls back to movingDuration.
        if (stored.TCXTotalTimeSeconds == 0)
            stored.TCXTotalTimeSeconds = summaryValue(record, "movingDuration", 0);
        stored.TCXDistanceMeters = summaryValue(record, "distance", 0);
        stored.TCXCalories = truncatedInteger(summaryValue(record, "calories", 0));
    } else if (stored.TCXLapDataHasSwimLengths) {
        // A lap without lengths between lengths is a rest: the next lengths are a new interval.
        ++stored.TCXSwimInterval;
    } else {
        // Reached only before any swim length has been seen, so a normal lap becomes a lap record.
        importGarminConnectJSONLapRecord(data, record);
    }
    // Returned for laps as well, so the caller records the lap start as a split date even for a
    // rest between lengths.
    return start;
}

// A value of the earlier summary layout, {"value": number or numeric text, "uom": unit}, in SI
// units; none when it is missing or not a number.
std::optional<double> garminOldValue(const QJsonObject& record, QLatin1String name, bool convertUnit = true)
{
    // A missing or non-object field gives none.
    const auto info = object(record, name);
    if (!info)
        return std::nullopt;
    const QJsonValue value = info->value(QLatin1String("value"));
    std::optional<double> read = numberValue(value);
    // Numeric text is accepted after trimming, e.g. " 12.5 " reads as 12.5; text that does not
    // parse, or parses to infinity or NaN, leaves the value absent.
    if (!read && value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            read = parsed;
    }
    // convertUnit is false for fields whose unit is to be ignored; the raw number is returned
    // then.
    if (!read || !convertUnit)
        return read;
    // Example: {"value": "5", "uom": "kilometer"} gives 5000; a missing uom leaves the value
    // unchanged.
    return garminUnitNamed(text(*info, QLatin1String("uom"))).convert(*read);
}

// Same as garminOldValue with unit conversion, but an absent value becomes the default, which lets
// it serve as the lap builder's reader.
double garminOldValueOr(const QJsonObject& record, const char* name, double defaultValue)
{
    return garminOldValue(record, QLatin1String(name)).value_or(defaultValue);
}

void importGarminConnectJSONSwimLength(TarvikDataImport& data, const QJsonObject& length)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    // Set here as well so a length marks the activity as a pool swim even when read alone.
    stored.TCXLapDataHasSwimLengths = true;
    const auto stroke = text(length, QLatin1String("swimStroke"));
    const double distance = summaryValue(length, "distance", -1);
    const double duration = summaryValue(length, "duration", -1);
    const double averageSpeed = summaryValue(length, "averageSpeed", -1);
    const double maxSpeed = summaryValue(length, "maxSpeed", -1);
    // A length counts as active swimming only when it has a stroke and non-negative distance,
    // average speed and max speed; otherwise it is written as a rest.
    const bool active = stroke && distance >= 0 && averageSpeed >= 0 && maxSpeed >= 0;
    QVariantMap record;
    if (const auto start = gpsDate(text(length, QLatin1String("startTimeGMT"))))
        record.insert(QStringLiteral("timestamp"), QVariant::fromValue(*start));
    insertIfPresent(record, "totalTime", duration);
    insertIfPresent(record, "avgSpeed", averageSpeed);
    insertIfPresent(record, "maxSpeed", maxSpeed);
    // Distance from a rest or a record without distance is derived instead, e.g. 30.4 s × 0.8 m/s
    // = 24.32, rounded to 24.
    if (distance > 0 && active)
        record.insert(QStringLiteral("distance"), distance);
    else if (duration > 0 && averageSpeed > 0)
        record.insert(QStringLiteral("distance"), std::round(duration * averageSpeed));
    insertIntegerIfPresent(record, "numberOfExerciseUnits", summaryValue(length, "totalNumberOfStrokes", -1));
    // Groups lengths into the interval counted so far; a lap without lengths between lengths
    // raises this counter.
    record.insert(QStringLiteral("exerciseGroup"), stored.TCXSwimInterval);
    if (active)
        record.insert(QStringLiteral("exerciseDescription"), swimStrokeName(stroke));
    record.insert(QStringLiteral("isActiveExercise"), active);
    // Every length adds a record, active or not, unlike laps, whose empty records are dropped.
    stored.TCXLapData.append(record);
}

void importGarminConnectJSONLapData(TarvikDataImport& data, const QJsonArray& laps, QVariantList& splits)
{
    // Entries that are not objects are skipped.
    for (const QJsonValue& item : laps) {
        const auto lap = objectValue(item);
        if (!lap)
            continue;
        const auto lengths = array(*lap, QLatin1String("lengthDTOs"));
        // A lap with lengths gives only length records and no split date; its own totals are not
        // read.
        if (lengths && !lengths->isEmpty()) {
            data.stored().TCXLapDataHasSwimLengths = true;
            for (const QJsonValue& length : *lengths)
                if (const auto record = objectValue(length))
                    importGarminConnectJSONSwimLength(data, *record);
        } else if (const auto start = importGarminConnectJSONSummary(data, *lap, true)) {
            // Lap starts collected here become the split dates of the imported activity.
            splits.append(QVariant::fromValue(*start));
        }
    }
}

// Sorts the descriptors so position i lines up with column i of each sample, assuming metricsIndex
// values run 0, 1, 2…; a non-object entry still takes a slot (index 0, no metric) so no column
// shifts.
std::vector<GarminDescriptor> sortedGarminConnectJSONDescriptors(const QJsonArray& descriptors)
{
    std::vector<GarminDescriptor> sorted;
    for (const QJsonValue& item : descriptors) {
        const auto descriptor = objectValue(item).value_or(QJsonObject());
        const auto name = text(descriptor, QLatin1String("key"));
        const auto unit = object(descriptor, QLatin1String("unit"));
        sorted.push_back({numberOrZero(descriptor, QLatin1String("metricsIndex")),
                          name ? garminMetricNamed(*name) : std::nullopt,
                          garminUnitNamed(unit ? text(*unit, QLatin1String("key")) : std::nullopt)});
    }
    // stable_sort keeps descriptors with equal indexes in the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GarminDescriptor& a, const GarminDescriptor& b) { return a.index < b.index; });
    return sorted;
}

// Adds one track point from one sample's values; returns false, adding nothing, when the values
// are empty or give no positive timestamp.
bool importGarminConnectJSONActivityMetric(TarvikDataImport& data, const QJsonArray& values,
                                           const std::vector<GarminDescriptor>& descriptors)
{
    if (values.isEmpty())
        return false;
    // Position and altitude stay 0 when their columns are absent, while the optional values stay
    // empty and are passed on as missing.
    double timestamp = 0, latitude = 0, longitude = 0, altitude = 0;
    std::optional<double> speed, heartrate, cadence, temperature, power;
    double verticalOscillation = -1, stanceTime = -1;
    qint64 balance = kNoBalance;
    // Extra values beyond the descriptors, or extra descriptors beyond the values, are ignored.
    const qsizetype count = std::min(qsizetype(descriptors.size()), values.size());
    for (qsizetype index = 0; index < count; ++index) {
        const GarminDescriptor& descriptor = descriptors[size_t(index)];
        if (!descriptor.metric)
            continue;
        // A null or non-numeric value reads as 0 before conversion.
        const double value = descriptor.unit.convert(numberValue(values.at(index)).value_or(0));
        switch (*descriptor.metric) {
        case GarminMetric::Timestamp: timestamp = value; break;
        case GarminMetric::Latitude: latitude = value; break;
        case GarminMetric::Longitude: longitude = value; break;
        case GarminMetric::Elevation: altitude = value; break;
        case GarminMetric::Speed: speed = value; break;
        // Heart rate, cadence and power are truncated to whole numbers, e.g. 142.9 becomes 142.
        case GarminMetric::Heartrate: heartrate = std::trunc(value); break;
        case GarminMetric::BikeCadence: cadence = std::trunc(value); break;
        // A double cadence counts both feet, so 170 steps per minute becomes a cadence of 85; when
        // both cadence columns exist, the later column wins.
        case GarminMetric::DoubleCadence: cadence = std::trunc(value / 2); break;
        case GarminMetric::AirTemperature: temperature = value; break;
        case GarminMetric::Power: power = std::trunc(value); break;
        // Stored as the left share: a right balance of 48 becomes 52.
        case GarminMetric::RightBalance: balance = truncatedInteger(100 - value); break;
        case GarminMetric::GroundContactTime: stanceTime = value; break;
        case GarminMetric::VerticalOscillation: verticalOscillation = value; break;
        case GarminMetric::Distance: break;
        }
    }
    // Also rejects a sample whose timestamp column is missing, since the timestamp then stays 0.
    if (!(timestamp > 0))
        return false;
    data.importTrackPointWithTimestamp(platform::Date::fromUnixTime(timestamp), 0, latitude, longitude, altitude, {},
                                       trackNumber(speed), trackNumber(temperature), trackInteger(heartrate),
                                       trackInteger(cadence), trackInteger(power), false, false);
    // Must follow the import, because it amends the point just added; −1 and kNoBalance stand for
    // absent values.
    data.updateCurrentTrackpointWithVerticalOscillation(verticalOscillation, stanceTime, balance);
    return true;
}

// Returns false when either array is missing or when no sample gave a point, so the caller can
// fall back to a trackless activity.
bool importGarminConnectJSONActivityDetails(TarvikDataImport& data, const QJsonObject& details)
{
    const auto descriptorList = array(details, QLatin1String("metricDescriptors"));
    const auto samples = array(details, QLatin1String("activityDetailMetrics"));
    if (!descriptorList || !samples)
        return false;
    const std::vector<GarminDescriptor> descriptors = sortedGarminConnectJSONDescriptors(*descriptorList);
    bool added = false;
    for (const QJsonValue& item : *samples) {
        const auto sample = objectValue(item);
        const auto values = sample ? array(*sample, QLatin1String("metrics")) : std::nullopt;
        if (values && importGarminConnectJSONActivityMetric(data, *values, descriptors)) {
            // Room for the remaining samples is reserved only once, right after the first point is
            // added.
            if (!added)
                XMLImport::reserveTrackPoints(data, samples->size() - 1);
            added = true;
        }
    }
    return added;
}

// Each entry is added only when its source is present, so info may end up empty.
void importGarminConnectJSONActivityInfo(const QJsonObject& summary, QVariantMap& info)
{
    const auto typeDTO = object(summary, QLatin1String("activityTypeDTO"));
    const auto typeKey = typeDTO ? text(*typeDTO, QLatin1String("typeKey")) : std::nullopt;
    // An unknown type key leaves activityType unset.
    if (const auto typeId = typeKey ? activityTypeIdFromGarminConnectActivityType(*typeKey) : std::nullopt)
        info.insert(QStringLiteral("activityType"), *typeId);
    const auto name = text(summary, QLatin1String("activityName"));
    const auto description = text(summary, QLatin1String("description"));
    // With both present the notes hold the name, a blank line, then the description.
    if (name && description)
        info.insert(QStringLiteral("notes"), *name + QStringLiteral("\n\n") + *description);
    else if (name || description)
        info.insert(QStringLiteral("notes"), name ? *name : *description);
    const auto zoneDTO = object(summary, QLatin1String("timeZoneUnitDTO"));
    if (const auto zoneName = zoneDTO ? text(*zoneDTO, QLatin1String("timeZone")) : std::nullopt) {
        // A zone name that QTimeZone does not recognize gives an invalid zone and is not stored.
        const QTimeZone zone(zoneName->toUtf8());
        if (zone.isValid())
            info.insert(QStringLiteral("timeZone"), QVariant::fromValue(zone));
    }
}

} // namespace

// Codes 0 to 4 pick a stroke in table order, e.g. 2 gives BREASTSTROKE and so the
// SWIM:Breaststroke key; any other code gets the SWIM:None name.
QString garminConnectSwimStrokeName(qint64 code)
{
    static const QString names[] = {QStringLiteral("FREESTYLE"), QStringLiteral("BACKSTROKE"),
                                    QStringLiteral("BREASTSTROKE"), QStringLiteral("BUTTERFLY"), QStringLiteral("DRILL")};
    return swimStrokeName(code >= 0 && code < 5 ? std::optional(names[code]) : std::nullopt);
}

// Reads the earlier {value, uom} layout; timestamp may be null, and it receives the activity start
// or a lap's end when these are found.
bool importGarminConnectJSONSummaryOld(TarvikDataImport& data, const QJsonObject& record, bool isLap,
                                       std::optional<platform::Date>* timestamp)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    if (!isLap) {
        // The activity summary fails without a parseable BeginTimestamp value; the start and
        // totals are then left untouched.
        const auto begin = object(record, QLatin1String("BeginTimestamp"));
        const std::optional<platform::Date> start = begin ? gpsDate(text(*begin, QLatin1String("value"))) : std::nullopt;
        if (!start)
            return false;
        data.kept().TCXStartDate = start;
        // This layout prefers moving duration and falls back to total duration, the reverse of the
        // current layout's order.
        stored.TCXTotalTimeSeconds = garminOldValueOr(record, "SumMovingDuration", 0);
        if (stored.TCXTotalTimeSeconds == 0)
            stored.TCXTotalTimeSeconds = garminOldValueOr(record, "SumDuration", 0);
        stored.TCXDistanceMeters = garminOldValueOr(record, "SumDistance", 0);
        stored.TCXCalories = truncatedInteger(garminOldValueOr(record, "SumEnergy", 0));
        if (timestamp)
            *timestamp = start;
        return true;
    }
    // The lap's end, in milliseconds since 1970 whatever its unit says.
    const double end = garminOldValue(record, QLatin1String("EndTimestamp"), false).value_or(0);
    // A missing or zero end leaves *timestamp unchanged; e.g. 90000 ms becomes 90 s after the
    // epoch.
    if (end > 0 && timestamp)
        *timestamp = platform::Date::fromUnixTime(end / 1000);
    // Elapsed time, ascent and descent have no field in this layout, so those entries are null and
    // are never written.
    static constexpr GarminLapFieldNames names{"SumMovingDuration",
                                               nullptr,
                                               "SumDistance",
                                               "SumEnergy",
                                               "WeightedMeanSpeed",
                                               "MaxSpeed",
                                               "WeightedMeanDoubleCadence",
                                               "MaxDoubleCadence",
                                               "WeightedMeanBikeCadence",
                                               "MaxBikeCadence",
                                               "WeightedMeanHeartRate",
                                               "MaxHeartRate",
                                               "WeightedMeanPower",
                                               "MaxPower",
                                               nullptr,
                                               nullptr};
    importGarminConnectLapRecord(data, names, [&](const char* name, double defaultValue) {
        return garminOldValueOr(record, name, defaultValue);
    });
    // A lap returns true even when no value was found and no record was added.
    return true;
}

// Maps a type key to the app's activity type; any unlisted key gives none.
std::optional<QString> activityTypeIdFromGarminConnectActivityType(const QString& typeKey)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("running"), QStringLiteral("Running")},
        {QStringLiteral("street_running"), QStringLiteral("Running")},
        {QStringLiteral("track_running"), QStringLiteral("Track Running")},
        {QStringLiteral("trail_running"), QStringLiteral("Trail Running")},
        {QStringLiteral("treadmill_running"), QStringLiteral("Treadmill")},
        {QStringLiteral("cycling"), QStringLiteral("Biking")},
        {QStringLiteral("cyclocross"), QStringLiteral("Cyclo-Cross")},
        {QStringLiteral("downhill_biking"), QStringLiteral("Mountain Biking")},
        {QStringLiteral("indoor_cycling"), QStringLiteral("Exercise Biking")},
        {QStringLiteral("mountain_biking"), QStringLiteral("Mountain Biking")},
        {QStringLiteral("recumbent_cycling"), QStringLiteral("Recumbent Cycling")},
        {QStringLiteral("road_biking"), QStringLiteral("Road Cycling")},
        {QStringLiteral("track_cycling"), QStringLiteral("Track Cycling")},
        {QStringLiteral("fitness_equipment"), QStringLiteral("Workout")},
        {QStringLiteral("elliptical"), QStringLiteral("Elliptical")},
        {QStringLiteral("indoor_cardio"), QStringLiteral("Workout")},
        {QStringLiteral("indoor_rowing"), QStringLiteral("Indoor Rowing")},
        {QStringLiteral("stair_climbing"), QStringLiteral("Stair Climbing")},
        {QStringLiteral("strength_training"), QStringLiteral("Power")},
        {QStringLiteral("hiking"), QStringLiteral("Hiking")},
        {QStringLiteral("swimming"), QStringLiteral("Swimming")},
        {QStringLiteral("lap_swimming"), QStringLiteral("Swimming")},
        {QStringLiteral("open_water_swimming"), QStringLiteral("Open Water Swimming")},
        {QStringLiteral("walking"), QStringLiteral("Walking")},
        {QStringLiteral("casual_walking"), QStringLiteral("Walking")},
        {QStringLiteral("speed_walking"), QStringLiteral("Walking")},
        {QStringLiteral("motorcycling"), QStringLiteral("Motorcycling")},
        {QStringLiteral("other"), QStringLiteral("Other")},
        {QStringLiteral("backcountry_skiing_snowboarding"), QStringLiteral("Ski Touring")},
        {QStringLiteral("boating"), QStringLiteral("Power Boating")},
        {QStringLiteral("cross_country_skiing"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("driving_general"), QStringLiteral("Driving")},
        {QStringLiteral("flying"), QStringLiteral("Flying")},
        {QStringLiteral("golf"), QStringLiteral("Golfing")},
        {QStringLiteral("horseback_riding"), QStringLiteral("Horseback Riding")},
        {QStringLiteral("inline_skating"), QStringLiteral("Inline Skating")},
        {QStringLiteral("mountaineering"), QStringLiteral("Mountaineering")},
        {QStringLiteral("paddling"), QStringLiteral("Paddling")},
        {QStringLiteral("resort_skiing_snowboarding"), QStringLiteral("Snowboarding")},
        {QStringLiteral("rowing"), QStringLiteral("Rowing")},
        {QStringLiteral("sailing"), QStringLiteral("Sailing")},
        {QStringLiteral("skate_skiing"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("skating"), QStringLiteral("Ice Skating")},
        {QStringLiteral("snowmobiling"), QStringLiteral("Driving")},
        {QStringLiteral("snow_shoe"), QStringLiteral("Snow Shoeing")},
        {QStringLiteral("stand_up_paddleboarding"), QStringLiteral("Standup Paddling")},
        {QStringLiteral("whitewater_rafting_kayaking"), QStringLiteral("Kayaking")},
        {QStringLiteral("wind_kite_surfing"), QStringLiteral("Kite Surfing")},
        {QStringLiteral("skate_skiing_ws"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("cross_country_skiing_ws"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("transition"), QStringLiteral("Other")},
        {QStringLiteral("swimToBikeTransition"), QStringLiteral("Other")},
        {QStringLiteral("bikeToRunTransition"), QStringLiteral("Other")},
        {QStringLiteral("runToBikeTransition"), QStringLiteral("Other")},
    };
    const auto found = types.constFind(typeKey);
    return found == types.cend() ? std::nullopt : std::optional(*found);
}

// Returns false, importing nothing, when the summary, its summaryDTO or its start is missing;
// after that it always adds an activity and returns true.
bool importGarminConnectJSON(TarvikDataImport& data, const QJsonObject& wrapper)
{
    const auto summary = object(wrapper, kQZGarminConnectActivitySummaryJSONObjectName);
    const auto splits = object(wrapper, kQZGarminConnectActivitySplitsJSONObjectName);
    const auto details = object(wrapper, kQZGarminConnectActivityDetailsJSONObjectName);
    const auto summaryDTO = summary ? object(*summary, QLatin1String("summaryDTO")) : std::nullopt;
    if (!summaryDTO)
        return false;
    // Storing the start and totals first lets the later lap and detail imports build on them.
    const std::optional<platform::Date> start = importGarminConnectJSONSummary(data, *summaryDTO, false);
    if (!start)
        return false;
    QVariantMap info;
    importGarminConnectJSONActivityInfo(*summary, info);
    QVariantList splitDates;
    // A missing or empty lapDTOs array leaves splitDates empty.
    if (const auto laps = splits ? array(*splits, QLatin1String("lapDTOs")) : std::nullopt; laps && !laps->isEmpty())
        importGarminConnectJSONLapData(data, *laps, splitDates);
    // Read after the laps, because only the lap import sets this flag.
    const bool poolSwim = data.stored().TCXLapDataHasSwimLengths;
    // Pool swims skip the detail samples entirely; their data lives in the length records.
    if (details && !poolSwim && importGarminConnectJSONActivityDetails(data, *details)) {
        data.addImportedActivityWithSplits(splitDates, {}, info);
        return true;
    }
    // Marks the activity info with the import's swimming key so the added activity is handled as a
    // swim.
    if (poolSwim)
        info.insert(kTarvikDataImportActivityInfoIsSuuntoSwimmingKey, true);
    // Used both for pool swims and when the details are missing or give no track point.
    data.addTrackDataLessActivityForDate(start, info, poolSwim);
    return true;
}

} // namespace JSONImport
