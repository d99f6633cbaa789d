/*
 * Checks the MapMyFitness client's OAuth 1.0a login and its workout paging against a loopback HTTP
 * server that refuses any request without an oauth_signature query parameter. The first test runs
 * the request-token leg, the browser hand-off and the access-token exchange, with a failing
 * request token as a second case. The second test shows that doDownload with stored tokens makes
 * no request and hands nothing on. It also shows that downloadActivityList pages through the
 * workouts and fetches track data for each one.
 */
#include "framework/services/QZMapMyFitnessAccessController.h"

#include "framework/services/ServiceClientTestSupport.h"
#include "platform/core/Clock.h"
#include "support/TestHttpServer.h"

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

// Reads the query one character past the path, skipping the '?'; a target with no query gives an
// empty query.
QUrlQuery mapMyFitnessQuery(const HttpRequest& r)
{
    return QUrlQuery(QString::fromUtf8(r.target.mid(r.path().size() + 1)));
}

// The OAuth 1.0a legs and the workout pages ("workoutCount" workouts in all).
struct MapMyFitnessStandIn {
    // When set, the request-token leg answers 500.
    bool requestTokenFails = false;
    // Total number of workouts the list pages are cut from.
    int workoutCount = 0;

    HttpResponse operator()(const HttpRequest& r) const
    {
        const QUrlQuery query = mapMyFitnessQuery(r);
        // Every leg must be signed in the query, so a request without a signature is answered with
        // 401 before any routing.
        if (query.queryItemValue("oauth_signature").isEmpty())
            return HttpResponse::text("unsigned", 401);
        const QByteArray path = r.path();
        if (path == "/3.1/oauth/request_token")
            return requestTokenFails ? HttpResponse::text("no", 500)
                                     : HttpResponse::text("oauth_token=req&oauth_token_secret=reqsecret");
        if (path == "/3.1/oauth/access_token") {
            // Only the request token "req" and the verifier "V" are accepted, the values the
            // test's callback supplies.
            if (query.queryItemValue("oauth_token") != "req" || query.queryItemValue("oauth_verifier") != "V")
                return HttpResponse::text("no", 401);
            return HttpResponse::text("oauth_token=acc&oauth_token_secret=accsecret");
        }
        if (path == "/3.1/workouts/get_workouts") {
            const int start = query.queryItemValue("start_record").toInt();
            QJsonArray workouts;
            // Serves workouts from start_record up to start_record plus limit, capped at
            // workoutCount; with 25 workouts and a limit of 25, the second page at start 25 is
            // empty.
            for (int i = start; i < std::min(workoutCount, start + query.queryItemValue("limit").toInt()); ++i)
                workouts.append(QJsonObject{{"workout_key", QString::number(i)}, {"workout_id", QString::number(i)}});
            return HttpResponse::text(
                QJsonDocument(QJsonObject{{"result", QJsonObject{{"output", QJsonObject{{"workouts", workouts}}}}}}).toJson());
        }
        if (path == "/3.1/workouts/get_workout_track_data")
            return HttpResponse::text("{}");
        return HttpResponse::text("no route", 404);
    }
};

} // namespace

TEST(MapMyFitnessAccessControllerTest, TheThreeLeggedLoginStoresTheAccessPair)
{
    for (const bool requestTokenFails : {false, true}) {
        SCOPED_TRACE(requestTokenFails);
        MapMyFitnessStandIn standIn;
        standIn.requestTokenFails = requestTokenFails;
        TestHttpServer server(standIn);
        const ScopedServiceURLs urls("MapMyFitness", {{"API", server.baseURL()}});
        ScopedLinkRecorder links;
        platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
        RecordingLoginDelegate delegate;
        QZMapMyFitnessAccessController client(0, 0, "key", "secret", &delegate);
        client.startAuthorization();
        ASSERT_EQ(server.requestCount("/3.1/oauth/request_token"), 1);
        // The request-token leg must carry the callback that the browser later returns to.
        EXPECT_FALSE(mapMyFitnessQuery(server.requests()[0]).queryItemValue("oauth_callback").isEmpty());
        // A failed request token opens no browser and reports the login to the delegate as
        // cancelled.
        if (requestTokenFails) {
            EXPECT_TRUE(links.opened.isEmpty());
            EXPECT_EQ(delegate.events, QStringList{"cancelled"});
            continue;
        }
        ASSERT_EQ(links.opened.size(), 1);
        EXPECT_EQ(links.opened[0].path(), "/3.1/oauth/authorize");
        EXPECT_EQ(QUrlQuery(links.opened[0]).queryItemValue("oauth_token"), "req");
        const QString callback = client.oauthAuthorizeController().callbackURLString();
        // The callback's oauth_token value "V" must reach the access-token leg as oauth_verifier,
        // or the server's check answers 401.
        EXPECT_TRUE(client.oauthAuthorizeController().processCallbackURL(callback + "?oauth_token=V"));
        // The delegate's finished event is expected only after the manual clock has moved on 0.6
        // s.
        clock.advance(0.6);
        EXPECT_EQ(delegate.events, QStringList{"finished"});
        EXPECT_EQ(client.authorizationInfo(), (QVariant(QVariantMap{{kQZMapMyFitnessAccessInfoTokenKeyKey, "acc"},
                                                                    {kQZMapMyFitnessAccessInfoTokenSecretKey, "accsecret"}})));
    }
}

TEST(MapMyFitnessAccessControllerTest, TheRunHandsNothingOverAndFullPagesLeadToTheNext)
{
    MapMyFitnessStandIn standIn;
    standIn.workoutCount = 25;
    TestHttpServer server(standIn);
    const ScopedServiceURLs urls("MapMyFitness", {{"API", server.baseURL()}});
    QZMapMyFitnessAccessController client(0, 0, "key", "secret", nullptr);
    client.setAuthorizationInfo(QVariantMap{{kQZMapMyFitnessAccessInfoTokenKeyKey, "acc"},
                                            {kQZMapMyFitnessAccessInfoTokenSecretKey, "accsecret"}});
    RecordingObjectsDelegate objects;
    client.setDownloadDelegate(&objects);
    // doDownload returns false without any request and leaves both the delegate's objects and the
    // client's output empty.
    EXPECT_FALSE(client.doDownload());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(objects.objects.isEmpty());
    EXPECT_TRUE(client.outputDataObjects().isEmpty());

    EXPECT_FALSE(client.downloadActivityList());
    // 25 workouts with a page limit of 25 fill the first page, so a second, empty page is
    // requested; track data is fetched once per workout.
    EXPECT_EQ(server.requestCount("/3.1/workouts/get_workouts?"), 2);
    EXPECT_EQ(server.requestCount("/3.1/workouts/get_workout_track_data?"), 25);
    // The last request is the second list page, so every track fetch comes before it.
    const QUrlQuery second = mapMyFitnessQuery(server.requests().last());
    EXPECT_EQ(second.queryItemValue("start_record"), "25");
    EXPECT_EQ(second.queryItemValue("limit"), "25");
    EXPECT_EQ(second.queryItemValue("oauth_token"), "acc");
}
