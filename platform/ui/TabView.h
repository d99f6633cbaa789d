#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform {

// One page of a tab view: an identifier, a label and the view it shows.
struct TabViewItem {
    QVariant identifier;
    QString label;
    View* view = nullptr; // owned by the tab view once added
};

// Pages of views of which one shows at a time; the tab-less form is the one the forms use,
// switched in code.
class TabView : public View {
public:
    enum class Type { TopTabsBezelBorder, NoTabsBezelBorder, NoTabsLineBorder, NoTabsNoBorder };

    explicit TabView(const QRectF& frame = QRectF());

    Type tabViewType() const { return m_type; }
    void setTabViewType(Type type) { m_type = type; }
    int numberOfTabViewItems() const { return static_cast<int>(m_items.size()); }
    const TabViewItem* tabViewItemAtIndex(int index) const;
    int indexOfTabViewItemWithIdentifier(const QVariant& identifier) const;
    void addTabViewItem(const TabViewItem& item);
    void removeTabViewItemAtIndex(int index);

    int indexOfSelectedTabViewItem() const { return m_selected; }
    const TabViewItem* selectedTabViewItem() const { return tabViewItemAtIndex(m_selected); }
    void selectTabViewItemAtIndex(int index);
    void selectTabViewItemWithIdentifier(const QVariant& identifier);

    // Told after another page was selected.
    std::function<void(TabView&, int index)> didSelect;

private:
    void layoutItem(const TabViewItem& item);
    Type m_type = Type::NoTabsNoBorder;
    std::vector<TabViewItem> m_items;
    int m_selected = -1;
};

} // namespace platform
