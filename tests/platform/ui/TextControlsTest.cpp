#include "platform/archive/UserDefaults.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TokenField.h"

#include "UiTestSupport.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Tokens represent upper-case codes; completions come from a fixed list.
class CodeDelegate : public TokenFieldDelegate {
public:
    QStringList completionsForSubstring(TokenField&, const QString& substring, int) override
    {
        asked << substring;
        return QStringList({"Running", "Rowing", "Cycling"}).filter(QRegularExpression("^" + substring, QRegularExpression::CaseInsensitiveOption));
    }
    QVariant representedObjectForEditingString(TokenField&, const QString& text) override { return text.toUpper(); }
    QString displayStringForRepresentedObject(TokenField&, const QVariant& object) override { return object.toString().toLower(); }
    bool hasMenuForRepresentedObject(TokenField&, const QVariant& object) override { return object == "RUN"; }
    std::shared_ptr<Menu> menuForRepresentedObject(TokenField&, const QVariant&) override { return Menu::make("Run"); }
    QStringList asked;
};

class TextControlsTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(TextControlsTest, ATokenFieldTokenizesKeepsRepresentedObjectsAndOffersCompletions)
{
    TokenField field(QRectF(0, 0, 300, 24));
    CodeDelegate delegate;
    field.setDelegate(&delegate);
    field.setTokenizingCharacterSet(",;");
    field.typeText("run, ride;sw");
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "RIDE"}));
    EXPECT_EQ(field.displayStrings(), QStringList({"run", "ride"}));
    EXPECT_EQ(field.lineEditor()->text(), "sw");
    EXPECT_EQ(field.objectValue().toList(), field.representedObjects());

    field.lineEditor()->setText("R");
    EXPECT_EQ(field.completionsForEditingText(), QStringList({"Running", "Rowing"}));
    EXPECT_EQ(static_cast<QStringListModel*>(field.lineEditor()->completer()->model())->stringList(), QStringList({"Running", "Rowing"}));
    EXPECT_EQ(delegate.asked.last(), "R");

    field.lineEditor()->setText("swim");
    field.tokenizeEditingText();
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "RIDE", "SWIM"}));
    EXPECT_NE(field.menuForTokenAtIndex(0), nullptr);
    EXPECT_EQ(field.menuForTokenAtIndex(1), nullptr);

    field.editTokenAtIndex(1);
    EXPECT_EQ(field.representedObjects(), QVariantList({"RUN", "SWIM"}));
    EXPECT_EQ(field.lineEditor()->text(), "ride");
}

TEST_F(TextControlsTest, ASearchFieldBuildsItsRecentsMenuFromTheTemplateAndKeepsRecentsUnderItsName)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath("defaults.plist"));
    auto menuTemplate = Menu::make();
    menuTemplate->addItem("Recent Searches", QString())->setTag(SearchFieldRecentsTitleMenuItemTag);
    menuTemplate->addItem("", QString())->setTag(SearchFieldRecentsMenuItemTag);
    menuTemplate->addItem("Clear", QString())->setTag(SearchFieldClearRecentsMenuItemTag);
    menuTemplate->addItem("No Recent Searches", QString())->setTag(SearchFieldNoRecentsMenuItemTag);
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
        EXPECT_EQ(titles(field.searchMenu()), QStringList({"No Recent Searches", "Make Group"}));
        field.setSendsWholeSearchString(true);
        for (const QString search : {"run", "ride", "run"}) {
            field.typeText(search);
            field.performSearch();
        }
        EXPECT_EQ(field.recentSearches(), QStringList({"run", "ride"}));
    }

    SearchField other;
    other.setUserDefaults(&defaults);
    other.setRecentsAutosaveName("activities");
    other.setSearchMenuTemplate(menuTemplate);
    const std::shared_ptr<Menu> menu = other.searchMenu();
    EXPECT_EQ(titles(menu), QStringList({"Recent Searches", "run", "ride", "Clear", "Make Group"}));
    EXPECT_EQ(menu->itemAtIndex(1)->tag(), SearchFieldRecentsMenuItemTag);

    // Choosing a recent search searches it; the clear item empties the recents, also stored.
    Application::shared().sendAction(menu->itemAtIndex(2)->action(), menu->itemAtIndex(2)->target(), menu->itemAtIndex(2));
    EXPECT_EQ(other.stringValue(), "ride");
    MenuItem* clear = menu->itemWithTag(SearchFieldClearRecentsMenuItemTag);
    Application::shared().sendAction(clear->action(), clear->target(), clear);
    EXPECT_TRUE(other.recentSearches().isEmpty());
    EXPECT_TRUE(defaults.stringArrayForKey("NSSearchFieldRecents activities").isEmpty());
    EXPECT_EQ(titles(other.searchMenu()), QStringList({"No Recent Searches", "Make Group"}));
}

TEST_F(TextControlsTest, ADatePickerKeepsItsValueWithinItsLimits)
{
    DatePicker picker(QRectF(0, 0, 200, 24));
    picker.setTimeZone(QTimeZone("Europe/Berlin"));
    picker.setMinDate(Date(1000.0));
    picker.setMaxDate(Date(5000.0));
    picker.setDateValue(Date(0.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 1000.0);
    picker.chooseDate(Date(9000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 5000.0);
    picker.chooseDate(Date(3000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 3000.0);
    picker.setMaxDate(Date(2000.0));
    EXPECT_EQ(picker.dateValue().timeIntervalSinceReferenceDate(), 2000.0);
}

TEST_F(TextControlsTest, AScrollViewTilesItsScrollersAndScrollsItsDocument)
{
    ScrollView scroll(QRectF(0, 0, 200, 100));
    auto* document = new View(QRectF(0, 0, 180, 400));
    scroll.setDocumentView(document);
    EXPECT_FALSE(scroll.verticalScroller()->isHidden());
    EXPECT_TRUE(scroll.horizontalScroller()->isHidden()); // none asked for
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->knobProportion(), 0.25);
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->value(), 0.0); // a y-up document starts at its top
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().y(), 300.0);
    scroll.scrollToPoint(QPointF(0, 150));
    EXPECT_DOUBLE_EQ(scroll.verticalScroller()->value(), 0.5);
    EXPECT_EQ(scroll.verticalScroller()->testPart(scroll.verticalScroller()->rectForPart(ScrollerPart::Knob).center()), ScrollerPart::Knob);

    // A replacement scroller class brings its own thickness.
    class Thin : public Scroller {
    public:
        using Scroller::Scroller;
        double scrollerWidthForControlSize(ControlSize) const override { return 6; }
    };
    scroll.setScrollerFactory([](bool vertical) { return new Thin(vertical); });
    EXPECT_EQ(scroll.verticalScroller()->frame().width(), 6);
    EXPECT_EQ(scroll.contentView()->frame().width(), 194);

    TabView tabs(QRectF(0, 0, 100, 100));
    tabs.addTabViewItem({"a", "A", new View});
    tabs.addTabViewItem({"b", "B", new View});
    tabs.selectTabViewItemWithIdentifier("b");
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
    EXPECT_TRUE(tabs.tabViewItemAtIndex(0)->view->isHidden());
    EXPECT_FALSE(tabs.tabViewItemAtIndex(1)->view->isHidden());
}
