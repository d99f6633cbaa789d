#pragma once

#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "framework/map/QZMapTrackDraggingInfo.h"
#include "framework/map/QZMapTrackSelection.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"

#include <QRectF>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class QZMap;
class QZMapTrackDrawer;
class QZMapTrackMarkerController;
class QZMarker;
class QZMapMultilineMetricMarker;
class QZMapPagingMultilineMetricMarker;
class QZMapStarMarker;
class QZMapPointHighlightMarker;
class QZMapTrackAnnotationMarker;
class QZMapDragableMultilineMetricMarker;
namespace platform {
class Event;
}

// Detail flags of a track controller: what a track shows at its size on screen.
enum QZMapTrackDetail : int {
    QZMapTrackDetailLine = 1,        // points placed and thinned, track layer shown
    QZMapTrackDetailMarkers = 2,     // the track's markers shown
    QZMapTrackDetailPlaceholder = 4, // the placeholder of a track too small to draw
    QZMapTrackDetailSelections = 8,  // selection layer shown, selections react to the mouse
    QZMapTrackDetailDecorations = 16 // decoration layer shown
};

// Shows one track on the map: places its coordinates at their view points, thins them to the
// density the preferences allow, chooses the level of detail from the track's size on screen,
// draws line, decoration and selections on three layers of its own and keeps the track's markers
// through its marker controller. The map controller makes one per track, tells it of every
// change of the visible map and removes it with prepareRemovalFromMap.
//
// The track is the caller's list, held (never copied) and changed in place by the application
// and by editing. Coordinates whose latitude or longitude is not finite are never shown,
// projected or measured. Main thread only.
//
// The mouse and keys reach it from the map controller in the parent layer's points: hovering
// shows a point's lens, clicks and drags make and move range selections and pull off metric
// bubbles, and in editing mode they select coordinates and drag them to new places.
class QZMapTrackController : public QZMapObject, public platform::LayerDelegate, private platform::KeyValueObserver {
public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    static constexpr double kTrackLayerZPosition = 100.0;
    static constexpr double kSelectionLayerZPosition = 105.0;
    static constexpr double kDecorationLayerZPosition = 99.0;
    static constexpr double kOnTrackDecorationLayerZPosition = 102.0;
    // How far beyond the visible frame the layers draw, so that pans move them without a redraw.
    static constexpr double kPanMargin = 256.0;
    static constexpr double kDrawingRegionMargin = 4.0;
    static constexpr double kWholePixelTolerance = 1e-6;
    // Hit distances, in points: a coordinate nearer than the first, a selection end nearer than
    // the second; a mouse-down this close to the last hover point happens there.
    static constexpr double kCoordinateHitDistance = 20.0;
    static constexpr double kSelectionEndHitDistance = 15.0;
    static constexpr double kMouseDownSnapDistance = 1.0;
    // Neighbours on each side of a dragged coordinate that follow it on the rubber band.
    static constexpr int kRubberbandReach = 5;

    QZMapTrackController(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                         QZMapTrackControllerOwner* controller, QZMapTrackRef track, platform::Layer* parentLayer,
                         QZMapTrackControllerSelectionDelegate* selectionDelegate,
                         QZMapTrackControllerMarkerDelegate* markerDelegate,
                         QZMapTrackControllerEditorDelegate* editorDelegate);
    ~QZMapTrackController() override;
    QZMapTrackController(const QZMapTrackController&) = delete;
    QZMapTrackController& operator=(const QZMapTrackController&) = delete;

    void prepareRemovalFromMap();
    void removeLayersFromParentLayerAndDeactivateLayerDelegates();

    // Coordinates.
    const QZMapTrackRef& track() const { return m_track; }
    Ref<QZMapCoordinate> coordinateAtIndex(qint64 index) const;
    qint64 numberOfTrackCoordinates() const { return qint64(m_track->size()); }
    Ref<QZMapCoordinate> lastCoordinate() const;
    // None of these redraws: the application follows them with an update of the map.
    void addCoordinatesToTrack(const std::vector<Ref<QZMapCoordinate>>& coordinates);
    void replaceCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates);
    // For coordinates the application changed in place.
    void updateCoordinates();
    void updateTrackExtents();
    // Coordinates are named by their index in the track (no search by identity).
    // The coordinate before the one at the index, walking past coordinates equal to it (altitude
    // ignored) with `excludingEqualCoordinate`; null at the start.
    Ref<QZMapCoordinate> previousCoordinateForCoordinate(qint64 coordinateIndex, bool excludingEqualCoordinate) const;
    Ref<QZMapCoordinate> nextCoordinateForCoordinate(qint64 coordinateIndex) const;
    const Ref<QZMapExtents>& trackExtents() const { return m_trackExtents; }
    const Ref<QZMapExtents>& frameExtents() const { return m_frameExtents; }

    // Colour and visibility. A null colour means the preferences' track colour.
    const platform::Color& trackColor() const { return m_trackColor; }
    void setTrackColor(const platform::Color& color);
    void setVisible(bool visible);
    QPointF convertPointToLocalFromMap(QPointF point) const;

    // Frame updates and detail.
    void updateTrackInFrame(const QRectF& frame, const Ref<QZMapExtents>& frameExtents,
                            bool updateVisibleCoordinatesOnly, bool zoomChanged);
    void redrawTrack();
    void fullLayerUpdate();
    int currentTrackDetails() const { return m_currentTrackDetails; }
    bool shouldDisplayTrackDetail(int detail) const { return (m_currentTrackDetails & detail) == detail; }
    void determineTrackDetails();
    void optimizeTrack();
    void hideAllPoints();
    void updateDecorationLayers() { updateLayerZPositions(); }
    bool isFirstUpdate() const { return m_isFirstUpdate; }

    // The highlighted range, drawn in full colour and decorated; the rest grey.
    void highlightTrackFromIndex(qint64 startIndex, qint64 endIndex);
    void removeTrackHighlights() { highlightTrackFromIndex(kNotFound, kNotFound); }
    qint64 trackHighlightStartIndex() const { return m_trackHighlightStartIndex; }
    qint64 trackHighlightEndIndex() const { return m_trackHighlightEndIndex; }

    // The geographic box of the highlighted range; null without a highlight inside the track.
    Ref<QZMapExtents> highlightExtents() const;

    // Selections, in the order made; each is drawn and gets its markers. Indexes outside the
    // track (left over after it shrank) are never read: such a selection is not hit, drawn or listed.
    const std::vector<QZMapTrackSelectionRef>& selections() const { return m_selections; }
    QZMapTrackSelectionRef addSelectionWithStartIndex(qint64 startIndex, qint64 endIndex);
    // Moves the selection's dragged end.
    void updateSelection(const QZMapTrackSelectionRef& selection, qint64 draggedToIndex);
    void updateSelection(const QZMapTrackSelectionRef& selection, qint64 fromIndex, qint64 toIndex);
    // Updates the selection with the identifier, or adds one and then names it.
    void updateSelectionWithId(const std::shared_ptr<void>& identifier, qint64 fromIndex, qint64 toIndex);
    // By the identifier object itself, never an equal one.
    QZMapTrackSelectionRef selectionByIdentifier(const std::shared_ptr<void>& identifier) const;
    void removeSelection(const QZMapTrackSelectionRef& selection);
    void removeAllSelections();
    void removeAllSelectionsWithIds(const std::vector<std::shared_ptr<void>>& identifiers);
    bool haveSelections() const { return !m_selections.empty(); }
    QZMapTrackSelectionRef lastSelection() const;
    // The stretch from start to end, both included; `ordered` lists a reversed selection in track order.
    std::vector<Ref<QZMapCoordinate>> coordinatesForSelection(const QZMapTrackSelection& selection,
                                                              bool ordered) const;
    void updateSelectionHighlightsForSelection(const QZMapTrackSelection* selection, qint64 index);
    void startDraggingSelection(const QZMapTrackSelectionRef& selection);
    void endDraggingSelection();
    const QZMapTrackSelectionRef& draggedSelection() const { return m_draggedSelection; }

    // Hover: the lens on a coordinate (null hides it), with the point's bubble when asked for.
    void setHighlightCoordinate(const Ref<QZMapCoordinate>& coordinate, const Ref<QZMapCoordinate>& previousCoordinate,
                                bool showMetrics);
    void setHighlightCoordinate(const Ref<QZMapCoordinate>& coordinate) { setHighlightCoordinate(coordinate, nullptr, false); }

    // Hit tests. The nearest shown coordinate (lower index on a tie), or -1.
    qint64 mapCoordinateIndexNearPoint(QPointF point) const;
    // The selection with the nearest end (the earlier selection, and its start, on a tie), its
    // index in `index`; null, with `index` untouched, when none is near.
    QZMapTrackSelectionRef findSelectionAndIndexNearMousePoint(QPointF point, qint64* index) const;
    QPointF verifiedMouseDownPoint(QPointF point) const;

    // Events, in the parent layer's points; true when the track took the event.
    bool respondToClickOrTapAtPoint(QPointF point, const platform::Event& event);
    bool respondToClickOrTapEndAtPoint(QPointF point, const platform::Event& event);
    bool respondToMoveToPoint(QPointF point, const platform::Event& event);
    void respondToDragToPoint(QPointF point, const platform::Event& event);
    // Escape in editing mode: reverts a coordinate drag, else clears the coordinate selection.
    bool keyDown(const platform::Event& event);
    // Never takes the event.
    bool flagsChanged(const platform::Event& event);

    // Editing: coordinates selected and dragged to new places, committed at mouse-up.
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool selectCoordinate(const Ref<QZMapCoordinate>& coordinate, qint64 index, bool toggleSelection,
                          bool rangeSelection, bool clearSelection);
    // Made by the application: the editor delegate is not told.
    void selectCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates);
    void unselectCoordinates();
    void cancelCoordinateSelection();
    bool hasSelectedCoordinates() const { return !m_selectedCoordinates.empty(); }
    bool isCoordinateSelected(const QZMapCoordinate& coordinate) const
    {
        return m_selectedCoordinateSet.count(&coordinate) != 0;
    }
    // In the order selected.
    const std::vector<Ref<QZMapCoordinate>>& selectedCoordinates() const { return m_selectedCoordinates; }
    qint64 lastSelectionClickedIndex() const { return m_lastSelectionClickedIndex; }
    void prepareForDraggingCoordinate(const Ref<QZMapCoordinate>& coordinate, qint64 trackIndex, QPointF referencePoint,
                                      bool usingRubberBanding);
    void startDragging();
    void makeDraggingInformation();
    void draggedCoordinateToLocation(QPointF point);
    void coordinateDraggingRubberbandOptionChangedTo(bool rubberBanding);
    void commitNewDraggedCoordinateLocations();
    void revertDraggedCoordinateLocations();
    void endDraggingCoordinate();
    // The coordinates that move in the drag under way, in track order; null outside one.
    const std::optional<std::vector<QZMapTrackDraggingInfo>>& draggingInfo() const { return m_draggingInfo; }
    // How far a neighbour `distance` indexes from a dragged coordinate follows it.
    static double rubberbandWeight(qint64 distance);

    // Performance modes of the map controller (0 normal, 1 panning, 2 zooming).
    void willSwitchToPerformanceMode(int mode, int fromMode);
    void willStartRedecorating() {}
    void didFinishRedecorating();

    // Markers, forwarded to the marker controller.
    std::shared_ptr<QZMapMultilineMetricMarker> addMultilineMetricMarkerAtCoordinate(qint64 coordinateIndex, double zOffset);
    std::shared_ptr<QZMapPagingMultilineMetricMarker> addPagingMultilineMetricMarkerAtCoordinate(qint64 coordinateIndex,
                                                                                            double zOffset);
    std::shared_ptr<QZMapStarMarker> addStarMarkerForCoordinate(qint64 coordinateIndex, const platform::Color& color);
    std::shared_ptr<QZMapPointHighlightMarker> addHighlightMarkerForCoordinate(qint64 coordinateIndex, const QString& text,
                                                                          const platform::Color& color);
    // Turned by the previous coordinate, or by the next one (and flipped) at the start.
    std::shared_ptr<QZMapTrackAnnotationMarker> addAnnotationMarkerAtCoordinate(qint64 coordinateIndex, const QString& label,
                                                                           const platform::Color& color);
    void revealMarkers(const std::vector<std::shared_ptr<QZMarker>>& markers);
    // Fades the markers out, then drops them.
    void removeMarkers(const std::vector<std::shared_ptr<QZMarker>>& markers);
    QZMapTrackMarkerController& markerController() const { return *m_markerController; }
    QZMapTrackDrawer& drawer() const { return *m_drawer; }

    const std::shared_ptr<void>& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::shared_ptr<void> object) { m_representedObject = std::move(object); }
    QZMapTrackControllerSelectionDelegate* selectionDelegate() const { return m_selectionDelegate; }
    QZMapTrackControllerMarkerDelegate* markerDelegate() const { return m_markerDelegate; }
    QZMapTrackControllerEditorDelegate* editorDelegate() const { return m_editorDelegate; }
    QZMapTrackControllerOwner* controller() const { return m_controller; }
    const std::shared_ptr<QZMap>& map() const { return m_map; }

    const platform::LayerRef& trackLayer() const { return m_trackLayer; }
    const platform::LayerRef& decorationLayerOverlay() const { return m_decorationLayerOverlay; }
    const platform::LayerRef& selectionLayer() const { return m_selectionLayer; }

    // Layer delegate.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void observePreferences(bool observe);
    platform::LayerRef makeTrackLayer();
    void updateLayerZPositions();
    void updateTrackPointsWithVisibleFrame(bool visibleCoordinatesOnly, bool zoomChanged);
    void placeExtentsCorners();
    void placeCoordinates();
    bool coordinatesFollowFrame(double scale) const;
    void drawTrackLayer(QPainter& painter, const QRectF& bounds) const;
    void drawSelectionLayer(QPainter& painter, const QRectF& bounds) const;
    void drawDecorationLayer(QPainter& painter, const QRectF& bounds) const;
    Ref<QZMapCoordinate> previousForMarker(qint64 index) const;
    void trackDidChange();
    bool layerNeedsDisplay() const;
    void clearDrawnLayers();
    // How far a layer's drawing reaches beyond the track's points.
    double drawingReach(const platform::LayerRef& layer) const;
    // The part of the parent layer that a layer's drawing can reach and that may come into view.
    QRectF neededDrawingRegion(const platform::LayerRef& layer) const;
    void placeLayersForDrawing();
    // Moves the drawn layers by the pan; false when they do not cover what is needed now.
    bool moveDrawnLayersWithPan();
    // Coordinates moved by editing already stand at their new map points.
    void coordinatesMovedInPlace();
    QZMapTrackSelectionRef testSelection(const QZMapTrackSelectionRef& selection, qint64 index, QPointF point,
                                         qint64* currentMinIndex, double* currentMinimumDistance,
                                         const QZMapTrackSelectionRef& defaultResult) const;
    void measureShownPointRuns() const;
    qint64 nearestShownCoordinateInRange(QPointF point, size_t begin, size_t end, double* nearest) const;
    void setCursorToPointingHand();
    QZMapDragableMultilineMetricMarker* dragableMetricsAtPoint(QPointF point) const;
    void clickEndedOnDragableMetrics(QZMapDragableMultilineMetricMarker& marker, QPointF point,
                                     const platform::Event& event);
    void setSelectedCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates);
    void addSelectedCoordinate(const Ref<QZMapCoordinate>& coordinate);
    void removeSelectedCoordinate(const QZMapCoordinate& coordinate);
    void selectedCoordinatesDidChange();
    bool infoMovesNow(const QZMapTrackDraggingInfo& info) const
    {
        return m_dragUsesRubberbanding || !info.isRubberbandPoint();
    }

    std::shared_ptr<QZMap> m_map;
    QZMapTrackControllerOwner* m_controller;
    QZMapTrackRef m_track;
    Ref<QZMapExtents> m_trackExtents;
    Ref<QZMapExtents> m_frameExtents;
    int m_currentTrackDetails = 0;
    std::unique_ptr<QZMapTrackMarkerController> m_markerController;
    std::unique_ptr<QZMapTrackDrawer> m_drawer;
    platform::Layer* m_parentLayer;
    platform::LayerRef m_trackLayer;
    platform::LayerRef m_decorationLayerOverlay;
    platform::LayerRef m_selectionLayer;
    bool m_observingPreferences = false;
    std::vector<QZMapTrackSelectionRef> m_selections;
    QZMapTrackControllerSelectionDelegate* m_selectionDelegate;
    QZMapTrackControllerMarkerDelegate* m_markerDelegate;
    QZMapTrackControllerEditorDelegate* m_editorDelegate;
    std::shared_ptr<void> m_representedObject;
    bool m_editing = false;
    qint64 m_trackHighlightStartIndex = kNotFound;
    qint64 m_trackHighlightEndIndex = kNotFound;
    bool m_isFirstUpdate = true;
    // False from a change of the track until its points are placed: map points of new
    // coordinates mean nothing yet, so nothing is hit.
    bool m_coordinatesPlaced = false;
    // Where the placed points lie (the projected corners of the track's box bound them all), for
    // hit tests that pass far from the track without reading its points; null when unknown.
    std::optional<QRectF> m_placedPointBounds;
    // The same for runs of shown points, measured at the first hit test after a placement: a
    // pointer near the track reads only the runs that pass near it. A null rectangle: none shown.
    static constexpr size_t kHitTestRunLength = 128;
    mutable std::vector<QRectF> m_shownPointRunBounds;
    mutable bool m_shownPointRunBoundsMeasured = false;
    std::optional<QPointF> m_lastMouseMovedPoint;
    QZMapTrackSelectionRef m_draggedSelection;
    // The metric bubble pressed at mouse-down; it may go away before the mouse-up.
    std::weak_ptr<QZMarker> m_clickedDragableMetrics;
    std::weak_ptr<QZMarker> m_clickedFixedMetrics;
    // Editing.
    std::vector<Ref<QZMapCoordinate>> m_selectedCoordinates;
    std::unordered_set<const QZMapCoordinate*> m_selectedCoordinateSet;
    qint64 m_lastSelectionClickedIndex = -1;
    bool m_mouseDownChangedSelection = false;
    Ref<QZMapCoordinate> m_draggedReferenceCoordinate;
    qint64 m_draggedReferenceCoordinateIndex = -1;
    QPointF m_draggedStartPoint;
    bool m_dragUsesRubberbanding = true;
    std::optional<std::vector<QZMapTrackDraggingInfo>> m_draggingInfo;
    // Escape ended the drag while the button is still down: the rest of that press moves nothing.
    bool m_pressCancelled = false;
    platform::Color m_trackColor;
    QRectF m_visibleFrame;
    // What the layers hold (their bounds name the region): where the extents' corner stood, at which scale.
    QPointF m_drawnSouthWest;
    double m_drawnScale = 0.0;
    bool m_trackChangedSinceDrawing = true;
    double m_thinnedDensity = -1.0;
    // The frame the track's points were placed in, how many went in and the track's length then.
    std::shared_ptr<QZMapPlacementFrame> m_placementFrame;
    qint64 m_framedPoints = -1;
    size_t m_framedTrackSize = 0;
    // Expires with this controller, for completion blocks that may run after it went away.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};
