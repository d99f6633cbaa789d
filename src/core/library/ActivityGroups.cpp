/*
 * Keeps a tree of groups current as activities or equipment items are added, removed or changed.
 * The constructor builds an empty top node, and the filing methods set m_observationMode before
 * handing each object to internalObserveActivity, which adds to or takes from the nodes it
 * reaches. m_filedActivities records, by address and with a weak reference, what was filed, so
 * removing an object that was never filed, or has since died, leaves shared nodes untouched. Date
 * bounds come from prepareDates, which runs before filing. The user's custom groups are observed;
 * they are detached again on reset and on destruction. Archiving stores only the top node.
 */
#include "src/core/library/ActivityGroups.h"

#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/CoderAdditions.h"
#include "framework/common/DateAdditions.h"
#include "framework/map/QZMapCountryIndex.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/UndoManager.h"

#include <mutex>

using Groups = ActivityGroups;

namespace {

// The key of the top node in this class's archive; decode also requires that object to be of
// kNodeClass.
const QString kGroupsKey = QStringLiteral("groups");
const QString kNodeClass = QStringLiteral("ActivityGroupNode");

} // namespace

// Names exposed to key-value access: "groups" can only be read, and the other names map to their
// getter and setter pairs.
const platform::KeyTable& Groups::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Groups>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("groups"), &Groups::groups)
            .property(QStringLiteral("metricUnitsForDistance"), &Groups::metricUnitsForDistance,
                      &Groups::setMetricUnitsForDistance)
            .property(QStringLiteral("hiddenRootNodes"), &Groups::hiddenRootNodes, &Groups::setHiddenRootNodes)
            .property(QStringLiteral("ignoreIsNewImportRemovals"), &Groups::ignoreIsNewImportRemovals,
                      &Groups::setIgnoreIsNewImportRemovals)
            .property(QStringLiteral("isDirty"), &Groups::isDirty, &Groups::setIsDirty)
            .build();
    return table;
}

// The top node is a special-type node with empty title and value and sort key 0; the kinds of
// groups are added below it by filing.
Groups::ActivityGroups(bool metricUnitsForDistance, qint32 hiddenRootNodes)
    : m_groups(
          ActivityGroupNode::initWithGroupType(ActivityGroupTypeSpecial, QStringLiteral(""), QStringLiteral(""), 0))
    // The user's calendar as read once: reading the system zone for every set of groups (each
    // import reading state has one) costs a look-up under Qt's locks.
    , m_calendar(currentCalendarWithCustomFirstWeekDay())
    , m_metricUnitsForDistance(metricUnitsForDistance)
    , m_hiddenRootNodes(hiddenRootNodes)
    , m_countryCodes(&QZMapCountryIndex::countryISOIndex())
{
}

Groups::~ActivityGroups()
{
    // Groups outlive the tree in undo records: they must not call back.
    for (const std::weak_ptr<ActivityGroupNode>& observed : std::as_const(m_observedCustomNodes))
        if (const NodeRef node = observed.lock())
            removeCustomGroupObservers(*node);
    // Drops pending undo actions aimed at this object, since they would call it after it is gone.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
}

void Groups::setUndoManager(platform::UndoManager* undoManager)
{
    // A new manager drops the actions registered with the old one; setting the same manager again
    // keeps them.
    if (m_undoManager && m_undoManager != undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = undoManager;
}

void Groups::commonInit()
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    m_metricUnitsForDistance = preferences.metricUnitsForDistance();
    m_hiddenRootNodes = qint32(preferences.activityGroupsHiddenRootNodes());
}

// ---- activities ----

void Groups::addActivity(const Activity* activity)
{
    // Dates are prepared lazily on the first add, and later adds reuse those bounds.
    if (!m_datesPrepared)
        prepareDates(false);
    // Filing reads the mode, so it must be set before the call.
    m_observationMode = ObservationAdd;
    internalObserveActivity(activity, false, false);
    // Null still files "All" above but is never recorded, so it cannot be removed later.
    if (activity)
        m_filedActivities.insert(activity, activity->weak_from_this());
}

void Groups::removeActivity(const Activity* activity)
{
    // Example: an activity that was never added returns here unchanged, and one added but since
    // destroyed only loses its entry. In neither case are the counts of shared nodes lowered. A
    // null activity skips this check.
    if (activity) {
        const auto filed = m_filedActivities.constFind(activity);
        if (filed == m_filedActivities.constEnd())
            return;
        const bool alive = !filed->expired();
        m_filedActivities.erase(filed);
        if (!alive)
            return;
    }
    // The bounds are refreshed on every removal, so date nodes are matched against the current
    // day.
    prepareDates(false);
    m_observationMode = ObservationRemove;
    internalObserveActivity(activity, false, false);
    // Removal can empty nodes, so the whole tree is pruned afterwards.
    m_groups->removeUnusedNodes();
}

void Groups::makeGroupsForActivities(const ActivityList& activities, bool isFullUpdate)
{
    // With no activities, only "All" is filed, as the header describes.
    if (activities.isEmpty()) {
        addActivity(nullptr);
        return;
    }
    prepareDates(isFullUpdate);
    for (const platform::Ref<Activity>& activity : activities)
        addActivity(activity.get());
}

void Groups::resetGroupsWithActivities(const ActivityList& activities)
{
    // The custom groups are taken out of observation before clear and put back afterwards, so
    // clearing does not trigger their observers or undo records.
    const NodeRef customGroups = m_groups->findNodeOfType(ActivityGroupTypeCustom);
    if (customGroups)
        stopObservingCustomGroupsNodeRecursively(customGroups);
    clear();
    makeGroupsForActivities(activities, true);
    if (customGroups)
        addCustomNodesGroup(customGroups);
}

void Groups::resetNewImportCounter()
{
    const NodeRef root = m_groups->findNodeOfType(ActivityGroupTypeAll);
    // The latest-import node sits under "All" with the value built from "isNewImport"; if either
    // is missing, nothing is reset.
    const NodeRef latestImport =
        root ? root->findNodeOfValue(TarvikMakeValue(ActivityGroupTypeAll, QStringLiteral("isNewImport"))) : nullptr;
    if (latestImport)
        latestImport->resetUsageCounters();
}

void Groups::removeUnusedNodesForGroupType(ActivityGroupType groupType)
{
    ActivityGroupType rootType = groupType;
    // Region sub-levels live under the country root, and routes under the location root. Example:
    // ActivityGroupTypeRegionDivision prunes the country tree.
    if (groupType >= ActivityGroupTypeRegionDivision && groupType <= ActivityGroupTypeRegionRoute)
        rootType = ActivityGroupTypeRegionCountry;
    else if (groupType == ActivityGroupTypeRoute)
        rootType = ActivityGroupTypeLocation;
    if (const NodeRef root = m_groups->findNodeOfType(rootType))
        root->removeUnusedNodes();
}

std::optional<Groups::NodeList> Groups::regionGroupNodesWithCountryCodeNodeValues(const QSet<QString>& countryValues,
                                                                                 const QSet<QString>& divisionValues,
                                                                                 const QSet<QString>& cityValues) const
{
    // Walks country, division and city in turn. An empty set at a level takes every match of the
    // level above: countries {X} with no divisions gives X's country node itself.
    NodeList taken;
    const NodeRef places = m_groups->findNodeOfType(ActivityGroupTypeRegionCountry);
    for (const NodeRef& country : places ? places->nodes() : NodeList()) {
        if (!countryValues.contains(country->value()))
            continue;
        if (divisionValues.isEmpty()) {
            taken.append(country);
            continue;
        }
        for (const NodeRef& division : country->nodes()) {
            if (!divisionValues.contains(division->value()))
                continue;
            if (cityValues.isEmpty()) {
                taken.append(division);
                continue;
            }
            for (const NodeRef& city : division->nodes())
                if (cityValues.contains(city->value()))
                    taken.append(city);
        }
    }
    if (taken.isEmpty())
        return std::nullopt;
    return taken;
}

std::optional<Groups::NodeList> Groups::groupsWithValues(const QStringList& values) const
{
    // Duplicate values collapse in the set.
    QSet<QString> wanted(values.begin(), values.end());
    NodeList found;
    m_groups->findGroupsWithValues(wanted, found);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

void Groups::clear()
{
    // Custom-group observation is not touched. The filed maps are emptied, so removing an activity
    // filed before the clear changes nothing.
    m_groups->clearNodes();
    m_filedActivities.clear();
    m_filedEquipment.clear();
}

// ---- archive ----

void Groups::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ActivityGroupNode::registerCoding();
        platform::registerCodingClass<Groups>(QStringLiteral("ActivityGroups"), platform::ArchiveClass::Object,
                                              &Groups::decode);
    });
}

void Groups::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Only the tree is stored; units and hidden kinds are not, and decode falls back to kilometres
    // with nothing hidden.
    coder.encodeObject(platform::CodedValue(m_groups), kGroupsKey);
}

platform::Ref<Groups> Groups::decode(platform::KeyedUnarchiver& coder)
{
    const platform::CodedValue top = coder.decodeObjectOfClass(kNodeClass, kGroupsKey);
    QZAssertDecodedObject(top, kNodeClass, kGroupsKey);
    // If the top object is not a node, the empty top node built by the constructor stays.
    auto groups = std::make_shared<Groups>(true, 0);
    if (const NodeRef node = top.objectAs<ActivityGroupNode>())
        groups->m_groups = node;
    return groups;
}
