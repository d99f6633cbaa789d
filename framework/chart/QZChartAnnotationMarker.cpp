/*
 * Builds the tag drawn for an annotated chart point. The point's annotation style picks the marker
 * type, tint and z-position at construction, and the same style shrinks the tag in every
 * transform. Placement puts the layer frame's origin at the anchor's horizontal centre, raised by
 * the anchor's height, keeps the sub-pixel remainder as a layer offset, and starts the layer in
 * the inactive transform.
 */
#include "framework/chart/QZChartAnnotationMarker.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/common/GeometryFunctions.h"

namespace {

constexpr int kBackgroundAnnotationStyle = 2;
constexpr int kNormalAnnotationStyle = 1;
constexpr double kBackgroundTagScale = 0.8;

} // namespace

double QZChartAnnotationMarker::zPositionForPoint(const QZChartPoint* point)
{
    // A null point falls back to the front z-position, so only a point with style 2 is placed
    // behind.
    return point && point->annotationStyle == kBackgroundAnnotationStyle ? kBackgroundZPosition : kZPosition;
}

QZChartAnnotationMarker::QZChartAnnotationMarker(std::shared_ptr<QZChartSeries> series,
                                                 std::shared_ptr<QZChartPoint> point, qint64 index,
                                                 std::shared_ptr<QZChartPreferences> preferences,
                                                 platform::Layer* parentLayer)
    : QZTagTextPointMarker(std::move(preferences), parentLayer, zPositionForPoint(point.get())),
      m_series(std::move(series)), m_point(std::move(point)), m_valueIndex(index)
{
    // Location 3 keeps the tag pointing right (2 would mirror it).
    setAnchorLocation(3);
    setContentSpacing(QZEdgeInsets{.left = 4, .right = 0, .top = 0, .bottom = 0});
    // A missing point counts as style 0 and so takes the selected branch below.
    const int style = m_point ? m_point->annotationStyle : 0;
    if (style == kBackgroundAnnotationStyle) {
        setType(QZMarkerTypeBackground);
        setTintColor(platform::Color::calibratedWhite(0.1, 0.1));
    } else if (style == kNormalAnnotationStyle) {
        setType(QZMarkerTypeNormal);
    } else {
        setType(QZMarkerTypeSelected);
        if (m_series)
            setTintColor(m_series->chartColor());
    }
}

void QZChartAnnotationMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const QPointF top = anchorOrigin() + QPointF(anchorDimensions().width() / 2.0, anchorDimensions().height());
    // The vertical midpoint of the content is used only for the sub-pixel offset. The frame origin
    // is the rounded top, and the offset is middle minus its rounded value, so the fraction the
    // frame loses is kept in the offset.
    const QPointF middle(top.x(), top.y() - contentSize.height() / 2.0);
    setLayerOffset(middle - QZRoundPoint(middle));
    setLayerFrame(QRectF(QZRoundPoint(top), contentSize));
    setLayerTransform(inactiveTransform());
}

QTransform QZChartAnnotationMarker::annotationTransformWithScale(double scale, double deltaRotation) const
{
    // Active passes -5, giving angle 0 (upright). Inactive passes 0, giving 5, which is negated to
    // -5 when the anchor height is zero or positive.
    double angle = deltaRotation + 5.0;
    if (anchorDimensions().height() >= 0.0)
        angle = -angle;
    const bool background = m_point && m_point->annotationStyle == kBackgroundAnnotationStyle;
    // Style 2 tags get a further 0.8, so the inactive 0.3 becomes 0.24.
    const double s = background ? kBackgroundTagScale * scale : scale;
    QTransform transform;
    transform.scale(s, s);
    transform.rotate(angle);
    // QTransform applies each later call in the coordinates set up by the earlier ones, so the
    // margin shift is scaled and rotated along with the tag.
    transform.translate(margin(), 0.0);
    return transform;
}
