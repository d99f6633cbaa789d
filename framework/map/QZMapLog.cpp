/*
 * Writes map diagnostics through the platform log with a fixed prefix, and shows URLs with each
 * query value after its first '=' replaced by an ellipsis and the fragment dropped.
 */
#include "framework/map/QZMapLog.h"

#include "platform/core/Log.h"

#include <QUrlQuery>

namespace QZMapLog {

QString redactedURL(const QUrl& url)
{
    // A URL without a query is returned whole, fragment included.
    if (!url.hasQuery())
        return url.toString();
    QStringList items;
    // Splitting the fully encoded query means an encoded '&' inside a value cannot split an item.
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        items.append(equals < 0 ? item : item.left(equals) + QStringLiteral("=…"));
    }
    QUrl shown = url;
    shown.setQuery(QString());
    shown.setFragment(QString());
    return shown.toString() + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QString redactedURL(const QString& url)
{
    return redactedURL(QUrl(url));
}

void line(const QString& text)
{
    platform::logLine(QStringLiteral("QZMap: ") + text);
}

} // namespace QZMapLog
