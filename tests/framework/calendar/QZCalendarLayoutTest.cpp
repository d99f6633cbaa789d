/*
 * Exercises the calendar controller's layout. It covers unit size and row or column counts per
 * display mode, auto-fill and halving, and next or relative unit dates in both orders. It also
 * covers date normalisation per mode and reuse or dropping of unit controllers on relayout. Each
 * test changes the visual configuration or preferences through the `CalendarViewTest` fixture and
 * then asks the controller for its sizes, dates or unit list.
 */
#include "CalendarViewTestSupport.h"

using namespace calendarviewtest;

namespace {

class CalendarLayoutTest : public CalendarViewTest {
protected:
    // Reduces a configuration to a minimum size and spacing alone. A zero maximum size is set, and
    // auto-fill and the multiple-unit rule are switched off, so that neither can change the size
    // the controller computes.
    void setPlainGeometry(QZCalendarVisualConfiguration& configuration, QSizeF minimum, double spacing)
    {
        configuration.unitMinimumSize = minimum;
        configuration.unitMaximumSize = QSizeF(0, 0);
        configuration.unitSpacing = spacing;
        configuration.autoAdjustUnitsToFillClientHeight = false;
        configuration.mustDisplayMultipleUnits = false;
    }
};

} // namespace

TEST_F(CalendarLayoutTest, UnitSizeColumnsAndRowsFollowTheModeAndItsConfiguration)
{
    setPlainGeometry(*preferences().weekConfiguration(), QSizeF(0, 120), 10);
    setPlainGeometry(*preferences().miniConfiguration(), QSizeF(200, 150), 10);
    struct Case {
        int mode;
        QSizeF frame, unit;
        int columns, rows;
    };
    // Each case pairs a mode with a frame and the unit size, columns and rows that the controller
    // must report for it; `<< c.mode` tells the two cases apart in failures.
    for (const Case& c : {Case{QZCalendarDisplayModeWeek, {1000, 600}, {1000, 300}, 1, 2},
                          Case{QZCalendarDisplayModeMini, {700, 500}, {226, 245}, 3, 2}}) {
        preferences().setDisplayMode(c.mode);
        // `topRows` starts at -1 so that the check for 0 below proves the call wrote it.
        int columns = 0, rows = 0, topRows = -1;
        EXPECT_EQ(controller().numberOfUnitsForContentSize(c.frame, &columns, &rows, &topRows), c.unit) << c.mode;
        EXPECT_EQ(columns, c.columns) << c.mode;
        EXPECT_EQ(rows, c.rows) << c.mode;
        EXPECT_EQ(topRows, 0) << c.mode;
    }
    // Auto-adjust fills the height: (600 − 3 · 10) / 130 = 4.4 rows, not above 0.85, so four.
    preferences().setDisplayMode(QZCalendarDisplayModeWeek);
    QZCalendarVisualConfiguration& week = *preferences().weekConfiguration();
    week.unitSpacing = 10;
    week.unitMinimumSize = QSizeF(0, 130);
    week.unitMaximumSize = QSizeF(0, 130);
    week.autoAdjustUnitsToFillClientHeight = true;
    // With four rows, (600 − 30) / 4 = 142.5, truncated to 142.
    EXPECT_EQ(controller().unitSizeForContentSize(QSizeF(400, 600)).height(), std::trunc((600 - 30) / 4.0));
    week.autoAdjustUnitsToFillClientHeight = false;
    week.mustDisplayMultipleUnits = true; // one unit that fills all is halved
    week.unitMaximumSize = QSizeF(0, 0);
    week.unitMinimumSize = QSizeF(0, 700);
    // A 700-point minimum is taller than the 600-point view, so the one unit would fill
    // everything; the halving gives (600 − 10) · 0.5 = 295.
    EXPECT_EQ(controller().unitSizeForContentSize(QSizeF(400, 600)).height(), std::trunc((600 - 10) * 0.5));
}

TEST_F(CalendarLayoutTest, UnitDatesFollowTheOrderAndNormaliseToTheFirstDayOfTheWeekOrMonth)
{
    preferences().setDisplayMode(QZCalendarDisplayModeMonth);
    const Date march = localDate(2024, 3, 1);
    // In ascending order the next unit after March is April; the descending check below turns this
    // into February.
    EXPECT_EQ(controller().nextUnitReferenceDateFromDate(march), localDate(2024, 4, 1));
    preferences().setOrderedDescending(true);
    EXPECT_EQ(controller().nextUnitReferenceDateFromDate(march), localDate(2024, 2, 1));
    // New rows above fill from their right end, rows below from their left.
    EXPECT_EQ(controller().unitReferenceDateRelativeToDate(march, -1, 3, 0, 0), localDate(2024, 6, 1));
    EXPECT_EQ(controller().unitReferenceDateRelativeToDate(march, 1, 3, 2, 1), localDate(2023, 9, 1));
    preferences().setOrderedDescending(false);

    // Each mode normalises the Thursday 15 May 09:00 reference date: week mode to Monday 13 May,
    // month and mini modes to 1 May. The first laid-out unit must carry the same date.
    for (const auto& [mode, expected] : {std::pair(QZCalendarDisplayModeWeek, localDate(2024, 5, 13)),
                                         std::pair(QZCalendarDisplayModeMonth, localDate(2024, 5, 1)),
                                         std::pair(QZCalendarDisplayModeMini, localDate(2024, 5, 1))}) {
        preferences().setDisplayMode(mode);
        view->setReferenceDate(localDate(2024, 5, 15, 9));
        EXPECT_EQ(view->referenceDate(), expected) << mode;
        ASSERT_FALSE(controller().units().empty());
        EXPECT_EQ(controller().units().front()->referenceDate(), expected) << mode;
    }
}

TEST_F(CalendarLayoutTest, ARelayoutAtTheSameDateAndSizeReusesEveryUnitAndOffscreenUnitsAreDropped)
{
    // The two items fall in different weeks, so more than one unit shows content.
    bindItems({makeItem(localDate(2024, 5, 14, 8)), makeItem(localDate(2024, 5, 29, 18))});
    view->setReferenceDate(localDate(2024, 5, 13));
    settle();
    // Raw pointers to the current units; comparing them after the relayout proves the same objects
    // were kept, not rebuilt.
    std::vector<QZCalendarUnitController*> before;
    for (const auto& unit : controller().units())
        before.push_back(unit.get());
    ASSERT_EQ(before.size(), 3u); // 240-point weeks in 600 points
    // Clears earlier notices so that only removals caused by this test are counted.
    delegate.removed.clear();

    controller().layoutUnits(true);
    std::vector<QZCalendarUnitController*> after;
    for (const auto& unit : controller().units())
        after.push_back(unit.get());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(delegate.removed.empty());
    // The unit cache is empty because every unit was reused in place rather than parked there.
    EXPECT_TRUE(controller().unitCache().empty());

    // A smaller view drops the unit that left it, which tells the delegate about its item.
    const platform::LayerRef lastLayer = controller().units().back()->layer();
    view->setFrameSize(QSizeF(800, 300));
    EXPECT_EQ(controller().units().size(), 2u);
    EXPECT_EQ(delegate.removed.size(), 1u);
    EXPECT_EQ(lastLayer->superlayer(), nullptr);
    // A units frame without size lays nothing out.
    const int layouts = controller().layoutCount();
    // A zero height must not raise the layout count at all.
    view->setFrameSize(QSizeF(800, 0));
    EXPECT_EQ(controller().layoutCount(), layouts);
}
