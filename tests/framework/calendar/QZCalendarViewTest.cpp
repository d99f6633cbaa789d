/*
 * Tests the calendar view's host controller: how it works out the top border from the window's
 * title-bar overlap and the view's frame, how enabling the scope bar adds its layer and takes
 * height from the units, when moving or resizing the view triggers layout, where a day marker sits
 * around its day, and how Tab is handled. A final test fills month and week views with sixty
 * generated activities and saves screenshots of each.
 */
#include "CalendarViewTestSupport.h"

#include "framework/calendar/QZCalendarDayMarker.h"
#include "platform/graphics/LayerRenderer.h"
#include "support/Screenshots.h"

using namespace calendarviewtest;
using platform::EventSimulator;

namespace {

using CalendarViewHostTest = CalendarViewTest;

// Sixty activities over May and June 2024: one to three a day on most days, at varied hours.
std::vector<std::shared_ptr<MovableItem>> sixtyItems()
{
    std::vector<std::shared_ptr<MovableItem>> items;
    // A fixed seed makes the generated activities identical on every run.
    quint32 state = 20240501u;
    for (int day = 0; items.size() < 60; ++day) {
        // One linear congruential step in unsigned 32-bit arithmetic, which wraps modulo 2^32; the
        // top byte modulo 4 then gives zero to three items for the day.
        state = state * 1664525u + 1013904223u;
        const int count = static_cast<int>((state >> 24) % 4); // none to three
        const QDate date = QDate(2024, 5, 1).addDays(day);
        // Both loops stop at exactly sixty; items on one day fall at 06:00, 11:00 and 16:00.
        for (int i = 0; i < count && items.size() < 60; ++i)
            items.push_back(std::make_shared<MovableItem>(localDate(date.year(), date.month(), date.day(), 6 + 5 * i)));
    }
    return items;
}

} // namespace

TEST_F(CalendarViewHostTest, TheTopBorderIsThePartOfTheViewUnderTheTitleBar)
{
    window->setTitlebarOverlap(52);
    EXPECT_EQ(controller().topBorder(), 52.0);
    view->setFrameSize(QSizeF(800, 300)); // wholly below the title bar
    EXPECT_EQ(controller().topBorder(), 0.0);
    // The view's top now lies 600 − 580 = 20 points below the window's top, so 52 − 20 = 32 points
    // are still covered; at height 300 the gap exceeds 52 and the border is 0.
    view->setFrameSize(QSizeF(800, 580));
    EXPECT_EQ(controller().topBorder(), 32.0);
    window->setTitlebarOverlap(0);
    // With no overlap the border is 0 in the split area as well.
    view->viewWillAppearInSplitArea();
    EXPECT_EQ(controller().topBorder(), 0.0);
}

TEST_F(CalendarViewHostTest, TheScopeBarTakesItsHeightFromTheUnitsAndMovingTheViewLaysNothingOut)
{
    view->setReferenceDate(localDate(2024, 5, 15));
    preferences().setUsesScopebar(true);
    const QRectF withBar = controller().currentUnitsFrame();
    const QRectF bar = controller().scopeBarFrame();
    ASSERT_GT(bar.height(), 0);
    // Enabling the scope bar parents its layer to the root layer; disabling detaches it and gives
    // its height plus the content spacing back to the units frame.
    EXPECT_EQ(controller().scopeLayer()->superlayer(), controller().rootLayer().get());
    EXPECT_EQ(bar.y() + bar.height(), 600 - configuration().border);

    preferences().setUsesScopebar(false);
    EXPECT_EQ(controller().scopeLayer()->superlayer(), nullptr);
    EXPECT_EQ(controller().currentUnitsFrame().height(),
              withBar.height() + bar.height() + configuration().scopebarContentSpacing);

    // Only a size change lays out again, exactly once; moving the origin leaves the layout count
    // unchanged.
    const int layouts = controller().layoutCount();
    view->setFrameOrigin(QPointF(0, 10));
    EXPECT_EQ(controller().layoutCount(), layouts);
    view->setFrameSize(QSizeF(800, 590));
    EXPECT_EQ(controller().layoutCount(), layouts + 1);
}

TEST_F(CalendarViewHostTest, TheDayMarkerFramesItsDayWithTwentyPointsToSpare)
{
    const platform::LayerRef unitLayer = platform::Layer::make();
    unitLayer->setFrame(QRectF(50, 50, 400, 300));
    const auto day = std::make_shared<QZCalendarDayLayer>();
    day->setFrame(QRectF(10, 20, 100, 80));
    unitLayer->addSublayer(day);

    // The marker starts unparented and joins a layer only when it is moved into place.
    QZCalendarDayMarker marker(nullptr);
    EXPECT_EQ(marker.layer()->superlayer(), nullptr);
    marker.setParentLayer(unitLayer.get());
    marker.setDayLayer(day);
    marker.moveIntoPlaceWithAnimation(false);
    // The day's frame (10, 20, 100, 80) grown by 20 on every side gives (−10, 0, 140, 120) in the
    // unit layer's coordinates, above its siblings at z 30.
    EXPECT_EQ(marker.layer()->frame(), QRectF(-10, 0, 140, 120));
    EXPECT_EQ(marker.layer()->superlayer(), unitLayer.get());
    EXPECT_EQ(marker.layer()->zPosition(), 30.0);
}

TEST_F(CalendarViewHostTest, TabBeepsInTheControllerAndThenMovesTheKeyView)
{
    auto* other = new tarvik::test::RecordingView(QStringLiteral("other"), QRectF(0, 0, 10, 10));
    other->accepts = true;
    window->contentView()->addSubview(other);
    view->setNextKeyView(other);
    window->makeFirstResponder(view);
    const int beeps = platform::beepCount();
    // With the view as first responder, Tab beeps once in the controller and then moves first
    // responder to the view's next key view, which accepts it.
    EventSimulator(*window).key(Qt::Key_Tab);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(window->firstResponder(), other);
}

TEST_F(CalendarViewHostTest, Screenshots)
{
    const auto items = sixtyItems();
    preferences().setUsesScopebar(true);
    preferences().setDisplayMode(QZCalendarDisplayModeMonth);
    view->setReferenceDate(localDate(2024, 5, 15));
    bindItems(items);
    content->setSelectedObjects({items[7]});
    settle();
    view->setReferenceDate(localDate(2024, 5, 15));
    settle();
    // The tree is displayed before rendering so every layer has contents; the image is 800 by 600
    // at scale 1 on white.
    const auto render = [&] {
        displayTree(*controller().rootLayer());
        return platform::LayerRenderer::renderToImage(*controller().rootLayer(), QSizeF(800, 600), 1.0, Qt::white);
    };
    ASSERT_TRUE(render().save(tarvik::test::screenshotPath(QStringLiteral("calendar-month-view"))));

    preferences().setDisplayMode(QZCalendarDisplayModeWeek);
    preferences().setShowScratchLayer(true);
    preferences().setAutoHideScratchLayer(false);
    view->setReferenceDate(localDate(2024, 5, 15));
    settle();
    // With the scratch area shown and auto-hide off, its button shows as selected.
    EXPECT_TRUE(controller().scratchAreaButton()->selected());
    ASSERT_TRUE(render().save(tarvik::test::screenshotPath(QStringLiteral("calendar-week-view-scratch"))));
}
