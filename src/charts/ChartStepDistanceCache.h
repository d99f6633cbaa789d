#pragma once

#include "src/core/model/Track.h"

#include <memory>
#include <vector>

class TrackStepDistances;

// The step distances that the chart's crunchers share, one table per track, kept from one
// chart build to the next while the track's positions stay exactly as they were when the
// table was made: a track can be edited in place, and measuring a long track's steps again
// costs a geodesic distance per point, many times what comparing its positions costs.
class ChartStepDistanceCache {
public:
    using Table = std::shared_ptr<const TrackStepDistances>;

    // The kept table of the track; null when there is none.
    Table tableForTrack(const TrackRef& track) const;
    // The same, but null as well when the track's positions changed since the table was made.
    Table tableForUnchangedTrack(const TrackRef& track) const;
    // Keeps the table made for the track as it is now.
    void keep(const TrackRef& track, Table table);
    // Drops the tables of tracks not listed and of tracks whose positions changed since.
    void keepOnlyUnchangedTracks(const std::vector<TrackRef>& tracks);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }

private:
    // What a step distance depends on: whether the point counts as positioned, and where.
    struct Position {
        double latitude = 0.0;
        double longitude = 0.0;
        bool valid = false;
    };
    struct Entry {
        TrackRef track;
        Table table;
        std::vector<Position> positions;
    };
    static std::vector<Position> positionsOf(const Track& track);
    static bool unchanged(const Entry& entry);

    std::vector<Entry> m_entries;
};
