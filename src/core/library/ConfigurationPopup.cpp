/*
 * Keeps titles unique when items are added, and clears the selection together with the items in
 * the model. The button-backed popup forwards to the live button; once the button is gone, it
 * builds into the spare menu and drops title and selection changes.
 */
#include "src/core/library/ConfigurationPopup.h"

platform::MenuItem* ConfigurationPopup::addItemWithTitle(const QString& title)
{
    // An existing item with the same title is removed first, so the new item replaces it.
    if (platform::MenuItem* taken = menu().itemWithTitle(title))
        menu().removeItem(taken);
    return menu().addItem(title, QString());
}

void ConfigurationPopupModel::removeAllItems()
{
    ConfigurationPopup::removeAllItems();
    m_selectedItem = nullptr;
}

void PopUpButtonConfigurationPopup::removeAllItems()
{
    if (m_button)
        m_button->removeAllItems();
    else
        m_spare->removeAllItems();
}

platform::MenuItem* PopUpButtonConfigurationPopup::addItemWithTitle(const QString& title)
{
    return m_button ? m_button->addItemWithTitle(title) : ConfigurationPopup::addItemWithTitle(title);
}

void PopUpButtonConfigurationPopup::setTitle(const QString& title)
{
    if (m_button)
        m_button->setTitle(title);
}

void PopUpButtonConfigurationPopup::selectItem(platform::MenuItem* item)
{
    if (m_button)
        m_button->selectItem(item);
}
