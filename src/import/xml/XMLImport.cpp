#include "src/import/xml/XMLImport.h"

#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLDocument.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "src/import/TarvikDataImport.h"

#include <QHash>
#include <QStringList>
#include <pugixml.hpp>

namespace XMLImport {

namespace {

constexpr qsizetype kMinimumRerootSize = 81;
constexpr qsizetype kPrologScanEnd = 74;

QZXMLElement findPath(const QZXMLElement& from, std::initializer_list<const char*> names)
{
    QStringList path;
    for (const char* name : names)
        path.append(QString::fromLatin1(name));
    return from.findNodeWithPath(path);
}

// Prefixes the element and its ancestors bind to Garmin's TrackPointExtension namespace (Garmin's
// own GPX uses "ns3:"), "gpxtpx" always among them for files that do not declare it.
QStringList trackPointExtensionPrefixes(const QZXMLElement& element)
{
    QStringList prefixes{QStringLiteral("gpxtpx")};
    for (pugi::xml_node node(element.parsedElement()); node.type() == pugi::node_element; node = node.parent())
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        const QString value = QString::fromUtf8(attribute.value());
        if (name.startsWith(QLatin1String("xmlns:")) &&
            (value == QLatin1String("http://www.garmin.com/xmlschemas/TrackPointExtension/v1") ||
             value == QLatin1String("http://www.garmin.com/xmlschemas/TrackPointExtension/v2"))) {
            const QString prefix = name.mid(6);
            if (!prefixes.contains(prefix))
                prefixes.append(prefix);
        }
    }
    return prefixes;
}

QZXMLElement firstChildNamedAnyPrefix(const QZXMLElement& parent, const QStringList& prefixes, const QString& local)
{
    for (const QString& prefix : prefixes)
        if (QZXMLElement found = parent.firstSubNodeNamed(prefix + QLatin1Char(':') + local))
            return found;
    return {};
}

QString textAnyPrefix(const QZXMLElement& parent, const QStringList& prefixes, const QString& local)
{
    const QZXMLElement found = firstChildNamedAnyPrefix(parent, prefixes, local);
    return found ? found.stringValue() : QString();
}

// Whole number of a text, as a double; absent without text.
TrackPointNumber integerNumber(const QString& text)
{
    if (text.isNull())
        return {};
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? TrackPointNumber(double(qint64(value))) : TrackPointNumber(0.0);
}

TrackPointNumber doubleNumber(const QString& text)
{
    if (text.isNull())
        return {};
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return TrackPointNumber(ok ? value : 0.0);
}

struct GPXNames {
    QString point, segment, name, desc, time, ele, extensions;
};

GPXNames gpxNames(bool namespaced, bool route)
{
    const QString prefix = namespaced ? QStringLiteral("gpx:") : QString();
    return {prefix + (route ? QStringLiteral("rtept") : QStringLiteral("trkpt")),
            prefix + (route ? QStringLiteral("rte") : QStringLiteral("trkseg")),
            prefix + QStringLiteral("name"),
            prefix + QStringLiteral("desc"),
            prefix + QStringLiteral("time"),
            prefix + QStringLiteral("ele"),
            prefix + QStringLiteral("extensions")};
}

void importGPXTrackPoint(TarvikDataImport& data, const QZXMLElement& point, const std::optional<QVariantMap>& heartrates,
                         const GPXNames& names, const QStringList& tpxPrefixes, bool route, bool pointIsStop)
{
    const QString time = point.nodeContentForSubNode(names.time);
    QString elevation = point.nodeContentForSubNode(names.ele);
    const QString latitude = point.attributeForName(QStringLiteral("lat"));
    const QString longitude = point.attributeForName(QStringLiteral("lon"));
    TrackPointNumber heartrate, cadence, distance, power, temperature;
    if (heartrates) {
        if (heartrates->contains(time))
            heartrate = integerNumber(heartrates->value(time).toString());
    } else if (const QZXMLElement extensions = point.firstSubNodeNamed(names.extensions)) {
        const QString hr = extensions.nodeContentForSubNode(QStringLiteral("gpxdata:hr"));
        const QString cad = extensions.nodeContentForSubNode(QStringLiteral("gpxdata:cadence"));
        heartrate = integerNumber(hr);
        cadence = integerNumber(cad);
        distance = doubleNumber(extensions.nodeContentForSubNode(QStringLiteral("gpxdata:distance")));
        if (hr.isNull() && cad.isNull()) {
            if (const QZXMLElement tpx =
                    firstChildNamedAnyPrefix(extensions, tpxPrefixes, QStringLiteral("TrackPointExtension"))) {
                heartrate = integerNumber(textAnyPrefix(tpx, tpxPrefixes, QStringLiteral("hr")));
                cadence = integerNumber(textAnyPrefix(tpx, tpxPrefixes, QStringLiteral("cad")));
                power = integerNumber(textAnyPrefix(tpx, tpxPrefixes, QStringLiteral("power")));
                temperature = doubleNumber(textAnyPrefix(tpx, tpxPrefixes, QStringLiteral("atemp")));
                const QString tpxDistance = textAnyPrefix(extensions, tpxPrefixes, QStringLiteral("distance"));
                if (!tpxDistance.isNull())
                    distance = doubleNumber(tpxDistance);
            }
        }
    }
    if (latitude.isNull() || longitude.isNull())
        return;
    if (route && elevation.isNull())
        elevation = QStringLiteral("0");
    data.importTrackPointWithGPSData(time, std::nullopt, latitude, longitude,
                                     elevation.isNull() ? QVariant() : QVariant(elevation), distance, {}, temperature,
                                     heartrate, cadence, power, false, pointIsStop);
}

} // namespace

std::optional<qsizetype> rangeOfXMLHeaderInData(const QByteArray& data)
{
    if (data.size() < kMinimumRerootSize)
        return std::nullopt;
    bool declarationSeen = false;
    qsizetype offset = 0;
    while (offset < kPrologScanEnd) {
        if (!declarationSeen) {
            if (data.sliced(offset).startsWith("<?xml ")) {
                declarationSeen = true;
                offset += 6;
                continue;
            }
        } else if (data.at(offset) == '<' && data.at(offset + 1) != '!') {
            return offset;
        }
        ++offset;
    }
    return std::nullopt;
}

std::optional<QByteArray> rerootXMLData(const QByteArray& data)
{
    const std::optional<qsizetype> prolog = rangeOfXMLHeaderInData(data);
    if (!prolog)
        return std::nullopt;
    const QByteArray root = kFixRootName.toUtf8();
    QByteArray result;
    result.reserve(data.size() + 2 * root.size() + 5);
    result.append(data.constData(), *prolog);
    result.append('<').append(root).append('>');
    result.append(data.constData() + *prolog, data.size() - *prolog);
    result.append("</").append(root).append('>');
    return result;
}

QZXMLElement rootElementInDocument(const QZXMLDocument& document, bool usingFixRoot)
{
    const QZXMLElement root = document.rootElement();
    return usingFixRoot ? root.firstChild() : root;
}

bool importXMLData(TarvikDataImport& data, const QByteArray& bytes)
{
    std::optional<QByteArray> rerooted = rerootXMLData(bytes);
    const bool usingFixRoot = rerooted.has_value();
    platform::Error error;
    const QZXMLDocument document(usingFixRoot ? std::move(*rerooted) : bytes, 0, &error);
    if (document.rootElement().isNull()) {
        platform::logLine(QStringLiteral("Error in XML document: %1").arg(error.localizedDescription()));
        return false;
    }
    return importXMLDocument(data, document, usingFixRoot);
}

bool importXMLDocument(TarvikDataImport& data, const QZXMLDocument& document, bool usingFixRoot)
{
    const QZXMLElement root = rootElementInDocument(document, usingFixRoot);
    if (root.isNull())
        return false;
    const QString name = root.name();
    if (name == QLatin1String("TrainingCenterDatabase")) {
        if (const QZXMLElement activity = findPath(root, {"TrainingCenterDatabase", "Activities", "Activity"})) {
            importTCXActivities(data, activity);
            return true;
        }
        if (const QZXMLElement first =
                findPath(root, {"TrainingCenterDatabase", "Activities", "MultiSportSession", "FirstSport"})) {
            importTCXMultiSportSession(data, first);
            return true;
        }
        if (const QZXMLElement track =
                findPath(root, {"TrainingCenterDatabase", "History", "Running", "Run", "Lap", "Track"})) {
            importTCXTracks(data, track, true, std::nullopt);
            return true;
        }
        return false;
    }
    if (name == QLatin1String("gpx") || name == QLatin1String("gpx:gpx")) {
        const bool namespaced = name == QLatin1String("gpx:gpx");
        std::optional<QVariantMap> heartrates;
        std::optional<QVariantList> splits;
        std::optional<QVariantMap> info;
        if (!namespaced) {
            importGPXSportTracksData(root, heartrates, splits, info);
            if (!splits)
                importAscentData(root, splits);
        }
        const QZXMLElement track = namespaced ? findPath(root, {"gpx:gpx", "gpx:trk"}) : findPath(root, {"gpx", "trk"});
        if (track) {
            importGPXTracks(data, track, heartrates, splits, info, namespaced, false);
            return true;
        }
        if (findPath(root, {"gpx", "rte"})) {
            importGPXTracks(data, root, heartrates, splits, info, namespaced, true);
            return true;
        }
        platform::logLine(QStringLiteral("GPX data without a track or a route: nothing to import"));
        return false;
    }
    // The other formats' readers are not built yet: their roots answer no.
    return false;
}

void importGPXSportTracksData(const QZXMLElement& root, std::optional<QVariantMap>& heartrates,
                              std::optional<QVariantList>& splits, std::optional<QVariantMap>& info)
{
    if (root.name() != QLatin1String("gpx"))
        return;
    if (const QZXMLElement track = findPath(root, {"gpx", "extensions", "st:activity", "st:heartRateTrack"})) {
        QVariantMap map;
        for (QZXMLElement child = track.firstChild(); child; child = child.nextSibling()) {
            if (!child.isElementNodeWithName(QStringLiteral("st:heartRate")))
                continue;
            const QString time = child.attributeForName(QStringLiteral("time"));
            const QString bpm = child.attributeForName(QStringLiteral("bpm"));
            if (!time.isNull() && !bpm.isNull())
                map.insert(time, bpm);
        }
        heartrates = map;
    }
    const QZXMLElement activity = findPath(root, {"gpx", "extensions", "st:activity"});
    if (!activity.isElementNodeWithName(QStringLiteral("st:activity")))
        return;
    QVariantMap values;
    auto copy = [&](const char* attribute, const QString& key) {
        const QString text = activity.attributeForName(QString::fromLatin1(attribute));
        if (!text.isNull())
            values.insert(key, text);
    };
    for (const char* own : {"dataSource", "created", "startTime", "distanceEntered", "timeEntered"})
        copy(own, QString::fromLatin1(own));
    copy("location", QStringLiteral("location"));
    copy("notes", QStringLiteral("notes"));
    copy("intensity", QStringLiteral("intensity"));
    const QString weather = mapSporttracksWeatherCondition(activity.attributeForName(QStringLiteral("weather")));
    if (!weather.isNull())
        values.insert(QStringLiteral("weather"), weather);
    info = values;
    const QZXMLElement splitsElement = findPath(root, {"gpx", "extensions", "st:activity", "st:splits"});
    if (splitsElement && dateWithGPSTimeStamp(values.value(QStringLiteral("startTime")).toString())) {
        QVariantList list;
        for (QZXMLElement child = splitsElement.firstChild(); child; child = child.nextSibling()) {
            const QString time = child.attributeForName(QStringLiteral("time"));
            if (child.isElementNodeWithName(QStringLiteral("st:split")) && !time.isNull())
                list.append(time.trimmed().toDouble());
        }
        splits = list;
    }
}

void importAscentData(const QZXMLElement& root, std::optional<QVariantList>& splits)
{
    const QZXMLElement first = findPath(root, {"gpx", "extensions", "gpxdata:lap"});
    for (QZXMLElement lap = first; lap; lap = lap.nextSibling()) {
        if (!lap.isElementNodeWithName(QStringLiteral("gpxdata:lap")))
            continue;
        if (const auto start = dateWithGPSTimeStamp(lap.nodeContentForSubNode(QStringLiteral("startTime")))) {
            if (!splits)
                splits = QVariantList();
            splits->append(QVariant::fromValue(*start));
        }
    }
}

void importGPXTracks(TarvikDataImport& data, const QZXMLElement& first, const std::optional<QVariantMap>& heartrates,
                     std::optional<QVariantList> splits, std::optional<QVariantMap> info, bool namespaced, bool route)
{
    const GPXNames names = gpxNames(namespaced, route);
    const QStringList tpxPrefixes = trackPointExtensionPrefixes(first);
    for (QZXMLElement element = first; element; element = element.nextSibling()) {
        bool firstSegment = true;
        for (QZXMLElement child = element.firstChild(); child; child = child.nextSibling()) {
            if (child.isElementNodeWithName(names.segment)) {
                bool firstPoint = true;
                for (QZXMLElement point = child.firstChild(); point; point = point.nextSibling()) {
                    if (!point.isElementNodeWithName(names.point))
                        continue;
                    importGPXTrackPoint(data, point, heartrates, names, tpxPrefixes, route,
                                        firstPoint && !firstSegment);
                    firstPoint = false;
                }
                firstSegment = false;
            } else if (child.isElementNodeWithName(names.name)) {
                const QString text = child.stringValue();
                if (text.isEmpty())
                    continue;
                QString notes, type;
                decodeiPhoneGPXName(text, notes, type);
                if (notes.isEmpty() && type.isEmpty())
                    continue;
                if (!info)
                    info = QVariantMap();
                info->insert(QStringLiteral("notes"), notes);
                if (!type.isEmpty())
                    info->insert(QStringLiteral("activityType"), type);
            } else if (child.isElementNodeWithName(names.desc)) {
                const QString text = child.stringValue();
                if (text.isEmpty())
                    continue;
                if (!info)
                    info = QVariantMap();
                info->insert(QStringLiteral("notes"), text);
            }
        }
        if (data.currentImportActivity())
            data.addImportedActivityWithSplits(splits.value_or(QVariantList()), {}, info.value_or(QVariantMap()));
    }
}

void decodeiPhoneGPXName(const QString& name, QString& notes, QString& type)
{
    notes = name.trimmed();
    const qsizetype separator = name.indexOf(QLatin1String("----"));
    if (separator < 0)
        return;
    notes = name.left(separator).trimmed();
    const QString rest = name.mid(separator + 4).trimmed();
    if (!rest.isEmpty())
        type = rest;
}

QString mapSporttracksWeatherCondition(const QString& name)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Clear"), QStringLiteral("clear")},
        {QStringLiteral("ScatterClouds"), QStringLiteral("scattered clouds")},
        {QStringLiteral("PartClouds"), QStringLiteral("partly cloudy")},
        {QStringLiteral("Overcast"), QStringLiteral("overcast")},
        {QStringLiteral("MostClouds"), QStringLiteral("mostly cloudy")},
        {QStringLiteral("Clouds"), QStringLiteral("overcast")},
        {QStringLiteral("ChanceRain"), QStringLiteral("overcast")},
        {QStringLiteral("LightDrizzle"), QStringLiteral("light drizzle")},
        {QStringLiteral("LightRain"), QStringLiteral("light rain")},
        {QStringLiteral("Rain"), QStringLiteral("rain")},
        {QStringLiteral("HeavyRain"), QStringLiteral("heavy rain")},
        {QStringLiteral("ChanceThunder"), QStringLiteral("thunderstorm")},
        {QStringLiteral("Thunder"), QStringLiteral("thunderstorm")},
        {QStringLiteral("Snow"), QStringLiteral("snow")},
        {QStringLiteral("Haze"), QStringLiteral("haze")},
        {QStringLiteral("Foggy"), QStringLiteral("fog")},
        {QStringLiteral("Hail"), QStringLiteral("hail")},
        {QStringLiteral("Frosty"), QStringLiteral("clear")},
    };
    const auto found = table.constFind(name);
    return found == table.constEnd() ? QString() : *found;
}

} // namespace XMLImport
