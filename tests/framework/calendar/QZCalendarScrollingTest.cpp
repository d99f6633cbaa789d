/*
 * Drives scrolling, dragging, wheel and trackpad input, arrow-key selection, Home and the
 * display-mode scope buttons through a real window. It uses `EventSimulator` and a manual clock.
 * The fixture fixes week and month units at 200 points with no spacing, margins or border, so the
 * 600-point view always shows three rows and the top row's lower edge sits at y = 400. Tests read
 * unit reference dates, frames and the scroll and drag flags between timed steps.
 */
#include "CalendarViewTestSupport.h"

#include "framework/controls/QZScopeBarButton.h"

using namespace calendarviewtest;
using platform::EventSimulator;

namespace {

// Weeks of 200 points without spacing or margins: three rows in the 600-point view.
class CalendarScrollingTest : public CalendarViewTest {
protected:
    // Every measured frame and date in the tests depends on this setup: weeks and months of
    // exactly 200 points, no auto-fill, and a start on Monday 13 May 2024.
    void SetUp() override
    {
        CalendarViewTest::SetUp();
        for (const auto& configuration : {preferences().weekConfiguration(), preferences().monthConfiguration()}) {
            configuration->unitMinimumSize = QSizeF(0, 200);
            configuration->unitMaximumSize = QSizeF(0, 200);
            configuration->unitSpacing = 0;
            configuration->unitMargin = 0;
            configuration->border = 0;
            configuration->autoAdjustUnitsToFillClientHeight = false;
            configuration->mustDisplayMultipleUnits = false;
        }
        view->setReferenceDate(localDate(2024, 5, 13));
        settle();
    }
    // Reference dates of the current units, in the controller's order.
    std::vector<Date> unitDates() const
    {
        std::vector<Date> dates;
        for (const auto& unit : controller().units())
            dates.push_back(unit->referenceDate());
        return dates;
    }
    // Moves the clock without letting anything else run out.
    void step(double seconds)
    {
        // Draining first runs work already queued at the old time. Draining again afterwards runs
        // what the advance made due.
        platform::MainQueue::drain();
        clock.advance(seconds);
        platform::MainQueue::drain();
    }
    // Sends one key press, with optional modifiers, to the window.
    void press(int qtKey, Qt::KeyboardModifiers modifiers = {})
    {
        EventSimulator(*window).key(qtKey, modifiers);
    }
};

} // namespace

TEST_F(CalendarScrollingTest, ALongScrollMakesOnlyTheRowsThatEndVisibleAndLastsAtMostTwoRowSteps)
{
    ASSERT_EQ(unitDates(), (std::vector<Date>{localDate(2024, 5, 13), localDate(2024, 5, 20), localDate(2024, 5, 27)}));
    // Ten rows down from 13 May lands on 22 July (70 days on). The unit list then holds the three
    // old rows and the three target rows, none of those in between.
    EXPECT_TRUE(controller().scrollWithDirection(1, 10, {}));
    EXPECT_EQ(unitDates(), (std::vector<Date>{localDate(2024, 5, 13), localDate(2024, 5, 20), localDate(2024, 5, 27),
                                              localDate(2024, 7, 22), localDate(2024, 7, 29), localDate(2024, 8, 5)}));
    EXPECT_FALSE(controller().scrollWithDirection(-1, 1, {})); // refused while one runs
    step(0.32); // two steps of 0.17 s, not ten; the end is seen at the next frame
    EXPECT_TRUE(controller().scrollInProgress());
    // 0.32 + 0.04 = 0.36 s, past the two 0.17 s steps.
    step(0.04);
    EXPECT_FALSE(controller().scrollInProgress());
    EXPECT_EQ(unitDates(), (std::vector<Date>{localDate(2024, 7, 22), localDate(2024, 7, 29), localDate(2024, 8, 5)}));
    EXPECT_EQ(view->referenceDate(), localDate(2024, 7, 22));
    // Once the scroll ends the top unit is back at its resting frame, lower edge at 400.
    EXPECT_EQ(controller().units().front()->frame(), QRectF(0, 400, 800, 200));

    // One row: 0.17 s in week mode, 0.25 s in month mode (ends are seen at the next frame).
    for (const auto& [mode, duration] : {std::pair(QZCalendarDisplayModeWeek, 0.17), std::pair(QZCalendarDisplayModeMonth, 0.25)}) {
        preferences().setDisplayMode(mode);
        settle();
        controller().scrollDown();
        // 0.02 s before the expected end the scroll is still running; 0.04 s later it is over.
        step(duration - 0.02);
        EXPECT_TRUE(controller().scrollInProgress()) << mode;
        step(0.04);
        EXPECT_FALSE(controller().scrollInProgress()) << mode;

    }
}

TEST_F(CalendarScrollingTest, ADragSnapsBackBelowHalfAUnitAndOnToTheNextUnitAbove)
{
    // Lets the delegate accept drag scrolling, which the drags below rely on.
    delegate.allowsScrolling = true;
    EventSimulator input(*window);
    // Half a 200-point unit is 100 points. An 80-point drag returns to 13 May, and a 120-point
    // drag moves on to 20 May.
    for (const auto& [dragged, top] : {std::pair(80.0, localDate(2024, 5, 13)), std::pair(120.0, localDate(2024, 5, 20))}) {
        view->setReferenceDate(localDate(2024, 5, 13));
        settle();
        // The drag starts on an empty day, so it can only act as a scroll.
        const std::optional<QPointF> start = pointOnEmptyDay(localDate(2024, 5, 21));
        ASSERT_TRUE(start);
        input.mouseDown(*start);
        // Two steps of movement, so the drag is seen moving before it reaches its full distance.
        input.mouseDragged(*start + QPointF(0, dragged / 2));
        input.mouseDragged(*start + QPointF(0, dragged));
        EXPECT_EQ(controller().topUnit()->frame().y(), 400 + dragged) << dragged; // y-up: y is the lower edge
        input.mouseUp(*start + QPointF(0, dragged));
        // After release the drag is either over or has handed on to a snapping scroll.
        EXPECT_TRUE(controller().scrollInProgress() || !controller().dragInProgress());
        settle();
        ASSERT_NE(controller().topUnit(), nullptr);
        EXPECT_EQ(controller().topUnit()->referenceDate(), top) << dragged;
        EXPECT_EQ(controller().topUnit()->frame(), QRectF(0, 400, 800, 200)) << dragged;
        EXPECT_EQ(view->referenceDate(), top) << dragged;
    }
}

TEST_F(CalendarScrollingTest, AWheelScrollsWholeRowsAndATrackpadSnapsAfterItsLastEvent)
{
    EventSimulator input(*window);
    const QPointF middle(400, 300);
    // The angle delta is scaled by the system's wheel-scroll lines so that it arrives as a deltaY
    // of 2.3.
    const int angle = static_cast<int>(std::lround(2.3 * 120 / QApplication::wheelScrollLines())); // deltaY 2.3
    input.scroll(middle, QPoint(0, angle));
    settle();
    EXPECT_EQ(view->referenceDate(), localDate(2024, 4, 22)); // three rows up

    // Without momentum: the snap comes 0.1 s after the end of the gesture.
    input.scroll(middle, QPoint(), QPoint(0, -30), Qt::ScrollBegin);
    input.scroll(middle, QPoint(), QPoint(0, -40), Qt::ScrollUpdate);
    EXPECT_EQ(controller().topUnit()->frame().y(), 470.0);
    input.scroll(middle, QPoint(), QPoint(), Qt::ScrollEnd);
    // 0.09 s after the end the snap has not yet come; 0.02 s more passes the 0.1 s wait.
    step(0.09);
    EXPECT_TRUE(controller().dragInProgress());
    step(0.02);
    EXPECT_FALSE(controller().dragInProgress());
    settle();
    // 70 of 200 points is under half a unit, so the view snaps back to the same row.
    EXPECT_EQ(controller().topUnit()->frame(), QRectF(0, 400, 800, 200));
    EXPECT_EQ(view->referenceDate(), localDate(2024, 4, 22));

    // Momentum events after the fingers left hold the snap until their own end.
    input.scroll(middle, QPoint(), QPoint(0, -30), Qt::ScrollBegin);
    input.scroll(middle, QPoint(), QPoint(), Qt::ScrollEnd);
    // Momentum events 0.06 s apart arrive well inside the 0.1 s wait, so each one keeps the drag
    // going.
    for (int i = 0; i < 3; ++i) {
        step(0.06);
        input.scroll(middle, QPoint(), QPoint(0, -20), Qt::ScrollMomentum);
    }
    EXPECT_TRUE(controller().dragInProgress());
    input.scroll(middle, QPoint(), QPoint(), Qt::ScrollEnd);
    step(0.09);
    EXPECT_TRUE(controller().dragInProgress());
    step(0.02);
    EXPECT_FALSE(controller().dragInProgress());
    settle();
    EXPECT_EQ(controller().topUnit()->frame(), QRectF(0, 400, 800, 200));
    EXPECT_EQ(view->referenceDate(), localDate(2024, 4, 22)); // 90 of 200 points: back
}

TEST_F(CalendarScrollingTest, ArrowKeysMoveTheSelectionByDayAndByNearestTimeOfWeek)
{
    // Seven items spread over four weeks. `anchor` is Wednesday 15 May 10:00, and `friday` is the
    // next item after it in time.
    auto earliest = makeItem(localDate(2024, 5, 8, 9));
    auto anchor = makeItem(localDate(2024, 5, 15, 10));
    auto friday = makeItem(localDate(2024, 5, 17, 8));
    auto monday = makeItem(localDate(2024, 5, 27, 9));
    auto nearest = makeItem(localDate(2024, 5, 29, 14));
    auto thursday = makeItem(localDate(2024, 5, 30, 10));
    auto latest = makeItem(localDate(2024, 6, 12, 10));
    bindItems({latest, thursday, nearest, monday, friday, anchor, earliest});
    controller().clearSelection(); // the array controller selected its first object
    settle();
    ASSERT_TRUE(selection().empty());

    // With nothing selected, Up picks the earliest item and Down the latest.
    press(Qt::Key_Up);
    EXPECT_EQ(selection(), QZCalendarItemSet{earliest});
    settle();
    controller().clearSelection();
    press(Qt::Key_Down);
    EXPECT_EQ(selection(), QZCalendarItemSet{latest});
    settle();

    // Down from Wednesday 10:00 skips the rest of its week and the empty week after it.
    content->setSelectedObjects({anchor});
    settle();
    press(Qt::Key_Down);
    // Down from `anchor` moves to `nearest`, Wednesday 29 May 14:00. Up from there comes back to
    // `anchor`.
    EXPECT_EQ(selection(), QZCalendarItemSet{nearest});
    settle();
    press(Qt::Key_Up);
    EXPECT_EQ(selection(), QZCalendarItemSet{anchor});
    settle();
    // Right moves to the next item in time, Friday 17 May 08:00.
    press(Qt::Key_Right);
    EXPECT_EQ(selection(), QZCalendarItemSet{friday});
    settle();

    // Nothing after the latest: the controller beeps, and so does the responder chain, which
    // has no binding for the key either; the selection stays.
    content->setSelectedObjects({latest});
    settle();
    const int beeps = platform::beepCount();
    press(Qt::Key_Right);
    // Two beeps for one key press: one from the controller and one from the responder chain.
    EXPECT_EQ(platform::beepCount(), beeps + 2);
    EXPECT_EQ(selection(), QZCalendarItemSet{latest});
    // A key with no binding at all also costs two beeps.
    press(Qt::Key_A);
    EXPECT_EQ(platform::beepCount(), beeps + 4);
}

TEST_F(CalendarScrollingTest, HomeScrollsToTodayAndFlashesIt)
{
    // Today is shown: the flash comes at once.
    const Date today = localDate(2024, 5, 15, 12);
    // The fixture's "today" is 15 May, which is already on screen, so Home flashes its day at
    // once.
    press(Qt::Key_Home);
    ASSERT_NE(dayLayerOf(controller(), today), nullptr);
    EXPECT_TRUE(dayLayerOf(controller(), today)->hasAnimations());
    // Lets the flash run out before the next case.
    settle(2.0);

    // From 8 January the week of 15 May is off screen, so Home has to scroll first.
    view->setReferenceDate(localDate(2024, 1, 8));
    settle();
    EXPECT_EQ(controller().unitForDate(today), nullptr);
    press(Qt::Key_Home);
    EXPECT_TRUE(controller().scrollInProgress());
    // 0.4 s is enough for the scroll to finish and for today's unit to be fully visible and
    // flashing.
    step(0.4);
    ASSERT_NE(dayLayerOf(controller(), today), nullptr);
    EXPECT_TRUE(controller().isUnitFullyVisible(*controller().unitForDate(today)));
    EXPECT_TRUE(dayLayerOf(controller(), today)->hasAnimations());
}

TEST_F(CalendarScrollingTest, ADisplayModeButtonRelayoutsAtTheMonthAndBringsTheSelectionIntoViewLater)
{
    auto september = makeItem(localDate(2024, 9, 18, 10));
    bindItems({september});
    content->setSelectedObjects({september});
    settle();
    ASSERT_NE(controller().unitForDate(september->date().value()), nullptr);
    // Turns on the scope bar so that the display-mode buttons exist.
    preferences().setUsesScopebar(true);
    view->setReferenceDate(localDate(2024, 5, 15));
    settle();
    ASSERT_EQ(controller().unitForDate(september->date().value()), nullptr);

    // The button frame is in scope-layer coordinates. It is converted to the root layer and then
    // to window coordinates before the click.
    const QRectF button = controller().monthButton()->layer()->frame();
    const QPointF centre = controller().scopeLayer()->convertPointTo(button.center(), controller().rootLayer().get());
    EventSimulator(*window).click(view->convertPointToView(centre, nullptr));
    EXPECT_EQ(preferences().displayMode(), QZCalendarDisplayModeMonth);
    EXPECT_TRUE(controller().monthButton()->selected());
    EXPECT_FALSE(controller().weekButton()->selected());
    // Switching to month mode normalises the reference date to 1 May.
    EXPECT_EQ(view->referenceDate(), localDate(2024, 5, 1));
    // The scroll to the selection starts between 0.19 and 0.21 s after the click, not at once.
    step(0.19);
    EXPECT_FALSE(controller().scrollInProgress());
    step(0.02);
    EXPECT_TRUE(controller().scrollInProgress());
    settle();
    EXPECT_NE(controller().unitForDate(september->date().value()), nullptr);
}
