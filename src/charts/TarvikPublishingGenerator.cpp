/*
 * Writes the publishing output for one activity into a chosen folder: PNG tiles for the activity
 * and each lap, a chart image and an HTML page, while concludeOutputForActivities copies the style
 * sheet. Work runs in two steps. prepareOutputForActivity renders everything in memory and
 * resolves each path, refusing any that would leave the folder. writeOutput then saves each file
 * and returns the failure count, refused paths included. One activity controller is shared by all
 * tiles, so each tile sets and then clears its activity, lap and state storage. The publishing
 * preferences decide which parts are made.
 */
#include "src/charts/TarvikPublishingGenerator.h"

#include "src/charts/TarvikUtilities.h"

#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

// File names stay well below the usual 255-byte limit with suffix and extension added.
constexpr qsizetype kMaxNamePartLength = 80;

// The figure rows of a section: metric name and display-name key, in page order.
const std::pair<const char*, const char*> kPublishedMetricRows[] = {
    {"route", "Route"},
    {"date", "Date"},
    {"time", "Time"},
    {"distance", "Active Distance"},
    {"duration", "Active Duration"},
    {"totalDistance", "Total Distance"},
    {"totalDuration", "Total Duration"},
    {"ascent", "Ascent"},
    {"descent", "Descent"},
    {"avgSpeed", "Average Speed"},
    {"minSpeed", "Minimum Speed"},
    {"maxSpeed", "Maximum Speed"},
    {"avgPace", "Average Pace"},
    {"minPace", "Minimum Pace"},
    {"maxPace", "Maximum Pace"},
    {"heartrate", "Average Heart Rate"},
    {"calories", "Calories"},
    {"cadence", "Average Cadence"},
    {"power", "Average Power"},
    {"weathercondition", "Weather Conditions"},
    {"temperature", "Temperature"},
};

// %.16g keeps up to 16 significant digits, so a coordinate such as 47.123456789 is written whole
// instead of being rounded to 47.1235 as six digits would be.
QString publishingNumber(double value)
{
    return QString::asprintf("%.16g", value);
}

// Each polyline uses the shared trackPoints array; the caller draws a wide border under a narrower
// track by giving the border the lower zIndex.
QString polylineScript(const char* name, const char* color, double weight, qint64 zIndex)
{
    return QString::asprintf("      var %s = new google.maps.Polyline({\n"
                             "            clickable: true,\n"
                             "            path: trackPoints,\n"
                             "            strokeColor: %s,\n"
                             "            strokeWeight: %f,\n"
                             "            zIndex: %lld\n"
                             "      });\n",
                             name, color, weight, static_cast<long long>(zIndex));
}

// With no image the stored bytes are written unchanged and a short write counts as failure; with
// an image it is PNG-encoded straight into the save file, and the file's error text is reported
// when it has one, otherwise the writer's.
bool writeFileData(QSaveFile& file, const TarvikPublishingGenerator::PendingFile& pending, QString& reason)
{
    if (pending.image.isNull()) {
        if (file.write(pending.data) != pending.data.size()) {
            reason = file.errorString();
            return false;
        }
        return true;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(pending.image)) {
        reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        return false;
    }
    return true;
}

} // namespace

TarvikPublishingGenerator::TarvikPublishingGenerator(const platform::Ref<TarvikDocumentPreferences>& preferences,
                                                     const platform::Ref<TarvikAthlete>& athlete,
                                                     TarvikActivityTypes* activityTypes)
    : m_preferences(preferences), m_athlete(athlete), m_activityController(nullptr, activityTypes, false, 0)
{
    // Published tiles are drawn without badges.
    m_activityController.setSkipDrawingBadges(true);
    // The renderer captures this, so it must not be called after the generator is gone; being a
    // member, it can be replaced or cleared, and the Chart step checks it before use.
    m_chartImageRenderer = [this](const ActivityRef& activity, QSizeF size) {
        return TarvikUtilities::chartImageForActivity(activity, m_athlete, m_preferences.get(), size);
    };
    // A missing or blank setting leaves m_mapsServiceURL unset, which turns the map off in every
    // page.
    const QString address = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kMapsServiceSettingKey));
    if (!address.trimmed().isEmpty())
        m_mapsServiceURL = QUrl(address.trimmed());
}

TarvikPublishingGenerator::~TarvikPublishingGenerator() = default;

// Returns how many files could not be written, refused paths included; 0 means all went through.
int TarvikPublishingGenerator::generateOutputForActivity(const ActivityRef& activity, const QString& folder)
{
    return writeOutput(prepareOutputForActivity(activity, folder));
}

TarvikPublishingGenerator::PreparedOutput TarvikPublishingGenerator::prepareOutputForActivity(
    const ActivityRef& activity, const QString& folder)
{
    PreparedOutput output;
    // Parts are prepared in the order kOutputParts gives, which is also the order files are
    // written.
    for (const OutputPart part : kOutputParts)
        prepareOutputPart(part, activity, folder, output);
    return output;
}

void TarvikPublishingGenerator::prepareOutputPart(OutputPart part, const ActivityRef& activity, const QString& folder,
                                                  PreparedOutput& output)
{
    // A null activity adds nothing, so the output stays empty and writeOutput returns 0.
    if (!activity)
        return;
    const TarvikDocumentPublishingPreferences& publishing = *m_preferences->publishingPreferences();
    const QString base = baseNameForActivity(*activity);
    const QString png = QStringLiteral("png");
    switch (part) {
    case OutputPart::Tiles:
        if (publishing.createActivityIcon())
            addTileImage(output, folder, fileName(base, QStringLiteral("_activity"), png), activity, nullptr);
        if (publishing.createLapIcons()) {
            for (const platform::Ref<LapMetrics>& lap : activity->laps())
                addTileImage(output, folder, fileName(base, lapSuffix(lap->lapNumber()), png), activity, lap);
        }
        break;
    case OutputPart::Chart: {
        const QSizeF chartSize(publishing.chartSizeX(), publishing.chartSizeY());
        // Skipped when the chart is turned off, when either size is zero or negative, or when no
        // renderer is set.
        if (!publishing.createChart() || chartSize.width() <= 0 || chartSize.height() <= 0 || !m_chartImageRenderer)
            break;
        // An empty bitmap is only logged; it is not counted as a failure.
        const platform::Image chart = m_chartImageRenderer(activity, chartSize);
        if (!chart.bitmap().isNull())
            addFile(output, folder, fileName(base, QStringLiteral("_chart"), png), chart.bitmap(), {});
        else
            platform::logLine(QStringLiteral("Publishing: no chart image for '%1'").arg(base));
        break;
    }
    case OutputPart::Page:
        // The page is passed as bytes with an empty image, so writeFileData writes it unchanged.
        if (publishing.createHTMLFile())
            addFile(output, folder, fileName(base, {}, QStringLiteral("html")), {},
                    generateHTMLForActivity(activity, base).toUtf8());
        break;
    }
}

int TarvikPublishingGenerator::writeOutput(const PreparedOutput& output)
{
    // Starting from the refused count gives callers one total for both kinds of failure.
    int failures = output.refused;
    for (const PendingFile& pending : output.files) {
        // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves
        // any existing file as it was.
        QSaveFile file(pending.path);
        QString reason;
        bool written = file.open(QIODevice::WriteOnly);
        if (!written)
            reason = file.errorString();
        else if (!writeFileData(file, pending, reason)) {
            file.cancelWriting();
            written = false;
        } else if (!file.commit()) {
            reason = file.errorString();
            written = false;
        }
        if (!written) {
            platform::logLine(QStringLiteral("Publishing: could not write '%1': %2").arg(pending.path, reason));
            ++failures;
        }
    }
    return failures;
}

int TarvikPublishingGenerator::concludeOutputForActivities(const QList<ActivityRef>&, const QString& folder,
                                                           const std::optional<QString>& styleSheetPath)
{
    const TarvikDocumentPublishingPreferences& publishing = *m_preferences->publishingPreferences();
    // Returns 0 when no style sheet is wanted or no source was given; otherwise the result is 0 or
    // 1.
    if (!publishing.createHTMLFile() || !publishing.createCSSFile() || !styleSheetPath)
        return 0;
    const std::optional<QString> destination = pathInsideFolder(folder, QString::fromLatin1(kStyleSheetName));
    if (!destination)
        return 1;
    // QFile::copy does not overwrite, so when overwriting is off and the sheet already exists the
    // copy fails and counts as one failure.
    if (publishing.overwriteCSSFile() && QFileInfo::exists(*destination))
        QFile::remove(*destination);
    QFile source(*styleSheetPath);
    if (!source.copy(*destination)) {
        platform::logLine(QStringLiteral("Error while copying CSS resource \"%1\" to destination '%2\":\n%3")
                              .arg(*styleSheetPath, *destination, source.errorString()));
        return 1;
    }
    return 0;
}

QString TarvikPublishingGenerator::baseNameForActivity(const Activity& activity) const
{
    const TarvikDocumentPublishingPreferences& publishing = *m_preferences->publishingPreferences();
    // The local start time as yyyyMMdd-HHmmss makes names sort by start; an activity without a
    // date starts with an empty base.
    QString base = activity.date() ? activity.date()->toDateTime().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                   : QString();
    // Base name kind 1 adds the cleaned location after an underscore.
    if (publishing.baseFilenameKind() == 1 && activity.location() && !activity.location()->isEmpty())
        base += QLatin1Char('_') + safeNamePart(*activity.location());
    // The prefix is put in front with no separator added.
    if (const std::optional<QString> prefix = publishing.filenamePrefix(); prefix && !prefix->isEmpty())
        base.prepend(safeNamePart(*prefix));
    // A name made only of unsafe characters or without a date still needs a file name.
    return base.isEmpty() ? QStringLiteral("activity") : base;
}

QString TarvikPublishingGenerator::fileName(const QString& baseName, const QString& suffix, const QString& extension)
{
    return baseName + suffix + QLatin1Char('.') + extension;
}

QString TarvikPublishingGenerator::lapSuffix(qint64 lapNumber)
{
    // Pads to two digits: lap 3 gives _lap03, while lap 12 stays _lap12.
    return QStringLiteral("_lap%1").arg(lapNumber, 2, 10, QLatin1Char('0'));
}

// Escapes the five characters that matter in element text and in quoted attribute values; each
// character is handled on its own, so an already escaped "&amp;" becomes "&amp;amp;".
QString TarvikPublishingGenerator::escapedText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\'': escaped += QLatin1String("&#39;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString TarvikPublishingGenerator::safeNamePart(const QString& text)
{
    QString part;
    part.reserve(text.size());
    for (const QChar c : text)
        part += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c;
    qsizetype leadingDots = 0;
    while (leadingDots < part.size() && part.at(leadingDots) == QLatin1Char('.'))
        ++leadingDots;
    // Leading dots become underscores, so "..notes" turns into "__notes" and cannot make a hidden
    // file or step up a folder.
    part.replace(0, leadingDots, QString(leadingDots, QLatin1Char('_')));
    // The cut comes last, so the length limit applies to the cleaned text.
    return part.left(kMaxNamePartLength);
}

std::optional<QString> TarvikPublishingGenerator::pathInsideFolder(const QString& folder, const QString& name)
{
    // A name that leaves the folder or goes into a subfolder has a parent other than root: with
    // folder /out, "../x.png" cleans to /x.png, whose parent / differs from /out, so it is
    // refused.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(root).absoluteFilePath(name));
    if (QFileInfo(path).absolutePath() != root) {
        platform::logLine(QStringLiteral("Publishing: refused '%1' outside '%2'").arg(path, root));
        return std::nullopt;
    }
    return path;
}

void TarvikPublishingGenerator::addTileImage(PreparedOutput& output, const QString& folder, const QString& name,
                                             const ActivityRef& activity, const platform::Ref<LapMetrics>& lap)
{
    // Laps and whole activities are drawn at their own standard tile sizes.
    const QSizeF size = lap ? CollectionActivityController::kStandardLapItemSize
                            : CollectionActivityController::kStandardActivityItemSize;
    m_activityController.setActivity(activity);
    m_activityController.setLap(lap);
    // The state storage is keyed by the drawn object, the lap when there is one and otherwise the
    // activity.
    const platform::ObjectRef item = lap ? platform::ObjectRef(lap) : platform::ObjectRef(activity);
    const platform::Image tile = platform::Image::drawn(size, 1.0, [&](QPainter& painter) {
        m_activityController.activateStateStorageForObject(item);
        m_activityController.drawRect(painter, QRectF(QPointF(), size));
        m_activityController.deactivateStateStorage();
    });
    // Removing the storage and clearing lap and activity afterwards leaves the shared controller
    // empty for the next tile, so no state is carried over.
    m_activityController.removeStateStorageForObject(item);
    m_activityController.setLap(nullptr);
    m_activityController.setActivity(nullptr);
    addFile(output, folder, name, tile.bitmap(), {});
}

void TarvikPublishingGenerator::addFile(PreparedOutput& output, const QString& folder, const QString& name,
                                        QImage image, QByteArray data)
{
    // A refused path only raises the refused count; nothing is added for it.
    if (const std::optional<QString> path = pathInsideFolder(folder, name))
        output.files.append({*path, std::move(image), std::move(data)});
    else
        ++output.refused;
}

QString TarvikPublishingGenerator::generateHTMLForActivity(const ActivityRef& activity, const QString& baseName)
{
    const TarvikDocumentPublishingPreferences& publishing = *m_preferences->publishingPreferences();
    TarvikDataMetrics metrics;
    metrics.setUseLongUnits(true);
    metrics.updateForActivityOrLap(*activity);
    // "location" falls back to the date; the page's title and heading want the place alone.
    const QString location = escapedText(metrics.metrics().value(QStringLiteral("locationOnly")));
    // The map needs the track option, a service address and track coordinates; without any one of
    // them the page has no script and a plain body.
    const bool withMap = publishing.addTrack() && m_mapsServiceURL && activity->hasTrackDataCoordinatesInformation();

    QString html = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\n"
        "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
        "<head>\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />\n"
        "<meta http-equiv=\"content-style-type\" content=\"text/css\" />\n"
        "<meta name=\"GENERATOR\" content=\"Tarvik\" />\n");
    html += QStringLiteral("<title>%1</title>\n").arg(location);
    html += QStringLiteral("<link rel=\"STYLESHEET\" href=\"%1\" type=\"text/css\" />\n").arg(QLatin1String(kStyleSheetName));
    if (withMap)
        html += mapScript(*activity);
    html += QStringLiteral("</head>\n");
    html += withMap ? QStringLiteral("<body onload=\"initialize();\">\n") : QStringLiteral("<body>\n");
    if (!location.isEmpty())
        html += QStringLiteral("<div class=\"heading\">\n<h1>%1</h1>\n</div>\n").arg(location);
    html += QStringLiteral("<div class=\"container\">\n");
    // The image name matches the one the Chart step writes for the same base name.
    if (publishing.createChart()) {
        html += QStringLiteral("<div class=\"chart\">\n  <img src=\"%1\" class=\"chartimage\" alt=\"%2\" />\n</div>\n")
                    .arg(escapedText(fileName(baseName, QStringLiteral("_chart"), QStringLiteral("png"))),
                         escapedText(platform::localized(QStringLiteral("Publish:Image:Alt:Chart"))));
    }
    if (withMap) {
        html += QStringLiteral("<div class=\"googlemap\">\n"
                               "<div id=\"map_canvas\" style=\"width: %1px; height: %2px;\"></div> \n"
                               "</div>\n")
                    .arg(publishing.trackSizeX())
                    .arg(publishing.trackSizeY());
    }
    html += QStringLiteral("</div>\n");

    // The weather row comes from the activity's localized weather, which the metrics update does
    // not supply.
    metrics.addPropertyNamed(QStringLiteral("weathercondition"), activity->localizedWeather());
    addMetrics(metrics, QStringLiteral("<div class=\"activity\">\n"),
               platform::localized(QStringLiteral("Publish:Text:Summary")), html);
    if (!activity->laps().isEmpty()) {
        html += QStringLiteral("<div class=\"laps\">\n");
        for (const platform::Ref<LapMetrics>& lap : activity->laps()) {
            // The same metrics object is refilled for each lap, so each lap section shows that
            // lap's figures under the lap heading from its "laps" value.
            metrics.updateForActivityOrLap(*lap);
            addMetrics(metrics, QStringLiteral("<div class=\"lap\">\n"), metrics.metrics().value(QStringLiteral("laps")),
                       html);
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>");
    return html;
}

void TarvikPublishingGenerator::addMetrics(const TarvikDataMetrics& metrics, const QString& outerDiv,
                                           const QString& heading, QString& html)
{
    // Rows follow kPublishedMetricRows order; a metric that is missing or empty has no row at all.
    const QMap<QString, QString> texts = metrics.metrics();
    html += outerDiv;
    html += QStringLiteral("<h1>%1</h1>\n").arg(escapedText(heading));
    html += QStringLiteral("<ul class=\"propertylist\">\n");
    for (const auto& [name, displayName] : kPublishedMetricRows) {
        const auto value = texts.constFind(QString::fromLatin1(name));
        if (value == texts.constEnd() || value->isEmpty())
            continue;
        html += QStringLiteral("  <li class=\"property\"><span class=\"propertyname\">%1</span> "
                               "<span class=\"propertyvalue\">%2</span></li>\n")
                    .arg(escapedText(platform::localized(QString::fromLatin1(displayName))), escapedText(*value));
    }
    html += QStringLiteral("</ul>\n</div>\n");
}

QString TarvikPublishingGenerator::mapScript(const Activity& activity) const
{
    // Must only be called with m_mapsServiceURL set, which withMap makes sure of. Trailing slashes
    // are cut first, so a path of /base// gives /base/maps/api/js.
    QUrl scriptURL = *m_mapsServiceURL;
    QString path = scriptURL.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    scriptURL.setPath(path + QStringLiteral("/maps/api/js"));
    scriptURL.setQuery(QStringLiteral("sensor=false"));
    const GeoMapExtents& extents = activity.extents();
    const GeoCoordinate center = extents.center();
    // The address sits in an attribute, so it is escaped and an "&" in the query is written as
    // "&amp;".
    QString script = QStringLiteral("<script type=\"text/javascript\" src=\"%1\"></script>\n")
                         .arg(escapedText(scriptURL.toString(QUrl::FullyEncoded)));
    script += QStringLiteral("<script type=\"text/javascript\">\n"
                             "//<![CDATA[\n"
                             "  var map = null;\n"
                             "  function initialize() {\n"
                             "    // Offline or without the service's script the page keeps its figures.\n"
                             "    if (typeof google === 'undefined' || !google.maps) return;\n");
    script += QStringLiteral("    var mapCenter = new google.maps.LatLng(%1,%2);\n")
                  .arg(publishingNumber(center.latitude()), publishingNumber(center.longitude()));
    script += QStringLiteral("    var mapBounds = new google.maps.LatLngBounds(new google.maps.LatLng(%1,%2), "
                             "new google.maps.LatLng(%3,%4));\n")
                  .arg(publishingNumber(extents.southWest().latitude()), publishingNumber(extents.southWest().longitude()),
                       publishingNumber(extents.northEast().latitude()), publishingNumber(extents.northEast().longitude()));
    // The starting zoom holds only until fitBounds below frames the whole track.
    script += QStringLiteral("    var mapOptions = { zoom: 5, center: mapCenter, mapTypeId: google.maps.MapTypeId.TERRAIN };\n"
                             "    map = new google.maps.Map(document.getElementById(\"map_canvas\"), mapOptions);\n");
    script += generateTrackJavaScriptForActivity(activity);
    script += QStringLiteral("    map.fitBounds(mapBounds);\n"
                             "  }\n"
                             "//]]>\n"
                             "</script>\n");
    return script;
}

QString TarvikPublishingGenerator::generateTrackJavaScriptForActivity(const Activity& activity)
{
    QStringList points;
    if (const TrackRef track = activity.track()) {
        for (const TrackPoint& point : *track) {
            // Points without a valid coordinate are skipped; with no track or no valid points the
            // array is empty and the lines draw nothing.
            if (point.coordinate().isValid())
                points << QStringLiteral("            new google.maps.LatLng(%1,%2)")
                              .arg(publishingNumber(point.coordinate().latitude()),
                                   publishingNumber(point.coordinate().longitude()));
        }
    }
    QString script = QStringLiteral("      var trackPoints = [\n");
    script += points.join(QStringLiteral(",\n"));
    script += QStringLiteral("\n      ];\n");
    // The border is wider and has the lower zIndex, so it shows as an outline around the brighter
    // track drawn above it.
    script += polylineScript("border", "'#78a120'", 6, 10);
    script += polylineScript("track", "'#beff33'", 4, 20);
    script += QStringLiteral("      border.setMap(map);\n      track.setMap(map);\n");
    return script;
}
