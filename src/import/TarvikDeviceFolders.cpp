/*
 * Finds the folders from which device history files are imported, and filters the file names found
 * in them. Volume finders walk the mounted local volumes from the platform's user places, while
 * local finders look under the application support folder or the home folder; historyFilePaths
 * picks between the two groups. Each finder returns none rather than an empty list, which lets
 * historyFilePaths stop at the first volume finder with a result but merge all local ones. The
 * isAllowed tests judge each file by its name and its parent folders' names, one of them by
 * reading the file's XML.
 */
#include "src/import/TarvikDeviceFolders.h"

#include "platform/core/Log.h"
#include "platform/core/UserPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }

QString child(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// Entries in listing order; none for a folder that cannot be listed.
QStringList entries(const QString& folder, QDir::Filters filters = QDir::AllEntries)
{
    // Dot entries are always left out and names are sorted, so callers get a stable order; a
    // missing folder lists nothing.
    return QDir(folder).entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QStringList> noneWhenEmpty(const QStringList& paths)
{
    return paths.isEmpty() ? std::nullopt : std::optional(paths);
}

// cleanPath first drops a trailing slash, so /media/X/ gives X rather than an empty name.
QString lastComponent(const QString& path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

QString parentOf(const QString& path) { return QFileInfo(QDir::cleanPath(path)).path(); }

} // namespace

std::optional<QStringList> TarvikDeviceFolders::garminVolumePathsAtPath(const QString& volume) const
{
    const QString garmin = child(volume, QStringLiteral("Garmin"));
    const QString history = child(garmin, QStringLiteral("History"));
    // History stands in for the activity folder only when the setting does not prefer the FIT data
    // and History exists.
    const bool preferHistory = !m_settings.preferGarminFITDataDuringSync && isDirectory(history);
    QStringList gpx;
    const QString gpxFolder = child(garmin, QStringLiteral("GPX"));
    if (isDirectory(gpxFolder)) {
        const QString archive = child(gpxFolder, QStringLiteral("Archive"));
        // An Archive subfolder replaces the GPX folder itself; Current is added beside whichever
        // of the two was chosen.
        gpx.append(isDirectory(archive) ? archive : gpxFolder);
        const QString current = child(gpxFolder, QStringLiteral("Current"));
        if (isDirectory(current))
            gpx.append(current);
    }
    const QString activities = child(garmin, QStringLiteral("Activities"));
    // The first matching layout wins: Activities alone (no GPX folders), then Activity plus the
    // GPX folders, then History alone, then the GPX folders alone. A volume with Activity, History
    // and GPX/Current and the setting off yields History, GPX, GPX/Current.
    if (isDirectory(activities))
        return QStringList{preferHistory ? history : activities};
    const QString activity = child(garmin, QStringLiteral("Activity"));
    if (isDirectory(activity))
        return QStringList{preferHistory ? history : activity} + gpx;
    if (isDirectory(history))
        return QStringList{history};
    return noneWhenEmpty(gpx);
}

std::optional<QStringList> TarvikDeviceFolders::garminVolumePaths() const
{
    QStringList paths;
    // Each volume's folders are appended in volume order; a volume with none adds nothing.
    for (const QString& volume : platform::UserPlaces::mountedLocalVolumePaths())
        if (const auto found = garminVolumePathsAtPath(volume))
            paths += *found;
    return noneWhenEmpty(paths);
}

void TarvikDeviceFolders::addANTPathsForDevicePath(const QString& device, QStringList& paths) const
{
    const QString activities = child(device, QStringLiteral("Activities"));
    const QString history = child(device, QStringLiteral("History"));
    // The same choice as for volumes: History replaces Activities only with the setting off, and
    // History alone is taken when Activities is absent.
    if (isDirectory(activities))
        paths.append(!m_settings.preferGarminFITDataDuringSync && isDirectory(history) ? history : activities);
    else if (isDirectory(history))
        paths.append(history);
    const QString weight = child(device, QStringLiteral("Weight"));
    const QString monitoring = child(device, QStringLiteral("Monitoring"));
    // Weight and Monitoring exclude each other, and Weight wins when both exist.
    if (isDirectory(weight))
        paths.append(weight);
    else if (isDirectory(monitoring))
        paths.append(monitoring);
}

std::optional<QStringList> TarvikDeviceFolders::o_synceVolumePaths() const
{
    QStringList paths;
    for (const QString& volume : platform::UserPlaces::mountedLocalVolumePaths())
        if (lastComponent(volume).compare(QLatin1String("navi2coach"), Qt::CaseInsensitive) == 0)
            addANTPathsForDevicePath(volume, paths);
    return noneWhenEmpty(paths);
}

std::optional<QStringList> TarvikDeviceFolders::amodGPSTrackerPaths() const
{
    for (const QString& volume : platform::UserPlaces::mountedLocalVolumePaths()) {
        const QString files = child(volume, QStringLiteral("gpsfiles"));
        // The first volume with both the matching name and a gpsfiles folder ends the search, so
        // later volumes are never looked at.
        if (lastComponent(volume).compare(QLatin1String("GPS Tracker"), Qt::CaseInsensitive) == 0 && isDirectory(files))
            return QStringList{files};
    }
    return std::nullopt;
}

std::optional<QStringList> TarvikDeviceFolders::iPodHistoryPaths() const
{
    QStringList paths;
    for (const QString& volume : platform::UserPlaces::mountedLocalVolumePaths()) {
        const QString empeds = QDir(volume).filePath(QStringLiteral("iPod_Control/Device/Trainer/Workouts/Empeds"));
        if (!isDirectory(empeds))
            continue;
        // Every subfolder of Empeds is checked for a latest and then a synched folder, so one
        // subfolder can add two paths.
        for (const QString& entry : entries(empeds, QDir::Dirs))
            for (const char* kind : {"latest", "synched"})
                if (const QString folder = child(child(empeds, entry), QString::fromLatin1(kind)); isDirectory(folder))
                    paths.append(folder);
    }
    return noneWhenEmpty(paths);
}

std::optional<QStringList> TarvikDeviceFolders::suuntoMoveslinkPaths() const
{
    const QString support = platform::UserPlaces::applicationSupportPath();
    if (support.isEmpty())
        return std::nullopt;
    QStringList paths;
    // Both folders are checked independently, so either, both or neither may be returned.
    for (const char* name : {"Moveslink", "Moveslink2"})
        if (const QString folder = child(child(support, QStringLiteral("Suunto")), QString::fromLatin1(name));
            isDirectory(folder))
            paths.append(folder);
    return noneWhenEmpty(paths);
}

std::optional<QStringList> TarvikDeviceFolders::garminANTPaths() const
{
    const QString support = platform::UserPlaces::applicationSupportPath();
    const QString devices = QDir(support).filePath(QStringLiteral("Garmin/Devices"));
    // With an empty support path the devices path would be relative to the working directory,
    // hence the emptiness test before anything is listed.
    if (support.isEmpty() || !isDirectory(devices))
        return std::nullopt;
    QStringList paths;
    // Every entry, files included, is handed on as a device folder; a file has no subfolders and
    // so adds nothing.
    for (const QString& entry : entries(devices))
        addANTPathsForDevicePath(child(devices, entry), paths);
    return noneWhenEmpty(paths);
}

void TarvikDeviceFolders::addConnectPathsForDeviceUploadPath(const QString& upload, QStringList& paths)
{
    for (const char* name : {"FIT_TYPE_4", "FIT_TYPE_9"})
        if (const QString folder = child(upload, QString::fromLatin1(name)); isDirectory(folder))
            paths.append(folder);
}

std::optional<QStringList> TarvikDeviceFolders::garminConnectPaths() const
{
    const QString support = platform::UserPlaces::applicationSupportPath();
    const QString connect = QDir(support).filePath(QStringLiteral("Garmin/GarminConnect"));
    if (support.isEmpty() || !isDirectory(connect))
        return std::nullopt;
    QStringList paths;
    for (const QString& entry : entries(connect))
        if (const QString upload = child(child(connect, entry), QStringLiteral("Upload")); QFileInfo::exists(upload))
            addConnectPathsForDeviceUploadPath(upload, paths);
    return noneWhenEmpty(paths);
}

std::optional<QStringList> TarvikDeviceFolders::tomTomPaths() const
{
    if (m_settings.tomTomDeviceName.isEmpty())
        return std::nullopt;
    const QString home = platform::UserPlaces::homePath();
    QString base = child(home, QStringLiteral("TomTom Sports"));
    // The first folder name is preferred and the second is tried only when it is missing; if
    // neither exists, the test below returns none.
    if (!isDirectory(base))
        base = child(home, QStringLiteral("TomTom MySports"));
    const QString device = child(base, m_settings.tomTomDeviceName);
    // The device name is a folder name, never a path of its own.
    if (!isDirectory(base) || m_settings.tomTomDeviceName.contains(QLatin1Char('/')) || !isDirectory(device))
        return std::nullopt;
    QStringList paths;
    // Each subfolder of the device folder becomes a path, and files directly in it are ignored.
    for (const QString& entry : entries(device, QDir::Dirs))
        paths.append(child(device, entry));
    return noneWhenEmpty(paths);
}

std::optional<QStringList> TarvikDeviceFolders::historyFilePaths(bool local) const
{
    // Volume finders are tried in a fixed order and the first with any path is the whole answer,
    // so one kind of mounted volume hides the rest. The local finders below are instead all
    // merged.
    if (!local) {
        for (auto provider : {&TarvikDeviceFolders::garminVolumePaths, &TarvikDeviceFolders::o_synceVolumePaths,
                              &TarvikDeviceFolders::amodGPSTrackerPaths, &TarvikDeviceFolders::iPodHistoryPaths})
            if (auto paths = (this->*provider)())
                return paths;
        return std::nullopt;
    }
    QStringList paths;
    for (auto provider : {&TarvikDeviceFolders::suuntoMoveslinkPaths, &TarvikDeviceFolders::garminANTPaths,
                          &TarvikDeviceFolders::garminConnectPaths, &TarvikDeviceFolders::tomTomPaths})
        if (const auto found = (this->*provider)())
            paths += *found;
    return noneWhenEmpty(paths);
}

bool TarvikDeviceFolders::isAllowedGarminDeviceFile(const QString& name, const QString& folder)
{
    // Only the one waypoints file name, in any case, is refused, and only inside a gpx folder
    // directly under the device's folder; every other name or folder passes.
    const bool gpxOfGarmin = lastComponent(folder).toLower() == u"gpx" &&
                             lastComponent(parentOf(folder)).toLower() == u"garmin";
    return !(gpxOfGarmin && name.toLower() == u"garmin waypoints.gpx");
}

bool TarvikDeviceFolders::isSuuntoMovesCount2File(const QString& path)
{
    const QString name = lastComponent(path).toLower();
    const QString extension = QFileInfo(name).suffix();
    // Names are lowered first, so e.g. Log-1.SML passes, while Settings.xml, Storage.XML,
    // library.xml and any name starting with firmware_device_settings are refused.
    return (extension == u"sml" || extension == u"xml") && name != u"settings.xml" && name != u"storage.xml" &&
           name != u"library.xml" && !name.startsWith(QLatin1String("firmware_device_settings"));
}

bool TarvikDeviceFolders::isSuuntoMovesCountFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // MovesCount → Moves → Move, from the root element down.
    const QStringList wanted{QStringLiteral("MovesCount"), QStringLiteral("Moves"), QStringLiteral("Move")};
    // depth counts the open elements. matched counts how many leading names of the wanted chain
    // are open on the current branch, each at the depth equal to its position.
    int depth = 0;
    int matched = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // A wanted name counts only as a direct child of the last matched element, and the
            // third match returns at once without reading the rest of the file.
            if (depth == matched + 1 && matched < wanted.size() && xml.name() == wanted.at(matched) &&
                ++matched == wanted.size())
                return true;
            // A root element with any other name ends the test early with false.
            if (depth == 1 && matched == 0)
                return false;
        } else if (token == QXmlStreamReader::EndElement) {
            // Closing the deepest matched element unmatches it, so a later sibling of that name
            // can match again: <MovesCount><Moves/><Moves><Move> goes to matched 2, back to 1,
            // then 2 and 3, and returns true.
            if (depth == matched)
                --matched;
            --depth;
        }
    }
    // A file that ends without the chain, or is not well-formed XML (atEnd also turns true on an
    // error), gives false.
    return false;
}

bool TarvikDeviceFolders::isAllowedSuuntoMoveslinkFile(const QString& name, const QString& folder)
{
    // Only files in a folder directly under the support subfolder used by suuntoMoveslinkPaths are
    // judged by content; all other folders pass.
    if (lastComponent(parentOf(folder)).toLower() != u"suunto")
        return true;
    const QString kind = lastComponent(folder).toLower();
    // One folder kind is judged by file name alone and the other by opening and reading the file;
    // a folder of any other kind passes.
    if (kind == u"moveslink2")
        return isSuuntoMovesCount2File(child(folder, name));
    if (kind == u"moveslink")
        return isSuuntoMovesCountFile(child(folder, name));
    return true;
}

bool TarvikDeviceFolders::isAllowedTomTomFile(const QString& name, const QString& folder)
{
    // Files sit in base/device/subfolder, so the grandparent's name (compared case-sensitively)
    // identifies the base; only there are .ttbin files, in any case, refused.
    const QString grandparent = lastComponent(parentOf(parentOf(folder)));
    const bool tomTom = grandparent == u"TomTom MySports" || grandparent == u"TomTom Sports";
    return !(tomTom && QFileInfo(name).suffix().toLower() == u"ttbin");
}

bool TarvikDeviceFolders::isAllowedFilename(const QString& name, const QString& folder)
{
    // A name must pass all three tests, and each test passes anything outside its own folders.
    return isAllowedGarminDeviceFile(name, folder) && isAllowedSuuntoMoveslinkFile(name, folder) &&
           isAllowedTomTomFile(name, folder);
}

QStringList TarvikDeviceFolders::GPSBabelForGarminAccessCommandLineArguments()
{
    return {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("garmin"),
            QStringLiteral("-f"), QStringLiteral("usb:"), QStringLiteral("-o"), QStringLiteral("gtrnctr,course=no"),
            QStringLiteral("-F"), QStringLiteral("-")};
}

std::optional<QStringList> TarvikDeviceFolders::GPSBabelForWinRaysCommandLineArguments(const QString& deviceFolder) const
{
    // The first entry, system files included, whose name contains the configured device name
    // (case-sensitive) becomes the input path. An empty name skips the search, and both that and
    // no match log the same line and give none.
    if (!m_settings.GRaysDeviceName.isEmpty())
        for (const QString& entry : QDir(deviceFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (entry.contains(m_settings.GRaysDeviceName))
                return QStringList{QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("-r"), QStringLiteral("-i"),
                                   QStringLiteral("wbt"), QStringLiteral("-f"), child(deviceFolder, entry),
                                   QStringLiteral("-o"), QStringLiteral("gtrnctr,course=no"), QStringLiteral("-F"),
                                   QStringLiteral("-")};
    platform::logLine(QStringLiteral("No WinTec WBT201 found with device name: \"%1\"").arg(m_settings.GRaysDeviceName));
    return std::nullopt;
}
