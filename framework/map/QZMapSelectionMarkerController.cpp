/*
 * Keeps a start handle, an end handle and a metric marker in step with a track selection. It
 * observes four selection keys under two contexts. Index changes re-place the handles, each
 * oriented by the nearest visible track coordinate beside it, and move the metric marker to the
 * end. Highlight changes resize the handles. m_isHidden stops any marker from being shown: hide()
 * sets it, updateMarkerLocation() clears it. Observers added in the constructor are removed in the
 * destructor.
 */
#include "framework/map/QZMapSelectionMarkerController.h"

#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapSelectionMarker.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"

namespace {

// The contexts are compared by address in observeValueForKeyPath, not by content.
constexpr char kSelectionIndexesContext[] = "kQZMapSelectionMarkerControllerIndexesContext";
constexpr char kSelectionHighlightsContext[] = "kQZMapSelectionMarkerControllerHighlightsContext";

const QString kSelectionStartIndexKey = QStringLiteral("startIndex");
const QString kSelectionEndIndexKey = QStringLiteral("endIndex");
const QString kSelectionStartHighlitKey = QStringLiteral("startHighlit");
const QString kSelectionEndHighlitKey = QStringLiteral("endHighlit");

} // namespace

QZMapSelectionMarkerController::QZMapSelectionMarkerController(QZMapTrackRef track, QZMapTrackSelectionRef selection,
                                                               std::shared_ptr<QZMapPreferences> preferences,
                                                               platform::Layer* parentLayer, bool visible)
    : QZMapObject(preferences), m_track(std::move(track)), m_trackSelection(std::move(selection)),
      m_startMarker(std::make_shared<QZMapSelectionMarker>(preferences, parentLayer)),
      m_endMarker(std::make_shared<QZMapSelectionMarker>(preferences, parentLayer)),
      m_metricMarker(std::make_shared<QZMapSelectionMultilineMetricMarker>(nullptr, nullptr, nullptr, preferences,
                                                                           parentLayer)),
      m_isHidden(!visible)
{
    // Preferences are dereferenced here without a check, so they must not be null.
    m_metricMarker->setTintColor(preferences->trackSelectionColor());
    m_trackSelection->addObserver(this, kSelectionStartIndexKey, 0, kSelectionIndexesContext);
    m_trackSelection->addObserver(this, kSelectionEndIndexKey, 0, kSelectionIndexesContext);
    m_trackSelection->addObserver(this, kSelectionStartHighlitKey, 0, kSelectionHighlightsContext);
    m_trackSelection->addObserver(this, kSelectionEndHighlitKey, 0, kSelectionHighlightsContext);
}

QZMapSelectionMarkerController::~QZMapSelectionMarkerController()
{
    m_trackSelection->removeObserver(this, kSelectionStartIndexKey, kSelectionIndexesContext);
    m_trackSelection->removeObserver(this, kSelectionEndIndexKey, kSelectionIndexesContext);
    m_trackSelection->removeObserver(this, kSelectionStartHighlitKey, kSelectionHighlightsContext);
    m_trackSelection->removeObserver(this, kSelectionEndHighlitKey, kSelectionHighlightsContext);
}

std::shared_ptr<QZMapSelectionMarkerController> QZMapSelectionMarkerController::mapSelectionMarkersWithMapTrack(
    QZMapTrackRef track, QZMapTrackSelectionRef selection, std::shared_ptr<QZMapPreferences> preferences,
    platform::Layer* parentLayer, bool visible)
{
    return std::make_shared<QZMapSelectionMarkerController>(std::move(track), std::move(selection),
                                                            std::move(preferences), parentLayer, visible);
}

void QZMapSelectionMarkerController::prepareRemovalFromMap()
{
    m_startMarker->removeLayer();
    m_endMarker->removeLayer();
    m_metricMarker->removeLayer();
}

void QZMapSelectionMarkerController::observeValueForKeyPath(const QString&, platform::Object*,
                                                            const platform::KeyValueChange&, const void* context)
{
    if (context == kSelectionIndexesContext)
        updateIndexes();
    else if (context == kSelectionHighlightsContext)
        updateHighlights();
}

Ref<QZMapCoordinate> QZMapSelectionMarkerController::coordinateAtIndex(qint64 index) const
{
    // Returns null when there is no track or the index lies outside it.
    if (!m_track || index < 0 || index >= qint64(m_track->size()))
        return nullptr;
    return (*m_track)[size_t(index)];
}

Ref<QZMapCoordinate> QZMapSelectionMarkerController::nextVisibleCoordinateFromIndex(qint64 index, int direction) const
{
    if (!m_track || direction == 0)
        return nullptr;
    const qint64 count = qint64(m_track->size());
    // The search starts beside the index and leaves the index itself out; e.g. index 5 with
    // direction -1 checks 4, 3 and so on down to 0.
    for (qint64 i = index + direction; i >= 0 && i < count; i += direction) {
        const auto& coordinate = (*m_track)[size_t(i)];
        if (coordinate->visible())
            return coordinate;
    }
    return nullptr;
}

Ref<QZMapCoordinate> QZMapSelectionMarkerController::nextVisibleCoordinateFromIndex(qint64 index, int direction,
                                                                                    bool* reversedOrientation) const
{
    if (auto found = nextVisibleCoordinateFromIndex(index, direction))
        return found;
    // With no visible coordinate on the asked side, the other side is tried and the flag is set;
    // the flag is only ever set here, never cleared.
    auto found = nextVisibleCoordinateFromIndex(index, -direction);
    if (found && reversedOrientation)
        *reversedOrientation = true;
    return found;
}

bool QZMapSelectionMarkerController::placeHandle(QZMapSelectionMarker& marker, const Ref<QZMapCoordinate>& coordinate,
                                                 const Ref<QZMapCoordinate>& reference)
{
    // Returns false when both the coordinate and the reference are unchanged, which lets
    // updateIndexes skip the metric marker.
    if (marker.coordinate() == coordinate && marker.previousCoordinate() == reference)
        return false;
    marker.setCoordinate(coordinate);
    marker.setPreviousCoordinate(reference);
    if (!m_isHidden) {
        if (coordinate)
            marker.moveIntoPlaceWithAnimation(false);
        else
            marker.hide(); // an index outside the track has nothing to stand on
    }
    return true;
}

void QZMapSelectionMarkerController::updateIndexes()
{
    const qint64 start = m_trackSelection->startIndex();
    const qint64 end = m_trackSelection->endIndex();
    // A selection whose start lies after its end runs backwards along the track.
    const int direction = start <= end ? 1 : -1;
    bool reversed = false;
    const auto startCoordinate = coordinateAtIndex(start);
    // The start handle looks for its reference toward the end, and the end handle looks away from
    // the start, so both references lie beyond the selected span's ends.
    const auto startReference = nextVisibleCoordinateFromIndex(start, direction, &reversed);
    const auto endCoordinate = coordinateAtIndex(end);
    const auto endReference = nextVisibleCoordinateFromIndex(end, -direction, &reversed);
    const bool startChanged = placeHandle(*m_startMarker, startCoordinate, startReference);
    const bool endChanged = placeHandle(*m_endMarker, endCoordinate, endReference);
    // The metric marker is updated only when at least one handle moved.
    if (!startChanged && !endChanged)
        return;
    m_metricMarker->setCoordinate(endCoordinate);
    m_metricMarker->setPreviousCoordinate(endReference);
    // Backward selections invert the metric marker's idea of track orientation.
    m_metricMarker->setInvertTrackOrientation(direction == -1);
    if (!m_isHidden) {
        if (endCoordinate)
            m_metricMarker->moveIntoPlaceWithAnimation(false);
        else
            m_metricMarker->hide();
    }
}

void QZMapSelectionMarkerController::updateHighlights()
{
    m_startMarker->setHighlit(m_trackSelection->startHighlit());
    m_endMarker->setHighlit(m_trackSelection->endHighlit());
}

void QZMapSelectionMarkerController::updateMarkerLocation()
{
    // Showing again clears the flag; only markers that already have a coordinate are moved into
    // place.
    m_isHidden = false;
    if (m_startMarker->coordinate())
        m_startMarker->moveIntoPlaceWithAnimation(false);
    if (m_endMarker->coordinate())
        m_endMarker->moveIntoPlaceWithAnimation(false);
    if (m_metricMarker->coordinate())
        m_metricMarker->moveIntoPlaceWithAnimation(false);
}

void QZMapSelectionMarkerController::hide()
{
    // While set, index updates still record coordinates but do not move or hide markers, until
    // updateMarkerLocation is called.
    m_isHidden = true;
    m_startMarker->hide();
    m_endMarker->hide();
    m_metricMarker->hide();
}
