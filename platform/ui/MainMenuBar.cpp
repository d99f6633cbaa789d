#include "platform/ui/MainMenuBar.h"

#include "platform/ui/Menu.h"

#include "platform/core/MainQueue.h"

namespace platform {

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent)
{
    setNativeMenuBar(false); // in the window, not the desktop's global menu
}

void MainMenuBar::showMenu(const std::shared_ptr<Menu>& menu)
{
    clear();
    m_menu = menu;
    if (!menu)
        return;
    for (const auto& item : menu->items()) {
        if (!item->hasSubmenu() || item->isHidden())
            continue;
        QString title = item->title();
        title.replace(QLatin1Char('&'), QStringLiteral("&&")); // no mnemonics
        QMenu* entry = addMenu(title);
        const std::weak_ptr<Menu> submenu = item->submenu();
        connect(entry, &QMenu::aboutToShow, entry, [entry, submenu] {
            if (const auto shown = submenu.lock())
                refillEntry(*entry, *shown);
        });
    }
}

void MainMenuBar::refillEntry(QMenu& entry, Menu& submenu)
{
    entry.clear();
    // The previous items' menu; its actions and their submenus go with it.
    qDeleteAll(entry.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    submenu.updateTree();
    QMenu* items = submenu.makeQMenu(&entry);
    entry.addActions(items->actions());
    // Each action once: the menus' own triggered signals also reach every menu above them.
    connectChoices(*items);
}

void MainMenuBar::connectChoices(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu())
            connectChoices(*submenu);
        else
            connect(action, &QAction::triggered, action, [action] { choose(action); });
    }
}

void MainMenuBar::choose(QAction* action)
{
    // After the menu has closed: the action may close the window and with it this bar.
    const WeakPtr<MenuItem> chosen(Menu::itemForQAction(action));
    MainQueue::async([chosen] {
        MenuItem* item = chosen.get();
        Menu* owner = item ? item->menu() : nullptr;
        if (owner && item->isEnabled())
            owner->performActionForItemAtIndex(owner->indexOfItem(item));
    });
}

} // namespace platform
