/*
 * Finds the summits of an activity's track and stores their track indexes on the activity, highest
 * first. profileOf turns each positioned point into an entry with its altitude, stop mark and
 * gradient from the previous entry, and notes the highest entry. isTallPeak tests an entry against
 * its neighbours on both sides. calculatePeaks scans the entries from the end, keeps one candidate
 * per cluster, orders them by altitude and puts the highest entry in front.
 */
#include "src/core/calc/ActivityPeaks.h"

#include "src/core/calc/TrackPointReadings.h"
#include "src/core/model/Activity.h"

#include <algorithm>

namespace {

constexpr int kShapeBudget = 15;
// The counter starts at 3 and a peak fails when it reaches 0, so the third wrong slope rejects and
// two are tolerated.
constexpr int kWrongSlopes = 3;
// Compared with the last kept candidate: scanning candidates at track indexes 120, 105 and 100,
// 105 stays (15 apart) and 100 goes (5 from 105).
constexpr qint64 kNearbyIndexes = 9;
constexpr qsizetype kMostPeaks = 10;

// The profile, and the first entry of the greatest positive altitude (-1 when none is positive).
QList<PeakProfileEntry> profileOf(const Track& track, const TrackStepDistances* steps, qsizetype& highest)
{
    // Sized once: growing it would reallocate under the allocator's lock, which the threads of
    // an import's calculations contend for.
    QList<PeakProfileEntry> profile;
    profile.reserve(qsizetype(track.size()));
    highest = -1;
    qsizetype previous = -1;
    for (size_t i = 0; i < track.size(); ++i) {
        const TrackPoint& point = track[i];
        if (!point.coordinate().isValid())
            continue;
        PeakProfileEntry entry;
        entry.altitude = point.coordinate().altitude();
        entry.trackIndex = qint64(i);
        entry.isStop = point.isStop();
        if (previous >= 0) {
            const double distance = geodesicDistance(track, steps, qsizetype(i), previous);
            const double rise = entry.altitude - profile.last().altitude;
            // A zero or non-finite distance, such as two points at one position, gives a flat
            // gradient instead of a division by zero.
            entry.gradient = distance != 0.0 && std::isfinite(distance) ? rise / distance : 0.0;
        }
        // The strict comparison keeps the first of equal maxima; an altitude of 0 or below never
        // becomes the highest.
        if (entry.altitude > 0.0 && (highest < 0 || entry.altitude > profile[highest].altitude))
            highest = profile.size();
        profile.append(entry);
        previous = qsizetype(i);
    }
    return profile;
}

} // namespace

bool isTallPeak(const QList<PeakProfileEntry>& profile, qsizetype index, int direction)
{
    const double peak = profile[index].altitude;
    qsizetype j = index + direction;
    // The first entry has no predecessor and is never a peak, while running past the last entry
    // ends the loop and accepts.
    if (j < 0)
        return false;
    int wrong = kWrongSlopes;
    int budget = kShapeBudget;
    while (budget > 0 && j < profile.size()) {
        const PeakProfileEntry& entry = profile[j];
        if (!entry.isStop) {
            // Only a strictly higher entry rejects, so a plateau of equal altitudes passes.
            if (entry.altitude > peak)
                return false;
            // An entry's gradient is from its own predecessor, so it should climb before the peak
            // and fall after it; flat counts as wrong on both sides.
            const bool againstSlope = direction < 0 ? entry.gradient <= 0.0 : entry.gradient >= 0.0;
            if (againstSlope && --wrong == 0)
                return false;
            --budget;
        }
        j += direction;
        if (j < 0)
            return false;
    }
    return true;
}

bool isTallPeak(const QList<PeakProfileEntry>& profile, qsizetype index)
{
    return isTallPeak(profile, index, -1) && isTallPeak(profile, index, +1);
}

void calculatePeaks(Activity& activity, const TrackStepDistances* steps)
{
    const TrackRef track = activity.track();
    qsizetype highest = -1;
    const QList<PeakProfileEntry> profile = track ? profileOf(*track, steps, highest) : QList<PeakProfileEntry>();

    QList<qsizetype> candidates;
    for (qsizetype k = profile.size() - 1; k >= 0; --k) {
        if (!isTallPeak(profile, k))
            continue;
        // In each cluster of nearby candidates the latest survives.
        if (!candidates.isEmpty() && profile[candidates.last()].trackIndex - profile[k].trackIndex <= kNearbyIndexes)
            continue;
        candidates.append(k);
    }
    // Back to track order, so the stable sort below leaves equal altitudes earliest first.
    std::reverse(candidates.begin(), candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](qsizetype a, qsizetype b) { return profile[a].altitude > profile[b].altitude; });

    // Stays empty when no entry qualifies, which stores no indexes rather than an empty list.
    std::optional<QList<qint64>> indexes;
    if (!candidates.isEmpty()) {
        // The highest entry leads even when it failed the shape test or lost its cluster, but only
        // when some candidate exists.
        if (highest >= 0 && candidates.first() != highest)
            candidates.prepend(highest);
        indexes.emplace();
        for (qsizetype i = 0; i < std::min(kMostPeaks, candidates.size()); ++i)
            indexes->append(profile[candidates[i]].trackIndex);
    }
    activity.setTrackPeakIndexes(std::move(indexes));
}
