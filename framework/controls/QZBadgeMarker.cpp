/*
 * Sizes and draws a text badge: the size is the text box rounded up to whole points plus the
 * margin and content spacing, and drawing fills a white rounded rim under a soft shadow, then a
 * red gradient face one point inside it, then the text.
 */
#include "framework/controls/QZBadgeMarker.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Shadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

// The platform's dark red and red, which the badge's gradient runs between.
Color badgeGradientStart()
{
    return Color::calibratedRGB(0.6, 0.0, 0.0);
}

Color badgeGradientEnd()
{
    return Color::calibratedRGB(1.0, 0.0, 0.0);
}

} // namespace

QSizeF QZBadgeMarker::sizeOfContent()
{
    return measureSizeWithValueText(valueText());
}

QSizeF QZBadgeMarker::measureSizeWithValueText(const QString& text)
{
    // Without text the box is 1 by 10 points, so an empty badge still has a size even though
    // drawBadge paints nothing.
    double boxWidth = 1.0, boxHeight = 10.0;
    setTextOffset(QPointF(0.0, 0.0));
    if (!text.isEmpty()) {
        const QRectF measured = measureText(text);
        setTextRect(measured);
        boxWidth = std::ceil(measured.width());
        boxHeight = std::ceil(measured.height());
        // The rounding remainder is kept as the text offset; text 23.4 wide gives a box 24 wide
        // and an x offset of 0.6.
        setTextOffset(QPointF(boxWidth - measured.width(), boxHeight - measured.height()));
    } else {
        setTextRect(QRectF(0.0, 0.0, 1.0, 10.0));
    }
    const double m = margin();
    const QZEdgeInsets& spacing = m_contentSpacing;
    // With the margin of 8 and the default spacing 6, 6, 0, 1, a 24 by 14 box gives 16 + 12 + 24 =
    // 52 wide and 14 + 16 + 1 = 31 high.
    return QSizeF(2 * m + spacing.left + spacing.right + boxWidth, boxHeight + 2 * m + spacing.top + spacing.bottom);
}

void QZBadgeMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    setLayerFrame(QRectF(QPointF(0.0, 0.0), contentSize));
}

void QZBadgeMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    drawBadge(painter, valueText(), rect.adjusted(m, m, -m, -m));
}

void QZBadgeMarker::drawBadge(QPainter& painter, const QString& text, const QRectF& rect)
{
    if (text.isEmpty())
        return;
    // Half the shorter side, truncated, makes the ends fully round; the face uses a radius one
    // less so it stays concentric with the rim.
    const double radius = std::trunc(std::min(rect.width(), rect.height()) / 2.0);
    const BezierPath rim = BezierPath::roundedRect(rect, radius, radius);
    {
        platform::Shadow shadow;
        shadow.setShadowColor(Color::calibratedWhite(0.0, 0.75));
        shadow.setShadowBlurRadius(6.0);
        shadow.setShadowOffset(QSizeF(0.0, 0.0));
        platform::ShadowScope shadowed(painter, shadow, rect.adjusted(-1.0, -1.0, 1.0, 1.0));
        rim.fill(shadowed.painter(), Color::white());
    }
    const BezierPath face = BezierPath::roundedRect(rect.adjusted(1.0, 1.0, -1.0, -1.0), radius - 1.0, radius - 1.0);
    platform::Gradient(badgeGradientStart(), badgeGradientEnd()).drawInBezierPath(painter, face, 90.0);
    const QRectF t = textRect();
    const QPointF offset = textOffset();
    drawText(painter, text,
             QRectF(rect.x() + m_contentSpacing.left + offset.x(), rect.y() + m_contentSpacing.bottom + offset.y(),
                    t.width(), t.height()));
}
