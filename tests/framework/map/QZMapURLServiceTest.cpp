/*
 * Tests the service that fetches a provider's URL templates from the fixture server's /mapurl
 * endpoint and fills them in for each tile. It also covers the hourly refresh, keeping the last
 * good answer when a refresh fails, hiding the hash in logs, a local answer in place of the
 * service, the choice of retina template, the persisted tile counter with its /count report, and
 * the per-cache usage report. SetUp removes the stored counter so each test starts without one.
 */
#include "framework/map/QZMapURLService.h"

#include "MapTileCacheFixture.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"

using tarvik::test::HttpResponse;
using tarvik::test::mapURLAnswer;

namespace {

class QZMapURLServiceTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        // The counter lives in user defaults, which outlast a single test, so the stored value is
        // cleared.
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("mapTileCounter"));
    }
    // The Outdoors map: counted, with retina tiles.
    QZMapURLService makeService(double tileResolution = 1.0)
    {
        // The service takes the first provider from the preferences; tileResolution 2.0 selects
        // the high-resolution template.
        return QZMapURLService(preferences, preferences->mapProviders().first(), tileResolution);
    }
    void answerWith(const QJsonObject& info) { server.setMapURLBody(mapURLAnswer(info)); }
};

} // namespace

TEST_F(QZMapURLServiceTest, RequestCarriesTheValuesAndTilesGetTheirSubdomain)
{
    QZMapURLService service = makeService();
    // The first fill fetches the template itself, so the log holds exactly that one /mapurl
    // request and no tile request.
    EXPECT_EQ(service.replaceTileVariablesInURLString(3, 5, 2), server.baseURL() + "/b/3/5/2.png");
    const auto requests = server.http().requests();
    ASSERT_EQ(requests.size(), 1);
    // Name and values encoded; the state's escapes resolved.
    EXPECT_EQ(requests[0].target, "/mapurl?name=Outdoors%20New&client=linux&state=st:te&version=7&hash=secret-hash-4711");

    // Without "{s}" and with no subdomains: numbers filled in, nothing in front.
    QZMapURLService plain = makeService();
    // The new answer is set before plain's first fill, so plain fetches it rather than the
    // fixture's default.
    answerWith(QJsonObject{{"loresURL", server.baseURL() + "/plain/{z}/{x}/{y}.png"}, {"subdomains", QJsonArray{}}});
    EXPECT_EQ(plain.replaceTileVariablesInURLString(4, 9, 1), server.baseURL() + "/plain/4/9/1.png");
}

TEST_F(QZMapURLServiceTest, RetinaTilesUseTheHighResolutionTemplateWhenThereIsOne)
{
    QZMapURLService retina = makeService(2.0);
    // At resolution 2.0 the high-resolution template adds @2x to the name.
    EXPECT_EQ(retina.replaceTileVariablesInURLString(1, 0, 0), server.baseURL() + "/a/1/0/0@2x.png");
    answerWith(QJsonObject{{"loresURL", server.baseURL() + "/{s}/{z}/{x}/{y}.png"}, {"hiresURL", ""},
                           {"subdomains", QJsonArray{"a"}}});
    QZMapURLService withoutHires = makeService(2.0);
    // The answer's hiresURL is empty, so it is dropped and the low-resolution template is used
    // even at 2.0.
    EXPECT_EQ(withoutHires.replaceTileVariablesInURLString(1, 0, 0), server.baseURL() + "/a/1/0/0.png");
    EXPECT_FALSE(withoutHires.currentRequestURLInfo().contains("hiresURL"));
}

TEST_F(QZMapURLServiceTest, FailedRefreshesKeepThePreviousInformation)
{
    platform::ScopedManualClock clock(platform::Date(1000.0));
    QZMapURLService service = makeService();
    const QString first = service.replaceTileVariablesInURLString(1, 1, 1);
    ASSERT_FALSE(first.isEmpty());
    // Each case is one kind of failed refresh: too short, not compressed, status 500, a file
    // template, and a subdomain that is not a DNS label.
    const auto cases = QList<QPair<const char*, HttpResponse>>{
        {"19 bytes", HttpResponse{200, "text/plain", QByteArray(19, 'A')}},
        {"not compressed", HttpResponse{200, "text/plain", QByteArray(R"({"loresURL":"http://x.example/{z}","subdomains":[]})").toBase64()}},
        {"status 500", HttpResponse{500, "text/plain", mapURLAnswer(QJsonObject{{"loresURL", "http://x.example/{z}"}, {"subdomains", QJsonArray{}}})}},
        {"file template", HttpResponse{200, "text/plain", mapURLAnswer(QJsonObject{{"loresURL", "file:///etc/{z}/{x}/{y}"}, {"subdomains", QJsonArray{}}})}},
        {"bad subdomain", HttpResponse{200, "text/plain", mapURLAnswer(QJsonObject{{"loresURL", "http://{s}.x.example/{z}"}, {"subdomains", QJsonArray{"evil.example/x"}}})}},
    };
    tarvik::test::LogCapture log;
    for (const auto& [name, response] : cases) {
        SCOPED_TRACE(name);
        server.setOverride("/mapurl", response);
        // 3601 s puts the last fetch more than an hour back, so each fill asks again and must keep
        // the first URL when the answer fails.
        clock.advance(3601);
        EXPECT_EQ(service.replaceTileVariablesInURLString(1, 1, 1), first);
    }
    ASSERT_FALSE(log.lines.isEmpty());
    // Every log line carries the QZMap prefix and none shows the hash, which appears only as an
    // ellipsis.
    for (const QString& line : log.lines) {
        EXPECT_TRUE(line.startsWith("QZMap: ")) << line.toStdString();
        EXPECT_FALSE(line.contains(kHash)) << line.toStdString();
    }
    EXPECT_TRUE(log.lines.join('\n').contains("hash=…"));
}

TEST_F(QZMapURLServiceTest, TemplatesAreAskedForAgainAfterAnHour)
{
    platform::ScopedManualClock clock(platform::Date(5000.0));
    QZMapURLService service = makeService();
    service.replaceTileVariablesInURLString(1, 0, 0);
    // At exactly 3600 s the answer is still fresh; one more second makes it stale.
    clock.advance(3600);
    service.replaceTileVariablesInURLString(1, 0, 1);
    EXPECT_EQ(server.http().requestCount("/mapurl"), 1);
    clock.advance(1);
    service.replaceTileVariablesInURLString(1, 0, 1);
    EXPECT_EQ(server.http().requestCount("/mapurl"), 2);

    // Without the service's values nothing is asked.
    preferences->setMapInfoRequestURIHash(QString());
    QZMapURLService unconfigured = makeService();
    EXPECT_TRUE(unconfigured.replaceTileVariablesInURLString(1, 0, 0).isEmpty());
    EXPECT_EQ(server.http().requestCount("/mapurl"), 2);
}

TEST_F(QZMapURLServiceTest, ALocalAnswerTakesThePlaceOfTheService)
{
    QZMapURLService service = makeService();
    // The local answer gets the provider's name and replaces the network fetch, so /mapurl is
    // never asked.
    service.setLocalAnswer([](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("Outdoors New"));
        return QVariantMap{{"loresURL", "https://{s}.tile.example/{z}/{x}/{y}.png"}, {"subdomains", QStringList{"a"}}};
    });
    EXPECT_EQ(service.replaceTileVariablesInURLString(2, 1, 1), "https://a.tile.example/2/1/1.png");
    EXPECT_EQ(server.http().requestCount("/mapurl"), 0);
}

TEST_F(QZMapURLServiceTest, TileCounterReportsAtTheThreshold)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Trace: from 998 the first access stores 999 without reporting; the second reaches 1000,
    // sends counter=1000 and resets the stored value to 0.
    defaults.setInteger(998, QStringLiteral("mapTileCounter"));
    QZMapURLService service = makeService();
    EXPECT_TRUE(service.logTileServerAccess());
    EXPECT_EQ(defaults.integerForKey("mapTileCounter"), 999);
    EXPECT_EQ(server.http().requestCount("/count"), 0);
    EXPECT_TRUE(service.logTileServerAccess());
    EXPECT_EQ(defaults.integerForKey("mapTileCounter"), 0);
    ASSERT_EQ(server.http().requestCount("/count"), 1);
    EXPECT_EQ(server.http().requests().last().target, "/count?counter=1000&client=linux&version=7&hash=secret-hash-4711");

    // A failed report stores nothing and refuses the fetch; the next one tries again.
    defaults.setInteger(999, QStringLiteral("mapTileCounter"));
    server.setOverride("/count", HttpResponse{500, "text/plain", "no"});
    EXPECT_FALSE(service.logTileServerAccess());
    EXPECT_EQ(defaults.integerForKey("mapTileCounter"), 999);
    server.clearOverrides();
    EXPECT_TRUE(service.logTileServerAccess());
    EXPECT_EQ(server.http().requestCount("/count"), 3);

    // Providers that are not counted answer at once.
    QZMapURLService openStreetMap(preferences, preferences->mapProviders().at(5), 1.0);
    EXPECT_TRUE(openStreetMap.logTileServerAccess());
    EXPECT_EQ(server.http().requestCount("/count"), 3);
}

TEST_F(QZMapURLServiceTest, CountedProviderWithoutReportFormatFetchesNothingButReadsTheDiskCache)
{
    // With no report format the counted provider cannot report, so loading the tile contacts no
    // server.
    preferences->setMapInfoTileLogURIFormat(QString());
    preferences->setMapInfoTileCounterMax(0);
    const auto cache = makeCache(preferences->mapProviders().first());
    cache->loadTileForZoom(2, 0, 0, true);
    ASSERT_TRUE(runUntilIdle(cache));
    EXPECT_FALSE(cache->tileForZoom(2, 0, 0)->hasImageData());
    EXPECT_EQ(server.tileRequests(), 0);

    // A file written straight under baseCachePath is still read and shown, even though no download
    // is allowed.
    const QString path = cache->baseCachePath() + "/2/0/1.png";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tarvik::test::pngBytes(tarvik::test::drawnTile(2, 0, 1, 256)));
    file.close();
    cache->loadTileForZoom(2, 0, 1, true);
    ASSERT_TRUE(runUntilIdle(cache));
    EXPECT_TRUE(cache->tileForZoom(2, 0, 1)->hasImageData());
}

TEST_F(QZMapURLServiceTest, UsageReportIsSentOncePerCacheAndAgainAfterAFailure)
{
    // The first usage report meets a 503.
    server.setOverride("/usage", HttpResponse{503, "text/plain", "busy"});
    const auto cache = makeCache();
    cache->loadTileForZoom(3, 0, 0, true);
    ASSERT_TRUE(runUntilIdle(cache));
    ASSERT_TRUE(runUntil([&] { return server.http().requestCount("/usage") == 1; }));
    server.clearOverrides();
    // Later loads retry the report; draining the main queue lets each report's completion run
    // before the next load.
    for (int x = 1; x < 4; ++x) {
        cache->loadTileForZoom(3, x, 0, true);
        ASSERT_TRUE(runUntilIdle(cache));
        platform::MainQueue::drain();
    }
    ASSERT_TRUE(runUntil([&] { return server.http().requestCount("/usage") == 2; }));
    // Both reports name the provider in the query.
    EXPECT_EQ(server.http().requestCount("/usage?name=OpenStreetMap"), 2);
    cache->loadTileForZoom(3, 5, 0, true);
    ASSERT_TRUE(runUntilIdle(cache));
    EXPECT_EQ(server.http().requestCount("/usage"), 2); // sent once it succeeded

    // A new cache sends its own report, even though the first cache's report already succeeded.
    const auto another = makeCache();
    another->loadTileForZoom(3, 0, 1, true);
    ASSERT_TRUE(runUntilIdle(another));
    ASSERT_TRUE(runUntil([&] { return server.http().requestCount("/usage") == 3; }));
}
