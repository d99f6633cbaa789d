#include "src/core/data/ActivityDuplicateIndex.h"

#include <limits>

namespace {

// Whether both first points have times and they differ: then no comparison calls the
// tracks the same (the stored twin of a corrected point counts, as in the comparison).
bool firstTimesDiffer(const Activity& candidate, const Track& imported)
{
    const TrackRef own = candidate.track();
    if (!own || own->empty() || imported.empty())
        return false;
    const TrackPoint& first = own->front().backupAvailable() ? *own->front().backup() : own->front();
    const auto mine = first.timeStamp();
    const auto theirs = imported.front().timeStamp();
    return mine && theirs && *mine != *theirs;
}

} // namespace

ActivityDuplicateIndex::ActivityDuplicateIndex(const QList<ActivityRef>& activities)
{
    m_activities.reserve(activities.size());
    for (const ActivityRef& activity : activities)
        append(activity);
}

void ActivityDuplicateIndex::append(const ActivityRef& activity)
{
    if (!activity)
        return;
    const qsizetype position = m_activities.size();
    m_activities.append(activity);
    if (const auto& hash = activity->importHash())
        m_byHash[*hash].append(position);
    if (activity->numberOfTrackPoints() > 0)
        m_byPointCount[activity->numberOfTrackPoints()].append(position);
    else if (activity->date())
        m_tracklessByDate[activity->date()->timeIntervalSinceReferenceDate()].append(position);
}

ActivityDuplicateIndex::ActivityRef ActivityDuplicateIndex::existingActivityMatchingActivity(
    Activity& activity, bool compareTimestampsOnly) const
{
    const std::optional<QString>& hash = activity.importHash();
    qsizetype hashMatch = std::numeric_limits<qsizetype>::max();
    if (hash)
        if (const auto found = m_byHash.constFind(*hash); found != m_byHash.constEnd())
            hashMatch = found->first();

    // Without hashes on both sides the points, or for trackless ones the dates, decide.
    const TrackRef imported = activity.track();
    const qint64 importedCount = imported ? qint64(imported->size()) : 0;
    const QList<qsizetype>* candidates = nullptr;
    if (importedCount > 0) {
        const auto found = m_byPointCount.constFind(importedCount);
        candidates = found == m_byPointCount.constEnd() ? nullptr : &*found;
    } else if (activity.date()) {
        const auto found = m_tracklessByDate.constFind(activity.date()->timeIntervalSinceReferenceDate());
        candidates = found == m_tracklessByDate.constEnd() ? nullptr : &*found;
    }
    // The imported points' fingerprint, made once when a stored one is there to meet it.
    std::optional<TrackPointsFingerprint> importedPrint;
    if (candidates)
        for (const qsizetype position : *candidates) {
            if (position >= hashMatch)
                break;
            const ActivityRef& candidate = m_activities.at(position);
            if (hash && candidate->importHash())
                continue;
            if (importedCount > 0 && firstTimesDiffer(*candidate, *imported))
                continue;
            if (importedCount > 0)
                if (const TrackPointsFingerprint* stored = candidate->storedPointsFingerprint()) {
                    if (!importedPrint)
                        importedPrint = TrackPointsFingerprint::ofTrack(*imported, false);
                    if (const std::optional<bool> same = stored->decide(*importedPrint, compareTimestampsOnly)) {
                        if (*same)
                            return candidate;
                        continue;
                    }
                }
            if (candidate->isSameActivity(activity, compareTimestampsOnly, false))
                return candidate;
        }
    return hashMatch < m_activities.size() ? m_activities.at(hashMatch) : nullptr;
}

ActivityDuplicateIndex::ActivityRef ActivityDuplicateIndex::firstMatchByWalking(const QList<ActivityRef>& activities,
                                                                                Activity& activity,
                                                                                bool compareTimestampsOnly)
{
    for (const ActivityRef& candidate : activities)
        if (candidate->isSameActivity(activity, compareTimestampsOnly, false))
            return candidate;
    return nullptr;
}
