/*
 * Sizes, places and draws the info indicator. Its square side is the anchor width less twice the
 * margin and 4, kept within 6 to 8. With margin 2, an anchor 20 wide gives 12, clamped to 8, for
 * content 12 by 12; an anchor 12 wide gives 6 and 10 by 10.
 */
#include "framework/chart/QZChartAnnotationInfoIndicatorMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/BezierPathAdditions.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QZChartAnnotationInfoIndicatorMarker::QZChartAnnotationInfoIndicatorMarker(
    std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer, const platform::Color& color)
    : QZMarker(std::move(preferences), parentLayer, kZPosition), m_color(color)
{
}

QSizeF QZChartAnnotationInfoIndicatorMarker::sizeOfContent()
{
    const double m = margin();
    const double side = std::clamp(anchorDimensions().width() - 2.0 * m - 4.0, 6.0, 8.0);
    return QSizeF(2.0 * m + side, 2.0 * m + side);
}

void QZChartAnnotationInfoIndicatorMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // The content's right edge lines up with the anchor's, less the margin; y passes the anchor's
    // height by a truncated sixth of the content height (2 for 12).
    const QPointF offset(anchorDimensions().width() - contentSize.width() + margin(),
                         anchorDimensions().height() + std::trunc(contentSize.height() / 6.0));
    setLayerFrame(QRectF(QZRoundPoint(anchorOrigin() + offset), contentSize));
    setLayerTransform(inactiveTransform());
}

QTransform QZChartAnnotationInfoIndicatorMarker::activeTransform() const
{
    QTransform transform;
    transform.translate(std::trunc(layerFrame().width() / 2.0), 0.0);
    transform.scale(0.4, 0.4);
    return transform;
}

void QZChartAnnotationInfoIndicatorMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    const QRectF inset = rect.adjusted(m, m, -m, -m);
    const platform::BezierPath pentagon =
        bezierPathWithPentagonCenteredAt(rect.center(), std::ceil(inset.width() / 2.0));
    pentagon.fill(painter, platform::Color::calibratedWhite(0.2, 0.2));
    pentagon.stroke(painter, platform::Color::calibratedWhite(0.2, 0.4));
}
