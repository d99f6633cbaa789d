/*
 * Keeps the base URL of each web service under keys of the form QZServiceURL.<service>.<kind>. A
 * non-empty user default overrides a URL, and the built-in table is the fallback. registerDefaults
 * registers the table together with the response-length cap and a callback port of 0 for each
 * login service. Credentials come from the build unless a test override is set; one mutex guards
 * the override map.
 */
#include "framework/services/QZServiceConfiguration.h"

#include "framework/services/QZOAuthRequestController.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QHash>
#include <QMutex>

namespace {

// Each service listed here gets a callback-port default of 0 in registerDefaults.
const char* const loginServices[] = {"Strava", "Polar", "SuuntoApp", "Movescount", "RunKeeper", "Withings", "MapMyFitness", "Facebook", "Twitter"};

// The mutex serializes every read and write of the override map, keyed by the credential's integer
// value.
struct CredentialOverrides {
    QMutex mutex;
    QHash<int, QString> values;
};

CredentialOverrides& credentialOverrides()
{
    // A function-local static, built on first use; C++ makes that first initialization
    // thread-safe.
    static CredentialOverrides overrides;
    return overrides;
}

} // namespace

namespace QZServiceConfiguration {

// Built afresh on every call; serviceURL falls back to it when no user default is stored.
QVariantMap defaultServiceURLs()
{
    return {
        {QStringLiteral("QZServiceURL.Strava.Authorization"), QStringLiteral("https://www.strava.com")},
        {QStringLiteral("QZServiceURL.Strava.Token"), QStringLiteral("https://www.strava.com")},
        {QStringLiteral("QZServiceURL.Strava.API"), QStringLiteral("https://www.strava.com/api/v3")},
        {QStringLiteral("QZServiceURL.GarminConnect.Site"), QStringLiteral("https://connect.garmin.com")},
        {QStringLiteral("QZServiceURL.GarminConnect.SingleSignOn"), QStringLiteral("https://sso.garmin.com")},
        {QStringLiteral("QZServiceURL.GarminConnect.Referer"), QStringLiteral("https://www.garmin.com")},
        {QStringLiteral("QZServiceURL.Polar.Flow"), QStringLiteral("https://flow.polar.com")},
        {QStringLiteral("QZServiceURL.Polar.Remote"), QStringLiteral("https://polarremote.com")},
        {QStringLiteral("QZServiceURL.Polar.AccessLink"), QStringLiteral("https://www.polaraccesslink.com")},
        {QStringLiteral("QZServiceURL.SuuntoApp.OAuth"), QStringLiteral("https://cloudapi-oauth.suunto.com")},
        {QStringLiteral("QZServiceURL.SuuntoApp.API"), QStringLiteral("https://cloudapi.suunto.com")},
        {QStringLiteral("QZServiceURL.Movescount.Site"), QStringLiteral("https://www.movescount.com")},
        {QStringLiteral("QZServiceURL.Movescount.API"), QStringLiteral("https://uiservices.movescount.com/")},
        {QStringLiteral("QZServiceURL.RunKeeper.Site"), QStringLiteral("https://runkeeper.com")},
        {QStringLiteral("QZServiceURL.RunKeeper.API"), QStringLiteral("https://api.runkeeper.com")},
        {QStringLiteral("QZServiceURL.Withings.Account"), QStringLiteral("https://account.withings.com")},
        {QStringLiteral("QZServiceURL.Withings.API"), QStringLiteral("https://wbsapi.withings.net")},
        {QStringLiteral("QZServiceURL.Fitbit.Site"), QStringLiteral("https://www.fitbit.com")},
        {QStringLiteral("QZServiceURL.Fitbit.API"), QStringLiteral("https://api.fitbit.com")},
        {QStringLiteral("QZServiceURL.MapMyFitness.API"), QStringLiteral("https://api.mapmyfitness.com")},
        {QStringLiteral("QZServiceURL.Weather.Forecast"), QStringLiteral("https://api.darksky.net/forecast/")},
        {QStringLiteral("QZServiceURL.Facebook.Dialog"), QStringLiteral("https://www.facebook.com")},
        {QStringLiteral("QZServiceURL.Facebook.Graph"), QStringLiteral("https://graph.facebook.com")},
        {QStringLiteral("QZServiceURL.Twitter.API"), QStringLiteral("https://api.twitter.com")},
    };
}

void registerDefaults()
{
    // The URL table, the response-length cap and one zero port per login service are registered
    // together in a single call.
    QVariantMap defaults = defaultServiceURLs();
    defaults.insert(QZOAuthRequestController::maximumResponseLengthKey,
                    QZOAuthRequestController::defaultMaximumResponseLength);
    for (const char* service : loginServices)
        defaults.insert(callbackPortKey(QLatin1String(service)), 0);
    platform::UserDefaults::standard().registerDefaults(defaults);
}

QString serviceURL(const QString& service, const QString& endpointKind)
{
    // ("RunKeeper", "API") gives the key "QZServiceURL.RunKeeper.API". An empty stored value falls
    // back to the table, and a key missing from the table gives an empty string.
    const QString key = QStringLiteral("QZServiceURL.%1.%2").arg(service, endpointKind);
    const QString value = platform::UserDefaults::standard().stringForKey(key);
    return value.isEmpty() ? defaultServiceURLs().value(key).toString() : value;
}

QString callbackPortKey(const QString& service)
{
    // "Strava" gives "QZServiceCallbackPort.Strava".
    return QStringLiteral("QZServiceCallbackPort.%1").arg(service);
}

QString credential(QZServiceCredential credential)
{
    CredentialOverrides& overrides = credentialOverrides();
    QMutexLocker lock(&overrides.mutex);
    const auto found = overrides.values.constFind(int(credential));
    // Any override wins over the built credential, even an empty one.
    return found == overrides.values.constEnd() ? builtCredential(credential) : *found;
}

void overrideCredentialForTesting(QZServiceCredential credential, const QString& value)
{
    CredentialOverrides& overrides = credentialOverrides();
    QMutexLocker lock(&overrides.mutex);
    // Setting an override again replaces the earlier value for that credential.
    overrides.values.insert(int(credential), value);
}

void clearCredentialOverrides()
{
    CredentialOverrides& overrides = credentialOverrides();
    QMutexLocker lock(&overrides.mutex);
    overrides.values.clear();
}

bool checkConfigured(const QString& serviceName, const QStringList& values)
{
    // An empty list counts as configured; any single empty value makes the service unconfigured
    // and is logged.
    const bool configured = std::none_of(values.begin(), values.end(), [](const QString& v) { return v.isEmpty(); });
    if (!configured)
        platform::logLine(QStringLiteral("%1: not configured (this build has no credentials for the service)").arg(serviceName));
    return configured;
}

QString notConfiguredMessage(const QString& serviceName)
{
    // The service name fills the localized "not configured" message.
    return platform::localizedFormat(QStringLiteral("CLOUD:NotConfigured:%@"), serviceName);
}

} // namespace QZServiceConfiguration
