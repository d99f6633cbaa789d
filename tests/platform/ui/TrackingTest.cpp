/*
 * Tests tracking areas, cursor rectangles, the cursor stack and tooltip rectangles of views. The
 * tests drive windows through an EventSimulator that sends synthetic mouse moves, drags, presses
 * and window exits. HoverView rebuilds a single tracking area each time updateTrackingAreas is
 * called and logs every callback with the integer user data it carried, so tests can count both
 * the events and the rebuilds. CursorView puts a cursor rectangle over its left half, and Tipper
 * formats tooltip text from the user data and point it receives. Each test starts from the
 * application state the UiTest fixture resets.
 */
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TrackingArea.h"

#include "UiTestSupport.h"

using namespace platform;

namespace {

// Owns one tracking area over a rectangle, rebuilt whenever the window asks, and notes what
// it hears.
class HoverView : public View {
public:
    // The area rectangle is in the view's own coordinates. One test passes an empty rectangle
    // together with TrackingInVisibleRect and expects the area to cover the visible rectangle
    // instead.
    HoverView(const QRectF& frame, TrackingAreaOptions options, QRectF areaRect) : View(frame), options(options), areaRect(areaRect) {}
    void updateTrackingAreas() override
    {
        ++updates;
        // Iterates over a copy because removeTrackingArea changes trackingAreas() while the loop
        // runs. Removing everything first keeps the view at exactly one area however often the
        // window asks for an update.
        for (const auto& area : std::vector<std::shared_ptr<TrackingArea>>(trackingAreas()))
            removeTrackingArea(area.get());
        // Every area carries the user data item=7, which note reads back from each event, so the
        // tests can check that it reaches every callback.
        addTrackingArea(TrackingArea::make(areaRect, options, this, {{QStringLiteral("item"), 7}}));
    }
    void mouseEntered(const Event& event) override { note(QStringLiteral("entered"), event); }
    void mouseMoved(const Event& event) override { note(QStringLiteral("moved"), event); }
    void mouseExited(const Event& event) override { note(QStringLiteral("exited"), event); }
    void cursorUpdate(const Event& event) override { note(QStringLiteral("cursorUpdate"), event); }
    void note(const QString& what, const Event& event)
    {
        log << what;
        // A missing item key yields 0 through value().toInt(), so an event without the area's user
        // data would appear as 0 in userItems.
        userItems << event.userData().value(QStringLiteral("item")).toInt();
    }
    TrackingAreaOptions options;
    QRectF areaRect;
    QStringList log;
    QList<int> userItems;
    // Counts rebuilds. The first test expects one after the view joins the window; the geometry
    // test expects a second one after the frame moves.
    int updates = 0;
};

class Tipper : public ToolTipOwner {
public:
    // Ignores the view and tag. With user data "first" and a point whose x is 10, it returns
    // "first at 10".
    QString stringForToolTip(View&, int, QPointF point, const QVariant& userData) override
    {
        return QStringLiteral("%1 at %2").arg(userData.toString()).arg(point.x());
    }
};

// A view with a resize cursor over its left half.
class CursorView : public View {
public:
    using View::View;
    // For the 200-wide CursorView placed at window x 100, this covers window x 100 to 200, so x
    // 150 hits it and x 250 does not.
    void resetCursorRects() override { addCursorRect(QRectF(0, 0, bounds().width() / 2, bounds().height()), Cursor::resizeLeft()); }
};

} // namespace

class TrackingTest : public tarvik::test::UiTest {};

TEST_F(TrackingTest, EnteringMovingAndLeavingAnAreaReportEachOnceWithItsUserInfo)
{
    Window window(QRectF(0, 0, 300, 200));
    window.makeKeyWindow();
    // The view's origin is (50, 50) in the window and its area is (10, 10, 50, 50) in the view, so
    // the area spans window points 60 to 110 on both axes.
    auto* view = new HoverView(QRectF(50, 50, 200, 100),
                               TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingActiveInKeyWindow, QRectF(10, 10, 50, 50));
    window.contentView()->addSubview(view);
    EventSimulator input(window);
    input.mouseMoved(QPointF(20, 20)); // outside the area
    input.mouseMoved(QPointF(70, 70)); // in: view point (20, 20)
    input.mouseMoved(QPointF(80, 75)); // still in
    input.mouseMoved(QPointF(200, 180)); // out
    // The move that enters reports only entered, so two moves inside the area give a single moved.
    EXPECT_EQ(view->log, (QStringList{"entered", "moved", "exited"}));
    EXPECT_EQ(view->userItems, (QList<int>{7, 7, 7}));
    // The view was rebuilt once, when it joined the window; plain mouse moves add no rebuilds.
    EXPECT_EQ(view->updates, 1);

    input.mouseMoved(QPointF(70, 70));
    // Leaving the window while inside the area reports exited without any move to an outside
    // point.
    input.mouseLeftWindow();
    EXPECT_EQ(view->log.mid(3), (QStringList{"entered", "exited"}));
}

TEST_F(TrackingTest, AnAreaActiveOnlyInTheKeyWindowStaysSilentElsewhere)
{
    Window window(QRectF(0, 0, 300, 200));
    Window key(QRectF(400, 0, 100, 100));
    key.makeKeyWindow();
    auto* view = new HoverView(QRectF(0, 0, 300, 200), TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingActiveInKeyWindow,
                               QRectF(0, 0, 100, 100));
    // always watches the same area with TrackingActiveAlways, so it hears events even though its
    // window is not key. It has no TrackingMouseMoved, so the move to (30, 20) inside the area is
    // not reported.
    auto* always = new HoverView(QRectF(0, 0, 300, 200), TrackingMouseEnteredAndExited | TrackingActiveAlways, QRectF(0, 0, 100, 100));
    window.contentView()->addSubview(view);
    window.contentView()->addSubview(always);
    EventSimulator input(window);
    input.mouseMoved(QPointF(20, 20));
    input.mouseMoved(QPointF(30, 20));
    input.mouseMoved(QPointF(200, 150));
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_EQ(always->log, (QStringList{"entered", "exited"}));
}

TEST_F(TrackingTest, AreasFollowTheirViewsGeometryAndDragsOnlyWhenAsked)
{
    Window window(QRectF(0, 0, 300, 200));
    window.makeKeyWindow();
    // With TrackingInVisibleRect and an empty rectangle, the area is the view's visible rectangle,
    // at first window x 0 to 100, so the move to x 150 misses it.
    auto* view = new HoverView(QRectF(0, 0, 100, 100), TrackingMouseEnteredAndExited | TrackingActiveAlways | TrackingInVisibleRect,
                               QRectF());
    auto* dragAware = new HoverView(QRectF(0, 100, 100, 100),
                                    TrackingMouseEnteredAndExited | TrackingActiveAlways | TrackingEnabledDuringMouseDrag, QRectF(0, 0, 100, 100));
    window.contentView()->addSubview(view);
    window.contentView()->addSubview(dragAware);
    EventSimulator input(window);
    input.mouseMoved(QPointF(150, 50));
    EXPECT_TRUE(view->log.isEmpty());
    view->setFrameOrigin(QPointF(100, 0)); // the area is the visible rectangle wherever the view is
    input.mouseMoved(QPointF(150, 50));
    EXPECT_EQ(view->log, QStringList{"entered"});
    // Moving the frame caused the second rebuild, which placed the area over window x 100 to 200.
    EXPECT_EQ(view->updates, 2);

    // The press at (150, 50) is inside view's area. The drag ends inside dragAware's area, which
    // spans window x 0 to 100 and y 100 to 200.
    input.mouseDown(QPointF(150, 50));
    input.mouseDragged(QPointF(50, 150)); // leaves one area and enters the other while dragging
    // view lacks TrackingEnabledDuringMouseDrag, so leaving its area during the drag is not
    // reported yet, while dragAware has that option and reports entering.
    EXPECT_EQ(view->log, QStringList{"entered"});
    EXPECT_EQ(dragAware->log, QStringList{"entered"});
    input.mouseUp(QPointF(50, 150)); // after the drag the other area catches up
    // The exit held back during the drag is reported at mouse up, because the pointer is then
    // outside view's area.
    EXPECT_EQ(view->log, (QStringList{"entered", "exited"}));
}

TEST_F(TrackingTest, TheCursorChangesOverACursorRectangleAndBack)
{
    Window window(QRectF(0, 0, 300, 200));
    window.contentView()->addSubview(new CursorView(QRectF(100, 0, 200, 200)));
    EventSimulator input(window);
    // Starts from the arrow so the first expectation does not depend on whatever cursor was set
    // before.
    Cursor::arrow().set();
    input.mouseMoved(QPointF(50, 50));
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("arrow"));
    input.mouseMoved(QPointF(150, 50));
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("resizeLeft"));
    // The resize cursor reaches the Qt widget as a bitmap cursor, while the arrow maps back to
    // Qt's own arrow shape.
    EXPECT_EQ(window.widget()->cursor().shape(), Qt::BitmapCursor);
    input.mouseMoved(QPointF(250, 50)); // the right half has no cursor rectangle
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("arrow"));
    EXPECT_EQ(window.widget()->cursor().shape(), Qt::ArrowCursor);

    // push stacks a cursor over the current one; after pop, the arrow set by the last move shows
    // again.
    Cursor::closedHand().push();
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("closedHand"));
    Cursor::pop();
    EXPECT_EQ(Cursor::current().name(), QStringLiteral("arrow"));
}

TEST_F(TrackingTest, TooltipsComeFromTheirOwnerWithTheUserData)
{
    View view(QRectF(0, 0, 200, 100));
    view.setToolTip(QStringLiteral("the whole view"));
    auto owner = std::make_unique<Tipper>();
    view.addToolTipRect(QRectF(0, 0, 50, 50), owner.get(), QStringLiteral("first"));
    // addToolTipRect returns a tag, which removeToolTip takes later to remove just that rectangle.
    const int second = view.addToolTipRect(QRectF(100, 0, 50, 50), owner.get(), QStringLiteral("second"));
    EXPECT_EQ(view.toolTipAtPoint(QPointF(10, 10)), QStringLiteral("first at 10"));
    EXPECT_EQ(view.toolTipAtPoint(QPointF(120, 10)), QStringLiteral("second at 120"));
    // (80, 80) lies in neither rectangle, so the view-wide tooltip answers.
    EXPECT_EQ(view.toolTipAtPoint(QPointF(80, 80)), QStringLiteral("the whole view"));
    view.removeToolTip(second);
    EXPECT_EQ(view.toolTipAtPoint(QPointF(120, 10)), QStringLiteral("the whole view"));
    // The rectangle stays registered after its owner is destroyed. The test expects an empty
    // string there, not a fall back to the view-wide tooltip.
    owner.reset();
    EXPECT_EQ(view.toolTipAtPoint(QPointF(10, 10)), QString()); // its owner went away
}
