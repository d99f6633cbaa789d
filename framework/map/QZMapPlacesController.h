#pragma once

#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapPlace.h"
#include "platform/core/Timer.h"

#include <QHash>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QZMap;

// The places of one map, keyed by the objects they represent, in the order they were added.
// It clusters places closer than 15 view points, shows one place per cluster, reveals new
// places in animated batches over twenty timer ticks, and tracks the place under the pointer.
// Main thread only.
class QZMapPlacesController : public QZMapObject {
public:
    static constexpr double kClusterDistance = 15.0;
    static constexpr double kRevealInterval = 0.05;
    static constexpr int kRevealTicks = 20;

    QZMapPlacesController(std::shared_ptr<QZMap> map, std::shared_ptr<QZMapPreferences> preferences,
                          platform::Layer* parentLayer);
    ~QZMapPlacesController() override;

    bool hasPlaces() const { return !m_placeOrder.empty(); }
    // In the order they were added.
    const std::vector<QZMapPlaceRef>& allPlaces() const { return m_placeOrder; }
    static const void* placesKeyForRepresentedObject(const QZMapPlaceRepresentedObject& object);

    // The known place of the object (updated when asked), or a new one, not yet added.
    QZMapPlaceRef makePlaceAtCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents,
                                        const QString& label, const platform::Color& color,
                                        QZMapPlaceRepresentedObject representedObject, bool updateIfExisting);

    // Replaces the places and shows those inside the extents.
    void revealPlaces(const std::vector<QZMapPlaceRef>& places, const QZMapExtents& extents, bool animated);
    // After a move of the map: shows and hides places for the new extents.
    void updatePlacesInExtents(const QZMapExtents& extents);
    void updateCoordinatesAndClusters(bool recluster);
    bool needsClusterUpdate() const { return m_needsClusterUpdate; }
    void setNeedsClusterUpdate(bool needs) { m_needsClusterUpdate = needs; }
    void updateClustersIfNeeded();
    void buildClusters();
    void removeAllWithCompletionHandler(std::function<void()> completion = {});
    // None for no places.
    Ref<QZMapExtents> fullExtentsForPlaces() const;
    bool containsOnlyPlacesRepresentingCoordinates() const;

    // Pointer tracking.
    void activatePlaceAtMapPoint(QPointF point);
    void deactivatePlace();
    // The represented objects of the active place's cluster (or of the place alone) when the
    // active place lies under the point.
    bool isActivePlaceAtPoint(QPointF point, std::vector<QZMapPlaceRepresentedObject>* representingObjects) const;
    QZMapPlace* activePlace() const { return m_activePlace; }

    // Replacing the set of places.
    void beginUpdate();
    void addPlace(const QZMapPlaceRef& place);
    void endUpdate();
    void setNewPlaces(const std::vector<QZMapPlaceRef>& places);

    // Revealing.
    void revealNewPlaces(const std::vector<QZMapPlaceRef>& places, const QZMapExtents& extents,
                         bool removePlacesOutsideExtents, bool animated);
    void revealNextPlaces(std::vector<QZMapPlaceRef>& places, bool animated);
    void scheduleRevealNextPlaceInPlaces(std::vector<QZMapPlaceRef> places, double delay);
    void cancelRevealTimer();
    bool isRevealing() const { return static_cast<bool>(m_revealTimer); }
    qint64 numberOfPlacesToRevealAtOnce() const { return m_numberOfPlacesToRevealAtOnce; }

private:
    void revealNextPlaceInPlacesTimerFired();
    void forgetPlace(const QZMapPlaceRef& place);

    std::shared_ptr<QZMap> m_map;
    platform::Layer* m_parentLayer;
    QHash<const void*, QZMapPlaceRef> m_places;
    std::vector<QZMapPlaceRef> m_placeOrder;
    std::vector<QZMapPlaceRef> m_addedPlaces;
    QHash<const void*, QZMapPlaceRef> m_removedPlaces;
    qint64 m_numberOfPlacesToRevealAtOnce = 1;
    bool m_needsClusterUpdate = false;
    QZMapPlace* m_activePlace = nullptr;
    std::unique_ptr<platform::Timer> m_revealTimer;
    std::vector<QZMapPlaceRef> m_placesToReveal;
};
