#pragma once

#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "framework/map/QZMapTrackSelection.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"

#include <QRectF>
#include <limits>
#include <memory>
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

    // Selections, in the order made; each is drawn and gets its markers.
    const std::vector<QZMapTrackSelectionRef>& selections() const { return m_selections; }
    QZMapTrackSelectionRef addSelectionWithStartIndex(qint64 startIndex, qint64 endIndex);

    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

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
    platform::Color m_trackColor;
    QRectF m_visibleFrame;
    // What the layers hold (their bounds name the region): where the extents' corner stood, at which scale.
    QPointF m_drawnSouthWest;
    double m_drawnScale = 0.0;
    bool m_trackChangedSinceDrawing = true;
    double m_thinnedDensity = -1.0;
    // Expires with this controller, for completion blocks that may run after it went away.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};
