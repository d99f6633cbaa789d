/*
 * Keeps one application place's coordinate, label, colour and marker. addToMap makes the marker
 * lazily and refreshes its cluster colours and count. setCluster pushes later cluster changes to
 * it. updateCoordinateWithMap converts the coordinate to a map point and moves the marker.
 * hasMapPosition decides whether a place has a usable position at all. The marker is built on this
 * place's own coordinate reference, and the destructor takes its layer off the map.
 */
#include "framework/map/QZMapPlace.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapCoordinatePlaceMarker.h"

#include <cmath>

namespace {

// Length of the wobble that marks a change of cluster membership or count.
constexpr double kClusterChangeWobbleDuration = 0.08;

} // namespace

QZMapPlace::QZMapPlace(Ref<QZMapCoordinate> coordinate, Ref<QZMapExtents> extents, const QString& label,
                       const platform::Color& color, QZMapPlaceRepresentedObject representedObject,
                       std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer)
    : QZMapObject(std::move(preferences)), m_coordinate(std::move(coordinate)), m_extents(std::move(extents)),
      m_label(label), m_color(color), m_representedObject(std::move(representedObject)), m_parentLayer(parentLayer)
{
}

QZMapPlace::~QZMapPlace()
{
    // Takes the marker's layer off the map, so a destroyed place leaves nothing drawn behind.
    removeFromMap();
}

const void* QZMapPlace::representedObjectKey() const
{
    // Either alternative yields its raw pointer, so two places standing for the same object share
    // a key.
    return std::visit([](const auto& object) -> const void* { return object.get(); }, m_representedObject);
}

const std::shared_ptr<QZMapPlaceMarker>& QZMapPlace::addToMap()
{
    // Made only once, and only with a coordinate; later calls reuse the marker and just refresh
    // it.
    if (!m_marker && m_coordinate) {
        if (representsCoordinate())
            m_marker = std::make_shared<QZMapCoordinatePlaceMarker>(m_coordinate, preferences(), m_parentLayer);
        else
            m_marker = std::make_shared<QZMapPlaceMarker>(m_coordinate, preferences(), m_parentLayer);
        m_marker->setMarkerText(m_label);
        m_marker->setTintColor(m_color);
    }
    if (m_marker) {
        // A cluster of one is treated like no cluster for colours, but its size is still passed on
        // as the count below.
        const bool clustered = m_cluster && m_cluster->size() >= 2;
        m_marker->setColorInfo(clustered ? clusterInfoWithCluster(m_cluster.get()) : QZMapPlaceColorInfo());
        m_marker->setNumberOfRepresentingPlaces(m_cluster ? qint64(m_cluster->size()) : 0);
    }
    return m_marker;
}

void QZMapPlace::removeFromMap()
{
    if (m_marker)
        m_marker->removeLayer();
    m_marker.reset();
}

void QZMapPlace::updateCoordinateWithMap(const QZMap& map)
{
    if (!m_coordinate)
        return;
    m_coordinate->setMapPoint(map.devicePointForCoordinate(*m_coordinate));
    if (m_marker)
        m_marker->moveIntoPlaceWithAnimation(false);
}

void QZMapPlace::updatePlaceWithCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents)
{
    m_extents = std::move(extents);
    // The extents are replaced even when the coordinate is unchanged. The coordinate object is
    // changed in place, not swapped, so the marker built from it sees the new values. The map
    // point is left for updateCoordinateWithMap to recompute.
    if (!m_coordinate || m_coordinate->isEqualToCoordinate(coordinate, true))
        return;
    m_coordinate->setLongitude(coordinate.longitude());
    m_coordinate->setLatitude(coordinate.latitude());
    m_coordinate->setAltitude(coordinate.altitude());
}

QPointF QZMapPlace::mapPoint() const
{
    // Returns NaN coordinates for a place with no usable position, so callers can tell it apart
    // from a real point.
    return m_coordinate && hasMapPosition() ? m_coordinate->mapPoint() : QPointF(NAN, NAN);
}

bool QZMapPlace::hasMapPosition() const
{
    if (!m_coordinate)
        return false;
    const QPointF point = m_coordinate->mapPoint();
    // Both the geographic values and the converted map point must be finite; a place not yet
    // converted by updateCoordinateWithMap can fail here.
    return std::isfinite(m_coordinate->latitude()) && std::isfinite(m_coordinate->longitude()) &&
           std::isfinite(point.x()) && std::isfinite(point.y());
}

bool QZMapPlace::isVisibleOnMap() const
{
    return m_marker && !m_marker->isHidden();
}

bool QZMapPlace::isNearPoint(QPointF point) const
{
    if (!isVisibleOnMap())
        return false;
    const QSizeF size = m_marker->layerSize();
    // The layer position is its corner, so half the size is added to reach the centre.
    const QPointF centre = m_marker->layerPosition() + QPointF(size.width() / 2.0, size.height() / 2.0);
    const QPointF d = point - centre;
    // A circular hit area of the marker's diameter, not its square layer.
    return std::hypot(d.x(), d.y()) < m_marker->diameter() / 2.0;
}

void QZMapPlace::activate()
{
    // Calls through only when the state actually changes, so repeated activation does nothing.
    if (m_marker && !m_marker->isActive())
        m_marker->activate();
}

void QZMapPlace::deactivate()
{
    if (m_marker && m_marker->isActive())
        m_marker->deactivate();
}

void QZMapPlace::setCluster(std::shared_ptr<const QZMapPlaceCluster> cluster, bool representsCluster)
{
    // True on joining a cluster from none, or leaving one for none; moving between two clusters is
    // caught by the count comparison below.
    const bool joined = static_cast<bool>(m_cluster) != static_cast<bool>(cluster);
    m_cluster = std::move(cluster);
    m_representsCluster = representsCluster;
    if (!m_marker)
        return;
    const qint64 old = m_marker->numberOfRepresentingPlaces();
    const qint64 count = m_cluster ? qint64(m_cluster->size()) : 0;
    // Unlike addToMap, colours here follow the representsCluster flag rather than the cluster's
    // size.
    m_marker->setColorInfo(representsCluster ? clusterInfoWithCluster(m_cluster.get()) : QZMapPlaceColorInfo());
    m_marker->setNumberOfRepresentingPlaces(count);
    if (joined || old != count) {
        m_marker->moveIntoPlaceWithAnimation(false);
        m_marker->wobbleWithDuration(kClusterChangeWobbleDuration, {}, {});
    }
}

QZMapPlaceColorInfo QZMapPlace::clusterInfoWithCluster(const QZMapPlaceCluster* cluster)
{
    QZMapPlaceColorInfo info;
    if (!cluster)
        return info;
    // Colours are counted in the order they first appear: members coloured A, A, B give [(A, 2),
    // (B, 1)].
    for (const QZMapPlaceRef& member : *cluster) {
        // Null members and members without a colour are left out of the counts.
        if (!member || !member->color())
            continue;
        auto found = std::find_if(info.begin(), info.end(), [&](const auto& entry) { return entry.first == member->color(); });
        if (found == info.end())
            info.emplace_back(member->color(), 1);
        else
            ++found->second;
    }
    // One colour alone gives no info, so the marker draws no pie for a cluster of one colour.
    return info.size() < 2 ? QZMapPlaceColorInfo() : info;
}
