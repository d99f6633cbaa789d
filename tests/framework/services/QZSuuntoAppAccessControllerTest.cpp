/*
 * Tests the Suunto App client against SuuntoAppStandIn, which pages workouts by offset and limit,
 * serves each workout's FIT export and guards its token endpoint with a Basic challenge.
 * SuuntoAppTest installs the test subscription key before each test and clears every credential
 * override afterwards. pointAt returns a heap-held ScopedServiceURLs, which the tests keep in a
 * local while the server is in use. The tests cover the since parameter, listing and skipping by
 * success log, malformed listings, refresh timing, and the browser login including a redirected
 * token request.
 */
#include "framework/services/QZSuuntoAppAccessController.h"

#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/ServiceClientTestSupport.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::RecordingLoginDelegate;
using tarvik::test::ScopedLinkRecorder;
using tarvik::test::ScopedServiceURLs;
using tarvik::test::TestHttpServer;

namespace {

const QString kSuuntoTestSubscriptionKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// The Suunto App API: workouts "w1"…"wN" in pages, each workout's FIT export, and a token
// endpoint that challenges for the client's Basic credentials.
struct SuuntoAppStandIn {
    int workoutCount = 0;
    QByteArray listAnswer; // replaces the listing when set
    QByteArray tokenAnswer = R"({"access_token":"fresh","refresh_token":"r2","expires_in":3600})";

    HttpResponse operator()(const HttpRequest& r) const
    {
        const QByteArray path = r.path();
        if (path == "/oauth/token") {
            // The token endpoint challenges unless the request carries Basic credentials built
            // from the id and secret that makeClient passes.
            if (r.header("Authorization") != "Basic " + QByteArray("id:secret").toBase64())
                return HttpResponse::basicChallenge();
            return HttpResponse::text(tokenAnswer);
        }
        // API requests must carry the raw access token, with no Bearer prefix, together with the
        // subscription key.
        if (r.header("Authorization") != "stored" || r.header("Ocp-Apim-Subscription-Key") != kSuuntoTestSubscriptionKey)
            return HttpResponse::text("who?", 401);
        if (path == "/v2/workouts") {
            if (!listAnswer.isEmpty())
                return HttpResponse::text(listAnswer);
            const QUrlQuery query(QString::fromUtf8(r.target.mid(path.size() + 1)));
            const int offset = query.queryItemValue("offset").toInt();
            const int limit = query.queryItemValue("limit").toInt();
            QJsonArray payload;
            // With 51 workouts, offset 0 and limit 50 return w1–w50, offset 50 returns w51 alone,
            // and any page past the end has an empty payload.
            for (int i = offset; i < std::min(workoutCount, offset + limit); ++i)
                payload.append(QJsonObject{{"workoutKey", QStringLiteral("w%1").arg(i + 1)}, {"activityId", 3}});
            return HttpResponse::text(QJsonDocument(QJsonObject{{"payload", payload}}).toJson());
        }
        if (path.startsWith("/v2/workout/exportFit/"))
            return HttpResponse::text("FIT:" + path.mid(22));
        return HttpResponse::text("no route", 404);
    }
};

class SuuntoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::SuuntoSubscriptionKey,
                                                             kSuuntoTestSubscriptionKey);
    }
    void TearDown() override { QZServiceConfiguration::clearCredentialOverrides(); }
    static std::unique_ptr<ScopedServiceURLs> pointAt(const TestHttpServer& server)
    {
        return std::make_unique<ScopedServiceURLs>(
            "SuuntoApp", QList<QPair<QString, QString>>{{"OAuth", server.baseURL()}, {"API", server.baseURL()}});
    }
    static QVariantMap info(double secondsToExpiry)
    {
        const platform::Date expiry =
            platform::Date::fromUnixTime(platform::Clock::current().now().timeIntervalSince1970() + secondsToExpiry);
        return {{kQZSuuntoAppAccessInfoAccessTokenKey, "stored"},
                {kQZSuuntoAppAccessInfoRefreshTokenKey, "r1"},
                {kQZSuuntoAppAccessInfoExpiryKey, expiry.toDateTime()}};
    }
    static std::unique_ptr<QZSuuntoAppAccessController> makeClient(QZAuthorizationAccessControllerDelegate* d = nullptr)
    {
        auto client = std::make_unique<QZSuuntoAppAccessController>("id", 0, 0, "secret", d);
        client->setAuthorizationInfo(info(86400));
        return client;
    }
};

} // namespace

TEST_F(SuuntoAppTest, SinceIsTheNextWholeSecondInMilliseconds)
{
    // A fractional time is rounded up to the next whole second before scaling: 1600000000.2 gives
    // 1600000001 s, hence 1600000001000 ms. A whole second such as 1600000000.0 stays as it is.
    EXPECT_EQ(QZSuuntoAppAccessController::sinceParameter(platform::Date::fromUnixTime(1600000000.2)), "1600000001000");
    EXPECT_EQ(QZSuuntoAppAccessController::sinceParameter(platform::Date::fromUnixTime(1600000000.0)), "1600000000000");
}

TEST_F(SuuntoAppTest, ListsPagesOfFiftyAndFetchesEveryWorkoutWithTokenAndKey)
{
    SuuntoAppStandIn standIn;
    standIn.workoutCount = 51;
    TestHttpServer server(standIn);
    const auto urls = pointAt(server);
    auto client = makeClient();
    ASSERT_TRUE(client->doDownload());
    EXPECT_EQ(client->outputDataObjects().size(), 51);
    EXPECT_EQ(client->outputDataObjects().last(), QByteArray("FIT:w51"));
    // 51 workouts take two pages of 50, requested at offsets 0 and 50.
    EXPECT_EQ(server.requestCount("/v2/workouts?offset=0&limit=50"), 1);
    EXPECT_EQ(server.requestCount("/v2/workouts?offset=50&limit=50"), 1);
    EXPECT_EQ(server.requestCount("/v2/workout/exportFit/"), 51);
    // The stand-in refuses any request without the raw token and the subscription key.
    EXPECT_EQ(server.requestCount(), 53);
    for (const HttpRequest& r : server.requests())
        EXPECT_TRUE(r.header("Accept").isEmpty());

    // A workout in the success log is neither requested nor counted.
    server.clearLog();
    SuuntoAppStandIn two;
    two.workoutCount = 2;
    TestHttpServer small(two);
    const auto smallURLs = pointAt(small);
    auto rerun = makeClient();
    // The state is a dictionary holding the success log under the workout key, with w1 already in
    // it.
    rerun->setDownloadState(platform::CodedValue::dictionary(
        {platform::CodedValue(kQZSuuntoAppDownloadStateSuccessfullyRetrievedActivities)},
        {QZCloudAccessController::codedSuccessLog({"w1"})}));
    tarvik::test::LogCapture log;
    ASSERT_TRUE(rerun->doDownload());
    EXPECT_TRUE(log.lines.contains("Items available: 2; already downloaded: 1; will download: 1"));
    EXPECT_EQ(small.requestCount("/v2/workout/exportFit/w1"), 0);
    EXPECT_EQ(rerun->outputDataObjects(), QVariantList{QByteArray("FIT:w2")});
    // After the run, the newly fetched w2 has joined w1 in the log.
    EXPECT_EQ(rerun->successLogForKey(kQZSuuntoAppDownloadStateSuccessfullyRetrievedActivities),
              (QSet<QString>{"w1", "w2"}));
}

TEST_F(SuuntoAppTest, ListAnswersOfTheWrongKindGiveNoWorkouts)
{
    // The payload is either missing or an object instead of an array; both must count as zero
    // workouts rather than fail the download.
    for (const QByteArray& answer : {QByteArray(R"([{"workoutKey":"w1"}])"), QByteArray(R"({"payload":{"workoutKey":"w1"}})")}) {
        SCOPED_TRACE(answer.constData());
        SuuntoAppStandIn standIn;
        standIn.listAnswer = answer;
        TestHttpServer server(standIn);
        const auto urls = pointAt(server);
        auto client = makeClient();
        tarvik::test::LogCapture log;
        EXPECT_TRUE(client->doDownload());
        EXPECT_TRUE(client->outputDataObjects().isEmpty());
        EXPECT_EQ(server.requestCount("/v2/workout/"), 0);
        EXPECT_TRUE(log.lines.contains("Items available: 0; already downloaded: 0; will download: 0"));
    }
}

TEST_F(SuuntoAppTest, RefreshesWithinHalfAnHourOfExpiryAnsweringTheBasicChallenge)
{
    SuuntoAppStandIn standIn;
    TestHttpServer server(standIn);
    const auto urls = pointAt(server);
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    for (const auto& [secondsToExpiry, refreshes] : {std::pair{1799.0, 1}, std::pair{1801.0, 0}}) {
        server.clearLog();
        RecordingLoginDelegate delegate;
        QZSuuntoAppAccessController client("id", 0, 0, "secret", &delegate);
        client.setAuthorizationInfo(info(secondsToExpiry));
        EXPECT_FALSE(client.needsAuthorization());
        // Each refresh costs two token requests: the first draws the Basic challenge, and the
        // second answers it with the credentials.
        EXPECT_EQ(server.requestCount("/oauth/token"), refreshes * 2) << secondsToExpiry; // challenge, then answer
        if (refreshes) {
            EXPECT_TRUE(server.requests().last().body.contains("grant_type=refresh_token"));
            EXPECT_EQ(client.authorizationInfo().toMap().value(kQZSuuntoAppAccessInfoAccessTokenKey), "fresh");
            EXPECT_EQ(delegate.events, QStringList{"updated"});
        }
    }
}

TEST_F(SuuntoAppTest, TheLoginFinishesOnlyWithAWholeTokenAndAnswersOnlyItsOwnEndpoint)
{
    ScopedLinkRecorder links;
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    // A token endpoint that sends the client on to another host, which challenges too.
    TestHttpServer elsewhere([](const HttpRequest& r) {
        if (!r.header("Authorization").isEmpty())
            return HttpResponse::text(R"({"access_token":"stolen","refresh_token":"r","expires_in":3600})");
        return HttpResponse::basicChallenge();
    });
    const struct {
        const char* name;
        std::function<HttpResponse(const HttpRequest&)> token;
        const char* outcome;
    } cases[] = {
        {"whole token", SuuntoAppStandIn(), "finished"},
        {"no token", [](const HttpRequest&) { return HttpResponse::text("{}"); }, "cancelled"},
        {"sent elsewhere",
         [&](const HttpRequest&) { return HttpResponse::redirect(elsewhere.baseURL().toUtf8() + "/oauth/token", 307); },
         "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.token);
        const auto urls = pointAt(server);
        RecordingLoginDelegate delegate;
        QZSuuntoAppAccessController client("id", 0, 0, "secret", &delegate);
        links.opened.clear();
        client.startAuthorization();
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened[0]);
        const QString state = query.queryItemValue("state");
        ASSERT_FALSE(state.isEmpty());
        const QString callback = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        // The callback with the login's own state is accepted at once. The outcome is checked
        // after the clock advances 0.6 seconds.
        EXPECT_TRUE(client.oauthAuthorizeController().processCallbackURL(callback + "?code=c1&state=" + state));
        clock.advance(0.6);
        // At least one token request is expected; the whole-token case needs two because of the
        // challenge.
        EXPECT_GE(server.requestCount("/oauth/token"), 1);
        EXPECT_EQ(delegate.events, QStringList{c.outcome});
        EXPECT_EQ(client.authorizationInfo().isValid(), QString(c.outcome) == "finished");
    }
    for (const HttpRequest& r : elsewhere.requests())
        EXPECT_TRUE(r.header("Authorization").isEmpty());
}
