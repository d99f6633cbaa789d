/*
 * Draws a selection handle as a layer anchored at its centre. The layer starts hidden and redraws
 * whenever its bounds change. The content size depends on the highlight state through handleRadius
 * and on the preference track thickness. Drawing orients the bar and both knobs perpendicular to
 * the line from the previous coordinate through this one.
 */
#include "framework/map/QZMapSelectionMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>

using platform::BezierPath;

QZMapSelectionMarker::QZMapSelectionMarker(std::shared_ptr<QZMapPreferences> preferences,
                                           platform::Layer* parentLayer)
    : QZMarker(std::move(preferences), parentLayer, kZPosition)
{
    setLayerAnchorPoint(QPointF(0.5, 0.5));
    setType(QZMarkerTypeNormal);
    if (layer()) {
        platform::ScopedTransaction noAnimation(true);
        // Stays hidden until its controller places it; the transaction keeps this change from
        // animating.
        layer()->setHidden(true);
        layer()->setNeedsDisplayOnBoundsChange(true);
    }
}

QZMapSelectionMarker::~QZMapSelectionMarker()
{
    if (layer())
        layer()->removeAllAnimations();
}

void QZMapSelectionMarker::setCoordinate(Ref<QZMapCoordinate> coordinate)
{
    m_coordinate = std::move(coordinate);
    setNeedsUpdate();
}

void QZMapSelectionMarker::setPreviousCoordinate(Ref<QZMapCoordinate> coordinate)
{
    m_previousCoordinate = std::move(coordinate);
    setNeedsUpdate();
}

void QZMapSelectionMarker::setHighlit(bool highlit)
{
    // Nothing is resized when the state does not change.
    if (highlit == m_highlit)
        return;
    m_highlit = highlit;
    setNeedsUpdate();
    // The new size reflects the highlight-dependent radius and thickness; both frame and bounds
    // are set, the bounds without animation.
    const QSizeF size = contentSize();
    QRectF frame = layerFrame();
    frame.setSize(size);
    setLayerFrame(frame);
    if (layer()) {
        platform::ScopedTransaction noAnimation(true);
        layer()->setBounds(QRectF(QPointF(0.0, 0.0), size));
    }
}

QSizeF QZMapSelectionMarker::sizeOfContent()
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    const double thickness = preferences ? preferences->trackThickness() : 0.0;
    // Worked example with thickness 3: not highlit gives 4 + 16 + 3 = 23 points, highlit gives 4 +
    // 28 + 6 = 38.
    const double side = 2.0 * margin() + 4.0 * handleRadius() + (m_highlit ? 2.0 * thickness : thickness);
    return QSizeF(side, side);
}

void QZMapSelectionMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // The origin is the rounded map point; without a coordinate the current origin is kept.
    const QPointF origin = m_coordinate ? QZRoundPoint(m_coordinate->mapPoint()) : layerFrame().topLeft();
    setLayerFrame(QRectF(origin, contentSize));
}

void QZMapSelectionMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    if (!m_coordinate)
        return;
    const double side = rect.width();
    const QPointF centre(side / 2.0, side / 2.0);
    // Without a previous point the bar lies across a track running left to right.
    const QPointF previous = m_previousCoordinate
                                 ? m_previousCoordinate->mapPoint() + centre - m_coordinate->mapPoint()
                                 : centre - QPointF(1.0, 0.0);
    // g is the half side inside the margins. Knob centres lie g - r from the centre so each knob
    // touches the margin, and the bar ends at g - 2r, the knobs' inner edges.
    const double g = (side - 2.0 * margin()) / 2.0;
    const double r = handleRadius();

    QPointF knob1, knob2;
    QZPerpendicularPoints(centre, previous, g - r, &knob1, &knob2);
    BezierPath knobs = BezierPath::ovalInRect(QRectF(knob1.x() - r, knob1.y() - r, 2 * r, 2 * r));
    knobs.appendOvalInRect(QRectF(knob2.x() - r, knob2.y() - r, 2 * r, 2 * r));
    drawMarkerWithStrokePath(painter, &knobs, knobs, true, 4.0, 0.0);

    QPointF end1, end2;
    QZPerpendicularPoints(centre, previous, g - 2.0 * r, &end1, &end2);
    BezierPath bar;
    bar.moveTo(end1);
    bar.lineTo(end2);
    bar.setLineWidth(2.0);
    bar.stroke(painter, magnifyingGlassRimColor());
}

platform::Color QZMapSelectionMarker::magnifyingGlassFillColor() const
{
    // Highlit handles get an opaque light grey; otherwise the base fill is used at 85 % alpha.
    return m_highlit ? platform::Color::calibratedWhite(0.8, 1.0) : QZMarker::magnifyingGlassFillColor().withAlpha(0.85);
}
