#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/controls/QZMultiLineMetricMarker.h"
#include "framework/map/QZMapEmbeddedLayerMarker.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackSelection.h"

#include <QPoint>
#include <QPointF>
#include <memory>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

class QZMapTrackController;
class QZMapTrackControllerMarkerDelegate;
class QZMapSelectionMarkerController;
class QZMapHoverMarker;
class QZMapPointHoverMultilineMetricMarker;
class QZMapFixedLocationMarker;
class QZMapCoordinateSelectionPointMarker;
class QZMapMultilineMetricMarker;
class QZMapPagingMultilineMetricMarker;
class QZMapDirectionMarker;
class QZMapStarMarker;
class QZMapPointHighlightMarker;
class QZMapTrackAnnotationMarker;
namespace platform {
class Event;
class Layer;
} // namespace platform

// Every marker of one map track: the application's (metric bubbles, stars, highlights,
// annotations), the direction arrows it spreads along the track itself, the hover lens and its
// bubble, the markers of each selection, the lenses on points selected for editing, and the
// placeholder of a track too small to draw. Its owner tells it when the points moved, when the
// mouse hovers and when selections come and go. Main thread only.
class QZMapTrackMarkerController : public QZMapObject,
                                   public QZMultilineMetricMarkerDelegate,
                                   public QZMapEmbeddedLayerMarkerDelegate {
public:
    // The direction-marker grid's cell side, the spacing of arrows along the track and the
    // margin an arrow keeps from its cell's border, in pixels.
    static constexpr double kDirectionGridCellSize = 64.0;
    static constexpr double kDirectionMarkerSpacing = 150.0;
    static constexpr double kDirectionMarkerCellInset = 5.0;
    // A marker this close to the mouse's coordinate makes way (pixels).
    static constexpr double kNearDistance = 10.0;

    QZMapTrackMarkerController(QZMapTrackController* owner, QZMapTrackRef track,
                               std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer,
                               QZMapTrackControllerMarkerDelegate* delegate);
    ~QZMapTrackMarkerController() override;
    QZMapTrackMarkerController(const QZMapTrackMarkerController&) = delete;
    QZMapTrackMarkerController& operator=(const QZMapTrackMarkerController&) = delete;

    void prepareRemovalFromMap();
    void removeAllMarkers();

    // The owner's track changed in place: lengths along it are measured again when needed.
    void trackCoordinatesDidChange() { m_cumulativeLengths.clear(); }

    // Placement after the points moved.
    void willUpdateCoordinateMapping() {}
    void didUpdateCoordinateMapping(bool zoomChanged, bool firstUpdate, bool hideMarkers, bool showPlaceholder,
                                    bool animated);
    void updateMarkerPlacementAfterZoomChanged(bool zoomChanged, bool firstUpdate, bool withAnimation);
    void resetMarkerPlacement(bool resetGrouping);
    void commitGroupedMarkerLocationsWithAnimation(bool animation);
    void commitUngroupedMarkerLocationsWithAnimation(bool animation);
    // This controller forms no groups.
    void buildMarkerGroups() {}
    void hideMarkers();
    void hideAllMarkers();

    // Hiding near a point (the mouse over the track).
    void hideMarkersNearCoordinateTemporarily(const QZMapCoordinate& coordinate, bool showOthers);
    void showTemporarilyHiddenMarkers();

    // Hover. Nothing happens while the hover marker already stands on the coordinate.
    void updateHoverCoordinate(const Ref<QZMapCoordinate>& coordinate, const Ref<QZMapCoordinate>& previousCoordinate,
                               bool showMetricMarker);
    void updateHoverCoordinate(const Ref<QZMapCoordinate>& coordinate) { updateHoverCoordinate(coordinate, nullptr, false); }
    bool isHoverMarkerHidden() const;
    void showHoverMetricMarker(bool show);
    void updateHoverMarkerLocation();
    void setHoverEditMode(bool editMode);
    const std::shared_ptr<QZMapHoverMarker>& hoverMarker() const { return m_hoverMarker; }
    const std::shared_ptr<QZMapPointHoverMultilineMetricMarker>& hoverMetricMarker() const
    {
        return m_hoverMetricMarker;
    }

    // Selections.
    void addSelection(const QZMapTrackSelectionRef& selection, bool visible, const platform::Color& color);
    void removeSelection(const QZMapTrackSelectionRef& selection);
    void removeAllSelections();
    void updateSelectionMarkerLocation();
    void hideSelectionMarkers();
    QZMapSelectionMarkerController* selectionMarkerController(const QZMapTrackSelection& selection) const;
    size_t numberOfSelectionMarkerControllers() const { return m_selections.size(); }
    QZMapMultilineMetricMarker* selectionMetricsAtPoint(QPointF point) const;
    QZMapTrackSelectionRef trackSelectionForMetricsMarker(const QZMarker* marker) const;

    // Coordinates selected for editing; a selected coordinate hidden by the thinning gets no lens.
    void updateSelectedCoordinates(const std::vector<Ref<QZMapCoordinate>>& coordinates);
    void updateSelectionPointMarkerLocations();
    void removeSelectionPointMarkers();
    void hideSelectionPointMarkers();
    QZMapCoordinateSelectionPointMarker* selectionPointMarker(const QZMapCoordinate& coordinate) const;

    // Metric markers.
    QZMapMultilineMetricMarker* metricsAtPoint(QPointF point, bool dragable) const;
    void activateMetrics(QZMarker* marker);
    void didClickOnMetrics(QZMapMultilineMetricMarker& marker, const platform::Event& event);
    void didTearOffMetrics(QZMapMultilineMetricMarker& marker, const platform::Event& event);

    // Adding markers; each is appended to the markers and returned.
    std::shared_ptr<QZMapDirectionMarker> addDirectionMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                                          const Ref<QZMapCoordinate>& previousCoordinate,
                                                                          bool animated);
    std::shared_ptr<QZMapMultilineMetricMarker>
    addMultilineMetricMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                          const Ref<QZMapCoordinate>& previousCoordinate, double zOffset);
    std::shared_ptr<QZMapPagingMultilineMetricMarker>
    addPagingMultilineMetricMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                const Ref<QZMapCoordinate>& previousCoordinate, double zOffset);
    std::shared_ptr<QZMapStarMarker> addStarMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                                const platform::Color& color);
    std::shared_ptr<QZMapPointHighlightMarker>
    addHighlightMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                    const Ref<QZMapCoordinate>& previousCoordinate, const QString& text,
                                    const platform::Color& color);
    std::shared_ptr<QZMapTrackAnnotationMarker>
    addAnnotationMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                     const Ref<QZMapCoordinate>& previousCoordinate, const QString& text,
                                     const platform::Color& color);

    // Showing and removing the application's markers.
    void revealMarkers(const std::vector<QZMarkerRef>& markers);
    void concealMarkers(const std::vector<QZMarkerRef>& markers);
    void removeMarkers(const std::vector<QZMarkerRef>& markers);
    // The markers of the class or a subclass; empty (for none) is told apart by `has_value`.
    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> allMarkersOfClass() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& marker : m_markers)
            if (auto typed = std::dynamic_pointer_cast<T>(marker))
                found.push_back(std::move(typed));
        if (found.empty())
            return std::nullopt;
        return found;
    }
    const std::vector<QZMarkerRef>& markers() const { return m_markers; }
    const std::vector<std::shared_ptr<QZMapMultilineMetricMarker>>& metricMarkers() const { return m_metricMarkers; }
    const std::shared_ptr<QZMapFixedLocationMarker>& trackLocationMarker() const { return m_trackLocationMarker; }

    // Direction (automatic) markers.
    void addDirectionMarkers(bool animated);
    void removeDirectionMarkers(bool animated);
    void removeAutomaticMarkers() { removeDirectionMarkers(false); }
    void updateAutomaticMarkers();
    // Grid steps.
    void initializeDirectionMarkerGridWithExtents(QPointF southWestPoint, QPointF northEastPoint);
    QPoint gridPointForPoint(QPointF point, QPointF offsetPoint) const;
    bool directionGridCellAvailableForGridPoint(QPoint gridPoint) const;
    void reserveSpaceForGridPoint(QPoint gridPoint);
    void reserveSpaceForExistingMarkersInDirectionGridWithOffset(QPointF offset, QPointF northEastOffset);
    std::shared_ptr<QZMapDirectionMarker> addDirectionMarkerForCoordinate(const Ref<QZMapCoordinate>& coordinate,
                                                                          const Ref<QZMapCoordinate>& prevCoordinate,
                                                                          QPoint gridPoint, bool animated);
    qint64 directionMarkerGridColumns() const { return m_directionMarkerGridColumns; }
    qint64 directionMarkerGridRows() const { return m_directionMarkerGridRows; }

    // Marker delegates.
    std::optional<QZMarkerMetrics> multiLineMetricMarkerNeedsMetricsForRepresentedObject(
        QZMultiLineMetricMarker& marker, const QVariant& representedObject) override;
    QSizeF embeddedLayerMarkerNeedsContentSizeForRepresentedObject(QZMapEmbeddedLayerMarker& marker,
                                                                   const QVariant& representedObject) override;
    void embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker& marker, QPainter& painter,
                                                    const QRectF& rect) override;

private:
    template <class T>
    std::shared_ptr<T> appendMarker(std::shared_ptr<T> marker)
    {
        m_markers.push_back(marker);
        return marker;
    }
    template <class T>
    std::shared_ptr<T> appendMetricMarker(std::shared_ptr<T> marker, const Ref<QZMapCoordinate>& coordinate);
    // Geographic length along the track up to each coordinate, measured once per track.
    const std::vector<double>& cumulativeLengths();

    QZMapTrackController* m_owner;
    QZMapTrackRef m_track;
    platform::Layer* m_parentLayer;
    std::vector<QZMarkerRef> m_markers;
    std::vector<std::shared_ptr<QZMapMultilineMetricMarker>> m_metricMarkers;
    std::shared_ptr<QZMapHoverMarker> m_hoverMarker;
    std::shared_ptr<QZMapPointHoverMultilineMetricMarker> m_hoverMetricMarker;
    // By the selection's identity, in the order added.
    std::vector<std::pair<QZMapTrackSelectionRef, std::shared_ptr<QZMapSelectionMarkerController>>> m_selections;
    std::shared_ptr<QZMapFixedLocationMarker> m_trackLocationMarker;
    QZMapTrackControllerMarkerDelegate* m_markerDelegate;
    // By the coordinate's identity, never its value.
    std::unordered_map<const QZMapCoordinate*, std::shared_ptr<QZMapCoordinateSelectionPointMarker>>
        m_selectedCoordinateMarkers;
    std::set<qint64> m_directionMarkerGrid;
    qint64 m_directionMarkerGridColumns = 0;
    qint64 m_directionMarkerGridRows = 0;
    std::vector<double> m_cumulativeLengths;
    // Expires with this controller, for completion blocks that may run after it went away.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};
