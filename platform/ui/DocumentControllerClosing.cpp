/*
 * Asks open documents one at a time whether they may close, each question starting only after the
 * previous one has answered. askInTurn walks a copy of the document list and skips documents
 * already closed. It stops with false at the first refusal, or once the controller is gone.
 * closeAllDocuments closes each document as it agrees, so those before a refusal stay closed;
 * reviewUnsavedDocuments closes none until every one has agreed.
 */
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"

// Closing every document, and the review of unsaved documents before quitting.
namespace platform {

void DocumentController::closeAllDocuments(std::function<void(bool didCloseAll)> completion)
{
    askInTurn(m_documents, 0, true, std::move(completion));
}

void DocumentController::reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> completion)
{
    // A copy, since each close removes the document from m_documents through removeDocument.
    const std::vector<std::shared_ptr<Document>> documents = m_documents;
    askInTurn(documents, 0, false, [documents, completion = std::move(completion)](bool allAgreed) {
        // Only once every document agreed do they close: Cancel keeps them all open.
        if (allAgreed)
            for (const auto& document : documents)
                document->close();
        if (completion)
            completion(allAgreed);
    });
}

void DocumentController::askInTurn(std::vector<std::shared_ptr<Document>> documents, size_t index, bool closeEach,
                                   std::function<void(bool)> completion)
{
    // Documents closed while earlier questions were open are skipped; an empty list answers true
    // at once.
    while (index < documents.size() && documents[index]->isClosed())
        ++index;
    if (index == documents.size()) {
        if (completion)
            completion(true);
        return;
    }
    // Weak, so an answer that arrives after the controller is destroyed ends the run with false
    // instead of calling into it.
    const WeakPtr<DocumentController> controller(this);
    std::shared_ptr<Document> document = documents[index];
    document->canCloseDocumentWithDelegate(
        [controller, documents = std::move(documents), index, closeEach, completion = std::move(completion)](Document& asked, bool shouldClose, void*) {
            DocumentController* alive = controller.get();
            if (!shouldClose || !alive) {
                if (completion)
                    completion(false);
                return;
            }
            if (closeEach)
                asked.close();
            alive->askInTurn(documents, index + 1, closeEach, completion);
        },
        nullptr);
}

} // namespace platform
