/*
 * Wraps one process-wide QNetworkCookieJar in a mutex and offers lookup, storing and deleting by
 * URL through free functions. Every function reaches the jar through sharedStore, so all callers
 * on all threads see the same cookies.
 */
#include "framework/common/WebCookieStore.h"

#include <QMutex>
#include <QNetworkCookieJar>

namespace {

// QNetworkCookieJar keeps its list unguarded; every access goes through the lock.
class LockedCookieStore : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookies(const QUrl& url) const
    {
        QMutexLocker lock(&m_mutex);
        return QNetworkCookieJar::cookiesForUrl(url);
    }
    bool store(const QList<QNetworkCookie>& cookies, const QUrl& url)
    {
        QMutexLocker lock(&m_mutex);
        return QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    }
    void deleteAll(const QUrl& url)
    {
        QMutexLocker lock(&m_mutex);
        // cookiesForUrl returns its own list, so the loop walks that list while deleteCookie
        // changes the jar.
        for (const QNetworkCookie& cookie : QNetworkCookieJar::cookiesForUrl(url))
            QNetworkCookieJar::deleteCookie(cookie);
    }

private:
    mutable QMutex m_mutex;
};

// A function-local static is built on first use, and C++ makes that first initialization
// thread-safe.
LockedCookieStore& sharedStore()
{
    static LockedCookieStore store;
    return store;
}

} // namespace

namespace WebCookieStore {

QList<QNetworkCookie> cookiesForURL(const QUrl& url)
{
    return sharedStore().cookies(url);
}

void setCookiesForURL(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    // The jar's result telling whether anything was stored is dropped.
    sharedStore().store(cookies, url);
}

void deleteCookiesForURL(const QUrl& url)
{
    sharedStore().deleteAll(url);
}

// Returns only the first cookie of that name, in the jar's order for the URL; names are compared
// exactly, byte for byte.
std::optional<QNetworkCookie> cookieNamed(const QByteArray& name, const QUrl& url)
{
    for (const QNetworkCookie& cookie : sharedStore().cookies(url))
        if (cookie.name() == name)
            return cookie;
    return std::nullopt;
}

} // namespace WebCookieStore
