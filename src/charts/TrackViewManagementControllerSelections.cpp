// Selections set on the map from outside, the texts of metric markers and selections, and
// clicks on metric markers.
#include "src/charts/TrackViewManagementController.h"

#include "framework/map/QZMapController.h"
#include "framework/map/QZMapMultilineMetricMarker.h"
#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Localization.h"
#include "platform/ui/Event.h"
#include "src/charts/TarvikQuickMetricsController.h"
#include "src/core/calc/TarvikSegmentMatchInfo.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/model/Activity.h"

#include <algorithm>

namespace {
// Matches by address against the markers listed under the type key; returns false when the track
// has no list for that type.
bool isMarkerOfType(const TrackViewManagementController::TrackInfo& info, const QString& typeId, const QZMarker* marker)
{
    const auto found = info.markerInfo.find(typeId);
    if (found == info.markerInfo.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [marker](const auto& listed) { return listed.get() == marker; });
}
} // namespace

bool TrackViewManagementController::isLapMarker(const TrackInfo& info, const QZMarker& marker)
{
    return isMarkerOfType(info, kTrackViewControllerMarkerInfoTypeLapKey, &marker);
}

bool TrackViewManagementController::isSegmentInfoMarker(const TrackInfo& info, const QZMarker& marker)
{
    return isMarkerOfType(info, kTrackViewControllerMarkerInfoTypeSegmentInfoKey, &marker);
}

// ---- selections ----------------------------------------------------------------------------------

void TrackViewManagementController::addOrUpdateSelectionWithId(const std::shared_ptr<void>& identifier,
                                                               qint64 fromIndex, qint64 toIndex,
                                                               const Activity* activity)
{
    // Outside selections are ignored while the map is editing, as are activities without a track
    // or track controller.
    if (m_mapView && m_mapView->editing())
        return;
    const TrackInfoRef info = infoForActivity(activity);
    if (!info || !info->track || !info->mapTrackController)
        return;
    // A range that reaches past the last coordinate (a tail without positions) still ends there.
    const platform::IndexSet positions =
        mappedIndexes({qsizetype(std::min(fromIndex, toIndex)), qsizetype(std::max(fromIndex, toIndex))}, *info->track,
                      false);
    // If no positions fall within the range, the selection is left untouched.
    if (positions.count() == 0)
        return;
    // Example: fromIndex 40 and toIndex 10 map the range 10–40; if that maps to 12–38, the
    // selection is set from 38 to 12.
    qint64 first = positions.firstIndex();
    qint64 last = positions.lastIndex();
    // A selection made backwards keeps its direction.
    if (fromIndex > toIndex)
        std::swap(first, last);
    info->mapTrackController->updateSelectionWithId(identifier, first, last);
}

void TrackViewManagementController::removeSelectionsWithIds(const std::vector<std::shared_ptr<void>>& identifiers,
                                                            const Activity* activity)
{
    // Does nothing when the activity has no track controller.
    if (const TrackInfoRef info = infoForActivity(activity); info && info->mapTrackController)
        info->mapTrackController->removeAllSelectionsWithIds(identifiers);
}

// Returns the activity whose track holds the map's current selection and writes the track point
// indexes of the selection's first and last coordinates; either out-pointer may be null. Returns
// null, leaving the outputs unwritten, when there is no selection, it has no coordinates, or the
// track controller is not one of this controller's tracks.
TrackViewManagementController::ActivityRef TrackViewManagementController::currentSelectionBoundaries(
    qint64* startIndex, qint64* endIndex) const
{
    if (!m_mapView || !m_mapView->controller())
        return nullptr;
    QZMapTrackController* controller = nullptr;
    std::vector<Ref<QZMapCoordinate>> coordinates;
    if (!m_mapView->controller()->currentSelectionController(&controller, &coordinates) || coordinates.empty())
        return nullptr;
    const TrackInfoRef info = infoForTrackController(controller);
    if (!info)
        return nullptr;
    if (startIndex)
        *startIndex = trackPointIndexFromCoordinateRepresentedObject(*coordinates.front());
    if (endIndex)
        *endIndex = trackPointIndexFromCoordinateRepresentedObject(*coordinates.back());
    return info->activity;
}

// ---- metric texts ----------------------------------------------------------------------------------

bool TrackViewManagementController::usesPace(const Activity& activity) const
{
    // Without activity types this is false; an activity with no type id is looked up with an empty
    // id.
    return m_activityTypes && m_activityTypes->usesPaceForActivityType(activity.activityTypeId().value_or(QString()));
}

// Lap markers get lap metrics, segment-info markers get metrics over their current page's match
// range, and any other marker gets metrics for its single point. Every case needs the track's
// activity, its metrics controller, and a coordinate that carries point index info.
std::optional<QZMarkerMetrics> TrackViewManagementController::trackControllerNeedsMetricsForMarker(
    QZMapTrackController& controller, QZMapMultilineMetricMarker& marker, const Ref<QZMapCoordinate>& coordinate)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !info->activity || !info->metricsController || !coordinate)
        return std::nullopt;
    const bool pace = usesPace(*info->activity);
    const TrackViewManagementPointIndexInfo* indexInfo = trackPointIndexInfoFromCoordinateRepresentedObject(*coordinate);
    if (!indexInfo)
        return std::nullopt;
    TarvikQuickMetricsController& metrics = *info->metricsController;
    // A lap marker uses its split point index, falling back to the point's own index when the
    // split index is kNotFound.
    if (isLapMarker(*info, marker)) {
        const qint64 index = indexInfo->splitPointIndex() != TrackViewManagementPointIndexInfo::kNotFound
                                 ? indexInfo->splitPointIndex()
                                 : indexInfo->index();
        const TrackPreferencesRef prefs = effectiveTrackPreferences();
        return metrics.lapMetricsAtIndex(index, prefs && prefs->absoluteSplitMetrics(), pace);
    }
    if (isSegmentInfoMarker(*info, marker)) {
        const auto matchInfo = currentMatchInfoInPagingMarker(marker);
        if (!matchInfo)
            return std::nullopt;
        // The match info is set only around the segment metrics call and is cleared right after
        // it.
        metrics.setMatchInfo(matchInfo);
        QZMarkerMetrics texts = metrics.segmentQuickMetricsFromIndex(matchInfo->startIndex(), matchInfo->endIndex(), pace);
        metrics.setMatchInfo(nullptr);
        return texts;
    }
    return metrics.quickMetricsFromIndex(indexInfo->index(), indexInfo->index(), pace);
}

std::optional<QZMarkerMetrics> TrackViewManagementController::trackControllerNeedsMetricsForSelection(
    QZMapTrackController& controller, const QZMapTrackSelectionRef& selection)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !info->activity || !info->metricsController || !info->track || !selection)
        return std::nullopt;
    // Selection indexes are positions in the shown track, and both ends must lie inside it.
    // Example: for a track of 100 coordinates, a selection from 5 to 120 gives nullopt. Both ends
    // are then mapped back to track point indexes through their coordinates.
    const qint64 count = qint64(info->track->size());
    const qint64 start = selection->startIndex(), end = selection->endIndex();
    if (start < 0 || end < 0 || start >= count || end >= count)
        return std::nullopt;
    const qint64 from = trackPointIndexFromCoordinateRepresentedObject(*(*info->track)[size_t(start)]);
    const qint64 to = trackPointIndexFromCoordinateRepresentedObject(*(*info->track)[size_t(end)]);
    if (from == TrackViewManagementPointIndexInfo::kNotFound || to == TrackViewManagementPointIndexInfo::kNotFound)
        return std::nullopt;
    return info->metricsController->quickMetricsFromIndex(from, to, usesPace(*info->activity));
}

QString TrackViewManagementController::trackControllerNeedsPlaceholderText(QZMapTrackController& controller)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    qint64 number = 1;
    // The number is one-based: selection order index 0 shows 1. An unknown track or an unselected
    // activity also shows 1.
    if (info && info->activity && info->activity->selectionOrderIndex() != Activity::kNotSelected)
        number = info->activity->selectionOrderIndex() + 1;
    return platform::localizedFormat(QStringLiteral("TRACK-NUM:%ld"), number);
}

// ---- clicks on metric markers ------------------------------------------------------------------------

void TrackViewManagementController::trackControllerDidClickOnMetricsMarker(QZMapTrackController& controller,
                                                                           QZMapMultilineMetricMarker& marker,
                                                                           const Ref<QZMapCoordinate>& coordinate,
                                                                           const platform::Event& event)
{
    const TrackInfoRef info = infoForTrackController(&controller);
    if (!info || !info->activity || !coordinate)
        return;
    // Clicking a lap marker selects that lap. The end is the marker's point index, and the start
    // is the lap start found for the index just before it, clamped at 0. Example: a marker at
    // point 250 selects from the start of the lap containing point 249 up to 250; a marker at
    // point 0 selects 0–0.
    if (isLapMarker(*info, marker)) {
        const qint64 end = trackPointIndexFromCoordinateRepresentedObject(*coordinate);
        if (end == TrackViewManagementPointIndexInfo::kNotFound)
            return;
        const qint64 start =
            end > 0 ? std::max<qint64>(0, info->activity->trackPointStartIndexForLapEndingAtIndex(end - 1)) : 0;
        // Existing selections are cleared so only the lap's selection remains; it is added with a
        // null identifier.
        controller.removeAllSelections();
        addOrUpdateSelectionWithId(nullptr, start, end, info->activity.get());
        return;
    }
    // Only a double click on a segment-info marker acts: it asks the delegate to edit the segment
    // on the marker's current page. A missing delegate or match info does nothing.
    if (isSegmentInfoMarker(*info, marker) && event.clickCount() == 2 && m_delegate)
        if (const auto matchInfo = currentMatchInfoInPagingMarker(marker))
            m_delegate->trackViewManagementControllerWantsToEditSegmentEndingAtCoordinate(*this, coordinate, matchInfo);
}
