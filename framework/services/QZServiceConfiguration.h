#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

enum class QZServiceCredential {
    StravaClientId,
    StravaClientSecret,
    RunKeeperClientId,
    RunKeeperClientSecret,
    MapMyFitnessClientId,
    MapMyFitnessClientSecret,
    WithingsClientId,
    WithingsClientSecret,
    FitbitClientId,
    FitbitClientSecret,
    SuuntoAppClientId,
    SuuntoAppClientSecret,
    PolarClientId,
    PolarClientSecret,
    MovescountAppKey,
    SuuntoSubscriptionKey,
    WeatherAPIKey,
};

// Where the services live and with which credentials this build talks to them. Hosts and base
// URLs are user defaults (one key per service and endpoint kind, public HTTPS addresses by
// default); credentials come from the build configuration and are never logged or shown.
namespace QZServiceConfiguration {

// "QZServiceURL.<service>.<endpoint kind>" to its default address.
QVariantMap defaultServiceURLs();
// The endpoint addresses, the response cap and the login ports (0: any free port).
void registerDefaults();
QString serviceURL(const QString& service, const QString& endpointKind);
QString callbackPortKey(const QString& service);

QString builtCredential(QZServiceCredential credential);
// The build's value unless a test replaced it.
QString credential(QZServiceCredential credential);
void overrideCredentialForTesting(QZServiceCredential credential, const QString& value);
void clearCredentialOverrides();

// True when every value is set; otherwise logs that the service is not configured.
bool checkConfigured(const QString& serviceName, const QStringList& values);
// The user's words for a service without credentials in this build.
QString notConfiguredMessage(const QString& serviceName);

} // namespace QZServiceConfiguration
