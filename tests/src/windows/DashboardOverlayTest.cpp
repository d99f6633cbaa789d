/*
 * Checks the dashboard's sliding overlay: a base controller puts a backdrop view over a parent,
 * slides it down in and up out, and calls its own hooks and its delegate in order. It also checks
 * how the backdrop takes clicks, context menus and window drags, its tracking areas, the inset
 * kept for the title bar, and Escape on the full dashboard. The setup opens a 640 by 400 window
 * with a recording view beneath, carrying its own menu, so any event or menu that gets past the
 * backdrop would show in that view's log or in the shown menu's title. `run` steps the manual
 * clock at sixty frames a second.
 */
#include "src/windows/DashboardBackgroundView.h"
#include "src/windows/DashboardBaseController.h"
#include "src/windows/DashboardController.h"
#include "src/windows/DashboardHostView.h"
#include "src/windows/DashboardViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::RecordingView;

namespace {

// An overlay that notes its hooks and its delegate's messages in one list, in order.
class RecordingOverlay : public DashboardBaseController, public DashboardControllerDelegate {
public:
    // Each overlay gets a fresh, empty content view controller and a light backdrop; `dragsWindow`
    // is passed on to the backdrop.
    RecordingOverlay(View* parent, bool dragsWindow)
        : DashboardBaseController(std::make_shared<ViewController>(), parent, VisualEffectView::Material::Light, dragsWindow)
    {
        // Being its own delegate puts the delegate's messages into the same `steps` list as the
        // hooks, so their relative order can be checked.
        setDelegate(this);
    }
    void willOrderIn() override { steps << QStringLiteral("willOrderIn"); }
    void didFinishOrderIn() override { steps << QStringLiteral("didFinishOrderIn"); }
    void willOrderOut() override { steps << QStringLiteral("willOrderOut"); }
    void didFinishOrderOut() override { steps << QStringLiteral("didFinishOrderOut"); }
    void dashboardControllerDidFinishOrderIn(DashboardBaseController&) override { steps << QStringLiteral("delegate:in"); }
    void dashboardControllerDidFinishOrderOut(DashboardBaseController&) override { steps << QStringLiteral("delegate:out"); }
    QStringList steps;
};

class DashboardOverlayTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<Window>(QRectF(200, 200, 640, 400));
        underneath = new RecordingView(QStringLiteral("underneath"), QRectF(0, 0, 640, 400));
        // A titled menu on the view beneath; a shown menu with no title therefore did not come
        // from it.
        underneath->setMenu(Menu::make(QStringLiteral("underneath")));
        underneath->menu()->addItem(QStringLiteral("Beneath"), QStringLiteral("beneath:"));
        window->contentView()->addSubview(underneath);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        window.reset();
        MainQueue::drain();
        UiTest::TearDown();
    }
    void run(double seconds)
    {
        // One frame of 1/60 s per pass; the 1e-9 slack keeps rounding in the sum from adding a
        // frame.
        for (double done = 0; done < seconds - 1e-9; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    View& parent() { return *window->contentView(); }

    ScopedManualClock clock{Date(800000000.0)};
    std::unique_ptr<Window> window;
    RecordingView* underneath = nullptr;
};

TEST_F(DashboardOverlayTest, SlidesDownOverTheParentAndUpAgainTellingHooksAndDelegateInOrder)
{
    RecordingOverlay overlay(&parent(), false);
    DashboardBackgroundView& backdrop = *overlay.backgroundView();
    overlay.orderInDashboard(false); // animated all the same
    EXPECT_EQ(backdrop.superview(), &parent());
    EXPECT_EQ(parent().subviews().back(), &backdrop);
    // The backdrop starts one parent height (400) up, just out of view, and is added as the
    // parent's top subview.
    EXPECT_EQ(backdrop.frame(), QRectF(0, 400, 640, 400)); // just above the visible area
    EXPECT_EQ(overlay.steps, QStringList{QStringLiteral("willOrderIn")});
    run(0.5);
    // At 0.5 s the slide is still under way, so only the first hook has run.
    EXPECT_EQ(overlay.steps.size(), 1);
    run(0.1);
    EXPECT_EQ(backdrop.frame(), parent().bounds());
    // The delegate hears of the finished slide before the overlay's own finishing hook runs.
    EXPECT_EQ(overlay.steps, (QStringList{"willOrderIn", "delegate:in", "didFinishOrderIn"}));

    overlay.steps.clear();
    overlay.orderOutDashboard();
    // The second call adds no steps: only one willOrderOut is recorded.
    overlay.orderOutDashboard(); // ignored while sliding out
    run(0.5);
    EXPECT_EQ(backdrop.superview(), &parent());
    EXPECT_EQ(overlay.steps, QStringList{QStringLiteral("willOrderOut")});
    run(0.1);
    EXPECT_EQ(backdrop.superview(), nullptr);
    // Once removed, the backdrop is moved back to its starting place above the view, ready for the
    // next slide-in.
    EXPECT_EQ(backdrop.frame(), QRectF(0, 400, 640, 400));
    EXPECT_EQ(overlay.steps, (QStringList{"willOrderOut", "delegate:out", "didFinishOrderOut"}));

    // The content stayed on the backdrop: the same controller slides in again.
    EXPECT_EQ(overlay.contentViewController()->view()->superview(), &backdrop);
    overlay.orderInDashboard(true);
    run(0.6);
    EXPECT_EQ(backdrop.frame(), parent().bounds());
}

TEST_F(DashboardOverlayTest, TheBackdropSwallowsClicksAndContextMenusAndDragsTheWindowOnlyWhenAsked)
{
    // Menus are recorded instead of shown, so each one that would open can be inspected.
    const auto menus = tarvik::test::installRecordingMenuRunner();
    EventSimulator events(*window);
    for (const bool drags : {false, true}) {
        RecordingOverlay overlay(&parent(), drags);
        overlay.orderInDashboard(true);
        run(0.6);
        // The content view covers the backdrop; the backdrop itself is what a click meets
        // where the content does not take it.
        overlay.contentViewController()->view()->setHidden(true);
        underneath->log.clear();
        menus->shown.clear();
        const QRectF start = window->frame();

        // A left-button drag of +30, -10, then a right click at the same point.
        events.mouseDown(QPointF(100, 100));
        events.mouseDragged(QPointF(130, 90));
        events.mouseUp(QPointF(130, 90));
        events.mouseDown(QPointF(100, 100), Qt::RightButton);
        events.mouseUp(QPointF(100, 100), Qt::RightButton);

        EXPECT_TRUE(underneath->log.isEmpty()) << drags;
        // Exactly one menu opens, and it is the backdrop's own: no items and no title, not the
        // titled menu beneath.
        ASSERT_EQ(menus->shown.size(), 1u) << drags;
        EXPECT_TRUE(menus->shown[0].items.empty());
        EXPECT_EQ(menus->shown[0].request.menu->title(), QString());
        // Only a dragging backdrop moves the window, and by the drag's own offset.
        if (drags)
            EXPECT_EQ(window->frame().topLeft(), start.topLeft() + QPointF(30, -10));
        else
            EXPECT_EQ(window->frame(), start);
    }
}

TEST_F(DashboardOverlayTest, TrackingAreasCoverTheBoundsWithCursorUpdatesOnlyForADraggingBackdrop)
{
    for (const bool drags : {false, true}) {
        DashboardBackgroundView backdrop(QRectF(), VisualEffectView::Material::Dark, drags);
        backdrop.updateTrackingAreas();
        // With empty bounds there is nothing to track, so no area is made.
        EXPECT_TRUE(backdrop.trackingAreas().empty());
        backdrop.setFrame(QRectF(0, 0, 300, 200));
        backdrop.updateTrackingAreas();
        // Updating twice still leaves one area: the old one is replaced.
        backdrop.updateTrackingAreas(); // rebuilt, not added to
        ASSERT_EQ(backdrop.trackingAreas().size(), 1u);
        const TrackingArea& area = *backdrop.trackingAreas().front();
        EXPECT_EQ(area.rect(), backdrop.bounds());
        EXPECT_EQ(area.options(), unsigned(TrackingInVisibleRect | TrackingActiveInActiveApp | TrackingMouseMoved
                                           | TrackingMouseEnteredAndExited | (drags ? unsigned(TrackingCursorUpdate) : 0u)));
        EXPECT_EQ(backdrop.blendingMode(), VisualEffectView::BlendingMode::WithinWindow);
        EXPECT_EQ(backdrop.state(), VisualEffectView::State::Active);
    }
}

TEST_F(DashboardOverlayTest, TheContentKeepsClearOfTheTitleBarAndFollowsResizes)
{
    // The inset is the amount of bounds height the layout rectangle does not cover: 400 - 372
    // gives 28, and a taller layout gives 0.
    struct Case {
        QRectF layout, bounds;
        double inset;
    } cases[] = {
        {{0, 0, 640, 400}, {0, 0, 640, 400}, 0},
        {{0, 0, 640, 372}, {0, 0, 640, 400}, 28},
        {{0, 0, 640, 420}, {0, 0, 640, 400}, 0}, // never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardBackgroundView::topInset(c.layout, c.bounds), c.inset);

    RecordingOverlay overlay(&parent(), false);
    overlay.orderInDashboard(true);
    run(0.6);
    View& content = *overlay.contentViewController()->view();
    EXPECT_EQ(content.frame(), QRectF(0, 0, 640, 400));
    // A title bar over 28 points of the content shortens the content view to 372, leaving the
    // backdrop whole.
    window->setTitlebarOverlap(28);
    EXPECT_EQ(content.frame(), QRectF(0, 0, 640, 372));
    // After a resize the backdrop again fills the new content and keeps the 28-point inset: 500 -
    // 28 = 472.
    window->setContentSize(QSizeF(800, 500));
    EXPECT_EQ(overlay.backgroundView()->frame(), QRectF(0, 0, 800, 500));
    EXPECT_EQ(content.frame(), QRectF(0, 0, 800, 472));
}

TEST_F(DashboardOverlayTest, EscapeOnTheDashboardSlidesItOutAndOnlyThenTellsTheWindow)
{
    registerModelClasses();
    registerLibraryClasses();
    DashboardController dashboard(TarvikData::makeNew(), &parent());
    // Used only as the dashboard's delegate; this overlay is never ordered in.
    RecordingOverlay recorder(&parent(), false); // only its delegate side is used
    dashboard.setDelegate(&recorder);
    dashboard.orderInDashboard(true);
    run(0.6);
    recorder.steps.clear();
    ASSERT_NE(dashboard.dashboardViewController()->hostView(), nullptr);
    // Escape on the host view starts the slide-out.
    dashboard.dashboardViewController()->hostView()->cancelOperation();
    run(0.5);
    // Half a second in, the delegate has heard nothing and the backdrop is still shown.
    EXPECT_TRUE(recorder.steps.isEmpty());
    EXPECT_NE(dashboard.backgroundView()->superview(), nullptr);
    run(0.1);
    // The delegate hears of it only once the slide-out has ended.
    EXPECT_EQ(recorder.steps, QStringList{QStringLiteral("delegate:out")});
    EXPECT_EQ(dashboard.backgroundView()->superview(), nullptr);
    EXPECT_FALSE(dashboard.shouldHideToolbar());
    EXPECT_EQ(dashboard.backgroundView()->material(), VisualEffectView::Material::Light);
}

} // namespace
