/*
 * One item of the scope bar: it owns a layer placed under the bar's host layer, acts as that
 * layer's delegate and draws itself into it. sizeInFrame works out the preferred size, the
 * trimmable title width and the popup hit zone; the bar reads these, may lower the preferred
 * width, then sets the frame through setLayerFrame. State setters redraw only on a real change.
 * Drawing maps the item's flags and the owner's enabled flag through looks() to QZScopeBarColors
 * colours.
 */
#include "framework/controls/QZScopeBarButton.h"

#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZScopeBarColors.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

constexpr double kPopupIndicatorSide = 8.0;
// Room for the drag grips: 26 points on each side of the title, 20 of which each grip image takes.
constexpr double kDragIndicatorsWidth = 52.0;
// A title never shrinks below 15 points, or below its full width if narrower.
constexpr double kMinimumTitleWidth = 15.0;

// A chevron of at most 8 × 3 points, pointing down (or up when reversed).
void drawArrowInRect(QPainter& painter, const QRectF& rect, const Color& color, bool reverse)
{
    // Example: an 8 × 8 rect gives h 3 and y0 at y + 3, so a down chevron runs (0, 6), (4, 3), (8,
    // 6) from the rect origin in y-up coordinates.
    const double w = std::min(rect.width(), 8.0);
    const double h = std::min(rect.height(), 3.0);
    const double x0 = rect.x() + std::trunc((rect.width() - w) / 2);
    const double y0 = rect.y() + std::round((rect.height() - h) / 2);
    const double e = reverse ? 0.0 : h;
    BezierPath path;
    path.moveTo(QPointF(x0, y0 + e));
    path.lineTo(QPointF(x0 + w / 2, y0 + h - e));
    path.lineTo(QPointF(x0 + w, y0 + e));
    path.setLineWidth(2.0);
    path.stroke(painter, color);
}

void drawPulldownIndicatorInRect(QPainter& painter, const QRectF& rect, const Color& color, const Color& relief)
{
    // The relief copy goes one point lower first, so the main chevron sits on top of it.
    if (relief)
        drawArrowInRect(painter, rect.translated(0, -1), relief, false);
    drawArrowInRect(painter, rect, color, false);
}

void drawPopupIndicatorInRect(QPainter& painter, const QRectF& rect, const Color& color, const Color& relief)
{
    // Example: an 8 × 8 rect gives a 6-wide inset, an upper box at y 4 and a lower box at y 0,
    // each 3 high.
    const QRectF inset = rect.adjusted(1, 0, -1, 0);
    const double upperHeight = std::trunc(inset.height() / 2);
    QRectF upper(inset.x(), inset.y() + inset.height() - upperHeight, inset.width(), upperHeight - 1);
    QRectF lower(inset.x(), inset.y(), inset.width(), std::min(inset.height() - upperHeight, upperHeight) - 1);
    if (relief) {
        drawArrowInRect(painter, upper.translated(0, -1), relief, true);
        drawArrowInRect(painter, lower.translated(0, -1), relief, false);
    }
    drawArrowInRect(painter, upper, color, true);
    drawArrowInRect(painter, lower, color, false);
}

void drawAccessoryShape(QPainter& painter, const QRectF& rect, const Color& color, bool hollow)
{
    // Centres a 9 × 6 outline with a 4 × 2 notch at its lower right; hollow draws only the
    // outline.
    const QPointF o(rect.x() + std::trunc((rect.width() - 9) / 2), rect.y() + std::trunc((rect.height() - 6) / 2));
    BezierPath path;
    path.moveTo(o);
    for (const QPointF corner : {QPointF(0, 6), QPointF(9, 6), QPointF(9, 2), QPointF(5, 2), QPointF(5, 0)})
        path.lineTo(o + corner);
    path.closePath();
    if (!hollow)
        path.fill(painter, color);
    path.setLineWidth(1.0);
    path.stroke(painter, color);
}

void drawAccessoryIndicatorInRect(QPainter& painter, const QRectF& rect, const Color& color, const Color& relief,
                                  bool hollow)
{
    if (relief)
        drawAccessoryShape(painter, rect.translated(0, -1), relief, hollow);
    drawAccessoryShape(painter, rect, color, hollow);
}

// The rectangle an item draws in, from its layer's bounds.
QRectF drawingRectForBounds(const QRectF& bounds)
{
    // Insets one point on each side and shifts half a point left and up: bounds 0, 0, 50 × 20 give
    // 0.5, 1.5, 48 × 18.
    return bounds.adjusted(1, 1, -1, -1).translated(-0.5, 0.5);
}

} // namespace

QZScopeBarButton::QZScopeBarButton(QZScopeBar* owner, Layer& parentLayer, const TextAttributes& textAttributes)
    : m_owner(owner), m_layer(Layer::make()), m_textAttributes(textAttributes)
{
    m_layer->setDelegate(this);
    m_layer->setNeedsDisplayOnBoundsChange(true);
    // With a (0, 0) anchor the layer's position is its frame origin, which setLayerFrame relies
    // on.
    m_layer->setAnchorPoint(QPointF(0, 0));
    addSublayerAndUpdateContentsScale(parentLayer, m_layer);
}

QZScopeBarButton::~QZScopeBarButton()
{
    // Clearing the delegate first keeps the layer from calling into the item while it is torn
    // down.
    m_layer->setDelegate(nullptr);
    m_layer->removeFromSuperlayer();
}

void QZScopeBarButton::redisplay() { m_layer->setNeedsDisplay(); }

#define QZ_SCOPE_SETTER(name, member)                                                                          \
    void QZScopeBarButton::name(bool on)                                                                       \
    {                                                                                                          \
        if (member == on)                                                                                      \
            return;                                                                                            \
        member = on;                                                                                           \
        redisplay();                                                                                           \
    }
QZ_SCOPE_SETTER(setPopupHighlighted, m_popupHighlighted)
QZ_SCOPE_SETTER(setEnabled, m_enabled)
QZ_SCOPE_SETTER(setHidden, m_hidden)
QZ_SCOPE_SETTER(setSelected, m_selected)
QZ_SCOPE_SETTER(setDraggingAway, m_draggingAway)
QZ_SCOPE_SETTER(setDraggingIn, m_draggingIn)
QZ_SCOPE_SETTER(setFocused, m_focused)
QZ_SCOPE_SETTER(setDisplayAccessoryButton, m_displayAccessoryButton)
#undef QZ_SCOPE_SETTER

void QZScopeBarButton::setHighlighted(bool on)
{
    // Clearing the highlight always clears the popup highlight too, even when the item was not
    // highlighted.
    if (!on)
        setPopupHighlighted(false);
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    redisplay();
}

void QZScopeBarButton::setPressed(bool on)
{
    // Releasing always clears the popup press; that alone does not redraw.
    if (!on)
        m_popupPressed = false;
    if (m_pressed == on)
        return;
    m_pressed = on;
    redisplay();
}

void QZScopeBarButton::setTitle(const QString& title)
{
    // QString equality does not tell null from empty: a null title means no title at all, while an
    // empty one is measured as a space.
    if (m_title == title && m_title.isNull() == title.isNull())
        return;
    m_title = title;
    redisplay();
}

void QZScopeBarButton::setImage(const Image& image)
{
    // Images are not compared, so any non-null image redraws.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    redisplay();
}

QSizeF QZScopeBarButton::textSize(const QString& text) const
{
    return textBoundingRect(text, QSizeF(0, 0), UsesLineFragmentOrigin, m_textAttributes).size();
}

// The frame is not used; every derived value is reset first. Example: a 40.3 × 15 title with a
// colour swatch gives 40.3 + 5 + 5, rounded up to 51, then plus 15 and 2: 68 × 20, with 25
// shrinkable.
QSizeF QZScopeBarButton::sizeInFrame(const QRectF&)
{
    m_preferredSize = QSizeF(0, 0);
    m_shrinkableWidth = 0.0;
    m_popupButtonWidth = 0.0;
    double width = 0.0;
    double height = 0.0;
    double titleWidth = 0.0;
    if (m_isSeparator) {
        width = 1.0;
        height = textSize(QStringLiteral("Bg")).height();
    } else {
        if (!m_title.isNull()) {
            const QSizeF size = textSize(m_title.isEmpty() ? QStringLiteral(" ") : m_title);
            width = size.width();
            height = size.height();
            titleWidth = width;
        }
        // A swatch takes up to 5 points and an image up to 10, capped at the line height; without
        // a title they still get one text line's height.
        const double sideLimit = m_color ? 5.0 : (!m_image.isNull() ? 10.0 : 0.0);
        if (sideLimit > 0) {
            if (width == 0 && height == 0) {
                height = textSize(QStringLiteral("Bg")).height();
                if (shouldDisplayPopupButton() && m_splitPopupButton)
                    width += 2;
            } else {
                width += 5;
            }
            width += std::min(sideLimit, height);
        }
        if (shouldDisplayPopupButton()) {
            // The indicator part is 12 points for lines taller than 8, else the height plus 4; the
            // hit zone from the right edge is 7 wider than that part.
            const double part = height > 8 ? 12.0 : height + 4;
            width += part + 1;
            m_popupButtonWidth = part + 7;
        }
        if (m_showsDragIndicators)
            width += kDragIndicatorsWidth;
    }
    if (width > 0 && height > 0) {
        width = std::ceil(width);
        height = std::ceil(height);
        if (m_isLabel) {
            width += 8;
            height += 1;
        } else if (m_isSeparator) {
            width += 8;
        } else {
            width += 15;
            height += 3;
        }
        if (titleWidth > 0)
            m_shrinkableWidth = std::trunc(std::max(0.0, titleWidth - std::min(kMinimumTitleWidth, titleWidth)));
        m_preferredSize = QSizeF(width + 2, height + 2);
    }
    return m_preferredSize;
}

void QZScopeBarButton::setLayerFrame(const QRectF& frame)
{
    m_layer->setBounds(QRectF(QPointF(0, 0), frame.size()));
    m_layer->setPosition(frame.topLeft());
}

bool QZScopeBarButton::pointInPopupButton(QPointF point) const
{
    // The point is in the item layer's coordinates; until sizeInFrame sets a width there is no hit
    // zone.
    if (m_popupButtonWidth <= 0)
        return false;
    const QRectF bounds = m_layer->bounds();
    return bounds.contains(point) && point.x() >= bounds.width() - m_popupButtonWidth;
}

Image QZScopeBarButton::imageRepresentation()
{
    if (m_preferredSize.isEmpty() && m_preferredSize.width() == 0 && m_preferredSize.height() == 0)
        return {};
    const QRectF bounds = m_layer->bounds();
    // Draws at the layer's size and scale with full alpha, even for a hidden item.
    return Image::drawn(bounds.size(), m_layer->contentsScale(),
                        [&](QPainter& painter) { drawInRect(painter, drawingRectForBounds(bounds), 1.0, false); });
}

QZScopeBarButton::Looks QZScopeBarButton::looks() const
{
    // Without an owner the bar counts as enabled. Focus shows as highlight, and a selected,
    // focused item looks pressed.
    const bool barEnabled = !m_owner || m_owner->enabled();
    return Looks{m_draggingIn || !m_enabled || !barEnabled, m_highlighted || m_focused,
                 m_pressed || (m_selected && m_focused), m_selected || m_alwaysSelected};
}

void QZScopeBarButton::drawLayer(Layer& layer, QPainter& context)
{
    context.save();
    drawInRect(context, drawingRectForBounds(layer.bounds()));
    context.restore();
}

std::optional<ActionRef> QZScopeBarButton::actionForLayer(Layer& layer, const QString& key)
{
    // The item's own contents key gets an engaged but empty action; every other layer or key gets
    // nullopt.
    if (&layer == m_layer.get() && key == QLatin1String("contents"))
        return ActionRef();
    return std::nullopt;
}

bool QZScopeBarButton::shouldInheritContentsScale(Layer&, double) { return true; }

void QZScopeBarButton::drawInRect(QPainter& painter, const QRectF& rect)
{
    if (!m_hidden)
        drawInRect(painter, rect, 1.0, false);
}

void QZScopeBarButton::drawInRect(QPainter& painter, const QRectF& rect, double alpha, bool drawTextOnly)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Labels paint the bar's strip behind them, buttons their own rounded background, separators
    // none.
    if (m_isLabel) {
        if (m_owner)
            m_owner->drawBackgroundInButton(painter, *this);
    } else if (!m_isSeparator) {
        drawBackgroundInRect(painter, rect, alpha);
    }
    // An item being dragged away shows only its background.
    if (m_draggingAway)
        return;
    QRectF inner;
    if (m_isLabel)
        inner = QRectF(rect.x() + 8, rect.y() + 2, rect.width() - 8, rect.height() - 1);
    else if (m_isSeparator)
        inner = QRectF(rect.x() + 4, rect.y(), rect.width() - 8, rect.height() - 4);
    else
        inner = QRectF(rect.x() + 8, rect.y() + 2, rect.width() - 15, rect.height() - 3);
    if (m_isSeparator) {
        if (!drawTextOnly)
            drawSeparatorInRect(painter, inner);
        return;
    }
    const Looks look = looks();
    Color textColor = m_isLabel ? QZScopeBarColors::labelTextColor(look.disabled)
                                : QZScopeBarColors::itemTextColor(look.selected, look.highlight, look.pressed,
                                                                  look.disabled, false, Color());
    Color reliefColor = QZScopeBarColors::itemTextReliefColor(look.selected, look.highlight, look.pressed, look.disabled);
    // Partial alpha fades text and relief; the swatch applies alpha itself.
    if (alpha < 1.0) {
        textColor = textColor.withAlpha(alpha);
        if (reliefColor)
            reliefColor = reliefColor.withAlpha(alpha);
    }
    if (m_color) {
        const double s = std::min(inner.height(), 5.0);
        const QRectF square(inner.x(), inner.y() + std::trunc((inner.height() - s) / 2), s, s);
        // While dragging in, the swatch takes the text colour; a highlighted item passes it
        // through highlight(0.2).
        Color swatch = m_draggingIn ? textColor : m_color.withAlpha(alpha);
        if (!m_draggingIn && m_highlighted)
            swatch = swatch.highlight(0.2);
        painter.fillRect(square, swatch.toQColor());
        inner.adjust(s + 5, 0, 0, 0);
    } else if (!m_image.isNull()) {
        const double s = std::min(inner.height(), 10.0);
        // Image alignment 1 puts it at the right end and narrows the title area from the right; 0
        // moves the title past it.
        const double x = m_imageAlignment == 1 ? inner.x() + inner.width() - s : inner.x();
        const QRectF square(x, inner.y() + std::trunc((inner.height() - s) / 2), s, s);
        drawImageInRect(painter, square, textColor,
                        QZScopeBarColors::itemReliefSolidColor(look.selected, look.highlight, look.pressed, look.disabled),
                        QZScopeBarColors::itemReliefAlpha(look.selected, look.highlight, look.pressed, look.disabled));
        if (m_imageAlignment == 0)
            inner.adjust(s + 5, 0, 0, 0);
        else
            inner.setWidth(inner.width() - (s + 5));
    }
    if (shouldDisplayPopupButton()) {
        const double s = std::min(inner.height(), kPopupIndicatorSide);
        inner.setWidth(inner.width() - (s + 5));
        QRectF indicator(inner.x() + inner.width() + 5, inner.y() + std::trunc((inner.height() - s) / 2), s, s);
        if (m_splitPopupButton) {
            const Color background = QZScopeBarColors::itemPopupMenuBackgroundColor(
                look.selected, look.highlight, m_popupHighlighted, look.pressed, look.disabled);
            const Color line = QZScopeBarColors::itemPopupMenuBackgroundSeparatorColor(
                look.selected, look.highlight, m_popupHighlighted, look.pressed, look.disabled);
            // The split background spans from 4 points left of the indicator to the item's right
            // edge, skipped when drawing text only or when both colours are unset.
            if ((background || line) && !drawTextOnly) {
                const double left = indicator.x() - 4;
                drawPopupButtonAtRect(painter, QRectF(left, rect.y(), rect.right() - left, rect.height()), background, line);
            }
        }
        // Drawn one point lower; !drawTextOnly becomes hollow, so the accessory shape is outlined
        // in normal drawing and filled in text-only drawing.
        indicator.translate(0, -1);
        drawIndicatorInRect(painter, indicator, textColor, reliefColor, !drawTextOnly);
    }
    // A null title stops here; an empty one still draws grips.
    if (m_title.isNull())
        return;
    if (m_showsDragIndicators) {
        drawDragIndicatorsInRect(painter, inner, textColor);
        inner.adjust(26, 0, -26, 0);
    }
    // The relief copy goes one point lower, under the real text; labels get none.
    if (reliefColor && !m_isLabel)
        drawTextInRect(painter, inner, QPointF(0, -1), reliefColor);
    drawTextInRect(painter, inner, QPointF(0, 0), textColor);
}

void QZScopeBarButton::drawBackgroundInRect(QPainter& painter, const QRectF& rect, double)
{
    Looks look = looks();
    // Dragging away counts as disabled, and disabled items on a transparent bar draw no
    // background.
    look.disabled = look.disabled || m_draggingAway;
    if (look.disabled && m_owner && m_owner->transparentBackground())
        return;
    const Color color = QZScopeBarColors::itemBackgroundColor(look.selected, look.highlight, look.pressed, look.disabled);
    // The half-point shift undoes drawingRectForBounds': bounds 0, 0, 50 × 20 give a rounded rect
    // at 1, 1, 48 × 18.
    if (color)
        BezierPath::roundedRect(rect.translated(0.5, -0.5), 4, 4).fill(painter, color);
}

void QZScopeBarButton::drawImageInRect(QPainter& painter, const QRectF& rect, const Color& color,
                                       const Color& reliefColor, double reliefAlpha)
{
    const double opacity = m_draggingIn ? 0.5 : 1.0;
    // The origin is truncated to whole points and the box grows by one point each way.
    const QRectF target(std::trunc(rect.x()), std::trunc(rect.y()), rect.width() + 1, rect.height() + 1);
    if (reliefColor)
        tintedImageFromTemplate(m_image, reliefColor, QSizeF(0, 0))
            .drawInRect(painter, target.translated(0, -1), {}, CompositeOperation::SourceOver, reliefAlpha * opacity);
    tintedImageFromTemplate(m_image, color, QSizeF(0, 0))
        .drawInRect(painter, target, {}, CompositeOperation::SourceOver, opacity);
}

void QZScopeBarButton::drawIndicatorInRect(QPainter& painter, const QRectF& rect, const Color& color,
                                           const Color& reliefColor, bool hollow)
{
    // No menu draws the accessory shape, a pulldown menu one down chevron, any other menu the
    // up-and-down pair.
    if (!m_menu)
        drawAccessoryIndicatorInRect(painter, rect, color, reliefColor, hollow);
    else if (m_pulldownButton)
        drawPulldownIndicatorInRect(painter, rect, color, reliefColor);
    else
        drawPopupIndicatorInRect(painter, rect, color, reliefColor);
}

void QZScopeBarButton::drawPopupButtonAtRect(QPainter& painter, const QRectF& rect, const Color& background,
                                             const Color& line)
{
    // Trims a point off top, bottom and right; unselected items get the top point back.
    QRectF part = rect.translated(0.5, -0.5).adjusted(0, 1, -1, -1);
    if (!m_selected && !m_alwaysSelected)
        part.setHeight(part.height() + 1);
    const double left = part.x(), right = part.x() + part.width();
    const double bottom = part.y(), top = part.y() + part.height();
    if (background) {
        BezierPath path;
        path.moveTo(QPointF(left, top));
        path.lineTo(QPointF(right - 4, top));
        path.appendArc(QPointF(right - 4, top - 4), 4, 90, 0, true);
        // Only the right corners are rounded; at 8 high the two arcs meet and the straight right
        // edge is left out.
        if (top - 4 != bottom + 4)
            path.lineTo(QPointF(right, bottom + 4));
        path.appendArc(QPointF(right - 4, bottom + 4), 4, 0, 270, true);
        path.lineTo(QPointF(left, bottom));
        path.closePath();
        path.fill(painter, background);
    }
    if (line) {
        BezierPath stroke;
        stroke.moveTo(QPointF(left + 0.5, top));
        stroke.lineTo(QPointF(left + 0.5, bottom));
        stroke.setLineWidth(1.0);
        stroke.stroke(painter, line);
    }
}

void QZScopeBarButton::drawTextInRect(QPainter& painter, const QRectF& rect, QPointF offset, const Color& color)
{
    // Copying the attributes limits the colour override to this draw.
    TextAttributes attributes = m_textAttributes;
    attributes.foregroundColor = color;
    drawText(painter, m_title, rect.translated(offset), attributes);
}

void QZScopeBarButton::drawSeparatorInRect(QPainter& painter, const QRectF& rect)
{
    // With the owner's empty-separator setting the separator keeps its width but draws no line.
    if (m_owner && m_owner->emptySeparators())
        return;
    const double x = rect.x() + std::trunc(rect.width() / 2);
    BezierPath line;
    line.moveTo(QPointF(x, rect.y()));
    line.lineTo(QPointF(x, rect.y() + rect.height()));
    line.setLineWidth(1.0);
    line.stroke(painter, QZScopeBarColors::barBackgroundSeparatorColor());
}

void QZScopeBarButton::drawDragIndicatorsInRect(QPainter& painter, const QRectF& rect, const Color& color)
{
    // Grip images are looked up by name and tinted to the text colour; a missing image is skipped.
    const auto draw = [&](const QString& name, const QRectF& target) {
        const Image grip = QZImageCache::imageNamed(name);
        if (!grip.isNull())
            tintedImageFromTemplate(grip, color, QSizeF(0, 0)).drawInRect(painter, target);
    };
    draw(QStringLiteral("QZScopeBarButtonDragIndicatorLeft"), QRectF(rect.x(), rect.y(), 20, rect.height()));
    draw(QStringLiteral("QZScopeBarButtonDragIndicatorRight"),
         QRectF(rect.x() + rect.width() - 20, rect.y(), 20, rect.height()));
}
