/*
 * Imports TCX training data: activities, multisport sessions and bare history tracks are walked
 * down to laps and trackpoints, and each point is read from the fast tree and handed to
 * TarvikDataImport. Per-lap summary values go into the import's stored properties as a list of lap
 * maps plus running totals, while the kept stop-marker counter and the thread-local last empty
 * trackpoint carry state from point to point. importTCXActivities resets that state for each
 * activity, reserves the track, imports its laps, and then adds either the activity with its
 * points or a trackless activity whose duration may come from the last empty point. Within a lap,
 * storeTCXProperties must append the lap's map before storeTCXLapDistanceIfNeeded can patch it.
 */
#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLDocument.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <cstring>
#include <iterator>
#include <pugixml.hpp>

namespace XMLImport {

namespace {

// The last trackpoint that carried no data, for the duration of a trackless activity.
thread_local QZXMLElement lastEmptyTrackPoint;

// Null text gives no value, so a caller can tell a missing element from a zero; any other text,
// parsable or not, yields whatever numberOrZero gives for its UTF-8 bytes.
std::optional<double> doubleOf(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    // The UTF-8 copy is a named local because the string_view points into it and must not outlive
    // it.
    const QByteArray utf8 = value.toUtf8();
    return numberOrZero(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::optional<qint64> integerOf(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    const QByteArray utf8 = value.toUtf8();
    return qint64(wholeNumberOrZero(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

// Heart-rate elements hold their number in a "Value" child; an absent element gives a null string,
// which the callers treat as "not given".
QString valueOf(const QZXMLElement& parent, const QString& name)
{
    const QZXMLElement element = parent.firstSubNodeNamed(name);
    return element ? element.nodeContentForSubNode(QStringLiteral("Value")) : QString();
}

void storeTCXProperties(TarvikDataImport& data, const QZXMLElement& lap)
{
    QVariantMap values;
    // Null texts are skipped so an absent element leaves no key in the lap map; the dereferences
    // rely on that check, since the parsing helpers return no value only for null text.
    auto put = [&](const char* key, const QString& value, bool integer) {
        if (value.isNull())
            return;
        if (integer)
            values.insert(QString::fromLatin1(key), *integerOf(value));
        else
            values.insert(QString::fromLatin1(key), *doubleOf(value));
    };
    const QString totalTime = lap.nodeContentForSubNode(QStringLiteral("TotalTimeSeconds"));
    const QString distance = lap.nodeContentForSubNode(QStringLiteral("DistanceMeters"));
    const QString calories = lap.nodeContentForSubNode(QStringLiteral("Calories"));
    put("totalTime", totalTime, false);
    put("distance", distance, false);
    put("maxSpeed", lap.nodeContentForSubNode(QStringLiteral("MaximumSpeed")), false);
    put("calories", calories, true);
    put("avgCadence", lap.nodeContentForSubNode(QStringLiteral("Cadence")), true);
    put("avgHeartrate", valueOf(lap, QStringLiteral("AverageHeartRateBpm")), true);
    put("maxHeartrate", valueOf(lap, QStringLiteral("MaximumHeartRateBpm")), true);
    // The totals add up over every lap of the current activity, with missing values counting as 0:
    // laps of 600.5 s and 300 s give a TCXTotalTimeSeconds of 900.5.
    TarvikDataImport::StoredProperties& stored = data.stored();
    stored.TCXLapData.append(values);
    stored.TCXTotalTimeSeconds += doubleOf(totalTime).value_or(0);
    stored.TCXDistanceMeters += doubleOf(distance).value_or(0);
    stored.TCXCalories += integerOf(calories).value_or(0);
}

// Derives a lap's distance from the largest cumulative DistanceMeters seen in its points minus the
// value where the lap began, and writes it only when the lap summary gave none: a start of 1000
// and a last of 2500 store 1500 in the last lap map.
void storeTCXLapDistanceIfNeeded(TarvikDataImport& data)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    const double distance = stored.TCXLapDistanceLast - stored.TCXLapDistanceStart;
    if (distance > 0 && !stored.TCXLapData.isEmpty()) {
        QVariantMap last = stored.TCXLapData.last().toMap();
        if (!last.contains(QStringLiteral("distance"))) {
            last.insert(QStringLiteral("distance"), distance);
            // toMap returns a copy, so the edited map has to be written back into the list.
            stored.TCXLapData.last() = last;
        }
    }
    // The next lap measures from where this one ended; Last is zeroed so that lap's maximum is
    // rebuilt from its own points.
    stored.TCXLapDistanceStart = stored.TCXLapDistanceLast;
    stored.TCXLapDistanceLast = 0;
}

// A value given as the element's text, else as its "Value" child.
const char* textOrValue(const pugi::xml_node& element)
{
    // A missing element gives null, which the number helpers turn into "absent"; an empty own text
    // falls through to the "Value" child.
    if (!element)
        return nullptr;
    const char* own = element.child_value();
    return *own ? own : childContent(element, "Value");
}

// Null text stays "no value", keeping a missing element apart from one that parses to 0.
std::optional<double> doubleOf(const char* text)
{
    return text ? std::optional(numberOrZero(text)) : std::nullopt;
}

// Null text gives an empty TrackPointNumber, whose isPresent() is false, so absent values are not
// recorded as zero.
TrackPointNumber wholeNumber(const char* text)
{
    return text ? TrackPointNumber(qint64(wholeNumberOrZero(text))) : TrackPointNumber();
}

TrackPointNumber doubleNumber(const char* text)
{
    return text ? TrackPointNumber(numberOrZero(text)) : TrackPointNumber();
}

// The TPX extension's element names under each prefix it comes with.
struct TPXNames {
    const char* tpx;
    const char* runCadence;
    const char* watts;
    const char* speed;
};
// The prefixes are tried in this order; the first TPX element found supplies all extension values
// and any later prefix is ignored.
constexpr TPXNames kTPXNames[] = {{"TPX", "RunCadence", "Watts", "Speed"},
                                  {"ns3:TPX", "ns3:RunCadence", "ns3:Watts", "ns3:Speed"},
                                  {"ns2:TPX", "ns2:RunCadence", "ns2:Watts", "ns2:Speed"}};

bool importTCXTrackPoint(TarvikDataImport& data, const pugi::xml_node& point, std::optional<platform::Date> lapStart)
{
    // The enum values index both childNames and children, so the two must stay in the same order.
    enum { Time, Altitude, Distance, Heartrate, Cadence, Position, Extensions };
    static constexpr const char* childNames[] = {"Time",         "AltitudeMeters", "DistanceMeters", "HeartRateBpm",
                                                 "Cadence",      "Position",       "Extensions"};
    pugi::xml_node children[std::size(childNames)];
    // One pass over the point's children fills each slot with the first matching element; names
    // that do not occur leave a null node.
    firstChildElements(point, childNames, children);
    const char* time = contentOf(children[Time]);
    const char* altitude = contentOf(children[Altitude]);
    const std::optional<double> distance = doubleOf(contentOf(children[Distance]));
    // Keeps the largest cumulative distance seen in the lap, read even from points skipped below,
    // for storeTCXLapDistanceIfNeeded.
    if (distance && *distance > data.stored().TCXLapDistanceLast)
        data.stored().TCXLapDistanceLast = *distance;
    const TrackPointNumber heartrate = wholeNumber(textOrValue(children[Heartrate]));
    TrackPointNumber cadence = wholeNumber(textOrValue(children[Cadence]));
    const char* latitude = nullptr;
    const char* longitude = nullptr;
    if (const pugi::xml_node position = children[Position]) {
        latitude = childContent(position, "LatitudeDegrees");
        longitude = childContent(position, "LongitudeDegrees");
    }
    TrackPointNumber power, speed;
    if (const pugi::xml_node extensions = children[Extensions]) {
        for (const TPXNames& names : kTPXNames) {
            const pugi::xml_node tpx = childElement(extensions, names.tpx);
            if (!tpx)
                continue;
            // A standard Cadence element wins; the extension's RunCadence only fills a cadence
            // that is still absent.
            if (!cadence.isPresent())
                cadence = wholeNumber(childContent(tpx, names.runCadence));
            power = wholeNumber(childContent(tpx, names.watts));
            speed = doubleNumber(childContent(tpx, names.speed));
            break;
        }
    }
    // A lap start stays pending in firstPointIsSplit across skipped points, because that flag is
    // cleared only after a point is actually imported.
    const bool split = data.firstPointIsSplit || point.attribute("split");
    if (!time)
        return false;
    const bool hasPosition = latitude && longitude;
    // A timed point with no data at all is counted as a stop marker and reported as not imported,
    // so the caller remembers it as the last empty trackpoint.
    if (!altitude && !distance && !hasPosition && !speed.isPresent() && !heartrate.isPresent() &&
        !cadence.isPresent() && !power.isPresent()) {
        ++data.kept().TCXStopMarkerCounter;
        return false;
    }
    ++data.importCounter;
    const std::optional<platform::Date> timeStamp = dateFromGPSText(time);
    // The offset is lapStart's interval since the point's own time, and 0 when either date is
    // missing; the caller clears lapStart after the first imported point, so only that point gets
    // an offset.
    const double offset = lapStart && timeStamp ? lapStart->timeIntervalSinceDate(*timeStamp) : 0.0;
    auto orZero = [](const char* text) { return text ? numberOrZero(text) : 0.0; };
    // The last argument marks a stop when more than one empty point came before this one: two
    // empty points and then data leave the counter at 2, so the point is imported as a stop.
    data.importTrackPointWithTimestamp(timeStamp, offset, orZero(latitude), orZero(longitude), orZero(altitude),
                                       distance ? TrackPointNumber(*distance) : TrackPointNumber(), speed, {},
                                       heartrate, cadence, power, split, data.kept().TCXStopMarkerCounter > 1);
    data.firstPointIsSplit = false;
    // Each imported point ends the run of stop markers, so the count starts again from 0.
    data.kept().TCXStopMarkerCounter = 0;
    return true;
}

// The track points of the laps from `first` on, so that an activity's track is reserved once
// rather than grown (and moved) lap by lap.
qsizetype countLapTrackPoints(const QZXMLElement& first)
{
    // Every child element of a Track counts, Trackpoint or not, so the sum is an upper bound used
    // only for reserving.
    qsizetype count = 0;
    for (pugi::xml_node lap(first.parsedElement()); lap; lap = lap.next_sibling("Lap"))
        for (pugi::xml_node track = lap.child("Track"); track; track = track.next_sibling("Track"))
            count += countChildElements(track);
    return count;
}

bool importTCXLaps(TarvikDataImport& data, const QZXMLElement& first)
{
    bool any = false;
    // Lap and Notes are handled among the siblings; notes go to the current import activity and
    // are dropped when there is none yet.
    for (QZXMLElement element = first; element; element = element.nextSibling()) {
        if (element.isElementNodeWithName(QStringLiteral("Lap"))) {
            // The first imported point of each lap is marked as a split.
            data.firstPointIsSplit = true;
            // The lap's map is appended before its points are read, so the distance derived after
            // them lands in this lap's map.
            storeTCXProperties(data, element);
            const QString start = element.attributeForName(QStringLiteral("StartTime"));
            const std::optional<platform::Date> lapStart =
                start.isNull() ? std::nullopt : dateWithGPSTimeStamp(start);
            // Only a lap that imported at least one point gets a derived distance and moves the
            // start of the lap-distance pair on.
            if (importTCXTracks(data, element.firstSubNodeNamed(QStringLiteral("Track")), false, lapStart)) {
                storeTCXLapDistanceIfNeeded(data);
                any = true;
            }
        } else if (element.isElementNodeWithName(QStringLiteral("Notes"))) {
            const QString notes = element.stringValue();
            if (!notes.isEmpty() && data.currentImportActivity())
                TarvikDataImport::addNotes(notes, data.currentImportActivity().get());
        }
    }
    return any;
}

} // namespace

// Imports each Track sibling's Trackpoints; with perTrack, used for history runs, the stop counter
// restarts for every track and each track that started an activity is closed as one. lapStart is
// applied only to the first point that imports, and a point that imports nothing is remembered as
// the last empty trackpoint.
bool importTCXTracks(TarvikDataImport& data, const QZXMLElement& first, bool perTrack,
                     std::optional<platform::Date> lapStart)
{
    bool any = false;
    for (QZXMLElement track = first; track; track = track.nextSibling()) {
        if (!track.isElementNodeWithName(QStringLiteral("Track")))
            continue;
        if (perTrack)
            data.kept().TCXStopMarkerCounter = 0;
        const pugi::xml_node trackNode(track.parsedElement());
        // remaining starts at the track's child-element count and drops by one per Trackpoint, so
        // once an activity exists the rest can be reserved in one step: with 500 children, 499 are
        // reserved after the first point.
        qsizetype remaining = countChildElements(trackNode);
        bool reserved = false;
        for (pugi::xml_node point = trackNode.first_child(); point; point = point.next_sibling()) {
            if (point.type() != pugi::node_element || std::strcmp(point.name(), "Trackpoint") != 0)
                continue;
            if (importTCXTrackPoint(data, point, lapStart)) {
                lapStart.reset();
                any = true;
            } else {
                // Only the latest empty point is kept; importTCXActivities reads its time to
                // derive a trackless activity's duration.
                lastEmptyTrackPoint = QZXMLElement(point.internal_object());
            }
            --remaining;
            if (!reserved && data.currentImportActivity()) {
                reserveTrackPoints(data, remaining);
                reserved = true;
            }
        }
        if (perTrack && data.currentImportActivity())
            data.addImportedActivityWithSplits({}, {}, {});
    }
    return any;
}

void importTCXActivities(TarvikDataImport& data, const QZXMLElement& first)
{
    for (QZXMLElement activity = first; activity; activity = activity.nextSibling()) {
        if (!activity.isElementNodeWithName(QStringLiteral("Activity")))
            continue;
        // Stored properties are reset per activity so lap lists and totals never mix between
        // activities.
        data.resetTCXStoredProperties();
        // Clears the previous activity's empty point so it cannot date this one.
        lastEmptyTrackPoint = QZXMLElement();
        QVariantMap info;
        const QString sport = activity.attributeForName(QStringLiteral("Sport"));
        // A missing sport, or "other" in any letter case, leaves the activity without a type.
        if (!sport.isNull() && sport.toLower() != QLatin1String("other"))
            info.insert(QStringLiteral("activityType"), sport);
        const QZXMLElement lap = activity.firstSubNodeNamed(QStringLiteral("Lap"));
        // An activity with no Lap is skipped: it gets neither a track nor a trackless entry.
        if (!lap)
            continue;
        data.kept().TCXStopMarkerCounter = 0;
        // The expectation covers every lap's tracks, counted before any lap is imported.
        data.expectTrackPoints(countLapTrackPoints(lap));
        if (importTCXLaps(data, lap)) {
            data.addImportedActivityWithSplits({}, {}, info);
            continue;
        }
        // No point was imported, so the expected track size is withdrawn before a trackless
        // activity is added.
        data.expectTrackPoints(0);
        const std::optional<platform::Date> start =
            dateWithGPSTimeStamp(lap.attributeForName(QStringLiteral("StartTime")));
        // Only when the laps gave no total time is the duration derived: the whole seconds between
        // the first lap's start and the last empty point's time, so 10:00:00 to 10:45:30.7 gives
        // 2730. abs makes the order of the two dates irrelevant.
        if (data.stored().TCXTotalTimeSeconds == 0 && lastEmptyTrackPoint && start) {
            const QString time = lastEmptyTrackPoint.nodeContentForSubNode(QStringLiteral("Time"));
            if (const auto last = time.isNull() ? std::nullopt : dateWithGPSTimeStamp(time))
                data.stored().TCXTotalTimeSeconds = std::trunc(std::abs(last->timeIntervalSinceDate(*start)));
        }
        data.addTrackDataLessActivityForDate(start, info, false);
    }
    // Cleared at the end as well, so the thread-local element refers to no node of this document
    // once the import is over.
    lastEmptyTrackPoint = QZXMLElement();
}

void importTCXMultiSportSession(TarvikDataImport& data, const QZXMLElement& firstSport)
{
    // Each FirstSport or NextSport element holds its own activities, and they are imported as
    // separate activities.
    for (QZXMLElement sport = firstSport; sport; sport = sport.nextSibling())
        if (sport.isElementNodeWithName(QStringLiteral("FirstSport")) ||
            sport.isElementNodeWithName(QStringLiteral("NextSport")))
            importTCXActivities(data, sport.firstSubNodeNamed(QStringLiteral("Activity")));
}

} // namespace XMLImport
