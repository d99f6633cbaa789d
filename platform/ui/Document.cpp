/*
 * Implements a document's base behaviour: its action table, display name, change counting, window
 * controllers, reading and error presentation. Edits reach two counters, one for the edited state
 * and one for autosave. They arrive either from the undo manager's notifications or from
 * updateChangeCount. Each change to the counters retitles the windows and schedules or cancels the
 * autosave. Reading passes from a URL to a file wrapper to bytes, each step overridable, and a
 * successful read records the disk stamp.
 */
#include "platform/ui/Document.h"

#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QFileInfo>

namespace platform {

const ActionTable& Document::staticActionTable()
{
    // Extends ActionTarget's table. The cast picks the saveDocument overload without parameters,
    // since saveDocument also has an overload that takes a completion.
    static const ActionTable table = ActionTableBuilder<Document>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("saveDocument:"), static_cast<void (Document::*)()>(&Document::saveDocument))
                                         .action(QStringLiteral("saveDocumentAs:"), &Document::saveDocumentAs)
                                         .action(QStringLiteral("saveDocumentTo:"), &Document::saveDocumentTo)
                                         .build();
    return table;
}

Document::Document() : m_undoManager(std::make_unique<UndoManager>())
{
    observeUndoManager();
}

Document::~Document()
{
    // Cancels the pending autosave call before the document's members are torn down.
    m_autosaveCall.cancel();
}

bool Document::initWithType(const QString& type, Error* /*error*/)
{
    m_fileType = type;
    return true;
}

// State ------------------------------------------------------------------------------------------

void Document::setFileURL(const QUrl& url)
{
    m_fileURL = url;
    for (const auto& controller : m_windowControllers)
        controller->synchronizeWindowTitleWithDocumentName();
}

QString Document::displayName() const
{
    // A file name shows without its last extension, so report.v2.txt shows as report.v2.
    if (!m_fileURL.isEmpty())
        return QFileInfo(m_fileURL.toLocalFile()).completeBaseName();
    // Numbers 0 and 1 both show plain Untitled, while 2 and up show Untitled 2 and so on.
    if (m_untitledNumber <= 1)
        return localized(QStringLiteral("DOCUMENT:Untitled"));
    return localizedFormat(QStringLiteral("DOCUMENT:Untitled %@"), QString::number(m_untitledNumber));
}

void Document::observeUndoManager()
{
    auto& center = NotificationCenter::defaultCenter();
    const auto changed = [this](const Notification&) { undoManagerChanged(); };
    // Watches only this document's undo manager. Each of the three events re-reads its count in
    // undoManagerChanged.
    m_undoObservations[0] = center.observe(UndoManagerDidCloseUndoGroupNotification, m_undoManager.get(), changed);
    m_undoObservations[1] = center.observe(UndoManagerDidUndoChangeNotification, m_undoManager.get(), changed);
    m_undoObservations[2] = center.observe(UndoManagerDidRedoChangeNotification, m_undoManager.get(), changed);
}

// The undo manager counts its net changes; each step of it is one change of the document.
void Document::undoManagerChanged()
{
    const qint64 now = m_undoManager->changeCount();
    // Works from the difference to the last count seen. An undo after two edits moves the count
    // from 2 to 1, so delta is -1 and one change comes off both counters.
    const qint64 delta = now - m_lastUndoChangeCount;
    m_lastUndoChangeCount = now;
    if (delta == 0)
        return;
    m_changeCount += delta;
    m_autosaveChangeCount += delta;
    changeCountDidChange();
}

void Document::updateChangeCount(DocumentChange change)
{
    switch (change) {
    case DocumentChange::Done:
    case DocumentChange::Redone:
        ++m_changeCount;
        ++m_autosaveChangeCount;
        break;
    case DocumentChange::Undone:
        --m_changeCount;
        --m_autosaveChangeCount;
        break;
    case DocumentChange::Cleared:
        m_changeCount = 0;
        m_autosaveChangeCount = 0;
        break;
    case DocumentChange::ReadOtherContents:
        // Contents that are not the file's (a draft): edited, but already autosaved.
        m_changeCount = 1;
        m_autosaveChangeCount = 0;
        break;
    case DocumentChange::Autosaved:
        // Only the autosave counter resets, so the document stays edited until it is saved or
        // cleared.
        m_autosaveChangeCount = 0;
        break;
    }
    changeCountDidChange();
}

void Document::changeCountDidChange()
{
    for (const auto& controller : m_windowControllers)
        controller->synchronizeWindowTitleWithDocumentName();
    // While unautosaved changes remain, each change reschedules the autosave. Once the counter is
    // back to zero, for example after an undo, the autosave is cancelled.
    if (hasUnautosavedChanges())
        scheduleAutosave(DocumentController::shared().autosavingDelay());
    else
        m_autosaveCall.cancel();
}

Window* Document::windowForSheet() const
{
    // Prefers a visible window, then any loaded one. Controllers whose windows are not loaded are
    // skipped, and nullptr is returned when none is loaded.
    for (const auto& controller : m_windowControllers)
        if (Window* window = controller->windowIfLoaded(); window && window->isVisible())
            return window;
    for (const auto& controller : m_windowControllers)
        if (Window* window = controller->windowIfLoaded())
            return window;
    return nullptr;
}

// Window controllers -----------------------------------------------------------------------------

void Document::addWindowController(std::shared_ptr<WindowController> controller)
{
    if (!controller)
        return;
    // Adding the same controller twice does nothing. A controller held by another document is
    // taken from it first.
    for (const auto& existing : m_windowControllers)
        if (existing == controller)
            return;
    if (Document* previous = controller->document(); previous && previous != this)
        previous->removeWindowController(controller.get());
    m_windowControllers.push_back(controller);
    controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller)
{
    for (auto it = m_windowControllers.begin(); it != m_windowControllers.end(); ++it) {
        if (it->get() != controller)
            continue;
        // Moved out before the erase so the controller outlives its slot. setDocument(nullptr)
        // only unlinks a controller that still points at this document.
        std::shared_ptr<WindowController> removed = std::move(*it);
        m_windowControllers.erase(it);
        if (removed->document() == this)
            removed->setDocument(nullptr);
        // It may be telling us from inside its own window's close: it goes after this turn.
        MainQueue::async([removed] {});
        return;
    }
}

void Document::showWindows()
{
    // Iterates a copy, so showing a window may add or remove controllers without invalidating the
    // loop.
    for (const auto& controller : std::vector<std::shared_ptr<WindowController>>(m_windowControllers))
        controller->showWindow();
}

// Reading ----------------------------------------------------------------------------------------

bool Document::readFromURL(const QUrl& url, const QString& type, Error* error)
{
    Error failure;
    // A missing file becomes the no-such-file error. Every other wrapper failure becomes the
    // unknown read error, with the cause attached.
    FileWrapperRef wrapper = FileWrapper::fromPath(url.toLocalFile(), &failure);
    if (!wrapper) {
        if (error)
            *error = documentError(failure.code() == FileReadNoSuchFileError ? FileReadNoSuchFileError : FileReadUnknownError, url,
                                   {}, &failure);
        return false;
    }
    // The stamp is taken before reading and stored only when the read succeeds, so a failed read
    // keeps the previous stamp.
    const QByteArray stamp = diskStampOfURL(url);
    if (!readFromFileWrapper(wrapper, type, error))
        return false;
    m_diskStamp = stamp;
    return true;
}

bool Document::readFromFileWrapper(const FileWrapperRef& wrapper, const QString& type, Error* error)
{
    if (!wrapper->isRegularFile()) {
        if (error)
            *error = documentError(FileReadUnknownError, QUrl::fromLocalFile(wrapper->path()));
        return false;
    }
    Error failure;
    const std::optional<QByteArray> contents = wrapper->regularFileContents(&failure);
    if (!contents) {
        if (error)
            *error = documentError(FileReadUnknownError, QUrl::fromLocalFile(wrapper->path()), {}, &failure);
        return false;
    }
    return readFromData(*contents, type, error);
}

bool Document::readFromData(const QByteArray& /*data*/, const QString& /*type*/, Error* error)
{
    // A document class that reads files overrides one of the reading methods.
    if (error)
        *error = documentError(FileReadUnknownError, m_fileURL);
    return false;
}

bool Document::revertToContentsOfURL(const QUrl& url, const QString& type, Error* error)
{
    if (!readFromURL(url, type, error))
        return false;
    // The count is re-read after the actions are removed, so the next undo notification measures
    // its delta from the new base.
    m_undoManager->removeAllActions();
    m_lastUndoChangeCount = m_undoManager->changeCount();
    setFileURL(url);
    setFileType(type);
    // Cleared zeroes both counters, leaving the reverted document unedited and with no autosave
    // due.
    updateChangeCount(DocumentChange::Cleared);
    return true;
}

// Errors -------------------------------------------------------------------------------------------

void Document::presentError(const Error& error, std::function<void()> done)
{
    // A cancellation is not shown but still calls done, so the caller's continuation runs either
    // way.
    if (isUserCancelled(error)) {
        if (done)
            done();
        return;
    }
    DocumentPrompts::current().presentError(error, displayName(), windowForSheet(), std::move(done));
}

} // namespace platform
