#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentPrompts.h"

#include <QFile>
#include <sys/stat.h>

// Two programs (or two windows) with the same file: a save does not silently write over what
// the other one saved since this document read or saved the file.
namespace platform {

QByteArray Document::diskStampOfURL(const QUrl& url) const
{
    struct stat info {};
    if (!url.isLocalFile() || ::stat(QFile::encodeName(url.toLocalFile()).constData(), &info) != 0)
        return {};
    QByteArray stamp;
    for (const qint64 value : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                               qint64(info.st_mtim.tv_nsec)})
        stamp += QByteArray::number(value) + ' ';
    return stamp;
}

bool Document::wouldOverwriteChangesOnDisk(const SaveRequest& request) const
{
    const bool ownFile = request.operation == SaveOperation::Save || request.operation == SaveOperation::SaveAs
                         || request.operation == SaveOperation::AutosaveInPlace;
    if (request.overwriteConfirmed || !ownFile || m_diskStamp.isEmpty() || request.url != m_fileURL)
        return false;
    const QByteArray now = diskStampOfURL(request.url);
    // A file that is gone has nothing of another program's to lose.
    return !now.isEmpty() && now != m_diskStamp;
}

void Document::askBeforeOverwritingChangesOnDisk(SaveRequest request, ChangeToken token)
{
    logLine(QStringLiteral("Document: %1 was changed by another program since it was read or saved").arg(request.url.toLocalFile()));
    if (request.operation == SaveOperation::AutosaveInPlace) {
        // Nobody is there to ask: the next save by the user asks.
        finishSave(request, token,
                   documentError(FileWriteUnknownError, request.url, localized(QStringLiteral("DOCUMENT:ChangedOnDisk:Informative"))));
        return;
    }
    // A document owned through a shared pointer may be gone when a sheet answers.
    const bool owned = !weak_from_this().expired();
    std::weak_ptr<Document> weakSelf = weak_from_this();
    DocumentPrompts::current().ask(DocumentPrompts::Question::OverwriteChangesOnDisk, *this, windowForSheet(),
                                   [this, owned, weakSelf, request, token](DocumentPrompts::Answer answer) mutable {
                                       if (owned && weakSelf.expired())
                                           return;
                                       if (answer != DocumentPrompts::Answer::Save) {
                                           finishSave(request, token, userCancelledError());
                                           return;
                                       }
                                       request.overwriteConfirmed = true;
                                       runSave(std::move(request));
                                   });
}

} // namespace platform
