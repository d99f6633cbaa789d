#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapLandSeaTileFill.h"

#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapPackedRing.h"

#include "MapTileCacheFixture.h"
#include "PlaceFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace tarvik::test;

namespace {

struct LandSeaPixels {
    int sea = 0, land = 0, border = 0;
};

LandSeaPixels countLandSeaPixels(const QImage& image)
{
    LandSeaPixels counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            counts.sea += pixel == QZMapLandSeaAtlas::seaColor();
            counts.land += pixel == QZMapLandSeaAtlas::landColor();
            counts.border += pixel == QZMapLandSeaAtlas::borderColor();
        }
    return counts;
}

struct TileAddress {
    qint64 z, x, y;
};

TileAddress tileHolding(qint64 z, double latitude, double longitude)
{
    const double tiles = std::ldexp(1.0, int(z));
    const double radians = latitude * M_PI / 180.0;
    return {z, qint64((longitude + 180.0) / 360.0 * tiles),
            qint64((1.0 - std::asinh(std::tan(radians)) / M_PI) / 2.0 * tiles)};
}

} // namespace

// The shipped place index: open sea, inland, a country border, and the ends of the zoom range.
TEST(QZMapLandSeaAtlasTest, ShippedIndexDrawsSeaLandAndBorders)
{
    const auto atlas = QZMapLandSeaAtlas::sharedAtlas();
    ASSERT_FALSE(atlas->isEmpty()) << "resources/places is missing";

    struct Case {
        const char* label;
        TileAddress tile;
        bool mostlySea, mostlyLand, hasBorder;
    };
    const Case cases[] = {
        {"North Sea", tileHolding(7, 55.5, 3.5), true, false, false},
        // Thuringia and Hesse meet here: a border between divisions of one country is not drawn.
        {"Germany", tileHolding(8, 51.0, 10.0), false, true, false},
        {"Germany and Austria near Salzburg", tileHolding(8, 47.7, 13.0), false, true, true},
        {"the world", {0, 0, 0}, true, false, true},
        {"Munich at zoom 18", tileHolding(18, 48.1372, 11.5756), false, true, false},
        {"the Arctic Ocean's last tile of zoom 18", {18, (1 << 18) - 1, 0}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QImage image = atlas->tileImage(c.tile.z, c.tile.x, c.tile.y, 256);
        ASSERT_EQ(image.size(), QSize(256, 256));
        const LandSeaPixels pixels = countLandSeaPixels(image);
        const int half = 256 * 256 / 2;
        EXPECT_EQ(pixels.sea > half, c.mostlySea) << pixels.sea;
        EXPECT_EQ(pixels.land > half, c.mostlyLand) << pixels.land;
        EXPECT_EQ(pixels.border > 20, c.hasBorder) << pixels.border;
    }
    // The world has both, and a retina tile of it is drawn at its own size.
    const LandSeaPixels world = countLandSeaPixels(atlas->tileImage(0, 0, 0, 512));
    EXPECT_GT(world.land, 512 * 512 / 10);
    EXPECT_GT(world.sea, 512 * 512 / 2);
    // Tiles outside the world have no picture.
    EXPECT_TRUE(atlas->tileImage(3, 8, 0, 256).isNull());
    EXPECT_TRUE(atlas->tileImage(3, 0, -1, 256).isNull());
}

// Without readable rings there is no land-and-sea picture, so tiles keep the plain placeholder.
TEST(QZMapLandSeaAtlasTest, EmptyOrDamagedIndexDrawsNothing)
{
    QZMapCountryIndex empty;
    // Index entries whose border files are garbage or missing.
    QZMapCountryIndex damaged;
    placefixture::makeCountries(damaged);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile garbage(folder.filePath("DEU.border"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a border file");
    garbage.close();
    damaged.setCountryFilesURL(folder.path());
    // A country whose only ring, as read from a file, has no usable vertex.
    QZMapCountryIndex unusable;
    QByteArray ring;
    const double nan = std::nan("");
    for (const auto& [longitude, latitude] : {std::pair{nan, 1.0}, {1.0, HUGE_VAL}, {1.0, 400.0}, {2.0, 2.0}}) {
        QZMapPackedRing::appendDouble(ring, longitude);
        QZMapPackedRing::appendDouble(ring, latitude);
    }
    auto country = QZMapCountry::countryWithCountryCode(
        "DEU", {std::make_shared<QZMapCountryDivision>(QStringLiteral("Broken"), std::vector<QByteArray>{ring},
                                                       std::vector<Ref<QZMapCity>>{})});
    unusable.insertLoadedCountry(country);
    placefixture::makeCountries(unusable); // index entries for DEU and FRA
    unusable.setCountryFilesURL(folder.path());
    const std::pair<const char*, QZMapCountryIndex*> indexes[] = {
        {"none", nullptr}, {"empty", &empty}, {"damaged", &damaged}, {"unusable", &unusable}};
    for (const auto& [label, index] : indexes) {
        SCOPED_TRACE(label);
        QZMapLandSeaAtlas atlas([found = index] { return found; });
        EXPECT_TRUE(atlas.isEmpty());
        EXPECT_TRUE(atlas.tileImage(0, 0, 0, 256).isNull());
        EXPECT_TRUE(atlas.tileImage(5, 16, 10, 256).isNull());
    }
}

namespace {

class QZMapLandSeaPlaceholderTest : public MapTileCacheFixture {};

} // namespace

TEST_F(QZMapLandSeaPlaceholderTest, TilesWithoutPictureGetLandAndSeaUntilABetterOneComes)
{
    const auto cache = makeCache();
    preferences->setTileLoadingDisabled(true);
    const TileAddress germany = tileHolding(8, 51.0, 10.0);
    cache->loadTileForZoom(germany.z, germany.x, germany.y, false);
    const QZMapTileRef tile = cache->tileForZoom(germany.z, germany.x, germany.y);
    // The first drawing reads every border ring of the place index: under a sanitizer on a busy
    // machine that alone can take several seconds.
    ASSERT_TRUE(runUntil([&] { return tile->placeholderMode() == QZMapTile::kLandSeaPlaceholder; }, 60000));
    EXPECT_EQ(tile->image().bitmap().pixel(128, 128), QZMapLandSeaAtlas::landColor());
    EXPECT_FALSE(tile->hasImageData());

    // Once the parent has a picture, its quarter replaces the drawn one.
    cache->tileWithZoom(germany.z - 1, germany.x / 2, germany.y / 2)
        ->setImageData("bytes", platform::Image::fromBitmap(drawnTile(7, 0, 0, 256)));
    cache->loadTileForZoom(germany.z, germany.x, germany.y, false);
    EXPECT_EQ(tile->placeholderMode(), QZMapTile::kParentPlaceholder);

    // With an empty atlas the tile stays as it was: no placeholder (synchronous loading draws at once).
    preferences->setSynchronousTileLoading(true);
    const auto plain = makeCache();
    QZMapCountryIndex empty;
    plain->setLandSeaAtlas(std::make_shared<QZMapLandSeaAtlas>([&] { return &empty; }));
    plain->loadTileForZoom(germany.z, germany.x, germany.y, false);
    const QZMapTileRef blank = plain->tileForZoom(germany.z, germany.x, germany.y);
    EXPECT_FALSE(blank->hasContent());
    EXPECT_EQ(blank->placeholderMode(), QZMapTile::kNoPlaceholder);
    // The same with the shipped index draws it.
    cache->loadTileForZoom(germany.z, germany.x + 1, germany.y, false);
    EXPECT_EQ(cache->tileForZoom(germany.z, germany.x + 1, germany.y)->placeholderMode(),
              QZMapTile::kLandSeaPlaceholder);
}

// A tile whose picture arrives while its land and sea is drawn keeps the picture.
TEST_F(QZMapLandSeaPlaceholderTest, DeliveredTilesAreNotCoveredByLateDrawings)
{
    // Read the rings first, so that the drawings finish within the wait below.
    ASSERT_FALSE(QZMapLandSeaAtlas::sharedAtlas()->tileImage(2, 0, 1, 256).isNull());
    const auto cache = makeCache();
    for (int x = 0; x < 4; ++x)
        cache->loadTileForZoom(2, x, 1, false);
    ASSERT_TRUE(runUntilIdle(cache));
    platform::MainQueue::drain();
    QThread::msleep(50);
    platform::MainQueue::drain();
    for (int x = 0; x < 4; ++x) {
        const QZMapTileRef tile = cache->tileForZoom(2, x, 1);
        EXPECT_TRUE(tile->hasImageData()) << x;
        EXPECT_EQ(tile->placeholderMode(), QZMapTile::kNoPlaceholder) << x;
    }
}

// The tile's own fills against QPainter's on rings like those of a tile: concave, thin, reaching
// past the tile's edges, and an enclave drawn after its host.
TEST(QZMapLandSeaAtlasTest, TileFillsGiveThePaintersPixels)
{
    constexpr int kSize = 64;
    std::vector<QPolygonF> rings;
    QPolygonF star;
    for (int i = 0; i < 22; ++i) {
        const double radius = i % 2 ? 9.3 : 24.7, angle = i * M_PI / 11 + 0.1;
        star << QPointF(31.6 + radius * std::cos(angle), 30.2 + radius * std::sin(angle));
    }
    rings.push_back(star);
    rings.push_back(QPolygonF({QPointF(-10.5, 3.2), QPointF(70.1, 8.9), QPointF(70.4, 10.3), QPointF(-9.7, 5.1)}));
    rings.push_back(QPolygonF({QPointF(40.2, 40.7), QPointF(63.9, 44.1), QPointF(60.3, 63.8), QPointF(41.7, 58.6)}));
    rings.push_back(QPolygonF({QPointF(48.1, 47.3), QPointF(55.6, 49.9), QPointF(51.2, 56.4)})); // enclave
    rings.push_back(QPolygonF({QPointF(2.3, 60.6), QPointF(30.8, 35.1), QPointF(12.4, 70.2)}));

    // Country ids: a pixel whose centre lies in a ring, the last such ring's.
    QImage painted(kSize, kSize, QImage::Format_RGB32), filled(kSize, kSize, QImage::Format_RGB32);
    painted.fill(0);
    filled.fill(0);
    {
        QPainter painter(&painted);
        painter.setPen(Qt::NoPen);
        QZMapLandSeaTileFill fill(filled);
        for (size_t i = 0; i < rings.size(); ++i) {
            const QRgb id = 0xff000000u | quint32(i + 1);
            painter.setBrush(QColor::fromRgb(id));
            painter.drawPolygon(rings[i], Qt::WindingFill);
            fill.fillPolygon(rings[i].constData(), rings[i].size(), id);
        }
    }
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            differing += painted.pixel(x, y) != filled.pixel(x, y);
    EXPECT_LE(differing, 2);

    // Land: the antialiased union of rings that do not overlap, cut to the tile.
    QImage paintedLand(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    paintedLand.fill(QZMapLandSeaAtlas::seaColor());
    QImage coveredLand = paintedLand;
    QZMapLandSeaTileCoverage coverage(kSize);
    {
        QPainter painter(&paintedLand);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QZMapLandSeaAtlas::landColor()));
        const QPolygonF corner({QPointF(50.3, 0.6), QPointF(63.4, 1.1), QPointF(62.8, 12.7)});
        for (const QPolygonF& ring : {rings[0], corner}) {
            painter.drawPolygon(ring, Qt::WindingFill);
            coverage.addPolygon(ring.constData(), ring.size());
        }
    }
    coverage.blend(coveredLand, QZMapLandSeaAtlas::landColor());
    int largest = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (const int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((paintedLand.pixel(x, y) >> shift) & 0xff)
                                                     - int((coveredLand.pixel(x, y) >> shift) & 0xff)));
    EXPECT_LE(largest, 3);
}
