#pragma once

#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTrack.h"
#include "framework/map/QZMapTrackSelection.h"

#include <memory>

class QZMapSelectionMarker;
class QZMapSelectionMultilineMetricMarker;
namespace platform {
class Layer;
}

// The markers of one track selection: a handle at each end, turned towards the inside of the
// selection by the nearest visible coordinate, and the selection's metric bubble at its end.
// Observes the selection, so the markers follow every change of its indexes and highlights,
// whoever makes it. No marker is placed until the creator sends updateIndexes and
// updateHighlights. Main thread only.
class QZMapSelectionMarkerController : public QZMapObject, private platform::KeyValueObserver {
public:
    QZMapSelectionMarkerController(QZMapTrackRef track, QZMapTrackSelectionRef selection,
                                   std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer,
                                   bool visible);
    ~QZMapSelectionMarkerController() override;
    QZMapSelectionMarkerController(const QZMapSelectionMarkerController&) = delete;
    QZMapSelectionMarkerController& operator=(const QZMapSelectionMarkerController&) = delete;

    static std::shared_ptr<QZMapSelectionMarkerController>
    mapSelectionMarkersWithMapTrack(QZMapTrackRef track, QZMapTrackSelectionRef selection,
                                    std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer,
                                    bool visible);

    const QZMapTrackSelectionRef& trackSelection() const { return m_trackSelection; }
    const std::shared_ptr<QZMapSelectionMarker>& startMarker() const { return m_startMarker; }
    const std::shared_ptr<QZMapSelectionMarker>& endMarker() const { return m_endMarker; }
    const std::shared_ptr<QZMapSelectionMultilineMetricMarker>& metricMarker() const { return m_metricMarker; }
    bool isHidden() const { return m_isHidden; }

    // Takes the three markers' layers off the map.
    void prepareRemovalFromMap();

    // The first visible coordinate at index + direction, index + 2 × direction, … or null.
    Ref<QZMapCoordinate> nextVisibleCoordinateFromIndex(qint64 index, int direction) const;
    // The same, falling back to the other direction (and then setting `reversedOrientation`).
    Ref<QZMapCoordinate> nextVisibleCoordinateFromIndex(qint64 index, int direction, bool* reversedOrientation) const;

    // Puts the handles on the selection's ends; the metric marker follows when a handle changed.
    void updateIndexes();
    void updateHighlights();
    // Shows the markers again and places each that has a coordinate.
    void updateMarkerLocation();
    void hide();

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    Ref<QZMapCoordinate> coordinateAtIndex(qint64 index) const;
    // Sets the marker's coordinate and reference when either differs; true when it did.
    bool placeHandle(QZMapSelectionMarker& marker, const Ref<QZMapCoordinate>& coordinate,
                     const Ref<QZMapCoordinate>& reference);

    QZMapTrackRef m_track;
    QZMapTrackSelectionRef m_trackSelection;
    std::shared_ptr<QZMapSelectionMarker> m_startMarker;
    std::shared_ptr<QZMapSelectionMarker> m_endMarker;
    std::shared_ptr<QZMapSelectionMultilineMetricMarker> m_metricMarker;
    bool m_isHidden;
};
