/*
 * Renders three controls into windows on a manual clock and saves each window as a screenshot
 * image. The first is a timeline with two selections over a seeded, randomly generated training
 * history. The second is a pair of angle sliders, one focused and editable and one not, and the
 * third is the fireworks overlay mid-burst. The ScreenshotTest fixture owns the clock and the
 * window. Each case builds its views, calls settle so that transactions and queued main-thread
 * work run while simulated time advances, and then grabs the window's widget. Fixed seeds make
 * every run produce the same picture.
 */
#include "framework/common/DateAdditions.h"
#include "support/Screenshots.h"
#include "framework/controls/QZAngleSliderView.h"
#include "framework/controls/QZFireworksView.h"
#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Window.h"

#include "DatedObject.h"
#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace platform;
using tarvik::test::UiTest;

using tarvik::test::screenshotPath;

namespace {

using tarvik::test::Dated;

// Draws a training history behind the timeline: activities in green, log entries in light red.
class History : public QZTimelineViewControllerDelegate {
public:
    void timelineViewControllerSelectionDidChange(QZTimelineViewController&, Date, Date) override {}
    void timelineViewControllerSelectionBDidChange(QZTimelineViewController&, Date, Date) override {}
    void timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController&, QPainter& painter,
                                                          const QRectF& rect) override
    {
        // prepareDrawingInRect has to come before any drawObjects call and finalizeDrawing after
        // the last. Activities are drawn first, so entries in the same week take the next stacking
        // slots after them.
        drawer->prepareDrawingInRect(rect);
        drawer->drawObjects(painter, pointers(activities), rect, QZColors::greenColor());
        drawer->drawObjects(painter, pointers(entries), rect, QZColors::lightRedColor());
        drawer->finalizeDrawing();
    }
    // Converts the owned objects to the raw pointers the drawer takes. These pointers stay valid
    // only while the vectors below hold the shared_ptrs.
    static QZTimelineObjectsBackgroundDrawer::Objects pointers(const std::vector<std::shared_ptr<Dated>>& all)
    {
        QZTimelineObjectsBackgroundDrawer::Objects objects;
        for (const auto& object : all)
            objects.push_back(object.get());
        return objects;
    }
    std::unique_ptr<QZTimelineObjectsBackgroundDrawer> drawer;
    std::vector<std::shared_ptr<Dated>> activities, entries;
};

class ScreenshotTest : public UiTest {
protected:
    // Advances simulated time in 0.05-second steps, flushing transactions and draining the main
    // queue before each step so that animations and deferred work progress frame by frame. The
    // closing flush and drain pick up whatever the last step queued. The default of 2.0 seconds
    // gives about 40 steps.
    void settle(double seconds = 2.0)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            Transaction::flush();
            MainQueue::drain();
            clock.advance(0.05);
        }
        Transaction::flush();
        MainQueue::drain();
    }
    QImage grab() { return window->widget()->grab().toImage(); }

    // A fixed starting date keeps clock-driven animation state identical between runs.
    ScopedManualClock clock{Date(800000000.0)};
    std::unique_ptr<Window> window;
};

TEST_F(ScreenshotTest, ATimelineWithTwoSelectionsYearsAndActivities)
{
    // The week start shifts where week-based snapping and drawing fall. It is set before the view
    // is created and reset at the end.
    setCustomFirstWeekDay(2);
    window = std::make_unique<Window>(QRectF(100, 100, 960, 200));
    auto* timeline = new QZTimelineView(QRectF(0, 10, 960, 180));
    History history;
    history.drawer = std::make_unique<QZTimelineObjectsBackgroundDrawer>(timeline->timelineController());
    const Calendar& calendar = timeline->calendar();
    auto day = [&](int y, int m, int d) { return calendar.dateFromComponents({.year = y, .month = m, .day = d}); };
    // A fixed seed gives the same history, and so the same screenshot, on every run.
    std::mt19937 random(11);
    // Each day draws one number for a possible activity at 07:00 and another for a possible log
    // entry at 20:00. Roughly 60 % of days from April to September and 30 % of the rest get an
    // activity, and about 12 % of days get an entry.
    for (Date date = day(2022, 2, 7); date < day(2024, 11, 30); date = date.addingTimeInterval(86400)) {
        const int month = calendar.component(CalendarUnitMonth, date);
        const int chance = (month >= 4 && month <= 9) ? 60 : 30; // more in summer
        if (int(random() % 100) < chance)
            history.activities.push_back(std::make_shared<Dated>(date.addingTimeInterval(7 * 3600)));
        if (random() % 100 < 12)
            history.entries.push_back(std::make_shared<Dated>(date.addingTimeInterval(20 * 3600)));
    }
    timeline->setTimelineDelegate(&history);
    // The scale runs from 7 February 2022 to 30 November 2024, with selection A covering March to
    // September 2024 and selection B March to September 2023.
    timeline->setRangeBegin(day(2022, 2, 7), day(2024, 11, 30), day(2024, 3, 1), day(2024, 9, 1), day(2023, 3, 1),
                            day(2023, 9, 1), false);
    window->contentView()->addSubview(timeline);
    window->makeKeyAndOrderFront();
    settle();
    const QImage image = grab();
    // Year markers sit on each 1 January inside the scale, here 2023 and 2024, hence two.
    EXPECT_EQ(timeline->timelineController().auxiliaryMarkers().size(), 2u);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("controls-timeline"))));
    // Sets the first weekday back to 0 so that later cases do not start with 2.
    setCustomFirstWeekDay(0);
}

TEST_F(ScreenshotTest, AngleSlidersEditableWithFocusAndNot)
{
    window = std::make_unique<Window>(QRectF(100, 100, 320, 170));
    // A closed seven-point arrow with its tip at (30, 56) and its shaft ending at y 6, drawn at 60
    // × 60 points with scale 2.0 and filled blue.
    const Image arrow = Image::drawn(QSizeF(60, 60), 2.0, [](QPainter& painter) {
        BezierPath path;
        path.moveTo(QPointF(30, 56));
        path.lineTo(QPointF(42, 30));
        path.lineTo(QPointF(33, 32));
        path.lineTo(QPointF(33, 6));
        path.lineTo(QPointF(27, 6));
        path.lineTo(QPointF(27, 32));
        path.lineTo(QPointF(18, 30));
        path.closePath();
        path.fill(painter, QZColors::blueColor());
    });
    auto* editable = new QZAngleSliderView(QRectF(20, 20, 130, 130));
    auto* still = new QZAngleSliderView(QRectF(170, 20, 130, 130));
    // Both sliders share the one indicator image.
    for (QZAngleSliderView* slider : {editable, still}) {
        slider->setIndicatorImage(arrow);
        window->contentView()->addSubview(slider);
    }
    editable->setAngle(60);
    still->setAngle(200);
    still->setEditable(false);
    window->makeKeyAndOrderFront();
    // Focus goes to the editable slider, so one image shows the focused editable look beside the
    // non-editable one.
    window->makeFirstResponder(editable);
    settle();
    ASSERT_TRUE(grab().save(screenshotPath(QStringLiteral("controls-angle-slider"))));
}

// A dark stage behind the overlay, as the dashboard shows it.
class Stage : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override { painter.fillRect(bounds(), QColor(16, 20, 34)); }
};

TEST_F(ScreenshotTest, TheCelebrationOverlayInFullBurst)
{
    // Seeding the particle randomness makes the bursts repeat exactly.
    QZFireworksController::seedRandom(2024);
    window = std::make_unique<Window>(QRectF(100, 100, 900, 560));
    // The stage is added before the overlay, so the overlay draws over the dark fill.
    auto* stage = new Stage(QRectF(0, 0, 900, 560));
    window->contentView()->addSubview(stage);
    auto* overlay = new QZFireworksView(
        QRectF(0, 0, 900, 560),
        {{{kQZFireworksTextHeadingKey, QStringLiteral("1,000 km")}, {kQZFireworksTextSubTextKey, QStringLiteral("cycled this year")}}},
        QStringLiteral("Close"), 14, 10);
    window->contentView()->addSubview(overlay);
    window->makeKeyAndOrderFront();
    overlay->startFireworks();
    settle(5.0); // the achievement has faded in; rockets launch from here
    // The button appears after the first five seconds, and the further 5.5 seconds of simulated
    // time let the launched rockets produce particles before the grab.
    overlay->showButton();
    settle(5.5);
    // More than 500 live particles shows that the grab falls during a burst.
    EXPECT_GT(overlay->fireworks()->mortor()->particleCount(), 500u);
    ASSERT_TRUE(grab().save(screenshotPath(QStringLiteral("controls-fireworks"))));
}

} // namespace
