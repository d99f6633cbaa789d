/*
 * Finds activities in the same area or with the same route as a given one, copies location and
 * route text between them, and joins or merges activities that belong together. Area searches
 * score each candidate by the share of the activity's own map box that the two boxes' overlap
 * covers. DocumentPlaces precomputes that data, plus route figures, in flat arrays when another
 * data set is the source. AutomaticLocationScope keeps m_automaticallySettingLocationsOrRoute set
 * while the propagation setters run. Auto-join and auto-merge collect indexes in m_activities and
 * remove the absorbed activities in one call after their loops.
 */
#include "src/core/data/ActivityDuplicateIndex.h"
#include "src/core/data/TarvikData.h"

#include "src/core/calc/TarvikActivityMerger.h"

#include <algorithm>

using Data = TarvikData;

namespace {

bool hasText(const std::optional<QString>& text)
{
    // An absent value and an empty string both count as no text.
    return text && !text->isEmpty();
}

// Only spaces and tabs count as blank around a location.
bool hasTrimmedText(const std::optional<QString>& text)
{
    if (!text)
        return false;
    // Any other character, a newline included, counts as text.
    for (const QChar c : *text)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

bool hasPoints(const Activity& activity)
{
    const TrackRef track = activity.track();
    // A null track and a track without points both mean no points.
    return track && !track->empty();
}

// Seconds: two activities whose dates lie less than this apart are merge candidates.
constexpr double kAutoMergeStartWindow = 5.0;

// Whether the boxes overlap with some area, on the bare coordinates: a proximity above 0
// needs it, and it costs a fraction of the geodesic areas (NaN corners never overlap).
bool boxesOverlap(const GeoMapExtents& first, const GeoMapExtents& second)
{
    // The comparisons are strict, so boxes that only share an edge do not overlap.
    return first.northEast().longitude() > second.southWest().longitude() &&
           second.northEast().longitude() > first.southWest().longitude() &&
           first.northEast().latitude() > second.southWest().latitude() &&
           second.northEast().latitude() > first.southWest().latitude();
}

// Set for the duration of a propagation, so the observation does not pass it on again.
class AutomaticLocationScope {
public:
    // The destructor sets the flag back to false whatever it was before the scope.
    explicit AutomaticLocationScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~AutomaticLocationScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

namespace {

// Calls `visit(proximity, candidate)` for every candidate above 0, newest first, with the
// activity's own geodesic area computed once for the walk instead of once per candidate,
// and boxes that cannot overlap skipped.
template <class Visit>
void visitProximities(const Data::ActivityList& activities, const Activity& activity, bool locationRequired,
                      bool locationMustBeEmpty, Visit visit)
{
    const GeoMapExtents& own = activity.extents();
    if (!own.center().isValid())
        return;
    const double ownArea = own.area();
    // A zero own area would make the proximity below a division by zero.
    if (ownArea == 0.0)
        return;
    for (auto it = activities.crbegin(); it != activities.crend(); ++it) {
        const Data::ActivityRef& candidate = *it;
        if (candidate.get() == &activity)
            continue;
        const bool located = hasText(candidate->location());
        // A candidate passes when it is located and locationRequired is set, or unlocated and
        // locationMustBeEmpty is set; with both false none pass.
        if (!((located && locationRequired) || (!located && locationMustBeEmpty)))
            continue;
        // The cheap box test runs before the centre check and the geodesic intersection.
        if (!boxesOverlap(own, candidate->extents()) || !candidate->extents().center().isValid())
            continue;
        const auto overlap = GeoMapExtents::geoMapExtentsByIntersectingExtents(own, candidate->extents());
        // For example, an own box of 4 km² and an overlap of 1 km² give 0.25.
        const double proximity = overlap ? overlap->area() / ownArea : 0.0;
        if (proximity > 0.0)
            visit(proximity, candidate);
    }
}

} // namespace

std::optional<QList<Data::ProximityEntry>> Data::activitiesInProximityOf(const Activity& activity,
                                                                         bool locationRequired,
                                                                         bool locationMustBeEmpty) const
{
    QList<ProximityEntry> entries;
    visitProximities(m_activities, activity, locationRequired, locationMustBeEmpty,
                     [&](double proximity, const ActivityRef& candidate) { entries.append({proximity, candidate}); });
    if (entries.isEmpty())
        return std::nullopt;
    // Sorted descending; since the walk was newest first, equal proximities keep the newer
    // activity first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ProximityEntry& a, const ProximityEntry& b) { return a.proximity > b.proximity; });
    return entries;
}

void Data::setLocationForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                             const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    // Only unlocated activities whose boxes overlap this one are given the new location; the old
    // value is not read.
    if (const auto entries = activitiesInProximityOf(activity, false, true))
        for (const ProximityEntry& entry : *entries)
            entry.activity->setLocation(newLocation);
}

void Data::setLocationForActivitiesSimilarTo_old(const Activity& activity, const std::optional<QString>&,
                                                 const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    // Walks a copy of the list and sets the location on each other unlocated activity in the same
    // area.
    for (const ActivityRef& other : ActivityList(m_activities))
        if (other.get() != &activity && !hasText(other->location()) && activity.isActivityInSameArea(*other))
            other->setLocation(newLocation);
}

void Data::setRouteForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                          const std::optional<QString>& newRoute)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    // Only activities whose route is absent or empty take the new route.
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
    // The first of the list sorted by proximity: the largest, of equals the newest (met first).
    ActivityRef best;
    // Because the test is strict and starts at 0, only positive proximities count, and of equal
    // ones the first met, the newest, is kept.
    double bestProximity = 0.0;
    visitProximities(m_activities, activity, true, false, [&](double proximity, const ActivityRef& candidate) {
        if (proximity > bestProximity)
            bestProximity = proximity, best = candidate;
    });
    return best;
}

Data::ActivityRef Data::findActivityWithSameRoute(const Activity& activity, bool withRouteSet) const
{
    for (auto it = m_activities.crbegin(); it != m_activities.crend(); ++it) {
        const ActivityRef& candidate = *it;
        const std::optional<QString>& route = candidate->route();
        // An absent route is always skipped; an empty route counts unless withRouteSet is set.
        if (!route || (withRouteSet && route->isEmpty()))
            continue;
        if (candidate->isActivityWithSameRoute(activity))
            return candidate;
    }
    return nullptr;
}

namespace {

template <class InSameArea, class WithSameRoute>
void findLocationAndRoute(Activity& activity, InSameArea inSameArea, WithSameRoute withSameRoute)
{
    // A location made only of spaces and tabs counts as missing and is replaced by the location of
    // the best-overlapping located activity.
    if (!hasTrimmedText(activity.location()))
        if (const Data::ActivityRef near = inSameArea(activity); near && hasText(near->location()))
            activity.setLocation(near->location());
    // A route is looked for only once the activity has a location.
    if (!hasTrimmedText(activity.location()))
        return;
    if (const Data::ActivityRef same = withSameRoute(activity); same && same->route())
        activity.setRoute(same->route());
}

// What the two searches read of a document's activities, newest first, in flat arrays: a run
// over many activities then walks these instead of the activities themselves. Only located
// activities with a valid box can give a location, only those with a route a route; the
// answers are those of the searches on the document.
class DocumentPlaces {
public:
    explicit DocumentPlaces(const Data::ActivityList& activities) : m_activities(activities)
    {
        // Walking backwards fills both arrays newest first, matching the order of the searches on
        // the data set.
        for (qsizetype index = activities.size() - 1; index >= 0; --index) {
            const Activity& candidate = *activities.at(index);
            // The same filter visitProximities applies when a location is required.
            if (hasText(candidate.location()) && candidate.extents().center().isValid())
                m_areas.push_back({candidate.extents(), &candidate, index});
            if (const auto& route = candidate.route(); route && !route->isEmpty())
                m_routes.push_back(
                    {candidate.routeDistance(), candidate.routeAscent(), candidate.routeDescent(), &candidate, index});
        }
    }

    Data::ActivityRef inSameArea(const Activity& activity) const
    {
        const GeoMapExtents& own = activity.extents();
        if (!own.center().isValid())
            return nullptr;
        const double ownArea = own.area();
        if (ownArea == 0.0)
            return nullptr;
        const Area* best = nullptr;
        double bestProximity = 0.0;
        for (const Area& area : m_areas) {
            if (area.activity == &activity || !boxesOverlap(own, area.extents))
                continue;
            const auto overlap = GeoMapExtents::geoMapExtentsByIntersectingExtents(own, area.extents);
            const double proximity = overlap ? overlap->area() / ownArea : 0.0;
            if (proximity > bestProximity)
                bestProximity = proximity, best = &area;
        }
        // The stored index maps back to the shared reference in the document's list.
        return best ? m_activities.at(best->index) : nullptr;
    }

    Data::ActivityRef withSameRoute(const Activity& activity) const
    {
        if (!activity.location())
            return nullptr;
        for (const Route& route : m_routes)
            if (Activity::haveSameRouteFigures(route.distance, route.ascent, route.descent, activity)
                && route.activity->isActivityWithSameRoute(activity))
                return m_activities.at(route.index);
        return nullptr;
    }

private:
    struct Area {
        GeoMapExtents extents;
        const Activity* activity;
        qsizetype index;
    };
    struct Route {
        double distance, ascent, descent;
        const Activity* activity;
        qsizetype index;
    };

    // The Area and Route pointers and indexes point into this list, so it must stay unchanged
    // while the object lives.
    const Data::ActivityList& m_activities;
    std::vector<Area> m_areas;
    std::vector<Route> m_routes;
};

} // namespace

void Data::findLocationAndRouteOfActivity(Activity& activity) const
{
    findLocationAndRoute(
        activity, [this](const Activity& a) { return findActivityInSameArea(a); },
        [this](const Activity& a) { return findActivityWithSameRoute(a, true); });
}

void Data::automaticallyFindLocationAndRoutesUsingTarvikData(const TarvikData& document)
{
    // The document's figures stay as they are for the run only when it is another data set.
    if (&document == this) {
        for (const ActivityRef& activity : std::as_const(m_activities))
            document.findLocationAndRouteOfActivity(*activity);
        return;
    }
    // Built once; the places are read from the other document for every activity of this one.
    const DocumentPlaces places(document.m_activities);
    for (const ActivityRef& activity : std::as_const(m_activities))
        findLocationAndRoute(
            *activity, [&](const Activity& a) { return places.inSameArea(a); },
            [&](const Activity& a) { return places.withSameRoute(a); });
}

// ---- auto join and auto merge ----

bool Data::isActivityJoinable(const Activity& first, const Activity& second, double threshold)
{
    const TrackRef before = first.track();
    const TrackRef after = second.track();
    if (!before || before->empty() || !after || after->empty())
        return false;
    // The gap runs from the last point of the first track to the first point of the second.
    const auto end = before->back().timeStamp();
    const auto start = after->front().timeStamp();
    if (!end || !start)
        return false;
    const double gap = start->timeIntervalSinceReferenceDate() - end->timeIntervalSinceReferenceDate();
    // Example: an end at 10:00:00 and a start at 10:00:30 give a gap of 30, joinable with
    // threshold 60; overlapping tracks give a negative gap and are not joinable.
    return gap >= 0.0 && gap <= threshold;
}

void Data::autoJoinActivities(double threshold)
{
    if (threshold <= 0.0 || m_activities.size() < 2)
        return;
    // This reorders m_activities itself, so the indexes below refer to the sorted order.
    std::stable_sort(m_activities.begin(), m_activities.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->trackPointCountAndDateCompare(*b) == platform::OrderedAscending;
    });
    // Backwards, so that a chain of pieces ends in its first piece.
    platform::IndexSet joined;
    // Example: adjacent pieces A, B, C; a = 2 merges C into B, then a = 1 merges B, now holding C,
    // into A, and indexes 1 and 2 are removed.
    for (qsizetype a = m_activities.size() - 1; a >= 1; --a) {
        Activity& first = *m_activities.at(a - 1);
        const Activity& second = *m_activities.at(a);
        if (!isActivityJoinable(first, second, threshold))
            continue;
        first.mergeTrackpointsFromActivity(second, false);
        first.mergeOriginalLapDataFromActivity(second);
        // Calories are summed, with a missing value counted as 0.
        first.setCalories(first.calories().value_or(0.0) + second.calories().value_or(0.0));
        joined.addIndex(a);
    }
    // Removing after the loop keeps the indexes valid while it runs.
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
        // A pair qualifies only when both are dated, start less than 5 seconds apart and both have
        // points.
        if (!a->date() || !b->date() ||
            std::abs(a->date()->timeIntervalSinceReferenceDate() - b->date()->timeIntervalSinceReferenceDate()) >=
                kAutoMergeStartWindow ||
            !hasPoints(*a) || !hasPoints(*b))
            continue;
        TarvikActivityMerger merger(this);
        ActivityRef primary;
        bool didMerge = false;
        // The merger chooses the primary activity and reports through didMerge whether it merged.
        Track track = merger.mergeActivityTracks({a, b}, false, false, true, &primary, &didMerge);
        // A merge that yields no points would leave the primary without its track.
        if (!didMerge || !primary || track.empty())
            continue;
        primary->setNewTrack(std::make_shared<Track>(std::move(track)), false);
        const ActivityRef& other = primary == a ? b : a;
        // The index is looked up in m_activities, not in the sorted copy, because removal works on
        // the data set's list.
        if (const qsizetype index = m_activities.indexOf(other); index >= 0) {
            // Notes are carried over only when the primary has none.
            if (!hasText(primary->notes()) && hasText(other->notes()))
                primary->setNotes(other->notes());
            if (const auto& hashes = other->importFileHashes())
                primary->addImportFileHashes(hashes->values());
            merged.addIndex(index);
        }
        // Skips the second of the pair, so no activity takes part in two merges; of three
        // activities starting within 5 seconds, only the first two are merged.
        ++i;
    }
    removeActivitiesWithIndexesNotUndoable(merged);
}
