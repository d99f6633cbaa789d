/*
 * Places a star marker on its map coordinate. The base class positions the frame for the content
 * size, then the frame is shifted by the coordinate's map point, rounded. A marker without a
 * coordinate reports no content size.
 */
#include "framework/map/QZMapStarMarker.h"

#include "framework/common/GeometryFunctions.h"

QZMapStarMarker::QZMapStarMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                                 platform::Layer* parentLayer, double zPosition)
    : QZStarPointMarker(std::move(preferences), parentLayer, zPosition), m_coordinate(std::move(coordinate))
{
    // The normal type selects the normal colours.
    setType(QZMarkerTypeNormal);
}

QSizeF QZMapStarMarker::sizeOfContent()
{
    // Without a coordinate there is no place to show it.
    return m_coordinate ? QZStarPointMarker::sizeOfContent() : QSizeF(0.0, 0.0);
}

void QZMapStarMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZStarPointMarker::positionLayerFrameWithContentSize(contentSize);
    setLayerFrame(layerFrame().translated(QZRoundPoint(m_coordinate->mapPoint())));
}
