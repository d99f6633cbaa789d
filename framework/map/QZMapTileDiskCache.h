#pragma once

#include "framework/map/QZMapProvider.h"
#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The tile files of one provider: (caches)/(application id)/QZMap/(provider[@2x])/z/x/y.png, each
// stored as the server sent it and used while young enough. Safe from any thread.
class QZMapTileDiskCache {
public:
    // A tile downloaded less than this long ago is never fetched again, whatever the provider allows.
    static constexpr double kMinimumRefetchAge = 7 * 86400.0;

    QZMapTileDiskCache(QZMapProviderRef provider, QString baseCachePath)
        : m_provider(std::move(provider)), m_baseCachePath(std::move(baseCachePath))
    {
    }
    // The provider's folder for the application id (the desktop file name, else the fixed id);
    // empty when the system has no cache folder or there is no id.
    static QString baseCachePathFor(const QZMapProvider& provider, double tileResolution, const QString& fixedAppId);

    const QString& baseCachePath() const { return m_baseCachePath; }
    // base/z/x, empty without base.
    QString cachePathForTile(qint64 z, qint64 x) const;
    // The file of the tile; its folder must exist as a folder, or is made when `canCreate`.
    QString cacheFileForTile(qint64 z, qint64 x, qint64 y, bool canCreate, platform::Error* error) const;

    // The file's bytes while its date allows; nothing for a missing, empty, unreadable, too large
    // or too old file, or a folder in its place.
    std::optional<QByteArray> load(qint64 z, qint64 x, qint64 y, platform::Error* error) const;
    // The same whatever the file's age: what a map shows while the server cannot be reached or
    // refuses, better than no tile.
    std::optional<QByteArray> loadStale(qint64 z, qint64 x, qint64 y) const;
    // Written whole or not at all.
    bool save(qint64 z, qint64 x, qint64 y, const QByteArray& data, platform::Error* error) const;

    bool isUsableFileDate(double secondsSinceReferenceDate) const;

private:
    std::optional<QByteArray> loadFile(qint64 z, qint64 x, qint64 y, bool checkAge, platform::Error* error) const;

    QZMapProviderRef m_provider;
    QString m_baseCachePath;
};
