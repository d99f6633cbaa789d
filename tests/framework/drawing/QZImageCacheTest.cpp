/*
 * Tests the shared image cache, which tints named resource images, optionally scales them and
 * keeps the results under a key of name, colour and size. The same tests cover how weather
 * condition strings map to icon filenames and TarvikResources' table of metric symbols. The
 * tinted*Named and imageForWeatherCondition calls are made without the lock, but every cached*,
 * setCachedImage and addCachedTintedImage call is bracketed by lock() and releaseLock(). All tests
 * use the one shared cache, so entries made by one test are still there in the next.
 * TarvikResources::sharedResources() is bound to a QZImageCache& and also supplies metricSymbols.
 */
#include "framework/drawing/QZImageCache.h"
#include "framework/drawing/TarvikResources.h"

#include "platform/core/Bundle.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const QSizeF kSmall(16, 16);
const QSizeF kLarge(32, 32);

// Builds a new Color on every call, so each key is made from a separate but equal object.
platform::Color red()
{
    return platform::Color::calibratedRGB(1, 0, 0);
}

// The alpha-weighted colour of the image's opaque pixels.
QColor opaqueColor(const platform::Image& image)
{
    // Scans rows from the top and returns the first pixel with alpha 255, or an invalid QColor if
    // there is none. Converting to ARGB32 first lets qAlpha and the channels be read the same way
    // whatever the source format is.
    const QImage bitmap = image.bitmap().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(bitmap.pixel(x, y)) == 255)
                return QColor::fromRgba(bitmap.pixel(x, y));
    return {};
}

} // namespace

TEST(QZImageCache, SameKeyGivesTheSameImageFromEveryThread)
{
    QZImageCache& cache = TarvikResources::sharedResources();
    const platform::Color colour = platform::Color::calibratedRGB(0.2, 0.4, 0.6);
    // Eight slots are filled at the same time; each thread writes only its own index, so no two
    // threads write the same element.
    std::vector<QZImageCache::ImageRef> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = cache.tintedScaledImageNamed(QStringLiteral("wib_rain"), colour, QSizeF(24, 24)); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(results[0]);
    for (const auto& result : results)
        EXPECT_EQ(result.get(), results[0].get());
    EXPECT_EQ(results[0]->size(), QSizeF(24, 24));
}

TEST(QZImageCache, KeysAreNameColourAndSize)
{
    QZImageCache& cache = QZImageCache::sharedCache();
    const auto small = cache.tintedScaledImageNamed(QStringLiteral("wib_clear"), red(), kSmall);
    ASSERT_TRUE(small);
    EXPECT_EQ(cache.tintedScaledImageNamed(QStringLiteral("wib_clear"), red(), kSmall), small);
    EXPECT_EQ(cache.tintedScaledImageNamed(QStringLiteral("wib_clear"), platform::Color::calibratedRGB(1, 0, 0), kSmall), small)
        << "colours compare by value";
    EXPECT_NE(cache.tintedScaledImageNamed(QStringLiteral("wib_clear"), red(), kLarge), small);
    EXPECT_NE(cache.tintedScaledImageNamed(QStringLiteral("wib_clear"), platform::Color::black(), kSmall), small);
    EXPECT_EQ(opaqueColor(*small), QColor(255, 0, 0));

    // Both tinted operations share the key: the unscaled image comes back.
    const auto unscaled = cache.tintedImageNamed(QStringLiteral("wib_fog"), red(), kSmall);
    ASSERT_TRUE(unscaled);
    // The tinted-only call keeps the resource's own 64 × 64 size even though kSmall is part of the
    // key.
    EXPECT_EQ(unscaled->size(), QSizeF(64, 64));
    // Because the tinted call came first and both calls use the same key, the scaled call finds
    // that entry and returns the unscaled image; called in the other order, the result would be
    // different.
    EXPECT_EQ(cache.tintedScaledImageNamed(QStringLiteral("wib_fog"), red(), kSmall), unscaled);
}

TEST(QZImageCache, MissingNamesAndTheWeatherFallback)
{
    QZImageCache& cache = QZImageCache::sharedCache();
    EXPECT_FALSE(cache.tintedScaledImageNamed(QStringLiteral("no-such-image"), red(), kSmall));
    // Cached lookups are made while holding the lock; a name that failed to load must have left no
    // entry.
    cache.lock();
    EXPECT_FALSE(cache.cachedTintedImageNamed(QStringLiteral("no-such-image"), red(), kSmall));
    cache.releaseLock();

    // The two examples show the mapping: lower-case the words, drop spaces and hyphens, then add
    // the wib_ prefix.
    EXPECT_EQ(QZImageCache::internalImageFilenameForWeatherCondition(QStringLiteral("Partly Cloudy")),
              QStringLiteral("wib_partlycloudy"));
    EXPECT_EQ(QZImageCache::internalImageFilenameForWeatherCondition(QStringLiteral("light low-drifting snow")),
              QStringLiteral("wib_lightlowdriftingsnow"));
    EXPECT_EQ(QZImageCache::internalImageFilenameForWeatherCondition(QStringLiteral("tornado")), QStringLiteral("wib_unknown"));
    const auto unknown = cache.imageForWeatherCondition(QStringLiteral("tornado"), red(), kSmall);
    ASSERT_TRUE(unknown);
    // Both the unmatched condition and "unknown" must resolve to one shared cached image.
    EXPECT_EQ(unknown, cache.imageForWeatherCondition(QStringLiteral("unknown"), red(), kSmall));

    // Resources without the fallback icon give no image at all.
    QTemporaryDir empty;
    QDir(empty.path()).mkpath(QStringLiteral("images"));
    // Points resources at a directory whose images folder is empty, so the fallback icon cannot be
    // found.
    platform::Bundle::setResourcesPath(empty.path());
    EXPECT_FALSE(cache.imageForWeatherCondition(QStringLiteral("tornado"), red(), kSmall));
    // Resets the resources path so that later tests in the same process are not left pointing at
    // the deleted temporary directory.
    platform::Bundle::setResourcesPath(QString());
}

TEST(QZImageCache, PlainStoreAndNilColour)
{
    QZImageCache& cache = QZImageCache::sharedCache();
    const auto image = std::make_shared<const platform::Image>(QSizeF(4, 4));
    cache.lock();
    cache.setCachedImage(image, QStringLiteral("slice-1"), kSmall);
    EXPECT_EQ(cache.cachedImageWithName(QStringLiteral("slice-1"), kSmall), image);
    // A white tint finds the plain entry, so a plain store and a white-tinted lookup share the
    // same key.
    EXPECT_EQ(cache.cachedTintedImageNamed(QStringLiteral("slice-1"), platform::Color::white(), kSmall), image);
    EXPECT_FALSE(cache.cachedImageWithName(QStringLiteral("slice-1"), kLarge));
    const auto other = std::make_shared<const platform::Image>(QSizeF(4, 4));
    // Storing a second image under the same name and size replaces the first.
    cache.setCachedImage(other, QStringLiteral("slice-1"), kSmall);
    EXPECT_EQ(cache.cachedImageWithName(QStringLiteral("slice-1"), kSmall), other);
    cache.addCachedTintedImage(image, QStringLiteral("slice-2"), platform::Color(), kSmall);
    // An image added with a default Color cannot be found again with that colour.
    EXPECT_FALSE(cache.cachedTintedImageNamed(QStringLiteral("slice-2"), platform::Color(), kSmall));
    cache.releaseLock();
}

TEST(TarvikResources, MetricSymbols)
{
    const auto& symbols = TarvikResources::sharedResources().metricSymbols();
    EXPECT_EQ(symbols.value(QStringLiteral("distance")), QStringLiteral("\u2B0C"));
    EXPECT_EQ(symbols.value(QStringLiteral("avgPaceSpeed")), QStringLiteral("\u2205"));
    EXPECT_EQ(symbols.value(QStringLiteral("minSpeed")), QStringLiteral("\u2193"));
    EXPECT_EQ(symbols.value(QStringLiteral("value-same")), QStringLiteral("="));
    EXPECT_EQ(symbols.value(QStringLiteral("debuginfo")), QStringLiteral("\u2318"));
    // The table must hold exactly 59 entries, and each entry must be a single UTF-16 code unit.
    EXPECT_EQ(symbols.size(), 59);
    for (const QString& symbol : symbols)
        EXPECT_EQ(symbol.size(), 1);
}
