#pragma once

#include "framework/map/QZDBScan.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapPlaceMarker.h"

#include <memory>
#include <variant>
#include <vector>

class QZMap;
class QZMapPlace;
using QZMapPlaceRef = std::shared_ptr<QZMapPlace>;
// The members of a cluster in place order; the first is the one shown for it.
using QZMapPlaceCluster = std::vector<QZMapPlaceRef>;
// What a place stands for: an application object (an activity), or a coordinate the user picked.
using QZMapPlaceRepresentedObject = std::variant<std::shared_ptr<void>, Ref<QZMapCoordinate>>;

// A labelled point the application puts on a map, with its marker while it is shown. Places
// close together on screen form a cluster, shown by one of them with the count of all. Made
// with std::make_shared: clusters hold their members.
class QZMapPlace : public QZMapObject, public QZDBScanObject, public std::enable_shared_from_this<QZMapPlace> {
public:
    QZMapPlace(Ref<QZMapCoordinate> coordinate, Ref<QZMapExtents> extents, const QString& label,
               const platform::Color& color, QZMapPlaceRepresentedObject representedObject,
               std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);
    ~QZMapPlace() override;

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    const Ref<QZMapExtents>& extents() const { return m_extents; }
    const QString& label() const { return m_label; }
    const platform::Color& color() const { return m_color; }
    const QZMapPlaceRepresentedObject& representedObject() const { return m_representedObject; }
    // The identity a place is known by: its represented object's address.
    const void* representedObjectKey() const;
    bool representsCoordinate() const { return std::holds_alternative<Ref<QZMapCoordinate>>(m_representedObject); }
    const std::shared_ptr<QZMapPlaceMarker>& marker() const { return m_marker; }
    const std::shared_ptr<const QZMapPlaceCluster>& cluster() const { return m_cluster; }
    bool representsCluster() const { return m_representsCluster; }

    // Makes the marker when there is none; a coordinate's place gets the add-place marker.
    const std::shared_ptr<QZMapPlaceMarker>& addToMap();
    void removeFromMap();
    void updateCoordinateWithMap(const QZMap& map);
    void updatePlaceWithCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents);
    QPointF mapPoint() const override;
    // A finite position on the map: places without one are never shown nor clustered.
    bool hasMapPosition() const;
    bool isVisibleOnMap() const;
    bool isNearPoint(QPointF point) const;
    void activate();
    void deactivate();
    // Joining or leaving a cluster, or a new count, wobbles the marker once.
    void setCluster(std::shared_ptr<const QZMapPlaceCluster> cluster, bool representsCluster);
    // The cluster's colours with their counts; none when fewer than two colours differ.
    static QZMapPlaceColorInfo clusterInfoWithCluster(const QZMapPlaceCluster* cluster);

private:
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapExtents> m_extents;
    QString m_label;
    platform::Color m_color;
    QZMapPlaceRepresentedObject m_representedObject;
    platform::Layer* m_parentLayer;
    std::shared_ptr<QZMapPlaceMarker> m_marker;
    std::shared_ptr<const QZMapPlaceCluster> m_cluster;
    bool m_representsCluster = false;
};
