// Drawing primitives of QZMarker for the drawInRect hooks of its subclasses (y-up painter).

#include "framework/controls/QZMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::TextAttributes;

namespace {

// Room around a path for its antialiased edge.
QRectF drawingArea(const BezierPath& path)
{
    // Pads the bounds by one point on each side so the shadow scope covers the antialiased edge.
    return path.bounds().adjusted(-1.0, -1.0, 1.0, 1.0);
}

} // namespace

void QZMarker::drawMarkerWithStrokePath(QPainter& painter, const BezierPath* strokePath, const BezierPath& fillPath,
                                        bool shadow, double shadowBlurRadius, double /*gradientTipOffset*/)
{
    const Color border = bubbleBorderColor();
    const Color fill = bubbleFillStartColor();
    const Color shadowColor = bubbleShadowColor();
    // The shadow is skipped when the type has no shadow colour (the background type) or when the
    // tint is translucent. The fill uses only the start colour, and a missing colour skips that
    // stage.
    if (shadow && shadowColor && !tintColorIsTranslucent()) {
        // The shadow is cast by a border-coloured copy of the shape, which the fill then covers.
        platform::Shadow cast;
        cast.setShadowColor(shadowColor);
        cast.setShadowBlurRadius(shadowBlurRadius);
        cast.setShadowOffset(QSizeF(0.0, 0.0));
        platform::ShadowScope shadowed(painter, cast, drawingArea(fillPath));
        fillPath.fill(shadowed.painter(), border);
    }
    if (fill)
        fillPath.fill(painter, fill);
    // The outline needs a stroke path, wantsPathStroked and a border colour. It is stroked on a
    // copy so the caller's path keeps its own line width.
    if (strokePath && wantsPathStroked() && border) {
        BezierPath outline = *strokePath;
        outline.setLineWidth(1.0);
        outline.stroke(painter, border);
    }
}

void QZMarker::drawArrowWithStartPoint(QPainter& painter, QPointF start, QPointF end, const Color& color,
                                       const Color& reliefColor, const Color& borderColor, bool slim)
{
    // `w` divides the normal to give the shaft's half-width, and `k` scales it to give the head's
    // half-width. Example, not slim, start (0,0) and end (0,20): n=(-20,0) and mid=(0,10). The
    // head corners are (±10,10) and the shaft runs from x=-4 to 4 between y=0 and y=10.
    const double w = slim ? 10.0 : 5.0;
    const double k = slim ? 0.25 : 0.5;
    const QPointF d = end - start;
    const QPointF mid = (start + end) / 2.0;
    const QPointF n(-d.y(), d.x()); // left normal
    BezierPath outline;
    outline.moveTo(end);
    outline.lineTo(mid + k * n);
    outline.lineTo(mid + n / w);
    outline.lineTo(start + n / w);
    outline.lineTo(start - n / w);
    outline.lineTo(mid - n / w);
    outline.lineTo(mid - k * n);
    outline.closePath();
    if (reliefColor) {
        BezierPath relief = outline;
        // The relief is a copy shifted one point down in this y-up space and drawn first, so the
        // fill covers all but its lower edge.
        relief.transform(QTransform::fromTranslate(0.0, -1.0));
        relief.fill(painter, reliefColor);
    }
    if (color)
        outline.fill(painter, color);
    if (borderColor) {
        outline.setLineWidth(1.0);
        outline.stroke(painter, borderColor);
    }
}

void QZMarker::drawDirectionArrowBackgroundCenteredAt(QPainter& painter, QPointF center, double diameter, bool setGloss)
{
    // The half-size is truncated but the full diameter is kept. For diameter 15 the square spans
    // center-7 to center+8.
    const double h = std::trunc(diameter / 2.0);
    const QRectF square(center.x() - h, center.y() - h, diameter, diameter);
    const BezierPath oval = BezierPath::ovalInRect(square);
    drawMarkerWithStrokePath(painter, &oval, oval, true, 4.0, 0.0);
    // The oval is recorded as the gloss clip, which is later handed to drawGlossyEffectInRect
    // after drawInRect.
    if (setGloss)
        setGlossyClippingPath(oval, square);
}

void QZMarker::drawDirectionArrowCenteredAt(QPainter& painter, QPointF center, QPointF referencePoint, double diameter,
                                            double arrowLength, bool setGloss, bool fill, bool stroke)
{
    drawDirectionArrowBackgroundCenteredAt(painter, center, diameter, setGloss);
    QPointF fromReference, away;
    // The arrow runs from the first point QZPointsAlongLine returns to the second. The fill and
    // stroke flags each pick the content colour or no colour, and no relief is drawn.
    QZPointsAlongLine(center, referencePoint, arrowLength, &fromReference, &away);
    const Color content = bubbleContentColor();
    drawArrowWithStartPoint(painter, fromReference, away, fill ? content : Color(), Color(), stroke ? content : Color(),
                            false);
}

void QZMarker::drawDirectionDotCenteredAt(QPainter& painter, QPointF center, double diameter, bool setGloss, bool fill,
                                          bool /*stroke*/)
{
    drawDirectionArrowBackgroundCenteredAt(painter, center, diameter, setGloss);
    // A fixed 8-point dot at the centre, whatever the diameter.
    BezierPath dot = BezierPath::ovalInRect(QRectF(center.x() - 4.0, center.y() - 4.0, 8.0, 8.0));
    const Color content = bubbleContentColor();
    if (fill) {
        dot.fill(painter, content);
    } else {
        dot.setLineWidth(1.0);
        dot.stroke(painter, content);
    }
}

void QZMarker::drawMagnifyingLensInRect(QPainter& painter, const QRectF& rect, const Color& rimColor)
{
    BezierPath lens = BezierPath::ovalInRect(rect);
    // Drawn in order: a translucent fill, an optional 2-point rim inset by one point, and then a
    // 1-point outline of the full oval.
    lens.fill(painter, magnifyingGlassFillColor());
    if (rimColor) {
        BezierPath rim = BezierPath::ovalInRect(rect.adjusted(1.0, 1.0, -1.0, -1.0));
        rim.setLineWidth(2.0);
        rim.stroke(painter, rimColor);
    }
    lens.setLineWidth(1.0);
    lens.stroke(painter, magnifyingGlassRimColor());
}

void QZMarker::drawBubbleTipAtBase(QPainter& painter, QPointF apex, bool smallSize)
{
    // A bubble hanging below its anchor (location 1) has its tip pointing up.
    const double s = anchorLocation() == 1 ? -1.0 : 1.0;
    const double a = smallSize ? 4.0 : 6.0;
    const double h = smallSize ? 6.0 : 10.0;
    const double b = smallSize ? 8.0 : 12.0;
    // The base lands on a half-point, where the 1-point outline is centred.
    const double baseY = std::trunc(apex.y() + s * h) + 0.5 * s;
    BezierPath tip;
    tip.moveTo(apex);
    tip.lineTo(QPointF(apex.x() - a, baseY));
    tip.lineTo(QPointF(apex.x() - a + b, baseY));
    tip.lineTo(apex);
    tip.closePath();
    drawMarkerWithStrokePath(painter, &tip, tip, true, 3.0, 0.0);
}

BezierPath QZMarker::drawBubbleSphereInRect(QPainter& painter, const QRectF& rect)
{
    const BezierPath oval = BezierPath::ovalInRect(rect);
    drawMarkerWithStrokePath(painter, &oval, oval, true, 3.0, 0.0);
    return oval;
}

void QZMarker::drawText(QPainter& painter, const QString& text, const QRectF& rect,
                        const std::optional<TextAttributes>& textAttributes,
                        const std::optional<TextAttributes>& shadowAttributes)
{
    // Missing text attributes fall back to default-constructed ones.
    const TextAttributes attributes = textAttributes.value_or(TextAttributes());
    const QRectF reliefRect = rect.translated(0.0, bubbleReliefOffset());
    if (shadowAttributes) {
        // Equality is tested with the relief colour swapped for the text colour. If nothing else
        // differs, drawTextCopies draws both copies from one layout, each in its own colour.
        TextAttributes recoloured = *shadowAttributes;
        recoloured.foregroundColor = attributes.foregroundColor;
        if (recoloured == attributes) { // only the colour differs: one layout serves both
            platform::drawTextCopies(painter, text, attributes,
                                     {{reliefRect, shadowAttributes->foregroundColor}, {rect, attributes.foregroundColor}});
            return;
        }
        // Attributes that differ in more than colour are laid out separately: relief first, then
        // the text over it.
        platform::drawText(painter, text, reliefRect, *shadowAttributes);
    }
    platform::drawText(painter, text, rect, attributes);
}

void QZMarker::drawText(QPainter& painter, const QString& text, const QRectF& rect)
{
    drawText(painter, text, rect, bubbleTextAttr(), bubbleShadowAttr());
}
