/*
 * Sorts a list's activities into hash buckets of ascending list positions and answers duplicate
 * searches by visiting only bucketed positions that come before the earliest import-hash match. A
 * search looks up the import hash first, then walks the candidates sharing the imported track's
 * point count and first time, or, for a trackless import, its date. Each candidate is ruled out by
 * a hash of its own or a differing first time, then decided by stored fingerprints where they can
 * tell, and otherwise by `isSameActivity`. `append` gives each activity the next position, which
 * keeps every bucket sorted.
 */
#include "src/core/data/ActivityDuplicateIndex.h"

#include <limits>
#include <optional>

namespace {

// The time a stored activity's first point is compared by (the stored twin of a corrected
// point counts, as in the comparison), when it is loaded and known.
std::optional<double> storedFirstTime(const Activity& candidate)
{
    const TrackRef own = candidate.track();
    if (!own || own->empty())
        return std::nullopt;
    const TrackPoint& first = own->front().backupAvailable() ? *own->front().backup() : own->front();
    const auto time = first.timeStamp();
    // The time as a double is the bucket key, so a search matches only an exactly equal value.
    return time ? std::optional(time->timeIntervalSinceReferenceDate()) : std::nullopt;
}

std::optional<double> importedFirstTime(const Track& imported)
{
    const auto time = imported.empty() ? std::nullopt : imported.front().timeStamp();
    return time ? std::optional(time->timeIntervalSinceReferenceDate()) : std::nullopt;
}

// Whether both first points have times and they differ: then no comparison calls the
// tracks the same.
bool firstTimesDiffer(const Activity& candidate, const Track& imported)
{
    const auto mine = storedFirstTime(candidate);
    const auto theirs = importedFirstTime(imported);
    // An unknown time on either side keeps the candidate, since only a real difference can rule it
    // out.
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
    // A null entry gets no position, so positions index `m_activities`, not the list given to the
    // constructor.
    if (!activity)
        return;
    // Positions only grow, so each bucket list stays in ascending order, which the merge in
    // `forEachCandidate` and the cutoff at the hash match rely on.
    const qsizetype position = m_activities.size();
    m_activities.append(activity);
    // Only the first position of a hash is ever read, so later activities with the same hash never
    // win through it.
    if (const auto& hash = activity->importHash())
        m_byHash[*hash].append(position);
    // A tracked activity joins the count bucket and exactly one of the timed and untimed buckets;
    // one without points is found by its date or, with no date, only through its hash.
    if (const qint64 count = activity->numberOfTrackPoints(); count > 0) {
        m_byPointCount[count].append(position);
        if (const auto firstTime = storedFirstTime(*activity))
            m_byFirstPoint[{count, *firstTime}].append(position);
        else
            m_untimedByPointCount[count].append(position);
    } else if (activity->date())
        m_tracklessByDate[activity->date()->timeIntervalSinceReferenceDate()].append(position);
}

ActivityDuplicateIndex::ActivityRef ActivityDuplicateIndex::existingActivityMatchingActivity(
    Activity& activity, bool compareTimestampsOnly) const
{
    const std::optional<QString>& hash = activity.importHash();
    // The largest value stands for "no hash match", so the cutoff in `visit` passes every
    // position.
    qsizetype hashMatch = std::numeric_limits<qsizetype>::max();
    if (hash)
        if (const auto found = m_byHash.constFind(*hash); found != m_byHash.constEnd())
            hashMatch = found->first();

    // Without hashes on both sides the points, or for trackless ones the dates, decide.
    const TrackRef imported = activity.track();
    const qint64 importedCount = imported ? qint64(imported->size()) : 0;
    // The imported points' fingerprint, made once when a stored one is there to meet it.
    std::optional<TrackPointsFingerprint> importedPrint;
    // Whether the candidate is the same activity; none after the hash match counts.
    const auto matches = [&](const ActivityRef& candidate) {
        // Before the earliest hash match, a candidate with a hash of its own must carry a
        // different one.
        if (hash && candidate->importHash())
            return false;
        if (importedCount > 0 && firstTimesDiffer(*candidate, *imported))
            return false;
        if (importedCount > 0)
            if (const TrackPointsFingerprint* stored = candidate->storedPointsFingerprint()) {
                // Captured by reference, so the fingerprint is built at most once per search and
                // only when some candidate has a stored one.
                if (!importedPrint)
                    importedPrint = TrackPointsFingerprint::ofTrack(*imported, false);
                // An empty answer means the fingerprints cannot tell, and the full comparison
                // below decides.
                if (const std::optional<bool> same = stored->decide(*importedPrint, compareTimestampsOnly))
                    return *same;
            }
        return candidate->isSameActivity(activity, compareTimestampsOnly, false);
    };
    ActivityRef found;
    const auto visit = [&](qsizetype position) {
        // The walk in list order would reach the hash match first, so a candidate at or after it
        // can never be the answer.
        if (position >= hashMatch)
            return false;
        if (matches(m_activities.at(position)))
            found = m_activities.at(position);
        // False stops the iteration as soon as a candidate matches.
        return !found;
    };
    // An import with no loaded track or no points is looked up by date; with neither track nor
    // date, only the hash can find it.
    if (importedCount > 0) {
        forEachCandidate(importedCount, importedFirstTime(*imported), visit);
    } else if (activity.date()) {
        if (const auto dated = m_tracklessByDate.constFind(activity.date()->timeIntervalSinceReferenceDate());
            dated != m_tracklessByDate.constEnd())
            for (const qsizetype position : *dated)
                if (!visit(position))
                    break;
    }
    if (found)
        return found;
    // E.g. a hash match at position 5 and a matching candidate at 2 give position 2; with no
    // matching candidate the activity at 5 is returned.
    return hashMatch < m_activities.size() ? m_activities.at(hashMatch) : nullptr;
}

template <class Visit>
void ActivityDuplicateIndex::forEachCandidate(qint64 count, std::optional<double> firstTime, Visit visit) const
{
    // A static empty list lets `listIn` hand back a reference for a missing key.
    static const QList<qsizetype> none;
    const auto listIn = [](const auto& hash, const auto& key) -> const QList<qsizetype>& {
        const auto found = hash.constFind(key);
        return found == hash.constEnd() ? none : *found;
    };
    // Without an imported first time nothing can be ruled out by time, so every activity with that
    // point count is visited.
    if (!firstTime) {
        for (const qsizetype position : listIn(m_byPointCount, count))
            if (!visit(position))
                return;
        return;
    }
    // Those with another first time are ruled out by it: the two lists left, merged in order.
    const QList<qsizetype>& timed = listIn(m_byFirstPoint, std::pair(count, *firstTime));
    const QList<qsizetype>& untimed = listIn(m_untimedByPointCount, count);
    qsizetype t = 0;
    qsizetype u = 0;
    while (t < timed.size() || u < untimed.size()) {
        // Merges the two sorted lists by position: timed [1, 7] and untimed [3] are visited as 1,
        // 3, 7.
        const bool takeTimed = u >= untimed.size() || (t < timed.size() && timed.at(t) < untimed.at(u));
        if (!visit(takeTimed ? timed.at(t++) : untimed.at(u++)))
            return;
    }
}

ActivityDuplicateIndex::ActivityRef ActivityDuplicateIndex::firstMatchByWalking(const QList<ActivityRef>& activities,
                                                                                Activity& activity,
                                                                                bool compareTimestampsOnly)
{
    // The reference walk in list order, comparing every activity until one matches.
    for (const ActivityRef& candidate : activities)
        if (candidate->isSameActivity(activity, compareTimestampsOnly, false))
            return candidate;
    return nullptr;
}
