/*
 * Ties one track load to a scoped use: the constructor loads the track when there is one to load,
 * and `release`, run from the destructor or earlier, either drops the track or relinquishes it.
 */
#include "src/core/data/ActivityTrackUse.h"

#include "src/core/model/Activity.h"

ActivityTrackUse::ActivityTrackUse(Activity& activity, std::function<bool(const Activity&)> canReload)
    : m_activity(&activity), m_canReload(std::move(canReload))
{
    if (!activity.hasTrackAvailableForLoading())
        return;
    activity.makeTrackAvailableImmediately();
    m_didLoad = activity.track() != nullptr;
}

TrackRef ActivityTrackUse::track() const
{
    return m_activity ? m_activity->track() : nullptr;
}

void ActivityTrackUse::release()
{
    // Clearing the pointer first makes a second `release` and the destructor's call do nothing.
    Activity* activity = std::exchange(m_activity, nullptr);
    if (!activity)
        return;
    if (m_didLoad && !activity->trackIsDirty() && m_canReload && m_canReload(*activity))
        activity->setTrack(nullptr);
    else
        activity->relinquishTrack();
}
