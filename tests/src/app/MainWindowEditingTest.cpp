// The main window's commands on the activities and its life with the shared preferences.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/MainMenu.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityOutlineViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/ContextMenuScope.h"

#include <QDir>
#include <QMenu>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Passes every question on to the list and counts the reloads (each asks for the top level).
class ReloadCountingOutlineSource : public OutlineViewDataSource {
public:
    // Keeps a reference to the list, which must outlive this source; the first test puts the list
    // back as data source before this object goes out of scope.
    explicit ReloadCountingOutlineSource(ActivityOutlineViewController& list) : m_list(list) {}
    int numberOfChildrenOfItem(OutlineView& view, const QVariant& item) override
    {
        // An invalid item is the outline's top level, asked for once per reload, so each such
        // question counts as one reload.
        if (!item.isValid())
            ++reloads;
        return m_list.numberOfChildrenOfItem(view, item);
    }
    QVariant child(OutlineView& view, int index, const QVariant& item) override { return m_list.child(view, index, item); }
    bool isItemExpandable(OutlineView& view, const QVariant& item) override { return m_list.isItemExpandable(view, item); }
    QVariant objectValueForTableColumn(OutlineView& view, TableColumn* column, const QVariant& item) override
    {
        return m_list.objectValueForTableColumn(view, column, item);
    }
    int reloads = 0;

private:
    ActivityOutlineViewController& m_list;
};

// Searches only the menu's own items, not its submenus, and returns the first item with that
// action, or null.
MenuItem* itemWithActionNamed(const Menu& menu, const char* action)
{
    for (const auto& item : menu.items())
        if (item->action() == QLatin1String(action))
            return item.get();
    return nullptr;
}

MenuItem* itemTitled(const Menu& menu, const char* titleKey)
{
    // The title key passes through localized() first, so the lookup matches what the menu actually
    // shows.
    return menu.itemWithTitle(localized(QString::fromUtf8(titleKey)));
}

Menu* submenuTitled(const Menu& menu, const char* titleKey)
{
    MenuItem* holder = itemTitled(menu, titleKey);
    // Null when no item has that title, or when the item found has no submenu.
    return holder ? holder->submenu().get() : nullptr;
}

// Which items of a menu are ticked, by title.
QStringList tickedTitles(const Menu& menu)
{
    // Collects every item in the On state; a submenu that ticks both a key and a direction yields
    // two titles.
    QStringList ticked;
    for (const auto& item : menu.items())
        if (item->state() == ControlStateValueOn)
            ticked << item->title();
    return ticked;
}

// Can keep several window controllers open at once; each test opens its own on the shared test
// document.
class MainWindowEditingTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // The windows are released and their queued work drained before the unit options are
        // restored, so the restore reaches no window.
        controllers.clear();
        MainQueue::drain();
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        UiTest::TearDown();
    }

    TarvikWindowController& open()
    {
        controllers.push_back(std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef()));
        TarvikWindowController& controller = *controllers.back();
        controller.window();
        MainQueue::drain();
        return controller;
    }

    // The window in front and key, its displays in the responder chain.
    TarvikWindowController& openInFront()
    {
        TarvikWindowController& controller = open();
        controller.window()->orderFront();
        Application::shared().setKeyWindow(controller.window());
        controller.patchViewControllerResponderChains();
        return controller;
    }
    void run(double seconds)
    {
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    static void rightClick(TarvikWindowController& controller, View& view)
    {
        // The view's centre, converted by convertPointToView with no target view, is where the
        // simulated right-button press goes.
        EventSimulator(*controller.window()).mouseDown(view.convertPointToView(view.bounds().center(), nullptr),
                                                       Qt::RightButton);
    }

    // Read when the fixture is built, before a test can change it, and written back in TearDown.
    const qint64 m_units = AppPreferences::sharedPreferences().unitOptions();
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    // Only used by tests that install it on the document.
    UndoManager undo;
    std::vector<std::shared_ptr<TarvikWindowController>> controllers;
};

} // namespace

// The list follows the shared unit options once per change, and a change after its window has
// gone reaches nothing of it.
TEST_F(MainWindowEditingTest, TheListFollowsEachUnitChangeOnceAndNothingOfItOutlivesItsWindow)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    TarvikWindowController& controller = open();
    ActivityOutlineViewController* list = controller.activityOutlineViewController();
    ASSERT_TRUE(list && list->outlineView());
    ReloadCountingOutlineSource counting(*list);
    list->outlineView()->setDataSource(&counting);
    // Setting the data source triggers one reload, so the count is reset before the unit changes
    // are measured.
    counting.reloads = 0; // taking the source reloads once
    // XOR flips the distance unit bit and the second call flips it back. Each change must cause
    // exactly one reload: 1, then 2.
    preferences.setUnitOptions(m_units ^ UnitOptionDistance);
    EXPECT_EQ(counting.reloads, 1);
    preferences.setUnitOptions(m_units);
    EXPECT_EQ(counting.reloads, 2);
    // The list goes back as data source before the local counting source is destroyed at the end
    // of the test.
    list->outlineView()->setDataSource(list);

    // With the window gone, two further unit changes must reach nothing of the old list; the test
    // passes if they run without touching it.
    controllers.clear();
    MainQueue::drain();
    preferences.setUnitOptions(m_units ^ UnitOptionDistance);
    preferences.setUnitOptions(m_units);
}

// Delete takes the selected activities out in one undo step, from the Edit menu, the keys of
// both displays and their context menus; with nothing selected it is disabled.
TEST_F(MainWindowEditingTest, DeleteTakesTheSelectionOutInOneUndoStepFromTheMenusAndTheKeys)
{
    doc.data->setUndoManager(&undo);
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(0);
    TarvikWindowController& controller = openInFront();
    // The main menu is installed on the application so the Edit menu's delete: item can be found
    // and validated.
    const auto mainMenu = buildMainMenu(nullptr, nullptr);
    Application::shared().setMainMenu(mainMenu);
    Menu* edit = mainMenuSubmenu(*mainMenu, kEditMenuTitle);
    ASSERT_TRUE(edit);
    MenuItem* deleteItem = itemWithActionNamed(*edit, "delete:");
    ASSERT_TRUE(deleteItem);
    const TarvikData::ActivityList all = doc.data->activities();
    const qsizetype count = all.size();
    // Compares against the list taken before any deletion, so an activity that comes back through
    // undo counts as present.
    auto present = [&](int index) { return doc.data->activities().contains(all.at(index)); };

    // The grid becomes first responder so that Edit menu validation and Backspace are answered by
    // the grid.
    controller.collectionViewController()->makeFirstResponder();
    controller.setCurrentActivitySelection({});
    EXPECT_FALSE(Menu::validate(*deleteItem));
    controller.setCurrentActivitySelection({all.at(0), all.at(1)});
    ASSERT_TRUE(Menu::validate(*deleteItem));
    edit->performActionForItemAtIndex(edit->indexOfItem(deleteItem));
    EXPECT_EQ(doc.data->activities().size(), count - 2);
    EXPECT_FALSE(present(0) || present(1));
    EXPECT_EQ(undo.undoActionName(), localized(QStringLiteral("UNDO:Delete Activity")));
    undo.undo();
    EXPECT_EQ(doc.data->activities().size(), count);
    // A single undo brings back both activities and leaves nothing else to undo, so the two
    // deletions formed one step.
    EXPECT_FALSE(undo.canUndo());

    // Backspace in the grid.
    EventSimulator input(*controller.window());
    controller.setCurrentActivitySelection({all.at(2)});
    input.key(Qt::Key_Backspace);
    EXPECT_FALSE(present(2));
    undo.undo();
    EXPECT_TRUE(present(2));

    // Delete in the list, and the list's context menu; Join and Merge have no command yet, Edit has.
    preferences.setDisplayMode(1);
    // Half a second of frames lets the switch to the list display finish before the list is made
    // first responder.
    run(0.5);
    ActivityOutlineViewController* list = controller.activityOutlineViewController();
    ASSERT_EQ(controller.currentActivityDisplayController(), list);
    list->makeFirstResponder();
    controller.setCurrentActivitySelection({all.at(3)});
    input.key(Qt::Key_Delete);
    EXPECT_FALSE(present(3));
    undo.undo();

    // The recording runner logs each menu it is asked to show and, instead of waiting for a user,
    // takes the item returned by choose; here that is always delete:.
    const auto log = tarvik::test::installRecordingMenuRunner();
    log->choose = [](const MenuRunner::Request& request) { return itemWithActionNamed(*request.menu, "delete:"); };
    controller.setCurrentActivitySelection({all.at(4)});
    // A single right click shows the list's context menu once, and the chosen delete: removes
    // activity 4.
    rightClick(controller, *list->outlineView());
    ASSERT_EQ(log->shown.size(), 1u);
    Menu& context = *log->shown.front().request.menu;
    for (const char* action : {"joinSelectedActivities:", "mergeSelectedActivities:"})
        EXPECT_FALSE(itemWithActionNamed(context, action)->isEnabled()) << action;
    EXPECT_TRUE(itemWithActionNamed(context, "editCurrentActivity:")->isEnabled());
    EXPECT_FALSE(present(4));
    undo.undo();
    EXPECT_EQ(doc.data->activities().size(), count);
}

// The grid's context menu groups, sorts and sizes the tiles with the current choices ticked,
// wherever the keyboard focus is.
TEST_F(MainWindowEditingTest, TheGridsContextMenuGroupsSortsAndSizesTheTilesWithTheCurrentChoicesTicked)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setDisplayMode(0);
    preferences.setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
    preferences.setActivityCollectionGroupByAscending(false);
    preferences.setActivityCollectionSortKey(QStringLiteral("date"));
    preferences.setActivityCollectionSortAscending(false);
    preferences.setActivityCollectionDisplayMode(0);
    TarvikWindowController& controller = openInFront();
    // Clearing the first responder shows that the grid's context menu works wherever the keyboard
    // focus is.
    controller.window()->makeFirstResponder(nullptr);
    ActivityCollectionViewController* tiles = controller.collectionViewController();
    Menu& context = *tiles->contextMenu();
    Menu* groupBy = submenuTitled(context, "UI:OSX:Activity:Menu:Context:Group:By");
    Menu* sortBy = submenuTitled(context, "UI:OSX:Activity:Menu:Context:Sort:By");
    Menu* tileSize = submenuTitled(context, "UI:OSX:Activity:Menu:Context:DisplayMode");
    ASSERT_TRUE(groupBy && sortBy && tileSize);
    const auto log = tarvik::test::installRecordingMenuRunner();
    MenuItem* choice = nullptr;
    // The runner takes whatever choice holds at the time of each click. A null choice picks
    // nothing, so that click only reopens the menu for the tick checks.
    log->choose = [&](const MenuRunner::Request&) { return choice; };
    auto enabledTitles = [](const Menu& menu) {
        QStringList titles;
        for (const auto& item : menu.items())
            if (!item->isSeparatorItem() && item->isEnabled())
                titles << item->title();
        return titles;
    };
    auto allTitles = [](const Menu& menu) {
        QStringList titles;
        for (const auto& item : menu.items())
            if (!item->isSeparatorItem())
                titles << item->title();
        return titles;
    };

    rightClick(controller, *tiles->collectionV());
    ASSERT_EQ(log->shown.size(), 1u);
    for (const char* holder : {"UI:OSX:Activity:Menu:Context:Group:By", "UI:OSX:Activity:Menu:Context:Sort:By",
                               "UI:OSX:Activity:Menu:Context:DisplayMode"})
        EXPECT_TRUE(itemTitled(context, holder)->isEnabled()) << holder;
    // Every non-separator item in the three submenus is enabled.
    for (Menu* submenu : {groupBy, sortBy, tileSize})
        EXPECT_EQ(enabledTitles(*submenu), allTitles(*submenu));
    const QString ascending = localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Sort:Ascending"));
    const QString descending = localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Sort:Descending"));
    // Group and sort each tick two items: the key, Date, and the direction, descending, set before
    // the window opened.
    EXPECT_EQ(tickedTitles(*groupBy), (QStringList{localized(QStringLiteral("Date")), descending}));
    EXPECT_EQ(tickedTitles(*sortBy), (QStringList{localized(QStringLiteral("Date")), descending}));
    EXPECT_EQ(tickedTitles(*tileSize),
              QStringList{localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Standard"))});
    for (const char* action : {"joinSelectedActivities:", "mergeSelectedActivities:"})
        EXPECT_FALSE(itemWithActionNamed(context, action)->isEnabled()) << action;
    for (const char* action : {"editCurrentActivity:", "editCurrentActivityType:"})
        EXPECT_TRUE(itemWithActionNamed(context, action)->isEnabled()) << action;

    // Each choice lands in the preferences and is the ticked one next time.
    choice = itemTitled(*sortBy, "Active Distance");
    rightClick(controller, *tiles->collectionV());
    EXPECT_EQ(preferences.activityCollectionSortKey(), QStringLiteral("distance"));
    choice = itemTitled(*sortBy, "UI:OSX:Activity:Menu:Context:Sort:Ascending");
    rightClick(controller, *tiles->collectionV());
    EXPECT_TRUE(preferences.activityCollectionSortAscending());
    choice = itemTitled(*groupBy, "UI:OSX:Activity:Menu:Context:Group:By:None");
    rightClick(controller, *tiles->collectionV());
    EXPECT_FALSE(preferences.activityCollectionGroupByKey());
    choice = itemTitled(*tileSize, "UI:OSX:Activity:Menu:Context:DisplayMode:Compact");
    rightClick(controller, *tiles->collectionV());
    EXPECT_EQ(preferences.activityCollectionDisplayMode(), 1);
    choice = nullptr;
    // A last click with no choice reopens the menu; the new preferences now show as the ticked
    // items, while the group direction stays descending.
    rightClick(controller, *tiles->collectionV());
    EXPECT_EQ(tickedTitles(*groupBy),
              (QStringList{localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Group:By:None")), descending}));
    EXPECT_EQ(tickedTitles(*sortBy), (QStringList{localized(QStringLiteral("Active Distance")), ascending}));
    EXPECT_EQ(tickedTitles(*tileSize),
              QStringList{localized(QStringLiteral("UI:OSX:Activity:Menu:Context:DisplayMode:Compact"))});
}

// The grid's context menu with its sort submenu open and the Edit menu, as a person sees them
// with two activities selected.
TEST_F(MainWindowEditingTest, TheContextMenuAndTheEditMenuDrawWithDeleteEnabled)
{
    doc.data->preferences()->setDisplayMode(0);
    TarvikWindowController& controller = openInFront();
    controller.setCurrentActivitySelection({doc.data->activities().at(0), doc.data->activities().at(1)});
    ActivityCollectionViewController* tiles = controller.collectionViewController();
    const auto mainMenu = buildMainMenu(nullptr, nullptr);
    Application::shared().setMainMenu(mainMenu);
    Menu* edit = mainMenuSubmenu(*mainMenu, kEditMenuTitle);
    ASSERT_TRUE(edit);
    // updateTree revalidates the items before they are rendered, so delete: is drawn with the
    // two-activity selection in effect.
    edit->updateTree();
    QImage context, sort;
    {
        // The context menu is rebuilt, turned into a QMenu and grabbed while the scope for the
        // grid's view is alive.
        const ContextMenuScope scope(tiles->collectionV());
        tiles->contextMenu()->updateTree();
        std::unique_ptr<QMenu> shown(tiles->contextMenu()->makeQMenu());
        shown->adjustSize();
        context = shown->grab().toImage();
        // The sort submenu is found by its localized title among the shown actions and grabbed at
        // its own size.
        for (QAction* action : shown->actions())
            if (action->menu() && action->text().contains(localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Sort:By")))) {
                action->menu()->adjustSize();
                sort = action->menu()->grab().toImage();
            }
    }
    std::unique_ptr<QMenu> editShown(edit->makeQMenu());
    editShown->adjustSize();
    const QImage editImage = editShown->grab().toImage();
    ASSERT_FALSE(context.isNull() || sort.isNull() || editImage.isNull());
    // The three images are laid out side by side with 10-pixel margins and gaps: widths 200, 150
    // and 180 give 200 + 150 + 180 + 40 = 570, and the height is the tallest image plus 10 above
    // and 10 below.
    QImage composed(context.width() + sort.width() + editImage.width() + 40,
                    std::max({context.height(), sort.height(), editImage.height()}) + 20, QImage::Format_ARGB32);
    composed.fill(QColor(236, 236, 236));
    QPainter painter(&composed);
    painter.drawImage(10, 10, context);
    painter.drawImage(context.width() + 20, 10, sort);
    painter.drawImage(context.width() + sort.width() + 30, 10, editImage);
    painter.end();
    // Creates the screenshot folder if needed so that save() has somewhere to write.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    EXPECT_TRUE(composed.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("app-activity-context-and-edit-menus.png"))));
}
