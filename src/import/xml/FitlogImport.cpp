/*
 * Reads the activities of a fitlog XML document from its parsed tree into the import's data. For
 * each Activity element, the summary fills the kept start date, the stored totals and an info map.
 * Laps with a start time give split dates and lap records. The pt elements of its Track become
 * track points timed from the track's start. The summary must run first for each activity, because
 * it resets the kept start date and the stored properties that the later steps and the final add
 * rely on.
 */
#include "framework/common/QZXMLNode.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <QStringList>
#include <cmath>
#include <pugixml.hpp>

namespace XMLImport {

namespace {

// Whether a name equals a literal; the names here are a few characters long, which a plain loop
// compares faster than a call per attribute of every point.
bool fitlogNameIs(const char* name, const char* literal)
{
    // Walks both strings while they agree; the result is true only when both end at the same
    // place, so "latx" does not match "lat": the loop stops at the literal's end and 'x' is not
    // the terminator.
    while (*literal && *name == *literal) {
        ++name;
        ++literal;
    }
    return *name == *literal;
}

bool isFitlogElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && fitlogNameIs(node.name(), name);
}

// An attribute's text; null when the attribute is absent.
const char* fitlogAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? attribute.value() : nullptr;
}

QString fitlogText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void insertFitlogNumber(QVariantMap& record, const char* key, const char* text)
{
    if (text)
        record.insert(QString::fromLatin1(key), numberOrZero(text));
}

void insertFitlogWholeNumber(QVariantMap& record, const char* key, const char* text)
{
    if (text)
        record.insert(QString::fromLatin1(key), qint64(wholeNumberOrZero(text)));
}

// Where the activity's name and category go, by the two fitlog options.
void importFitlogNameAndCategory(const TarvikDataImport::Options& options, const pugi::xml_node& activity,
                                 bool locationSet, QVariantMap& info)
{
    // Option 0 imports no category, 1 stores a non-empty category as activityType and 2 stores it
    // as tag; any other value inserts nothing from the category.
    const quint64 categoryOption = options.fitlogCategoryImportOption;
    if (categoryOption != 0) {
        const QString category = fitlogText(fitlogAttribute(childElement(activity, "Category"), "Name"));
        if (!category.isEmpty() && categoryOption == 2)
            info.insert(QStringLiteral("tag"), category);
        else if (!category.isEmpty() && categoryOption == 1)
            info.insert(QStringLiteral("activityType"), category);
    }
    // With the category as tag and the name not as route, the name is never read, so it cannot
    // replace the category's tag; this holds even when the category was empty.
    if (!options.importFitlogNameAsRoute && categoryOption == 2)
        return;
    const QString name = fitlogText(childContent(activity, "Name"));
    if (name.isEmpty())
        return;
    // Without the route option the name becomes the tag; with it, the name is the route when a
    // location was already set, else it fills the location.
    if (!options.importFitlogNameAsRoute)
        info.insert(QStringLiteral("tag"), name);
    else
        info.insert(locationSet ? QStringLiteral("route") : QStringLiteral("location"), name);
}

// The summary of one activity: its start, totals and the info of the activity to be formed.
void importFitlogActivityInfo(TarvikDataImport& data, const pugi::xml_node& activity, QVariantMap& info)
{
    // The reset comes first so that a start time or total missing from this activity does not
    // carry over from the one before.
    data.kept().TCXStartDate.reset();
    data.resetTCXStoredProperties();
    if (const char* start = fitlogAttribute(activity, "StartTime"))
        data.kept().TCXStartDate = dateFromGPSText(start);

    if (const pugi::xml_node weather = childElement(activity, "Weather")) {
        // When the Conditions attribute maps to a null string, the element's own text is mapped
        // instead; only a non-empty result is stored.
        QString condition = mapSporttracksWeatherCondition(fitlogText(fitlogAttribute(weather, "Conditions")));
        if (condition.isNull())
            condition = mapSporttracksWeatherCondition(QString::fromUtf8(weather.child_value()));
        if (!condition.isEmpty())
            info.insert(QStringLiteral("weather"), condition);
        const char* temperature = fitlogAttribute(weather, "Temp");
        // An empty Temp attribute stores nothing, rather than the 0 that numberOrZero would give.
        if (temperature && *temperature)
            info.insert(QStringLiteral("temperature"), numberOrZero(temperature));
    }
    bool locationSet = false;
    const QString location = fitlogText(fitlogAttribute(childElement(activity, "Location"), "Name"));
    if (!location.isEmpty()) {
        info.insert(QStringLiteral("location"), location);
        locationSet = true;
    }
    importFitlogNameAndCategory(data.options(), activity, locationSet, info);

    TarvikDataImport::StoredProperties& stored = data.stored();
    // When the child element or its attribute is absent, that total keeps the value the reset gave
    // it.
    if (const char* seconds = fitlogAttribute(childElement(activity, "Duration"), "TotalSeconds"))
        stored.TCXTotalTimeSeconds = numberOrZero(seconds);
    if (const char* metres = fitlogAttribute(childElement(activity, "Distance"), "TotalMeters"))
        stored.TCXDistanceMeters = numberOrZero(metres);
    if (const char* calories = fitlogAttribute(childElement(activity, "Calories"), "TotalCal"))
        stored.TCXCalories = qint64(wholeNumberOrZero(calories));

    // Only EquipmentItem children with a non-empty Name count, in document order.
    QStringList equipment;
    if (const pugi::xml_node used = childElement(activity, "EquipmentUsed"))
        for (pugi::xml_node item = used.first_child(); item; item = item.next_sibling())
            if (isFitlogElement(item, "EquipmentItem"))
                if (const char* name = fitlogAttribute(item, "Name"); name && *name)
                    equipment.append(QString::fromUtf8(name));
    if (!equipment.isEmpty())
        info.insert(QStringLiteral("equipmentNames"), equipment);
    if (const char* notes = childContent(activity, "Notes"))
        info.insert(QStringLiteral("notes"), QString::fromUtf8(notes));
}

// Laps with a start time: the start as a split, the figures as a lap record.
void importFitlogSplits(TarvikDataImport& data, const pugi::xml_node& firstLap, QVariantList& splits)
{
    // Walks the first Lap and all its siblings. Non-Lap siblings and laps without StartTime give
    // nothing. A start that does not parse still lets the lap give a record but no split, so the
    // two lists can differ in length.
    for (pugi::xml_node lap = firstLap; lap; lap = lap.next_sibling()) {
        if (!isFitlogElement(lap, "Lap"))
            continue;
        const char* start = fitlogAttribute(lap, "StartTime");
        if (!start)
            continue;
        if (const std::optional<platform::Date> date = dateFromGPSText(start))
            splits.append(QVariant::fromValue(*date));
        QVariantMap record;
        // Each figure is inserted only when its attribute is present, so a lap with none of them
        // adds no record.
        insertFitlogNumber(record, "totalTime", fitlogAttribute(lap, "DurationSeconds"));
        insertFitlogNumber(record, "distance", fitlogAttribute(childElement(lap, "Distance"), "TotalMeters"));
        insertFitlogWholeNumber(record, "calories", fitlogAttribute(childElement(lap, "Calories"), "TotalCal"));
        const pugi::xml_node heartrate = childElement(lap, "HeartRate");
        insertFitlogWholeNumber(record, "avgHeartrate", fitlogAttribute(heartrate, "AverageBPM"));
        insertFitlogWholeNumber(record, "maxHeartrate", fitlogAttribute(heartrate, "MaximumBPM"));
        const pugi::xml_node cadence = childElement(lap, "Cadence");
        insertFitlogWholeNumber(record, "avgCadence", fitlogAttribute(cadence, "AverageRPM"));
        insertFitlogWholeNumber(record, "maxCadence", fitlogAttribute(cadence, "MaximumRPM"));
        const pugi::xml_node power = childElement(lap, "Power");
        insertFitlogWholeNumber(record, "avgPower", fitlogAttribute(power, "AverageWatts"));
        insertFitlogWholeNumber(record, "maxPower", fitlogAttribute(power, "MaximumWatts"));
        if (!record.isEmpty())
            data.stored().TCXLapData.append(record);
    }
}

// The attributes of one point, read in one pass over them.
struct FitlogPointTexts {
    // Each field points at the value text of the matching attribute, owned by the tree; it stays
    // null when the point lacks that attribute.
    const char* tm = nullptr;
    const char* lat = nullptr;
    const char* lon = nullptr;
    const char* ele = nullptr;
    const char* dist = nullptr;
    const char* hr = nullptr;
    const char* cadence = nullptr;
    const char* power = nullptr;
};

FitlogPointTexts fitlogPointTexts(const pugi::xml_node& point)
{
    FitlogPointTexts texts;
    for (pugi::xml_attribute attribute = point.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        const char* value = attribute.value();
        const char** slot = nullptr;
        // The first character picks the candidates before the full comparison. "latitude" fails
        // both "lat" and "lon" and is ignored, and an empty name falls to the default case.
        switch (name[0]) {
        case 't': slot = fitlogNameIs(name, "tm") ? &texts.tm : nullptr; break;
        case 'l': slot = fitlogNameIs(name, "lat") ? &texts.lat : fitlogNameIs(name, "lon") ? &texts.lon : nullptr; break;
        case 'e': slot = fitlogNameIs(name, "ele") ? &texts.ele : nullptr; break;
        case 'd': slot = fitlogNameIs(name, "dist") ? &texts.dist : nullptr; break;
        case 'h': slot = fitlogNameIs(name, "hr") ? &texts.hr : nullptr; break;
        case 'c': slot = fitlogNameIs(name, "cadence") ? &texts.cadence : nullptr; break;
        case 'p': slot = fitlogNameIs(name, "power") ? &texts.power : nullptr; break;
        default: break;
        }
        // The first of a repeated attribute counts, as a lookup by name finds it.
        if (slot && !*slot)
            *slot = value;
    }
    return texts;
}

TrackPointNumber fitlogWholeNumber(const char* text)
{
    return text ? TrackPointNumber(qint64(wholeNumberOrZero(text))) : TrackPointNumber();
}

// One point; false when it lacks a time or any value.
bool importFitlogTrackPoint(TarvikDataImport& data, const pugi::xml_node& point, platform::Date trackStart)
{
    const FitlogPointTexts texts = fitlogPointTexts(point);
    // A position needs both coordinates: a point with only tm and lat is refused, even though lat
    // alone is read.
    const bool hasPosition = texts.lat && texts.lon;
    if (!texts.tm || !(texts.ele || hasPosition || texts.dist || texts.hr || texts.cadence || texts.power))
        return false;
    // A time that is no finite number places the point nowhere: it is skipped.
    const double seconds = numberOrZero(texts.tm);
    if (!std::isfinite(seconds))
        return false;
    // Absent latitude, longitude and elevation are passed as 0.
    const auto orZero = [](const char* text) { return text ? numberOrZero(text) : 0.0; };
    // The point's time is the track start plus tm seconds: a start of 10:00:00 and tm "90.5" give
    // 10:01:30.5.
    data.importTrackPointWithTimestamp(trackStart.addingTimeInterval(seconds), 0.0, orZero(texts.lat),
                                       orZero(texts.lon), orZero(texts.ele),
                                       texts.dist ? TrackPointNumber(numberOrZero(texts.dist)) : TrackPointNumber(),
                                       {}, {}, fitlogWholeNumber(texts.hr), fitlogWholeNumber(texts.cadence),
                                       fitlogWholeNumber(texts.power), false, false);
    return true;
}

void importFitlogTrack(TarvikDataImport& data, const pugi::xml_node& track)
{
    const char* startText = fitlogAttribute(track, "StartTime");
    const std::optional<platform::Date> start = startText ? dateFromGPSText(startText) : std::nullopt;
    // Point times are offsets from the track's start, so a track with no readable StartTime adds
    // no points.
    if (!start)
        return;
    // The counter starts at countChildElements(track) and drops by one for each pt before it is
    // imported. Space is reserved only once, at the first point that is imported. With 5 children,
    // where the first pt is refused and the second imported, 3 are reserved. A track whose points
    // are all refused reserves nothing.
    qsizetype remaining = countChildElements(track);
    bool reserved = false;
    for (pugi::xml_node point = track.first_child(); point; point = point.next_sibling()) {
        if (!isFitlogElement(point, "pt"))
            continue;
        --remaining;
        if (importFitlogTrackPoint(data, point, *start) && !reserved) {
            reserveTrackPoints(data, remaining);
            reserved = true;
        }
    }
}

} // namespace

void importFitlogActivities(TarvikDataImport& data, const QZXMLElement& first)
{
    // Every Activity element from the given one onward is imported in turn; other siblings are
    // passed over.
    for (pugi::xml_node activity(first.parsedElement()); activity; activity = activity.next_sibling()) {
        if (!isFitlogElement(activity, "Activity"))
            continue;
        QVariantMap info;
        importFitlogActivityInfo(data, activity, info);
        QVariantList splits;
        if (const pugi::xml_node laps = childElement(activity, "Laps"))
            if (const pugi::xml_node lap = childElement(laps, "Lap"))
                importFitlogSplits(data, lap, splits);
        if (const pugi::xml_node track = childElement(activity, "Track"))
            importFitlogTrack(data, track);
        // With a current import activity the splits and info go to it. Otherwise an activity
        // without track data is added for the kept start date, under the importEmptyActivities
        // option.
        if (data.currentImportActivity())
            data.addImportedActivityWithSplits(splits, {}, info);
        else
            data.addTrackDataLessActivityForDate(data.kept().TCXStartDate, info, data.options().importEmptyActivities);
    }
}

} // namespace XMLImport
