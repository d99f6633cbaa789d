/*
 * Implements TarvikDocument's command table, the save entry points, the serialized save sequence,
 * the autosave veto, the check for package parts deleted on disk, the data-change holds, closing
 * and menu validation. saveToURL first asks isSavingDocumentPossible, then either appends to
 * m_queuedSaves or starts runSaveSequence at once. Each platform save's completion calls
 * saveSequenceEnded, which starts the next queued save. canCloseDocumentWithDelegate raises
 * m_canSkipSavingPreferencesOnClose only around the platform's close check. close() reads that
 * flag, along with the document's state, to decide whether to rewrite the preferences part in
 * place.
 */
#include "src/app/TarvikDocument.h"

#include "platform/core/DataHold.h"
#include "platform/core/Date.h"
#include "platform/core/Log.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "src/app/TarvikDocumentController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/base/TarvikDocumentServices.h"

#include <QDir>
#include <QFileInfo>

// Saving and closing of the document on top of the platform's: saves run one at a time, a
// cancellable autosave gives way to work that must not be captured half-way, and a clean
// document rewrites only its preferences part as it closes.

namespace {

// These selector strings serve both the action table and validateMenuItem, so renaming one through
// these constants keeps the two in step.
const QString kSaveDocumentAction = QStringLiteral("saveDocument:");
const QString kSaveDocumentAsAction = QStringLiteral("saveDocumentAs:");
const QString kSaveDocumentToAction = QStringLiteral("saveDocumentTo:");

// Observers may touch the interface: the notice goes through the main queue, at a later turn.
void postLater(const std::weak_ptr<platform::Document>& document, const QString& name)
{
    platform::MainQueue::async([document, name] {
        if (const std::shared_ptr<platform::Document> self = document.lock())
            platform::NotificationCenter::defaultCenter().post(name, static_cast<const platform::Document*>(self.get()));
    });
}

} // namespace

const platform::ActionTable& TarvikDocument::staticActionTable()
{
    // Built once, on the first call. It chains to the platform document's table, so actions not
    // listed here fall through to it. showTrainingSummary: and toggleTarvikSummary: reach the same
    // method.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<TarvikDocument>(&platform::Document::staticActionTable())
            .action(kSaveDocumentAction, static_cast<void (TarvikDocument::*)()>(&TarvikDocument::saveDocument))
            .action(kSaveDocumentAsAction, &TarvikDocument::saveDocumentAs)
            .action(kSaveDocumentToAction, &TarvikDocument::saveDocumentTo)
            .action(QStringLiteral("printDocument:"), &TarvikDocument::printDocument)
            .action(QStringLiteral("selectAthletePictureFile:"), &TarvikDocument::selectAthletePictureFile)
            .action(QStringLiteral("setAthletePictureToUserPicture:"), &TarvikDocument::setAthletePictureToUserPicture)
            .action(QStringLiteral("showInFinder:"), &TarvikDocument::showInFinder)
            .action(QStringLiteral("showPublishingDataSheet:"), &TarvikDocument::showPublishingDataSheet)
            .action(QStringLiteral("showPublishingGeneratorSheet:"), &TarvikDocument::showPublishingGeneratorSheet)
            .action(QStringLiteral("showTrainingSummary:"), &TarvikDocument::toggleTarvikSummary)
            .action(QStringLiteral("toggleTarvikSummary:"), &TarvikDocument::toggleTarvikSummary)
            .action(QStringLiteral("showTarvikAthleteLog:"), &TarvikDocument::showTarvikAthleteLog)
            .action(QStringLiteral("toggleTarvikEquipment:"), &TarvikDocument::toggleTarvikEquipment)
            .action(QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:"),
                    &TarvikDocument::showTarvikEquipmentAndOpenNewEquipmentSheet)
            .action(QStringLiteral("hideDocumentFeatues:"), &TarvikDocument::hideDocumentFeatues)
            .action(QStringLiteral("showTarvikDocumentFeatues:"), &TarvikDocument::showTarvikDocumentFeatues)
            .action(QStringLiteral("exportActivity:"), &TarvikDocument::exportActivity)
            .action(QStringLiteral("exportDataPanelSelectedFormatChanged:"), &TarvikDocument::exportDataPanelSelectedFormatChanged)
            .action(QStringLiteral("cancelImportOrSynch:"), &TarvikDocument::cancelImportOrSynch)
            .action(QStringLiteral("joinSelectedActivities:"), &TarvikDocument::joinSelectedActivities)
            .action(QStringLiteral("mergeSelectedActivities:"), &TarvikDocument::mergeSelectedActivities)
            .build();
    return table;
}

// ---- commands ----

void TarvikDocument::saveDocument()
{
    // A saved document whose current type is not among the types Save As can write turns Save into
    // Save As. The user then picks a new file instead of the document being written in that type.
    if (!fileURL().isEmpty() && !writableTypesForSaveOperation(platform::SaveOperation::SaveAs).contains(fileType())) {
        platform::Document::saveDocumentAs();
        return;
    }
    platform::Document::saveDocument();
}

void TarvikDocument::saveDocumentAs()
{
    // Records the location before the platform's Save As begins. runSaveSequence records it again
    // when a SaveAs operation actually starts.
    m_preSaveAsURL = fileURL();
    platform::Document::saveDocumentAs();
}

void TarvikDocument::saveDocumentTo()
{
    platform::Document::saveDocumentTo();
}

// ---- the save sequence ----

void TarvikDocument::saveToURL(const QUrl& url, const QString& type, platform::SaveOperation operation,
                               SaveCompletion completion)
{
    // Asked now: only this call knows whether the platform may cancel the save.
    platform::Error refusal;
    // A refused save hands the UserCancelledError to the completion and never touches the queue or
    // the running flag.
    if (!isSavingDocumentPossible(&refusal)) {
        if (completion)
            completion(refusal);
        return;
    }
    QueuedSave save{url, type, operation, std::move(completion)};
    // The next save's size is measured when it starts, not while another one builds its package.
    if (m_saveSequenceRunning) {
        // Each queued save keeps its own url, type, operation and completion, and saves run in
        // arrival order.
        m_queuedSaves.push_back(std::move(save));
        return;
    }
    runSaveSequence(std::move(save));
}

void TarvikDocument::runSaveSequence(QueuedSave save)
{
    // Set before any work. A saveToURL arriving meanwhile is queued, even one made from this
    // save's own completion, because saveSequenceEnded runs only after that completion.
    m_saveSequenceRunning = true;
    const double start = platform::Date::now().timeIntervalSinceReferenceDate();
    if (save.operation == platform::SaveOperation::SaveAs)
        m_preSaveAsURL = fileURL();
    if (m_tarvikData)
        m_tarvikData->willBeginSaveOperation();
    // Asked after willBeginSaveOperation, so the estimate sees the state this save will write. A
    // substantial save posts the starting notice through postLater.
    m_longSaveOperationInProgress = m_tarvikData && m_tarvikData->nextSaveOperationWillBeSubstantial();
    if (m_longSaveOperationInProgress)
        showDocumentSaveProgress();
    // The platform keeps the document alive until this completion has run.
    platform::Document::saveToURL(save.url, save.type, save.operation,
                                  [this, completion = std::move(save.completion)](const platform::DocumentResult& result) {
                                      // Ids of removed activities stay for the next save until one succeeds.
                                      if (m_tarvikData)
                                          m_tarvikData->didCompleteSaveOperationSuccessfully(!result);
                                      if (completion)
                                          completion(result);
                                      saveSequenceEnded();
                                  });
    // The time is taken when the platform call returns, which need not be when its completion
    // runs.
    platform::logLine(QStringLiteral("Done saving document in %1ms")
                          .arg(QString::number((platform::Date::now().timeIntervalSinceReferenceDate() - start) * 1000.0, 'f', 3)));
}

void TarvikDocument::saveSequenceEnded()
{
    // Cleared before the next save is taken. runSaveSequence sets it again, so exactly one queued
    // save starts per finished save.
    m_saveSequenceRunning = false;
    if (m_queuedSaves.empty())
        return;
    QueuedSave next = std::move(m_queuedSaves.front());
    m_queuedSaves.pop_front();
    runSaveSequence(std::move(next));
}

bool TarvikDocument::isSavingDocumentPossible(platform::Error* error) const
{
    // Only a save the platform may cancel implicitly can be refused here. Any other save always
    // goes through.
    if (!autosavingIsImplicitlyCancellable())
        return true;
    bool busy = false;
    // The checks stop at the first true one: a connected network engine, then an import in
    // progress in a window controller, then a busy background processor.
    if (const TarvikNetworkEngine* engine = TarvikNetworkEngine::sharedNetwork(); engine && engine->isConnected())
        busy = true;
    else if (const TarvikImportActivity* importing = importActivity(); importing && importing->isCurrentlyImporting())
        busy = true;
    else if (m_tarvikData && m_tarvikData->backgroundProcessor().isBusy())
        busy = true;
    if (!busy)
        return true;
    // error may be null. The refusal is still logged either way.
    if (error)
        *error = platform::Error(platform::CocoaErrorDomain, platform::UserCancelledError);
    platform::logLine(QStringLiteral("Canceling autosave"));
    return false;
}

void TarvikDocument::showDocumentSaveProgress()
{
    // weak_from_this means a document released before the queued block runs posts nothing.
    postLater(weak_from_this(), kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName);
}

void TarvikDocument::hideDocumentSaveProgress()
{
    postLater(weak_from_this(), kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName);
}

TarvikImportActivity* TarvikDocument::importActivity() const
{
    // The first window controller that is an import source wins. The result is nullptr when none
    // is.
    for (const auto& controller : windowControllers())
        if (const auto* source = dynamic_cast<const TarvikImportActivitySource*>(controller.get()))
            return source->importActivity();
    return nullptr;
}

// On the writing thread, before the package is built. Parts that are to be left as they are
// on disk must still be there; the reader refuses a package without them.
std::optional<platform::Error> TarvikDocument::missingPackageParts() const
{
    // Data without a wrapper or a path has nothing on disk that could be missing, so there is no
    // error.
    const platform::FileWrapperRef& root = m_tarvikData ? m_tarvikData->rootFileWrapper() : nullptr;
    if (!root || root->path().isEmpty())
        return std::nullopt;
    QStringList missing;
    // When the root path is not a directory, the whole package is gone or was replaced, and the
    // package's own name is reported.
    if (!QFileInfo(root->path()).isDir()) {
        missing << QFileInfo(root->path()).fileName();
    } else {
        for (auto part = root->fileWrappers().begin(); part != root->fileWrappers().end(); ++part) {
            // Hidden names are no parts (a write's leftovers, the desktop's own files).
            const QString path = part.value()->path();
            // A part counts as missing only when it is to be reused as it is. That means it has no
            // unwritten contents, has a path, and that path no longer exists. For example, a part
            // "activities" deleted by another program while the document is open is named in the
            // message.
            if (!part.key().startsWith(u'.') && !part.value()->hasUnwrittenContents() && !path.isEmpty() && !QFileInfo::exists(path))
                missing << part.key();
        }
    }
    if (missing.isEmpty())
        return std::nullopt;
    platform::logLine(QStringLiteral("The package was changed by another program; missing: %1").arg(missing.join(QStringLiteral(", "))));
    return platform::documentError(platform::FileWriteUnknownError, fileURL(),
                                   QStringLiteral("Parts of the document were removed by another program: %1.")
                                       .arg(missing.join(QStringLiteral(", "))));
}

// ---- changes of the data while a save reads it ----

void TarvikDocument::performDataChange(std::function<void()> change)
{
    // Both variants route the change through the hold keyed by dataHoldOwner(), the same key for
    // every change this document makes.
    platform::DataHold::perform(dataHoldOwner(), std::move(change));
}

void TarvikDocument::performDataChangeAndWait(const std::function<void()>& change)
{
    platform::DataHold::sync(dataHoldOwner(), change);
}

// ---- closing ----

void TarvikDocument::canCloseDocumentWithDelegate(ShouldCloseCallback callback, void* context)
{
    // A veto from documentCanClose answers false at once, and the platform's check is never asked.
    if (!documentCanClose()) {
        invokeShouldClose(callback, context, false);
        return;
    }
    // Clean means saved, unedited, of the current type and backed by a file wrapper. This is the
    // only case in which close() may rewrite the preferences part.
    const bool clean = !isDocumentEdited() && !fileURL().isEmpty() && m_tarvikData && m_tarvikData->hasFileWrapper()
                       && isCurrentFileType();
    // The flag is raised only for the platform's check. A close() made from inside that call
    // therefore skips the preferences write for a document that is not clean.
    if (!clean)
        m_canSkipSavingPreferencesOnClose = true;
    platform::Document::canCloseDocumentWithDelegate(std::move(callback), context);
    // Reset right after the check, so a close that comes later, such as after an asynchronous
    // answer, decides from its own tests.
    m_canSkipSavingPreferencesOnClose = false;
}

void TarvikDocument::invokeShouldClose(const ShouldCloseCallback& callback, void* context, bool shouldClose)
{
    // A null callback is allowed and simply gets no answer.
    if (callback)
        callback(*this, shouldClose, context);
}

void TarvikDocument::close()
{
    // The platform closes first. The preferences part is then written straight into the package
    // directory, outside any save.
    platform::Document::close();
    // An edited document closing after "Don't Save" (answered after the check returned) keeps
    // the preferences the package already has: the new ones may name what was discarded.
    const bool write = !m_canSkipSavingPreferencesOnClose && !fileURL().isEmpty() && m_tarvikData
                       && m_tarvikData->hasFileWrapper() && isCurrentFileType() && !isDocumentEdited();
    if (write) {
        const platform::FileWrapperRef preferences = m_tarvikData->preferencesFileWrapper();
        // The file goes inside the package directory. For example, fileURL Doc.pkg and preferred
        // filename prefs give Doc.pkg/prefs.
        const QUrl url = QUrl::fromLocalFile(QDir(fileURL().toLocalFile()).filePath(preferences->preferredFilename()));
        platform::logLine(QStringLiteral("Saving preferences to package at URL %1").arg(url.toString()));
        platform::Error ignored; // the package keeps its previous preferences part
        preferences->writeToPath(url.toLocalFile(), &ignored);
        // Raised after writing, so a second close() does not write the part again.
        m_canSkipSavingPreferencesOnClose = true;
    }
    // The controller is told in every case, whether or not the part was written.
    if (auto* controller = dynamic_cast<TarvikDocumentController*>(&platform::DocumentController::shared()))
        controller->documentDidCompleteWritingLastMinuteChanges(this);
}

// ---- validation ----

bool TarvikDocument::validateMenuItem(platform::MenuItem& item)
{
    const QString action = item.action();
    if (action == kSaveDocumentAction || action == kSaveDocumentAsAction || action == kSaveDocumentToAction)
        return !m_tarvikData || !m_tarvikData->backgroundProcessor().isBusy(); // the platform adds no condition
    if (action == QStringLiteral("showInFinder:"))
        return !fileURL().isEmpty();
    if (action == QStringLiteral("showPublishingDataSheet:"))
        return canShowPublishingDataSheet();
    if (action == QStringLiteral("exportActivity:"))
        return canExportActivities();
    if (action == QStringLiteral("joinSelectedActivities:") || action == QStringLiteral("mergeSelectedActivities:"))
        return canJoinOrMergeSelectedActivities();
    // Any action not listed here is enabled.
    return true;
}

bool TarvikDocument::activityCommandsAvailable() const
{
    // Needs the current file type and a hidden dashboard. Missing preferences disable the activity
    // commands.
    const auto preferences = documentPreferences();
    return isCurrentFileType() && preferences && !preferences->dashboardVisible();
}
