/*
 * Exercises the platform text and layout controls: a token field driven by a delegate, by direct
 * calls and by simulated clicks and keys; a search field whose recents menu is built from a tagged
 * template and stored in a UserDefaults file; a date picker held between limits; scroll and tab
 * views; and a window full of standard controls saved as a screenshot. Each test builds its own
 * controls. The click tests drive a Window through an EventSimulator. The token click test also
 * runs on a manual clock, so clicks made at the same instant pair up as a double click, and
 * advancing the clock starts a fresh click.
 */
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TokenField.h"

#include "UiTestSupport.h"

#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Tokens represent upper-case codes; completions come from a fixed list.
class CodeDelegate : public TokenFieldDelegate {
public:
    // Records each substring it is asked about, then keeps the fixed words whose start matches it,
    // ignoring case; for "R" that gives Running and Rowing but not Cycling.
    QStringList completionsForSubstring(TokenField&, const QString& substring, int) override
    {
        asked << substring;
        return QStringList({"Running", "Rowing", "Cycling"}).filter(QRegularExpression("^" + substring, QRegularExpression::CaseInsensitiveOption));
    }
    // The represented object is the typed text in upper case, so "run" is stored as "RUN".
    QVariant representedObjectForEditingString(TokenField&, const QString& text) override { return text.toUpper(); }
    // The display form lower-cases the object again, so "RUN" shows as "run" while
    // representedObjects still reports "RUN".
    QString displayStringForRepresentedObject(TokenField&, const QVariant& object) override { return object.toString().toLower(); }
    // Only the "RUN" token has a menu, which lets the test see menuForTokenAtIndex return a menu
    // for index 0 and null for "RIDE".
    bool hasMenuForRepresentedObject(TokenField&, const QVariant& object) override { return object == "RUN"; }
    std::shared_ptr<Menu> menuForRepresentedObject(TokenField&, const QVariant&) override { return Menu::make("Run"); }
    QStringList asked;
};

// The tests here use the shared UiTest setup unchanged.
class TextControlsTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(TextControlsTest, ATokenFieldTokenizesKeepsRepresentedObjectsAndOffersCompletions)
{
    TokenField field(QRectF(0, 0, 300, 24));
    CodeDelegate delegate;
    field.setDelegate(&delegate);
    // Both ',' and ';' end a token, so a typed string can mix the two separators.
    field.setTokenizingCharacterSet(",;");
    // Gives "run" and "ride" as tokens. The space after the comma does not reach "RIDE", and the
    // trailing "sw" has no separator after it, so it stays in the line editor as text.
    field.typeText("run, ride;sw");
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "RIDE"}));
    EXPECT_EQ(field.displayStrings(), QStringList({"run", "ride"}));
    EXPECT_EQ(field.lineEditor()->text(), "sw");
    // objectValue carries the same list as representedObjects.
    EXPECT_EQ(field.objectValue().toList(), field.representedObjects());

    // Setting the editor text is enough to query the delegate. The same completions are both
    // returned and loaded into the line editor's completer model.
    field.lineEditor()->setText("R");
    EXPECT_EQ(field.completionsForEditingText(), QStringList({"Running", "Rowing"}));
    EXPECT_EQ(static_cast<QStringListModel*>(field.lineEditor()->completer()->model())->stringList(), QStringList({"Running", "Rowing"}));
    EXPECT_EQ(delegate.asked.last(), "R");

    field.lineEditor()->setText("swim");
    // Turns the pending editor text into a token appended after the existing ones, with no
    // separator needed.
    field.tokenizeEditingText();
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "RIDE", "SWIM"}));
    EXPECT_NE(field.menuForTokenAtIndex(0), nullptr);
    EXPECT_EQ(field.menuForTokenAtIndex(1), nullptr);

    // Editing a token removes it from the list and puts its display string ("ride", not "RIDE")
    // into the editor.
    field.editTokenAtIndex(1);
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "SWIM"}));
    EXPECT_EQ(field.lineEditor()->text(), "ride");
}

// Records the actions a control sends, with the selection the sender had then.
class TokenActions : public ActionTarget {
public:
    // Only these two selectors are answered, matching the action and double action the test
    // installs.
    bool respondsToAction(const QString& action) const override { return action == "picked:" || action == "opened:"; }
    bool performAction(const QString& action, const ActionArgument& argument) override
    {
        // Each entry is the action, the first selected represented object and the selected count,
        // so "picked: marathon 1" shows one token was selected when the action was sent.
        sent << action + ' ' + argument.senderAs<TokenField>()->selectedRepresentedObjects().value(0).toString() + ' ' +
                    QString::number(argument.senderAs<TokenField>()->selectedTokenIndexes().size());
        return true;
    }
    QStringList sent;
};

TEST_F(TextControlsTest, ATokenFieldSelectsOnAClickSendsItsDoubleActionAndReportsDeletedTokens)
{
    // Time stays frozen until advance() is called, so the two clicks at 111 and 112 land together
    // and form a double click.
    ScopedManualClock clock{Date(900000000.0)};
    Window window(QRectF(0, 0, 320, 80));
    EventSimulator input(window);
    auto* field = new TokenField(QRectF(10, 10, 300, 50));
    window.contentView()->addSubview(field);
    TokenActions actions;
    field->setTarget(&actions);
    field->setAction(QStringLiteral("picked:"));
    field->setDoubleAction(QStringLiteral("opened:"));
    // Read-only tokens: a double click must not pull a token into the editor, and typed text does
    // not become a token.
    field->setTokensEditable(false);
    field->setRepresentedObjects({"hr > 150", "marathon", "d >= 42"});
    QVariantList deleted;
    int notices = 0;
    // Listens only to notifications posted by this field. It keeps the last deleted-objects list
    // from userInfo and counts how many notices arrived.
    const NotificationObservation observation = NotificationCenter::defaultCenter().observe(
        TokenFieldDidDeleteTokensNotification, static_cast<const View*>(field), [&](const Notification& notification) {
            deleted = notification.userInfo.value(TokenFieldDeletedObjectsKey).toList();
            ++notices;
        });
    // Token frames are in the field's own coordinates. This converts a token's centre with a null
    // target view to get the point handed to the simulator.
    const auto tokenCentre = [&](int index) { return field->convertPointToView(field->tokenFrameAtIndex(index).center(), nullptr); };

    // A double click selects the token and sends the double action; read-only tokens are not edited.
    input.click(tokenCentre(1));
    input.click(tokenCentre(1));
    // The first click selects "marathon" and sends the action; the second, at the same clock time,
    // sends the double action with the selection still in place.
    EXPECT_EQ(actions.sent, (QStringList{"picked: marathon 1", "opened: marathon 1"}));
    EXPECT_EQ(field->numberOfTokens(), 3);
    EXPECT_TRUE(field->lineEditor()->text().isEmpty());
    // Even with a separator typed, a non-editable field adds no token.
    field->typeText("run,");
    EXPECT_EQ(field->numberOfTokens(), 3);

    // Shift extends the selection; Delete removes the selected tokens and says which.
    clock.advance(1.0);
    input.click(tokenCentre(0));
    EXPECT_EQ(field->selectedTokenIndexes(), QList<int>{0});
    // Shift adds index 2 to the selection and keeps index 0.
    input.click(tokenCentre(2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedTokenIndexes(), (QList<int>{0, 2}));
    // A single Backspace removes both selected tokens and posts one notice that lists their
    // objects in token order.
    input.key(Qt::Key_Backspace);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(deleted, QVariantList({"hr > 150", "d >= 42"}));
    EXPECT_EQ(field->representedObjects(), QVariantList{"marathon"});
    EXPECT_EQ(field->objectValue().toList(), QVariantList{"marathon"});

    // Nothing selected: Delete removes nothing and tells nobody.
    field->deselectAllTokens();
    // With no selection, Backspace neither deletes a token nor posts a notice, so the count stays
    // at 1.
    input.key(Qt::Key_Backspace);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(field->numberOfTokens(), 1);

    // Without a double action an editable field puts the token back into the editor.
    field->setTokensEditable(true);
    field->setDoubleAction(QString());
    clock.advance(1.0);
    // A double click on the last token, with the field editable and no double action set, moves it
    // into the editor: zero tokens remain and the editor holds "marathon".
    input.click(tokenCentre(0));
    input.click(tokenCentre(0));
    EXPECT_EQ(field->numberOfTokens(), 0);
    EXPECT_EQ(field->lineEditor()->text(), "marathon");
}

TEST_F(TextControlsTest, ASearchFieldBuildsItsRecentsMenuFromTheTemplateAndKeepsRecentsUnderItsName)
{
    // A fresh temporary folder gives a defaults file with no stored recents, so earlier runs
    // cannot change the menus checked here.
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath("defaults.plist"));
    auto menuTemplate = Menu::make();
    // The tags give each template item a role: a title, a slot for the recents, a clear item and
    // an item shown only when there are no recents.
    menuTemplate->addItem("Recent Searches", QString())->setTag(SearchFieldRecentsTitleMenuItemTag);
    menuTemplate->addItem("", QString())->setTag(SearchFieldRecentsMenuItemTag);
    menuTemplate->addItem("Clear", QString())->setTag(SearchFieldClearRecentsMenuItemTag);
    menuTemplate->addItem("No Recent Searches", QString())->setTag(SearchFieldNoRecentsMenuItemTag);
    // An untagged item passes into every built menu unchanged.
    menuTemplate->addItem("Make Group", "makeGroup:");

    const auto titles = [](const std::shared_ptr<Menu>& menu) {
        QStringList list;
        for (const auto& item : menu->items())
            list << item->title();
        return list;
    };
    {
        SearchField field;
        field.setUserDefaults(&defaults);
        field.setRecentsAutosaveName("activities");
        field.setSearchMenuTemplate(menuTemplate);
        // With no recents, the title, the recents slot and the clear item drop out. Only the
        // no-recents item and untagged items remain.
        EXPECT_EQ(titles(field.searchMenu()), QStringList({"No Recent Searches", "Make Group"}));
        field.setSendsWholeSearchString(true);
        // The repeated "run" ends up as a single entry in the recents.
        for (const QString search : {"run", "ride", "run"}) {
            field.typeText(search);
            field.performSearch();
        }
        EXPECT_EQ(field.recentSearches(), QStringList({"run", "ride"}));
    }

    // The first field has gone out of scope. A new field with the same autosave name and the same
    // defaults reads back the recents that field stored.
    SearchField other;
    other.setUserDefaults(&defaults);
    other.setRecentsAutosaveName("activities");
    other.setSearchMenuTemplate(menuTemplate);
    const std::shared_ptr<Menu> menu = other.searchMenu();
    // The recents slot expands into one item per recent search between the title and the clear
    // item, and the no-recents item is left out.
    EXPECT_EQ(titles(menu), QStringList({"Recent Searches", "run", "ride", "Clear", "Make Group"}));
    // Each expanded recent item keeps the recents tag from the slot it replaced.
    EXPECT_EQ(menu->itemAtIndex(1)->tag(), SearchFieldRecentsMenuItemTag);

    // Choosing a recent search searches it; the clear item empties the recents, also stored.
    Application::shared().sendAction(menu->itemAtIndex(2)->action(), menu->itemAtIndex(2)->target(), menu->itemAtIndex(2));
    EXPECT_EQ(other.stringValue(), "ride");
    MenuItem* clear = menu->itemWithTag(SearchFieldClearRecentsMenuItemTag);
    Application::shared().sendAction(clear->action(), clear->target(), clear);
    EXPECT_TRUE(other.recentSearches().isEmpty());
    // The stored list lives under "NSSearchFieldRecents " followed by the autosave name, and
    // clearing empties it there too.
    EXPECT_TRUE(defaults.stringArrayForKey("NSSearchFieldRecents activities").isEmpty());
    EXPECT_EQ(titles(other.searchMenu()), QStringList({"No Recent Searches", "Make Group"}));
}

TEST_F(TextControlsTest, ADatePickerKeepsItsValueWithinItsLimits)
{
    DatePicker picker(QRectF(0, 0, 200, 24));
    picker.setTimeZone(QTimeZone("Europe/Berlin"));
    picker.setMinDate(Date(1000.0));
    picker.setMaxDate(Date(5000.0));
    // A value below the minimum is raised to it: 0 becomes 1000.
    picker.setDateValue(Date(0.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 1000.0);
    // A chosen date above the maximum is lowered to it: 9000 becomes 5000.
    picker.chooseDate(Date(9000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 5000.0);
    picker.chooseDate(Date(3000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 3000.0);
    // Lowering the maximum below the current 3000 pulls the value down to the new limit, 2000.
    picker.setMaxDate(Date(2000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 2000.0);
}

TEST_F(TextControlsTest, AScrollViewTilesItsScrollersAndScrollsItsDocument)
{
    ScrollView scroll(QRectF(0, 0, 200, 100));
    auto* document = new View(QRectF(0, 0, 180, 400));
    scroll.setDocumentView(document);
    // The 400-point document is taller than the 100-point view, so the vertical scroller shows.
    EXPECT_FALSE(scroll.verticalScroller()->isHidden());
    EXPECT_TRUE(scroll.horizontalScroller()->isHidden()); // none asked for
    // The knob covers the visible share of the document: 100 / 400 = 0.25.
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->knobProportion(), 0.25);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->value(), 0.0); // a y-up document starts at its top
    // With y pointing up, the top 100 points of the document span y 300 to 400, so the visible
    // rect starts at 300.
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().y(), 300.0);
    scroll.scrollToPoint(QPointF(0, 150));
    // The visible origin can range over 0 to 300 (400 − 100), and 150 sits halfway, giving 0.5.
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->value(), 0.5);
    // Hit-testing the knob's own centre reports the knob part.
    EXPECT_EQ(scroll.verticalScroller()->testPart(scroll.verticalScroller()->rectForPart(ScrollerPart::Knob).center()), ScrollerPart::Knob);

    // A replacement scroller class brings its own thickness.
    class Thin : public Scroller {
    public:
        using Scroller::Scroller;
        double scrollerWidthForControlSize(ControlSize) const override { return 6; }
    };
    // The factory replaces the existing scrollers. The new vertical one is 6 wide, and the content
    // view gets 200 − 6 = 194.
    scroll.setScrollerFactory([](bool vertical) { return new Thin(vertical); });
    EXPECT_EQ(scroll.verticalScroller()->frame().width(), 6);
    EXPECT_EQ(scroll.contentView()->frame().width(), 194);

    TabView tabs(QRectF(0, 0, 100, 100));
    tabs.addTabViewItem({"a", "A", new View});
    tabs.addTabViewItem({"b", "B", new View});
    tabs.selectTabViewItemWithIdentifier("b");
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
    // Only the selected item's view is visible; the others are hidden.
    EXPECT_TRUE(tabs.tabViewItemAtIndex(0)->view->isHidden());
    EXPECT_FALSE(tabs.tabViewItemAtIndex(1)->view->isHidden());
}

TEST_F(TextControlsTest, TopTabsSwitchOnAClickWhenTheDelegateAgrees)
{
    Window window(QRectF(100, 100, 300, 200));
    auto* tabs = new TabView(QRectF(0, 0, 300, 200));
    tabs->setTabViewType(TabView::Type::TopTabsBezelBorder);
    window.setContentView(tabs);
    tabs->addTabViewItem({"a", "First", new View});
    tabs->addTabViewItem({"b", "Second", new View});
    tabs->addTabViewItem({"c", "Third", new View});
    // The pages hang below the tab row.
    EXPECT_EQ(tabs->tabViewItemAtIndex(0)->view->frame(), QRectF(0, 0, 300, 200 - TabView::kTabHeight));
    const QRectF second = tabs->tabRectAtIndex(1);
    // The second tab starts at or after the first tab's right edge, within half a point, so the
    // tabs do not overlap.
    EXPECT_GT(second.left(), tabs->tabRectAtIndex(0).right() - 0.5);
    EXPECT_DOUBLE_EQ(second.top(), 200 - TabView::kTabHeight);

    std::vector<int> asked;
    // Records each index it is asked about and refuses index 2.
    tabs->shouldSelect = [&](TabView&, int index) {
        asked.push_back(index);
        return index != 2;
    };
    EventSimulator input(window);
    input.click(second.center());
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
    // The delegate refuses the third tab, so the selection stays at 1.
    input.click(tabs->tabRectAtIndex(2).center());
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    // Selection in code is not a question.
    tabs->selectTabViewItemAtIndex(2);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(TextControlsTest, ScreenshotOfTheStandardControls)
{
    Window window(QRectF(100, 100, 420, 300));
    View* content = window.contentView();
    // Sets the frame in content coordinates and adds the view as a subview. Larger y values place
    // a row higher, as in the y-up layouts above.
    const auto place = [&](View* view, double x, double y, double width, double height) {
        view->setFrame(QRectF(x, y, width, height));
        content->addSubview(view);
    };
    TextField* label = TextField::labelWithString("Weight");
    place(label, 12, 262, 60, 20);
    auto* field = new TextField;
    field->setStringValue("72 kg");
    place(field, 80, 260, 120, 24);
    auto* placeholder = new TextField;
    placeholder->setPlaceholderString("Multiple values");
    place(placeholder, 210, 260, 196, 24);

    auto* push = new Button(Button::Type::Push);
    push->setTitle("Apply");
    place(push, 12, 222, 90, 28);
    auto* check = new Button(Button::Type::CheckBox);
    check->setTitle("Indoor");
    check->setState(ControlStateValueOn);
    place(check, 110, 224, 90, 24);
    auto* radio = new Button(Button::Type::Radio);
    radio->setTitle("Metric");
    radio->setState(ControlStateValueOn);
    place(radio, 200, 224, 90, 24);

    auto* popUp = new PopUpButton;
    popUp->addItemsWithTitles({"Running", "Cycling", "Swimming"});
    popUp->selectItemAtIndex(1);
    place(popUp, 12, 186, 130, 26);
    auto* combo = new ComboBox;
    combo->addItemsWithObjectValues({"Road", "Trail", "Track"});
    combo->setStringValue("Trail");
    place(combo, 150, 186, 130, 26);
    auto* stepper = new Stepper;
    place(stepper, 290, 186, 20, 26);

    auto* segments = new SegmentedControl;
    segments->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        segments->setLabel(QStringList({"Day", "Week", "Month"})[i], i);
    segments->setSelectedSegment(1);
    place(segments, 12, 148, 200, 26);
    auto* slider = new Slider(QRectF(0, 0, 180, 24));
    slider->setMaxValue(10);
    slider->setDoubleValue(6.5);
    place(slider, 222, 150, 180, 24);

    auto* picker = new DatePicker;
    picker->setTimeZone(QTimeZone("UTC"));
    picker->setDateValue(Date(789000000.0));
    place(picker, 12, 110, 200, 26);
    auto* search = new SearchField;
    search->setPlaceholderString("Search");
    place(search, 222, 110, 184, 26);

    auto* tokens = new TokenField;
    place(tokens, 12, 60, 394, 40);
    tokens->setRepresentedObjects({"run", "long", "hills"});
    // The window is shown and pending events are run, so the controls are laid out and painted
    // before the grab.
    window.orderFront();
    QCoreApplication::processEvents();

    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QImage image = window.widget()->grab().toImage();
    // ASSERT stops the test if the image cannot be written. The state checks below run only after
    // a successful save.
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("platform-ui-controls.png")));
    EXPECT_EQ(check->state(), ControlStateValueOn);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Cycling");
}
