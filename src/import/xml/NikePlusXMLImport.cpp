/*
 * Imports Nike+ runs from the sibling "sportsData" elements of a parsed XML document. For each
 * run, importNikePlusSummary writes the totals and one lap record into the import's stored
 * properties and fills a NikePlusRun with the start and the distance unit.
 * importNikePlusExtendedDataList then turns a distance series counted in seconds into track
 * points, converting each item with that unit factor. A run with points becomes an activity with
 * splits; a run without them becomes a track-data-less activity at its start date. Stored
 * properties are reset before each run, and the summary must be read before the series because the
 * series needs the run's start and unit.
 */
#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLNode.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace XMLImport {

namespace {

constexpr double kNikePlusMetresPerKilometre = 1000;
constexpr double kNikePlusMetresPerMile = 1609.344;
// The two heart-rate bounds differ: summary values below 21 are dropped, while series values below
// 20 are dropped.
constexpr qint64 kNikePlusLowestSummaryHeartrate = 21;
constexpr qint64 kNikePlusLowestSeriesHeartrate = 20;
constexpr double kNikePlusMillisecondsPerSecond = 1000;

bool isNikePlusElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

std::string_view nikePlusView(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// A heart rate of the summary when it is at least the lowest a summary counts; 0 otherwise.
qint64 nikePlusSummaryHeartrate(const char* text)
{
    const qint64 value = text ? qint64(wholeNumberOrZero(text)) : 0;
    // 0 stands for "no heart rate" in importNikePlusSummary. For example, "20" gives 0, and that
    // figure is left out of the lap.
    return value >= kNikePlusLowestSummaryHeartrate ? value : 0;
}

// State carried from the summary to the series. distanceUnitFactor stays kilometres unless the
// summary's distance unit is "mi".
struct NikePlusRun {
    std::optional<platform::Date> start;
    double distanceUnitFactor = kNikePlusMetresPerKilometre;
    QVariantMap info;
};

// The run summary into the stored totals and one lap; false without a readable start or a
// duration above 0.
bool importNikePlusSummary(TarvikDataImport& data, const pugi::xml_node& summary, const char* sportsStartTime,
                           NikePlusRun& run)
{
    // The summary's own time takes precedence over the run's startTime; the startTime is used only
    // when the summary has no time.
    const char* duration = childContent(summary, "duration");
    const char* startText = childContent(summary, "time");
    if (!startText)
        startText = sportsStartTime;
    if (!duration || !startText)
        return false;
    // The duration is in milliseconds and must be above 0. For example, "1800000" stores a total
    // time of 1800 seconds.
    run.start = nikePlusDate(QString::fromUtf8(startText));
    const double milliseconds = numberOrZero(duration);
    if (!run.start || !(milliseconds > 0))
        return false;
    const pugi::xml_node distance = childElement(summary, "distance");
    // Any unit other than "mi", including none, counts as kilometres. For example, "3.1" with unit
    // "mi" gives 3.1 × 1609.344 = 4988.9664 metres.
    if (std::strcmp(distance.attribute("unit").value(), "mi") == 0)
        run.distanceUnitFactor = kNikePlusMetresPerMile;

    const pugi::xml_node heartrate = childElement(summary, "heartrate");
    const qint64 average = nikePlusSummaryHeartrate(childContent(heartrate, "average"));
    const qint64 minimum = nikePlusSummaryHeartrate(childContent(childElement(heartrate, "minimum"), "bpm"));
    const qint64 maximum = nikePlusSummaryHeartrate(childContent(childElement(heartrate, "maximum"), "bpm"));

    TarvikDataImport::StoredProperties& stored = data.stored();
    stored.TCXTotalTimeSeconds = milliseconds / kNikePlusMillisecondsPerSecond;
    stored.TCXDistanceMeters = numberOrZero(nikePlusView(contentOf(distance))) * run.distanceUnitFactor;
    stored.TCXCalories = qint64(wholeNumberOrZero(nikePlusView(childContent(summary, "calories"))));
    QVariantMap lap{{QStringLiteral("totalTime"), stored.TCXTotalTimeSeconds},
                    {QStringLiteral("distance"), stored.TCXDistanceMeters},
                    {QStringLiteral("calories"), stored.TCXCalories}};
    // Heart rates that came back as 0 (absent, or below 21) are left out of the lap record.
    if (average)
        lap.insert(QStringLiteral("avgHeartrate"), average);
    if (minimum)
        lap.insert(QStringLiteral("minHeartrate"), minimum);
    if (maximum)
        lap.insert(QStringLiteral("maxHeartrate"), maximum);
    stored.TCXLapData.append(lap);

    // The workout name goes into the activity info under "location".
    if (const char* name = childContent(summary, "workoutName"))
        run.info.insert(QStringLiteral("location"), QString::fromUtf8(name));
    return true;
}

// A series element and the seconds between its items.
struct NikePlusSeries {
    pugi::xml_node element;
    double interval = 0;
};

// The first series of the wanted type (or, when allowed, without a type) counted in seconds.
std::optional<NikePlusSeries> nikePlusExtendedDataList(const pugi::xml_node& list, const char* targetDataType,
                                                       bool allowNil)
{
    // The first acceptable series wins. A series of the right type that is not timed in seconds is
    // skipped, so a later series can be chosen instead.
    for (pugi::xml_node series = list.first_child(); series; series = series.next_sibling()) {
        if (!isNikePlusElement(series, "extendedData"))
            continue;
        const pugi::xml_attribute dataType = series.attribute("dataType");
        const bool typed = dataType && *dataType.value();
        // A typed series must match the wanted type; an untyped series passes only when allowNil
        // is set. For example, a series without a dataType is accepted as distances but never as
        // heart rates.
        if (typed ? std::strcmp(dataType.value(), targetDataType) != 0 : !allowNil)
            continue;
        if (std::strcmp(series.attribute("intervalType").value(), "time") != 0 ||
            std::strcmp(series.attribute("intervalUnit").value(), "s") != 0)
            continue;
        return NikePlusSeries{series, numberOrZero(series.attribute("intervalValue").value())};
    }
    return std::nullopt;
}

// The items of a series text; none for a blank text.
std::vector<std::string_view> nikePlusItems(const pugi::xml_node& series)
{
    std::vector<std::string_view> items;
    std::string_view rest(series.child_value());
    // A blank text gives no items. Otherwise every comma splits the text, so "1,,2" gives three
    // items with an empty middle one, and a trailing comma adds a final empty item.
    if (rest.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return items;
    for (;;) {
        const size_t comma = rest.find(',');
        items.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            return items;
        rest.remove_prefix(comma + 1);
    }
}

// A series of the same interval as the distances', else none.
std::vector<std::string_view> nikePlusMatchingItems(const std::optional<NikePlusSeries>& series, double interval)
{
    // A series with a different interval is ignored entirely. For example, heart rates every 5 s
    // are dropped against distances every 10 s.
    return series && series->interval == interval ? nikePlusItems(series->element) : std::vector<std::string_view>();
}

// The distance series with its heart rates and cadences as track points; false without one.
bool importNikePlusExtendedDataList(TarvikDataImport& data, const pugi::xml_node& list, const NikePlusRun& run)
{
    const std::optional<NikePlusSeries> distances = nikePlusExtendedDataList(list, "distance", true);
    // The interval must be finite because it is multiplied by each index to give the point's time
    // offset.
    if (!distances || !std::isfinite(distances->interval))
        return false;
    const std::vector<std::string_view> heartrates =
        nikePlusMatchingItems(nikePlusExtendedDataList(list, "heartRate", false), distances->interval);
    const std::vector<std::string_view> cadences =
        nikePlusMatchingItems(nikePlusExtendedDataList(list, "cadence", false), distances->interval);
    const std::vector<std::string_view> items = nikePlusItems(distances->element);
    if (items.empty())
        return false;
    // The import activity is created only once the items are known to be non-empty, so a run
    // without points creates none.
    data.createCurrentImportActivity();
    reserveTrackPoints(data, qsizetype(items.size()));
    for (size_t index = 0; index < items.size(); ++index) {
        TrackPointNumber heartrate, cadence;
        // Shorter heart-rate or cadence lists leave the later points without a value. Heart rates
        // below 20 and negative cadences are dropped.
        if (index < heartrates.size())
            if (const qint64 value = qint64(wholeNumberOrZero(heartrates[index])); value >= kNikePlusLowestSeriesHeartrate)
                heartrate = TrackPointNumber(value);
        if (index < cadences.size())
            if (const qint64 value = qint64(wholeNumberOrZero(cadences[index])); value >= 0)
                cadence = TrackPointNumber(value);
        // Each point's time is start + index × interval; for example, with a 10 s interval the
        // item at index 2 falls at start + 20 s. The distance is the item times the unit factor,
        // and position and altitude are 0.
        data.importTrackPointWithTimestamp(run.start->addingTimeInterval(double(index) * distances->interval), 0.0, 0.0,
                                           0.0, 0.0, TrackPointNumber(numberOrZero(items[index]) * run.distanceUnitFactor),
                                           {}, {}, heartrate, cadence, {}, false, false);
    }
    return true;
}

} // namespace

// Texts of 19 characters or fewer are parsed unchanged. A longer text is split after 19 characters
// into a date-time, with 'T' replaced by a space, and a zone without colons. For example,
// "2012-05-01T07:30:00+02:00" becomes "2012-05-01 07:30:00 +0200".
std::optional<platform::Date> nikePlusDate(const QString& text)
{
    constexpr qsizetype kDateTimeLength = 19;
    if (text.size() <= kDateTimeLength)
        return dateWithTimestamp(text);
    QString dateTime = text.left(kDateTimeLength);
    dateTime.replace(QLatin1Char('T'), QLatin1Char(' '));
    QString zone = text.mid(kDateTimeLength);
    zone.remove(QLatin1Char(':'));
    return dateWithTimestamp(dateTime + QLatin1Char(' ') + zone);
}

void importNikePlusSportsData(TarvikDataImport& data, const QZXMLElement& first)
{
    for (pugi::xml_node sportsData(first.parsedElement()); sportsData; sportsData = sportsData.next_sibling()) {
        if (!isNikePlusElement(sportsData, "sportsData"))
            continue;
        // Resetting before every run keeps one run's totals and laps out of the next.
        data.resetTCXStoredProperties();
        NikePlusRun run;
        const pugi::xml_node summary = childElement(sportsData, "runSummary");
        // A run without a summary, or whose summary is refused, adds no activity at all.
        if (!summary || !importNikePlusSummary(data, summary, childContent(sportsData, "startTime"), run))
            continue;
        const pugi::xml_node list = childElement(sportsData, "extendedDataList");
        // Without a usable series, the run is still kept as an activity with no track data at its
        // start date.
        if (list && importNikePlusExtendedDataList(data, list, run))
            data.addImportedActivityWithSplits({}, {}, run.info);
        else
            data.addTrackDataLessActivityForDate(run.start, run.info, false);
    }
}

} // namespace XMLImport
