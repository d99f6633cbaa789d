/*
 * Builds a QZMapController test harness: make() creates the view and controller in a fixed order,
 * and the helpers then send synthetic mouse, key and scroll events and lay tracks and places out
 * at view points. Delegate callbacks go to a MapInteractionLog, which tests drain with take() to
 * compare exact sequences of lines. The track and place helpers convert view points with the map's
 * current zoom and centre, so they must be called after make(). settle(), showPlaces() and
 * TearDown use time and queue helpers inherited from MapMarkerFixture.
 */
#pragma once

// A map controller filling an 800 × 600 view at zoom 12 about 50° N 8° E, tiles not loaded,
// under the test clock, with its clicks and long presses written to one log.

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPlacesController.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include "MapMarkerFixture.h"

#include <QStringList>
#include <utility>

namespace tarvik::test {

// Each callback adds one line naming the event, with either the view point or the number of
// represented objects, so a test can compare whole sequences of interactions.
class MapInteractionLog : public QZMapInteractionDelegate {
public:
    void mapControllerDidClickOnCoordinate(QZMapController&, const Ref<QZMapCoordinate>&, QPointF point) override
    {
        log << QStringLiteral("click %1,%2").arg(point.x()).arg(point.y());
    }
    void mapControllerDidClickOnPlacesRepresentingObjects(QZMapController&,
                                                          const std::vector<QZMapPlaceRepresentedObject>& o) override
    {
        log << QStringLiteral("placeClick %1").arg(o.size());
    }
    void mapControllerDidDoubleClickOnPlace(QZMapController&, QZMapPlace&,
                                            const std::vector<QZMapPlaceRepresentedObject>& o) override
    {
        log << QStringLiteral("placeDoubleClick %1").arg(o.size());
    }
    void mapControllerDidClickOnNavigationButton(QZMapController&) override { log << QStringLiteral("navigation"); }
    void mapControllerDidLongPressOnCoordinate(QZMapController&, const Ref<QZMapCoordinate>&, QPointF point) override
    {
        log << QStringLiteral("longPress %1,%2").arg(point.x()).arg(point.y());
    }
    void mapControllerDidLongPressOnPlace(QZMapController&, QZMapPlace&,
                                          const std::vector<QZMapPlaceRepresentedObject>& o) override
    {
        log << QStringLiteral("placeLongPress %1").arg(o.size());
    }
    // Returns everything logged so far and leaves the log empty, so each check sees only new
    // entries.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

class MapControllerFixture : public MapMarkerFixture {
protected:
    static constexpr double kWidth = 800.0;
    static constexpr double kHeight = 600.0;

    std::unique_ptr<platform::View> view;
    std::unique_ptr<QZMapController> controller;
    MapInteractionLog interactions;

    // Only the fixture's own preferences get tile loading turned off; preferences passed to make()
    // are used as they are.
    void SetUp() override { preferences->setTileLoadingDisabled(true); }
    void TearDown() override
    {
        // The controller is destroyed before the view because it was given a raw pointer to the
        // view. turn() runs after both are gone.
        controller.reset();
        view.reset();
        turn();
    }

    // Passing no preferences uses the fixture's preferences. The frame is set before the map is
    // centred, and the delegate is set before startup(), so everything startup triggers is logged.
    QZMapController& make(std::shared_ptr<QZMapPreferences> prefs = nullptr)
    {
        view = std::make_unique<platform::View>(QRectF(0, 0, kWidth, kHeight));
        controller = std::make_unique<QZMapController>(prefs ? prefs : preferences, view.get(), nullptr);
        view->setLayer(controller->rootLayerRef());
        view->setWantsLayer(true);
        controller->setFrame(QRectF(0, 0, kWidth, kHeight));
        controller->map().zoomToCenter(QZMapCoordinate(50.0, 8.0), 12.0, false);
        controller->setInteractionDelegate(&interactions);
        controller->startup();
        return *controller;
    }
    QZMap& map() { return controller->map(); }

    static platform::Event event(platform::EventType type, QPointF point, int clicks = 1,
                                 platform::EventModifierFlags flags = 0)
    {
        platform::Event e(type);
        // The position is in window coordinates; the default click count is 1 and the default
        // flags are 0.
        e.setLocationInWindow(point);
        e.setClickCount(clicks);
        e.setModifierFlags(flags);
        return e;
    }
    void down(QPointF p, int clicks = 1, platform::EventModifierFlags flags = 0)
    {
        controller->mouseDown(event(platform::EventType::LeftMouseDown, p, clicks, flags));
    }
    void drag(QPointF p) { controller->mouseDragged(event(platform::EventType::LeftMouseDragged, p)); }
    void up(QPointF p, int clicks = 1, platform::EventModifierFlags flags = 0)
    {
        controller->mouseUp(event(platform::EventType::LeftMouseUp, p, clicks, flags));
    }
    void click(QPointF p, int clicks = 1, platform::EventModifierFlags flags = 0)
    {
        // Down and up at the same point with the same count and flags, with no drag in between.
        down(p, clicks, flags);
        up(p, clicks, flags);
    }
    void move(QPointF p) { controller->mouseMoved(event(platform::EventType::MouseMoved, p)); }
    bool key(char16_t character, platform::EventModifierFlags flags = 0)
    {
        platform::Event e(platform::EventType::KeyDown);
        // Sets both character fields so a handler that reads either one sees the same key; the
        // return value is keyDown's.
        e.setCharacters(QString(QChar(character)));
        e.setCharactersIgnoringModifiers(QString(QChar(character)));
        e.setModifierFlags(flags);
        return controller->keyDown(e);
    }
    static platform::Event preciseScroll(double dx, double dy, platform::EventModifierFlags flags = 0)
    {
        platform::Event e(platform::EventType::ScrollWheel);
        // Always placed at the middle of the 800 × 600 view, with precise deltas.
        e.setLocationInWindow(QPointF(400, 300));
        e.setHasPreciseScrollingDeltas(true);
        e.setScrollingDelta(dx, dy);
        e.setModifierFlags(flags);
        return e;
    }

    // A straight track of view points, laid out on the map.
    QZMapTrackRef trackThrough(const std::vector<QPointF>& points)
    {
        // Each point is turned into a coordinate with the map's state at the time of the call, so
        // a later zoom moves the track away from these view points.
        auto track = std::make_shared<QZMapExtents::Track>();
        for (const QPointF& p : points)
            track->push_back(map().coordinateAtPoint(p));
        return track;
    }
    QZMapTrackController& addTrack(const std::vector<QPointF>& points, bool zoomToTrack = false)
    {
        // The returned reference points into an object owned by the controller.
        return *controller->addTrack(trackThrough(points), zoomToTrack, nullptr, nullptr, nullptr, false);
    }
    // A place of an object of its own at a view point.
    QZMapPlaceRef placeAt(QPointF point)
    {
        const Ref<QZMapCoordinate> coordinate = map().coordinateAtPoint(point);
        // Each place gets a new shared int as its object, so no two places represent the same
        // object; its extents are about 100 long around the point.
        return controller->makePlaceAtCoordinate(*coordinate, coordinate->pointExtentsWithApproximateLength(100),
                                                 QStringLiteral("Run"), platform::Color::calibratedRGB(0.2, 0.7, 0.3),
                                                 std::make_shared<int>(0), false);
    }
    // Shows the places at once and lets their reveal finish.
    void showPlaces(const std::vector<QZMapPlaceRef>& places)
    {
        controller->setPlaces(places, false);
        elapse(2.0);
    }
    // Runs the animations and delayed calls until the map rests.
    void settle()
    {
        // Steps at most 200 × 0.05 = 10 s while the map is animating, then one more step so that
        // work scheduled when the animation ended also runs.
        for (int i = 0; i < 200 && map().isAnimating(); ++i)
            elapse(0.05);
        elapse(0.05);
    }
};

} // namespace tarvik::test
