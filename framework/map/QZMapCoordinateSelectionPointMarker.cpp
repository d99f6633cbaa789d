/*
 * Draws a lens on a selected track point. Its content is a square as wide as the track plus a
 * margin on each side, framed without rounding at the coordinate's map point, and filled with the
 * track selection colour inside a rim derived from it.
 */
#include "framework/map/QZMapCoordinateSelectionPointMarker.h"

#include "framework/map/QZMapMarkerGeometry.h"

QZMapCoordinateSelectionPointMarker::QZMapCoordinateSelectionPointMarker(
    Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer)
    : QZMapCoordinateMarker(std::move(coordinate), std::move(preferences), parentLayer, kZPosition)
{
    setLayerAnchorPoint(QPointF(0.5, 0.5));
    setType(QZMarkerTypeAttention);
    if (layer())
        layer()->setNeedsDisplayOnBoundsChange(true);
}

QSizeF QZMapCoordinateSelectionPointMarker::sizeOfContent()
{
    // Without a coordinate the marker takes no space.
    if (!coordinate())
        return QSizeF(0.0, 0.0);
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    // With a margin of 1 and a track thickness of 6 the side is 8; without preferences only the
    // two margins remain, giving 2.
    const double side = (preferences ? preferences->trackThickness() : 0.0) + 2.0 * margin();
    return QSizeF(side, side);
}

void QZMapCoordinateSelectionPointMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Not rounded: the lens sits exactly on the track's line.
    setLayerFrame(QRectF(coordinate()->mapPoint(), contentSize));
}

void QZMapCoordinateSelectionPointMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    // Insetting by the margin leaves the lens exactly as wide as the track.
    const double m = margin();
    drawMagnifyingLensInRect(painter, rect.adjusted(m, m, -m, -m), magnifyingGlassRimColor());
}

platform::Color QZMapCoordinateSelectionPointMarker::magnifyingGlassFillColor() const
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences ? preferences->trackSelectionColor() : platform::Color();
}

platform::Color QZMapCoordinateSelectionPointMarker::magnifyingGlassRimColor() const
{
    // The rim is derived from the fill, so both follow the preferences' track selection colour.
    return magnifyingGlassFillColor().shadow(0.2);
}
