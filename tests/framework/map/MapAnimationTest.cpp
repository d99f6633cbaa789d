/*
 * Tests QZMap's animated zooms, fits, pans, pixel offsets, autozoom sequences and zoom contexts,
 * with a manual clock and TimedAnimation frames run by hand. The recorder from MapStateFixture
 * collects the map's messages, such as "willStart N", "willUpdate" and "didEnd", and the tests
 * count them to check that each animation announces its start and end once. Most tests start an
 * animation, record the clock time, then step to chosen fractions of the reported duration and
 * compare zoom and centre with values computed from the extents. Bad inputs and requests made
 * during a running animation must change nothing.
 */
#include "framework/map/QZMap.h"

#include "MapStateFixture.h"

#include "platform/core/Clock.h"
#include "platform/ui/TimedAnimation.h"

#include <cmath>
#include <limits>

namespace {

// One 60 Hz frame, used as the step size in runFor.
constexpr double kFrame = 1.0 / 60.0;

class MapAnimationTest : public tarvik::test::MapStateFixture {
protected:
    // Seconds from the reference date on the manual clock; used to record when an animation
    // started.
    double now() const { return clock.now().timeIntervalSinceReferenceDate(); }
    // Moves the clock to a fraction of `duration` after `start` and runs the frame of that moment.
    void runTo(double start, double duration, double fraction)
    {
        // Just past the end for the last frame, which the sum of start and duration may miss.
        const double target = start + duration * fraction + (fraction >= 1.0 ? 1e-9 : 0.0);
        // The clock only moves forward; if it is already past the target, only the frame runs.
        if (target > now())
            clock.advance(target - now());
        platform::TimedAnimation::runFrame();
    }
    // Frame by frame for a while.
    void runFor(double seconds)
    {
        // Runs about seconds × 60 frames, for example about 36 for 0.6 s, with the clock advanced
        // before each frame.
        for (double elapsed = 0; elapsed < seconds; elapsed += kFrame) {
            clock.advance(kFrame);
            platform::TimedAnimation::runFrame();
        }
    }
    static void expectNearPoint(QPointF actual, QPointF expected, double tolerance)
    {
        EXPECT_NEAR(actual.x(), expected.x(), tolerance);
        EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    }
    static Ref<QZMapExtents> extentsOf(double south, double west, double north, double east)
    {
        return QZMapExtents::mapExtentsWithValues(south, west, north, east);
    }
    // Where the centre of the content area lies, in degrees.
    static QPointF centerOf(const QZMap& map)
    {
        // The point holds latitude in x and longitude in y, so .y() in the tests below is
        // longitude.
        const Ref<QZMapCoordinate> center = map.center(true, true);
        return QPointF(center->latitude(), center->longitude());
    }

    // Starts at a fixed date so that every test begins at the same clock time.
    platform::ScopedManualClock clock{platform::Date(2000.0)};
};

} // namespace

TEST_F(MapAnimationTest, ZoomingOutStopsShortOfZoomZero)
{
    auto map = makeMapAt(1, 0, 0, QRectF(0, 0, 200, 150));
    // From zoom 1, one level out would be 0, which is refused: no animation starts and no message
    // is sent.
    map->zoomOut(); // the new zoom would be 0
    EXPECT_FALSE(map->isAnimating());
    EXPECT_TRUE(recorder.messages.isEmpty());

    map->setZoom(1.5);
    recorder.messages.clear();
    const double start = now();
    map->zoomOut();
    ASSERT_TRUE(map->isAnimating());
    EXPECT_EQ(map->currentValueAnimation()->duration(), 0.35);
    EXPECT_EQ(recorder.messages.first(), QStringLiteral("willStart 2"));
    EXPECT_EQ(map->zoom(), 1.5);
    runTo(start, 0.35, 0.5);
    // Halfway through, 1.5 → 0.5 is at 1.0, so this zoom changes linearly with time.
    EXPECT_DOUBLE_EQ(map->zoom(), 1.0);
    runTo(start, 0.35, 1.0);
    EXPECT_DOUBLE_EQ(map->zoom(), 0.5);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("willStart 2")), 1);
}

TEST_F(MapAnimationTest, AFitBeyondTheHighestZoomStopsThereCentredOnTheExtents)
{
    auto map = makeMapAt(10, 47, 11);
    const Ref<QZMapExtents> speck = extentsOf(47.00001, 11.00001, 47.00002, 11.00004);
    // Extents this small would need about zoom 25, which is above the highest level; the fit stops
    // at 19.
    EXPECT_NEAR(map->zoomForExtentsBordered(*speck, true), 25, 0.5);
    map->fitExtents(*speck, true);
    // Zooming in by more than five levels to extents in view moves first and zooms after.
    EXPECT_DOUBLE_EQ(map->currentValueAnimation()->duration(), 0.35 * 1.5);
    runFor(0.6);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(map->zoom(), 19.0);
    // The extents' centre ends at (400, 300), the middle of the view.
    expectNearPoint(map->devicePointForCoordinate(*speck->center()), QPointF(400, 300), 0.5);
}

TEST_F(MapAnimationTest, AFitFarOutToExtentsInViewZoomsFirstAndMovesOnlyInItsSecondHalf)
{
    auto map = makeMapAt(14, 47, 11);
    const Ref<QZMapExtents> extents = extentsOf(46.0, 10.0, 48.2, 13.0); // around the view
    const double targetZoom = map->zoomForExtentsBordered(*extents, true);
    ASSERT_LT(targetZoom, 9);
    const QPointF startCenter = centerOf(*map);
    const double start = now();
    map->fitExtents(*extents, true, 1.0);
    const double duration = map->currentValueAnimation()->duration();
    // A requested duration of 1.0 comes back as 1.5 for this zoom-out fit.
    EXPECT_DOUBLE_EQ(duration, 1.5);

    double previousZoom = map->zoom();
    for (double fraction : {0.25, 0.5}) {
        SCOPED_TRACE(fraction);
        runTo(start, duration, fraction);
        // For the first half only the zoom changes; the centre moves only because the origin is
        // rounded.
        expectNearPoint(centerOf(*map), startCenter, 0.003); // only the rounding of the origin
        EXPECT_LT(map->zoom(), previousZoom);
        previousZoom = map->zoom();
    }
    EXPECT_LT(map->zoom(), targetZoom + 0.5);
    runTo(start, duration, 0.6);
    const QPointF moving = centerOf(*map);
    // The target centre is ((46 + 48.2)/2, (10 + 13)/2) = (47.1, 11.5). At 0.6 the longitude has
    // left the start but not yet reached 11.5.
    EXPECT_GT(moving.y(), startCenter.y() + 0.05);
    EXPECT_LT(moving.y(), 11.5 - 0.05);
    runTo(start, duration, 1.0);
    expectNearPoint(centerOf(*map), QPointF(47.1, 11.5), 0.003);
    EXPECT_NEAR(map->zoom(), targetZoom, 0.011); // the last step may snap to a whole level
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);
}

TEST_F(MapAnimationTest, AFitToExtentsFarAwayPassesThroughTheZoomThatShowsBothAndTakesTwiceAsLong)
{
    struct Case {
        double minimumPullout;
        bool floorApplies;
    };
    // The two cases show that the midpoint zoom is the larger of the zoom showing both extents and
    // the minimum pull-out preference; 4.0 does not bind, and 12.5 does because bothZoom is below
    // it.
    for (const Case& c : {Case{4.0, false}, Case{12.5, true}}) {
        SCOPED_TRACE(c.minimumPullout);
        preferences->setMinimumPulloutZoomFactor(c.minimumPullout);
        auto map = makeMapAt(14, 47, 11);
        // The centre of these extents is (47.0, 11.4), which is checked at the end.
        const Ref<QZMapExtents> away = extentsOf(46.995, 11.39, 47.005, 11.41); // 30 km east
        const Ref<QZMapExtents> visible = map->contentLayoutRectExtents();
        const Ref<QZMapExtents> both = QZMapExtents::mapExtentsWithTrack(
            {visible->southWest(), visible->northEast(), away->southWest(), away->northEast()});
        const double bothZoom = map->zoomForExtentsBordered(*both, true);
        ASSERT_LT(bothZoom, 12.5);
        const double targetZoom = map->zoomForExtentsBordered(*away, true);

        const double start = now();
        map->fitExtents(*away, true, 1.0);
        const double duration = map->currentValueAnimation()->duration();
        EXPECT_DOUBLE_EQ(duration, 2.0);
        runTo(start, duration, 0.5);
        EXPECT_NEAR(map->zoom(), c.floorApplies ? 12.5 : bothZoom, 0.011);
        runTo(start, duration, 1.0);
        EXPECT_NEAR(map->zoom(), targetZoom, 0.011);
        expectNearPoint(centerOf(*map), QPointF(47.0, 11.4), 0.0005);
        // The recorder is shared by both cases, so it is cleared before the next map is made.
        recorder.messages.clear();
    }
}

TEST_F(MapAnimationTest, AShortPanIsQuickerButNeverBelowTheMinimumDuration)
{
    auto map = makeMapAt(10, 47, 11);
    const Ref<QZMapExtents> visible = map->contentLayoutRectExtents();
    const QPointF center = centerOf(*map);
    const QZMapCoordinate target(center.x() + 0.25 * visible->latitudeSpan(),
                                 center.y() + 0.25 * visible->longitudeSpan());
    const double start = now();
    map->zoomToCenter(target, map->zoom(), true, true, 2.0, 0, nullptr);
    const double duration = map->currentValueAnimation()->duration();
    // The requested 2.0 with a floor of 0.65 gives (2 − 0.65) × 0.375 + 0.65 = 1.15625 s for a
    // move of a quarter of the view.
    EXPECT_NEAR(duration, (2 - 0.65) * 0.375 + 0.65, 1e-9);
    // At 1.1 s, less than 1.15625 s, the animation must still be running.
    runTo(start, 1.1, 1.0);
    EXPECT_TRUE(map->isAnimating());
    runTo(start, duration, 1.0);
    EXPECT_FALSE(map->isAnimating());
    expectNearPoint(centerOf(*map), QPointF(target.latitude(), target.longitude()), 0.002);

    // Without a change, nothing starts.
    recorder.messages.clear();
    // The same centre at the same zoom is not a change, so no animation starts and no message is
    // sent.
    map->zoomToCenter(*map->center(true, true), map->zoom(), true, true, 2.0, 0, nullptr);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MapAnimationTest, PixelOffsetsMoveAtOnceOrAnimateForAShareOfTheViewWidth)
{
    struct Case {
        double dx, dy;
        double duration; // 0: at once
    };
    // The durations show a ratio: 300 px takes 300/1200 = 0.25 s and 450 px takes 450/1200 = 0.375
    // s, while 2000 px stops at 1.0 s. An offset of 2 px is applied at once.
    for (const Case& c : {Case{2, -2, 0}, Case{300, 0, 0.25}, Case{2000, 0, 1.0}, Case{0, -450, 0.375}}) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        auto map = makeMapAt(12, 50, 8);
        const QPointF origin = map->pixelOrigin();
        const double start = now();
        map->offsetByPixel(c.dx, c.dy, true);
        if (c.duration == 0) {
            EXPECT_FALSE(map->isAnimating());
            // An offset applied at once sends willUpdate first instead of a start message.
            EXPECT_EQ(recorder.messages.first(), QStringLiteral("willUpdate"));
        } else {
            ASSERT_TRUE(map->isAnimating());
            EXPECT_DOUBLE_EQ(map->currentValueAnimation()->duration(), c.duration);
            EXPECT_EQ(recorder.messages.first(), QStringLiteral("willStart 1"));
            // Another animated pan meanwhile is dropped.
            const auto running = map->currentValueAnimation();
            map->offsetByPixel(500, 500, true);
            EXPECT_EQ(map->currentValueAnimation(), running);
            runTo(start, c.duration, 1.0);
            EXPECT_FALSE(map->isAnimating());
            EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);
        }
        // The origin moved by exactly the first request, so the dropped one left no trace.
        EXPECT_EQ(map->pixelOrigin(), origin + QPointF(c.dx, c.dy));
        recorder.messages.clear();
    }
}

TEST_F(MapAnimationTest, APinnedZoomKeepsItsPointAndIgnoresASecondRequestWhileItRuns)
{
    auto map = makeMapAt(10, 47, 11);
    const QPointF pin(200, 450);
    const Ref<QZMapCoordinate> pinned = map->coordinateAtPoint(pin);
    // The coordinate under pin is taken before zooming and is checked after each batch of frames.
    map->zoomTo(11.5, pin, true);
    const auto first = map->currentValueAnimation();
    ASSERT_TRUE(first);
    // A second animated request while the first is still running is ignored; the same animation
    // object stays current.
    map->zoomTo(13, pin, true);
    EXPECT_EQ(map->currentValueAnimation(), first);
    // Every frame pins the coordinate under the point anew on a whole-pixel origin, so it may
    // wander by a few pixels over the animation, never more.
    runFor(0.2);
    expectNearPoint(map->devicePointForCoordinate(*pinned), pin, 4.0);
    runFor(0.3);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(map->zoom(), 11.5);
    expectNearPoint(map->devicePointForCoordinate(*pinned), pin, 4.0);
    EXPECT_EQ(recorder.count(QStringLiteral("willStart 2")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);

    // Limits: a request beyond them zooms to them, one at the current zoom does nothing.
    map->zoomTo(40, pin, false);
    EXPECT_EQ(map->zoom(), 19.0);
    recorder.messages.clear();
    // A request for the zoom the map already has starts nothing and sends no message.
    map->zoomTo(19, pin, true);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(MapAnimationTest, AnAutozoomSequenceChainsStepsAboutItsCentreAndEndsOnce)
{
    auto map = makeMapAt(10, 47, 11);
    // A delta of 0.5 is refused, so no sequence starts.
    map->startAutozoomWithDelta(0.5); // beyond the knob's range
    EXPECT_FALSE(map->isAutozooming());

    map->startAutozoomWithDelta(0.2);
    ASSERT_TRUE(map->isAutozooming());
    EXPECT_EQ(map->autozoomDelta(), 0.2);
    // The coordinate the sequence zooms about; it must end back at the view centre.
    const Ref<QZMapCoordinate> held = map->autozoomCenterCoordinate();
    ASSERT_TRUE(held);
    runFor(0.6);
    EXPECT_GT(map->zoom(), 10.6);
    // Changing the delta during the sequence continues it; it does not start a new one.
    map->startAutozoomWithDelta(0.3);
    runFor(0.3);
    EXPECT_TRUE(map->isAnimating());
    map->stopAutozoom();
    // Stopping is deferred: the flag is set, and the sequence ends after its current step.
    EXPECT_TRUE(map->autozoomStopPending());
    runFor(1.0);
    EXPECT_FALSE(map->isAutozooming());
    EXPECT_FALSE(map->isAnimating());
    EXPECT_FALSE(map->autozoomCenterCoordinate());
    EXPECT_EQ(map->autozoomDelta(), 0.0);
    // The whole chain of steps reports one start and one end.
    EXPECT_EQ(recorder.count(QStringLiteral("willStart 2")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);
    expectNearPoint(map->devicePointForCoordinate(*held), QPointF(400, 300), 1.0);
}

TEST_F(MapAnimationTest, AtTheHighestZoomAnAutozoomSequenceHoldsTheZoomUntilStopped)
{
    auto map = makeMapAt(18.9, 47, 11);
    map->startAutozoomWithDelta(0.2);
    runFor(0.5);
    // Steps at the highest zoom are clamped to 19, but the sequence keeps running until it is
    // stopped.
    EXPECT_EQ(map->zoom(), 19.0);
    EXPECT_TRUE(map->isAutozooming());
    map->stopAutozoom();
    runFor(1.0);
    EXPECT_FALSE(map->isAutozooming());
    EXPECT_EQ(map->zoom(), 19.0);
    EXPECT_EQ(map->autozoomDelta(), 0.0);
    EXPECT_EQ(recorder.count(QStringLiteral("willStart 2")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 1);
}

TEST_F(MapAnimationTest, EnsuringACoordinateIsVisibleMovesOnlyAlongTheAxisItLiesOutside)
{
    auto map = makeMapAt(12, 50, 8);
    // x = 12 is close to the left edge but still counts as visible, so no pan starts.
    const Ref<QZMapCoordinate> inside = map->coordinateAtPoint(QPointF(12, 300));
    map->ensureCoordinateVisible(*inside);
    EXPECT_FALSE(map->isAnimating());

    const Ref<QZMapCoordinate> left = map->coordinateAtPoint(QPointF(-15, 250));
    const double originY = map->pixelOrigin().y();
    // The point is 15 px off the left edge, so only a horizontal pan is needed.
    map->ensureCoordinateVisible(*left);
    ASSERT_TRUE(map->isAnimating());
    runFor(0.3);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(map->pixelOrigin().y(), originY);
    // It ends at 0.25 × (800 − 20) = 195 px, and y is unchanged.
    expectNearPoint(map->devicePointForCoordinate(*left), QPointF(0.25 * (800 - 20), 250), 1.0);
}

TEST_F(MapAnimationTest, PanningToExtentsMovesTheLeastThatShowsThemWithAMargin)
{
    auto map = makeMapAt(12, 50, 8);
    // The content area is only the right 600 px of the view, from x = 200 to 800.
    map->setContentLayoutRect(QRectF(200, 0, 600, 600));
    // Extents reaching 30 points past the right edge of the view, vertically inside.
    const Ref<QZMapCoordinate> southWest = map->coordinateAtPoint(QPointF(500, 200));
    const Ref<QZMapCoordinate> northEast = map->coordinateAtPoint(QPointF(830, 400));
    const Ref<QZMapExtents> extents = QZMapExtents::mapExtentsWithSouthWest(southWest, northEast);
    const double originY = map->pixelOrigin().y();
    map->panToExtents(*extents);
    runFor(0.4);
    EXPECT_EQ(map->pixelOrigin().y(), originY);
    // The right edge moves from 830 to 800 − 20 = 780, a shift of 50 px, with the vertical origin
    // unchanged.
    EXPECT_NEAR(map->devicePointForCoordinate(*northEast).x(), 800 - 20, 1.0);

    map->panToExtents(*extents); // now inside
    EXPECT_FALSE(map->isAnimating());
}

TEST_F(MapAnimationTest, StoppedAnimationsSendNoEndAndUnusableRequestsChangeNothing)
{
    auto map = makeMapAt(10, 47, 11);
    map->fitExtents(*extentsOf(40, 0, 41, 2), true);
    ASSERT_TRUE(map->isAnimating());
    // Stopping the fit animation ends it without a didEnd.
    map->stopZoomFitAnimation();
    runFor(0.5);
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(recorder.count(QStringLiteral("didEnd")), 0);

    const double zoom = map->zoom();
    const QPointF origin = map->pixelOrigin();
    recorder.messages.clear();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    Ref<QZMapExtents> broken = extentsOf(45, 6, 47, 14);
    // This changes the corner held by broken itself, so every call below sees an infinite
    // latitude.
    broken->southWest()->setLatitude(infinity);
    map->fitExtents(*broken, true);
    map->fitExtents(*broken, false);
    map->fitExtents(QZMapExtents(), true);
    map->panToExtents(*broken);
    map->zoomTo(nan, QPointF(10, 10), true);
    map->zoomTo(12, QPointF(nan, 10), false);
    map->zoomToCenter(QZMapCoordinate(47, 11), infinity, false);
    map->zoomToCenter(QZMapCoordinate(47, nan), 12, true);
    map->offsetByPixel(nan, 5, true);
    map->startAutozoomWithDelta(nan);
    map->resetViewToCenter(QZMapCoordinate(47, 11), nan, false);
    // Every request above uses NaN, an infinite value or empty extents. Zoom, origin and recorder
    // must all be unchanged.
    EXPECT_FALSE(map->isAnimating());
    EXPECT_EQ(map->zoom(), zoom);
    EXPECT_EQ(map->pixelOrigin(), origin);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Stopping everything ends an autozoom sequence too, so that the next one can begin.
    map->startAutozoomWithDelta(0.2);
    map->stopAllAnimationsImmediately();
    EXPECT_FALSE(map->isAutozooming());
    map->startAutozoomWithDelta(-0.2);
    EXPECT_TRUE(map->isAutozooming());
    // One "willStart 2" for each of the two sequences, which shows that the second one could
    // start.
    EXPECT_EQ(recorder.count(QStringLiteral("willStart 2")), 2);
}

TEST_F(MapAnimationTest, ASavedZoomContextBringsTheViewBack)
{
    auto map = makeMapAt(9.5, 47, 11);
    const Ref<QZMapZoomContext> saved = map->zoomContext();
    map->zoomToNonAnimatedly(12);
    map->offsetByPixel(300, -200);
    // Restores the saved zoom of 9.5 and the centre of (47, 11) after both the zoom and the offset
    // changed.
    map->zoomToContext(*saved, false);
    EXPECT_EQ(map->zoom(), 9.5);
    expectNearPoint(centerOf(*map), QPointF(47, 11), 0.002);

    map->zoomWithLevels(2, false);
    EXPECT_EQ(map->zoom(), 11.5);
    map->zoomWithDirection(-1, QPointF(100, 100), false);
    EXPECT_EQ(map->zoom(), 10.5);
    // 10.5 − 11 would be below 0; unlike zoomTo with 40, this request is not clamped and the zoom
    // stays where it was.
    map->zoomWithLevels(-11, false); // not above 0
    EXPECT_EQ(map->zoom(), 10.5);
}
