/*
 * Opens documents from URLs and reads drafts back in. reopenDocumentForURL first hands back a
 * document already open for the URL or its contents. Failing that, it joins a read already under
 * way for the same pair of URLs. Otherwise it makes a document of the type found for the contents
 * and records a PendingOpen. The read runs at once or on the shared operation queue, and
 * finishOpening, on the main thread, adds the document, makes its windows and answers every
 * waiter. Read failures, exceptions included, become errors that are presented unless the user
 * cancelled.
 */
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/SavePanel.h"

#include <QWidget> // the panels keep their accessory views

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

// Opening documents: one read per URL however often it is asked for, off the main thread
// where the document allows it; the document is added, gets its windows and answers its
// callers on the main thread.
namespace platform {

// One read under way together with everyone who asked for it; it stays in m_pendingOpens from the
// first request until finishOpening.
struct DocumentController::PendingOpen {
    QUrl url;
    QUrl contentsURL;
    std::shared_ptr<Document> document;
    bool readConcurrently = false;
    // One per request joined to this read, in the order asked; only the first is answered with
    // alreadyOpen false.
    struct Waiter {
        bool display;
        OpenCompletion completion;
    };
    std::vector<Waiter> waiters;
};

namespace {

// A read that throws is a damaged file, never a crash.
DocumentResult readDocument(Document& document, const QUrl& url, const QString& type)
{
    try {
        Error error;
        // A failure that left no error domain is reported as an unknown read error.
        if (document.readFromURL(url, type, &error))
            return std::nullopt;
        return error.domain().isEmpty() ? documentError(FileReadUnknownError, url) : error;
    } catch (const std::exception& exception) {
        logLine(QStringLiteral("Document: reading %1 failed: %2").arg(url.toLocalFile(), QString::fromUtf8(exception.what())));
        return documentError(FileReadCorruptFileError, url);
    } catch (...) {
        return documentError(FileReadCorruptFileError, url);
    }
}

void presentOpenError(const Error& error, const QUrl& url)
{
    if (!isUserCancelled(error))
        DocumentPrompts::current().presentError(error, QFileInfo(url.toLocalFile()).fileName(), nullptr, {});
}

} // namespace

void DocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion)
{
    reopenDocumentForURL(url, url, display, std::move(completion));
}

namespace {

// One spelling per file ("Log.tpkg/" and "./Log.tpkg" are "Log.tpkg"), so that opens of one file meet.
QUrl cleanFileURL(const QUrl& url)
{
    // Non-file URLs are used as given.
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
}

} // namespace

void DocumentController::reopenDocumentForURL(const QUrl& givenURL, const QUrl& givenContentsURL, bool display, OpenCompletion completion)
{
    // Both URLs are cleaned, so open documents and pending reads are compared under one spelling.
    const QUrl url = cleanFileURL(givenURL);
    const QUrl contentsURL = cleanFileURL(givenContentsURL);
    const auto answer = [completion](Document* document, bool alreadyOpen, const DocumentResult& error) {
        if (completion)
            completion(document, alreadyOpen, error);
    };
    // Open already: the same document, its windows in front.
    Document* open = url.isEmpty() ? nullptr : documentForURL(url);
    // With no document at the file's URL, a document whose draft is the contents URL counts as
    // open; this is how a draft asked for twice finds its document.
    for (const auto& document : m_documents)
        if (!open && !contentsURL.isEmpty() && document->autosavedContentsFileURL() == contentsURL)
            open = document.get();
    if (open) {
        if (display)
            open->showWindows();
        std::shared_ptr<Document> keep = open->shared_from_this();
        // Answered on a later turn of the main queue, not inside this call.
        MainQueue::async([keep, answer] { answer(keep.get(), true, std::nullopt); });
        return;
    }
    for (const auto& pending : m_pendingOpens) {
        // A later request for the same pair of URLs waits on the first read instead of starting
        // another; its display flag still counts.
        if (pending->url == url && pending->contentsURL == contentsURL) {
            pending->waiters.push_back({display, completion});
            return;
        }
    }
    Error error;
    const QString type = typeForContentsOfURL(contentsURL, &error);
    std::shared_ptr<Document> document = type.isEmpty() ? nullptr : makeDocumentOfType(type, &error);
    if (!document) {
        // Presented at once, while the completion is answered on a later main-queue turn.
        presentOpenError(error, contentsURL);
        MainQueue::async([answer, error] { answer(nullptr, false, error); });
        return;
    }
    auto pending = std::make_shared<PendingOpen>();
    pending->url = url;
    pending->contentsURL = contentsURL;
    pending->document = document;
    pending->waiters.push_back({display, completion});
    m_pendingOpens.push_back(pending);
    // URL and type are set before the read; for a draft the URL is empty.
    document->setFileURL(url);
    document->setFileType(type);
    pending->readConcurrently = document->canConcurrentlyReadDocumentsOfType(type);
    // A document that cannot read concurrently is read here on the main thread, and its waiters
    // are answered before this call returns.
    if (!pending->readConcurrently) {
        finishOpening(pending, readDocument(*document, contentsURL, type));
        return;
    }
    // Nothing may register undo for the reading; the undo manager stays on the main thread.
    document->undoManager()->disableUndoRegistration();
    const WeakPtr<DocumentController> controller(this);
    // The task holds pending, and with it the document, until the result is back on the main
    // thread; finishOpening runs only while the controller still exists.
    sharedOperationQueue().addOperationWithBlock([controller, pending, type] {
        const DocumentResult result = readDocument(*pending->document, pending->contentsURL, type);
        MainQueue::async([controller, pending, result] {
            // Undo registration is turned back on whatever the result, before the controller is
            // checked.
            pending->document->undoManager()->enableUndoRegistration();
            if (DocumentController* alive = controller.get())
                alive->finishOpening(pending, result);
        });
    });
}

void DocumentController::finishOpening(const std::shared_ptr<PendingOpen>& pending, const DocumentResult& result)
{
    // Removed first, so a request for the same URL made from inside a completion finds the added
    // document instead of this entry.
    std::erase(m_pendingOpens, pending);
    const std::shared_ptr<Document>& document = pending->document;
    // On failure the error is presented once and every waiter gets a null document with the error.
    if (result) {
        presentOpenError(*result, pending->contentsURL);
        for (const PendingOpen::Waiter& waiter : pending->waiters)
            if (waiter.completion)
                waiter.completion(nullptr, false, result);
        return;
    }
    // An empty file URL means the contents were a draft, so the document keeps the draft as its
    // autosaved contents and a later reopen finds it there.
    if (pending->url.isEmpty())
        document->setAutosavedContentsFileURL(pending->contentsURL);
    // Contents read from somewhere other than the file, such as a draft, count as a change, so the
    // document opens edited.
    if (pending->url != pending->contentsURL)
        document->updateChangeCount(DocumentChange::ReadOtherContents);
    addDocument(document);
    // Windows are made once if any waiter asked for display.
    bool display = false;
    for (const PendingOpen::Waiter& waiter : pending->waiters)
        display = display || waiter.display;
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    // Only documents with a file join the recent documents; a reopened draft does not.
    if (!pending->url.isEmpty())
        noteNewRecentDocument(document.get());
    // With three waiters, the first is answered with alreadyOpen false and the other two with
    // true.
    bool alreadyOpen = false;
    for (const PendingOpen::Waiter& waiter : pending->waiters) {
        if (waiter.completion)
            waiter.completion(document.get(), alreadyOpen, std::nullopt);
        alreadyOpen = true;
    }
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* error)
{
    // Unlike reopenDocumentForURL, this reads on the calling thread, does not add the document to
    // the controller and presents nothing; undo registration is off only for the read.
    std::shared_ptr<Document> document = makeDocumentOfType(type, error);
    if (!document)
        return nullptr;
    document->setFileURL(url);
    document->setFileType(type);
    document->undoManager()->disableUndoRegistration();
    const DocumentResult result = readDocument(*document, url, type);
    document->undoManager()->enableUndoRegistration();
    if (result) {
        if (error)
            *error = *result;
        return nullptr;
    }
    return document;
}

// The Open command ----------------------------------------------------------------------------------------

void DocumentController::openDocument()
{
    auto panel = std::make_shared<OpenPanel>();
    // The panel allows the extensions of every registered type together.
    QStringList extensions;
    for (const DocumentType& type : m_types)
        extensions += type.extensions;
    panel->setAllowedFileTypes(extensions);
    panel->setAllowsMultipleSelection(true);
    panel->setTreatsFilePackagesAsDirectories(false); // packages are documents, chosen as files
    const WeakPtr<DocumentController> controller(this);
    DocumentPrompts::current().runOpenPanel(*panel, [controller, panel](long response) {
        // A cancelled panel opens nothing; each chosen URL is opened and displayed, with no
        // completion.
        if (response != ModalResponseOK)
            return;
        if (DocumentController* alive = controller.get())
            for (const QUrl& url : panel->URLs())
                alive->openDocumentWithContentsOfURL(url, true, {});
    });
}

// Drafts ----------------------------------------------------------------------------------------------------

QString DocumentController::draftsFolder() const
{
    // Precedence: a folder set through setDraftsFolder, then the TARVIK_DRAFTS_FOLDER environment
    // variable, then Drafts in the application data location.
    if (!m_draftsFolder.isEmpty())
        return m_draftsFolder;
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_DRAFTS_FOLDER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Drafts"));
}

void DocumentController::reopenDrafts()
{
    const QDir folder(draftsFolder());
    // Folders are listed too, since a document type may be a folder; sorting by name gives a fixed
    // reopening order.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QUrl draft = QUrl::fromLocalFile(entry.absoluteFilePath());
        // Entries of no registered type are skipped; a null error pointer is passed.
        if (typeForContentsOfURL(draft, nullptr).isEmpty())
            continue; // not a draft of ours (a leftover of an interrupted write is hidden)
        // The empty file URL makes finishOpening record the draft as the autosaved contents, and a
        // draft already owned by an open document just has its windows shown.
        reopenDocumentForURL(QUrl(), draft, true, {});
    }
}

} // namespace platform
