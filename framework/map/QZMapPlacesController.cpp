/*
 * Keeps a map's places in a hash keyed by the address each represented object holds, plus a vector
 * in the order they were added, and drives their clustering, revealing, removal and pointer
 * activation. A replacement runs beginUpdate, then addPlace for each place, then endUpdate, which
 * forgets every place the new set did not mention; setNewPlaces wraps that sequence and then
 * reclusters. Clustering hands the ordered places to QZDBScan and marks the first member of each
 * cluster as the one drawn. Revealing decides, place by place, whether to add or remove its marker
 * for given extents, and an animated reveal is spread over a repeating timer that drains
 * m_placesToReveal in batches. The active place is a raw pointer that is dropped whenever the set
 * of places changes.
 */
#include "framework/map/QZMapPlacesController.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapLog.h"
#include "platform/core/Log.h"
#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds for the grow and the shrink phase of each batch's reveal animation, and for the wobble
// that follows them.
constexpr double kRevealGrowDuration = 0.2;
constexpr double kRevealShrinkDuration = 0.08;
constexpr double kRevealWobbleDuration = 0.08;

} // namespace

QZMapPlacesController::QZMapPlacesController(std::shared_ptr<QZMap> map, std::shared_ptr<QZMapPreferences> preferences,
                                             platform::Layer* parentLayer)
    : QZMapObject(std::move(preferences)), m_map(std::move(map)), m_parentLayer(parentLayer)
{
}

QZMapPlacesController::~QZMapPlacesController()
{
    // Takes every marker off the map and clears every cluster link before the controller goes; no
    // handler is passed, so no transaction is opened.
    removeAllWithCompletionHandler();
}

const void* QZMapPlacesController::placesKeyForRepresentedObject(const QZMapPlaceRepresentedObject& object)
{
    // The key is the raw pointer held by whichever alternative the variant carries, so two
    // variants holding the same object map to the same place; the pointer is only compared here,
    // never dereferenced.
    return std::visit([](const auto& held) -> const void* { return held.get(); }, object);
}

QZMapPlaceRef QZMapPlacesController::makePlaceAtCoordinate(const QZMapCoordinate& coordinate, Ref<QZMapExtents> extents,
                                                           const QString& label, const platform::Color& color,
                                                           QZMapPlaceRepresentedObject representedObject,
                                                           bool updateIfExisting)
{
    // A place already stored under the object's key is reused. With updateIfExisting it is moved
    // to the new coordinate and extents; otherwise the passed values are dropped. The label and
    // colour of a known place are never changed here.
    if (const QZMapPlaceRef known = m_places.value(placesKeyForRepresentedObject(representedObject))) {
        if (updateIfExisting)
            known->updatePlaceWithCoordinate(coordinate, std::move(extents));
        return known;
    }
    // The new place gets its own copy of the coordinate and is not stored: it joins m_places only
    // once it is passed to addPlace.
    return std::make_shared<QZMapPlace>(coordinate.copy(), std::move(extents), label, color,
                                        std::move(representedObject), preferences(), m_parentLayer);
}

// Replacing ---------------------------------------------------------------------------------

void QZMapPlacesController::beginUpdate()
{
    m_addedPlaces.clear();
    // Every current place starts out marked for removal. Each addPlace takes its key back out, so
    // whatever is left at endUpdate is what the caller did not mention. The active place is
    // dropped because it may be among those.
    m_removedPlaces = m_places;
    m_activePlace = nullptr;
}

void QZMapPlacesController::addPlace(const QZMapPlaceRef& place)
{
    if (!place)
        return;
    const void* key = place->representedObjectKey();
    // One place per represented object: a second one for it is ignored.
    if (!m_places.contains(key)) {
        m_places.insert(key, place);
        m_placeOrder.push_back(place);
        m_addedPlaces.push_back(place);
    }
    // The key leaves the removal set even when the place was already known, and that is how an
    // existing place survives the update.
    m_removedPlaces.remove(key);
    m_activePlace = nullptr;
}

void QZMapPlacesController::forgetPlace(const QZMapPlaceRef& place)
{
    // Takes the marker off the map and clears the cluster link before the hash entry goes;
    // m_placeOrder is pruned separately, in endUpdate.
    place->removeFromMap();
    place->setCluster(nullptr, false);
    m_places.remove(place->representedObjectKey());
}

void QZMapPlacesController::endUpdate()
{
    for (const QZMapPlaceRef& place : std::as_const(m_removedPlaces))
        forgetPlace(place);
    // m_placeOrder is filtered with the same m_removedPlaces keys that the loop above used, so
    // that set may be cleared only after this step.
    if (!m_removedPlaces.isEmpty())
        std::erase_if(m_placeOrder, [this](const QZMapPlaceRef& place) {
            return m_removedPlaces.contains(place->representedObjectKey());
        });
    m_addedPlaces.clear();
    m_removedPlaces.clear();
}

void QZMapPlacesController::setNewPlaces(const std::vector<QZMapPlaceRef>& places)
{
    beginUpdate();
    for (const QZMapPlaceRef& place : places) {
        addPlace(place);
        // Each place's coordinate is refreshed for the current map as it is added, so
        // buildClusters at the end works on up-to-date positions.
        if (place && m_map)
            place->updateCoordinateWithMap(*m_map);
    }
    endUpdate();
    buildClusters();
}

// Clusters ----------------------------------------------------------------------------------

void QZMapPlacesController::buildClusters()
{
    // The scan receives the places in the order they were added. The static_casts below rely on
    // every object being a QZMapPlace.
    std::vector<QZDBScanObject*> objects;
    objects.reserve(m_placeOrder.size());
    for (const QZMapPlaceRef& place : m_placeOrder)
        objects.push_back(place.get());
    QZDBScan scan(std::move(objects));
    // kClusterDistance (15) is the epsilon: places lying within it of one another end up in a
    // shared cluster.
    scan.makeClustersWithEpsilon(kClusterDistance);
    for (const QZDBScan::Cluster& members : scan.resultClusters()) {
        auto cluster = std::make_shared<QZMapPlaceCluster>();
        cluster->reserve(members.size());
        for (QZDBScanObject* member : members)
            cluster->push_back(static_cast<QZMapPlace*>(member)->shared_from_this());
        // The first member in place order stands for the cluster.
        for (size_t i = 0; i < cluster->size(); ++i)
            (*cluster)[i]->setCluster(cluster, i == 0);
    }
    // Places outside every cluster have their link cleared, which also undoes a cluster left over
    // from an earlier build.
    for (QZDBScanObject* single : scan.resultUnclustered())
        static_cast<QZMapPlace*>(single)->setCluster(nullptr, false);
    // The flag is cleared only here, so updateClustersIfNeeded rebuilds once after each
    // setNeedsClusterUpdate(true).
    m_needsClusterUpdate = false;
}

void QZMapPlacesController::updateClustersIfNeeded()
{
    if (m_needsClusterUpdate)
        buildClusters();
}

void QZMapPlacesController::updateCoordinatesAndClusters(bool recluster)
{
    // With no places there is nothing to update, not even a recluster.
    if (!hasPlaces())
        return;
    if (m_map)
        for (const QZMapPlaceRef& place : m_placeOrder)
            place->updateCoordinateWithMap(*m_map);
    if (recluster)
        buildClusters();
}

// Showing -----------------------------------------------------------------------------------

void QZMapPlacesController::revealPlaces(const std::vector<QZMapPlaceRef>& places, const QZMapExtents& extents,
                                         bool animated)
{
    // Any earlier batch reveal is stopped first; otherwise scheduleRevealNextPlaceInPlaces would
    // refuse the new one while the old timer still exists.
    cancelRevealTimer();
    setNewPlaces(places);
    // Passing true for removePlacesOutsideExtents takes off markers from before that now lie
    // outside the extents.
    revealNewPlaces(m_placeOrder, extents, true, animated);
}

void QZMapPlacesController::updatePlacesInExtents(const QZMapExtents& extents)
{
    if (!hasPlaces())
        return;
    updateClustersIfNeeded();
    // Here visible markers outside the new extents stay unless they are hidden cluster members;
    // only a full reveal clears them.
    revealNewPlaces(m_placeOrder, extents, false, true);
}

void QZMapPlacesController::revealNewPlaces(const std::vector<QZMapPlaceRef>& places, const QZMapExtents& extents,
                                            bool removePlacesOutsideExtents, bool animated)
{
    if (places.empty())
        return;
    std::vector<QZMapPlaceRef> toReveal;
    for (const QZMapPlaceRef& place : places) {
        // A place is shown when it is unclustered or represents its cluster. Inside, not visible
        // and shown: reveal it. Visible and inside but not shown: remove it. Visible and outside:
        // remove it when asked to, or when it is not shown. All other cases are left as they are.
        const bool shown = !place->cluster() || place->representsCluster();
        const bool inside = place->hasMapPosition() && extents.containsCoordinate(*place->coordinate());
        const bool visible = place->isVisibleOnMap();
        if (inside && !visible && shown)
            toReveal.push_back(place);
        else if (visible && inside && !shown)
            place->removeFromMap();
        else if (visible && !inside && (removePlacesOutsideExtents || !shown))
            place->removeFromMap();
    }
    if (toReveal.empty())
        return;
    if (animated) {
        // Spreads the reveal over kRevealTicks ticks. For example, 45 places give ceil(45/20) = 3
        // per tick, so 15 ticks; 5 places give 1 per tick.
        m_numberOfPlacesToRevealAtOnce = qint64(std::ceil(double(toReveal.size()) / kRevealTicks));
        scheduleRevealNextPlaceInPlaces(std::move(toReveal), kRevealInterval);
    } else {
        // Without animation a single batch takes every place at once.
        m_numberOfPlacesToRevealAtOnce = std::numeric_limits<qint64>::max();
        revealNextPlaces(toReveal, false);
    }
}

void QZMapPlacesController::revealNextPlaces(std::vector<QZMapPlaceRef>& places, bool animated)
{
    // Clamped to at least 1 and at most the number left, so the last tick takes the remainder:
    // with a batch of 3 and 2 places left, it reveals 2.
    const size_t batch = size_t(std::min<qint64>(std::max<qint64>(m_numberOfPlacesToRevealAtOnce, 1),
                                                 qint64(places.size())));
    std::vector<QZMarkerRef> markers;
    for (size_t i = 0; i < batch; ++i) {
        const std::shared_ptr<QZMapPlaceMarker>& marker = places[i]->addToMap();
        // A place that yields no marker is skipped, but it still counts toward the batch and is
        // erased with it.
        if (!marker)
            continue;
        if (animated)
            markers.push_back(marker);
        else
            marker->moveIntoPlaceWithAnimation(false);
    }
    places.erase(places.begin(), places.begin() + qsizetype(batch));
    if (!animated || markers.empty())
        return;
    // The lambda copies the marker list, so the wobble phase still has the markers after this call
    // returns.
    QZMarker::revealMultipleMarkers(markers, kRevealGrowDuration, kRevealShrinkDuration, [markers] {
        QZMarker::wobbleAnimateMultipleMarkers(markers, kRevealWobbleDuration);
    });
}

void QZMapPlacesController::scheduleRevealNextPlaceInPlaces(std::vector<QZMapPlaceRef> places, double delay)
{
    // Only one reveal runs at a time; a second request is logged and its places are dropped.
    if (m_revealTimer) {
        QZMapLog::line(QStringLiteral("RevealTimer already running!"));
        return;
    }
    m_placesToReveal = std::move(places);
    // Repeats every delay seconds. The callback captures this, so the timer has to be invalidated
    // before the controller goes, which the destructor does through
    // removeAllWithCompletionHandler.
    m_revealTimer = platform::Timer::scheduled(delay, true, [this](platform::Timer&) {
        revealNextPlaceInPlacesTimerFired();
    });
}

void QZMapPlacesController::revealNextPlaceInPlacesTimerFired()
{
    platform::logLine(QStringLiteral("Fired revealTimer"));
    revealNextPlaces(m_placesToReveal, true);
    // The timer stops itself once the list is drained, which also makes isRevealing false.
    if (m_placesToReveal.empty())
        cancelRevealTimer();
}

void QZMapPlacesController::cancelRevealTimer()
{
    if (m_revealTimer)
        m_revealTimer->invalidate();
    m_revealTimer.reset();
    m_placesToReveal.clear();
}

void QZMapPlacesController::removeAllWithCompletionHandler(std::function<void()> completion)
{
    cancelRevealTimer();
    // The handler is moved into the transaction: whether to commit it must be known before.
    const bool hasCompletion = bool(completion);
    if (hasCompletion) {
        platform::Transaction::begin();
        platform::Transaction::setCompletionBlock(std::move(completion));
    }
    // When a handler was given, these removals happen between the transaction's begin and commit,
    // the same transaction the handler was set on.
    for (const QZMapPlaceRef& place : m_placeOrder) {
        place->removeFromMap();
        place->setCluster(nullptr, false);
    }
    m_places.clear();
    m_placeOrder.clear();
    m_activePlace = nullptr;
    if (hasCompletion)
        platform::Transaction::commit();
}

Ref<QZMapExtents> QZMapPlacesController::fullExtentsForPlaces() const
{
    std::vector<Ref<QZMapExtents>> extents;
    for (const QZMapPlaceRef& place : m_placeOrder)
        if (place->extents())
            extents.push_back(place->extents());
    // Places without extents are skipped, and null is returned when none has any.
    return extents.empty() ? nullptr : QZMapExtents::mapExtentsWithExtents(extents);
}

bool QZMapPlacesController::containsOnlyPlacesRepresentingCoordinates() const
{
    // True when there are no places, since all_of holds on an empty range.
    return std::all_of(m_placeOrder.begin(), m_placeOrder.end(),
                       [](const QZMapPlaceRef& place) { return place->representsCoordinate(); });
}

// Pointer tracking --------------------------------------------------------------------------

void QZMapPlacesController::activatePlaceAtMapPoint(QPointF point)
{
    // Where several places lie near the point, the first one in add order wins.
    QZMapPlace* found = nullptr;
    for (const QZMapPlaceRef& place : m_placeOrder)
        if (place->isNearPoint(point)) {
            found = place.get();
            break;
        }
    // When the same place is found again, or none again, nothing is deactivated and reactivated.
    if (found == m_activePlace)
        return;
    if (m_activePlace)
        m_activePlace->deactivate();
    m_activePlace = found;
    if (m_activePlace)
        m_activePlace->activate();
}

void QZMapPlacesController::deactivatePlace()
{
    if (m_activePlace)
        m_activePlace->deactivate();
    m_activePlace = nullptr;
}

bool QZMapPlacesController::isActivePlaceAtPoint(QPointF point,
                                                 std::vector<QZMapPlaceRepresentedObject>* representingObjects) const
{
    if (!m_activePlace || !m_activePlace->isNearPoint(point))
        return false;
    if (representingObjects) {
        representingObjects->clear();
        // For a cluster every member's object is reported, even though only the representative is
        // drawn.
        if (const auto& cluster = m_activePlace->cluster())
            for (const QZMapPlaceRef& member : *cluster)
                representingObjects->push_back(member->representedObject());
        else
            representingObjects->push_back(m_activePlace->representedObject());
    }
    return true;
}
