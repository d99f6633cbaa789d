/*
 * Tests how table and outline views build a columns header menu from their columns and restore a
 * saved column setup, along with one check on the source-list accessory background's colours.
 * prepareColumnsHeaderMenu must run before restoreColumnSetup has any effect: it adds one item per
 * column, a separator and a reset item, hides the columns missing from the given identifier list,
 * and keeps that list as the default the reset item returns to. The recorder delegates log the
 * visibility and restore callbacks in call order so that tests can check them.
 */
#include "framework/controls/QZOutlineViewColumn.h"
#include "framework/controls/QZSourceListAccessoryBackgroundView.h"
#include "framework/controls/QZTableView.h"

#include "platform/ui/UiTestSupport.h"

#include <QTreeView>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

struct ColumnRecorder : TableViewDelegate, QZTableViewColumnDelegate {
    QStringList calls;
    // Set from restoringSetup() inside the restore callback, so a test can see whether the table
    // still counts as restoring at that moment.
    bool restoringDuringCall = true;
    void QZTableViewDidChangeColumnVisibity(QZTableView&, TableColumn* column) override { calls << "visibility " + column->identifier(); }
    void QZTableViewDidRestoreColumns(QZTableView& table) override
    {
        calls << "restored";
        restoringDuringCall = table.restoringSetup();
    }
};

struct OutlineRecorder : OutlineViewDelegate, QZOutlineViewColumnDelegate {
    QStringList calls;
    void QZOutlineViewDidChangeColumnVisibity(QZOutlineView&, TableColumn* column) override { calls << "visibility " + column->identifier(); }
    void QZOutlineViewDidRestoreColumns(QZOutlineView&) override { calls << "restored"; }
};

template <class Table>
void addColumns(Table& table)
{
    // A title with a slash splits in two: the header takes the part before it and the menu the
    // part after; a title without a slash is used whole in both places.
    const QList<std::pair<QString, QString>> columns{{"date", "Date"}, {"dist", "Dist./Distance"}, {"time", "Time"}, {"hr", "HR/Heart rate"}};
    // The widths are 60, 70, 80 and 90, so each column's default can be recognised after a
    // restore, and each has a 30-point minimum.
    double width = 60;
    for (const auto& [identifier, title] : columns) {
        auto column = std::make_unique<QZOutlineViewColumn>(identifier);
        column->setTitle(title);
        column->setMinWidth(30);
        column->setWidth(width);
        width += 10;
        table.addTableColumn(std::move(column));
    }
}

QStringList order(const TableView& table)
{
    QStringList ids;
    for (TableColumn* column : table.tableColumns())
        ids << column->identifier();
    return ids;
}

// Builds one setup entry in the same dictionary form that columnSetup produces.
QVariantMap entry(const QVariant& identifier, const QVariant& width, const QVariant& hidden = false)
{
    return {{"identifier", identifier}, {"width", width}, {"hidden", hidden}};
}

} // namespace

class QZColumnSetupTest : public tarvik::test::UiTest {
protected:
    QZColumnSetupTest()
    {
        addColumns(table);
        table.setDelegate(&recorder);
        // "time" is left out of the visible list, so it starts hidden and its menu item starts
        // off.
        table.prepareColumnsHeaderMenu(*menu, "Reset", QStringList{"date", "dist", "hr"});
    }
    QZTableView table{QRectF(0, 0, 400, 200)};
    std::shared_ptr<Menu> menu = Menu::make();
    ColumnRecorder recorder;
};

TEST_F(QZColumnSetupTest, TheMenuHasOneItemPerColumnTitledAfterTheSlashAndAResetItem)
{
    // Four column items, a separator at index 4 and the reset item at index 5.
    ASSERT_EQ(menu->numberOfItems(), 6);
    EXPECT_EQ(menu->itemAtIndex(1)->title(), "Distance");
    EXPECT_EQ(table.tableColumnWithIdentifier("dist")->title(), "Dist.");
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "Date"); // no slash: whole in both
    EXPECT_EQ(table.tableColumnWithIdentifier("date")->title(), "Date");
    EXPECT_EQ(table.tableColumnWithIdentifier("dist")->headerCell().lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_TRUE(menu->itemAtIndex(4)->isSeparatorItem());
    EXPECT_EQ(menu->itemAtIndex(5)->action(), "resetColumns:");
    EXPECT_TRUE(table.tableColumnWithIdentifier("time")->isHidden()); // not among the visible identifiers
    EXPECT_EQ(menu->itemAtIndex(2)->state(), ControlStateValueOff);
    EXPECT_EQ(menu->itemAtIndex(3)->state(), ControlStateValueOn);
    EXPECT_EQ(static_cast<QZOutlineViewColumn*>(table.tableColumnWithIdentifier("hr"))->menuItem(), menu->itemAtIndex(3));
    EXPECT_TRUE(menu->itemAtIndex(3)->attributedTitle().has_value());
}

TEST_F(QZColumnSetupTest, TheSetupRoundTripsOnAnUnchangedAndOnAReorderedTable)
{
    const QVariantList setup = table.columnSetup();
    ASSERT_EQ(setup.size(), 4);
    const QVariantMap first = setup.first().toMap();
    EXPECT_EQ(first.value("identifier"), QVariant("date"));
    // Saved widths are floats and hidden flags are bools; a restore must give back exactly these
    // types for the round trip to compare equal.
    EXPECT_EQ(first.value("width").typeId(), QMetaType::Float);
    EXPECT_EQ(first.value("hidden").typeId(), QMetaType::Bool);
    table.restoreColumnSetup(setup);
    EXPECT_EQ(table.columnSetup(), setup);

    // Moving column 3 to the front gives hr, date, dist, time; the restore puts back the saved
    // order, widths and visibility.
    table.moveColumn(3, 0);
    table.tableColumnWithIdentifier("date")->setWidth(200);
    table.tableColumnWithIdentifier("time")->setHidden(false);
    table.tableColumnWithIdentifier("hr")->setHidden(true);
    table.restoreColumnSetup(setup);
    EXPECT_EQ(order(table), (QStringList{"date", "dist", "time", "hr"}));
    EXPECT_EQ(table.columnSetup(), setup);
    EXPECT_EQ(menu->itemAtIndex(3)->state(), ControlStateValueOn);
    EXPECT_FALSE(table.restoringSetup());
}

TEST_F(QZColumnSetupTest, BadEntriesAreSkippedOrClampedAndTheRestStillApplies)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariantList setup{
        QVariant(QStringLiteral("not a dictionary")),
        entry("gone", 80.0),                // names no column: its position stays as it is
        entry("date", nan, true),           // width kept, hidden applied
        entry("hr", -50.0),                 // below the minimum
    };
    table.restoreColumnSetup(setup);
    // The results match moving each named column to its entry's position in the list, skipped
    // entries included: date goes to position 2, turning date, dist, time, hr into dist, time,
    // date, hr.
    EXPECT_EQ(order(table), (QStringList{"dist", "time", "date", "hr"}));
    EXPECT_EQ(table.tableColumnWithIdentifier("date")->width(), 60);
    EXPECT_TRUE(table.tableColumnWithIdentifier("date")->isHidden());
    EXPECT_EQ(table.tableColumnWithIdentifier("hr")->width(), 30);

    // A non-string identifier is skipped; time stays at position 1 and dist moves to position 2,
    // giving time, date, dist, hr.
    table.restoreColumnSetup({entry(42, 100.0), entry("time", QStringLiteral("wide")), entry("dist", 5.0)});
    EXPECT_EQ(order(table), (QStringList{"time", "date", "dist", "hr"}));
    EXPECT_EQ(table.tableColumnWithIdentifier("time")->width(), 80); // a wrong-typed width is left alone
    EXPECT_EQ(table.tableColumnWithIdentifier("dist")->width(), 30);  // at least the minimum

    QVariantMap noWidth{{"identifier", "time"}};
    table.restoreColumnSetup({QVariant(), noWidth});
    // A missing width reads as 0, which the 30-point minimum raises.
    EXPECT_EQ(table.tableColumnWithIdentifier("time")->width(), 30); // a missing width reads as 0
    EXPECT_FALSE(table.tableColumnWithIdentifier("time")->isHidden());
}

TEST_F(QZColumnSetupTest, MenuClicksToggleColumnsAndResetRestoresTheDefaults)
{
    MenuItem* timeItem = menu->itemAtIndex(2);
    // Item 2 is "time", which starts hidden, so this click shows it and the delegate hears of it.
    ASSERT_TRUE(menu->performActionForItemAtIndex(2));
    EXPECT_FALSE(table.tableColumnWithIdentifier("time")->isHidden());
    EXPECT_EQ(timeItem->state(), ControlStateValueOn);
    EXPECT_EQ(recorder.calls, QStringList{"visibility time"});

    table.moveColumn(0, 3);
    table.tableColumnWithIdentifier("dist")->setWidth(150);
    // Reset restores the default widths (dist back to 70), the original order, and the starting
    // visibility, so time is hidden again.
    ASSERT_TRUE(menu->performActionForItemAtIndex(5));
    EXPECT_EQ(order(table), (QStringList{"date", "dist", "time", "hr"}));
    EXPECT_EQ(table.tableColumnWithIdentifier("dist")->width(), 70);
    EXPECT_TRUE(table.tableColumnWithIdentifier("time")->isHidden());
    EXPECT_EQ(timeItem->state(), ControlStateValueOff);
    EXPECT_EQ(recorder.calls.last(), "restored");
    // By the time the restore callback runs, the table no longer counts as restoring.
    EXPECT_FALSE(recorder.restoringDuringCall);
}

TEST_F(QZColumnSetupTest, AnUnpreparedTableIgnoresARestore)
{
    QZTableView plain(QRectF(0, 0, 300, 100));
    addColumns(plain);
    const QVariantList before = plain.columnSetup();
    // Without a prepared menu there are no defaults, and the whole restore is ignored.
    plain.restoreColumnSetup({entry("hr", 300.0, true), entry("date", 300.0)});
    EXPECT_EQ(plain.columnSetup(), before);
}

TEST_F(QZColumnSetupTest, TheOutlineColumnsItemIsPresentButDisabled)
{
    QZOutlineView outline(QRectF(0, 0, 400, 200));
    addColumns(outline);
    outline.setOutlineTableColumn(outline.tableColumnWithIdentifier("date"));
    OutlineRecorder delegate;
    outline.setDelegate(&delegate);
    auto outlineMenu = Menu::make();
    outline.prepareColumnsHeaderMenu(*outlineMenu, "Reset", QStringList{"dist"});
    MenuItem* dateItem = outlineMenu->itemAtIndex(0);
    // The outline column's menu item has no action, and update() then shows it as disabled.
    EXPECT_TRUE(dateItem->action().isEmpty());
    outlineMenu->update();
    EXPECT_FALSE(dateItem->isEnabled());
    EXPECT_TRUE(outlineMenu->itemAtIndex(1)->isEnabled());
    // Its visibility follows the list like any other column's.
    EXPECT_TRUE(outline.tableColumnWithIdentifier("date")->isHidden());
    // Item 3 is "hr", hidden at first, so this click shows it and the delegate hears of it; reset
    // hides it again.
    ASSERT_TRUE(outlineMenu->performActionForItemAtIndex(3));
    EXPECT_EQ(delegate.calls, QStringList{"visibility hr"});
    ASSERT_TRUE(outlineMenu->performActionForItemAtIndex(5));
    EXPECT_EQ(delegate.calls.last(), "restored");
    EXPECT_TRUE(outline.tableColumnWithIdentifier("hr")->isHidden());
}

TEST_F(QZColumnSetupTest, TheAccessoryBackgroundFollowsTheMainWindowOrItsSourceList)
{
    Window window(QRectF(100, 100, 200, 100));
    Window other(QRectF(400, 100, 200, 100));
    auto* background = new QZSourceListAccessoryBackgroundView(QRectF(0, 0, 200, 30));
    window.contentView()->addSubview(background);
    background->awakeFromNib();
    window.orderFront();
    other.orderFront();
    window.makeMainWindow();
    EXPECT_EQ(background->backgroundColor(), QZSourceListAccessoryBackgroundView::backgroundActiveColor());
    // With this window as the main window, the drawn pixel has the active colour's RGB 213, 221,
    // 229.
    EXPECT_EQ(background->grab().toImage().pixelColor(10, 10), QColor(213, 221, 229));
    other.makeMainWindow();
    EXPECT_EQ(background->backgroundColor(), QZSourceListAccessoryBackgroundView::backgroundInactiveColor());
    // The dark active colour's red is three quarters of the light colour's: 213/255 × 0.75.
    EXPECT_NEAR(QZSourceListAccessoryBackgroundView::backgroundActiveDarkColor().redComponent(), 213 / 255.0 * 0.75, 1e-9);

    QZOutlineView sourceList(QRectF(0, 0, 100, 100));
    sourceList.setSelectionHighlightStyle(TableView::SelectionHighlightStyle::SourceList);
    // With a source list set, the background takes the Qt view's Base palette colour and reports
    // itself opaque.
    background->setSourceList(&sourceList);
    EXPECT_EQ(background->backgroundColor(), Color::fromQColor(sourceList.qtView()->palette().color(QPalette::Base)));
    EXPECT_TRUE(background->isOpaque());
}
