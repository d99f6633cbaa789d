/*
 * Tests PopUpButton through its hosted QComboBox and a recording menu runner. Titles are unique:
 * adding one that is already present moves it to the end, and the selection follows the selected
 * item, not its index. Showing the menu goes through the runner, which records each request with a
 * snapshot of the items and returns whatever item its choose callback picks. That item's action
 * then reaches a Chooser through the Chooser's action table.
 */
#include "platform/ui/PopUpButton.h"

#include "UiTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace platform;

namespace {

class PopUpButtonTest : public tarvik::test::UiTest {};

// Counts the actions of the items it is the target of.
class Chooser : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void pick(const ActionArgument& sender)
    {
        if (const auto* item = sender.senderAs<MenuItem>())
            picked << item->title();
    }
    QStringList picked;
};

const ActionTable& Chooser::staticActionTable()
{
    // Built once, on top of ActionTarget's table, mapping the selector "pick:" to pick.
    static const ActionTable table =
        ActionTableBuilder<Chooser>(&ActionTarget::staticActionTable()).action(QStringLiteral("pick:"), &Chooser::pick).build();
    return table;
}

// Reads the text the hosted combo box displays, to check that the widget agrees with the button's
// model.
QString shownTitle(const PopUpButton& button)
{
    return static_cast<const QComboBox*>(button.hostedWidget())->currentText();
}

} // namespace

TEST_F(PopUpButtonTest, ATakenTitleReplacesTheEarlierItemAndTheSelectionFollows)
{
    PopUpButton popUp;
    popUp.addItemsWithTitles({"Run", "Ride", "Swim"});
    popUp.selectItemAtIndex(2);
    // Swim at index 2 is selected; adding Run again drops the first Run, so Swim moves to index 1
    // and stays selected, and the returned new Run sits at index 2.
    MenuItem* again = popUp.addItemWithTitle("Run");
    EXPECT_EQ(popUp.itemTitles(), QStringList({"Ride", "Swim", "Run"}));
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Swim");
    EXPECT_EQ(popUp.itemAtIndex(2), again);

    popUp.addItemWithTitle("Swim"); // the selected item goes: the first one is selected
    EXPECT_EQ(popUp.itemTitles(), QStringList({"Ride", "Run", "Swim"}));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    EXPECT_EQ(shownTitle(popUp), "Ride");

    popUp.selectItem(popUp.itemAtIndex(1));
    EXPECT_EQ(popUp.title(), "Run");
    const auto foreign = MenuItem::make("Run");
    // An item with the same title that is not in this button clears the selection, as null does.
    popUp.selectItem(foreign.get());
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    popUp.selectItem(nullptr);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
}

TEST_F(PopUpButtonTest, SetTitleNamesAPullDownAndSelectsInAPopUp)
{
    PopUpButton pullDown(QRectF(), true);
    // In a pull-down the first item is the title: setTitle renames it instead of adding another,
    // and nothing is selected.
    pullDown.setTitle("Actions");
    pullDown.addItemWithTitle("Copy");
    pullDown.setTitle("More");
    EXPECT_EQ(pullDown.itemTitles(), QStringList({"More", "Copy"}));
    EXPECT_EQ(pullDown.indexOfSelectedItem(), -1);
    EXPECT_EQ(shownTitle(pullDown), "More");

    PopUpButton popUp;
    popUp.addItemsWithTitles({"Run", "Ride"});
    // In a pop-up setTitle selects the item with that title, or adds one and selects it if none
    // matches.
    popUp.setTitle("Ride");
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    popUp.setTitle("Walk");
    EXPECT_EQ(popUp.itemTitles(), QStringList({"Run", "Ride", "Walk"}));
    EXPECT_EQ(popUp.title(), "Walk");
}

TEST_F(PopUpButtonTest, AClickShowsTheMenuAndChoosesWhatThePersonPicks)
{
    // The runner stands in for the real menu: it records what is shown and returns what choose
    // picks.
    const auto runner = tarvik::test::installRecordingMenuRunner();
    Chooser chooser;
    PopUpButton popUp;
    for (const char* title : {"Run", "Ride", "Swim"}) {
        MenuItem* item = popUp.addItemWithTitle(title);
        item->setTarget(&chooser);
        item->setAction("pick:");
    }
    popUp.itemAtIndex(0)->setHidden(true);
    popUp.itemAtIndex(1)->setState(ControlStateValueOn);
    popUp.addItemWithTitle("Plain"); // no action: stays enabled
    popUp.selectItemAtIndex(1);
    runner->choose = [&](const MenuRunner::Request& request) {
        return request.menu->itemWithTitle("Swim");
    };

    static_cast<QComboBox*>(popUp.hostedWidget())->showPopup(); // as a click on the button
    ASSERT_EQ(runner->shown.size(), 1u);
    const auto& shown = runner->shown[0];
    // The menu is placed at the selected item, and the recorded items keep the hidden, state and
    // enabled values set above.
    EXPECT_EQ(shown.request.positioningItem, popUp.itemAtIndex(1));
    EXPECT_EQ(shown.request.view, &popUp);
    EXPECT_TRUE(shown.items[0].hidden);
    EXPECT_EQ(shown.items[1].state, ControlStateValueOn);
    EXPECT_TRUE(shown.items[3].enabled);
    EXPECT_EQ(chooser.picked, QStringList{"Swim"});
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Swim");

    runner->choose = nullptr; // dismissed: nothing changes
    popUp.popUpMenu();
    EXPECT_EQ(chooser.picked, QStringList{"Swim"});
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Swim");

    // Keys that would step through the items open the menu; none chooses an item itself.
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(popUp.hostedWidget(), &press);
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    QCoreApplication::sendEvent(popUp.hostedWidget(), &letter);
    // Five showings: the click, popUpMenu and one for each of the three keys; the letter opens
    // none, and with choose unset nothing is picked.
    EXPECT_EQ(runner->shown.size(), 5u);
    EXPECT_EQ(chooser.picked, QStringList{"Swim"});
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Swim");
}
