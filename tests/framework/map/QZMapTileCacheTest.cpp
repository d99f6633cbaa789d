/*
 * Tests the tile cache against the fixture's local tile server. It checks that downloads land on
 * disk under a provider folder and that a second cache reads them back, that cache files are used
 * only within an age limit, and that broken files are fetched again. It also covers the order and
 * pruning of the waiting list, placeholders built from parent quarters or child composites,
 * concurrency limits, back-off after failures, and that destroying a cache ends its requests. Each
 * test builds caches with makeCache, starts work with loadTileForZoom, pumps events with runUntil
 * or runUntilIdle, then inspects the tile, the disk and the server's request log.
 */
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapTileImage.h"

#include "MapTileCacheFixture.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using tarvik::test::drawnTile;
using tarvik::test::HttpResponse;
using tarvik::test::pngBytes;

namespace {

class QZMapTileCacheTest : public tarvik::test::MapTileCacheFixture {
protected:
    // Builds the path the cache is expected to write: cache root, QZMap, provider, zoom, column,
    // then row as a PNG; for example provider OpenStreetMap with 3/5/2 gives
    // <root>/QZMap/OpenStreetMap/3/5/2.png.
    QString tilePath(const QString& provider, int z, int x, int y) const
    {
        return cacheRoot() + QStringLiteral("/QZMap/%1/%2/%3/%4.png").arg(provider).arg(z).arg(x).arg(y);
    }
    static void writeFile(const QString& path, const QByteArray& bytes, double ageDays)
    {
        // QFile::open does not create missing folders, so the parent path is made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush(); // a later flush would date the file now
        // The age in days is turned into milliseconds and subtracted from the platform clock's
        // now, so a manual clock set by the test is honoured. A negative age dates the file in the
        // future: -1.5 gives a time 1.5 days ahead.
        const QDateTime date = platform::Clock::current().now().toDateTime().addMSecs(qint64(-ageDays * 86400000.0));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
    static QByteArray oldTile()
    {
        // A plain grey 256x256 tile. Each call encodes the same image, so comparing a file with a
        // fresh oldTile() tells whether the cache overwrote it.
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return pngBytes(image);
    }
};

} // namespace

TEST_F(QZMapTileCacheTest, DownloadsIntoTheDocumentedPathAndASecondCacheReadsFromDisk)
{
    // The decode counter is read before anything loads, so the last check can show that neither
    // the download nor the disk read decoded an image on the main thread.
    const int decodesBefore = QZMapTileImage::mainThreadDecodeCount();
    const auto cache = makeCache();
    cache->loadTileForZoom(3, 5, 2, true);
    ASSERT_TRUE(runUntil([&] { return cache->tileForZoom(3, 5, 2)->hasImageData(); }));

    const QZMapTileRef tile = cache->tileForZoom(3, 5, 2);
    // Subdomains a, b and c are picked by (x + y) mod 3; here (5 + 2) mod 3 = 1 gives b.
    EXPECT_EQ(tile->URLString(), server.baseURL() + "/b/3/5/2.png"); // subdomain (5 + 2) mod 3
    EXPECT_EQ(tile->image().pixelSize(), QSize(256, 256));
    EXPECT_EQ(cache->baseCachePath(), cacheRoot() + "/QZMap/OpenStreetMap");
    QFile saved(tilePath("OpenStreetMap", 3, 5, 2));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), tile->imageData()); // as the server sent it
    for (const auto& request : server.http().requests())
        EXPECT_TRUE(request.header("User-Agent").startsWith("Tarvik/")) << request.target.constData();

    // The request count is taken before the second cache starts; the second cache must find the
    // tile on disk and leave the count unchanged.
    const int tileRequests = server.tileRequests();
    const auto second = makeCache();
    second->loadTileForZoom(3, 5, 2, false);
    ASSERT_TRUE(runUntil([&] { return second->tileForZoom(3, 5, 2)->hasImageData(); }));
    EXPECT_EQ(server.tileRequests(), tileRequests);
    EXPECT_EQ(QZMapTileImage::mainThreadDecodeCount(), decodesBefore);
}

TEST_F(QZMapTileCacheTest, CacheFilesAreUsedWhileTheirAgeAllows)
{
    // The clock is frozen so writeFile and the cache measure file ages from the same instant.
    platform::ScopedManualClock clock(platform::Date::now());
    // A second provider whose own age limit, as the cases below show, keeps a 6-day-old file and
    // fetches again for an 8-day-old one.
    const auto oneDayProvider = std::make_shared<QZMapProvider>(QStringLiteral("One Day"), QString(), false,
                                                                QString(), QString(), 1, false, 1.0);
    struct Case {
        QString provider;
        QZMapProviderRef ref;
        double ageDays;
        bool fetched;
    };
    // Each case writes a grey file with the given age; fetched tells whether the cache should ask
    // the server and so replace the file. At 119.5 days the file is still inside 120 days and is
    // kept.
    const QList<Case> cases = {
        {"OpenStreetMap", nullptr, 121.0, true},   // too old for 120 days: fetched and overwritten
        {"OpenStreetMap", nullptr, 119.5, false},
        {"OpenStreetMap", nullptr, -1.5, true},    // more than a day ahead
        {"One Day", oneDayProvider, 6.0, false},   // never fetched again within 7 days
        {"One Day", oneDayProvider, 8.0, true},
    };
    // Each case uses its own row, so no case reads a file or tile left behind by the one before
    // it.
    int y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.provider).arg(c.ageDays).toStdString());
        const QString path = tilePath(c.provider, 4, 1, y);
        writeFile(path, oldTile(), c.ageDays);
        const auto cache = makeCache(c.ref);
        const int before = server.tileRequests();
        cache->loadTileForZoom(4, 1, y, true);
        ASSERT_TRUE(runUntilIdle(cache));
        EXPECT_EQ(server.tileRequests() - before, c.fetched ? 1 : 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file still equals oldTile() exactly when no fetch happened; a fetch writes the
        // server's tile over it.
        EXPECT_EQ(file.readAll() == oldTile(), !c.fetched);
        ++y;
    }
}

TEST_F(QZMapTileCacheTest, BrokenCacheFilesCountAsAbsent)
{
    const auto cache = makeCache();
    writeFile(tilePath("OpenStreetMap", 5, 0, 0), QByteArray(), 0);          // empty
    writeFile(tilePath("OpenStreetMap", 5, 0, 1), "<html>portal</html>", 0); // not an image
    QDir().mkpath(tilePath("OpenStreetMap", 5, 0, 2));                       // a folder
    for (int y = 0; y < 3; ++y)
        cache->loadTileForZoom(5, 0, y, true);
    ASSERT_TRUE(runUntilIdle(cache));
    // All three entries count as absent, so each costs exactly one request.
    EXPECT_EQ(server.tileRequests(), 3);
    for (int y = 0; y < 2; ++y)
        EXPECT_TRUE(cache->tileForZoom(5, 0, y)->hasImageData()) << y;
    // The folder stays; the tile is shown all the same, and logged as not saved.
    EXPECT_TRUE(cache->tileForZoom(5, 0, 2)->hasImageData());
}

TEST_F(QZMapTileCacheTest, WaitingListQueuesOnceDropsUnusedAndTakesPriorityFirst)
{
    // Each tile answer is delayed 300 ms, so the first request is still busy while the others are
    // queued and the queue order can be read.
    server.setTileDelay(300);
    preferences->setLogRequestURLFormat(QString()); // no usage report taking a turn
    const auto cache = makeCache();
    // Queue trace: 6/0/0 leaves at once and is not listed; 1, 2, 3, 10 and 11 are appended in call
    // order; the repeated 10 adds nothing; priority tile 12 goes to the front, giving 12, 1, 2, 3,
    // 10, 11.
    cache->loadTileForZoom(6, 0, 0, false); // starts at once; the others wait for it
    for (int x = 1; x < 4; ++x)
        cache->loadTileForZoom(6, x, 0, false);
    cache->loadTileForZoom(6, 10, 1, false);
    cache->loadTileForZoom(6, 11, 1, false);
    cache->loadTileForZoom(6, 10, 1, false); // already waiting
    cache->loadTileForZoom(6, 12, 1, true);
    QStringList waiting;
    for (const QZMapTileRef& tile : cache->loadingQueue())
        waiting.append(QString::number(tile->x()));
    EXPECT_EQ(waiting, QStringList({"12", "1", "2", "3", "10", "11"}));
    // The tile is marked unused before the event loop runs, so it is taken off the waiting list
    // and never requested.
    cache->tileForZoom(6, 11, 1)->setIsUsed(false); // scrolled out of view
    ASSERT_TRUE(runUntilIdle(cache));

    QStringList order;
    for (const auto& request : server.http().requests())
        if (request.path().endsWith(".png"))
            order.append(QString::fromLatin1(request.path().mid(3)));
    // The priority tile and the newest tiles go first; the oldest (6/1/0) waits for a free slot.
    ASSERT_EQ(order.size(), 6);
    // 6/0/0 was already sent before the others were queued, so it comes first; 6/1/0 was queued
    // earliest of the ordinary tiles yet is sent last.
    EXPECT_EQ(order.first(), QStringLiteral("6/0/0.png"));
    EXPECT_EQ(order.last(), QStringLiteral("6/1/0.png"));
    EXPECT_TRUE(order.contains(QStringLiteral("6/12/1.png")));
    EXPECT_FALSE(order.contains(QStringLiteral("6/11/1.png")));
    // The dropped tile is left neither loading nor holding data.
    EXPECT_FALSE(cache->tileForZoom(6, 11, 1)->loading());
    EXPECT_FALSE(cache->tileForZoom(6, 11, 1)->hasImageData());
}

TEST_F(QZMapTileCacheTest, PlaceholdersComeFromParentQuartersAndChildComposites)
{
    const auto cache = makeCache();
    // Loading is off so every image comes from a placeholder; the closing check confirms no tile
    // request was made.
    preferences->setTileLoadingDisabled(true);
    // A parent of four coloured quarters.
    QImage parentBitmap(256, 256, QImage::Format_ARGB32_Premultiplied);
    const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Quarter index i fills column i % 2 and row i / 2: red top-left, green top-right, blue
    // bottom-left, yellow bottom-right.
    for (int i = 0; i < 4; ++i)
        for (int py = 0; py < 128; ++py)
            for (int px = 0; px < 128; ++px)
                parentBitmap.setPixelColor((i % 2) * 128 + px, (i / 2) * 128 + py, quarters[i]);
    // z 0 and z 17 test the lowest parent and the one whose children are z 18.
    for (const qint64 z : {0, 17}) {
        cache->tileWithZoom(z, 0, 0)->setImageData("bytes", platform::Image::fromBitmap(parentBitmap));
        // Child (z + 1, 1, 0) is column 1, row 0 of the four tiles under (z, 0, 0), so it shows
        // the parent's top-right quarter enlarged, and pixel (10, 10) is green.
        cache->loadTileForZoom(z + 1, 1, 0, false);
        const QZMapTileRef child = cache->tileForZoom(z + 1, 1, 0);
        EXPECT_EQ(child->placeholderMode(), QZMapTile::kParentPlaceholder);
        EXPECT_EQ(child->image().bitmap().pixelColor(10, 10), QColor(Qt::green)); // top-right quarter
        EXPECT_FALSE(child->hasImageData());
    }
    // The z 0 tile never gets a parent quarter.
    cache->removeTileAtZoom(0, 0, 0);
    // Once the z 0 tile is removed and loaded again, it has no parent to borrow from.
    cache->loadTileForZoom(0, 0, 0, false);
    EXPECT_FALSE(cache->tileForZoom(0, 0, 0)->isUsingImagePlaceholder());

    // Four children make a composite; at z 18 they would be z 19 tiles and are never asked for.
    for (const qint64 z : {3, 18}) {
        // (z + 1, i % 2, i / 2) are the four children of (z, 0, 0), each drawn from its own
        // address so their pixels differ.
        for (int i = 0; i < 4; ++i)
            cache->tileWithZoom(z + 1, i % 2, i / 2)
                ->setImageData("bytes", platform::Image::fromBitmap(drawnTile(int(z) + 1, i % 2, i / 2, 256)));
        cache->loadTileForZoom(z, 0, 0, false);
        const QZMapTileRef tile = cache->tileForZoom(z, 0, 0);
        SCOPED_TRACE(z);
        if (z == 18) {
            EXPECT_NE(tile->placeholderMode(), QZMapTile::kChildrenPlaceholder);
            continue;
        }
        ASSERT_EQ(tile->placeholderMode(), QZMapTile::kChildrenPlaceholder);
        const QImage composite = tile->image().bitmap();
        EXPECT_EQ(composite.size(), QSize(256, 256));
        // Pixel (140, 140) lies in the bottom-right quarter; each child is shrunk by half, so it
        // maps to ((140 - 128) * 2, (140 - 128) * 2) = (24, 24) in child (1, 1).
        EXPECT_EQ(composite.pixelColor(140, 140), drawnTile(int(z) + 1, 1, 1, 256).pixelColor(24, 24));
    }
    EXPECT_EQ(server.tileRequests(), 0);
}

TEST_F(QZMapTileCacheTest, DiskCacheDisabledStillDownloads)
{
    preferences->setDiskCacheDisabled(true);
    const auto cache = makeCache();
    cache->loadTileForZoom(2, 1, 1, true);
    ASSERT_TRUE(runUntil([&] { return cache->tileForZoom(2, 1, 1)->hasImageData(); }));
    // With the disk cache off, not even the cache root folder is created.
    EXPECT_FALSE(QDir(cacheRoot()).exists());
}

TEST_F(QZMapTileCacheTest, ManyTilesAtOnceArePoliteToTheServer)
{
    server.setTileDelay(40);
    const auto cache = makeCache();
    // The overlay cache uses the same host, so the server-side limits below count both caches
    // together.
    const auto overlay = makeCache(preferences->mapOverlayProviders().at(0)); // the same host, another cache
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Tiles with (x + y) % 3 == 0 are priority, mixing priority and ordinary entries in
            // one queue.
            cache->loadTileForZoom(6, x, y, (x + y) % 3 == 0);
            if (x < 2)
                overlay->loadTileForZoom(6, x, y, false);
        }
    ASSERT_TRUE(runUntilIdle(cache));
    ASSERT_TRUE(runUntilIdle(overlay));
    // The cache's own peak of concurrent retrievals stays within its maximum yet reaches at least
    // 2, while the host never sees more than 2 requests or connections at once across both caches.
    EXPECT_LE(cache->retrievalHighWaterMark(), QZMapTileCache::kMaximumConcurrentRetrievals);
    EXPECT_GE(cache->retrievalHighWaterMark(), 2);
    EXPECT_LE(server.http().maxConcurrentRequests(), 2);
    EXPECT_LE(server.http().maxConcurrentConnections(), 2);
    QSet<QByteArray> tiles;
    int tileRequests = 0;
    for (const auto& request : server.http().requests()) {
        EXPECT_TRUE(request.header("User-Agent").startsWith("Tarvik/"));
        if (request.path().endsWith(".png")) {
            // Dropping the first two characters turns "/b/6/1/0.png" into "/6/1/0.png", so the
            // same tile counts once whichever subdomain served it.
            tiles.insert(request.path().mid(2));
            ++tileRequests;
        }
    }
    // 64 from the 8x8 grid plus 16 overlay tiles (columns 0 and 1 over 8 rows).
    EXPECT_EQ(tileRequests, 64 + 16);
    EXPECT_EQ(tiles.size(), 64); // both caches fetch the same addresses, each once
    for (const QZMapTileRef& tile : cache->tileList())
        EXPECT_TRUE(tile->hasImageData());

    server.http().clearLog();
    // A fresh cache over the same disk finds all 64 tiles saved and asks for none.
    const auto again = makeCache();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            again->loadTileForZoom(6, x, y, false);
    ASSERT_TRUE(runUntilIdle(again));
    EXPECT_EQ(server.tileRequests(), 0);
}

TEST_F(QZMapTileCacheTest, ServerFailuresLeavePlaceholdersAndAreNotAskedAgainAtOnce)
{
    platform::ScopedManualClock clock(platform::Date::now());
    const auto cache = makeCache();
    // A 0.3 s time-out makes the 3000 ms stall fail long before it would answer.
    cache->setRequestTimeout(0.3);
    HttpResponse failure;
    failure.status = 503;
    // Overrides match by path prefix, so each subdomain and zoom pair gets one kind of failure: a
    // 503, a stall past the time-out, an HTML page, a PNG-typed body, and a connection closed
    // without an answer.
    server.setOverride("/a/9/", failure);
    HttpResponse stall;
    stall.delayMs = 3000;
    server.setOverride("/b/9/", stall);
    HttpResponse portal;
    portal.contentType = "text/html";
    portal.body = "<html><body>Please log in to the hotel Wi-Fi</body></html>";
    server.setOverride("/c/9/", portal);
    HttpResponse huge;
    huge.contentType = "image/png";
    huge.body = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200004e2000004e2008020000006c12d16e0000001149444154789c6360"
                                    "1805a360140c77000003e80001b3a6d3460000000049454e44ae426082");
    server.setOverride("/a/10/", huge);
    HttpResponse closed;
    closed.closeWithoutAnswer = true;
    server.setOverride("/b/10/", closed);

    // Subdomains: (x + y) mod 3 picks a, b, c.
    const QList<std::tuple<int, int, int>> failing = {{9, 0, 0}, {9, 1, 0}, {9, 2, 0}, {10, 0, 0}, {10, 1, 0}};
    // (9,0,0) maps to a, (9,1,0) to b, (9,2,0) to c, (10,0,0) to a and (10,1,0) to b, so each tile
    // meets exactly one override.
    for (const auto& [z, x, y] : failing)
        cache->loadTileForZoom(z, x, y, true);
    ASSERT_TRUE(runUntilIdle(cache));
    for (const auto& [z, x, y] : failing) {
        EXPECT_FALSE(cache->tileForZoom(z, x, y)->hasImageData()) << z << "/" << x;
        EXPECT_FALSE(QFileInfo::exists(tilePath("OpenStreetMap", z, x, y))) << z << "/" << x;
    }

    // A failing tile asked for 100 times within a minute reaches the server at 0 s and 30 s.
    for (int i = 0; i < 100; ++i) {
        // (3 + 0) mod 3 = 0 picks subdomain a, so every request meets the 503. Each round runs
        // until idle before the clock moves 0.6 s, so 100 rounds span 60 s.
        cache->loadTileForZoom(9, 3, 0, true);
        ASSERT_TRUE(runUntilIdle(cache));
        clock.advance(0.6);
    }
    EXPECT_EQ(server.http().requestCount("/a/9/3/0.png"), 2);
}

TEST_F(QZMapTileCacheTest, SynchronousLoadingDeliversAtOnce)
{
    // With synchronous loading the tile has data as soon as loadTileForZoom returns, with no event
    // loop run.
    preferences->setSynchronousTileLoading(true);
    const auto cache = makeCache();
    cache->loadTileForZoom(1, 0, 1, false);
    EXPECT_TRUE(cache->tileForZoom(1, 0, 1)->hasImageData());
    EXPECT_FALSE(cache->tileForZoom(1, 0, 1)->loading());
}

TEST_F(QZMapTileCacheTest, UnusedTilesArePrunedBeyondTheThreshold)
{
    preferences->setTileLoadingDisabled(true);
    const auto cache = makeCache();
    // Exactly kPruneThreshold tiles are made through tileWithZoom, which never marks a tile used;
    // the next load takes the count past the threshold, and pruning keeps only the used tile.
    for (qint64 i = 0; i < QZMapTileCache::kPruneThreshold; ++i)
        cache->tileWithZoom(16, i, 0); // made, never asked for by a view
    cache->loadTileForZoom(16, 0, 1, false);
    EXPECT_EQ(cache->tileList().size(), 1);
    EXPECT_TRUE(cache->tileList().first()->isUsed());
}

TEST_F(QZMapTileCacheTest, ACacheEndsItsRequestsAtOnceWhenItsHostNeverAnswers)
{
    // Connections taken and never answered, as a broken network can look.
    tarvik::test::TestHttpServer silent([](const tarvik::test::HttpRequest&) {
        HttpResponse response;
        response.noAnswer = true;
        return response;
    });
    // The tile template now points at the silent server with no subdomains.
    server.setMapURLBody(tarvik::test::mapURLAnswer(QJsonObject{
        {"loresURL", silent.baseURL() + "/{z}/{x}/{y}.png"}, {"hiresURL", ""}, {"subdomains", QJsonArray()}}));
    std::shared_ptr<QZMapTileCache> cache = makeCache();
    for (int x = 0; x < 8; ++x)
        cache->loadTileForZoom(5, x, 3, false);
    // Two requests hold the host's slots, two more retrievals wait for them. The server counts a
    // connection before it has read the request, which an ended connection can then discard.
    ASSERT_TRUE(runUntil([&] {
        return silent.openConnections() == 2 && silent.requests().size() == 2 && cache->retrievalHighWaterMark() == 4;
    }));

    // The fixture's caches are cleared so the local pointer is the last owner and reset() destroys
    // the cache.
    caches.clear();
    QElapsedTimer timer;
    timer.start();
    cache.reset();
    // Destroying the cache must return within a second instead of waiting for request time-outs.
    EXPECT_LT(timer.elapsed(), 1000);
    // The requests were ended, well before their time-out, and the waiting ones sent nothing.
    EXPECT_TRUE(runUntil([&] { return silent.openConnections() == 0; }, 3000));
    // Still only the two requests that were read; the two retrievals that were waiting sent
    // nothing.
    EXPECT_EQ(silent.requests().size(), 2);
}
