// Counting activities into the items at store level: firing the checks that an activity
// makes due, equipment changes of an activity, and the recount.
#include "src/core/library/TarvikEquipment.h"

#include "src/core/model/Activity.h"

void TarvikEquipment::takeNoteOfActivity(const Activity& activity, const QStringList& equipmentIds, double direction,
                                         bool validatingMaintenanceChecks)
{
    for (const QString& equipmentId : equipmentIds) {
        const ItemRef item = findEquipmentWithId(equipmentId);
        if (!item)
            continue;
        if (!validatingMaintenanceChecks) {
            item->takeNoteOfActivity(activity, direction);
            continue;
        }
        const Equipment::CheckList before = item->maintenanceChecksSatisfyingFiringCriteria().value_or(Equipment::CheckList());
        item->takeNoteOfActivity(activity, direction);
        const Equipment::CheckList after = item->maintenanceChecksSatisfyingFiringCriteria().value_or(Equipment::CheckList());
        // A check fires at the activity that makes it due. An armed expiration check whose
        // date has passed fires at the next activity counted in: its date never passes
        // between the two looks around one activity.
        Equipment::CheckList newlyDue;
        for (const MaintenanceCheck::Ref& check : after)
            if (!before.contains(check) || (direction > 0.0 && check->type() == MaintenanceCheckTypeExpiration))
                newlyDue.append(check);
        if (!newlyDue.isEmpty())
            item->fireMaintenanceChecks(newlyDue, documentId());
    }
}

void TarvikEquipment::takeNoteOfEquipmentChangeForActivity(const Activity& activity, const QStringList& oldIds,
                                                           const QStringList& newIds)
{
    QStringList removed;
    for (const QString& equipmentId : oldIds)
        if (!newIds.contains(equipmentId))
            removed.append(equipmentId);
    QStringList added;
    for (const QString& equipmentId : newIds)
        if (!oldIds.contains(equipmentId))
            added.append(equipmentId);
    takeNoteOfActivity(activity, removed, -1.0, false);
    takeNoteOfActivity(activity, added, 1.0, true);
}

void TarvikEquipment::resetCountersForItems(const ItemList& items, const ActivityList& activities,
                                            EquipmentApplyDelegate* delegate)
{
    // One pass sorts the activities by item, so that each item reads only its own.
    QHash<QString, ActivityList> assigned;
    for (const platform::Ref<Activity>& activity : activities)
        for (const QString& equipmentId : activity->equipmentIds()) {
            ActivityList& list = assigned[equipmentId];
            if (list.isEmpty() || list.last() != activity)
                list.append(activity);
        }
    m_currentlyResettingEquipmentCounters = true;
    for (const ItemRef& item : items)
        if (!item->isUmbrellaItem())
            item->resetCountersUsingAssignedActivitiesFrom(assigned.value(item->uniqueId()), delegate);
    m_currentlyResettingEquipmentCounters = false;
}
