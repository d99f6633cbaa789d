// The dashboard's status grid, its tiles with their gauges and menus, and the interval header.

#include "AthleteTestSupport.h"

#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardIntervalViewController.h"
#include "src/windows/DashboardStatusInfoView.h"
#include "src/windows/DashboardStatusViewController.h"
#include "src/windows/DashboardStatusViewItem.h"

#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/model/Activity.h"

#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

#include "platform/ui/UiTestSupport.h"

#include <cmath>
#include <limits>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// Exercises the dashboard's status tiles, the grid controller that lays them out, reorders them
// and stores their keys, and the interval header with its period texts and pie. The fixture shares
// a manual clock, a test document, a data controller over it, fresh dashboard preferences and an
// 800 × 400 host view. Grids come from makeGrid, which installs the controller, frames it and
// hands it the nine figures, so each grid test starts from the same layout. This NaN is the
// relative change a tile gets when the comparison value was 0.
constexpr double kNoChange = std::numeric_limits<double>::quiet_NaN();

// The relative change is inserted only when one is given, and a NaN still counts as given.
QVariantMap statusEntry(const QString& key, const QString& name, const QString& value, std::optional<double> change)
{
    QVariantMap entry{{kTarvikDataStatusKeyKey, key},
                      {kTarvikDataStatusNameKey, name},
                      {kTarvikDataStatusFormattedValueKey, value}};
    if (change)
        entry.insert(kTarvikDataStatusRelativeChangeValueKey, *change);
    return entry;
}

class DashboardStatusTilesTest : public tarvik::test::UiTest {
protected:
    // Nine figures named so that their alphabetical order is the reverse of the key order.
    static QStringList nineKeys()
    {
        QStringList keys;
        for (int i = 0; i < 9; ++i)
            keys << QStringLiteral("key%1").arg(i);
        return keys;
    }
    static StatusProperties nineFigures()
    {
        StatusProperties properties;
        // Figure i has the value text i * 10 and the change 0.1 * i, so key3 is "Figure W", "30",
        // 0.3.
        for (int i = 0; i < 9; ++i) {
            const QString key = QStringLiteral("key%1").arg(i);
            properties.insert(key, statusEntry(key, QStringLiteral("Figure %1").arg(QChar(u'Z' - i)),
                                               QString::number(i * 10), 0.1 * i));
        }
        return properties;
    }
    // A grid 602 wide and three rows high: tiles 180 wide, one leftover point for each column gap.
    std::unique_ptr<DashboardStatusViewController> makeGrid(const QStringList& defaultKeys)
    {
        // The 3 rows and the 155 height give rows of 45 at y 0, 55 and 110. defaultKeys set the
        // tiles only while the preferences store no keys.
        auto grid = std::make_unique<DashboardStatusViewController>(&host, data, preferences, 3, defaultKeys);
        grid->install();
        grid->setFrame(QRectF(0, 0, 602, 155));
        grid->setProperties(nineFigures());
        return grid;
    }
    static QStringList keysOf(const DashboardStatusViewController& grid)
    {
        return grid.orderedPropertyKeys();
    }
    static Event mouse(EventType type, QPointF location)
    {
        Event event(type);
        event.setLocationInWindow(location);
        return event;
    }

    // Fixed one day past the last entry; the drag test advances it so a dropped tile reaches its
    // cell.
    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    std::shared_ptr<DashboardDataController> data = std::make_shared<DashboardDataController>(doc.data);
    Ref<TarvikDocumentDashboardPreferences> preferences = TarvikDocumentDashboardPreferences::make();
    View host{QRectF(0, 0, 800, 400)};
};

} // namespace

TEST_F(DashboardStatusTilesTest, TheGaugeMarksTheChangeInGreenOrRed)
{
    struct Case {
        double change;
        const char* text;
        bool green;
    };
    const Case cases[] = {
        {0.0, "0%", true}, {0.124, "+12%", true}, {-0.37, "-37%", false}, {6.4, ">6\u00D7", true}};
    for (const Case& c : cases) {
        DashboardStatusInfoView tile(QRectF(0, 0, 300, 45));
        tile.setProperty(statusEntry(QStringLiteral("k"), QStringLiteral("Distance"), QStringLiteral("12 km"), c.change));
        // Four ranges per gauge: index 1 holds the value, index 3 carries the strong colour and
        // index 0 the light colour at 40% alpha.
        const auto& ranges = tile.gainView()->ranges();
        ASSERT_EQ(ranges.size(), 4) << c.text;
        QZValueRange& value = *ranges[1];
        EXPECT_TRUE(value.isMainValue());
        EXPECT_DOUBLE_EQ(value.maxValue(), 100.0 * c.change);
        EXPECT_EQ(tile.QZValueRangesViewNeedsTextForRange(*tile.gainView(), value), QString::fromUtf8(c.text));
        EXPECT_EQ(ranges[3]->color(), c.green ? QZColors::greenColor() : QZColors::redColor()) << c.text;
        EXPECT_EQ(ranges[0]->color(), (c.green ? QZColors::lightGreenColor() : QZColors::lightRedColor()).withAlpha(0.4));
    }
}

TEST_F(DashboardStatusTilesTest, NoComparisonValueOrAnUnknownFigureShowsNoGauge)
{
    DashboardStatusInfoView tile(QRectF(0, 0, 300, 45));
    tile.setProperty(statusEntry(QStringLiteral("k"), QStringLiteral("Distance"), QStringLiteral("12 km"), 0.5));
    ASSERT_EQ(tile.gainView()->ranges().size(), 4);
    // The comparison period's value was 0.
    tile.setProperty(statusEntry(QStringLiteral("k"), QStringLiteral("Distance"), QStringLiteral("14 km"), kNoChange));
    // NaN removes every range and hides the gauge, while the value text still updates.
    EXPECT_TRUE(tile.gainView()->ranges().empty());
    EXPECT_TRUE(tile.gainView()->isHidden());
    EXPECT_EQ(tile.valueField()->text(), QStringLiteral("14 km"));
    // A later change builds the gauge again.
    tile.setProperty(statusEntry(QStringLiteral("k"), QStringLiteral("Distance"), QStringLiteral("15 km"), -0.2));
    ASSERT_EQ(tile.gainView()->ranges().size(), 4);
    EXPECT_FALSE(tile.gainView()->isHidden());
    // A change of -0.2 becomes -20 percent.
    EXPECT_DOUBLE_EQ(tile.gainView()->ranges()[1]->maxValue(), -20.0);

    // A stored key that no figure has any more: a tile without name, value or gauge.
    preferences->setInfoKeys(QStringList{QStringLiteral("key1"), QStringLiteral("gone")});
    // The stored keys win over the nine defaults: key1 comes first and the unknown key second.
    auto grid = makeGrid(nineKeys());
    DashboardStatusInfoView* unknown = grid->items().at(1)->view();
    EXPECT_EQ(unknown->key(), QStringLiteral("gone"));
    EXPECT_TRUE(unknown->nameField()->text().isEmpty());
    EXPECT_TRUE(unknown->valueField()->text().isEmpty());
    EXPECT_TRUE(unknown->gainView()->isHidden());
    // key1 is named with 'Z' - 1, hence "Figure Y".
    EXPECT_EQ(grid->items().at(0)->view()->nameField()->text(), QStringLiteral("Figure Y"));
}

TEST_F(DashboardStatusTilesTest, TilesFillColumnsTopDownAndSnapBackToTheirOwnCells)
{
    auto grid = makeGrid(nineKeys());
    // Columns at 20, 20 + 180 + 10 + 1 and one more; rows from the top at 110, 55 and 0.
    const double columns[] = {20, 211, 402};
    const double rows[] = {110, 55, 0};
    // Tile i sits in column i / 3 and row i % 3, top row first, so tile 5 is at (211, 0). Each
    // tile's own frame snaps back to index i.
    for (int i = 0; i < 9; ++i) {
        DashboardStatusInfoView* tile = grid->items().at(i)->view();
        EXPECT_EQ(tile->frame(), QRectF(columns[i / 3], rows[i % 3], 180, 45)) << i;
        EXPECT_EQ(tile->column(), i / 3);
        EXPECT_EQ(grid->snapIndexForFrame(tile->frame()), i);
    }
    EXPECT_EQ(grid->items().back()->view()->frame().right(), 602 - 20) << "the last column ends at the margin";
}

TEST_F(DashboardStatusTilesTest, TheSnapIndexStaysOnTheTiles)
{
    struct Case {
        int tiles;
        QPointF origin;
        int index;
    };
    // The expected indices follow the nearest column origin and nearest row origin (column * 3 +
    // row), clamped to the last tile. (300, 70) is 89 from 211 against 102 from 402, and 15 from
    // 55, which gives 4. (402, 0) among seven tiles would be 8 and becomes 6.
    const Case cases[] = {
        {9, {20, 110}, 0},  // top left
        {9, {300, 70}, 4},  // more than half into the middle cell
        {9, {250, 90}, 3},  // nearer the middle column's top cell
        {9, {402, 0}, 8},   // bottom right
        {7, {402, 0}, 6},   // beyond the last of seven tiles: the last one
        {7, {402, 110}, 6}, // the last tile's own cell
        {7, {402, 55}, 6},  // the empty cell below it
        {4, {402, 110}, 3}, // two rows of four tiles
        {1, {402, 0}, 0},
    };
    for (const Case& c : cases) {
        // The first c.tiles keys become the defaults, so the grid holds that many tiles.
        QStringList keys = nineKeys().mid(0, c.tiles);
        auto grid = makeGrid(keys);
        EXPECT_EQ(grid->snapIndexForFrame(QRectF(c.origin, QSizeF(180, 45))), c.index)
            << c.tiles << " tiles at " << c.origin.x() << "," << c.origin.y();
    }
}

TEST_F(DashboardStatusTilesTest, ADraggedTileTakesItsNewPlaceInTheStoredOrderAtOnce)
{
    auto grid = makeGrid(nineKeys());
    // key0's tile, starting in the top-left cell at (20, 110).
    DashboardStatusInfoView* tile = grid->items().at(0)->view();

    // A press away from the name (on the value or the gauge) drags nothing.
    tile->mouseDown(mouse(EventType::LeftMouseDown, QPointF(500, 500)));
    tile->mouseDragged(mouse(EventType::LeftMouseDragged, QPointF(700, 500)));
    tile->mouseUp(mouse(EventType::LeftMouseUp, QPointF(700, 500)));
    EXPECT_EQ(keysOf(*grid), nineKeys());
    // Nothing moved, so no key order has been stored.
    EXPECT_FALSE(preferences->infoKeys());

    // By the name, one column to the right: the top cell of the middle column.
    tile->mouseEntered(mouse(EventType::MouseEntered, QPointF(500, 500)));
    // The entered event at the same point lets this press start a drag, where the identical press
    // above did not.
    tile->mouseDown(mouse(EventType::LeftMouseDown, QPointF(500, 500)));
    EXPECT_TRUE(tile->isDragging());
    // The pointer moved by 191.6 and -1.4, and the frame moves by 191 and -1 to (211, 109). Its
    // nearest cell is index 3, so key0 now follows key3.
    tile->mouseDragged(mouse(EventType::LeftMouseDragged, QPointF(691.6, 498.6)));
    const QStringList moved{QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("key3"),
                            QStringLiteral("key0"), QStringLiteral("key4"), QStringLiteral("key5"),
                            QStringLiteral("key6"), QStringLiteral("key7"), QStringLiteral("key8")};
    EXPECT_EQ(keysOf(*grid), moved);
    // The new order is stored while the drag is still going, before any mouse up.
    ASSERT_TRUE(preferences->infoKeys());
    EXPECT_EQ(*preferences->infoKeys(), moved);
    EXPECT_EQ(tile->frame(), QRectF(211, 109, 180, 45)) << "the tile follows the pointer in whole points";

    // Far beyond the grid the tile stays inside it.
    tile->mouseDragged(mouse(EventType::LeftMouseDragged, QPointF(2000, -900)));
    // A move of 1500, -1400 is clamped to the grid's own bounds, not its 20-point margin: x stops
    // at 602 - 180 = 422 and y at 0. That frame snaps to index 8.
    EXPECT_EQ(tile->frame(), QRectF(422, 0, 180, 45));
    EXPECT_EQ(preferences->infoKeys()->last(), QStringLiteral("key0"));

    tile->mouseUp(mouse(EventType::LeftMouseUp, QPointF(2000, -900)));
    // One second of manual time lets the dropped tile reach its cell.
    clock.advance(1.0);
    EXPECT_FALSE(tile->isDragging());
    EXPECT_EQ(tile->frame(), QRectF(402, 0, 180, 45)) << "dropped, the tile snaps into its cell";
    // key1 has moved up into the first cell.
    EXPECT_EQ(grid->items().at(0)->view()->frame(), QRectF(20, 110, 180, 45));
}

TEST_F(DashboardStatusTilesTest, TheMenuOffersEveryFigureByNameAndChangesTheTile)
{
    auto grid = makeGrid(nineKeys());
    // Tile 4 shows key4, "Figure V".
    DashboardStatusInfoView* tile = grid->items().at(4)->view();
    Menu* menu = tile->menuButton()->menu();
    ASSERT_TRUE(menu);
    // There is one item per figure, titled by name and sorted, so key8's "Figure R" leads and
    // key0's "Figure Z" ends the menu. Only the tile's own figure is checked.
    ASSERT_EQ(menu->items().size(), 9u);
    QStringList titles;
    QStringList checked;
    for (const auto& item : menu->items()) {
        titles << item->title();
        if (item->state() == ControlStateValueOn)
            checked << item->title();
    }
    EXPECT_EQ(titles.first(), QStringLiteral("Figure R"));
    EXPECT_EQ(titles.last(), QStringLiteral("Figure Z"));
    EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Figure V")});

    // Choosing "Figure Z" (key0) shows it in a second tile and stores the choice.
    MenuItem* choice = menu->items().back().get();
    // performAction reports the chosen item's action as handled.
    ASSERT_TRUE(tile->performAction(choice->action(), ActionArgument(choice)));
    EXPECT_EQ(tile->key(), QStringLiteral("key0"));
    EXPECT_EQ(tile->nameField()->text(), QStringLiteral("Figure Z"));
    EXPECT_EQ(grid->items().at(4)->key(), QStringLiteral("key0"));
    ASSERT_TRUE(preferences->infoKeys());
    EXPECT_EQ(preferences->infoKeys()->at(4), QStringLiteral("key0"));
    // Slot 0 still holds key0, so one key may fill two tiles, and the whole order is stored.
    EXPECT_EQ(preferences->infoKeys()->at(0), QStringLiteral("key0"));
}

TEST_F(DashboardStatusTilesTest, TheMenuShowsTheCurrentNamesAfterEveryRecompute)
{
    auto grid = makeGrid(nineKeys());
    DashboardStatusInfoView* tile = grid->items().at(4)->view();
    // Reads the menu anew on each call, returning all titles and the checked one.
    const auto titlesAndChecked = [tile] {
        QStringList titles;
        QString checked;
        for (const auto& item : tile->menuButton()->menu()->items()) {
            titles << item->title();
            if (item->state() == ControlStateValueOn)
                checked = item->title();
        }
        return std::pair(titles, checked);
    };
    const auto [titles, checked] = titlesAndChecked();

    // Other values for the same figures: the same choices, the same check mark.
    StatusProperties recomputed = nineFigures();
    // keys() returns a list by value, so entries can be replaced while it is walked.
    for (const QString& key : recomputed.keys()) {
        QVariantMap entry = recomputed.value(key).toMap();
        entry.insert(kTarvikDataStatusFormattedValueKey, QStringLiteral("999"));
        recomputed.insert(key, entry);
    }
    grid->setProperties(recomputed);
    EXPECT_EQ(tile->valueField()->text(), QStringLiteral("999"));
    // Only the value texts changed, so the titles and the check mark match the first reading.
    EXPECT_EQ(titlesAndChecked(), std::pair(titles, checked));

    // A renamed figure is offered under its new name.
    recomputed.insert(QStringLiteral("key4"), statusEntry(QStringLiteral("key4"), QStringLiteral("Figure A"),
                                                          QStringLiteral("1"), 0.5));
    grid->setProperties(recomputed);
    const auto [renamedTitles, renamedChecked] = titlesAndChecked();
    // Sorting puts the new name first, and the check mark follows the key rather than the old
    // name.
    EXPECT_EQ(renamedTitles.first(), QStringLiteral("Figure A"));
    EXPECT_EQ(renamedChecked, QStringLiteral("Figure A"));
    EXPECT_FALSE(renamedTitles.contains(QStringLiteral("Figure V")));
}

TEST_F(DashboardStatusTilesTest, TheHeaderNamesBothPeriodsAndCountsTheirActivities)
{
    DashboardIntervalViewController header(&host, data);
    header.install();
    // At 700 wide, the two 316-wide side texts sit at 0 and 384, and the 34-point pie at (700 -
    // 34) / 2 = 333, with 17 points on each side of it.
    header.setFrame(QRectF(0, 0, 700, 34));
    // Side texts 316 wide; the pie centred between them.
    EXPECT_EQ(header.currentStatusView()->frame(), QRectF(0, 0, 316, 34));
    EXPECT_EQ(header.compareStatusView()->frame(), QRectF(384, 0, 316, 34));
    EXPECT_EQ(header.pieView()->frame(), QRectF(333, 0, 34, 34));

    const Date day(AthleteTestData::kLastEntry);
    // The current period runs from three days back to the last entry; the comparison runs from 40
    // to 35 days back.
    data->prepareFilteredData(day.addingTimeInterval(-3 * 86400), day, day.addingTimeInterval(-40 * 86400),
                              day.addingTimeInterval(-35 * 86400));
    header.updateDisplay();
    EXPECT_TRUE(header.currentStatusView()->text().startsWith(QStringLiteral("Showing ")));
    EXPECT_TRUE(header.compareStatusView()->text().startsWith(QStringLiteral("Compared to ")));
    // mid(8) and mid(12) drop the "Showing " and "Compared to " prefixes, so the period
    // descriptions themselves are compared.
    EXPECT_NE(header.currentStatusView()->text().mid(8), header.compareStatusView()->text().mid(12));
    EXPECT_EQ(header.pieView()->pieSum(), 0.0) << "no activities in either period: an empty pie";

    // Days 1 and 2 fall in the current period and day 37 in the comparison.
    for (double daysBefore : {1.0, 2.0, 37.0}) {
        auto activity = std::make_shared<Activity>();
        activity->setDate(day.addingTimeInterval(-daysBefore * 86400));
        doc.data->addActivity(activity);
    }
    // Recomputes both periods so the new activities are counted.
    data->prepareFilteredData(day.addingTimeInterval(-3 * 86400), day, day.addingTimeInterval(-40 * 86400),
                              day.addingTimeInterval(-35 * 86400));
    header.updateDisplay();
    const QZSimplePieView::ColorInfo& slices = header.pieView()->colorInfo();
    // One slice per period: the current count comes first and the comparison count second, summing
    // to 3.
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].second, 2.0);
    EXPECT_EQ(slices[1].second, 1.0);
    EXPECT_EQ(slices[0].first, QZColors::timelinePrimarySelectionColor().withAlpha(1.0));
    EXPECT_EQ(header.pieView()->pieSum(), 3.0);
}
