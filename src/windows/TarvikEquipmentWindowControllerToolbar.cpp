// The equipment window's toolbar: the view switch, the window features and the action menu.
#include "src/windows/TarvikEquipmentWindowController.h"
#include "src/windows/base/ToolbarSegmentedControl.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

using platform::localized;
using platform::SegmentedControl;
namespace EquipmentItem = TarvikEquipmentToolbarItem;

// The three equipment items plus the standard flexible space, separator and space are all that the
// customization palette offers.
QStringList TarvikEquipmentWindowController::toolbarAllowedItemIdentifierList()
{
    return {EquipmentItem::Action, EquipmentItem::WindowFeatures, EquipmentItem::View,
            platform::ToolbarFlexibleSpaceItemIdentifier, platform::ToolbarSeparatorItemIdentifier,
            platform::ToolbarSpaceItemIdentifier};
}

QStringList TarvikEquipmentWindowController::toolbarDefaultItemIdentifierList()
{
    using platform::ToolbarFlexibleSpaceItemIdentifier;
    using platform::ToolbarSpaceItemIdentifier;
    // By default the view switch, the action menu and the window features sit between two flexible
    // spaces, with a fixed space between each pair.
    return {ToolbarFlexibleSpaceItemIdentifier, EquipmentItem::View,           ToolbarSpaceItemIdentifier,
            EquipmentItem::Action,             ToolbarSpaceItemIdentifier,     EquipmentItem::WindowFeatures,
            ToolbarFlexibleSpaceItemIdentifier};
}

// The actions match the selectors that validateMenuItem handles, so the check marks and enabled
// states of these items come from there.
std::shared_ptr<platform::Menu> TarvikEquipmentWindowController::makeActionMenu()
{
    // The items travel the responder chain; the editors' commands stay disabled until a
    // responder answers them.
    auto menu = std::make_shared<platform::Menu>(QString());
    // An empty first item with no action, so the pull-down button shows only its arrow.
    menu->addItem(QString(), QString()); // the pull-down's title: the button shows only its arrow, as the main window's
    menu->addItem(localized(QStringLiteral("UI:OSX:Equipment:Menu:New Equipment")), QStringLiteral("addNewEquipment:"));
    menu->addSeparator();
    menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Edit")), QStringLiteral("editCurrentEquipment:"));
    menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Checks")), QStringLiteral("editEquipmentChecks:"));
    menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Activity Type")),
                  QStringLiteral("editCurrentActivityType:"));
    menu->addSeparator();
    menu->addItem(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Delete")), QStringLiteral("delete:"));
    menu->addSeparator();
    menu->addItem(localized(QStringLiteral("UI:OSX:Equipment:Menu:As Tiles")), QStringLiteral("switchToCollectionDisplay:"));
    menu->addItem(localized(QStringLiteral("UI:OSX:Equipment:Menu:As List")), QStringLiteral("switchToListDisplay:"));
    return menu;
}

void TarvikEquipmentWindowController::setupWindowToolbar()
{
    // Clearing first drops the old segment pointers and detaches the old toolbar's delegate before
    // the new one is set up.
    clearWindowToolbar();
    m_toolbarAllowedItemIdentifiers = toolbarAllowedItemIdentifierList();
    m_toolbarDefaultItemIdentifiers = toolbarDefaultItemIdentifierList();
    // The action menu is built once and reused each time the toolbar is rebuilt.
    if (!m_toolbarActionMenu)
        m_toolbarActionMenu = makeActionMenu();
    m_toolbar = std::make_shared<platform::Toolbar>(kTarvikEquipmentToolbarIdentifier);
    m_toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
    m_toolbar->setAutosavesConfiguration(true);
    m_toolbar->setShowsBaselineSeparator(true);
    m_toolbar->setAllowsUserCustomization(true);
    m_toolbar->setDelegate(this);
    if (platform::Window* window = windowIfLoaded())
        window->setToolbar(m_toolbar);
}

void TarvikEquipmentWindowController::clearWindowToolbar()
{
    // The control pointers are cleared before the toolbar is released, so the segment fallbacks in
    // switchEquipmentDisplay and toggleWindowFeatures do not reach removed controls.
    m_displayModeSegment = nullptr;
    m_windowFeaturesSegment = nullptr;
    m_toolbarActionPopupButton = nullptr;
    // The delegate is detached so the released toolbar no longer calls back into this controller.
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
    m_toolbar.reset();
    m_toolbarAllowedItemIdentifiers.clear();
    m_toolbarDefaultItemIdentifiers.clear();
}

platform::ToolbarItemRef TarvikEquipmentWindowController::itemForItemIdentifier(platform::Toolbar&,
                                                                                const QString& identifier, bool)
{
    // Every identifier gets an item; the standard spaces and the separator get one with no view
    // and no label.
    auto item = std::make_shared<platform::ToolbarItem>(identifier);
    using Mode = SegmentedControl::TrackingMode;
    // Sets both the toolbar label and the customization palette label from one localization key.
    auto label = [&](const char* key) {
        item->setLabel(localized(QString::fromLatin1(key)));
        item->setPaletteLabel(item->label());
    };
    if (identifier == EquipmentItem::View) {
        // The segment follows the stored display; choosing one stores it.
        item->setView(makeToolbarSegmentedControl(
            {{"tb_CollectionTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:Collection:Equipment"},
             {"tb_TableTemplate", "OSX:UI:Main:Toolbar:Views:Tooltip:List:Equipment"}},
            Mode::SelectOne, this, QStringLiteral("switchEquipmentDisplay:")));
        label("OSX:UI:Main:Toolbar:View");
    } else if (identifier == EquipmentItem::WindowFeatures) {
        // The features segment allows any number of selected segments and has no target, unlike
        // the view switch, which targets this controller.
        item->setView(makeToolbarSegmentedControl({{"tb_SidebarTemplate", nullptr}, {"tb_ChartTemplate", nullptr}},
                                            Mode::SelectAny, nullptr, QStringLiteral("toggleWindowFeatures:")));
        label("OSX:UI:Main:Toolbar:Window");
    } else if (identifier == EquipmentItem::Action) {
        auto* popUp = new platform::PopUpButton(QRectF(0, 0, 44, 24), true);
        popUp->setMenu(m_toolbarActionMenu);
        item->setView(popUp);
        label("OSX:UI:Main:Toolbar:Action");
    }
    // Every item, including the bare ones, is sized to fit its control.
    fitToolbarItemToItsControl(*item);
    return item;
}

void TarvikEquipmentWindowController::toolbarWillAddItem(const platform::Notification& notification)
{
    // Items without a ToolbarItemKey value in the notification are ignored.
    const auto item = notification.userInfo.value(platform::ToolbarItemKey).value<platform::ToolbarItemRef>();
    if (!item)
        return;
    const QString& identifier = item->itemIdentifier();
    if (identifier == EquipmentItem::View) {
        if (auto* segment = dynamic_cast<SegmentedControl*>(item->view())) {
            // The stored pointer is the fallback used by switchEquipmentDisplay, and the segment
            // is set from the stored display before it is enabled.
            m_displayModeSegment = segment;
            selectViewSegment();
            segment->setEnabled(true);
        }
    } else if (identifier == EquipmentItem::WindowFeatures) {
        if (auto* segment = dynamic_cast<SegmentedControl*>(item->view())) {
            m_windowFeaturesSegment = segment;
            // The stored pointer is the fallback used by toggleWindowFeatures, and the sidebar and
            // chart settings are applied to it before it is enabled.
            applyWindowFeaturesSettings();
            segment->setEnabled(true);
        }
    } else if (identifier == EquipmentItem::Action) {
        m_toolbarActionPopupButton = dynamic_cast<platform::PopUpButton*>(item->view());
    }
}

void TarvikEquipmentWindowController::toolbarDidRemoveItem(const platform::Notification& notification)
{
    const auto item = notification.userInfo.value(platform::ToolbarItemKey).value<platform::ToolbarItemRef>();
    if (!item)
        return;
    const QString& identifier = item->itemIdentifier();
    // Only the pointer for the removed item is cleared, so the other items' controls stay
    // reachable.
    if (identifier == EquipmentItem::View)
        m_displayModeSegment = nullptr;
    else if (identifier == EquipmentItem::WindowFeatures)
        m_windowFeaturesSegment = nullptr;
    else if (identifier == EquipmentItem::Action)
        m_toolbarActionPopupButton = nullptr;
}
