/*
 * Turns build-time macros into the maker's addresses, derives the FAQ page from the home page, and
 * collects the addresses' distinct hosts.
 */
#include "src/app/AppLinks.h"

#ifndef TARVIK_HOME_PAGE_URL
// Each macro the build leaves undefined becomes an empty string, so its field is empty and its
// menu item hidden.
#define TARVIK_HOME_PAGE_URL ""
#endif
#ifndef TARVIK_FORUM_URL
#define TARVIK_FORUM_URL ""
#endif
#ifndef TARVIK_SOCIAL_PAGE_URL
#define TARVIK_SOCIAL_PAGE_URL ""
#endif
#ifndef TARVIK_REVIEW_PAGE_URL
#define TARVIK_REVIEW_PAGE_URL ""
#endif
#ifndef TARVIK_DOWNLOAD_PAGE_URL
#define TARVIK_DOWNLOAD_PAGE_URL ""
#endif
#ifndef TARVIK_NOTICE_SERVER_URL
#define TARVIK_NOTICE_SERVER_URL ""
#endif

#include <QUrl>

QString AppLinks::faqPage() const
{
    if (homePage.isEmpty())
        return {};
    QString home = homePage;
    // Every trailing slash goes, so exactly one separates the home page from faq.html even when it
    // ends in two.
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return QStringLiteral("%1/faq.html").arg(home);
}

AppLinks AppLinks::fromBuildConfiguration()
{
    // Positional aggregate order: home page, forum, social page, review page, download page,
    // notice server, as the struct declares them.
    return AppLinks{QStringLiteral(TARVIK_HOME_PAGE_URL), QStringLiteral(TARVIK_FORUM_URL),
                    QStringLiteral(TARVIK_SOCIAL_PAGE_URL), QStringLiteral(TARVIK_REVIEW_PAGE_URL),
                    QStringLiteral(TARVIK_DOWNLOAD_PAGE_URL), QStringLiteral(TARVIK_NOTICE_SERVER_URL)};
}

QStringList AppLinks::makerHosts() const
{
    QStringList hosts;
    for (const QString* address : {&homePage, &forum, &socialPage, &reviewPage, &downloadPage, &noticeServer}) {
        // An empty or unparseable address has an empty host and adds nothing.
        const QString host = QUrl(*address).host();
        // Hosts are compared without regard to case and kept in first-seen order.
        if (!host.isEmpty() && !hosts.contains(host, Qt::CaseInsensitive))
            hosts << host;
    }
    return hosts;
}
