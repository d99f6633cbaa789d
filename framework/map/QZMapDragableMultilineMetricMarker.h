#pragma once

#include "framework/map/QZMapMultilineMetricMarker.h"

// A metric bubble the user can pull off its place: within 60 points of the press it follows
// the mouse only a damped bit and snaps back when released; beyond, it is torn off (grey, 80 %
// opacity, spring hidden) and stays where it is dropped. Mouse events come from the track
// controller in map layer coordinates.
class QZMapDragableMultilineMetricMarker : public QZMapMultilineMetricMarker {
public:
    static constexpr double kTearOffDistance = 60.0;
    static constexpr double kMaximumDampedOffset = 15.0;
    static constexpr double kClickTolerance = 8.0;

    using QZMapMultilineMetricMarker::QZMapMultilineMetricMarker;

    void respondToClickOrTapAtPoint(QPointF point);
    virtual void respondToMoveToPoint(QPointF point);
    void respondToDragToPoint(QPointF point);
    // Ends the drag; true when the mouse moved more than 8 points from the press.
    virtual bool respondToClickOrTapEndAtPoint(QPointF point);

    bool didTearOff() const { return m_tornOff; }
    QPointF dragStartPoint() const { return m_dragStartPoint; }

private:
    void showTornOff(bool tornOff, QPointF position);

    QPointF m_dragStartPoint;
    bool m_tornOff = false;
};
