#pragma once

#include "platform/ui/TabView.h"

// A tab whose label can be drawn greyed, for pages that cannot be chosen.
class ActivityDetailsDisabledTabViewItem : public platform::TabViewItem {
public:
    using TabViewItem::TabViewItem;

    bool drawDisabled() const { return m_drawDisabled; }
    void setDrawDisabled(bool disabled) { m_drawDisabled = disabled; }

    void drawLabel(QPainter& painter, const QRectF& labelRect, const platform::TabView& tabView, bool selected) const override;

private:
    bool m_drawDisabled = false;
};
