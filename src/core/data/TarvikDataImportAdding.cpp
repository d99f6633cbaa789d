/*
 * Brings activities into the document from imports, other documents, recordings, network sync and
 * manual entry. The import paths note the latest-import ids and register each activity through
 * internalAddActivity without appending. appendImportedActivities then inserts the whole batch in
 * one change and updates type import counters, achievements and groups. Equipment auto-assignment
 * and estimated power are applied after the activities are in the document. Network sync first
 * removes any existing activity with a received one's id, then appends the received copies.
 */
#include "src/core/data/TarvikData.h"
#include "src/core/data/TarvikWeatherLookup.h"

#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/WeatherData.h"

#include "platform/core/NotificationCenter.h"

using Data = TarvikData;

namespace {

const QString kActivityImportActionName = QStringLiteral("UNDO:Activity Import");

} // namespace

// ---- latest-import bookkeeping ----

void Data::takeNoteOfLatestImportActivities(const ActivityList& activities, bool clearImport)
{
    // With clearImport the set starts fresh; otherwise the new ids extend the stored set.
    IdSet ids = clearImport ? IdSet() : m_latestImportActivityIds.value_or(IdSet());
    for (const ActivityRef& activity : activities)
        ids.insert(activity->uniqueId());
    if (clearImport && m_activityGroups)
        m_activityGroups->resetNewImportCounter();
    setLatestImportActivityIds(std::move(ids));
}

void Data::takeNoteOfLatestImportActivityTypes(const ActivityList& activities, bool clearImport)
{
    // A type's import counter is reset the first time it enters the set, and later activities of
    // that type add to it. Example: with clearImport and two activities of type X, X is reset once
    // and then counts both.
    IdSet ids = clearImport ? IdSet() : m_latestImportActivityTypeIds.value_or(IdSet());
    QList<platform::Ref<TarvikActivityType>> counted;
    for (const ActivityRef& activity : activities) {
        const std::optional<QString> typeId = activity->activityTypeId();
        const auto type = typeId && m_activityTypes ? m_activityTypes->activityTypeForId(*typeId) : nullptr;
        if (!type || type->uniqueId().isEmpty())
            continue;
        if (!ids.contains(type->uniqueId())) {
            type->resetImportCounter();
            ids.insert(type->uniqueId());
        }
        type->takeNoteOfNewActivityImport(*activity);
        // Each type's achievements are recalculated once, after all of its activities have been
        // counted.
        if (!counted.contains(type))
            counted.append(type);
    }
    for (const auto& type : std::as_const(counted))
        calculateAchievementsForActivityType(*type);
    setLatestImportActivityTypeIds(std::move(ids));
}

void Data::calculateAchievementsForActivityType(TarvikActivityType& type)
{
    // Uses the type lookup; a missing or empty list skips the calculation.
    const std::optional<QStringList> ids = activitiesWithType(type.uniqueId());
    if (ids && !ids->isEmpty())
        type.calculateAchievementsWithActivities(*ids, *this);
}

// ---- equipment and estimated power ----

void Data::takeNoteOfEquipmentWithIds(const IdSet& equipmentIds, const ActivityList& activities)
{
    if (!m_equipment)
        return;
    for (const ActivityRef& activity : activities) {
        QStringList known;
        // Only ids in the given set are passed on: equipment [a,b,c] with set {b} notes only b.
        for (const QString& id : activity->equipmentIds())
            if (equipmentIds.contains(id))
                known.append(id);
        if (!known.isEmpty())
            m_equipment->takeNoteOfActivity(*activity, known);
    }
}

void Data::autoAssignEquipmentForActivities(const ActivityList& activities)
{
    if (!m_equipment)
        return;
    for (const ActivityRef& activity : activities) {
        const std::optional<QString> typeId = activity->activityTypeId();
        if (!typeId)
            continue;
        // Types with no auto-assignable items leave the activity's equipment unchanged.
        std::optional<QStringList> ids = m_equipment->autoAssignableItemIdsMatchingActivityTypeId(*typeId);
        if (!ids || ids->isEmpty())
            continue;
        // Parts of the matched items are appended once each, after the items themselves. The
        // result replaces any earlier equipment ids.
        for (const QString& part : m_equipment->findPartsOf(*ids))
            if (!ids->contains(part))
                ids->append(part);
        activity->setEquipmentIds(*ids);
    }
}

void Data::addEstimatedPowerForSuitableActivities(const ActivityList& activities)
{
    for (const ActivityRef& activity : activities) {
        const std::optional<QString> typeId = activity->activityTypeId();
        const auto type = typeId && m_activityTypes ? m_activityTypes->activityTypeForId(*typeId) : nullptr;
        // Set only for types with that intensity assignment and only when the activity has no
        // power track.
        if (type && type->intensityAssignment() == 2 && !activity->hasPowerTrackInformation())
            activity->setUsesEstimatedPowerInformation(true);
    }
}

// ---- adding ----

// The batch in one insertion, then the type bookkeeping and the groups.
void Data::appendImportedActivities(const ActivityList& activities, bool clearImport)
{
    // An empty batch skips the insertion, but the type bookkeeping still runs and may clear the
    // stored types.
    if (!activities.isEmpty())
        appendActivities(activities);
    takeNoteOfLatestImportActivityTypes(activities, clearImport);
    // Cleared so later additions extend the latest-import sets instead of replacing them.
    m_clearLatestImportActivityIdsWithFirstNewActivity = false;
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities(activities);
        m_activityGroups->updateCustomGroupCountersForActivities(activities, ActivityGroupCountingAdd);
    }
}

void Data::addActivitiesUndoable(const ActivityList& activities)
{
    setActionName(kActivityImportActionName);
    // Read before appendImportedActivities clears the flag, so both notes make the same decision.
    const bool clearImport = m_clearLatestImportActivityIdsWithFirstNewActivity;
    takeNoteOfLatestImportActivities(activities, clearImport);
    for (const ActivityRef& activity : activities) {
        // Only activities with import equipment names get new equipment; their names are turned
        // into items, duplicates are dropped, and the result replaces the activity's ids.
        if (activity->importEquipmentIds().isEmpty() || !m_equipment)
            continue;
        QStringList ids;
        for (const QString& name : activity->importEquipmentIds())
            if (const auto item = m_equipment->addEquipmentNamed(name); item && !ids.contains(item->uniqueId()))
                ids.append(item->uniqueId());
        activity->setEquipmentIds(ids);
        m_equipment->takeNoteOfEquipmentChangeForActivity(*activity, {}, ids);
    }
    // Registered without appending; the batch is inserted in one change below.
    for (const ActivityRef& activity : activities)
        internalAddActivity(activity, kTarvikDataUndoActivityAddedContext, false, false);
    appendImportedActivities(activities, clearImport);
    // Posted only while the document is observing its data.
    if (m_observingData)
        platform::NotificationCenter::defaultCenter().post(kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, this);
}

void Data::addTarvikData(TarvikData& other, bool addEstimatedPower)
{
    // Adding a document to itself does nothing.
    if (&other == this)
        return;
    if (m_activityTypes && other.m_activityTypes)
        m_activityTypes->addUniqueTypesFrom(*other.m_activityTypes);
    IdSet existingEquipmentIds;
    if (m_equipment && other.m_equipment)
        m_equipment->addUniqueItemsFrom(*other.m_equipment, existingEquipmentIds);
    const ActivityList activities = other.activities();
    addActivitiesUndoable(activities);
    if (!existingEquipmentIds.isEmpty())
        takeNoteOfEquipmentWithIds(existingEquipmentIds, activities);
    // Runs after adding, so the equipment change goes through observation like an edit.
    autoAssignEquipmentForActivities(activities);
    if (addEstimatedPower)
        addEstimatedPowerForSuitableActivities(activities);
}

void Data::addRecordedActivity(const ActivityRef& activity, bool addEstimatedPower)
{
    if (!activity)
        return;
    addActivitiesUndoable({activity});
    autoAssignEquipmentForActivities({activity});
    if (addEstimatedPower)
        addEstimatedPowerForSuitableActivities({activity});
}

void Data::addActivitiesFromNetworkSync(const ActivityList& activities)
{
    setActionName(kActivityImportActionName);
    const bool clearImport = m_clearLatestImportActivityIdsWithFirstNewActivity;
    takeNoteOfLatestImportActivities(activities, clearImport);
    // Set for the removals of replaced activities and cleared before the batch is appended.
    if (m_activityGroups)
        m_activityGroups->setIgnoreIsNewImportRemovals(true);
    platform::IndexSet replaced;
    for (const ActivityRef& received : activities) {
        // An activity with points but no loaded track has its track made available first.
        if (!received->track() && received->numberOfTrackPoints() > 0 && m_trackCoordinator)
            m_trackCoordinator->makeTrackAvailableForActivityImmediately(*received);
        // The received copy takes the old one's place under the same id, whatever their dates.
        if (const ActivityRef existing = m_activityIndex.value(received->uniqueId());
            existing && existing != received) {
            // Removed without state change, under a NoStateChange record; its row is collected for
            // one batch removal.
            internalRemoveActivity(existing, kTarvikDataUndoActivityRemovedNoStateChangeContext, false);
            if (const qsizetype index = m_activities.indexOf(existing); index >= 0)
                replaced.addIndex(index);
        }
        upgradeNetworkSyncActivity(*received);
    }
    if (m_activityGroups)
        m_activityGroups->setIgnoreIsNewImportRemovals(false);
    // All replaced rows go in one notification. The received copies are then appended at the end,
    // so a replaced activity does not keep its position.
    removeActivitiesAtIndexes(replaced);
    for (const ActivityRef& received : activities) {
        // Flags are refreshed again before each received activity is registered; the list
        // insertion is done in the batch.
        received->updateTrackFlags();
        internalAddActivity(received, kTarvikDataUndoActivityAddedNoStateChangeContext, false, false);
    }
    appendImportedActivities(activities, clearImport);
}

void Data::upgradeNetworkSyncActivity(Activity& activity)
{
    activity.updateTrackFlags();
    const TrackRef track = activity.track();
    // Start and end are only recomputed when missing, and only when a track is loaded.
    if (!activity.hasStartEndLocation() && track)
        activity.recalculateExtentsAndStartEndLocationUsingTrack(*track);
    // The phone's zone stays: it knows where the activity was recorded.
    if (!activity.hasRegionInformation())
        activity.updateRegionInformation(false, track.get(), false);
    // Weather is gathered only when it is absent or holds no information.
    const auto& weather = activity.weatherData();
    if (!weather || !weather->hasAnyWeatherInformation())
        gatherWeatherInformation(activity);
}

void Data::addManualActivity(const ActivityRef& activity)
{
    if (!activity)
        return;
    setActionName(QStringLiteral("UNDO:New Activity"));
    // The ids are cleared before the undo record and adoption, so setting them again afterwards is
    // seen as a change from empty.
    const QStringList equipmentIds = activity->equipmentIds();
    activity->setEquipmentIds({});
    activity->setEditable(true);
    // Properties are calculated before the activity joins the document.
    calculatePropertiesForAthlete(*activity, m_athlete.get(), m_preferences.get(), false);
    internalAddActivity(activity);
    if (m_activityGroups) {
        m_activityGroups->makeGroupsForActivities({activity});
        m_activityGroups->updateCustomGroupCountersForActivities({activity}, ActivityGroupCountingAdd);
    }
    // Through the observation, so the counters and undo see it like an edit.
    activity->setEquipmentIds(equipmentIds);
}

// ---- weather ----

void Data::gatherWeatherInformation(Activity& activity)
{
    // Without a weather lookup nothing is gathered.
    if (m_weatherLookup)
        m_weatherLookup->gatherWeatherInformationForActivity(activity);
}

void Data::gatherWeatherInformation()
{
    // Gathers for the whole document through the same lookup; without one, nothing happens.
    if (m_weatherLookup)
        m_weatherLookup->gatherWeatherInformationForData(*this);
}
