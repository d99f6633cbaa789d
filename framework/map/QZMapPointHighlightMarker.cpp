/*
 * Shows a text bubble whose anchor is its frame's top-left, moves the frame to the rounded map
 * point of its coordinate, and scales it by transforms that keep the bubble's tip fixed.
 */
#include "framework/map/QZMapPointHighlightMarker.h"

#include "framework/common/GeometryFunctions.h"

#include <cmath>

QZMapPointHighlightMarker::QZMapPointHighlightMarker(Ref<QZMapCoordinate> coordinate,
                                                     Ref<QZMapCoordinate> previousCoordinate,
                                                     std::shared_ptr<QZMapPreferences> preferences,
                                                     platform::Layer* parentLayer)
    : QZBubbleTextPointMarker(std::move(preferences), parentLayer, kZPosition), m_coordinate(std::move(coordinate)),
      m_previousCoordinate(std::move(previousCoordinate))
{
    // With a (0,0) anchor, transforms act about the frame's origin, which is why
    // transformWithScale adds its own translation.
    setLayerAnchorPoint(QPointF(0.0, 0.0));
    setType(QZMarkerTypeNormal);
}

QSizeF QZMapPointHighlightMarker::sizeOfContent()
{
    // Without a coordinate there is no place to show it.
    return m_coordinate ? QZBubbleTextPointMarker::sizeOfContent() : QSizeF(0.0, 0.0);
}

void QZMapPointHighlightMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZBubbleTextPointMarker::positionLayerFrameWithContentSize(contentSize);
    // The base class's frame is shifted by the map point, rounded so the bubble lands on whole
    // points.
    setLayerFrame(layerFrame().translated(QZRoundPoint(m_coordinate->mapPoint())));
    // The marker starts at its small, inactive scale.
    setLayerTransform(inactiveTransform());
}

QTransform QZMapPointHighlightMarker::transformWithScale(double scale) const
{
    const double grow = 1.0 - scale;
    QTransform transform;
    // Translating by (1 − s) times a point keeps that point still under scale s; here the point is
    // half the width (truncated) across and margin() down. For example, width 81 and s 0.65 give
    // an x offset of 0.35 × 40 = 14.
    transform.translate(grow * std::trunc(layerFrame().width() / 2.0), grow * margin());
    transform.scale(scale, scale);
    return transform;
}
