/*
 * Exercises a calendar unit's pointer and timing behaviour: the delayed action highlight on a day
 * cell, the pressed and hot states of its tab, flashing a date with a wobble animation, dimming
 * around an active day, and the sliding scratch area. Each test builds a unit with makeUnit from
 * the shared fixture, calls its set, respond or flash methods, then advances the manual clock so
 * timers and animations move only when told, and reads states back from the unit and its day
 * layers. TearDown commits the open transaction and then drains the main queue, so deferred work
 * from one test finishes before the next starts.
 */
#include "CalendarUnitTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"

#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// The clock is pinned to 14 March 2024, 12:00 UTC for the fixture's lifetime, so every delay below
// is measured only in advance() calls.
class CalendarUnitInteractionTest : public ::testing::Test, public UnitFixture {
protected:
    void TearDown() override
    {
        // Committing first and draining second lets layer changes still pending in the transaction
        // land before queued main-queue work runs.
        platform::Transaction::flush();
        platform::MainQueue::drain();
    }
    platform::ScopedManualClock clock{utcDate(2024, 3, 14, 12)};
};

} // namespace

TEST_F(CalendarUnitInteractionTest, TheActionHighlightShowsAfterASecondOfRestOnOneDay)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    QZCalendarDayLayer* first = unit->dayLayers()[10].get();
    QZCalendarDayLayer* second = unit->dayLayers()[11].get();
    unit->setActionHighlightAtPoint(QPointF(5, 5), first);
    // Timeline: 0.6 s rest on the first cell, then the pointer moves, so the one-second wait
    // starts again on the second cell.
    clock.advance(0.6);
    unit->setActionHighlightAtPoint(QPointF(5, 5), second); // moved on within the second: the first never shows
    clock.advance(0.6);
    EXPECT_EQ(first->highlightState(), QZCalendarDayHighlightNone);
    EXPECT_EQ(second->highlightState(), QZCalendarDayHighlightNone);
    EXPECT_EQ(unit->actionHighlight(), nullptr);
    // The second cell has now rested 0.6 + 0.45 = 1.05 s, past the one-second threshold, so it
    // shows and becomes the unit's action highlight.
    clock.advance(0.45);
    EXPECT_EQ(second->highlightState(), QZCalendarDayHighlightShown);
    EXPECT_EQ(unit->actionHighlight(), second);
    unit->setActionHighlightAtPoint(QPointF(5, 5), second); // already the highlighted day: nothing changes
    EXPECT_EQ(second->highlightState(), QZCalendarDayHighlightShown);

    // Days outside the month never get one.
    unit->setActionHighlightAtPoint(QPointF(5, 5), unit->dayLayers()[0].get());
    // Two seconds is well beyond the delay, yet no highlight appears; pointing at the out-of-month
    // cell also cleared the one on the second cell.
    clock.advance(2);
    EXPECT_EQ(unit->actionHighlight(), nullptr);
    EXPECT_EQ(second->highlightState(), QZCalendarDayHighlightNone);
}

TEST_F(CalendarUnitInteractionTest, PressAndReleaseInTheTabGiveTheHotAndPressedStates)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    QZCalendarDayLayer* day = unit->dayLayers()[12].get();
    day->displayIfNeeded(); // the tab's bounds come from the last draw
    const QRectF tab = day->highlightBounds();
    ASSERT_FALSE(tab.isEmpty());
    EXPECT_EQ(tab.right(), day->bounds().right() + 0.5); // the top-right corner of the cell
    EXPECT_EQ(tab.bottom(), day->bounds().bottom() + 0.5);
    // Resting over the tab's centre, not elsewhere in the cell, gives the Hot state once the
    // second has passed; moving off the tab drops it to Shown.
    unit->setActionHighlightAtPoint(tab.center(), day);
    clock.advance(1.0);
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightHot);
    unit->respondToMouseMoveAtPoint(QPointF(2, 2), day);
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightShown);

    // A click outside the tab is not consumed and changes nothing; one inside returns true and
    // presses the tab.
    EXPECT_FALSE(unit->respondToClickOrTapAtPoint(QPointF(2, 2), day));
    EXPECT_TRUE(unit->respondToClickOrTapAtPoint(tab.center(), day));
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightPressed);
    // Release inside the tab returns to Hot; a release outside returns false and leaves Shown.
    EXPECT_TRUE(unit->respondToClickOrTapEndAtPoint(tab.center(), day));
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightHot);
    EXPECT_FALSE(unit->respondToClickOrTapEndAtPoint(QPointF(2, 2), day));
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightShown);
    // A release aimed at a different day than the highlighted one is not handled.
    EXPECT_FALSE(unit->respondToClickOrTapEndAtPoint(tab.center(), unit->dayLayers()[13].get()));

    unit->removeActionHighlight();
    EXPECT_EQ(day->highlightState(), QZCalendarDayHighlightNone);
    // Once the highlight is removed, even a click inside the old tab bounds is no longer handled.
    EXPECT_FALSE(unit->respondToClickOrTapAtPoint(tab.center(), day));
}

TEST_F(CalendarUnitInteractionTest, FlashingADateAfterTheMonthWobblesItsLastDay)
{
    auto unit = makeUnit(utcDate(2024, 4, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    const auto& days = unit->dayLayers();
    // Collects the indices of day layers with running animations; it captures the layer list by
    // reference, so each call reads the current state.
    const auto wobbling = [&] {
        std::vector<size_t> moving;
        for (size_t i = 0; i < days.size(); ++i)
            if (days[i]->hasAnimations())
                moving.push_back(i);
        return moving;
    };
    unit->flashDayForDate(utcDate(2024, 3, 20)); // before the first day: nothing
    EXPECT_TRUE(wobbling().empty());
    unit->flashDayForDate(utcDate(2024, 5, 2, 15)); // a trailing day of the grid: April 30 (cell 29)
    EXPECT_EQ(wobbling(), std::vector<size_t>{29});
    // After 0.05 s the wobble is in progress, so the presented transform is not the identity.
    clock.advance(0.05);
    EXPECT_FALSE(days[29]->presentation().transform.isIdentity());
    clock.advance(2.0); // ten steps of 0.1 s, then back to rest
    EXPECT_TRUE(days[29]->presentation().transform.isIdentity());
    // Only the time of day differs from midnight here: 10 April lands on cell 9, matching cell 29
    // for 30 April, and the earlier wobble has ended.
    unit->flashDayForDate(utcDate(2024, 4, 10, 8));
    EXPECT_EQ(wobbling(), std::vector<size_t>{9});
}

TEST_F(CalendarUnitInteractionTest, DimmingAndTheScratchAreaMoveInTransactions)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    QZCalendarDayLayer* chosen = unit->dayLayers()[8].get();
    // Activating a day sets the model opacity of every other day to 0.75 at once while the chosen
    // one stays at 1.0.
    unit->activateLayer(chosen);
    for (const auto& day : unit->dayLayers())
        EXPECT_EQ(day->opacity(), day.get() == chosen ? 1.0 : 0.75);
    clock.advance(0.1);
    // Halfway through the 0.2 s fade from 1.0 to 0.75 the presented value is about 0.875; the 0.1
    // tolerance allows for easing.
    EXPECT_NEAR(unit->dayLayers()[0]->presentation().opacity, 0.875, 0.1); // under way over 0.2 s
    unit->deactivateLayer(chosen);
    for (const auto& day : unit->dayLayers())
        EXPECT_EQ(day->opacity(), 1.0);

    // The auto-hiding scratch area slides over the days while the pointer is in its strip.
    const QRectF resting = unit->scratchLayerFrame();
    // At rest the scratch area starts left of the unit's origin, hidden off its left edge.
    ASSERT_LT(resting.x(), 0);
    EXPECT_FALSE(unit->scratchLayerActive());
    // A move 2 points inside the strip's right edge is handled: the model position jumps to x 0 at
    // once, while the presentation slides in over about 0.25 s.
    EXPECT_TRUE(unit->respondToMouseMoveAtPoint(QPointF(resting.right() - 2, 100)));
    EXPECT_TRUE(unit->scratchLayerActive());
    EXPECT_EQ(unit->scratchLayer()->position().x(), 0);
    clock.advance(0.1);
    EXPECT_LT(unit->scratchLayer()->presentation().position.x(), 0); // still sliding
    clock.advance(0.15);
    EXPECT_EQ(unit->scratchLayer()->presentation().position.x(), 0);
    // A point 40 points past the strip's width is not handled, and deactivating returns the model
    // position to the resting x.
    EXPECT_FALSE(unit->respondToMouseMoveAtPoint(QPointF(resting.width() + 40, 100)));
    EXPECT_FALSE(unit->scratchLayerActive());
    EXPECT_EQ(unit->scratchLayer()->position().x(), resting.x());
}
