/*
 * Holds the output settings for publishing: the target folder, file naming, and which icon, chart,
 * HTML, CSS and track files to produce and at what sizes. staticKeyTable exposes each setting by
 * name through its getter and setter, and the two hand-written setters bracket changes with
 * will/did notifications. copy duplicates the archived fields into a new object. setURL and decode
 * both pass the folder through localFolder, so only an absolute local path is kept, and decoding
 * replaces sizes below 1 with fixed defaults.
 */
#include "src/core/library/TarvikDocumentPublishingPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <QDir>
#include <mutex>

using platform::CodedValue;
using Publishing = TarvikDocumentPublishingPreferences;
using namespace plaincoding;

namespace {

// Archive keys; the key table repeats the same strings as property names, and setURL and
// setFilenamePrefix reuse two of them for change notifications.
const QString kURLKey = QStringLiteral("URL");
const QString kBaseFilenameKindKey = QStringLiteral("baseFilenameKind");
const QString kFilenamePrefixKey = QStringLiteral("filenamePrefix");
const QString kPublishAllKey = QStringLiteral("publishAll");
const QString kCreateActivityIconKey = QStringLiteral("createActivityIcon");
const QString kCreateLapIconsKey = QStringLiteral("createLapIcons");
const QString kCreateChartKey = QStringLiteral("createChart");
const QString kChartSizeXKey = QStringLiteral("chartSizeX");
const QString kChartSizeYKey = QStringLiteral("chartSizeY");
const QString kCreateHTMLFileKey = QStringLiteral("createHTMLFile");
const QString kCreateCSSFileKey = QStringLiteral("createCSSFile");
const QString kOverwriteCSSFileKey = QStringLiteral("overwriteCSSFile");
const QString kAddTrackKey = QStringLiteral("addTrack");
const QString kTrackSizeXKey = QStringLiteral("trackSizeX");
const QString kTrackSizeYKey = QStringLiteral("trackSizeY");

// A size below 1 was never chosen: it reads as the fallback.
qint64 decodeSize(platform::KeyedUnarchiver& coder, const QString& key, qint64 fallback)
{
    // Example: a stored 0 or -5 gives the fallback, while 800 stays 800.
    const qint64 size = decodeInteger(coder, key);
    return size < 1 ? fallback : size;
}

} // namespace

const platform::KeyTable& Publishing::staticKeyTable()
{
    // Built once on first call on top of the base Object table. The URL entry goes through setURL
    // and so through localFolder.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Publishing>(&Object::staticKeyTable())
            .property(QStringLiteral("URL"), &Publishing::URL, &Publishing::setURL)
            .property(QStringLiteral("baseFilenameKind"), &Publishing::baseFilenameKind, &Publishing::setBaseFilenameKind)
            .property(QStringLiteral("filenamePrefix"), &Publishing::filenamePrefix, &Publishing::setFilenamePrefix)
            .property(QStringLiteral("publishAll"), &Publishing::publishAll, &Publishing::setPublishAll)
            .property(QStringLiteral("createActivityIcon"), &Publishing::createActivityIcon,
                      &Publishing::setCreateActivityIcon)
            .property(QStringLiteral("createLapIcons"), &Publishing::createLapIcons, &Publishing::setCreateLapIcons)
            .property(QStringLiteral("createChart"), &Publishing::createChart, &Publishing::setCreateChart)
            .property(QStringLiteral("chartSizeX"), &Publishing::chartSizeX, &Publishing::setChartSizeX)
            .property(QStringLiteral("chartSizeY"), &Publishing::chartSizeY, &Publishing::setChartSizeY)
            .property(QStringLiteral("createHTMLFile"), &Publishing::createHTMLFile, &Publishing::setCreateHTMLFile)
            .property(QStringLiteral("createCSSFile"), &Publishing::createCSSFile, &Publishing::setCreateCSSFile)
            .property(QStringLiteral("overwriteCSSFile"), &Publishing::overwriteCSSFile, &Publishing::setOverwriteCSSFile)
            .property(QStringLiteral("addTrack"), &Publishing::addTrack, &Publishing::setAddTrack)
            .property(QStringLiteral("trackSizeX"), &Publishing::trackSizeX, &Publishing::setTrackSizeX)
            .property(QStringLiteral("trackSizeY"), &Publishing::trackSizeY, &Publishing::setTrackSizeY)
            .build();
    return table;
}

// The default folder is the home directory as a file URL, an absolute local path that passes
// localFolder's check.
Publishing::TarvikDocumentPublishingPreferences() : m_URL(QUrl::fromLocalFile(QDir::homePath())) {}

Publishing::Ref Publishing::copy() const
{
    // Members are written directly on the new object, so no change notifications are sent and the
    // URL is not checked again.
    auto other = std::make_shared<Publishing>();
    other->m_URL.set(m_URL.get());
    other->m_baseFilenameKind = int(m_baseFilenameKind);
    other->m_filenamePrefix.set(m_filenamePrefix.get());
    other->m_publishAll = bool(m_publishAll);
    other->m_createActivityIcon = bool(m_createActivityIcon);
    other->m_createLapIcons = bool(m_createLapIcons);
    other->m_createChart = bool(m_createChart);
    other->m_chartSizeX = qint64(m_chartSizeX);
    other->m_chartSizeY = qint64(m_chartSizeY);
    other->m_createHTMLFile = bool(m_createHTMLFile);
    other->m_createCSSFile = bool(m_createCSSFile);
    other->m_overwriteCSSFile = bool(m_overwriteCSSFile);
    other->m_addTrack = bool(m_addTrack);
    other->m_trackSizeX = qint64(m_trackSizeX);
    other->m_trackSizeY = qint64(m_trackSizeY);
    return other;
}

// The folder comes from the document: only a local folder with an absolute path may
// become the place where publishing writes.
std::optional<QUrl> Publishing::localFolder(const std::optional<QUrl>& url)
{
    // An absent URL returns absent without logging; only a present URL that is rejected is logged.
    if (!url)
        return std::nullopt;
    // Both tests are needed: a file URL made from a relative path such as docs/out is local but
    // not absolute, and is rejected.
    if (url->isLocalFile() && QDir::isAbsolutePath(url->toLocalFile()))
        return url;
    platform::logLine(QStringLiteral("Publishing: the output folder is no local folder and is ignored"));
    return std::nullopt;
}

void Publishing::setURL(const std::optional<QUrl>& url)
{
    // The notifications bracket the filtered value, so a rejected URL clears the folder.
    willChangeValueForKey(kURLKey);
    m_URL.set(localFolder(url));
    didChangeValueForKey(kURLKey);
}

void Publishing::setFilenamePrefix(const std::optional<QString>& prefix)
{
    willChangeValueForKey(kFilenamePrefixKey);
    // The prefix is stored as given, with no filtering.
    m_filenamePrefix.set(prefix);
    didChangeValueForKey(kFilenamePrefixKey);
}

void Publishing::registerCoding()
{
    static std::once_flag once;
    // Registered once per process under its archive class name, with decode as the reader.
    std::call_once(once, [] {
        platform::registerCodingClass<Publishing>(QStringLiteral("TarvikDocumentPublishingPreferences"),
                                                  platform::ArchiveClass::Object, &Publishing::decode);
    });
}

void Publishing::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    const std::optional<QUrl> url = m_URL.get();
    const std::optional<QString> prefix = m_filenamePrefix.get();
    // An absent folder or prefix is written as nil.
    coder.encodeObject(url ? CodedValue(*url) : CodedValue(), kURLKey);
    coder.encodeInt32(m_baseFilenameKind, kBaseFilenameKindKey);
    coder.encodeObject(prefix ? CodedValue(*prefix) : CodedValue(), kFilenamePrefixKey);
    coder.encodeBool(m_publishAll, kPublishAllKey);
    coder.encodeBool(m_createActivityIcon, kCreateActivityIconKey);
    coder.encodeBool(m_createLapIcons, kCreateLapIconsKey);
    coder.encodeBool(m_createChart, kCreateChartKey);
    coder.encodeInt64(m_chartSizeX, kChartSizeXKey);
    coder.encodeInt64(m_chartSizeY, kChartSizeYKey);
    coder.encodeBool(m_createHTMLFile, kCreateHTMLFileKey);
    coder.encodeBool(m_createCSSFile, kCreateCSSFileKey);
    coder.encodeBool(m_overwriteCSSFile, kOverwriteCSSFileKey);
    coder.encodeBool(m_addTrack, kAddTrackKey);
    coder.encodeInt64(m_trackSizeX, kTrackSizeXKey);
    coder.encodeInt64(m_trackSizeY, kTrackSizeYKey);
}

Publishing::Ref Publishing::decode(platform::KeyedUnarchiver& coder)
{
    // Fields are written directly on the new object, so decoding sends no change notifications.
    auto preferences = std::make_shared<Publishing>();
    // Read as a URL object. Nil becomes no folder, and a stored URL that fails localFolder is
    // logged and dropped, so the next encode writes nil.
    const CodedValue url = decodeObject(coder, platform::ArchiveClass::Url, kURLKey);
    preferences->m_URL.set(localFolder(url.isNil() ? std::nullopt : std::optional(url.toUrl())));
    preferences->m_baseFilenameKind = int(decodeInteger(coder, kBaseFilenameKindKey));
    preferences->m_filenamePrefix.set(decodeString(coder, kFilenamePrefixKey));
    preferences->m_publishAll = decodeBool(coder, kPublishAllKey);
    preferences->m_createActivityIcon = decodeBool(coder, kCreateActivityIconKey);
    preferences->m_createLapIcons = decodeBool(coder, kCreateLapIconsKey);
    preferences->m_createChart = decodeBool(coder, kCreateChartKey);
    // Defaults are 600 by 250 for the chart and 400 by 400 for the track.
    preferences->m_chartSizeX = decodeSize(coder, kChartSizeXKey, 600);
    preferences->m_chartSizeY = decodeSize(coder, kChartSizeYKey, 250);
    preferences->m_createHTMLFile = decodeBool(coder, kCreateHTMLFileKey);
    preferences->m_createCSSFile = decodeBool(coder, kCreateCSSFileKey);
    preferences->m_overwriteCSSFile = decodeBool(coder, kOverwriteCSSFileKey);
    preferences->m_addTrack = decodeBool(coder, kAddTrackKey);
    preferences->m_trackSizeX = decodeSize(coder, kTrackSizeXKey, 400);
    preferences->m_trackSizeY = decodeSize(coder, kTrackSizeYKey, 400);
    return preferences;
}
