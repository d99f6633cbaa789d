/*
 * Provides the shared base for track-controller tests: an 800 × 600 map with tile loading off, a
 * track filled in view points, and a controller built over the parent layer. Base-class members
 * such as preferences are set up before the members here, so the map initializer can use them. A
 * test fills the track, then calls makeController and update to place the points, and may then
 * draw single layers. TearDown prepares the controller for removal before destroying it.
 */
#pragma once

// A track controller on a real map (800 × 600 view points, no tiles) over a bare parent layer,
// with doubles for the map controller and the delegates, and tracks laid out in view points.

#include "MapMarkerFixture.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackMarkerController.h"

#include "platform/graphics/Image.h"

#include <QPainter>
#include <QStringList>

#include <cmath>

#include <initializer_list>

namespace tarvik::test {

// Stands in for the map controller (it only sets the cursor) and answers for the delegates.
class MapTrackDelegates : public QZMapTrackControllerOwner,
                          public QZMapTrackControllerSelectionDelegate,
                          public QZMapTrackControllerMarkerDelegate {
public:
    // Counts cursor changes without keeping which cursor was set.
    void trackControllerSetCursor(const platform::Cursor&) override { ++cursorChanges; }

    void trackControllerWillRemoveSelection(QZMapTrackController&, const QZMapTrackSelectionRef&) override {}
    void trackControllerWillRemoveSelections(QZMapTrackController&, const std::vector<QZMapTrackSelectionRef>&) override
    {
    }
    // Records only additions. The other selection messages are accepted and ignored, so tests see
    // exactly one "didAdd" per added selection.
    void trackControllerDidAddSelection(QZMapTrackController&, const QZMapTrackSelectionRef&) override
    {
        messages << QStringLiteral("didAdd");
    }
    void trackControllerDidUpdateSelection(QZMapTrackController&, const QZMapTrackSelectionRef&) override {}
    void trackControllerStartedDraggingSelection(QZMapTrackController&, const QZMapTrackSelectionRef&) override {}
    void trackControllerDidEndDraggingSelection(QZMapTrackController&) override {}

    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForMarker(QZMapTrackController&,
                                                                        QZMapMultilineMetricMarker&,
                                                                        const Ref<QZMapCoordinate>&) override
    {
        return QZMarkerMetrics{MapMetricRows::row(QStringLiteral("12.3 km"))};
    }
    std::optional<QZMarkerMetrics> trackControllerNeedsMetricsForSelection(QZMapTrackController&,
                                                                           const QZMapTrackSelectionRef&) override
    {
        return QZMarkerMetrics{MapMetricRows::row(QStringLiteral("1:02:03")),
                               MapMetricRows::row(QStringLiteral("4.56 km"))};
    }
    // Non-empty, unlike the event log, which returns an empty string.
    QString trackControllerNeedsPlaceholderText(QZMapTrackController&) override { return QStringLiteral("Morning run"); }
    void trackControllerDidClickOnMetricsMarker(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                                const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }
    void trackControllerDidTearOffMetrics(QZMapTrackController&, QZMapMultilineMetricMarker&,
                                          const Ref<QZMapCoordinate>&, const platform::Event&) override
    {
    }

    // Incremented by each trackControllerSetCursor call.
    int cursorChanges = 0;
    QStringList messages;
};

class MapTrackFixture : public MapMarkerFixture {
protected:
    // Gives the parent layer the same 800 × 600 frame that the map is built with and that update
    // passes to the controller.
    void SetUp() override
    {
        platform::ScopedTransaction noAnimation(true);
        parent->setBounds(QRectF(0, 0, 800, 600));
    }

    // Built in the member initializer, so every test starts at zoom 12 on the same centre.
    std::shared_ptr<QZMap> map = makeTrackMap();
    MapTrackDelegates delegates;
    // The controller is handed this same track object, so points pushed before makeController are
    // the ones it places.
    QZMapTrackRef track = std::make_shared<QZMapExtents::Track>();
    // Null until a test makes a controller; TearDown checks for this.
    std::unique_ptr<QZMapTrackController> controller;

    std::shared_ptr<QZMap> makeTrackMap(double zoom = 12.0)
    {
        // Set on the preferences before the map is constructed, so the map starts without loading
        // tiles.
        preferences->setTileLoadingDisabled(true);
        auto made = std::make_shared<QZMap>(preferences, QRectF(0, 0, 800, 600));
        made->setZoom(zoom);
        made->centerTo(QZMapCoordinate(47.37, 8.54));
        return made;
    }
    // The coordinate shown at a view point of the map (y up).
    Ref<QZMapCoordinate> coordinateAtView(QPointF point) const { return map->coordinateAtPoint(point); }
    void addViewPoints(std::initializer_list<QPointF> points)
    {
        for (const QPointF point : points)
            track->push_back(coordinateAtView(point));
    }
    // Points every `step` view points along straight legs between the corners.
    void addViewPolyline(std::initializer_list<QPointF> corners, double step)
    {
        // Copied into a vector for indexing. At least one corner is required, because the first
        // corner is pushed on its own.
        std::vector<QPointF> list(corners);
        track->push_back(coordinateAtView(list.front()));
        for (size_t i = 1; i < list.size(); ++i) {
            const QPointF a = list[i - 1], b = list[i];
            // Each leg adds its end point and not its start, so corners appear once. With steps =
            // max(1, ceil(length / step)), the leg (100,100)→(164,100) at step 1 gives 64 points,
            // 65 with the first. A zero-length leg still adds one point.
            const int steps = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / step)));
            for (int s = 1; s <= steps; ++s)
                track->push_back(coordinateAtView(a + (b - a) * (double(s) / steps)));
        }
    }
    // Passes nullptr in the last delegate slot, so nothing receives the messages that
    // MapTrackEventLog records there.
    QZMapTrackController& makeController()
    {
        controller = std::make_unique<QZMapTrackController>(preferences, map, &delegates, track, parent.get(),
                                                            &delegates, &delegates, nullptr);
        return *controller;
    }
    // Always uses the full view frame and the map's current extents. The third argument is fixed
    // at false, and zoomChanged is passed through.
    void update(bool zoomChanged = false)
    {
        controller->updateTrackInFrame(QRectF(0, 0, 800, 600), map->extents(), false, zoomChanged);
    }
    // One of the controller's layers drawn on its own into a transparent image (y-up probes).
    QImage drawLayer(const platform::LayerRef& layer) const
    {
        // Draws at scale 1 into an 800 × 600 image, so image pixels match view points.
        return platform::Image::drawn(QSizeF(800, 600), 1.0, [&](QPainter& p) { controller->drawLayer(*layer, p); })
            .bitmap();
    }
    // The controller is prepared for removal while it is still alive, then destroyed. turn() runs
    // after that in every test, whether or not a controller was made.
    void TearDown() override
    {
        if (controller)
            controller->prepareRemovalFromMap();
        controller.reset();
        turn();
    }
};

} // namespace tarvik::test
