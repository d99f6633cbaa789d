#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

// What the configuration menu needs of a pop-up button: a menu of items added by title,
// a title and a selected item. As with the platform's pop-up button, adding a title that
// an item already has replaces that item.
class ConfigurationPopup {
public:
    virtual ~ConfigurationPopup() = default;
    virtual platform::Menu& menu() = 0;
    virtual void removeAllItems() { menu().removeAllItems(); }
    virtual platform::MenuItem* addItemWithTitle(const QString& title);
    virtual void setTitle(const QString& title) = 0;
    // Null selects nothing.
    virtual void selectItem(platform::MenuItem* item) = 0;
};

// The pop-up button's state without a widget: its menu, title and selected item.
class ConfigurationPopupModel : public ConfigurationPopup {
public:
    platform::Menu& menu() override { return *m_menu; }
    void removeAllItems() override;
    void setTitle(const QString& title) override { m_title = title; }
    const QString& title() const { return m_title; }
    void selectItem(platform::MenuItem* item) override { m_selectedItem = item; }
    platform::MenuItem* selectedItem() const { return m_selectedItem; }

private:
    std::shared_ptr<platform::Menu> m_menu = platform::Menu::make();
    QString m_title;
    platform::MenuItem* m_selectedItem = nullptr;
};
