/*
 * Tests how the map info service is set up from two user-defaults values, a host and a hash, and
 * how URL services, tile caches and preferences behave with the service and without it. Before
 * each test the fixture removes the host, the hash and the tile counter, and builds fresh
 * preferences with a fixed bundle id. Each test then calls setupMapInfoService itself before it
 * builds URLs or caches. ScopedTileHostOverride sets or clears the environment variable that the
 * built-in tile-source table reads, and restores the earlier value when it goes out of scope.
 * Tiles and reports go to the fixture's loopback server, and the tests check its request log.
 */
#include "framework/map/QZMapBuiltInTileSources.h"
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
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>

using tarvik::test::HttpResponse;
using tarvik::test::mapURLAnswer;

namespace {

// Sets the built-in tile sources' host override (none: the table as shipped) for one test.
class ScopedTileHostOverride {
public:
    // The current value is read before anything changes, so the destructor can put it back. An
    // empty base unsets the variable, which leaves the shipped table's hosts as they are.
    explicit ScopedTileHostOverride(const QString& base) : m_previous(qgetenv(kVariable))
    {
        if (base.isEmpty())
            qunsetenv(kVariable);
        else
            qputenv(kVariable, base.toUtf8());
    }
    ~ScopedTileHostOverride()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // case is restored as unset.
        if (m_previous.isEmpty())
            qunsetenv(kVariable);
        else
            qputenv(kVariable, m_previous);
    }

private:
    static constexpr const char* kVariable = QZMapBuiltInTileSources::kHostOverrideVariable;
    QByteArray m_previous;
};

// The keys come from the service's own constants, so the tests write and clear exactly the keys
// that setup reads.
const QString kHostKey = QString::fromLatin1(QZMapInfoService::kHostDefaultsKey);
const QString kHashKey = QString::fromLatin1(QZMapInfoService::kHashDefaultsKey);

// A map set up as the application sets it, from the user defaults alone.
class QZMapInfoServiceTest : public tarvik::test::MapTileCacheFixture {
protected:
    // Clearing the host, the hash and the counter first means no earlier test and no value on the
    // machine leaves a configured service behind. New preferences give each test its own provider
    // objects.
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
        // The resources path is reset as well, because the table test points it at a temporary
        // folder that is deleted after the test.
        MapTileCacheFixture::TearDown();
        defaults().removeObjectForKey(kHostKey);
        defaults().removeObjectForKey(kHashKey);
        defaults().removeObjectForKey(QStringLiteral("mapTileCounter"));
        platform::Bundle::setResourcesPath(QString());
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    // Looks up a provider by its internal name in this test's preferences and returns null for an
    // unknown name. Callers dereference the result at once, so every name passed in must be in the
    // list.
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

// With a hash but no host, setup turns nothing on: all three request formats stay empty, and tile
// URLs come from the built-in table.
TEST_F(QZMapInfoServiceTest, WithoutAHostTheBuiltInTableAnswersAndNothingIsReported)
{
    const ScopedTileHostOverride shipped{QString()}; // nothing is fetched here
    defaults().setObject(QStringLiteral("only-a-hash"), kHashKey);
    QZMapInfoService::setupMapInfoService(*preferences);
    EXPECT_TRUE(preferences->mapInfoRequestURIFormat().isEmpty());
    EXPECT_TRUE(preferences->mapInfoTileLogURIFormat().isEmpty());
    EXPECT_TRUE(preferences->logRequestURLFormat().isEmpty());
    EXPECT_EQ(preferences->mapInfoRequestURIClient(), "osx");

    QZMapURLService street = service("OpenStreetMap");
    // OpenStreetMap keeps its plain host, while for this tile the terrain provider's template
    // picks the "b" server.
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
    // The call reports success, but the counter stays at 999. So with no service, a counted
    // provider served from the table is neither counted nor reported, and no usage log is sent.
    EXPECT_TRUE(terrain.logTileServerAccess());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("mapTileCounter")), 999);
    EXPECT_FALSE(terrain.sendUsageLogRequest());

    // A provider without an open source has no tiles and says so in its menu.
    QZMapURLService satellite = service("Satellite");
    // Satellite has no open source in the table, so its URL is empty. Its menu title keeps the
    // name as a prefix but adds to it, while OpenStreetMap's title is just its name.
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
    // The one-entry table comes from server.standardInfo(), so the only tile host it names is the
    // loopback server.
    table.write(QJsonDocument(QJsonObject{{"OpenStreetMap", server.standardInfo()}}).toJson());
    table.close();
    // The resources path has to be set before setup reads the table. The override is cleared so
    // the table's host is used as written.
    platform::Bundle::setResourcesPath(resources.path());
    const ScopedTileHostOverride asShipped{QString()};

    QZMapInfoService::setupMapInfoService(*preferences);
    const auto cache = makeCache(provider("OpenStreetMap"));
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntil([&] { return cache->tileForZoom(3, 5, 2)->hasImageData(); }));
    EXPECT_EQ(cache->tileForZoom(3, 5, 2)->URLString(), server.baseURL() + "/b/3/5/2.png");
    const auto requests = server.http().requests();
    // Exactly one request shows that the tile was fetched once, from the table's host, with no
    // lookup or report before it.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, "/b/3/5/2.png");
    EXPECT_EQ(requests[0].header("User-Agent"), "Tarvik/" + QZMapRequest::programVersion().toUtf8());
}

TEST_F(QZMapInfoServiceTest, AConfiguredServiceGetsTheRequestsInItsFormats)
{
    // A host with a trailing slash plus a hash turns the service on. The overrides below answer
    // its three endpoints.
    defaults().setObject(server.baseURL() + "/", kHostKey);
    defaults().setObject(QStringLiteral("hash 4711"), kHashKey);
    QZMapInfoService::setupMapInfoService(*preferences);
    server.setOverride("/mapurls53.php", HttpResponse{200, "text/plain", mapURLAnswer(server.standardInfo()), {}});
    server.setOverride("/maptilelog.php", HttpResponse{200, "text/plain", "OK", {}});
    server.setOverride("/autoupdate/", HttpResponse{200, "text/plain", "OK", {}});
    // The version is percent-encoded because it goes into query strings.
    const QByteArray version = QUrl::toPercentEncoding(QZMapRequest::programVersion());

    QZMapURLService terrain = service("Outdoors New");
    EXPECT_EQ(terrain.replaceTileVariablesInURLString(3, 5, 2), server.baseURL() + "/b/3/5/2.png");
    EXPECT_EQ(preferences->copyrightForProvider(provider("Outdoors New")), provider("Outdoors New")->copyright());
    defaults().setInteger(999, QStringLiteral("mapTileCounter"));
    // Starting from 999, this access takes the counter to 1000. That value is sent in the tile-log
    // request, and afterwards the stored counter reads 0.
    EXPECT_TRUE(terrain.logTileServerAccess());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("mapTileCounter")), 0);
    EXPECT_TRUE(terrain.sendUsageLogRequest());

    const auto requests = server.http().requests();
    // The three requests come in this order: the provider's URL lookup, the tile log carrying the
    // counter, and the usage log, which has the provider name as its query.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].target,
              "/mapurls53.php?name=Outdoors%20New&client=osx&state=1&version=" + version + "&hash=hash%204711");
    EXPECT_EQ(requests[1].target, "/maptilelog.php?counter=1000&client=osx&version=" + version + "&hash=hash%204711");
    EXPECT_EQ(requests[2].target, "/autoupdate/mapversion4.shtml?Outdoors%20New");
}

// A host without a scheme and https hosts with a path are accepted. Plain http is accepted only
// for localhost. Other schemes, a query and blank text are refused.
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
    // The hash stays the same while each case runs setup again. A refused case must show empty
    // formats right after an accepted one, so each setup also clears what the run before it set.
    for (const auto& testCase : cases) {
        defaults().setObject(QString::fromLatin1(testCase.host), kHostKey);
        QZMapInfoService::setupMapInfoService(*preferences);
        EXPECT_EQ(!preferences->mapInfoRequestURIFormat().isEmpty(), testCase.taken) << testCase.host;
    }
    defaults().setObject(QStringLiteral("http://localhost:8080/"), kHostKey);
    // This reads the defaults directly, without setup, and drops the trailing slash.
    EXPECT_EQ(QZMapInfoService::configuredServiceBase(), "http://localhost:8080");

    // Without a hash the service stays off, and a later set-up clears what an earlier one set.
    defaults().removeObjectForKey(kHashKey);
    // Without the hash, setup clears the request format, the tile-log format and the hash, even
    // though a valid host is still stored.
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
        // At 200 days old, the file is past the 120-day allowed age that the provider test shows
        // for OpenStreetMap, so the cache must ask the host again.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-200), QFileDevice::FileModificationTime));
    }
    server.setOverride("/b/", HttpResponse{403, "text/plain", "refused", {}});
    const auto cache = makeCache(provider("OpenStreetMap"));
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntilIdle(cache));
    // One tile request shows that the expired copy was asked for again. After the 403 refusal, the
    // bytes on disk are the ones shown.
    EXPECT_EQ(server.tileRequests(), 1);
    EXPECT_EQ(cache->tileForZoom(3, 5, 2)->imageData(), oldBytes);

    // A tile the disk never had stays without content.
    cache->loadTileForZoom(3, 4, 3, true);
    ASSERT_TRUE(runUntilIdle(cache));
    // With no copy on disk, the refusal leaves this tile empty.
    EXPECT_FALSE(cache->tileForZoom(3, 4, 3)->hasImageData());
}

TEST_F(QZMapInfoServiceTest, WithDefaultSettingsOnlyTheOpenProvidersTilesAreAskedFor)
{
    // The shipped table, its hosts moved onto the loopback server.
    const ScopedTileHostOverride reroute(server.baseURL());
    QZMapInfoService::setupMapInfoService(*preferences);
    defaults().setInteger(999, QStringLiteral("mapTileCounter")); // one more tile would report
    QList<std::shared_ptr<QZMapTileCache>> maps;
    for (const QString name : {QStringLiteral("OpenStreetMap"), QStringLiteral("Outdoors New")}) {
        // An allowed age of at least a week lets the second round below serve these same tiles
        // from disk.
        EXPECT_GE(provider(name)->allowedCacheAgeDays(), 7.0) << name.toStdString();
        maps.append(makeCache(provider(name)));
        maps.last()->loadTileForZoom(3, 5, 2, true);
        maps.last()->loadTileForZoom(3, 4, 2, true);
    }
    // The lambda captures maps by reference, so the check at the end runs over the new caches
    // assigned later.
    const auto loaded = [&] {
        for (const auto& cache : maps)
            for (const QZMapTileRef& tile : cache->tileList())
                if (!tile->hasImageData())
                    return false;
        return true;
    };
    ASSERT_TRUE(runUntil(loaded));

    QList<QByteArray> targets;
    for (const auto& request : server.http().requests()) {
        targets.append(request.target);
        EXPECT_EQ(request.header("User-Agent"), "Tarvik/" + QZMapRequest::programVersion().toUtf8());
    }
    // Two caches load at the same time, so the targets are sorted before comparing. The terrain
    // tiles split across the "a" and "b" servers by coordinate.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (QList<QByteArray>{"/a.tile.opentopomap.org/3/4/2.png", "/b.tile.opentopomap.org/3/5/2.png",
                                          "/tile.openstreetmap.org/3/4/2.png", "/tile.openstreetmap.org/3/5/2.png"}));
    // The counter is still 999, so tiles served from the table are not counted even for the
    // counted terrain provider.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("mapTileCounter")), 999);

    // Refused from now on: the kept tiles are shown without asking.
    server.http().clearLog();
    // Every path is now refused. Zero requests shows that the new caches took the tiles written in
    // the first round from disk without asking.
    server.setOverride("/", HttpResponse{403, "text/plain", "refused", {}});
    maps = {makeCache(provider("OpenStreetMap")), makeCache(provider("Outdoors New"))};
    for (const auto& cache : maps)
        cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntil(loaded));
    EXPECT_EQ(server.http().requests().size(), 0);
}

TEST_F(QZMapInfoServiceTest, TheTileHostOverrideTakesOnlyLoopbackBasesAndOtherwiseTurnsTheTableOff)
{
    const struct {
        const char* base;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/b.tile.example.org/{z}/{x}/{y}.png"},
        {"http://localhost:8080/tiles/", "http://localhost:8080/tiles/b.tile.example.org/{z}/{x}/{y}.png"},
        {"https://[::1]:8443", "https://[::1]:8443/b.tile.example.org/{z}/{x}/{y}.png"},
        {"http://tiles.example.org", ""},
        {"http://10.0.0.1:8080", ""},
        {"ftp://127.0.0.1", ""},
        {"http://127.0.0.1/?to=elsewhere", ""},
        {"off", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(QZMapBuiltInTileSources::reroutedTemplate(QStringLiteral("https://b.tile.example.org/{z}/{x}/{y}.png"),
                                                            QString::fromLatin1(testCase.base)),
                  QString::fromLatin1(testCase.expected))
            << testCase.base;

    // A non-loopback override does not fall back to the real hosts: the table gives no answer for
    // the provider at all.
    for (const char* off : {"off", "https://tile.openstreetmap.org"}) {
        const ScopedTileHostOverride notLoopback{QString::fromLatin1(off)};
        EXPECT_FALSE(QZMapBuiltInTileSources::answerForProvider(QStringLiteral("OpenStreetMap"))) << off;
    }

    // An unreachable loopback host: the tile fails at once and the map stays on its placeholder.
    quint16 closedPort = 0;
    {
        // Listening on port 0 gets a free port from the system. Closing the server at the end of
        // the block leaves that port with nothing listening.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const ScopedTileHostOverride closed(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    QZMapInfoService::setupMapInfoService(*preferences);
    const auto cache = makeCache(provider("OpenStreetMap"));
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntilIdle(cache));
    // The URL shows the reroute was applied, yet no data arrives, so the tile stays without
    // content.
    EXPECT_EQ(cache->tileForZoom(3, 5, 2)->URLString(),
              QStringLiteral("http://127.0.0.1:%1/tile.openstreetmap.org/3/5/2.png").arg(closedPort));
    EXPECT_FALSE(cache->tileForZoom(3, 5, 2)->hasImageData());
}
