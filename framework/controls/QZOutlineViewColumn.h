#pragma once

#include "platform/ui/MenuItem.h"
#include "platform/ui/TableColumn.h"

// A table column that knows its item in the header menu.
class QZOutlineViewColumn : public platform::TableColumn {
public:
    using TableColumn::TableColumn;
    platform::MenuItem* menuItem() const { return m_menuItem.get(); }
    void setMenuItem(platform::MenuItem* item) { m_menuItem = item; }

private:
    platform::WeakPtr<platform::MenuItem> m_menuItem;
};
