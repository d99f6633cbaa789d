#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Log texts of service requests without their credentials: the values of credential
// parameters (tokens, codes, secrets, passwords, keys, tickets, OAuth values) and the given
// secret path parts become "…".
namespace QZLogRedaction {

bool isCredentialParameterName(const QString& name);
QString redactedURLString(const QUrl& url, const QStringList& secretPathParts = {});
// Any text (an error description) with every secret that the URL carries replaced.
QString redactedText(const QString& text, const QUrl& url, const QStringList& secretPathParts = {});

} // namespace QZLogRedaction
