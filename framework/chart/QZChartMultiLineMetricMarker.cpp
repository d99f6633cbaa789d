/*
 * Places a selection's metrics bubble next to the two point selection markers it holds. The
 * constructor anchors the layer at its origin corner and tints it half-transparent black.
 * positionLayerFrameWithContentSize picks x from which handle lies further left and from the room
 * the parent layer's bounds leave on each side of the pair. It then clamps y against a top limit
 * and zero. Without both markers it uses the base class placement instead.
 */
#include "framework/chart/QZChartMultiLineMetricMarker.h"

#include "framework/chart/QZChartPointSelectionMarker.h"
#include "framework/common/GeometryFunctions.h"

#include <algorithm>

namespace {

// The bubble may reach this far past the parent's right edge; the two insets keep it that far
// inside the top and left edges.
constexpr double kRightLimitOverhang = 10.0;
constexpr double kTopLimitInset = 20.0;
constexpr double kLeftLimitInset = 20.0;

} // namespace

QZChartMultiLineMetricMarker::QZChartMultiLineMetricMarker(std::shared_ptr<QZChartSeries> series,
                                                           std::shared_ptr<QZChartPointSelectionMarker> startMarker,
                                                           std::shared_ptr<QZChartPointSelectionMarker> endMarker,
                                                           std::shared_ptr<QZMarkerPreferences> preferences,
                                                           platform::Layer* parentLayer)
    : QZMultiLineMetricMarker(std::move(preferences), parentLayer, kZPosition), m_series(std::move(series)),
      m_startMarker(std::move(startMarker)), m_endMarker(std::move(endMarker))
{
    setLayerAnchorPoint(QPointF(0.0, 0.0));
    setTintColor(platform::Color::calibratedWhite(0.0, 0.5));
}

void QZChartMultiLineMetricMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Both markers are dereferenced below, so either one missing sends placement to the base
    // class.
    if (!m_startMarker || !m_endMarker) {
        QZMultiLineMetricMarker::positionLayerFrameWithContentSize(contentSize);
        return;
    }
    const QRectF parent = parentLayer() ? parentLayer()->bounds() : QRectF();
    // Without a parent layer the bounds are an empty rectangle, so the limits become 10, −20 and
    // 20.
    const double rightLimit = parent.right() + kRightLimitOverhang;
    const double topLimit = parent.bottom() - kTopLimitInset; // y up: bottom() is the maximum y
    const double leftLimit = parent.left() + kLeftLimitInset;
    const double w = contentSize.width(), h = contentSize.height(), m = margin();

    // Equal x counts the start marker as the left one.
    const bool startIsLeft = m_startMarker->anchorOrigin().x() <= m_endMarker->anchorOrigin().x();
    const QZMarker& left = startIsLeft ? *m_startMarker : *m_endMarker;
    const QZMarker& right = startIsLeft ? *m_endMarker : *m_startMarker;
    const double rightEdge = right.anchorOrigin().x() + right.anchorDimensions().width();
    const double leftX = left.anchorOrigin().x();
    // The margin is subtracted, so the bubble may overlap the limit by its margin. Example:
    // rightEdge 380, width 40, margin 5, rightLimit 410 gives 415 > 410, so there is no room on
    // the right.
    const bool roomRight = rightEdge + w - m <= rightLimit;
    const bool roomLeft = leftX - w + m > leftLimit;

    double x = 0.0;
    // A left-to-right selection tries after the right handle, then before the left one. If neither
    // fits, the bubble ends at the right handle's x and covers the span between the handles.
    if (startIsLeft)
        x = roomRight ? rightEdge : roomLeft ? leftX - w : right.anchorOrigin().x() - w;
    else
        x = roomLeft ? leftX - w : roomRight ? rightEdge : leftX + left.anchorDimensions().width();

    // y follows the left handle. Example: topLimit 280, height 50, handle y 260 gives 310 > 280,
    // so y becomes 230.
    double y = left.anchorOrigin().y();
    if (y + h > topLimit)
        y = topLimit - h;
    // Applied last, so when the bubble is taller than topLimit, y 0 wins and the bubble passes the
    // top limit.
    y = std::max(y, 0.0);
    setLayerFrame(QRectF(QZRoundPoint(QPointF(x, y)), contentSize));
    // Resets any transform left on the layer, so the frame just set is what shows.
    setLayerTransform(QTransform());
}
