#pragma once

#include "platform/core/Error.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Action.h"
#include "platform/ui/DocumentErrors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class SavePanel;
class UndoManager;
class Window;
class WindowController;

// The ways a document is written, numbered as the platform numbers them.
enum class SaveOperation { Save = 0, SaveAs = 1, SaveTo = 2, AutosaveElsewhere = 3, AutosaveInPlace = 4 };

// What happened to a document's contents.
enum class DocumentChange { Done, Undone, Redone, Cleared, ReadOtherContents, Autosaved };

// One document: its file, its type, its edited state and undo, reading, saving (asynchronous,
// never risking the previous file), autosave and drafts, the question before changes could be
// lost, and closing. Subclasses read and write their contents and make their windows.
// Main thread, except the reading and wrapper-building hooks named as running elsewhere.
// Documents are owned through std::shared_ptr (the document controller holds them).
class Document : public ActionTarget, public std::enable_shared_from_this<Document> {
    PLATFORM_ACTION_TABLE
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A new, untitled document of the type (the controller calls it after making one).
    virtual bool initWithType(const QString& type, Error* error);

    // State -------------------------------------------------------------------------------
    const QUrl& fileURL() const { return m_fileURL; }
    virtual void setFileURL(const QUrl& url);
    const QString& fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }
    // The file name without its extension; "Untitled", "Untitled 2", … for a new document.
    virtual QString displayName() const;
    // Made with the document, on the main thread.
    UndoManager* undoManager() const { return m_undoManager.get(); }
    // From the undo manager's done, undone and redone changes and updateChangeCount.
    bool isDocumentEdited() const { return m_changeCount != 0; }
    bool hasUnautosavedChanges() const { return m_autosaveChangeCount != 0; }
    void updateChangeCount(DocumentChange change);
    // The window that sheets of the document go on: its first window controller's.
    Window* windowForSheet() const;
    // Where the document's last autosave elsewhere (its draft) went; empty without one.
    const QUrl& autosavedContentsFileURL() const { return m_autosavedContentsURL; }
    void setAutosavedContentsFileURL(const QUrl& url) { m_autosavedContentsURL = url; }

    // Window controllers ----------------------------------------------------------------------
    const std::vector<std::shared_ptr<WindowController>>& windowControllers() const { return m_windowControllers; }
    void addWindowController(std::shared_ptr<WindowController> controller);
    virtual void removeWindowController(WindowController* controller);
    // Called when the document is to be shown; none by default.
    virtual void makeWindowControllers() {}
    virtual void showWindows();

    // Reading ---------------------------------------------------------------------------------
    // May run on a worker thread (canConcurrentlyReadDocumentsOfType) with undo registration off.
    // The URL goes into a lazily read file wrapper handed to readFromFileWrapper, which hands a
    // regular file's contents to readFromData.
    virtual bool readFromURL(const QUrl& url, const QString& type, Error* error);
    virtual bool readFromFileWrapper(const FileWrapperRef& wrapper, const QString& type, Error* error);
    virtual bool readFromData(const QByteArray& data, const QString& type, Error* error);
    virtual bool canConcurrentlyReadDocumentsOfType(const QString& /*type*/) const { return false; }
    // Reads the file again and forgets the changes and their undo.
    virtual bool revertToContentsOfURL(const QUrl& url, const QString& type, Error* error);
    // The state of the file on disk (identity, size, modification date) that tells whether
    // another program wrote it since this document read or saved it; empty when nothing is
    // there. Taken when the document reads its file and after each save to it.
    virtual QByteArray diskStampOfURL(const QUrl& url) const;

    // Writing ---------------------------------------------------------------------------------
    using SaveCompletion = std::function<void(const DocumentResult& error)>;
    // Every save passes here, autosaves included; saves of one document run one after another.
    // The completion gets the error, or nothing, on the main thread.
    virtual void saveToURL(const QUrl& url, const QString& type, SaveOperation operation, SaveCompletion completion);
    // The writable types, the current one first.
    virtual QStringList writableTypesForSaveOperation(SaveOperation operation) const;
    // The contents to write: by default dataOfType in a regular-file wrapper. Runs on the
    // writing thread when canAsynchronouslyWriteToURL answers true; it must not wait for the
    // main thread (MainQueue::sync), which is waiting for it until unblockUserInteraction.
    virtual FileWrapperRef fileWrapperOfType(const QString& type, Error* error);
    virtual std::optional<QByteArray> dataOfType(const QString& type, Error* error);
    virtual bool canAsynchronouslyWriteToURL(const QUrl& /*url*/, const QString& /*type*/, SaveOperation /*operation*/) const
    {
        return false;
    }
    // Called on the writing thread: the main thread goes on before the wrapper exists. Until
    // it does, the document's data is held (DataHold): data-changing main-queue work and timer
    // firings posted with the document as owner wait and then run in order.
    void unblockUserInteraction();
    // The owner under which the document's data-changing work is posted (DataHold).
    const void* dataHoldOwner() const { return this; }

    // Commands: Save (Save As for an untitled document or an unwritable type), Save As, Save To.
    void saveDocument();
    void saveDocumentAs();
    void saveDocumentTo();
    void saveDocument(SaveCompletion completion);
    // Runs the save panel as a sheet on windowForSheet and saves to the chosen place;
    // Cancel ends with the user-cancelled error.
    void runModalSavePanelForSaveOperation(SaveOperation operation, SaveCompletion completion);
    // Adjusts the save panel; false cancels.
    virtual bool prepareSavePanel(SavePanel& /*panel*/) { return true; }

    // Autosave ----------------------------------------------------------------------------------
    // Asked at every use. The platform keeps no versions: preservesVersions changes nothing.
    virtual bool autosavesInPlace() const { return false; }
    virtual bool autosavesDrafts() const { return false; }
    virtual bool preservesVersions() const { return false; }
    // True only while the periodic autosave runs: a subclass may refuse it (error 3072).
    bool autosavingIsImplicitlyCancellable() const { return m_implicitlyCancellable; }
    // Autosaves in place (a document with a file) or as a draft (untitled, with drafts);
    // ends at once when there is nothing to autosave.
    void autosaveWithImplicitCancellability(bool cancellable, SaveCompletion completion);
    // Removes the draft file, if any.
    void deleteDraft();

    // Closing -----------------------------------------------------------------------------------
    // Answers once through the callback (document, whether it may close, context), after asking
    // the user where changes could be lost.
    using ShouldCloseCallback = std::function<void(Document& document, bool shouldClose, void* context)>;
    virtual void canCloseDocumentWithDelegate(ShouldCloseCallback callback, void* context);
    // Closes the windows and leaves the document controller.
    virtual void close();
    bool isClosed() const { return m_closed; }

    // Errors --------------------------------------------------------------------------------------
    // As a sheet on windowForSheet; the user-cancelled error is never shown.
    void presentError(const Error& error, std::function<void()> done = {});

private:
    friend class DocumentController;
    struct SaveRequest {
        QUrl url;
        QString type;
        SaveOperation operation;
        SaveCompletion completion;
        bool overwriteConfirmed = false; // the user chose to write over another program's changes
    };
    struct ChangeToken {
        qint64 changes = 0;
        qint64 autosaveChanges = 0;
    };
    void observeUndoManager();
    void undoManagerChanged();
    void changeCountDidChange();
    void scheduleAutosave(double delay);
    void periodicAutosave();
    void startNextSave();
    void runSave(SaveRequest request);
    void runAsynchronousSave(const SaveRequest& request, ChangeToken token);
    FileWrapperRef buildWrapper(const SaveRequest& request, DocumentResult& failure);
    void finishSave(const SaveRequest& request, ChangeToken token, const DocumentResult& result);
    DocumentResult writeWrapper(const FileWrapperRef& wrapper, const QUrl& url, SaveOperation operation);
    QUrl draftURL() const;
    QString writableType(SaveOperation operation) const;
    // Whether the save would write over the document's own file after another program changed it.
    bool wouldOverwriteChangesOnDisk(const SaveRequest& request) const;
    void askBeforeOverwritingChangesOnDisk(SaveRequest request, ChangeToken token);
    void answerCloseAfterSave(const DocumentResult& result, const std::function<void(bool)>& answer);

    QUrl m_fileURL;
    QString m_fileType;
    mutable int m_untitledNumber = 0;
    std::unique_ptr<UndoManager> m_undoManager;
    qint64 m_lastUndoChangeCount = 0;
    NotificationObservation m_undoObservations[3];
    qint64 m_changeCount = 0;
    qint64 m_autosaveChangeCount = 0;
    QUrl m_autosavedContentsURL;
    QByteArray m_diskStamp;
    std::vector<std::shared_ptr<WindowController>> m_windowControllers;
    std::deque<SaveRequest> m_pendingSaves;
    bool m_saving = false;
    bool m_implicitlyCancellable = false;
    DelayedCall m_autosaveCall;
    bool m_closed = false;
};

} // namespace platform
