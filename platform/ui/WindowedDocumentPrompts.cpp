/*
 * Shows a document's questions, save and open panels, and errors as alerts and panels. Each alert
 * or save panel runs as a sheet on the given window when that window is visible; otherwise it runs
 * modally and its response goes to the completion at once. The order in which buttons are added
 * decides how a response maps to an answer. DocumentPrompts::current returns the installed prompts
 * if any were set, else one static windowed instance.
 */
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"

#include <QWidget> // the alert and panels keep their accessory views

#include "platform/core/Localization.h"

#include <memory>

// The documents' prompts as the user sees them: alerts and panels, as sheets where there is
// a window.
namespace platform {

namespace {

void runAlert(const std::shared_ptr<Alert>& alert, Window* window, std::function<void(long)> completion)
{
    // The alert stays alive until it has answered.
    auto answer = [alert, completion = std::move(completion)](long response) mutable {
        if (completion)
            completion(response);
        // The empty task holds one more reference to the alert into a later turn of the main
        // queue, so the alert is not destroyed while its own answer is still running.
        MainQueue::async([alert] {});
    };
    if (window && window->isVisible())
        alert->beginSheetModalForWindow(*window, std::move(answer));
    else
        answer(alert->runModal());
}

class WindowedDocumentPrompts : public DocumentPrompts {
public:
    void ask(Question question, Document& document, Window* window, std::function<void(Answer)> completion) override
    {
        // Overwriting changes made on disk has its own buttons and answers, so it leaves the
        // save-changes layout below.
        if (question == Question::OverwriteChangesOnDisk) {
            askToOverwrite(document, window, std::move(completion));
            return;
        }
        auto alert = std::make_shared<Alert>();
        const bool draft = question == Question::KeepDraft;
        alert->setMessageText(localizedFormat(draft ? QStringLiteral("DOCUMENT:KeepDraft:Message %@") : QStringLiteral("DOCUMENT:SaveChanges:Message %@"),
                                              document.displayName()));
        alert->setInformativeText(localized(draft ? QStringLiteral("DOCUMENT:KeepDraft:Informative") : QStringLiteral("DOCUMENT:SaveChanges:Informative")));
        // Buttons map by order: first Save, second Cancel, third Delete or Don't Save. Any
        // response other than first or third, including closing the alert, counts as Cancel.
        alert->addButtonWithTitle(localized(draft ? QStringLiteral("DOCUMENT:Save…") : QStringLiteral("DOCUMENT:Save")));
        alert->addButtonWithTitle(localized(QStringLiteral("Cancel")));
        alert->addButtonWithTitle(localized(draft ? QStringLiteral("DOCUMENT:Delete") : QStringLiteral("DOCUMENT:Don't Save")));
        runAlert(alert, window, [completion = std::move(completion)](long response) {
            if (response == AlertFirstButtonReturn)
                completion(Answer::Save);
            else if (response == AlertThirdButtonReturn)
                completion(Answer::Discard);
            else
                completion(Answer::Cancel);
        });
    }

    static void askToOverwrite(Document& document, Window* window, std::function<void(Answer)> completion)
    {
        auto alert = std::make_shared<Alert>();
        alert->setMessageText(localizedFormat(QStringLiteral("DOCUMENT:ChangedOnDisk:Message %@"), document.displayName()));
        alert->setInformativeText(localized(QStringLiteral("DOCUMENT:ChangedOnDisk:Informative")));
        // Cancel is added first here, so only the second button saves and every other response
        // cancels.
        alert->addButtonWithTitle(localized(QStringLiteral("Cancel")));
        alert->addButtonWithTitle(localized(QStringLiteral("DOCUMENT:Save Anyway")));
        runAlert(alert, window, [completion = std::move(completion)](long response) {
            completion(response == AlertSecondButtonReturn ? Answer::Save : Answer::Cancel);
        });
    }

    void runSavePanel(SavePanel& panel, Window* window, std::function<void(long)> completion) override
    {
        if (window && window->isVisible())
            panel.beginSheetModalForWindow(*window, std::move(completion));
        else
            completion(panel.runModal());
    }

    // Open panels take no window and always run modally.
    void runOpenPanel(OpenPanel& panel, std::function<void(long)> completion) override { completion(panel.runModal()); }

    void presentError(const Error& error, const QString& documentName, Window* window, std::function<void()> completion) override
    {
        const ErrorTexts texts = errorTexts(error, documentName);
        auto alert = std::make_shared<Alert>();
        alert->setAlertStyle(AlertStyle::Critical);
        alert->setMessageText(texts.message);
        alert->setInformativeText(texts.informative);
        // The response is ignored, since an error alert has only its default button, and the
        // completion may be empty.
        runAlert(alert, window, [completion = std::move(completion)](long) {
            if (completion)
                completion();
        });
    }
};

DocumentPrompts* g_installed = nullptr;

} // namespace

DocumentPrompts& DocumentPrompts::current()
{
    static WindowedDocumentPrompts windowed;
    // install stores a raw pointer without owning it, so installed prompts must outlive their use;
    // installing null returns to the windowed prompts.
    return g_installed ? *g_installed : windowed;
}

void DocumentPrompts::install(DocumentPrompts* prompts)
{
    g_installed = prompts;
}

} // namespace platform
