// Segments on the map while the document's segments change, and the segment-info markers that
// the user tears off the map to delete a segment.
#include "src/charts/TrackViewManagementController.h"

#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "framework/map/QZMapView.h"
#include "platform/ui/Event.h"
#include "platform/ui/PoofEffect.h"
#include "platform/ui/Window.h"
#include "src/core/calc/TarvikSegment.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/model/Activity.h"

#include <algorithm>

namespace {
// The match infos a marker's user info lists, in order.
TarvikSegmentMatchList matchInfosOfUserInfo(const QVariant& userInfo)
{
    // Accepts either a typed match list or a plain variant list of match infos; any other user
    // info gives an empty list.
    if (userInfo.canConvert<TarvikSegmentMatchList>())
        return userInfo.value<TarvikSegmentMatchList>();
    TarvikSegmentMatchList infos;
    if (userInfo.typeId() == QMetaType::QVariantList)
        for (const QVariant& entry : userInfo.toList())
            infos.append(entry.value<TarvikSegmentMatchInfo::Ref>());
    return infos;
}

// Only multiline metric markers and track annotation markers yield user info; any other marker
// gives an invalid variant.
QVariant userInfoOfMarker(const QZMarker& marker)
{
    if (const auto* metric = dynamic_cast<const QZMapMultilineMetricMarker*>(&marker))
        return metric->userInfo();
    if (const auto* annotation = dynamic_cast<const QZMapTrackAnnotationMarker*>(&marker))
        return annotation->userInfo();
    return {};
}

// Scans every marker of the class and keeps the last one whose match infos name the segment, so
// when several match, the one latest in the controller's order wins. Returns null when no marker
// matches or the class has no markers.
template <class MarkerClass>
std::shared_ptr<QZMarker> lastMarkerRepresentingSegment(const QZMapTrackController& controller, const QString& segmentId)
{
    const auto markers = controller.markerController().allMarkersOfClass<MarkerClass>();
    if (!markers)
        return nullptr;
    std::shared_ptr<QZMarker> found;
    for (const auto& marker : *markers) {
        const QVariant userInfo = marker->userInfo();
        // Markers whose user info is in neither accepted form are skipped.
        if (userInfo.typeId() != QMetaType::QVariantList && !userInfo.canConvert<TarvikSegmentMatchList>())
            continue;
        const TarvikSegmentMatchList infos = matchInfosOfUserInfo(userInfo);
        if (std::any_of(infos.begin(), infos.end(),
                        [&](const auto& info) { return info && info->segmentId() == segmentId; }))
            found = marker;
    }
    return found;
}

// The shown activities among those a segment notification names.
QStringList notifiedActivityIds(const platform::Notification& notification)
{
    return notification.userInfo.value(kTarvikSegmentNotificationActivityIdsKey).toStringList();
}
} // namespace

// Info selects paging metric markers; any other class value selects track annotation markers.
std::shared_ptr<QZMarker> TrackViewManagementController::segmentMarkerOfClass(SegmentMarkerClass markerClass,
                                                                              const QString& segmentId,
                                                                              QZMapTrackController& controller) const
{
    if (markerClass == SegmentMarkerClass::Info)
        return lastMarkerRepresentingSegment<QZMapPagingMultilineMetricMarker>(controller, segmentId);
    return lastMarkerRepresentingSegment<QZMapTrackAnnotationMarker>(controller, segmentId);
}

// Returns the match info of the page the marker currently shows. Example: with three infos, page 1
// gives the second one. A non-paging marker, or a page outside the list, gives null.
platform::Ref<TarvikSegmentMatchInfo> TrackViewManagementController::currentMatchInfoInPagingMarker(const QZMarker& marker)
{
    const auto* paging = dynamic_cast<const QZMapPagingMultilineMetricMarker*>(&marker);
    if (!paging)
        return nullptr;
    const TarvikSegmentMatchList infos = matchInfosOfUserInfo(userInfoOfMarker(marker));
    const qint64 page = paging->currentPageIndex();
    if (page < 0 || page >= infos.size())
        return nullptr;
    return infos[qsizetype(page)];
}

bool TrackViewManagementController::removeSegmentMarker(const std::shared_ptr<QZMarker>& marker,
                                                        const QString& segmentId, TrackInfo& info)
{
    if (!marker || !info.mapTrackController)
        return false;
    // Only a marker listed under this track's segment-info key is removed. Otherwise the call
    // returns false and the segment's name marker stays as well.
    const auto listed = info.markerInfo.find(kTrackViewControllerMarkerInfoTypeSegmentInfoKey);
    if (listed == info.markerInfo.end()
        || std::find(listed->second.begin(), listed->second.end(), marker) == listed->second.end())
        return false;
    std::vector<std::shared_ptr<QZMarker>> removed{marker};
    // The segment's name annotation is removed together with its info marker when there is one.
    if (auto nameMarker = segmentMarkerOfClass(SegmentMarkerClass::Name, segmentId, *info.mapTrackController))
        removed.push_back(std::move(nameMarker));
    info.mapTrackController->removeMarkers(removed);
    return true;
}

// Does nothing without effective preferences; segments are switched on only when they are
// currently off.
void TrackViewManagementController::ensureSegmentsVisible()
{
    const TrackPreferencesRef prefs = effectiveTrackPreferences();
    if (prefs && !prefs->showSegments())
        prefs->setShowSegments(true);
}

// Ignored while the map is editing. For each shown track whose activity is named in the
// notification, segment colouring is redone between the will and did redecorating calls, and then
// segment markers are set up for the new segment id only.
void TrackViewManagementController::segmentAddedNotification(const platform::Notification& notification)
{
    if (m_mapView && m_mapView->editing())
        return;
    const QString segmentId = notification.userInfo.value(kTarvikSegmentNotificationSegmentIdKey).toString();
    const QStringList activityIds = notifiedActivityIds(notification);
    for (const auto& entry : m_activityTracks) {
        const TrackInfoRef& info = entry.second;
        if (!info || !info->activity || !info->mapTrackController || !activityIds.contains(info->activity->uniqueId()))
            continue;
        QZMapTrackController& controller = *info->mapTrackController;
        controller.willStartRedecorating();
        decorateSegmentsOfTrackController(controller);
        controller.didFinishRedecorating();
        setupMarkersForTrackController(controller, false, false, false, false, true, segmentId, info->activity, true);
    }
}

void TrackViewManagementController::segmentRemovedNotification(const platform::Notification& notification)
{
    // Also ignored during a tear-off deletion, because that path has already removed the markers
    // itself.
    if ((m_mapView && m_mapView->editing()) || m_isDeletingSegment)
        return;
    const QString segmentId = notification.userInfo.value(kTarvikSegmentNotificationSegmentIdKey).toString();
    const QStringList activityIds = notifiedActivityIds(notification);
    bool removedAny = false;
    for (const auto& entry : m_activityTracks) {
        const TrackInfoRef& info = entry.second;
        if (!info || !info->activity || !info->mapTrackController || !activityIds.contains(info->activity->uniqueId()))
            continue;
        // Per track, only the last info marker that names the segment is found and removed.
        const auto marker = segmentMarkerOfClass(SegmentMarkerClass::Info, segmentId, *info->mapTrackController);
        if (marker && removeSegmentMarker(marker, segmentId, *info))
            removedAny = true;
    }
    // Decoration is redone once, and only if some track actually lost markers.
    if (removedAny)
        redoSegmentDecoration();
}

// Tearing a segment-info marker off the map deletes the segment shown on its current page. Its
// markers are removed, the segment is taken out of the segments, and decoration is redone, all
// while m_isDeletingSegment is set; then a poof effect plays at the release point.
void TrackViewManagementController::trackControllerDidTearOffMetrics(QZMapTrackController& controller,
                                                                     QZMapMultilineMetricMarker& marker,
                                                                     const Ref<QZMapCoordinate>&,
                                                                     const platform::Event& event)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !isSegmentInfoMarker(*info, marker))
        return;
    const auto matchInfo = currentMatchInfoInPagingMarker(marker);
    if (!matchInfo)
        return;
    const QString segmentId = matchInfo->segmentId();
    // The marker is looked up in the track's list to get its shared pointer; if it is not listed,
    // shared stays null and removeSegmentMarker does nothing.
    std::shared_ptr<QZMarker> shared;
    for (const auto& listed : info->markerInfo[kTrackViewControllerMarkerInfoTypeSegmentInfoKey])
        if (listed.get() == &marker)
            shared = listed;
    // The removal notification that follows must not remove the markers a second time.
    m_isDeletingSegment = true;
    removeSegmentMarker(shared, segmentId, *info);
    if (m_segments)
        m_segments->removeSegmentWithId(segmentId);
    redoSegmentDecoration();
    // The flag is cleared only after the removal and redecoration, which covers any notification
    // sent during them.
    m_isDeletingSegment = false;
    // Without a window, the point stays in window coordinates.
    QPointF screenPoint = event.locationInWindow();
    if (platform::Window* window = event.window())
        screenPoint = window->convertPointToScreen(screenPoint);
    platform::showPoofEffect(screenPoint);
}
