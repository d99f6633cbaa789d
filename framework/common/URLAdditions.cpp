/*
 * Strips query and fragment, but only from URLs that have a query.
 */
#include "framework/common/URLAdditions.h"

QUrl URLByDeletingQuery(const QUrl& url)
{
    if (!url.hasQuery())
        return url;
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}
