/*
 * Tests the Facebook and Twitter posting clients against a local HTTP server and recorded links.
 * It covers restoring a token near its expiry, the checks on the browser login's callback
 * fragment, form and multipart posts, and OAuth-signed status updates. ScopedServiceURLs points a
 * service's named endpoints at the server for the life of the object. ScopedLinkRecorder captures
 * each URL a login would open. RecordingLoginDelegate collects the login events and the loaded
 * answers.
 */
#include "framework/services/QZFacebookAccessController.h"
#include "framework/services/QZTwitterAccessController.h"

#include "framework/services/ServiceClientTestSupport.h"
#include "platform/core/Clock.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::RecordingLoginDelegate;
using tarvik::test::ScopedLinkRecorder;
using tarvik::test::ScopedServiceURLs;
using tarvik::test::TestHttpServer;

TEST(FacebookAccessControllerTest, ATokenCloseToItsExpiryIsNotRestored)
{
    // The manual clock fixes now, so the two stored expiries lie 599 and 601 seconds ahead. The
    // test expects the cut-off for restoring a token to lie between them.
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    for (const auto& [seconds, restored] : {std::pair{599.0, false}, std::pair{601.0, true}}) {
        QZFacebookAccessController client("app", "secret", nullptr);
        client.setAuthorizationInfo(QVariantMap{
            {kQZFacebookAccessInfoAccessTokenKey, "tok"},
            {kQZFacebookAccessInfoAccessExpiryKey, platform::Date::fromUnixTime(1.7e9 + seconds).toDateTime()}});
        EXPECT_EQ(client.needsAuthorization(), !restored) << seconds;
        if (!restored) {
            // A token that was not restored leaves the client without authorization, so posting is
            // expected to be refused.
            EXPECT_FALSE(client.postMessage("hello"));
        }
    }
}

TEST(FacebookAccessControllerTest, TheLoginNeedsALifetimeAndTheLoginsState)
{
    ScopedLinkRecorder links;
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1.7e9));
    // Only a fragment with a token, a positive lifetime and the login's own state is expected to
    // finish. A zero lifetime, a missing token or a foreign state each cancel.
    const struct {
        const char* fragment; // after the callback; "S" stands for the login's state
        const char* outcome;
    } cases[] = {
        {"#access_token=tok&expires_in=3600&state=S", "finished"},
        {"#access_token=tok&expires_in=0&state=S", "cancelled"},
        {"#expires_in=3600&state=S", "cancelled"},
        {"#access_token=tok&expires_in=3600&state=forged", "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        RecordingLoginDelegate delegate;
        QZFacebookAccessController client("app", "secret", &delegate);
        links.opened.clear();
        client.startAuthorization();
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened[0]);
        EXPECT_EQ(links.opened[0].path(), "/dialog/oauth");
        EXPECT_EQ(query.queryItemValue("response_type"), "token");
        EXPECT_EQ(query.queryItemValue("scope"), "publish_stream");
        const QString callback = client.oauthAuthorizeController().callbackURLString();
        // Replacing "=S" with the state read from the opened URL makes the fragment carry the
        // genuine state. The forged case has no "=S", so it keeps its foreign value.
        client.oauthAuthorizeController().processCallbackURL(
            callback + QString(c.fragment).replace("=S", "=" + query.queryItemValue("state")));
        // The delegate is checked only after the manual clock has moved on 0.6 seconds, which
        // gives the callback's delayed handling time to run first.
        clock.advance(0.6);
        EXPECT_EQ(delegate.events, QStringList{c.outcome});
        EXPECT_EQ(client.authorizationInfo().isValid(), QString(c.outcome) == "finished");
    }
}

TEST(FacebookAccessControllerTest, PostsAFormOrOneMultipartImage)
{
    TestHttpServer server([](const HttpRequest&) { return HttpResponse::text(R"({"id":"1"})"); });
    const ScopedServiceURLs urls("Facebook", {{"Graph", server.baseURL()}});
    RecordingLoginDelegate delegate;
    QZFacebookAccessController client("app", "secret", &delegate);
    client.setAuthorizationInfo(QVariantMap{
        {kQZFacebookAccessInfoAccessTokenKey, "tok"},
        {kQZFacebookAccessInfoAccessExpiryKey, QDateTime::currentDateTimeUtc().addDays(30)}});
    ASSERT_TRUE(client.postMessage("a run & a swim"));
    ASSERT_TRUE(client.postImageData("PNGDATA", "my chart"));
    ASSERT_EQ(server.requestCount(), 2);
    const HttpRequest form = server.requests()[0];
    EXPECT_EQ(form.method, "POST");
    EXPECT_EQ(form.path(), "/feed");
    // The message is percent-encoded: spaces become %20 and the ampersand becomes %26, so it
    // cannot split the form into extra fields. The token travels in the body, not in a header.
    EXPECT_EQ(form.body, "access_token=tok&method=post&message=a%20run%20%26%20a%20swim");
    const HttpRequest image = server.requests()[1];
    EXPECT_EQ(image.path(), "/me/photos");
    // The image goes as multipart form data. The boundary is generated, so only the prefix is
    // compared.
    EXPECT_TRUE(image.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // The image part is named source with filename chart, and its header and data are separated by
    // bare newlines.
    EXPECT_TRUE(image.body.contains("Content-Disposition: form-data; name=\"source\"; filename=\"chart\"\n\nPNGDATA\n"));
    EXPECT_TRUE(image.body.contains("name=\"message\"\n\nmy chart\n"));
    // Each post's answer body reaches the delegate, once per request and in order.
    EXPECT_EQ(delegate.loaded, (QVariantList{R"({"id":"1"})", R"({"id":"1"})"}));
}

TEST(TwitterAccessControllerTest, TheStatusCarriesTheSignedFormAndAPositionOnlyWhenGiven)
{
    TestHttpServer server([](const HttpRequest&) { return HttpResponse::text("{}"); });
    const ScopedServiceURLs urls("Twitter", {{"API", server.baseURL()}});
    QZTwitterAccessController client("key", "secret", nullptr);
    // Without stored authorization the update is refused; the later count of two requests shows
    // that nothing was sent for it.
    EXPECT_FALSE(client.updateStatus("no login yet", std::nullopt, std::nullopt));
    client.setAuthorizationInfo(
        QVariantMap{{kQZTwitterAccessInfoTokenKeyKey, "acc"}, {kQZTwitterAccessInfoTokenSecretKey, "accsecret"}});
    ASSERT_TRUE(client.updateStatus("5 km", std::nullopt, std::nullopt));
    // Given a position, the body gains lat, long and display_coordinates=true after the status and
    // trim_user fields.
    ASSERT_TRUE(client.updateStatus("10 km", 47.5, 8.25));
    ASSERT_EQ(server.requestCount("/1.1/statuses/update.json"), 2);
    const HttpRequest plain = server.requests()[0];
    EXPECT_EQ(plain.method, "POST");
    EXPECT_EQ(plain.body, "status=5%20km&trim_user=true");
    const QByteArray header = plain.header("Authorization");
    // The OAuth header starts with the access token and carries a signature; the signature's value
    // is not checked here.
    EXPECT_TRUE(header.startsWith("OAuth oauth_token=\"acc\""));
    EXPECT_TRUE(header.contains("oauth_signature=\""));
    EXPECT_EQ(server.requests()[1].body, "status=10%20km&trim_user=true&lat=47.5&long=8.25&display_coordinates=true");
}

TEST(TwitterAccessControllerTest, AFailedRequestTokenStepIsACancelledLogin)
{
    // Every request, including the request-token step, is answered with status 500.
    TestHttpServer server([](const HttpRequest&) { return HttpResponse::text("no", 500); });
    const ScopedServiceURLs urls("Twitter", {{"API", server.baseURL()}});
    ScopedLinkRecorder links;
    RecordingLoginDelegate delegate;
    QZTwitterAccessController client("key", "secret", &delegate);
    client.startAuthorization();
    EXPECT_EQ(server.requestCount("/oauth/request_token"), 1);
    // The failed first step opens no browser page and reports a single cancellation to the
    // delegate.
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_EQ(delegate.events, QStringList{"cancelled"});
}
