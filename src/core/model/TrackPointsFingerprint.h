#pragma once

#include "src/core/model/Track.h"

#include <QByteArray>

#include <array>
#include <optional>

// What the same-recording comparison reads of a track, condensed: one digest of the
// points' times (with their presence) and one of every other value it compares, both
// taken in the comparison's own terms (integer channels truncated, -0 as 0). Kept in the
// stored summary so that the duplicate search can tell two tracks apart, or alike,
// without loading the stored one. Where the comparison would let a value match anything
// (a missing time, a NaN), the digests cannot stand for it and `decide` gives no answer.
class TrackPointsFingerprint {
public:
    // `storedSide`: the points' imported values (their backups) are taken, as the
    // comparison takes them of the document's activity.
    static TrackPointsFingerprint ofTrack(const Track& track, bool storedSide);
    // Null for anything but the form `data` writes.
    static std::optional<TrackPointsFingerprint> fromData(const QByteArray& data);
    QByteArray data() const;

    qint64 pointCount() const { return m_pointCount; }
    // Whether the comparison calls the tracks the same; nullopt when the digests cannot
    // tell (then the tracks must be compared).
    std::optional<bool> decide(const TrackPointsFingerprint& other, bool compareTimestampsOnly) const;

    bool operator==(const TrackPointsFingerprint&) const = default;

private:
    enum Flags : quint8 {
        EveryTimePresent = 0x1,
        SomeTimeNaN = 0x2,
        SomeValueNaN = 0x4,
    };
    using Digest = std::array<quint64, 2>;

    quint8 m_flags = 0;
    qint64 m_pointCount = 0;
    Digest m_times{};
    Digest m_values{};
};
