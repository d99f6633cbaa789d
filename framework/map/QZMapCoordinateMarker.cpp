/*
 * A marker bound to one coordinate. Its frame on the track is simply its layer frame.
 * hideTemporarily and show toggle the layer's visibility together with a flag recording a
 * temporary hide.
 */
#include "framework/map/QZMapCoordinateMarker.h"

QZMapCoordinateMarker::QZMapCoordinateMarker(Ref<QZMapCoordinate> coordinate,
                                             std::shared_ptr<QZMapPreferences> preferences,
                                             platform::Layer* parentLayer, double zPosition)
    : QZMarker(std::move(preferences), parentLayer, zPosition), m_coordinate(std::move(coordinate))
{
}

QRectF QZMapCoordinateMarker::frameOnTrack()
{
    return layerFrame();
}

void QZMapCoordinateMarker::hideTemporarily()
{
    setLayerHidden(true);
    m_temporarilyHidden = true;
}

void QZMapCoordinateMarker::show()
{
    // show clears the flag before revealing the layer, reversing the order hideTemporarily uses.
    m_temporarilyHidden = false;
    setLayerHidden(false);
}
