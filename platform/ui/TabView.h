#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Font;
class TabView;

// One page of a tab view: an identifier, a label and the view it shows. Subclasses may draw
// their label differently.
class TabViewItem {
public:
    TabViewItem() = default;
    TabViewItem(QVariant identifier, QString label, View* view = nullptr)
        : identifier(std::move(identifier)), label(std::move(label)), view(view)
    {
    }
    virtual ~TabViewItem() = default;

    // Draws the label inside its tab (y-up painter of the tab view).
    virtual void drawLabel(QPainter& painter, const QRectF& labelRect, const TabView& tabView, bool selected) const;

    QVariant identifier;
    QString label;
    View* view = nullptr; // owned by the tab view once added
};

// Pages of views of which one shows at a time. The top-tabs form draws a row of tabs above
// the pages and switches on a click, after asking `shouldSelect`; the tab-less forms are
// switched in code.
class TabView : public View {
public:
    enum class Type { TopTabsBezelBorder, NoTabsBezelBorder, NoTabsLineBorder, NoTabsNoBorder };
    static constexpr double kTabHeight = 24.0;

    explicit TabView(const QRectF& frame = QRectF());

    Type tabViewType() const { return m_type; }
    void setTabViewType(Type type);
    int numberOfTabViewItems() const { return static_cast<int>(m_items.size()); }
    const TabViewItem* tabViewItemAtIndex(int index) const;
    TabViewItem* tabViewItemAtIndex(int index);
    int indexOfTabViewItemWithIdentifier(const QVariant& identifier) const;
    void addTabViewItem(const TabViewItem& item);
    void addTabViewItem(std::unique_ptr<TabViewItem> item);
    void removeTabViewItemAtIndex(int index);

    int indexOfSelectedTabViewItem() const { return m_selected; }
    const TabViewItem* selectedTabViewItem() const { return tabViewItemAtIndex(m_selected); }
    void selectTabViewItemAtIndex(int index);
    void selectTabViewItemWithIdentifier(const QVariant& identifier);
    // As a click on the tab: selects it when `shouldSelect` agrees.
    bool clickTabViewItemAtIndex(int index);

    // The area the pages fill: the bounds below the tab row.
    QRectF contentRect() const;
    // A tab's frame in the view's coordinates; empty without tabs.
    QRectF tabRectAtIndex(int index) const;
    int tabIndexAtPoint(QPointF point) const;
    const Font& font() const;

    // Asked before a click selects another page; none means yes.
    std::function<bool(TabView&, int index)> shouldSelect;
    // Told after another page was selected.
    std::function<void(TabView&, int index)> didSelect;

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    void layoutItem(const TabViewItem& item);
    bool showsTabs() const { return m_type == Type::TopTabsBezelBorder; }
    std::vector<double> tabWidths() const;
    Type m_type = Type::NoTabsNoBorder;
    std::vector<std::unique_ptr<TabViewItem>> m_items;
    int m_selected = -1;
};

} // namespace platform
