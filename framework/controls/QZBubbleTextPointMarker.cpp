/*
 * Sizes, places and draws a speech bubble marker. sizeOfContent measures the text and stores its
 * rect with setTextRect. positionLayerFrameWithContentSize puts the frame over a rectangular or
 * circular anchor and records whether the bubble stands above it or hangs below it. drawInRect
 * builds the outline from the stored text rect, that anchor location and the offsets, so measuring
 * and positioning must come first. setFrameX keeps the frame on whole points and leaves the
 * fraction in m_layerOffset, which the outline adds back to its centre.
 */
#include "framework/controls/QZBubbleTextPointMarker.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

using platform::BezierPath;

namespace {

// Bubble heights reserve 11 points for the tip, or 1 point when it is hidden; the outline puts 10
// of them between the anchor and the body's edge.
constexpr double kTipHeight = 11.0;     // tip and its joint with the body
constexpr double kNoTipHeight = 1.0;
constexpr double kTipHalfWidth = 6.0;
constexpr double kTipBodyDistance = 10.0;
// Even an empty text gets a body this wide plus its spacing and corners.
constexpr double kMinimumTextWidth = 12.0;

// The whole-point correction of an anchor height's fraction, so the apex lands on the nearer point.
double apexCorrection(double height)
{
    // fmod keeps the sign of height. So 10.3 gives 0.3 and a +1 correction, 10.1 gives none, and
    // -7.5 gives -0.5 and a -1 correction.
    const double fraction = std::fmod(height, 1.0);
    return fraction > 0.2 ? 1.0 : fraction < -0.2 ? -1.0 : 0.0;
}

} // namespace

QSizeF QZBubbleTextPointMarker::sizeOfContent()
{
    // Always measured with the tip, so the frame has room for it.
    return measureBubbleWithValueText(valueText(), true);
}

QSizeF QZBubbleTextPointMarker::measureBubbleWithValueText(const QString& text, bool showTip)
{
    // The stored text rect is read later by constructBubbleInRect and by drawing; an empty text
    // stores a null rect, 0 by 0.
    setTextRect(text.isEmpty() ? QRectF() : measureText(text));
    const QRectF t = textRect();
    const double r = bubbleCornerRadius(), vs = bubbleTextVerticalSpacing(), hs = bubbleTextHorizontalSpacing();
    const double m = margin();
    // Example: text 30 by 14, hs 1, r 4, margin 3 give width ceil(2 + 8 + 30) + 6 = 46 and height
    // ceil(14 + 4 + 8 + 11) + 6 = 43.
    const double width = std::ceil(2 * hs + 2 * r + std::max(kMinimumTextWidth, t.width())) + 2 * m;
    const double height = std::ceil(t.height() + 2 * vs + 2 * r + (showTip ? kTipHeight : kNoTipHeight)) + 2 * m;
    return QSizeF(width, height);
}

void QZBubbleTextPointMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    if (usesCircularAnchor())
        positionAtCircularAnchor(contentSize);
    else
        positionAtRectangularAnchor(contentSize);
}

void QZBubbleTextPointMarker::setFrameX(double x)
{
    // Whole-point frame; the fraction moves the tip instead.
    const double whole = std::trunc(x);
    // Example: x 12.75 gives frame left 12 and offset 0.75; x -3.4 gives -3 and -0.4, since trunc
    // goes toward zero.
    m_layerOffset = QPointF(x - whole, 0.0);
    QRectF frame = layerFrame();
    frame.moveLeft(whole);
    setLayerFrame(frame);
}

void QZBubbleTextPointMarker::positionAtRectangularAnchor(QSizeF size)
{
    const QPointF origin = anchorOrigin();
    const QSizeF dimensions = anchorDimensions();
    const double m = margin();
    const double dh = dimensions.height();
    // Example: height 10.3 over origin y 5 gives trunc(10 + 5) + 1 = 16.
    const double apex = std::trunc(std::trunc(dh) + origin.y()) + apexCorrection(dh);
    double y;
    // A non-negative height stands the bubble above the anchor (location 0); a negative one hangs
    // it below (location 1).
    if (dh >= 0.0) {
        y = apex - m;
        setAnchorLocation(0);
        const QRectF limits = anchorLimits();
        const double top = limits.y() + limits.height();
        // When limits are set, an apex above their top is pulled down to it: with top 100 and apex
        // 108 the frame drops 8 points.
        if (limits.width() > 0.0 && limits.height() > 0.0 && apex > top)
            y -= apex - top;
    } else {
        // Hanging: the frame ends one margin beyond the apex.
        y = apex - size.height() + m;
        setAnchorLocation(1);
    }
    setLayerFrame(QRectF(0.0, y, size.width(), size.height()));
    // Centred over the anchor: anchor width 20 and bubble width 40 start the frame 10 points left
    // of the origin.
    setFrameX(origin.x() + (dimensions.width() - size.width()) / 2.0);
}

void QZBubbleTextPointMarker::positionAtCircularAnchor(QSizeF size)
{
    // A pie slice: its start and end angles in degrees, its radius apart.
    const QPointF origin = anchorOrigin();
    // Example: 0 and 90 degrees give the mid-angle 45 degrees, and radius 30 gives rho 20, so the
    // tip sits about 14 points right of and above the origin.
    const double angle = (anchorDimensions().width() + anchorDimensions().height()) / 2.0 * std::numbers::pi / 180.0;
    const double rho = 2.0 / 3.0 * anchorRadius();
    // The rounding of sin times rho happens first, then the truncation with the origin; the margin
    // puts the frame's edge below the tip.
    const double y = std::trunc(std::round(std::sin(angle) * rho) + origin.y()) - margin();
    setAnchorLocation(0);
    setLayerFrame(QRectF(0.0, y, size.width(), size.height()));
    setFrameX(origin.x() + std::cos(angle) * rho - size.width() / 2.0);
}

BezierPath QZBubbleTextPointMarker::constructBubbleInRect(const QRectF& rect, bool showTip,
                                                          QPointF* textReferenceLocation, double* tipBase,
                                                          double inset) const
{
    const QRectF t = textRect();
    const double r = bubbleCornerRadius(), vs = bubbleTextVerticalSpacing(), hs = bubbleTextHorizontalSpacing();
    const double i = inset;
    // The optimizer's shift: the body moves with the layer, the tip stays on the anchor.
    const double w = layerPositionOffset().x();
    // Location 1, set for negative heights, flips every vertical step through s.
    const bool hanging = anchorLocation() == 1;
    const double s = hanging ? -1.0 : 1.0;

    // Half the text width, at least 6, rounded up so the body is symmetric about tx.
    const double hw = std::ceil(std::max(kMinimumTextWidth, t.width()) / 2.0);
    // The centre adds back the fraction that setFrameX dropped.
    const double cx = rect.x() + rect.width() / 2.0 + m_layerOffset.x();
    const double base = hanging ? rect.y() + rect.height() : rect.y() + m_layerOffset.y();
    const double leftTip = showTip ? cx - kTipHalfWidth : cx;
    const double rightTip = showTip ? cx + kTipHalfWidth : cx;
    // Example: base 3 and s 1 give y0 = trunc(13) + 0.5 = 13.5, on a half point.
    const double y0 = showTip ? std::trunc(base + kTipBodyDistance * s) + 0.5 * s : base;

    const double tx = std::trunc(cx);
    const double th = std::ceil(t.height());
    // Example: text width 30, hs 1, tx 50 give hw 15, left 33.5 and right 66.5; the corner arcs
    // reach r further out.
    const double left = tx - 0.5 - hw - hs;
    const double right = tx + 0.5 + hw + hs;
    // With y0 13.5, r 4, vs 2 and th 14: nearY 17.5, farY 27.5, edgeY 31.5.
    const double nearY = y0 + s * r;
    const double farY = y0 + s * (2 * vs + th - r);
    const double edgeY = y0 + s * (2 * vs + th);

    // The tip points subtract w, so when the layer moves by w they stay on the anchor while the
    // corners move with the layer.
    const QPointF apex(cx - w, base + s * i);
    // A positive inset draws every edge and arc i points inside the plain outline.
    const double bodyY = y0 + s * i;
    const double arcRadius = r - i;
    const bool clockwise = s > 0;
    const double alpha = s > 0 ? 270.0 : 90.0;
    const double beta = s > 0 ? 90.0 : 270.0;

    BezierPath path;
    path.moveTo(apex);
    path.lineTo(QPointF(leftTip - w, bodyY));
    path.lineTo(QPointF(left, bodyY));
    path.appendArc(QPointF(left, nearY), arcRadius, alpha, 180.0, clockwise);
    path.lineTo(QPointF(left - r + i, farY));
    path.appendArc(QPointF(left, farY), arcRadius, 180.0, beta, clockwise);
    path.lineTo(QPointF(right, edgeY - s * i));
    path.appendArc(QPointF(right, farY), arcRadius, beta, 0.0, clockwise);
    path.lineTo(QPointF(right + r - i, nearY));
    path.appendArc(QPointF(right, nearY), arcRadius, 0.0, alpha, clockwise);
    path.lineTo(QPointF(rightTip - w, bodyY));
    path.lineTo(apex);
    path.closePath();

    if (tipBase)
        *tipBase = (bodyY - apex.y()) / ((edgeY - s * i) - apex.y());
    if (textReferenceLocation) // the body's lower edge either way
        *textReferenceLocation = anchorLocation() == 0 ? QPointF(leftTip - w, bodyY) : QPointF(right, edgeY - s * i);
    return path;
}

void QZBubbleTextPointMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    // Kept so that setNeedsUpdateConditionally can compare the next text with it.
    m_currentText = valueText();
    const double m = margin();
    drawHighlightBubbleWithText(painter, m_currentText, rect.adjusted(m, m, -m, -m), true, false);
}

void QZBubbleTextPointMarker::drawHighlightBubbleWithText(QPainter& painter, const QString& text, const QRectF& rect,
                                                          bool showTip, bool /*selectionBubble*/)
{
    QPointF reference;
    const BezierPath outline = constructBubbleInRect(rect, showTip, &reference, nullptr, 0.0);
    drawMarkerWithStrokePath(painter, &outline, outline, true, 3.0, 0.0);
    const QRectF t = textRect();
    const double cx = rect.x() + rect.width() / 2.0 + m_layerOffset.x();
    // The text is centred on trunc(cx), the same centre the body used, and starts vs past the
    // reference.
    drawText(painter, text,
             QRectF(std::trunc(cx) - t.width() / 2.0, reference.y() + bubbleTextVerticalSpacing(), t.width(), t.height()));
}

void QZBubbleTextPointMarker::setNeedsUpdateConditionally()
{
    const QString text = valueText();
    // QString's == treats null and empty as equal, so null-ness is compared separately; a change
    // between the two also redraws.
    if (text.isNull() != m_currentText.isNull() || text != m_currentText)
        setNeedsUpdate();
}

double QZBubbleTextPointMarker::maximumBubbleOffset() const
{
    // Example: frame width 60, margin 2 and minimum width 20 give (60 - 4 - 20) / 2 = 18.
    return (layerFrame().width() - 2 * margin() - bubbleMinimumWidth()) / 2.0;
}

void QZBubbleTextPointMarker::offsetLayerFrameAndAdjustTip(double dx)
{
    // Only the offset is stored; the next outline pulls the tip points back by dx.
    setLayerPositionOffset(QPointF(dx, 0.0));
}
