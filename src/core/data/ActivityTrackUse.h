#pragma once

#include "src/core/model/Track.h"

#include <functional>

class Activity;

// Loads an activity's track for one piece of work and gives it up afterwards, so that a
// pass over many activities keeps one track in memory at a time. On release the track is
// dropped only when this use loaded it, it has no unsaved changes and it can be read again
// (`canReload`, asked at release); otherwise it stays as it was.
class ActivityTrackUse {
public:
    ActivityTrackUse(Activity& activity, std::function<bool(const Activity&)> canReload);
    ~ActivityTrackUse() { release(); }
    ActivityTrackUse(const ActivityTrackUse&) = delete;
    ActivityTrackUse& operator=(const ActivityTrackUse&) = delete;

    // The loaded track; null when the activity has none or it could not be loaded.
    TrackRef track() const;
    bool didLoad() const { return m_didLoad; }
    void release();

private:
    Activity* m_activity;
    std::function<bool(const Activity&)> m_canReload;
    bool m_didLoad = false;
};
