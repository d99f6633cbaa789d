#pragma once

#include <QByteArray>
#include <QNetworkCookie>
#include <QUrl>

#include <optional>

// The one cookie store of every request that asks for it, shared by all threads.
namespace WebCookieStore {

QList<QNetworkCookie> cookiesForURL(const QUrl& url);
void setCookiesForURL(const QList<QNetworkCookie>& cookies, const QUrl& url);
// Deletes every cookie that would be sent to the URL.
void deleteCookiesForURL(const QUrl& url);
std::optional<QNetworkCookie> cookieNamed(const QByteArray& name, const QUrl& url);

} // namespace WebCookieStore
