/*
 * Remembers step-distance tables per track, together with a snapshot of each point's coordinates
 * taken when the table is kept. A kept table counts as current only while the track still has the
 * same number of points, its table the same count, and every coordinate equal bit for bit. keep
 * replaces any earlier entry of the same track; keepOnlyUnchangedTracks prunes entries for tracks
 * no longer charted or since changed.
 */
#include "src/charts/ChartStepDistanceCache.h"

#include "src/core/calc/TrackStepDistances.h"

#include <algorithm>
#include <bit>
#include <cstdint>

ChartStepDistanceCache::Table ChartStepDistanceCache::tableForTrack(const TrackRef& track) const
{
    // Returns the kept table even if the track has changed since.
    for (const Entry& entry : m_entries)
        if (entry.track == track)
            return entry.table;
    return nullptr;
}

ChartStepDistanceCache::Table ChartStepDistanceCache::tableForUnchangedTrack(const TrackRef& track) const
{
    for (const Entry& entry : m_entries)
        if (entry.track == track)
            return unchanged(entry) ? entry.table : nullptr;
    return nullptr;
}

void ChartStepDistanceCache::keep(const TrackRef& track, Table table)
{
    // A null track or table is never kept.
    if (!track || !table)
        return;
    // Each track keeps at most one entry; the new table replaces the old.
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.track == track; });
    m_entries.push_back({track, std::move(table), positionsOf(*track)});
}

void ChartStepDistanceCache::keepOnlyUnchangedTracks(const std::vector<TrackRef>& tracks)
{
    std::erase_if(m_entries, [&](const Entry& entry) {
        // An entry stays only if its track is still listed and unchanged.
        return std::find(tracks.begin(), tracks.end(), entry.track) == tracks.end() || !unchanged(entry);
    });
}

std::vector<ChartStepDistanceCache::Position> ChartStepDistanceCache::positionsOf(const Track& track)
{
    std::vector<Position> positions;
    positions.reserve(track.size());
    for (const TrackPoint& point : track) {
        const GeoCoordinate& coordinate = point.coordinate();
        positions.push_back({coordinate.latitude(), coordinate.longitude(), coordinate.isValid()});
    }
    return positions;
}

// Bit for bit, so that a NaN compares equal to itself and any other change counts.
bool ChartStepDistanceCache::unchanged(const Entry& entry)
{
    const Track& track = *entry.track;
    // A point added or removed, or a table measured for another length, makes the entry stale
    // without comparing any coordinate.
    if (track.size() != entry.positions.size() || entry.table->count() != qsizetype(track.size()))
        return false;
    const auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    for (size_t index = 0; index < track.size(); ++index) {
        const GeoCoordinate& coordinate = track[index].coordinate();
        const Position& kept = entry.positions[index];
        if (coordinate.isValid() != kept.valid || !same(coordinate.latitude(), kept.latitude)
            || !same(coordinate.longitude(), kept.longitude))
            return false;
    }
    return true;
}
