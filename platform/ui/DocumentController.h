#pragma once

#include "platform/core/Error.h"
#include "platform/ui/Action.h"
#include "platform/ui/DocumentErrors.h"
#include "platform/ui/DocumentType.h"
#include "platform/ui/Menu.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Document;

// The application's documents: their types, opening (read off the main thread where the
// document allows it) and reopening, new documents, the Open command, recent documents with
// the Open Recent menu, drafts left by a crash, closing them all and the review of unsaved
// documents before quitting. The first one made is the shared one; it is the last stop of
// actions after the application's delegate. Main thread.
class DocumentController : public ActionTarget, public MenuDelegate {
    PLATFORM_ACTION_TABLE
public:
    DocumentController();
    ~DocumentController() override;
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    // The first controller made; a plain one when none was made yet.
    static DocumentController& shared();

    // Types ------------------------------------------------------------------------------------
    using DocumentFactory = std::function<std::shared_ptr<Document>()>;
    // Declared at start; the first editor type is the default type of new documents.
    void registerDocumentType(const DocumentType& type, DocumentFactory factory);
    const std::vector<DocumentType>& documentTypes() const { return m_types; }
    const DocumentType* documentTypeNamed(const QString& identifier) const;
    QString defaultType() const;
    // By extension and folder-ness; empty, with the error set, for a URL of no known type.
    // Applications may map contents that match no declared type to one of theirs.
    virtual QString typeForContentsOfURL(const QUrl& url, Error* error) const;

    // Documents --------------------------------------------------------------------------------
    // In the order they were added.
    const std::vector<std::shared_ptr<Document>>& documents() const { return m_documents; }
    // The document of the main window.
    Document* currentDocument() const;
    Document* documentForURL(const QUrl& url) const;
    virtual void addDocument(const std::shared_ptr<Document>& document);
    virtual void removeDocument(Document* document);
    bool hasEditedDocuments() const;

    // Opening ----------------------------------------------------------------------------------
    // The completion runs on the main thread with the document (null on failure), whether it
    // was open already, and the error. A URL that is open or still being read gives that
    // document, with the flag, and brings its windows to the front. A failure is presented
    // (unless the user cancelled) and reaches the completion.
    using OpenCompletion = std::function<void(Document* document, bool alreadyOpen, const DocumentResult& error)>;
    virtual void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion);
    // Opens `url`'s document from the contents at `contentsURL` (a draft, for an empty url):
    // contents that are not the file's leave the document edited.
    virtual void reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion);
    std::shared_ptr<Document> openUntitledDocumentAndDisplay(bool display, Error* error);
    virtual std::shared_ptr<Document> makeUntitledDocumentOfType(const QString& type, Error* error);
    // Reads on the calling thread.
    virtual std::shared_ptr<Document> makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* error);

    // Commands: "newDocument:", "openDocument:" (the open panel, packages shown as files),
    // "clearRecentDocuments:" and the Open Recent items.
    void newDocument();
    void openDocument();

    // Recent documents ---------------------------------------------------------------------------
    // Called whenever a document is opened or saved with a file.
    virtual void noteNewRecentDocument(Document* document);
    void noteNewRecentDocumentURL(const QUrl& url);
    // The most recent first, at most maximumRecentDocumentCount.
    QList<QUrl> recentDocumentURLs() const;
    void clearRecentDocuments();
    static constexpr int maximumRecentDocumentCount = 10;
    // Fills the Open Recent menu (also when it is about to open, as its delegate): the recent
    // documents, then "Clear Menu".
    void updateOpenRecentMenu(Menu& menu);
    void menuNeedsUpdate(Menu& menu) override { updateOpenRecentMenu(menu); }
    static const QString RecentDocumentsDefaultsKey;

    // Autosave and drafts ------------------------------------------------------------------------
    // Seconds after a document's last change until it is autosaved; 0 turns autosave off.
    double autosavingDelay() const { return m_autosavingDelay; }
    void setAutosavingDelay(double seconds) { m_autosavingDelay = seconds; }
    // "Drafts" in the user's data folder (TARVIK_DRAFTS_FOLDER names another).
    QString draftsFolder() const;
    void setDraftsFolder(const QString& folder) { m_draftsFolder = folder; }
    // Reopens the drafts that no open document owns (left by a crash) as edited untitled
    // documents; called when the application has finished launching.
    void reopenDrafts();

    // Closing --------------------------------------------------------------------------------------
    // Asks each document in turn and closes it when it agrees; stops at the first refusal.
    void closeAllDocuments(std::function<void(bool didCloseAll)> completion);
    // Before quitting: asks the documents one after another; when all agree they all close and
    // the answer is true, otherwise (Cancel) every document stays open.
    void reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> completion);

private:
    struct PendingOpen;
    std::shared_ptr<Document> makeDocumentOfType(const QString& type, Error* error) const;
    void finishOpening(const std::shared_ptr<PendingOpen>& pending, const DocumentResult& result);
    void assignUntitledNumber(Document& document) const;
    void openRecentDocument(const ActionArgument& sender);
    void askInTurn(std::vector<std::shared_ptr<Document>> documents, size_t index, bool closeEach, std::function<void(bool)> completion);

    std::vector<DocumentType> m_types;
    std::vector<DocumentFactory> m_factories;
    std::vector<std::shared_ptr<Document>> m_documents;
    std::vector<std::shared_ptr<PendingOpen>> m_pendingOpens;
    double m_autosavingDelay = 15.0;
    QString m_draftsFolder;
};

} // namespace platform
