/*
 * Keeps the bar's ordered list of shared items, whose layers sit under the host layer, and turns
 * their measured sizes into frames and a bar size. sizeInFrame must run before any placement: it
 * re-measures every item, may trim their preferred widths, and sets m_allItemsFit.
 * setItemFramesInRect reads that flag to choose the multiline, two-sided or one-sided layout.
 * Alignment 0 items pack from the left and alignment 1 items from the right. The drop placeholder
 * is held apart from m_items, so lookups and layout passes never see it.
 */
#include "framework/controls/QZScopeBar.h"

#include "framework/controls/QZScopeBarColors.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace platform;

namespace {

constexpr double kGap = 2.0;
constexpr double kSideMargin = 4.0;
constexpr double kBottomMargin = 2.0;
// Twice kSideMargin: sizeInFrame takes it off the frame width to get the room items may use, and
// adds it back to the size it reports.
constexpr double kExtraWidth = 8.0;
constexpr double kExtraHeight = 5.0;

// An item whose measurement found no height (no title, colour, image or separator) reports 0 × 0,
// and this test keeps it out of the totals.
bool hasArea(QSizeF size) { return size.width() > 0 && size.height() > 0; }

// Gaps between n neighbouring items (none for an empty bar).
double gapsBetween(size_t count) { return count > 0 ? kGap * double(count - 1) : 0.0; }

} // namespace

QZScopeBar::QZScopeBar(LayerRef layer, const TextAttributes& buttonTextAttributes,
                       const TextAttributes& labelTextAttributes)
    : m_layer(std::move(layer)), m_buttonTextAttributes(buttonTextAttributes),
      m_labelTextAttributes(labelTextAttributes), m_barBackgroundColor(QZScopeBarColors::barBackgroundColor()),
      m_bottomLineColor(QZScopeBarColors::barBackgroundBottomLineColor())
{
}

// Items are shared, so one may outlive the bar; clearing each owner stops such an item from
// reading the bar's enabled flag or asking it for label backgrounds afterwards.
QZScopeBar::~QZScopeBar()
{
    m_placeHolder.reset();
    for (const ButtonRef& item : m_items)
        item->setOwner(nullptr);
}

// Items

QZScopeBar::ButtonRef QZScopeBar::makeButton(const TextAttributes& attributes)
{
    return std::make_shared<QZScopeBarButton>(this, *m_layer, attributes);
}

// The returned pointer stays valid while the bar, or another holder of the shared item, keeps it;
// alignment 0 joins the left group, 1 the right group.
QZScopeBarButton* QZScopeBar::addButton(const QString& title, const Color& color, const Image& image, int alignment)
{
    ButtonRef button = makeButton(m_buttonTextAttributes);
    button->setTitle(title);
    button->setColor(color);
    button->setImage(image);
    button->setAlignment(alignment);
    m_items.push_back(button);
    return button.get();
}

QZScopeBarButton* QZScopeBar::addLabel(const QString& title)
{
    ButtonRef label = makeButton(m_labelTextAttributes);
    label->setTitle(title);
    label->setIsLabel(true);
    m_items.push_back(label);
    return label.get();
}

QZScopeBarButton* QZScopeBar::addSeparator()
{
    ButtonRef separator = makeButton(m_labelTextAttributes);
    separator->setIsSeparator(true);
    m_items.push_back(separator);
    return separator.get();
}

void QZScopeBar::addButton(const ButtonRef& button)
{
    if (button)
        m_items.push_back(button);
}

// Walks backwards so each erase only disturbs elements already visited; permanent items keep their
// relative order.
void QZScopeBar::clear()
{
    for (auto it = m_items.rbegin(); it != m_items.rend();) {
        if ((*it)->permanent()) {
            ++it;
            continue;
        }
        (*it)->setOwner(nullptr);
        // std::next(it).base() is the forward iterator to *it; wrapping what erase returns gives a
        // reverse iterator on the next element to visit. If nothing else holds the item, its
        // destructor takes its layer out of the host.
        it = std::make_reverse_iterator(m_items.erase(std::next(it).base()));
    }
}

void QZScopeBar::removeButtonRepresentingObject(const void* object)
{
    QZScopeBarButton* button = buttonRepresentingObject(object);
    if (!button)
        return;
    // Detaching the layer here takes it off the bar even if another holder keeps the shared item
    // alive.
    button->layer()->removeFromSuperlayer();
    button->setOwner(nullptr);
    std::erase_if(m_items, [button](const ButtonRef& item) { return item.get() == button; });
}

QZScopeBar::ButtonRef QZScopeBar::sharedButton(const QZScopeBarButton* button) const
{
    for (const ButtonRef& item : m_items)
        if (item.get() == button)
            return item;
    if (m_placeHolder.get() == button)
        return m_placeHolder;
    return {};
}

// Lookup

QZScopeBarButton* QZScopeBar::buttonRepresentingObject(const void* object) const
{
    for (const ButtonRef& item : m_items)
        if (object && item->representedObject().get() == object)
            return item.get();
    return nullptr;
}

QZScopeBarButton* QZScopeBar::findButtonAtPoint(QPointF point) const
{
    // The first item whose frame holds the point decides: a label, separator or hidden item there
    // gives null, even when a later item also covers the point.
    for (const ButtonRef& item : m_items) {
        if (!item->layer()->frame().contains(point))
            continue;
        return item->isLabel() || item->isSeparator() || item->hidden() ? nullptr : item.get();
    }
    return nullptr;
}

QZScopeBarButton* QZScopeBar::firstButton(bool (QZScopeBarButton::*state)() const) const
{
    for (const ButtonRef& item : m_items)
        if ((item.get()->*state)())
            return item.get();
    return nullptr;
}

QZScopeBarButton* QZScopeBar::findHighlightButton() const { return firstButton(&QZScopeBarButton::highlighted); }
QZScopeBarButton* QZScopeBar::findPressedButton() const { return firstButton(&QZScopeBarButton::pressed); }
QZScopeBarButton* QZScopeBar::findSelectedButton() const { return firstButton(&QZScopeBarButton::selected); }

int QZScopeBar::findFocusedButtonIndex() const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->focused())
            return int(i);
    return -1;
}

QZScopeBarButton* QZScopeBar::focusedButton() const { return firstButton(&QZScopeBarButton::focused); }

// Appearance

void QZScopeBar::setBarBackgroundColor(const Color& color)
{
    if (m_barBackgroundColor == color)
        return;
    m_barBackgroundColor = color;
    m_layer->setNeedsDisplay();
}

void QZScopeBar::setBottomLineColor(const Color& color)
{
    if (m_bottomLineColor == color)
        return;
    m_bottomLineColor = color;
    m_layer->setNeedsDisplay();
}

void QZScopeBar::setBackgroundOverlayColor(const Color& color)
{
    if (m_backgroundOverlayColor == color)
        return;
    m_backgroundOverlayColor = color;
    m_layer->setNeedsDisplay();
}

void QZScopeBar::setTransparentBackground(bool on)
{
    if (m_transparentBackground == on)
        return;
    m_transparentBackground = on;
    m_layer->setNeedsDisplay();
}

void QZScopeBar::setGlassBackground(bool on)
{
    if (m_glassBackground == on)
        return;
    m_glassBackground = on;
    m_layer->setNeedsDisplay();
}

// Items are redrawn, not the host, because each item's looks() reads this flag to pick disabled
// colours.
void QZScopeBar::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    updateButtons();
}

void QZScopeBar::updateButtons()
{
    for (const ButtonRef& item : m_items)
        item->layer()->setNeedsDisplay();
}

void QZScopeBar::setNeedsDisplayButtons(bool needsDisplay)
{
    if (needsDisplay)
        updateButtons();
}

// Measuring

QSizeF QZScopeBar::sizeInFrame(const QRectF& frame)
{
    // Each call re-measures every item from scratch, so the trimming below never accumulates
    // across calls. Only alignments 0 and 1 feed the two shrinkable pools.
    m_allItemsFit = true;
    double total = 0.0, leftShrinkable = 0.0, rightShrinkable = 0.0;
    for (const ButtonRef& item : m_items) {
        const QSizeF size = item->sizeInFrame(frame);
        if (hasArea(size))
            total += size.width();
        if (item->alignment() == 0)
            leftShrinkable += item->shrinkableWidth();
        else if (item->alignment() == 1)
            rightShrinkable += item->shrinkableWidth();
    }
    const double required = total + gapsBetween(m_items.size());
    const double available = frame.width() - kExtraWidth;
    const double excess = required - available;
    // Single-line only; the left pool is used up before the right. Example: required 92, available
    // 77 and a left pool of 30 give leftFactor 0.5, so left items lose 15 and right ones nothing.
    // Each division runs only when its pool is positive.
    if (required > 0 && !m_multiline && excess > 0) {
        double leftFactor = 1.0, rightFactor = 1.0;
        if (excess <= leftShrinkable) {
            leftFactor = excess / leftShrinkable;
            rightFactor = 0.0;
        } else if (excess <= leftShrinkable + rightShrinkable) {
            rightFactor = (excess - leftShrinkable) / rightShrinkable;
        } else {
            // Even full trimming overflows, which sends setItemFramesInRect to the one-sided
            // layout.
            m_allItemsFit = false;
        }
        for (const ButtonRef& item : m_items) {
            const double factor = item->alignment() == 0 ? leftFactor : item->alignment() == 1 ? rightFactor : 1.0;
            const QSizeF size = item->preferredSize();
            item->setPreferredSize(QSizeF(size.width() - std::ceil(item->shrinkableWidth() * factor), size.height()));
        }
    }

    double width = 0.0, height = 0.0;
    if (!m_multiline) {
        for (const ButtonRef& item : m_items) {
            const QSizeF size = item->preferredSize();
            if (!hasArea(size))
                continue;
            width += size.width();
            height = std::max(height, size.height());
        }
        if (width > 0)
            width += gapsBetween(m_items.size());
    } else {
        // Rows fill greedily; a row's first item needs no gap and an item fits only if it needs
        // strictly less than the free width. Example: available 92, items 50 and 40 wide, 20 high:
        // the second needs 42 of 42 left and wraps, giving 100 × 47.
        double freeWidth = available, rowHeight = 0.0;
        bool first = true;
        const auto finishRow = [&] {
            if (height > 0 && rowHeight > 0)
                height += kGap;
            height += rowHeight;
        };
        for (const ButtonRef& item : m_items) {
            const QSizeF size = item->preferredSize();
            if (!hasArea(size))
                continue;
            const double needed = size.width() + (first ? 0.0 : kGap);
            if (freeWidth > needed) {
                freeWidth -= needed;
                rowHeight = std::max(rowHeight, size.height());
            } else {
                finishRow();
                freeWidth = available - size.width();
                rowHeight = size.height();
            }
            first = false;
            width = available;
        }
        finishRow();
    }
    if (width == 0 && height == 0)
        return QSizeF(0, 0);
    return QSizeF(width + kExtraWidth, height + kExtraHeight);
}

// Placement

void QZScopeBar::setItemFramesInRect(const QRectF& rect)
{
    // The one-sided path lays the left group from a fixed (kSideMargin, kBottomMargin) origin and
    // starts the right group where the left one ended, so overflow runs past the right edge
    // instead of overlapping.
    if (m_multiline)
        setItemFramesMultilinedInRect(rect);
    else if (m_allItemsFit)
        setItemFramesInRectBidirectionally(rect);
    else
        setItemFramesUniDirectionallyStartingAt(setItemFramesUniDirectionallyStartingAt(
                                                    QRectF(kSideMargin, kBottomMargin, 0, 0), 0),
                                                1);
}

void QZScopeBar::setItemFrames() { setItemFramesInRect(m_layer->bounds()); }

void QZScopeBar::updateLayoutForBounds(const QRectF& bounds)
{
    sizeInFrame(bounds);
    ScopedTransaction transaction(true);
    setItemFrames();
}

double QZScopeBar::centeredItemsOffsetInAvailableWidth(double width) const
{
    // Only the leading run of left-aligned items is centred. Example: width 92 and leading items
    // 30 and 20 wide sum to 52, giving an offset of 20; a wider run gives a negative offset.
    if (!m_centerItems)
        return 0.0;
    double sum = 0.0;
    for (const ButtonRef& item : m_items) {
        if (item->alignment() != 0)
            break;
        if (sum > 0)
            sum += kGap;
        sum += item->preferredSize().width();
    }
    return std::trunc((width - sum) / 2);
}

void QZScopeBar::setItemFramesInRectBidirectionally(const QRectF& rect)
{
    // Right items step back from the right margin, so the first right-aligned item ends up
    // rightmost. Example: x 0, width 100: a 40-wide right item lands at 56. Both groups use
    // kBottomMargin as y, not rect's y.
    double left = rect.x() + kSideMargin + centeredItemsOffsetInAvailableWidth(rect.width() - kExtraWidth);
    double right = rect.x() + rect.width() - kSideMargin;
    for (const ButtonRef& item : m_items) {
        const QSizeF size = item->preferredSize();
        const bool rightAligned = item->alignment() == 1;
        if (rightAligned)
            right -= size.width();
        if (size.isNull())
            continue;
        if (rightAligned) {
            item->setLayerFrame(QRectF(QPointF(right, kBottomMargin), size));
            right -= kGap;
        } else {
            item->setLayerFrame(QRectF(QPointF(left, kBottomMargin), size));
            left += size.width() + kGap;
        }
    }
}

QRectF QZScopeBar::setItemFramesUniDirectionallyStartingAt(QRectF rect, int alignment)
{
    const auto place = [&](const ButtonRef& item) {
        if ((item->alignment() == 1) != (alignment == 1))
            return;
        rect.setSize(item->preferredSize());
        item->setLayerFrame(rect);
        rect.moveLeft(rect.x() + rect.width() + kGap);
    };
    // The right group is walked backwards so that, as in the two-sided layout, its first item ends
    // up rightmost.
    if (alignment == 1)
        std::for_each(m_items.rbegin(), m_items.rend(), place);
    else
        std::for_each(m_items.begin(), m_items.end(), place);
    return rect;
}

void QZScopeBar::setItemFramesMultilinedInRect(const QRectF& rect)
{
    const QRectF row(rect.x() + kSideMargin, rect.y() + kBottomMargin, rect.width() - kExtraWidth,
                     rect.height() - kExtraHeight);
    // Y-up: the first row's top starts 3 points below the rect's top, and each later row moves
    // down by the previous row's height plus a gap.
    QPointF top(rect.x() + kSideMargin, rect.y() + rect.height() - 3);
    double freeWidth = row.width(), rowHeight = 0.0;
    int rowFirst = 0;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QSizeF size = m_items[size_t(i)]->preferredSize();
        // A row always takes its first item, even one wider than the row; freeWidth drops by the
        // width and one gap per item.
        if (freeWidth > size.width() || i == rowFirst) {
            rowHeight = std::max(rowHeight, size.height());
            freeWidth -= size.width() + kGap;
            continue;
        }
        setMultilineItemFramesFromButtonIndex(rowFirst, i - 1, top, row, freeWidth);
        top.ry() -= rowHeight + kGap;
        rowFirst = i;
        rowHeight = size.height();
        freeWidth = row.width() - (size.width() + kGap);
    }
    // The last row gets nothing to spread, so its items stay packed from the left.
    if (rowFirst < int(m_items.size()))
        setMultilineItemFramesFromButtonIndex(rowFirst, int(m_items.size()) - 1, top, row, 0.0);
}

void QZScopeBar::setMultilineItemFramesFromButtonIndex(int first, int last, QPointF lineTopLeft,
                                                       const QRectF& lineRect, double distributeSpace)
{
    const auto place = [&](int index, double x) {
        QZScopeBarButton& item = *m_items[size_t(index)];
        const QSizeF size = item.preferredSize();
        item.setLayerFrame(QRectF(QPointF(x, lineTopLeft.y() - size.height()), size));
    };
    int lastSpread = last;
    // With several items and space to spread, the last item is pinned to the line's right end and
    // each later step adds one share. Example: line x 4, width 92, three 20-wide items and 12 to
    // spread: the last goes to 76, the share is 6, the second lands at 32.
    if (last > first && distributeSpace > 0) {
        place(last, lineTopLeft.x() + lineRect.width() - m_items[size_t(last)]->preferredSize().width());
        lastSpread = last - 1;
    }
    const double extra = distributeSpace / double(lastSpread - first + 1);
    double x = lineTopLeft.x();
    place(first, x);
    for (int i = first + 1; i <= lastSpread; ++i) {
        x += m_items[size_t(i - 1)]->preferredSize().width() + kGap + extra;
        place(i, std::round(x));
    }
}

// Drop placeholder

void QZScopeBar::showPlaceHolderButton(const QString& title, const Color& color, const Image& image,
                                       std::shared_ptr<Menu> menu, bool displayAccessoryButton)
{
    if (m_placeHolder)
        return;
    m_placeHolder = makeButton(m_buttonTextAttributes);
    m_placeHolder->setTitle(title);
    m_placeHolder->setColor(color);
    m_placeHolder->setImage(image);
    m_placeHolder->setMenu(std::move(menu));
    m_placeHolder->setDisplayAccessoryButton(displayAccessoryButton);
    m_placeHolder->setDraggingIn(true);

    // The placeholder goes between the left group's end and the right group's start. Example: left
    // end 120, right start 150, width 40: x 122 leaves no room, so x becomes 108 and the left
    // group moves 14 left.
    const QRectF host = m_layer->frame();
    const QSizeF size = m_placeHolder->sizeInFrame(host);
    double leftMaxX = 0.0, rightMinX = 0.0;
    insertLocationForPlaceHolder(leftMaxX, rightMinX);
    if (rightMinX == double(FLT_MAX))
        rightMinX = host.x() + host.width() - kSideMargin;
    double x = leftMaxX + kGap;
    double leftShift = 0.0, rightShift = 0.0;
    if (!(rightMinX > x + size.width() + kGap)) {
        x = rightMinX - size.width() - kGap;
        leftShift = x - (leftMaxX + kGap);
        // Past the left margin it is clamped there, the right group moves right by the overshoot,
        // and that amount is added to the left shift.
        if (x < host.x() + kSideMargin) {
            rightShift = host.x() + kSideMargin - x;
            leftShift += rightShift;
            x = host.x() + kSideMargin;
        }
    }
    if (leftShift != 0 || rightShift != 0)
        makeRoomForPlaceholder(leftShift, rightShift);
    m_placeHolder->setLayerFrame(QRectF(QPointF(x, kBottomMargin), size));
}

void QZScopeBar::hidePlaceHolderButton()
{
    if (!m_placeHolder)
        return;
    m_placeHolder.reset();
    // Placing again from preferred sizes undoes the shifts makeRoomForPlaceholder applied to layer
    // positions.
    setItemFramesInRect(m_layer->bounds());
}

void QZScopeBar::insertLocationForPlaceHolder(double& leftMaxX, double& rightMinX) const
{
    leftMaxX = 0.0;
    rightMinX = double(FLT_MAX);
    for (const ButtonRef& item : m_items) {
        const QRectF frame = item->layer()->frame();
        if (item->alignment() == 0)
            leftMaxX = std::max(leftMaxX, frame.x() + frame.width());
        else if (item->alignment() == 1)
            rightMinX = std::min(rightMinX, frame.x());
    }
}

void QZScopeBar::makeRoomForPlaceholder(double leftOffsetX, double rightOffsetX)
{
    // Moves layer positions only; preferred sizes stay, so a later placement restores the old
    // frames.
    for (const ButtonRef& item : m_items) {
        const double shift = item->alignment() == 0 ? leftOffsetX : item->alignment() == 1 ? rightOffsetX : 0.0;
        if (shift == 0)
            continue;
        const QPointF position = item->layer()->position();
        item->layer()->setPosition(QPointF(position.x() + shift, position.y()));
    }
}

// Drawing

void QZScopeBar::drawInRect(QPainter& painter, const QRectF& rect)
{
    if (m_transparentBackground && !m_glassBackground)
        return;
    drawBackgroundInRect(painter, rect);
}

void QZScopeBar::drawBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    QRectF strip = rect;
    // Without a bottom line the fill grows one point at its low-y edge, over the row the line
    // would use.
    if (!m_bottomLineColor)
        strip.adjust(0, -1, 0, 0);
    painter.save();
    // Source mode writes the background colour with its own alpha instead of blending; the overlay
    // then blends over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(strip, m_barBackgroundColor.toQColor());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_backgroundOverlayColor)
        painter.fillRect(strip, m_backgroundOverlayColor.toQColor());
    if (m_bottomLineColor) {
        BezierPath line;
        line.moveTo(QPointF(rect.x(), rect.y() + 0.5));
        line.lineTo(QPointF(rect.x() + rect.width(), rect.y() + 0.5));
        line.setLineWidth(1.0);
        line.stroke(painter, m_bottomLineColor);
    }
    painter.restore();
}

void QZScopeBar::drawBackgroundInButton(QPainter& painter, const QZScopeBarButton& button)
{
    // Takes the host-height strip behind the label and converts it into the label layer's
    // coordinates, so a label shows the background the bar draws behind it.
    QRectF behind = button.layer()->frame();
    behind.setY(0);
    behind.setHeight(m_layer->bounds().height());
    drawBackgroundInRect(painter, button.layer()->convertRectFrom(behind, m_layer.get()).translated(0, 0.5));
}
