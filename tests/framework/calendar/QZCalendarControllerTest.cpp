/*
 * Exercises the calendar controller's item index, its per-day index and its item date range, plus
 * mouse selection and drag scrolling, on the view fixture from CalendarViewTestSupport.h.
 * CalendarIndexTest binds three dated items, two in the week of 13 May 2024 and one the following
 * Monday, then settles so that layers are drawn before any hit-test. The tests change item dates
 * and read the controller's indexes right afterwards, without settling. The click and drag tests
 * get window points from pointOnItem and pointOnEmptyDay, drive EventSimulator, and then check
 * selection, delegate counts and unit frames.
 */
#include "CalendarViewTestSupport.h"

#include "framework/calendar/QZCalendarDayMarker.h"

using namespace calendarviewtest;
using platform::EventSimulator;

namespace {

class CalendarIndexTest : public CalendarViewTest {
protected:
    // monday and nextMonday hold the earliest and latest dates, so they bound itemDateRange;
    // wednesday lies between them.
    std::shared_ptr<MovableItem> monday = makeItem(localDate(2024, 5, 13, 10));
    std::shared_ptr<MovableItem> wednesday = makeItem(localDate(2024, 5, 15, 10));
    std::shared_ptr<MovableItem> nextMonday = makeItem(localDate(2024, 5, 20, 9));

    void SetUp() override
    {
        CalendarViewTest::SetUp();
        view->setReferenceDate(localDate(2024, 5, 13));
        bindItems({monday, wednesday, nextMonday});
        settle();
    }
    // Index keys are start-of-day dates in the controller's calendar, so any time on a day finds
    // its set; null means the day has no entry, as after its last item leaves.
    const QZCalendarItemSet* daySet(Date day) const
    {
        const auto& index = controller().dayItemIndex();
        const auto found = index.find(startOfDay(day, controller().calendar()));
        return found == index.end() ? nullptr : &found->second;
    }
};

} // namespace

TEST_F(CalendarIndexTest, AnItemFollowsItsDateBetweenDaysAndTheRangeIsRecomputedOnlyWhenABoundaryMayMove)
{
    ASSERT_EQ(controller().itemIndex().size(), 3u);
    EXPECT_EQ(controller().itemDateRange()->from(), monday->date());
    EXPECT_EQ(controller().itemDateRange()->to(), nextMonday->date());
    // Drawing first clears needsDisplay, so the checks below see only what the date change marked.
    displayTree(*controller().rootLayer());
    const int recomputed = controller().itemDateRangeRecomputations();

    // Inside the range: no recomputation; the old day's set goes, both days redraw.
    wednesday->setDate(localDate(2024, 5, 16, 10));
    EXPECT_EQ(daySet(localDate(2024, 5, 15)), nullptr);
    ASSERT_NE(daySet(localDate(2024, 5, 16)), nullptr);
    EXPECT_TRUE(daySet(localDate(2024, 5, 16))->contains(wednesday));
    EXPECT_TRUE(dayLayerOf(controller(), localDate(2024, 5, 15))->needsDisplay());
    EXPECT_TRUE(dayLayerOf(controller(), localDate(2024, 5, 16))->needsDisplay());
    EXPECT_FALSE(dayLayerOf(controller(), localDate(2024, 5, 17))->needsDisplay());
    EXPECT_EQ(controller().itemDateRangeRecomputations(), recomputed);

    // The old date was a boundary; then the new one lies outside.
    monday->setDate(localDate(2024, 5, 14, 8));
    EXPECT_EQ(controller().itemDateRangeRecomputations(), recomputed + 1);
    EXPECT_EQ(controller().itemDateRange()->from(), localDate(2024, 5, 14, 8));
    // 3 June lies past nextMonday's 20 May, so the end moves and the count rises a second time.
    wednesday->setDate(localDate(2024, 6, 3, 7));
    EXPECT_EQ(controller().itemDateRangeRecomputations(), recomputed + 2);
    EXPECT_EQ(controller().itemDateRange()->to(), localDate(2024, 6, 3, 7));
    EXPECT_EQ(controller().itemsForDay(startOfDay(localDate(2024, 5, 14)), true), QZCalendarItems{monday});
}

TEST_F(CalendarIndexTest, AnItemWithoutDateLeavesEveryDayAndComesBackWhenDatedAgain)
{
    wednesday->setDate(std::nullopt);
    EXPECT_EQ(daySet(localDate(2024, 5, 15)), nullptr);
    EXPECT_EQ(view->layerRepresentingItem(wednesday), nullptr);
    for (const auto& [day, items] : controller().dayItemIndex())
        EXPECT_FALSE(items.contains(wednesday));
    // wednesday was not a boundary, so losing its date leaves the end at nextMonday.
    EXPECT_EQ(controller().itemDateRange()->to(), nextMonday->date());

    wednesday->setDate(localDate(2024, 5, 21, 18)); // after the latest: the range follows
    ASSERT_NE(daySet(localDate(2024, 5, 21)), nullptr);
    EXPECT_TRUE(daySet(localDate(2024, 5, 21))->contains(wednesday));
    EXPECT_EQ(controller().itemDateRange()->to(), localDate(2024, 5, 21, 18));
    EXPECT_NE(view->layerRepresentingItem(wednesday), nullptr);

    // Content without a date is not shown until a later change finds it dated.
    auto undated = makeItem(std::nullopt);
    content->setContent({monday, wednesday, nextMonday, undated});
    EXPECT_FALSE(controller().itemIndex().contains(undated));
    undated->setDate(localDate(2024, 5, 17, 12));
    // The content is rearranged after the date is set, and only then is the item expected in the
    // index.
    content->rearrangeObjects();
    EXPECT_TRUE(controller().itemIndex().contains(undated));
}

TEST_F(CalendarIndexTest, EmptyContentRemovesEveryItemButKeepsTheRangeAndAPendingRearrangementIsAwaited)
{
    const QZCalendarDateRange range = *controller().itemDateRange();
    content->setContent({});
    EXPECT_TRUE(controller().itemIndex().empty());
    EXPECT_TRUE(controller().dayItemIndex().empty());
    // Emptying the content leaves the last range in place rather than clearing it.
    EXPECT_EQ(controller().itemDateRange(), range);

    // With a rearrangement pending, setContent alone leaves the index empty until rearrangeObjects
    // runs.
    content->setWillRearrangeLater(true);
    content->setContent({monday, wednesday});
    EXPECT_TRUE(controller().itemIndex().empty());
    content->rearrangeObjects();
    EXPECT_EQ(controller().itemIndex().size(), 2u);

    // Names other than the two bindings are ignored.
    view->bind(QStringLiteral("value"), content, QStringLiteral("arrangedObjects"));
    EXPECT_TRUE(controller().infoForBinding(QStringLiteral("value")).isEmpty());
    EXPECT_FALSE(controller().infoForBinding(kQZCalendarContentBinding).isEmpty());
}

TEST_F(CalendarIndexTest, CommandClicksToggleAPlainClickSelectsOneAndAClickOnEmptySpaceClearsTheSelection)
{
    EventSimulator input(*window);
    const std::optional<QPointF> onMonday = pointOnItem(monday), onWednesday = pointOnItem(wednesday);
    ASSERT_TRUE(onMonday && onWednesday);

    // CountingDelegate expects index -1 on every mouse-down, so a click on an item must still
    // report that index.
    input.click(*onMonday);
    EXPECT_EQ(selection(), QZCalendarItemSet{monday});
    EXPECT_EQ(delegate.mouseDowns, 1);
    EXPECT_EQ(delegate.mouseUps, 1);
    // In Qt, ControlModifier stands for the Command key on macOS.
    input.click(*onWednesday, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), (QZCalendarItemSet{monday, wednesday}));
    input.click(*onMonday, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), QZCalendarItemSet{wednesday});
    input.click(*onMonday);
    EXPECT_EQ(selection(), QZCalendarItemSet{monday});
    // The selection binding writes the selection back to the array controller.
    EXPECT_EQ(content->selectedObjects(), QList<platform::ObjectRef>{monday});

    // Day selection marks a day; a release on empty space then hides the marker too.
    preferences().setSelectionMode(QZCalendarSelectionModeDay);
    // 16 May has no items in this fixture, so the corner point hits only the day.
    const std::optional<QPointF> onThursday = pointOnEmptyDay(localDate(2024, 5, 16));
    ASSERT_TRUE(onThursday);
    input.click(*onThursday);
    EXPECT_EQ(delegate.daySelections, 1);
    ASSERT_NE(controller().dayMarker().dayLayer(), nullptr);
    EXPECT_EQ(controller().dayMarker().dayLayer()->date(), localDate(2024, 5, 16));
    preferences().setSelectionMode(QZCalendarSelectionModeItems);
    // Back in item mode, the click clears the item selection and also hides the day marker set
    // above.
    input.click(*onThursday);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(controller().dayMarker().dayLayer(), nullptr);
}

TEST_F(CalendarIndexTest, ADragFromAnItemNeverScrollsOneFromEmptySpaceOnlyWhenTheDelegateAgrees)
{
    EventSimulator input(*window);
    delegate.allowsScrolling = true;
    // Baseline for showing that a drag starting on an item leaves the units where they were.
    const QRectF topFrame = controller().units().front()->frame();
    const std::optional<QPointF> onMonday = pointOnItem(monday);
    ASSERT_TRUE(onMonday);
    input.mouseDown(*onMonday);
    input.mouseDragged(*onMonday + QPointF(0, 60));
    input.mouseUp(*onMonday + QPointF(0, 60));
    // The delegate is never asked when the drag starts on an item, even though it would allow
    // scrolling.
    EXPECT_EQ(delegate.scrollRequests, 0);
    EXPECT_EQ(controller().units().front()->frame(), topFrame);
    settle();

    const std::optional<QPointF> empty = pointOnEmptyDay(localDate(2024, 5, 17));
    ASSERT_TRUE(empty);
    delegate.allowsScrolling = false;
    input.mouseDown(*empty);
    input.mouseDragged(*empty + QPointF(0, 30));
    input.mouseUp(*empty + QPointF(0, 30));
    // Asked at least once; its refusal leaves the top unit's frame unchanged after settling.
    EXPECT_GT(delegate.scrollRequests, 0);
    settle();
    EXPECT_EQ(controller().units().front()->frame(), topFrame);

    delegate.allowsScrolling = true;
    const QRectF before = controller().unitForDate(localDate(2024, 5, 17))->frame();
    input.mouseDown(*empty);
    input.mouseDragged(*empty + QPointF(0, 30));
    // Checked before mouse-up: while the delegate allows it, the unit follows the 30-point drag as
    // it happens.
    EXPECT_EQ(controller().unitForDate(localDate(2024, 5, 17))->frame(), before.translated(0, 30));
    input.mouseUp(*empty + QPointF(0, 30));
    settle();
}
