/*
 * Reads a Strava wrapper's activities, each holding a details record, a list of streams and a list
 * of laps under the keys shared with the download code. The details fill the stored totals and an
 * info map: elapsed time, start, time zone, type, notes, location and segment ids. They also
 * decide whether the activity is a swim. Laps give lap records and the stream indexes where laps
 * begin. The streams are parallel arrays read index by index into one point each; a point becomes
 * a track point, or a swim length record for swims. An activity with splits is added only for a
 * non-swim with at least one track point; otherwise an activity without track data is added.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/json/JSONValues.h"
#include "src/import/xml/XMLValues.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <cmath>
#include <vector>

namespace JSONImport {

namespace {

// The values index the numbers of a stream point. Moving must stay last because the count is
// derived from it.
enum class StravaStream { Time, LatLng, Altitude, Distance, Speed, Heartrate, Cadence, Watts, Temperature, Moving };
constexpr int kStravaStreamCount = int(StravaStream::Moving) + 1;

// Maps a stream's "type" text to its kind, or to none for a type not read.
std::optional<StravaStream> stravaStreamOfType(const QString& type)
{
    static const QHash<QString, StravaStream> streams = {
        {QStringLiteral("time"), StravaStream::Time},
        {QStringLiteral("latlng"), StravaStream::LatLng},
        {QStringLiteral("altitude"), StravaStream::Altitude},
        {QStringLiteral("distance"), StravaStream::Distance},
        {QStringLiteral("velocity_smooth"), StravaStream::Speed},
        {QStringLiteral("heartrate"), StravaStream::Heartrate},
        {QStringLiteral("cadence"), StravaStream::Cadence},
        {QStringLiteral("watts"), StravaStream::Watts},
        {QStringLiteral("temp"), StravaStream::Temperature},
        {QStringLiteral("moving"), StravaStream::Moving},
    };
    const auto found = streams.constFind(type);
    return found == streams.cend() ? std::nullopt : std::optional(*found);
}

// What the activity record gives the rest of the activity.
struct StravaRecord {
    QVariantMap info;
    std::optional<platform::Date> start;
    // True only when the type maps to "Swimming".
    bool isSwim = false;
};

// One usable stream: its kind (none for a type the reader does not read) and its values.
struct StravaStreamData {
    // A stream of an unread type is still kept, so its length still limits the number of points
    // read.
    std::optional<StravaStream> kind;
    QJsonArray values;
};

// The values of one stream point; a field filled once is not filled again.
struct StravaPoint {
    std::optional<double> time, latitude, longitude;
    // Indexed by int(StravaStream); the LatLng and Moving slots stay unused.
    std::optional<double> numbers[kStravaStreamCount];
    std::optional<bool> moving;

    std::optional<double> value(StravaStream stream) const { return numbers[int(stream)]; }
};

// The name and description are joined by a blank line: "Morning Ride" and "Windy" give "Morning
// Ride\n\nWindy". Either one alone is used as it stands, and an empty name still adds the blank
// line before a description.
QString stravaNotes(const std::optional<QString>& name, const std::optional<QString>& description)
{
    QString notes = name.value_or(QString());
    if (description) {
        if (name)
            notes += QStringLiteral("\n\n");
        notes += *description;
    }
    return notes;
}

// The zone id is the text after the first space, trimmed. Text without a space, with nothing after
// the space, or naming no valid zone gives none.
std::optional<QTimeZone> stravaTimeZone(const std::optional<QString>& text)
{
    const qsizetype space = text ? text->indexOf(QLatin1Char(' ')) : -1;
    if (space < 0)
        return std::nullopt;
    const QString name = text->mid(space).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QTimeZone zone(name.toUtf8());
    return zone.isValid() ? std::optional(zone) : std::nullopt;
}

// Collects the ids of the segments of all segment efforts in their order. An effort without a
// segment object, or a segment whose id is not a number, is skipped.
QVariantList stravaSegmentIds(const QJsonObject& record)
{
    QVariantList ids;
    const auto efforts = array(record, QLatin1String("segment_efforts"));
    if (!efforts)
        return ids;
    for (const QJsonValue& item : *efforts) {
        const auto effort = objectValue(item);
        const auto segment = effort ? object(*effort, QLatin1String("segment")) : std::nullopt;
        if (!segment)
            continue;
        // Read as a whole number: an id above 2^53 keeps every digit.
        const QJsonValue id = segment->value(QLatin1String("id"));
        if (id.isDouble())
            ids.append(QVariant(qint64(id.toInteger())));
    }
    return ids;
}

// The moving time is stored as the total time, and the elapsed time goes into the info. Returns
// true only when the moving time is above 0; otherwise the caller drops the activity with the info
// built here.
bool importStravaActivityDetails(TarvikDataImport& data, const QJsonObject& record, StravaRecord& out)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    stored.TCXTotalTimeSeconds = numberOrZero(record, QLatin1String("moving_time"));
    stored.TCXDistanceMeters = numberOrZero(record, QLatin1String("distance"));
    stored.TCXCalories = truncatedInteger(numberOrZero(record, QLatin1String("calories")));
    if (const auto elapsed = number(record, QLatin1String("elapsed_time")))
        out.info.insert(kTarvikDataImportActivityInfoTotalDurationKey, *elapsed);

    const QString notes = stravaNotes(text(record, QLatin1String("name")), text(record, QLatin1String("description")));
    QStringList places;
    // The place parts are joined in the order city, state, country; missing parts are left out.
    for (const char* key : {"location_city", "location_state", "location_country"})
        if (const auto place = text(record, QLatin1String(key)))
            places.append(*place);
    const QString location = places.join(QStringLiteral(", "));

    // "start_date" is read as an ISO 8601 time stamp and is needed for any timed point.
    out.start = gpsDate(text(record, QLatin1String("start_date")));
    if (out.start)
        out.info.insert(QStringLiteral("startTimestamp"), QVariant::fromValue(*out.start));
    if (const auto zone = stravaTimeZone(text(record, QLatin1String("timezone"))))
        out.info.insert(QStringLiteral("timeZone"), QVariant::fromValue(*zone));
    const auto type = text(record, QLatin1String("type"));
    const auto typeId = type ? activityTypeIdFromStravaActivityType(*type) : std::nullopt;
    if (typeId)
        out.info.insert(QStringLiteral("activityType"), *typeId);
    if (!notes.isEmpty())
        out.info.insert(QStringLiteral("notes"), notes);
    if (!location.isEmpty())
        out.info.insert(QStringLiteral("location"), location);
    // A missing or unmapped type compares unequal, so the activity is not a swim.
    out.isSwim = typeId == QLatin1String("Swimming");
    if (const QVariantList ids = stravaSegmentIds(record); !ids.isEmpty())
        out.info.insert(QStringLiteral("stravaSegmentIds"), ids);
    return stored.TCXTotalTimeSeconds > 0;
}

// Each lap gives one record holding those numeric fields of the table that are present, keyed by
// the record names. A lap with none of them adds no record. Only a "start_index" above 0 is
// recorded as a lap start.
void importStravaLaps(TarvikDataImport& data, const QJsonArray& laps, QSet<qint64>& lapIndexes)
{
    static const char* const fields[][2] = {
        {"moving_time", "totalTime"},     {"distance", "distance"},
        {"average_speed", "avgSpeed"},    {"max_speed", "maxSpeed"},
        {"average_cadence", "avgCadence"}, {"max_cadence", "maxCadence"},
        {"average_heartrate", "avgHeartrate"}, {"max_heartrate", "maxHeartrate"},
        {"average_watts", "avgPower"},    {"max_watts", "maxPower"},
    };
    for (const QJsonValue& item : laps) {
        const auto lap = objectValue(item);
        if (!lap)
            continue;
        QVariantMap record;
        for (const auto& field : fields)
            if (const auto value = number(*lap, QLatin1String(field[0])))
                record.insert(QString::fromLatin1(field[1]), *value);
        if (!record.isEmpty())
            data.stored().TCXLapData.append(record);
        if (const auto start = number(*lap, QLatin1String("start_index")))
            if (const qint64 index = truncatedInteger(*start); index > 0)
                lapIndexes.insert(index);
    }
}

// For each kind, the first stream that gives a usable value wins and later streams of that kind do
// not overwrite it. A lat/lng value must be an array of at least two numbers, or a later lat/lng
// stream may fill it. The index is below every stream's length because the caller bounds it by the
// shortest stream.
StravaPoint readStravaPoint(const std::vector<StravaStreamData>& streams, qsizetype index)
{
    StravaPoint point;
    for (const StravaStreamData& stream : streams) {
        if (!stream.kind)
            continue;
        const StravaStream kind = *stream.kind;
        if (kind == StravaStream::LatLng) {
            if (point.latitude)
                continue;
            const QJsonValue value = stream.values.at(index);
            if (!value.isArray())
                continue;
            const QJsonArray pair = value.toArray();
            const auto latitude = pair.size() >= 2 ? numberValue(pair.at(0)) : std::nullopt;
            const auto longitude = pair.size() >= 2 ? numberValue(pair.at(1)) : std::nullopt;
            if (latitude && longitude) {
                point.latitude = latitude;
                point.longitude = longitude;
            }
        } else if (kind == StravaStream::Moving) {
            if (!point.moving)
                point.moving = booleanNumberValue(stream.values.at(index));
        } else if (!point.numbers[int(kind)]) {
            point.numbers[int(kind)] = numberValue(stream.values.at(index));
        }
    }
    // The time is copied out of its number slot for the callers.
    point.time = point.value(StravaStream::Time);
    return point;
}

// Turns one stream point into a swim length record. The length's distance is the rise of the
// cumulative distance since the last point, which the kept properties remember between calls:
// distances 0, 25, 50 and 50 give lengths of 25, 25 and 0. A rise of 0 marks a rest. Without a
// distance, the speed is multiplied by the point's time value and rounded.
void addStravaSwimLength(TarvikDataImport& data, const StravaPoint& point, const std::optional<platform::Date>& time,
                         bool isFirstPoint)
{
    TarvikDataImport::KeptProperties& kept = data.kept();
    data.stored().TCXLapDataHasSwimLengths = true;
    // Without a moving stream, a length counts as active.
    bool active = point.moving.value_or(true);
    std::optional<double> distance;
    std::optional<double> duration;
    const auto pointDistance = point.value(StravaStream::Distance);
    const auto speed = point.value(StravaStream::Speed);
    if (pointDistance) {
        distance = *pointDistance - kept.TCXLastSwimDistance;
        kept.TCXLastSwimDistance = *pointDistance;
        if (*distance == 0)
            active = false;
    } else if (speed && point.time) {
        distance = std::round(*speed * *point.time);
    }
    if (point.time) {
        // The duration is the rise of the time stream since the last point, kept the same way as
        // the distance.
        duration = *point.time - kept.TCXLastSwimTime;
        kept.TCXLastSwimTime = *point.time;
    }
    // The first point only sets where the lengths start from.
    if (isFirstPoint)
        return;
    QVariantMap record;
    if (time)
        record.insert(QStringLiteral("timestamp"), QVariant::fromValue(*time));
    if (duration)
        record.insert(QStringLiteral("totalTime"), *duration);
    if (speed)
        record.insert(QStringLiteral("avgSpeed"), *speed);
    if (distance)
        record.insert(QStringLiteral("distance"), *distance);
    record.insert(QStringLiteral("isActiveExercise"), active);
    data.stored().TCXLapData.append(record);
}

// The time stamp is the start plus the truncated time value; for example, a start of 10:00:00 with
// 12.7 gives 10:00:12. A swim point always counts as taken, even without a time. A non-swim point
// needs a time. It starts a lap when its index is a recorded lap start, and it marks a stop when
// moving is false, except on the first point.
bool importStravaStreamPoint(TarvikDataImport& data, const std::vector<StravaStreamData>& streams, qsizetype index,
                             const QSet<qint64>& lapIndexes, const std::optional<platform::Date>& start,
                             bool isFirstPoint, bool isSwim)
{
    const StravaPoint point = readStravaPoint(streams, index);
    const std::optional<platform::Date> time =
        point.time && start ? std::optional(start->addingTimeInterval(std::trunc(*point.time))) : std::nullopt;
    if (isSwim) {
        addStravaSwimLength(data, point, time, isFirstPoint);
        return true;
    }
    if (!time)
        return false;
    const bool forcedStop = !isFirstPoint && point.moving == false;
    data.importTrackPointWithTimestamp(
        time, 0, point.latitude.value_or(0), point.longitude.value_or(0), point.value(StravaStream::Altitude).value_or(0),
        trackNumber(point.value(StravaStream::Distance)), trackNumber(point.value(StravaStream::Speed)),
        trackNumber(point.value(StravaStream::Temperature)), trackNumber(point.value(StravaStream::Heartrate)),
        trackNumber(point.value(StravaStream::Cadence)), trackNumber(point.value(StravaStream::Watts)),
        lapIndexes.contains(index), forcedStop);
    return true;
}

// Every stream with a "type" text and a "data" array counts, and the point count is the shortest
// length among them: a time stream of 100 values and a lat/lng stream of 98 give 98 points.
bool importStravaStreams(TarvikDataImport& data, const QJsonArray& streamList, const QSet<qint64>& lapIndexes,
                         const std::optional<platform::Date>& start, bool isSwim)
{
    std::vector<StravaStreamData> streams;
    qsizetype pointCount = 0;
    for (const QJsonValue& item : streamList) {
        const auto stream = objectValue(item);
        const auto type = stream ? text(*stream, QLatin1String("type")) : std::nullopt;
        const auto values = stream ? array(*stream, QLatin1String("data")) : std::nullopt;
        if (!type || !values)
            continue;
        pointCount = streams.empty() ? values->size() : std::min(pointCount, values->size());
        streams.push_back({stravaStreamOfType(*type), *values});
    }
    // With no stream or no values there is no track, and the caller falls back to an activity
    // without track data.
    if (streams.empty() || pointCount == 0)
        return false;
    bool added = false;
    for (qsizetype index = 0; index < pointCount; ++index) {
        // A point counts as first until one point is taken, so non-swim points without a time
        // before it do not shift which point is first.
        if (importStravaStreamPoint(data, streams, index, lapIndexes, start, !added, isSwim)) {
            // Room for the whole stream once the first point opened the track.
            if (!added && !isSwim)
                XMLImport::reserveTrackPoints(data, pointCount - index - 1);
            added = true;
        }
    }
    return added;
}

} // namespace

// Exact, case-sensitive match; a type missing from the table gives none.
std::optional<QString> activityTypeIdFromStravaActivityType(const QString& type)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("Ride"), QStringLiteral("Biking")},
        {QStringLiteral("Run"), QStringLiteral("Running")},
        {QStringLiteral("Swim"), QStringLiteral("Swimming")},
        {QStringLiteral("Hike"), QStringLiteral("Hiking")},
        {QStringLiteral("Walk"), QStringLiteral("Walking")},
        {QStringLiteral("AlpineSki"), QStringLiteral("Skiing")},
        {QStringLiteral("BackcountrySki"), QStringLiteral("Ski Touring")},
        {QStringLiteral("Canoeing"), QStringLiteral("Canoeing")},
        {QStringLiteral("CrossCountrySkiing"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("Crossfit"), QStringLiteral("Crossfit")},
        {QStringLiteral("Elliptical"), QStringLiteral("Elliptical")},
        {QStringLiteral("IceSkate"), QStringLiteral("Ice Skating")},
        {QStringLiteral("InlineSkate"), QStringLiteral("Inline Skating")},
        {QStringLiteral("Kayaking"), QStringLiteral("Kayaking")},
        {QStringLiteral("Kitesurf"), QStringLiteral("Kite Surfing")},
        {QStringLiteral("NordicSki"), QStringLiteral("Cross Country Skiing")},
        {QStringLiteral("RockClimbing"), QStringLiteral("Climbing")},
        {QStringLiteral("RollerSki"), QStringLiteral("Roller Skiing")},
        {QStringLiteral("Rowing"), QStringLiteral("Rowing")},
        {QStringLiteral("Snowboard"), QStringLiteral("Snowboarding")},
        {QStringLiteral("Snowshoe"), QStringLiteral("Snow Shoeing")},
        {QStringLiteral("StairStepper"), QStringLiteral("Stair Climbing")},
        {QStringLiteral("StandUpPaddling"), QStringLiteral("Standup Paddling")},
        {QStringLiteral("Surfing"), QStringLiteral("Surfing")},
        {QStringLiteral("WeightTraining"), QStringLiteral("Power")},
        {QStringLiteral("Windsurf"), QStringLiteral("Windsurfing")},
        {QStringLiteral("Workout"), QStringLiteral("Workout")},
        {QStringLiteral("Yoga"), QStringLiteral("Yoga")},
    };
    const auto found = types.constFind(type);
    return found == types.cend() ? std::nullopt : std::optional(*found);
}

// Resets the stored totals first. A missing details object reads as empty, which has no moving
// time, so the activity is skipped. Laps are not read for swims because the swim length records
// fill the lap data instead.
bool importStravaActivity(TarvikDataImport& data, const QJsonObject& activity)
{
    data.resetTCXStoredProperties();
    const auto record = object(activity, kQZStravaActivityDetailsJSONObjectName);
    const auto streams = array(activity, kQZStravaActivityStreamsJSONObjectName);
    const auto laps = array(activity, kQZStravaActivityLapsJSONObjectName);
    StravaRecord details;
    if (!importStravaActivityDetails(data, record.value_or(QJsonObject()), details))
        return false;
    QSet<qint64> lapIndexes;
    if (laps && !details.isSwim)
        importStravaLaps(data, *laps, lapIndexes);
    // A swim never takes this branch. Its length records go with an activity without track data,
    // as does a non-swim whose streams gave no point.
    if (streams && importStravaStreams(data, *streams, lapIndexes, details.start, details.isSwim) && !details.isSwim) {
        data.addImportedActivityWithSplits({}, {}, details.info);
        return true;
    }
    data.addTrackDataLessActivityForDate(details.start, details.info, false);
    return true;
}

// Returns false without an activity list, and otherwise true when any activity was imported. The
// call comes first so that every activity is imported.
bool importStravaJSON(TarvikDataImport& data, const QJsonObject& wrapper)
{
    const auto activities = array(wrapper, kQZStravaActivitiesJSONObjectName);
    if (!activities)
        return false;
    bool imported = false;
    for (const QJsonValue& item : *activities)
        if (const auto activity = objectValue(item))
            imported = importStravaActivity(data, *activity) || imported;
    return imported;
}

} // namespace JSONImport
