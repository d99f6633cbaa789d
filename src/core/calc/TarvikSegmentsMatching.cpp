/*
 * Finds where segments lie along activity tracks, and makes segments from a range of a track. A
 * match always starts with a cheap test: the segment's extents must lie within the activity's
 * extents grown by the segment margin. Only the segments that pass are matched against the track
 * by matchInfosOfSegmentInTrack, with one table of step distances built per track and shared by
 * all of them. Each match found is tagged with the activity's id and, when an athlete is given,
 * filled with its figures. Segments can also be built from Strava JSON objects or from a track
 * range thinned to every tenth point.
 */
#include "src/core/calc/TarvikSegments.h"

#include "src/core/calc/QuickStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/Activity.h"

#include <QJsonObject>

using Segments = TarvikSegments;

namespace {

// Every tenth point of a range keeps the shape of a segment made from a track.
constexpr qint64 kThinningStep = 10;

// Null segments are skipped.
QList<SegmentGeometry> geometriesOf(const Segments::ItemList& segments)
{
    QList<SegmentGeometry> geometries;
    geometries.reserve(segments.size());
    for (const TarvikSegment::Ref& segment : segments)
        if (segment)
            geometries.append(segment->geometry());
    return geometries;
}

// The indices step by ten, and the last step is clamped so the end index is always read. For
// example, start 0 and end 25 visit 0, 10, 20 and 25, and start equal to end visits one point.
// Invalid coordinates are left out, so the first and last kept coordinates need not be the range
// ends. The caller must keep both indices inside the track.
QList<GeoCoordinate> thinnedCoordinates(const Track& track, qint64 startIndex, qint64 endIndex)
{
    QList<GeoCoordinate> kept;
    if (startIndex > endIndex)
        return kept;
    // std::min makes the last step land exactly on endIndex, and the check below stops the loop
    // there.
    for (qint64 index = startIndex;; index = std::min(index + kThinningStep, endIndex)) {
        const GeoCoordinate& coordinate = track[size_t(index)].coordinate();
        if (coordinate.isValid())
            kept.append(coordinate);
        if (index == endIndex)
            break;
    }
    return kept;
}

} // namespace

// Keeps each segment whose extents pass extentsLieWithinGrownExtents against `extents`, in store
// order.
Segments::ItemList Segments::segmentsInsideExtents(const GeoMapExtents& extents) const
{
    ItemList inside;
    for (const TarvikSegment::Ref& segment : m_items)
        if (extentsLieWithinGrownExtents(segment->extents(), extents))
            inside.append(segment);
    return inside;
}

QList<platform::Ref<Activity>> Segments::activitiesPossiblyContainingSegments(
    const ItemList& segments, const QList<platform::Ref<Activity>>& candidates, const Activity* exempt)
{
    QList<platform::Ref<Activity>> possible;
    for (const platform::Ref<Activity>& activity : candidates) {
        // Null activities, the exempt one and those without valid extents are skipped.
        if (!activity || activity.get() == exempt || !activity->extents().isValid())
            continue;
        // The activity's extents are grown by kSegmentExtentsMargin on both sides before the
        // containment test.
        const GeoMapExtents grown =
            activity->extents().extentsByExpandingLatitude(kSegmentExtentsMargin, kSegmentExtentsMargin);
        for (const TarvikSegment::Ref& segment : segments) {
            if (segment && grown.containsExtents(segment->extents())) {
                possible.append(activity);
                // One contained segment is enough, so each activity appears at most once.
                break;
            }
        }
    }
    return possible;
}

// canMake is reset to false first, so every early return reports that no segment can be made. With
// testOnly, canMake is true only for at least two usable coordinates and a positive raw distance,
// and no segment is built.
TarvikSegment::Ref Segments::makeSegmentForActivity(const Activity& activity, qint64 startIndex, qint64 endIndex,
                                                    bool testOnly, bool* canMake)
{
    if (canMake)
        *canMake = false;
    const TrackRef track = activity.track();
    // Rejects a missing track or an index outside it; a reversed range passes here but thins to no
    // coordinates.
    if (!track || startIndex < 0 || endIndex >= qint64(track->size()))
        return nullptr;
    QuickStatistics stats;
    quickStatsInTrack(activity, track, startIndex, endIndex, startIndex == endIndex, stats, nullptr);
    const GeoMapExtents extents = GeoMapExtents::geoMapExtentsWithTrack(*track, startIndex, endIndex);
    const QList<GeoCoordinate> kept = thinnedCoordinates(*track, startIndex, endIndex);
    const TrackStatistics& figures = stats.figures;
    if (testOnly) {
        if (canMake)
            *canMake = kept.size() >= 2 && figures.rawDistance > 0.0;
        return nullptr;
    }
    // Outside the test only one usable coordinate is required; the start and end of the segment
    // are the first and last kept coordinates.
    if (kept.isEmpty())
        return nullptr;
    return TarvikSegment::segmentWithName(std::nullopt, kept.first(), kept.last(), extents, kept, figures.rawDistance,
                                          figures.lowElevation, figures.highElevation, figures.ascent,
                                          figures.descent, figures.averageGradient, figures.maxGradient, std::nullopt,
                                          std::nullopt);
}

// Values that are not objects, and objects segmentWithStravaJSON returns null for, are dropped.
Segments::ItemList Segments::segmentsWithStravaJSONObjects(const QJsonArray& objects)
{
    ItemList segments;
    for (const QJsonValue& object : objects)
        if (object.isObject())
            if (TarvikSegment::Ref segment = TarvikSegment::segmentWithStravaJSON(object.toObject()))
                segments.append(std::move(segment));
    return segments;
}

TarvikSegmentMatchList Segments::segmentMatchInfosForActivity(const Activity& activity, const TrackRef& track,
                                                              const SegmentGeometry& segment,
                                                              const TarvikAthlete* athlete,
                                                              const SharedStepDistances& steps)
{
    // A missing track yields no matches.
    if (!track)
        return {};
    TarvikSegmentMatchList matches = matchInfosOfSegmentInTrack(segment, *track, steps.get());
    for (const TarvikSegmentMatchInfo::Ref& info : matches) {
        info->setActivityId(activity.uniqueId());
        // Without an athlete the matches carry only what the matcher found, plus the activity id.
        if (athlete)
            info->updatePropertiesWithActivity(activity, track, athlete, steps);
    }
    return matches;
}

namespace {

// Keeps the segments whose extents lie within the activity's grown extents.
QList<SegmentGeometry> insideActivity(const Activity& activity, const QList<SegmentGeometry>& segments)
{
    QList<SegmentGeometry> inside;
    for (const SegmentGeometry& segment : segments)
        if (extentsLieWithinGrownExtents(segment.extents, activity.extents()))
            inside.append(segment);
    return inside;
}

} // namespace

TarvikSegmentMatchList Segments::matchInfosForSegmentsInActivity(const Activity& activity, const TrackRef& track,
                                                                 const QList<SegmentGeometry>& segments,
                                                                 const TarvikAthlete* athlete)
{
    TarvikSegmentMatchList matches;
    const QList<SegmentGeometry> candidates = insideActivity(activity, segments);
    if (candidates.isEmpty() || !track)
        return matches;
    // The step-distance table is built only when some segment passed the extents test, and then
    // once for all of them.
    const SharedStepDistances steps = std::make_shared<const TrackStepDistances>(*track);
    for (const SegmentGeometry& segment : candidates)
        matches += segmentMatchInfosForActivity(activity, track, segment, athlete, steps);
    return matches;
}

// Same extents filter, then a segment is kept when the track matches it at least once; no
// properties are computed and the table stays local.
QList<SegmentGeometry> Segments::filteredSegmentsCoveredByActivity(const Activity& activity, const TrackRef& track,
                                                                   const QList<SegmentGeometry>& segmentsToTest)
{
    QList<SegmentGeometry> covered;
    const QList<SegmentGeometry> candidates = insideActivity(activity, segmentsToTest);
    if (candidates.isEmpty() || !track)
        return covered;
    const TrackStepDistances steps(*track);
    for (const SegmentGeometry& segment : candidates)
        if (!matchInfosOfSegmentInTrack(segment, *track, &steps).isEmpty())
            covered.append(segment);
    return covered;
}

TarvikSegmentMatchList Segments::matchInfosForSegmentsCoveredByActivity(const Activity& activity,
                                                                        const TrackRef& track,
                                                                        const std::optional<ItemList>& segmentsToTest,
                                                                        const TarvikAthlete* athlete) const
{
    // No list given means every segment in the store.
    const ItemList& segments = segmentsToTest ? *segmentsToTest : m_items;
    return matchInfosForSegmentsInActivity(activity, track, geometriesOf(segments), athlete);
}

void Segments::updateSegmentsForActivity(const Activity& activity, const TrackRef& track,
                                         const TarvikAthlete* athlete)
{
    const TarvikSegmentMatchList matches = matchInfosForSegmentsCoveredByActivity(activity, track, std::nullopt, athlete);
    // The store is touched only when at least one match was found.
    if (!matches.isEmpty())
        addMatchInfos(matches, activity.uniqueId());
}
