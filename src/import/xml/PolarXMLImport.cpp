/*
 * Imports Polar XML exercises from sibling "exercise" elements, using one LocalZone shared by all
 * of them. For each exercise, importPolarXMLExercise resets the stored properties, needs a local
 * start and a result, and stores the result's totals. It turns the laps into splits and lap
 * records. Then it either feeds the sample lists as track points, one per index at the recording
 * rate, or, without samples, adds a track-data-less activity carrying the average and maximum
 * heart rate. importPolarXML returns true when any exercise was imported.
 */
#include "framework/common/QZXMLNode.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace XMLImport {

namespace {

// Converts km/h to m/s; for example, 18 km/h becomes 5 m/s.
constexpr double kPolarKilometresPerHourToMetresPerSecond = 1 / 3.6;
// Heart-rate samples below 20 are dropped.
constexpr double kPolarLowestHeartrate = 20;

bool isPolarElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

std::string_view polarView(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Seconds of an "h:m:s" or "m:s" text; -1 without one.
double polarDuration(const char* text)
{
    // The -1 returned without a text means a lap without a duration fails the `> 0` test and is
    // skipped.
    return text ? SuuntoImport::timeIntervalFromTimestampString(QString::fromUtf8(text)) : -1;
}

void insertPolarNumber(QVariantMap& record, const char* key, const char* text)
{
    if (text)
        record.insert(QString::fromLatin1(key), numberOrZero(text));
}

void insertPolarWholeNumber(QVariantMap& record, const char* key, const char* text)
{
    if (text)
        record.insert(QString::fromLatin1(key), qint64(wholeNumberOrZero(text)));
}

// The "average" of a child element such as "heart-rate".
const char* polarAverage(const pugi::xml_node& parent, const char* name)
{
    return childContent(childElement(parent, name), "average");
}

// Laps with a duration above 0: their running end as a split and their figures as a lap record.
void importPolarXMLLaps(TarvikDataImport& data, const pugi::xml_node& firstLap, QVariantList& splits)
{
    // lapEnd is the running sum of the kept durations. For example, laps of 300 and 310 s give
    // splits at 300 and 610.
    double lapEnd = 0;
    for (pugi::xml_node lap = firstLap; lap; lap = lap.next_sibling()) {
        if (!isPolarElement(lap, "lap"))
            continue;
        const double duration = polarDuration(childContent(lap, "duration"));
        // `!(duration > 0)` also drops a NaN duration.
        if (!(duration > 0))
            continue;
        lapEnd += duration;
        splits.append(lapEnd);
        QVariantMap record{{QStringLiteral("totalTime"), duration}};
        insertPolarNumber(record, "distance", childContent(lap, "distance"));
        insertPolarNumber(record, "avgSpeed", polarAverage(lap, "speed"));
        // The calories are read from the "Calories" child, spelled with a capital letter.
        insertPolarWholeNumber(record, "calories", childContent(lap, "Calories"));
        insertPolarWholeNumber(record, "avgCadence", polarAverage(lap, "cadence"));
        // Each average that is missing simply leaves its key out of the record.
        insertPolarWholeNumber(record, "avgHeartrate", polarAverage(lap, "heart-rate"));
        insertPolarWholeNumber(record, "avgPower", polarAverage(lap, "power"));
        data.stored().TCXLapData.append(record);
    }
}

// The value texts of each sample type; a later list of a type replaces an earlier one.
using PolarSampleLists = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

// Only samples with both a type and values are read. The values split at every comma, keeping
// empty items. A repeated type replaces the earlier list in place, so that list keeps its
// position.
PolarSampleLists polarXMLExtractSamplesInNode(const pugi::xml_node& samples)
{
    PolarSampleLists lists;
    for (pugi::xml_node sample = samples.first_child(); sample; sample = sample.next_sibling()) {
        if (!isPolarElement(sample, "sample"))
            continue;
        const char* type = childContent(sample, "type");
        const char* values = childContent(sample, "values");
        if (!type || !values)
            continue;
        std::vector<std::string_view> items;
        for (std::string_view rest(values);;) {
            const size_t comma = rest.find(',');
            items.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        const auto same = std::find_if(lists.begin(), lists.end(), [&](const auto& list) { return list.first == type; });
        if (same != lists.end())
            same->second = std::move(items);
        else
            lists.emplace_back(type, std::move(items));
    }
    return lists;
}

// The value at `index` times the factor; none when the list is shorter or, with a minimum, the
// value lies below it.
std::optional<double> polarXMLSampleValueOfType(const PolarSampleLists& lists, std::string_view type, size_t index,
                                                double minimum, double factor)
{
    const auto list = std::find_if(lists.begin(), lists.end(), [&](const auto& entry) { return entry.first == type; });
    if (list == lists.end() || index >= list->second.size())
        return std::nullopt;
    const double value = numberOrZero(list->second[index]) * factor;
    // A minimum of 0 means no minimum, so negative values pass for types without one. The factor
    // is applied before the check; for example, a heart rate of 15 against a minimum of 20 gives
    // none.
    if (minimum != 0 && value < minimum)
        return std::nullopt;
    return value;
}

TrackPointNumber polarNumber(const std::optional<double>& value)
{
    return value ? TrackPointNumber(*value) : TrackPointNumber();
}

TrackPointNumber polarWholeNumber(const std::optional<double>& value)
{
    // Values of 9e18 or more in magnitude give no number, so the qint64 conversion stays within
    // range. NaN also fails the comparison and gives none.
    return value && std::abs(*value) < 9e18 ? TrackPointNumber(qint64(*value)) : TrackPointNumber();
}

// One point every `rate` seconds while any list has a value there; a speed without distances
// is summed into a distance. True when a point was fed.
bool importPolarXMLSamples(TarvikDataImport& data, const PolarSampleLists& lists, double rate, platform::Date start)
{
    // The point count comes from the longest list; shorter lists simply run out and leave their
    // value missing.
    size_t count = 0;
    for (const auto& list : lists)
        count = std::max(count, list.second.size());
    bool fed = false;
    double runningDistance = 0;
    std::optional<double> previousSpeed;
    for (size_t index = 0; index < count; ++index) {
        const auto value = [&](std::string_view type, double minimum = 0, double factor = 1) {
            return polarXMLSampleValueOfType(lists, type, index, minimum, factor);
        };
        const std::optional<double> altitude = value("ALTITUDE");
        const std::optional<double> speed = value("SPEED", 0, kPolarKilometresPerHourToMetresPerSecond);
        std::optional<double> distance = value("DISTANCE");
        const std::optional<double> heartrate = value("HEARTRATE", kPolarLowestHeartrate);
        // RUN_CADENCE takes precedence; CADENCE is used only where RUN_CADENCE has no value.
        std::optional<double> cadence = value("RUN_CADENCE");
        if (!cadence)
            cadence = value("CADENCE");
        const std::optional<double> temperature = value("TEMPERATURE");
        // Where there is no distance, the previous index's speed × rate is added to a running sum
        // that ignores any distances given. For example, with rate 5 and speeds of 5 m/s at
        // indices 0 and 1, index 1 gets 25 and index 2 gets 50.
        if (!distance && previousSpeed) {
            runningDistance += *previousSpeed * rate;
            distance = runningDistance;
        }
        previousSpeed = speed;
        // An index with no value of any kind feeds no point, but the time still advances for the
        // indices after it.
        if (!speed && !altitude && !heartrate && !cadence && !temperature && !distance)
            continue;
        // The time is start + index × rate, latitude and longitude are 0, and a missing altitude
        // is 0.
        data.importTrackPointWithTimestamp(start.addingTimeInterval(double(index) * rate), 0.0, 0.0, 0.0,
                                           altitude.value_or(0.0), polarNumber(distance), polarNumber(speed),
                                           polarNumber(temperature), polarWholeNumber(heartrate),
                                           polarWholeNumber(cadence), {}, false, false);
        // The reserve is made once, at the first fed point, for the indices left. For example,
        // with a count of 100 and the first point at index 3, 97 are reserved.
        if (!fed)
            reserveTrackPoints(data, qsizetype(count - index));
        fed = true;
    }
    return fed;
}

// One exercise; false without a readable start or a result, or when its samples fed nothing.
bool importPolarXMLExercise(TarvikDataImport& data, const pugi::xml_node& exercise, SuuntoImport::LocalZone& zone)
{
    data.resetTCXStoredProperties();
    // The time is read as local time through the zone shared by all exercises.
    const std::optional<platform::Date> start = zone.dateFromLocalText(polarView(childContent(exercise, "time")));
    const pugi::xml_node result = childElement(exercise, "result");
    if (!start || !result)
        return false;
    TarvikDataImport::StoredProperties& stored = data.stored();
    // Each total is set only when its child is present; otherwise it keeps the value it had after
    // the reset.
    if (const char* distance = childContent(result, "distance"))
        stored.TCXDistanceMeters = numberOrZero(distance);
    if (const char* duration = childContent(result, "duration"))
        stored.TCXTotalTimeSeconds = polarDuration(duration);
    if (const char* calories = childContent(result, "calories"))
        stored.TCXCalories = qint64(wholeNumberOrZero(calories));
    const char* averageHeartrate = nullptr;
    const char* maximumHeartrate = nullptr;
    // A nested "heart-rate" element takes precedence over the HRAvg and HRMax children.
    if (const pugi::xml_node heartrate = childElement(result, "heart-rate")) {
        averageHeartrate = childContent(heartrate, "average");
        maximumHeartrate = childContent(heartrate, "maximum");
    } else {
        averageHeartrate = childContent(result, "HRAvg");
        maximumHeartrate = childContent(result, "HRMax");
    }

    QVariantList splits;
    // Laps are read starting from the first "lap" inside "laps".
    if (const pugi::xml_node lap = childElement(childElement(result, "laps"), "lap"))
        importPolarXMLLaps(data, lap, splits);

    // The rate is read in whole seconds, and samples are read only when it is above 0.
    const double rate = wholeNumberOrZero(polarView(childContent(result, "recording-rate")));
    const pugi::xml_node samples = childElement(result, "samples");
    const PolarSampleLists lists = rate > 0 && samples ? polarXMLExtractSamplesInNode(samples) : PolarSampleLists();
    // When there are sample lists but none of their indices has a value, the exercise fails, even
    // though its laps were already stored.
    if (!lists.empty()) {
        if (!importPolarXMLSamples(data, lists, rate, *start))
            return false;
        data.addImportedActivityWithSplits(splits, {}, {});
        return true;
    }
    // Without samples, the splits are not used; only the heart-rate figures go into the info.
    QVariantMap info;
    insertPolarWholeNumber(info, "avgHR", averageHeartrate);
    insertPolarWholeNumber(info, "maxHR", maximumHeartrate);
    data.addTrackDataLessActivityForDate(start, info, false);
    return true;
}

} // namespace

bool importPolarXML(TarvikDataImport& data, const QZXMLElement& first)
{
    SuuntoImport::LocalZone zone;
    bool any = false;
    for (pugi::xml_node exercise(first.parsedElement()); exercise; exercise = exercise.next_sibling())
        if (isPolarElement(exercise, "exercise"))
            any = importPolarXMLExercise(data, exercise, zone) || any;
    return any;
}

} // namespace XMLImport
