/*
 * Reads the two Nike+ JSON layouts, a service document and an activity document, into the import
 * state. In the service layout, the sports data is read first. Its run summary fills the stored
 * totals, the kept start date and one lap record, and its heart-rate and cadence series are kept
 * aside. Route waypoints then become timed track points, and the series values are handed to them
 * through a cursor that gives out at most one value per interval. The activity layout reads its
 * totals and untimed waypoints directly. In both layouts an activity with splits is added when a
 * track point was made; otherwise a summary alone yields an activity without track data.
 */
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/json/JSONValues.h"

#include <QStringList>

namespace JSONImport {

namespace {

// One extended data series: the values split from the "data" text, and the least time in seconds
// between two values handed out; 0 lets every waypoint take the next value.
struct NikePlusSeries {
    QStringList values;
    qint64 interval = 0;
};

// What the sports data of a service document gives besides the reader state.
struct NikePlusSportsData {
    // The route name and the notes. The map stays empty when the sports data gives neither.
    QVariantMap info;
    NikePlusSeries heartrate;
    NikePlusSeries cadence;
};

// The run summary into the reader state and one lap record; true when it had a distance, a
// duration and a readable start.
bool importNikePlusRunSummary(TarvikDataImport& data, const QJsonObject& summary)
{
    // The summary's units are converted on the way in: a distance of 5.2 becomes 5200 m, and a
    // duration of 1800000 becomes 1800 s.
    TarvikDataImport::StoredProperties& stored = data.stored();
    if (const auto start = text(summary, QLatin1String("startTime")))
        data.kept().TCXStartDate = dateWithGPSTimeStamp(*start);
    QVariantMap lap;
    const auto distance = number(summary, QLatin1String("distance"));
    if (distance) {
        stored.TCXDistanceMeters = *distance * 1000;
        lap.insert(QStringLiteral("distance"), stored.TCXDistanceMeters);
    }
    if (const auto calories = number(summary, QLatin1String("calories"))) {
        stored.TCXCalories = truncatedInteger(*calories);
        lap.insert(QStringLiteral("calories"), stored.TCXCalories);
    }
    const auto duration = number(summary, QLatin1String("duration"));
    if (duration) {
        stored.TCXTotalTimeSeconds = *duration / 1000;
        lap.insert(QStringLiteral("totalTime"), stored.TCXTotalTimeSeconds);
    }
    // A lap record is added only when at least one of distance, calories and duration was present.
    if (!lap.isEmpty())
        stored.TCXLapData.append(lap);
    // Calories are not needed for the summary to count as read.
    return distance && duration && data.kept().TCXStartDate;
}

// Returns the run summary's result. The route name, notes and the two series go into out, and a
// later entry of the same data type replaces an earlier one.
bool importNikePlusJSONSportsData(TarvikDataImport& data, const QJsonObject& sportsData,
                                  NikePlusSportsData& out)
{
    bool result = false;
    if (const auto summary = object(sportsData, QLatin1String("runSummary")))
        result = importNikePlusRunSummary(data, *summary);

    std::optional<QString> routeName;
    if (const auto route = object(sportsData, QLatin1String("route")))
        routeName = text(*route, QLatin1String("name"));
    const auto description = text(sportsData, QLatin1String("description"));
    if (routeName || description) {
        out.info = {};
        if (routeName)
            out.info.insert(QStringLiteral("route"), *routeName);
        if (description)
            out.info.insert(QStringLiteral("notes"), *description);
    }

    const auto list = object(sportsData, QLatin1String("extendedDataList"));
    const auto series = list ? array(*list, QLatin1String("extendedData")) : std::nullopt;
    // Without "extendedDataList"/"extendedData" the summary result stands and both series stay
    // empty.
    if (!series)
        return result;
    for (const QJsonValue& item : *series) {
        const auto entry = objectValue(item);
        const auto type = entry ? text(*entry, QLatin1String("dataType")) : std::nullopt;
        if (!type)
            continue;
        // Only the cadence and heart-rate series are read; other data types are skipped.
        NikePlusSeries* target = *type == QLatin1String("cadence")     ? &out.cadence
                                 : *type == QLatin1String("heartRate") ? &out.heartrate
                                                                       : nullptr;
        if (!target)
            continue;
        const auto values = text(*entry, QLatin1String("data"));
        // The separator is exactly ", ", so "120, 122, 125" gives three values. A missing "data"
        // text clears the series.
        target->values = values ? values->split(QStringLiteral(", ")) : QStringList();
        const auto interval = text(*entry, QLatin1String("intervalValue"));
        // "intervalValue" is a text. Non-numeric text converts to 0, which gives no spacing
        // between values.
        target->interval = interval ? truncatedInteger(interval->toDouble()) : 0;
    }
    return result;
}

// Hands out the series' values one at a time, at most one per interval of time.
class NikePlusSeriesCursor {
public:
    // Holds a reference to the series, so the series must outlive the cursor.
    explicit NikePlusSeriesCursor(const NikePlusSeries& series) : m_series(series) {}

    // Gives none when the values are used up or when less than the interval has passed since the
    // last value taken. With interval 10 and times 0, 4, 10, 12 and 21, values go to 0, 10 and 21.
    // A value text that is not a number gives 0.
    TrackPointNumber valueAt(double time)
    {
        if (m_next >= m_series.values.size() || (m_taken && time - m_lastTime < double(m_series.interval)))
            return {};
        m_taken = true;
        m_lastTime = time;
        return TrackPointNumber(truncatedInteger(m_series.values.at(m_next++).toDouble()));
    }

private:
    const NikePlusSeries& m_series;
    qsizetype m_next = 0;
    // The time at which the last value was taken, once one was.
    bool m_taken = false;
    double m_lastTime = 0;
};

// Skipped waypoints do not advance the cursors. Returns true when at least one track point was
// imported.
bool importNikePlusJSONWaypointList(TarvikDataImport& data, const QJsonArray& waypoints,
                                    const NikePlusSportsData& sports)
{
    NikePlusSeriesCursor heartrates(sports.heartrate);
    NikePlusSeriesCursor cadences(sports.cadence);
    bool added = false;
    for (const QJsonValue& item : waypoints) {
        const auto point = objectValue(item);
        if (!point)
            continue;
        const auto time = number(*point, QLatin1String("time"));
        const auto latitude = number(*point, QLatin1String("lat"));
        const auto longitude = number(*point, QLatin1String("lon"));
        if (!time || !latitude || !longitude)
            continue;
        // Waypoint times are milliseconds since the Unix epoch. The same seconds serve as the
        // point's time stamp and as the cursors' clock.
        const double seconds = *time / 1000;
        const TrackPointNumber heartrate = heartrates.valueAt(seconds);
        const TrackPointNumber cadence = cadences.valueAt(seconds);
        data.importTrackPointWithTimestamp(platform::Date::fromUnixTime(seconds), 0, *latitude, *longitude,
                                           numberOrZero(*point, QLatin1String("alt")), {}, {}, {}, heartrate,
                                           cadence, {}, false, false);
        added = true;
    }
    return added;
}

} // namespace

// A track from the waypoints takes precedence over the summary. The summary's totals stay in the
// stored properties either way, and the info goes to whichever activity is added.
bool importNikePlusServiceJSON(TarvikDataImport& data, const QJsonObject& service)
{
    const auto sportsData = object(service, QLatin1String("sportsData"));
    const auto route = object(service, QLatin1String("route"));
    const auto waypoints = route ? array(*route, QLatin1String("waypointList")) : std::nullopt;
    NikePlusSportsData sports;
    // The sports data is read before the waypoints because the waypoint loop needs the heart-rate
    // and cadence series.
    const bool summaryRead = sportsData && importNikePlusJSONSportsData(data, *sportsData, sports);
    if (waypoints && importNikePlusJSONWaypointList(data, *waypoints, sports)) {
        data.addImportedActivityWithSplits({}, {}, sports.info);
        return true;
    }
    if (!summaryRead)
        return false;
    // Uses the start read from the run summary, which the summary read required.
    data.addTrackDataLessActivityForDate(data.kept().TCXStartDate, sports.info, false);
    return true;
}

// Clears the kept start and the stored totals first so that nothing from a previous activity
// carries over. A readable "startTimeUtc" is required.
bool importNikePlusActivityJSON(TarvikDataImport& data, const QJsonObject& activity)
{
    data.kept().TCXStartDate.reset();
    data.resetTCXStoredProperties();
    const auto start = gpsDate(text(activity, QLatin1String("startTimeUtc")));
    if (!start)
        return false;
    const auto duration = number(activity, QLatin1String("duration"));
    TarvikDataImport::StoredProperties& stored = data.stored();
    // The distance is taken as it stands, without the ×1000 applied to the run summary. A missing
    // distance or calories value gives 0.
    stored.TCXDistanceMeters = numberOrZero(activity, QLatin1String("distance"));
    stored.TCXTotalTimeSeconds = duration.value_or(0) / 1000;
    data.kept().TCXStartDate = start;
    stored.TCXCalories = truncatedInteger(numberOrZero(activity, QLatin1String("calories")));

    bool added = false;
    const auto geo = object(activity, QLatin1String("geo"));
    // These waypoints carry no times, so the track points get none. Elevation comes from "ele".
    if (const auto waypoints = geo ? array(*geo, QLatin1String("waypoints")) : std::nullopt) {
        for (const QJsonValue& item : *waypoints) {
            const auto point = objectValue(item);
            const auto latitude = point ? number(*point, QLatin1String("lat")) : std::nullopt;
            const auto longitude = point ? number(*point, QLatin1String("lon")) : std::nullopt;
            if (!latitude || !longitude)
                continue;
            data.importTrackPointWithTimestamp(std::nullopt, 0, *latitude, *longitude,
                                               numberOrZero(*point, QLatin1String("ele")), {}, {}, {}, {}, {}, {},
                                               false, false);
            added = true;
        }
    }
    if (added) {
        // The activity's date comes from the start because its track points are untimed.
        data.createCurrentImportActivity().setDate(start);
        data.addImportedActivityWithSplits({}, {}, {});
        return true;
    }
    // Without track points, an activity is made only when a duration was given.
    if (!duration)
        return false;
    data.addTrackDataLessActivityForDate(start, {}, false);
    return true;
}

} // namespace JSONImport
