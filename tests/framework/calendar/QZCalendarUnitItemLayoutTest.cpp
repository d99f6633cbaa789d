/*
 * Checks how a calendar unit places items inside a day area and finds them again under a point.
 * frameRectForItemAtIndex is run over tables of inputs for the plain month strips and for the
 * shrinking, overlapping tiles of a week setup, and flexibleItemSize reports the grid it chose.
 * Hit tests use the rectangles a probe records while a day layer really draws, so itemForPoint and
 * locateItem are checked against what was drawn.
 */
#include "CalendarUnitTestSupport.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

using namespace calendartest;

namespace {

class CalendarItemLayoutTest : public ::testing::Test, public UnitFixture {
protected:
    // The clock is fixed at 14 March 2024, 12:00 UTC so date-dependent layout gives the same
    // results on every run.
    platform::ScopedManualClock clock{utcDate(2024, 3, 14, 12)};
};

} // namespace

TEST_F(CalendarItemLayoutTest, StripsFillTheDayFromTheTopAndGoIntoColumnsWhenWide)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320)); // plain: strips, spacing 0
    struct Case {
        int index, count;
        QRectF area, expected;
    };
    // Worked numbers: three items in a 30-point height get 10 each, index 0 at y 20 and index 2 at
    // y 0; a 200-wide area gives four 50-wide columns, so index 2 sits at 5 + 2·50 = 105; 100
    // items in 30 points would be 0.3 each, so they are held at 1, putting index 0 at y 99; a
    // count of zero yields a null rect.
    const Case cases[] = {
        {0, 3, QRectF(0, 0, 40, 30), QRectF(0, 20, 40, 10)}, // full width, the first at the top
        {2, 3, QRectF(0, 0, 40, 30), QRectF(0, 0, 40, 10)},
        {0, 3, QRectF(5, 7, 200, 30), QRectF(5, 7, 50, 30)},  // 4 columns of one row
        {2, 3, QRectF(5, 7, 200, 30), QRectF(105, 7, 50, 30)},
        {0, 100, QRectF(0, 0, 5, 30), QRectF(0, 99, 5, 1)},   // never lower than one point
        {1, 5, QRectF(0, 0, 60, 20), QRectF(0, 0, 20, 10)},   // 3 columns of 2 rows: down, then right
        {0, 0, QRectF(0, 0, 40, 30), QRectF()},
    };
    // The index and count are streamed into any failure message so the failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(unit->frameRectForItemAtIndex(c.index, c.count, c.area), c.expected) << c.index << " of " << c.count;
}

TEST_F(CalendarItemLayoutTest, TilesShrinkAndOverlapWithinLimitsOrShowNothing)
{
    preferences->setupDeepPurplePreferences(); // ios-week: 40-point tiles, spacing 3, shrink 0.6, overlap 0.65
    auto unit = makeUnit(utcDate(2024, 3, 4), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    struct Case {
        int index, count;
        QRectF area, expected;
    };
    // Worked numbers: two 40-point tiles plus spacing 3 fit in 120, so index 1 starts at 43; four
    // tiles need 160 of 100 points, so they step by (100 − 40) / 3 = 20 and index 3 sits at 60;
    // thirty tiles cannot fit even at the smallest size, giving an empty rect at the origin.
    const Case cases[] = {
        {1, 2, QRectF(0, 0, 120, 40), QRectF(43, 0, 40, 40)},   // room to spare: the spacing, no overlap
        {3, 4, QRectF(0, 0, 100, 40), QRectF(60, 0, 40, 40)},   // overlap 0.5 of a tile
        {2, 4, QRectF(0, 0, 50, 90), QRectF(0, 31, 28, 28)},    // shrunk into a third row
        {0, 30, QRectF(0, 0, 60, 40), QRectF(0, 0, 0, 0)},      // below the smallest size: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit->frameRectForItemAtIndex(c.index, c.count, c.area), c.expected) << c.index << " of " << c.count;
    // The same inputs as the first table row, where the spacing fits, report two columns, one row
    // and an overlap of -1.
    double columns = 0, rows = 0, overlap = 0;
    EXPECT_EQ(unit->flexibleItemSize(2, QSizeF(120, 40), &columns, &rows, &overlap), QSizeF(40, 40));
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(overlap, -1);
}

TEST_F(CalendarItemLayoutTest, HitTestsFindTheTopmostTileOfADrawnInRangeDay)
{
    preferences->setupDeepPurplePreferences();
    // Text attributes are set for all three configurations before anything draws.
    for (auto configuration : {preferences->weekConfiguration(), preferences->monthConfiguration(), preferences->miniConfiguration()})
        preferences->setupTextAttributesWithConfiguration(*configuration);
    std::vector<QZCalendarItem> items;
    // Six items from 06:00 to 11:00 on Tuesday 5 March.
    for (int hour = 6; hour < 12; ++hour) // three overlapping columns of two rows
        items.push_back(owner.add(utcDate(2024, 3, 5, hour)));
    auto unit = makeUnit(utcDate(2024, 3, 4), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    QZCalendarDayLayer& tuesday = *unit->dayLayers()[1];
    QRectF rect;
    // Before the day layer has drawn, nothing is found, because hits are resolved against drawn
    // tile rectangles.
    EXPECT_EQ(unit->itemForPoint(QPointF(20, 20), tuesday, &rect), nullptr); // never drawn
    tuesday.displayIfNeeded();
    ASSERT_FALSE(tuesday.visibleContentsRect().isEmpty());
    // The probe recorded one rectangle per item in drawing order.
    ASSERT_EQ(probe.drawnRects.size(), 6u);
    const QRectF firstTile = probe.drawnRects[0], secondTile = probe.drawnRects[1];
    ASSERT_TRUE(firstTile.intersects(secondTile)); // overlapping tiles
    // A point in the overlap of the first two tiles resolves to the second item, the one drawn
    // later and so on top, and reports its rectangle.
    const QPointF shared((secondTile.left() + firstTile.right()) / 2, firstTile.center().y());
    EXPECT_EQ(unit->itemForPoint(shared, tuesday, &rect), items[1]);
    EXPECT_EQ(rect, secondTile);
    EXPECT_EQ(unit->itemForPoint(QPointF(firstTile.left() + 1, firstTile.center().y()), tuesday, &rect), items[0]);

    // Through the unit: the day layer is found even where there is no item.
    QZCalendarItem found;
    QZCalendarDayLayer* day = nullptr;
    QPointF converted;
    // locateItem takes a point in the unit layer's coordinates, so the tile point is converted
    // first; it returns true and fills in the item and the day.
    EXPECT_TRUE(unit->locateItem(&found, &day, &converted, &rect, tuesday.convertPointTo(shared, unit->layer().get())));
    EXPECT_EQ(found, items[1]);
    EXPECT_EQ(day, &tuesday);
    // Where no tile lies it returns false but still reports the day under the point.
    EXPECT_FALSE(unit->locateItem(&found, &day, &converted, &rect, tuesday.convertPointTo(QPointF(1, 1), unit->layer().get())));
    EXPECT_EQ(day, &tuesday);
    QZCalendarDayLayer& monday = *unit->dayLayers()[0];
    monday.displayIfNeeded();
    EXPECT_EQ(unit->itemForPoint(QPointF(20, 20), monday, &rect), nullptr); // no items
}
