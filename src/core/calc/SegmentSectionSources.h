#pragma once

#include <QString>
#include <QtGlobal>

// What the cruncher's segment sections read of the segment store and of its matches. The
// segment store and its match infos satisfy these; tests use small doubles.

// One match of a segment in the crunched track.
class SegmentMatchRange {
public:
    virtual ~SegmentMatchRange() = default;
    virtual QString segmentId() const = 0;
    // Track indexes of the match's first and last point.
    virtual qint64 startIndex() const = 0;
    virtual qint64 endIndex() const = 0;
};

// Names of the stored segments.
class SegmentNameLookup {
public:
    virtual ~SegmentNameLookup() = default;
    // The name of the segment with the id; empty when there is no such segment or it has no name.
    virtual QString segmentNameForId(const QString& segmentId) const = 0;
};
