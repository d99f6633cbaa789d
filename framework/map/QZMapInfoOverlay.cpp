/*
 * Places an overlay marker in one of nine areas of the map's content layout rect, sliding it past
 * the nearest edge when hidden and back in with animation. The focus-ring, highlight and pressed
 * setters redraw only on change. Drawing fills a rounded background beneath an optional focus
 * ring, adds an inner highlight rim and a one-pixel border, then hands the inset content rect to
 * drawInnerRect, which is empty here.
 */
#include "framework/map/QZMapInfoOverlay.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "framework/map/QZMap.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

// Seconds between the off-screen placement and the start of the slide.
constexpr double kSlideInDelay = 0.01;
constexpr double kInnerRimWidth = 3.0;

} // namespace

QZMapInfoOverlay::QZMapInfoOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                                   platform::Layer* parentLayer)
    : QZMarker(std::move(preferences), parentLayer, kZPosition), m_map(std::move(map))
{
    // The top-left anchor makes the frame origin the layer's position.
    setLayerAnchorPoint(QPointF(0.0, 0.0));
}

void QZMapInfoOverlay::setFocusRing(bool on)
{
    if (on == m_focusRing)
        return;
    m_focusRing = on;
    setLayerNeedsDisplay();
}

void QZMapInfoOverlay::setHighlit(bool highlit)
{
    if (highlit == m_highlit)
        return;
    m_highlit = highlit;
    setLayerNeedsDisplay();
}

void QZMapInfoOverlay::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    setLayerNeedsDisplay();
}

QRectF QZMapInfoOverlay::visibleFrame() const
{
    const double m = margin();
    // The visible frame leaves out the margin on all four sides.
    return transformedLayerFrame().adjusted(m, m, -m, -m);
}

QRectF QZMapInfoOverlay::visibleBounds() const
{
    const double m = margin();
    return layer() ? layer()->bounds().adjusted(m, m, -m, -m) : QRectF();
}

bool QZMapInfoOverlay::isPointInVisibleFrame(QPointF point) const
{
    return platform::rectContainsPoint(visibleFrame(), point);
}

void QZMapInfoOverlay::updateContentAndPosition()
{
    setNeedsUpdate();
    moveIntoPlaceWithAnimation(false);
}

// Areas 0 to 8 form a three-by-three grid. Columns follow area % 3 (left, centred, right); rows 0
// to 2 sit against c.y + height, 3 to 5 are centred, and 6 to 8 sit against c.y. Off screen, the
// side columns move past their x edge, and areas 1 and 7 past their y edge. Area 4 has no
// off-screen place. For example, c = 0,0,800,600 and size 200×100 in area 2 give (600, 500), or x
// 800 off screen.
void QZMapInfoOverlay::positionLayerFrameWithContentSize(QSizeF size)
{
    const QRectF c = m_map ? m_map->contentLayoutRect() : QRectF();
    const double w = size.width(), h = size.height();
    QPointF origin = layerFrame().topLeft();
    switch (m_attachmentArea) {
    case 0: case 3: case 6: origin.setX(m_offScreen ? c.x() - w : c.x()); break;
    case 1: case 4: case 7: origin.setX(c.x() + std::trunc((c.width() - w) / 2.0)); break;
    case 2: case 5: case 8: origin.setX(m_offScreen ? c.x() + c.width() : c.x() + c.width() - w); break;
    default: break; // an unknown area keeps its place
    }
    switch (m_attachmentArea) {
    case 0: case 2: origin.setY(c.y() + c.height() - h); break;
    case 1: origin.setY(m_offScreen ? c.y() + c.height() : c.y() + c.height() - h); break;
    case 3: case 4: case 5: origin.setY(c.y() + std::trunc((c.height() - h) / 2.0)); break;
    case 6: case 8: origin.setY(c.y()); break;
    case 7: origin.setY(m_offScreen ? c.y() - h : c.y()); break;
    default: break;
    }
    setLayerFrame(QRectF(origin, size));
}

void QZMapInfoOverlay::slideOut()
{
    if (m_offScreen)
        return;
    m_offScreen = true;
    moveIntoPlaceWithAnimation(true);
}

void QZMapInfoOverlay::slideIn()
{
    if (!m_offScreen)
        return;
    // Only a weak reference enters the delayed block, so an overlay released during the delay is
    // not touched.
    const std::weak_ptr<QZMarker> weak = weak_from_this();
    // Placed off screen at once first, so that the slide starts there.
    moveIntoPlaceWithAnimation(false, [weak] {
        platform::MainQueue::after(kSlideInDelay, [weak] {
            if (const QZMarkerRef overlay = weak.lock())
                static_cast<QZMapInfoOverlay&>(*overlay).slideInDelayed();
        });
    });
}

void QZMapInfoOverlay::slideInDelayed()
{
    m_offScreen = false;
    moveIntoPlaceWithAnimation(true);
}

Color QZMapInfoOverlay::foregroundColorHovering(bool hovering, bool active)
{
    // Hover shows blue, active shows blue darkened by 0.2, and idle shows grey at 0.34375.
    if (hovering || active) {
        const Color blue = QZColors::blueColor();
        return active ? blue.shadow(0.2) : blue;
    }
    return Color::calibratedWhite(0.34375, 1.0);
}

Color QZMapInfoOverlay::backgroundColorWithHighlight(bool highlight)
{
    return Color::calibratedWhite(1.0, highlight ? 0.9 : 0.85);
}

Color QZMapInfoOverlay::borderColorWithHighlight(bool)
{
    return Color::calibratedWhite(1.0, 0.7);
}

Color QZMapInfoOverlay::highlightColor() const
{
    // The rim is nearly clear (0.02) when highlit and 0.15 otherwise.
    return Color::calibratedWhite(1.0, m_highlit ? 0.02 : 0.15);
}

std::vector<QZMapInfoOverlay::BackgroundPath> QZMapInfoOverlay::backgroundPathsWithRect(const QRectF& rect) const
{
    const double r = cornerRadius();
    return {BackgroundPath{BezierPath::roundedRect(rect, r, r), backgroundColor(), borderColor(), highlightColor()}};
}

void QZMapInfoOverlay::drawBackgroundPath(QPainter& painter, const BackgroundPath& background) const
{
    // The focus ring is drawn first, beneath the fill.
    if (m_focusRing)
        platform::drawFocusRing(painter, background.path);
    background.path.fill(painter, background.background);
    if (background.highlight) {
        // An inner rim: the stroke's outer half is clipped away by the path itself.
        painter.save();
        painter.setClipPath(background.path.toPainterPath(), Qt::IntersectClip);
        BezierPath rim = background.path;
        rim.setLineWidth(kInnerRimWidth);
        rim.stroke(painter, background.highlight);
        painter.restore();
    }
    if (background.border) {
        BezierPath outline = background.path;
        outline.setLineWidth(1.0);
        outline.stroke(painter, background.border);
    }
}

void QZMapInfoOverlay::drawBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    painter.save();
    for (const BackgroundPath& path : backgroundPathsWithRect(rect))
        drawBackgroundPath(painter, path);
    painter.restore();
}

void QZMapInfoOverlay::drawImage(QPainter& painter, const platform::Image& image, const QRectF& rect, bool hovering,
                                 bool active)
{
    if (image.isNull() || image.size().isEmpty() || rect.isEmpty())
        return;
    const QRectF fitted = QZAspectFitRect(rect, QRectF(QPointF(), image.size()));
    tintedImageFromTemplate(image, foregroundColorHovering(hovering, active), fitted.size()).drawInRect(painter, fitted);
}

void QZMapInfoOverlay::drawInRect(QPainter& painter, const QRectF& bounds)
{
    const double m = margin();
    // With margin 2 the background is inset 1.5, so the centred one-pixel border spans 1 to 2 and
    // ends at the margin.
    const double edge = m - 0.5;
    drawBackgroundInRect(painter, bounds.adjusted(edge, edge, -edge, -edge));
    const QZEdgeInsets inner = innerMargin();
    const QRectF box = bounds.adjusted(m, m, -m, -m);
    // The bottom inset is applied at the low-y side, and both vertical insets come off the height.
    const QRectF content(box.x() + inner.left, box.y() + inner.bottom, box.width() - inner.left - inner.right,
                         box.height() - inner.top - inner.bottom);
    drawInnerRect(painter, content, bounds);
}

// Empty here, so a plain overlay draws only its background.
void QZMapInfoOverlay::drawInnerRect(QPainter&, const QRectF&, const QRectF&) {}
