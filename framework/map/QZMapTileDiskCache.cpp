/*
 * Maps one provider's tiles to files under the system caches folder, one folder per zoom and
 * column, and reads or writes their raw bytes. baseCachePathFor builds the root once, and
 * cachePathForTile and cacheFileForTile derive the z/x folder and the y.png file from it. load
 * accepts a file only when isUsableFileDate allows its modification date, loadStale skips that
 * date check, and save writes through a QSaveFile. Failures give an empty path, nullopt or false,
 * with an error in one domain when a pointer is passed.
 */
#include "framework/map/QZMapTileDiskCache.h"

#include "framework/map/QZMapTileImage.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/UserPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

namespace {

const QString kFileErrorDomain = QStringLiteral("QZMapTileCacheErrorDomain");

// Every file error shares code 1, so only the text tells them apart.
platform::Error fileError(const QString& text)
{
    return platform::Error(kFileErrorDomain, 1, text);
}

} // namespace

QString QZMapTileDiskCache::baseCachePathFor(const QZMapProvider& provider, double tileResolution,
                                             const QString& fixedAppId)
{
    const QString caches = platform::UserPlaces::cachesPath();
    QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty())
        appId = fixedAppId;
    if (caches.isEmpty() || appId.isEmpty() || provider.name().isEmpty())
        return QString();
    // A resolution of 2.0, formatted with no decimals, gives a folder "name@2x"; 1.0 or less uses
    // the bare name, so standard tiles carry no suffix.
    const QString folder = tileResolution > 1.0
                               ? QStringLiteral("%1@%2x").arg(provider.name()).arg(tileResolution, 0, 'f', 0)
                               : provider.name();
    return QDir(caches).filePath(appId + QStringLiteral("/QZMap/") + folder);
}

QString QZMapTileDiskCache::cachePathForTile(qint64 z, qint64 x) const
{
    if (m_baseCachePath.isEmpty())
        return QString();
    // For example, z 3 and x 5 give base/3/5.
    return m_baseCachePath + QStringLiteral("/%1/%2").arg(z).arg(x);
}

QString QZMapTileDiskCache::cacheFileForTile(qint64 z, qint64 x, qint64 y, bool canCreate, platform::Error* error) const
{
    const QString folder = cachePathForTile(z, x);
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    if (!info.isDir()) {
        if (!canCreate)
            return QString();
        // Something other than a folder at this path is reported as an error rather than replaced.
        if (info.exists() || !QDir().mkpath(folder)) {
            if (error)
                *error = fileError(QStringLiteral("Cannot create the folder %1").arg(folder));
            return QString();
        }
    }
    // With y 7 this is base/3/5/7.png, whatever format the stored bytes are in.
    return folder + QStringLiteral("/%1.png").arg(y);
}

bool QZMapTileDiskCache::isUsableFileDate(double secondsSinceReferenceDate) const
{
    if (m_provider->canUseCachedTileWithDate(secondsSinceReferenceDate))
        return true;
    // Age is counted back from now: a 3-day-old file passes even when the provider refuses it,
    // while a 10-day-old one needs the provider's consent. A date in the future gives a negative
    // age and is refused here.
    const double age = platform::Clock::current().now().timeIntervalSinceReferenceDate() - secondsSinceReferenceDate;
    return age >= 0 && age < kMinimumRefetchAge;
}

std::optional<QByteArray> QZMapTileDiskCache::load(qint64 z, qint64 x, qint64 y, platform::Error* error) const
{
    return loadFile(z, x, y, true, error);
}

std::optional<QByteArray> QZMapTileDiskCache::loadStale(qint64 z, qint64 x, qint64 y) const
{
    return loadFile(z, x, y, false, nullptr);
}

std::optional<QByteArray> QZMapTileDiskCache::loadFile(qint64 z, qint64 x, qint64 y, bool checkAge,
                                                       platform::Error* error) const
{
    // Reading never creates folders, so a missing folder is only a miss, with no error.
    const QString path = cacheFileForTile(z, x, y, false, nullptr);
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    // The size is checked before opening, so an oversized file is never read.
    if (!info.isFile() || info.size() <= 0 || info.size() > QZMapTileImage::kMaximumTileBytes)
        return std::nullopt;
    if (checkAge && !isUsableFileDate(platform::Date::fromDateTime(info.lastModified()).timeIntervalSinceReferenceDate()))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileError(file.errorString());
        return std::nullopt;
    }
    // One byte past the limit is requested, so a file that grew after the size check is still
    // caught and refused.
    QByteArray bytes = file.read(QZMapTileImage::kMaximumTileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > QZMapTileImage::kMaximumTileBytes)
        return std::nullopt;
    return bytes;
}

bool QZMapTileDiskCache::save(qint64 z, qint64 x, qint64 y, const QByteArray& data, platform::Error* error) const
{
    const QString path = cacheFileForTile(z, x, y, true, error);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the old
    // file, or none, and never a partial tile.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = fileError(file.errorString());
        return false;
    }
    return true;
}
