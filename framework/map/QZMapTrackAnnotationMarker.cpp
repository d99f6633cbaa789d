/*
 * Places a text tag at a track coordinate and turns it across the segment that comes from the
 * previous coordinate. The layer frame is the base marker's frame moved to the coordinate's
 * rounded map point. Every state transform is built from one scale, the track angle, and a shift
 * by the margin.
 */
#include "framework/map/QZMapTrackAnnotationMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMarkerGeometry.h"

QZMapTrackAnnotationMarker::QZMapTrackAnnotationMarker(Ref<QZMapCoordinate> coordinate,
                                                       Ref<QZMapCoordinate> previousCoordinate,
                                                       std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer)
    : QZTagTextPointMarker(std::move(preferences), parentLayer, kZPosition), m_coordinate(std::move(coordinate)),
      m_previousCoordinate(std::move(previousCoordinate))
{
}

QSizeF QZMapTrackAnnotationMarker::sizeOfContent()
{
    // Without a coordinate there is no place to show it.
    return m_coordinate ? QZTagTextPointMarker::sizeOfContent() : QSizeF(0.0, 0.0);
}

void QZMapTrackAnnotationMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZTagTextPointMarker::positionLayerFrameWithContentSize(contentSize);
    // Rounding puts the tag on whole points. The resting transform is set here as well, so a
    // freshly positioned tag shows at its inactive size.
    setLayerFrame(layerFrame().translated(QZRoundPoint(m_coordinate->mapPoint())));
    setLayerTransform(inactiveTransform());
}

double QZMapTrackAnnotationMarker::trackAngle() const
{
    if (!m_coordinate || !m_previousCoordinate)
        return 0.0;
    const QPointF point = m_coordinate->mapPoint(), previous = m_previousCoordinate->mapPoint();
    const double distance = QZPointDistance(point, previous);
    if (distance == 0.0)
        return 0.0;
    const QPointF d = m_orientationFlipped ? previous - point : point - previous;
    // asin gives -90 to 90 degrees. A leftward segment is mirrored to 180 minus that, and adding
    // 90 turns the direction into its perpendicular. For d = (0, 1), asin gives 90, adding 90
    // gives 180, and the upside-down rule brings it to 0. For d = (1, 0) the result is 90.
    double angle = QZMapAsinDegrees(d.y() / distance);
    if (d.x() < 0.0)
        angle = 180.0 - angle;
    angle += 90.0;
    // Text that would read upside down turns the other way round.
    return angle > 90.0 && angle < 270.0 ? angle - 180.0 : angle;
}

QTransform QZMapTrackAnnotationMarker::transformWithScale(double scale) const
{
    // Scale, then rotate, then translate: the margin shift is applied along the turned and scaled
    // axis, so the tag always stands off the point in the direction it faces.
    QTransform transform;
    transform.scale(scale, scale);
    transform.rotate(trackAngle());
    transform.translate(margin(), 0.0);
    return transform;
}
