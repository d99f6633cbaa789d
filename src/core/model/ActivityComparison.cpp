// Sorting activities, recognising the same recording, area or route, and
// letting a repeated import add what an activity lacks.
#include "src/core/model/Activity.h"

#include "src/core/model/ActivitySegment.h"

#include "platform/core/MainQueue.h"

#include <cmath>

namespace {

const QString kActivityUpdateActionName = QStringLiteral("UNDO:Activity Update");

// Relative difference to this activity's value; 0 when that value is 0.
double relativeDifference(double mine, double theirs)
{
    return mine == 0.0 ? 0.0 : std::fabs(mine - theirs) / std::fabs(mine);
}

bool isEmptyTrack(const TrackRef& track)
{
    return !track || track->empty();
}

template <class Collection>
bool hasSome(const std::optional<Collection>& value)
{
    return value && !value->isEmpty();
}

} // namespace

// ---- sorting ----

platform::ComparisonResult Activity::dateCompare(const Activity& other) const
{
    if (!m_date || !other.m_date) {
        if (!m_date && !other.m_date)
            return platform::OrderedSame;
        // Undated activities sort last.
        return m_date ? platform::OrderedAscending : platform::OrderedDescending;
    }
    if (*m_date == *other.m_date)
        return platform::OrderedSame;
    return *m_date < *other.m_date ? platform::OrderedAscending : platform::OrderedDescending;
}

platform::ComparisonResult Activity::dateCompareReverse(const Activity& other) const
{
    return platform::ComparisonResult(-int(dateCompare(other)));
}

platform::ComparisonResult Activity::trackPointCountAndDateCompare(const Activity& other) const
{
    const bool mineEmpty = isEmptyTrack(track());
    const bool theirsEmpty = isEmptyTrack(other.track());
    if (mineEmpty != theirsEmpty)
        return mineEmpty ? platform::OrderedAscending : platform::OrderedDescending;
    return dateCompare(other);
}

// ---- same recording, area, route ----

bool Activity::isSameActivity(const Activity& other, bool compareTimestampsOnly, bool ignoreImportHashes)
{
    if (!ignoreImportHashes && m_importHash && other.m_importHash)
        return *m_importHash == *other.m_importHash;
    const TrackRef theirs = other.track();
    const qint64 theirCount = theirs ? qint64(theirs->size()) : 0;
    if (m_numberOfTrackPoints <= 0) {
        if (theirCount > 0 || !m_date || !other.m_date)
            return false;
        return *m_date == *other.m_date;
    }
    if (theirCount != m_numberOfTrackPoints)
        return false;
    platform::MainQueue::sync([this] { makeTrackAvailableImmediately(); });
    const TrackRef mine = track();
    // A track that cannot be loaded cannot be compared: calling it a duplicate would drop the import.
    if (!mine)
        return false;
    if (mine->empty())
        return true;
    if (mine->size() != theirs->size())
        return false;
    for (size_t i = 0; i < mine->size(); ++i) {
        // The imported values, so that a point the user corrected still matches its re-imported twin.
        const TrackPoint& point = (*mine)[i].backupAvailable() ? *(*mine)[i].backup() : (*mine)[i];
        const TrackPoint& twin = (*theirs)[i];
        const bool same = compareTimestampsOnly ? point.timeStamp() == twin.timeStamp()
                                                : point.compare(twin) == platform::OrderedSame;
        if (!same)
            return false;
    }
    return true;
}

bool Activity::isSinglePointActivity() const
{
    const TrackRef loaded = track();
    if (isEmptyTrack(loaded))
        return false;
    const GeoCoordinate& first = loaded->front().coordinate();
    for (const TrackPoint& point : *loaded)
        if (!point.coordinate().isEqualToCoordinate(first))
            return false;
    return true;
}

bool Activity::isActivityInSameArea(const Activity& other) const
{
    return m_extents.compare(other.m_extents) < 2;
}

double Activity::proximityOfLocationComparedToActivity(const Activity& other) const
{
    if (!m_extents.center().isValid() || !other.m_extents.center().isValid())
        return 0.0;
    return m_extents.overlappingAreaPercentWithExtents(other.m_extents);
}

bool Activity::isActivityWithSameRoute(const Activity& other) const
{
    if (!other.m_location)
        return false;
    // The figures first: the collation is what a search through a document spends its time on.
    return haveSameRouteFigures(routeDistance(), routeAscent(), routeDescent(), other)
           && (!m_location || m_location->localeAwareCompare(*other.m_location) == 0);
}

bool Activity::haveSameRouteFigures(double d1, double a1, double s1, const Activity& other)
{
    const double d2 = other.routeDistance(), a2 = other.routeAscent(), s2 = other.routeDescent();
    if (d1 == 0.0 || d2 == 0.0)
        return d1 == 0.0 && d2 == 0.0 && a1 == 0.0 && a2 == 0.0 && s1 == 0.0 && s2 == 0.0;
    return relativeDifference(d1, d2) < 0.05 && relativeDifference(a1, a2) < 0.17
           && (s1 == 0.0 || relativeDifference(s1, s2) < 0.17);
}

// ---- update ----

bool Activity::updateActivityUsingDataFromActivity(const Activity& other)
{
    const bool lapData = m_originalLapData.isEmpty() && !other.m_originalLapData.isEmpty();
    const bool rrData = !hasSome(m_compressedRRData) && hasSome(other.m_compressedRRData);
    const bool segmentIds = !hasSome(m_stravaSegmentIds) && hasSome(other.m_stravaSegmentIds);
    const bool fileHashes = !hasSome(m_importFileHashes) && hasSome(other.m_importFileHashes);
    if (!lapData && !rrData && !segmentIds && !fileHashes)
        return false;
    // The setters are observed by the document data, which records each change in the current group.
    if (lapData)
        setOriginalLapData(other.m_originalLapData);
    if (rrData)
        setCompressedRRData(other.m_compressedRRData);
    if (segmentIds)
        setStravaSegmentIds(other.m_stravaSegmentIds);
    if (fileHashes)
        setImportFileHashes(other.m_importFileHashes);
    // Named after the changes: only then is the group that holds them open.
    nameUndoAction(kActivityUpdateActionName);
    return true;
}

// ---- segments ----

platform::Ref<TarvikActivitySegment> Activity::segmentOfType(qint32 type, double units) const
{
    for (const platform::Ref<TarvikActivitySegment>& segment : m_bestSegments)
        if (segment->type() == type && (units == 0.0 || segment->units() == units))
            return segment;
    return nullptr;
}
