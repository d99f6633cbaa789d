/*
 * Tests menus as the platform builds, validates and runs them. Editor is the window's first
 * responder: it maps action names to member functions through its action table, sets titles,
 * states, hidden and enabled from its own fields in validateMenuItem, and journals both
 * validations and performed actions. The fixture installs a recording menu runner, so pop-ups are
 * recorded with their items and a chosen item instead of being shown. Several tests set the global
 * current modifier flags, which validation and QMenu building read. The tests cover validation
 * before opening, key equivalents, pop-up requests, represented objects, QMenu and menu bar
 * building, and context menu routing.
 */
#include "platform/core/Beep.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"
#include "platform/ui/EventMapping.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Panel.h"

#include "UiTestSupport.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

using namespace platform;
using tarvik::test::MenuRunnerLog;

namespace {

// The window's first responder: answers the commands and validates them as its state says.
class Editor : public View, public MenuItemValidation {
    // Declares staticActionTable, which is defined below and maps action names to this class's
    // member functions.
    PLATFORM_ACTION_TABLE
public:
    using View::View;
    // Lets the window make this view its first responder in the fixture.
    bool acceptsFirstResponder() const override { return true; }
    // Each validation is journaled with the action name before any answer is decided. integrate:
    // is shown and enabled only while Command, Option and Shift are all held, and other bits are
    // masked away. inspect: follows the inspectable field. Any other action answers true, but an
    // action that is not in the table still ends disabled in the tests.
    bool validateMenuItem(MenuItem& item) override
    {
        journal << QStringLiteral("validate ") + item.action();
        if (item.action() == QStringLiteral("toggleSidebar:")) {
            item.setTitle(sidebarShown ? QStringLiteral("Hide Sidebar") : QStringLiteral("Show Sidebar"));
            item.setState(sidebarShown ? ControlStateValueOn : ControlStateValueOff);
            return true;
        }
        if (item.action() == QStringLiteral("assign:")) {
            item.setState(ControlStateValueMixed);
            return true;
        }
        if (item.action() == QStringLiteral("integrate:")) {
            const bool held = (Event::currentModifierFlags() & (CommandKeyMask | OptionKeyMask | ShiftKeyMask))
                              == (CommandKeyMask | OptionKeyMask | ShiftKeyMask);
            item.setHidden(!held);
            return held;
        }
        if (item.action() == QStringLiteral("inspect:"))
            return inspectable;
        return true;
    }
    void toggleSidebar() { journal << QStringLiteral("toggleSidebar:"); }
    void inspect() { journal << QStringLiteral("inspect:"); }
    void assign() { journal << QStringLiteral("assign:"); }
    void integrate() { journal << QStringLiteral("integrate:"); }

    bool sidebarShown = true;
    bool inspectable = true;
    QStringList journal;
};

// Built once, chained to View's table so that inherited actions still resolve, with one entry per
// action answered here.
const ActionTable& Editor::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<Editor>(&View::staticActionTable())
                                         .action(QStringLiteral("toggleSidebar:"), &Editor::toggleSidebar)
                                         .action(QStringLiteral("inspect:"), &Editor::inspect)
                                         .action(QStringLiteral("assign:"), &Editor::assign)
                                         .action(QStringLiteral("integrate:"), &Editor::integrate)
                                         .build();
    return table;
}

// Writes delegate callbacks into the editor's journal, so their order relative to validations can
// be checked in one list.
class Journaling : public MenuDelegate {
public:
    explicit Journaling(QStringList& journal) : m_journal(journal) {}
    void menuNeedsUpdate(Menu&) override { m_journal << QStringLiteral("needsUpdate"); }
    void menuWillOpen(Menu&) override { m_journal << QStringLiteral("willOpen"); }
    void menuDidClose(Menu&) override { m_journal << QStringLiteral("didClose"); }

private:
    QStringList& m_journal;
};

// A bare Object, held through a shared_ptr, to serve as a represented object that can go away.
class Item : public Object {};

} // namespace

class MenuTest : public tarvik::test::UiTest {
protected:
    // The recording runner is installed before any menu opens. The editor is placed in the window
    // before it is made first responder, and the window is made key so that key events and actions
    // go to it.
    void SetUp() override
    {
        UiTest::SetUp();
        runner = tarvik::test::installRecordingMenuRunner();
        editor = new Editor(QRectF(0, 0, 200, 100));
        window.contentView()->addSubview(editor);
        window.makeFirstResponder(editor);
        window.makeKeyWindow();
    }

    std::shared_ptr<MenuRunnerLog> runner;
    // Built before SetUp runs, so SetUp can add the editor to it.
    Window window{QRectF(0, 0, 200, 100)};
    Editor* editor = nullptr;
};

TEST_F(MenuTest, ValidationBeforeOpeningSetsEnabledTitleStateAndHidden)
{
    auto menu = Menu::make(QStringLiteral("View"));
    Journaling delegate(editor->journal);
    menu->setDelegate(&delegate);
    menu->addItem(QStringLiteral("Sidebar"), QStringLiteral("toggleSidebar:"));
    menu->addItem(QStringLiteral("Assign"), QStringLiteral("assign:"));
    menu->addItem(QStringLiteral("Integrate"), QStringLiteral("integrate:"));
    menu->addItem(QStringLiteral("Inspect"), QStringLiteral("inspect:"));
    menu->addItem(QStringLiteral("Nobody"), QStringLiteral("nobodyAnswers:"));
    // Turned off before opening, so the Inspect item must come out disabled.
    editor->inspectable = false;

    // No positioning item is given; the recorded items show the result of validation.
    menu->popUpMenuPositioningItem(nullptr, QPointF(10, 10), editor);
    ASSERT_EQ(runner->shown.size(), 1u);
    const auto& items = runner->shown[0].items;
    EXPECT_EQ(items[0].title, QStringLiteral("Hide Sidebar"));
    EXPECT_EQ(items[0].state, ControlStateValueOn);
    EXPECT_EQ(items[1].state, ControlStateValueMixed);
    // Without the three modifiers held, Integrate is both hidden and disabled.
    EXPECT_TRUE(items[2].hidden);
    EXPECT_FALSE(items[2].enabled);
    EXPECT_FALSE(items[3].enabled);
    // No action table in the chain has nobodyAnswers:, so that item is disabled even though the
    // editor's validation would answer true.
    EXPECT_FALSE(items[4].enabled);
    EXPECT_TRUE(items[0].enabled && items[1].enabled);
    // needsUpdate comes before every validation, and willOpen and didClose are the last two
    // entries.
    EXPECT_EQ(editor->journal.first(), QStringLiteral("needsUpdate"));
    EXPECT_EQ(editor->journal.mid(editor->journal.size() - 2), (QStringList{"willOpen", "didClose"}));

    // Modifier flags are read at validation: holding Command, Option and Shift shows the item.
    Event::setCurrentModifierFlags(CommandKeyMask | OptionKeyMask | ShiftKeyMask);
    editor->sidebarShown = false;
    // The second pop-up is recorded as shown[1], validated with the new flags and the sidebar
    // hidden.
    menu->popUpMenuPositioningItem(nullptr, QPointF(10, 10), editor);
    EXPECT_FALSE(runner->shown[1].items[2].hidden);
    EXPECT_TRUE(runner->shown[1].items[2].enabled);
    EXPECT_EQ(runner->shown[1].items[0].title, QStringLiteral("Show Sidebar"));
    EXPECT_EQ(runner->shown[1].items[0].state, ControlStateValueOff);
}

TEST_F(MenuTest, AKeyEquivalentIsValidatedAgainBeforeItFiresInEveryWindow)
{
    auto mainMenu = Menu::make();
    auto viewMenu = Menu::make(QStringLiteral("View"));
    // An upper-case key equivalent with the default mask; it is pressed below as Ctrl+Shift+I.
    MenuItem* inspect = viewMenu->addItem(QStringLiteral("Inspect"), QStringLiteral("inspect:"), QStringLiteral("I"));
    mainMenu->addItem(QStringLiteral("View"), QString())->setSubmenu(viewMenu);
    // With the main menu set, key presses are matched against its items, submenus included.
    Application::shared().setMainMenu(mainMenu);
    EventSimulator input(window);
    // Beeps are counted globally, so the test compares against the count it starts with.
    const int beeps = beepCount();

    // Validates the menu once while inspecting is allowed, so the item is enabled before the state
    // changes.
    viewMenu->popUpMenuPositioningItem(nullptr, QPointF(), nullptr);
    EXPECT_TRUE(runner->shown.back().items[0].enabled);
    editor->inspectable = false; // the state changed after the menu was last shown
    editor->journal.clear();
    // The match validates the item again at key time. The item becomes disabled, the action is not
    // sent, and the key goes on unhandled, which beeps once.
    input.key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(editor->journal.contains(QStringLiteral("inspect:")));
    EXPECT_FALSE(inspect->isEnabled());
    EXPECT_EQ(beepCount() - beeps, 1); // the key went on and nobody took it

    editor->inspectable = true;
    // Once inspecting is allowed again, the same key sends the action exactly once.
    input.key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->journal.count(QStringLiteral("inspect:")), 1);
    input.key(Qt::Key_I, Qt::ControlModifier); // without Shift it is another key
    EXPECT_EQ(editor->journal.count(QStringLiteral("inspect:")), 1);

    // The same key in another window of the application, which has its own first responder.
    Window other(QRectF(300, 0, 200, 100));
    auto* otherEditor = new Editor(QRectF(0, 0, 200, 100));
    other.contentView()->addSubview(otherEditor);
    other.makeFirstResponder(otherEditor);
    other.makeKeyWindow();
    // The key goes to the first responder of the window that is key now, not to the fixture's
    // editor.
    EventSimulator(other).key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(otherEditor->journal.count(QStringLiteral("inspect:")), 1);
}

TEST_F(MenuTest, APopUpPositionedOnAnItemIsRecordedWithItsPointAndChosenItem)
{
    auto menu = Menu::make();
    menu->addItem(QStringLiteral("Sidebar"), QStringLiteral("toggleSidebar:"));
    MenuItem* inspect = menu->addItem(QStringLiteral("Inspect"), QStringLiteral("inspect:"));
    // The runner returns Inspect as if the user chose it, so the pop-up reports success and sends
    // Inspect's action.
    runner->choose = [inspect](const MenuRunner::Request&) { return inspect; };
    EXPECT_TRUE(menu->popUpMenuPositioningItem(inspect, QPointF(40, 30), editor));
    ASSERT_EQ(runner->shown.size(), 1u);
    const MenuRunner::Request& request = runner->shown[0].request;
    EXPECT_EQ(request.positioningItem, inspect);
    EXPECT_EQ(request.location, QPointF(40, 30));
    EXPECT_EQ(request.view, editor);
    // The screen point is the view location converted to global Qt coordinates.
    EXPECT_EQ(request.screenPoint, editor->qtGlobalPoint(QPointF(40, 30)));
    // A pop-up opened this way is not a context menu.
    EXPECT_FALSE(request.contextMenu);
    EXPECT_TRUE(editor->journal.contains(QStringLiteral("inspect:"))); // the chosen item's action was sent

    runner->choose = nullptr;
    EXPECT_FALSE(menu->popUpMenuPositioningItem(inspect, QPointF(40, 30), editor)); // dismissed
}

TEST_F(MenuTest, AnItemWhoseRepresentedObjectIsGoneIsDisabled)
{
    auto menu = Menu::make();
    MenuItem* item = menu->addItem(QStringLiteral("Shoe"), QStringLiteral("assign:"));
    auto shoe = std::make_shared<Item>();
    // ObjectRef does not keep the shoe alive: after the last shared_ptr is reset, the next update
    // finds the object gone. It then disables the item and clears its represented object to an
    // invalid QVariant. A plain string represented object is left as it is.
    item->setRepresentedObject(QVariant::fromValue(ObjectRef(shoe)));
    MenuItem* plain = menu->addItem(QStringLiteral("Tag"), QStringLiteral("assign:"));
    plain->setRepresentedObject(QStringLiteral("tag-7"));
    menu->update();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->representedObject().value<ObjectRef>(), shoe);
    shoe.reset();
    menu->update();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->representedObject().isValid());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_EQ(plain->representedObject().toString(), QStringLiteral("tag-7"));
}

// Command is shown as Ctrl, Option as Alt and Control as Meta, with Meta listed first. An
// upper-case key implies Shift, so "i" does not match a press with Shift held. "?" matches
// Ctrl+Shift+? without Shift in its mask, because the typed character already carries it. A press
// without the mask's modifiers does not match.
TEST_F(MenuTest, KeyEquivalentsAreShownAndMatchedWithCtrlAltAndMeta)
{
    struct Case {
        QString key;
        EventModifierFlags mask;
        QString shown;
        int qtKey;
        Qt::KeyboardModifiers pressed;
        QString text;
        bool matches;
    };
    const Case cases[] = {
        {QStringLiteral("I"), CommandKeyMask, QStringLiteral("Ctrl+Shift+I"), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, {}, true},
        {QStringLiteral("i"), CommandKeyMask, QStringLiteral("Ctrl+I"), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {QStringLiteral("s"), CommandKeyMask | OptionKeyMask, QStringLiteral("Ctrl+Alt+S"), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, {}, true},
        {QStringLiteral("f"), CommandKeyMask | ControlKeyMask, QStringLiteral("Meta+Ctrl+F"), Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier, {}, true},
        {QStringLiteral("?"), CommandKeyMask, QStringLiteral("Ctrl+?"), Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("?"), true},
        {QString(QChar(0x7F)), CommandKeyMask, QStringLiteral("Ctrl+Backspace"), Qt::Key_Backspace, Qt::ControlModifier, {}, true},
        {QString(QChar(FunctionKey::F1 + 1)), 0, QStringLiteral("F2"), Qt::Key_F2, {}, {}, true},
        {QStringLiteral("k"), CommandKeyMask, QStringLiteral("Ctrl+K"), Qt::Key_K, Qt::AltModifier, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        MenuItem item(QStringLiteral("Item"), QStringLiteral("act:"), c.key);
        item.setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(item.keyEquivalentText(), c.shown);
        const Event event = EventMapping::keyEvent(QKeyEvent(QEvent::KeyPress, c.qtKey, c.pressed, c.text));
        EXPECT_EQ(item.matchesKeyEquivalent(event), c.matches);
    }
}

// makeQMenu builds a fresh QMenu from the current items and flags, and the caller owns it here
// through unique_ptr. The menu has six entries: two stateful items, a separator, a plain item and
// its alternate, and a submenu holder.
TEST_F(MenuTest, TheShownMenuCarriesMarksShortcutsAlternatesAndSubmenus)
{
    auto menu = Menu::make();
    MenuItem* on = menu->addItem(QStringLiteral("On"), QStringLiteral("inspect:"), QStringLiteral("s"));
    on->setState(ControlStateValueOn);
    MenuItem* mixed = menu->addItem(QStringLiteral("Mixed & more"), QStringLiteral("assign:"));
    mixed->setState(ControlStateValueMixed);
    mixed->setToolTip(QStringLiteral("Some selected activities use it"));
    menu->addSeparator();
    MenuItem* plain = menu->addItem(QStringLiteral("Close"), QStringLiteral("inspect:"), QStringLiteral("w"));
    MenuItem* alternate = menu->addItem(QStringLiteral("Close All"), QStringLiteral("inspect:"), QStringLiteral("w"));
    alternate->setKeyEquivalentModifierMask(CommandKeyMask | OptionKeyMask);
    alternate->setAlternate(true);
    auto submenu = Menu::make(QStringLiteral("More"));
    submenu->addItem(QStringLiteral("Deeper"), QStringLiteral("inspect:"))->setIndentationLevel(1);
    menu->addItem(QStringLiteral("More"), QString())->setSubmenu(submenu);
    // Validates the items before the QMenu is built from them.
    menu->update();

    std::unique_ptr<QMenu> shown(menu->makeQMenu());
    const QList<QAction*> actions = shown->actions();
    ASSERT_EQ(actions.size(), 6);
    // The key equivalent follows the title after a tab, in the Ctrl/Alt/Meta spelling.
    EXPECT_EQ(actions[0]->text(), QStringLiteral("On\tCtrl+S"));
    EXPECT_TRUE(actions[0]->isCheckable() && actions[0]->isChecked());
    // A literal & is doubled so Qt shows it instead of taking it as a mnemonic, and mixed state is
    // checkable but unchecked.
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Mixed && more"));
    EXPECT_TRUE(actions[1]->isCheckable() && !actions[1]->isChecked());
    // Tooltips are turned on for the QMenu because one item has a tooltip.
    EXPECT_TRUE(shown->toolTipsVisible());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(Menu::itemForQAction(actions[3]), plain);
    EXPECT_TRUE(actions[3]->isVisible());
    EXPECT_FALSE(actions[4]->isVisible()); // the alternate waits for its modifiers
    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_TRUE(actions[5]->isEnabled()); // a submenu holder always opens
    // Indentation level 1 is shown as four leading spaces.
    EXPECT_EQ(actions[5]->menu()->actions()[0]->text(), QStringLiteral("    Deeper"));

    // With Command and Option held, a rebuilt menu swaps the plain item for its alternate.
    Event::setCurrentModifierFlags(CommandKeyMask | OptionKeyMask);
    std::unique_ptr<QMenu> withOption(menu->makeQMenu());
    EXPECT_FALSE(withOption->actions()[3]->isVisible());
    EXPECT_TRUE(withOption->actions()[4]->isVisible());
    EXPECT_EQ(withOption->actions()[4]->text(), QStringLiteral("Close All\tCtrl+Alt+W"));
}

// An item that is on and has an image shows the image instead of a check mark; when off it shows
// neither. An on item without an image keeps the check mark.
TEST_F(MenuTest, AnOnStateImageReplacesTheCheckMarkOnlyWhileTheItemIsOn)
{
    QImage dot(16, 16, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    auto menu = Menu::make();
    for (const int state : {ControlStateValueOn, ControlStateValueOff})
        menu->addItem(QStringLiteral("Choice"), QStringLiteral("inspect:"))->setState(state);
    for (MenuItem* item : {menu->itemAtIndex(0), menu->itemAtIndex(1)})
        item->setOnStateImage(Image::fromBitmap(dot));
    auto plain = menu->addItem(QStringLiteral("Plain"), QStringLiteral("inspect:"));
    plain->setState(ControlStateValueOn);

    std::unique_ptr<QMenu> shown(menu->makeQMenu());
    const QList<QAction*> actions = shown->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[1]->icon().isNull());
    EXPECT_FALSE(actions[1]->isCheckable());
    EXPECT_TRUE(actions[2]->isCheckable() && actions[2]->isChecked()); // no image: the check mark
}

TEST_F(MenuTest, TitledWindowsShowTheMainMenuInTheirMenuBar)
{
    window.orderFront();
    const QRectF frame = window.frame();
    // Before a main menu exists the window has no menu bar.
    EXPECT_EQ(window.menuBar(), nullptr);
    auto mainMenu = Menu::make();
    auto viewMenu = Menu::make(QStringLiteral("View"));
    viewMenu->addItem(QStringLiteral("Show Sidebar"), QStringLiteral("toggleSidebar:"));
    viewMenu->addItem(QStringLiteral("Inspect"), QStringLiteral("inspect:"));
    mainMenu->addItem(QStringLiteral("View"), QString())->setSubmenu(viewMenu);
    // Only main menu items with a submenu become bar entries, so the bar has one action.
    mainMenu->addItem(QStringLiteral("Loose"), QStringLiteral("inspect:")); // no submenu, no entry
    Application::shared().setMainMenu(mainMenu);

    QMenuBar* bar = window.menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("View"));
    // The bar takes its height from the content; the frame stays.
    EXPECT_EQ(window.frame(), frame);
    // The content height shrinks by the bar's size hint, while the frame stays the same.
    EXPECT_EQ(window.contentRect().height(), frame.height() - bar->sizeHint().height());
    EXPECT_EQ(editor->window(), &window);

    // Opening an entry validates its items as they are then; choosing one sends its action.
    editor->sidebarShown = true;
    editor->inspectable = false;
    QMenu* view = bar->actions()[0]->menu();
    // Emitting aboutToShow fills the entry from its current items and validates them against the
    // editor.
    Q_EMIT view->aboutToShow();
    ASSERT_EQ(view->actions().size(), 2);
    EXPECT_EQ(view->actions()[0]->text(), QStringLiteral("Hide Sidebar"));
    EXPECT_FALSE(view->actions()[1]->isEnabled());
    // Triggering queues the action instead of sending it at once; it runs only when the main queue
    // is drained.
    view->actions()[0]->trigger();
    EXPECT_EQ(editor->journal.count(QStringLiteral("toggleSidebar:")), 0); // once the menu closed
    MainQueue::drain();
    EXPECT_EQ(editor->journal.count(QStringLiteral("toggleSidebar:")), 1);
    editor->inspectable = true;
    // A second aboutToShow rebuilds the entry from scratch: still two actions, now with Inspect
    // enabled.
    Q_EMIT view->aboutToShow(); // rebuilt, not added to
    ASSERT_EQ(view->actions().size(), 2);
    EXPECT_TRUE(view->actions()[1]->isEnabled());

    // Panels, borderless windows and sheets show none.
    Panel panel;
    panel.orderFront();
    EXPECT_EQ(panel.menuBar(), nullptr);
    Window borderless(QRectF(0, 0, 100, 100));
    borderless.setStyleMask(WindowStyleBorderless);
    borderless.orderFront();
    EXPECT_EQ(borderless.menuBar(), nullptr);
    Window sheet(QRectF(0, 0, 100, 50));
    // A sheet attached to the titled window gets no menu bar of its own.
    window.beginSheet(&sheet, {});
    EXPECT_EQ(sheet.menuBar(), nullptr);
    window.endSheet(&sheet, 0);

    // Without a main menu the bar goes and the content takes the frame again.
    Application::shared().setMainMenu(nullptr);
    EXPECT_EQ(window.menuBar(), nullptr);
    EXPECT_EQ(window.contentRect(), window.frame());
    EXPECT_EQ(window.frame().size(), frame.size());
}

// A view's context menu acts on that view, not on the keyboard focus elsewhere in the window;
// afterwards actions go to the focus again.
TEST_F(MenuTest, AContextMenusCommandsGoToTheClickedViewBeforeTheFocus)
{
    // A second editor beside the fixture's editor; it is not first responder, and it refuses
    // inspect:.
    auto* other = new Editor(QRectF(100, 0, 100, 100));
    window.contentView()->addSubview(other);
    other->inspectable = false;
    auto menu = Menu::make();
    menu->addItem(QStringLiteral("Inspect"), QStringLiteral("inspect:"));
    menu->addItem(QStringLiteral("Sidebar"), QStringLiteral("toggleSidebar:"));
    other->setMenu(menu);
    // The runner picks Sidebar, the second item of whatever menu opens.
    runner->choose = [](const MenuRunner::Request& request) { return request.menu->itemAtIndex(1); };
    editor->journal.clear();

    // A right-click at x = 150 lands inside the second editor (x from 100 to 200), which opens its
    // context menu.
    EventSimulator(window).mouseDown(QPointF(150, 50), Qt::RightButton);
    ASSERT_EQ(runner->shown.size(), 1u);
    EXPECT_FALSE(runner->shown[0].items[0].enabled); // the clicked view's own answer
    // The filter matches substrings, so it finds the validation entry and the performed action:
    // two entries in the clicked view.
    EXPECT_EQ(other->journal.filter(QStringLiteral("toggleSidebar:")).size(), 2); // validated, then sent
    EXPECT_TRUE(editor->journal.isEmpty());
    // Opening the context menu does not move the first responder.
    EXPECT_EQ(window.firstResponder(), editor);

    // With no target, the action goes to the first responder again, and sendAction reports that it
    // was handled.
    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("inspect:"), nullptr, nullptr));
    EXPECT_EQ(editor->journal.last(), QStringLiteral("inspect:"));
}
