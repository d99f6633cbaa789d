#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/ui/ToolbarItem.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class Toolbar;
class ToolbarCustomizationDialog;
class Window;

// Posted on the default notification centre with the toolbar as object and the item under
// ToolbarItemKey in the user info (a ToolbarItemRef).
inline const QString ToolbarWillAddItemNotification = QStringLiteral("ToolbarWillAddItemNotification");
inline const QString ToolbarDidRemoveItemNotification = QStringLiteral("ToolbarDidRemoveItemNotification");
inline const QString ToolbarItemKey = QStringLiteral("item");

// What a toolbar asks of its owner: which items it may hold, which it starts with, and the
// items themselves, made when they are about to be inserted.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual ToolbarItemRef itemForItemIdentifier(Toolbar& toolbar, const QString& identifier, bool willBeInserted) = 0;
    virtual QStringList allowedItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList defaultItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList selectableItemIdentifiers(Toolbar& /*toolbar*/) { return {}; }
    virtual void toolbarWillAddItem(const Notification& /*notification*/) {}
    virtual void toolbarDidRemoveItem(const Notification& /*notification*/) {}
};

enum class ToolbarDisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
enum class ToolbarSizeMode { Default = 0, Regular = 1, Small = 2 };

// A window's toolbar. Its items come from the delegate: the stored configuration of the
// identifier when it autosaves one, else the default list. Key-value observable: "visible",
// "displayMode", "selectedItemIdentifier".
class Toolbar : public Object {
    PLATFORM_KEY_TABLE
public:
    explicit Toolbar(const QString& identifier);
    ~Toolbar() override;

    const QString& identifier() const { return m_identifier; }
    ToolbarDelegate* delegate() const { return m_delegate; }
    // Setting the delegate loads the items (once).
    void setDelegate(ToolbarDelegate* delegate);

    const std::vector<ToolbarItemRef>& items() const { return m_items; }
    QStringList itemIdentifiers() const;
    ToolbarItemRef itemWithIdentifier(const QString& identifier) const;
    // Asks the delegate for the item; unknown or disallowed identifiers are skipped.
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    void moveItem(int from, int to);
    // Replaces every item by the delegate's default set.
    void restoreDefaultItems();

    ToolbarDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(ToolbarDisplayMode mode);
    ToolbarSizeMode sizeMode() const { return m_sizeMode; }
    void setSizeMode(ToolbarSizeMode mode);
    bool showsBaselineSeparator() const { return m_showsBaselineSeparator; }
    void setShowsBaselineSeparator(bool shows);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const QString& selectedItemIdentifier() const { return m_selectedItemIdentifier; }
    void setSelectedItemIdentifier(const QString& identifier);

    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsUserCustomization = allows; }
    // Opens the dialog that adds, removes and reorders the allowed items.
    void runCustomizationPalette();
    ToolbarCustomizationDialog* customizationDialog() const;
    bool customizationPaletteIsRunning() const { return customizationDialog() != nullptr; }

    // The configuration (items in order, display mode, visibility) is stored in the user
    // defaults under the identifier on every change and read back when the items load.
    bool autosavesConfiguration() const { return m_autosavesConfiguration; }
    void setAutosavesConfiguration(bool autosaves);
    QVariantMap configurationDictionary() const;
    // Applies a stored configuration; false (nothing changed) when it does not parse.
    bool setConfigurationFromDictionary(const QVariantMap& configuration);
    static QString defaultsKey(const QString& identifier);

    // Enables the items from their targets; run before each update of the window.
    void validateVisibleItems();

    // The strip the window shows above its content, and its height for the display mode.
    QWidget* widget();
    double height() const;
    Window* window() const { return m_window; }
    void setWindow(Window* window);
    void itemChanged(ToolbarItem& item);

private:
    class View;
    void loadItems();
    void insertItem(ToolbarItemRef item, int index);
    void configurationChanged();
    void rebuildView();
    QString m_identifier;
    ToolbarDelegate* m_delegate = nullptr;
    std::vector<ToolbarItemRef> m_items;
    bool m_loaded = false;
    ToolbarDisplayMode m_displayMode = ToolbarDisplayMode::Default;
    ToolbarSizeMode m_sizeMode = ToolbarSizeMode::Default;
    bool m_showsBaselineSeparator = true;
    bool m_visible = true;
    QString m_selectedItemIdentifier;
    bool m_allowsUserCustomization = false;
    bool m_autosavesConfiguration = false;
    bool m_applyingConfiguration = false;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_dialog;
    Window* m_window = nullptr;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ToolbarItemRef)
