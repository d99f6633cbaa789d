/*
 * Publishes the sheet's activities as one operation on the shared background queue and shows its
 * progress on the sheet. startWork builds the generator and a WorkState that the operation and the
 * sheet share. runWork walks the activities: it hops to the main thread to load each track and to
 * prepare each output part, and writes the files on the operation's own thread. The sheet is held
 * only weakly, so every main-thread hop checks for it first and the loop stops once it is gone.
 * After the loop the style sheet is concluded, and workerDone, on the main thread, ends the sheet
 * and reports failures.
 */
#include "src/charts/TarvikPublishingGeneratorSheetController.h"

#include "src/charts/TarvikPublishingGenerator.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

#include <QDir>

using namespace platform;

// What the operation shares with the sheet; the sheet may go while the operation runs.
struct TarvikPublishingGeneratorSheetController::WorkState {
    // Weak, so the operation never keeps the sheet alive; each main-thread step in runWork checks
    // it first.
    WeakPtr<TarvikPublishingGeneratorSheetController> sheet;
    // The same generator as the sheet's m_generator; runWork moves this copy into its last
    // main-queue task, so that when the sheet is gone the final reference drops on the main
    // thread.
    std::shared_ptr<TarvikPublishingGenerator> generator;
    QList<ActivityRef> activities;
    // The local path of the publishing URL, or the home folder when no URL is set.
    QString folder;
    // The bundle's style sheet path; none when it was not asked for or the resource is missing.
    std::optional<QString> cssFile;
};

TarvikPublishingGeneratorSheetController::TarvikPublishingGeneratorSheetController(
    Document* document, const Ref<TarvikDocumentPreferences>& preferences, const QList<ActivityRef>& activities,
    const Ref<TarvikAthlete>& athlete, const Ref<TarvikActivityTypes>& activityTypes)
    : ProgressSheetController(document), m_preferences(preferences), m_activities(activities), m_athlete(athlete),
      m_activityTypes(activityTypes)
{
    // Used for the progress name of activities without a location, both date and time at medium
    // style.
    m_progressDateFormatter.setDateStyle(DateFormatter::DateStyle::Medium);
    m_progressDateFormatter.setTimeStyle(DateFormatter::DateStyle::Medium);
}

TarvikPublishingGeneratorSheetController::~TarvikPublishingGeneratorSheetController()
{
    // The operation stops before its next activity; it no longer reaches this sheet.
    if (m_worker)
        m_worker->cancel();
}

QString TarvikPublishingGeneratorSheetController::mainMessage() const
{
    return localized(QStringLiteral("UI:Publish:Text:Publishing"));
}

QString TarvikPublishingGeneratorSheetController::buttonTitle() const
{
    return localized(QStringLiteral("UI:Button:Cancel"));
}

// The base shows the sheet first; m_started keeps a second display from starting a second
// operation.
void TarvikPublishingGeneratorSheetController::displaySheetForWindow(Window* window)
{
    BaseSheetController::displaySheetForWindow(window);
    if (!m_started)
        startWork();
}

void TarvikPublishingGeneratorSheetController::startWork()
{
    // Without preferences nothing starts, m_worker stays empty and isWorking reports false.
    if (m_started || !m_preferences)
        return;
    m_started = true;
    const TarvikDocumentPublishingPreferences& publishing = *m_preferences->publishingPreferences();
    if (publishing.createCSSFile()) {
        // An empty path means the resource is missing: it is logged and publishing goes on without
        // a style sheet.
        const QString path = Bundle::pathForResource(QStringLiteral("tarvik_activity"), QStringLiteral("css"));
        if (!path.isEmpty())
            m_cssFile = path;
        else
            logLine(QStringLiteral("Publishing: the style sheet resource is missing"));
    }
    updateProgressWithMessage(localized(QStringLiteral("UI:Publish:Text:Preparing")), 0.0);

    const std::optional<QUrl> url = publishing.URL();
    m_generator = std::make_shared<TarvikPublishingGenerator>(m_preferences, m_athlete, m_activityTypes.get());
    // The activity list, folder and style sheet path are copied into the state, so the operation
    // never reads the sheet's members from its thread.
    m_state = std::make_shared<WorkState>(WorkState{WeakPtr<TarvikPublishingGeneratorSheetController>(this),
                                                    m_generator, m_activities,
                                                    url ? url->toLocalFile() : QDir::homePath(), m_cssFile});
    const std::shared_ptr<WorkState> state = m_state;
    // The operation captures only the shared state, not this, because the sheet may be destroyed
    // while it runs.
    m_worker = std::make_shared<Operation>([state](Operation& operation) { runWork(state, operation); });
    sharedOperationQueue().addOperation(m_worker);
}

void TarvikPublishingGeneratorSheetController::runWork(const std::shared_ptr<WorkState>& state, Operation& operation)
{
    int failures = 0;
    for (const ActivityRef& activity : state->activities) {
        if (operation.isCancelled())
            break;
        // Set inside the synchronous main-thread blocks and read after they return;
        // MainQueue::sync waits, so the flag is settled before it is read.
        bool sheetGone = false;
        MainQueue::sync([&] {
            if (TarvikPublishingGeneratorSheetController* sheet = state->sheet.get())
                sheet->loadActivityTrackAndSetProgressName(activity);
            else
                sheetGone = true;
        });
        // One main-thread turn per part, so that the window stays responsive in between.
        TarvikPublishingGenerator::PreparedOutput output;
        for (const TarvikPublishingGenerator::OutputPart part : TarvikPublishingGenerator::kOutputParts) {
            if (sheetGone)
                break;
            // Each part is its own synchronous hop; `output` collects the files of all three parts
            // before anything is written.
            MainQueue::sync([&] {
                if (state->sheet.get())
                    state->generator->prepareOutputPart(part, activity, state->folder, output);
                else
                    sheetGone = true;
            });
        }
        // A vanished sheet ends the loop before writing, but concludeOutputForActivities below
        // still runs.
        if (sheetGone)
            break;
        // Encoding and writing happen here on the operation's thread, outside the main thread.
        failures += TarvikPublishingGenerator::writeOutput(output);
        // Progress counts only activities whose files have been written; without a sheet the count
        // is skipped.
        MainQueue::sync([&] {
            if (TarvikPublishingGeneratorSheetController* sheet = state->sheet.get())
                sheet->incrementProgress();
        });
    }
    // Also after a cancel: the pages written so far need their style sheet.
    failures += state->generator->concludeOutputForActivities(state->activities, state->folder, state->cssFile);
    // The generator draws with the main thread's objects: it is let go there.
    MainQueue::async([state, failures, generator = std::move(state->generator)] {
        // workerDone runs only when the sheet still exists; otherwise the task just releases the
        // state and the generator.
        if (TarvikPublishingGeneratorSheetController* sheet = state->sheet.get())
            sheet->workerDone(failures);
    });
}

void TarvikPublishingGeneratorSheetController::loadActivityTrackAndSetProgressName(const ActivityRef& activity)
{
    // A null activity loads nothing and leaves the previous name on show.
    if (!activity)
        return;
    activity->makeTrackAvailableImmediately();
    m_currentName = progressNameForActivity(*activity);
    window();
    subMessageField()->setStringValue(m_currentName);
}

QString TarvikPublishingGeneratorSheetController::progressNameForActivity(const Activity& activity) const
{
    // An empty location counts as none and falls back to the date; no date gives an empty name.
    if (const std::optional<QString> name = activity.locationAndRoute(); name && !name->isEmpty())
        return *name;
    if (activity.date())
        return m_progressDateFormatter.stringFromDate(*activity.date());
    return {};
}

void TarvikPublishingGeneratorSheetController::incrementProgress()
{
    ++m_published;
    const qsizetype total = m_activities.size();
    // With 4 activities the second increment reports 2/4 = 0.5; an empty list reports 1.0 rather
    // than dividing by zero.
    updateProgressWithMessage(QString(), total > 0 ? double(m_published) / double(total) : 1.0);
}

void TarvikPublishingGeneratorSheetController::stopProgressClicked(const ActionArgument&)
{
    // Only flags the operation; runWork sees it at the start of the next activity, so the current
    // one is still finished and written.
    cancel();
}

void TarvikPublishingGeneratorSheetController::cancel()
{
    if (m_worker)
        m_worker->cancel();
}

void TarvikPublishingGeneratorSheetController::workerDone(int failures)
{
    m_failures = failures;
    // Dropping the worker makes isWorking false; dropping the state releases the sheet's share of
    // it.
    m_worker.reset();
    m_state.reset();
    Window* sheet = windowIfLoaded();
    // A parent exists only when the sheet's window was loaded and attached as a sheet.
    Window* parent = sheet ? sheet->sheetParent() : nullptr;
    // Queued behind this sheet on the window, so shown once it has gone.
    if (failures > 0 && parent)
        showFailureAlert(*parent, failures);
    // Without a parent there is no sheet to end, so the close is signalled directly and the
    // delegate is still told.
    if (parent)
        endSheetWithReturnCode(0); // the delegate may release this controller
    else
        didEndSheetWithReturnCode(0);
}

void TarvikPublishingGeneratorSheetController::showFailureAlert(Window& window, int failures)
{
    logLine(QStringLiteral("Publishing: %1 files could not be written").arg(failures));
    auto alert = std::make_shared<Alert>();
    alert->setAlertStyle(AlertStyle::Warning);
    alert->setMessageText(localizedFormat(QStringLiteral("UI:Publish:Alert:Files Not Written"), qint64(failures)));
    alert->setInformativeText(localized(QStringLiteral("UI:Publish:Alert:Files Not Written:Info")));
    alert->addButtonWithTitle(localized(QStringLiteral("UI:Button:Close")));
    // Held weakly, so failureAlert returns the alert only while the alert keeps itself alive.
    m_failureAlert = alert;
    // The alert keeps itself until it is answered; the sheet may be gone by then.
    alert->beginSheetModalForWindow(window, [alert](long) mutable {
        // The alert's last reference is moved into a later main-queue task, so it is released
        // after its completion handler has returned, not inside it.
        MainQueue::async([ended = std::move(alert)] {});
    });
}

void TarvikPublishingGeneratorSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // The code is stored before the base runs and the delegate is told, so the delegate reads it
    // through returnCode.
    m_returnCode = returnCode;
    ProgressSheetController::didEndSheetWithReturnCode(returnCode);
    // Only a delegate of the sheet-delegate type is told; others are skipped.
    if (auto* delegate = dynamic_cast<TarvikPublishingGeneratorSheetDelegate*>(this->delegate()))
        delegate->publishingGeneratorSheetDidClose(*this);
}
