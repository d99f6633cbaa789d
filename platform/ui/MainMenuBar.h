#pragma once

#include <QMenuBar>
#include <memory>

namespace platform {

class Menu;

// The application's main menu in a window's own menu bar: one entry per item with a submenu.
// Each entry is validated and rebuilt as it opens, so it shows the items as they are then;
// a chosen item sends its action like a popped-up menu's, once the menu has closed. Key
// equivalents stay with the window's performKeyEquivalent: the entries bind no shortcuts.
class MainMenuBar : public QMenuBar {
public:
    explicit MainMenuBar(QWidget* parent);

    void showMenu(const std::shared_ptr<Menu>& menu);
    std::shared_ptr<Menu> menu() const { return m_menu.lock(); }

private:
    // Validates the entry's submenu and refills the entry from it.
    static void refillEntry(QMenu& entry, Menu& submenu);
    static void connectChoices(QMenu& menu);
    static void choose(QAction* action);
    std::weak_ptr<Menu> m_menu;
};

} // namespace platform
