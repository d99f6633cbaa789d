/*
 * Lays out and draws a heading over a text for an info overlay. sizeOfContent starts from the
 * map's content width, less four margins and the width of any neighbour overlay, measures both
 * strings at that width, and adds the margins and inner margins. drawTexts centres the heading at
 * the top of the rect, where y grows upward, and draws the text in the space left below it. The
 * setters mark the overlay for update only when the string really changed, and
 * updateContentAndPosition hides an overlay that has neither string.
 */
#include "framework/map/QZMapTextOverlay.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::TextAttributes;

namespace {

// The heading takes 1.5 times its own height, which leaves half a line between heading and text.
constexpr double kHeadingLineShare = 1.5;
constexpr double kOnMapBandAlpha = 0.63;

QSizeF boundingSize(const QString& text, double width, const TextAttributes& attributes)
{
    // An empty string measures zero, so a missing heading or text adds nothing to the size.
    if (text.isEmpty())
        return QSizeF(0.0, 0.0);
    return platform::textBoundingRect(text, QSizeF(width, 0.0), platform::UsesLineFragmentOrigin, attributes).size();
}

} // namespace

QZMapTextOverlay::QZMapTextOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                                   platform::Layer* parentLayer, bool drawsOnMap, bool drawsBig)
    : QZMapInfoOverlay(std::move(preferences), std::move(map), parentLayer), m_drawsOnMap(drawsOnMap),
      m_drawsBig(drawsBig)
{
    if (!layer())
        return;
    platform::ScopedTransaction noAnimation(true);
    if (drawsOnMap)
        layer()->setZPosition(kOnMapZPosition);
    layer()->setBackgroundFilters({platform::LayerFilter::gaussianBlur(kBackgroundBlurRadius)});
}

QZEdgeInsets QZMapTextOverlay::innerMargin() const
{
    if (m_drawsBig)
        return {.left = 8, .right = 8, .top = 6, .bottom = 6};
    // On the map the text sits close to its band, with only a thin border above and below.
    if (m_drawsOnMap)
        return {.left = 4, .right = 4, .top = 1, .bottom = 1};
    return QZMapInfoOverlay::innerMargin();
}

bool QZMapTextOverlay::changedContent(const QString& old, const QString& now)
{
    // QString compares a null string equal to an empty one, so the null check makes a switch
    // between them count as a change too.
    return old.isNull() != now.isNull() || old != now;
}

void QZMapTextOverlay::setHeading(const QString& heading)
{
    if (!changedContent(m_heading, heading))
        return;
    m_heading = heading;
    setNeedsUpdate();
}

void QZMapTextOverlay::setText(const QString& text)
{
    if (!changedContent(m_text, text))
        return;
    m_text = text;
    setNeedsUpdate();
}

void QZMapTextOverlay::updateContentAndPosition()
{
    if (hasContent())
        moveIntoPlaceWithAnimation(false);
    else
        hide();
}

TextAttributes QZMapTextOverlay::textAttributes() const
{
    const QZMapPreferences* p = QZMapMarkerPreferences(*this);
    if (!p)
        return {};
    if (m_drawsBig)
        return p->markerInfoOverlayOnMapBigAttributes();
    return m_drawsOnMap ? p->markerInfoOverlayOnMapAttributes() : p->markerInfoOverlayTextAttributes();
}

double QZMapTextOverlay::availableWidth()
{
    const double contentWidth = map() ? map()->contentLayoutRect().width() : 0.0;
    const double neighbor = m_neighborOverlay ? m_neighborOverlay->contentSize().width() : 0.0;
    // Example: a content width of 800, a margin of 10 and a neighbour 200 wide leave 800 − 40 −
    // 200 = 560. Without a map the result is negative, which sizeOfContent treats as no room.
    return contentWidth - 4.0 * margin() - neighbor;
}

QSizeF QZMapTextOverlay::sizeOfTexts(double width) const
{
    const QZMapPreferences* p = QZMapMarkerPreferences(*this);
    const QSizeF heading = p ? boundingSize(m_heading, width, p->markerInfoOverlayHeadingAttributes()) : QSizeF(0, 0);
    const QSizeF text = boundingSize(m_text, width, textAttributes());
    // The heading's share counts only when there is text: a heading 20 high over a text 30 high
    // gives 30 + 1.5 × 20 = 60, and without text the height is just 20.
    const double height = text.height() > 0.0 ? text.height() + kHeadingLineShare * heading.height() : heading.height();
    return QSizeF(std::max(text.width(), heading.width()), height);
}

QSizeF QZMapTextOverlay::sizeOfContent()
{
    const double width = availableWidth();
    // The negated test also rejects a width that is not a number.
    if (!(width > 0.0))
        return QSizeF(0.0, 0.0);
    const QSizeF texts = sizeOfTexts(width);
    if (!(texts.width() > 0.0 || texts.height() > 0.0))
        return QSizeF(0.0, 0.0);
    const double m = margin();
    const QZEdgeInsets inner = innerMargin();
    // Example: texts 100.3 wide with a margin of 10 and inner insets of 4 and 4 give ceil(100.3 +
    // 20 + 8) = 129.
    return QSizeF(std::ceil(texts.width() + 2 * m + inner.left + inner.right),
                  std::ceil(texts.height() + 2 * m + inner.top + inner.bottom));
}

void QZMapTextOverlay::drawTexts(QPainter& painter, const QRectF& rect)
{
    QRectF r = rect;
    if (!(r.width() > 0.0 && r.height() > 0.0))
        return;
    const QZMapPreferences* p = QZMapMarkerPreferences(*this);
    if (!m_heading.isEmpty() && p) {
        const TextAttributes attributes = p->markerInfoOverlayHeadingAttributes();
        const QSizeF size = boundingSize(m_heading, r.width(), attributes);
        drawText(painter, m_heading,
                 QRectF(r.x() + (r.width() - size.width()) / 2.0, r.y() + r.height() - size.height(), size.width(),
                        size.height()),
                 attributes, p->markerInfoOverlayHeadingShadowAttributes());
        // Takes the heading's share off the top, so the text is laid out below the heading.
        r.setHeight(r.height() - kHeadingLineShare * size.height());
    }
    // The text is drawn only if some height is left after the heading.
    if (!m_text.isEmpty() && r.height() > 0.0)
        drawText(painter, m_text, r, textAttributes(), std::nullopt);
}

void QZMapTextOverlay::drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF&)
{
    drawTexts(painter, contentRect);
}

void QZMapTextOverlay::drawBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    if (!m_drawsOnMap) {
        QZMapInfoOverlay::drawBackgroundInRect(painter, rect);
        return;
    }
    // A band whose corners at the map's edges lie past them, so only the inner ones are round.
    const double r = cornerRadius();
    // Areas 0, 3 and 6 count as the left column, 2, 5 and 8 as the right, and 6 to 8 as the lower
    // row. For example, area 6 pushes the band out by the radius to the left and downward.
    const int area = attachmentArea();
    QRectF band = rect;
    if (area == 0 || area == 3 || area == 6)
        band.setLeft(band.left() - r);
    if (area == 2 || area == 5 || area == 8)
        band.setRight(band.right() + r);
    if (area >= 6)
        band.setTop(band.top() - r); // y up: the lower edge
    else
        band.setBottom(band.bottom() + r);
    // The band is white at 63% opacity.
    platform::BezierPath::roundedRect(band, r, r).fill(painter, platform::Color::calibratedWhite(1.0, kOnMapBandAlpha));
}
