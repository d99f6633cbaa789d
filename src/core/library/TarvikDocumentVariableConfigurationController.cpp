/*
 * Builds the configuration pop-up menu and turns the user's choices into delegate requests.
 * setupConfigurationsMenu empties the pop-up, re-sorts the configuration's info entries into
 * m_sortedConfigurationInfo and adds one item per entry, tagged with its index in that list. When
 * editing is allowed it also adds a hidden title item and three command items; otherwise it
 * selects the active entry. Each item's action string is looked up in the static action table,
 * whose four handlers only forward to the delegate. setActiveConfiguration reads tags against the
 * list from the last rebuild, so the menu has to be rebuilt whenever that list changes, including
 * through setSortedConfigurationInfo.
 */
#include "src/core/library/TarvikDocumentVariableConfigurationController.h"

#include "platform/core/Localization.h"
#include "platform/core/SortDescriptor.h"

using Controller = TarvikDocumentVariableConfigurationController;

namespace {

// These strings register the handlers in the action table and are also set on the menu items, so
// an item reaches its handler only while both uses agree.
const QString kSetActiveAction = QStringLiteral("setActiveConfiguration:");
const QString kAddNewAction = QStringLiteral("addNewConfiguration:");
const QString kRenameAction = QStringLiteral("renameActiveConfiguration:");
const QString kRemoveAction = QStringLiteral("removeActiveConfiguration:");

} // namespace

const platform::ActionTable& Controller::staticActionTable()
{
    // Built once and chained to the base class's table, so actions inherited from ActionTarget
    // still resolve.
    static const platform::ActionTable table =
        platform::ActionTableBuilder<Controller>(&ActionTarget::staticActionTable())
            .action(kSetActiveAction, &Controller::setActiveConfiguration)
            .action(kAddNewAction, &Controller::addNewConfiguration)
            .action(kRenameAction, &Controller::renameActiveConfiguration)
            .action(kRemoveAction, &Controller::removeActiveConfiguration)
            .build();
    return table;
}

Controller::TarvikDocumentVariableConfigurationController(
    TarvikDocumentVariableConfiguration::Ref configuration,
    TarvikDocumentVariableConfigurationControllerDelegate* delegate)
    : m_configuration(std::move(configuration)), m_delegate(delegate)
{
}

// Gives the key of the item stored under the info-item key. An entry with no convertible item
// gives the empty key, which is also the default configuration's key.
QString Controller::keyOfEntry(const QVariantMap& entry)
{
    const auto item = platform::kvc::fromVariant<TarvikDocumentVariableConfigurationItem::Ref>(
        entry.value(kTarvikDocumentVariableConfigurationInfoItemKey));
    return item ? item->key() : QString();
}

void Controller::setupConfigurationInfo()
{
    QVariantList entries;
    for (const QVariantMap& entry : m_configuration->configurationInfo())
        entries.append(entry);
    // Ascending, with the locale-aware comparison of the entries' name values.
    const auto byName = std::make_shared<platform::SortDescriptor>(
        kTarvikDocumentVariableConfigurationInfoNameKey, true, platform::SortDescriptor::Comparison::LocalizedCompare);
    // Cleared before refilling, so tags from an earlier build no longer line up with stale
    // entries.
    m_sortedConfigurationInfo.clear();
    for (const QVariant& entry : platform::sortedUsingDescriptors(entries, {byName}))
        m_sortedConfigurationInfo.append(entry.toMap());
}

void Controller::setupConfigurationsMenu()
{
    // Without a pop-up nothing is rebuilt, and the sorted list is not refreshed either.
    if (!m_popupButton)
        return;
    ConfigurationPopup& popup = *m_popupButton;
    popup.removeAllItems();
    setupConfigurationInfo();
    // With no active key the empty key is used. The default entry, and any entry without an item,
    // are then marked on.
    const QString activeKey = m_configuration->activeConfigurationKey().value_or(QString());

    if (m_canEditConfigurations) {
        // The pull-down's title item; its trailing space keeps it apart from the entry of
        // the same name.
        const QString title = QStringLiteral("%1 ").arg(m_configuration->nameOfConfigurationWithKey(activeKey));
        popup.setTitle(title);
        platform::MenuItem* titleItem = popup.addItemWithTitle(title);
        titleItem->setEnabled(true);
        titleItem->setHidden(true);
    }

    platform::MenuItem* activeItem = nullptr;
    for (qsizetype index = 0; index < m_sortedConfigurationInfo.size(); ++index) {
        const QVariantMap& entry = m_sortedConfigurationInfo[index];
        platform::MenuItem* item =
            popup.addItemWithTitle(entry.value(kTarvikDocumentVariableConfigurationInfoNameKey).toString());
        // The tag is the entry's index in m_sortedConfigurationInfo. For example, the third sorted
        // name gets tag 2, and setActiveConfiguration reads it back.
        item->setTag(int(index));
        item->setEnabled(true);
        item->setTarget(this);
        item->setAction(kSetActiveAction);
        // If several entries share the active key, all of them are marked on and activeItem ends
        // as the last of them.
        const bool active = keyOfEntry(entry) == activeKey;
        item->setState(active ? platform::ControlStateValueOn : platform::ControlStateValueOff);
        if (active)
            activeItem = item;
    }

    // The command items follow a separator and get no tag; their actions are the three commands
    // rather than the selection action.
    if (m_canEditConfigurations) {
        popup.menu().addSeparator();
        addCommand("UI:OSX:Summary:Configuration:New", kAddNewAction);
        addCommand("UI:OSX:Summary:Configuration:Rename", kRenameAction);
        addCommand("UI:OSX:Summary:Configuration:Delete", kRemoveAction);
    } else if (activeItem) {
        popup.selectItem(activeItem);
    }
}

void Controller::addCommand(const char* titleKey, const QString& action)
{
    // The title is the localized text for the given key.
    platform::MenuItem* item = m_popupButton->addItemWithTitle(platform::localized(QString::fromLatin1(titleKey)));
    item->setEnabled(true);
    item->setTarget(this);
    item->setAction(action);
}

void Controller::setActiveConfiguration(const platform::ActionArgument& sender)
{
    // Only a menu item sender is handled; any other sender, or a missing delegate, sends nothing.
    const auto* item = sender.senderAs<platform::MenuItem>();
    if (!item || !m_delegate)
        return;
    const int tag = item->tag();
    std::optional<QString> key;
    // A tag outside the sorted list, as when the list changed without a rebuild, leaves the key as
    // none. An in-range entry without an item gives the empty key, not none.
    if (tag >= 0 && tag < m_sortedConfigurationInfo.size())
        key = keyOfEntry(m_sortedConfigurationInfo[tag]);
    m_delegate->variableConfigurationControllerRequestsSetActiveConfigurationKey(*this, key);
}

void Controller::addNewConfiguration()
{
    if (m_delegate)
        m_delegate->variableConfigurationControllerRequestsNewConfiguration(*this);
}

void Controller::renameActiveConfiguration()
{
    // Rename needs an active configuration; without one, no request is sent. The name passed is
    // looked up again by the active item's key.
    const auto active = m_configuration->activeConfiguration();
    if (!m_delegate || !active)
        return;
    m_delegate->variableConfigurationControllerRequestsEditConfigurationItemWithKey(
        *this, active->key(), m_configuration->nameOfConfigurationWithKey(active->key()), false);
}

void Controller::removeActiveConfiguration()
{
    // The controller does not check that an active configuration exists before asking for its
    // removal.
    if (m_delegate)
        m_delegate->variableConfigurationControllerRequestsRemovalOfActiveConfiguration(*this);
}
