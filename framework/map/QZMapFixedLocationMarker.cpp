/*
 * Lays the bubble out through the base class, then shifts its frame by the rounded map point and
 * resets the layer transform to identity, so only the frame places the marker.
 */
#include "framework/map/QZMapFixedLocationMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"

QZMapFixedLocationMarker::QZMapFixedLocationMarker(std::shared_ptr<QZMapPreferences> preferences,
                                                   platform::Layer* parentLayer)
    : QZBubbleTextPointMarker(std::move(preferences), parentLayer, kZPosition)
{
    setTintColor(QZColors::blueColor());
}

void QZMapFixedLocationMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZBubbleTextPointMarker::positionLayerFrameWithContentSize(contentSize);
    // The base frame is moved by the rounded map point, so m_mapPoint is read in map layer
    // coordinates.
    setLayerFrame(layerFrame().translated(QZRoundPoint(m_mapPoint)));
    setLayerTransform(QTransform());
}
