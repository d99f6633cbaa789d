// Drawing of the tile: selection, body, label tab, header, metric rows and icons on flaps.
#include "src/views/CollectionItemController.h"

#include "framework/drawing/BezierPathAdditions.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Image;
using platform::TextAttributes;

namespace {

// Right edge of a rect; with drawingMaxY it pins the label tab, header, icons and flaps to the
// tile's top-right corner.
double drawingMaxX(const QRectF& r) { return r.x() + r.width(); }
double drawingMaxY(const QRectF& r) { return r.y() + r.height(); } // the top edge, y-up

// Rounds each dimension up on its own, e.g. 12.2×7.0 becomes 13×7, so rects built from measured
// text or button bounds land on whole units.
QSizeF ceilSize(QSizeF size) { return {std::ceil(size.width()), std::ceil(size.height())}; }

} // namespace

// A null color is false here, so an absent flap color never counts as dark; otherwise the cut-off
// is a darkness of 0.5.
bool CollectionItemController::isDarkBackground(const Color& color) const
{
    return color && isDarkerThan(color, 0.5);
}

// In condensed mode the tile's own flap color is ignored: the fixed gradient-begin color is used
// only when m_usePrimaryIconFlapInCondensedMode is set, else an empty Color means no flap.
// drawIcons and imageOfButton both size the primary icon from this value.
Color CollectionItemController::effectivePrimaryFlapColor() const
{
    if (m_condensedMode)
        return m_usePrimaryIconFlapInCondensedMode ? QZColors::activityCollectionItemButtonGradientBegin() : Color();
    return primaryIconFlapColor();
}

// Rounded rect with equal corner radii; doDrawBackground builds both the border shape and the
// one-unit-inset fill shape from it.
BezierPath CollectionItemController::collectionItemPathWithRect(const QRectF& rect, double radius) const
{
    return BezierPath::roundedRect(rect, radius, radius);
}

// Shape of the selection backdrop that drawSelectionIndicator fills and strokes.
BezierPath CollectionItemController::selectionIndicatorPathWithRect(const QRectF& rect, double radius) const
{
    return BezierPath::roundedRect(rect, radius, radius);
}

void CollectionItemController::drawRect(QPainter& painter, const QRectF& itemRect)
{
    // Button hit rects are cleared first; drawIcons registers them again through setRectOfButton,
    // so a button left undrawn this pass cannot be clicked.
    resetButtonRects();
    // Stars and tags that are not drawn this time must not be hit either.
    setRatingsRect(QRectF());
    setTagsRect(QRectF());
    // The full item rect is stored even when nothing is drawn after the visibility check below.
    setRectForKey(itemRect, QStringLiteral("itemBounds"));
    // A visible rect with no width or height ends the pass after the hit rects are cleared.
    const QRectF visible = makeVisibleItemBoundsFromRect(itemRect);
    if (visible.width() <= 0 || visible.height() <= 0)
        return;
    const QSizeF minimum = minimumContentSize();
    // Both sides must reach the minimum: a 120×60 visible rect against a 100×70 minimum gives
    // false, so only the background and badge are drawn.
    const bool fits = visible.width() >= minimum.width() && visible.height() >= minimum.height();
    // The outer save scopes antialiasing to this pass; the inner save at the next step scopes the
    // clip, so after the inner restore the badge is drawn without it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const BezierPath clipPath = drawBackground(painter, itemRect, visible, fits);
    painter.save();
    if (clipsToContentClipPath())
        clipPath.addClip(painter);
    if (fits && hasContent()) {
        const double s = effectiveContentSpacing();
        // Each side moves in by half a unit plus the spacing: with spacing 4, a 200×100 visible
        // rect yields a 191×91 content rect.
        const QRectF content = visible.adjusted(0.5 + s, 0.5 + s, -0.5 - s, -0.5 - s);
        if (m_drawsAdditionalContentBackground)
            drawAdditionalContentBackground(painter, content, visible, clipPath, itemRect);
        drawContentInRect(painter, content, visible, clipPath);
    }
    painter.restore();
    if (!m_skipDrawingBadges)
        drawBadge(painter, itemRect, visible);
    painter.restore();
}

// The selection indicator is painted first so the body covers it; the returned path is the body's
// inner shape, which drawRect uses as the content clip. The top label is always requested here.
BezierPath CollectionItemController::drawBackground(QPainter& painter, const QRectF& itemRect, const QRectF& visibleRect,
                                                    bool fitsContent)
{
    if (m_selected)
        drawSelectionIndicator(painter, itemRect);
    return doDrawBackground(painter, visibleRect, fitsContent, true);
}

void CollectionItemController::drawSelectionIndicator(QPainter& painter, const QRectF& itemRect)
{
    // Half a unit is taken off each side of itemRect before any selection insets are applied.
    QRectF rect = itemRect.adjusted(0.5, 0.5, -0.5, -0.5);
    const CollectionItemInsets& i = m_visibleSelectionInset;
    // With y pointing up, the bottom inset moves y: a 99×49 rect at 0.5,0.5 with insets left 2,
    // right 3, top 4, bottom 1 becomes 94×44 at 2.5,1.5.
    if (!i.isZero())
        rect = QRectF(rect.x() + i.left, rect.y() + i.bottom, rect.width() - i.left - i.right,
                      rect.height() - i.top - i.bottom);
    const BezierPath path = selectionIndicatorPathWithRect(rect, tileSelectionRadius());
    path.fill(painter, selectionGradientStartColor());
    path.stroke(painter, selectionBorderColor());
}

BezierPath CollectionItemController::doDrawBackground(QPainter& painter, const QRectF& visibleRect, bool,
                                                      bool drawTopItemLabel)
{
    const QRectF body = contentRectFromVisibleViewRect(visibleRect);
    // A body of 4 units or less in either direction gets a plain rect fill with no border or
    // label, and that plain rect becomes the clip path.
    if (body.width() > 4 && body.height() > 4) {
        if (drawTopItemLabel && !m_condensedMode && supportsTopItemLabelText())
            drawTopItemLabelTextInRect(painter, visibleRect, body);
        const double radius = tileBorderRadius();
        const BezierPath outer = collectionItemPathWithRect(body, radius);
        // The inner shape is one unit smaller on each side; filling the outer with the border
        // color and then the inner with the background leaves a one-unit border ring.
        BezierPath inner = collectionItemPathWithRect(body.adjusted(1, 1, -1, -1), radius);
        m_fillImages.fill(painter, {{outer, outerBorderColor()}, {inner, effectiveBackgroundColor()}});
        // The inner shape is returned so content clipping stays inside the border.
        return inner;
    }
    BezierPath plain = BezierPath::rect(body);
    plain.fill(painter, effectiveBackgroundColor());
    return plain;
}

void CollectionItemController::drawTopItemLabelTextInRect(QPainter& painter, const QRectF&, const QRectF& contentRect)
{
    const QString text = topItemLabelText();
    if (text.isEmpty())
        return;
    const double s = effectiveContentSpacing();
    // A zero-height rect on the content's top edge; with y up, the tab built from it grows above
    // the body. With spacing 5 it starts 2.5 units in and is 5 units narrower than the content.
    const QRectF r(contentRect.x() + std::trunc(s / 2) + 0.5, drawingMaxY(contentRect) - 0.5, contentRect.width() - s, 0);
    const TextAttributes& attributes = textAttributes(kCollectionItemTextAttributeTopLabel);
    const platform::MeasuredText measured(text, attributes);
    // Room for the text once spacing is kept on both sides of it.
    const double room = r.width() - 2 * s;
    // Text with room to spare measures as it stands; longer text as truncated to the room.
    const bool plain = !text.contains(QLatin1Char('\n')) && !text.back().isSpace();
    // Text holding a newline or ending in whitespace is always measured in the bounded rect.
    // Single-line text uses its own size when room is 0 or less or it fits with half a unit spare:
    // width 80 in room 100 keeps the measured size.
    const QSizeF size = plain && (room <= 0 || measured.size().width() + 0.5 < room)
                            ? measured.size()
                            : platform::textBoundingRect(text, QSizeF(room, 0), platform::UsesLineFragmentOrigin, attributes).size();
    // The tab spans the text plus spacing on both sides, capped at the available width: spacing 4
    // and text 50.3 wide give ceil(58.3) = 59.
    const double width = std::min(r.width(), std::ceil(2 * s + size.width()));
    // Three units taller than the rounded-up text height.
    const QRectF tab(r.x(), r.y(), width, std::ceil(size.height()) + 3);
    const BezierPath outline = bezierPathWithOpenRoundRectCurve(tab, 2, 0, 0, false);
    outline.fill(painter, QZColors::activityCollectionItemButtonGradientBegin().withAlpha(0.5));
    outline.stroke(painter, outerBorderColor());
    // The text is inset by the spacing on both sides and raised 2 units above the tab's lower
    // edge.
    measured.draw(painter, QRectF(r.x() + s, r.y() + 2, width - 2 * s, std::ceil(size.height())));
}

void CollectionItemController::drawContentInRect(QPainter& painter, const QRectF& contentRect, const QRectF& outerBounds,
                                                 const BezierPath&)
{
    QRectF content = contentRect;
    const QSizeF stars = sizeForRatings();
    std::optional<QRectF> strip;
    // A strip for the bottom feature line is kept only when the content is wide enough for the
    // stars, extended features are on and the height is above 80.
    if (content.width() >= stars.width() && supportsExtendedFeatures() && content.height() > 80) {
        // The strip is max(stars height, 16) + 4 tall, e.g. 20 for 12-unit stars, matching the 20
        // units taken off the content's lower edge on the next line.
        strip = QRectF(content.x(), content.y(), content.width(), std::max(stars.height(), 16.0) + 4);
        content = QRectF(content.x(), content.y() + 20, content.width(), content.height() - 20);
    }
    // Graphs take half the content width less 6 when shown: 191 wide gives trunc(95.5) - 6 = 89;
    // in condensed mode or without graphs it is 0.
    const double graphWidth = m_supportsGraphs && !m_condensedMode ? std::trunc(content.width() / 2) - 6 : 0.0;
    if (m_condensedMode) {
        bool drawn = false;
        if (supportsIcons() && supportsExtendedFeatures()) {
            QSizeF smallest;
            QSizeF area = smallIconsAreaSize(&smallest);
            bool noText = false;
            // The full small-icon area needs the content's width and twice its height; otherwise
            // the smallest area is tried and the icon text is dropped.
            if (area.width() > content.width() || 2 * area.height() > content.height()) {
                area = smallest;
                noText = true;
            }
            // Icons are drawn only when the content is more than twice the chosen area's height.
            if (content.width() >= area.width() && content.height() > 2 * area.height()) {
                drawIcons(painter, content, outerBounds, noText);
                // With y up, shrinking the height lowers the top edge, so the header and metrics
                // start below the icon row plus 4 units.
                content.setHeight(content.height() - area.height() - 4);
                drawn = true;
            }
        }
        if (!drawn)
            content.setHeight(content.height() + 3);
    }
    const QRectF header = drawTextAndMetrics(painter, content, graphWidth);
    if (m_supportsGraphs && !m_condensedMode && !m_skipGraph) {
        QRectF graph(drawingMaxX(content) - graphWidth, content.y(), graphWidth, content.height());
        // The graph sits at the content's right edge; if it overlaps the header it loses the
        // header height plus 3 from its top.
        if (!header.isEmpty() && graph.intersects(header))
            graph.setHeight(graph.height() - header.height() - 3);
        // It then loses the same header-to-metrics gap that drawTextAndMetrics leaves, so the
        // graph and the metric rows end level.
        graph.setHeight(graph.height() - additionalHeaderMetricsSpacingWithHeaderHeight(header.height()));
        if (graph.width() > 0 && graph.height() > 0)
            drawGraphs(painter, graph);
    }
    if (supportsIcons() && supportsExtendedFeatures() && !m_condensedMode && !m_skipIcons)
        drawIcons(painter, content, outerBounds, false);
    if (strip && !m_skipIcons)
        drawBottomFeatureLine(painter, *strip, outerBounds);
}

// Draws the header at the top of the content and the metric rows below it, leaving graphWidth free
// on the right. Returns the header rect, or an empty rect when no header was drawn, so the caller
// can avoid it.
QRectF CollectionItemController::drawTextAndMetrics(QPainter& painter, QRectF content, double graphWidth)
{
    QRectF header;
    double h = 0.0;
    const QString text = headerText();
    if (!m_condensedMode && m_supportsHeader && !text.isEmpty()) {
        const TextAttributes& attributes = textAttributes(m_selected ? kCollectionItemTextAttributeHeadingSelected
                                                                     : kCollectionItemTextAttributeHeadingNormal);
        const TextAttributes& relief = textAttributes(m_selected ? kCollectionItemTextAttributeHeadingReliefSelected
                                                                 : kCollectionItemTextAttributeHeadingReliefNormal);
        const platform::MeasuredText measured(text, attributes);
        h = std::ceil(measured.size().height());
        double width = content.width();
        if (supportsIcons()) {
            const Color flap = primaryIconFlapColor();
            const QSizeF icon = primaryIconSizeWithFlapColor(flap);
            // The primary icon's slot is the icon width plus 6 when it has a flap, else a fixed
            // 20.
            width -= flap ? icon.width() + 6 : 20;
            // A secondary icon takes its width, plus 1 when there is no flap. Example: content 191
            // wide, a 16-unit icon with a flap: 191 - 22 = 169, then 153 with the secondary icon.
            if (!secondaryIconWithColor(foregroundColor(m_selected), icon).isNull())
                width -= icon.width() + (flap ? 0 : 1);
            const QString iconText = secondaryIconText();
            // Secondary text takes its rounded-up width plus spacing; 24.3 wide gives 25 + 10,
            // taking the header from 153 to 118.
            if (!iconText.isEmpty())
                width -= std::ceil(platform::textSize(iconText, textAttributes(kCollectionItemTextAttributeWeatherNormal))
                                       .width()) +
                         4 + (m_condensedMode ? 0 : 6);
        }
        // The header height is clamped to the content height so the rect never reaches below the
        // content.
        h = std::min(h, content.height());
        // The header sits on the top edge; a negative width is stored as 0.
        header = QRectF(content.x(), drawingMaxY(content) - h, std::max(0.0, width), h);
        // The relief copy is drawn one unit below the text.
        measured.drawWithRelief(painter, header, attributes, header.translated(0, -1), relief);
        // The metrics lose 1.3 header heights from the top: a 15-unit header takes trunc(19.5) =
        // 19.
        content.setHeight(content.height() - std::trunc(1.3 * h));
    }
    if (m_drawMetrics && !m_skipMetrics) {
        // The gap is 0-based on h, which stays 0 when no header was drawn.
        const double gap = additionalHeaderMetricsSpacingWithHeaderHeight(h);
        const QRectF rows(content.x(), content.y(), content.width() - graphWidth, content.height() - gap);
        if (rows.width() > 0 && rows.height() > 0)
            drawMetricsInRect(painter, rows);
    }
    return header;
}

void CollectionItemController::drawMetricsInRect(QPainter& painter, const QRectF& rect)
{
    // m_metrics is rebuilt by setupMetrics on every draw, so rows from an earlier pass never carry
    // over.
    m_metrics.clear();
    setupMetrics();
    drawMetricsInRect(painter, rect,
                      textAttributes(m_selected ? kCollectionItemTextAttributeMetricsSelected
                                                : kCollectionItemTextAttributeMetricsNormal),
                      textAttributes(m_selected ? kCollectionItemTextAttributeMetricsReliefSelected
                                                : kCollectionItemTextAttributeMetricsReliefNormal),
                      false);
}

// m_metricsDrawer is shared, so every setting is applied again on each call; the relief offset of
// -1 matches the one-unit-down relief used for the header.
void CollectionItemController::drawMetricsInRect(QPainter& painter, const QRectF& rect, const TextAttributes& text,
                                                 const std::optional<TextAttributes>& relief, bool multiColumn)
{
    m_metricsDrawer.setCondensedMode(m_condensedMode);
    m_metricsDrawer.setReliefOffset(-1.0);
    m_metricsDrawer.setTextAttributes(text);
    m_metricsDrawer.setReliefTextAttributes(relief);
    // Set after the attributes: the drawer trades text and relief on a dark background.
    m_metricsDrawer.setTextBackgroundColor(effectiveBackgroundColor());
    m_metricsDrawer.setMetrics(m_metrics);
    m_metricsDrawer.drawMetricsInRectTryFit(painter, rect, tryFitMetricSymbols(), multiColumn);
}

void CollectionItemController::drawIcons(QPainter& painter, const QRectF& content, const QRectF& tile, bool noText)
{
    const Color fg = foregroundColor(m_selected);
    const Color relief = foregroundReliefColor(m_selected);
    const Color flap = effectivePrimaryFlapColor();
    const QSizeF size = primaryIconSizeWithFlapColor(flap);
    // Distances from the content's right and top edges out to the tile's edges, so flaps can reach
    // the tile border.
    const double dx = drawingMaxX(tile) - drawingMaxX(content);
    const double dy = drawingMaxY(tile) - drawingMaxY(content);
    // With a 16-unit icon and dx 9 the flap is 29 units wide; its height is the icon height plus
    // dy plus 3.
    const double flapWidth = size.width() + dx + 4;
    const double flapHeight = size.height() + dy + 3;
    // The primary icon sits in the content's top-right corner, 2 units further left when a flap is
    // drawn behind it.
    const QRectF primaryRect(drawingMaxX(content) - size.width() - (flap ? 2 : 0), drawingMaxY(content) - size.height(), size.width(),
                             size.height());
    const Color tileFlap = primaryIconFlapColor();
    const bool flapBackground = usesIconFlapColorAsBackground() && tileFlap;
    // The primary icon's darkness follows its flap when there is one; without one it follows the
    // tile flap color only when that color serves as the background.
    const bool primaryDark = flap ? isDarkBackground(flap) : flapBackground && isDarkBackground(tileFlap);
    const bool backgroundDark = flapBackground && isDarkBackground(tileFlap);

    // The secondary icon first: its flap tucks under the primary one.
    const Image secondary = secondaryIconWithColor(backgroundDark ? relief : fg, size);
    if (!secondary.isNull()) {
        const Image secondaryRelief = secondaryIconWithColor(backgroundDark ? fg : relief, size);
        // Right edge of the secondary slot, left of the primary icon's slot: content right 191,
        // icon 16, with a flap gives 171.
        const double areaRight = drawingMaxX(content) - (size.width() + 4) - (flap ? 0 : 1);
        const QString text = noText ? QString() : secondaryIconText();
        const TextAttributes& attributes = textAttributes(m_selected ? kCollectionItemTextAttributeWeatherSelected
                                                                     : kCollectionItemTextAttributeWeatherNormal);
        const TextAttributes& reliefAttributes = textAttributes(
            m_selected ? kCollectionItemTextAttributeWeatherReliefSelected : kCollectionItemTextAttributeWeatherReliefNormal);
        const platform::MeasuredText measured(text, attributes);
        const QSizeF textSize = text.isEmpty() ? QSizeF() : ceilSize(measured.size());
        const double extra = m_condensedMode ? 0.0 : 6.0;
        // Text wider than its share of the row is left out.
        const bool drawsText = !text.isEmpty() && textSize.width() <= areaRight - content.x() - size.width() - 2 - extra;
        const double textPart = drawsText ? textSize.width() + 2 : 0.0;
        QRectF iconRect(areaRight - textPart - size.width() - extra, drawingMaxY(content) - size.height(), size.width(),
                        size.height());
        // The button spans icon and text and becomes the secondary hit rect.
        QRectF button(iconRect.x(), iconRect.y(), size.width() + textPart, size.height());
        if (!m_condensedMode) {
            Color color = backgroundColor();
            if (isButtonHighlit(SecondaryIconButton))
                color = color.shadow(0.1);
            const double right = drawingMaxX(button) + 5;
            const double offset = drawingMaxX(tile) - 1.5 - right;
            // The flap uses the background color, 10% darker when highlit, and is shifted so its
            // right end lies 5 units past the button. It has no gradient or shadow and a straight
            // top-right end. The returned flap rect replaces the button, and the icon is centred
            // in it vertically.
            button = drawPrimaryIconFlap(painter, tile, offset, color, false, false, button.width() + 7, flapHeight - 3,
                                         true, true, false);
            iconRect.moveTop(button.y() + (button.height() - size.height()) / 2);
        } else if (isButtonHighlit(SecondaryIconButton)) {
            // Condensed mode draws no flap; a highlit button gets a translucent box instead.
            drawIconHighlight(painter, iconRect, fg);
        }
        doDrawIcon(painter, secondary, secondaryRelief, iconRect);
        if (drawsText) {
            const QRectF textRect(drawingMaxX(iconRect) + 2, iconRect.y() + std::ceil((size.height() - textSize.height()) / 2),
                                  textSize.width(), textSize.height());
            measured.drawWithRelief(painter, textRect, backgroundDark ? reliefAttributes : attributes,
                                    textRect.translated(0, -1), backgroundDark ? attributes : reliefAttributes);
        }
        setRectOfButton(button, SecondaryIconButton);
    }

    QRectF primaryButton = primaryRect;
    const bool highlit = isButtonHighlit(PrimaryIconButton);
    if (flap) {
        Color color = flap;
        // A highlit flap gets 20% lighter when dark and 20% darker when light, so the change stays
        // visible.
        if (highlit && !m_condensedMode)
            color = primaryDark ? color.highlight(0.2) : color.shadow(0.2);
        // Offset 0 keeps the primary flap flush with the tile's right edge; it gets both gradient
        // and shadow, and the pressed flag trims the shadow.
        primaryButton =
            drawPrimaryIconFlap(painter, tile, 0, color, true, true, flapWidth, flapHeight, true, false, highlit);
    }
    const Image icon = primaryIconWithColor(primaryDark ? relief : fg, size);
    if (!icon.isNull()) {
        if (m_condensedMode && highlit)
            drawIconHighlight(painter, primaryRect, fg);
        doDrawIcon(painter, icon, primaryIconWithColor(primaryDark ? fg : relief, size), primaryRect);
    }
    // The hit rect is the flap when there is one, else the icon rect; with neither, no primary
    // button is registered.
    if (flap || !icon.isNull())
        setRectOfButton(primaryButton, PrimaryIconButton);
}

QRectF CollectionItemController::drawPrimaryIconFlap(QPainter& painter, const QRectF& contentRect, double offset,
                                                     const Color& color, bool gradient, bool shadow, double width,
                                                     double height, bool topRightCorner, bool straightEnd, bool pressed)
{
    // Insets the flap by 1.5 units, or 0.5 in condensed mode, from the given rect, then shifts it
    // left by offset.
    const double inset = (m_condensedMode ? 0.0 : 1.0) + 0.5;
    const QRectF r = contentRect.adjusted(inset, inset, -inset, -inset).translated(-offset, 0);
    // The flap hangs from the top-right corner: it runs width units left and, with y up, height
    // units down.
    const double right = drawingMaxX(r), top = drawingMaxY(r), left = right - width, bottom = top - height;
    // Corner radius is 5, or 2 in condensed mode, capped at half of either side: 29×22 gives 5.
    const double corner = std::min({m_condensedMode ? 2.0 : 5.0, width / 2, height / 2});
    // The tapered left end: a quarter-circle-like sweep from the lower edge back up to the top.
    const double taper = std::min(width * 0.45, height * 0.8);

    // The outline stays open so the stroke skips the top edge along the tile border; a closed copy
    // is used for the fills.
    BezierPath outline; // without the top edge
    if (straightEnd) {
        outline.moveTo(QPointF(right, top));
    } else {
        outline.moveTo(QPointF(right - corner, top));
        // Each curveTo takes the end point first, then the two control points.
        outline.curveTo(QPointF(right, top - corner), QPointF(right - corner * 0.45, top), QPointF(right, top - corner * 0.45));
    }
    outline.lineTo(QPointF(right, bottom));
    outline.lineTo(QPointF(left + taper, bottom));
    outline.curveTo(QPointF(left, top), QPointF(left + taper * 0.45, bottom), QPointF(left + taper * 0.1, top - height * 0.4));
    BezierPath shape = outline;
    shape.closePath();

    if (shadow) {
        platform::Shadow cast;
        cast.setShadowColor(Color::calibratedWhite(0.25, 0.4));
        cast.setShadowBlurRadius(3);
        cast.setShadowOffset(topRightCorner ? QSizeF(-1, pressed ? 0 : -1) : QSizeF(1, 1));
        // The shadow scope covers the shape's bounds padded by 6 units, enough for the 3-unit blur
        // plus its 1-unit offset.
        platform::ShadowScope scope(painter, cast, shape.bounds().adjusted(-6, -6, 6, 6));
        shape.fill(scope.painter(), color);
    } else {
        shape.fill(painter, color);
    }
    if (gradient) {
        const platform::Gradient ramp({color.highlight(0.1), color, color.shadow(0.05), color.shadow(0.1), color.shadow(0.2)},
                                      {0.0, 0.3, 0.7, 0.85, 1.0});
        // The gradient is laid over the plain fill, at 90 degrees for flaps in the top-right
        // corner and 270 otherwise.
        ramp.drawInBezierPath(painter, shape, topRightCorner ? 90 : 270);
    }
    outline.setLineWidth(1);
    // The open outline is stroked at width 1 in the fill color darkened by 60%.
    outline.stroke(painter, color.shadow(0.6));
    // The flap's full bounds are returned for callers to use as a hit rect.
    return QRectF(left, bottom, width, height);
}

void CollectionItemController::doDrawIcon(QPainter& painter, const Image& icon, const Image& reliefIcon,
                                          const QRectF& rect)
{
    // Only the position is rounded to whole units; the size is kept.
    const QRectF at(std::round(rect.x()), std::round(rect.y()), rect.width(), rect.height());
    // The relief copy goes first, one unit below, so the icon is drawn over it.
    if (!reliefIcon.isNull())
        reliefIcon.drawInRect(painter, at.translated(0, -1));
    if (!icon.isNull())
        icon.drawInRect(painter, at);
}

void CollectionItemController::drawIconHighlight(QPainter& painter, const QRectF& rect, const Color& color)
{
    // A box half a unit larger than the icon on each side, with radius 3, a 20% fill and a 60%
    // stroke.
    const BezierPath box = BezierPath::roundedRect(rect.adjusted(-0.5, -0.5, 0.5, 0.5), 3, 3);
    box.fill(painter, color.withAlpha(0.2));
    box.stroke(painter, color.withAlpha(0.6));
}

void CollectionItemController::drawFocusRingWithPath(QPainter& painter, const BezierPath& path)
{
    platform::drawFocusRing(painter, path);
}

// Renders a registered button on its own into an image at scale 2.0; an empty hit rect gives a
// null Image.
Image CollectionItemController::imageOfButton(int button)
{
    const QRectF rect = rectOfButton(button);
    if (rect.isEmpty())
        return {};
    const QPointF whole(std::floor(rect.x()), std::floor(rect.y()));
    // The image covers the rect grown out to whole units: x 10.5 with width 20.2 gives origin 10
    // and width ceil(20.7) = 21.
    const QSizeF size = ceilSize(QSizeF(drawingMaxX(rect) - whole.x(), drawingMaxY(rect) - whole.y()));
    return Image::drawn(size, 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-whole);
        const QSizeF iconSize = primaryIconSizeWithFlapColor(effectivePrimaryFlapColor());
        const auto iconAt = [&](double x) {
            return QRectF(x, rect.y() + (rect.height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
        };
        // Icons are drawn black with a white relief here, whatever the selection state.
        if (button == PrimaryIconButton) {
            doDrawIcon(painter, primaryIconWithColor(Color::black(), iconSize),
                       primaryIconWithColor(Color::white(), iconSize),
                       iconAt(rect.x() + (rect.width() - iconSize.width()) / 2));
        } else if (button == SecondaryIconButton) {
            // With text, the icon moves left by a quarter of the button width so icon and text
            // share the space.
            const QRectF icon = iconAt(rect.x() + (rect.width() - iconSize.width()) / 2 -
                                       (secondaryIconText().isEmpty() ? 0.0 : rect.width() / 4));
            doDrawIcon(painter, secondaryIconWithColor(Color::black(), iconSize),
                       secondaryIconWithColor(Color::white(), iconSize), icon);
            const QString text = secondaryIconText();
            if (!text.isEmpty()) {
                const TextAttributes& attributes = textAttributes(kCollectionItemTextAttributeWeatherAnchorButton);
                const QSizeF textSize = ceilSize(platform::textSize(text, attributes));
                const QRectF at(drawingMaxX(icon) + 2, icon.y() + std::ceil((iconSize.height() - textSize.height()) / 2),
                                textSize.width(), textSize.height());
                platform::drawTextWithRelief(painter, text, at, attributes, at.translated(0, -1),
                                             textAttributes(kCollectionItemTextAttributeWeatherAnchorButtonRelief));
            }
        } else {
            // Any other button is drawn from its text with the laps attributes, in the rect grown
            // by one unit at top and bottom.
            drawButtonWithText(painter, textForButton(button), textAttributes(kCollectionItemTextAttributeLaps),
                               rect.adjusted(0, -1, 0, 1), false, true, false);
        }
    });
}
