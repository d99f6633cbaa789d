// A track in editing mode over the test server's tiles, three of its points selected and
// dragged, their neighbours following on the rubber band and the lens at the pointer, for
// people to look at.

#include "framework/map/QZMapHoverMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "platform/ui/Event.h"

#include "MapHost.h"
#include "MapScreenshotFixture.h"
#include "support/Screenshots.h"

#include <cmath>

using tarvik::test::MapHost;

namespace {

class EditingScreenshotOwner : public QZMapTrackControllerOwner {
public:
    // No window or cursor exists in this test, so cursor requests are dropped.
    void trackControllerSetCursor(const platform::Cursor&) override {}
};

platform::Event editingMouseEvent(platform::EventType type, platform::EventModifierFlags flags = 0)
{
    // An event carries only its type and modifiers; the position goes separately to each
    // controller call.
    platform::Event event(type);
    event.setModifierFlags(flags);
    return event;
}

class MapTrackEditingScreenshotTest : public tarvik::test::MapScreenshotFixture {};

} // namespace

TEST_F(MapTrackEditingScreenshotTest, ThreePointsDraggedOnTheRubberBand)
{
    MapHost host(preferences, QSizeF(900, 600));
    host.map->setZoom(13.0);
    host.map->centerTo(QZMapCoordinate(54.32, 10.13));
    host.start();
    EditingScreenshotOwner owner;

    // A gentle wave across the view, a point every 14 points.
    auto track = std::make_shared<QZMapExtents::Track>();
    // x runs from 60 to 830 in steps of 14, giving 56 points on a sine wave of amplitude 90 about
    // y 300.
    for (double x = 60.0; x <= 840.0; x += 14.0)
        track->push_back(host.map->coordinateAtPoint(QPointF(x, 300.0 + 90.0 * std::sin((x - 60.0) / 130.0))));
    // The controller is given no objects for its last three collaborators.
    QZMapTrackController controller(preferences, host.map, &owner, track, host.root.get(), nullptr, nullptr, nullptr);
    controller.setTrackColor(platform::Color::calibratedRGB(0.15, 0.35, 0.95));
    // Lays the track out in the full host frame before editing, so the map points read by pointOf
    // match the view.
    controller.updateTrackInFrame(QRectF(QPointF(), host.size()), host.map->extents(), false, true);
    controller.setEditing(true);

    using platform::EventType;
    const auto pointOf = [&](size_t index) { return (*track)[index]->mapPoint(); };
    for (const size_t index : {size_t(27), size_t(28), size_t(29)}) {
        // Command-clicking each of 27, 28 and 29 adds it to the selection.
        controller.respondToClickOrTapAtPoint(pointOf(index), editingMouseEvent(EventType::LeftMouseDown,
                                                                                platform::CommandKeyMask));
        controller.respondToClickOrTapEndAtPoint(pointOf(index), editingMouseEvent(EventType::LeftMouseUp,
                                                                                   platform::CommandKeyMask));
    }
    ASSERT_EQ(controller.selectedCoordinates().size(), 3u);
    const QPointF pressed = pointOf(28);
    // A plain press on a point that is already selected keeps all three selected for the drag.
    ASSERT_TRUE(controller.respondToClickOrTapAtPoint(pressed, editingMouseEvent(EventType::LeftMouseDown)));
    const QPointF pointer = pressed + QPointF(30, 90);
    for (int step = 1; step <= 4; ++step)
        controller.respondToDragToPoint(pressed + (pointer - pressed) * (step / 4.0),
                                        editingMouseEvent(EventType::LeftMouseDragged));
    ASSERT_TRUE(controller.draggingInfo());
    // 13 = the three selected points (27–29) plus five neighbours on each side (22–26 and 30–34).
    EXPECT_EQ(controller.draggingInfo()->size(), 13u); // 27 … 29 and five on either side
    // The pressed point follows the pointer exactly.
    EXPECT_EQ(pointOf(28), pointer);
    const auto& lens = controller.markerController().hoverMarker();
    EXPECT_EQ(lens->coordinate(), (*track)[28]);
    EXPECT_TRUE(lens->editMode());

    // Waits for the tiles, with a limit of 60000, before rendering.
    ASSERT_TRUE(runUntil([&] { return tilesArrived(host); }, 60000));
    // Renders at scale 2.0.
    EXPECT_TRUE(host.render(2.0).save(tarvik::test::screenshotPath(QStringLiteral("map-track-editing"))));
    // Detaches the controller from the map before the host goes out of scope.
    controller.prepareRemovalFromMap();
}
