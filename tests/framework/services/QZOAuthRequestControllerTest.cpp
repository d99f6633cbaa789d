/*
 * Tests the OAuth request controller's signing, its URL and header building, and its sending over
 * HTTP. A fixed nonce and a manual clock make the OAuth 1.0a base string, secret and HMAC-SHA1
 * signature reproducible. Loopback servers then check decoding by charset, status codes, a failed
 * connection, empty and multipart POST bodies, token requests that need a Basic login, and that
 * log lines hide secrets.
 */
#include "framework/services/QZOAuthRequestController.h"

#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::HttpRoutes;
using tarvik::test::TestHttpServer;

namespace {

// Fixing the nonce leaves the clock and the parameters as the only inputs to the signature.
QZOAuthRequestController signingController()
{
    QZOAuthRequestController controller(QStringLiteral("ck"), QStringLiteral("cs"));
    controller.setNonceSource([] { return QStringLiteral("NONCE-1"); });
    return controller;
}

// Echoes the request line, each header and the body back as text, so a test can assert on exactly
// what the controller sent.
HttpResponse echoRequest(const HttpRequest& request)
{
    QByteArray text = request.method + ' ' + request.target + '\n';
    for (const auto& [field, value] : request.headerFields)
        text += field + ": " + value + '\n';
    return HttpResponse::text(text + '\n' + request.body);
}

} // namespace

// Expected values computed independently (Python's hmac over base strings built by hand).
TEST(QZOAuthRequestControllerTest, SignsGetWithTokenAndPostWithout)
{
    platform::ScopedManualClock clock(platform::Date::fromUnixTime(1700000000.0));
    QZOAuthRequestController get = signingController();
    get.setURLString(QStringLiteral("https://api.example.com/1/data"));
    get.setToken(QZOAuthToken::tokenWithKey(QStringLiteral("tk"), QStringLiteral("ts")));
    get.setUserParameter(QStringLiteral("b"), QStringLiteral("x y"));
    get.setUserParameter(QStringLiteral("a"), QStringLiteral("0"));
    // Setting "a" twice keeps only its last value, 1; the base string sorts parameters by name and
    // encodes the space in "x y" twice, giving %2520.
    get.setUserParameter(QStringLiteral("a"), QStringLiteral("1"));
    get.prepare();
    EXPECT_EQ(get.signatureBaseString(),
              QStringLiteral("GET&https%3A%2F%2Fapi.example.com%2F1%2Fdata&a%3D1%26b%3Dx%2520y%26oauth_consumer_key%3Dck"
                             "%26oauth_nonce%3DNONCE-1%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000"
                             "%26oauth_token%3Dtk%26oauth_version%3D1.0"));
    // The secret is the consumer secret and the token secret joined by '&'.
    EXPECT_EQ(get.signatureSecret(), QStringLiteral("cs&ts"));
    EXPECT_EQ(get.signatureParameter().value, QStringLiteral("f6YcyvR8BGwc16xU4RCrcys4hoU="));
    // The URL keeps the oauth fields first, then the user parameters in the order they were first
    // set (b before a), with the signature last and its '=' encoded as %3D; only the base string
    // is sorted.
    EXPECT_EQ(get.requestURL().toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example.com/1/data?oauth_consumer_key=ck&oauth_signature_method=HMAC-SHA1"
                             "&oauth_timestamp=1700000000&oauth_nonce=NONCE-1&oauth_version=1.0&oauth_token=tk&b=x%20y&a=1"
                             "&oauth_signature=f6YcyvR8BGwc16xU4RCrcys4hoU%3D"));
    URLRequest headerRequest;
    // The header uses yet another field order, starting with oauth_token, and quotes each value.
    get.setOAuthHeaderForRequest(headerRequest);
    EXPECT_EQ(headerRequest.headerFields.value(0).second,
              "OAuth oauth_token=\"tk\", oauth_consumer_key=\"ck\", oauth_signature_method=\"HMAC-SHA1\", "
              "oauth_signature=\"f6YcyvR8BGwc16xU4RCrcys4hoU%3D\", oauth_timestamp=\"1700000000\", "
              "oauth_nonce=\"NONCE-1\", oauth_version=\"1.0\"");

    QZOAuthRequestController post = signingController();
    post.setURLString(QStringLiteral("https://api.example.com/oauth/request_token"));
    post.setAuthorizationCallbackURL(QStringLiteral("http://127.0.0.1:5000/strava/callback"));
    post.useHTTPPost = true;
    // With this flag on, oauth_callback is signed, so it is encoded once in the header and twice
    // in the base string.
    post.useCallbackURLInOAuthRequestHeader = true;
    post.prepare();
    // Without a token the secret is still the consumer secret followed by '&'.
    EXPECT_EQ(post.signatureSecret(), QStringLiteral("cs&"));
    EXPECT_EQ(post.signatureBaseString(),
              QStringLiteral("POST&https%3A%2F%2Fapi.example.com%2Foauth%2Frequest_token&oauth_callback%3Dhttp%253A%252F%252F"
                             "127.0.0.1%253A5000%252Fstrava%252Fcallback%26oauth_consumer_key%3Dck%26oauth_nonce%3DNONCE-1"
                             "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000%26oauth_version%3D1.0"));
    EXPECT_EQ(post.signatureParameter().value, QStringLiteral("Z0iNcZzYsMwJ2yJUcvFxlBbAHws="));
    post.setOAuthHeaderForRequest(headerRequest);
    EXPECT_TRUE(headerRequest.headerFields.value(0).second.startsWith(
        "OAuth oauth_callback=\"http%3A%2F%2F127.0.0.1%3A5000%2Fstrava%2Fcallback\", oauth_consumer_key=\"ck\""));
    post.useCallbackURLInOAuthRequestHeader = false;
    // With the flag off, oauth_callback is left out of the header, which then starts with the
    // consumer key.
    post.setOAuthHeaderForRequest(headerRequest);
    EXPECT_TRUE(headerRequest.headerFields.value(0).second.startsWith("OAuth oauth_consumer_key=\"ck\", "));

    // An empty token key: no oauth_token, yet its secret still signs.
    QZOAuthRequestController empty = signingController();
    empty.setURLString(QStringLiteral("https://api.example.com/x"));
    empty.setToken(QZOAuthToken::tokenWithKey(QString(""), QStringLiteral("ts")));
    empty.prepare();
    EXPECT_FALSE(empty.valueOfOAuthParameter(QStringLiteral("oauth_token")));
    EXPECT_EQ(empty.signatureSecret(), QStringLiteral("cs&ts"));
}

TEST(QZOAuthRequestControllerTest, RequestURLsAndHeaders)
{
    QZOAuthRequestController controller(QStringLiteral("ck"), QStringLiteral("cs"));
    // With useOAuth off, user parameters go into the query; once the OAuth header flag is on they
    // leave the URL.
    controller.useOAuth = false;
    controller.setURLString(QStringLiteral("https://api.example.com/v3/athlete"));
    EXPECT_EQ(controller.requestURL().toString(), QStringLiteral("https://api.example.com/v3/athlete"));
    controller.setUserParameter(QStringLiteral("page"), QStringLiteral("2"));
    EXPECT_EQ(controller.requestURL().toString(), QStringLiteral("https://api.example.com/v3/athlete?page=2"));
    controller.useOAuthHeaderForRequest = true;
    EXPECT_EQ(controller.requestURL().toString(), QStringLiteral("https://api.example.com/v3/athlete"));

    controller.useBearerAuthorizationHeaderForRequest = true;
    // The key "a/b" is percent-encoded in the Bearer header, as are user header values such as "v
    // w"; the default timeout is 30 s.
    controller.setToken(QZOAuthToken::tokenWithKey(QStringLiteral("a/b"), std::nullopt));
    controller.acceptHeader = QStringLiteral("application/json");
    controller.userHeaders = {{QStringLiteral("X-Key"), QStringLiteral("v w")}};
    URLRequest request = controller.prepareRequestForFetchUsingURL(controller.requestURL());
    EXPECT_EQ(request.timeoutInterval, 30.0);
    EXPECT_EQ(request.headerFields,
              (HTTPHeaderFields{{"Authorization", "Bearer a%2Fb"}, {"Accept", "application/json"}, {"X-Key", "v%20w"}}));
    // With useTokenAsAuthorizationHeader on, the raw key is the whole Authorization value, with no
    // Bearer prefix and no encoding.
    controller.useTokenAsAuthorizationHeader = true;
    request = controller.prepareRequestForFetchUsingURL(controller.requestURL());
    EXPECT_EQ(request.headerFields.value(0), qMakePair(QByteArray("Authorization"), QByteArray("a/b")));
}

TEST(QZOAuthRequestControllerTest, SendsAgainstTheLoopbackServer)
{
    TestHttpServer server(HttpRoutes()
                              .on("GET", "/latin", [](const HttpRequest&) {
                                  // The single byte 0xE9 is é in Latin-1, so the text decodes
                                  // correctly only if the declared charset is used.
                                  HttpResponse response = HttpResponse::text("caf\xe9");
                                  response.contentType = "text/plain; charset=ISO-8859-1";
                                  return response;
                              })
                              .on("GET", "/missing", [](const HttpRequest&) { return HttpResponse::text("gone", 404); })
                              .on("POST", "/echo", echoRequest));
    QZOAuthRequestController controller(QStringLiteral("ck"), QStringLiteral("cs"));
    controller.useOAuth = false;

    EXPECT_EQ(controller.fetchDataUsingGetWithURL(server.url("/latin")), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(controller.lastHTTPResponseStatusCode(), 200);
    // A 404 returns no data, yet its status is still recorded.
    EXPECT_FALSE(controller.fetchDataUsingGetWithURL(server.url("/missing")));
    EXPECT_EQ(controller.lastHTTPResponseStatusCode(), 404);

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    EXPECT_FALSE(controller.fetchDataUsingGetWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))));
    EXPECT_EQ(controller.lastHTTPResponseStatusCode(), -1);

    controller.setURLString(server.url("/echo").toString());
    // A POST without parameters still sends Content-Length 0 and an empty body, so the echo ends
    // with the blank line after the headers.
    const std::optional<QString> emptyPost = controller.fetchDataUsingPost();
    ASSERT_TRUE(emptyPost);
    EXPECT_TRUE(emptyPost->contains(QStringLiteral("Content-Length: 0\n"))) << emptyPost->toStdString();
    EXPECT_TRUE(emptyPost->endsWith(QStringLiteral("\n\n")));

    controller.setUserParameter(QStringLiteral("name"), QStringLiteral("Run \u00e9"));
    // Each user parameter becomes a form field, then the data follows under the field name
    // "source" with the given file name, and the boundary with two trailing dashes closes the
    // body.
    const std::optional<QString> multipart =
        controller.fetchDataUsingPostBinaryData(QByteArray("\x01\x02\nFIT", 6), QStringLiteral("a.fit"));
    ASSERT_TRUE(multipart);
    const QString boundary = QStringLiteral("----_=_A_MIME_Part_82a931a585e477062cfbaee3db80fd9erandomStuff_=_-_-------");
    EXPECT_TRUE(multipart->contains(QStringLiteral("Content-Type: multipart/form-data; boundary=") + boundary));
    EXPECT_TRUE(multipart->contains(QStringLiteral("Content-Transfer-Encoding: 8bit")));
    EXPECT_TRUE(multipart->endsWith(
        QStringLiteral("\n\n--%1\nContent-Disposition: form-data; name=\"name\"\n\nRun \u00e9\n"
                       "--%1\nContent-Disposition: form-data; name=\"source\"; filename=\"a.fit\"\n\n\x01\x02\nFIT\n"
                       "--%1--\n\n")
            .arg(boundary)))
        << multipart->toStdString();

    controller.useHTTPPost = true;
    server.clearLog();
    // With useHTTPPost set, requestBinaryData makes no request and returns no data.
    EXPECT_FALSE(controller.requestBinaryData());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(QZOAuthRequestControllerTest, TokenRequestsAndLoginChallenges)
{
    TestHttpServer server(HttpRoutes().on("POST", "/token", [](const HttpRequest& r) {
        // Anything but Basic credentials for id:pw is answered with a challenge, so the token
        // request succeeds only if the login fields are sent.
        if (r.header("Authorization") != "Basic " + QByteArray("id:pw").toBase64())
            return HttpResponse::basicChallenge();
        return HttpResponse::text(R"({"access_token":"a","expires_in":60,"refresh_token":"r"})");
    }));
    QZOAuthRequestController controller(QStringLiteral("id"), QStringLiteral("pw"));
    controller.useOAuth = false;
    controller.useHTTPPost = true;
    // The JSON answer supplies the key, the expiry and the refresh token.
    controller.usesJSONTokenExpiryRefreshResponse = true;
    controller.setURLString(server.url("/token").toString());
    controller.requiresLogin = true;
    controller.loginUsername = QStringLiteral("id");
    controller.loginPassword = QStringLiteral("pw");
    EXPECT_TRUE(controller.requestToken());
    ASSERT_TRUE(controller.token());
    EXPECT_EQ(controller.token()->key(), QStringLiteral("a"));
    EXPECT_EQ(controller.token()->refreshToken(), QStringLiteral("r"));

    // The login fields never go to any other request.
    server.clearLog();
    EXPECT_FALSE(controller.requestData());
    // One request and a 401 status show that requestData did not answer the challenge.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(controller.lastHTTPResponseStatusCode(), 401);

    // No body: NO, and the old token stays.
    controller.setURLString(QStringLiteral("http://example.invalid/token"));
    EXPECT_FALSE(controller.requestToken());
    EXPECT_EQ(controller.token()->key(), QStringLiteral("a"));
}

TEST(QZOAuthRequestControllerTest, LogLinesHoldNoSecrets)
{
    TestHttpServer server(HttpRoutes()
                              .on("GET", "/v1/KEY123/data", [](const HttpRequest&) {
                                  return HttpResponse::text("bad", 500);
                              })
                              .on("POST", "/token", [](const HttpRequest& r) {
                                  return HttpResponse::text("echo " + r.body, 400);
                              }));
    tarvik::test::LogCapture log;
    QZOAuthRequestController controller(QStringLiteral("client-id"), QStringLiteral("client-SECRET"));
    controller.useOAuth = false;
    // Path segments listed here appear as '…' in logged URLs, as does the access_token query
    // value, while other values such as page stay visible.
    controller.secretPathParts = {QStringLiteral("KEY123")};
    QUrl url = server.url("/v1/KEY123/data");
    url.setQuery(QStringLiteral("access_token=TOKEN42&page=1"));
    EXPECT_FALSE(controller.fetchDataUsingGetWithURL(url));

    controller.useHTTPPost = true;
    controller.setURLString(server.url("/token").toString());
    // The 400 answer echoes the posted body, which holds this secret, and still no log line may
    // show it.
    controller.setUserParameter(QStringLiteral("client_secret"), QStringLiteral("client-SECRET"));
    EXPECT_FALSE(controller.requestToken());

    // One line for each failed request.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("/v1/\u2026/data?access_token=\u2026&page=1"))) << log.lines[0].toStdString();
    for (const QString& line : log.lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("TOKEN42")));
        EXPECT_FALSE(line.contains(QStringLiteral("KEY123")));
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET")));
    }
}
