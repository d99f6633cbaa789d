/*
 * Maps an activity's track points to map coordinates and back. Conversion builds one coordinate
 * for each shown point. Each coordinate carries an index info object that records its source
 * track-point index and, where a split marker had to move, the split index. The lookup methods
 * read that object back. mappedIndex and mappedIndexes use those indexes to turn track indexes
 * into positions in the converted coordinate list, scanning forward from the previous match.
 */
#include "src/charts/TrackViewManagementController.h"

#include "src/core/model/TrackPoint.h"

// Example: points 0 to 4, where 1 is invalid and a split and 2 and 3 are stops, give coordinates
// for 0, 2 (carrying split index 1) and 4, because 3 joins the stop run that begins at 2; point 4,
// being last, also becomes its own split. A start index outside the track gives an empty track.
QZMapTrackRef TrackViewManagementController::convertedTrackFromActivityTrack(const Track& track, qint64 startIndex)
{
    auto converted = std::make_shared<QZMapExtents::Track>();
    const qint64 count = qint64(track.size());
    if (startIndex < 0 || startIndex >= count)
        return converted;
    converted->reserve(size_t(count - startIndex));
    qint64 pendingSplitIndex = -1;
    bool previousWasStop = false;
    TrackViewManagementPointIndexInfo* lastInfo = nullptr;
    for (qint64 index = startIndex; index < count; ++index) {
        const TrackPoint& point = track[size_t(index)];
        const GeoCoordinate& coordinate = point.coordinate();
        if (!coordinate.isValid()) {
            // Its split marker moves to the next point that is shown.
            if (point.isSplitPoint())
                pendingSplitIndex = index;
            continue;
        }
        // A run of stops becomes one map coordinate, at its first point.
        if (!(previousWasStop && point.isStop())) {
            auto info = makeRepresentedObjectForTrackPointIndex(index);
            // A shown point that is a split itself keeps its own marker, and the pending index is
            // dropped when it is cleared below.
            if (pendingSplitIndex >= 0 && !point.isSplitPoint())
                info->setSplitPointIndex(pendingSplitIndex);
            Ref<QZMapCoordinate> mapCoordinate = QZMapCoordinate::mapCoordinateWithLatitude(
                coordinate.latitude(), coordinate.longitude(), coordinate.altitude());
            lastInfo = info.get();
            mapCoordinate->setRepresentedObject(std::move(info));
            converted->push_back(std::move(mapCoordinate));
            pendingSplitIndex = -1;
        }
        // Invalid points skip this update, so a stop run broken only by invalid points still
        // collapses into one coordinate.
        previousWasStop = point.isStop();
    }
    // The last coordinate always stands for a split point, so that the final lap gets its marker.
    if (lastInfo)
        lastInfo->setSplitPointIndex(lastInfo->index());
    return converted;
}

std::shared_ptr<TrackViewManagementPointIndexInfo>
TrackViewManagementController::makeRepresentedObjectForTrackPointIndex(qint64 index)
{
    return std::make_shared<TrackViewManagementPointIndexInfo>(index);
}

TrackViewManagementPointIndexInfo*
TrackViewManagementController::trackPointIndexInfoFromCoordinateRepresentedObject(const QZMapCoordinate& coordinate)
{
    // Only coordinates converted here carry a represented object.
    return static_cast<TrackViewManagementPointIndexInfo*>(coordinate.representedObject().get());
}

qint64 TrackViewManagementController::trackPointIndexFromCoordinateRepresentedObject(const QZMapCoordinate& coordinate)
{
    const TrackViewManagementPointIndexInfo* info = trackPointIndexInfoFromCoordinateRepresentedObject(coordinate);
    return info ? info->index() : TrackViewManagementPointIndexInfo::kNotFound;
}

qint64 TrackViewManagementController::mappedIndex(qint64 trackIndex, const QZMapExtents::Track& track,
                                                  qint64 startPosition, bool mustMatchExactly)
{
    const qint64 count = qint64(track.size());
    // A negative start is clamped to the front, and coordinates without an index are skipped. When
    // mustMatchExactly is false, the first coordinate at or after the track index wins, which
    // reaches the coordinate standing for a later point when the wanted index was merged or
    // dropped.
    for (qint64 position = std::max<qint64>(startPosition, 0); position < count; ++position) {
        const qint64 index = trackPointIndexFromCoordinateRepresentedObject(*track[size_t(position)]);
        if (index == TrackViewManagementPointIndexInfo::kNotFound)
            continue;
        if (mustMatchExactly ? index == trackIndex : index >= trackIndex)
            return position;
    }
    return TrackViewManagementPointIndexInfo::kNotFound;
}

platform::IndexSet TrackViewManagementController::mappedIndexes(const platform::IndexSet& trackIndexes,
                                                                const QZMapExtents::Track& track, bool mustMatchExactly)
{
    platform::IndexSet positions;
    qint64 start = 0;
    qsizetype mapped = 0;
    for (const qsizetype trackIndex : trackIndexes) {
        const qint64 position = mappedIndex(trackIndex, track, start, mustMatchExactly);
        if (position == TrackViewManagementPointIndexInfo::kNotFound)
            break;
        positions.addIndex(position);
        // The next search starts at this same position rather than after it, so indexes that fall
        // into one collapsed stop run map to the same coordinate.
        start = position;
        ++mapped;
    }
    // A range whose end lies past the last coordinate still ends there.
    if (trackIndexes.count() > 1 && trackIndexes.count() - mapped == 1 && !track.empty())
        positions.addIndex(qsizetype(track.size()) - 1);
    return positions;
}
