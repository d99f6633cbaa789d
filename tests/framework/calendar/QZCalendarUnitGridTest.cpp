/*
 * Checks how a calendar unit builds and maintains its day grid. This covers month grids of six
 * rows and week grids of one row, with their dates, unit range and today range. It also covers
 * cell and scratch-strip geometry, which cells are marked for display, item announcements to the
 * probe, redraws on a new item span, and invalid modes or sizes. Units are built by the fixture's
 * `makeUnit` with the clock fixed at noon on 14 March 2024, which also fixes today's range.
 */
#include "CalendarUnitTestSupport.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

using namespace calendartest;

namespace {

class CalendarUnitGridTest : public ::testing::Test, public UnitFixture {
protected:
    platform::ScopedManualClock clock{utcDate(2024, 3, 14, 12)};

    // The index of the first cell that shows a day of the unit's month.
    static int leadingOffset(const QZCalendarUnitController& unit)
    {
        const auto& days = unit.dayLayers();
        for (size_t i = 0; i < days.size(); ++i)
            if (!days[i]->dateOutsideUnitRange())
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace

TEST_F(CalendarUnitGridTest, MonthGridsHaveSixRowsFromTheColumnOfTheFirstDay)
{
    struct Case {
        Date month;
        int offset;
        int daysInMonth;
    };
    // Offsets count from a Monday first column: 1 March 2024 is a Friday, so its first day sits in
    // column 4.
    const Case cases[] = {
        {utcDate(2024, 3, 1), 4, 31}, // a Friday
        {utcDate(2024, 9, 1), 6, 30}, // a Sunday
        {utcDate(2024, 4, 1), 0, 30}, // a Monday
        {utcDate(2021, 2, 1), 0, 28}, // four whole weeks, still six rows
    };
    for (const Case& c : cases) {
        auto unit = makeUnit(c.month, QZCalendarDisplayModeMonth, QSizeF(420, 320));
        SCOPED_TRACE(unit->headingWithOption(2).toStdString());
        // Six rows of seven cells, whatever the month's length.
        ASSERT_EQ(unit->dayLayers().size(), 42u);
        EXPECT_EQ(unit->rowsInUnit(), 6);
        EXPECT_EQ(leadingOffset(*unit), c.offset);
        const auto& days = unit->dayLayers();
        EXPECT_EQ(days[static_cast<size_t>(c.offset)]->date(), c.month);
        for (size_t i = 0; i < days.size(); ++i) {
            const bool inMonth = static_cast<int>(i) >= c.offset && static_cast<int>(i) < c.offset + c.daysInMonth;
            EXPECT_EQ(days[i]->dateOutsideUnitRange(), !inMonth) << i;
            // Cell dates run one day apart, with cell `offset` on the month's first day.
            EXPECT_EQ(days[i]->date(), dateBySubtractingUnits(c.month, DateUnitDays, static_cast<int>(i) - c.offset, calendar)) << i;
        }
        // The range is half-open, from the first of the month up to, but not including, the first
        // of the next.
        EXPECT_EQ(unit->unitRange(), QZCalendarDateRange::dateRange(c.month, firstDayOfNextMonth(c.month, calendar), true));
    }
}

TEST_F(CalendarUnitGridTest, AWeekIsOneRowOfSevenDaysAcrossAMonthBoundary)
{
    // 2 May 2024 is a Thursday, so the week runs from Monday 29 April to Sunday 5 May. Every cell
    // counts as in range, even across the month change.
    auto unit = makeUnit(utcDate(2024, 5, 2), QZCalendarDisplayModeWeek, QSizeF(700, 160));
    ASSERT_EQ(unit->dayLayers().size(), 7u);
    EXPECT_EQ(unit->rowsInUnit(), 1);
    const Date days[] = {utcDate(2024, 4, 29), utcDate(2024, 4, 30), utcDate(2024, 5, 1), utcDate(2024, 5, 2),
                         utcDate(2024, 5, 3),  utcDate(2024, 5, 4),  utcDate(2024, 5, 5)};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FALSE(unit->dayLayers()[i]->dateOutsideUnitRange());
        EXPECT_EQ(unit->dayLayers()[i]->date(), days[i]);
    }
    EXPECT_EQ(unit->unitRange(), QZCalendarDateRange::dateRange(utcDate(2024, 4, 29), utcDate(2024, 5, 6), true));
    // Today's range is the single day of the clock's date, 14 March to 15 March, half-open.
    EXPECT_EQ(unit->todayRange(), QZCalendarDateRange::dateRange(utcDate(2024, 3, 14), utcDate(2024, 3, 15), true));
}

TEST_F(CalendarUnitGridTest, CellsShareTheLeftoverPointsAndTheScratchStripSitsLeftOfTheDays)
{
    // An odd size, so whole cells leave points over to share out.
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(423, 318));
    const QRectF days = unit->daysFrame();
    const double W = std::trunc(days.width()), H = std::trunc(days.height());
    // mac-regular: scratch area 1.2 columns, auto-hiding: a strip of max(14, 20 % of it).
    const double column = std::trunc((W - 6) / 8.2);
    const double full = std::max(90.0, std::trunc(1.2 * column));
    const double strip = std::max(14.0, std::trunc(1.2 * column * 0.2));
    // The full scratch area sits left of the unit, with only its strip inside the days frame.
    EXPECT_EQ(unit->scratchLayerFrame(), QRectF(-(full - strip), 0, full, 318));
    ASSERT_TRUE(unit->scratchLayer());
    EXPECT_EQ(unit->scratchLayer()->frame(), unit->scratchLayerFrame());

    const double daysWidth = W - strip;
    // 6 gaps of 1 point between 7 columns, and 5 between 6 rows.
    const double cellWidth = std::trunc((daysWidth - 6) / 7), cellHeight = std::trunc((H - 5) / 6);
    // The leftover points, one each for the first columns or rows.
    const int wider = static_cast<int>(daysWidth - 7 * cellWidth - 6), taller = static_cast<int>(H - 6 * cellHeight - 5);
    ASSERT_GT(wider, 0);
    const auto& cells = unit->dayLayers();
    EXPECT_EQ(cells[0]->frame().x(), days.x() + strip);
    // Cell 0's top edge meets the frame's top edge, since in y-up the top row ends at y + H.
    EXPECT_EQ(cells[0]->frame().y() + cells[0]->frame().height(), days.y() + H); // rows from the top
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(cells[static_cast<size_t>(column)]->bounds().width(), cellWidth + (column < wider ? 1 : 0)) << column;
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(cells[static_cast<size_t>(row * 7)]->bounds().height(), cellHeight + (row < taller ? 1 : 0)) << row;
    // One point of spacing between neighbours, across and down; the last cell ends at the right edge.
    EXPECT_EQ(cells[1]->frame().x(), cells[0]->frame().x() + cells[0]->frame().width() + 1);
    // Cell 7, one row down, ends 1 point below cell 0.
    EXPECT_EQ(cells[7]->frame().y() + cells[7]->frame().height() + 1, cells[0]->frame().y());
    EXPECT_EQ(cells[6]->frame().x() + cells[6]->frame().width(), days.x() + W);
    // Cell 35, the start of the last row, sits at the frame's lower edge.
    EXPECT_EQ(cells[35]->frame().y(), days.y());
}

TEST_F(CalendarUnitGridTest, OnlyChangedCellsAreMarkedForDisplay)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    for (const auto& day : unit->dayLayers())
        day->displayIfNeeded();
    // A move that keeps the size leaves every cell's content as it was.
    unit->setFrame(QRectF(30, 0, 420, 320)); // moved, same size: no layout
    unit->makeDaysAndLayout(true, false);
    for (const auto& day : unit->dayLayers())
        EXPECT_FALSE(day->needsDisplay());
    // A new height changes every cell's size, so all 42 are marked.
    unit->setFrame(QRectF(30, 0, 420, 330)); // taller: every cell changes
    EXPECT_EQ(unit->frame(), QRectF(30, 0, 420, 330));
    EXPECT_TRUE(std::all_of(unit->dayLayers().begin(), unit->dayLayers().end(), [](const auto& day) { return day->needsDisplay(); }));
}

TEST_F(CalendarUnitGridTest, ContentUpdatesAnnounceTheInRangeItemsAndWithdrawThemOnCleanup)
{
    // Item times are set out of order, with 7:00 after 9:00 on 5 March.
    const QZCalendarItem leading = owner.add(utcDate(2024, 2, 28, 9)); // shown in March's grid, outside its range
    const QZCalendarItem first = owner.add(utcDate(2024, 3, 5, 9));
    const QZCalendarItem second = owner.add(utcDate(2024, 3, 5, 7));
    const QZCalendarItem april = owner.add(utcDate(2024, 4, 2, 9));
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    // Only the two in-range March items are announced, in this order, with a single enumeration;
    // `leading` is not among them.
    EXPECT_EQ(probe.displayed, (std::vector<QZCalendarItem>{first, second}));
    ASSERT_EQ(probe.enumerations.size(), 1u);
    EXPECT_EQ(probe.enumerations[0], (QZCalendarItems{first, second}));
    EXPECT_TRUE(unit->scratchLayer()->needsDisplay());
    // 28 February is cell 2, since cell 0 is Monday 26 February.
    EXPECT_EQ(unit->layerRepresentingItem(leading), unit->dayLayers()[2].get()); // outside days count here
    EXPECT_EQ(unit->layerRepresentingItem(first)->date(), utcDate(2024, 3, 5));

    // Added and removed items in the range are announced; others are not.
    const QZCalendarItem added = owner.add(utcDate(2024, 3, 20, 9));
    // Only `added` falls in March; `april` is outside and brings no announcement, though the one
    // enumeration still happens.
    unit->controllerDidAddItems({added, april}, {});
    EXPECT_EQ(probe.displayed.back(), added);
    EXPECT_EQ(probe.enumerations.size(), 2u);
    // Both items lie outside March, so nothing is enumerated.
    unit->controllerDidAddItems({april}, {leading});
    EXPECT_EQ(probe.enumerations.size(), 2u);

    // A new reference date withdraws the old content at the next update.
    unit->setReferenceDate(utcDate(2024, 4, 1));
    unit->setDisplayMode(QZCalendarDisplayModeMonth);
    unit->updateContent();
    // The update withdraws all three March items. The new April unit then announces the April
    // item.
    EXPECT_EQ(probe.removed, (std::vector<QZCalendarItem>{first, second, added}));
    EXPECT_EQ(probe.displayed.back(), april);
}

TEST_F(CalendarUnitGridTest, ANewSpanOfAllItemsRedrawsTheUnitAndItsDays)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    unit->layer()->displayIfNeeded();
    for (const auto& day : unit->dayLayers())
        day->displayIfNeeded();
    // A new span of all items marks the unit layer and every day for display.
    owner.setItemDateRange(QZCalendarDateRange::dateRange(utcDate(2024, 1, 1), utcDate(2024, 2, 1)));
    EXPECT_TRUE(unit->layer()->needsDisplay());
    EXPECT_TRUE(std::all_of(unit->dayLayers().begin(), unit->dayLayers().end(), [](const auto& day) { return day->needsDisplay(); }));
}

TEST_F(CalendarUnitGridTest, BadModesAndSizesLayOutNothingWithoutCrashing)
{
    // Mode 5 matches no configuration, so the unit has none.
    auto none = makeUnit(utcDate(2024, 3, 1), 5, QSizeF(420, 320));
    EXPECT_EQ(none->configuration(), nullptr);
    EXPECT_EQ(none->unitClientFrame(), QRectF(0, 0, 420, 320));
    EXPECT_EQ(none->headingSize(), QSizeF());
    EXPECT_EQ(none->scratchLayerSpace(), 0);
    // With no configuration, spacing is 0 and the 30-point height splits into three 10-point
    // strips. Index 0 is the top one at y 20.
    EXPECT_EQ(none->frameRectForItemAtIndex(0, 3, QRectF(0, 0, 40, 30)), QRectF(0, 20, 40, 10)); // strips, spacing 0
    for (const auto& day : none->dayLayers())
        day->displayIfNeeded();
    none->layer()->displayIfNeeded();

    // A zero size makes no day cells, and no layer is found at any point.
    auto empty = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(0, 0));
    EXPECT_TRUE(empty->dayLayers().empty());
    QPointF converted;
    EXPECT_EQ(empty->layerForPoint(QPointF(1, 1), &converted), nullptr);
}
