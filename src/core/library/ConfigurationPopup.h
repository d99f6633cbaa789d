#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"

#include <QPointer>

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

// The configuration menu on the platform's pop-up button, which the host window owns: a
// pull-down with editing, a plain pop-up list without. Once the button is gone the menu is
// built into a spare menu that nothing shows.
class PopUpButtonConfigurationPopup : public ConfigurationPopup {
public:
    explicit PopUpButtonConfigurationPopup(platform::PopUpButton* button) : m_button(button) {}
    platform::PopUpButton* button() const { return m_button.data(); }

    platform::Menu& menu() override { return m_button ? *m_button->menu() : *m_spare; }
    void removeAllItems() override;
    platform::MenuItem* addItemWithTitle(const QString& title) override;
    void setTitle(const QString& title) override;
    void selectItem(platform::MenuItem* item) override;

private:
    QPointer<platform::PopUpButton> m_button;
    std::shared_ptr<platform::Menu> m_spare = platform::Menu::make();
};
