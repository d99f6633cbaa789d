/*
 * Checks the timeline controller's rules through a QZTimelineView placed in a window on a manual
 * clock. It covers how a scale and its selections are clamped and ordered, where boundaries snap
 * or step, how changes reach the delegate, how the content bar is sized and where year markers go.
 * TimelineOwner records every delegate call. The TimelineTest fixture builds the view after
 * setting the first weekday, finds ranges by name and restores the weekday at teardown.
 * ObjectsDrawerTest draws dated objects with QZTimelineObjectsBackgroundDrawer into a y-up image
 * of a ten-week band and reads pixel rows back to check stacking, centring, wrapping and colour
 * caching.
 */
#include "framework/common/DateAdditions.h"
#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Log.h"

#include "DatedObject.h"
#include "ValueRangeTestSupport.h"

#include <QPainter>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::UiTest;

namespace {

using tarvik::test::Dated;

// Seconds in a day, used to move a boundary by whole days.
constexpr double kDay = 86400.0;

// Records what the timeline tells its owner; draws nothing.
class TimelineOwner : public QZTimelineViewControllerDelegate {
public:
    void timelineViewControllerSelectionDidChange(QZTimelineViewController&, Date start, Date end) override
    {
        selections.emplace_back(start, end);
        // Stamps each A notification with the manual clock's time so that the delay before it can
        // be measured.
        times.push_back(Date::now().timeIntervalSinceReferenceDate());
    }
    void timelineViewControllerSelectionBDidChange(QZTimelineViewController&, Date start, Date end) override
    {
        selectionsB.emplace_back(start, end);
    }
    void timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController&, QPainter&, const QRectF& rect) override
    {
        backgroundRects.push_back(rect);
    }
    std::vector<std::pair<Date, Date>> selections, selectionsB;
    std::vector<double> times;
    std::vector<QRectF> backgroundRects;
};

// A timeline in a window on a manual clock, with a chosen first weekday.
class TimelineTest : public UiTest {
protected:
    // Sets the first weekday before creating the view, so every calendar computation the view
    // makes uses it. The owner becomes the delegate before the view enters the window.
    void makeTimeline(int firstWeekDay = 1, double width = 660)
    {
        setCustomFirstWeekDay(firstWeekDay);
        timeline = new QZTimelineView(QRectF(0, 20, width, 160));
        timeline->setTimelineDelegate(&owner);
        window.contentView()->addSubview(timeline);
    }
    void TearDown() override
    {
        // Lets pending timers and queued work finish before the weekday is restored, so that no
        // deferred callback runs under a different weekday.
        settle();
        setCustomFirstWeekDay(previousFirstWeekDay);
        UiTest::TearDown();
    }
    // Flushes once, then runs four rounds of draining and advancing by 0.6 s, 2.4 s of simulated
    // time in all. That outlasts the 0.1 s and 0.2 s notification delays seen below, and the final
    // drain runs what the last step queued.
    void settle()
    {
        Transaction::flush();
        for (int i = 0; i < 4; ++i) {
            MainQueue::drain();
            clock.advance(0.6);
        }
        MainQueue::drain();
    }
    QZTimelineViewController& controller() const { return timeline->timelineController(); }
    Date day(int year, int month, int dayOfMonth, int hour = 0) const
    {
        return timeline->calendar().dateFromComponents(
            DateComponents{.year = year, .month = month, .day = dayOfMonth, .hour = hour});
    }
    double t(int year, int month, int dayOfMonth, int hour = 0) const
    {
        return day(year, month, dayOfMonth, hour).timeIntervalSinceReferenceDate();
    }
    // Searches the ranges linearly by name and throws when none matches, so a missing range fails
    // the case with an exception.
    QZValueRange& rangeNamed(const QString& name) const
    {
        for (const QZValueRangeRef& range : controller().ranges())
            if (range->name() == name)
                return *range;
        throw std::runtime_error("no range");
    }

    // Declared first, so it captures the weekday before any makeTimeline call changes it.
    int previousFirstWeekDay = customFirstWeekDay();
    // A fixed start makes the owner's Date::now timestamps predictable.
    ScopedManualClock clock{Date(9000.0)};
    Window window{QRectF(100, 100, 700, 200)};
    // Delivers simulated key events to this window.
    EventSimulator input{window};
    QZTimelineView* timeline = nullptr;
    TimelineOwner owner;
};

TEST_F(TimelineTest, ScaleBeforeTheRangesExistOnlyUpdatesTheSnapDates)
{
    makeTimeline(1);
    // A scale from 10 January 2020 to 15 March 2023 with no selections builds no ranges, but the
    // snapping aids are still computed.
    timeline->setRangeBegin(day(2020, 1, 10), day(2023, 3, 15), false);
    EXPECT_TRUE(controller().ranges().empty());
    EXPECT_FALSE(controller().rangeStartDate());
    const Date weekStart = firstDayOfWeek(day(2023, 3, 15), timeline->calendar());
    // The threshold lies four weeks before the start of the week that holds the scale's end.
    EXPECT_EQ(controller().constrainedDateThreshold(),
              timeline->calendar().dateByAddingUnit(CalendarUnitDay, -28, weekStart).timeIntervalSinceReferenceDate());
    ASSERT_TRUE(controller().constrainedYearMarkers());
    // Markers step back one year at a time from the end date while they stay inside the scale. 15
    // March 2019 falls before 10 January 2020, so there are three.
    EXPECT_EQ(*controller().constrainedYearMarkers(),
              (std::vector<double>{t(2022, 3, 15), t(2021, 3, 15), t(2020, 3, 15)}));
    timeline->setRangeBegin(day(2023, 1, 10), day(2023, 3, 15), false);
    // A scale shorter than a year gets no marker list at all rather than an empty one.
    EXPECT_FALSE(controller().constrainedYearMarkers());
}

TEST_F(TimelineTest, SanitisingPullsTheSelectionsIntoTheScale)
{
    // Each case gives the scale, selection A, the expected values after sanitising and whether a
    // change is reported. In the first case the zero-length scale becomes 99 … 100, so A's 50 and
    // 150 clamp to 99 and 100; in the other cases A clamps into 0 … 100.
    struct Case {
        double start, end, aStart, aEnd;
        double wantStart, wantAStart, wantAEnd;
        bool changed;
    } cases[] = {
        {100, 100, 50, 150, 99, 99, 100, true},  // start equal to end: end - 1 second
        {0, 100, 20, 80, 0, 20, 80, false},
        {0, 100, -5, 120, 0, 0, 100, true},
        {0, 100, 60, 40, 0, 40, 40, true},       // inverted: the start follows the end
        {0, 100, 150, 160, 0, 100, 100, true},
        {0, 100, -30, -20, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        double start = c.start, end = c.end, aStart = c.aStart, aEnd = c.aEnd;
        // Sanitising edits its arguments in place and returns whether anything moved. Streaming
        // aStart identifies the failing case.
        EXPECT_EQ(QZTimelineViewController::sanitizeIntervals(start, end, aStart, aEnd), c.changed) << c.aStart;
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(aStart, c.wantAStart) << c.aStart;
        EXPECT_EQ(aEnd, c.wantAEnd) << c.aStart;
    }
    // B after A is cut back to end at A's start.
    double start = 0, end = 100, aStart = 40, aEnd = 60, bStart = 50, bEnd = 90;
    // B's 50 … 90 starts after A's start of 40, so both of B's ends drop to 40.
    EXPECT_TRUE(QZTimelineViewController::sanitizeIntervals(start, end, aStart, aEnd, bStart, bEnd));
    EXPECT_EQ(bStart, 40);
    EXPECT_EQ(bEnd, 40);
}

TEST_F(TimelineTest, CombinedCallsBuildTheRangesAndReadNullDatesAsTheReferenceDate)
{
    makeTimeline(1);
    const Date end = day(2021, 6, 30);
    // The scale has zero length at 30 June 2021, so its start moves back one second, and A,
    // requested as all of 2021, clamps to that single second.
    timeline->setRangeBegin(end, end, day(2021, 1, 1), day(2022, 1, 1), false);
    // A single selection gives five ranges; with B the controller builds seven, as the comparison
    // case shows.
    ASSERT_EQ(controller().ranges().size(), 5u);
    EXPECT_EQ(controller().rangeStartDate(), end.addingTimeInterval(-1));
    EXPECT_EQ(timeline->selectionStartDate(), end.addingTimeInterval(-1));
    EXPECT_EQ(timeline->selectionEndDate(), end);
    // The selection ends where the scale ends, so the effective end reads empty.
    EXPECT_FALSE(timeline->effectiveSelectionEndDate()); // runs to the end: open
    EXPECT_FALSE(timeline->selectionBStartDate());

    // A missing scale start and a missing A start both read as Date(0.0), the reference date.
    timeline->setRangeBegin(std::nullopt, day(2001, 3, 1), std::nullopt, day(2001, 2, 1), false);
    EXPECT_EQ(controller().rangeStartDate(), Date(0.0));
    EXPECT_EQ(timeline->selectionStartDate(), Date(0.0));
    EXPECT_EQ(timeline->effectiveSelectionEndDate(), day(2001, 2, 1));
    // The single-selection mode ignores B.
    timeline->setSelectionABegin(day(2001, 1, 20), day(2001, 2, 10), day(2001, 1, 2), day(2001, 1, 5), false);
    EXPECT_FALSE(timeline->selectionBStartDate());
    EXPECT_EQ(timeline->selectionStartDate(), day(2001, 1, 20));
}

TEST_F(TimelineTest, ComparisonModeCutsSelectionBBackToTheStartOfA)
{
    makeTimeline(1);
    // B, from 1 July to 1 December 2020, starts after A's start of 1 June, so both of B's ends
    // collapse to 1 June.
    timeline->setRangeBegin(day(2020, 1, 1), day(2021, 1, 1), day(2020, 6, 1), day(2020, 9, 1), day(2020, 7, 1),
                            day(2020, 12, 1), false);
    ASSERT_EQ(controller().ranges().size(), 7u);
    EXPECT_TRUE(controller().isComparisonMode());
    EXPECT_EQ(timeline->selectionBStartDate(), day(2020, 6, 1));
    EXPECT_EQ(timeline->selectionBEndDate(), day(2020, 6, 1));
    // The new A starts on 1 August. B keeps its 1 March start, and its 1 September end is cut back
    // to 1 August.
    timeline->setSelectionABegin(day(2020, 8, 1), day(2020, 10, 1), day(2020, 3, 1), day(2020, 9, 1), false);
    EXPECT_EQ(timeline->selectionBStartDate(), day(2020, 3, 1));
    EXPECT_EQ(timeline->selectionBEndDate(), day(2020, 8, 1));
    // In comparison mode the B end marker takes the secondary colour, the scale-end divider is
    // hidden and the last range has a NaN maximum.
    EXPECT_EQ(rangeNamed(QStringLiteral("selectionBEnd")).tint(), QZColors::timelineSecondarySelectionMarkerColor());
    EXPECT_TRUE(rangeNamed(QStringLiteral("endDate")).dividerHidden());
    EXPECT_TRUE(std::isnan(controller().ranges().back()->maxValue()));
}

TEST_F(TimelineTest, BoundariesSnapToMonthsWeeksAndWholeYearsBeforeTheEnd)
{
    // Weekday 1 makes Sunday the first day and 2 makes it Monday, as the week snap below shows.
    // Both settings must give the same month and year snaps.
    for (int firstWeekDay : {1, 2}) {
        makeTimeline(firstWeekDay);
        timeline->setRangeBegin(day(2019, 1, 1), day(2021, 6, 30), day(2020, 1, 1), day(2021, 6, 30), false);
        const QZTimelineViewController& c = controller();
        // Mid-March: the nearer month start.
        EXPECT_EQ(c.constrainedTimeInterval(t(2021, 3, 14, 12)), t(2021, 3, 1));
        // 18 March is 17 days after 1 March and 14 days before 1 April.
        EXPECT_EQ(c.constrainedTimeInterval(t(2021, 3, 18)), t(2021, 4, 1));
        // Near the end minus one year: that date when it is nearer than any month start.
        EXPECT_EQ(c.constrainedTimeInterval(t(2020, 6, 27)), t(2020, 6, 30));
        // The end minus two years counts as well: 29 June 2019 is one day from 30 June and two
        // from 1 July.
        EXPECT_EQ(c.constrainedTimeInterval(t(2019, 6, 29)), t(2019, 6, 30));
        // Outside the scale: its ends.
        EXPECT_EQ(c.constrainedTimeInterval(t(2018, 5, 5)), t(2019, 1, 1));
        EXPECT_EQ(c.constrainedTimeInterval(t(2022, 5, 5)), t(2021, 6, 30));
        // Thursday 17 June 2021 lies in the last four weeks: week starts win.
        const double weekSnap = c.constrainedTimeInterval(t(2021, 6, 17));
        EXPECT_EQ(weekSnap, firstWeekDay == 1 ? t(2021, 6, 20) : t(2021, 6, 14)) << firstWeekDay;
        // The threshold week itself when it is the nearest candidate.
        const double threshold = c.constrainedDateThreshold();
        EXPECT_EQ(c.constrainedTimeInterval(threshold + 3600), threshold);
        // Before the threshold the week starts do not count.
        EXPECT_EQ(c.constrainedTimeInterval(t(2021, 4, 10)), t(2021, 4, 1));
        // The view is removed and deleted so that the next weekday's view is the only one in the
        // window.
        timeline->removeFromSuperview();
        delete timeline;
    }
}

TEST_F(TimelineTest, ArrowKeysStepABoundaryByMonths)
{
    makeTimeline(1);
    timeline->setRangeBegin(day(2019, 1, 1), day(2021, 12, 31), day(2021, 3, 15), day(2021, 9, 1), false);
    const QZTimelineViewController& c = controller();
    // A positive step from 15 March reaches the next month start, 1 April. The result is the
    // distance moved, not the date.
    EXPECT_EQ(c.keyboardStepFromValue(t(2021, 3, 15), 3000), t(2021, 4, 1) - t(2021, 3, 15));
    // Starting exactly on a month start, a negative step goes to the previous one, 1 March.
    EXPECT_EQ(c.keyboardStepFromValue(t(2021, 4, 1), -3000), t(2021, 3, 1) - t(2021, 4, 1));
    EXPECT_EQ(c.keyboardStepFromValue(t(2021, 4, 10), -3000), t(2021, 4, 1) - t(2021, 4, 10));
    // A zero step does not move.
    EXPECT_EQ(c.keyboardStepFromValue(t(2021, 4, 10), 0), 0);

    window.makeKeyAndOrderFront();
    window.makeFirstResponder(timeline);
    // Arrow keys move the keyboard divider, here the one belonging to A's start. The view must
    // also be first responder in the key window.
    controller().setKeyboardDivider(controller().dividerForRange(&rangeNamed(QStringLiteral("selectionStart"))));
    input.key(Qt::Key_Right);
    settle();
    EXPECT_EQ(timeline->selectionStartDate(), day(2021, 4, 1));
    input.key(Qt::Key_Left);
    settle();
    EXPECT_EQ(timeline->selectionStartDate(), day(2021, 3, 1));
}

TEST_F(TimelineTest, ABurstOfChangesTellsTheDelegateOnce)
{
    makeTimeline(1);
    timeline->setRangeBegin(day(2020, 1, 1), day(2021, 1, 1), day(2020, 3, 1), day(2020, 6, 1), day(2020, 1, 5),
                            day(2020, 2, 1), false);
    settle();
    // Drops the notifications from setup so that only the burst is counted.
    owner.selections.clear();
    owner.times.clear();
    QZValueRange& end = rangeNamed(QStringLiteral("selectionEnd"));
    // Thirty end changes one day apart, each 1/60 s after the last, half a second in all.
    for (int i = 0; i < 30; ++i) {
        end.setMaxValue(t(2020, 6, 1) + kDay * i);
        clock.advance(0.5 / 30);
    }
    // The loop advances the clock once after its final change, so one step is taken back to get
    // that change's time.
    const double last = Date::now().timeIntervalSinceReferenceDate() - 0.5 / 30;
    // At 1/60 + 0.05 s after the last change, nothing has been reported yet.
    clock.advance(0.05);
    EXPECT_TRUE(owner.selections.empty());
    // At 1/60 + 0.15 s there is exactly one call. It is stamped 0.1 s after the last change and
    // carries that change's value, 1 June plus 29 days, which is 30 June.
    clock.advance(0.1);
    ASSERT_EQ(owner.selections.size(), 1u);
    EXPECT_NEAR(owner.times[0], last + 0.1, 1e-6);
    EXPECT_EQ(owner.selections[0].second, day(2020, 6, 30));
    // Changes to A do not trigger the B callback.
    EXPECT_TRUE(owner.selectionsB.empty());
    rangeNamed(QStringLiteral("selectionBStart")).setMaxValue(t(2020, 1, 10));
    // A change to B's start reaches the B callback within 0.2 s.
    clock.advance(0.2);
    ASSERT_EQ(owner.selectionsB.size(), 1u);
    EXPECT_EQ(owner.selectionsB[0].first, day(2020, 1, 10));
}

TEST_F(TimelineTest, FiveWeeksGetAHundredPointBarCentredInTheOfferedWidth)
{
    makeTimeline(1, 660); // 600 points between the borders
    // Sunday 3 January to Saturday 6 February 2021: five calendar weeks.
    timeline->setRangeBegin(day(2021, 1, 3), day(2021, 2, 6), day(2021, 1, 10), day(2021, 2, 1), false);
    // Five weeks take 100 points, centred in 600: (600 − 100) / 2 = 250 past the 30-point left
    // border.
    EXPECT_EQ(controller().contentRect().width(), 100.0);
    EXPECT_EQ(controller().contentRect().x(), 30.0 + 250.0);
    EXPECT_EQ(controller().contentBarHeight(), 28.0);
    EXPECT_EQ(controller().contentBackgroundBarHeight(), 84.0);
    // A long scale takes the whole offered width.
    timeline->setRangeBegin(day(2015, 1, 1), day(2021, 2, 6), false);
    settle();
    EXPECT_EQ(controller().contentRect().width(), 600.0);
}

TEST_F(TimelineTest, YearBubblesMarkEachNewYearInsideTheScale)
{
    makeTimeline(1);
    timeline->setRangeBegin(day(2019, 5, 1), day(2021, 6, 30), day(2020, 1, 1), day(2021, 6, 30), false);
    // The scale from 1 May 2019 to 30 June 2021 contains two new years, 1 January 2020 and 1
    // January 2021.
    EXPECT_EQ(controller().auxiliaryMarkerValues(), (std::vector<double>{t(2020, 1, 1), t(2021, 1, 1)}));
    // A marker's label is its year as text.
    EXPECT_EQ(controller().QZValueRangesViewNeedsTextForFixedValue(*timeline, t(2021, 1, 1)), QStringLiteral("2021"));
    // Starting the scale in May 2018 adds 1 January 2019; the count is read after settling.
    timeline->setRangeBegin(day(2018, 5, 1), day(2021, 6, 30), true);
    settle();
    EXPECT_EQ(controller().auxiliaryMarkers().size(), 3u);
    // Marks the background dirty and redraws the layer at once, so the owner's last recorded rect
    // comes from this pass.
    timeline->setBackgroundNeedsUpdate();
    controller().rangesBackgroundLayer()->displayIfNeeded();
    ASSERT_FALSE(owner.backgroundRects.empty());
    // The rect offered for background drawing excludes the content overhang on both sides.
    EXPECT_EQ(owner.backgroundRects.back().width(),
              controller().rangesBackgroundLayer()->bounds().width() - 2 * controller().contentOverhang());
}

// Colours by object, counting the questions.
class ColourByObject : public QZTimelineObjectsBackgroundDrawerDelegate {
public:
    Color QZTimelineObjectsBackgroundDrawerNeedsColorForObject(QZTimelineObjectsBackgroundDrawer&, const Object& object) override
    {
        ++asked;
        // QHash::value returns a default-constructed Color for any object that was never given
        // one.
        return colours.value(&object);
    }
    QHash<const Object*, Color> colours;
    int asked = 0;
};

// Ten weeks (Sunday 3 January to Saturday 13 March 2021) drawn into a band of 50 × 84 points
// with a solid 8 × 7 template.
class ObjectsDrawerTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        makeTimeline(1);
        timeline->setRangeBegin(day(2021, 1, 3), day(2021, 3, 13), day(2021, 2, 1), day(2021, 3, 1), false);
        drawer = std::make_unique<QZTimelineObjectsBackgroundDrawer>(controller());
        // The template is a solid black 8 × 7 image at scale 1, so coverage and colour can be read
        // pixel by pixel. Setting the delegate makes objects drawn without a colour ask it.
        drawer->setObjectTemplateImage(Image::drawn(QSizeF(8, 7), 1.0, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 7), Qt::black); }));
        drawer->setDelegate(&colours);
    }
    const Object* object(Date date)
    {
        // The fixture keeps each Dated alive here, because the drawer receives only raw pointers.
        objects.push_back(std::make_shared<Dated>(date));
        return objects.back().get();
    }
    // Draws the calls of one pass into a y-up image of the band.
    QImage pass(const std::function<void(QPainter&)>& draws, const QRectF& band = QRectF(0, 0, 50, 84))
    {
        // At 60 × 90 the image is larger than the 50 × 84 band, so drawing that spills past the
        // band still shows.
        QImage image(60, 90, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Flips the painter so that rows count up from the band's bottom, matching the y-up
        // coordinates that at() reads.
        flipToYUp(painter, image.height());
        drawer->prepareDrawingInRect(band);
        draws(painter);
        drawer->finalizeDrawing();
        return image;
    }
    // The colour at a point of the y-up band.
    static QColor at(const QImage& image, int x, int yUp) { return image.pixelColor(x, image.height() - 1 - yUp); }
    // The rows (y up) that column x covers.
    static std::vector<int> rows(const QImage& image, int x)
    {
        std::vector<int> covered;
        for (int y = 0; y < image.height(); ++y)
            if (at(image, x, y).alpha() > 128)
                covered.push_back(y);
        return covered;
    }
    static std::vector<int> span(int first, int last)
    {
        // The range is inclusive, so span(39, 45) gives seven values, one per template row.
        std::vector<int> all;
        for (int y = first; y <= last; ++y)
            all.push_back(y);
        return all;
    }

    std::unique_ptr<QZTimelineObjectsBackgroundDrawer> drawer;
    ColourByObject colours;
    std::vector<std::shared_ptr<Dated>> objects;
};

TEST_F(ObjectsDrawerTest, ObjectsOfOneWeekStackAroundTheMiddleLine)
{
    const QImage one = pass([&](QPainter& p) { drawer->drawObjects(p, {object(day(2021, 1, 4, 12))}, QRectF(0, 0, 50, 84)); });
    // The middle line is 84 / 2 = 42, and the 7-row template shifted down by 3 covers rows 39 to
    // 45.
    EXPECT_EQ(rows(one, 3), span(39, 45)); // the middle line at 42, image centred on it
    const QImage three = pass([&](QPainter& p) {
        // All three fall in the week from Sunday 3 to Saturday 9 January, including 23:00 on the
        // Saturday.
        drawer->drawObjects(p, {object(day(2021, 1, 4)), object(day(2021, 1, 5)), object(day(2021, 1, 9, 23))},
                            QRectF(0, 0, 50, 84));
    });
    // 21 rows are three stacked 7-row images: 39–45, then 32–38, then 46–52.
    EXPECT_EQ(rows(three, 3), span(32, 52)); // middle, one image below, one above
    // No colour is passed, so the delegate is asked once per object: one in the first pass plus
    // three in the second.
    EXPECT_EQ(colours.asked, 4);
}

TEST_F(ObjectsDrawerTest, NarrowColumnsCentreTheWiderTemplate)
{
    const QImage image = pass([&](QPainter& p) {
        // Counting weeks from 0 at 3 January, 11 January falls in week 1 and 12 March in week 9.
        drawer->drawObjects(p, {object(day(2021, 1, 11)), object(day(2021, 3, 12))}, QRectF(0, 0, 50, 84));
    });
    // The drawer is prepared again only to read its layout values, and finalizeDrawing closes that
    // pass.
    drawer->prepareDrawingInRect(QRectF(0, 0, 50, 84));
    EXPECT_EQ(drawer->totalWeeks(), 10);
    EXPECT_EQ(drawer->pixelsPerWeek(), 5.0);
    // 50 points over 10 weeks gives 5 points per week, and the x offset (5 − 8) / 2 = −1.5 keeps
    // the 8-point template centred on its column.
    EXPECT_EQ(drawer->imageOffset(), QSizeF(-1.5, -3.0));
    drawer->finalizeDrawing();
    // Week 1 spans x 3.5 … 11.5, week 9 spans 43.5 … 51.5.
    EXPECT_FALSE(rows(image, 2).size());
    EXPECT_EQ(rows(image, 4), span(39, 45));
    EXPECT_EQ(rows(image, 12), std::vector<int>{});
    EXPECT_EQ(rows(image, 44), span(39, 45));
    EXPECT_EQ(rows(image, 52), std::vector<int>{});
}

TEST_F(ObjectsDrawerTest, ThirteenthObjectOfAWeekWrapsToTheMiddle)
{
    QZTimelineObjectsBackgroundDrawer::Objects week;
    // Thirteen objects ten minutes apart on 4 January, all in one week.
    for (int i = 0; i < 13; ++i)
        week.push_back(object(day(2021, 1, 4).addingTimeInterval(i * 600)));
    // Only the last object is given red.
    colours.colours.insert(week.back(), Color::calibratedRGB(1, 0, 0));
    const QImage image = pass([&](QPainter& p) { drawer->drawObjects(p, week, QRectF(0, 0, 50, 84)); });
    // Twelve slots alternate around the middle (39–45, 32–38, 46–52, 25–31 and so on) until slot
    // 11 reaches row −3. The thirteenth object wraps to slot 0 and paints over it in red.
    EXPECT_EQ(at(image, 3, 42).red(), 255) << at(image, 3, 42).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(at(image, 3, 42).green(), 0);
    EXPECT_EQ(at(image, 3, 50).red(), 0); // slot 2 stays the template's black
    // Slot 10, the highest, ends at row 80.
    EXPECT_EQ(rows(image, 3), span(0, 80)); // slot 11 reaches below the band
}

TEST_F(ObjectsDrawerTest, ASecondDrawCallStacksOnTheFirstAndItsColourWins)
{
    const Color green = Color::calibratedRGB(0, 1, 0), red = Color::calibratedRGB(1, 0, 0);
    const Object* mine = object(day(2021, 1, 6));
    // The delegate would give this object blue.
    colours.colours.insert(mine, Color::calibratedRGB(0, 0, 1));
    const QImage image = pass([&](QPainter& p) {
        drawer->drawObjects(p, {object(day(2021, 1, 4))}, QRectF(0, 0, 50, 84), green);
        drawer->drawObjects(p, {object(day(2021, 1, 5)), mine}, QRectF(0, 0, 50, 84), red);
    });
    // Both calls pass a colour, so the delegate is never asked and the blue is never used.
    EXPECT_EQ(colours.asked, 0);
    // The first call takes the middle slot in green. The second call continues the same week's
    // stack, putting its two objects in slot 1 around row 35 and slot 2 around row 49.
    EXPECT_EQ(at(image, 3, 42).green(), 255);
    EXPECT_EQ(at(image, 3, 35).red(), 255); // below the first set
    EXPECT_EQ(at(image, 3, 49).red(), 255); // above it
    // One tinted template is cached per colour, here green and red. A later pass in green reuses
    // its entry, so the count stays at two.
    EXPECT_EQ(drawer->cachedColorImageCount(), 2);
    pass([&](QPainter& p) { drawer->drawObjects(p, {object(day(2021, 1, 4))}, QRectF(0, 0, 50, 84), green); });
    EXPECT_EQ(drawer->cachedColorImageCount(), 2);
}

TEST_F(ObjectsDrawerTest, NoBandHeightOrNoPreparationDrawsNothing)
{
    // The band has zero height, so nothing is drawn.
    const QImage flat = pass([&](QPainter& p) { drawer->drawObjects(p, {object(day(2021, 1, 4))}, QRectF(0, 0, 50, 0)); },
                             QRectF(0, 0, 50, 0));
    EXPECT_EQ(rows(flat, 3), std::vector<int>{});
    QStringList lines;
    // Captures log lines so that the complaint can be counted.
    setLogSink([&](const QString& line) { lines << line; });
    QImage image(60, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // No prepareDrawingInRect has been called before this draw, so it logs one line and draws
    // nothing.
    drawer->drawObjects(painter, {object(day(2021, 1, 4))}, QRectF(0, 0, 50, 84));
    // The sink is cleared before the checks so that no further lines are added.
    setLogSink({});
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(rows(image, 3), std::vector<int>{});
}

} // namespace
