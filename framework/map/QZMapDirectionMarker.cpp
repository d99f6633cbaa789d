/*
 * Draws and places a marker centred on its coordinate: an arrow aimed along the move from the
 * previous coordinate, or a dot when there is no move. Subclasses change the drawing through the
 * virtual markerDrawDiameter and transformWithScale. Drawing asks drawsDirectionArrow first,
 * because only then does localReferencePoint have both coordinates to read. Positioning, setting
 * aside and showing all work through the layer's position, which the centred anchor point makes
 * the marker's centre.
 */
#include "framework/map/QZMapDirectionMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>

QZMapDirectionMarker::QZMapDirectionMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                                           std::shared_ptr<QZMapPreferences> preferences,
                                           platform::Layer* parentLayer, double zPosition)
    : QZMapCoordinateMarker(std::move(coordinate), std::move(preferences), parentLayer, zPosition),
      m_previousCoordinate(std::move(previousCoordinate))
{
    // Puts the layer's position at its centre, so the rounded map point given to setLayerFrame and
    // setPosition lands in the middle of the drawing.
    setLayerAnchorPoint(QPointF(0.5, 0.5));
}

void QZMapDirectionMarker::markerDrawDiameter(double* diameter, double* arrowLength, bool* fill, bool* stroke) const
{
    // Each output is optional; a null pointer is skipped, so callers can ask for just the values
    // they need.
    if (diameter)
        *diameter = 14.0;
    if (arrowLength)
        *arrowLength = 9.0;
    if (fill)
        *fill = true;
    if (stroke)
        *stroke = false;
}

// kContentSide here is this class's 22, even for a subclass that declares its own; such a subclass
// has to override this method to be drawn at its own size.
QSizeF QZMapDirectionMarker::sizeOfContent()
{
    // Without a coordinate there is no place to show it.
    return coordinate() ? QSizeF(kContentSide, kContentSide) : QSizeF(0.0, 0.0);
}

QRectF QZMapDirectionMarker::frameOnTrack()
{
    // The track frame is centred on the unrounded map point, unlike the layer frame, whose origin
    // is rounded; without a coordinate it is centred on (0, 0).
    const QSizeF size = contentSize();
    const QPointF centre = coordinate() ? coordinate()->mapPoint() : QPointF();
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

void QZMapDirectionMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // With the anchor point in the middle, the origin is where the centre lands.
    const QPointF origin = coordinate() ? QZRoundPoint(coordinate()->mapPoint()) : QPointF();
    setLayerFrame(QRectF(origin, contentSize));
}

QPointF QZMapDirectionMarker::localReferencePoint(QPointF centre) const
{
    // Shifts the previous point by the offset that moves the coordinate onto the centre:
    // coordinate (100, 50), previous (90, 50), centre (11, 11) give (1, 11). Both coordinates are
    // dereferenced, so it is only called after drawsDirectionArrow returns true.
    return m_previousCoordinate->mapPoint() + centre - coordinate()->mapPoint();
}

bool QZMapDirectionMarker::drawsDirectionArrow() const
{
    if (!coordinate() || !m_previousCoordinate)
        return false;
    // The same test as the reference point against the centre, free of rounding.
    return !platform::pointEqual(m_previousCoordinate->mapPoint(), coordinate()->mapPoint());
}

void QZMapDirectionMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const QPointF centre(rect.width() / 2.0, rect.width() / 2.0);
    double diameter = 0.0, arrowLength = 0.0;
    bool fill = false, stroke = false;
    // A virtual call, so a subclass's sizes and fill and stroke choices are the ones used here.
    markerDrawDiameter(&diameter, &arrowLength, &fill, &stroke);
    if (drawsDirectionArrow())
        drawDirectionArrowCenteredAt(painter, centre, localReferencePoint(centre), diameter, arrowLength, true, fill,
                                     stroke);
    else
        drawDirectionDotCenteredAt(painter, centre, diameter, true, fill, stroke);
}

void QZMapDirectionMarker::hideTemporarily()
{
    // Returning early on a second call keeps the marker from being pushed aside again from its
    // already moved position.
    if (isTemporarilyHidden() || !coordinate())
        return;
    const QPointF point = coordinate()->mapPoint();
    // Without a previous coordinate the same point is passed twice as the track direction.
    const QPointF previous = m_previousCoordinate ? m_previousCoordinate->mapPoint() : point;
    if (layer()) {
        layer()->setPosition(QZRoundPoint(QZMapRightSidePoint(point, previous, kHiddenSideDistance)));
        layer()->setOpacity(kHiddenOpacity);
    }
    // The flag is set even without a layer, so show() and later calls see the marker as hidden.
    setTemporarilyHidden(true);
}

void QZMapDirectionMarker::show()
{
    // Undoes both effects of hideTemporarily; the flag is cleared even when the marker was not
    // hidden.
    if (layer()) {
        if (coordinate())
            layer()->setPosition(QZRoundPoint(coordinate()->mapPoint()));
        layer()->setOpacity(1.0);
    }
    setTemporarilyHidden(false);
}

QTransform QZMapDirectionMarker::transformWithScale(double scale) const
{
    return QZMapScaleTransform(scale);
}

QTransform QZMapDirectionMarker::revealStartTransform() const
{
    // The reveal grows from a hundredth of full size, overshoots to 1.15 and then settles.
    return transformWithScale(0.01);
}

QTransform QZMapDirectionMarker::revealOverdriveTransform() const
{
    return transformWithScale(1.15);
}
