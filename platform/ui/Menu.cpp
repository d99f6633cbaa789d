/*
 * Keeps a menu's items as shared pointers, with back-pointers from each item and each submenu to
 * the menu holding it, validates items against the receiver of their actions, and builds QMenus to
 * show them. Showing goes through run: updateTree validates the tree, the delegate hears
 * menuWillOpen, the installed MenuRunner shows a QMenu from makeQMenu and answers the chosen item
 * through its ItemAction, and the action is sent only if the menu still exists and the item is
 * enabled. Key equivalents take their own path through performKeyEquivalent, which validates the
 * matching item again. MenuWidget and MenuStyle add the mixed-state dash.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/Application.h"
#include "platform/ui/ContextMenuScope.h"
#include "platform/ui/SharedStyle.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Only these four flags take part when held modifiers are compared with an alternate item's mask;
// any other bits on either side are ignored.
constexpr EventModifierFlags kKeyModifiers = ShiftKeyMask | ControlKeyMask | OptionKeyMask | CommandKeyMask;

// The QAction of one item while a menu is shown.
class ItemAction : public QAction {
public:
    // The state is copied when the action is made, so the mixed dash reflects the item as
    // makeQMenu saw it; the weak item pointer lets itemForQAction answer null once the item is
    // destroyed.
    ItemAction(MenuItem& item, QObject* parent) : QAction(parent), item(&item), state(item.state()) {}
    WeakPtr<MenuItem> item;
    int state;
};

// Draws the mixed state as the platform does, a dash where the check mark goes; QMenu and
// its styles know only checked and unchecked.
class MenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Only menu items that MenuWidget marked with State_NoChange, which means the mixed state,
        // take the custom path; everything else is drawn by the base style.
        if (element != CE_MenuItem || !item || !(item->state & State_NoChange)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The item is drawn as not checkable so the base style leaves the check column empty, then
        // a 9×2 dash is painted 9 pixels in from the left at the vertical centre.
        QStyleOptionMenuItem plain(*item);
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        plain.state &= ~State_NoChange;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        // Disabled items use the disabled palette group, and selected ones the highlighted text
        // colour so the dash stays visible on the highlight.
        const QColor ink = item->palette.color(item->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                               item->state & State_Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->fillRect(QRect(item->rect.left() + 9, item->rect.center().y(), 9, 2), ink);
    }
};

class MenuWidget : public QMenu {
public:
    MenuWidget(const QString& title, QWidget* parent) : QMenu(title, parent) { setStyle(sharedStyle<MenuStyle>()); }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        const auto* item = dynamic_cast<const ItemAction*>(action);
        // For mixed (−1) makeQMenu leaves the action checkable and unchecked; this marks it
        // NoChange so MenuStyle draws a dash instead of an empty box.
        if (item && item->state == ControlStateValueMixed) {
            option->checkType = QStyleOptionMenuItem::NonExclusive;
            option->checked = false;
            option->state |= QStyle::State_NoChange;
        }
    }
};

// Pops up a QMenu and waits for the choice.
class DesktopMenuRunner : public MenuRunner {
public:
    MenuItem* popUp(const Request& request) override
    {
        // The QMenu has no parent and is owned here, so it is deleted when popUp returns, along
        // with the actions and submenu QMenus parented to it.
        std::unique_ptr<QMenu> menu(request.menu->makeQMenu());
        QAction* positioning = nullptr;
        // A null positioningItem never matches, so exec then only opens the menu at the point.
        for (QAction* action : menu->actions())
            if (Menu::itemForQAction(action) == request.positioningItem && request.positioningItem)
                positioning = action;
        // exec blocks until the menu closes and answers null when it is dismissed without a
        // choice.
        QAction* chosen = menu->exec(request.screenPoint, positioning);
        return chosen ? Menu::itemForQAction(chosen) : nullptr;
    }
};

std::unique_ptr<MenuRunner>& installedRunner()
{
    // One runner shared by all menus; it stays empty until Menu::runner installs the desktop
    // runner.
    static std::unique_ptr<MenuRunner> runner;
    return runner;
}

// Whether an alternate item shows instead of the item before it: its modifiers are held.
bool alternateShows(const MenuItem& item)
{
    // Example: an alternate with mask Option|Command shows while exactly Option and Command are
    // held; holding Shift as well makes the masked values differ, so it does not show.
    return (Event::currentModifierFlags() & kKeyModifiers) == (item.keyEquivalentModifierMask() & kKeyModifiers);
}

QString displayedTitle(const MenuItem& item)
{
    QString title = item.attributedTitle() ? item.attributedTitle()->string() : item.title();
    title.replace(QLatin1Char('&'), QStringLiteral("&&")); // no mnemonics
    // Each level adds four spaces: level 2 gives 8, and the setter's clamp to 15 limits this to
    // 60.
    title.prepend(QString(item.indentationLevel() * 4, QLatin1Char(' ')));
    const QString shortcut = item.keyEquivalentText();
    // The shortcut goes only into the text after a tab, which QMenu lays out in its shortcut
    // column; no QKeySequence is set, so showing a menu binds no key.
    if (!shortcut.isEmpty())
        title += QLatin1Char('\t') + shortcut;
    return title;
}

bool sendItemAction(MenuItem& item)
{
    // An item without an action sends nothing and reports false; otherwise the application picks
    // the receiver from the item's target or, without one, the responder that answers the action,
    // with the item as sender.
    if (item.action().isEmpty())
        return false;
    return Application::shared().sendAction(item.action(), item.target(), &item);
}

} // namespace

void MenuDelegate::menuNeedsUpdate(Menu&) {}
void MenuDelegate::menuWillOpen(Menu&) {}
void MenuDelegate::menuDidClose(Menu&) {}

Menu::Menu(QString title) : m_title(std::move(title)) {}

Menu::~Menu()
{
    // Items kept alive elsewhere by their shared pointers stop naming this menu as theirs.
    for (const auto& item : m_items)
        item->m_menu = nullptr;
}

MenuItem* Menu::itemAtIndex(int index) const
{
    // Negative or too large indexes, such as the −1 from indexOfItem for an absent item, answer
    // null.
    return index >= 0 && index < numberOfItems() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

MenuItem* Menu::itemWithTag(int tag) const
{
    // The first item with the tag wins when several share it.
    for (const auto& item : m_items)
        if (item->tag() == tag)
            return item.get();
    return nullptr;
}

MenuItem* Menu::itemWithTitle(const QString& title) const
{
    // Exact, case-sensitive comparison with the plain title, not the attributed one.
    for (const auto& item : m_items)
        if (item->title() == title)
            return item.get();
    return nullptr;
}

int Menu::indexOfItem(const MenuItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

MenuItem* Menu::addItem(const std::shared_ptr<MenuItem>& item)
{
    // Appending through insertItem keeps the ownership moves and back-pointers in one place.
    return insertItem(item, numberOfItems());
}

MenuItem* Menu::addItem(const QString& title, const QString& action, const QString& keyEquivalent)
{
    return addItem(MenuItem::make(title, action, keyEquivalent));
}

void Menu::addSeparator()
{
    addItem(MenuItem::separatorItem());
}

MenuItem* Menu::insertItem(const std::shared_ptr<MenuItem>& item, int index)
{
    if (!item)
        return nullptr;
    // Moving an item within its own menu removes it first, so the index applies to the shorter
    // list: the item at 0 of three inserted at 3 becomes clamp(3, 0, 2), the last place.
    if (item->m_menu)
        item->m_menu->removeItem(item.get()); // an item lives in one menu at a time
    item->m_menu = this;
    // The submenu's supermenu follows the item to its new menu.
    if (item->m_submenu)
        item->m_submenu->m_supermenu = this;
    // Out-of-range indexes are clamped: 10 in a three-item menu appends, −1 inserts first.
    m_items.insert(m_items.begin() + std::clamp(index, 0, numberOfItems()), item);
    return item.get();
}

void Menu::removeItem(const MenuItem* item)
{
    removeItemAtIndex(indexOfItem(item));
}

void Menu::removeItemAtIndex(int index)
{
    // Out-of-range indexes, including −1 from removeItem of an absent item, do nothing.
    if (index < 0 || index >= numberOfItems())
        return;
    // The copy keeps the item alive after erase so its back-pointers can be cleared; if this menu
    // held the only reference, the item is destroyed when the function returns.
    const std::shared_ptr<MenuItem> removed = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    removed->m_menu = nullptr;
    if (removed->m_submenu)
        removed->m_submenu->m_supermenu = nullptr;
}

void Menu::removeAllItems()
{
    // Removing from the end, one by one, clears each item's and each submenu's back-pointer.
    while (!m_items.empty())
        removeItemAtIndex(numberOfItems() - 1);
}

bool Menu::validate(MenuItem& item)
{
    // Checks run in order: separators are off, submenu holders on, items whose represented object
    // is gone or that have no action off; then the receiver decides, through MenuItemValidation
    // first, then UserInterfaceValidation, else simply by answering the action. The result is
    // stored in the item for makeQMenu and choosers to read.
    bool enabled;
    if (item.isSeparatorItem())
        enabled = false;
    else if (item.hasSubmenu())
        enabled = true; // a submenu holder always opens
    else if (item.representedObjectIsGone() || item.action().isEmpty())
        enabled = false;
    else if (ActionTarget* target = Application::shared().targetForAction(item.action(), item.target(), &item)) {
        if (auto* validator = dynamic_cast<MenuItemValidation*>(target))
            enabled = validator->validateMenuItem(item);
        else if (auto* general = dynamic_cast<UserInterfaceValidation*>(target))
            enabled = general->validateUserInterfaceItem(item);
        else
            enabled = true;
    } else {
        enabled = false;
    }
    item.setEnabled(enabled);
    return enabled;
}

void Menu::updateTree()
{
    // The menu is updated before its items are walked, so submenus its delegate adds are reached
    // too; submenus of hidden holders are skipped and keep their old enabled flags.
    update();
    for (const auto& item : items())
        if (item->hasSubmenu() && !item->isHidden())
            item->submenu()->updateTree();
}

void Menu::update()
{
    // The delegate goes first so items it adds or changes are the ones validated.
    if (m_delegate)
        m_delegate->menuNeedsUpdate(*this);
    // With autoenabling off, enabled flags stay as the owner set them.
    if (!m_autoenablesItems)
        return;
    const auto items = m_items; // validation may change the menu
    for (const auto& item : items)
        validate(*item);
}

bool Menu::performKeyEquivalent(const Event& event)
{
    // The copy keeps each item alive while validation or the search runs.
    const auto items = m_items;
    for (const auto& item : items) {
        // Submenus are searched before their holder's own key, depth first in item order, so the
        // first match found wins over later items with the same key.
        if (item->hasSubmenu() && item->submenu()->performKeyEquivalent(event))
            return true;
        if (!item->matchesKeyEquivalent(event))
            continue;
        // The first matching item ends the search: if it is disabled, the event goes unhandled and
        // no later item with the same key is tried.
        const bool enabled = m_autoenablesItems ? validate(*item) : item->isEnabled();
        return enabled && sendItemAction(*item);
    }
    return false;
}

bool Menu::performActionForItemAtIndex(int index)
{
    MenuItem* item = itemAtIndex(index);
    // Neither validates nor checks isEnabled; MainMenuBar::choose checks isEnabled itself before
    // calling this.
    return item && sendItemAction(*item);
}

bool Menu::run(MenuRunner::Request request)
{
    const WeakPtr<Menu> self(this); // an action may drop the menu
    // The scope lasts until run returns and names the view only for context menus.
    const ContextMenuScope scope(request.contextMenu ? request.view : nullptr);
    // Validation happens before menuWillOpen, so the delegate sees the items as they will show.
    updateTree();
    if (m_delegate)
        m_delegate->menuWillOpen(*this);
    // The choice is held weakly because the modal loop may run code that removes the item.
    const WeakPtr<MenuItem> chosen = runner().popUp(request);
    // If the menu was destroyed while open, neither menuDidClose nor any action follows.
    if (!self)
        return false;
    // The delegate hears of the close before the chosen action is sent.
    if (m_delegate)
        m_delegate->menuDidClose(*this);
    MenuItem* item = chosen.get();
    if (!item)
        return false;
    // A disabled choice still counts as chosen but sends nothing; the send's result does not
    // change the answer.
    if (item->isEnabled())
        sendItemAction(*item);
    return true;
}

bool Menu::popUpMenuPositioningItem(MenuItem* item, QPointF location, View* view)
{
    MenuRunner::Request request;
    request.menu = this;
    request.view = view;
    request.location = location;
    // Null or foreign items fall back to the first item; in an empty menu that is null too, and
    // the menu simply opens at the point.
    request.positioningItem = item && indexOfItem(item) >= 0 ? item : itemAtIndex(0);
    request.screenPoint = view ? view->qtGlobalPoint(location) : Window::qtGlobalFromScreen(location).toPoint();
    return run(request);
}

void Menu::popUpContextMenu(Menu& menu, const Event& event, View* view)
{
    MenuRunner::Request request;
    request.menu = &menu;
    request.view = view;
    request.contextMenu = true;
    // With a view, the window location is converted into the view's coordinates; without one, into
    // screen coordinates; with neither view nor window both points stay at (0, 0).
    if (view) {
        request.location = view->convertPointFromView(event.locationInWindow(), nullptr);
        request.screenPoint = view->qtGlobalPoint(request.location);
    } else if (Window* window = event.window()) {
        request.location = window->convertPointToScreen(event.locationInWindow());
        request.screenPoint = Window::qtGlobalFromScreen(request.location).toPoint();
    }
    menu.run(request);
}

MenuRunner& Menu::runner()
{
    std::unique_ptr<MenuRunner>& runner = installedRunner();
    // Also runs after setRunner(nullptr), so the desktop runner comes back on the next use.
    if (!runner)
        runner = std::make_unique<DesktopMenuRunner>();
    return *runner;
}

void Menu::setRunner(std::unique_ptr<MenuRunner> runner)
{
    installedRunner() = std::move(runner);
}

MenuItem* Menu::itemForQAction(const QObject* action)
{
    // Separators and QActions not made by makeQMenu answer null.
    const auto* itemAction = dynamic_cast<const ItemAction*>(action);
    return itemAction ? itemAction->item.get() : nullptr;
}

QMenu* Menu::makeQMenu(QWidget* parent)
{
    // A null parent leaves ownership with the caller; MainMenuBar passes its entry, so deleting
    // the entry's child menus deletes this one.
    auto* menu = new MenuWidget(m_title, parent);
    if (m_font)
        menu->setFont(*m_font);
    // Fractional widths round up: 120.2 gives 121 pixels.
    if (m_minimumWidth > 0.0)
        menu->setMinimumWidth(static_cast<int>(std::ceil(m_minimumWidth)));
    bool toolTips = false;
    // An index loop, because an item's visibility depends on the item after it.
    for (size_t i = 0; i < m_items.size(); ++i) {
        MenuItem& item = *m_items[i];
        // Separators are QMenu's own actions, not ItemActions, so they map to no item.
        if (item.isSeparatorItem()) {
            menu->addSeparator();
            continue;
        }
        auto* action = new ItemAction(item, menu);
        action->setText(displayedTitle(item));
        // Only the font of the first character's run is used; an empty attributed title keeps the
        // menu's font.
        if (item.attributedTitle() && item.attributedTitle()->length() > 0)
            if (const auto& font = item.attributedTitle()->attributesAt(0).font)
                action->setFont(font->toQFont());
        const bool onStateImageShows = item.state() == ControlStateValueOn && !item.onStateImage().isNull();
        const Image& icon = onStateImageShows ? item.onStateImage() : item.image();
        if (!icon.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(icon.bitmap())));
        action->setEnabled(item.isEnabled());
        // State On without an on-state image gives a checked box, Mixed a checkable unchecked
        // action that MenuWidget turns into a dash, Off no box; with an on-state image showing,
        // the image stands alone.
        action->setCheckable(!onStateImageShows && item.state() != ControlStateValueOff);
        action->setChecked(!onStateImageShows && item.state() == ControlStateValueOn);
        action->setToolTip(item.toolTip());
        toolTips = toolTips || !item.toolTip().isEmpty();
        // An alternate shows only while exactly its modifiers are held, and then hides the item
        // before it; a hidden alternate never hides its predecessor. Modifiers are read once,
        // while the QMenu is built.
        bool visible = !item.isHidden();
        if (item.isAlternate())
            visible = visible && alternateShows(item);
        else if (i + 1 < m_items.size() && m_items[i + 1]->isAlternate() && !m_items[i + 1]->isHidden())
            visible = visible && !alternateShows(*m_items[i + 1]);
        action->setVisible(visible);
        if (item.hasSubmenu())
            action->setMenu(item.submenu()->makeQMenu(menu));
        menu->addAction(action);
    }
    // Tooltips are turned on only when some item has one.
    menu->setToolTipsVisible(toolTips);
    return menu;
}

} // namespace platform
