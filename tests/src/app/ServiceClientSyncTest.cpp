// Downloads of the service clients read into a document through the real sync manager,
// against loopback stand-ins of the services.
#include "SyncManagerTestSupport.h"

#include "framework/services/QZGarminConnectAccessController.h"
#include "framework/services/QZPolarAccessController.h"
#include "framework/services/QZStravaAccessController.h"
#include "framework/services/QZSuuntoMovescountAccessController.h"
#include "framework/services/QZWithingsAccessController.h"
#include "src/core/data/TarvikDataAuxiliaryProperties.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace tarvik::test;

namespace {

// Reads a sample file from the samples directory; if it cannot be opened, the failure is recorded
// and the bytes come back empty.
QByteArray serviceSyncSampleBytes(const QString& relative)
{
    QFile file(samplePath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
}

// Points one service's endpoint settings at a stand-in while it lives.
struct ServiceSyncURLs {
    QStringList keys;
    ServiceSyncURLs(const QString& service, const QStringList& kinds, const QString& url)
    {
        for (const QString& kind : kinds) {
            keys.append(QStringLiteral("QZServiceURL.%1.%2").arg(service, kind));
            platform::UserDefaults::standard().setObject(url, keys.last());
        }
    }
    ~ServiceSyncURLs()
    {
        for (const QString& key : keys)
            platform::UserDefaults::standard().removeObjectForKey(key);
    }
};

// In the test's clock (the data fixture's manual one).
QDateTime serviceSyncExpiry()
{
    // One day past the fixture clock's now, so the access tokens given to the controllers lie in
    // the future of the test's time.
    return platform::Clock::current().now().toDateTime().addDays(1);
}

} // namespace

TEST_F(SyncManagerTest, PolarExercisesReadAsTwoActivities)
{
    TARVIK_REQUIRE_SAMPLES();
    const QMap<QByteArray, QByteArray> files = {{"/v3/exercises/run/fit", serviceSyncSampleBytes("fit/garmin-fenix-5-run.fit")},
                                                {"/v3/exercises/bike/fit", serviceSyncSampleBytes("fit/garmin-fenix-5-bike.fit")}};
    TestHttpServer server([&](const HttpRequest& r) {
        if (r.path() == "/v3/exercises")
            return HttpResponse::text(R"([{"id":"run","start_time":"2020-05-01T07:30:00"},
                                          {"id":"bike","start_time":"2020-05-02T07:30:00"}])");
        return files.contains(r.path()) ? HttpResponse::text(files.value(r.path())) : HttpResponse::text("no", 404);
    });
    const ServiceSyncURLs urls("Polar", {"AccessLink"}, server.baseURL());
    manager->setCloudControllerFactory([](const TarvikSyncItem::Ref&) {
        auto polar = std::make_unique<QZPolarAccessController>("id", 0, 0, "secret", nullptr, QString(), "doc");
        polar->setAuthorizationInfo(QVariantMap{{kQZPolarAccessInfoAccessTokenKey, "tok"},
                                                {kQZPolarAccessInfoExpiryKey, serviceSyncExpiry()},
                                                {kQZPolarAccessInfoUserIdKey, "1"}});
        return polar;
    });
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypePolar, true, CodedDictionary{}));
    // ASSERT, since the checks below mean nothing if the run never ended.
    ASSERT_TRUE(waitForRunEnd());
    expectRunClosed();
    EXPECT_EQ(data->activities().size(), 2);
    EXPECT_EQ(finishedCount(), 2);
    // The trailing slash keeps the list request out of the count, leaving the two file downloads.
    EXPECT_EQ(server.requestCount("/v3/exercises/"), 2);
    const platform::CodedValue state = data->auxiliaryProperties()->polarDownloadState();
    // The stored Polar download state records both exercises as retrieved.
    EXPECT_EQ(state.valueForKey(kQZPolarDownloadStateSuccessfullyRetrievedActivities).items().size(), 2);
}

TEST_F(SyncManagerTest, WithingsMeasuresLandInTheAthleteLog)
{
    // Two days before the test clock's now, in whole seconds, so it can be compared exactly with
    // the item date below.
    const double day = double(platform::Clock::current().now().toDateTime().addDays(-2).toSecsSinceEpoch());
    // The value is scaled by ten to the power of unit: 7215 with -2 gives 72.15, the weight
    // checked at the end.
    const QJsonArray measures{QJsonObject{{"type", 1}, {"value", 7215}, {"unit", -2}},
                              QJsonObject{{"type", 6}, {"value", 185}, {"unit", -1}}};
    const QJsonObject group{{"grpid", 1}, {"attrib", 0}, {"date", day}, {"category", 1}, {"measures", measures}};
    const QJsonObject reply{{"status", 0}, {"body", QJsonObject{{"measuregrps", QJsonArray{group}}}}};
    TestHttpServer server([&](const HttpRequest& r) {
        return r.path() == "/measure" ? HttpResponse::text(QJsonDocument(reply).toJson()) : HttpResponse::text("no", 404);
    });
    const ServiceSyncURLs urls("Withings", {"API"}, server.baseURL());
    manager->setCloudControllerFactory([](const TarvikSyncItem::Ref&) {
        auto withings = std::make_unique<QZWithingsAccessController>("id", 0, 30, "secret", nullptr);
        withings->setAuthorizationInfo(QVariantMap{{kQZNokiaWithingsAccessInfoAccessTokenKey, "tok"},
                                                   {kQZNokiaWithingsAccessInfoRefreshTokenKey, "r"},
                                                   {kQZNokiaWithingsAccessInfoExpiryKey, serviceSyncExpiry()}});
        return withings;
    });
    const qsizetype before = data->athleteRef()->weightHistory().size();
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeWithings, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    expectRunClosed();
    const auto& log = data->athleteRef()->weightHistory();
    // The sync adds exactly one entry to the athlete's weight history.
    ASSERT_EQ(log.size(), before + 1);
    const auto& item = log.last();
    ASSERT_TRUE(item->date());
    EXPECT_EQ(item->date()->timeIntervalSince1970(), day);
    EXPECT_FLOAT_EQ(float(item->weight().toDouble()), 72.15f);
}

TEST_F(SyncManagerTest, StravaActivitiesReadIntoTheDocumentAndARerunFetchesNoneAgain)
{
    // 31 activities one hour apart, listed in pages of 30.
    TestHttpServer server([](const HttpRequest& r) {
        const QByteArray path = r.path();
        if (path == "/api/v3/athlete/activities") {
            // The target is the path then "?query"; mid skips the path and the "?". Page 1 yields
            // ids 1–30 and page 2 id 31. Page 3 starts at 61, past min(31, 90), so it is empty.
            const int page = QUrlQuery(QString::fromLatin1(r.target.mid(path.size() + 1))).queryItemValue("page").toInt();
            QJsonArray list;
            for (int id = (page - 1) * 30 + 1; id <= std::min(31, page * 30); ++id)
                list.append(QJsonObject{{"id", id}, {"type", "Run"}});
            return HttpResponse::text(QJsonDocument(list).toJson());
        }
        // A detail path such as "/api/v3/activities/7" splits into five parts, the first empty,
        // with the id last.
        const QList<QByteArray> parts = path.split('/');
        if (parts.size() == 5 && parts[3] == "activities") {
            const int id = parts[4].toInt();
            // Each id starts one hour after the one before, so no two activities share a start
            // time.
            const QDateTime start = QDateTime(QDate(2018, 4, 1), QTime(6, 0), Qt::UTC).addSecs(3600 * id);
            return HttpResponse::text(QJsonDocument(QJsonObject{{"id", id},
                                                                {"type", "Run"},
                                                                {"name", QStringLiteral("Run %1").arg(id)},
                                                                {"start_date", start.toString(Qt::ISODate)},
                                                                {"moving_time", 1200},
                                                                {"elapsed_time", 1260},
                                                                {"distance", 4000.0}})
                                          .toJson());
        }
        // Any other request gets an empty list.
        return HttpResponse::text("[]");
    });
    const ServiceSyncURLs urls("Strava", {"API"}, server.baseURL() + "/api/v3");
    manager->setCloudControllerFactory([this](const TarvikSyncItem::Ref&) {
        auto strava = std::make_unique<QZStravaAccessController>("id", 0, 0, "secret", nullptr);
        strava->setAuthorizationInfo(QVariantMap{{kQZStravaAccessInfoAccessTokenKey, "tok"},
                                                 {kQZStravaAccessInfoRefreshTokenKey, "r"},
                                                 {kQZStravaAccessInfoExpiryKey, serviceSyncExpiry()}});
        // The controller gets the document's stored download state, so the second run sees what
        // the first one recorded.
        strava->setDownloadState(data->auxiliaryProperties()->stravaDownloadState());
        return strava;
    });
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    expectRunClosed();
    EXPECT_EQ(data->activities().size(), 31);
    EXPECT_EQ(finishedCount(), 31);

    server.clearLog();
    LogCapture log;
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    // The rerun logs all 31 as already downloaded and makes no detail request.
    EXPECT_TRUE(log.lines.contains("Items available: 31; already downloaded: 31; will download: 0"));
    EXPECT_EQ(server.requestCount("/api/v3/activities/"), 0);
    EXPECT_EQ(data->activities().size(), 31);
}

TEST_F(SyncManagerTest, AGarminConnectListRefusedAfterSignInEndsWithTheServiceFailure)
{
    // The sign-in steps succeed; the activity list then answers 401.
    TestHttpServer server([](const HttpRequest& r) {
        const QByteArray path = r.path();
        // The sign-in POST answers with a page carrying a response_url ticket. The /modern page
        // then sets a session cookie. Every proxy call is refused with 401.
        if (path == "/sso/signin" && r.method == "POST")
            return HttpResponse::text("<script>var response_url = \"http://site/modern?ticket=ST-1-x\";</script>");
        if (path == "/modern")
            return HttpResponse::text("app").withHeader("Set-Cookie", "session=ok; Path=/");
        if (path.startsWith("/modern/proxy/"))
            return HttpResponse::text("denied", 401);
        return HttpResponse::text("page");
    });
    const ServiceSyncURLs urls("GarminConnect", {"Site", "SingleSignOn"}, server.baseURL());
    // Clears the controller's rate-limit state so an earlier test's waiting does not carry into
    // this one.
    QZGarminConnectAccessController::resetRateLimit();
    manager->setCloudControllerFactory([](const TarvikSyncItem::Ref&) {
        auto garmin = std::make_unique<QZGarminConnectAccessController>(0, 0);
        garmin->setAuthorizationInfo(QVariantMap{{kQZGarminConnectAccessInfoNameKey, "runner"},
                                                 {kQZGarminConnectAccessInfoPasswordKey, "pw"}});
        return garmin;
    });
    LogCapture log;
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeGarminConnect, true, CodedDictionary{}));
    // The rate limit waits on the fixture's manual clock, which the main thread moves on.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(0.1);
        return count(kTarvikSyncManagerFinishedDataImportNotificationName) > 0;
    }));
    expectRunClosed();
    // Exactly one list request: the refused list is not asked for again.
    EXPECT_EQ(server.requestCount("/modern/proxy/activitylist-service/"), 1);
    EXPECT_TRUE(data->activities().isEmpty());
    const QString failure = TarvikSyncManager::serviceFailureError(QStringLiteral("Garmin Connect")).localizedDescription();
    // The log must hold the sync manager's own service-failure message for this service.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Sync error: %1").arg(failure))) << log.lines.join("\n").toStdString();
}

TEST_F(SyncManagerTest, MovescountMovesReadOnceAndMovesAlreadySeenAreNotFetchedAgain)
{
    TestHttpServer server([](const HttpRequest& r) {
        // Every request must carry both keys in its query; otherwise 403.
        if (!r.target.contains("userkey=KEY") || !r.target.contains("appkey=app"))
            return HttpResponse::text("who?", 403);
        const QByteArray path = r.path();
        if (path == "/members/private")
            return HttpResponse::text(R"({"Username":"runner"})");
        if (path == "/moves/private")
            return HttpResponse::text(R"([{"MoveID":1,"LocalStartTime":"2016-03-01T08:00:00"},
                                          {"MoveID":2,"LocalStartTime":"2016-03-02T08:00:00"}])");
        const QList<QByteArray> parts = path.split('/');
        // A three-part path such as "/moves/1" is a move's header, whose start day is built from
        // the move id so the two moves fall on different days.
        if (parts.size() == 3) {
            const QString day = QStringLiteral("2016-03-0%1").arg(QString::fromLatin1(parts[2]));
            return HttpResponse::text(QJsonDocument(QJsonObject{{"MoveID", parts[2].toInt()},
                                                                {"LocalStartTime", day + "T08:00:00"},
                                                                {"Duration", 600},
                                                                {"TrackURI", "moves/" + QString::fromLatin1(parts[2]) + "/track"}})
                                          .toJson());
        }
        // The track gives five points one minute apart, with latitude rising slightly each minute.
        if (parts.size() == 4 && parts[3] == "track") {
            const QString day = QStringLiteral("2016-03-0%1").arg(QString::fromLatin1(parts[2]));
            QJsonArray points;
            for (int minute = 0; minute < 5; ++minute)
                points.append(QJsonObject{{"LocalTime", QStringLiteral("%1T08:0%2:00").arg(day).arg(minute)},
                                          {"Latitude", 60 + parts[2].toInt() + minute * 0.001},
                                          {"Longitude", 25}});
            return HttpResponse::text(QJsonDocument(QJsonObject{{"TrackPoints", points}}).toJson());
        }
        return HttpResponse::text("no route", 404);
    });
    const ServiceSyncURLs urls("Movescount", {"API"}, server.baseURL() + "/");
    manager->setCloudControllerFactory([this](const TarvikSyncItem::Ref&) {
        auto movescount = std::make_unique<QZSuuntoMovescountAccessController>("app", 0, 0, nullptr);
        movescount->setAuthorizationInfo(QVariantMap{{kQZSuuntoMovescountAccessInfoAccessEmailKey, "runner@example.org"},
                                                     {kQZSuuntoMovescountAccessInfoAccessUserkeyKey, "KEY"}});
        // The document's stored download state is passed in, so moves seen in the first run are
        // known to the second.
        movescount->setDownloadState(data->auxiliaryProperties()->suuntoMovescountDownloadState());
        return movescount;
    });
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeSuuntoMovescount, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    expectRunClosed();
    EXPECT_EQ(data->activities().size(), 2);
    // The prefix "/moves/1" counts both the header and the track request of move 1.
    EXPECT_EQ(server.requestCount("/moves/1"), 2); // header and track

    server.clearLog();
    manager->syncUsingItem(TarvikSyncItem::itemWithType(TarvikSyncItemTypeSuuntoMovescount, true, CodedDictionary{}));
    ASSERT_TRUE(waitForRunEnd());
    // The list is still requested on the rerun; only the per-move requests are skipped.
    EXPECT_EQ(server.requestCount("/moves/private"), 2);
    EXPECT_EQ(server.requestCount("/moves/1"), 0);
    EXPECT_EQ(server.requestCount("/moves/2"), 0);
    EXPECT_EQ(data->activities().size(), 2);
}
