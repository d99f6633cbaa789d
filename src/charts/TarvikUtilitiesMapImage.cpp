/*
 * Draws maps into images off-screen. Each call makes a map view of the given size and attaches a
 * track view controller to it. It shows either one activity's track or the places of several
 * activities, then captures the image with synchronous tile loading. MapImageTileDeadline wraps
 * the show-and-capture step, so the whole image waits for tiles no longer than one time-out. That
 * time-out is shared by all calls through a file-wide optional that setMapImageRequestTimeout
 * sets. The controller is detached from the view before the image is returned.
 */
#include "src/charts/TarvikUtilities.h"

#include "framework/common/URLRequestCancellation.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapRequest.h"
#include "framework/map/QZMapTileCache.h"
#include "framework/map/QZMapView.h"
#include "src/charts/TrackViewManagementController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Empty means QZMapRequest::kDefaultTimeout. It is read both for each cache's request time-out and
// for the overall deadline, so one setting changes both.
std::optional<double> g_mapImageRequestTimeout;

const QString kMapImageCacheKey = QStringLiteral("cache");
const QString kMapImageOverlayCacheKey = QStringLiteral("overlayCache");

// Synchronous tile loading asks for one tile after the other, each for up to the request
// time-out: against a silent host a map of twenty tiles would block for minutes. This bounds
// the whole image by one time-out: a watch thread cancels the requests of the map's caches
// (made for this image alone) when it ends, and the tiles still missing keep their placeholders.
class MapImageTileDeadline : public platform::KeyValueObserver {
public:
    // Observers are added before the caches are first adopted, so a cache the map swaps in
    // afterwards is still adopted. The watch thread waits until the destructor sets m_finished or
    // the deadline passes. Only on time-out does it set m_expired and cancel every cancellation
    // adopted so far, under the same mutex that adoptCaches takes.
    MapImageTileDeadline(QZMap& map, double seconds) : m_map(map)
    {
        m_map.addObserver(this, kMapImageCacheKey);
        m_map.addObserver(this, kMapImageOverlayCacheKey);
        adoptCaches();
        m_watch = std::thread([this, seconds] {
            std::unique_lock lock(m_mutex);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            if (m_condition.wait_until(lock, deadline, [this] { return m_finished; }))
                return;
            m_expired = true;
            for (const auto& cancellation : m_cancellations)
                cancellation->cancel();
        });
    }
    // The lock and notify wake the watch thread, which then returns without cancelling. Joining
    // before the observers are removed means the thread no longer reads the members once the
    // object is destroyed.
    ~MapImageTileDeadline() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_condition.notify_all();
        m_watch.join();
        m_map.removeObserver(this, kMapImageCacheKey);
        m_map.removeObserver(this, kMapImageOverlayCacheKey);
    }
    MapImageTileDeadline(const MapImageTileDeadline&) = delete;
    MapImageTileDeadline& operator=(const MapImageTileDeadline&) = delete;

    // A change of either key re-adopts both caches. A cache adopted before gets its time-out set
    // again and its cancellation appended again.
    void observeValueForKeyPath(const QString&, platform::Object*, const platform::KeyValueChange&, const void*) override
    {
        adoptCaches();
    }

private:
    // A cache made after the deadline sends nothing at all.
    void adoptCaches()
    {
        for (QZMapTileCache* cache : {m_map.cache().get(), m_map.overlayCache().get()}) {
            if (!cache)
                continue;
            cache->setRequestTimeout(g_mapImageRequestTimeout.value_or(QZMapRequest::kDefaultTimeout));
            std::shared_ptr<URLRequestCancellation> cancellation = cache->urlService().cancellation();
            std::lock_guard lock(m_mutex);
            if (m_expired)
                cancellation->cancel();
            m_cancellations.push_back(std::move(cancellation));
        }
    }

    QZMap& m_map;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<std::shared_ptr<URLRequestCancellation>> m_cancellations;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watch;
};

void prepareMapForImage(QZMapView& mapView)
{
    QZMapPreferences& preferences = *mapView.preferences();
    mapView.controller()->setControlsHidden(true, false);
    preferences.setAnimateZoomToPlaces(false);
    preferences.setAnimateZoomToTrack(false);
    preferences.setSynchronousTileLoading(true);
}

platform::Image mapImage(TrackViewManagementController& manager, QZMapView& mapView,
                         const std::function<void()>& show)
{
    manager.setMapView(&mapView);
    prepareMapForImage(mapView);
    platform::Image image;
    {
        // The deadline spans showing, startup and capture, and it is destroyed before the view is
        // detached. The watch thread has therefore been joined before the function returns.
        MapImageTileDeadline deadline(mapView.controller()->map(),
                                      g_mapImageRequestTimeout.value_or(QZMapRequest::kDefaultTimeout));
        show();
        mapView.controller()->startup();
        image = mapView.controller()->imageRepresentation();
    }
    manager.setMapView(nullptr);
    return image;
}

} // namespace

void TarvikUtilities::setMapImageRequestTimeout(std::optional<double> seconds)
{
    g_mapImageRequestTimeout = seconds;
}

platform::Image TarvikUtilities::mapImageForActivity(const ActivityRef& activity,
                                                     const platform::Ref<TarvikAthlete>& athlete,
                                                     TarvikDocumentPreferences* preferences, QSizeF size)
{
    if (!activity || !preferences || size.isEmpty())
        return {};
    QZMapView mapView(QRectF(QPointF(0, 0), size));
    // Activities whose data is not TarvikData are shown without segments or an activity type
    // store.
    const auto* data = dynamic_cast<const TarvikData*>(activity->tarvikData());
    TrackViewManagementController manager(nullptr, preferences->variableConfiguration(), athlete,
                                          data ? data->segments() : nullptr,
                                          data ? data->activityTypeStore() : nullptr, nullptr, 0.0);
    return mapImage(manager, mapView, [&] { manager.showActivities({activity}, {}); });
}

platform::Image TarvikUtilities::mapImageForActivities(const QList<ActivityRef>& activities,
                                                       const platform::Ref<TarvikActivityTypes>& activityTypes,
                                                       TarvikDocumentPreferences* preferences, QSizeF size)
{
    // An empty activity list is not rejected here: only missing preferences or an empty size
    // return an empty image.
    if (!preferences || size.isEmpty())
        return {};
    QZMapView mapView(QRectF(QPointF(0, 0), size));
    TrackViewManagementController manager(nullptr, preferences->variableConfiguration(), nullptr, nullptr,
                                          activityTypes, nullptr, 0.0);
    return mapImage(manager, mapView, [&] {
        // No track is shown, only the places of the given activities.
        manager.showActivities({}, {});
        manager.showPlacesForActivities(activities, true, false);
    });
}
