/*
 * Each place returns its override when one is set and otherwise asks Qt. All overrides sit in one
 * mutex-guarded struct, so an override set on one thread is seen by reads on any other.
 */
#include "platform/core/UserPlaces.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QStorageInfo>

namespace platform::UserPlaces {
namespace {

// An empty optional means no override; an engaged one is returned as is, even when it holds an
// empty string or list.
struct Overrides {
    QMutex mutex;
    std::optional<QStringList> volumes;
    std::optional<QString> applicationSupport;
    std::optional<QString> caches;
    std::optional<QString> home;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

} // namespace

QStringList mountedLocalVolumePaths()
{
    {
        // The lock covers only the override check and is released before the system is queried.
        QMutexLocker lock(&overrides().mutex);
        if (overrides().volumes)
            return *overrides().volumes;
    }
    QStringList paths;
    // Volumes that are invalid or not ready are left out of the list.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            paths.append(volume.rootPath());
    return paths;
}

QString applicationSupportPath()
{
    {
        QMutexLocker lock(&overrides().mutex);
        if (overrides().applicationSupport)
            return *overrides().applicationSupport;
    }
    // GenericDataLocation is the location for data shared between applications, not a folder of
    // this application alone.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString cachesPath()
{
    {
        QMutexLocker lock(&overrides().mutex);
        if (overrides().caches)
            return *overrides().caches;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString homePath()
{
    {
        QMutexLocker lock(&overrides().mutex);
        if (overrides().home)
            return *overrides().home;
    }
    return QDir::homePath();
}

void overrideMountedLocalVolumePaths(std::optional<QStringList> paths)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().volumes = std::move(paths);
}

void overrideApplicationSupportPath(std::optional<QString> path)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().applicationSupport = std::move(path);
}

void overrideCachesPath(std::optional<QString> path)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().caches = std::move(path);
}

void overrideHomePath(std::optional<QString> path)
{
    QMutexLocker lock(&overrides().mutex);
    overrides().home = std::move(path);
}

} // namespace platform::UserPlaces
