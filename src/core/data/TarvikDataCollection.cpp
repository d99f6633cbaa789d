/*
 * Keeps the document's ordered activity list together with two lookups derived from it: unique id
 * to activity, and activity type id to the ids of that type's activities. Every list edit goes
 * through the three index-based mutators, which wrap the edit in willChange/didChange under the
 * "activities" key and keep both lookups in step. Adding or removing an activity is split in two.
 * internalAddActivity and internalRemoveActivity handle the undo record, observation,
 * removed-state, groups and segment and zone counters, while the list edit is often done
 * afterwards as one batch. Each undo action registers the opposite record, so executeUndo also
 * drives redo.
 */
#include "src/core/data/TarvikData.h"

#include "src/core/data/ActivityTrackUse.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/UndoRecord.h"
#include "src/core/model/WeatherData.h"

#include "platform/core/Exception.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

using Data = TarvikData;

namespace {

const QString kActivitiesKey = QStringLiteral("activities");

} // namespace

// ---- the to-many key "activities" ----

void Data::insertActivitiesAtIndexes(const ActivityList& activities, const platform::IndexSet& indexes)
{
    // An empty batch, or a count that differs from the number of indexes, leaves the list and
    // lookups untouched and posts no change.
    if (activities.isEmpty() || activities.size() != indexes.count())
        return;
    willChange(platform::ChangeKind::Insertion, indexes, kActivitiesKey);
    qsizetype next = 0;
    for (qsizetype index : indexes) {
        const ActivityRef& activity = activities.at(next++);
        // Each index is clamped to the current size, so inserting at index 7 into a list of 3
        // appends at position 3; earlier insertions in this loop have already grown the list.
        m_activities.insert(std::min(index, m_activities.size()), activity);
        // QHash::insert replaces, so a second activity with the same unique id takes over the id
        // lookup entry.
        m_activityIndex.insert(activity->uniqueId(), activity);
        addActivityToActivityByTypeIndex(*activity);
    }
    didChange(platform::ChangeKind::Insertion, indexes, kActivitiesKey);
}

void Data::removeActivitiesAtIndexes(const platform::IndexSet& indexes)
{
    // Out-of-range indexes are dropped, and the notifications carry only the indexes that were
    // really removed.
    platform::IndexSet present;
    for (qsizetype index : indexes)
        if (index >= 0 && index < m_activities.size())
            present.addIndex(index);
    if (present.isEmpty())
        return;
    willChange(platform::ChangeKind::Removal, present, kActivitiesKey);
    // Removing from the highest index down keeps the lower indexes valid. Ascending order on
    // [a,b,c,d,e] with {1,3} would remove b and then e instead of d.
    for (auto it = present.indexes().rbegin(); it != present.indexes().rend(); ++it) {
        // Held by value so the activity stays valid for the lookup updates.
        const ActivityRef activity = m_activities.at(*it);
        m_activityIndex.remove(activity->uniqueId());
        removeActivityFromActivityByTypeIndex(*activity);
        m_activities.removeAt(*it);
    }
    didChange(platform::ChangeKind::Removal, present, kActivitiesKey);
}

// A null activity or an out-of-range index does nothing.
void Data::replaceObjectInActivitiesAtIndex(qsizetype index, const ActivityRef& activity)
{
    if (!activity || index < 0 || index >= m_activities.size())
        return;
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Replacement, at, kActivitiesKey);
    const ActivityRef old = m_activities.at(index);
    // The old entries go before the new ones are added, so a replacement that shares the old
    // activity's id ends up indexed under the new object.
    m_activityIndex.remove(old->uniqueId());
    removeActivityFromActivityByTypeIndex(*old);
    m_activities[index] = activity;
    m_activityIndex.insert(activity->uniqueId(), activity);
    addActivityToActivityByTypeIndex(*activity);
    didChange(platform::ChangeKind::Replacement, at, kActivitiesKey);
}

// One insertion however many activities: views see the batch as one change.
void Data::appendActivities(const ActivityList& activities)
{
    // The range starts at the current size, so 2 new activities added to a list of 5 get indexes 5
    // and 6.
    insertActivitiesAtIndexes(activities, platform::IndexSet::range(m_activities.size(), activities.size()));
}

// Derives both lookups from the list alone and posts no change. Type entries whose lists were left
// empty by removals disappear here.
void Data::rebuildIndexes()
{
    m_activityIndex.clear();
    m_activityByTypeIndex.clear();
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        m_activityIndex.insert(activity->uniqueId(), activity);
        addActivityToActivityByTypeIndex(*activity);
    }
}

// ---- indexes ----

void Data::addActivityToActivityByTypeIndex(const Activity& activity, const std::optional<QString>& typeId)
{
    // An activity without a type id is not indexed by type. Adding the same activity twice lists
    // its id twice.
    if (typeId)
        m_activityByTypeIndex[*typeId].append(activity.uniqueId());
}

void Data::addActivityToActivityByTypeIndex(const Activity& activity)
{
    addActivityToActivityByTypeIndex(activity, activity.activityTypeId());
}

// An emptied list stays: the achievement counting reads it as "no activities".
void Data::removeActivityFromActivityByTypeIndex(const Activity& activity, const std::optional<QString>& typeId)
{
    if (!typeId)
        return;
    // A type that has no entry is ignored, and removeAll drops every copy of the id.
    const auto found = m_activityByTypeIndex.find(*typeId);
    if (found != m_activityByTypeIndex.end())
        found->removeAll(activity.uniqueId());
}

void Data::removeActivityFromActivityByTypeIndex(const Activity& activity)
{
    removeActivityFromActivityByTypeIndex(activity, activity.activityTypeId());
}

// Callers pass both the old and the new type so the lookup follows a type change; either may be
// nullopt, meaning no type.
void Data::changeActivityTypeIdInIndexForActivity(const Activity& activity, const std::optional<QString>& fromId,
                                                  const std::optional<QString>& toId)
{
    removeActivityFromActivityByTypeIndex(activity, fromId);
    addActivityToActivityByTypeIndex(activity, toId);
}

std::optional<QStringList> Data::activitiesWithType(const QString& typeId) const
{
    const auto found = m_activityByTypeIndex.constFind(typeId);
    // An empty or unknown type id gives nullopt, while a known type whose activities were all
    // removed gives an empty list.
    if (typeId.isEmpty() || found == m_activityByTypeIndex.constEnd())
        return std::nullopt;
    return *found;
}

// Of two activities with one hash the first stays, unless the later one was modified at
// exactly the same moment or the first was never modified.
std::optional<QHash<QString, Data::ActivityRef>> Data::activityImportHashIndex() const
{
    QHash<QString, ActivityRef> index;
    for (const ActivityRef& activity : m_activities) {
        const std::optional<QString>& hash = activity->importHash();
        if (!hash)
            continue;
        const auto found = index.find(*hash);
        if (found == index.end()) {
            index.insert(*hash, activity);
            continue;
        }
        const std::optional<platform::Date>& current = activity->modifiedDate();
        const std::optional<platform::Date>& entered = found.value()->modifiedDate();
        // Examples: if the first was never modified and the later one was, the later one wins. If
        // both were modified at different moments, the first stays. If the later one was never
        // modified, the first stays.
        if (current && (!entered || *entered == *current))
            found.value() = activity;
    }
    // Nullopt when no activity has an import hash.
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

// ---- undo ----

QVariantMap Data::makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                              const QVariant& value)
{
    // Forwards to the free function of the same name.
    return ::makeUndoDictionaryForObject(object, keyPath, value);
}

void Data::registerUndoForKeyPath(const QString& keyPath, const platform::ObjectRef& object, const QVariant& oldValue)
{
    // Without an undo manager or an object, nothing is recorded.
    if (!m_undoManager || !object)
        return;
    // A weak reference keeps the undo stack from holding the document alive; once the document is
    // gone, the undo does nothing.
    std::weak_ptr<Data> weak = selfRef();
    // The record is built now, so it holds the value as it was at registration.
    m_undoManager->registerUndo(this, [weak, record = makeUndoDictionaryForObject(object, keyPath, oldValue)] {
        if (auto data = weak.lock())
            data->executeUndo(record);
    });
}

void Data::registerUndoForActivity(const ActivityRef& activity, const QString& kind)
{
    // Activity additions and removals are recorded against the document itself, with the kind as
    // key path and the activity as value; executeUndo recognises them by the object being this
    // document.
    registerUndoForKeyPath(kind, selfRef(), platform::kvc::toVariant(activity));
}

void Data::executeUndo(const QVariantMap& record)
{
    const platform::ObjectRef object = undoRecordObject(record);
    const QString keyPath = undoRecordKeyPath(record);
    const QVariant value = undoRecordValue(record);
    if (!object)
        return;
    const bool ownKey = object.get() == this;
    if (ownKey) {
        // A document record whose value is an activity is dispatched by its context and never
        // reaches setValueForKey, even when no context matches.
        if (const auto activity = std::dynamic_pointer_cast<Activity>(platform::kvc::toObject(value))) {
            if (keyPath == kTarvikDataUndoActivityAddedContext)
                undoActivityAdditionForActivity(activity);
            else if (keyPath == kTarvikDataUndoActivityRemovedContext)
                undoActivityRemovalForActivity(activity);
            else if (keyPath == kTarvikDataUndoActivityAddedNoStateChangeContext)
                undoActivityAdditionNoStateChangeForActivity(activity);
            else if (keyPath == kTarvikDataUndoActivityRemovedNoStateChangeContext)
                undoActivityRemovalNoStateChangeForActivity(activity);
            return;
        }
    }
    // Other records replay only on the document, an activity, weather data, auxiliary properties
    // or this document's athlete; records for any other object are dropped.
    const bool settable = ownKey || std::dynamic_pointer_cast<Activity>(object) ||
                          std::dynamic_pointer_cast<TarvikWeatherData>(object) ||
                          std::dynamic_pointer_cast<TarvikDataAuxiliaryProperties>(object) ||
                          (m_athlete && object == std::static_pointer_cast<platform::Object>(m_athlete));
    if (!settable)
        return;
    try {
        object->setValueForKey(value, keyPath);
    } catch (const platform::Exception&) {
        // A record of a key the object does not know replays nothing.
    }
}

// ---- adding ----

void Data::adoptActivity(Activity& activity)
{
    // Observation and the shared undo manager make later edits undoable, and the dirty flags make
    // the track and summary get written.
    startObservingActivity(activity);
    activity.setUndoManager(m_undoManager);
    activity.setTrackIsDirty(true);
    activity.setSummaryIsDirty(true);
}

// Order: the undo record, then adoption, then removed-state clearing (only when changeState), then
// the optional append, then the counters. With addToActivities false, the caller inserts the
// activity itself.
void Data::internalAddActivity(const ActivityRef& activity, const QString& kind, bool changeState, bool addToActivities)
{
    if (!activity)
        return;
    registerUndoForActivity(activity, kind);
    adoptActivity(*activity);
    if (changeState && m_removedActivityIds)
        m_removedActivityIds->remove(activity->uniqueId());
    if (changeState)
        m_restorableRemovedActivities.remove(activity->uniqueId());
    if (addToActivities)
        appendActivities({activity});
    // Counters are updated even when the list insertion comes later in a batch.
    segmentsAndZonesAddActivity(activity);
}

Data::ActivityRef Data::addNewActivity()
{
    auto activity = std::make_shared<Activity>();
    internalAddActivity(activity);
    return activity;
}

// No undo record and no removed-state change. All activities are adopted, then inserted as one
// batch, then counted.
void Data::addActivitiesNotUndoable(const ActivityList& activities)
{
    for (const ActivityRef& activity : activities)
        adoptActivity(*activity);
    appendActivities(activities);
    for (const ActivityRef& activity : activities)
        segmentsAndZonesAddActivity(activity);
}

// Segment matches and zone counters of an activity that joins the document. One that comes
// back through undo or redo (a deletion undone) may never have had its track loaded in this
// run: the track is loaded for the count only. Added activities bring their points along.
void Data::segmentsAndZonesAddActivity(const ActivityRef& activity)
{
    // Zones are counted only when the index, preferences, summary preferences and variable
    // configuration all exist.
    const bool countsZones = m_zonesDistributionIndex && m_preferences && m_preferences->summaryPreferences() &&
                             m_preferences->variableConfiguration();
    if (!m_segments && !countsZones)
        return;
    const auto canReload = [this](const Activity& each) { return canReloadTrackForActivity(each); };
    std::optional<ActivityTrackUse> use;
    // Only during undo or redo may a track have to be loaded; ActivityTrackUse tracks whether it
    // did, so the loaded points can be dropped again afterwards.
    if (isUndoingOrRedoing())
        use.emplace(*activity, canReload);
    const TrackRef track = activity->track();
    // An undone removal has its matches back already, through the store's own undo.
    if (m_segments && m_segments->matchInfosForActivityId(activity->uniqueId()).isEmpty())
        m_segments->updateSegmentsForActivity(*activity, track, m_athlete.get());
    if (countsZones) {
        const QVariantList processInfo = TarvikDataZonesDistributionIndex::processInfoForChartTypes(
            m_preferences->summaryPreferences()->distributionChartTypesConstants());
        m_zonesDistributionIndex->buildCountersForActivity(*activity, *m_preferences->variableConfiguration(),
                                                           processInfo, m_athlete.get());
    }
    // Adoption marked the track for writing, but what was just loaded is its file's points.
    if (use && use->didLoad() && canReload(*activity))
        activity->setTrack(nullptr);
}

// Both stores drop the activity by id; a missing store is skipped.
void Data::segmentsAndZonesRemoveActivity(const Activity& activity)
{
    if (m_segments)
        m_segments->removeActivityWithId(activity.uniqueId());
    if (m_zonesDistributionIndex)
        m_zonesDistributionIndex->removeActivityWithId(activity.uniqueId());
}

// ---- removing ----

void Data::internalRemoveActivity(const ActivityRef& activity, const QString& kind, bool changeState)
{
    // Does not touch the list: callers remove the row themselves, one at a time or in one batch.
    if (!activity)
        return;
    // With changeState, the id joins the removed set and the object is kept so it can be restored.
    if (changeState) {
        if (m_removedActivityIds)
            m_removedActivityIds->insert(activity->uniqueId());
        m_restorableRemovedActivities.insert(activity->uniqueId(), activity);
        // Observed, so the ids come back with the undo and the counters follow.
        if (!activity->equipmentIds().isEmpty())
            activity->setEquipmentIds({});
    }
    registerUndoForActivity(activity, kind);
    // The activity leaves its groups, and the custom group counters are reduced by it.
    if (m_activityGroups) {
        m_activityGroups->removeActivity(activity.get());
        m_activityGroups->updateCustomGroupCountersForActivities({activity}, ActivityGroupCountingSubtract);
    }
    // Observation stops before the counters are dropped, so later changes to the activity no
    // longer reach the document.
    stopObservingActivity(*activity);
    segmentsAndZonesRemoveActivity(*activity);
}

void Data::removeActivities(const ActivityList& activities, bool storeDeletedActivityIdAndImportHash)
{
    // Hashes are recorded before the removal, while the activities are still complete.
    if (storeDeletedActivityIdAndImportHash)
        addActivitiesToDeletedActivityImportHashes(activities);
    platform::IndexSet indexes;
    // Each activity goes through internalRemoveActivity even if it is not in the list; only listed
    // ones contribute an index to the single batch removal.
    for (const ActivityRef& activity : activities) {
        if (const qsizetype index = m_activities.indexOf(activity); index >= 0)
            indexes.addIndex(index);
        internalRemoveActivity(activity);
    }
    removeActivitiesAtIndexes(indexes);
}

void Data::removeAllActivities()
{
    // Passes a copy, because the removal edits m_activities while the argument is still being
    // read. Deleted hashes are not stored.
    removeActivities(ActivityList(m_activities), false);
}

void Data::removeActivitiesWithIds(const QStringList& ids)
{
    ActivityList found;
    // Unknown ids are skipped; the matches are removed with their ids and hashes recorded as
    // deleted.
    for (const QString& id : ids)
        if (ActivityRef activity = m_activityIndex.value(id))
            found.append(activity);
    if (!found.isEmpty())
        removeActivities(found, true);
}

void Data::removeActivitiesWithIndexesNotUndoable(const platform::IndexSet& indexes)
{
    if (indexes.isEmpty())
        return;
    // Only observation stops: no undo record, groups or counters are touched, and out-of-range
    // indexes are skipped.
    for (qsizetype index : indexes)
        if (index >= 0 && index < m_activities.size())
            stopObservingActivity(*m_activities.at(index));
    removeActivitiesAtIndexes(indexes);
}

// ---- the undo actions; each registers the opposite record, so redo runs through them too ----

void Data::undoActivityRemovalForActivity(const ActivityRef& activity)
{
    // Restores with state change and appends. The Added record it registers makes a redo remove
    // the activity again.
    internalAddActivity(activity, kTarvikDataUndoActivityAddedContext, true, true);
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities({activity});
        m_activityGroups->updateCustomGroupCountersForActivities({activity}, ActivityGroupCountingAdd);
    }
}

void Data::undoActivityRemovalNoStateChangeForActivity(const ActivityRef& activity)
{
    internalAddActivity(activity, kTarvikDataUndoActivityAddedNoStateChangeContext, false, true);
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities({activity});
        m_activityGroups->updateCustomGroupCountersForActivities({activity}, ActivityGroupCountingAdd);
    }
}

void Data::undoActivityAdditionForActivity(const ActivityRef& activity)
{
    // Removes with state change and then drops the row if the activity is still listed.
    internalRemoveActivity(activity, kTarvikDataUndoActivityRemovedContext, true);
    if (const qsizetype index = m_activities.indexOf(activity); index >= 0)
        removeActivitiesAtIndexes({index});
}

void Data::undoActivityAdditionNoStateChangeForActivity(const ActivityRef& activity)
{
    internalRemoveActivity(activity, kTarvikDataUndoActivityRemovedNoStateChangeContext, false);
    if (const qsizetype index = m_activities.indexOf(activity); index >= 0)
        removeActivitiesAtIndexes({index});
}

// ---- deleted and latest-import bookkeeping ----

Data::IdSet Data::importHashesForActivities(const ActivityList& activities)
{
    IdSet hashes;
    for (const ActivityRef& activity : activities) {
        // The hash is made first; activities that still have none add nothing.
        activity->makeImportHash();
        if (activity->importHash())
            hashes.insert(*activity->importHash());
    }
    return hashes;
}

Data::IdSet Data::uniqueIdsForActivities(const ActivityList& activities)
{
    IdSet ids;
    // Activities with an empty unique id are skipped.
    for (const ActivityRef& activity : activities)
        if (!activity->uniqueId().isEmpty())
            ids.insert(activity->uniqueId());
    return ids;
}

void Data::addActivitiesToDeletedActivityImportHashes(const ActivityList& activities)
{
    if (const IdSet hashes = importHashesForActivities(activities); !hashes.isEmpty())
        setDeletedActivityImportHashes(m_deletedActivityImportHashes ? *m_deletedActivityImportHashes + hashes : hashes);
    if (const IdSet ids = uniqueIdsForActivities(activities); !ids.isEmpty())
        setDeletedActivityIdsLocal(m_deletedActivityIdsLocal ? *m_deletedActivityIdsLocal + ids : ids);
}

void Data::clear()
{
    // Observation stops before the rows are removed in one notification. No undo records are made
    // and the segment and zone counters are left as they are.
    stopObservingData();
    removeActivitiesAtIndexes(platform::IndexSet::range(0, m_activities.size()));
    if (m_activityGroups)
        m_activityGroups->clear();
}

void Data::addLatestImportActivity(const Activity& activity)
{
    // Starts from an empty set if none is stored yet.
    IdSet ids = m_latestImportActivityIds.value_or(IdSet());
    ids.insert(activity.uniqueId());
    setLatestImportActivityIds(ids);
}
