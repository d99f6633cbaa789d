#include "platform/ui/TabView.h"

namespace platform {

TabView::TabView(const QRectF& frame) : View(frame) {}

const TabViewItem* TabView::tabViewItemAtIndex(int index) const
{
    return index >= 0 && index < numberOfTabViewItems() ? &m_items[index] : nullptr;
}

int TabView::indexOfTabViewItemWithIdentifier(const QVariant& identifier) const
{
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (m_items[i].identifier == identifier)
            return i;
    return -1;
}

void TabView::layoutItem(const TabViewItem& item)
{
    if (!item.view)
        return;
    item.view->setFrame(QRectF(QPointF(0, 0), bounds().size()));
    item.view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
}

void TabView::addTabViewItem(const TabViewItem& item)
{
    m_items.push_back(item);
    if (item.view) {
        addSubview(item.view);
        layoutItem(item);
        item.view->setHidden(true);
    }
    if (m_selected < 0)
        selectTabViewItemAtIndex(0);
}

void TabView::removeTabViewItemAtIndex(int index)
{
    if (!tabViewItemAtIndex(index))
        return;
    View* view = m_items[index].view;
    m_items.erase(m_items.begin() + index);
    if (view) {
        view->removeFromSuperview();
        delete view;
    }
    if (m_selected == index) {
        m_selected = -1;
        selectTabViewItemAtIndex(std::min(index, numberOfTabViewItems() - 1));
    } else if (m_selected > index) {
        --m_selected;
    }
}

void TabView::selectTabViewItemAtIndex(int index)
{
    if (!tabViewItemAtIndex(index) || index == m_selected)
        return;
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (View* view = m_items[i].view)
            view->setHidden(i != index);
    m_selected = index;
    if (didSelect)
        didSelect(*this, index);
}

void TabView::selectTabViewItemWithIdentifier(const QVariant& identifier)
{
    selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
}

} // namespace platform
