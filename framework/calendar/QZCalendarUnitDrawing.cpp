// How a unit draws its layer (background and header), its days and, through the delegate, its
// items and scratch area. Painters are y-up in the drawn layer's coordinates.
#include "framework/calendar/QZCalendarUnitController.h"

#include "framework/common/QZDateRangeFormatter.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Date;
using platform::TextAttributes;

namespace {

// The deep purple style's hue.
constexpr double kDeepPurpleHue = 0.766016713091922;
// Length in seconds of the crossfade used when a day layer that animates its content is redrawn.
constexpr double kDayRedrawFadeDuration = 0.1;

// A very dark, fully saturated colour in the style's hue; alpha lets the body gradient fade it
// toward the bottom.
Color deepPurpleDark(double alpha = 1.0)
{
    return Color::calibratedHSB(kDeepPurpleHue, 1, 0.1, alpha);
}

// Measures once and draws at an origin, first one point lower in the shadow's attributes.
class UnitText {
public:
    // The text is measured once here; the attributes are kept for the relief draw.
    UnitText(const QString& text, const TextAttributes& attributes) : m_text(text, attributes), m_attributes(attributes) {}
    QSizeF size() const { return m_text.size(); }
    void drawAt(QPainter& painter, QPointF origin, const TextAttributes* shadow) const
    {
        const QRectF rect(origin, m_text.size());
        // With shadow attributes the text is drawn in relief: a copy one point lower (y-up, so -1
        // goes down) in the shadow attributes under the main text.
        if (shadow)
            m_text.drawWithRelief(painter, rect, m_attributes, rect.translated(0, -1), *shadow);
        else
            m_text.draw(painter, rect);
    }

private:
    platform::MeasuredText m_text;
    TextAttributes m_attributes;
};

} // namespace

// Layer delegate --------------------------------------------------------------------------------

void QZCalendarUnitController::drawLayer(platform::Layer& layer, QPainter& painter)
{
    // Saved and restored around every branch so clips and render hints set while drawing one layer
    // do not leak into the next.
    painter.save();
    // One delegate serves three kinds of layer: the unit layer and the scratch layer, told apart
    // by identity, and each day layer, found by type.
    if (&layer == m_layer.get()) {
        QRectF headerBackground = headerFrame();
        const double spacing = values().unitHeaderContentSpacing;
        headerBackground.adjust(0, -spacing, 0, 0);
        drawBackgroundInRect(painter, unitVisibleFrame(), daysFrame(), headerBackground);
        drawHeaderInRect(painter, headerFrame());
    } else if (&layer == m_scratchLayer.get()) {
        // The scratch layer stays blank while the scratch area is hidden.
        if (scratchAreaShown())
            drawScratchAreaInRect(painter, layer.bounds());
    } else if (auto* day = dynamic_cast<QZCalendarDayLayer*>(&layer)) {
        drawDayLayer(*day, painter, day->bounds());
    }
    painter.restore();
}

std::optional<platform::ActionRef> QZCalendarUnitController::actionForLayer(platform::Layer& layer, const QString& key)
{
    // Only contents changes get an answer here; every other key returns nullopt.
    if (key != platform::Layer::kContentsKey)
        return std::nullopt;
    const auto* day = dynamic_cast<QZCalendarDayLayer*>(&layer);
    // A day layer flagged to animate its content crossfades its new drawing over 0.1 seconds.
    if (day && day->animateContent())
        return platform::ContentsFadeTransition::make(kDayRedrawFadeDuration, platform::TimingFunction::easeInEaseOut());
    return platform::ActionRef(); // every other redraw replaces the contents at once
}

bool QZCalendarUnitController::shouldInheritContentsScale(platform::Layer&, double)
{
    // Every layer this delegate serves follows its parent's contents scale.
    return true;
}

// Unit background ----------------------------------------------------------------------------------

void QZCalendarUnitController::fillRectWithGradient(QPainter& painter, const QRectF& rect, const Color& from, const Color& to,
                                                    const Color& border)
{
    // The gradient is drawn only when both end colours are set, and the border only when a border
    // colour is set.
    if (from && to)
        platform::Gradient(from, to).drawInRect(painter, rect, 270);
    if (border) {
        // Insetting by half a point makes a 1-point stroke centred on the path land wholly inside
        // the rect on whole pixels: a rect spanning x 0 to 100 is stroked at 0.5 and 99.5.
        BezierPath line = BezierPath::rect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        line.setLineWidth(1);
        line.stroke(painter, border);
    }
}

BezierPath QZCalendarUnitController::unitBorderPathWithRect(const QRectF& rect) const
{
    return BezierPath::roundedRect(rect, values().unitBorderRadius, values().unitBorderRadius);
}

void QZCalendarUnitController::drawBackgroundInRect(QPainter& painter, const QRectF& rect, const QRectF& daysRect,
                                                    const QRectF& headerBackground)
{
    Q_UNUSED(headerBackground); // the palette has no header colours
    // Unless the plain style is on, the whole unit shows the shared background image instead of
    // flat colours.
    if (!preferences()->usesPlainStyleDrawingMode()) {
        drawUnitBackgroundImage(painter, m_layer->bounds());
        return;
    }
    // A transparent background in plain style draws nothing for the unit itself.
    if (preferences()->transparentBackground())
        return;
    bool inRange = true;
    // With out-of-range colouring, a unit counts as in range only if the owner reports an item
    // range that overlaps the unit; no range counts as out of range. Without that preference every
    // unit is in range.
    if (preferences()->colorizesOutOfRangeUnits()) {
        const std::optional<QZCalendarDateRange> items = m_controller ? m_controller->itemDateRange() : std::nullopt;
        inRange = items && items->intersectsRange(m_unitRange);
    }
    painter.fillRect(rect, QZColors::calendarUnitBackgroundColor(inRange).toQColor());
    // An empty Color as the border skips the grid outline.
    fillRectWithGradient(painter, daysRect, QZColors::calendarUnitGridGradientStart(inRange),
                         QZColors::calendarUnitGridGradientEnd(inRange), Color());
}

void QZCalendarUnitController::drawUnitBackgroundImage(QPainter& painter, const QRectF& bounds)
{
    const QSizeF size = bounds.size();
    // An empty size cannot yield an image, so nothing is drawn.
    if (size.isEmpty())
        return;
    // The owner keeps an image by size, so units of equal size reuse it; on a miss one is drawn
    // and handed back to the owner.
    platform::Image image = m_controller ? m_controller->unitBackgroundImageForSize(size) : platform::Image();
    if (image.isNull()) {
        image = makeDeepPurpleBackgroundImage(size);
        if (m_controller)
            m_controller->setUnitBackgroundImage(image, size);
    }
    image.drawInRect(painter, bounds);
}

platform::Image QZCalendarUnitController::makeDeepPurpleBackgroundImage(QSizeF size) const
{
    // Drawn at the layer's contents scale so the stored image matches the layer's pixel density.
    return platform::Image::drawn(size, m_layer->contentsScale(), [&](QPainter& painter) { drawDeepPurpleBackground(painter); });
}

void QZCalendarUnitController::drawDeepPurpleBackground(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = m_layer->bounds();
    const QRectF visible = unitVisibleFrame();
    const BezierPath outline = unitBorderPathWithRect(visible);
    // The shadow blur is the margin less one point, so a margin of 8 gives a blur of 7; a margin
    // of 2 or less gives at most 1 and skips the shadow.
    const double blur = values().unitMargin - 1;
    if (blur > 1) {
        painter.save();
        QPainterPath outside;
        // Odd-even filling of the bounds plus the outline leaves only the ring outside the rounded
        // rect, so the shadow shows around the unit while the white fill that casts it stays
        // clipped away.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(bounds);
        outside.addPath(outline.toPainterPath());
        painter.setClipPath(outside, Qt::IntersectClip);
        platform::Shadow shadow;
        shadow.setShadowBlurRadius(blur);
        shadow.setShadowColor(Color::black().withAlpha(0.55));
        {
            platform::ShadowScope shadowed(painter, shadow, bounds);
            outline.fill(shadowed.painter(), Color::white());
        }
        painter.restore();
    }
    // Nearly opaque for the first 82% of the run, then dropping to 0.91 and finally 0.6 alpha at
    // the far end.
    const platform::Gradient body({deepPurpleDark(), deepPurpleDark(0.99), deepPurpleDark(0.98), deepPurpleDark(0.91), deepPurpleDark(0.6)},
                                  {0, 0.53, 0.82, 0.83, 1});
    body.drawInBezierPath(painter, outline, 180);
    // The edge is inset by half a point so its 1-point stroke falls on whole pixels inside the
    // visible frame.
    BezierPath edge = unitBorderPathWithRect(visible.adjusted(0.5, 0.5, -0.5, -0.5));
    edge.setLineWidth(1);
    edge.stroke(painter, deepPurpleDark());
    // Antialiasing is turned off so the straight days outline, grown by half a point each way,
    // stays a crisp 1-point line on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    BezierPath daysOutline = BezierPath::rect(daysFrame().adjusted(-0.5, -0.5, 0.5, 0.5));
    daysOutline.setLineWidth(1);
    daysOutline.stroke(painter, deepPurpleDark());
    drawHeaderTitleSeparatorInRect(painter, separatorFrame());
}

void QZCalendarUnitController::drawHeaderTitleSeparatorInRect(QPainter& painter, const QRectF& rect) const
{
    // The line sits on a half point at or just below the rect's middle: y 40 with height 5 gives
    // 40 + 2 + 0.5 = 42.5.
    const double y = rect.y() + std::trunc(rect.height() * 0.5) + 0.5;
    // The lines reach past the rect by the unit border less one point on each side, so a border of
    // 3 adds 2 points left and right.
    const double grow = values().unitBorder - 1;
    const double left = rect.x() - grow, right = rect.x() + rect.width() + grow;
    const auto line = [&](double at, const Color& color) {
        BezierPath path;
        path.moveTo(QPointF(left, at));
        path.lineTo(QPointF(right, at));
        path.setLineWidth(1);
        path.stroke(painter, color);
    };
    line(y, Color::calibratedHSB(kDeepPurpleHue, 0.3, 1, 0.4));
    // Being y-up, the dark line lies one point above the light one.
    line(y + 1, deepPurpleDark());
}

// Header ---------------------------------------------------------------------------------------------

void QZCalendarUnitController::drawHeaderInRect(QPainter& painter, const QRectF& rect) const
{
    const TextAttributes* measuring = preferences()->calendarUnitHeadingMeasuringTextAttributes();
    const TextAttributes* heading = preferences()->calendarUnitHeadingTextAttributes();
    const TextAttributes* weekdays = preferences()->calendarWeekdaysTextAttributes();
    // If any of the text attributes or the configuration is missing, the header stays empty.
    if (!measuring || !heading || !weekdays || !m_configuration)
        return;
    const double W = rect.width(), H = rect.height();
    QSizeF titleSize;
    const QString title = headingForWidth(W, &titleSize);
    const UnitText titleText(title, *heading);
    // The title is centred across the width and hangs from the top of the rect (y-up) by the top
    // spacing.
    const QPointF titleOrigin(rect.x() + (W - titleSize.width()) * 0.5, rect.y() + H - (values().unitHeadingSpacingTop + titleSize.height()));
    titleText.drawAt(painter, titleOrigin, preferences()->calendarUnitHeadingTextShadowAttributes());

    // The weekday row gets the height left below the title and its two spacings; each label is
    // centred in that row, measured from the rect's bottom.
    const double rowHeight = H - (titleSize.height() + values().unitHeadingSpacingBottom + values().unitHeadingSpacingTop);
    const int C = columnsInUnit();
    const double spacing = values().unitDayCellSpacing;
    const double scratch = scratchLayerSpace();
    // Columns share the width left after the gaps between them, with the scratch area counted as a
    // fraction of a column: width 700, 7 columns, spacing 1 and no scratch give trunc(694 / 7) =
    // 99.
    const double columnWidth = std::trunc((W - spacing * (C - 1)) / (scratch + C));
    double x = rect.x();
    // The labels start after the scratch area, which takes at least its minimum visible width.
    if (scratch > 0)
        x += std::max(std::trunc(scratch * columnWidth), scratchLayerMinimumVisibleWidth());
    const QStringList names = weekdayLabelsForWidth(columnWidth - 2 * values().unitDayLabelSpacing);
    // Names that do not fit leave the weekday row blank.
    if (names.isEmpty())
        return;
    // Whole points lost to truncation go one each to the columns from the left while any remain:
    // in the example, 700 - 6 - 693 = 1, so the first column becomes 100 wide.
    double extra = std::trunc(W - spacing * (C - 1) - C * columnWidth);
    const TextAttributes* shadow = preferences()->calendarWeekdaysTextShadowAttributes();
    for (int column = 0; column < C; ++column) {
        const QString& name = names.at(column);
        double width = columnWidth;
        if (extra > 0) {
            width += 1;
            extra -= 1;
        }
        const UnitText label(name, *weekdays);
        const QSizeF labelSize = label.size();
        // Each label is centred in its column, rounded down to whole points.
        label.drawAt(painter,
                     QPointF(x + std::trunc((width - labelSize.width()) * 0.5), rect.y() + std::trunc((rowHeight - labelSize.height()) * 0.5)),
                     shadow);
        x += width + spacing;
    }
}

QString QZCalendarUnitController::headingForWidth(double width, QSizeF* size) const
{
    const TextAttributes* measuring = preferences()->calendarUnitHeadingMeasuringTextAttributes();
    const TextAttributes* heading = preferences()->calendarUnitHeadingTextAttributes();
    if (!measuring || !heading)
        return {};
    // The full heading is tried first against the width less its left and right spacing. If it
    // does not fit, the numeric form is used even when that is too wide as well. The full form is
    // measured with the measuring attributes, the numeric one with the heading attributes.
    QString title = headingWithOption(QZDateRangeFormatter::OptionFull);
    QSizeF titleSize = platform::textSize(title, *measuring);
    if (titleSize.width() > width - 2 * values().unitHeadingSpacingLeftRight) {
        title = headingWithOption(QZDateRangeFormatter::OptionNumeric);
        titleSize = platform::textSize(title, *heading);
    }
    if (size)
        *size = titleSize;
    return title;
}

QStringList QZCalendarUnitController::weekdayLabelsForWidth(double width) const
{
    const QStringList names = dayNamesForWidth(width);
    const int C = columnsInUnit();
    // Fewer names than columns gives an empty list, which makes drawHeaderInRect skip the labels.
    if (names.size() < C)
        return {};
    // The lists start with Sunday; the calendar's first weekday counts from 1 = Sunday.
    QStringList ordered;
    // With a first weekday of 2 and 7 columns, column 0 takes names[1] and column 6 wraps round to
    // names[0].
    for (int column = 0; column < C; ++column)
        ordered << names.at((column + m_calendar.firstWeekday() - 1) % C);
    return ordered;
}

// Day cell ---------------------------------------------------------------------------------------

void QZCalendarUnitController::fillBackgroundForDay(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect, Date date) const
{
    // Today is marked only on an in-range day, so a padding day that happens to carry today's date
    // looks like any other padding day.
    const bool isToday = !dayLayer.dateOutsideUnitRange() && m_todayRange.containsDate(date);
    // A transparent background still fills today's cell.
    if (!isToday && preferences()->transparentBackground())
        return;
    const std::optional<QZCalendarDateRange> items = m_controller ? m_controller->itemDateRange() : std::nullopt;
    // Uses the same in-range rule as the unit background, but here it applies whether or not
    // out-of-range colouring is on.
    const bool inRange = items && items->intersectsRange(m_unitRange);
    fillRectWithGradient(painter, rect, QZColors::calendarDayFillGradientStart(inRange, isToday),
                         QZColors::calendarDayFillGradientEnd(inRange, isToday), QZColors::calendarDayBorder(inRange, isToday));
}

QRectF QZCalendarUnitController::dayLayerHighlightBoundsInRect(const QRectF& rect, const QRectF& dayNumberRect) const
{
    const QZEdgeInsets& spacing = values().unitDayNumberSpacing;
    const double left = dayNumberRect.x() - spacing.left;
    const double bottom = dayNumberRect.y() - spacing.bottom;
    // The tab runs from just left of and below the day number, by its spacing, to the cell's
    // top-right corner (y-up), then grows half a point on each side.
    const QRectF tab(left, bottom, rect.x() + rect.width() - left, rect.y() + rect.height() - bottom);
    return tab.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void QZCalendarUnitController::drawDayLayerHighlightInBounds(QPainter& painter, const QRectF& bounds, int state, bool drawShadow) const
{
    const bool plain = preferences()->usesPlainStyleDrawingMode();
    // In plain style a day with no highlight draws nothing; otherwise even the resting state draws
    // a tab in the style's tint.
    if (state == QZCalendarDayHighlightNone && plain)
        return;
    const double x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
    const double r = values().unitDayNumberRadius;
    BezierPath tab;
    // The outline runs along the top and down the right side, which are the cell's own edges, then
    // back along the bottom to an arc of radius r at the lower-left corner; the 1-point insets
    // keep the edges inside the bounds.
    tab.moveTo(QPointF(x, y + h - 1));
    tab.lineTo(QPointF(x + w - 1, y + h - 1));
    tab.lineTo(QPointF(x + w - 1, y));
    tab.lineTo(QPointF(x + r, y));
    tab.appendArc(QPointF(x + r, y + r), r, 270, 180, true);
    tab.closePath();
    Color fill;
    // Opacity rises from shown to hot to pressed; any other state, including none, gets the faint
    // hue tint.
    switch (state) {
    case QZCalendarDayHighlightShown: fill = Color::white().withAlpha(0.5); break;
    case QZCalendarDayHighlightHot: fill = Color::white().withAlpha(0.8); break;
    case QZCalendarDayHighlightPressed: fill = Color::white().withAlpha(0.95); break;
    default: fill = Color::calibratedHSB(kDeepPurpleHue, 0.07, 1, 0.8); break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow is drawn only outside plain style and when asked; the shadow area is grown by 6
    // points to hold the blur and the 2-point downward offset.
    if (drawShadow && !plain) {
        platform::Shadow shadow;
        shadow.setShadowBlurRadius(3);
        shadow.setShadowOffset(QSizeF(0, -2));
        shadow.setShadowColor(Color::black().withAlpha(0.5));
        platform::ShadowScope shadowed(painter, shadow, bounds.adjusted(-6, -6, 6, 6));
        tab.fill(shadowed.painter(), fill);
    } else {
        tab.fill(painter, fill);
    }
    // The resting tab also gets an edge along its bottom, rounded corner and left side, dark when
    // the shadow flag is set and light grey otherwise.
    if (state == QZCalendarDayHighlightNone) {
        BezierPath edge;
        edge.moveTo(QPointF(x + w - 1, y));
        edge.lineTo(QPointF(x + r, y));
        edge.appendArc(QPointF(x + r, y + r), r, 270, 180, true);
        edge.lineTo(QPointF(x, y + h - 1));
        edge.setLineWidth(1);
        edge.stroke(painter, drawShadow ? deepPurpleDark() : Color::calibratedWhite(0.8));
    }
    painter.restore();
}

void QZCalendarUnitController::drawDayLayer(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect)
{
    dayLayer.setDrawCounter(dayLayer.drawCounter() + 1);
    const Date date = dayLayer.date();
    fillBackgroundForDay(dayLayer, painter, rect, date);
    const double cellBorder = values().unitDayCellBorder;
    // Items are laid out inside the cell border.
    QRectF itemArea = rect.adjusted(cellBorder, cellBorder, -cellBorder, -cellBorder);
    const bool inRange = !dayLayer.dateOutsideUnitRange();
    const TextAttributes* numberAttributes =
        inRange ? preferences()->calendarDayNumberTextAttributes() : preferences()->calendarDayNumberFadedTextAttributes();
    const TextAttributes* shadowAttributes =
        inRange ? preferences()->calendarDayNumberTextShadowAttributes() : preferences()->calendarDayNumberFadedTextShadowAttributes();
    // Without number attributes only the background is drawn, and the visible contents rect and
    // highlight bounds keep their earlier values.
    if (!numberAttributes)
        return;
    // The shared formatter is set to the day-of-month pattern each time, since other drawing may
    // set a different pattern on it.
    m_dateFormatter->setDateFormat(QStringLiteral("d"));
    const QString number = m_dateFormatter->stringFromDate(date);
    const UnitText numberText(number, *numberAttributes);
    const QSizeF numberSize = numberText.size();
    const QZEdgeInsets& spacing = values().unitDayNumberSpacing;
    // The number sits in the cell's top-right corner (y-up), inset by the right and top spacing.
    const QPointF numberOrigin(rect.x() + rect.width() - numberSize.width() - spacing.right,
                               rect.y() + rect.height() - numberSize.height() - spacing.top);
    // Padding days get an empty highlight rect.
    const QRectF highlightBounds = inRange ? dayLayerHighlightBoundsInRect(rect, QRectF(numberOrigin, numberSize)) : QRectF();
    const bool numbersOnTop = values().unitDayNumbersOnTop;
    // Numbers below items: the highlight and number are drawn first and items over them. Numbers
    // on top: items first, then highlight and number over them. Padding days always get their
    // number here and never get items.
    if (!numbersOnTop && inRange && dayLayer.highlightState() != QZCalendarDayHighlightNone)
        drawDayLayerHighlightInBounds(painter, highlightBounds, dayLayer.highlightState(), false);
    if (!numbersOnTop || !inRange)
        numberText.drawAt(painter, numberOrigin, shadowAttributes);
    if (inRange) {
        // Unless the item fills the day, the item area gives up the tab's height at its top (y-up)
        // so items stay clear of the number.
        if (!values().fillsDay)
            itemArea.setHeight(itemArea.height() - highlightBounds.height());
        // Recorded so itemForPoint hit-tests the same area the items were laid out in.
        dayLayer.setVisibleContentsRect(itemArea);
        const bool hasItems = drawItemContentForDayLayer(dayLayer, painter, itemArea);
        if (numbersOnTop) {
            // On top, the tab is drawn with a shadow only when the day has items.
            drawDayLayerHighlightInBounds(painter, highlightBounds, dayLayer.highlightState(), hasItems);
            const TextAttributes* noItems = preferences()->calendarDayNumberTextNoItemsAttributes();
            // A day with no items shows its number in the no-items attributes when those are set.
            if (!hasItems && noItems)
                UnitText(number, *noItems).drawAt(painter, numberOrigin, shadowAttributes);
            else
                numberText.drawAt(painter, numberOrigin, shadowAttributes);
        }
    }
    // Stored on the day layer for later use, and empty for padding days.
    dayLayer.setHighlightBounds(highlightBounds);
}

bool QZCalendarUnitController::drawItemContentForDayLayer(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect)
{
    if (!m_controller)
        return false;
    // A day with no items returns false, which draws its number tab without a shadow.
    const QZCalendarItems items = m_controller->itemsForDay(dayLayer.date(), true);
    if (items.empty())
        return false;
    const int count = static_cast<int>(items.size());
    const QZCalendarItemSet& selection = m_controller->currentSelectedObjects();
    // Items are drawn in index order, so later items lie over earlier ones.
    for (int index = 0; index < count; ++index) {
        const QRectF itemRect = frameRectForItemAtIndex(index, count, rect);
        // A day whose items do not fit at the smallest size shows none of them.
        if (itemRect.isEmpty() || !m_delegate)
            continue;
        const QZCalendarItem& item = items[static_cast<size_t>(index)];
        painter.save();
        // The painter state is saved around each call so one item's drawing cannot affect the
        // next; the delegate also learns whether the item is in the current selection.
        m_delegate->calendarViewDrawItem(m_controller->containerView(), item, dayLayer, painter, itemRect, false,
                                         selection.count(item) > 0, index);
        painter.restore();
    }
    // Returns true whenever the day has items, even if none of them fitted or there is no
    // delegate.
    return true;
}

// Scratch area ------------------------------------------------------------------------------------

void QZCalendarUnitController::drawScratchAreaInRect(QPainter& painter, const QRectF& rect)
{
    // Without an owner or a delegate there are no items to summarise and nobody to draw them.
    if (!m_controller || !m_delegate)
        return;
    QZCalendarItems items;
    // Unlike enumerateDayItems, every day layer contributes here, padding days included.
    for (const QZCalendarDayLayerRef& day : m_dayLayers) {
        const QZCalendarItems dayItems = m_controller->itemsForDay(day->date(), false);
        items.insert(items.end(), dayItems.begin(), dayItems.end());
    }
    m_delegate->calendarViewDrawScratchArea(m_controller->containerView(), painter, rect, *this, items);
}
