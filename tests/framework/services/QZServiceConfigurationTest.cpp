/*
 * Checks how service addresses and credentials are resolved. Every default service address must
 * come out as HTTPS, and a value stored under the same user-defaults key must win over the
 * default. A missing credential must be reported by service name without echoing the values passed
 * in. A testing override must take effect and then disappear again when overrides are cleared.
 */
#include "framework/services/QZServiceConfiguration.h"

#include "platform/archive/UserDefaults.h"
#include "support/LogCapture.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(QZServiceConfigurationTest, EveryServiceAddressDefaultsToHTTPSAndCanBeChanged)
{
    QZServiceConfiguration::registerDefaults();
    const QVariantMap defaults = QZServiceConfiguration::defaultServiceURLs();
    for (auto entry = defaults.begin(); entry != defaults.end(); ++entry) {
        // Each default key is expected to split into exactly three dot-separated parts, like the
        // override key used below. The second and third parts are then passed to serviceURL as
        // service and endpoint kind.
        const QStringList parts = entry.key().split(QLatin1Char('.'));
        ASSERT_EQ(parts.size(), 3) << entry.key().toStdString();
        EXPECT_EQ(QUrl(QZServiceConfiguration::serviceURL(parts[1], parts[2])).scheme(), QStringLiteral("https"))
            << entry.key().toStdString();
    }
    platform::UserDefaults& userDefaults = platform::UserDefaults::standard();
    // A stored value replaces the default even when it is plain HTTP on a loopback address, so the
    // HTTPS rule above applies only to the defaults.
    userDefaults.setObject(QStringLiteral("http://127.0.0.1:1234"), QStringLiteral("QZServiceURL.Strava.Token"));
    EXPECT_EQ(QZServiceConfiguration::serviceURL(QStringLiteral("Strava"), QStringLiteral("Token")),
              QStringLiteral("http://127.0.0.1:1234"));
    // Removing the key again keeps the override from leaking into later tests. With nothing
    // stored, the Strava callback port is expected to read as 0.
    userDefaults.removeObjectForKey(QStringLiteral("QZServiceURL.Strava.Token"));
    EXPECT_EQ(userDefaults.integerForKey(QZServiceConfiguration::callbackPortKey(QStringLiteral("Strava"))), 0);
}

TEST(QZServiceConfigurationTest, MissingCredentialsAreReportedWithoutTheirValues)
{
    // The test build configures no credentials.
    EXPECT_TRUE(QZServiceConfiguration::credential(QZServiceCredential::StravaClientSecret).isEmpty());
    tarvik::test::LogCapture log;
    // A single empty value is enough to fail the check. The one logged line must name the service
    // but must not contain the non-empty value id-1.
    EXPECT_FALSE(QZServiceConfiguration::checkConfigured(QStringLiteral("Strava"), {QStringLiteral("id-1"), QString()}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Strava: not configured")));
    EXPECT_FALSE(log.lines[0].contains(QStringLiteral("id-1")));
    EXPECT_TRUE(QZServiceConfiguration::checkConfigured(QStringLiteral("Strava"), {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(QZServiceConfiguration::notConfiguredMessage(QStringLiteral("Strava")),
              QStringLiteral("Strava cannot be used: this build of Tarvik has no access to the service."));

    // The override replaces the build's empty credential until clearCredentialOverrides is called;
    // SuuntoAppTest uses the same pair in SetUp and TearDown.
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, QStringLiteral("s"));
    EXPECT_EQ(QZServiceConfiguration::credential(QZServiceCredential::StravaClientSecret), QStringLiteral("s"));
    QZServiceConfiguration::clearCredentialOverrides();
    EXPECT_TRUE(QZServiceConfiguration::credential(QZServiceCredential::StravaClientSecret).isEmpty());
}
