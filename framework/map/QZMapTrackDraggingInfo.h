#pragma once

#include "framework/map/QZMapCoordinate.h"

#include <QPointF>
#include <QtGlobal>

// What the track editor keeps for one coordinate that moves while track points are dragged:
// where it stood when the drag began, and how much of the drag it follows.
class QZMapTrackDraggingInfo {
public:
    // Records the coordinate's current map point; follows the drag fully (factor 1).
    QZMapTrackDraggingInfo(Ref<QZMapCoordinate> coordinate, qint64 trackIndex, bool rubberbandPoint);
    static std::shared_ptr<QZMapTrackDraggingInfo> mapTrackDraggingInfoWithCoordinate(Ref<QZMapCoordinate> coordinate,
                                                                                      qint64 trackIndex,
                                                                                      bool rubberbandPoint);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    qint64 trackIndex() const { return m_trackIndex; }
    QPointF originalMapPoint() const { return m_originalMapPoint; }
    // Share of the drag offset the coordinate follows: 1 moves with the pointer, 0 stays.
    double dragFactor() const { return m_dragFactor; }
    void setDragFactor(double factor) { m_dragFactor = factor; }
    // Not selected itself; only follows its selected neighbours.
    bool isRubberbandPoint() const { return m_rubberbandPoint; }

    // Puts the coordinate's map point back where the drag found it.
    void restorePoint() const { m_coordinate->setMapPoint(m_originalMapPoint); }

private:
    Ref<QZMapCoordinate> m_coordinate;
    qint64 m_trackIndex;
    QPointF m_originalMapPoint;
    double m_dragFactor = 1.0;
    bool m_rubberbandPoint;
};
