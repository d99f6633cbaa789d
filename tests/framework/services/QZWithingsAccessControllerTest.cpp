/*
 * Tests Withings reply parsing, reply status codes, the status texts written to the log, and the
 * access controller's download, OAuth1 upgrade and login. Helpers build replies out of measure
 * groups and measures, point the Account and API endpoint settings at a local server for the life
 * of a returned object, and build authorization info whose expiry is measured from the current
 * clock. The parser tests work on QZWithingsAPI alone, and the controller tests run real requests
 * against the server and inspect the output objects, requests, delegate events and log.
 */
#include "framework/services/QZWithingsAccessController.h"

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

// A distinct token value, so the test can search the log for it.
const QString kWithingsTestToken = QStringLiteral("tok-7f3e9a");

// Collects each measure dictionary the parser hands over, in order.
struct CollectedMeasures : QZWithingsAPIDelegate {
    QList<QVariantMap> measures;
    void QZWithingsAPIReceivedMeasures(QZWithingsAPI&, const QVariantMap& m) override { measures.append(m); }
};

// The date is a QJsonValue so that a test can pass a non-number; grpid and attrib stay constant.
QJsonObject withingsGroup(QJsonValue date, int category, const QJsonArray& measures)
{
    return {{"grpid", 1}, {"attrib", 0}, {"date", date}, {"category", category}, {"measures", measures}};
}

// The measured value is value × 10^unit, as the tests show: 7215 with unit -2 reads as 72.15.
QJsonObject withingsMeasure(int type, double value, int unit)
{
    return {{"type", type}, {"value", value}, {"unit", unit}};
}

// Wraps the groups as body.measuregrps beside a status, which is 0 unless given.
QString withingsReply(const QJsonArray& groups, int status = 0)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"status", status}, {"body", QJsonObject{{"measuregrps", groups}}}}).toJson());
}

// Reads the date entry as a platform::Date and turns it back into Unix seconds.
double withingsDateOf(const QVariantMap& measure)
{
    return measure.value("date").value<platform::Date>().timeIntervalSince1970();
}

// Both the Account and API endpoints point at the same server, and the settings are removed when
// the returned object dies.
std::unique_ptr<ScopedServiceURLs> pointWithingsAt(const TestHttpServer& server)
{
    return std::make_unique<ScopedServiceURLs>(
        "Withings", QList<QPair<QString, QString>>{{"Account", server.baseURL()}, {"API", server.baseURL()}});
}

// Builds an access token, a refresh token and an expiry secondsToExpiry after the current clock
// time, with the expiry stored as a QDateTime.
QVariantMap withingsInfo(double secondsToExpiry)
{
    const platform::Date expiry =
        platform::Date::fromUnixTime(platform::Clock::current().now().timeIntervalSince1970() + secondsToExpiry);
    return {{kQZNokiaWithingsAccessInfoAccessTokenKey, kWithingsTestToken},
            {kQZNokiaWithingsAccessInfoRefreshTokenKey, "r1"},
            {kQZNokiaWithingsAccessInfoExpiryKey, expiry.toDateTime()}};
}

} // namespace

TEST(WithingsAPITest, GroupsBecomeMeasureDictionaries)
{
    const QJsonArray groups = {
        withingsGroup(1600000000, 1, {withingsMeasure(1, 7000, -2), withingsMeasure(6, 0, 0), withingsMeasure(1, 7215, -2),
                                      withingsMeasure(5, 60, 0), withingsMeasure(88, 31, -1), withingsMeasure(12, 1, 0)}),
        withingsGroup(1600000000, 1, {withingsMeasure(11, 58, 0)}),
        withingsGroup(1500000000, 2, {withingsMeasure(1, 7215, -2)}),
    };
    QZWithingsAPI api;
    CollectedMeasures collected;
    tarvik::test::LogCapture log;
    const std::optional<QVariantMap> body = api.getUserMeasuresFromBody(withingsReply(groups));
    ASSERT_TRUE(body);
    // Returns true when every group parses.
    EXPECT_TRUE(api.parseMeasures(*body, &collected));
    // Last group first; a category-2 group keeps only its date.
    ASSERT_EQ(collected.measures.size(), 3);
    EXPECT_EQ(collected.measures[0].keys(), QStringList{"date"});
    EXPECT_EQ(withingsDateOf(collected.measures[0]), 1500000000.0);
    // Type 11 in the second group becomes the pulse.
    EXPECT_EQ(collected.measures[1].keys(), (QStringList{"date", "pulse"}));
    // The later weight of a type replaces the earlier; zeros are left out.
    const QVariantMap first = collected.measures[2];
    // The second type-1 value, 7215 × 10^-2, replaces the earlier 70; the expected value is passed
    // through float, so the stored weight is float-rounded.
    EXPECT_EQ(first.value("weight").toDouble(), double(72.15f));
    // Type 88 with 31 and unit -1 gives 3.1.
    EXPECT_FLOAT_EQ(float(first.value("bonemass").toDouble()), 3.1f);
    EXPECT_FALSE(first.contains("fatpct"));
    // Only the date, weight and bone mass remain of the six measures in this group.
    EXPECT_EQ(first.size(), 3);
    // Type 12 is logged as unknown and not stored.
    EXPECT_TRUE(log.lines.contains("Withings: Unknown measure type 12"));
}

TEST(WithingsAPITest, AMalformedGroupEndsTheParseKeepingTheGroupsBefore)
{
    const QJsonArray groups = {withingsGroup(1600000000, 1, {withingsMeasure(1, 70, 0)}),
                               withingsGroup("yesterday", 1, {withingsMeasure(1, 71, 0)}),
                               withingsGroup(1600100000, 1, {withingsMeasure(1, 72, 0)})};
    QZWithingsAPI api;
    CollectedMeasures collected;
    tarvik::test::LogCapture log;
    // value() needs a body here, and the reply is well formed; only the group's date is bad.
    EXPECT_FALSE(api.parseMeasures(api.getUserMeasuresFromBody(withingsReply(groups)).value(), &collected));
    // Walking from the last group, the third (72) is stored, then the string date stops the parse,
    // and the first group is never reached.
    ASSERT_EQ(collected.measures.size(), 1);
    EXPECT_EQ(collected.measures[0].value("weight").toDouble(), 72.0);
    EXPECT_TRUE(log.lines.contains("'@\"date\"' not a NSNumber ."));
}

TEST(WithingsAPITest, ReplyStatuses)
{
    const struct {
        const char* reply;
        int status;
        bool hasBody;
    } cases[] = {
        {"", QZWithingsAPI::kStatusNotJSON, false},
        {"{\"status\":", QZWithingsAPI::kStatusNotJSON, false},
        {"[0]", QZWithingsAPI::kStatusNotObject, false},
        {R"({"status":"0"})", QZWithingsAPI::kStatusStatusNotNumber, false},
        {R"({"status":0,"body":[]})", QZWithingsAPI::kStatusBodyNotObject, false},
        {R"({"status":0})", 0, false},
        {R"({"status":401,"body":{}})", 401, true},
        {R"({"status":0,"body":{}})", 0, true},
    };
    for (const auto& c : cases) {
        QZWithingsAPI api;
        // Starts at a value no case expects, so each row shows that the status is written.
        int status = 12345;
        // A body comes back whenever one is an object, even with a nonzero status such as 401; a
        // missing body gives status 0 but no body.
        EXPECT_EQ(api.getBody(c.reply, &status).has_value(), c.hasBody) << c.reply;
        EXPECT_EQ(status, c.status) << c.reply;
        api.getUserMeasuresFromBody(c.reply);
        // getUserMeasuresFromBody keeps the same status in api.status.
        EXPECT_EQ(api.status, c.status) << c.reply;
    }
}

TEST(WithingsAPITest, StatusTexts)
{
    const struct {
        int status;
        const char* category;
        const char* detail;
        const char* returned;
    } cases[] = {
        {100, "Webservice error", "Authentication failed for account : wrong email/password", "Authentication failed"},
        {250, "Webservice error", "Authentication failed for user : wrong user/publickey", "Authentication failed"},
        {2555, "Webservice error", "Unspecified error", "Unknown error"},
        {7, "Webservice error", "unknown", "Unknown error"},
        {-1000, "Network error", "bad URL", "Network error"},
        {-1001, "Network error", "Network timeout", "Network error"},
        {-1003, "Network error", "Cannot find host", "Network error"},
        {-1004, "Network error", "Cannot connect to host", "Network error"},
        {-1005, "Network error", "Connection lost", "Network error"},
        {-1006, "Network error", "DNS Lookup error", "Network error"},
        {-1009, "Network error", "Not connected to internet", "Network error"},
        {-2000, "Network error", "unknown", "Network error"},
        {-1, "HTTP error", "Reply was not a JSON message", "Protocol error"},
        {-3, "HTTP error", "Incorrect JSON message, error -3", "Protocol error"},
        {-10, "HTTP error", "A mandatory JSON element was not found", "Protocol error"},
        {-11, "HTTP error", "A mandatory JSON array was empty", "Protocol error"},
        {-97, "HTTP error", "Internal error, WBSAPI called with incorrect initialization", "Protocol error"},
        {-100, "HTTP error", "Generic URL error", "Protocol error"},
        {-2001, "HTTP error", "unknown", "Protocol error"},
    };
    // Each code logs exactly one message with its category and detail. Codes from -1000 down to
    // -2000 count as network errors, and -2001 already counts as a protocol error.
    for (const auto& c : cases) {
        tarvik::test::LogCapture log;
        EXPECT_EQ(QZWithingsAccessController::printStatusToConsole(c.status), c.returned) << c.status;
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("Withings Download Failed\nError: %1\nDetails: %2")
                                             .arg(c.category, c.detail)});
    }
    tarvik::test::LogCapture log;
    // Status 0 returns a null string and logs nothing.
    EXPECT_TRUE(QZWithingsAccessController::printStatusToConsole(0).isNull());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(WithingsAccessControllerTest, DownloadsMeasuresAfterTheCutOffWithTheTokenKeptOutOfTheLog)
{
    // Used only to read the cut-off that a 30-day client computes, so that the group dates can sit
    // on either side of it.
    QZWithingsAccessController probe("id", 0, 30, "secret", nullptr);
    const double cutOff = probe.cutOffDate()->timeIntervalSince1970();
    const double recent = platform::Clock::current().now().timeIntervalSince1970() - 3600;
    QByteArray reply = withingsReply({withingsGroup(cutOff - 1, 1, {withingsMeasure(1, 70, 0)}),
                                      withingsGroup(cutOff, 1, {withingsMeasure(1, 71, 0)}),
                                      withingsGroup(recent, 1, {withingsMeasure(1, 72, 0)}),
                                      withingsGroup(recent, 1, {withingsMeasure(9, 80, 0)})})
                           .toUtf8();
    int status = 200;
    // The handler captures reply and status by reference, so the failure loop below can change
    // what it serves.
    TestHttpServer server([&](const HttpRequest& r) {
        return r.path() == "/measure" ? HttpResponse::text(reply, status) : HttpResponse::text("no route", 404);
    });
    const auto urls = pointWithingsAt(server);

    tarvik::test::LogCapture log;
    QZWithingsAccessController client("id", 0, 30, "secret", nullptr);
    // The token is good for an hour, so no refresh is asked for, and the download makes a single
    // request.
    client.setAuthorizationInfo(withingsInfo(3600));
    ASSERT_TRUE(client.doDownload());
    ASSERT_EQ(server.requestCount(), 1);
    // The token, action and category travel in the query of the one request.
    EXPECT_EQ(server.requests()[0].target, "/measure?access_token=" + kWithingsTestToken.toUtf8() + "&action=getmeas&category=1");
    const QVariantList measures = client.outputDataObjects();
    // Groups dated one second before the cut-off and exactly at it are both dropped; the two
    // recent ones come out last group first.
    ASSERT_EQ(measures.size(), 2);
    EXPECT_EQ(measures[0].toMap().value("bloodpressure_dia").toDouble(), 80.0);
    EXPECT_EQ(measures[1].toMap().value("weight").toDouble(), 72.0);
    // The group's date is kept to the second.
    EXPECT_EQ(withingsDateOf(measures[1].toMap()), recent);

    // A reply with a service status, and no reply at all, are failures.
    for (const auto& [answer, code] : {std::pair{withingsReply({}, 401).toUtf8(), 200}, std::pair{QByteArray("down"), 500}}) {
        reply = answer;
        status = code;
        QZWithingsAccessController failing("id", 0, 30, "secret", nullptr);
        failing.setAuthorizationInfo(withingsInfo(3600));
        EXPECT_FALSE(failing.doDownload()) << code;
        // A failed download leaves no output.
        EXPECT_TRUE(failing.outputDataObjects().isEmpty());
    }
    EXPECT_FALSE(log.lines.filter("Server Error 500").isEmpty());
    // The token appears in the request URL but never in the log.
    EXPECT_TRUE(log.lines.filter(kWithingsTestToken).isEmpty());
}

TEST(WithingsAccessControllerTest, AStoredOAuth1PairIsUpgradedOnce)
{
    // Runs once with the token service rejecting the upgrade and once with it accepting.
    for (const bool serviceAccepts : {false, true}) {
        SCOPED_TRACE(serviceAccepts);
        TestHttpServer server([&](const HttpRequest&) {
            return serviceAccepts ? HttpResponse::text(R"({"access_token":"new","refresh_token":"r","expires_in":3600})")
                                  : HttpResponse::text(R"({"error":"invalid_grant"})", 400);
        });
        const auto urls = pointWithingsAt(server);
        RecordingLoginDelegate delegate;
        QZWithingsAccessController client("id", 0, 0, "secret", &delegate);
        client.setAuthorizationInfo(QVariantMap{{kQZWithingsAccessInfoTokenKeyKey, "key"},
                                                {kQZWithingsAccessInfoTokenSecretKey, "secret1"}});
        // The first query makes the upgrade request at once; only an accepted upgrade clears the
        // need to log in.
        EXPECT_EQ(client.needsAuthorization(), !serviceAccepts);
        ASSERT_EQ(server.requestCount("/oauth2/token"), 1);
        EXPECT_TRUE(server.requests()[0].body.contains("grant_type=refresh_token"));
        // The old key and secret are joined by a colon and sent as the refresh token,
        // form-encoded.
        EXPECT_TRUE(server.requests()[0].body.contains("refresh_token=key%3Asecret1"));
        EXPECT_EQ(client.needsAuthorization(), !serviceAccepts);
        // The second query makes no new request, whatever the first outcome.
        EXPECT_EQ(server.requestCount(), 1);
        // Exactly one update event, with its result.
        EXPECT_EQ(delegate.events, QStringList{serviceAccepts ? "updated" : "update failed"});
    }
}

TEST(WithingsAccessControllerTest, TheLoginSendsARandomStateAndNeedsAWholeToken)
{
    ScopedLinkRecorder links;
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    for (const QByteArray& answer : {QByteArray(R"({"access_token":"a","expires_in":3600})"),
                                     QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":3600})")}) {
        SCOPED_TRACE(answer.constData());
        TestHttpServer server([&](const HttpRequest&) { return HttpResponse::text(answer); });
        const auto urls = pointWithingsAt(server);
        RecordingLoginDelegate delegate;
        QZWithingsAccessController client("id", 0, 0, "secret", &delegate);
        links.opened.clear();
        client.startAuthorization();
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened[0]);
        const QString state = query.queryItemValue("state");
        // The state is not this fixed value, and it has 22 characters.
        EXPECT_NE(state, "pv5pro");
        EXPECT_EQ(state.size(), 22);
        // The redirect URI is fully decoded so that callbacks can be built from it.
        const QString callback = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        // A callback with the wrong state is refused and reported as a cancel.
        EXPECT_FALSE(client.oauthAuthorizeController().processCallbackURL(callback + "?code=c&state=pv5pro"));
        EXPECT_TRUE(client.oauthAuthorizeController().processCallbackURL(callback + "?code=c&state=" + state));
        clock.advance(0.6);
        const bool whole = answer.contains("refresh_token");
        // A token reply without a refresh token also ends as a cancel.
        EXPECT_EQ(delegate.events, (QStringList{"cancelled", whole ? "finished" : "cancelled"}));
        // Authorization info is only kept for a whole token.
        EXPECT_EQ(client.authorizationInfo().isValid(), whole);
    }
}
