#pragma once

#include "src/core/model/Activity.h"
#include "src/core/model/ActivityServices.h"

#include "platform/core/FileWrapper.h"
#include "platform/core/OperationQueue.h"

#include <QHash>
#include <atomic>
#include <memory>
#include <optional>

class TarvikData;

// Loads the tracks of one document's activities on demand: in the background, one at a
// time on its own serial queue, or at once on the calling thread. The track comes from the
// package's track file or from the compressed track an activity read from an older file
// keeps with it. Requests and results are handled on the main thread.
class TarvikDataTrackCoordinator : public ActivityTrackLoader,
                                   public std::enable_shared_from_this<TarvikDataTrackCoordinator> {
public:
    // The pause before each queued load, in seconds of the platform clock.
    static constexpr double kLoadDelay = 0.1;

    // What a load needs: the activity and either its track file node or its compressed track.
    struct LoadInfo {
        platform::Ref<Activity> activity;
        platform::FileWrapperRef wrapper;
        std::optional<QByteArray> compressedCache;
        bool loadImmediately = false;
        // Names the queued load (0 for loads on the calling thread).
        quint64 ticket = 0;
    };
    struct LoadResult {
        platform::Ref<Activity> activity;
        TrackRef track;
        quint64 ticket = 0;
    };

    // `owner` (not retained) answers the track file nodes.
    explicit TarvikDataTrackCoordinator(TarvikData* owner);
    ~TarvikDataTrackCoordinator() override;
    TarvikDataTrackCoordinator(const TarvikDataTrackCoordinator&) = delete;
    TarvikDataTrackCoordinator& operator=(const TarvikDataTrackCoordinator&) = delete;

    // ---- ActivityTrackLoader ----
    void makeTrackAvailableForActivity(Activity& activity) override;
    void makeTrackAvailableForActivityImmediately(Activity& activity) override;
    void makeTracksAvailableForActivitiesImmediately(const QList<Activity*>& activities) override;
    TrackRef loadTrackForActivityImmediately(Activity& activity) override;
    void relinquishTrackForActivity(Activity& activity) override;

    std::optional<LoadInfo> loadInfoForActivity(Activity& activity, bool loadImmediately) const;
    // Body of a queued load: the pause, then the decode.
    void loadTrackDataWithInfo(const LoadInfo& info);
    // A copy of the track when `loadOnly`; else applies the result (at once when the info
    // says so, else on the main thread later) and answers nothing.
    TrackRef loadTrackDataUndelayedWithInfo(const LoadInfo& info, bool loadOnly);
    void trackLoadSucceeded(const LoadResult& result);
    void trackLoadFailed(const LoadResult& result);
    // Names the activity without owning it.
    static const void* keyForActivity(const Activity& activity) { return &activity; }

    bool hasPendingLoadForActivity(const Activity& activity) const
    {
        return m_operationIndex.contains(keyForActivity(activity));
    }
    platform::OperationRef pendingOperationForActivity(const Activity& activity) const
    {
        return m_operationIndex.value(keyForActivity(activity)).operation;
    }
    platform::OperationQueue& queue() { return *m_queue; }

private:
    struct PendingLoad {
        platform::OperationRef operation;
        quint64 ticket = 0;
    };
    void waitBeforeLoading() const;
    // Reads and decodes; `read` tells whether the stored track was found at all. Safe on any
    // thread for different activities.
    static TrackRef decodeTrackWithInfo(const LoadInfo& info, bool& read);
    // The result of a load relinquished while it ran must not end a newer request's entry.
    void forgetLoad(const LoadResult& result);

    TarvikData* m_owner;
    std::unique_ptr<platform::OperationQueue> m_queue;
    QHash<const void*, PendingLoad> m_operationIndex;
    quint64 m_lastTicket = 0;
    // Cleared on teardown: a load waiting for its turn then gives up.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};
