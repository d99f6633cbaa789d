/*
 * Answers questions about the activity list m_activities: id and hash sets, date-sorted or
 * filtered lists, date- or count-based selections, and which activities use a piece of equipment.
 * Apart from the equipment toggle, which writes to the given activities, and the two group resets,
 * the methods only read. Several return std::nullopt rather than an empty result, though
 * allActivityIds and selection option 3 can return empty collections. The selection options count
 * back from the current time in days or count activities in date order.
 */
#include "src/core/data/TarvikData.h"

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/Predicate.h"

#include <algorithm>

using Data = TarvikData;

namespace {

// Turns the day count `number` into seconds when the selection cut-off is computed.
constexpr double kSecondsPerDay = 86400.0;

} // namespace

Data::IdSet Data::allActivityIds() const
{
    IdSet ids;
    ids.reserve(m_activities.size());
    for (const ActivityRef& activity : m_activities)
        ids.insert(activity->uniqueId());
    return ids;
}

std::optional<Data::IdSet> Data::allDeletedActivityIds() const
{
    // Both sets are optional: the global one (or an empty set) is the base and the local one is
    // united into it, so two absent or empty sets give nullopt.
    IdSet ids = m_deletedActivityIdsGlobal.value_or(IdSet());
    if (m_deletedActivityIdsLocal)
        ids.unite(*m_deletedActivityIdsLocal);
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

std::optional<QSet<QByteArray>> Data::allImportFileHashes() const
{
    QSet<QByteArray> hashes;
    for (const ActivityRef& activity : m_activities)
        if (const auto& own = activity->importFileHashes())
            hashes.unite(*own);
    if (hashes.isEmpty())
        return std::nullopt;
    return hashes;
}

Data::ActivityList Data::dateSortedActivitiesFilteredBy(const platform::Predicate* predicate) const
{
    ActivityList sorted = m_activities;
    // Being stable, the sort keeps list order among activities whose dates compare as equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ActivityRef& a, const ActivityRef& b) {
        return a->dateCompare(*b) == platform::OrderedAscending;
    });
    // A null predicate keeps everything; filtering after sorting leaves the date order intact.
    if (predicate)
        sorted.removeIf([predicate](const ActivityRef& activity) {
            return !predicate->evaluateWithObject(platform::ObjectRef(activity));
        });
    return sorted;
}

std::optional<Data::ActivityList> Data::activitiesMatchingSelectionOption(int option, qint64 number) const
{
    const qsizetype count = m_activities.size();
    // The cut-off is now minus `number` days, e.g. 7 gives 604800 seconds earlier; only options 1
    // and 3 read it.
    const platform::Date cutoff(platform::Date::now().timeIntervalSinceReferenceDate() - double(number) * kSecondsPerDay);
    switch (option) {
    case 0:
        return m_activities;
    case 1: {
        // Everything before the cut-off, also when no activity lies after it.
        ActivityList sorted = activitiesSortedByDate();
        const auto end = std::find_if(sorted.begin(), sorted.end(), [&cutoff](const ActivityRef& activity) {
            // The kept prefix ends at the first activity that has no date or starts at or after
            // the cut-off.
            return !activity->date() || *activity->date() >= cutoff;
        });
        if (end == sorted.begin())
            return std::nullopt;
        return ActivityList(sorted.begin(), end);
    }
    case 2: {
        // Option 2 keeps all but `number` activities from the end of the date-sorted list: 10
        // activities and number 3 give its first 7; a negative number counts as 0.
        const qint64 kept = count - std::max<qint64>(number, 0);
        if (kept <= 0)
            return std::nullopt;
        return activitiesSortedByDate().first(kept);
    }
    case 3: {
        // Option 3 keeps m_activities' own order and may return an empty list, not nullopt.
        ActivityList recent;
        for (const ActivityRef& activity : m_activities)
            if (activity->date() && *activity->date() >= cutoff)
                recent.append(activity);
        return recent;
    }
    case 4:
        // Option 4 takes the last `number` of the date-sorted list; a number of at least count
        // returns m_activities unsorted.
        if (number < 1)
            return std::nullopt;
        if (number >= count)
            return m_activities;
        return activitiesSortedByDate().last(number);
    default:
        return std::nullopt;
    }
}

std::optional<Data::ActivityList> Data::activitiesUsingEquipment(const Equipment& item) const
{
    ActivityList using_;
    for (const ActivityRef& activity : m_activities)
        if (activity->equipmentIds().contains(item.uniqueId()))
            using_.append(activity);
    if (using_.isEmpty())
        return std::nullopt;
    return using_;
}

int Data::usageStateForEquipmentId(const QString& equipmentId, const ActivityList& activities)
{
    qsizetype users = 0;
    for (const ActivityRef& activity : activities)
        if (activity->equipmentIds().contains(equipmentId))
            ++users;
    if (users == 0)
        return 0;
    // 0 when no activity uses the id (an empty list included), 1 when every one does, 2 when only
    // some do.
    return users == activities.size() ? 1 : 2;
}

void Data::toggleEquipmentId(const QString& equipmentId, const ActivityList& activities)
{
    // If every activity already has the id it is removed from all; if none or only some have it,
    // it is added to all.
    const bool remove = usageStateForEquipmentId(equipmentId, activities) == 1;
    for (const ActivityRef& activity : activities)
        activity->switchEquipmentId(equipmentId, !remove, remove);
}

std::optional<Data::ActivityList> Data::allIOSDeviceRecordedActivities() const
{
    ActivityList recorded;
    for (const ActivityRef& activity : m_activities)
        if (activity->recordedOnIOSDevice())
            recorded.append(activity);
    if (recorded.isEmpty())
        return std::nullopt;
    return recorded;
}

void Data::resetActivityGroups()
{
    // Without a group object nothing happens.
    if (m_activityGroups)
        m_activityGroups->resetGroupsWithActivities(m_activities);
}

void Data::resetEquipmentGroups()
{
    if (m_equipment)
        m_equipment->resetGroups();
}
