#pragma once

#include "platform/ui/MenuItem.h"

#include <QFont>
#include <QPointF>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace platform {

class Event;
class Menu;
class View;

// Optional messages to a menu's owner; the defaults do nothing.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    // Before the menu is validated for showing: the last chance to fill or change it.
    virtual void menuNeedsUpdate(Menu& menu);
    virtual void menuWillOpen(Menu& menu);
    virtual void menuDidClose(Menu& menu);
};

// What shows a menu on screen and lets the user choose. The desktop runner pops up a QMenu;
// tests install one that records the request and chooses an item itself.
class MenuRunner {
public:
    struct Request {
        Menu* menu = nullptr;
        View* view = nullptr;          // the view the menu belongs to, if any
        QPointF location;              // in the view's coordinates (or the screen's without a view)
        QPoint screenPoint;            // where it opens on screen, Qt's coordinates
        MenuItem* positioningItem = nullptr; // to be placed under the point
        bool contextMenu = false;
    };
    virtual ~MenuRunner() = default;
    // Shows the menu, already validated, and answers the chosen item or null.
    virtual MenuItem* popUp(const Request& request) = 0;
};

// A list of menu items: the main menu and its submenus, context menus, pop-up menus.
// With autoenablesItems (the default) every item is validated before the menu is shown and
// before one of its key equivalents fires: enabled when the item's target, or the responder
// that would receive its action, answers the action and its validateMenuItem (or
// validateUserInterfaceItem) agrees; disabled without such a responder.
class Menu : public Weakable {
public:
    explicit Menu(QString title = {});
    static std::shared_ptr<Menu> make(QString title = {}) { return std::make_shared<Menu>(std::move(title)); }
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    Menu* supermenu() const { return m_supermenu; }

    // Items, owned by the menu.
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    int numberOfItems() const { return static_cast<int>(m_items.size()); }
    MenuItem* itemAtIndex(int index) const;
    MenuItem* itemWithTag(int tag) const;
    MenuItem* itemWithTitle(const QString& title) const;
    int indexOfItem(const MenuItem* item) const; // −1 when absent
    MenuItem* addItem(const std::shared_ptr<MenuItem>& item);
    MenuItem* addItem(const QString& title, const QString& action, const QString& keyEquivalent = {});
    void addSeparator();
    MenuItem* insertItem(const std::shared_ptr<MenuItem>& item, int index);
    void removeItem(const MenuItem* item);
    void removeItemAtIndex(int index);
    void removeAllItems();

    bool autoenablesItems() const { return m_autoenablesItems; }
    void setAutoenablesItems(bool on) { m_autoenablesItems = on; }
    MenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(MenuDelegate* delegate) { m_delegate = delegate; }
    // Unset: the desktop's menu font.
    const std::optional<QFont>& font() const { return m_font; }
    void setFont(std::optional<QFont> font) { m_font = std::move(font); }
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = width; }
    bool showsStateColumn() const { return m_showsStateColumn; }
    void setShowsStateColumn(bool shows) { m_showsStateColumn = shows; }

    // menuNeedsUpdate, then validation of every item (when autoenabling).
    void update();
    // update() here and in every submenu that shows.
    void updateTree();
    // Validates one item as update() does; answers whether it is enabled.
    static bool validate(MenuItem& item);
    // Fires the item whose key equivalent the event types, here or in a submenu, after
    // validating it again; false when none matches or validation disabled it.
    bool performKeyEquivalent(const Event& event);
    // Sends the item's action as choosing it would.
    bool performActionForItemAtIndex(int index);

    // Shows the menu with `item` (or the first item when null) placed under `location` in
    // `view`'s coordinates, or in screen coordinates (y up) without a view. Answers whether an
    // item was chosen; its action is sent before returning.
    bool popUpMenuPositioningItem(MenuItem* item, QPointF location, View* view);
    // Shows the menu at the event's location in `view`, as a context menu.
    static void popUpContextMenu(Menu& menu, const Event& event, View* view);

    // The runner all pop-ups go through; null restores the desktop runner.
    static MenuRunner& runner();
    static void setRunner(std::unique_ptr<MenuRunner> runner);

    // A QMenu showing the items as they are now (not validated here), for runners and menu
    // bars. It sends nothing itself: itemForQAction names the item a chosen entry stands for.
    QMenu* makeQMenu(QWidget* parent = nullptr);
    // The item a QAction of makeQMenu stands for.
    static MenuItem* itemForQAction(const QObject* action);

private:
    friend class MenuItem;
    bool run(MenuRunner::Request request);
    QString m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    Menu* m_supermenu = nullptr;
    bool m_autoenablesItems = true;
    MenuDelegate* m_delegate = nullptr;
    std::optional<QFont> m_font;
    double m_minimumWidth = 0.0;
    bool m_showsStateColumn = true;
};

} // namespace platform
