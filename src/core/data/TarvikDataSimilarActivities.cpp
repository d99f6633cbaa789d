#include "src/core/data/ActivityDuplicateIndex.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/TarvikActivityMerger.h"

#include <algorithm>

using Data = TarvikData;

namespace {

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Only spaces and tabs count as blank around a location.
bool hasTrimmedText(const std::optional<QString>& text)
{
    if (!text)
        return false;
    for (const QChar c : *text)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

bool hasPoints(const Activity& activity)
{
    const TrackRef track = activity.track();
    return track && !track->empty();
}

constexpr double kAutoMergeStartWindow = 5.0;

// Whether the boxes overlap with some area, on the bare coordinates: a proximity above 0
// needs it, and it costs a fraction of the geodesic areas (NaN corners never overlap).
bool boxesOverlap(const GeoMapExtents& first, const GeoMapExtents& second)
{
    return first.northEast().longitude() > second.southWest().longitude() &&
           second.northEast().longitude() > first.southWest().longitude() &&
           first.northEast().latitude() > second.southWest().latitude() &&
           second.northEast().latitude() > first.southWest().latitude();
}

// Set for the duration of a propagation, so the observation does not pass it on again.
class AutomaticLocationScope {
public:
    explicit AutomaticLocationScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~AutomaticLocationScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

std::optional<QList<Data::ProximityEntry>> Data::activitiesInProximityOf(const Activity& activity,
                                                                         bool locationRequired,
                                                                         bool locationMustBeEmpty) const
{
    // The activity's proximity to each candidate, with its own geodesic area computed once
    // for the walk instead of once per candidate, and boxes that cannot overlap skipped.
    const GeoMapExtents& own = activity.extents();
    if (!own.center().isValid())
        return std::nullopt;
    const double ownArea = own.area();
    if (ownArea == 0.0)
        return std::nullopt;
    QList<ProximityEntry> entries;
    for (auto it = m_activities.crbegin(); it != m_activities.crend(); ++it) {
        const ActivityRef& candidate = *it;
        if (candidate.get() == &activity)
            continue;
        const bool located = hasText(candidate->location());
        if (!((located && locationRequired) || (!located && locationMustBeEmpty)))
            continue;
        if (!boxesOverlap(own, candidate->extents()) || !candidate->extents().center().isValid())
            continue;
        const auto overlap = GeoMapExtents::geoMapExtentsByIntersectingExtents(own, candidate->extents());
        const double proximity = overlap ? overlap->area() / ownArea : 0.0;
        if (proximity > 0.0)
            entries.append({proximity, candidate});
    }
    if (entries.isEmpty())
        return std::nullopt;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ProximityEntry& a, const ProximityEntry& b) { return a.proximity > b.proximity; });
    return entries;
}

void Data::setLocationForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                             const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    if (const auto entries = activitiesInProximityOf(activity, false, true))
        for (const ProximityEntry& entry : *entries)
            entry.activity->setLocation(newLocation);
}

void Data::setLocationForActivitiesSimilarTo_old(const Activity& activity, const std::optional<QString>&,
                                                 const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    for (const ActivityRef& other : ActivityList(m_activities))
        if (other.get() != &activity && !hasText(other->location()) && activity.isActivityInSameArea(*other))
            other->setLocation(newLocation);
}

void Data::setRouteForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                          const std::optional<QString>& newRoute)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    for (const ActivityRef& other : ActivityList(m_activities))
        if (other.get() != &activity && !hasText(other->route()) && other->isActivityWithSameRoute(activity))
            other->setRoute(newRoute);
}

// ---- recognising activities ----

Data::ActivityRef Data::existingActivityMatchingActivity(Activity& activity, bool compareTimestampsOnly) const
{
    return ActivityDuplicateIndex::firstMatchByWalking(m_activities, activity, compareTimestampsOnly);
}

// ---- location and route inference ----

Data::ActivityRef Data::findActivityInSameArea(const Activity& activity) const
{
    const auto entries = activitiesInProximityOf(activity, true, false);
    return entries ? entries->first().activity : nullptr;
}

Data::ActivityRef Data::findActivityWithSameRoute(const Activity& activity, bool withRouteSet) const
{
    for (auto it = m_activities.crbegin(); it != m_activities.crend(); ++it) {
        const ActivityRef& candidate = *it;
        const std::optional<QString>& route = candidate->route();
        if (!route || (withRouteSet && route->isEmpty()))
            continue;
        if (candidate->isActivityWithSameRoute(activity))
            return candidate;
    }
    return nullptr;
}

void Data::findLocationAndRouteOfActivity(Activity& activity) const
{
    if (!hasTrimmedText(activity.location()))
        if (const ActivityRef near = findActivityInSameArea(activity); near && hasText(near->location()))
            activity.setLocation(near->location());
    if (!hasTrimmedText(activity.location()))
        return;
    if (const ActivityRef same = findActivityWithSameRoute(activity, true); same && same->route())
        activity.setRoute(same->route());
}

void Data::automaticallyFindLocationAndRoutesUsingTarvikData(const TarvikData& document)
{
    for (const ActivityRef& activity : std::as_const(m_activities))
        document.findLocationAndRouteOfActivity(*activity);
}

// ---- auto join and auto merge ----

bool Data::isActivityJoinable(const Activity& first, const Activity& second, double threshold)
{
    const TrackRef before = first.track();
    const TrackRef after = second.track();
    if (!before || before->empty() || !after || after->empty())
        return false;
    const auto end = before->back().timeStamp();
    const auto start = after->front().timeStamp();
    if (!end || !start)
        return false;
    const double gap = start->timeIntervalSinceReferenceDate() - end->timeIntervalSinceReferenceDate();
    return gap >= 0.0 && gap <= threshold;
}

void Data::autoJoinActivities(double threshold)
{
    if (threshold <= 0.0 || m_activities.size() < 2)
        return;
    std::stable_sort(m_activities.begin(), m_activities.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->trackPointCountAndDateCompare(*b) == platform::OrderedAscending;
    });
    // Backwards, so that a chain of pieces ends in its first piece.
    platform::IndexSet joined;
    for (qsizetype a = m_activities.size() - 1; a >= 1; --a) {
        Activity& first = *m_activities.at(a - 1);
        const Activity& second = *m_activities.at(a);
        if (!isActivityJoinable(first, second, threshold))
            continue;
        first.mergeTrackpointsFromActivity(second, false);
        first.mergeOriginalLapDataFromActivity(second);
        first.setCalories(first.calories().value_or(0.0) + second.calories().value_or(0.0));
        joined.addIndex(a);
    }
    removeActivitiesWithIndexesNotUndoable(joined);
}

void Data::autoMergeActivities()
{
    ActivityList sorted = m_activities;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->dateCompare(*b) == platform::OrderedAscending;
    });
    platform::IndexSet merged;
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        const ActivityRef& a = sorted.at(i);
        const ActivityRef& b = sorted.at(i + 1);
        if (!a->date() || !b->date() ||
            std::abs(a->date()->timeIntervalSinceReferenceDate() - b->date()->timeIntervalSinceReferenceDate()) >=
                kAutoMergeStartWindow ||
            !hasPoints(*a) || !hasPoints(*b))
            continue;
        TarvikActivityMerger merger(this);
        ActivityRef primary;
        bool didMerge = false;
        Track track = merger.mergeActivityTracks({a, b}, false, false, true, &primary, &didMerge);
        // A merge that yields no points would leave the primary without its track.
        if (!didMerge || !primary || track.empty())
            continue;
        primary->setNewTrack(std::make_shared<Track>(std::move(track)), false);
        const ActivityRef& other = primary == a ? b : a;
        if (const qsizetype index = m_activities.indexOf(other); index >= 0) {
            if (!hasText(primary->notes()) && hasText(other->notes()))
                primary->setNotes(other->notes());
            if (const auto& hashes = other->importFileHashes())
                primary->addImportFileHashes(hashes->values());
            merged.addIndex(index);
        }
        ++i;
    }
    removeActivitiesWithIndexesNotUndoable(merged);
}
