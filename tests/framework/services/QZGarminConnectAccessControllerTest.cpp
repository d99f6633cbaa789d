/*
 * Runs the Garmin Connect client against one loopback HTTP server that answers for both the site
 * and its sign-in service, so each test sees the whole exchange from cookies to JSON. The fixture
 * points HOME at a temporary directory, points both service URL defaults at the server, and resets
 * the class-wide rate limit before and after each test. The tests cover the sign-in chain and the
 * download of multi-sport parts, paging of the activity list, and reading dates from list items.
 * They also cover failures that count as failed logins, the spacing between requests, and ids that
 * look like paths.
 */
#include "framework/services/QZGarminConnectAccessController.h"

#include "framework/common/DateParsing.h"
#include "framework/common/ServiceJSONKeys.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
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

// The site and its single-sign-on service on one loopback server: cookies on every step, the
// ticket in the sign-in answer, the session cookie from the "/modern" exchange, then the
// JSON services for signed-in requests only.
struct GarminStandIn {
    // Activities the list endpoint serves, in this order; each request gets a slice of them chosen
    // by its start query value.
    QList<QJsonObject> listed;
    // Keyed by the activity id as text; an entry makes that activity's summary carry
    // metadataDTO.childIds, which the first test expects the client to download in place of the
    // parent.
    QMap<QString, QJsonArray> childIds;
    // The ticket sits inside a quoted response_url; tests replace this text to make finding the
    // ticket fail.
    QByteArray signInAnswer = "<script>var response_url = \"http://site/modern?ticket=ST-0042-secret\";</script>";
    // Any value other than 200 makes the list endpoint answer with that status and no items.
    int listStatus = 200;

    HttpResponse operator()(const HttpRequest& r) const
    {
        const QByteArray path = r.path();
        const QByteArray cookies = r.header("Cookie");
        if (path == "/")
            return HttpResponse::text("site").withHeader("Set-Cookie", "entry=1; Path=/");
        // Only the GET of the sign-in page hands out the sso cookie, and the POST below checks for
        // it, so the client must fetch the form before posting it.
        if (path == "/sso/signin" && r.method == "GET")
            return HttpResponse::text("form").withHeader("Set-Cookie", "sso=1; Path=/");
        if (path == "/sso/signin") {
            // The form must carry the test user name and the submit event, or the post is refused
            // with 400.
            if (!cookies.contains("sso=1") || !r.body.contains("username=runner") || !r.body.contains("_eventId=submit"))
                return HttpResponse::text("bad form", 400);
            return HttpResponse::text(signInAnswer);
        }
        if (path == "/modern") {
            // Only the exact ticket from the sign-in answer is accepted, and only then is the
            // session cookie set that every route below requires.
            if (!r.target.contains("ticket=ST-0042-secret"))
                return HttpResponse::text("bad ticket", 403);
            return HttpResponse::text("app").withHeader("Set-Cookie", "session=ok; Path=/");
        }
        // Every path past this point needs the session cookie, so a request that skipped the
        // ticket exchange gets 401.
        if (!cookies.contains("session=ok"))
            return HttpResponse::text("not signed in", 401);
        if (path == "/modern/proxy/activitylist-service/activities/search/activities") {
            if (listStatus != 200)
                return HttpResponse::text("denied", listStatus);
            // The query starts one character past the path, after the '?'; for example
            // "...activities?start=100&limit=100" gives start 100.
            const QUrlQuery query(QString::fromLatin1(r.target.mid(path.size() + 1)));
            const int start = query.queryItemValue("start").toInt();
            QJsonArray page;
            // Serves at most 100 items from start: with 100 listed, start 0 gives a full page and
            // start 100 an empty one.
            for (qsizetype i = start; i < std::min<qsizetype>(listed.size(), start + 100); ++i)
                page.append(listed[i]);
            return HttpResponse::text(QJsonDocument(page).toJson());
        }
        const QByteArray prefix = "/modern/proxy/activity-service/activity/";
        if (!path.startsWith(prefix))
            return HttpResponse::text("no route", 404);
        QByteArray rest = path.mid(prefix.size());
        // Splits for any id beginning with "12" fail with 500, so in the first test activity 12 is
        // the one whose splits come back null.
        if (rest.endsWith("/splits"))
            return rest.startsWith("12") ? HttpResponse::text("failed", 500) : HttpResponse::text(R"([{"split":1}])");
        if (rest.endsWith("/details"))
            return HttpResponse::text(R"({"metrics":[]})");
        // The id segment is percent-decoded, so a request for "..%2Fx" yields a summary whose id
        // and name are "../x".
        const QString id = QUrl::fromPercentEncoding(rest);
        QJsonObject summary{{"activityId", id.toLongLong()}, {"activityName", id}};
        if (childIds.contains(id))
            summary.insert("metadataDTO", QJsonObject{{"childIds", childIds.value(id)}});
        return HttpResponse::text(QJsonDocument(summary).toJson());
    }
};

class GarminConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // HOME is swapped so that the debug dumps written under Tarvik-Debug land in the temporary
        // directory that the last test reads.
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // The rate limit is static state shared by all clients; resetting it keeps an earlier
        // test's last request time from delaying this one.
        QZGarminConnectAccessController::resetRateLimit();
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        // Both URL overrides point at this test's server, which is gone after the test, so they
        // are removed.
        for (const char* kind : {"Site", "SingleSignOn"})
            platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.GarminConnect.%1").arg(kind));
        QZGarminConnectAccessController::resetRateLimit();
    }
    static void pointAt(const TestHttpServer& server)
    {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setObject(server.baseURL(), QStringLiteral("QZServiceURL.GarminConnect.Site"));
        defaults.setObject(server.baseURL(), QStringLiteral("QZServiceURL.GarminConnect.SingleSignOn"));
    }
    // The credentials match what the sign-in form check demands; syncDays defaults to 0.
    static std::unique_ptr<QZGarminConnectAccessController> makeClient(qint64 syncDays = 0)
    {
        auto client = std::make_unique<QZGarminConnectAccessController>(0, syncDays);
        client->setAuthorizationInfo(QVariantMap{{kQZGarminConnectAccessInfoNameKey, "runner"},
                                                 {kQZGarminConnectAccessInfoPasswordKey, "pa$$word"}});
        return client;
    }
    // beginTimestamp is in milliseconds, 1.7e12 ms being 1.7e9 s.
    static QJsonObject item(qint64 id) { return QJsonObject{{"activityId", id}, {"beginTimestamp", 1.7e12}}; }

    QTemporaryDir home;
    QByteArray savedHome;
    // Rate-limit waits advance this clock instead of sleeping.
    platform::ScopedManualClock clock{platform::Date::fromUnixTime(1.7e9 + 86400)};
};

} // namespace

// Activity 10 has the parts 11 and "12" (one a number, one a string), so the three output objects
// are 11, 12 and 20, and 10 itself is represented only by its parts.
TEST_F(GarminConnectTest, SignsInAndReplacesAMultiSportActivityByItsParts)
{
    GarminStandIn standIn;
    standIn.listed = {item(10), item(20)};
    standIn.childIds.insert("10", QJsonArray{11, "12"});
    TestHttpServer server(standIn);
    pointAt(server);
    auto client = makeClient();
    tarvik::test::LogCapture log;
    ASSERT_TRUE(client->doDownload());
    EXPECT_FALSE(client->loginFailed());

    const QVariantList objects = client->outputDataObjects();
    ASSERT_EQ(objects.size(), 3);
    QStringList names;
    for (const QVariant& object : objects) {
        const QJsonObject root = QJsonDocument::fromJson(object.toByteArray()).object();
        const QJsonObject wrapper = root.value(kQZGarminConnectRootJSONObjectName).toObject();
        names.append(wrapper.value(kQZGarminConnectActivitySummaryJSONObjectName).toObject().value("activityName").toString());
        EXPECT_TRUE(wrapper.contains(kQZGarminConnectActivityDetailsJSONObjectName));
        // A failed splits request leaves "null".
        EXPECT_EQ(wrapper.value(kQZGarminConnectActivitySplitsJSONObjectName).isNull(), names.last() == "12");
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"11", "12", "20"}));
    // The summary of 10 is fetched at ".../10" with no trailing slash, so this prefix matches only
    // a details or splits request for 10, and none may happen.
    EXPECT_EQ(server.requestCount("/modern/proxy/activity-service/activity/10/"), 0);
    EXPECT_EQ(client->downloadState().valueForKey(kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities).items().size(), 3);

    // The requests go "/", the GET of the sign-in page, then the POST of the form, so index 2 is
    // the form.
    const HttpRequest form = server.requests()[2];
    EXPECT_EQ(form.method, "POST");
    EXPECT_EQ(form.header("origin"), server.baseURL().toUtf8());
    EXPECT_EQ(form.header("Referer"), "https://www.garmin.com");
    // No log line may carry the password, either raw or form-encoded, nor any part of the ticket.
    for (const QString& line : log.lines) {
        EXPECT_FALSE(line.contains("pa$$word") || line.contains("pa%24%24word")) << line.toStdString();
        EXPECT_FALSE(line.contains("ST-0042")) << line.toStdString();
    }
}

// 99 items make one short page, which ends the listing; exactly 100 fill the first page, so a
// second request at start=100 follows and comes back empty.
TEST_F(GarminConnectTest, PagesOfAHundredUntilAShortPage)
{
    for (const qsizetype count : {qsizetype(99), qsizetype(100)}) {
        GarminStandIn standIn;
        for (qsizetype i = 0; i < count; ++i)
            standIn.listed.append(item(1000 + i));
        TestHttpServer server(standIn);
        pointAt(server);
        auto client = makeClient();
        // Signing in first sets the session cookie that the list endpoint demands.
        ASSERT_TRUE(client->login_cas());
        const std::optional<QStringList> ids = client->downloadActivityList();
        ASSERT_TRUE(ids);
        EXPECT_EQ(ids->size(), count);
        EXPECT_EQ(server.requestCount("/modern/proxy/activitylist-service/activities/search/activities?start=100&limit=100"),
                  count == 100 ? 1 : 0);
    }
}

TEST_F(GarminConnectTest, ReadsListDates)
{
    const auto utc = [](int y, int mo, int d, int h, int mi) {
        return platform::Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
    };
    // A space-separated GMT string is read as UTC.
    EXPECT_EQ(QZGarminConnectAccessController::startDateOfListItem({{"startTimeGMT", "2020-05-01 07:30:00"}}),
              utc(2020, 5, 1, 7, 30));
    // Ten characters go to the parser as they are.
    EXPECT_EQ(QZGarminConnectAccessController::startDateOfListItem({{"startTimeGMT", "2020-05-01"}}),
              dateWithGPSTimeStamp("2020-05-01", false));
    EXPECT_EQ(QZGarminConnectAccessController::startDateOfListItem({{"startTimeGMT", "2020-05-01T07:30:00Z"}}),
              utc(2020, 5, 1, 7, 30));
    // beginTimestamp wins over startTimeGMT: 1588318200000 ms is 1588318200 s, which is 2020-05-01
    // 00:00 UTC (1588291200) plus 27000 s, that is 07:30.
    EXPECT_EQ(QZGarminConnectAccessController::startDateOfListItem(
                  {{"beginTimestamp", 1588318200000.0}, {"startTimeGMT", "1999-01-01 00:00:00"}}),
              utc(2020, 5, 1, 7, 30));
    // A startTimeGMT that is not a string, with no beginTimestamp, gives no date.
    EXPECT_FALSE(QZGarminConnectAccessController::startDateOfListItem({{"startTimeGMT", 7}}));
}

TEST_F(GarminConnectTest, FailedSignInsAndRefusedListsCountAsFailedLogins)
{
    {
        GarminStandIn standIn;
        // With no quote after the ticket, no ticket is found, so the /modern exchange is never
        // attempted.
        standIn.signInAnswer = "var response_url = ticket=ST-0042-secret and no quote";
        TestHttpServer server(standIn);
        pointAt(server);
        auto client = makeClient();
        tarvik::test::LogCapture log;
        EXPECT_FALSE(client->doDownload());
        EXPECT_TRUE(client->loginFailed());
        EXPECT_TRUE(log.lines.contains("Garmin Connect Error: No ticket found, login failed!"));
        EXPECT_EQ(server.requestCount("/modern"), 0);
    }
    {
        GarminStandIn standIn;
        standIn.listed = {item(10)};
        // Here sign-in succeeds but the list answers 401; the client counts this as a failed login
        // and stops before fetching any activity.
        standIn.listStatus = 401;
        TestHttpServer server(standIn);
        pointAt(server);
        auto client = makeClient();
        tarvik::test::LogCapture log;
        EXPECT_FALSE(client->doDownload());
        EXPECT_TRUE(client->loginFailed());
        EXPECT_TRUE(log.lines.contains(
            "Error: Login failed, use \"Login and Import from Garmin Connect…\" and check your user credentials."));
        EXPECT_EQ(server.requestCount("/modern/proxy/activity-service/"), 0);
    }
}

// The first call returns at once; a second call 0.25 s later waits until one second after the
// first; after a 3 s gap no wait is added.
TEST_F(GarminConnectTest, RequestsAreSpacedByASecondFromTheFirstCall)
{
    const platform::Date start = platform::Clock::current().now();
    QZGarminConnectAccessController::rateLimit();
    EXPECT_EQ(platform::Clock::current().now(), start);
    clock.advance(0.25);
    QZGarminConnectAccessController::rateLimit();
    EXPECT_DOUBLE_EQ(platform::Clock::current().now().timeIntervalSinceDate(start), 1.0);
    clock.advance(3);
    const platform::Date later = platform::Clock::current().now();
    QZGarminConnectAccessController::rateLimit();
    EXPECT_EQ(platform::Clock::current().now(), later);
}

// The child ids "../x" and ".." test how ids are placed in paths and file names: "../x" must
// travel as a single encoded segment, "..", and its dump must land inside the dump directory as
// "___x.json".
TEST_F(GarminConnectTest, ServiceIdsStayOnePathSegmentAndASafeFileName)
{
    GarminStandIn standIn;
    standIn.listed = {item(10)};
    standIn.childIds.insert("10", QJsonArray{"../x", ".."});
    TestHttpServer server(standIn);
    pointAt(server);
    // The dump directory is created in the temporary HOME before the run so the test can list what
    // the client writes there.
    ASSERT_TRUE(QDir(home.path()).mkpath("Tarvik-Debug/GarminConnect"));
    auto client = makeClient();
    ASSERT_TRUE(client->doDownload());
    EXPECT_EQ(server.requestCount("/modern/proxy/activity-service/activity/..%2Fx/details"), 1);
    // A bare dot segment is no id: never requested.
    EXPECT_EQ(server.requestCount("/modern/proxy/activity-service/activity/../"), 0);
    // A ".." segment sent unencoded would collapse to this path; no request may reach it.
    EXPECT_EQ(server.requestCount("/modern/proxy/activity-service/details"), 0);
    const QStringList dumps = QDir(home.filePath("Tarvik-Debug/GarminConnect")).entryList(QDir::Files);
    EXPECT_TRUE(dumps.contains("___x.json")) << dumps.join(' ').toStdString();
    // The first list page is dumped under a name that carries its range.
    EXPECT_TRUE(dumps.contains("list000-100.json"));
    EXPECT_FALSE(QFile::exists(home.filePath("Tarvik-Debug/x.json")));
}
