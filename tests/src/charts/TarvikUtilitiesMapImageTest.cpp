// Map images without any window: the activity's track over the loopback server's tiles, and a
// host that never answers still gives the image within the tile time-out, over placeholders.

#include "ChartManagerTestSupport.h"

#include "framework/map/MapTileServer.h"
#include "framework/map/QZMapBuiltInTileSources.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/core/MainQueue.h"
#include "src/charts/TarvikUtilities.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

#include <QApplication>
#include <QElapsedTimer>

namespace tarvik::test {
namespace {

// The hue of this green works out to 128° (60 × (60 − 40) / (190 − 40) + 120), inside the 90–150
// band that the track count leaves out.
const QColor kMapImageTileGreen(40, 190, 60);

// Tiles of one plain green, so that tile and track pixels tell apart.
HttpResponse plainGreenTile()
{
    // A full 256 × 256 tile that is filled in one colour, so every pixel of a shown tile matches
    // the green exactly.
    QImage tile(256, 256, QImage::Format_ARGB32_Premultiplied);
    tile.fill(kMapImageTileGreen);
    HttpResponse response;
    response.contentType = "image/png";
    // The body holds the tile encoded as PNG, matching the content type.
    response.body = pngBytes(tile);
    return response;
}

struct MapImagePixels {
    int tile = 0;
    int track = 0; // strong colours other than the tiles' green
};

MapImagePixels countMapImagePixels(const QImage& image)
{
    MapImagePixels pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int hue = colour.hsvHue();
            // Tile pixels must match the green exactly; a track pixel must be saturated, bright
            // and of a hue outside 90–150, so greenish blends along the track's edge count as
            // neither.
            if (colour.rgb() == kMapImageTileGreen.rgb())
                ++pixels.tile;
            else if (colour.hsvSaturationF() > 0.4 && colour.valueF() > 0.3 && (hue < 90 || hue > 150))
                ++pixels.track;
        }
    return pixels;
}

class MapImageTest : public ChartManagerTest {
protected:
    void SetUp() override
    {
        ChartManagerTest::SetUp();
        // The built-in tile sources are pointed at the loopback server through the environment
        // variable, so no tile leaves the machine.
        qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, server.baseURL().toUtf8());
        // The last provider named OpenStreetMap wins; if none is found the fatal assertion ends
        // SetUp and the test body does not run.
        const QList<QZMapProviderRef> providers = QZMapPreferences().mapProviders();
        qsizetype openStreetMap = -1;
        for (qsizetype i = 0; i < providers.size(); ++i)
            if (providers[i]->name() == QStringLiteral("OpenStreetMap"))
                openStreetMap = i;
        ASSERT_GE(openStreetMap, 0);
        // The chosen provider is written into the active configuration's track settings, which the
        // map image reads.
        data->preferences()->variableConfiguration()->activeConfiguration()->trackConfiguration()->setMapProviderIndex(
            openStreetMap);
    }
    void TearDown() override
    {
        // The time-out is reset so that later tests use the default again.
        TarvikUtilities::setMapImageRequestTimeout(std::nullopt);
        // Work still queued on the main queue runs here, while the server and the document still
        // exist.
        platform::MainQueue::drain();
        // An empty saved value is treated as unset, so the variable is removed instead of being
        // set to an empty string.
        if (m_savedOverride.isEmpty())
            qunsetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
        else
            qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, m_savedOverride);
        ChartManagerTest::TearDown();
    }

    // Captured when the fixture is constructed, before SetUp overwrites the variable.
    QByteArray m_savedOverride = qgetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
    MapTileServer server;
};

TEST_F(MapImageTest, TrackIsDrawnOverTheServersTilesWithoutAWindow)
{
    // Requests for the OpenStreetMap tile path answer with the plain green tile.
    server.setOverride("/tile.openstreetmap.org/", plainGreenTile());
    const auto run = addActivity(chartRunTrack(1200), "Running", 0);
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    const platform::Image image =
        TarvikUtilities::mapImageForActivity(run, nullptr, data->preferences(), QSizeF(480, 320));

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSizeF(480, 320));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_GT(server.tileRequests(), 0);
    const MapImagePixels pixels = countMapImagePixels(image.bitmap());
    // More than half of the 480 × 320 = 76,800 pixels must be exact tile green.
    EXPECT_GT(pixels.tile, 480 * 320 / 2) << "tiles missing";
    EXPECT_GT(pixels.track, 300) << "track missing";
}

TEST_F(MapImageTest, SilentHostGivesTheImageWithinTheTimeOutOverPlaceholders)
{
    HttpResponse silent;
    silent.noAnswer = true;
    // An override on "/" covers every request, and none of them is ever answered.
    server.setOverride("/", silent);
    // With a one-second time-out the 2,500 ms limit below leaves 1.5 s for drawing and scheduling.
    TarvikUtilities::setMapImageRequestTimeout(1.0);
    const auto run = addActivity(chartRunTrack(1200), "Running", 0);

    QElapsedTimer timer;
    timer.start();
    const platform::Image image =
        TarvikUtilities::mapImageForActivity(run, nullptr, data->preferences(), QSizeF(480, 320));

    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(image.size(), QSizeF(480, 320));
    EXPECT_GT(server.http().requests().size(), 0u);
    // No pixel is tile green, because placeholders stand where tiles never came.
    EXPECT_EQ(countMapImagePixels(image.bitmap()).tile, 0);
}

TEST_F(MapImageTest, PlacesOfSeveralActivitiesAreDrawnOverTheTiles)
{
    server.setOverride("/tile.openstreetmap.org/", plainGreenTile());
    const auto first = addActivity(chartRunTrack(600), "Running", 0);
    const auto second = addActivity(chartRunTrack(900), "Cycling", 1);
    // Places stand at the start locations that imports compute.
    first->recalculateExtentsAndStartEndLocation();
    second->recalculateExtentsAndStartEndLocation();

    const platform::Image image = TarvikUtilities::mapImageForActivities({first, second}, data->activityTypeStore(),
                                                                         data->preferences(), QSizeF(400, 300));

    ASSERT_EQ(image.size(), QSizeF(400, 300));
    const QImage bitmap = image.bitmap();
    EXPECT_GT(countMapImagePixels(bitmap).tile, 400 * 300 / 2);
    // Above the attribution bar everything but the places is tile.
    int placePixels = 0;
    // The bottom 24 rows are skipped as the attribution bar; every non-green pixel above them is
    // counted as part of a place.
    for (int y = 0; y < bitmap.height() - 24; ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            placePixels += bitmap.pixelColor(x, y).rgb() != kMapImageTileGreen.rgb() ? 1 : 0;
    EXPECT_GT(placePixels, 200) << "no place drawn";
}

} // namespace
} // namespace tarvik::test
