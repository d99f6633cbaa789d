/*
 * Places a glossy box 40 points to the right of a track point and leaves its content to a
 * delegate. The delegate is asked for the content size whenever the marker measures itself, and
 * that size is grown by the margin and a fixed inset on each side. Drawing hands the delegate the
 * same rectangle shrunk by the inset, so what it draws fits the size it reported.
 */
#include "framework/map/QZMapEmbeddedLayerMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMarkerGeometry.h"

namespace {

// Room around the delegate's content inside the glossy box.
constexpr double kContentInsetX = 4.0;
constexpr double kContentInsetY = 2.0;

} // namespace

QZMapEmbeddedLayerMarker::QZMapEmbeddedLayerMarker(Ref<QZMapCoordinate> coordinate,
                                                   Ref<QZMapCoordinate> previousCoordinate,
                                                   std::shared_ptr<QZMapPreferences> preferences,
                                                   platform::Layer* parentLayer)
    : QZGlossyContentMarker(std::move(preferences), parentLayer, kZPosition), m_coordinate(std::move(coordinate)),
      m_previousCoordinate(std::move(previousCoordinate))
{
    setType(QZMarkerTypeNormal);
}

QSizeF QZMapEmbeddedLayerMarker::sizeOfContent()
{
    if (!m_delegate || !m_coordinate)
        return QSizeF(0.0, 0.0);
    // Without a delegate or a coordinate the size is zero.
    const QSizeF content = m_delegate->embeddedLayerMarkerNeedsContentSizeForRepresentedObject(*this,
                                                                                              m_representedObject);
    // Nothing to show, or a size no box can have.
    if (!(content.width() > 0.0 && content.height() > 0.0))
        return QSizeF(0.0, 0.0);
    const double m = margin();
    // For example, content 50 × 20 with a margin of 3 gives 50 + 6 + 8 = 64 by 20 + 6 + 4 = 30.
    return QSizeF(content.width() + 2 * m + 2 * kContentInsetX, content.height() + 2 * m + 2 * kContentInsetY);
}

void QZMapEmbeddedLayerMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const QPointF point = m_coordinate->mapPoint();
    // Without a previous coordinate the point is given twice as the track direction.
    const QPointF previous = m_previousCoordinate ? m_previousCoordinate->mapPoint() : point;
    const QPointF centre = QZMapRightSidePoint(point, previous, kDistanceFromTrack);
    // The box is centred on the side point, and its origin is rounded to whole points.
    const QPointF origin = centre - QPointF(contentSize.width() / 2.0, contentSize.height() / 2.0);
    setLayerFrame(QRectF(QZRoundPoint(origin), contentSize));
}

void QZMapEmbeddedLayerMarker::drawGlossyContentInRect(QPainter& painter, const QRectF& rect)
{
    // Takes off the same inset that sizeOfContent added, on every side.
    if (m_delegate)
        m_delegate->embeddedLayerMarkerNeedsContentDrawnInRect(
            *this, painter, rect.adjusted(kContentInsetX, kContentInsetY, -kContentInsetX, -kContentInsetY));
}
