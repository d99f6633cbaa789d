#pragma once

#include <QString>
#include <QUrl>

// Diagnostics of tile loading: lines begin "QZMap: ", and URLs are written with every query value
// replaced by "…", since queries carry the application's secret hash and the values it sends.
namespace QZMapLog {

QString redactedURL(const QUrl& url);
QString redactedURL(const QString& url);
void line(const QString& text);

} // namespace QZMapLog
