/*
 * Places a metric bubble beside its track point. positionLayerFrameWithContentSize evens the
 * bubble's size, finds the point that lies distanceFromTrack across the track from the previous
 * point on the side the preferences and the invert flag choose, and sets the frame there. It picks
 * an anchor so that the bubble grows away from the track. transformWithScale scales about that
 * anchor and moves the bubble toward the track. The public constructor gives the bubble a spring
 * companion; the protected one can leave it out.
 */
#include "framework/map/QZMapMultilineMetricMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "framework/map/QZMapMarkerSpring.h"

#include <cmath>

namespace {

// Beyond these angles (degrees) the bubble grows away from the side point, not centred on it.
constexpr double kSideAngleLow = 75.0;
constexpr double kSideAngleHigh = 105.0;
constexpr double kHeightAngle = 15.0;
// What the bubble is moved by, beyond its margin, towards the track.
constexpr double kTrackSideInset = 4.0;

double evenUp(double length)
{
    // Example: 37 becomes 38 and 38 stays 38; a fractional length such as 37.5 becomes 38.5.
    return std::fmod(length, 2.0) == 0.0 ? length : length + 1.0;
}

// -1, 1 or 0 for an anchor coordinate of 0, 1 or one between.
double anchorSign(double anchor)
{
    return anchor == 0.0 ? -1.0 : anchor == 1.0 ? 1.0 : 0.0;
}

} // namespace

QZMapMultilineMetricMarker::QZMapMultilineMetricMarker(Ref<QZMapCoordinate> coordinate,
                                                       Ref<QZMapCoordinate> previousCoordinate,
                                                       Ref<QZMapExtents> trackExtents,
                                                       std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer, double zPosition)
    : QZMapMultilineMetricMarker(std::move(coordinate), std::move(previousCoordinate), std::move(trackExtents),
                                 std::move(preferences), parentLayer, zPosition, Companion::Spring)
{
}

QZMapMultilineMetricMarker::QZMapMultilineMetricMarker(Ref<QZMapCoordinate> coordinate,
                                                       Ref<QZMapCoordinate> previousCoordinate,
                                                       Ref<QZMapExtents> trackExtents,
                                                       std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer, double zPosition,
                                                       Companion companion)
    : QZMultiLineMetricMarker(std::move(preferences), parentLayer, zPosition), m_coordinate(std::move(coordinate)),
      m_previousCoordinate(std::move(previousCoordinate)), m_extents(std::move(trackExtents))
{
    setType(QZMarkerTypeNormal);
    if (companion == Companion::Spring)
        makeCompanionMarker();
}

QZMapMultilineMetricMarker::~QZMapMultilineMetricMarker()
{
    // The spring holds a raw pointer back to this bubble and may outlive it, so its target is
    // cleared here.
    if (m_spring)
        m_spring->setTargetMarker(nullptr);
}

void QZMapMultilineMetricMarker::makeCompanionMarker()
{
    // The cast relies on map bubbles being made with map preferences.
    auto preferences = std::static_pointer_cast<QZMapPreferences>(this->preferences());
    // The spring is given this bubble as its target and shares its parent layer.
    m_spring = std::make_shared<QZMapMarkerSpring>(this, preferences, parentLayer());
    setCompanionMarker(m_spring);
}

void QZMapMultilineMetricMarker::setCoordinate(Ref<QZMapCoordinate> coordinate)
{
    m_coordinate = std::move(coordinate);
    // A new point means the frame must be placed again.
    setNeedsUpdate();
}

void QZMapMultilineMetricMarker::setPreviousCoordinate(Ref<QZMapCoordinate> coordinate)
{
    m_previousCoordinate = std::move(coordinate);
    setNeedsUpdate();
}

QSizeF QZMapMultilineMetricMarker::sizeOfContent()
{
    // Without a coordinate there is no place to show it.
    return m_coordinate ? QZMultiLineMetricMarker::sizeOfContent() : QSizeF(0.0, 0.0);
}

void QZMapMultilineMetricMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Even sizes keep the middle anchor on whole points.
    const QSizeF size(evenUp(contentSize.width()), evenUp(contentSize.height()));
    const QPointF point = m_coordinate->mapPoint();
    // Without a previous coordinate the point itself stands in for it.
    const QPointF previous = m_previousCoordinate ? m_previousCoordinate->mapPoint() : point;
    const double distance = distanceFromTrack();
    QPointF right, left;
    QZPerpendicularPoints(point, previous, distance, &right, &left);
    if (m_invertTrackOrientation)
        std::swap(right, left);
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    // Orientation 1 takes the right-hand point, any other value the left.
    const QPointF side = preferences && preferences->trackDecorationOrientation() == 1 ? right : left;

    double ax = 0.0, ay = 0.0;
    // A zero distance leaves both angles at 0, so the anchor falls at the left on x and the middle
    // on y, instead of dividing by zero.
    if (distance != 0.0) {
        ax = QZMapAcosDegrees((point.x() - side.x()) / distance);
        ay = QZMapAsinDegrees((point.y() - side.y()) / distance);
    }
    // Example: a side point 20 to the right of the track point gives ratio -1, so ax is 180 and
    // the anchor sits on the bubble's left edge, and the bubble grows rightward, away from the
    // track.
    const double anchorX = ax > kSideAngleHigh ? 0.0 : ax < kSideAngleLow ? 1.0 : 0.5;
    const double anchorY = ay > kHeightAngle ? 1.0 : ay < -kHeightAngle ? 0.0 : 0.5;
    setLayerAnchorPoint(QPointF(anchorX, anchorY));
    setLayerFrame(QRectF(QZRoundPoint(side), size));
    // The layer is given the scale for its current activation state.
    setLayerTransform(placedTransform());
}

QTransform QZMapMultilineMetricMarker::placedTransform() const
{
    // Without activation support the bubble always takes the active transform.
    return !supportsActivation() || isActive() ? activeTransform() : inactiveTransform();
}

QTransform QZMapMultilineMetricMarker::transformWithScale(double scale) const
{
    // Example: at the inactive scale 0.65 the shift is (margin + 4) × 0.65.
    const double inset = (margin() + kTrackSideInset) * scale;
    const QPointF anchor = layerAnchorPoint();
    QTransform transform;
    // Anchors at 0 shift negatively and anchors at 1 positively, toward the track side of the
    // anchor; a centred anchor is not shifted on that axis.
    transform.translate(inset * anchorSign(anchor.x()), inset * anchorSign(anchor.y()));
    transform.scale(scale, scale);
    return transform;
}
