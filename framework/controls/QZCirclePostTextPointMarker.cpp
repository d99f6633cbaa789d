/*
 * Draws a value marker as a circle holding its text on a 20-point post. Measuring stores the text
 * rect that drawing reads later. Positioning puts the post's foot at the layer's origin. Drawing
 * strokes the post and the circle, then the text.
 */
#include "framework/controls/QZCirclePostTextPointMarker.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::BezierPath;

namespace {

constexpr double kPostHeight = 20.0;

} // namespace

QSizeF QZCirclePostTextPointMarker::sizeOfContent()
{
    return measureSizeWithValueText(valueText());
}

QSizeF QZCirclePostTextPointMarker::measureSizeWithValueText(const QString& text)
{
    // An empty text still gets a 2 by 2 circle.
    setTextRect(text.isEmpty() ? QRectF(0.0, 0.0, 2.0, 2.0) : measureText(text));
    const QRectF t = textRect();
    const double m = margin();
    // Example: text 30 by 14 and margin 2 give a content size 34 wide and ceil(34) + 4 = 38 high.
    return QSizeF(std::ceil(std::max(t.width(), t.height())) + 2 * m, std::ceil(t.height() + kPostHeight) + 2 * m);
}

void QZCirclePostTextPointMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // The frame starts half its width to the left and one margin below, so the post's foot meets
    // the origin.
    setLayerFrame(QRectF(-std::trunc(contentSize.width() / 2.0), -margin(), contentSize.width(), contentSize.height()));
}

void QZCirclePostTextPointMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    drawCirclePostWithText(painter, valueText(),
                           QRectF(rect.x() + m + 0.5, rect.y() + m + 0.5, rect.width() - 2 * m, rect.height() - 2 * m));
}

void QZCirclePostTextPointMarker::drawCirclePostWithText(QPainter& painter, const QString& text, const QRectF& rect)
{
    const QPointF foot(rect.x() + std::trunc(rect.width() / 2.0), rect.y());
    BezierPath post;
    post.moveTo(foot);
    post.lineTo(foot + QPointF(0.0, kPostHeight));
    const QRectF circle(rect.x(), rect.y() + kPostHeight, rect.width(), rect.height() - kPostHeight);
    drawMarkerWithStrokePath(painter, &post, BezierPath::ovalInRect(circle), true, 4.0, 0.0);
    if (text.isEmpty())
        return;
    const QRectF t = textRect();
    // A text taller than wide is centred in the wider circle.
    const double shift = t.height() > t.width() ? std::trunc((t.height() - t.width()) / 2.0) : 0.0;
    drawText(painter, valueText(), circle.translated(shift, 0.0));
}
