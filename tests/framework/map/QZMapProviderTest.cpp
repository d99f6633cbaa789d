#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapProvider.h"

#include "framework/drawing/QZImageCache.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

TEST(QZMapProviderTest, BuiltInListsInOrderWithTheirAttributions)
{
    const QZMapPreferences preferences;
    struct Row {
        const char* name;
        const char* displayName;
        qint64 group;
        bool retina, satellite, counted;
        double age;
        const char* copyright;
    };
    const char* tiler = "© MapTiler © OpenStreetMap contributors";
    const char* mapbox = "Imagery © DigitalGlobe, MapBox – Map Data © OpenStreetMap contributors";
    const char* waymarked = "Waymarked Trails, Map data © OpenStreetMap under ODbL";
    // The base list is in order, and its index is the one the preferences use when choosing by
    // index: for example, 5 is OpenStreetMap.
    const QList<Row> base = {
        {"Outdoors New", "Outdoors", 0, true, false, true, 120, tiler},
        {"Satellite", "Satellite", 0, true, true, true, 180, mapbox},
        {"Satellite Streets", "Satellite Streets", 0, true, true, true, 180, mapbox},
        {"Streets New", "Streets", 0, true, false, true, 120, tiler},
        {"Bright New", "Bright", 0, true, false, true, 120, tiler},
        {"OpenStreetMap", "OpenStreetMap", 1, false, false, false, 120, "© OpenStreetMap contributors"},
        {"Monochrome", "Monochrome", 3, true, false, true, 120, tiler},
        {"Circulation", "Circulation", 3, true, false, true, 120, tiler},
        {"Cartogram", "Cartogram", 3, true, false, true, 120, tiler},
        {"Landscape", "Landscape", 3, true, false, true, 120, tiler},
    };
    const QList<Row> overlays = {
        {"Waymarked:Hiking", "Hiking Trails", 20, false, false, false, 120, waymarked},
        {"Waymarked:Cycling", "Cycling Routes", 20, false, false, false, 120, waymarked},
        {"Waymarked:MTB", "Mountain Bike Routes", 20, false, false, false, 120, waymarked},
        {"Waymarked:Riding", "Horse Riding Routes", 20, false, false, false, 120, waymarked},
        {"Waymarked:Slopes", "Winter Sport Slopes", 20, false, false, false, 120, waymarked},
        {"OpenSeaMap", "OpenSeaMap", 20, false, false, false, 120, "© OpenSeaMap contributors"},
    };
    // Sizes are asserted first, so the loop never indexes past either list. Every provider in both
    // lists has an empty description and uses a dynamic request URL.
    const auto check = [](const QList<QZMapProviderRef>& providers, const QList<Row>& rows) {
        ASSERT_EQ(providers.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QZMapProvider& provider = *providers[i];
            const Row& row = rows[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(provider.name(), QString::fromUtf8(row.name));
            EXPECT_EQ(provider.displayName(), QString::fromUtf8(row.displayName));
            EXPECT_EQ(provider.group(), row.group);
            EXPECT_EQ(provider.supportsRetina(), row.retina);
            EXPECT_EQ(provider.providesSatelliteImagery(), row.satellite);
            EXPECT_EQ(provider.countTiles(), row.counted);
            EXPECT_EQ(provider.allowedCacheAgeDays(), row.age);
            EXPECT_EQ(provider.copyright(), QString::fromUtf8(row.copyright));
            EXPECT_TRUE(provider.description().isEmpty());
            EXPECT_TRUE(provider.usesDynamicRequestURL());
        }
    };
    check(preferences.mapProviders(), base);
    check(preferences.mapOverlayProviders(), overlays);
}

TEST(QZMapProviderTest, CachedTilesAreUsedForWholeDaysOfTheirAllowedAge)
{
    const double start = 800000000.0;
    // The manual clock fixes "now" at start, so the tile dates below are measured against an
    // unchanging time.
    platform::ScopedManualClock clock{platform::Date(start)};
    const QZMapPreferences preferences;
    const double day = 86400.0;
    for (const QZMapProviderRef& provider : preferences.mapProviders()) {
        SCOPED_TRACE(provider->name().toStdString());
        EXPECT_TRUE(provider->canUseCachedTileWithDate(start));
        // A date less than a whole day ahead still counts as usable, and a full day ahead does
        // not.
        EXPECT_TRUE(provider->canUseCachedTileWithDate(start + 0.9 * day)); // less than a whole day ahead
        EXPECT_FALSE(provider->canUseCachedTileWithDate(start + 1.0 * day));
        // At 180.5 days old, only satellite providers, which allow 180 days, accept the tile. Age
        // is counted in whole days, so 180.5 counts as 180, which is within the allowance.
        EXPECT_EQ(provider->canUseCachedTileWithDate(start - 180.5 * day), provider->providesSatelliteImagery());
    }
    const QZMapProvider& outdoors = *preferences.mapProviders().first();
    // For the 120-day Outdoors provider, 120.9 days counts as 120 and is accepted, while 121.0
    // counts as 121 and is refused.
    EXPECT_TRUE(outdoors.canUseCachedTileWithDate(start - 120.9 * day));
    EXPECT_FALSE(outdoors.canUseCachedTileWithDate(start - 121.0 * day));
}

TEST(QZMapProviderTest, ThumbnailsComeFromResourcesAndAreCached)
{
    const QZMapPreferences preferences;
    const QZMapProvider& outdoors = *preferences.mapProviders().first();
    EXPECT_FALSE(outdoors.image().isNull()); // "QZMapNameOutdoorsNew"
    const platform::Image first = outdoors.imageSlice();
    ASSERT_FALSE(first.isNull());
    QZImageCache& cache = QZImageCache::sharedCache();
    cache.lock();
    // Making the slice stored a 40 by 32 image under the provider's name in the shared cache. The
    // cache lock is held around the lookup.
    const QZImageCache::ImageRef cached = cache.cachedImageWithName(outdoors.name(), QSizeF(40, 32));
    cache.releaseLock();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(outdoors.imageSlice().bitmap(), cached->bitmap());

    // With an empty display name, the name is used. There is no thumbnail, so the slice is null
    // and nothing is cached under that name.
    const auto withoutImage = QZMapProvider::mapTilerMapWithName(QStringLiteral("No Picture"), QString(), 0);
    EXPECT_EQ(withoutImage->displayName(), QStringLiteral("No Picture"));
    EXPECT_TRUE(withoutImage->imageSlice().isNull());
    cache.lock();
    EXPECT_EQ(cache.cachedImageWithName(withoutImage->name(), QSizeF(40, 32)), nullptr);
    cache.releaseLock();
    // The count of prerendered provider images is 10.
    EXPECT_EQ(QZMapPreferences::prerenderMapProviderImages(), 10);
}
