#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <functional>

namespace platform {

class Document;
class OpenPanel;
class SavePanel;
class Window;

// The questions, panels and messages of the documents. The application shows them as sheets,
// alerts and file panels; tests install answers of their own, so that the document logic runs
// without windows.
class DocumentPrompts {
public:
    // "Save / Don't Save / Cancel", or for an untitled draft "Save… / Delete / Cancel", or
    // before writing over a file another program changed "Save Anyway / Cancel".
    enum class Question { SaveChanges, KeepDraft, OverwriteChangesOnDisk };
    enum class Answer { Save, Discard, Cancel };

    virtual ~DocumentPrompts() = default;

    // As a sheet on `window`, or application-modal without one.
    virtual void ask(Question question, Document& document, Window* window, std::function<void(Answer)> completion) = 0;
    // Runs a prepared save panel; the completion gets its answer (1 with a URL, 0 cancelled).
    virtual void runSavePanel(SavePanel& panel, Window* window, std::function<void(long response)> completion) = 0;
    virtual void runOpenPanel(OpenPanel& panel, std::function<void(long response)> completion) = 0;
    // Shows the error's texts (errorTexts) with an OK button.
    virtual void presentError(const Error& error, const QString& documentName, Window* window, std::function<void()> completion) = 0;

    // The prompts in use: alerts and panels unless a test installed others.
    static DocumentPrompts& current();
    // Not owned; null restores the windowed prompts.
    static void install(DocumentPrompts* prompts);
};

} // namespace platform
