/*
 * Builds the errors that document operations report and turns any error into the two texts shown
 * to the user. documentError puts the file path, a failure reason and an underlying error into the
 * user info, flattening the underlying error into a map of domain, code and user info. errorTexts
 * reads that path back to name the file. Texts the error carries itself take precedence; only
 * where one is missing does a standard localisation key, chosen by domain and code, fill the gap.
 */
#include "platform/ui/DocumentErrors.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/Localization.h"

#include <QFileInfo>

namespace platform {

Error documentError(qint64 code, const QUrl& url, const QString& reason, const Error* underlying)
{
    QVariantMap info;
    // A URL that is not a file leaves no path, so errorTexts falls back to the document name.
    if (url.isLocalFile())
        info.insert(FilePathErrorKey, url.toLocalFile());
    if (!reason.isEmpty())
        info.insert(LocalizedFailureReasonKey, reason);
    // The underlying error is stored as a plain map of its parts, so it fits in the QVariantMap.
    if (underlying)
        info.insert(UnderlyingErrorKey, QVariantMap{{QStringLiteral("domain"), underlying->domain()},
                                                     {QStringLiteral("code"), underlying->code()},
                                                     {QStringLiteral("userInfo"), underlying->userInfo()}});
    return Error(CocoaErrorDomain, code, info);
}

Error userCancelledError()
{
    return Error(CocoaErrorDomain, UserCancelledError);
}

bool isUserCancelled(const Error& error)
{
    return error.is(CocoaErrorDomain, UserCancelledError);
}

namespace {

struct StandardTexts {
    QString messageKey;
    QString informativeKey;
    QString recoveryKey;
};

// Gives the keys for the message, informative and recovery texts; an empty key means no standard
// text of that kind. Errors of other domains and unlisted Cocoa codes get only the generic
// message.
StandardTexts standardTexts(const Error& error)
{
    if (error.domain() == OSStatusErrorDomain)
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotOpen %@"), {}, {}};
    if (error.domain() != CocoaErrorDomain)
        return {QStringLiteral("DOCUMENT:ERROR:Generic %@"), {}, {}};
    switch (error.code()) {
    case FileReadUnknownError:
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotOpen %@"), {}, {}};
    case FileReadCorruptFileError:
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotOpen %@"), QStringLiteral("DOCUMENT:ERROR:Damaged"), {}};
    case FileReadNoSuchFileError:
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotOpen %@"), QStringLiteral("DOCUMENT:ERROR:NoSuchFile"), {}};
    case FileWriteUnknownError:
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotSave %@"), {}, {}};
    case FileWriteOutOfSpaceError:
        return {QStringLiteral("DOCUMENT:ERROR:CouldNotSave %@"), QStringLiteral("DOCUMENT:ERROR:NoSpace"),
                QStringLiteral("DOCUMENT:ERROR:NoSpace:Recovery")};
    default:
        return {QStringLiteral("DOCUMENT:ERROR:Generic %@"), {}, {}};
    }
}

// Joins with one space, with no stray space when either side is empty: ("", "Try again.") gives
// "Try again.".
QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char(' ') + second;
}

} // namespace

ErrorTexts errorTexts(const Error& error, const QString& documentName)
{
    const StandardTexts standard = standardTexts(error);
    const QString path = error.userInfo().value(FilePathErrorKey).toString();
    // A path in the error wins over documentName, so a failure about /tmp/a.txt names "a.txt" even
    // when the document's display name differs.
    const QString name = path.isEmpty() ? documentName : QFileInfo(path).fileName();
    ErrorTexts texts;
    // The error's own description replaces the whole standard message, including its %@
    // formatting.
    texts.message = error.userInfo().value(LocalizedDescriptionKey).toString();
    if (texts.message.isEmpty())
        texts.message = localizedFormat(standard.messageKey, name);
    QString reason = error.localizedFailureReason();
    if (reason.isEmpty() && !standard.informativeKey.isEmpty())
        reason = localized(standard.informativeKey);
    QString recovery = error.localizedRecoverySuggestion();
    if (recovery.isEmpty() && !standard.recoveryKey.isEmpty())
        recovery = localized(standard.recoveryKey);
    // Example: an out-of-space error with no reason of its own takes both reason and recovery from
    // the NoSpace keys and joins them into one informative string.
    texts.informative = joined(reason, recovery);
    return texts;
}

} // namespace platform
