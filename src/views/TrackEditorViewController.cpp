/*
 * Keeps a table of track point rows in step with one activity and writes cell edits back to the
 * points. setActivity loads the activity's track, and makeTrackDataProxies builds one proxy per
 * point with derived distance, speed and duration values; the proxy controller owns the proxies
 * and m_trackPointProxies keeps typed pointers to them in track order. Point change notifications
 * refresh rows through trackDidChange, and proxy edits return through
 * trackPointProxyDidChangeValueForPath whenever writesEditsBack allows. Selection runs both ways:
 * the table posts a point selection notification, and the map side sets the table's index paths
 * under a guard flag so that no notification echoes back. Commands read the first selected row and
 * check it in validateMenuItem first.
 */
#include "src/views/TrackEditorViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/model/Activity.h"

#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/TreeController.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/View.h"

#include <QPushButton>
#include <QScopedValueRollback>

using platform::ActionTable;
using platform::ActionTableBuilder;

namespace {

// Coordinate keys of a row are key paths below the point's coordinate.
const QStringList& editorCoordinateKeys()
{
    // isIgnored counts as a coordinate key too, so it is written as "coordinate.isIgnored".
    static const QStringList keys = {QStringLiteral("isIgnored"), QStringLiteral("latitude"),
                                     QStringLiteral("longitude"), QStringLiteral("altitudeRaw"),
                                     QStringLiteral("altitude")};
    return keys;
}

// Each flag tells a proxy whether the activity records that kind of value at all.
TrackPointProxy::ValueKinds valueKindsOfActivity(const Activity& activity)
{
    TrackPointProxy::ValueKinds kinds;
    kinds.altitude = activity.hasElevationInformation();
    kinds.heartrate = activity.hasHeartrateTrackInformation();
    kinds.cadence = activity.hasCadenceTrackInformation();
    kinds.power = activity.hasPowerTrackInformation();
    kinds.distance = activity.hasDistanceTrackInformation();
    kinds.speed = activity.hasSpeedInformation();
    kinds.temperature = activity.hasTemperatureInformation();
    kinds.verticalOscillation = activity.hasVerticalOscillationInformation();
    kinds.stanceTime = activity.hasStanceTimeInformation();
    kinds.leftRightBalance = activity.hasLeftRightBalanceInformation();
    return kinds;
}

} // namespace

// Chains onto the base controller's table, so any selector not listed here falls through to the
// base. The strings must match the actions set on the buttons and menu items in
// TrackEditorInterface.
const ActionTable& TrackEditorViewController::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<TrackEditorViewController>(&ActivityCollectionBaseViewController::staticActionTable())
            .action(QStringLiteral("trimBefore:"), &TrackEditorViewController::trimBefore)
            .action(QStringLiteral("trimAfter:"), &TrackEditorViewController::trimAfter)
            .action(QStringLiteral("splitAt:"), &TrackEditorViewController::splitAt)
            .action(QStringLiteral("restoreFromBackup:"), &TrackEditorViewController::restoreFromBackup)
            .action(QStringLiteral("togglePointFixer:"), &TrackEditorViewController::togglePointFixer)
            .action(QStringLiteral("trackTableClicked:"), &TrackEditorViewController::trackTableClicked)
            .action(QStringLiteral("pointFixerColumnChosen:"), &TrackEditorViewController::pointFixerColumnChosen)
            .build();
    return table;
}

// The proxy controller is created before any view exists, because the table's columns bind to it
// when the interface loads.
TrackEditorViewController::TrackEditorViewController(std::shared_ptr<TarvikData> data,
                                                     TarvikDocumentPreferences* preferences,
                                                     platform::UndoManager* undoManager)
    : ActivityCollectionBaseViewController(std::move(data)), m_preferences(preferences), m_undoManager(undoManager),
      m_proxyController(std::make_shared<platform::TreeController>()),
      m_activitiesController(std::make_unique<platform::ArrayController>())
{
    // Rows report leaves through their isLeaf key. With avoidsEmptySelection off the controller
    // may leave the selection empty, so commands can find no first index.
    m_proxyController->setLeafKeyPath(QStringLiteral("isLeaf"));
    m_proxyController->setAvoidsEmptySelection(false);
    m_selectionObservation = m_proxyController->observe(QStringLiteral("selectionIndexPaths"),
                                                        platform::ObservingOptionNew,
                                                        [this](const platform::KeyValueChange&) { proxySelectionDidChange(); });
}

// Observations are dropped first so that no callback reaches this object while it is torn down.
// setActivity(nullptr) then releases the track and empties the rows.
TrackEditorViewController::~TrackEditorViewController()
{
    m_selectionObservation.reset();
    m_unitObservation.reset();
    m_viewObservations.clear();
    if (m_outlineView)
        m_outlineView->setDelegate(nullptr);
    setActivity(nullptr);
}

// A subset of the column identifiers; the derived distance, duration and speed columns are hidden
// by default.
QStringList TrackEditorViewController::defaultVisibleColumns()
{
    return {QStringLiteral("index"),     QStringLiteral("timeStamp"), QStringLiteral("latitude"),
            QStringLiteral("longitude"), QStringLiteral("altitudeRaw"), QStringLiteral("altitude"),
            QStringLiteral("heartrate"), QStringLiteral("cadence"),   QStringLiteral("power"),
            QStringLiteral("temperature"), QStringLiteral("isIgnored"), QStringLiteral("isSplitPoint"),
            QStringLiteral("isForcedStop")};
}

// ---- showing an activity ----

void TrackEditorViewController::setActivity(const platform::Ref<Activity>& activity)
{
    // Setting the same activity again is a no-op, so the rows are not rebuilt.
    if (activity == m_activity)
        return;
    // Observations stop before the content is emptied, so nothing rebuilds rows for the activity
    // that is leaving. relinquishTrack balances the makeTrackAvailableImmediately call made when
    // the activity arrived.
    if (m_activity) {
        m_trackObservation.reset();
        m_trackChangeObservation.reset();
        m_trackPointProxies.clear();
        m_proxyController->setContent({});
        m_activity->relinquishTrack();
    }
    m_activity = activity;
    if (m_activity) {
        m_activity->makeTrackAvailableImmediately();
        makeTrackDataProxies();
        m_trackObservation = m_activity->observe(QStringLiteral("track"), platform::ObservingOptionNew,
                                                 [this](const platform::KeyValueChange&) { makeTrackDataProxies(); });
        m_trackChangeObservation = platform::NotificationCenter::defaultCenter().observe(
            kTarvikDataActivityTrackChangeNotificationName, m_activity.get(),
            [this](const platform::Notification& notification) { trackDidChange(notification); });
    }
    // Runs on every real change, including a change to no activity.
    updateHeader();
}

// Rebuilds every row from the current track. With no activity or no track the content becomes
// empty and the no data label is updated.
void TrackEditorViewController::makeTrackDataProxies()
{
    // Typed pointers beside the owning content list: a long track keeps one reference per row.
    std::vector<TrackPointProxy*> proxies;
    QList<platform::ObjectRef> content;
    const TrackRef track = m_activity ? m_activity->track() : nullptr;
    if (track) {
        // The flags are cached so that trackDidChange can pass the same ones to followPoint later.
        m_valueKinds = valueKindsOfActivity(*m_activity);
        const TrackPointProxy::ValueKinds& kinds = m_valueKinds;
        proxies.reserve(track->size());
        content.reserve(qsizetype(track->size()));
        double distanceSum = 0.0;
        const TrackPoint* lastValid = nullptr;
        std::optional<double> firstTime;
        std::optional<double> lastTime;
        for (size_t index = 0; index < track->size(); ++index) {
            const TrackPoint& point = (*track)[index];
            TrackPointProxy::Derived derived;
            const std::optional<platform::Date> stamp = point.timeStamp();
            const std::optional<double> time =
                stamp ? std::optional(stamp->timeIntervalSinceReferenceDate()) : std::nullopt;
            // Points with invalid coordinates get no distance values and do not move lastValid, so
            // the next valid point measures from the last valid one. Example: valid A at time 0,
            // invalid B, valid C 30 away at time 10 gives C a distance of 30 from its last point,
            // a start distance of 30 and a speed of 3.
            if (point.coordinate().isCoordinateValid()) {
                const double distance = lastValid ? point.coordinate().distanceTo(lastValid->coordinate()) : 0.0;
                distanceSum += distance;
                derived.distanceFromLastPoint = distance;
                derived.distanceFromStart = distanceSum;
                // Speed is taken against the last valid point's own time stamp, not lastTime. A
                // zero interval leaves the speed unset instead of dividing by zero.
                if (lastValid && time && lastValid->hasTimeStamp()) {
                    const double elapsed = *time - lastValid->timeStamp()->timeIntervalSinceReferenceDate();
                    if (elapsed != 0.0)
                        derived.speedSinceLastPoint = distance / elapsed;
                }
                lastValid = &point;
            }
            // Durations count from the first stamped point and from the previous stamped point.
            // Points without a time stamp get neither and do not move lastTime; the first stamped
            // point gets 0 for both.
            if (time) {
                if (!firstTime)
                    firstTime = time;
                derived.durationSinceStart = *time - *firstTime;
                derived.durationSinceLastPoint = lastTime ? *time - *lastTime : 0.0;
                lastTime = time;
            }
            auto proxy = TrackPointProxy::trackPointProxyWithTrackPoint(m_activity, qint64(index), derived, kinds);
            proxy->setDelegate(this);
            proxies.push_back(proxy.get());
            content.append(std::move(proxy));
        }
    }
    // The typed list is emptied before the old content is released and filled only after the new
    // content holds the proxies, so it never lists rows the controller does not hold.
    m_trackPointProxies.clear();
    m_proxyController->setContent(content);
    m_trackPointProxies = std::move(proxies);
    updateNoDataLabel();
}

// Rows follow their points: one observation of the activity's track changes, handed to
// the rows of the changed indexes (all rows when the change names none).
void TrackEditorViewController::trackDidChange(const platform::Notification& notification)
{
    const TrackRef track = m_activity ? m_activity->track() : nullptr;
    // A track of another length is a new track: its "track" change rebuilds the rows.
    if (!track || track->size() != m_trackPointProxies.size())
        return;
    // The rows take what the points already hold: nothing of it goes back to the points.
    const QScopedValueRollback following(m_followingPoints, true);
    // Indexes outside the current track are skipped below; a missing list of indexes refreshes
    // every row.
    const QVariant changed = notification.userInfo.value(kTarvikDataActivityTrackNotificationPointsKey);
    if (!changed.isValid()) {
        for (size_t index = 0; index < track->size(); ++index)
            m_trackPointProxies[index]->followPoint((*track)[index], m_valueKinds);
        return;
    }
    for (const qint64 index : changed.value<QList<qint64>>())
        if (index >= 0 && index < qint64(track->size()))
            m_trackPointProxies[size_t(index)]->followPoint((*track)[size_t(index)], m_valueKinds);
}

// ---- writing edits back ----

bool TrackEditorViewController::writesEditsBack() const
{
    // Edits go back only for user edits. They are refused during a restore, an external value
    // update, a row refresh, an undo or redo, and while the map applies coordinate changes.
    if (!m_activity || m_restoringOriginal || m_externalUpdateOfValuesInProgress || m_followingPoints)
        return false;
    if (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()))
        return false;
    return !(m_trackViewManagementController && m_trackViewManagementController->isApplyingCoordinateChanges());
}

// Keys outside the proxy's point value keys, such as the derived columns, are never written.
void TrackEditorViewController::trackPointProxyDidChangeValueForPath(TrackPointProxy& proxy, const QString& key)
{
    if (!TrackPointProxy::pointValueKeys().contains(key) || !writesEditsBack())
        return;
    // Example: "latitude" becomes "coordinate.latitude" while "heartrate" stays as it is.
    const QString keyPath = editorCoordinateKeys().contains(key) ? QStringLiteral("coordinate.%1").arg(key) : key;
    const QVariant value = proxy.value(key);
    m_activity->modifyTrackPoint(proxy.index(), keyPath, value);
    // A forced stop is also written as isStop with the same value.
    if (key == u"isForcedStop")
        m_activity->modifyTrackPoint(proxy.index(), QStringLiteral("isStop"), value);
}

// ---- selection ----

QList<qint64> TrackEditorViewController::selectedTrackPointIndexes() const
{
    // Objects that are not TrackPointProxy rows are skipped, so the list may be shorter than the
    // selection.
    QList<qint64> indexes;
    for (const platform::ObjectRef& object : m_proxyController->selectedObjects())
        if (const auto* proxy = dynamic_cast<const TrackPointProxy*>(object.get()))
            indexes.append(proxy->index());
    return indexes;
}

std::optional<qint64> TrackEditorViewController::firstSelectedTrackPointIndex() const
{
    const QList<qint64> indexes = selectedTrackPointIndexes();
    return indexes.isEmpty() ? std::nullopt : std::optional(indexes.first());
}

// The point fixer controls follow every selection change. The notification is skipped while the
// map is setting the selection, which prevents an echo, and it carries no index list when the
// selection is empty.
void TrackEditorViewController::proxySelectionDidChange()
{
    enablePointFixerControls();
    if (m_settingSelectionIndexPaths || !m_activity)
        return;
    const QList<qint64> indexes = selectedTrackPointIndexes();
    QVariantMap userInfo;
    if (!indexes.isEmpty())
        userInfo.insert(kTarvikDataActivityTrackNotificationPointsKey, QVariant::fromValue(indexes));
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackPointSelectionNotificationName,
                                                       m_activity.get(), userInfo);
}

// Track index i becomes the top level path {i}, so this relies on row i showing track point i.
void TrackEditorViewController::trackViewManagementControllerDidChangeCoordinateSelection(
    TrackViewCoordinateEditingSource&, const platform::IndexSet& trackIndexes)
{
    QList<platform::IndexPath> paths;
    for (const qsizetype index : trackIndexes)
        paths.append(platform::IndexPath{index});
    m_settingSelectionIndexPaths = true;
    m_proxyController->setSelectionIndexPaths(paths);
    m_settingSelectionIndexPaths = false;
}

// ---- base overrides ----

platform::ObjectRef TrackEditorViewController::currentObject() const { return m_activity; }

QList<platform::ObjectRef> TrackEditorViewController::currentObjectCollection() const
{
    if (!m_activity)
        return {};
    return {m_activity};
}

// An empty selection keeps the current activity. A first object that is not an Activity casts to
// null and clears the editor.
void TrackEditorViewController::setCurrentSelection(const QList<platform::ObjectRef>& objects)
{
    if (objects.isEmpty())
        return;
    setActivity(std::dynamic_pointer_cast<Activity>(objects.first()));
}

void TrackEditorViewController::activateView(bool activate, const platform::PredicateRef& predicate,
                                             const std::optional<QList<platform::ObjectRef>>& selection)
{
    // Deactivation releases the track before the base controller handles it.
    if (!activate)
        setActivity(nullptr);
    ActivityCollectionBaseViewController::activateView(activate, predicate, selection);
}

// ---- commands ----

bool TrackEditorViewController::validateMenuItem(platform::MenuItem& item)
{
    const QString action = item.action();
    if (action == u"togglePointFixer:") {
        item.setState(m_pointFixerVisible ? platform::ControlStateValueOn : platform::ControlStateValueOff);
        return true;
    }
    // The first index is the first in selection order, not the lowest. Example with 100 rows:
    // first 0 disables Trim Before, and first 99 disables Trim After and Split.
    const std::optional<qint64> first = firstSelectedTrackPointIndex();
    const qint64 count = qint64(m_trackPointProxies.size());
    if (action == u"trimBefore:")
        return first && *first >= 1;
    if (action == u"trimAfter:" || action == u"splitAt:")
        return first && *first < count - 1;
    // Enabled when any selected point within the track has a backup.
    if (action == u"restoreFromBackup:") {
        const TrackRef track = m_activity ? m_activity->track() : nullptr;
        if (!track)
            return false;
        for (const qint64 index : selectedTrackPointIndexes())
            if (index < qint64(track->size()) && (*track)[size_t(index)].backupAvailable())
                return true;
        return false;
    }
    // All other actions, the header's tool title among them, stay disabled here.
    return false;
}

void TrackEditorViewController::trimBefore(const platform::ActionArgument&)
{
    if (const std::optional<qint64> first = firstSelectedTrackPointIndex(); first && m_activity)
        m_activity->trimTrackBefore(*first);
}

void TrackEditorViewController::trimAfter(const platform::ActionArgument&)
{
    if (const std::optional<qint64> first = firstSelectedTrackPointIndex(); first && m_activity)
        m_activity->trimTrackAfter(*first);
}

void TrackEditorViewController::splitAt(const platform::ActionArgument&)
{
    platform::Window* window = view() ? view()->window() : nullptr;
    if (!firstSelectedTrackPointIndex() || !window)
        return;
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Informational);
    alert->setMessageText(platform::localized(QStringLiteral("UI:OSX:Trackeditor:Split:Title")));
    alert->setInformativeText(platform::localized(QStringLiteral("UI:OSX:Trackeditor:Split:Message")));
    alert->addButtonWithTitle(platform::localized(QStringLiteral("UI:OSX:Trackeditor:Split:Button:Confirm")));
    alert->addButtonWithTitle(platform::localized(QStringLiteral("UI:Button:Cancel")));
    // The block holds the alert so it lives until the sheet ends. The first button is Confirm.
    alert->beginSheetModalForWindow(*window, [this, alert](long response) {
        if (response == platform::AlertFirstButtonReturn)
            splitAtFirstSelectedIndex();
    });
}

void TrackEditorViewController::splitAtFirstSelectedIndex()
{
    // The selection is read again when the confirmation arrives, since it may have changed while
    // the sheet was open.
    const std::optional<qint64> first = firstSelectedTrackPointIndex();
    if (!first || !m_activity || !tarvikData())
        return;
    // The split replaces the activity: keep it alive while the data works on it.
    const platform::Ref<Activity> activity = m_activity;
    tarvikData()->createActivitiesBySplittingActivity(*activity, qsizetype(*first));
}

void TrackEditorViewController::restoreFromBackup(const platform::ActionArgument&)
{
    const QList<qint64> indexes = selectedTrackPointIndexes();
    if (indexes.isEmpty() || !m_activity)
        return;
    // The flag makes writesEditsBack refuse, so rows refreshed by the restore do not write their
    // values back as new edits.
    m_restoringOriginal = true;
    m_activity->restoreTrackPoints(indexes);
    m_restoringOriginal = false;
}
