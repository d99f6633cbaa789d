/*
 * Decides whether a document may close, then closes it. canCloseDocumentWithDelegate answers
 * through the callback: true at once for an unedited document. When the file can take the changes,
 * it autosaves in place without asking. Otherwise it asks the user to save, discard or cancel, and
 * a failed save is presented and answered false. close marks the document closed, stops its
 * pending autosave, closes its window controllers and removes it from the shared controller.
 */
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/WindowController.h"

// The question before changes could be lost, and closing.
namespace platform {

void Document::canCloseDocumentWithDelegate(ShouldCloseCallback callback, void* context)
{
    // Held by the answer, so a document owned through a shared pointer outlives a prompt or save
    // that answers later; null when nothing shares ownership.
    const std::shared_ptr<Document> keep = weak_from_this().lock();
    const auto answer = [this, keep, callback = std::move(callback), context](bool shouldClose) {
        if (callback)
            callback(*this, shouldClose, context);
    };
    if (!isDocumentEdited()) {
        answer(true);
        return;
    }
    if (!m_fileURL.isEmpty() && autosavesInPlace() && writableTypesForSaveOperation(SaveOperation::AutosaveInPlace).contains(m_fileType)) {
        // The file takes the changes: nothing to ask, unless writing it fails.
        autosaveWithImplicitCancellability(false, [this, answer](const DocumentResult& result) { answerCloseAfterSave(result, answer); });
        return;
    }
    // An untitled document that autosaves drafts is asked whether to keep its draft rather than
    // whether to save.
    const bool draft = m_fileURL.isEmpty() && autosavesInPlace() && autosavesDrafts();
    const auto question = draft ? DocumentPrompts::Question::KeepDraft : DocumentPrompts::Question::SaveChanges;
    DocumentPrompts::current().ask(question, *this, windowForSheet(), [this, answer](DocumentPrompts::Answer choice) {
        switch (choice) {
        case DocumentPrompts::Answer::Save:
            saveDocument([this, answer](const DocumentResult& result) { answerCloseAfterSave(result, answer); });
            break;
        case DocumentPrompts::Answer::Discard:
            // Discard removes the draft before answering; with no draft written, deleteDraft does
            // nothing.
            deleteDraft();
            answer(true);
            break;
        case DocumentPrompts::Answer::Cancel:
            answer(false);
            break;
        }
    });
}

void Document::answerCloseAfterSave(const DocumentResult& result, const std::function<void(bool)>& answer)
{
    // No error means the save went through and the document may close.
    if (!result) {
        answer(true);
        return;
    }
    presentError(*result, [answer] { answer(false); });
}

void Document::close()
{
    // Closing twice does nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_autosaveCall.cancel();
    // Keeps the document alive to the end, since removeDocument drops the controller's reference.
    const std::shared_ptr<Document> keep = weak_from_this().lock();
    // Iterates over a copy, so removals from m_windowControllers during the loop cannot disturb
    // it.
    for (const auto& controller : std::vector<std::shared_ptr<WindowController>>(m_windowControllers)) {
        controller->close();
        removeWindowController(controller.get());
    }
    DocumentController::shared().removeDocument(this);
}

} // namespace platform
