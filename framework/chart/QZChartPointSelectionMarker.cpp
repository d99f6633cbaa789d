/*
 * Sizes, places, draws and animates the round handle at one end of a selection. The content size
 * follows the highlight state. The frame is centred on the anchor's horizontal middle and on its
 * y. The fraction lost when the x origin is rounded is kept in m_midPointOffset, so drawInRect can
 * shift the oval back onto the true centre. setHighlit and bounceWithDirection animate through the
 * platform transaction and animation classes.
 */
#include "framework/chart/QZChartPointSelectionMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "platform/graphics/Transaction.h"

#include <cmath>

namespace {

constexpr double kHighlitDiameter = 10.0;
constexpr double kPlainDiameter = 7.0;
constexpr double kHandleShadowBlurRadius = 4.0;
constexpr double kHighlightDuration = 0.1;
constexpr double kBounceDuration = 0.05;

} // namespace

QZChartPointSelectionMarker::QZChartPointSelectionMarker(std::shared_ptr<QZChartSeries> series,
                                                         std::shared_ptr<QZChartPoint> point,
                                                         std::shared_ptr<QZMarkerPreferences> preferences,
                                                         platform::Layer* parentLayer, bool initiallyHighlit)
    : QZMarker(std::move(preferences), parentLayer, kZPosition), m_series(std::move(series)),
      m_point(std::move(point)), m_highlit(initiallyHighlit)
{
    // An anchor point of (0, 0) makes the frame origin the layer's position, matching the origin
    // computed in positionLayerFrameWithContentSize.
    setLayerAnchorPoint(QPointF(0.0, 0.0));
}

QSizeF QZChartPointSelectionMarker::sizeOfContent()
{
    // With the margin of 5 on each side, the side is 20 when highlighted and 17 otherwise.
    const double side = 2.0 * margin() + (m_highlit ? kHighlitDiameter : kPlainDiameter);
    return QSizeF(side, side);
}

void QZChartPointSelectionMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const double x = anchorOrigin().x() + anchorDimensions().width() / 2.0 - contentSize.width() / 2.0;
    // Only y is centred on the anchor origin itself; x uses the anchor's horizontal middle.
    const double y = anchorOrigin().y() - contentSize.height() / 2.0;
    const QPointF origin = QZRoundPoint(QPointF(x, y));
    // Only the x fraction is kept; any rounding of y is not compensated. If x 102.3 is rounded to
    // 102, the offset is 0.3.
    m_midPointOffset = QPointF(x - origin.x(), 0.0);
    setLayerFrame(QRectF(origin, contentSize));
    setLayerTransform(QTransform());
}

void QZChartPointSelectionMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    // The oval fills the rectangle less the margin, shifted by the stored fraction.
    const platform::BezierPath oval =
        platform::BezierPath::ovalInRect(rect.adjusted(m, m, -m, -m).translated(m_midPointOffset));
    drawMarkerWithStrokePath(painter, &oval, oval, true, kHandleShadowBlurRadius, 0.0);
}

void QZChartPointSelectionMarker::setHighlit(bool highlit)
{
    // A repeated state returns early, so it causes no redraw and no animation.
    if (m_highlit == highlit)
        return;
    m_highlit = highlit;
    // The redraw is requested before the move, so the resize runs with the new content size.
    setNeedsUpdate();
    // The transaction scope lasts to the end of the function, so the 0.1 s duration applies to the
    // move inside it.
    platform::ScopedTransaction transaction;
    platform::Transaction::setAnimationDuration(kHighlightDuration);
    moveIntoPlaceWithAnimation(true);
}

void QZChartPointSelectionMarker::bounceWithDirection(int direction)
{
    // Without a layer there is nothing to pulse.
    if (!layer())
        return;
    const double s = direction >= 0 ? 0.85 : 1.2;
    const QSizeF size = layer()->bounds().size();
    QTransform pulse;
    // The translation keeps the centre fixed. For 20 × 20 bounds at 0.85 it shifts 1.5 each way,
    // and the 17 × 17 box stays centred.
    pulse.translate((1.0 - s) * size.width() / 2.0, (1.0 - s) * size.height() / 2.0);
    pulse.scale(s, s);
    auto animation = platform::BasicAnimation::make(QStringLiteral("transform"));
    animation->setFromValue(QTransform());
    animation->setToValue(pulse);
    animation->setDuration(kBounceDuration);
    animation->setRepeatCount(1);
    // One run out and back, 0.05 s per leg, returning to the identity transform.
    animation->setAutoreverses(true);
    animation->setTimingFunction(platform::TimingFunction::easeInEaseOut());
    layer()->addAnimation(animation, QStringLiteral("transform"));
}
