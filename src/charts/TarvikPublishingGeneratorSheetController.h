#pragma once

#include "src/windows/base/ProgressSheetController.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/Object.h"
#include "platform/core/OperationQueue.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class Activity;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikDocumentPreferences;
class TarvikPublishingGenerator;

namespace platform {
class Alert;
}

// What the generator sheet tells its delegate (the document) once it has closed.
class TarvikPublishingGeneratorSheetDelegate {
public:
    virtual ~TarvikPublishingGeneratorSheetDelegate() = default;
    virtual void publishingGeneratorSheetDidClose(class TarvikPublishingGeneratorSheetController& sheet) = 0;
};

// Publishes the activities one after another as a single operation on the shared background
// queue, showing which one is being written and how many are done. Each activity's images and
// page are made on the main thread (widgets and document data live there) and written by the
// operation. Cancel takes effect between activities; the style sheet is copied in any case,
// and the sheet ends with 0. Files that could not be written are counted and, when there are
// any, reported in an alert on the window once the sheet has gone.
class TarvikPublishingGeneratorSheetController : public ProgressSheetController {
public:
    using ActivityRef = platform::Ref<Activity>;

    TarvikPublishingGeneratorSheetController(platform::Document* document,
                                             const platform::Ref<TarvikDocumentPreferences>& preferences,
                                             const QList<ActivityRef>& activities,
                                             const platform::Ref<TarvikAthlete>& athlete,
                                             const platform::Ref<TarvikActivityTypes>& activityTypes);
    ~TarvikPublishingGeneratorSheetController() override;

    const platform::Ref<TarvikDocumentPreferences>& preferences() const { return m_preferences; }
    const QList<ActivityRef>& activities() const { return m_activities; }
    long returnCode() const { return m_returnCode; }
    const QString& currentlyPublishedActivityName() const { return m_currentName; }
    // Activities whose output has been handed to the writer and written.
    int publishedCount() const { return m_published; }
    // Files that could not be written, once the work is done.
    int failedFileCount() const { return m_failures; }
    bool isWorking() const { return m_worker != nullptr; }
    // The alert telling of unwritten files, while it is shown.
    std::shared_ptr<platform::Alert> failureAlert() const { return m_failureAlert.lock(); }
    // The generator (made when the work starts), for callers that adjust it first.
    TarvikPublishingGenerator* generator() const { return m_generator.get(); }

    // Shows the sheet and starts the work unless it has started.
    void displaySheetForWindow(platform::Window* window);
    void startWork();
    void didEndSheetWithReturnCode(long returnCode) override;

    QString mainMessage() const override;
    QString subMessage() const override { return QStringLiteral(" "); }
    QString buttonTitle() const override;
    void stopProgressClicked(const platform::ActionArgument& sender) override;
    void cancel();

    // The progress name: the activity's location and route, else its date, else nothing.
    QString progressNameForActivity(const Activity& activity) const;

protected:
    // Main thread: loads the track of the activity about to be published and shows its name.
    virtual void loadActivityTrackAndSetProgressName(const ActivityRef& activity);

private:
    struct WorkState;
    static void runWork(const std::shared_ptr<WorkState>& state, platform::Operation& operation);
    void incrementProgress();
    void workerDone(int failures);
    void showFailureAlert(platform::Window& window, int failures);

    platform::Ref<TarvikDocumentPreferences> m_preferences;
    QList<ActivityRef> m_activities;
    platform::Ref<TarvikAthlete> m_athlete;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    long m_returnCode = 0;
    QString m_currentName;
    int m_published = 0;
    int m_failures = 0;
    bool m_started = false;
    std::shared_ptr<TarvikPublishingGenerator> m_generator;
    std::shared_ptr<WorkState> m_state;
    platform::OperationRef m_worker;
    std::optional<QString> m_cssFile;
    platform::DateFormatter m_progressDateFormatter;
    std::weak_ptr<platform::Alert> m_failureAlert;
};
