/*
 * Opens link addresses through a swappable shared opener. openLink trims and strictly parses the
 * address, checks its scheme against http, https, mailto and an optional application scheme, and
 * logs only the scheme of a refused link.
 */
#include "framework/controls/QZLinkOpener.h"

#include "platform/core/Log.h"

#include <QDesktopServices>

namespace {

QZLinkOpener* g_opener = nullptr;
QString g_applicationScheme;

} // namespace

QZLinkOpener& QZLinkOpener::shared()
{
    static QZDesktopLinkOpener desktop;
    // The desktop opener is made on first use and serves whenever no other is set.
    return g_opener ? *g_opener : desktop;
}

void QZLinkOpener::setShared(QZLinkOpener* opener)
{
    g_opener = opener;
}

void QZLinkOpener::setApplicationScheme(const QString& scheme)
{
    // Stored in lower case to match the lowered scheme in isAllowed.
    g_applicationScheme = scheme.toLower();
}

bool QZLinkOpener::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // Web addresses need a host, so "http:page" is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // An empty application scheme matches nothing, not even an empty scheme.
    return scheme == QLatin1String("mailto") || (!g_applicationScheme.isEmpty() && scheme == g_applicationScheme);
}

bool QZLinkOpener::openLink(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isAllowed(url)) {
        // The scheme only: the address itself may carry what should not be logged.
        platform::logLine(QStringLiteral("Link not opened: the scheme \"%1\" is not one of http, https or mailto")
                              .arg(url.isValid() ? url.scheme() : QStringLiteral("(invalid)")));
        return false;
    }
    shared().openURL(url);
    return true;
}

void QZDesktopLinkOpener::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
