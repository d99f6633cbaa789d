/*
 * Keeps an ordered list of shared toolbar items built from identifiers the delegate supplies. The
 * list is first filled when a delegate is set, from user defaults when autosaving and otherwise
 * from the delegate's defaults. Inserting, removing or moving items, and changing the display
 * mode, size mode or visibility, all end in configurationChanged. That rebuilds the view, lays out
 * the window again and, unless a configuration is being applied, saves the item identifiers,
 * display mode and visibility under a key made from the toolbar's identifier.
 * m_applyingConfiguration holds those saves back during bulk loads. Each item points back at the
 * toolbar; removal and destruction clear that pointer.
 */
#include "platform/ui/Toolbar.h"

#include "platform/archive/UserDefaults.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/ui/ToolbarCustomizationDialog.h"
#include "platform/ui/Window.h"

#include <QWidget>
#include <algorithm>

namespace platform {
namespace {

const QString kItemsKey = QStringLiteral("items");
const QString kDisplayModeKey = QStringLiteral("displayMode");
const QString kVisibleKey = QStringLiteral("visible");

} // namespace

const KeyTable& Toolbar::staticKeyTable()
{
    // Extends Object's table: visible can be read and set, displayMode is read as an int, and
    // selectedItemIdentifier is read-only. It is built once and shared by all toolbars.
    static const KeyTable table = KeyTableBuilder<Toolbar>(&Object::staticKeyTable())
                                      .property("visible", &Toolbar::isVisible, &Toolbar::setVisible)
                                      .computed("displayMode", [](const Toolbar& t) { return QVariant(static_cast<int>(t.displayMode())); })
                                      .readOnly("selectedItemIdentifier", &Toolbar::selectedItemIdentifier)
                                      .build();
    return table;
}

Toolbar::Toolbar(const QString& identifier) : m_identifier(identifier) {}

Toolbar::~Toolbar()
{
    delete m_dialog.data();
    delete m_view.data();
    // Items that outlive the toolbar lose their back pointer, so they do not reach a destroyed
    // toolbar.
    for (const ToolbarItemRef& item : m_items)
        item->m_toolbar = nullptr;
}

QString Toolbar::defaultsKey(const QString& identifier)
{
    // For identifier "Main" the key is "Toolbar Configuration Main".
    return QStringLiteral("Toolbar Configuration ") + identifier;
}

void Toolbar::setDelegate(ToolbarDelegate* delegate)
{
    m_delegate = delegate;
    // Items are loaded only for the first non-null delegate; setting a later delegate does not
    // reload them.
    if (delegate && !m_loaded)
        loadItems();
}

void Toolbar::loadItems()
{
    // m_loaded gates setAutosavesConfiguration. Loading runs with saves held back and never writes
    // the defaults back itself.
    m_loaded = true;
    m_applyingConfiguration = true;
    bool restored = false;
    if (m_autosavesConfiguration)
        restored = setConfigurationFromDictionary(UserDefaults::standard().dictionaryForKey(defaultsKey(m_identifier)));
    // The delegate's defaults are used when autosave is off, nothing is stored, or the stored
    // dictionary is rejected.
    if (!restored)
        for (const QString& identifier : m_delegate->defaultItemIdentifiers(*this))
            insertItemWithItemIdentifier(identifier, static_cast<int>(m_items.size()));
    m_applyingConfiguration = false;
}

QStringList Toolbar::itemIdentifiers() const
{
    QStringList identifiers;
    for (const ToolbarItemRef& item : m_items)
        identifiers << item->itemIdentifier();
    return identifiers;
}

ToolbarItemRef Toolbar::itemWithIdentifier(const QString& identifier) const
{
    for (const ToolbarItemRef& item : m_items)
        if (item->itemIdentifier() == identifier)
            return item;
    return nullptr;
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    if (!m_delegate)
        return;
    // Flexible space, space and separator are made here and may repeat. All other identifiers come
    // from the delegate and appear once, and every identifier must still be allowed.
    const bool standard = identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier
                          || identifier == ToolbarSeparatorItemIdentifier;
    if (!m_delegate->allowedItemIdentifiers(*this).contains(identifier))
        return; // no longer allowed: dropped
    if (!standard && itemWithIdentifier(identifier))
        return; // an item appears once
    ToolbarItemRef item = standard ? std::make_shared<ToolbarItem>(identifier)
                                   : m_delegate->itemForItemIdentifier(*this, identifier, true);
    if (!item)
        return;
    insertItem(std::move(item), index);
}

void Toolbar::insertItem(ToolbarItemRef item, int index)
{
    // Out-of-range indexes are clamped: -1 inserts first, and anything past the end appends.
    index = std::clamp(index, 0, static_cast<int>(m_items.size()));
    const Notification notification{ToolbarWillAddItemNotification, this, {{ToolbarItemKey, QVariant::fromValue(item)}}};
    // The delegate and observers hear of the item before it joins m_items and before its back
    // pointer is set.
    if (m_delegate)
        m_delegate->toolbarWillAddItem(notification);
    NotificationCenter::defaultCenter().post(notification);
    item->m_toolbar = this;
    m_items.insert(m_items.begin() + index, item);
    configurationChanged();
}

void Toolbar::removeItemAtIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    // The reference copy keeps the item alive for the did-remove notification, which comes after
    // it has left the list.
    ToolbarItemRef item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    item->m_toolbar = nullptr;
    const Notification notification{ToolbarDidRemoveItemNotification, this, {{ToolbarItemKey, QVariant::fromValue(item)}}};
    if (m_delegate)
        m_delegate->toolbarDidRemoveItem(notification);
    NotificationCenter::defaultCenter().post(notification);
    configurationChanged();
}

void Toolbar::moveItem(int from, int to)
{
    const int count = static_cast<int>(m_items.size());
    // Invalid moves and moves onto the same place are ignored. `to` is the index after removal:
    // with A B C, moveItem(0, 2) gives B C A.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    ToolbarItemRef item = m_items[static_cast<size_t>(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    configurationChanged();
}

void Toolbar::restoreDefaultItems()
{
    if (!m_delegate)
        return;
    // Removing from the end keeps the indexes valid and posts a did-remove notification for each
    // item.
    while (!m_items.empty())
        removeItemAtIndex(static_cast<int>(m_items.size()) - 1);
    for (const QString& identifier : m_delegate->defaultItemIdentifiers(*this))
        insertItemWithItemIdentifier(identifier, static_cast<int>(m_items.size()));
}

void Toolbar::setDisplayMode(ToolbarDisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    willChangeValueForKey(QStringLiteral("displayMode"));
    m_displayMode = mode;
    didChangeValueForKey(QStringLiteral("displayMode"));
    configurationChanged();
}

void Toolbar::setSizeMode(ToolbarSizeMode mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    configurationChanged();
}

void Toolbar::setShowsBaselineSeparator(bool shows)
{
    // The baseline separator is not part of the saved configuration, so this only rebuilds the
    // view.
    m_showsBaselineSeparator = shows;
    rebuildView();
}

void Toolbar::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    setAndNotify(m_visible, visible, QStringLiteral("visible"));
    configurationChanged();
}

void Toolbar::setSelectedItemIdentifier(const QString& identifier)
{
    if (identifier == m_selectedItemIdentifier)
        return;
    // An empty identifier always clears the selection. Without a delegate, any identifier is
    // accepted.
    if (!identifier.isEmpty() && m_delegate && !m_delegate->selectableItemIdentifiers(*this).contains(identifier))
        return;
    setAndNotify(m_selectedItemIdentifier, identifier, QStringLiteral("selectedItemIdentifier"));
    rebuildView();
}

void Toolbar::setAutosavesConfiguration(bool autosaves)
{
    m_autosavesConfiguration = autosaves;
    // Turning autosave on after loading saves the current configuration at once.
    if (autosaves && m_loaded)
        configurationChanged();
}

QVariantMap Toolbar::configurationDictionary() const
{
    return {{kItemsKey, itemIdentifiers()}, {kDisplayModeKey, static_cast<int>(m_displayMode)}, {kVisibleKey, m_visible}};
}

bool Toolbar::setConfigurationFromDictionary(const QVariantMap& configuration)
{
    const QVariant items = configuration.value(kItemsKey);
    const QVariant mode = configuration.value(kDisplayModeKey);
    const QVariant visible = configuration.value(kVisibleKey);
    // Everything is checked before anything changes, so a rejected dictionary leaves the toolbar
    // as it was. The mode must be 0 to 3 and visible an actual bool.
    if (items.typeId() != QMetaType::QStringList && items.typeId() != QMetaType::QVariantList)
        return false;
    bool modeOk = false;
    const int modeValue = mode.toInt(&modeOk);
    if (!modeOk || modeValue < 0 || modeValue > 3 || visible.typeId() != QMetaType::Bool)
        return false;
    QStringList identifiers;
    for (const QVariant& entry : items.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return false; // an entry that is not an identifier
        identifiers << entry.toString();
    }
    // The previous flag is restored afterwards, so a call from loadItems keeps saves held back.
    const bool wasApplying = m_applyingConfiguration;
    m_applyingConfiguration = true;
    while (!m_items.empty())
        removeItemAtIndex(static_cast<int>(m_items.size()) - 1);
    // Identifiers that are no longer allowed, or are repeated, are dropped, so the restored list
    // can be shorter than the stored one.
    for (const QString& identifier : identifiers)
        insertItemWithItemIdentifier(identifier, static_cast<int>(m_items.size()));
    setDisplayMode(static_cast<ToolbarDisplayMode>(modeValue));
    setVisible(visible.toBool());
    m_applyingConfiguration = wasApplying;
    // One final call saves the result once, unless an outer load is still applying.
    configurationChanged();
    return true;
}

void Toolbar::configurationChanged()
{
    rebuildView();
    if (m_window)
        m_window->layoutContent();
    if (m_autosavesConfiguration && !m_applyingConfiguration)
        UserDefaults::standard().setObject(configurationDictionary(), defaultsKey(m_identifier));
}

void Toolbar::validateVisibleItems()
{
    if (!m_visible)
        return;
    // Iterates over a copy because validating an item may change the item list.
    for (const ToolbarItemRef& item : std::vector<ToolbarItemRef>(m_items))
        item->validate();
}

void Toolbar::setWindow(Window* window)
{
    m_window = window;
    // Clearing the window takes the view out of the old window's widget tree.
    if (!window && m_view)
        m_view->setParent(nullptr);
}

void Toolbar::runCustomizationPalette()
{
    // The dialog is made once, parented to the window's widget if there is a window, and is
    // reloaded each time it is shown.
    if (!m_dialog)
        m_dialog = new ToolbarCustomizationDialog(*this, m_window ? m_window->widget() : nullptr);
    auto* dialog = static_cast<ToolbarCustomizationDialog*>(m_dialog.data());
    dialog->reload();
    dialog->show();
    dialog->raise();
}

ToolbarCustomizationDialog* Toolbar::customizationDialog() const
{
    // A dialog that exists but is hidden counts as none.
    return m_dialog && m_dialog->isVisible() ? static_cast<ToolbarCustomizationDialog*>(m_dialog.data()) : nullptr;
}

} // namespace platform
