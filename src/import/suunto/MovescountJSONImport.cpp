/*
 * Imports Movescount JSON moves, each object yielding one activity. importHeader turns the header
 * fields into the start date, the stored distance and time, and an info map. Track points and then
 * samples are read into one list of SampleRecords, track points with GPS altitude and samples with
 * pressure altitude. Marks become lap records, splits and stops. importMovescount2Samples feeds
 * the records; when that yields nothing, an activity without track data is added for the start
 * date. The time zone comes from the user profile's offset, or the system zone, and one LocalZone
 * serves every move.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONValues.h"
#include "src/import/suunto/SuuntoImport.h"

#include <QVariantList>
#include <algorithm>

namespace SuuntoImport {

namespace {

using JSONImport::number;
using JSONImport::text;

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

std::optional<double> numberEither(const QJsonObject& object, const char* first, const char* second)
{
    // The first key wins whenever it holds a number, even 0; the second is read only when the
    // first is absent.
    const auto value = number(object, key(first));
    return value ? value : number(object, key(second));
}

// The readable local time of a text; none without a text.
std::optional<platform::Date> localTime(const QJsonObject& object, const char* name, LocalZone& zone)
{
    const auto value = text(object, key(name));
    // An absent text and an unreadable one both give none.
    return value ? zone.dateFromLocalText(*value) : std::nullopt;
}

std::optional<QString> weatherText(double code)
{
    // The code is compared exactly, so only the whole numbers 1 to 6 give a text; 1.5 or 7 give
    // none.
    if (code == 1)
        return QStringLiteral("partly cloudy");
    if (code == 2)
        return QStringLiteral("clear");
    if (code == 3)
        return QStringLiteral("overcast");
    if (code == 4)
        return QStringLiteral("rain");
    if (code == 5)
        return QStringLiteral("heavy rain");
    if (code == 6)
        return QStringLiteral("snow");
    return std::nullopt;
}

// The start date, the summary values and the info of one move's header fields.
QVariantMap importHeader(TarvikDataImport& data, const QJsonObject& move, std::optional<platform::Date>& startDate,
                         LocalZone& zone)
{
    QVariantMap info;
    // The out-parameter is set even when none, so a start from an earlier call never survives.
    startDate = localTime(move, "LocalStartTime", zone);
    if (startDate)
        info.insert(QStringLiteral("startTimestamp"), QVariant::fromValue(*startDate));
    // The zone is always recorded, even without a start time.
    info.insert(QStringLiteral("timeZone"), QVariant::fromValue(zone.zone()));
    // The activity type is added only when the ID converts to a known type.
    if (const auto activity = number(move, key("ActivityID")))
        if (const auto typeId = suuntoMovescountActivityTypeIdForActivityID(JSONImport::truncatedInteger(*activity)))
            info.insert(QStringLiteral("activityType"), *typeId);
    // A missing distance or duration is stored as 0.
    data.stored().TCXDistanceMeters = number(move, key("Distance")).value_or(0);
    data.stored().TCXTotalTimeSeconds = number(move, key("Duration")).value_or(0);
    const auto put = [&](const char* infoKey, std::optional<double> value) {
        if (value)
            info.insert(QString::fromLatin1(infoKey), *value);
    };
    put("ascent", number(move, key("AscentAltitude")));
    put("descent", number(move, key("DescentAltitude")));
    // Plain cadence is preferred, and the bike value is read only when it is missing.
    put("avgCad", numberEither(move, "AvgCadence", "AvgBikeCadence"));
    put("maxCad", numberEither(move, "MaxCadence", "MaxBikeCadence"));
    put("avgHR", number(move, key("AvgHR")));
    put("minHR", number(move, key("MinHR")));
    put("avgSpeed", number(move, key("AvgSpeed")));
    put("maxSpeed", number(move, key("MaxSpeed")));
    put("avgPower", number(move, key("AvgPower")));
    put("maxPower", number(move, key("MaxPower")));
    put("temperature", number(move, key("AvgTemp")));
    put("energy", number(move, key("Energy")));
    if (const auto notes = text(move, key("Notes")))
        info.insert(QStringLiteral("notes"), *notes);
    if (const auto tags = text(move, key("Tags")))
        info.insert(QStringLiteral("taglist"), *tags);
    if (const auto code = number(move, key("Weather")))
        if (const auto weather = weatherText(*code))
            info.insert(QStringLiteral("weather"), *weather);
    return info;
}

// The record of one track point or sample; none without a readable time.
std::optional<SampleRecord> sampleOrTrackpoint(const QJsonObject& point, bool isTrackPoint, LocalZone& zone)
{
    // A point without a readable LocalTime is dropped whole.
    const auto time = localTime(point, "LocalTime", zone);
    if (!time)
        return std::nullopt;
    SampleRecord record;
    record.time = *time;
    const auto latitude = number(point, key("Latitude"));
    const auto longitude = number(point, key("Longitude"));
    // A position needs both coordinates; a point with only one keeps none.
    if (latitude && longitude) {
        record.hasPosition = true;
        record.latitude = *latitude;
        record.longitude = *longitude;
    }
    (isTrackPoint ? record.gpsAltitude : record.pressureAltitude) = number(point, key("Altitude"));
    record.distance = JSONImport::trackNumber(number(point, key("Distance")));
    record.speed = JSONImport::trackNumber(number(point, key("Speed")));
    // Bike cadence is preferred here, the reverse of the header's order.
    record.cadence = JSONImport::trackInteger(numberEither(point, "BikeCadence", "Cadence"));
    record.heartrate = JSONImport::trackInteger(number(point, key("HeartRate")));
    record.temperature = JSONImport::trackNumber(number(point, key("Temperature")));
    record.power = JSONImport::trackNumber(number(point, key("Power")));
    return record;
}

bool importSamples(const QJsonArray& points, SampleRecords& records, bool isTrackPoints, LocalZone& zone)
{
    bool appended = false;
    for (const QJsonValue& value : points) {
        if (!value.isObject())
            continue;
        if (auto record = sampleOrTrackpoint(value.toObject(), isTrackPoints, zone)) {
            records.push_back(*record);
            appended = true;
        }
    }
    return appended;
}

// The values of the marks of one lap, folded while not paused.
struct LapAccumulator {
    std::optional<double> duration, distance;
    std::optional<double> averageSpeed, averageHeartrate, averageCadence, averagePower;
    std::optional<double> maximumSpeed, maximumHeartrate, maximumCadence, maximumPower;

    static void add(std::optional<double>& sum, std::optional<double> value)
    {
        // The first value starts the sum from 0.
        if (value)
            sum = sum.value_or(0) + *value;
    }
    static void lowest(std::optional<double>& kept, std::optional<double> value)
    {
        if (value)
            kept = kept ? std::min(*kept, *value) : *value;
    }
    static void highest(std::optional<double>& kept, std::optional<double> value)
    {
        if (value)
            kept = kept ? std::max(*kept, *value) : *value;
    }

    void fold(const QJsonObject& mark)
    {
        add(duration, number(mark, key("Duration")));
        add(distance, number(mark, key("Distance")));
        lowest(averageSpeed, number(mark, key("AvgSpeed")));
        lowest(averageHeartrate, number(mark, key("AvgHR")));
        lowest(averageCadence, number(mark, key("AvgCadence")));
        lowest(averagePower, number(mark, key("AvgPower")));
        highest(maximumSpeed, number(mark, key("MaxSpeed")));
        highest(maximumHeartrate, number(mark, key("MaxHR")));
        highest(maximumCadence, number(mark, key("MaxCadence")));
        highest(maximumPower, number(mark, key("MaxPower")));
    }

    // A lap needs a positive duration or distance; marks that supply neither form none.
    bool hasLap() const { return duration.value_or(0) > 0 || distance.value_or(0) > 0; }

    QVariantMap lapRecord() const
    {
        QVariantMap lap;
        const auto put = [&](const char* name, std::optional<double> value) {
            if (value)
                lap.insert(QString::fromLatin1(name), *value);
        };
        // Cadence, heart rate and power values are truncated to whole numbers.
        const auto putWhole = [&](const char* name, std::optional<double> value) {
            if (value)
                lap.insert(QString::fromLatin1(name), JSONImport::truncatedInteger(*value));
        };
        put("totalTime", duration);
        put("distance", distance);
        put("avgSpeed", averageSpeed);
        put("maxSpeed", maximumSpeed);
        putWhole("avgCadence", averageCadence);
        putWhole("maxCadence", maximumCadence);
        putWhole("avgHeartrate", averageHeartrate);
        putWhole("maxHeartrate", maximumHeartrate);
        putWhole("avgPower", averagePower);
        putWhole("maxPower", maximumPower);
        return lap;
    }
};

// Laps into the lap list; lap ends into the splits and pauses into the stops.
void importMarks(TarvikDataImport& data, const QJsonArray& array, QVariantList& splits, QVariantList& stops,
                 LocalZone& zone)
{
    // Non-object entries are dropped first, so `last` below is the last object, whatever follows
    // it.
    QList<QJsonObject> marks;
    for (const QJsonValue& value : array)
        if (value.isObject())
            marks.append(value.toObject());
    LapAccumulator lap;
    bool paused = false;
    double lapTimeSum = 0;
    for (qsizetype index = 0; index < marks.size(); ++index) {
        const QJsonObject& mark = marks.at(index);
        const bool last = index == marks.size() - 1;
        // The mark is folded before its type is read, so a pausing mark (type 2) still counts, and
        // the resuming one (type 1) does not.
        if (!paused)
            lap.fold(mark);
        const auto type = number(mark, key("Type"));
        // The last mark always ends a lap, as do types 0, 3 and 5.
        const bool endsLap = last || (type && (*type == 0 || *type == 3 || *type == 5));
        // The last mark never changes the pause state nor adds a stop.
        if (!last && type && *type == 1)
            paused = false;
        if (!last && type && *type == 2) {
            paused = true;
            if (const auto time = localTime(mark, "LocalTime", zone))
                stops.append(QVariant::fromValue(*time));
        }
        // When an ending lap has no positive duration or distance, the accumulator is not reset,
        // so its values carry into the next lap.
        if (!endsLap || !lap.hasLap())
            continue;
        data.stored().TCXLapData.append(lap.lapRecord());
        // Without a readable time, the split is the running sum of the lap durations; e.g. laps of
        // 300 s and 240 s give 300, then 540. The last lap adds no split.
        lapTimeSum += lap.duration.value_or(0);
        if (!last) {
            if (const auto time = localTime(mark, "LocalTime", zone))
                splits.append(QVariant::fromValue(*time));
            else
                splits.append(lapTimeSum);
        }
        lap = LapAccumulator();
    }
}

} // namespace

QTimeZone timeZoneForSuuntoMovescountJSONData(const QJsonObject& wrapper)
{
    if (const auto profile = JSONImport::object(wrapper, key("userProfile")))
        if (const auto minutes = number(*profile, key("LocalTimeOffsetFromUTC"))) {
            // Offsets beyond those of any zone are no offset.
            const double seconds = *minutes * 60;
            if (seconds >= -14 * 3600 && seconds <= 14 * 3600)
                return QTimeZone(int(seconds));
        }
    // A missing profile, a missing offset or one beyond ±14 h falls back to the system zone.
    return QTimeZone::systemTimeZone();
}

bool importSuuntoMovescountJSONActivities(TarvikDataImport& data, const QJsonArray& activities,
                                          const QTimeZone& zone)
{
    // One LocalZone is shared by all moves of the array.
    LocalZone localZone(zone);
    bool imported = false;
    for (const QJsonValue& move : activities)
        if (move.isObject())
            imported = importSuuntoMovescountJSONActivity(data, move.toObject(), localZone) || imported;
    return imported;
}

// Returns true in every case, whether a track or only a dated activity was added.
bool importSuuntoMovescountJSONActivity(TarvikDataImport& data, const QJsonObject& move, LocalZone& zone)
{
    data.resetTCXStoredProperties();
    std::optional<platform::Date> startDate;
    const QVariantMap info = importHeader(data, move, startDate, zone);
    SampleRecords records;
    if (const auto track = JSONImport::array(move, key("pv-node-track")))
        importSamples(*track, records, true, zone);
    if (const auto samples = JSONImport::array(move, key("pv-node-samples")))
        importSamples(*samples, records, false, zone);
    QVariantList splits;
    QVariantList stops;
    if (const auto marks = JSONImport::array(move, key("pv-node-marks")))
        importMarks(data, *marks, splits, stops, zone);
    // Splits, stops and info go with a tracked activity; otherwise only the info goes to the
    // activity without track data.
    if (importMovescount2Samples(data, records, -1, false, false))
        data.addImportedActivityWithSplits(splits, stops, info);
    else
        data.addTrackDataLessActivityForDate(startDate, info, false);
    return true;
}

} // namespace SuuntoImport
