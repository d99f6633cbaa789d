#include "src/core/library/ConfigurationPopup.h"

platform::MenuItem* ConfigurationPopup::addItemWithTitle(const QString& title)
{
    if (platform::MenuItem* taken = menu().itemWithTitle(title))
        menu().removeItem(taken);
    return menu().addItem(title, QString());
}

void ConfigurationPopupModel::removeAllItems()
{
    ConfigurationPopup::removeAllItems();
    m_selectedItem = nullptr;
}
