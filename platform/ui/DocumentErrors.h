#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

// What a document operation ends with: nothing on success, else the error.
using DocumentResult = std::optional<Error>;

// An error of the Cocoa domain about the document at `url` (its path goes into the user info,
// so that the presented texts can name it); `reason` becomes its failure reason and
// `underlying` its underlying error.
Error documentError(qint64 code, const QUrl& url, const QString& reason = {}, const Error* underlying = nullptr);
// The user cancelled (3072): ends an operation without a message.
Error userCancelledError();
bool isUserCancelled(const Error& error);

// The texts that present an error: its own description, failure reason and recovery
// suggestion win; otherwise the standard texts of its domain and code, naming the file of its
// path or, without one, `documentName`.
struct ErrorTexts {
    QString message;
    QString informative;
};
ErrorTexts errorTexts(const Error& error, const QString& documentName = {});

} // namespace platform
