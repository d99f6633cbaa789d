/*
 * Imports one Peaksware PWX workout from parsed XML. importPeakswareWorkout first resets the
 * stored properties and reads the workout's summarydata into stored totals, which also become the
 * activity info. It then needs a start from the "time" child, read as local time. Next, each
 * segment's summary becomes a lap record, with its start offset as a split. Finally each sample
 * becomes a track point at its offset from the start. The activity is added only when at least one
 * sample has a finite offset.
 */
#include "framework/common/QZXMLNode.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <pugixml.hpp>

namespace XMLImport {

namespace {

// The summary's work is divided by this to give calories. For example, a work of 4184 gives 1000.
constexpr double kJoulesPerCalorie = 4.184;

bool isPWXElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The number of a child's text; 0 when the child is absent, as the format's summaries count it.
double pwxNumberOrZero(const pugi::xml_node& parent, const char* name)
{
    const char* text = childContent(parent, name);
    return text ? numberOrZero(text) : 0.0;
}

// A summary as a lap record: missing totals count as 0, the speeds only when given. Null when
// nothing is left (every total negative); `startOffset` is given only with a record.
std::optional<QVariantMap> importPeakswareSummaryData(const pugi::xml_node& summary, double& startOffset)
{
    QVariantMap record;
    const double duration = pwxNumberOrZero(summary, "duration");
    // A missing total reads as 0 and is therefore kept; only a negative value leaves out its key.
    if (duration >= 0)
        record.insert(QStringLiteral("totalTime"), duration);
    const double distance = pwxNumberOrZero(summary, "dist");
    if (distance >= 0)
        record.insert(QStringLiteral("distance"), distance);
    const pugi::xml_node speed = childElement(summary, "spd");
    // A speed is added only when its attribute is present, even if its value reads as 0.
    if (const pugi::xml_attribute maximum = speed.attribute("max"))
        record.insert(QStringLiteral("maxSpeed"), numberOrZero(maximum.value()));
    if (const pugi::xml_attribute average = speed.attribute("avg"))
        record.insert(QStringLiteral("avgSpeed"), numberOrZero(average.value()));
    const pugi::xml_node heartrate = childElement(summary, "hr");
    // Each heart rate is kept unless it is negative.
    const double averageHeartrate = wholeNumberOrZero(heartrate.attribute("avg").value());
    if (averageHeartrate >= 0)
        record.insert(QStringLiteral("avgHeartrate"), qint64(averageHeartrate));
    const double maximumHeartrate = wholeNumberOrZero(heartrate.attribute("max").value());
    if (maximumHeartrate >= 0)
        record.insert(QStringLiteral("maxHeartrate"), qint64(maximumHeartrate));
    const double work = pwxNumberOrZero(summary, "work");
    // Calories are rounded to the nearest whole number. For example, a work of 1000 gives 239.006,
    // stored as 239.
    if (work >= 0)
        record.insert(QStringLiteral("calories"), qint64(std::round(work / kJoulesPerCalorie)));
    // The record is empty only when every total and heart rate is negative and neither speed
    // attribute is present.
    if (record.isEmpty())
        return std::nullopt;
    // A missing "beginning" gives an offset of 0.
    startOffset = pwxNumberOrZero(summary, "beginning");
    return record;
}

// The record of the element's first child when that is a summary.
std::optional<QVariantMap> pwxFirstSummary(const pugi::xml_node& parent, double& startOffset)
{
    const pugi::xml_node summary = childElement(parent, "summarydata");
    return summary ? importPeakswareSummaryData(summary, startOffset) : std::nullopt;
}

// Each segment's summary is a lap, split at its start offset.
void importPeakswareSegments(TarvikDataImport& data, const pugi::xml_node& workout, QVariantList& splits)
{
    // The scan starts at the first "segment" child and walks its siblings, skipping any that are
    // not segment elements.
    for (pugi::xml_node segment = childElement(workout, "segment"); segment; segment = segment.next_sibling()) {
        if (!isPWXElement(segment, "segment"))
            continue;
        double offset = 0;
        const std::optional<QVariantMap> record = pwxFirstSummary(segment, offset);
        // `!(offset >= 0)` also rejects a NaN offset.
        if (!record || !(offset >= 0))
            continue;
        // The split and the lap are appended together, so the two lists stay paired index by
        // index.
        splits.append(offset);
        data.stored().TCXLapData.append(*record);
    }
}

TrackPointNumber pwxWholeNumber(const char* text)
{
    return text ? TrackPointNumber(qint64(wholeNumberOrZero(text))) : TrackPointNumber();
}

TrackPointNumber pwxNumber(const char* text)
{
    return text ? TrackPointNumber(numberOrZero(text)) : TrackPointNumber();
}

// One sample at its whole second; false without a time offset.
bool importPeakswareSample(TarvikDataImport& data, const pugi::xml_node& sample, platform::Date start)
{
    // The enum indexes into `names` and `children`, so its order must match `names` exactly.
    enum { Offset, Heartrate, Cadence, Power, Speed, Distance, Latitude, Longitude, Altitude, Oscillation, Stance };
    static constexpr const char* names[] = {"timeoffset", "hr",  "cad", "pwr", "spd", "dist", "lat",
                                            "lon",        "alt", "vertical_oscillation", "stance_time"};
    pugi::xml_node children[std::size(names)];
    firstChildElements(sample, names, children);
    const char* offsetText = contentOf(children[Offset]);
    // An offset that is no finite number gives no time: the sample is skipped.
    const double offset = offsetText ? std::trunc(numberOrZero(offsetText)) : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(offset))
        return false;
    // A missing position or altitude is fed as 0; a missing oscillation or stance time is passed
    // as -1.
    const auto orZero = [&](int which) {
        const char* text = contentOf(children[which]);
        return text ? numberOrZero(text) : 0.0;
    };
    const auto orAbsent = [&](int which) {
        const char* text = contentOf(children[which]);
        return text ? numberOrZero(text) : -1.0;
    };
    // The offset has already been truncated to whole seconds, so "12.7" places the point at start
    // + 12 s.
    data.importTrackPointWithTimestamp(start.addingTimeInterval(offset), 0.0,
                                       orZero(Latitude), orZero(Longitude), orZero(Altitude),
                                       pwxNumber(contentOf(children[Distance])), pwxNumber(contentOf(children[Speed])),
                                       {}, pwxWholeNumber(contentOf(children[Heartrate])),
                                       pwxWholeNumber(contentOf(children[Cadence])),
                                       pwxWholeNumber(contentOf(children[Power])), false, false);
    // This updates the point just imported, so it must follow importTrackPointWithTimestamp.
    data.updateCurrentTrackpointWithVerticalOscillation(orAbsent(Oscillation), orAbsent(Stance),
                                                        std::numeric_limits<qint64>::max());
    return true;
}

bool importPeakswareSamples(TarvikDataImport& data, const pugi::xml_node& workout, platform::Date start)
{
    bool fed = false;
    // `remaining` starts from countChildElements(workout) and drops by one for each sample. The
    // reserve is made once, at the first sample that imports, using the count left at that point.
    qsizetype remaining = countChildElements(workout);
    for (pugi::xml_node sample = childElement(workout, "sample"); sample; sample = sample.next_sibling()) {
        if (!isPWXElement(sample, "sample"))
            continue;
        --remaining;
        if (importPeakswareSample(data, sample, start) && !fed) {
            reserveTrackPoints(data, remaining);
            fed = true;
        }
    }
    // Returns false when no sample had a finite offset.
    return fed;
}

} // namespace

bool importPeakswareWorkout(TarvikDataImport& data, const QZXMLElement& workoutElement)
{
    const pugi::xml_node workout(workoutElement.parsedElement());
    // Resetting first means the segment laps append to an empty list.
    data.resetTCXStoredProperties();
    double offset = 0;
    const std::optional<QVariantMap> summary = pwxFirstSummary(workout, offset);
    if (summary) {
        TarvikDataImport::StoredProperties& stored = data.stored();
        // A key left out of the record (a negative total) reads back as 0 through the empty
        // QVariant.
        stored.TCXTotalTimeSeconds = summary->value(QStringLiteral("totalTime")).toDouble();
        stored.TCXDistanceMeters = summary->value(QStringLiteral("distance")).toDouble();
        stored.TCXCalories = summary->value(QStringLiteral("calories")).toLongLong();
    }
    const char* time = childContent(workout, "time");
    SuuntoImport::LocalZone zone;
    // A missing or unreadable local time fails the whole workout before any segment or sample is
    // read.
    const std::optional<platform::Date> start = time ? zone.dateFromLocalText(std::string_view(time)) : std::nullopt;
    if (!start)
        return false;
    QVariantList splits;
    importPeakswareSegments(data, workout, splits);
    if (!importPeakswareSamples(data, workout, *start))
        return false;
    // The summary record also serves as the activity info; without a summary the info is an empty
    // map.
    data.addImportedActivityWithSplits(splits, {}, summary.value_or(QVariantMap()));
    return true;
}

} // namespace XMLImport
