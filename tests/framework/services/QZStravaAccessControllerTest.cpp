#include "framework/services/QZStravaAccessController.h"

#include "framework/common/ServiceJSONKeys.h"
#include "framework/controls/QZLinkOpener.h"
#include "framework/map/QZMapExtents.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::TestHttpServer;

namespace {

// Strava's API as the client speaks it: activities 1…count (plus any given ids), their
// details, laps and streams, the token endpoint and segments.
struct StravaStandIn {
    // Activities are listed in this order and cut into pages by the page and per_page query
    // values.
    QList<qint64> activityIds;
    // Paths in this set get a 500 before any other routing, the token endpoint included.
    QSet<QByteArray> failingPaths;
    // The same answer serves both the refresh grant and the code exchange.
    QByteArray tokenAnswer = R"({"access_token":"fresh","refresh_token":"r2","expires_at":4102444800})";
    // Ids missing from the map read as not starred, because QMap::value yields false for them.
    QMap<qint64, bool> segmentsStarred;
    QByteArray exploreAnswer = R"({"segments":[{"id":501},{"id":502}]})";

    HttpResponse operator()(const HttpRequest& r) const
    {
        const QByteArray path = r.path();
        if (failingPaths.contains(path))
            return HttpResponse::text("failed", 500);
        if (path == "/oauth/token")
            return HttpResponse::text(tokenAnswer);
        // Any API route needs some Authorization header but does not check its value. Tests check
        // the exact Bearer value themselves.
        if (r.header("Authorization").isEmpty())
            return HttpResponse::text("no token", 401);
        // mid(path.size() + 1) skips the path and the '?' that follows it, leaving the decoded
        // query.
        const QUrlQuery query(QUrl::fromPercentEncoding(r.target.mid(path.size() + 1)));
        if (path == "/api/v3/athlete/activities") {
            const int page = query.queryItemValue("page").toInt();
            const int perPage = query.queryItemValue("per_page").toInt();
            QJsonArray list;
            // Page p covers indexes (p−1)·perPage up to p·perPage, clipped to the list. With 31
            // ids and 30 per page, page 1 returns ids 1–30, page 2 returns id 31 alone, and any
            // later page is empty.
            for (qsizetype i = (page - 1) * perPage; i < std::min<qsizetype>(activityIds.size(), page * perPage); ++i)
                list.append(QJsonObject{{"id", activityIds[i]}, {"name", "summary"}, {"type", "Run"}});
            return HttpResponse::text(QJsonDocument(list).toJson(QJsonDocument::Compact));
        }
        if (path == "/api/v3/segments/explore")
            return HttpResponse::text(exploreAnswer);
        // Splitting "/api/v3/activities/7" yields "", "api", "v3", "activities", "7". The resource
        // name is therefore parts[3] and its id parts[4]; laps add a sixth part and streams a
        // seventh.
        const QList<QByteArray> parts = path.split('/');
        if (parts.size() >= 5 && parts[3] == "segments") {
            const qint64 id = parts[4].toLongLong();
            return HttpResponse::text(QJsonDocument(QJsonObject{{"id", id}, {"starred", segmentsStarred.value(id)}}).toJson());
        }
        if (parts.size() == 5 && parts[3] == "activities")
            return HttpResponse::text("{\"id\":" + parts[4] + ",\"name\":\"details\",\"type\":\"Run\"}");
        if (parts.size() == 6 && parts[5] == "laps")
            return HttpResponse::text(R"([{"lap_index":1,"elapsed_time":60}])");
        if (parts.size() == 7 && parts[5] == "streams")
            return HttpResponse::text(R"([{"type":"time","data":[0,1]}])");
        return HttpResponse::text("no route", 404);
    }
};

struct StravaLoginDelegate : QZAuthorizationAccessControllerDelegate {
    QStringList events;
    void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("finished");
    }
    void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("cancelled");
    }
    void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController&, const QVariant&) override {}
    void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController&, bool success) override
    {
        events.append(success ? "updated" : "update failed");
    }
};

struct StravaObjectsDelegate : QZCloudAccessControllerDownloadDelegate {
    QVariantList objects;
    // Each entry records the success log's size when an object is delivered, which shows whether
    // the state was updated before the hand-over.
    QList<qsizetype> stateSizes;
    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override {}
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController&) override {}
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController&, bool) override {}
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController& c, const QVariant& object,
                                                        const QVariant&) override
    {
        objects.append(object);
        stateSizes.append(
            c.downloadState().valueForKey(kQZStravaDownloadStateSuccessfullyRetrievedActivities).items().size());
    }
};

struct StravaLinkRecorder : QZLinkOpener {
    QList<QUrl> opened;
    void openURL(const QUrl& url) override { opened.append(url); }
};

// Points the Strava endpoints at the stand-in for the life of a test.
class StravaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // HOME is saved and redirected so anything the client writes under HOME lands in the
        // temporary folder.
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        // Removing the three overrides sends later tests back to the default addresses.
        for (const char* kind : {"Authorization", "Token", "API"})
            platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Strava.%1").arg(kind));
    }
    static void pointAt(const TestHttpServer& server)
    {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setObject(server.baseURL(), QStringLiteral("QZServiceURL.Strava.Authorization"));
        defaults.setObject(server.baseURL(), QStringLiteral("QZServiceURL.Strava.Token"));
        defaults.setObject(server.baseURL() + "/api/v3", QStringLiteral("QZServiceURL.Strava.API"));
    }
    static QVariantMap authorizationInfo(double secondsToExpiry)
    {
        // The expiry is taken relative to Clock::current, so it follows a manual clock when a test
        // has installed one.
        const platform::Date expiry = platform::Date::fromUnixTime(platform::Clock::current().now().timeIntervalSince1970()
                                                                  + secondsToExpiry);
        return {{kQZStravaAccessInfoAccessTokenKey, "stored"},
                {kQZStravaAccessInfoRefreshTokenKey, "r1"},
                {kQZStravaAccessInfoExpiryKey, expiry.toDateTime()}};
    }
    static std::unique_ptr<QZStravaAccessController> makeClient(qint64 syncDays = 0,
                                                                QZAuthorizationAccessControllerDelegate* delegate = nullptr)
    {
        auto client = std::make_unique<QZStravaAccessController>("id", 0, syncDays, "secret", delegate);
        // An expiry a day away lies well outside the refresh window, so building the client causes
        // no token request.
        client->setAuthorizationInfo(authorizationInfo(86400));
        return client;
    }
    static QVariantList activitiesOf(const QZStravaAccessController& client)
    {
        const QVariantList output = client.outputDataObjects();
        // Output is expected as a single root object; anything else is read as no activities.
        if (output.size() != 1)
            return {};
        return output[0].toMap().value(kQZStravaRootJSONObjectName).toMap().value(kQZStravaActivitiesJSONObjectName).toList();
    }
    static QList<qint64> range(qint64 count)
    {
        QList<qint64> ids;
        for (qint64 i = 1; i <= count; ++i)
            ids.append(i);
        return ids;
    }

    QTemporaryDir home;
    QByteArray savedHome;
};

} // namespace

TEST_F(StravaTest, ListsPagesOfThirtyAndSkipsWhatWasDownloaded)
{
    StravaStandIn standIn;
    // 31 activities are one more than a page, which forces a second listing request.
    standIn.activityIds = range(31);
    TestHttpServer server(standIn);
    pointAt(server);
    auto client = makeClient(30);
    ASSERT_TRUE(client->doDownload());
    const QVariantList activities = activitiesOf(*client);
    ASSERT_EQ(activities.size(), 31);
    EXPECT_EQ(activities[0].toMap().value(kQZStravaActivityDetailsJSONObjectName).toMap().value("name"), "details");
    // The first page comes back full with 30 entries, so the client asks again; the second page,
    // holding one entry, ends the listing.
    EXPECT_EQ(server.requestCount("/api/v3/athlete/activities"), 2);
    for (const HttpRequest& r : server.requests())
        if (r.path() == "/api/v3/athlete/activities") {
            EXPECT_EQ(r.header("Authorization"), "Bearer stored");
            // A sync period of 30 days is expected to add an after= cut-off to every listing
            // request.
            EXPECT_TRUE(r.target.contains("per_page=30"));
            EXPECT_TRUE(r.target.contains("after="));
        }
    const platform::CodedValue state =
        client->downloadState().valueForKey(kQZStravaDownloadStateSuccessfullyRetrievedActivities);
    ASSERT_EQ(state.items().size(), 31);
    // Ids are stored as numbers, not strings, which the 64-bit test below relies on.
    EXPECT_EQ(state.items()[0].kind(), platform::CodedValue::Kind::Number);

    // The next run with the stored state fetches no details.
    server.clearLog();
    auto rerun = makeClient(30);
    rerun->setDownloadState(client->downloadState());
    tarvik::test::LogCapture log;
    EXPECT_TRUE(rerun->doDownload());
    EXPECT_TRUE(log.lines.contains("Items available: 31; already downloaded: 31; will download: 0"));
    // Only the two listing pages are requested again, because every listed id is already in the
    // state, so no details, laps or streams are fetched.
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(activitiesOf(*rerun).isEmpty());
}

TEST_F(StravaTest, AShortPageEndsTheListingAndNoCutOffSendsNoAfter)
{
    StravaStandIn standIn;
    // 29 activities fill less than a page of 30, so one listing request ends the loop.
    standIn.activityIds = range(29);
    TestHttpServer server(standIn);
    pointAt(server);
    // The test expects the client to write the activity list and each activity, named by id, into
    // this debug folder under HOME when the folder exists.
    ASSERT_TRUE(QDir(home.path()).mkpath("Tarvik-Debug/Strava"));
    auto client = makeClient(0);
    ASSERT_TRUE(client->doDownload());
    EXPECT_EQ(activitiesOf(*client).size(), 29);
    ASSERT_EQ(server.requestCount("/api/v3/athlete/activities"), 1);
    EXPECT_FALSE(server.requests()[0].target.contains("after="));
    EXPECT_TRUE(QFile::exists(home.filePath("Tarvik-Debug/Strava/activitylist.json")));
    EXPECT_TRUE(QFile::exists(home.filePath("Tarvik-Debug/Strava/29.json")));
}

TEST_F(StravaTest, IdsStayExact64BitIntegers)
{
    StravaStandIn standIn;
    const qint64 big = 9007199254740993; // 2^53 + 1: a double would round it
    standIn.activityIds = {big};
    TestHttpServer server(standIn);
    pointAt(server);
    auto client = makeClient();
    ASSERT_TRUE(client->doDownload());
    // Request counts match by prefix, so the three requests here are the activity's details, laps
    // and streams, each addressed by the exact id.
    EXPECT_EQ(server.requestCount("/api/v3/activities/9007199254740993"), 3);
    EXPECT_EQ(client->downloadState().valueForKey(kQZStravaDownloadStateSuccessfullyRetrievedActivities).items()[0].toInteger(),
              big);
}

TEST_F(StravaTest, FailedPartsFallBackOrStayOut)
{
    StravaStandIn standIn;
    standIn.activityIds = {7};
    // The stream path lists the stream types with encoded commas, exactly as the client sends
    // them.
    standIn.failingPaths = {"/api/v3/activities/7", "/api/v3/activities/7/laps",
                            "/api/v3/activities/7/streams/"
                            "time%2Clatlng%2Cdistance%2Caltitude%2Cvelocity_smooth%2Cheartrate%2Ccadence%2Cwatts%2Ctemp%2Cmoving"};
    TestHttpServer server(standIn);
    pointAt(server);
    auto client = makeClient();
    ASSERT_TRUE(client->doDownload());
    const QVariantList activities = activitiesOf(*client);
    ASSERT_EQ(activities.size(), 1);
    const QVariantMap wrapper = activities[0].toMap();
    // When the details request fails, the summary from the listing stands in for it. Failed laps
    // and streams are left out of the wrapper entirely.
    EXPECT_EQ(wrapper.value(kQZStravaActivityDetailsJSONObjectName).toMap().value("name"), "summary");
    EXPECT_FALSE(wrapper.contains(kQZStravaActivityLapsJSONObjectName));
    EXPECT_FALSE(wrapper.contains(kQZStravaActivityStreamsJSONObjectName));
    // The streams went out with their type list encoded.
    EXPECT_EQ(server.requestCount("/api/v3/activities/7/streams/time%2Clatlng%2C"), 1);
}

TEST_F(StravaTest, SendingIndividuallyAnswersNoAndUpdatesTheStateFirst)
{
    StravaStandIn standIn;
    standIn.activityIds = range(2);
    TestHttpServer server(standIn);
    pointAt(server);
    auto client = makeClient();
    StravaObjectsDelegate objects;
    client->setDownloadDelegate(&objects);
    client->setSendIndividualObjectsOnBackgroundThread(true);
    // When objects go to the delegate one by one, doDownload is expected to answer false and leave
    // the output list empty.
    EXPECT_FALSE(client->doDownload());
    EXPECT_TRUE(client->outputDataObjects().isEmpty());
    ASSERT_EQ(objects.objects.size(), 2);
    // The sizes 1 and 2 show that each id was added to the success log before its object was
    // delivered.
    EXPECT_EQ(objects.stateSizes, (QList<qsizetype>{1, 2}));
}

TEST_F(StravaTest, RefreshesOnlyWithinHalfAnHourOfExpiry)
{
    StravaStandIn standIn;
    TestHttpServer server(standIn);
    pointAt(server);
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    const struct {
        double secondsToExpiry;
        int refreshes;
    } cases[] = {{1799, 1}, {1801, 0}, {-5, 1}};
    for (const auto& c : cases) {
        server.clearLog();
        StravaLoginDelegate delegate;
        QZStravaAccessController client("id", 0, 0, "secret", &delegate);
        client.setAuthorizationInfo(authorizationInfo(c.secondsToExpiry));
        EXPECT_FALSE(client.needsAuthorization()) << c.secondsToExpiry;
        // The refresh is expected to happen inside needsAuthorization itself, since the token
        // request is counted right after the call.
        EXPECT_EQ(server.requestCount("/oauth/token"), c.refreshes) << c.secondsToExpiry;
        if (c.refreshes) {
            EXPECT_TRUE(server.requests()[0].body.contains("grant_type=refresh_token"));
            EXPECT_TRUE(server.requests()[0].body.contains("refresh_token=r1"));
            EXPECT_EQ(client.authorizationInfo().toMap().value(kQZStravaAccessInfoAccessTokenKey), "fresh");
            EXPECT_EQ(delegate.events, QStringList{"updated"});
        }
    }
}

TEST_F(StravaTest, ABareStoredTokenIsUpgradedOnceWhateverTheOutcome)
{
    StravaStandIn standIn;
    standIn.failingPaths = {"/oauth/token"};
    TestHttpServer server(standIn);
    pointAt(server);
    StravaLoginDelegate delegate;
    QZStravaAccessController client("id", 0, 0, "secret", &delegate);
    // A stored token with neither refresh token nor expiry.
    client.setAuthorizationInfo(QVariantMap{{kQZStravaAccessInfoAccessTokenKey, "legacy"}});
    EXPECT_TRUE(client.needsAuthorization());
    ASSERT_EQ(server.requestCount("/oauth/token"), 1);
    // The bare token is sent as the refresh token.
    EXPECT_TRUE(server.requests()[0].body.contains("refresh_token=legacy"));
    EXPECT_TRUE(client.needsAuthorization());
    // The second query sends nothing more; a single upgrade attempt is made even though it failed.
    EXPECT_EQ(server.requestCount("/oauth/token"), 1);
    EXPECT_EQ(delegate.events, QStringList{"update failed"});
}

TEST_F(StravaTest, AuthorizationInfoTakesEitherKindOfDate)
{
    const platform::Date expiry = platform::Date::fromUnixTime(4102444800.0);
    // The expiry may be stored either as a platform Date or as a QDateTime, and both must restore
    // the same instant.
    for (const QVariant& value : {QVariant::fromValue(expiry), QVariant(expiry.toDateTime())}) {
        QZStravaAccessController client("id", 0, 0, "secret", nullptr);
        client.setAuthorizationInfo(QVariantMap{{kQZStravaAccessInfoAccessTokenKey, "a"},
                                                {kQZStravaAccessInfoRefreshTokenKey, "r"},
                                                {kQZStravaAccessInfoExpiryKey, value}});
        ASSERT_TRUE(client.oauthCtrl().token());
        EXPECT_EQ(client.oauthCtrl().token()->expiry(), expiry);
        EXPECT_EQ(client.authorizationInfo().toMap().value(kQZStravaAccessInfoRefreshTokenKey), "r");
    }
}

TEST_F(StravaTest, TheLoginCarriesARandomStateAndFinishesOnlyWithAWholeToken)
{
    StravaLinkRecorder links;
    // Links go to the recorder instead of a browser; the shared opener is reset at the end of the
    // test.
    QZLinkOpener::setShared(&links);
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    // The first answer is an empty object and must cancel the login. The second carries a whole
    // token and must finish it.
    for (const QByteArray& answer : {QByteArray("{}"), StravaStandIn().tokenAnswer}) {
        StravaStandIn standIn;
        standIn.tokenAnswer = answer;
        TestHttpServer server(standIn);
        pointAt(server);
        StravaLoginDelegate delegate;
        QZStravaAccessController client("id", 0, 0, "secret", &delegate);
        links.opened.clear();
        client.startAuthorization();
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened[0]);
        const QString state = query.queryItemValue("state");
        // The state is expected to be 22 characters long.
        EXPECT_EQ(state.size(), 22);
        // The redirect_uri is decoded in full so it can serve as the base of a simulated callback.
        const QString callback = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        // A forged state is refused; the login's own goes on to the code exchange half a second later.
        EXPECT_FALSE(client.oauthAuthorizeController().processCallbackURL(callback + "?state=pv5pro&code=c0"));
        EXPECT_EQ(delegate.events, QStringList{"cancelled"});
        delegate.events.clear();
        EXPECT_TRUE(client.oauthAuthorizeController().processCallbackURL(callback + "?state=" + state + "&code=c1"));
        // The exchange is deferred, so no token request exists until the clock advances.
        EXPECT_EQ(server.requestCount("/oauth/token"), 0);
        clock.advance(0.6);
        ASSERT_EQ(server.requestCount("/oauth/token"), 1);
        EXPECT_TRUE(server.requests().last().body.contains("code=c1"));
        // An answer without a token is expected to cancel the login and leave the authorization
        // info invalid.
        EXPECT_EQ(delegate.events, QStringList{answer == "{}" ? "cancelled" : "finished"}) << answer.constData();
        EXPECT_EQ(client.authorizationInfo().isValid(), answer != "{}");
    }
    QZLinkOpener::setShared(nullptr);
}

TEST_F(StravaTest, SegmentsPreferStarredOnesThenExploreTheArea)
{
    StravaStandIn runningFallback;
    runningFallback.exploreAnswer = R"({"segments":[]})";
    // Exploration requests that carry activity_type get the empty fallback answer. A request
    // without it gets three segments, which forces the second search.
    TestHttpServer server([&](const HttpRequest& r) {
        // No running segments: the second exploration (without the type) finds some.
        if (r.path() == "/api/v3/segments/explore" && !r.target.contains("activity_type"))
            return HttpResponse::text(R"({"segments":[{"id":501},{"id":502},{"id":503}]})");
        return runningFallback(r);
    });
    pointAt(server);
    auto client = makeClient();
    client->prepareForDownloadingSegmentsForExtent(QZMapExtents::mapExtentsWithValues(47.1, 8.2, 47.3, 8.5), {11, 502},
                                                   true, {10, 11});
    tarvik::test::LogCapture log;
    ASSERT_TRUE(client->doDownload());
    const QVariantList segments = client->outputDataObjects();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].toMap().value("id").toLongLong(), 501);
    EXPECT_EQ(segments[1].toMap().value("id").toLongLong(), 503);
    EXPECT_EQ(server.requestCount("/api/v3/segments/10"), 1);
    EXPECT_EQ(server.requestCount("/api/v3/segments/11"), 0);
    EXPECT_EQ(server.requestCount("/api/v3/segments/502"), 0);
    // The bounds are the four extent values in the order given, printed with six decimals and
    // comma-separated with %2C, followed by the running type on the first search.
    EXPECT_EQ(server.requestCount("/api/v3/segments/explore?bounds=47.100000%2C8.200000%2C47.300000%2C8.500000&activity_type=running"), 1);
    EXPECT_TRUE(log.lines.contains("Strava Download: No segments found with running flag set, trying without"));
    EXPECT_TRUE(log.lines.contains("Ignoring Strava segment 11"));
}
