// The map panel's tiles: the built-in tile sources answer the street map, here moved onto a
// loopback server, and a map whose tile host stops answering goes at once.

#include "framework/map/MapTileServer.h"

#include "framework/map/QZMapBuiltInTileSources.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapTileLayerController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/model/ModelRegistration.h"
#include "support/WaitForEvents.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using tarvik::test::HttpResponse;
using tarvik::test::waitForEvents;

class TrackManagerTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, server.baseURL().toUtf8());
        data = TarvikData::makeNew();
        variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
        view = std::make_unique<QZMapView>(QRectF(0, 0, 900, 600));
        manager = std::make_unique<TrackViewManagementController>(nullptr, variableConfiguration, nullptr,
                                                                  data->segments(), data->activityTypeStore());
        manager->setMapView(view.get());
    }
    void TearDown() override
    {
        // The manager was handed a raw pointer to the view in SetUp, so it is destroyed first.
        // Draining the main queue then runs any queued work before the environment variable is put
        // back.
        manager.reset();
        view.reset();
        platform::MainQueue::drain();
        // An unset variable and an empty one both read back as empty, so in either case the
        // variable ends unset.
        if (m_savedOverride.isEmpty())
            qunsetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
        else
            qputenv(QZMapBuiltInTileSources::kHostOverrideVariable, m_savedOverride);
    }
    // Counts the recorded requests whose path starts with the street map host's segment. The test
    // compares this count with the total, so any request that went elsewhere makes the two differ.
    int openStreetMapTileRequests()
    {
        int count = 0;
        for (const auto& request : server.http().requests())
            count += request.path().startsWith("/tile.openstreetmap.org/") ? 1 : 0;
        return count;
    }

    // This initializer runs when the fixture is constructed, before SetUp points the variable at
    // the loopback server. It therefore holds the value from outside the test.
    QByteArray m_savedOverride = qgetenv(QZMapBuiltInTileSources::kHostOverrideVariable);
    tarvik::test::MapTileServer server;
    TarvikData::Ref data;
    TarvikDocumentVariableConfiguration::Ref variableConfiguration;
    std::unique_ptr<QZMapView> view;
    std::unique_ptr<TrackViewManagementController> manager;
};

} // namespace

TEST_F(TrackManagerTilesTest, TheStreetMapShowsTheOpenTilesAndGoesAtOnceWhenTheirHostFallsSilent)
{
    QZMapPreferences& preferences = *view->preferences();
    preferences.setMapProviderNamed(QStringLiteral("OpenStreetMap"));
    QZMap& map = view->controller()->map();
    map.setZoom(12.0);
    map.centerTo(QZMapCoordinate(48.14, 11.58));
    view->controller()->startup();
    // The wait succeeds only when at least one layer is shown and every shown tile has its image
    // data. An empty shown set passes the loop but fails the final count check.
    ASSERT_TRUE(waitForEvents([&] {
        const QZMapTileLayerController& tiles = view->controller()->tileLayerController();
        for (const QZMapTileLayerRef& layer : tiles.shownLayers())
            if (!layer->tile()->hasImageData())
                return false;
        return tiles.shownLayerCount() > 0;
    }, 10000));
    // Every request the server saw went to the street map path, so no other provider was asked for
    // tiles.
    EXPECT_EQ(openStreetMapTileRequests(), int(server.http().requests().size()));
    for (const auto& request : server.http().requests())
        EXPECT_TRUE(request.header("User-Agent").startsWith("Tarvik/"));

    // The host takes connections and never answers: the map goes without waiting for them.
    HttpResponse silent;
    silent.noAnswer = true;
    // Overriding "/" affects only requests made from here on. The tiles already loaded above are
    // not touched.
    server.setOverride("/", silent);
    // Recentring far away needs new tiles, and the requests for them now hang on the silent host.
    map.centerTo(QZMapCoordinate(40.42, -3.70));
    // Waiting for an open connection makes sure a request is still in flight when the teardown
    // below starts.
    ASSERT_TRUE(waitForEvents([&] { return server.http().openConnections() > 0; }));
    QElapsedTimer timer;
    timer.start();
    // The manager is reset before the view, as in TearDown. The timer measures only this
    // destruction while connections hang, and it must take under 1000 ms.
    manager.reset();
    view.reset();
    EXPECT_LT(timer.elapsed(), 1000);
    // After destruction, the hanging connections must be closed on the server side as well.
    EXPECT_TRUE(waitForEvents([&] { return server.http().openConnections() == 0; }, 3000));
}
