#pragma once

#include "platform/ui/DocumentController.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class TarvikDocument;
class TarvikDocumentLoadStoreProgressWindowController;
class TarvikNetworkEngine;

inline const QString kOpenDocumentsDefaultsKey = QStringLiteral("OpenDocuments");
inline const QString kMostRecentlyClosedDocumentDefaultsKey = QStringLiteral("MostRecentlyClosedDocument");

// The application's document controller: keeps the paths of the open documents for the next
// launch and the most recently closed one, restores them at launch and on a reopen, and hands
// the phone-sync engine to the most recently noted document. Main thread.
class TarvikDocumentController : public platform::DocumentController {
public:
    // Takes the process's engine, if there is one.
    TarvikDocumentController();

    TarvikNetworkEngine* tarvikNetwork() const { return m_tarvikNetwork; }
    void setTarvikNetwork(TarvikNetworkEngine* engine) { m_tarvikNetwork = engine; }

    // While quitting, closing documents leave "OpenDocuments" and the engine as they are.
    bool applicationIsTerminating() const { return m_applicationIsTerminating; }
    void setApplicationIsTerminating(bool terminating) { m_applicationIsTerminating = terminating; }

    // Restore and open ----------------------------------------------------------------------------
    // The launch restore: the listed documents, else the most recently closed, else untitled.
    // Without `fallBack` (documents were named at launch) only the listed ones reopen.
    void restoreDocuments(bool fallBack = true);
    // A new untitled document, shown; an error is ignored.
    void openUntitledDocument();
    // The reopen (dock click): true when it took care of it.
    bool restoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary();
    bool internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocumentIfNecessary();
    void internalRestoreMostRecentlyClosedDocumentOrOpenUntitledDocument();
    using RestoreCompletion = std::function<void(platform::Document* document, bool isTarvikDocument)>;
    void restoreMostRecentlyClosedDocumentWithCompletionHandler(RestoreCompletion completion);
    // Security-scoped access has no counterpart here: the flag changes nothing.
    void reopenDocumentWithURL(const QUrl& url, bool isSecurityScoped, RestoreCompletion completion);
    int numberOfDocumentsBeingRestored() const { return m_numberOfDocumentsBeingRestored; }

    // A plain file with a package extension goes to the legacy reader, which refuses it; every
    // other URL is typed as declared.
    QString typeForContentsOfURL(const QUrl& url, platform::Error* error) const override;

    // Bookkeeping ----------------------------------------------------------------------------------
    void noteNewRecentDocument(platform::Document* document) override;
    void removeDocument(platform::Document* document) override;
    void updateOpenDocumentList();
    const QString& closingPath() const { return m_closingPath; }

    // Queries and commands ---------------------------------------------------------------------------
    bool canCloseAllOpenDocuments() const;
    void closeAllOpenDocumentsRegardless();
    TarvikDocument* firstTarvikDocument() const;
    // Opening with the open-progress panel while the document is read (when it is to be shown).
    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override;
    void reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion) override;
    // Made on first use and kept; null before.
    TarvikDocumentLoadStoreProgressWindowController* loadingProgressController() const { return m_loadingProgressController.get(); }
    ~TarvikDocumentController() override;

    // A document's file moved (Save As): nothing to do yet.
    virtual void changedURLFrom(const QUrl& /*previous*/, platform::Document* /*document*/) {}
    // A document has written its last changes as it closed: nothing to do yet.
    virtual void documentDidCompleteWritingLastMinuteChanges(platform::Document* /*document*/) {}

    // The entries of "OpenDocuments" that are usable paths; others are skipped with a log line.
    static QStringList storedOpenDocumentPaths();

private:
    void showOpenProgressPanelForURL(const QUrl& url);
    OpenCompletion closingOpenProgressPanel(const QUrl& url, OpenCompletion completion);

    std::shared_ptr<TarvikDocumentLoadStoreProgressWindowController> m_loadingProgressController;
    TarvikNetworkEngine* m_tarvikNetwork = nullptr;
    bool m_applicationIsTerminating = false;
    QString m_closingPath;
    int m_numberOfDocumentsBeingRestored = 0;
};
