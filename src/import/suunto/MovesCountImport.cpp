/*
 * Reads a MovesCount XML export into activities, one per Move element under MovesCount/Moves, all
 * sharing one LocalZone. For each move the header's totals go to the stored TCX properties, and
 * the blank-separated sample lists are condensed into timed records. GPS marks are fed with the
 * samples that fall between them, and lap marks become lap records and cumulative splits. When no
 * GPS point was fed, the samples alone form the track. With no track at all, a readable start time
 * still yields an activity without track data.
 */
#include "framework/common/QZXMLNode.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLValues.h"

#include <QStringList>
#include <cstring>
#include <pugixml.hpp>

namespace SuuntoImport {

namespace {

// A null pointer gives an empty view, so absent XML content can be passed straight on.
std::string_view view(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

bool hasName(const pugi::xml_node& node, const char* name)
{
    // Matches element nodes only, case-sensitively, so callers walking siblings pass over text and
    // comment nodes.
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Whether an option of the settings is absent or, in lower case, the value.
bool movesCountOption(const char* option, const pugi::xml_node& settings, const QString& value)
{
    const char* text = XMLImport::childContent(settings, option);
    // Only the file's text is lower-cased, so `value` must already be given in lower case.
    return !text || QString::fromUtf8(text).toLower() == value;
}

// The items of one sample list, split at single blanks after trimming; none when the list is
// absent or blank.
std::optional<std::vector<std::string_view>> movesCountSamplesForValue(const char* name, const pugi::xml_node& samples)
{
    std::string_view text = view(XMLImport::childContent(samples, name));
    // The six ASCII whitespace characters are trimmed from both ends, but only a space splits
    // items below.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::vector<std::string_view> items;
    for (size_t start = 0;;) {
        // Because only ' ' separates items, two spaces in a row give an empty item, and a tab
        // inside the list stays part of an item; e.g. "1  2" gives "1", "", "2".
        const size_t blank = text.find(' ', start);
        // With no further blank, npos as the length takes the rest of the text as the last item.
        items.push_back(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }
    return items;
}

// One record per sample index while any list still has an item there.
SampleRecords condenseSuuntoMovesCountSamples(const pugi::xml_node& samples, platform::Date start, double sampleRate)
{
    const auto altitudes = movesCountSamplesForValue("Altitude", samples);
    const auto cadences = movesCountSamplesForValue("Cadence", samples);
    const auto distances = movesCountSamplesForValue("Distance", samples);
    const auto heartrates = movesCountSamplesForValue("HR", samples);
    const auto temperatures = movesCountSamplesForValue("Temperature", samples);
    // The record count is that of the longest list, so a shorter list leaves its value out of the
    // later records; e.g. 10 altitudes and 8 heart rates give 10 records, the last two without a
    // heart rate.
    size_t count = 0;
    for (const auto* list : {&altitudes, &cadences, &distances, &heartrates, &temperatures})
        if (*list)
            count = std::max(count, (*list)->size());
    const auto item = [](const std::optional<std::vector<std::string_view>>& list,
                         size_t index) -> std::optional<std::string_view> {
        if (!list || index >= list->size())
            return std::nullopt;
        return (*list)[index];
    };
    SampleRecords records;
    records.reserve(count);
    double distanceSum = 0;
    for (size_t index = 0; index < count; ++index) {
        SampleRecord record;
        // Each record is placed `index * sampleRate` seconds after the start; e.g. a rate of 10
        // puts index 3 at 30 s. A rate of 0 puts every record at the start.
        record.time = start.addingTimeInterval(double(index) * sampleRate);
        if (const auto text = item(altitudes, index))
            record.altitude = XMLImport::numberOrZero(*text);
        if (const auto text = item(cadences, index))
            record.cadence = TrackPointNumber(qint64(XMLImport::wholeNumberOrZero(*text)));
        // The distance items are increments and are summed into a running total: "0 5 7" gives 0,
        // 5 and 12. A record gets a distance only where the list has an item.
        if (const auto text = item(distances, index)) {
            distanceSum += XMLImport::numberOrZero(*text);
            record.distance = distanceSum;
        }
        if (const auto text = item(heartrates, index))
            record.heartrate = TrackPointNumber(qint64(XMLImport::wholeNumberOrZero(*text)));
        if (const auto text = item(temperatures, index))
            record.temperature = XMLImport::numberOrZero(*text);
        records.push_back(record);
    }
    return records;
}

// Feeds the records from `index` while each lies at least 1 s before `upUntil` (all without a
// limit), passing over those before `ignoringUntil`; a record without values is not fed.
// Returns where it stopped.
size_t importSuuntoSamples(TarvikDataImport& data, const SampleRecords& records,
                           std::optional<platform::Date> upUntil, size_t index,
                           std::optional<platform::Date> ignoringUntil, bool ignoreAltitudes)
{
    // The loop resumes at the caller's index, so successive calls walk the records once, in order.
    for (; index < records.size(); ++index) {
        const SampleRecord& record = records[index];
        // Stops at the first record less than 1 s before `upUntil`, later ones included; e.g. a
        // record 0.5 s before the limit stops the loop and is left at the returned index for the
        // next call.
        if (upUntil && upUntil->timeIntervalSinceDate(record.time) < 1)
            break;
        // Records before `ignoringUntil` are consumed without being fed, so they are not offered
        // again.
        if (ignoringUntil && record.time < *ignoringUntil)
            continue;
        // With `ignoreAltitudes` the sample's altitude is dropped both as a value and as a reason
        // to feed the record.
        const bool withAltitude = !ignoreAltitudes && record.altitude;
        if (!record.cadence && !record.heartrate && !record.temperature && !record.distance && !withAltitude)
            continue;
        // Samples carry no position, so they are fed with zeros in the coordinate arguments.
        data.importTrackPointWithTimestamp(record.time, 0.0, 0.0, 0.0, withAltitude ? *record.altitude : 0.0,
                                           record.distance, {}, record.temperature, record.heartrate,
                                           record.cadence, {}, false, false);
    }
    return index;
}

// GPS points with the samples between them; true when a GPS point was fed.
bool importSuuntoMovesCountGPSData(TarvikDataImport& data, const pugi::xml_node& firstMark,
                                   const SampleRecords& records, LocalZone& zone)
{
    bool fed = false;
    size_t index = 0;
    std::optional<platform::Date> ignoringUntil;
    // Walks the siblings of the first Mark; other elements and non-element nodes in between are
    // skipped.
    for (pugi::xml_node mark = firstMark; mark; mark = mark.next_sibling()) {
        if (!hasName(mark, "Mark"))
            continue;
        static constexpr const char* names[] = {"Time", "Latitude", "Longitude", "Altitude", "Speed"};
        pugi::xml_node values[5];
        XMLImport::firstChildElements(mark, names, values);
        // A mark without a readable local time is skipped whole, coordinates included.
        const std::optional<platform::Date> time = zone.dateFromLocalText(view(XMLImport::contentOf(values[0])));
        if (!time)
            continue;
        // Samples due before this mark are fed first so the points stay in time order; their
        // altitudes are left out. Samples within 1 s after the previous mark are passed over.
        index = importSuuntoSamples(data, records, time, index, ignoringUntil, true);
        const auto number = [&](int which) { return XMLImport::numberOrZero(view(XMLImport::contentOf(values[which]))); };
        const char* speed = XMLImport::contentOf(values[4]);
        data.importTrackPointWithTimestamp(time, 0.0, number(1), number(2), number(3),
                                           {}, speed ? TrackPointNumber(XMLImport::numberOrZero(speed)) : TrackPointNumber(),
                                           {}, {}, {}, {}, false, false);
        // The track point storage is reserved once, right after the first GPS point has been fed,
        // sized by the sample count.
        if (!fed)
            XMLImport::reserveTrackPoints(data, qsizetype(records.size()));
        fed = true;
        // Samples less than 1 s after this mark are skipped by the next round.
        ignoringUntil = time->addingTimeInterval(1);
    }
    return fed;
}

void insertNumber(QVariantMap& record, const char* key, const char* text)
{
    // Nothing is inserted for absent text, so the key stays out of the map.
    if (text)
        record.insert(QString::fromLatin1(key), XMLImport::numberOrZero(text));
}

void insertWholeNumber(QVariantMap& record, const char* key, const char* text)
{
    if (text)
        record.insert(QString::fromLatin1(key), qint64(XMLImport::wholeNumberOrZero(text)));
}

// Laps into the lap list and their ends, seconds from the start, into the splits.
void importSuuntoMovesCountMarks(TarvikDataImport& data, const pugi::xml_node& firstMark, QVariantList& splits)
{
    double lapSum = 0;
    for (pugi::xml_node mark = firstMark; mark; mark = mark.next_sibling()) {
        if (!hasName(mark, "Mark"))
            continue;
        const char* time = XMLImport::childContent(mark, "Time");
        // A missing Time gives -1. This and zero or unreadable durations, NaN included, are all
        // rejected by the check below.
        const double duration = time ? timeIntervalFromTimestampString(QString::fromUtf8(time)) : -1;
        if (!(duration > 0))
            continue;
        lapSum += duration;
        // Splits are cumulative: laps of 60 s and 90 s give splits 60 and 150.
        splits.append(lapSum);
        QVariantMap lap{{QStringLiteral("totalTime"), duration}};
        insertNumber(lap, "distance", XMLImport::childContent(mark, "Distance"));
        insertNumber(lap, "maxSpeed", XMLImport::childContent(mark, "MaxSpeed"));
        insertWholeNumber(lap, "calories", XMLImport::childContent(mark, "Calories"));
        insertWholeNumber(lap, "avgCadence", XMLImport::childContent(mark, "Cadence"));
        insertWholeNumber(lap, "avgHeartrate", XMLImport::childContent(mark, "HR"));
        data.stored().TCXLapData.append(lap);
    }
}

// One move; true when it formed an activity. Values are read as metres and degrees Celsius
// whatever the unit settings say: no file with other units is at hand to learn their form.
bool importMovesCountMove(TarvikDataImport& data, const pugi::xml_node& move, LocalZone& zone)
{
    // Cleared first so one move's totals and laps do not carry into the next.
    data.resetTCXStoredProperties();
    const pugi::xml_node header = XMLImport::childElement(move, "Header");
    // SampleRate is read as a whole number and used as the seconds between samples.
    const double sampleRate = XMLImport::wholeNumberOrZero(view(XMLImport::childContent(header, "SampleRate")));
    const std::optional<platform::Date> start = zone.dateFromLocalText(view(XMLImport::childContent(header, "Time")));
    const char* duration = XMLImport::childContent(header, "Duration");
    auto& stored = data.stored();
    // A missing Duration is stored as -1.
    stored.TCXTotalTimeSeconds = duration ? timeIntervalFromTimestampString(QString::fromUtf8(duration)) : -1;
    stored.TCXDistanceMeters = XMLImport::numberOrZero(view(XMLImport::childContent(header, "Distance")));
    stored.TCXCalories = qint64(XMLImport::wholeNumberOrZero(view(XMLImport::childContent(header, "Calories"))));
    const char* averageHeartrate = XMLImport::childContent(header, "HRAvg");
    const char* maximumHeartrate = XMLImport::childContent(header, "HRMax");

    // Without a start the samples have no time base: only the GPS points, which carry their own
    // times, are fed.
    SampleRecords records;
    // Samples are read only when the header had a readable start.
    if (const pugi::xml_node samples = XMLImport::childElement(move, "Samples"); samples && start)
        records = condenseSuuntoMovesCountSamples(samples, *start, sampleRate);

    bool fedGPS = false;
    if (const pugi::xml_node gps = XMLImport::childElement(move, "GPS"))
        if (const pugi::xml_node mark = XMLImport::childElement(gps, "Mark"))
            fedGPS = importSuuntoMovesCountGPSData(data, mark, records, zone);

    QVariantList splits;
    if (const pugi::xml_node marks = XMLImport::childElement(move, "Marks"))
        if (const pugi::xml_node mark = XMLImport::childElement(marks, "Mark"))
            importSuuntoMovesCountMarks(data, mark, splits);

    // When GPS points were fed, the samples went in between them already, so they are fed alone
    // only without GPS.
    if (!fedGPS && !records.empty()) {
        // The activity is created before reserving and feeding, which both work on it.
        data.createCurrentImportActivity();
        XMLImport::reserveTrackPoints(data, qsizetype(records.size()));
        importSuuntoSamples(data, records, std::nullopt, 0, std::nullopt, false);
    }
    // An activity exists here either from the GPS feed or from the samples branch above.
    if (data.currentImportActivity()) {
        data.addImportedActivityWithSplits(splits, {}, {});
        return true;
    }
    // Without a track, an activity without track data needs a start date; the averages and maxima
    // of heart rate go into its info.
    if (!start)
        return false;
    QVariantMap info;
    insertWholeNumber(info, "avgHR", averageHeartrate);
    insertWholeNumber(info, "maxHR", maximumHeartrate);
    return data.addTrackDataLessActivityForDate(start, info, false) != nullptr;
}

} // namespace

bool importSuuntoMovesCount(TarvikDataImport& data, const QZXMLElement& root)
{
    const QZXMLElement settings = root.findNodeWithPath({QStringLiteral("MovesCount"), QStringLiteral("Device"),
                                                         QStringLiteral("Settings")});
    if (settings.isElementNodeWithName(QStringLiteral("Settings"))) {
        const pugi::xml_node node(settings.parsedElement());
        // Formed as the files state them; the values are read in metric units either way.
        (void)movesCountOption("DistanceUnit", node, QStringLiteral("km"));
        (void)movesCountOption("AltitudeUnit", node, QStringLiteral("meters"));
        (void)movesCountOption("TemperatureUnit", node, QStringLiteral("celsius"));
    }
    // The moves must sit at MovesCount/Moves/Move; if the first match is not a Move element,
    // nothing is imported.
    const QZXMLElement first =
        root.findNodeWithPath({QStringLiteral("MovesCount"), QStringLiteral("Moves"), QStringLiteral("Move")});
    if (!first.isElementNodeWithName(QStringLiteral("Move")))
        return false;
    LocalZone zone;
    bool formed = false;
    for (pugi::xml_node move(first.parsedElement()); move; move = move.next_sibling())
        if (hasName(move, "Move"))
            formed = importMovesCountMove(data, move, zone) || formed;
    return formed;
}

} // namespace SuuntoImport
