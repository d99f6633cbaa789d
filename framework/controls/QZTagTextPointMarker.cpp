/*
 * Draws a tag-shaped marker around a value text. Measuring rounds the text up to a box whose
 * height is made even, and stores both the text rect and the offset that centres the text in that
 * box. Drawing reuses those stored values to build the outline and place the text. The layer
 * anchors at its right middle, and when anchorLocation() is 2 the tag is drawn mirrored.
 */
#include "framework/controls/QZTagTextPointMarker.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;

namespace {

constexpr double kCornerRadius = 2.5;

} // namespace

QZTagTextPointMarker::QZTagTextPointMarker(std::shared_ptr<QZMarkerPreferences> preferences,
                                           platform::Layer* parentLayer, double zPosition)
    : QZTextMarker(std::move(preferences), parentLayer, zPosition)
{
    // With anchor (1, 0.5), the layer's right edge, halfway up, sits on the marker position.
    setLayerAnchorPoint(QPointF(1.0, 0.5));
}

QSizeF QZTagTextPointMarker::sizeOfContent()
{
    return measureSizeWithValueText(valueText());
}

QSizeF QZTagTextPointMarker::measureSizeWithValueText(const QString& text)
{
    const double m = margin();
    const QZEdgeInsets& spacing = m_contentSpacing;
    // Empty text still gets a 1 by 10 box, so the tag keeps a shape.
    double boxWidth = 1.0, boxHeight = 10.0;
    setTextOffset(QPointF(0.0, 0.0));
    if (!text.isEmpty()) {
        const QRectF measured = measureText(text, maxTextSize());
        setTextRect(measured);
        // Example: a 37.2 by 12.6 text gives a 38 by 13 box, and the height becomes 14; the offset
        // is then (0.4, 0.7).
        boxWidth = std::ceil(measured.width());
        boxHeight = std::ceil(measured.height());
        // An even box height centres the text on whole points.
        if (std::fmod(boxHeight, 2.0) == 1.0)
            boxHeight += 1.0;
        setTextOffset(QPointF((boxWidth - measured.width()) / 2.0, (boxHeight - measured.height()) / 2.0));
    } else {
        setTextRect(QRectF(0.0, 0.0, 1.0, 10.0));
    }
    // Half the text-rect height widens the box to make room for the point. The margin counts on
    // both sides, and the spacing on all four.
    const double width = 2 * m + textRect().height() / 2.0 + spacing.left + spacing.right + boxWidth;
    const double height = boxHeight + 2 * m + spacing.top + spacing.bottom;
    return QSizeF(width, height);
}

void QZTagTextPointMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    setLayerFrame(QRectF(QPointF(0.0, 0.0), contentSize));
}

void QZTagTextPointMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    drawTagWithText(painter, valueText(),
                    QRectF(rect.x() + m + 0.5, rect.y() + m + 0.5, rect.width() - 2 * m, rect.height() - 2 * m));
}

void QZTagTextPointMarker::drawTagWithText(QPainter& painter, const QString& text, const QRectF& rect)
{
    const QZEdgeInsets& spacing = m_contentSpacing;
    const QRectF t = textRect();
    const QPointF offset = textOffset();
    // Twice the stored offset plus the text rect rebuilds the box measured in
    // measureSizeWithValueText.
    const double innerHeight = 2 * offset.y() + t.height();
    const double tagHeight = innerHeight + spacing.top + spacing.bottom;
    const double tagWidth = 2 * offset.x() + t.width() + spacing.left + spacing.right;

    // When mirrored, k negates every x step, the start corner moves to the right side and the arcs
    // turn the other way.
    const bool mirrored = anchorLocation() == 2;
    const double k = mirrored ? -1.0 : 1.0;
    // p0 is the corner at rect's maximum y on the rounded side, and p1 is the tag height away from
    // it. p2 is the opposite corner on the same edge. p3 is the tip, half the inner height further
    // out, moved by m_layerOffset less half a point.
    const QPointF p0(mirrored ? rect.x() + rect.width() - kCornerRadius : rect.x() + kCornerRadius,
                     rect.y() + rect.height());
    const QPointF p1 = p0 - QPointF(0.0, tagHeight);
    const QPointF p2 = p0 + QPointF(k * (tagWidth - kCornerRadius), 0.0);
    const QPointF p3 = p2 + QPointF(k * innerHeight / 2.0, -(t.height() / 2.0 + spacing.top))
                       + QPointF(m_layerOffset.x() - 0.5, m_layerOffset.y() - 0.5);
    const bool clockwise = !mirrored;
    const double sideAngle = mirrored ? 0.0 : 180.0;

    // The outline runs from p0 to p2, out to the tip p3, back to the far corner and p1. It then
    // rounds the two corners of the near side with arcs of radius 2.5.
    BezierPath outline;
    outline.moveTo(p0);
    outline.lineTo(p2);
    outline.lineTo(p3);
    outline.lineTo(QPointF(p2.x(), p1.y()));
    outline.lineTo(p1);
    outline.appendArc(p1 + QPointF(0.0, kCornerRadius), kCornerRadius, 270.0, sideAngle, clockwise);
    outline.lineTo(p0 + QPointF(-kCornerRadius * k, -kCornerRadius));
    outline.appendArc(p0 - QPointF(0.0, kCornerRadius), kCornerRadius, sideAngle, 90.0, clockwise);
    outline.closePath();

    // The outline is drawn and becomes the glossy clip before any text, so the text lands on top
    // of it.
    drawMarkerWithStrokePath(painter, &outline, outline, true, 4.0, 0.0);
    setGlossyClippingPath(outline, rect);

    if (text.isEmpty())
        return;
    // The text starts past the corner by the horizontal offset plus the left spacing; when
    // mirrored it lies on the other side of p1. For example, an offset of 0.4 and a spacing of 3
    // give an inset of 0.9.
    const double inset = offset.x() + spacing.left - kCornerRadius;
    const double x = mirrored ? p1.x() - (t.width() + inset) : p1.x() + inset;
    // The text's y is p1's y plus the vertical offset and the bottom spacing.
    drawText(painter, valueText(), QRectF(x, p1.y() + offset.y() + spacing.bottom, t.width(), t.height()));
}
