/*
 * Tests QZScopeBarView placed in a window between two recording fields, in a key-view loop that
 * runs before, bar, after, and back to before. The tests check that a click selects an item
 * without moving the first responder, that Tab and Shift-Tab step through the items and leave the
 * bar at either end, and that a bar with nothing focusable, or a disabled bar, is skipped. Further
 * tests cover which keys select, which open menus and which pass on, where a popup is placed
 * without an owner, tooltip hit areas, line-break mode and opacity, and a window screenshot. Input
 * goes through the EventSimulator, so events take the window's real responder path.
 */
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Beep.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Menu.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QSet>

using namespace platform;
using tarvik::test::RecordingView;

namespace {

// Logs selected titles, and popups with a prefix; drag requests are ignored.
class Selections : public QZScopeBarDelegate {
public:
    void QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button) override { log << button.title(); }
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton& button) override
    {
        log << QStringLiteral("popup ") + button.title();
    }
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const Image&) override {}
    QStringList log;
};

std::shared_ptr<Menu> lapsMenu()
{
    auto menu = Menu::make(QStringLiteral("Laps"));
    menu->addItem(QStringLiteral("Lap 1"), QString());
    menu->addItem(QStringLiteral("Lap 2"), QString());
    return menu;
}

// A window with a field before the bar and one after it in the key-view loop.
class QZScopeBarViewTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        before = new RecordingView(QStringLiteral("before"), QRectF(0, 60, 60, 30));
        after = new RecordingView(QStringLiteral("after"), QRectF(400, 60, 60, 30));
        for (RecordingView* field : {before, after})
            field->acceptsOnlyFromKeys = true;
        barView = new QZScopeBarView(QRectF(20, 10, 420, 30));
        window.contentView()->addSubview(before);
        window.contentView()->addSubview(barView);
        window.contentView()->addSubview(after);
        before->setNextKeyView(barView);
        barView->setNextKeyView(after);
        after->setNextKeyView(before);
        window.makeKeyAndOrderFront();
        // The test starts with the focus on the field before the bar, so the first Tab goes into
        // the bar.
        window.makeFirstResponder(before);
    }
    // Relays out after each add so that item frames are current; addLabel calls skip this, so
    // those tests call updateLayout themselves.
    QZScopeBarButton* add(const QString& title)
    {
        QZScopeBarButton* item = barView->bar().addButton(title, {}, {});
        barView->updateLayout();
        return item;
    }
    // An item's centre in the window.
    QPointF centreOf(const QZScopeBarButton* item) const
    {
        // Converts from the bar view's coordinates to the window's, which is what the simulator
        // clicks in.
        return barView->convertPointToView(item->layer()->frame().center(), nullptr);
    }
    void tab() { input.key(Qt::Key_Tab); }
    void backTab() { input.key(Qt::Key_Backtab, Qt::ShiftModifier); }
    Responder* focus() const { return window.firstResponder(); }

    // The window is 100 points high, which the screenshot test uses to turn y-up coordinates into
    // image rows.
    Window window{QRectF(100, 100, 480, 100)};
    EventSimulator input{window};
    RecordingView* before = nullptr;
    RecordingView* after = nullptr;
    QZScopeBarView* barView = nullptr;
};

} // namespace

TEST_F(QZScopeBarViewTest, AClickSelectsButNeverTakesTheKeyboard)
{
    add(QStringLiteral("Run"));
    QZScopeBarButton* ride = add(QStringLiteral("Ride"));
    input.click(centreOf(ride));
    EXPECT_TRUE(ride->selected());
    // The click selects Ride, but the first responder stays on the field before the bar and no
    // item is marked focused.
    EXPECT_EQ(focus(), before);
    EXPECT_EQ(barView->bar().focusedButton(), nullptr);
}

TEST_F(QZScopeBarViewTest, TabAndShiftTabWalkThroughTheItemsAndLeaveAtTheEnds)
{
    QZScopeBarButton* run = add(QStringLiteral("Run"));
    barView->bar().addLabel(QStringLiteral("or"));
    QZScopeBarButton* ride = add(QStringLiteral("Ride"));

    // Tabbing into the bar focuses its first item; the label between the two items is passed over.
    tab();
    EXPECT_EQ(focus(), barView);
    EXPECT_EQ(barView->bar().focusedButton(), run);
    tab();
    EXPECT_EQ(barView->bar().focusedButton(), ride);
    tab(); // past the last item: on to the next key view, the focus mark goes
    EXPECT_EQ(focus(), after);
    EXPECT_FALSE(ride->focused());

    // Shift-Tab enters the bar at its last item, then walks back, then leaves to the field before
    // it, clearing the bar's focus.
    backTab();
    EXPECT_EQ(focus(), barView);
    EXPECT_EQ(barView->bar().focusedButton(), ride);
    backTab();
    EXPECT_EQ(barView->bar().focusedButton(), run);
    backTab();
    EXPECT_EQ(focus(), before);
    EXPECT_EQ(barView->bar().focusedButton(), nullptr);
}

TEST_F(QZScopeBarViewTest, TabSkipsABarWithoutFocusableItemsOrDisabled)
{
    barView->bar().addLabel(QStringLiteral("Show:"));
    add(QStringLiteral("Off"))->setEnabled(false);
    // With only a label and a disabled item nothing can take the focus, so Tab passes the bar by.
    tab();
    EXPECT_EQ(focus(), after);

    add(QStringLiteral("Run"));
    barView->bar().setEnabled(false);
    window.makeFirstResponder(before);
    // A disabled bar is skipped as well, even though it now holds an enabled item.
    tab();
    EXPECT_EQ(focus(), after);
    barView->bar().setEnabled(true);
    window.makeFirstResponder(before);
    tab();
    EXPECT_EQ(focus(), barView);
}

TEST_F(QZScopeBarViewTest, SpaceSelectsArrowsOpenMenusAndOtherKeysGoOn)
{
    Selections selections;
    barView->bar().setDelegate(&selections);
    add(QStringLiteral("Run"));
    QZScopeBarButton* laps = add(QStringLiteral("Laps"));
    laps->setMenu(lapsMenu());
    barView->updateLayout();
    tab();

    input.key(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(selections.log, QStringList{QStringLiteral("Run")});
    // Up on an item without a menu is a key binding (moveUp:) that nobody takes.
    const int beeps = beepCount();
    // Up on an item without a menu is not handled by the bar, so it beeps once and selects
    // nothing.
    input.key(Qt::Key_Up);
    EXPECT_EQ(selections.log.size(), 1);
    EXPECT_EQ(beepCount() - beeps, 1);
    // Typed letters go along the responder chain; there is no selection by letter.
    input.key(Qt::Key_R, {}, QStringLiteral("r"));
    EXPECT_EQ(selections.log.size(), 1);
    EXPECT_EQ(beepCount() - beeps, 2);

    tab();
    input.key(Qt::Key_Down);
    // Down on a split item selects it rather than opening its menu.
    EXPECT_EQ(selections.log.last(), QStringLiteral("Laps")); // the split item selects itself
    laps->setSplitPopupButton(false);
    input.key(Qt::Key_Space, {}, QStringLiteral(" "));
    // Space on a non-split item opens the popup.
    EXPECT_EQ(selections.log.last(), QStringLiteral("popup Laps"));
}

TEST_F(QZScopeBarViewTest, WithoutAnOwnerAPopupRequestDropsTheMenuBelowTheItem)
{
    auto runs = tarvik::test::installRecordingMenuRunner();
    QZScopeBarButton* laps = add(QStringLiteral("Laps"));
    laps->setMenu(lapsMenu());
    laps->setSplitPopupButton(false);
    barView->updateLayout();
    input.click(centreOf(laps));
    ASSERT_EQ(runs->shown.size(), 1u);
    const QRectF frame = laps->layer()->frame();
    // The popup request names the bar view and uses the same drop-below offset as the bar's own
    // popupMenuForButton.
    EXPECT_EQ(runs->shown[0].request.view, barView);
    EXPECT_EQ(runs->shown[0].request.location, QPointF(frame.x() + 1, frame.y() - 4));
}

TEST_F(QZScopeBarViewTest, TooltipsForItemsThatHaveOneAndLineBreakModeForNewItems)
{
    QZScopeBarButton* run = add(QStringLiteral("Run"));
    run->setTooltip(QStringLiteral("Runs only"));
    QZScopeBarButton* ride = add(QStringLiteral("Ride"));
    QZScopeBarButton* label = barView->bar().addLabel(QStringLiteral("Show:"));
    label->setTooltip(QStringLiteral("never shown"));
    barView->updateLayout();
    // Only buttons that have a tooltip report it; a label's tooltip is never shown.
    EXPECT_EQ(barView->toolTipAtPoint(run->layer()->frame().center()), QStringLiteral("Runs only"));
    EXPECT_EQ(barView->toolTipAtPoint(ride->layer()->frame().center()), QString());
    EXPECT_EQ(barView->toolTipAtPoint(label->layer()->frame().center()), QString());
    // The rectangles follow the layout: an item taken out answers nothing.
    const QPointF runCentre = run->layer()->frame().center();
    barView->bar().clear();
    // After clear, the old rectangle answers nothing, both before and after the next layout.
    EXPECT_EQ(barView->toolTipAtPoint(runCentre), QString());
    barView->updateLayout();
    EXPECT_EQ(barView->toolTipAtPoint(runCentre), QString());

    QZScopeBarButton* kept = add(QStringLiteral("Kept"));
    barView->setButtonLineBreakMode(LineBreakMode::Clip);
    QZScopeBarButton* later = add(QStringLiteral("Later"));
    // The line-break mode applies only to items added after it is set; earlier items keep
    // TruncateTail.
    EXPECT_EQ(kept->textAttributes().effectiveParagraphStyle().lineBreakMode, LineBreakMode::TruncateTail);
    EXPECT_EQ(later->textAttributes().effectiveParagraphStyle().lineBreakMode, LineBreakMode::Clip);
    EXPECT_TRUE(barView->isOpaque());
    barView->bar().setTransparentBackground(true);
    // The view is opaque unless the bar is set to a transparent background.
    EXPECT_FALSE(barView->isOpaque());
}

TEST_F(QZScopeBarViewTest, ScreenshotOfABarInAWindow)
{
    barView->bar().addLabel(QStringLiteral("Type:"));
    QZScopeBarButton* all = add(QStringLiteral("All"));
    add(QStringLiteral("Running"));
    add(QStringLiteral("Cycling"));
    QZScopeBarButton* laps = add(QStringLiteral("Laps"));
    laps->setMenu(lapsMenu());
    barView->bar().addButton(QStringLiteral("Export"), {}, {}, 1);
    barView->updateLayout();
    input.click(centreOf(all));
    tab();
    tab(); // the focus on "Running"
    ASSERT_EQ(barView->bar().focusedButton()->title(), QStringLiteral("Running"));

    const QImage image = window.widget()->grab().toImage();
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("scope-bar-view.png"))));
    // The items are drawn where the view stands: the row through their centres (window y-down)
    // holds the strip, the item backgrounds and their titles.
    const int row = int(100 - centreOf(all).y());
    QSet<QRgb> colours;
    // x from 20 to 439 covers the bar view's 420-point width, since it starts at x 20.
    for (int x = 20; x < 440; ++x)
        colours.insert(image.pixel(x, row));
    EXPECT_GT(colours.size(), 4);
}
