/*
 * Gives each status tile an info view made on first request, carrying the tile's key and resizing
 * with the grid's width and bottom margin. On destruction the item deletes the view only if it has
 * no superview; once placed, the parent view holds it.
 */
#include "src/windows/DashboardStatusViewItem.h"

#include "src/windows/DashboardStatusInfoView.h"

#include "platform/ui/Autoresizing.h"

DashboardStatusViewItem::DashboardStatusViewItem(const QString& key) : m_key(key) {}

std::unique_ptr<DashboardStatusViewItem> DashboardStatusViewItem::viewItemWithKey(const QString& key)
{
    return std::make_unique<DashboardStatusViewItem>(key);
}

DashboardStatusViewItem::~DashboardStatusViewItem()
{
    // A view never placed in the grid has no owner but us.
    if (m_view && !m_view->superview())
        delete m_view.data();
}

DashboardStatusInfoView* DashboardStatusViewItem::view()
{
    if (!m_view) {
        m_view = new DashboardStatusInfoView(QRectF());
        m_view->setKey(m_key);
        m_view->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewMinYMargin);
    }
    return m_view;
}
