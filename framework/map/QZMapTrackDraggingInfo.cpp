/*
 * Builds the record for one dragged coordinate, whose constructor snapshots the coordinate's map
 * point at creation and whose factory wraps it in a shared pointer.
 */
#include "framework/map/QZMapTrackDraggingInfo.h"

// The original map point is read through m_coordinate, not the moved-from parameter; this works
// because m_coordinate is declared, and so initialized, before m_originalMapPoint.
QZMapTrackDraggingInfo::QZMapTrackDraggingInfo(Ref<QZMapCoordinate> coordinate, qint64 trackIndex,
                                               bool rubberbandPoint)
    : m_coordinate(std::move(coordinate)), m_trackIndex(trackIndex), m_originalMapPoint(m_coordinate->mapPoint()),
      m_rubberbandPoint(rubberbandPoint)
{
}

std::shared_ptr<QZMapTrackDraggingInfo>
QZMapTrackDraggingInfo::mapTrackDraggingInfoWithCoordinate(Ref<QZMapCoordinate> coordinate, qint64 trackIndex,
                                                           bool rubberbandPoint)
{
    return std::make_shared<QZMapTrackDraggingInfo>(std::move(coordinate), trackIndex, rubberbandPoint);
}
