/*
 * Checks two pieces of calendar behaviour, each against fixed dates. The first is how
 * QZCalendarDateRange treats its ends when testing dates, boundaries, intersection and
 * containment. The second is when a QZCalendarDayLayer fades its new content rather than swapping
 * it at once. The day-layer test runs under a manual clock, so the 0.1 s fade can be stepped
 * through exactly with `clock.advance`.
 */
#include "CalendarUnitTestSupport.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

using namespace calendartest;

TEST(CalendarDateRangeTest, EndsCountAsTheFlagsSayForContainmentAndAsClosedForIntersection)
{
    const Date may = utcDate(2024, 5, 1), june = utcDate(2024, 6, 1), july = utcDate(2024, 7, 1);
    // The trailing `true` gives a range that holds `may` but not `june`, as the next three checks
    // show; without it both ends are inside.
    const QZCalendarDateRange halfOpen = QZCalendarDateRange::dateRange(may, june, true);
    const QZCalendarDateRange closed = QZCalendarDateRange::dateRange(may, june);
    EXPECT_TRUE(halfOpen.containsDate(may));
    EXPECT_FALSE(halfOpen.containsDate(june));
    // A millisecond before June is still inside the half-open range, so only the end instant
    // itself is left out.
    EXPECT_TRUE(halfOpen.containsDate(Date(june.timeIntervalSinceReferenceDate() - 0.001)));
    EXPECT_TRUE(closed.containsDate(may));
    EXPECT_TRUE(closed.containsDate(june));
    EXPECT_FALSE(closed.containsDate(Date(may.timeIntervalSinceReferenceDate() - 0.001)));

    EXPECT_TRUE(halfOpen.isBoundaryDate(june)); // even though it does not contain it
    EXPECT_TRUE(halfOpen.isBoundaryDate(may));
    EXPECT_FALSE(halfOpen.isBoundaryDate(utcDate(2024, 5, 15)));

    // The ranges only touch at June 1, which the half-open range excludes, yet they still
    // intersect because intersection treats both ends as closed.
    EXPECT_TRUE(halfOpen.intersectsRange(QZCalendarDateRange::dateRange(june, july)));
    // A one-day gap between June 1 and June 2 means no intersection.
    EXPECT_FALSE(halfOpen.intersectsRange(QZCalendarDateRange::dateRange(utcDate(2024, 6, 2), july)));

    // The inner range ends at June 1, which the half-open outer range lacks, so it is not
    // contained even though it starts inside.
    EXPECT_FALSE(halfOpen.containsRange(QZCalendarDateRange::dateRange(utcDate(2024, 5, 10), june)));
    EXPECT_TRUE(closed.containsRange(QZCalendarDateRange::dateRange(utcDate(2024, 5, 10), june)));
    // Starting one second before May 1 is enough to fall outside the closed range.
    EXPECT_FALSE(closed.containsRange(QZCalendarDateRange::dateRange(Date(may.timeIntervalSinceReferenceDate() - 1), june)));
}

namespace {

class CalendarDayLayerTest : public ::testing::Test, public UnitFixture {
protected:
    // Pins "now" to noon on 14 March 2024 so that every fade timing below is read from this clock.
    platform::ScopedManualClock clock{utcDate(2024, 3, 14, 12)};
};

} // namespace

TEST_F(CalendarDayLayerTest, OnlyARedrawCausedByAHighlightChangeFades)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 300));
    QZCalendarDayLayer& day = *unit->dayLayers()[10];
    day.displayIfNeeded();
    // The draw count after the first display is the baseline that each later redraw is counted
    // against.
    const qint64 drawn = day.drawCounter();
    EXPECT_FALSE(day.animateContent());

    day.setHighlightState(QZCalendarDayHighlightShown);
    day.setHighlightState(QZCalendarDayHighlightShown); // the same state again: no second redraw
    EXPECT_TRUE(day.animateContent());
    EXPECT_TRUE(day.needsDisplay());
    day.displayIfNeeded();
    EXPECT_EQ(day.drawCounter(), drawn + 1);
    // The fade is attached as the animation for the contents key, and it lasts 0.1 s.
    const platform::ActionRef fade = day.animationForKey(platform::Layer::kContentsKey);
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.1);
    EXPECT_TRUE(day.presentedContentsFade());
    clock.advance(0.05);
    EXPECT_TRUE(day.presentedContentsFade());
    // 0.05 + 0.06 = 0.11 s, which is past the 0.1 s fade.
    clock.advance(0.06);
    EXPECT_FALSE(day.presentedContentsFade()); // over after 0.1 s
    clock.advance(1.0 / 60); // the next animation frame ends it
    EXPECT_FALSE(day.animationForKey(platform::Layer::kContentsKey));

    // A plain request for display after a highlight change replaces the content at once.
    day.setHighlightState(QZCalendarDayHighlightHot);
    // The explicit request for display clears the fade flag that the highlight change set.
    day.setNeedsDisplay();
    EXPECT_FALSE(day.animateContent());
    day.displayIfNeeded();
    EXPECT_EQ(day.drawCounter(), drawn + 2);
    EXPECT_FALSE(day.animationForKey(platform::Layer::kContentsKey));
    EXPECT_FALSE(day.presentedContentsFade());

    // Clears the highlight state and bounds without marking the layer for display.
    day.resetStateNotNeedingDisplay();
    EXPECT_EQ(day.highlightState(), QZCalendarDayHighlightNone);
    EXPECT_TRUE(day.highlightBounds().isNull());
    EXPECT_FALSE(day.needsDisplay());
}
