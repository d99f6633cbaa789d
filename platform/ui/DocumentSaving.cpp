/*
 * Saves documents. Each save request is queued on the document and run one at a time, guarded by
 * m_saving, through startNextSave, runSave and finishSave. runSave rejects a URL that is not a
 * file or an empty type, and hands the request to askBeforeOverwritingChangesOnDisk when
 * wouldOverwriteChangesOnDisk holds. Otherwise it builds a file wrapper either on the main thread
 * or on a shared writing queue; in the second case the main thread blocks until the wrapper is
 * built or the document calls unblockUserInteraction. finishSave updates the URL, type, disk stamp
 * and change counts, runs the completion and starts the next queued save.
 */
#include "platform/core/DataHold.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/SavePanel.h"

#include <QWidget> // the panels keep their accessory views

#include <QFileInfo>
#include <condition_variable>
#include <exception>
#include <mutex>

// Saving: one save of a document at a time; the contents are built (on a writing thread when
// the document allows it) and written by safe replacement, so that a failed write leaves the
// previous file as it was.
namespace platform {

namespace {

// The meeting point of the main thread and the writing thread of one save.
struct SaveRun {
    // Guards the three flags below, which both threads read and write.
    std::mutex mutex;
    std::condition_variable changed;
    // Set on the writing thread by unblockUserInteraction while the wrapper is still being built.
    bool unblocked = false;
    // Set once buildWrapper has returned, whether it succeeded or failed.
    bool built = false;
    // Set by the main thread when it began a data hold; the writing thread reads it to know it
    // must end that hold.
    bool holding = false;
};

// Lets unblockUserInteraction, called from inside the document's building code, find the save
// being built on this thread. It is null on any other thread and outside a build, which makes that
// call do nothing.
thread_local SaveRun* t_currentRun = nullptr;

OperationQueue& writingQueue()
{
    static OperationQueue queue(QStringLiteral("Document Writing"));
    return queue;
}

} // namespace

void Document::saveToURL(const QUrl& url, const QString& type, SaveOperation operation, SaveCompletion completion)
{
    // Requests run in arrival order; while a save is running, this one waits for finishSave to
    // start it.
    m_pendingSaves.push_back({url, type, operation, std::move(completion)});
    startNextSave();
}

void Document::startNextSave()
{
    // m_saving stays true from here until finishSave, so at most one save per document runs at a
    // time.
    if (m_saving || m_pendingSaves.empty())
        return;
    SaveRequest request = std::move(m_pendingSaves.front());
    m_pendingSaves.pop_front();
    m_saving = true;
    runSave(std::move(request));
}

void Document::runSave(SaveRequest request)
{
    // The change counts are captured now; finishSave subtracts these, not the counts it finds at
    // the end.
    const ChangeToken token{m_changeCount, m_autosaveChangeCount};
    if (!request.url.isLocalFile() || request.type.isEmpty()) {
        finishSave(request, token, documentError(FileWriteUnknownError, request.url));
        return;
    }
    if (wouldOverwriteChangesOnDisk(request)) {
        askBeforeOverwritingChangesOnDisk(std::move(request), token);
        return;
    }
    // The asynchronous path keeps the document alive with shared_from_this, so a document not
    // owned by a shared_ptr is saved synchronously instead.
    if (canAsynchronouslyWriteToURL(request.url, request.type, request.operation) && !weak_from_this().expired()) {
        runAsynchronousSave(request, token);
        return;
    }
    DocumentResult failure;
    const FileWrapperRef wrapper = buildWrapper(request, failure);
    finishSave(request, token, wrapper ? writeWrapper(wrapper, request.url, request.operation) : failure);
}

FileWrapperRef Document::buildWrapper(const SaveRequest& request, DocumentResult& failure)
{
    // Any exception from the document's building code becomes a save failure, so the save still
    // reaches finishSave and clears m_saving.
    try {
        Error error;
        FileWrapperRef wrapper = fileWrapperOfType(request.type, &error);
        if (!wrapper)
            failure = error.domain().isEmpty() ? documentError(FileWriteUnknownError, request.url) : error;
        return wrapper;
    } catch (const std::exception& exception) {
        failure = documentError(FileWriteUnknownError, request.url, QString::fromUtf8(exception.what()));
    } catch (...) {
        failure = documentError(FileWriteUnknownError, request.url);
    }
    return nullptr;
}

// The main thread waits until the wrapper exists or the document lets it go on early; in the
// second case the document's data is held until the wrapper exists.
void Document::runAsynchronousSave(const SaveRequest& request, ChangeToken token)
{
    // The run is shared by both threads so that it outlives whichever side finishes first.
    auto run = std::make_shared<SaveRun>();
    const std::shared_ptr<Document> self = shared_from_this();
    writingQueue().addOperationWithBlock([self, run, request, token] {
        DocumentResult failure;
        // The pointer is set only around the build, so unblockUserInteraction called during the
        // write does nothing.
        t_currentRun = run.get();
        const FileWrapperRef wrapper = self->buildWrapper(request, failure);
        t_currentRun = nullptr;
        bool endHold = false;
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            // built and holding are handled under the same lock. Either the main thread sees built
            // and never begins a hold, or this thread sees holding and ends the hold; a hold is
            // never left begun.
            run->built = true;
            endHold = run->holding;
        }
        run->changed.notify_all();
        if (endHold)
            DataHold::end(self->dataHoldOwner()); // the waiting work runs before the completion below
        const DocumentResult result = wrapper ? self->writeWrapper(wrapper, request.url, request.operation) : failure;
        // The result goes back to the main queue, where finishSave changes the document's state;
        // the captured pointer keeps the document alive until then.
        MainQueue::async([self, request, token, result] { self->finishSave(request, token, result); });
    });
    std::unique_lock<std::mutex> lock(run->mutex);
    // Blocks the main thread until the build finishes or the document unblocks it; the predicate
    // also catches a notification that came before this wait began.
    run->changed.wait(lock, [&run] { return run->unblocked || run->built; });
    // When unblocked early, the document's data is held while the writing thread is still
    // building, and that thread ends the hold. The lock stays taken until this function returns,
    // so the writing thread cannot read holding before the hold has begun.
    if (!run->built) {
        run->holding = true;
        DataHold::begin(dataHoldOwner());
    }
}

void Document::unblockUserInteraction()
{
    SaveRun* run = t_currentRun;
    if (!run)
        return;
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->unblocked = true;
    }
    run->changed.notify_all();
}

DocumentResult Document::writeWrapper(const FileWrapperRef& wrapper, const QUrl& url, SaveOperation operation)
{
    Error failure;
    // A copy must not become what the document's unread files are read from.
    if (wrapper->writeToPath(url.toLocalFile(), &failure, operation == SaveOperation::SaveTo))
        return std::nullopt;
    logLine(QStringLiteral("Document: could not write %1: %2").arg(url.toLocalFile(), failure.localizedDescription()));
    // The message names the document and the cause; the file that failed may be a hidden
    // staging copy, so its path stays in the log.
    if (failure.code() == FileWriteOutOfSpaceError)
        return documentError(FileWriteOutOfSpaceError, url, QString(), &failure);
    const QString reason = failure.localizedFailureReason();
    return documentError(FileWriteUnknownError, url, reason.isEmpty() ? failure.localizedDescription() : reason, &failure);
}

// The change count drops by what was counted when the save began: changes made while it
// wrote keep the document edited.
void Document::finishSave(const SaveRequest& request, ChangeToken token, const DocumentResult& result)
{
    if (!result) {
        switch (request.operation) {
        case SaveOperation::Save:
        case SaveOperation::SaveAs:
        case SaveOperation::AutosaveInPlace:
            if (m_fileURL != request.url)
                setFileURL(request.url);
            m_fileType = request.type;
            m_diskStamp = diskStampOfURL(request.url);
            // Example: 3 changes were counted when the save began and 2 more were made while it
            // wrote, so the count drops to 2 and the document stays edited.
            m_changeCount -= token.changes;
            m_autosaveChangeCount -= token.autosaveChanges;
            // An autosave in place keeps the draft and stays out of the recent documents; explicit
            // saves delete the draft and note the document as recent.
            if (request.operation != SaveOperation::AutosaveInPlace) {
                deleteDraft();
                DocumentController::shared().noteNewRecentDocument(this);
            }
            break;
        // Autosaving elsewhere only records where the autosaved contents are; the file URL, the
        // type and the user's change count stay as they were.
        case SaveOperation::AutosaveElsewhere:
            m_autosavedContentsURL = request.url;
            m_autosaveChangeCount -= token.autosaveChanges;
            break;
        // Save To writes a copy and changes no state of the document.
        case SaveOperation::SaveTo:
            break;
        }
        changeCountDidChange();
    }
    // The flag is cleared before the completion runs, so a save requested from inside the
    // completion starts at once; the startNextSave below then finds a save already running and
    // returns.
    m_saving = false;
    // Keeps the document alive through the completion and the next save, even if the completion
    // drops every other reference.
    const std::shared_ptr<Document> keep = weak_from_this().lock();
    if (request.completion)
        request.completion(result);
    startNextSave();
}

QStringList Document::writableTypesForSaveOperation(SaveOperation operation) const
{
    // Only writable Editor types qualify, in the order the controller lists them.
    QStringList types;
    for (const DocumentType& type : DocumentController::shared().documentTypes())
        if (type.isWritable && type.role == DocumentRole::Editor)
            types.append(type.identifier);
    // Save To may write any writable type; the others keep the current one first.
    if (operation != SaveOperation::SaveTo && types.removeOne(m_fileType))
        types.prepend(m_fileType);
    return types;
}

QString Document::writableType(SaveOperation operation) const
{
    const QStringList types = writableTypesForSaveOperation(operation);
    // Returns the current type while it is still writable, otherwise the first writable type, or
    // an empty string when none is writable.
    if (types.contains(m_fileType))
        return m_fileType;
    return types.isEmpty() ? QString() : types.front();
}

FileWrapperRef Document::fileWrapperOfType(const QString& type, Error* error)
{
    // Without an override, dataOfType always fails, so this gives no wrapper along with the error
    // it set.
    std::optional<QByteArray> data = dataOfType(type, error);
    if (!data)
        return nullptr;
    return FileWrapper::regularFile(*data);
}

std::optional<QByteArray> Document::dataOfType(const QString& /*type*/, Error* error)
{
    // A document class that writes files overrides fileWrapperOfType or dataOfType.
    if (error)
        *error = documentError(FileWriteUnknownError, m_fileURL);
    return std::nullopt;
}

// Commands -----------------------------------------------------------------------------------------

void Document::saveDocument(SaveCompletion completion)
{
    // With no file yet, or with a type that can no longer be written, the save becomes a Save As
    // through the panel.
    if (m_fileURL.isEmpty() || !writableTypesForSaveOperation(SaveOperation::SaveAs).contains(m_fileType)) {
        runModalSavePanelForSaveOperation(SaveOperation::SaveAs, std::move(completion));
        return;
    }
    saveToURL(m_fileURL, m_fileType, SaveOperation::Save, std::move(completion));
}

namespace {

Document::SaveCompletion presentingFailure(const std::shared_ptr<Document>& document)
{
    // The document is held weakly, so a pending completion does not keep it alive; a failure is
    // presented only if the document still exists.
    return [weak = std::weak_ptr<Document>(document)](const DocumentResult& result) {
        if (auto self = weak.lock(); self && result)
            self->presentError(*result);
    };
}

} // namespace

void Document::saveDocument()
{
    saveDocument(presentingFailure(shared_from_this()));
}

void Document::saveDocumentAs()
{
    runModalSavePanelForSaveOperation(SaveOperation::SaveAs, presentingFailure(shared_from_this()));
}

void Document::saveDocumentTo()
{
    runModalSavePanelForSaveOperation(SaveOperation::SaveTo, presentingFailure(shared_from_this()));
}

void Document::runModalSavePanelForSaveOperation(SaveOperation operation, SaveCompletion completion)
{
    const QString typeName = writableType(operation);
    const DocumentType* type = DocumentController::shared().documentTypeNamed(typeName);
    // If no type is writable, the save fails with a write error and no panel is shown.
    if (!type) {
        completion(documentError(FileWriteUnknownError, m_fileURL));
        return;
    }
    auto panel = std::make_shared<SavePanel>();
    panel->setAllowedFileTypes(type->extensions);
    panel->setNameFieldStringValue(displayName());
    panel->setTreatsFilePackagesAsDirectories(false); // a package is saved as one item
    if (m_fileURL.isLocalFile())
        panel->setDirectoryURL(QUrl::fromLocalFile(QFileInfo(m_fileURL.toLocalFile()).absolutePath()));
    // A document may refuse the panel in prepareSavePanel, which ends the operation as a user
    // cancellation.
    if (!prepareSavePanel(*panel)) {
        completion(userCancelledError());
        return;
    }
    const std::shared_ptr<Document> self = shared_from_this();
    // The panel is captured by shared_ptr so that it stays alive until the response arrives.
    DocumentPrompts::current().runSavePanel(*panel, windowForSheet(), [self, panel, operation, typeName, extensions = type->extensions,
                                                                      completion = std::move(completion)](long response) {
        QUrl url = panel->URL();
        if (response != ModalResponseOK || !url.isLocalFile()) {
            completion(userCancelledError());
            return;
        }
        // A name without one of the type's extensions gets the first one appended: "Notes" with
        // [txt, md] becomes "Notes.txt", while "Notes.MD" stays as it is because the check ignores
        // case.
        if (!extensions.isEmpty() && !extensions.contains(QFileInfo(url.toLocalFile()).suffix(), Qt::CaseInsensitive))
            url = QUrl::fromLocalFile(url.toLocalFile() + QLatin1Char('.') + extensions.front());
        self->saveToURL(url, typeName, operation, completion);
    });
}

} // namespace platform
