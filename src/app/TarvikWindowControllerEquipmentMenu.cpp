// The equipment menu of the activity displays (the window controller is its delegate) and the
// command of its items.
#include "src/app/TarvikWindowController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

using platform::localized;

namespace {

// Every equipment item carries this selector; assignEquipment handles it.
const QString kEquipmentMenuAssignAction = QStringLiteral("assignEquipment:");

void appendSeparatorInMenu(platform::Menu& menu)
{
    // Adds a separator only when the menu already has items, so the menu never starts with one.
    if (menu.numberOfItems() > 0)
        menu.addSeparator();
}

// Retired items only while one of the activities uses them.
bool equipmentQualifiesForMenu(const Equipment& item, const TarvikData::ActivityList& selection)
{
    // A nonzero usage state means at least one selected activity uses the item, so a retired item
    // then still appears.
    return !item.isRetired() || TarvikData::usageStateForEquipmentId(item.uniqueId(), selection) != 0;
}

void buildEquipmentSelectionMenu(platform::Menu& menu, const TarvikEquipment::ItemList& items, bool groupItemsOnly,
                                 const TarvikData::ActivityList& selection)
{
    for (const auto& item : items) {
        // An item counts as a group when its part id list exists and is not empty.
        const bool hasParts = item->partIds() && !item->partIds()->isEmpty();
        // The same item list is passed twice: with true only groups pass, with false only single
        // items pass, and retired items unused by the selection are dropped in both.
        if (hasParts != groupItemsOnly || !equipmentQualifiesForMenu(*item, selection))
            continue;
        const QString title = item->nameAndBrand().value_or(QString());
        platform::MenuItem* menuItem =
            menu.addItem(title.isEmpty() ? localized(QStringLiteral("Equipment:Item:Unnamed")) : title, kEquipmentMenuAssignAction);
        // The item's unique id rides on the menu item; assignEquipment reads it back.
        menuItem->setRepresentedObject(item->uniqueId());
    }
}

} // namespace

void TarvikWindowController::menuNeedsUpdate(platform::Menu& menu)
{
    // The menu is rebuilt from scratch each time it needs an update. Groups come first, then
    // single items, then the manage command.
    menu.removeAllItems();
    if (m_tarvikData && m_tarvikData->equipmentStore()) {
        const TarvikEquipment::ItemList items = m_tarvikData->equipmentStore()->itemsSortedByName();
        const QList<ActivityRef> selection = currentActivitySelection();
        buildEquipmentSelectionMenu(menu, items, true, selection);
        appendSeparatorInMenu(menu);
        buildEquipmentSelectionMenu(menu, items, false, selection);
        appendSeparatorInMenu(menu);
    }
    // The manage command is added even without data or an equipment store.
    menu.addItem(localized(QStringLiteral("UI-MENU:Manage Equipment...")), QStringLiteral("toggleTarvikEquipment:"));
}

void TarvikWindowController::assignEquipment(const platform::ActionArgument& sender)
{
    const platform::MenuItem* item = sender.senderAs<platform::MenuItem>();
    // A sender that is not a menu item gives an empty id, and then nothing happens.
    const QString equipmentId = item ? item->representedObject().toString() : QString();
    const QList<ActivityRef> selection = currentActivitySelection();
    if (!equipmentId.isEmpty() && !selection.isEmpty())
        TarvikData::toggleEquipmentId(equipmentId, selection);
}
