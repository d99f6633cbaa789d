/*
 * Draws a star marker from the path that bezierPathWithPentagonCenteredAt returns. The content is
 * a 16-point square plus the margin on each side, and the layer frame is centred on the marker's
 * position. Drawing insets the rect by that margin, strokes the star, then makes the same path the
 * glossy clip.
 */
#include "framework/controls/QZStarPointMarker.h"

#include "framework/drawing/BezierPathAdditions.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kStarSize = 16.0;

} // namespace

QZStarPointMarker::QZStarPointMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer,
                                     double zPosition)
    : QZMarker(std::move(preferences), parentLayer, zPosition)
{
    setType(QZMarkerTypeAttention);
}

QSizeF QZStarPointMarker::sizeOfContent()
{
    // The margin is added on both sides, so a margin of 2 gives a 20 by 20 content.
    const double side = kStarSize + 2 * margin();
    return QSizeF(side, side);
}

void QZStarPointMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Truncating the halves keeps the centred origin on whole points: a 21-wide content gets x =
    // -10, not -10.5.
    setLayerFrame(QRectF(-std::trunc(contentSize.width() / 2.0), -std::trunc(contentSize.height() / 2.0),
                         contentSize.width(), contentSize.height()));
}

void QZStarPointMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    // The rect shrinks by the margin on each side, matching sizeOfContent, and moves by half a
    // point.
    drawStarInRect(painter, QRectF(rect.x() + m + 0.5, rect.y() + m + 0.5, rect.width() - 2 * m, rect.height() - 2 * m));
}

void QZStarPointMarker::drawStarInRect(QPainter& painter, const QRectF& rect)
{
    // The radius is half the shorter side, so the star fits inside a rect that is not square.
    const platform::BezierPath star =
        bezierPathWithPentagonCenteredAt(rect.center(), std::min(rect.width() / 2.0, rect.height() / 2.0));
    drawMarkerWithStrokePath(painter, &star, star, true, 6.0, 0.0);
    setGlossyClippingPath(star, rect);
}
