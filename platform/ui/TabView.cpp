/*
 * Keeps owned TabViewItems whose views become hidden subviews of the tab view, and shows only the
 * selected page by hiding every other page's view. Tab geometry is not stored: tabRectAtIndex
 * recomputes it from the label widths on each call, and drawRect, tabIndexAtPoint and mouseDown
 * all go through it. Code selects through selectTabViewItemAtIndex, which swaps the visible view
 * and reports didSelect. A click goes through clickTabViewItemAtIndex, which first asks
 * shouldSelect. Adding the first item selects it, and removing the selected item selects the item
 * that takes its place.
 */
#include "platform/ui/TabView.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Event.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace platform {

namespace {

// Added on each side of a label's measured width, so even an empty label gets a 24-point tab.
constexpr double kTabLabelPadding = 12.0;

} // namespace

// The label is centred on one line and cut at the tail when too long; this default ignores the
// selected flag, which overrides still receive.
void TabViewItem::drawLabel(QPainter& painter, const QRectF& labelRect, const TabView& tabView, bool /*selected*/) const
{
    TextAttributes attributes;
    attributes.font = tabView.font();
    attributes.foregroundColor = SystemColors::controlText();
    ParagraphStyle style;
    style.alignment = TextAlignment::Center;
    style.lineBreakMode = LineBreakMode::TruncateTail;
    attributes.paragraphStyle = style;
    drawText(painter, label, labelRect, attributes);
}

TabView::TabView(const QRectF& frame) : View(frame) {}

void TabView::setTabViewType(Type type)
{
    // Every page is laid out again because contentRect depends on whether the new type shows tabs.
    m_type = type;
    for (const auto& item : m_items)
        layoutItem(*item);
    setNeedsDisplay();
}

const TabViewItem* TabView::tabViewItemAtIndex(int index) const
{
    // Out-of-range indexes, including the -1 of no selection, give null; most callers here use
    // this as their range check.
    return index >= 0 && index < numberOfTabViewItems() ? m_items[index].get() : nullptr;
}

TabViewItem* TabView::tabViewItemAtIndex(int index)
{
    return index >= 0 && index < numberOfTabViewItems() ? m_items[index].get() : nullptr;
}

int TabView::indexOfTabViewItemWithIdentifier(const QVariant& identifier) const
{
    // A linear search where the first equal identifier wins; -1 when none matches.
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (m_items[i]->identifier == identifier)
            return i;
    return -1;
}

const Font& TabView::font() const
{
    // One font shared by every tab view, built on first use.
    static const Font tabFont = Font::systemFont(12.0);
    return tabFont;
}

QRectF TabView::contentRect() const
{
    QRectF rect = bounds();
    // The tab row takes the top kTabHeight of the bounds (tab rects sit at y = height −
    // kTabHeight), so the pages keep the origin and lose that height. The height is clamped to 0
    // when the view is shorter than the row.
    if (showsTabs())
        rect.setHeight(std::max(0.0, rect.height() - kTabHeight));
    return rect;
}

std::vector<double> TabView::tabWidths() const
{
    TextAttributes attributes;
    attributes.font = font();
    std::vector<double> widths;
    for (const auto& item : m_items)
        widths.push_back(std::ceil(textSize(item->label, attributes).width()) + 2 * kTabLabelPadding);
    return widths;
}

QRectF TabView::tabRectAtIndex(int index) const
{
    if (!showsTabs() || !tabViewItemAtIndex(index))
        return {};
    const std::vector<double> widths = tabWidths();
    double total = 0.0;
    for (double width : widths)
        total += width;
    // Tabs shrink together when their labels are wider than the view.
    const double scale = total > bounds().width() && total > 0 ? bounds().width() / total : 1.0;
    // Centres the row: a total of 130 in a 200-wide view starts at floor(35) = 35. When the row is
    // scaled it exactly fills the width, so x starts at 0.
    double x = std::floor((bounds().width() - total * scale) / 2.0);
    // A tab's left edge is the sum of the scaled widths before it.
    for (int i = 0; i < index; ++i)
        x += widths[i] * scale;
    return QRectF(x, bounds().height() - kTabHeight, widths[index] * scale, kTabHeight);
}

int TabView::tabIndexAtPoint(QPointF point) const
{
    // Every probe recomputes all tab rects; without tabs the rects are empty, contain no point,
    // and the result is -1.
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (tabRectAtIndex(i).contains(point))
            return i;
    return -1;
}

void TabView::layoutItem(const TabViewItem& item)
{
    // Items without a view have nothing to lay out.
    if (!item.view)
        return;
    // Pages fill the content area and follow later size changes through the autoresizing mask.
    item.view->setFrame(contentRect());
    item.view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
}

void TabView::addTabViewItem(const TabViewItem& item)
{
    // The item is copied into a plain TabViewItem, so a subclass's drawLabel is not kept; pass a
    // unique_ptr to keep it.
    addTabViewItem(std::make_unique<TabViewItem>(item));
}

void TabView::addTabViewItem(std::unique_ptr<TabViewItem> item)
{
    // The view pointer is read before the move, because the moved-from item no longer holds it.
    View* view = item->view;
    m_items.push_back(std::move(item));
    if (view) {
        addSubview(view);
        layoutItem(*m_items.back());
        // New pages start hidden; only selection shows a page.
        view->setHidden(true);
    }
    // The first item added to an empty or unselected tab view becomes selected, which shows its
    // view.
    if (m_selected < 0)
        selectTabViewItemAtIndex(0);
    setNeedsDisplay();
}

void TabView::removeTabViewItemAtIndex(int index)
{
    if (!tabViewItemAtIndex(index))
        return;
    View* view = m_items[index]->view;
    m_items.erase(m_items.begin() + index);
    if (view) {
        view->removeFromSuperview();
        // The tab view owns page views, so removing an item destroys its view.
        delete view;
    }
    if (m_selected == index) {
        // m_selected is cleared first so the equal-index check in selectTabViewItemAtIndex doesn't
        // skip the item that slid into this index. Removing selected index 2 of 3 selects the new
        // index 1, the new last item. An empty list gives -1 and leaves nothing selected.
        m_selected = -1;
        selectTabViewItemAtIndex(std::min(index, numberOfTabViewItems() - 1));
    } else if (m_selected > index) {
        // Items after the removed one shift down one place, and the selection follows its item.
        --m_selected;
    }
    setNeedsDisplay();
}

void TabView::selectTabViewItemAtIndex(int index)
{
    // Reselecting the current item or an invalid index changes nothing and doesn't call didSelect.
    if (!tabViewItemAtIndex(index) || index == m_selected)
        return;
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (View* view = m_items[i]->view)
            view->setHidden(i != index);
    m_selected = index;
    setNeedsDisplay();
    if (didSelect)
        didSelect(*this, index);
}

void TabView::selectTabViewItemWithIdentifier(const QVariant& identifier)
{
    selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
}

// Returns true only when the selection changed; shouldSelect is not asked for the tab that is
// already selected.
bool TabView::clickTabViewItemAtIndex(int index)
{
    if (!tabViewItemAtIndex(index) || index == m_selected)
        return false;
    if (shouldSelect && !shouldSelect(*this, index))
        return false;
    selectTabViewItemAtIndex(index);
    return true;
}

void TabView::drawRect(QPainter& painter, const QRectF& /*dirtyRect*/)
{
    if (!showsTabs() || m_items.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = contentRect();
    // The line under the tab row that the pages hang from.
    painter.setPen(QPen(SystemColors::controlShadow().toQColor(), 1.0));
    // content.bottom() is where the tab row begins, so the line runs through the middle of the
    // row, across the full width. The rounded row painted next covers it behind the tabs.
    const double lineY = content.bottom() + kTabHeight / 2.0;
    painter.drawLine(QPointF(0, lineY), QPointF(bounds().width(), lineY));
    const QRectF first = tabRectAtIndex(0);
    const QRectF last = tabRectAtIndex(numberOfTabViewItems() - 1);
    // The row spans the first tab's left edge to the last tab's right edge, inset 2 points above
    // and below. The half-point inset puts the 1-point pen on pixel centres.
    const QRectF row = QRectF(first.left(), first.top() + 2, last.right() - first.left(), kTabHeight - 4).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(SystemColors::control().toQColor());
    painter.drawRoundedRect(row, 5, 5);
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        const QRectF tab = tabRectAtIndex(i);
        // The selected tab's fill is clipped to the rounded row, so a selected end tab keeps the
        // rounded corners.
        if (i == m_selected) {
            QPainterPath clip;
            clip.addRoundedRect(row, 5, 5);
            painter.save();
            painter.setClipPath(clip);
            painter.fillRect(tab, SystemColors::selectedControl().toQColor());
            painter.restore();
        } else if (i > 0 && i - 1 != m_selected) {
            painter.drawLine(QPointF(tab.left(), row.top() + 3), QPointF(tab.left(), row.bottom() - 3));
        }
        const double textHeight = std::ceil(font().lineHeight());
        // The label box is one line tall, centred vertically in the tab and inset 4 points on each
        // side.
        const QRectF labelRect(tab.left() + 4, tab.center().y() - textHeight / 2.0, tab.width() - 8, textHeight);
        m_items[i]->drawLabel(painter, labelRect, *this, i == m_selected);
    }
    painter.restore();
}

void TabView::mouseDown(const Event& event)
{
    // The window location is converted into this view's coordinates; a press outside every tab
    // goes on to View::mouseDown.
    const int index = tabIndexAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (index < 0) {
        View::mouseDown(event);
        return;
    }
    clickTabViewItemAtIndex(index);
}

} // namespace platform
