/*
 * Removes credentials from the log text of service requests. redactedURLString rebuilds a URL
 * without fragment and user info, with each credential query value and each secret path part
 * replaced by the mark. redactedText replaces, in any free text, every secret that the URL
 * carries, in both encoded and decoded form. Both use isCredentialParameterName, which is always
 * given the percent-decoded parameter name.
 */
#include "framework/services/QZLogRedaction.h"

#include <QUrlQuery>

namespace {

const QString redactionMark = QStringLiteral("\u2026");

// The secrets of a URL, longest first so that no part of one stays behind.
QStringList secretsOf(const QUrl& url, const QStringList& secretPathParts)
{
    QStringList secrets;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        if (QZLogRedaction::isCredentialParameterName(QUrl::fromPercentEncoding(name.toUtf8())) && !value.isEmpty()) {
            secrets.append(value);
            // Both the raw and the decoded value are kept, because an error text may quote the URL
            // in either form.
            secrets.append(QUrl::fromPercentEncoding(value.toUtf8()));
        }
    for (const QString& part : secretPathParts)
        if (!part.isEmpty()) {
            secrets.append(part);
            // The percent-encoded form is added as well, since a path part inside an encoded URL
            // appears that way.
            secrets.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
        }
    // Longest first: with secrets "abc" and "abc%2B", replacing "abc" first would leave "…%2B"
    // behind.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return secrets;
}

} // namespace

namespace QZLogRedaction {

bool isCredentialParameterName(const QString& name)
{
    static const QStringList names = {QStringLiteral("access_token"), QStringLiteral("refresh_token"),
                                      QStringLiteral("code"),         QStringLiteral("client_secret"),
                                      QStringLiteral("password"),     QStringLiteral("userkey"),
                                      QStringLiteral("appkey"),       QStringLiteral("ticket")};
    const QString lower = name.toLower();
    // Matching ignores case, so "Password" or "OAUTH_signature" count as credentials.
    return names.contains(lower) || lower.startsWith(QLatin1String("oauth_"));
}

QString redactedURLString(const QUrl& url, const QStringList& secretPathParts)
{
    QUrlQuery query(url);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    for (auto& [name, value] : items)
        if (isCredentialParameterName(QUrl::fromPercentEncoding(name.toUtf8())))
            value = redactionMark;
    QUrl shown = url;
    // The query is cleared here and rebuilt below from the redacted items, and user info is
    // dropped because it can carry a name and password.
    shown.setFragment(QString());
    shown.setQuery(QString());
    shown.setUserInfo(QString());
    QString path = shown.toString(QUrl::FullyEncoded);
    for (const QString& part : secretPathParts)
        if (!part.isEmpty()) {
            // The path string is fully encoded, so the encoded form is replaced first; the raw
            // form catches parts with nothing to encode.
            path.replace(QString::fromLatin1(QUrl::toPercentEncoding(part)), redactionMark);
            path.replace(part, redactionMark);
        }
    // Without query items no '?' is appended.
    if (items.isEmpty())
        return path;
    QStringList pairs;
    for (const auto& [name, value] : items)
        pairs.append(name + QLatin1Char('=') + value);
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString redactedText(const QString& text, const QUrl& url, const QStringList& secretPathParts)
{
    QString result = text;
    for (const QString& secret : secretsOf(url, secretPathParts))
        result.replace(secret, redactionMark);
    return result;
}

} // namespace QZLogRedaction
