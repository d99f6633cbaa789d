/*
 * Keeps the paths of open documents in user defaults under "OpenDocuments", records the most
 * recently closed one, and reopens them at launch. m_numberOfDocumentsBeingRestored counts reopens
 * in flight, so the fallback (most recently closed, else untitled) runs only after the last one
 * ends. The network engine is handed to the most recently noted document and passed to another
 * open document when its owner closes. Opens that are shown are wrapped so the progress panel is
 * started before the read and finished in the completion.
 */
#include "src/app/TarvikDocumentController.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "src/app/TarvikDocument.h"
#include "src/app/TarvikDocumentLoadStoreProgressWindowController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/network/TarvikNetworkEngine.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Returns an empty string for a null document or a non-local URL; callers treat empty as "no
// file", which is how untitled documents are left out.
QString filePathOf(const platform::Document* document)
{
    return document && document->fileURL().isLocalFile() ? document->fileURL().toLocalFile() : QString();
}

} // namespace

// The shared engine may be null; every use below checks m_tarvikNetwork first.
TarvikDocumentController::TarvikDocumentController() : m_tarvikNetwork(TarvikNetworkEngine::sharedNetwork()) {}

// ---- restore and open ----

QStringList TarvikDocumentController::storedOpenDocumentPaths()
{
    const QVariant stored = platform::UserDefaults::standard().objectForKey(kOpenDocumentsDefaultsKey);
    if (!stored.isValid())
        return {};
    // Example: a stored ["/a.tarvik", 3, "rel"] returns just "/a.tarvik" and logs entries 1 and 2
    // as skipped.
    if (stored.typeId() != QMetaType::QVariantList) {
        platform::logLine(QStringLiteral("Document controller: \"%1\" is not a list; ignored").arg(kOpenDocumentsDefaultsKey));
        return {};
    }
    QStringList paths;
    const QVariantList entries = stored.toList();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QVariant& entry = entries.at(index);
        // Only absolute path texts are ours; anything else would open relative to chance.
        if (entry.typeId() != QMetaType::QString || !QDir::isAbsolutePath(entry.toString())) {
            platform::logLine(QStringLiteral("Document controller: entry %1 of \"%2\" is not a file path; skipped")
                                  .arg(index)
                                  .arg(kOpenDocumentsDefaultsKey));
            continue;
        }
        paths.append(entry.toString());
    }
    return paths;
}

void TarvikDocumentController::restoreDocuments(bool fallBack)
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // With the preference off, the listed paths are ignored and the code goes straight to the
    // most-recently-closed fallback.
    const QStringList paths = preferences.restoreOpenDocuments() ? storedOpenDocumentPaths() : QStringList();
    if (!paths.isEmpty()) {
        const auto finishedOne = [this, fallBack] {
            // The fallback still checks that no document is open, so it does nothing when at least
            // one listed document was reopened.
            if (--m_numberOfDocumentsBeingRestored == 0 && fallBack)
                internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary();
        };
        // Held until every path was asked for: a read that fails at once must not run the
        // fallback while later paths are still to come.
        ++m_numberOfDocumentsBeingRestored;
        for (const QString& path : paths)
            reopenDocumentWithURL(QUrl::fromLocalFile(path), false, [finishedOne](platform::Document*, bool) { finishedOne(); });
        // Releases the hold. Example: with two paths, the counter goes 0→1, each reopen raises it
        // (to 3), each completion lowers it; once both are done, this call brings it to 0 and
        // triggers the fallback.
        finishedOne();
        return;
    }
    // No paths listed: without fallBack nothing opens at all.
    if (fallBack && preferences.restoreMostRecentlyClosedDocument())
        internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocument();
}

void TarvikDocumentController::openUntitledDocument()
{
    platform::Error error;
    if (openUntitledDocumentAndDisplay(true, &error))
        platform::logLine(QStringLiteral("Document controller: opened a new untitled document"));
    else
        platform::logLine(QStringLiteral("Document controller: no untitled document: %1").arg(error.localizedDescription()));
}

bool TarvikDocumentController::restoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary()
{
    // With the preference off it reports the reopen as handled, so nothing is restored or created.
    if (!AppPreferences::sharedPreferences().restoreMostRecentlyClosedDocument())
        return true;
    return internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary();
}

bool TarvikDocumentController::internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary()
{
    // False when any document is open: the reopen is left to the caller.
    if (!documents().empty())
        return false;
    internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocument();
    return true;
}

void TarvikDocumentController::internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocument()
{
    restoreMostRecentlyClosedDocumentWithCompletionHandler([this](platform::Document*, bool isTarvikDocument) {
        // Balances the increment made in reopenDocumentWithURL.
        --m_numberOfDocumentsBeingRestored;
        // An untitled document follows when nothing reopened or the reopened document is not a
        // TarvikDocument; it is queued rather than opened inside the completion.
        if (!isTarvikDocument)
            platform::MainQueue::async([this] { openUntitledDocument(); });
    });
}

void TarvikDocumentController::restoreMostRecentlyClosedDocumentWithCompletionHandler(RestoreCompletion completion)
{
    const QString path = platform::UserDefaults::standard().stringForKey(kMostRecentlyClosedDocumentDefaultsKey);
    // An empty or relative stored path gives an empty URL, which completes at once with (nullptr,
    // false) and so leads to an untitled document.
    const QUrl url = !path.isEmpty() && QDir::isAbsolutePath(path) ? QUrl::fromLocalFile(path) : QUrl();
    reopenDocumentWithURL(url, false, std::move(completion));
}

void TarvikDocumentController::reopenDocumentWithURL(const QUrl& url, bool /*isSecurityScoped*/, RestoreCompletion completion)
{
    // Counted even for an empty URL; each completion path has its caller decrement once.
    ++m_numberOfDocumentsBeingRestored;
    if (url.isEmpty()) {
        if (completion)
            completion(nullptr, false);
        return;
    }
    // Reopens with display on, so the progress panel shows; the platform result is dropped and
    // only the document's type is passed on.
    reopenDocumentForURL(url, url, true, [completion](platform::Document* document, bool, const platform::DocumentResult&) {
        if (completion)
            completion(document, dynamic_cast<TarvikDocument*>(document) != nullptr);
    });
}

// ---- bookkeeping ----

void TarvikDocumentController::noteNewRecentDocument(platform::Document* document)
{
    // Rewrites the stored list before the base class records the document.
    updateOpenDocumentList();
    DocumentController::noteNewRecentDocument(document);
    auto* tarvikDocument = dynamic_cast<TarvikDocument*>(document);
    // A document being upgraded is converted on the shared queue: the engine takes it once done.
    if (!tarvikDocument || !m_tarvikNetwork || tarvikDocument->upgradePendingOrRunning())
        return;
    if (!m_tarvikNetwork->isStarted())
        m_tarvikNetwork->startup();
    m_tarvikNetwork->setData(tarvikDocument->tarvikData());
    m_tarvikNetwork->setDelegate(tarvikDocument);
}

void TarvikDocumentController::removeDocument(platform::Document* document)
{
    // Set for the whole removal so updateOpenDocumentList leaves this path out; cleared at the
    // end.
    m_closingPath = filePathOf(document);
    auto* closing = dynamic_cast<TarvikDocument*>(document);
    if (!m_closingPath.isEmpty() && closing)
        platform::UserDefaults::standard().setObject(m_closingPath, kMostRecentlyClosedDocumentDefaultsKey);
    // Keeps the document alive until the hand-off below is done.
    std::shared_ptr<platform::Document> keep = document ? document->weak_from_this().lock() : nullptr;
    DocumentController::removeDocument(document);
    // The platform notes no documents while removing one: the list is rewritten here.
    updateOpenDocumentList();
    if (closing && m_tarvikNetwork) {
        TarvikDocument* successor = nullptr;
        // The successor is the last other TarvikDocument in the list that is not being upgraded.
        for (auto it = documents().rbegin(); it != documents().rend() && !successor; ++it)
            if (auto* candidate = dynamic_cast<TarvikDocument*>(it->get());
                candidate && candidate != closing && !candidate->upgradePendingOrRunning())
                successor = candidate;
        // The connection is dropped only if it is serving the closing document's data.
        if (m_tarvikNetwork->isConnected() && m_tarvikNetwork->data() == closing->tarvikData())
            m_tarvikNetwork->closeConnection();
        // With no successor the engine stops, except while quitting.
        if (!successor && m_tarvikNetwork->isStarted() && !m_applicationIsTerminating)
            m_tarvikNetwork->shutdown();
        m_tarvikNetwork->setData(successor ? successor->tarvikData() : nullptr);
        m_tarvikNetwork->setDelegate(successor);
    }
    m_closingPath.clear();
}

void TarvikDocumentController::updateOpenDocumentList()
{
    // During a quit the list only grows: the documents closed so far stay listed for the next
    // launch (whatever closes next, untitled or not), and one saved while quitting joins them.
    if (m_applicationIsTerminating && !m_closingPath.isEmpty())
        return;
    // While quitting, the stored list is the base, so documents already closed stay in it;
    // otherwise the list is rebuilt from the open documents only.
    QStringList paths = m_applicationIsTerminating ? storedOpenDocumentPaths() : QStringList();
    for (const auto& document : documents()) {
        const QString path = filePathOf(document.get());
        // Untitled documents, the one closing, and paths already listed are left out.
        if (!path.isEmpty() && path != m_closingPath && !paths.contains(path))
            paths.append(path);
    }
    platform::UserDefaults::standard().setObject(paths, kOpenDocumentsDefaultsKey);
}

// ---- queries and commands ----

bool TarvikDocumentController::canCloseAllOpenDocuments() const
{
    // Documents that are not TarvikDocuments never block closing.
    for (const auto& document : documents())
        if (auto* tarvikDocument = dynamic_cast<TarvikDocument*>(document.get()); tarvikDocument && !tarvikDocument->documentCanClose())
            return false;
    return true;
}

void TarvikDocumentController::closeAllOpenDocumentsRegardless()
{
    // A copy is iterated because close() may remove entries from the live list.
    const auto open = documents();
    for (const auto& document : open)
        document->close();
}

TarvikDocument* TarvikDocumentController::firstTarvikDocument() const
{
    // Returns the first in list order, not the most recently noted one.
    for (const auto& document : documents())
        if (auto* tarvikDocument = dynamic_cast<TarvikDocument*>(document.get()))
            return tarvikDocument;
    return nullptr;
}

// ---- opening with the progress panel ----

TarvikDocumentController::~TarvikDocumentController() = default;

void TarvikDocumentController::showOpenProgressPanelForURL(const QUrl& url)
{
    // Created on first shown open and reused after that.
    if (!m_loadingProgressController)
        m_loadingProgressController = std::make_shared<TarvikDocumentLoadStoreProgressWindowController>();
    m_loadingProgressController->startingToOpenURL(url);
}

platform::DocumentController::OpenCompletion TarvikDocumentController::closingOpenProgressPanel(const QUrl& url,
                                                                                                OpenCompletion completion)
{
    // The panel is told the read ended before the caller's completion runs, whether or not the
    // open succeeded.
    return [this, url, completion](platform::Document* document, bool alreadyOpen, const platform::DocumentResult& error) {
        if (m_loadingProgressController)
            m_loadingProgressController->finishedOpeningURL(url);
        if (completion)
            completion(document, alreadyOpen, error);
    };
}

void TarvikDocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion)
{
    // Opens that are not shown get no panel, but the wrapped completion still calls
    // finishedOpeningURL.
    if (display)
        showOpenProgressPanelForURL(url);
    DocumentController::openDocumentWithContentsOfURL(url, display, closingOpenProgressPanel(url, std::move(completion)));
}

void TarvikDocumentController::reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display,
                                                    OpenCompletion completion)
{
    if (display)
        showOpenProgressPanelForURL(contentsURL);
    DocumentController::reopenDocumentForURL(url, contentsURL, display,
                                             closingOpenProgressPanel(contentsURL, std::move(completion)));
}

QString TarvikDocumentController::typeForContentsOfURL(const QUrl& url, platform::Error* error) const
{
    const QFileInfo info(url.toLocalFile());
    // Only a plain file qualifies; a directory with the same extension falls through to the base
    // typing.
    if (url.isLocalFile() && info.isFile()) {
        for (const platform::DocumentType& type : documentTypes())
            if (type.isPackage && type.hasExtension(info.suffix()))
                return kTarvikLegacyDocumentType;
    }
    return platform::DocumentController::typeForContentsOfURL(url, error);
}
