/*
 * Normalises the service's tile URL templates so each holds every placeholder, fills them by plain
 * text replacement, and checks that a template yields a usable web URL with each subdomain.
 * isDNSLabel tests a single host label on its own.
 */
#include "framework/map/QZMapURLTemplate.h"

#include <QUrl>

namespace QZMapURLTemplate {

QString replacePlaceholder(const QString& placeholder, const QString& templateString, bool ifMissingAppend)
{
    if (templateString.contains(placeholder))
        return templateString;
    return ifMissingAppend ? templateString + placeholder : placeholder + templateString;
}

QString convertPlaceholderURLStringToFormatURLString(const QString& templateString)
{
    if (templateString.isNull())
        return QString();
    QString result = templateString;
    // Example: "{z}/{x}" keeps {z} and {x} and gains "{y}" at the end, then "{s}" in front, giving
    // "{s}{z}/{x}{y}".
    for (const char* placeholder : {"{z}", "{x}", "{y}"})
        result = replacePlaceholder(QString::fromLatin1(placeholder), result, true);
    return replacePlaceholder(QStringLiteral("{s}"), result, false);
}

QString fillTemplate(const QString& templateString, const QString& subdomain, qint64 z, qint64 x, qint64 y)
{
    QString result = templateString;
    result.replace(QStringLiteral("{s}"), subdomain);
    result.replace(QStringLiteral("{z}"), QString::number(z));
    result.replace(QStringLiteral("{x}"), QString::number(x));
    result.replace(QStringLiteral("{y}"), QString::number(y));
    return result;
}

bool isDNSLabel(const QString& text)
{
    if (text.isEmpty() || text.size() > 63)
        return false;
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                             || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                             || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        if (!allowed)
            return false;
    }
    return true;
}

bool isAcceptableTemplate(const QString& templateString, const QStringList& subdomains)
{
    // With no subdomains, one null string is tried, so "{s}" simply disappears. Every listed
    // subdomain must pass, and the first failure rejects the template.
    const QStringList tried = subdomains.isEmpty() ? QStringList{QString()} : subdomains;
    for (const QString& subdomain : tried) {
        // The check fills in tile 0/0/0. Strict parsing, a scheme of http or https in any case,
        // and a non-empty host are all required.
        const QUrl url(fillTemplate(templateString, subdomain, 0, 0, 0), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || url.host().isEmpty())
            return false;
    }
    return true;
}

} // namespace QZMapURLTemplate
