/*
 * Tests how QZMapController turns mouse, wheel, key and magnify events into map panning and
 * zooming, and into the interactions recorded by the fixture's log. Most tests build the
 * controller with make() first. Preferences that must be in place at construction are set before
 * that call. The fixture helpers drive presses, drags, clicks and the test clock, and elapse and
 * settle let timed waits and animations finish. One test builds its own window and controller to
 * check the accessory panel opened by the configuration button.
 */
#include "framework/controls/QZShapeWindowController.h"
#include "framework/map/QZMapAccessoryWindowController.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapZoomControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"

#include "MapControllerFixture.h"

#include <QLineF>

using platform::EventType;

namespace {

class QZMapControllerEventsTest : public tarvik::test::MapControllerFixture {
protected:
    // Gives the screen distance between where a coordinate is drawn and the pointer. Tests use it
    // to check that the coordinate under the pointer stays there.
    double distanceToPointer(const QZMapCoordinate& coordinate, QPointF pointer)
    {
        return QLineF(map().devicePointForCoordinate(coordinate), pointer).length();
    }
};

class SettingsPanel : public QZShapeWindowViewController {
protected:
    // The panel's view is a plain 200 by 120 view, which is enough for the accessory window to
    // host.
    void loadView() override { setView(new platform::View(QRectF(0, 0, 200, 120))); }
};

// This delegate hands out a new SettingsPanel only while give is true, and keeps a raw pointer to
// it. The unique_ptr hands ownership to the caller. When give is false, panel is left as it was.
struct SettingsSource : QZMapButtonDelegate {
    SettingsPanel* panel = nullptr;
    bool give = true;
    std::unique_ptr<QZShapeWindowViewController> mapControllerNeedsAccessoryWindowViewController(QZMapController&) override
    {
        if (!give)
            return nullptr;
        auto made = std::make_unique<SettingsPanel>();
        panel = made.get();
        return made;
    }
};

} // namespace

TEST_F(QZMapControllerEventsTest, ADoubleClickZoomsOneLevelAboutThePointerAndOutWithShift)
{
    make();
    struct Case {
        platform::EventModifierFlags flags;
        double zoom;
    };
    // Both cases start at zoom 12 over (50, 8). A plain double click should give 13, and with
    // Shift it should give 11. Each case resets the map first, so the second does not start from
    // the first's result.
    for (const Case c : {Case{0, 13.0}, Case{platform::ShiftKeyMask, 11.0}}) {
        map().zoomToCenter(QZMapCoordinate(50.0, 8.0), 12.0, false);
        const QPointF pointer(250, 420);
        const Ref<QZMapCoordinate> under = map().coordinateAtPoint(pointer);
        // A press with click count 1 followed by one with count 2 makes the double click.
        click(pointer, 1, c.flags);
        click(pointer, 2, c.flags);
        settle();
        EXPECT_NEAR(map().zoom(), c.zoom, 1e-9) << c.flags;
        // The coordinate that was under the pointer before the zoom must still be within one point
        // of it afterwards.
        EXPECT_LE(distanceToPointer(*under, pointer), 1.0) << c.flags;
        EXPECT_EQ(preferences->performanceMode(), 0);
    }
}

TEST_F(QZMapControllerEventsTest, PlaceClicksWaitForADoubleClickAndDoNotZoom)
{
    make();
    const QPointF at(300, 200);
    showPlaces({placeAt(at)});
    move(at);
    ASSERT_NE(controller->placesController().activePlace(), nullptr);

    // A single click on a place is held back. After 0.2 s nothing is logged; by 0.3 s the click
    // has been reported, so the wait ends between the two.
    click(at);
    elapse(0.2);
    EXPECT_TRUE(interactions.log.isEmpty());
    elapse(0.1);
    EXPECT_EQ(interactions.take(), QStringList({"placeClick 1"}));

    // A second click within the interval: only the double click, and the map keeps its zoom.
    move(at);
    click(at);
    elapse(0.1);
    // The second click arrives 0.1 s later with count 2. Only the double click is reported, the
    // zoom stays at 12, and the active place is cleared.
    click(at, 2);
    elapse(1.0);
    EXPECT_EQ(interactions.take(), QStringList({"placeDoubleClick 1"}));
    EXPECT_DOUBLE_EQ(map().zoom(), 12.0);
    EXPECT_EQ(controller->placesController().activePlace(), nullptr);

    // A click still waiting when the map goes away is never reported.
    move(at);
    click(at);
    // Destroying the controller while a click is waiting must drop it: a second later nothing has
    // been reported.
    controller.reset();
    elapse(1.0);
    EXPECT_TRUE(interactions.log.isEmpty());
}

TEST_F(QZMapControllerEventsTest, APressReleasedWithinTwoPointsIsAClick)
{
    make();
    // A 1-point move counts as a click, reported at the release point 401,300. A 2-point move,
    // from y 300 to 302, does not.
    down(QPointF(400, 300));
    up(QPointF(401, 300));
    down(QPointF(400, 300));
    up(QPointF(400, 302));
    EXPECT_EQ(interactions.take(), QStringList({"click 401,300"}));

    // Released after a long press without moving: both are reported.
    down(QPointF(100, 100));
    // The pointer leaves before the long press. Releasing on the same spot reports the long press
    // first, then the click.
    controller->mouseExited(nullptr);
    controller->respondToLongPressAtPoint(QPointF(100, 100));
    up(QPointF(100, 100));
    EXPECT_EQ(interactions.take(), QStringList({"longPress 100,100", "click 100,100"}));
}

TEST_F(QZMapControllerEventsTest, WithInteractionDisabledNothingIsReportedButTheMapStillMoves)
{
    make();
    // With interaction disabled, the click, the long press and the drag report nothing. The
    // 20-point drag to the right still moves the pixel origin by -20, and a double click still
    // zooms from 12 to 13.
    preferences->setMapInteractionDisabled(true);
    click(QPointF(400, 300));
    controller->respondToLongPressAtPoint(QPointF(400, 300));
    const QPointF origin = map().pixelOrigin();
    down(QPointF(400, 300));
    drag(QPointF(420, 300));
    up(QPointF(420, 300));
    EXPECT_TRUE(interactions.log.isEmpty());
    EXPECT_EQ(map().pixelOrigin(), origin - QPointF(20, 0));
    click(QPointF(400, 300), 2);
    settle();
    EXPECT_NEAR(map().zoom(), 13.0, 1e-9);
}

TEST_F(QZMapControllerEventsTest, TheMapFollowsADragAndEdgeScrollingIsLimited)
{
    make();
    // After two drag steps, the grabbed coordinate must sit within half a point of the pointer.
    const Ref<QZMapCoordinate> grabbed = map().coordinateAtPoint(QPointF(400, 300));
    down(QPointF(400, 300));
    drag(QPointF(450, 280));
    drag(QPointF(500, 250));
    EXPECT_LE(distanceToPointer(*grabbed, QPointF(500, 250)), 0.5);
    up(QPointF(500, 250));
    EXPECT_TRUE(interactions.log.isEmpty()); // a drag is no click

    struct Case {
        QPointF point;
        QPointF offset;
    };
    // In these cases, overshooting the 800 by 600 rect moves the origin by at most 10 points per
    // call. The horizontal offset has the overshoot's sign and the vertical offset the opposite
    // sign: 30 left gives -10, 5 right gives +5, 50 below gives -10 and 4 above gives +4. A point
    // inside the rect moves nothing.
    const QRectF rect(0, 0, 800, 600);
    for (const Case& c : {Case{{-30, 300}, {-10, 0}}, Case{{805, 300}, {5, 0}}, Case{{400, 650}, {0, -10}},
                          Case{{400, -4}, {0, 4}}, Case{{400, 300}, {0, 0}}}) {
        const QPointF origin = map().pixelOrigin();
        controller->scrollDraggedPoint(c.point, rect);
        EXPECT_EQ(map().pixelOrigin() - origin, c.offset) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(QZMapControllerEventsTest, DragStepsSwitchThePerformanceModeOnce)
{
    // Both densities are set before make(). The four drag steps must switch the mode to 1 only
    // once, with the density at 0.25. The release returns the mode to 0 and the density to 1.0.
    preferences->setMaximumTrackPointDensity(1.0);
    preferences->setMaximumTrackPointDensityInHighPerformanceMode(0.25);
    make();
    addTrack({{100, 100}, {300, 300}, {500, 200}});
    QStringList modes;
    const auto observation = preferences->observe(QStringLiteral("performanceMode"), platform::ObservingOptionNew,
                                                  [&](const platform::KeyValueChange&) {
                                                      modes << QString::number(preferences->performanceMode());
                                                  });
    down(QPointF(400, 300));
    for (int step = 1; step <= 4; ++step)
        drag(QPointF(400 + 10 * step, 300));
    EXPECT_EQ(modes, QStringList({"1"}));
    EXPECT_EQ(preferences->effectiveTrackPointDensity(), 0.25);
    up(QPointF(440, 300));
    EXPECT_EQ(modes, QStringList({"1", "0"}));
    EXPECT_EQ(preferences->effectiveTrackPointDensity(), 1.0);

    // Released while an animation runs: the animation's end brings the mode back.
    modes.clear();
    down(QPointF(400, 300));
    drag(QPointF(420, 300));
    // A zoom animation is started mid-drag. The release then sets mode 2 instead of 0, and the end
    // of the animation brings it back to 0, so the mode sequence is 1, 2, 0.
    map().zoomIn();
    ASSERT_TRUE(map().isAnimating());
    up(QPointF(420, 300));
    EXPECT_EQ(preferences->performanceMode(), 2);
    settle();
    EXPECT_EQ(preferences->performanceMode(), 0);
    EXPECT_EQ(modes, QStringList({"1", "2", "0"}));
}

TEST_F(QZMapControllerEventsTest, TrackpadScrollingPansOnEveryFifthEventByTheTruncatedSums)
{
    make();
    const QPointF origin = map().pixelOrigin();
    // Each precise delta is truncated before summing. 10.5 becomes 10, so five events give 50 and
    // the origin moves -50. -3.7 becomes -3, giving -15, so the origin moves +15. Nothing moves on
    // the first four events.
    for (int i = 0; i < 4; ++i)
        controller->scrollWheel(preciseScroll(10.5, -3.7));
    EXPECT_EQ(map().pixelOrigin(), origin);
    controller->scrollWheel(preciseScroll(10.5, -3.7));
    EXPECT_EQ(map().pixelOrigin(), origin + QPointF(-50, 15));

    // Deltas below a point are lost; deltas that are not numbers are dropped.
    const QPointF after = map().pixelOrigin();
    // Deltas of 0.6 and 0.9 truncate to 0, so five of them move nothing, and the NaN event is
    // dropped.
    for (int i = 0; i < 5; ++i)
        controller->scrollWheel(preciseScroll(0.6, 0.9));
    controller->scrollWheel(preciseScroll(qQNaN(), 1.0));
    EXPECT_EQ(map().pixelOrigin(), after);
}

TEST_F(QZMapControllerEventsTest, TwoMapsScrolledInTurnPanOnlyByTheirOwnDeltas)
{
    make();
    // The second controller has its own preferences, with tile loading disabled, and a 400 by 300
    // view. Scrolls are interleaved so that each controller's five-event count and sums are
    // checked for separation: 5 × 10 gives -50 on x for one, and 5 × 20 gives -100 on y for the
    // other.
    auto otherPreferences = std::make_shared<QZMapPreferences>();
    otherPreferences->setTileLoadingDisabled(true);
    platform::View otherView(QRectF(0, 0, 400, 300));
    QZMapController other(otherPreferences, &otherView, nullptr);
    other.setFrame(QRectF(0, 0, 400, 300));
    other.map().zoomToCenter(QZMapCoordinate(40.0, -3.0), 10.0, false);

    const QPointF origin = map().pixelOrigin();
    const QPointF otherOrigin = other.map().pixelOrigin();
    for (int i = 0; i < 5; ++i) {
        controller->scrollWheel(preciseScroll(10, 0));
        other.scrollWheel(preciseScroll(0, 20));
    }
    EXPECT_EQ(map().pixelOrigin(), origin + QPointF(-50, 0));
    EXPECT_EQ(other.map().pixelOrigin(), otherOrigin + QPointF(0, -100));
}

TEST_F(QZMapControllerEventsTest, WheelsZoomByLevelsAndShiftControlScrollingZoomsByHundredths)
{
    make();
    platform::Event wheel(EventType::ScrollWheel);
    wheel.setLocationInWindow(QPointF(400, 300));
    // A line-based wheel step of -1 zooms out one level, from 12 to 11, with animation.
    wheel.setScrollingDelta(0, -1);
    controller->scrollWheel(wheel);
    settle();
    EXPECT_NEAR(map().zoom(), 11.0, 1e-9);

    // No direction: logged, no zoom.
    tarvik::test::LogCapture log;
    // An event with no scrolling delta leaves the zoom unchanged and writes the logged message.
    platform::Event still(EventType::ScrollWheel);
    controller->scrollWheel(still);
    settle();
    EXPECT_NEAR(map().zoom(), 11.0, 1e-9);
    EXPECT_TRUE(log.lines.join('\n').contains(QStringLiteral("QZMap: -scrollWheel: no direction")));

    // Shift with Control turns a precise scroll into zoom at once, without animation: 30 points
    // give 0.3 levels, so 11 becomes 11.3.
    controller->scrollWheel(preciseScroll(0, 30, platform::ShiftKeyMask | platform::ControlKeyMask));
    EXPECT_FALSE(map().isAnimating());
    EXPECT_NEAR(map().zoom(), 11.3, 1e-9);
}

TEST_F(QZMapControllerEventsTest, ArrowKeysPanByTenthsNinetyPercentOrOnePoint)
{
    make();
    QPointF origin = map().pixelOrigin();
    // Option with an arrow pans 90% of the 800-point width, which is 720 points, with animation.
    // Shift pans by 1 point, without animation. A bare arrow pans a tenth of the 600-point height,
    // which is 60 points.
    EXPECT_TRUE(key(platform::FunctionKey::LeftArrow, platform::OptionKeyMask));
    EXPECT_TRUE(map().isAnimating());
    settle();
    EXPECT_EQ(map().pixelOrigin(), origin + QPointF(-720, 0));

    origin = map().pixelOrigin();
    EXPECT_TRUE(key(platform::FunctionKey::LeftArrow, platform::ShiftKeyMask));
    EXPECT_FALSE(map().isAnimating());
    EXPECT_EQ(map().pixelOrigin(), origin + QPointF(-1, 0));

    origin = map().pixelOrigin();
    EXPECT_TRUE(key(platform::FunctionKey::UpArrow));
    settle();
    EXPECT_EQ(map().pixelOrigin(), origin + QPointF(0, -60));

    // A plain letter is not handled. Home has no tracks or places to fit, so it is not handled
    // either. Command with + zooms from 12 to 13.
    EXPECT_FALSE(key(u'a'));
    EXPECT_FALSE(key(platform::FunctionKey::Home)); // nothing to fit
    EXPECT_TRUE(key(u'+', platform::CommandKeyMask));
    settle();
    EXPECT_NEAR(map().zoom(), 13.0, 1e-9);
}

TEST_F(QZMapControllerEventsTest, EscapeCancelsCoordinateSelectionsWhileEditingElseRangeSelections)
{
    make();
    QZMapTrackController& track = addTrack({{100, 300}, {200, 300}, {300, 300}, {400, 300}});
    // Turning on editing in the controller also turns it on for the track.
    controller->setEditing(true);
    EXPECT_TRUE(track.editing());
    track.addSelectionWithStartIndex(0, 2);
    track.selectCoordinates({(*track.track())[3]});
    ASSERT_TRUE(track.hasSelectedCoordinates());

    // While editing, Escape clears only the selected coordinates and leaves the range selection. A
    // second Escape then finds nothing it handles.
    EXPECT_TRUE(key(platform::KeyCharacter::Escape));
    EXPECT_FALSE(track.hasSelectedCoordinates());
    EXPECT_TRUE(track.haveSelections());
    EXPECT_FALSE(key(platform::KeyCharacter::Escape));

    controller->setEditing(false);
    // Once editing is off, Escape removes the range selections.
    EXPECT_TRUE(key(platform::KeyCharacter::Escape));
    EXPECT_FALSE(track.haveSelections());
    EXPECT_FALSE(key(platform::KeyCharacter::Escape));
}

TEST_F(QZMapControllerEventsTest, APinchAddsUpItsChangesUnlessZoomIsContinuous)
{
    // Continuous zoom is off before make(). Changes of 0.3 and -0.1 add up to 0.2 without
    // animating. The next 0.4 brings the total to 0.6 and starts an animation, which ends at 13.
    preferences->setContinousZoom(false);
    make();
    const QPointF at(400, 300);
    controller->beginGestureWithEvent(event(EventType::Magnify, at));
    for (const double change : {0.3, -0.1}) {
        platform::Event e = event(EventType::Magnify, at);
        e.setMagnification(change);
        controller->magnifyWithEvent(e);
        EXPECT_FALSE(map().isAnimating()) << change;
    }
    platform::Event last = event(EventType::Magnify, at);
    last.setMagnification(0.4);
    controller->magnifyWithEvent(last);
    EXPECT_TRUE(map().isAnimating());
    controller->endGestureWithEvent(event(EventType::Magnify, at));
    settle();
    EXPECT_NEAR(map().zoom(), 13.0, 1e-9);

    // With continuous zoom, the gesture's start sets performance mode 2. A change of 0.25 applies
    // at once, giving 13.25, and the gesture's end resets the mode to 0.
    preferences->setContinousZoom(true);
    controller->beginGestureWithEvent(event(EventType::Magnify, at));
    EXPECT_EQ(preferences->performanceMode(), 2);
    platform::Event change = event(EventType::Magnify, at);
    change.setMagnification(0.25);
    controller->magnifyWithEvent(change);
    EXPECT_FALSE(map().isAnimating());
    EXPECT_NEAR(map().zoom(), 13.25, 1e-9);
    controller->endGestureWithEvent(event(EventType::Magnify, at));
    EXPECT_EQ(preferences->performanceMode(), 0);
}

TEST_F(QZMapControllerEventsTest, ButtonsTakeTheirPressesAndHighlightUnderThePointer)
{
    make();
    QZMapButton& configuration = *controller->configurationButton();
    const QPointF onConfiguration = configuration.visibleFrame().center();
    // Hovering highlights only the button under the pointer. Pressing sets pressed, releasing
    // clears it, and leaving the map removes the highlight.
    move(onConfiguration);
    EXPECT_TRUE(configuration.highlit());
    EXPECT_FALSE(controller->zoomControl()->highlit());
    down(onConfiguration);
    EXPECT_TRUE(configuration.pressed());
    up(onConfiguration);
    EXPECT_FALSE(configuration.pressed());
    controller->mouseExited(nullptr);
    EXPECT_FALSE(configuration.highlit());

    controller->showNavigationButtonWithText(QStringLiteral("Back"));
    // The navigation button is clicked only after a turn and a second of test time. With
    // interaction disabled, the second click is not reported, so only one "navigation" entry is
    // logged.
    turn();
    elapse(1.0);
    const QPointF onNavigation = controller->navigationButton()->visibleFrame().center();
    click(onNavigation);
    preferences->setMapInteractionDisabled(true);
    click(onNavigation);
    EXPECT_EQ(interactions.take(), QStringList({"navigation"}));
}

TEST_F(QZMapControllerEventsTest, TheConfigurationButtonOpensTheDelegatesPanelAtTheButton)
{
    // A single 1440 by 900 screen is installed for the window. The inner block destroys the window
    // and the controller before the screens are reset for later tests.
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
    {
        platform::Window window{QRectF(0, 0, kWidth, kHeight)};
        auto* owner = new platform::View(QRectF(0, 0, kWidth, kHeight));
        QZMapController map(preferences, owner, nullptr);
        owner->setLayer(map.rootLayerRef());
        owner->setWantsLayer(true);
        window.setContentView(owner);
        window.makeKeyAndOrderFront();
        map.setFrame(QRectF(0, 0, kWidth, kHeight));
        map.startup();
        SettingsSource source;
        map.setButtonDelegate(&source);
        QZMapButton& button = *map.configurationButton();
        const QPointF at = button.visibleFrame().center();

        // When the delegate declines, no panel is made and the button is not left pressed.
        source.give = false;
        map.mouseDown(event(EventType::LeftMouseDown, at));
        map.mouseUp(event(EventType::LeftMouseUp, at));
        EXPECT_EQ(source.panel, nullptr);
        EXPECT_FALSE(button.pressed());

        source.give = true;
        // The delegate's panel is hosted in a QZMapAccessoryWindowController bound to the button.
        // It is anchored on the maximum-x edge, released when closed, and closed on losing key
        // status. After the release the button is neither pressed nor highlit.
        map.mouseMoved(event(EventType::MouseMoved, at));
        map.mouseDown(event(EventType::LeftMouseDown, at));
        map.mouseUp(event(EventType::LeftMouseUp, at));
        ASSERT_NE(source.panel, nullptr);
        auto* popover = dynamic_cast<QZMapAccessoryWindowController*>(source.panel->windowController());
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(popover->button(), &button);
        EXPECT_EQ(popover->preferredAnchorEdge(), unsigned(QZMaxXEdge));
        EXPECT_TRUE(popover->autoreleasesWhenClosed());
        EXPECT_TRUE(popover->closesWhenLoosingKey());
        EXPECT_FALSE(button.pressed());
        EXPECT_FALSE(button.highlit());
        // After closing, the test clock is advanced four seconds before the block destroys the
        // window.
        popover->closeWindowAndMakeParentKey(false);
        for (int i = 0; i < 4; ++i)
            elapse(1.0);
    }
    platform::Screen::setScreensForTesting({});
}
