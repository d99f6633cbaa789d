#include "framework/map/QZMapProvider.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Clock.h"

#include <QLocale>
#include <cmath>

namespace {

const QString kMapTilerCopyright = QStringLiteral("© MapTiler © OpenStreetMap contributors");
const QString kMapboxCopyright =
    QStringLiteral("Imagery © DigitalGlobe, MapBox – Map Data © OpenStreetMap contributors");
const QString kOpenStreetMapCopyright = QStringLiteral("© OpenStreetMap contributors");
const QString kWaymarkedCopyright = QStringLiteral("Waymarked Trails, Map data © OpenStreetMap under ODbL");
const QString kOpenSeaMapCopyright = QStringLiteral("© OpenSeaMap contributors");
// Used both as the size of the slice frame and as the size part of the cache key.
constexpr QSizeF kThumbnailSize(40, 32);

} // namespace

QZMapProvider::QZMapProvider(QString name, QString displayName, bool supportsRetina, QString copyright,
                             QString description, qint64 group, bool countTiles, double allowedCacheAgeDays)
    : m_name(std::move(name)), m_displayName(std::move(displayName)), m_supportsRetina(supportsRetina),
      m_copyright(std::move(copyright)), m_description(std::move(description)), m_group(group),
      m_countTiles(countTiles), m_allowedCacheAgeDays(allowedCacheAgeDays)
{
}

std::shared_ptr<QZMapProvider> QZMapProvider::mapProviderWithName(const QString& name, const QString& displayName,
                                                                  bool supportsRetina, const QString& copyright,
                                                                  bool providesSatelliteImagery, int group,
                                                                  bool countTiles, double allowedCacheAgeDays)
{
    // Providers built here always have an empty description, and the int group is widened to the
    // qint64 field.
    auto provider = std::make_shared<QZMapProvider>(name, displayName, supportsRetina, copyright, QString(), group,
                                                    countTiles, allowedCacheAgeDays);
    // The satellite flag is not a constructor parameter, so it is set after construction; this is
    // why the factory returns a non-const pointer.
    provider->setProvidesSatelliteImagery(providesSatelliteImagery);
    return provider;
}

QZMapProviderRef QZMapProvider::mapTilerMapWithName(const QString& name, const QString& displayName, int group)
{
    // Street maps keep cached tiles 120 days; the satellite factories below allow 180.
    return mapProviderWithName(name, displayName, true, kMapTilerCopyright, false, group, true, 120);
}

QZMapProviderRef QZMapProvider::mapTilerSatelliteMapWithName(const QString& name, const QString& displayName,
                                                             int group)
{
    return mapProviderWithName(name, displayName, true, kMapTilerCopyright, true, group, true, 180);
}

QZMapProviderRef QZMapProvider::mapboxSatelliteMapWithName(const QString& name, const QString& displayName, int group)
{
    return mapProviderWithName(name, displayName, true, kMapboxCopyright, true, group, true, 180);
}

QZMapProviderRef QZMapProvider::openStreetMapProviderWithName(const QString& name, int group)
{
    // An empty display name makes displayName() fall back to the name.
    return mapProviderWithName(name, QString(), false, kOpenStreetMapCopyright, false, group, false, 120);
}

QZMapProviderRef QZMapProvider::waymarkedTrailOverlayMapProviderWithName(const QString& name,
                                                                         const QString& displayName, int group)
{
    return mapProviderWithName(name, displayName, false, kWaymarkedCopyright, false, group, false, 120);
}

QZMapProviderRef QZMapProvider::openSeaMapOverlayMapProviderWithName(const QString& name, int group)
{
    return mapProviderWithName(name, QString(), false, kOpenSeaMapCopyright, false, group, false, 120);
}

bool QZMapProvider::canUseCachedTileWithDate(double secondsSinceReferenceDate) const
{
    const double now = platform::Clock::current().now().timeIntervalSinceReferenceDate();
    // Negative for the past; a file less than a day ahead counts as day 0.
    const double days = std::trunc((secondsSinceReferenceDate - now) / 86400.0);
    // Worked example: a tile dated 1.5 days ago gives trunc(-1.5) = -1, which is usable under a
    // 120-day limit; one dated exactly a day ahead gives 1 and is rejected. A NaN or infinite date
    // is rejected by isfinite.
    return std::isfinite(days) && days <= 0 && -days <= m_allowedCacheAgeDays;
}

platform::Image QZMapProvider::image() const
{
    QString compact = m_name;
    // Example: a name "My Map" looks up the resource "QZMapNameMyMap".
    compact.remove(QLatin1Char(' '));
    return QZImageCache::imageNamed(QStringLiteral("QZMapName") + compact);
}

QRectF QZMapProvider::imageSliceFrame()
{
    // A function-local static is evaluated only on the first call, so a later change of locale
    // does not move the frame.
    static const QRectF frame = QLocale().measurementSystem() == QLocale::MetricSystem
                                    ? QRectF(QPointF(115, 150), kThumbnailSize)
                                    : QRectF(QPointF(37, 141), kThumbnailSize);
    return frame;
}

platform::Image QZMapProvider::imageSlice() const
{
    const platform::Image source = image();
    // Returns before touching the cache, so providers without a resource image never get a cache
    // entry.
    if (source.isNull())
        return {};
    QZImageCache& cache = QZImageCache::sharedCache();
    // The lock spans both the lookup and the store, so two callers cannot both build and store the
    // slice; no return path lies between lock and releaseLock.
    cache.lock();
    // Keyed by the name as given, spaces included, unlike the resource lookup in image().
    QZImageCache::ImageRef cached = cache.cachedImageWithName(m_name, kThumbnailSize);
    if (!cached) {
        const platform::Image slice = sliceWithRect(source, imageSliceFrame());
        cached = std::make_shared<const platform::Image>(
            borderedImageWithColor(slice, QZColors::gray50(), 2.0, 6.0, 2.0));
        cache.setCachedImage(cached, m_name, kThumbnailSize);
    }
    cache.releaseLock();
    // The cached entry stays shared and const; the caller gets its own Image value, taken after
    // the lock is released.
    return *cached;
}
