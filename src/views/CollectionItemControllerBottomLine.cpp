// The bottom line (stars, text buttons, tags), the badge, section headers and the summary box.
#include "src/views/CollectionItemController.h"

#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZDrawingUtilities.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::TextAttributes;

namespace {

// Right edge as x plus width.
double maxX(const QRectF& r) { return r.x() + r.width(); }
// Bottom-in-y edge as y plus height; in the y-up painter this is the top of the rect.
double maxY(const QRectF& r) { return r.y() + r.height(); }

// Looks the key up in the shared metric symbol table; callers treat an empty result as no symbol.
QString metricSymbol(const QString& key)
{
    return TarvikResources::sharedResources().metricSymbols().value(key);
}

} // namespace

// In normal mode the stars sit at the right end and the line is narrowed before buttons and tags
// fill it from the left; in condensed mode the stars take the right end of whatever the tags
// leave. With a 100-unit line and 64-unit stars, 32 units remain for buttons and tags.
void CollectionItemController::drawBottomFeatureLine(QPainter& painter, QRectF line, const QRectF& tileRect)
{
    // The origin stays put while the height shrinks by 4, so a 20-unit line becomes 16.
    line.setHeight(line.height() - 4);
    if (!m_condensedMode && m_supportsRatings) {
        const QRectF stars = drawRatings(painter, line);
        // An empty star rect means nothing was drawn, so no width is given up.
        if (!stars.isEmpty())
            line.setWidth(line.width() - stars.width() - 4);
    }
    if (displaysButtons()) {
        line = drawButton(painter, FirstTextButton, line, tileRect);
        line = drawButton(painter, SecondTextButton, line, tileRect);
    }
    line = drawTags(painter, line);
    if (m_condensedMode && m_supportsRatings)
        drawRatings(painter, line);
}

QSizeF CollectionItemController::ratingStarSize() const
{
    // A reference into the mode's slot, so the assignment below fills the cache.
    std::optional<QSizeF>& cached = m_starSize[m_condensedMode ? 1 : 0];
    if (cached)
        return *cached;
    const TextAttributes& attributes = textAttributes(m_condensedMode ? kCollectionItemTextAttributeSymbolCondensed
                                                                      : kCollectionItemTextAttributeSymbolNormal);
    QSizeF size;
    // Both glyphs are measured and the larger rounded-up width and height kept, so either fits the
    // same cell.
    for (const QString& key : {QStringLiteral("rating_on"), QStringLiteral("rating_off")}) {
        const QString glyph = metricSymbol(key);
        // A missing glyph is skipped; if both are missing the size stays 0 by 0 and drawRatings
        // draws nothing.
        if (glyph.isEmpty())
            continue;
        const QSizeF glyphSize = platform::textSize(glyph, attributes);
        size = QSizeF(std::max(size.width(), std::ceil(glyphSize.width())),
                      std::max(size.height(), std::ceil(glyphSize.height())));
    }
    // The size is cached even when empty, so missing glyphs are not looked up again.
    cached = size;
    return size;
}

QSizeF CollectionItemController::sizeForRatings() const
{
    const QSizeF star = ratingStarSize();
    return {5 * star.width() + 4, star.height()};
}

QRectF CollectionItemController::drawRatings(QPainter& painter, const QRectF& line)
{
    const QSizeF star = ratingStarSize();
    const QSizeF all(5 * star.width() + 4, star.height());
    // Without glyphs or with too little room the stored ratings rect is cleared, so no area from
    // an earlier draw of this item remains.
    if (star.isEmpty() || line.width() < all.width()) {
        setRatingsRect(QRectF());
        return {};
    }
    // Right-aligned in the line and given the line's full height.
    const QRectF stars(maxX(line) - all.width(), line.y(), all.width(), line.height());
    const Color flap = primaryIconFlapColor();
    // On a dark flap background the text and relief attributes swap roles in the loop below.
    const bool swap = usesIconFlapColorAsBackground() && isDarkBackground(flap);
    const TextAttributes& text = textAttributes(
        m_condensedMode ? kCollectionItemTextAttributeSymbolCondensed : kCollectionItemTextAttributeSymbolNormal);
    const TextAttributes& relief = textAttributes(m_condensedMode ? kCollectionItemTextAttributeSymbolReliefCondensed
                                                                  : kCollectionItemTextAttributeSymbolReliefNormal);
    // The rating is truncated: 3.7 lights three stars, a missing rating none.
    const int value = int(rating().value_or(0.0));
    // Each of the two glyphs is laid out once for the five stars.
    const platform::MeasuredText on(metricSymbol(QStringLiteral("rating_on")), text);
    const platform::MeasuredText off(metricSymbol(QStringLiteral("rating_off")), text);
    // Vertically centred and truncated to a whole unit.
    const double y = std::trunc(line.y() + (line.height() - star.height()) / 2);
    double x = std::trunc(stars.x());
    // Each cell is one unit wider than a star; the relief copy is drawn one unit lower in y.
    for (int i = 1; i <= 5; ++i, x += star.width() + 1) {
        const QRectF at(x, y, star.width() + 1, star.height());
        (i <= value ? on : off).drawWithRelief(painter, at, swap ? relief : text, at.translated(0, -1), swap ? text : relief);
    }
    // The star area is stored in the item state only after the stars are drawn.
    setRatingsRect(stars);
    return stars;
}

QRectF CollectionItemController::drawButton(QPainter& painter, int button, const QRectF& rect, const QRectF&)
{
    // Suppressing the laps button hides both text buttons, whichever id is asked for.
    if (m_suppressLapsButton)
        return rect;
    const QString text = textForButton(button);
    if (text.isEmpty())
        return rect;
    const QRectF drawn = drawButtonWithText(painter, text, textAttributes(kCollectionItemTextAttributeLaps), rect, false,
                                            true, isButtonPressed(button));
    // Stored even when empty, so a button that did not fit leaves an empty rect in the state.
    setRectOfButton(drawn, button);
    if (drawn.isEmpty())
        return rect;
    // Answers what lies right of the button after a 4-unit gap: a line at x 10, width 100 with a
    // 40-wide button gives x 54, width 56.
    return QRectF(maxX(drawn) + 4, rect.y(), maxX(rect) - maxX(drawn) - 4, rect.height());
}

QRectF CollectionItemController::drawButtonWithText(QPainter& painter, const QString& text, const TextAttributes& attributes,
                                                    const QRectF& rect, bool drawAsTag, bool drawAsButton,
                                                    bool buttonPressed)
{
    const platform::MeasuredText measured(text, attributes);
    const QSizeF size = measured.size();
    // Two units taller than the text: 12-unit text gives height 14.
    const double height = std::ceil(size.height() + 2);
    const double x = rect.x();
    // Centring is truncated and then moved half a unit, so a 1-unit stroke falls on whole pixels.
    const double y = std::trunc(rect.y() + (rect.height() - height) / 2) + 0.5;
    // Ten units of padding, capped by the room to the right edge: 30-unit text gives 40.
    const double width = std::min(std::ceil(size.width() + 10), maxX(rect) - x);
    // A capsule narrower than it is tall is not drawn and an empty rect is answered.
    if (width < height)
        return {};
    const QRectF drawn(x, y, width, height);
    // Text is inset 5 units at each side and 1 at top and bottom, and moved 1 unit up in y when a
    // background is drawn.
    QRectF textRect(x + 5, y + 1, width - 10, height - 2);
    if (drawAsTag || drawAsButton)
        textRect.translate(0, 1);
    if (drawAsTag)
        drawTagBackground(painter, drawn);
    else if (drawAsButton)
        drawButtonBackground(painter, drawn, buttonPressed);
    measured.draw(painter, textRect);
    return drawn;
}

void CollectionItemController::drawButtonBackground(QPainter& painter, const QRectF& rect, bool pressed)
{
    Color start = QZColors::activityCollectionItemButtonGradientBegin();
    Color end = QZColors::activityCollectionItemButtonGradientEnd();
    // A pressed button darkens both gradient ends by 0.2; an invalid end stays invalid so the fill
    // stays flat.
    if (pressed) {
        start = start.shadow(0.2);
        if (end)
            end = end.shadow(0.2);
    }
    drawTagBackground(painter, rect, start, end, QZColors::activityCollectionItemButtonBorder());
}

void CollectionItemController::drawTagBackground(QPainter& painter, const QRectF& rect)
{
    drawTagBackground(painter, rect, tagBackgroundColor(), Color(), tagBorderColor());
}

void CollectionItemController::drawTagBackground(QPainter& painter, const QRectF& rect, const Color& fillStart,
                                                 const Color& fillEnd, const Color& stroke)
{
    // The corner radius is at most 3 and never more than half the height, so short capsules keep
    // straight sides.
    const double radius = std::min(3.0, rect.height() / 2);
    BezierPath path = BezierPath::roundedRect(rect, radius, radius);
    // A valid end colour draws a 270-degree gradient; otherwise the path is filled with the start
    // colour alone.
    if (fillEnd)
        platform::Gradient(fillStart, fillEnd).drawInBezierPath(painter, path, 270);
    else
        path.fill(painter, fillStart);
    path.setLineWidth(1);
    path.stroke(painter, stroke);
}

QRectF CollectionItemController::drawTags(QPainter& painter, const QRectF& rect)
{
    const TextAttributes& attributes = textAttributes(kCollectionItemTextAttributeTag);
    double x = rect.x(), width = rect.width(), used = 0.0;
    for (const QString& tag : tags()) {
        // Placement stops once fewer than 20 units remain.
        if (width < 20)
            break;
        const QRectF drawn = drawButtonWithText(painter, tag, attributes, QRectF(x, rect.y(), width, rect.height()), true,
                                                false, false);
        // A tag too narrow for its height is skipped, but the loop goes on, so a shorter tag after
        // it may still fit.
        if (drawn.isEmpty())
            continue; // narrower than high: left out
        x += drawn.width() + 2;
        width -= drawn.width() + 2;
        used += drawn.width() + 2;
    }
    // The stored span includes the 2-unit gap after the last tag.
    setTagsRect(used > 0 ? QRectF(rect.x(), rect.y(), used, rect.height()) : QRectF());
    // A 4-unit gap follows the tags even when none were drawn: a line at x 0, width 100 with tags
    // 30 and 40 wide gives used 74 and answers x 78, width 22.
    return QRectF(rect.x() + used + 4, rect.y(), rect.width() - used - 4, rect.height());
}

QRectF CollectionItemController::drawBadge(QPainter& painter, const QRectF& itemRect, const QRectF&)
{
    const QString text = badgeText();
    // Only a null text hides the badge.
    if (text.isNull())
        return {};
    const Color color = badgeColor();
    // A valid badge colour runs from its 0.2 shadow to itself; otherwise the red pair is used.
    const Color start = color ? color.shadow(0.2) : QZColors::darkRedColor();
    const Color end = color ? color : QZColors::redColor();
    const double m = m_condensedMode ? 2.0 : 5.0;
    const TextAttributes& attributes =
        textAttributes(m_condensedMode ? kCollectionItemTextAttributeCondensedBadge : kCollectionItemTextAttributeBadge);
    const QSizeF size = platform::textSize(text, attributes);
    const double textWidth = std::ceil(size.width()), textHeight = std::ceil(size.height());
    const double width = textWidth + (m_condensedMode ? 8 : 14);
    const double height = textHeight + (m_condensedMode ? 1 : 3);
    // The badge sits m units in from the right and from the maxY edge, which is the top in the
    // y-up painter.
    QRectF badge(maxX(itemRect) - m - width, maxY(itemRect) - m - height, width, height);
    // When the item is too low for the badge and both margins it becomes a textless dot; a 20 by
    // 12 text in normal mode gives a 34 by 15 badge, so an item lower than 25 gets the dot.
    const bool dot = itemRect.height() < 2 * m + height;
    if (dot)
        badge = QRectF(badge.x(), itemRect.y(), itemRect.height() + 3, itemRect.height());
    // Half the shorter side, so the ends are fully round.
    const double radius = std::trunc(std::min(badge.width(), badge.height()) / 2);
    const BezierPath shape = BezierPath::roundedRect(badge, radius, radius);
    // Only the full badge casts a shadow; the scope rect is widened by 2m on each side so the blur
    // is not cut off.
    if (!dot) {
        platform::Shadow cast;
        cast.setShadowColor(Color::calibratedWhite(0, 0.75));
        cast.setShadowBlurRadius(m);
        platform::ShadowScope scope(painter, cast, badge.adjusted(-2 * m, -2 * m, 2 * m, 2 * m));
        shape.fill(scope.painter(), Color::white());
    } else {
        shape.fill(painter, Color::white());
    }
    // The gradient is drawn 1 unit inside the white shape, leaving a white outline.
    const double innerRadius = std::max(0.0, radius - 1);
    platform::Gradient(start, end)
        .drawInBezierPath(painter, BezierPath::roundedRect(badge.adjusted(1, 1, -1, -1), innerRadius, innerRadius), 90);
    if (!dot) {
        const QRectF at(badge.x() + (m_condensedMode ? 4 : 7), badge.y() + (m_condensedMode ? 1 : 2), textWidth + 1,
                        textHeight);
        platform::drawText(painter, text, at, attributes);
    }
    return badge;
}

void CollectionItemController::drawSection(QPainter& painter, const QString& title, const QString& statusText,
                                           const std::vector<std::pair<Color, double>>& pieColorInfo,
                                           double colorInfoSum, const QRectF& rect, bool isFirstResponder)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawSectionBackgroundInRect(painter, rect);
    QRectF textRect = rect;
    // The pie takes a square of the section's height at its right end, and the text area loses
    // that width.
    if (drawSectionColorInfoPie(painter, pieColorInfo, colorInfoSum, rect, isFirstResponder))
        textRect.setWidth(rect.width() - rect.height());
    // True exactly when the pie shortened the text area.
    const bool pie = textRect.width() != rect.width();
    if (!title.isEmpty())
        drawSectionText(painter, title, statusText, textRect, isFirstResponder && !pie);
    painter.restore();
}

void CollectionItemController::drawSectionBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    BezierPath::rect(rect).fill(painter, QZColors::activityCollectionSectionBackground());
    const Color border = QZColors::activityCollectionSectionBorder();
    // One-unit border lines along both horizontal edges.
    BezierPath::rect(QRectF(rect.x(), maxY(rect) - 1, rect.width(), 1)).fill(painter, border);
    BezierPath::rect(QRectF(rect.x(), rect.y(), rect.width(), 1)).fill(painter, border);
}

bool CollectionItemController::drawSectionColorInfoPie(QPainter& painter,
                                                       const std::vector<std::pair<Color, double>>& info, double sum,
                                                       const QRectF& rect, bool drawFocusRing)
{
    // No entries, a zero or negative sum, or a NaN sum all draw no pie.
    if (info.empty() || !(sum > 0))
        return false;
    // A square at the right end, inset 12 on each side: a 50-unit section gives a 26-unit circle.
    const QRectF circle =
        QRectF(maxX(rect) - rect.height(), rect.y(), rect.height(), rect.height()).adjusted(12, 12, -12, -12);
    if (drawFocusRing)
        drawFocusRingWithPath(painter, BezierPath::ovalInRect(circle.adjusted(-2, -2, 2, 2)));
    QZDrawPie(painter, info, sum, circle);
    return true;
}

void CollectionItemController::drawSectionText(QPainter& painter, const QString& title, const QString& statusText,
                                               const QRectF& rect, bool drawFocusRing)
{
    // The title's left indent is half the height but never below 20: a 50-unit section gives 25.
    const double a = std::max(20.0, std::trunc(rect.height() / 2));
    const TextAttributes& titleAttributes = textAttributes(kCollectionSectionLabelAttribute);
    // The title may use 55 percent of the width left after the indent.
    const double titleLimit = std::trunc((rect.width() - a) * 0.55);
    const QRectF titleBox = platform::textBoundingRect(title, QSizeF(titleLimit, rect.height()),
                                                       platform::UsesLineFragmentOrigin, titleAttributes);
    const double titleHeight = std::min(std::ceil(titleBox.height()), rect.height());
    double y = rect.y() + 10;
    // The title sits 10 units from the y origin; if less than 10 units would remain past it, it is
    // centred instead.
    if (maxY(rect) - (y + titleHeight) < 10)
        y = rect.y() + (rect.height() - titleHeight) / 2;
    const QRectF titleRect(rect.x() + a, y, titleLimit, titleHeight);
    platform::drawText(painter, title, titleRect, titleAttributes);

    if (!statusText.isEmpty()) {
        const TextAttributes& statusAttributes = textAttributes(kCollectionSectionStatusAttribute);
        const double q = std::trunc(a / 2);
        // The status width is the smaller of half the room after both indents and the room the
        // title leaves; a non-positive result drops the status text.
        const double limit = std::min(std::trunc((rect.width() - a - q) / 2), rect.width() - std::ceil(titleBox.width()) - a);
        if (limit > 0) {
            const QRectF box = platform::textBoundingRect(statusText, QSizeF(limit, rect.height()),
                                                          platform::UsesLineFragmentOrigin, statusAttributes);
            const double height = std::min(std::ceil(box.height()), rect.height());
            double statusY = rect.y() + 10;
            if (maxY(rect) - (statusY + height) < 10)
                statusY = rect.y() + (rect.height() - height) / 2;
            // The status text is right-aligned, q units in from the right edge.
            platform::drawText(painter, statusText, QRectF(maxX(rect) - q - limit, statusY, limit, height),
                               statusAttributes);
        }
    }
    if (drawFocusRing) {
        // The focus ring is a 2 by 2 dot centred half the title height left of the title.
        const QPointF centre(titleRect.x() - titleHeight / 2, titleRect.y() + titleHeight / 2);
        drawFocusRingWithPath(painter, BezierPath::ovalInRect(QRectF(centre.x() - 1, centre.y() - 1, 2, 2)));
    }
}

QZMarkerMetrics CollectionItemController::setupSummaryMetrics(const StatusProperties& status) const
{
    // Six fixed rows in display order, each a symbol key paired with a pointer to its status key.
    static const std::pair<const char*, const QString*> rows[] = {
        {"numberOfActivities", &kTarvikDataStatusNumberOfActivitiesKey}, {"duration", &kTarvikDataStatusTotalDurationKey},
        {"distance", &kTarvikDataStatusTotalDistanceKey},                {"calories", &kTarvikDataStatusTotalCaloriesKey},
        {"ascent", &kTarvikDataStatusTotalAscentKey},                    {"descent", &kTarvikDataStatusTotalDescentKey},
    };
    QZMarkerMetrics metrics;
    for (const auto& [metric, key] : rows) {
        const QVariant entry = status.value(*key);
        // Missing entries and entries without a formatted text add no row, so the result may hold
        // fewer than six rows.
        if (!entry.isValid())
            continue;
        const QString text = entry.toMap().value(kTarvikDataStatusFormattedValueKey).toString();
        if (text.isEmpty())
            continue;
        const QString symbol = metricSymbol(QString::fromLatin1(metric));
        // A missing symbol is shown as "?".
        metrics.append(QZMarkerMetric{{kQZMarkerMetricSymbolInfoKey, symbol.isEmpty() ? QStringLiteral("?") : symbol},
                                      {QZMarkerMetricTextInfoKey, text}});
    }
    return metrics;
}

void CollectionItemController::drawSummaryProperties(QPainter& painter, const StatusProperties& status, const QRectF& rect)
{
    const QZMarkerMetrics rows = setupSummaryMetrics(status);
    // With no rows nothing is drawn, not even the box.
    if (rows.isEmpty())
        return;
    const QRectF visible = makeVisibleItemBoundsFromRect(rect);
    const double s = effectiveContentSpacing();
    const double radius = 2 * tileBorderRadius();
    QZMarkerMetricsDrawer drawer(textAttributes(kCollectionItemTextAttributeMetricsScratch), std::nullopt, 0.0);
    drawer.setCondensedMode(m_condensedMode);
    drawer.setTextBackgroundColor(effectiveBackgroundColor());
    drawer.setMetrics(rows);
    const QSizeF content = drawer.sizeOfContent();
    // The box is the content height plus spacing above and below, capped by the rect: 40-unit
    // content with spacing 5 gives 50.
    const double height = std::min(content.height() + 2 * s, rect.height());
    // The box reaches left past the rect by the spacing and twice the border radius, and ends one
    // spacing short of the visible right edge.
    const double left = rect.x() - s - radius;
    const QRectF box(left, maxY(visible) - height, maxX(visible) - s - left, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const BezierPath shape = BezierPath::roundedRect(box, radius, radius);
    shape.fill(painter, QZColors::activityCollectionScratchAreaBackground());
    shape.stroke(painter, QZColors::activityCollectionScratchAreaBorder());
    const QRectF inner = box.adjusted(s, s, -s, -s);
    // Metrics go in several columns only when the inner box is at least as wide as the measured
    // content.
    drawer.drawMetricsInRect(painter, inner, inner.width() >= content.width());
    painter.restore();
}

void CollectionItemController::drawSelectionInRect(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A flat fill with the gradient's start colour, rounded by 5.
    BezierPath::roundedRect(rect, 5, 5).fill(painter, QZColors::collectionSelectionGradientStartMain());
    painter.restore();
}
