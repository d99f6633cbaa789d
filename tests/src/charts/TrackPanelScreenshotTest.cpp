// The map panel as the main window shows it: two runs coloured by heart-rate zones, with lap
// markers, start and finish, over tiles from a loopback server.
#include "src/charts/TrackViewController.h"

#include "fixtures/SyntheticTrack.h"
#include "tests/framework/map/MapTileServer.h"
#include "tests/support/Screenshots.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserPlaces.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/Window.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace tarvik::test;

// This id serves both as the map's fixed app bundle id and as the name of the cache folder. The
// cached tiles therefore sit in a folder this test deletes before and after it runs.
constexpr const char* kShotCacheId = "tarvik-charts-map-panel-shot";
// The default zone sets' place of heart rate.
constexpr qint64 kHeartRateZonesIndex = 3;

// The folder lies under the platform's caches path and is named after kShotCacheId.
QString shotCacheFolder()
{
    return QDir(platform::UserPlaces::cachesPath()).filePath(QString::fromLatin1(kShotCacheId));
}

// Laps of two kilometres on changing headings, the heart rate climbing through the zones.
Track panelRun(double firstBearing, double heartRateStart)
{
    // The run has four legs, each followed by a split point, so it yields four laps with the last
    // ending at the finish. The heading turns 75 degrees per lap, for example 10, 85, 160 and 235
    // for a first bearing of 10. Heart rate rises linearly from the given start, and altitude
    // stays at 440.
    SyntheticTrack run;
    for (int lap = 0; lap < 4; ++lap)
        run.straight(660.0, 3.0, firstBearing + 75.0 * lap).splitPoint();
    return run.heartrate(linear(heartRateStart, 0.018)).altitude(constant(440.0)).build();
}

class TrackPanelScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        // Clearing the cache makes every tile come from the loopback server rather than from an
        // earlier run's files.
        QDir(shotCacheFolder()).removeRecursively();
        // The server's tiles draw land and sea rather than a plain picture.
        server.setLandAndSea(true);
        data = TarvikData::makeNew();
    }
    void TearDown() override
    {
        // The panel goes before the final drain, so work it queued while being destroyed still
        // runs.
        panel.reset();
        platform::MainQueue::drain();
        QDir(shotCacheFolder()).removeRecursively();
        ActivityServices::installCalculations(nullptr);
    }

    // Each run is typed as running and given its place in the selection order before it joins the
    // document.
    platform::Ref<Activity> addRun(Track track, qint64 selectionOrder)
    {
        auto activity = activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setSelectionOrderIndex(selectionOrder);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }
    // Every tile shown has its picture.
    bool tilesArrived() const
    {
        // A tile counts as arrived only if it has image data, and at least one tile must be shown.
        const QZMapTileLayerController& tiles = panel->mapView()->controller()->tileLayerController();
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return tiles.shownLayerCount() > 0;
    }
    // The loop polls every 2 ms, draining the main queue between checks. It fails after 60000 ms.
    bool runUntilTilesArrived()
    {
        QElapsedTimer timer;
        timer.start();
        while (!tilesArrived()) {
            if (timer.elapsed() > 60000)
                return false;
            platform::MainQueue::drain();
            QThread::msleep(2);
        }
        return true;
    }
    // Lets fades and reveals end.
    void settle()
    {
        // 60 steps of 0.05 advance the manual clock by 3 seconds.
        for (int step = 0; step < 60; ++step) {
            clock.advance(0.05);
            platform::MainQueue::drain();
        }
    }

    platform::ScopedManualClock clock{platform::Date(700000000.0)};
    MapTileServer server;
    TarvikData::Ref data;
    std::unique_ptr<TrackViewController> panel;
};

TEST_F(TrackPanelScreenshot, TwoRunsWithHeartRateZonesLapsStartAndFinish)
{
    TarvikDocumentPreferences& document = *data->preferences();
    TarvikDocumentTrackPreferences& track =
        *document.variableConfiguration()->defaultConfiguration()->trackConfiguration();
    // These settings go on the default configuration's track preferences, which the panel reads
    // once it is built below.
    track.setDecoration(TarvikTrackDecorationBand);
    track.setPrimaryZonesIndex(kHeartRateZonesIndex);
    track.setShowSplitMarkers(true);
    track.setShowMyMarkers(true);
    track.setShowStops(false);
    track.setShowPeaks(false);
    track.setShowSegments(false);
    // The two runs start on headings 180 degrees apart and at heart rates 14 beats apart, so they
    // spread apart and colour differently. Their selection orders are 0 and 1.
    const auto first = addRun(panelRun(10.0, 118.0), 0);
    const auto second = addRun(panelRun(200.0, 132.0), 1);

    panel = std::make_unique<TrackViewController>(nullptr, document.variableConfiguration(), data->athleteRef(),
                                                  data->segments(), data->activityTypeStore(), data->preferencesRef());
    platform::Window window(QRectF(0, 0, 900, 600));
    // The panel fills the 900 by 600 window's content view.
    panel->view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel->view());
    QZMapView& view = *panel->mapView();
    QZMapPreferences& map = *view.preferences();
    // Every provider's tiles come from the loopback server, cached in a folder of this test.
    map.setFixedAppBundleId(QString::fromLatin1(kShotCacheId));
    // With the zoom-to-track animation off, the fit below applies at once rather than over time.
    map.setAnimateZoomToTrack(false);
    const QString base = server.baseURL();
    // The answer ignores the provider asked for and returns the same URL templates each time: low
    // resolution, @2x high resolution, and subdomains a, b and c.
    map.setLocalURLAnswer([base](const QString&) {
        return std::optional<QVariantMap>(QVariantMap{{QStringLiteral("loresURL"), base + QStringLiteral("/{s}/{z}/{x}/{y}.png")},
                                                      {QStringLiteral("hiresURL"), base + QStringLiteral("/{s}/{z}/{x}/{y}@2x.png")},
                                                      {QStringLiteral("subdomains"), QStringList{"a", "b", "c"}},
                                                      {QStringLiteral("attribution"), QStringLiteral("Loopback tiles")}});
    });
    // The initial location is set before the runs are shown.
    panel->setInitialLocation();
    panel->showActivities({first, second}, {});
    // Zoomed out a little from the tracks' fit, so that the markers at the edges show whole.
    view.controller()->zoomAllWithOption(0, nullptr);
    // Taking 0.6 levels off the fitted zoom leaves a margin around the tracks.
    view.controller()->map().zoomWithLevels(-0.6, false);
    view.controller()->startup();

    // Both runs need their marker info: four lap markers, two general markers, and a decoration
    // colour on the last track point.
    for (const auto& run : {first, second}) {
        const auto info = panel->controller().infoForActivity(run.get());
        ASSERT_TRUE(info);
        // Four laps (the last at the finish), start and finish.
        EXPECT_EQ(info->markerInfo[kTrackViewControllerMarkerInfoTypeLapKey].size(), 4u);
        EXPECT_EQ(info->markerInfo[kTrackViewControllerMarkerInfoTypeGeneralMarkerKey].size(), 2u);
        EXPECT_TRUE(info->track->back()->decorationColor());
    }
    // Once the tiles have arrived, settle lets the fades finish. The request count then confirms
    // the tiles came from the server.
    ASSERT_TRUE(runUntilTilesArrived());
    settle();
    EXPECT_GT(server.tileRequests(), 0);

    const QImage shot =
        platform::LayerRenderer::renderToImage(*view.controller()->rootLayer(), QSizeF(900, 600), 2.0, Qt::white);
    ASSERT_EQ(shot.size(), QSize(1800, 1200));
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("charts-activity-map"))));
}

} // namespace
