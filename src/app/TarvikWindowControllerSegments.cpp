// Segments in the main window: a new one from the map's selection, the segment popover, and
// the segments that Strava knows around the current activity.
#include "src/app/TarvikWindowController.h"

#include "src/app/TarvikSyncItemServiceConfiguration.h"
#include "src/charts/TrackViewController.h"
#include "src/core/calc/SegmentMatching.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSyncPreferences.h"
#include "src/core/library/TarvikSyncItem.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"

#include "framework/map/QZMapExtents.h"
#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZStravaAccessController.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"

#include <QJsonArray>

using platform::ActionArgument;
using platform::localized;

namespace {

// The no-segments alert waits for the download's last message to be done.
constexpr double kStravaNoSegmentsAlertDelay = 0.1;

} // namespace

// Receives the messages of one segment download and keeps the client alive until its last
// one, also when the window has gone meanwhile.
class TarvikStravaSegmentsDownload : public QZCloudAccessControllerDownloadDelegate {
public:
    // Order matters. The download holds itself through m_self so it outlives the returned handle.
    // It registers with the client as a raw-pointer delegate and only then starts. The window also
    // keeps the returned handle in m_stravaSegmentsDownload.
    static std::shared_ptr<TarvikStravaSegmentsDownload> start(TarvikWindowController& window,
                                                               std::shared_ptr<QZStravaAccessController> controller)
    {
        auto download = std::make_shared<TarvikStravaSegmentsDownload>(window, std::move(controller));
        download->m_self = download;
        download->m_controller->setDownloadDelegate(download.get());
        download->m_controller->startDownload();
        return download;
    }

    // The window is held weakly, so a window gone before the download ends is detected in the
    // finish callback.
    TarvikStravaSegmentsDownload(TarvikWindowController& window, std::shared_ptr<QZStravaAccessController> controller)
        : m_window(&window), m_controller(std::move(controller))
    {
    }

    // Only the finish message is acted on; start, step and per-object messages are ignored.
    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override {}
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController&) override {}
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController&, const QVariant&, const QVariant&) override
    {
    }
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController& controller, bool success) override
    {
        // The delegate is cleared first, so the client sends nothing more to this object.
        controller.setDownloadDelegate(nullptr);
        // The client is still sending this message: both go after it.
        platform::MainQueue::async([self = std::move(m_self), client = m_controller] {});
        // If the window is gone, the results are dropped.
        if (auto* window = dynamic_cast<TarvikWindowController*>(m_window.get()))
            window->stravaSegmentsDownloadDidFinish(*m_controller, success);
    }

private:
    platform::WeakPtr<ActivityListMainWindow> m_window;
    std::shared_ptr<QZStravaAccessController> m_controller;
    std::shared_ptr<TarvikStravaSegmentsDownload> m_self;
};

void TarvikWindowController::addSegmentActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(QStringLiteral("makeNewSegmentFromSelection:"), &TarvikWindowController::makeNewSegmentFromSelection)
        .action(QStringLiteral("downloadSegmentsFromStravaForCurrentActivity:"),
                &TarvikWindowController::downloadSegmentsFromStravaForCurrentActivity)
        .action(QStringLiteral("showStravaNoSegmentsAlert:"), &TarvikWindowController::showStravaNoSegmentsAlert);
}

// ---- a new segment from the map's selection ---------------------------------------------------

void TarvikWindowController::makeNewSegmentFromSelection(const ActionArgument&)
{
    makeNewSegmentFromSelectionTestOnly(false);
}

// With testOnly true there is no beep and no segment is made; the result says whether one could
// be. With testOnly false every path returns false, so the result matters only in test mode.
bool TarvikWindowController::makeNewSegmentFromSelectionTestOnly(bool testOnly)
{
    // Exactly one selected activity is required. Any other count beeps, but only in a real run.
    if (currentActivitySelection().size() != 1) {
        if (!testOnly)
            platform::beep();
        return false;
    }
    const ActivityRef activity = currentActivity();
    if (!activity || !m_trackViewController || !m_tarvikData)
        return false;
    qint64 startIndex = kSegmentIndexNotFound;
    qint64 endIndex = kSegmentIndexNotFound;
    QString fullRegion;
    QString regionCity;
    // The track view fills the index range and both region names from its current selection. When
    // it returns false, nothing is made.
    if (!m_trackViewController->currentSelectionInformationForActivity(*activity, &startIndex, &endIndex, &fullRegion,
                                                                       &regionCity))
        return false;
    bool canMake = false;
    const TarvikSegment::Ref segment =
        TarvikSegments::makeSegmentForActivity(*activity, startIndex, endIndex, testOnly, &canMake);
    if (testOnly)
        return canMake;
    if (segment) {
        // The city becomes the initial name and the full region goes to the popover as its
        // location. The new flag makes the finish handler store the segment.
        segment->setName(regionCity);
        editSegment(segment, activity, fullRegion, true);
        m_trackViewController->controller().ensureSegmentsVisible();
    }
    return false;
}

void TarvikWindowController::editSegmentWithId(const QString& segmentId)
{
    if (!m_tarvikData || !m_tarvikData->segments())
        return;
    // An unknown id does nothing. The segment is edited against whichever activity is current.
    if (const TarvikSegment::Ref segment = m_tarvikData->segments()->segmentById(segmentId))
        editSegment(segment, currentActivity(), std::nullopt, false);
}

void TarvikWindowController::segmentDetailsViewControllerDidFinishEditingSegment(SegmentDetailsViewController& controller,
                                                                                 const TarvikSegment::Ref& segment)
{
    // Only new segments are stored here; edits of existing segments return at once. The track
    // view's selections are removed before adding.
    if (!controller.isNewSegment() || !segment || !m_tarvikData || !m_tarvikData->segments())
        return;
    if (m_trackViewController)
        m_trackViewController->removeAllSelections();
    m_tarvikData->segments()->addSegments({segment}, m_tarvikData->activities(), currentActivity(),
                                          m_tarvikData->backgroundProcessor());
}

// ---- Strava segments --------------------------------------------------------------------------

bool TarvikWindowController::canDownloadSegmentsFromStrava() const
{
    // One download at a time: a set m_stravaSegmentsController blocks another. It also needs the
    // configured service, stored Strava sync info, and a current activity whose extents convert to
    // map extents.
    if (m_stravaSegmentsController || !m_tarvikData || !m_tarvikData->segments())
        return false;
    // The build's own registration with the service; without it there is nothing to ask.
    if (!syncItemServiceIsConfigured(TarvikSyncItemTypeStrava))
        return false;
    const TarvikDocumentSyncPreferences* sync = m_documentPreferences ? m_documentPreferences->syncPreferences().get() : nullptr;
    if (!sync || !sync->infoForType(TarvikSyncItemTypeStrava))
        return false;
    const ActivityRef activity = currentActivity();
    return activity && mapExtents(activity->extents()) != nullptr;
}

void TarvikWindowController::downloadSegmentsFromStravaForCurrentActivity(const ActionArgument&)
{
    if (!canDownloadSegmentsFromStrava())
        return;
    const ActivityRef activity = currentActivity();
    // canDownloadSegmentsFromStrava has checked the preferences, the sync info and the activity,
    // so the dereferences here rely on that check.
    const TarvikDocumentSyncPreferences::Info info = m_documentPreferences->syncPreferences()->infoForType(TarvikSyncItemTypeStrava);
    auto controller = std::make_shared<QZStravaAccessController>(
        QZServiceConfiguration::credential(QZServiceCredential::StravaClientId), 0, 0,
        QZServiceConfiguration::credential(QZServiceCredential::StravaClientSecret), nullptr);
    controller->setAuthorizationInfo(variantMapOfInfo(*info));
    const TarvikActivityTypes* types = m_tarvikData->activityTypeStore().get();
    // An activity without a type id looks up an empty id. A missing store or unknown type counts
    // as not running.
    const auto type = types ? types->activityTypeForId(activity->activityTypeId().value_or(QString())) : nullptr;
    // The client gets the activity's extents, the Strava ids already stored (an empty set if
    // none), the running flag, and the activity's own Strava segment ids (an empty list if none).
    controller->prepareForDownloadingSegmentsForExtent(mapExtents(activity->extents()),
                                                       m_tarvikData->segments()->allStravaIds().value_or(QSet<qint64>()),
                                                       type && type->isRunningActivity(),
                                                       activity->stravaSegmentIds().value_or(QList<qint64>()));
    // This pointer marks a download in progress until stravaSegmentsDownloadDidFinish resets it.
    m_stravaSegmentsController = controller;
    m_stravaSegmentsDownload = TarvikStravaSegmentsDownload::start(*this, std::move(controller));
}

void TarvikWindowController::stravaSegmentsDownloadDidFinish(QZStravaAccessController& controller, bool success)
{
    bool added = false;
    const ActivityRef activity = currentActivity();
    // A failed download is treated like one with no objects.
    const QVariantList objects = success ? controller.outputDataObjects() : QVariantList();
    if (!objects.isEmpty() && activity && m_tarvikData && m_tarvikData->segments()) {
        // Only segments the current activity's track covers are kept, matched by uniqueId between
        // the made segments and the covered geometries. For example, 5 downloaded and 2 covered
        // means 2 added. The activity is the one current at finish time.
        const TarvikSegments::ItemList made = TarvikSegments::segmentsWithStravaJSONObjects(QJsonArray::fromVariantList(objects));
        QList<SegmentGeometry> geometries;
        for (const TarvikSegment::Ref& segment : made)
            geometries.append(segment->geometry());
        QSet<QString> coveredIds;
        for (const SegmentGeometry& covered :
             TarvikSegments::filteredSegmentsCoveredByActivity(*activity, activity->track(), geometries))
            coveredIds.insert(covered.uniqueId);
        TarvikSegments::ItemList covered;
        for (const TarvikSegment::Ref& segment : made)
            if (coveredIds.contains(segment->uniqueId()))
                covered.append(segment);
        if (!covered.isEmpty()) {
            if (m_trackViewController)
                m_trackViewController->removeAllSelections();
            m_tarvikData->segments()->addSegments(covered, m_tarvikData->activities(), activity,
                                                  m_tarvikData->backgroundProcessor());
            added = true;
        }
    }
    // Both are reset on every finish, which re-enables downloading. The download object lives on
    // in its queued lambda.
    m_stravaSegmentsController.reset();
    m_stravaSegmentsDownload.reset();
    if (added)
        return;
    // A failed download is no error to the user: there are simply no segments.
    const platform::WeakPtr<ActivityListMainWindow> self(this);
    // The alert runs through a weak pointer after the delay. It also appears for a successful
    // download that covered nothing.
    platform::MainQueue::after(kStravaNoSegmentsAlertDelay, [self] {
        if (auto* window = dynamic_cast<TarvikWindowController*>(self.get()))
            window->showStravaNoSegmentsAlert();
    });
}

void TarvikWindowController::showStravaNoSegmentsAlert(const ActionArgument&)
{
    platform::Window* window = windowIfLoaded();
    // At most one alert at a time, and none without a loaded window.
    if (!window || m_stravaNoSegmentsAlert)
        return;
    const ActivityRef activity = currentActivity();
    // If the current activity has a non-empty list of Strava segment ids, the starred title and
    // text are used.
    const bool starred = activity && activity->stravaSegmentIds() && !activity->stravaSegmentIds()->isEmpty();
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Warning);
    alert->setMessageText(localized(starred ? QStringLiteral("UI:OSX:ALERT:NO:STARRED_SEGMENTS:TITLE")
                                            : QStringLiteral("UI:OSX:ALERT:NO:SEGMENTS:TITLE")));
    alert->setInformativeText(localized(starred ? QStringLiteral("UI:OSX:ALERT:NO:STARRED_SEGMENTS:DESC")
                                                : QStringLiteral("UI:OSX:ALERT:NO:SEGMENTS:DESC")));
    alert->setEscapeButton(alert->addButtonWithTitle(localized(QStringLiteral("UI:Button:Done"))));
    m_stravaNoSegmentsAlert = alert;
    const platform::WeakPtr<ActivityListMainWindow> self(this);
    // The completion empties m_stravaNoSegmentsAlert at once, so a later alert may show. The alert
    // object itself is released by a queued lambda after the current event.
    alert->beginSheetModalForWindow(*window, [self](long) {
        // The alert is still ending its sheet: released after the current event.
        if (auto* controller = dynamic_cast<TarvikWindowController*>(self.get()))
            platform::MainQueue::async([ended = std::move(controller->m_stravaNoSegmentsAlert)] {});
    });
}
