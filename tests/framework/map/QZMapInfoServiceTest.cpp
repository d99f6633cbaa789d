#include "framework/map/QZMapInfoService.h"
#include "framework/map/QZMapRequest.h"
#include "framework/map/QZMapURLService.h"

#include "MapTileCacheFixture.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using tarvik::test::HttpResponse;
using tarvik::test::mapURLAnswer;

namespace {

const QString kHostKey = QString::fromLatin1(QZMapInfoService::kHostDefaultsKey);
const QString kHashKey = QString::fromLatin1(QZMapInfoService::kHashDefaultsKey);

// A map set up as the application sets it, from the user defaults alone.
class QZMapInfoServiceTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        defaults().removeObjectForKey(kHostKey);
        defaults().removeObjectForKey(kHashKey);
        defaults().removeObjectForKey(QStringLiteral("mapTileCounter"));
        preferences = std::make_shared<QZMapPreferences>();
        preferences->setFixedAppBundleId(QString::fromLatin1(kAppId));
    }
    void TearDown() override
    {
        MapTileCacheFixture::TearDown();
        defaults().removeObjectForKey(kHostKey);
        defaults().removeObjectForKey(kHashKey);
        defaults().removeObjectForKey(QStringLiteral("mapTileCounter"));
        platform::Bundle::setResourcesPath(QString());
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    QZMapProviderRef provider(const QString& name) const
    {
        for (const QZMapProviderRef& candidate : preferences->mapProviders())
            if (candidate->name() == name)
                return candidate;
        return nullptr;
    }
    QZMapURLService service(const QString& name) { return QZMapURLService(preferences, provider(name), 1.0); }
};

} // namespace

TEST_F(QZMapInfoServiceTest, WithoutAHostTheBuiltInTableAnswersAndNothingIsReported)
{
    defaults().setObject(QStringLiteral("only-a-hash"), kHashKey);
    QZMapInfoService::setupMapInfoService(*preferences);
    EXPECT_TRUE(preferences->mapInfoRequestURIFormat().isEmpty());
    EXPECT_TRUE(preferences->mapInfoTileLogURIFormat().isEmpty());
    EXPECT_TRUE(preferences->logRequestURLFormat().isEmpty());
    EXPECT_EQ(preferences->mapInfoRequestURIClient(), "osx");

    QZMapURLService street = service("OpenStreetMap");
    EXPECT_EQ(street.replaceTileVariablesInURLString(3, 5, 2), "https://tile.openstreetmap.org/3/5/2.png");
    QZMapURLService terrain = service("Outdoors New");
    EXPECT_EQ(terrain.replaceTileVariablesInURLString(3, 5, 2), "https://b.tile.opentopomap.org/3/5/2.png");
    // The map credits the tiles it shows.
    EXPECT_EQ(preferences->copyrightForProvider(provider("Outdoors New")),
              QStringLiteral("© OpenStreetMap contributors, SRTM | map style © OpenTopoMap (CC-BY-SA)"));
    EXPECT_EQ(preferences->copyrightForProvider(provider("OpenStreetMap")),
              QStringLiteral("© OpenStreetMap contributors"));

    // The terrain map is a counted provider: its open tiles are fetched without count or report.
    defaults().setInteger(999, QStringLiteral("mapTileCounter"));
    EXPECT_TRUE(terrain.logTileServerAccess());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("mapTileCounter")), 999);
    EXPECT_FALSE(terrain.sendUsageLogRequest());

    // A provider without an open source has no tiles and says so in its menu.
    QZMapURLService satellite = service("Satellite");
    EXPECT_TRUE(satellite.replaceTileVariablesInURLString(3, 5, 2).isEmpty());
    EXPECT_NE(QZMapInfoService::menuTitleForProvider(*provider("Satellite")), "Satellite");
    EXPECT_TRUE(QZMapInfoService::menuTitleForProvider(*provider("Satellite")).startsWith("Satellite"));
    EXPECT_EQ(QZMapInfoService::menuTitleForProvider(*provider("OpenStreetMap")), "OpenStreetMap");
}

TEST_F(QZMapInfoServiceTest, TilesComeFromTheTableAloneWhileNothingIsConfigured)
{
    // A copy of the shipped resources whose table points at the loopback tile host.
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    ASSERT_TRUE(QDir().mkpath(resources.filePath("maps")));
    QFile table(resources.filePath("maps/tile-sources.json"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(QJsonDocument(QJsonObject{{"OpenStreetMap", server.standardInfo()}}).toJson());
    table.close();
    platform::Bundle::setResourcesPath(resources.path());

    QZMapInfoService::setupMapInfoService(*preferences);
    const auto cache = makeCache(provider("OpenStreetMap"));
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntil([&] { return cache->tileForZoom(3, 5, 2)->hasImageData(); }));
    EXPECT_EQ(cache->tileForZoom(3, 5, 2)->URLString(), server.baseURL() + "/b/3/5/2.png");
    const auto requests = server.http().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, "/b/3/5/2.png");
    EXPECT_EQ(requests[0].header("User-Agent"), "Tarvik/" + QZMapRequest::programVersion().toUtf8());
}

TEST_F(QZMapInfoServiceTest, AConfiguredServiceGetsTheRequestsInItsFormats)
{
    defaults().setObject(server.baseURL() + "/", kHostKey);
    defaults().setObject(QStringLiteral("hash 4711"), kHashKey);
    QZMapInfoService::setupMapInfoService(*preferences);
    server.setOverride("/mapurls53.php", HttpResponse{200, "text/plain", mapURLAnswer(server.standardInfo()), {}});
    server.setOverride("/maptilelog.php", HttpResponse{200, "text/plain", "OK", {}});
    server.setOverride("/autoupdate/", HttpResponse{200, "text/plain", "OK", {}});
    const QByteArray version = QUrl::toPercentEncoding(QZMapRequest::programVersion());

    QZMapURLService terrain = service("Outdoors New");
    EXPECT_EQ(terrain.replaceTileVariablesInURLString(3, 5, 2), server.baseURL() + "/b/3/5/2.png");
    EXPECT_EQ(preferences->copyrightForProvider(provider("Outdoors New")), provider("Outdoors New")->copyright());
    defaults().setInteger(999, QStringLiteral("mapTileCounter"));
    EXPECT_TRUE(terrain.logTileServerAccess());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("mapTileCounter")), 0);
    EXPECT_TRUE(terrain.sendUsageLogRequest());

    const auto requests = server.http().requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].target,
              "/mapurls53.php?name=Outdoors%20New&client=osx&state=1&version=" + version + "&hash=hash%204711");
    EXPECT_EQ(requests[1].target, "/maptilelog.php?counter=1000&client=osx&version=" + version + "&hash=hash%204711");
    EXPECT_EQ(requests[2].target, "/autoupdate/mapversion4.shtml?Outdoors%20New");
}

TEST_F(QZMapInfoServiceTest, OnlySecureOrLoopbackHostsAreTakenAndBothValuesAreNeeded)
{
    const struct {
        const char* host;
        bool taken;
    } cases[] = {
        {"maps.example.org", true},
        {"https://maps.example.org/base/", true},
        {"http://maps.example.org", false},
        {"http://localhost:8080", true},
        {"ftp://maps.example.org", false},
        {"https://maps.example.org/?q=1", false},
        {"   ", false},
    };
    defaults().setObject(QStringLiteral("h"), kHashKey);
    for (const auto& testCase : cases) {
        defaults().setObject(QString::fromLatin1(testCase.host), kHostKey);
        QZMapInfoService::setupMapInfoService(*preferences);
        EXPECT_EQ(!preferences->mapInfoRequestURIFormat().isEmpty(), testCase.taken) << testCase.host;
    }
    defaults().setObject(QStringLiteral("http://localhost:8080/"), kHostKey);
    EXPECT_EQ(QZMapInfoService::configuredServiceBase(), "http://localhost:8080");

    // Without a hash the service stays off, and a later set-up clears what an earlier one set.
    defaults().removeObjectForKey(kHashKey);
    QZMapInfoService::setupMapInfoService(*preferences);
    EXPECT_TRUE(preferences->mapInfoRequestURIFormat().isEmpty());
    EXPECT_TRUE(preferences->mapInfoTileLogURIFormat().isEmpty());
    EXPECT_TRUE(preferences->mapInfoRequestURIHash().isEmpty());
}

TEST_F(QZMapInfoServiceTest, ARefusingTileHostLeavesTheExpiredDiskCopyInUse)
{
    connectToServer(*preferences, server.baseURL());
    const QString path = cacheRoot() + QStringLiteral("/QZMap/OpenStreetMap/3/5/2.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage old(256, 256, QImage::Format_RGB32);
    old.fill(Qt::gray);
    const QByteArray oldBytes = tarvik::test::pngBytes(old);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldBytes);
        file.flush(); // a later flush would date the file now
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-200), QFileDevice::FileModificationTime));
    }
    server.setOverride("/b/", HttpResponse{403, "text/plain", "refused", {}});
    const auto cache = makeCache(provider("OpenStreetMap"));
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntilIdle(cache));
    EXPECT_EQ(server.tileRequests(), 1);
    EXPECT_EQ(cache->tileForZoom(3, 5, 2)->imageData(), oldBytes);

    // A tile the disk never had stays without content.
    cache->loadTileForZoom(3, 4, 3, true);
    ASSERT_TRUE(runUntilIdle(cache));
    EXPECT_FALSE(cache->tileForZoom(3, 4, 3)->hasImageData());
}
