// The map of a ride across central Europe while the tile host refuses every tile: the tiles show
// land, sea and country borders drawn from the place index, so the track is not shown over nothing.
#include "fixtures/SyntheticTrack.h"

#include "src/charts/TrackViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "framework/common/AppPreferences.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapInfoService.h"
#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/Window.h"
#include "tests/framework/map/MapTileServer.h"
#include "tests/support/Screenshots.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// These are the user-defaults keys under which the map-info service finds its host and hash. SetUp
// writes both and TearDown removes both.
const QString kOfflineHostKey = QString::fromLatin1(QZMapInfoService::kHostDefaultsKey);
const QString kOfflineHashKey = QString::fromLatin1(QZMapInfoService::kHashDefaultsKey);

// The fixture uses a manual clock and points the map-info service at the loopback server. The tile
// list is answered there, while each tile subdomain gets 403. This way the only tiles the map can
// show are its placeholders.
class TrackMapOfflineScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        AppPreferences& app = AppPreferences::sharedPreferences();
        // The zoom-to-selected-activity preference is saved here and switched off for the test.
        // TearDown writes the saved value back.
        m_savedZoomToSelection = app.mapZoomToSelectedActivity();
        app.setMapZoomToSelectedActivity(false);
        // The map-info service answers from the loopback server; its tile routes refuse.
        platform::UserDefaults::standard().setObject(server.baseURL(), kOfflineHostKey);
        platform::UserDefaults::standard().setObject(QStringLiteral("offline-hash"), kOfflineHashKey);
        HttpResponse tileSources;
        // "/mapurls" answers with the server's standard info, so the tile URLs the service hands
        // out lead back to this server.
        tileSources.body = mapURLAnswer(server.standardInfo());
        server.setOverride("/mapurls", tileSources);
        HttpResponse refused;
        refused.status = 403;
        refused.body = "refused";
        // All three subdomain prefixes get the same 403 response with the body "refused".
        for (const QByteArray subdomain : {"/a/", "/b/", "/c/"})
            server.setOverride(subdomain, refused);
    }
    void TearDown() override
    {
        // Pending main-queue work runs before the defaults and the preference are restored.
        platform::MainQueue::drain();
        platform::UserDefaults::standard().removeObjectForKey(kOfflineHostKey);
        platform::UserDefaults::standard().removeObjectForKey(kOfflineHashKey);
        AppPreferences::sharedPreferences().setMapZoomToSelectedActivity(m_savedZoomToSelection);
        // This undoes the TarvikActivityCalculations::install done in SetUp, so later tests start
        // without it.
        ActivityServices::installCalculations(nullptr);
    }
    // The condition is checked before each round. Between checks the main queue is drained and the
    // thread sleeps 5 ms. The wait gives up and returns false once more than 30000 ms have passed.
    static bool runUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 30000)
                return false;
            platform::MainQueue::drain();
            QThread::msleep(5);
        }
        return true;
    }

    // Time moves only when the test calls clock.advance. This keeps the settling loop below
    // deterministic.
    platform::ScopedManualClock clock{platform::Date(700000000.0)};
    MapTileServer server;

private:
    bool m_savedZoomToSelection = true;
};

} // namespace

TEST_F(TrackMapOfflineScreenshotTest, RefusedTilesShowLandSeaAndBordersUnderTheTrack)
{
    platform::Window window(QRectF(40, 40, 900, 600));
    // The view is a raw allocation, deleted by hand at the end of the test, after the manager that
    // holds a pointer to it.
    auto* view = new QZMapView(QRectF(0, 0, 900, 600));
    window.contentView()->addSubview(view);
    TarvikData::Ref data = TarvikData::makeNew();
    auto manager = std::make_unique<TrackViewManagementController>(
        nullptr, std::make_shared<TarvikDocumentVariableConfiguration>(), nullptr, data->segments(),
        data->activityTypeStore());
    manager->setMapView(view);

    // A ride from Switzerland north-east into Germany, east, and back south into Austria.
    auto activity = activityWithTrack(SyntheticTrack(30.0)
                                                    .straight(30000, 15.0, 20.0)
                                                    .straight(20000, 15.0, 100.0)
                                                    .straight(24000, 15.0, 200.0)
                                                    .build());
    activity->setActivityTypeId(QStringLiteral("Running"));
    // Selection order 0 marks this activity as the first selected one.
    activity->setSelectionOrderIndex(0);
    data->addActivitiesNotUndoable({activity});
    manager->showActivities({activity}, {});
    QZMapController& controller = *view->controller();
    controller.map().setZoom(5.0); // tiles drawn pixel for pixel
    controller.map().centerTo(QZMapCoordinate(50.0, 11.0));
    controller.startup();
    // The one activity shown gives exactly one track controller. Its track holds more than 2000
    // points.
    ASSERT_EQ(controller.trackControllers().size(), 1u);
    EXPECT_GT(controller.trackControllers().front()->track()->size(), 2000u);

    const QZMapTileLayerController& tiles = controller.tileLayerController();
    // Success needs at least one tile request to have reached the server. Placeholders seen before
    // any refusal therefore don't count. On failure, the message lists every requested path and
    // each shown tile's description with its placeholder mode.
    ASSERT_TRUE(runUntil([&] {
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            if (layer->tile()->placeholderMode() != QZMapTile::kLandSeaPlaceholder)
                return false;
        return tiles.shownLayerCount() > 0 && server.tileRequests() > 0;
    })) << "tile requests: " << server.tileRequests() << " " << [&] {
        QStringList seen;
        for (const auto& request : server.http().requests())
            seen << QString::fromLatin1(request.path());
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            seen << layer->tile()->description() + QString::number(layer->tile()->placeholderMode());
        return seen.join(' ').toStdString();
    }();
    // 40 steps of 0.05 advance the manual clock by 2 seconds, draining the queue after each step
    // so timed changes run their course.
    for (int step = 0; step < 40; ++step) {
        clock.advance(0.05);
        platform::MainQueue::drain();
    }

    // The root layer is rendered at scale 1.0 on white, so the image is 900 by 600 pixels.
    const QImage shot = platform::LayerRenderer::renderToImage(*controller.rootLayer(), QSizeF(900, 600), 1.0, Qt::white);
    ASSERT_FALSE(shot.isNull());
    int land = 0, sea = 0, border = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // OR-ing in 0xff000000 sets the alpha byte to full. The comparisons then depend only
            // on the colour bytes.
            const QRgb pixel = shot.pixel(x, y) | 0xff000000u;
            // Each comparison adds one only on an exact colour match. Blended edge pixels count
            // toward none of the three totals.
            land += pixel == QZMapLandSeaAtlas::landColor();
            sea += pixel == QZMapLandSeaAtlas::seaColor();
            border += pixel == QZMapLandSeaAtlas::borderColor();
        }
    // Central Europe with the North Sea and the Baltic in view.
    EXPECT_GT(land, sea);
    // The thresholds are out of 540000 pixels. Sea must fill more than 20000 of them and borders
    // more than 1000.
    EXPECT_GT(sea, 20000);
    EXPECT_GT(border, 1000);
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("charts-activity-map-offline"))));

    // The manager goes before the view it points to.
    manager.reset();
    delete view;
}
