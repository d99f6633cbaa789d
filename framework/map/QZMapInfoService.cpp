/*
 * Reads the map-info service's host and request hash from the user defaults and turns them into
 * request formats in the map preferences. configuredServiceBase checks the host and reduces it to
 * a base URL. setupMapInfoService first sets the values that never depend on the service (client,
 * state, version and tile counter). It then either appends the request paths to that base or,
 * without a base or a hash, empties every service value. menuTitleForProvider uses the same base
 * check to decide whether a provider's title warns about placeholders.
 */
#include "framework/map/QZMapInfoService.h"

#include "framework/map/QZMapBuiltInTileSources.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRequest.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QHostAddress>
#include <QUrl>

namespace {

constexpr qint64 kMapInfoTileCounterMaximum = 1000;

bool serviceHostIsLoopback(const QString& host)
{
    // Checked by name because QHostAddress parses only numeric addresses, so "localhost" would
    // give a null address.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Empties all four, so that formats or a hash from an earlier setup do not outlive a removed host
// or hash.
void clearMapInfoServiceValues(QZMapPreferences& preferences)
{
    preferences.setLogRequestURLFormat(QString());
    preferences.setMapInfoRequestURIFormat(QString());
    preferences.setMapInfoTileLogURIFormat(QString());
    preferences.setMapInfoRequestURIHash(QString());
}

} // namespace

namespace QZMapInfoService {

QString configuredServiceBase()
{
    const QString value =
        platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kHostDefaultsKey)).trimmed();
    if (value.isEmpty())
        return QString();
    const QUrl url(value.contains(QLatin1String("://")) ? value : QStringLiteral("https://") + value,
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !(secure || (scheme == QLatin1String("http") && serviceHostIsLoopback(url.host()))))
        return QString();
    QString base = url.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void setupMapInfoService(QZMapPreferences& preferences, BuiltInTileSources builtIn)
{
    preferences.setMapInfoRequestURIClient(QStringLiteral("osx"));
    preferences.setMapInfoRequestURIState(QStringLiteral("1"));
    preferences.setMapInfoRequestURIVersion(QZMapRequest::programVersion());
    preferences.setMapInfoTileCounterMaxUserDefault(QStringLiteral("mapTileCounter"));
    preferences.setMapInfoTileCounterMax(kMapInfoTileCounterMaximum);
    if (builtIn == BuiltInTileSources::Used)
        preferences.setLocalURLAnswer(&QZMapBuiltInTileSources::answerForProvider);

    const QString base = configuredServiceBase();
    const QString hash = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kHashDefaultsKey));
    // Both are needed; with either missing, no format is left that could send a request.
    if (base.isEmpty() || hash.isEmpty()) {
        clearMapInfoServiceValues(preferences);
        return;
    }
    // The %@ and %ld placeholders stay in the formats and are not filled here.
    preferences.setLogRequestURLFormat(base + QStringLiteral("/autoupdate/mapversion4.shtml?%@"));
    preferences.setMapInfoRequestURIFormat(base
                                           + QStringLiteral("/mapurls53.php?name=%@&client=%@&state=%@&version=%@&hash=%@"));
    preferences.setMapInfoTileLogURIFormat(base
                                           + QStringLiteral("/maptilelog.php?counter=%ld&client=%@&version=%@&hash=%@"));
    preferences.setMapInfoRequestURIHash(hash);
}

QString menuTitleForProvider(const QZMapProvider& provider)
{
    // Titles stay plain when either the service or a built-in source can supply tiles.
    if (!configuredServiceBase().isEmpty() || QZMapBuiltInTileSources::hasSourceForProvider(provider.name()))
        return provider.displayName();
    return platform::formatList(platform::localized(QStringLiteral("MAP-INFO:Placeholders only")),
                                {provider.displayName()});
}

} // namespace QZMapInfoService
