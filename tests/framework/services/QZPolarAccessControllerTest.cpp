/*
 * Runs QZPolarAccessController against a local HTTP server that plays the AccessLink endpoints,
 * with every Polar service URL pointed at it. The login test drives authorization through a
 * recorded browser link and a simulated callback. It then checks the token exchange and the XML
 * user registration, and that the login finishes only when the registered user matches the token's
 * user. The download tests inject stored authorization directly. They check the cut-off filtering,
 * the request headers, the success log that decides retries, the refusal of an expired token and
 * delivery of each file to a delegate.
 */
#include "framework/services/QZPolarAccessController.h"

#include "framework/services/ServiceClientTestSupport.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::RecordingLoginDelegate;
using tarvik::test::RecordingObjectsDelegate;
using tarvik::test::ScopedLinkRecorder;
using tarvik::test::ScopedServiceURLs;
using tarvik::test::TestHttpServer;

namespace {

// AccessLink as the client speaks it: the token endpoint (Basic client credentials), the user
// registration, the exercise list and each exercise's FIT file.
struct PolarStandIn {
    // The exercise list that /v3/exercises returns, serialized as a JSON array.
    QJsonArray exercises;
    // The default registration answer reports user 4242, the same id the token response gives as
    // x_user_id. That makes it the "same user" case.
    HttpResponse registrationAnswer = HttpResponse::text(R"({"polar-user-id":4242,"member-id":"doc"})");

    // The token endpoint requires Basic credentials for "id:secret". Every other route requires
    // the bearer token "tok" that the endpoint hands out, so a request sent without a valid login
    // gets a 401.
    HttpResponse operator()(const HttpRequest& r) const
    {
        const QByteArray path = r.path();
        if (path == "/v2/oauth2/token") {
            if (r.header("Authorization") != "Basic " + QByteArray("id:secret").toBase64())
                return HttpResponse::text("who?", 401);
            return HttpResponse::text(R"({"access_token":"tok","token_type":"bearer","expires_in":3600,"x_user_id":4242})");
        }
        if (r.header("Authorization") != "Bearer tok")
            return HttpResponse::text("no token", 401);
        if (path == "/v3/users" && r.method == "POST")
            return registrationAnswer;
        if (path == "/v3/exercises")
            return HttpResponse::text(QJsonDocument(exercises).toJson());
        // mid(14, size - 18) drops the 14-character "/v3/exercises/" prefix and the 4-character
        // "/fit" suffix. "/v3/exercises/b%2F1/fit" therefore answers "FIT:b%2F1", with the id
        // still encoded as it arrived.
        if (path.startsWith("/v3/exercises/") && path.endsWith("/fit"))
            return HttpResponse::text("FIT:" + path.mid(14, path.size() - 18));
        return HttpResponse::text("no route", 404);
    }
};

QJsonObject polarExercise(const QString& id, const QString& startTime)
{
    return {{"id", id}, {"start_time", startTime}, {"sport", "RUNNING"}};
}

// The expiry is measured from the current clock, which may be a manual one. A negative argument
// gives a token that has already expired.
QVariantMap polarInfo(double secondsToExpiry)
{
    const platform::Date expiry =
        platform::Date::fromUnixTime(platform::Clock::current().now().timeIntervalSince1970() + secondsToExpiry);
    return {{kQZPolarAccessInfoAccessTokenKey, "tok"},
            {kQZPolarAccessInfoExpiryKey, expiry.toDateTime()},
            {kQZPolarAccessInfoUserIdKey, "4242"}};
}

// Points the Flow, Remote and AccessLink URLs at the server for as long as the returned object
// lives. Callers hold it in a local for the whole test.
std::unique_ptr<ScopedServiceURLs> pointPolarAt(const TestHttpServer& server)
{
    return std::make_unique<ScopedServiceURLs>(
        "Polar", QList<QPair<QString, QString>>{
                     {"Flow", server.baseURL()}, {"Remote", server.baseURL()}, {"AccessLink", server.baseURL()}});
}

} // namespace

// Only a registration answer for user 4242 finishes the login. A different user id, or a 409 for
// an existing registration, cancels it and leaves no valid authorization.
TEST(PolarAccessControllerTest, ALoginRegistersTheDocumentAndFinishesOnlyForTheSameUser)
{
    const struct {
        const char* name;
        HttpResponse registration;
        const char* outcome;
    } cases[] = {
        {"same user", PolarStandIn().registrationAnswer, "finished"},
        {"another user", HttpResponse::text(R"({"polar-user-id":99})"), "cancelled"},
        {"already registered", HttpResponse::text(R"({"polar-user-id":4242})", 409), "cancelled"},
    };
    // Links the client tries to open land in links.opened. The list is cleared before each case,
    // so index 0 is always that case's authorization URL.
    ScopedLinkRecorder links;
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PolarStandIn standIn;
        standIn.registrationAnswer = c.registration;
        TestHttpServer server(standIn);
        const auto urls = pointPolarAt(server);
        RecordingLoginDelegate delegate;
        // The last argument, "doc-1", is the member id that must appear in the registration XML.
        QZPolarAccessController client("id", 0, 0, "secret", &delegate, QString(), "doc-1");
        links.opened.clear();
        client.startAuthorization();
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened[0]);
        EXPECT_EQ(links.opened[0].path(), "/oauth2/authorization");
        EXPECT_EQ(query.queryItemValue("scope"), "accesslink.read_all");
        const QString state = query.queryItemValue("state");
        // The state parameter is 22 characters long, and the callback below must echo it back for
        // the login to be accepted.
        ASSERT_EQ(state.size(), 22);
        const QString callback = client.oauthAuthorizeController().callbackURLString();
        EXPECT_TRUE(client.oauthAuthorizeController().processCallbackURL(callback + "?state=" + state + "&code=c1"));
        // The token and registration requests are checked only after the manual clock has moved on
        // by 0.6 seconds.
        clock.advance(0.6);

        ASSERT_EQ(server.requestCount("/v2/oauth2/token"), 1);
        EXPECT_TRUE(server.requests()[0].body.contains("grant_type=authorization_code"));
        EXPECT_TRUE(server.requests()[0].body.contains("code=c1"));
        ASSERT_EQ(server.requestCount("/v3/users"), 1);
        // Registration is the last request the server saw, so it follows the token exchange.
        const HttpRequest registration = server.requests().last();
        EXPECT_EQ(registration.body, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<register>\n"
                                     "    <member-id>doc-1</member-id>\n</register>");
        EXPECT_EQ(registration.header("Content-Type"), "application/xml");
        EXPECT_EQ(delegate.events, QStringList{c.outcome});
        EXPECT_EQ(client.authorizationInfo().isValid(), QString(c.outcome) == "finished");
        if (client.authorizationInfo().isValid()) {
            EXPECT_EQ(client.authorizationInfo().toMap().value(kQZPolarAccessInfoUserIdKey), "4242");
        }
    }
}

// A probe client built with the same arguments yields the cut-off date. Exercise times are written
// in local time with no offset, matching how the list states them. "a", exactly at the cut-off, is
// fetched, while "early", one second before, and "unreadable", with a time that cannot be parsed,
// are not.
TEST(PolarAccessControllerTest, ExercisesFromTheCutOffAreFetchedOnceWithUsableIds)
{
    QZPolarAccessController probe("id", 0, 30, "secret", nullptr, QString(), "doc");
    ASSERT_TRUE(probe.cutOffDate());
    const QDateTime cutOff = probe.cutOffDate()->toDateTime().toLocalTime();
    PolarStandIn standIn;
    standIn.exercises = {
        polarExercise("a", cutOff.toString("yyyy-MM-ddTHH:mm:ss")),
        polarExercise("b/1", cutOff.addDays(2).toString("yyyy-MM-ddTHH:mm:ss")),
        polarExercise("early", cutOff.addSecs(-1).toString("yyyy-MM-ddTHH:mm:ss")),
        polarExercise("unreadable", "yesterday"),
        polarExercise("..", cutOff.addDays(1).toString("yyyy-MM-ddTHH:mm:ss")),
    };
    TestHttpServer server(standIn);
    const auto urls = pointPolarAt(server);

    // Authorization is injected directly, so no token request is made. The three requests are the
    // list plus the files for "a" and "b/1".
    QZPolarAccessController client("id", 0, 30, "secret", nullptr, QString(), "doc");
    client.setAuthorizationInfo(polarInfo(3600));
    tarvik::test::LogCapture log;
    ASSERT_TRUE(client.doDownload());
    // The id "b/1" is percent-encoded into a single path segment. The ".." exercise counts among
    // the three to download but never reaches the server.
    EXPECT_EQ(client.outputDataObjects(), (QVariantList{QByteArray("FIT:a"), QByteArray("FIT:b%2F1")}));
    EXPECT_EQ(server.requestCount("/v3/exercises/a/fit"), 1);
    EXPECT_EQ(server.requestCount("/v3/exercises/b%2F1/fit"), 1);
    EXPECT_EQ(server.requestCount("/v3/exercises/early"), 0);
    EXPECT_EQ(server.requestCount("/v3/exercises/unreadable"), 0);
    EXPECT_EQ(server.requestCount(), 3);
    // The list is requested as JSON, while FIT files are requested with a wildcard Accept.
    EXPECT_EQ(server.requests()[0].header("Accept"), "application/json");
    EXPECT_EQ(server.requests()[1].header("Accept"), "*/*");
    EXPECT_TRUE(log.lines.contains("Items available: 3; already downloaded: 0; will download: 3"));
    EXPECT_TRUE(log.lines.contains("Error: Failed to download item: .."));
    // The failed one is tried again next time; the others are not.
    EXPECT_EQ(client.successLogForKey(kQZPolarDownloadStateSuccessfullyRetrievedActivities),
              (QSet<QString>{"a", "b/1"}));
}

// A token that expired a second ago makes doDownload return false with a login hint, before any
// request is sent.
TEST(PolarAccessControllerTest, AnExpiredTokenNeedsANewLoginAndSendsNothing)
{
    PolarStandIn standIn;
    TestHttpServer server(standIn);
    const auto urls = pointPolarAt(server);
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    QZPolarAccessController client("id", 0, 0, "secret", nullptr, QString(), "doc");
    client.setAuthorizationInfo(polarInfo(-1));
    tarvik::test::LogCapture log;
    EXPECT_FALSE(client.doDownload());
    EXPECT_TRUE(log.lines.contains(
        "Error: Polar download not authorized, use \"Login and Import from Polar…\" to authorize."));
    EXPECT_EQ(server.requestCount(), 0);
}

// When objects are sent individually, each FIT file goes to the delegate in list order and the
// output list stays empty. doDownload returns false, yet both ids are still logged as retrieved.
TEST(PolarAccessControllerTest, SendingIndividuallyHandsEveryFileOverAndAnswersNo)
{
    PolarStandIn standIn;
    standIn.exercises = {polarExercise("1", "2020-05-01T07:30:00"), polarExercise("2", "2020-05-02T07:30:00")};
    TestHttpServer server(standIn);
    const auto urls = pointPolarAt(server);
    QZPolarAccessController client("id", 0, 0, "secret", nullptr, QString(), "doc");
    client.setAuthorizationInfo(polarInfo(3600));
    RecordingObjectsDelegate objects;
    client.setDownloadDelegate(&objects);
    client.setSendIndividualObjectsOnBackgroundThread(true);
    EXPECT_FALSE(client.doDownload());
    EXPECT_EQ(objects.objects, (QVariantList{QByteArray("FIT:1"), QByteArray("FIT:2")}));
    EXPECT_TRUE(client.outputDataObjects().isEmpty());
    EXPECT_EQ(client.successLogForKey(kQZPolarDownloadStateSuccessfullyRetrievedActivities).size(), 2);
}
