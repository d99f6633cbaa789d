/*
 * Tests how QZOAuthToken turns token responses into a key, secret, expiry and extra field. It
 * covers form-encoded OAuth and Facebook bodies and JSON bodies read through caller-chosen field
 * names. A manual clock is pinned at tokenTestNow in each test, so an expiry of now plus an
 * interval compares exactly. A response the parser rejects shows up as a null key.
 */
#include "framework/services/QZOAuthToken.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

// A fixed instant, so each relative expiry has one exact expected value, for example tokenTestNow
// plus 60 seconds.
const platform::Date tokenTestNow = platform::Date::fromUnixTime(1700000000.0);

} // namespace

TEST(QZOAuthTokenTest, FormBodies)
{
    platform::ScopedManualClock clock(tokenTestNow);
    // This body holds an empty pair, a value with an extra '=' and a trailing '&'. Parsing still
    // yields the percent-decoded key "a b" and the secret "s", and no expiry is set.
    const QZOAuthToken oauth =
        QZOAuthToken::tokenWithHTTPOAuthResponseBody(QStringLiteral("oauth_token=a%20b&&oauth_token_secret=s&x=1=2&"));
    EXPECT_EQ(oauth.key(), QStringLiteral("a b"));
    EXPECT_EQ(oauth.secret(), QStringLiteral("s"));
    EXPECT_FALSE(oauth.expiry());

    // Here the token pair itself has two '=' signs, and the result is a null key rather than a
    // truncated one.
    EXPECT_TRUE(QZOAuthToken::tokenWithHTTPOAuthResponseBody(QStringLiteral("oauth_token=a=b")).key().isNull());
    // For Facebook bodies, an expires value of 0 means no expiry. A value of 60 means now plus 60
    // seconds.
    const QZOAuthToken facebook = QZOAuthToken::tokenWithHTTPFacebookResponseBody(QStringLiteral("access_token=k&expires=0"));
    EXPECT_EQ(facebook.key(), QStringLiteral("k"));
    EXPECT_FALSE(facebook.expiry());
    EXPECT_EQ(QZOAuthToken::tokenWithHTTPFacebookResponseBody(QStringLiteral("access_token=k&expires=60")).expiry(),
              tokenTestNow.addingTimeInterval(60));
}

TEST(QZOAuthTokenTest, JSONBodies)
{
    platform::ScopedManualClock clock(tokenTestNow);
    const QString access = QStringLiteral("access_token");
    struct Case {
        const char* body;
        bool relative;
        bool acceptTokenOnly;
        QString key;
        std::optional<platform::Date> expiry;
        QString extra;
    };
    // In order the cases check these rules. A numeric extra field comes back as text. A string
    // "3600" still counts as expires_in. With relative off, 86400 is an absolute Unix time. A
    // missing refresh token rejects the key but still reads the extra field. acceptTokenOnly
    // allows a bare access token but not a refresh token with no expiry. A non-string token, a
    // non-object body and truncated JSON each give a null key.
    const Case cases[] = {
        {R"({"access_token":"a","expires_in":3600,"refresh_token":"r","user":12345})", true, false, "a",
         tokenTestNow.addingTimeInterval(3600), "12345"},
        {R"({"access_token":"a","expires_in":"3600","refresh_token":"r"})", true, false, "a",
         tokenTestNow.addingTimeInterval(3600), QString()},
        {R"({"access_token":"a","expires_in":86400,"refresh_token":"r","user":"u"})", false, false, "a",
         platform::Date::fromUnixTime(86400), "u"},
        {R"({"access_token":"a","user":"u"})", true, false, QString(), std::nullopt, "u"},
        {R"({"access_token":"a"})", true, true, "a", std::nullopt, QString()},
        {R"({"access_token":"a","refresh_token":"r"})", true, true, QString(), std::nullopt, QString()},
        {R"({"access_token":7,"expires_in":1,"refresh_token":"r"})", true, true, QString(), std::nullopt, QString()},
        {R"(["access_token"])", true, true, QString(), std::nullopt, QString()},
        {R"({"access_token":)", true, true, QString(), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        const QZOAuthToken token =
            QZOAuthToken::tokenWithJSONBody(QString::fromUtf8(c.body), access, QStringLiteral("expires_in"), c.relative,
                                            QStringLiteral("refresh_token"), c.acceptTokenOnly, QStringLiteral("user"));
        EXPECT_EQ(token.key(), c.key) << c.body;
        EXPECT_EQ(token.expiry(), c.expiry) << c.body;
        EXPECT_EQ(token.additionalFieldValue(), c.extra) << c.body;
    }
    // The default field names accept a plain access_token object, and a JSON array body gives a
    // null key.
    EXPECT_EQ(QZOAuthToken::tokenWithJSONBody(QStringLiteral(R"({"access_token":"k"})")).key(), QStringLiteral("k"));
    EXPECT_TRUE(QZOAuthToken::tokenWithJSONBody(QStringLiteral("[1]")).key().isNull());
}
