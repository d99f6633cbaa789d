#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLDocument.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"

namespace XMLImport {

namespace {

// The last trackpoint that carried no data, for the duration of a trackless activity.
thread_local QZXMLElement lastEmptyTrackPoint;

std::optional<double> doubleOf(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

std::optional<qint64> integerOf(const QString& value)
{
    const std::optional<double> number = doubleOf(value);
    return number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
}

// A value given as the element's text, else as its "Value" child.
QString textOrValue(const QZXMLElement& parent, const QString& name)
{
    const QZXMLElement element = parent.firstSubNodeNamed(name);
    if (!element)
        return {};
    const QString own = element.stringValue();
    return own.isEmpty() ? element.nodeContentForSubNode(QStringLiteral("Value")) : own;
}

QString valueOf(const QZXMLElement& parent, const QString& name)
{
    const QZXMLElement element = parent.firstSubNodeNamed(name);
    return element ? element.nodeContentForSubNode(QStringLiteral("Value")) : QString();
}

void storeTCXProperties(TarvikDataImport& data, const QZXMLElement& lap)
{
    QVariantMap values;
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
    TarvikDataImport::StoredProperties& stored = data.stored();
    stored.TCXLapData.append(values);
    stored.TCXTotalTimeSeconds += doubleOf(totalTime).value_or(0);
    stored.TCXDistanceMeters += doubleOf(distance).value_or(0);
    stored.TCXCalories += integerOf(calories).value_or(0);
}

void storeTCXLapDistanceIfNeeded(TarvikDataImport& data)
{
    TarvikDataImport::StoredProperties& stored = data.stored();
    const double distance = stored.TCXLapDistanceLast - stored.TCXLapDistanceStart;
    if (distance > 0 && !stored.TCXLapData.isEmpty()) {
        QVariantMap last = stored.TCXLapData.last().toMap();
        if (!last.contains(QStringLiteral("distance"))) {
            last.insert(QStringLiteral("distance"), distance);
            stored.TCXLapData.last() = last;
        }
    }
    stored.TCXLapDistanceStart = stored.TCXLapDistanceLast;
    stored.TCXLapDistanceLast = 0;
}

bool importTCXTrackPoint(TarvikDataImport& data, const QZXMLElement& point, std::optional<platform::Date> lapStart)
{
    const QString time = point.nodeContentForSubNode(QStringLiteral("Time"));
    const QString altitude = point.nodeContentForSubNode(QStringLiteral("AltitudeMeters"));
    const std::optional<double> distance = doubleOf(point.nodeContentForSubNode(QStringLiteral("DistanceMeters")));
    if (distance && *distance > data.stored().TCXLapDistanceLast)
        data.stored().TCXLapDistanceLast = *distance;
    const std::optional<qint64> heartrate = integerOf(textOrValue(point, QStringLiteral("HeartRateBpm")));
    std::optional<qint64> cadence = integerOf(textOrValue(point, QStringLiteral("Cadence")));
    QString latitude, longitude;
    if (const QZXMLElement position = point.firstSubNodeNamed(QStringLiteral("Position"))) {
        latitude = position.nodeContentForSubNode(QStringLiteral("LatitudeDegrees"));
        longitude = position.nodeContentForSubNode(QStringLiteral("LongitudeDegrees"));
    }
    std::optional<qint64> power;
    std::optional<double> speed;
    if (const QZXMLElement extensions = point.firstSubNodeNamed(QStringLiteral("Extensions"))) {
        for (const QString prefix : {QString(), QStringLiteral("ns3:"), QStringLiteral("ns2:")}) {
            const QZXMLElement tpx = extensions.firstSubNodeNamed(prefix + QStringLiteral("TPX"));
            if (!tpx)
                continue;
            if (!cadence)
                cadence = integerOf(tpx.nodeContentForSubNode(prefix + QStringLiteral("RunCadence")));
            power = integerOf(tpx.nodeContentForSubNode(prefix + QStringLiteral("Watts")));
            speed = doubleOf(tpx.nodeContentForSubNode(prefix + QStringLiteral("Speed")));
            break;
        }
    }
    const bool split = data.firstPointIsSplit || !point.attributeForName(QStringLiteral("split")).isNull();
    if (time.isNull())
        return false;
    const bool hasPosition = !latitude.isNull() && !longitude.isNull();
    if (altitude.isNull() && !distance && !hasPosition && !speed && !heartrate && !cadence && !power) {
        ++data.kept().TCXStopMarkerCounter;
        return false;
    }
    ++data.importCounter;
    auto number = [](const auto& value) { return value ? TrackPointNumber(*value) : TrackPointNumber(); };
    data.importTrackPointWithGPSData(time, lapStart, latitude.isNull() ? QVariant() : QVariant(latitude),
                                     longitude.isNull() ? QVariant() : QVariant(longitude),
                                     altitude.isNull() ? QVariant() : QVariant(altitude), number(distance),
                                     number(speed), {}, number(heartrate), number(cadence), number(power), split,
                                     data.kept().TCXStopMarkerCounter > 1);
    data.firstPointIsSplit = false;
    data.kept().TCXStopMarkerCounter = 0;
    return true;
}

bool importTCXLaps(TarvikDataImport& data, const QZXMLElement& first)
{
    bool any = false;
    for (QZXMLElement element = first; element; element = element.nextSibling()) {
        if (element.isElementNodeWithName(QStringLiteral("Lap"))) {
            data.firstPointIsSplit = true;
            storeTCXProperties(data, element);
            const QString start = element.attributeForName(QStringLiteral("StartTime"));
            const std::optional<platform::Date> lapStart =
                start.isNull() ? std::nullopt : dateWithGPSTimeStamp(start);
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

bool importTCXTracks(TarvikDataImport& data, const QZXMLElement& first, bool perTrack,
                     std::optional<platform::Date> lapStart)
{
    bool any = false;
    for (QZXMLElement track = first; track; track = track.nextSibling()) {
        if (!track.isElementNodeWithName(QStringLiteral("Track")))
            continue;
        if (perTrack)
            data.kept().TCXStopMarkerCounter = 0;
        for (QZXMLElement point = track.firstChild(); point; point = point.nextSibling()) {
            if (!point.isElementNodeWithName(QStringLiteral("Trackpoint")))
                continue;
            if (importTCXTrackPoint(data, point, lapStart)) {
                lapStart.reset();
                any = true;
            } else {
                lastEmptyTrackPoint = point;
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
        data.resetTCXStoredProperties();
        lastEmptyTrackPoint = QZXMLElement();
        QVariantMap info;
        const QString sport = activity.attributeForName(QStringLiteral("Sport"));
        if (!sport.isNull() && sport.toLower() != QLatin1String("other"))
            info.insert(QStringLiteral("activityType"), sport);
        const QZXMLElement lap = activity.firstSubNodeNamed(QStringLiteral("Lap"));
        if (!lap)
            continue;
        data.kept().TCXStopMarkerCounter = 0;
        if (importTCXLaps(data, lap)) {
            data.addImportedActivityWithSplits({}, {}, info);
            continue;
        }
        const std::optional<platform::Date> start =
            dateWithGPSTimeStamp(lap.attributeForName(QStringLiteral("StartTime")));
        if (data.stored().TCXTotalTimeSeconds == 0 && lastEmptyTrackPoint && start) {
            const QString time = lastEmptyTrackPoint.nodeContentForSubNode(QStringLiteral("Time"));
            if (const auto last = time.isNull() ? std::nullopt : dateWithGPSTimeStamp(time))
                data.stored().TCXTotalTimeSeconds = std::trunc(std::abs(last->timeIntervalSinceDate(*start)));
        }
        data.addTrackDataLessActivityForDate(start, info, false);
    }
    lastEmptyTrackPoint = QZXMLElement();
}

void importTCXMultiSportSession(TarvikDataImport& data, const QZXMLElement& firstSport)
{
    for (QZXMLElement sport = firstSport; sport; sport = sport.nextSibling())
        if (sport.isElementNodeWithName(QStringLiteral("FirstSport")) ||
            sport.isElementNodeWithName(QStringLiteral("NextSport")))
            importTCXActivities(data, sport.firstSubNodeNamed(QStringLiteral("Activity")));
}

} // namespace XMLImport
