#pragma once

#include <QUrl>

// The URL without query and fragment when it has a query; otherwise unchanged
// (a fragment then stays).
QUrl URLByDeletingQuery(const QUrl& url);
