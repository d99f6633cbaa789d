// Track changes between the map and the activities: coordinates the user drags on the map become
// one undoable change of the track, and points changed or selected elsewhere reach the map.
#include "src/charts/TrackViewManagementController.h"

#include "framework/map/QZMapController.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Localization.h"
#include "src/charts/TrackCoordinateChanges.h"
#include "src/core/model/Activity.h"

#include <QSet>

namespace {
// The point indexes a track notification carries; empty when it carries none.
QList<qint64> notifiedTrackPointIndexes(const platform::Notification& notification)
{
    const QVariant points = notification.userInfo.value(kTarvikDataActivityTrackNotificationPointsKey);
    return points.isValid() ? points.value<QList<qint64>>() : QList<qint64>();
}
} // namespace

void TrackViewManagementController::trackControllerDidMoveCoordinates(
    QZMapTrackController& controller, const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !info->activity)
        return;
    std::vector<MovedTrackCoordinate> moved;
    moved.reserve(coordinates.size());
    // Null entries are dropped, and each moved coordinate carries the track-point index read from
    // its represented object.
    for (const Ref<QZMapCoordinate>& coordinate : coordinates)
        if (coordinate)
            moved.push_back({trackPointIndexFromCoordinateRepresentedObject(*coordinate), coordinate->latitude(),
                             coordinate->longitude()});
    // If no change is described, nothing is modified and no undo step is recorded.
    const QVariantList changes = trackCoordinateChangeDescriptions(*info->activity, moved);
    if (changes.isEmpty())
        return;
    // The track-change notification this causes must not be applied back to the map.
    m_isApplyingCoordinateChanges = true;
    // All moved points become one track change under a single undo name.
    info->activity->modifyTrackPointsWithChanges(changes, platform::localized(QStringLiteral("UNDO:Coordinate change")));
    m_isApplyingCoordinateChanges = false;
}

void TrackViewManagementController::trackControllerDidSelectCoordinates(
    QZMapTrackController& controller, const std::vector<Ref<QZMapCoordinate>>& coordinates)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !info->activity)
        return;
    platform::IndexSet trackIndexes;
    const qint64 count = info->activity->numberOfTrackPoints();
    for (const Ref<QZMapCoordinate>& coordinate : coordinates) {
        const qint64 index = coordinate ? trackPointIndexFromCoordinateRepresentedObject(*coordinate)
                                        : TrackViewManagementPointIndexInfo::kNotFound;
        // Coordinates without an index, and indexes past the activity's current point count, are
        // left out of the selection.
        if (index >= 0 && index < count)
            trackIndexes.addIndex(index);
    }
    // The delegate is told even when the resulting set is empty.
    if (m_editorDelegate)
        m_editorDelegate->trackViewManagementControllerDidChangeCoordinateSelection(*this, trackIndexes);
}

void TrackViewManagementController::activityTrackChangeNotification(const platform::Notification& notification)
{
    // Changes this controller made itself are already shown on the map.
    if (m_isApplyingCoordinateChanges)
        return;
    const QList<qint64> points = notifiedTrackPointIndexes(notification);
    if (points.isEmpty())
        return;
    // The notification's object is taken to be an activity; activities without a track entry are
    // ignored.
    if (const TrackInfoRef info = infoForActivity(static_cast<const Activity*>(notification.object)))
        updateTrackPointsForActivity(info->activity, points);
}

void TrackViewManagementController::activityTrackPointSelectionNotification(const platform::Notification& notification)
{
    // Selections made elsewhere reach the map only while the map view is editing.
    if (!m_mapView || !m_mapView->editing())
        return;
    const TrackInfoRef info = infoForActivity(static_cast<const Activity*>(notification.object));
    if (!info)
        return;
    selectTrackPointsForActivity(info->activity, notifiedTrackPointIndexes(notification));
}

std::vector<Ref<QZMapCoordinate>> TrackViewManagementController::findMapCoordinatesForActivity(
    const Activity& activity, const QZMapExtents::Track& coordinates, const QList<qint64>& trackPoints) const
{
    // A set gives fast lookups and ignores duplicate indexes in the request.
    const QSet<qint64> wanted(trackPoints.begin(), trackPoints.end());
    const qint64 count = activity.numberOfTrackPoints();
    std::vector<Ref<QZMapCoordinate>> found;
    for (const Ref<QZMapCoordinate>& coordinate : coordinates) {
        // The scan stops once it has as many coordinates as there are distinct wanted indexes. A
        // wanted index with no coordinate of its own, such as a point merged into a stop run,
        // makes it run to the end.
        if (qsizetype(found.size()) >= wanted.size())
            break;
        const qint64 index = coordinate ? trackPointIndexFromCoordinateRepresentedObject(*coordinate)
                                        : TrackViewManagementPointIndexInfo::kNotFound;
        if (index >= 0 && index < count && wanted.contains(index))
            found.push_back(coordinate);
    }
    return found;
}

void TrackViewManagementController::updateCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates,
                                                      const Activity& activity)
{
    for (const Ref<QZMapCoordinate>& coordinate : coordinates) {
        // An index the activity no longer has yields no point, and that coordinate keeps its
        // position.
        const TrackPoint* point = activity.trackPointWithIndex(trackPointIndexFromCoordinateRepresentedObject(*coordinate));
        if (!point)
            continue;
        // The altitude stays as the map has it.
        coordinate->setLatitude(point->coordinate().latitude());
        coordinate->setLongitude(point->coordinate().longitude());
    }
}

void TrackViewManagementController::updateTrackPointsForActivity(const ActivityRef& activity,
                                                                 const QList<qint64>& affectedTrackPoints)
{
    const TrackInfoRef info = infoForActivity(activity.get());
    if (!info || !info->track || !info->mapTrackController)
        return;
    const auto coordinates = findMapCoordinatesForActivity(*activity, *info->track, affectedTrackPoints);
    if (coordinates.empty())
        return;
    updateCoordinates(coordinates, *activity);
    // The track controller refreshes its coordinates first; then, if the view has a controller,
    // the view redraws that track.
    info->mapTrackController->updateCoordinates();
    if (m_mapView && m_mapView->controller())
        m_mapView->controller()->updateTrackOfController(*info->mapTrackController);
}

void TrackViewManagementController::selectTrackPointsForActivity(const ActivityRef& activity,
                                                                 const QList<qint64>& selectedTrackPoints)
{
    const TrackInfoRef info = infoForActivity(activity.get());
    if (!info || !info->track || !info->mapTrackController)
        return;
    // An empty result is passed on as well, so the map's selection becomes empty when no requested
    // point has a coordinate.
    info->mapTrackController->selectCoordinates(findMapCoordinatesForActivity(*activity, *info->track, selectedTrackPoints));
}
