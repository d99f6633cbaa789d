/*
 * Builds the background tasks that find segment matches in activities or refresh the figures of
 * stored matches, and carries their work across threads. backgroundTaskContext runs first and
 * copies what the worker needs: segment geometries for a find task, or detached probes of the
 * stored matches for an update task. processBackgroundTaskWithActivity then reads only that
 * context, once per activity, and returns a std::any holding either a TarvikSegmentMatchList or a
 * list of MatchUpdate. applyBackgroundTaskResults casts that value back by task type and writes it
 * into the store without recording undo, skipping anything whose segment or match has gone since
 * the task was queued.
 */
#include "src/core/calc/TarvikSegments.h"

#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/model/Activity.h"

using Segments = TarvikSegments;

namespace {

// What the worker reads instead of the store: the segments of a type 0 task, and for type 2
// the stored matches of the task's activities with the fields their averages need.
struct FindSegmentsContext : TarvikBackgroundTaskContext {
    QList<SegmentGeometry> segments;
    // When true, the worker first keeps only the segments that the activity's track actually
    // matches, then matches those again with the athlete's figures.
    bool checkExtents = false;
};

// Pairs a live match with a copy built from its stored fields, so the worker computes fresh
// properties from the copy while the live object is only carried through to be updated on apply.
struct StoredMatch {
    TarvikSegmentMatchInfo::Ref info; // handed back to the main thread, never read on the worker
    TarvikSegmentMatchInfo::Ref probe; // a detached copy with the fields the averages need
};

struct UpdateMatchesContext : TarvikBackgroundTaskContext {
    QHash<QString, QList<StoredMatch>> matchesByActivity;
};

struct MatchUpdate {
    TarvikSegmentMatchInfo::Ref info;
    // Empty when the probe produced no dictionary; apply skips such an entry.
    std::optional<QVariantMap> properties;
};

// Null entries are skipped, so the id list can be shorter than `segments`.
QStringList segmentIdsOf(const Segments::ItemList& segments)
{
    QStringList ids;
    for (const TarvikSegment::Ref& segment : segments)
        if (segment)
            ids.append(segment->uniqueId());
    return ids;
}

} // namespace

// Uses the given segments, or every segment of the store when none are given. The priority
// activity goes first, and the filtered candidates follow with that activity exempted, so it is
// never listed twice. Only segment ids go into the info map, and backgroundTaskContext resolves
// them when the task starts, so a segment removed in between is simply left out.
TarvikBackgroundTask::Ref Segments::makeBackgroundTaskForActivities(const QList<platform::Ref<Activity>>& activities,
                                                                    const std::optional<ItemList>& segments,
                                                                    const platform::Ref<Activity>& priorityActivity,
                                                                    bool checkExtents) const
{
    const ItemList looked = segments ? *segments : m_items;
    QList<platform::Ref<Activity>> taskActivities;
    if (priorityActivity)
        taskActivities.append(priorityActivity);
    taskActivities += activitiesPossiblyContainingSegments(looked, activities, priorityActivity.get());
    // checkExtents rides in the info map and is read back by backgroundTaskContext; a missing key
    // reads as false.
    const QVariantMap info{{kTarvikSegmentsBackgroundTaskSegmentsKey, segmentIdsOf(looked)},
                           {kTarvikSegmentsBackgroundTaskCheckExtentsKey, checkExtents}};
    return TarvikBackgroundTask::backgroundTaskWithType(TarvikBackgroundTaskTypeFindSegments, taskActivities, info);
}

// The task's activities are only those that already hold match infos; no info map is needed
// because the context reads the matches from the activity match index.
TarvikBackgroundTask::Ref
Segments::makeBackgroundTaskForUpdatingMatchInfoPropertiesWithActivities(
    const QList<platform::Ref<Activity>>& activities) const
{
    return TarvikBackgroundTask::backgroundTaskWithType(TarvikBackgroundTaskTypeUpdateSegmentMatches,
                                                        activitiesHavingMatchInfosFromActivities(activities),
                                                        QVariantMap());
}

// The segments are added to the store before the task is queued, so segmentById can resolve their
// ids when the context is built; extents are not rechecked, because the candidate activities were
// already chosen by extents.
void Segments::addSegments(const ItemList& segments, const QList<platform::Ref<Activity>>& activities,
                           const platform::Ref<Activity>& priorityActivity, TarvikBackgroundProcessor& processor)
{
    addSegments(segments);
    processor.addTask(makeBackgroundTaskForActivities(activities, segments, priorityActivity, false));
}

std::shared_ptr<const TarvikBackgroundTaskContext> Segments::backgroundTaskContext(const TarvikBackgroundTask& task)
{
    if (task.type() == TarvikBackgroundTaskTypeFindSegments) {
        auto context = std::make_shared<FindSegmentsContext>();
        const QVariant ids = task.info().value(kTarvikSegmentsBackgroundTaskSegmentsKey);
        // A task without the ids key searches every segment in the store.
        if (ids.isValid()) {
            for (const QString& id : ids.toStringList())
                if (const TarvikSegment::Ref segment = segmentById(id))
                    context->segments.append(segment->geometry());
        } else {
            for (const TarvikSegment::Ref& segment : std::as_const(m_items))
                context->segments.append(segment->geometry());
        }
        context->checkExtents = task.info().value(kTarvikSegmentsBackgroundTaskCheckExtentsKey).toBool();
        return context;
    }
    if (task.type() == TarvikBackgroundTaskTypeUpdateSegmentMatches) {
        auto context = std::make_shared<UpdateMatchesContext>();
        for (const QString& activityId : task.activityIds()) {
            // operator[] creates the entry even when the activity has no stored matches.
            QList<StoredMatch>& stored = context->matchesByActivity[activityId];
            for (const TarvikSegmentMatchInfo::Ref& info : m_activityMatchIndex.value(activityId)) {
                // The probe copies only segment id, time stamp, indices, duration and distance; it
                // is detached from the stored match, so the worker never touches an object the
                // store can change.
                auto probe = TarvikSegmentMatchInfo::matchInfoWithSegmentId(
                    info->segmentId(), info->timestamp(), info->startIndex(), info->endIndex(), info->duration(),
                    info->distance());
                stored.append({info, std::move(probe)});
            }
        }
        return context;
    }
    // Any other task type gets no context, and processBackgroundTaskWithActivity then returns an
    // empty value for it.
    return nullptr;
}

std::any Segments::processBackgroundTaskWithActivity(const Activity& activity, const TrackRef& track, qint32 type,
                                                     const QVariantMap& info, TarvikAthlete& athlete,
                                                     const TarvikBackgroundTaskContext* context)
{
    (void)info;
    if (type == TarvikBackgroundTaskTypeFindSegments) {
        // A null context or one of the other type yields an empty result rather than a crash.
        const auto* find = dynamic_cast<const FindSegmentsContext*>(context);
        if (!find)
            return {};
        const QList<SegmentGeometry> segments =
            find->checkExtents ? filteredSegmentsCoveredByActivity(activity, track, find->segments) : find->segments;
        TarvikSegmentMatchList matches = matchInfosForSegmentsInActivity(activity, track, segments, &athlete);
        // An empty std::any tells apply there is nothing to record for this activity.
        if (matches.isEmpty())
            return {};
        return matches;
    }
    if (type == TarvikBackgroundTaskTypeUpdateSegmentMatches) {
        const auto* update = dynamic_cast<const UpdateMatchesContext*>(context);
        if (!update)
            return {};
        QList<MatchUpdate> updates;
        for (const StoredMatch& stored : update->matchesByActivity.value(activity.uniqueId()))
            updates.append({stored.info, stored.probe->propertiesDictionaryWithActivity(activity, track, &athlete)});
        if (updates.isEmpty())
            return {};
        return updates;
    }
    return {};
}

void Segments::applyBackgroundTaskResults(const std::any& results, Activity& activity, qint32 type,
                                          const QVariantMap& info)
{
    (void)info;
    ChangesWithoutUndo unrecorded(*this);
    if (type == TarvikBackgroundTaskTypeFindSegments) {
        const auto* matches = std::any_cast<TarvikSegmentMatchList>(&results);
        if (!matches || matches->isEmpty())
            return;
        // Matches are grouped by segment, so each group's first info gives the segment id of the
        // whole group.
        const QList<TarvikSegmentMatchInfoCollection> groups = segmentSortedMatchInfoCollectionsForMatchInfos(*matches);
        QStringList recorded;
        for (const TarvikSegmentMatchInfoCollection& group : groups) {
            const QString segmentId = group.infos().first()->segmentId();
            // The segment may have been removed while the task ran; its matches are then
            // discarded.
            if (!segmentById(segmentId))
                continue;
            addMatchInfos(group.infos(), activity.uniqueId());
            recorded.append(segmentId);
        }
        // Notifications go out only after every group has been added, so an observer sees all of
        // the activity's new matches at once.
        for (const QString& segmentId : recorded)
            postNotification(kTarvikSegmentAddedNotificationName, segmentId, {activity.uniqueId()});
        return;
    }
    if (type == TarvikBackgroundTaskTypeUpdateSegmentMatches) {
        const auto* updates = std::any_cast<QList<MatchUpdate>>(&results);
        if (!updates)
            return;
        // `contains` compares Refs, so only the very match objects still indexed for this activity
        // are updated; one removed and re-found meanwhile is a different object and is skipped.
        const TarvikSegmentMatchList current = m_activityMatchIndex.value(activity.uniqueId());
        bool changed = false;
        for (const MatchUpdate& update : *updates) {
            // A match removed meanwhile (its segment or its activity) takes nothing.
            if (!update.properties || !current.contains(update.info))
                continue;
            update.info->applyPropertiesFromDictionary(*update.properties);
            changed = true;
        }
        // The store is marked dirty only when at least one match took new properties.
        if (changed)
            markDirtyWithoutUndo();
    }
}
