// The document's training summary window: at most one, held by the document while it is open.

#include "src/app/TarvikDocument.h"

#include "src/windows/TarvikSummaryWindowController.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

namespace {
// The summary's log shows once the window is on screen.
constexpr double kAthleteLogDelay = 0.75;
} // namespace

// Looked up among the document's window controllers rather than stored, so there is no separate
// pointer to keep in step.
TarvikSummaryWindowController* TarvikDocument::summaryWindowController() const
{
    return findWindowControllerWithClass<TarvikSummaryWindowController>();
}

TarvikSummaryWindowController* TarvikDocument::showTrainingSummary()
{
    TarvikSummaryWindowController* summary = summaryWindowController();
    // A controller is made only when none exists and data is present. Otherwise the existing one
    // is shown again, which keeps it to one.
    if (!summary && m_tarvikData) {
        auto made = std::make_shared<TarvikSummaryWindowController>(m_tarvikData, documentPreferences());
        summary = made.get();
        addWindowControllerOfKind(std::move(made), QStringLiteral("summary"));
    }
    // Null only when there is no summary and no data to build one from.
    if (!summary)
        return nullptr;
    summary->showWindow();
    if (platform::Window* window = summary->window())
        window->makeKeyAndOrderFront();
    return summary;
}

void TarvikDocument::toggleTarvikSummary(const platform::ActionArgument&)
{
    showTrainingSummary();
}

void TarvikDocument::showTarvikAthleteLog(const platform::ActionArgument&)
{
    if (!showTrainingSummary())
        return;
    std::weak_ptr<platform::Document> weakSelf = weak_from_this();
    // Opens the log kAthleteLogDelay seconds later through m_showAthleteLogCall. The weak
    // reference makes a released document do nothing, and the summary is looked up again in case
    // its window controller is gone by then.
    m_showAthleteLogCall = platform::MainQueue::after(kAthleteLogDelay, [weakSelf] {
        auto self = std::static_pointer_cast<TarvikDocument>(weakSelf.lock());
        if (TarvikSummaryWindowController* summary = self ? self->summaryWindowController() : nullptr)
            summary->showAthleteLog(platform::ActionArgument());
    });
}
