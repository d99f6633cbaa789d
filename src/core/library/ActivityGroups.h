#pragma once

#include "src/core/library/ActivityGroupNode.h"
#include "src/core/library/EquipmentItemLookup.h"

#include "framework/map/QZMapCountryCode.h"
#include "platform/core/Calendar.h"
#include "platform/core/Date.h"

#include <QHash>
#include <QVariantMap>
#include <memory>
#include <optional>

class ActivityDocument;
class Equipment;
class TarvikActivityTypes;

namespace platform {
class UndoManager;
} // namespace platform

// Contexts of the observation of the user's own groups (compared by address).
inline const QString kActivityGroupsCustomGroupNodeTitleContext =
    QStringLiteral("kActivityGroupsCustomGroupNodeTitleContext");
inline const QString kActivityGroupsCustomGroupNodePredicateContext =
    QStringLiteral("kActivityGroupsCustomGroupNodePredicateContext");
// The key of the stored custom groups in the document's core archive.
inline const QString kCustomActivityGroupsKey = QStringLiteral("customActivityGroups");
// Operations of the structural undo records of the user's own groups.
inline const QString kActivityGroupsCustomGroupAdded = QStringLiteral("CustomGroupAdded");
inline const QString kActivityGroupsCustomGroupRemoved = QStringLiteral("CustomGroupRemoved");

// Bits of `hiddenRootNodes` are those of AppPreferences.h (GroupRootNodeFlag): a set bit hides.

// A grouping tree kept current with a set of objects: the document's activities (the
// sidebars of the main and summary windows) or the equipment items (the equipment window).
// Every activity is filed into one node of each visible kind; removals, changes of grouped
// properties and changes of distance or duration move it or correct the sums; emptied nodes
// are pruned; the date groups are refreshed once a day. Below the root "My Groups" the
// user keeps groups of their own, whose edits are undoable and the only part the document
// stores. Main thread only; lives in a std::shared_ptr.
class ActivityGroups : public platform::Object, public platform::Coding, private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using NodeRef = ActivityGroupNode::Ref;
    using NodeList = ActivityGroupNode::NodeList;
    using ActivityList = ActivityGroupNode::ActivityList;

    // What filing does to the nodes it reaches.
    enum ObservationMode : int { ObservationAdd = 0, ObservationRemove = 1, ObservationDifferences = 2 };

    // An empty tree with distance bands in kilometres (or miles) and the given kinds hidden.
    ActivityGroups(bool metricUnitsForDistance, qint32 hiddenRootNodes);
    ~ActivityGroups() override;

    const NodeRef& groups() const { return m_groups; }
    int observationMode() const { return m_observationMode; }

    // ---- collaborators (none is required) ----
    ActivityDocument* tarvikData() const { return m_tarvikData; }
    void setTarvikData(ActivityDocument* data) { m_tarvikData = data; }
    const std::shared_ptr<const EquipmentItemLookup>& tarvikEquipment() const { return m_tarvikEquipment; }
    void setTarvikEquipment(std::shared_ptr<const EquipmentItemLookup> equipment)
    {
        m_tarvikEquipment = std::move(equipment);
    }
    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    void setActivityTypes(platform::Ref<TarvikActivityTypes> types) { m_activityTypes = std::move(types); }
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager);

    // ---- settings ----
    bool metricUnitsForDistance() const { return m_metricUnitsForDistance; }
    void setMetricUnitsForDistance(bool metric) { m_metricUnitsForDistance = metric; }
    qint32 hiddenRootNodes() const { return m_hiddenRootNodes; }
    void setHiddenRootNodes(qint32 hidden) { m_hiddenRootNodes = hidden; }
    // Both from the application preferences.
    void commonInit();
    // NO only when every bit of the mask is hidden.
    bool isRootNodeVisible(qint32 mask) const { return (m_hiddenRootNodes & mask) != mask; }
    bool ignoreIsNewImportRemovals() const { return m_ignoreIsNewImportRemovals; }
    void setIgnoreIsNewImportRemovals(bool ignore) { m_ignoreIsNewImportRemovals = ignore; }
    // The user's own groups changed since the document last stored them.
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }

    // ---- activities ----
    // Files an activity with the date bounds of the last preparation; null files only "All".
    void addActivity(const Activity* activity);
    // Takes the activity out of its nodes and prunes the tree; one that was never filed
    // changes nothing.
    void removeActivity(const Activity* activity);
    // An empty list files only "All". A full update also remembers the day of its dates.
    void makeGroupsForActivities(const ActivityList& activities, bool isFullUpdate = false);
    // Rebuilds the automatic groups; the user's own groups stay as they are.
    void resetGroupsWithActivities(const ActivityList& activities);
    // Moves the activity after one grouped property changed from `oldValue`; the new value
    // is read from the activity. Keys that are not grouped are ignored.
    void updateActivity(const Activity& activity, const QString& key, const QVariant& oldValue,
                        const QVariant& newValue = QVariant());
    // Corrects the sums of the activity's nodes after its distance or duration changed (the
    // one given; absent means not changed).
    void updateUsageCountersForActivity(const Activity& activity, std::optional<double> oldDistance,
                                        std::optional<double> oldDuration);
    // Refiles the dates of all activities when the calendar day changed since the last time.
    void updateDateGroupsForActivities(const ActivityList& activities);
    void resetNewImportCounter();
    void removeUnusedNodesForGroupType(ActivityGroupType groupType);
    // The place nodes for sets of country, division and city node values; none when none.
    std::optional<NodeList> regionGroupNodesWithCountryCodeNodeValues(const QSet<QString>& countryValues,
                                                                     const QSet<QString>& divisionValues,
                                                                     const QSet<QString>& cityValues) const;
    // The nodes holding these values (each value's first node); none when none.
    std::optional<NodeList> groupsWithValues(const QStringList& values) const;
    // Removes every child of the top node, unannounced.
    void clear();
    // Kept for the document data's teardown; there is nothing to release early.
    void cleanup() {}

    // ---- equipment items (the equipment window's tree) ----
    // Files an item: "All", activity type, mileage, rating, tags, brand, in use or not and
    // its usage-count bucket; null files only "All". An item filed already stays as it is.
    void addEquipment(const Equipment* item);
    // Takes the item out of its nodes and prunes the tree; one never filed changes nothing.
    void removeEquipment(const Equipment* item);
    // An empty list files only "All".
    void makeGroupsForEquipment(const QList<platform::Ref<Equipment>>& items);
    void resetGroupsWithEquipment(const QList<platform::Ref<Equipment>>& items);
    // Moves the item after one grouped property changed from `oldValue`; the new value is
    // read from the item. Keys that are not grouped are ignored.
    void updateEquipment(const Equipment& item, const QString& key, const QVariant& oldValue,
                         const QVariant& newValue = QVariant());

    // ---- the user's own groups ----
    // What the document stores under kCustomActivityGroupsKey: the "My Groups" root when it
    // holds a group, else none.
    NodeRef customGroupsForArchiving() const;
    // Installs a stored root after loading: renumbered, given missing ids, filters upgraded.
    void installStoredCustomGroups(const NodeRef& root);
    void addCustomNodesGroup(const NodeRef& root);
    // A new group (not yet added), titled with the next number.
    NodeRef customGroupWithPredicate(const platform::PredicateRef& predicate) const;
    // Distance above 5 km, or above 3 miles without kilometres in the application preferences.
    static platform::PredicateRef defaultCustomPredicate();
    NodeRef defaultCustomGroup() const { return customGroupWithPredicate(defaultCustomPredicate()); }
    void addCustomGroup(const NodeRef& group);
    void deleteCustomGroup(const NodeRef& group);
    // Drag and drop: moves the nodes in order to the new parent from `index` on.
    void moveNodes(const NodeList& nodes, const NodeRef& newParent, qsizetype index);
    void updateCustomGroupCountersForActivities(const ActivityList& activities, ActivityGroupCountingMode mode);
    void undoableNodeInsert(const NodeRef& node, const NodeRef& root, qsizetype index);
    void undoableNodeRemove(const NodeRef& node, const NodeRef& root, qsizetype index);
    static QVariantMap makeUndoDictionaryForOperation(const QString& operation, const NodeRef& node,
                                                      const NodeRef& root, qsizetype index);
    static QVariantMap makeValueUndoDictionaryForNode(const NodeRef& node, const QString& keyPath,
                                                      const QVariant& value);
    // Replays a record; what it changes records the redo.
    void executeUndo(const QVariantMap& record);
    void startObservingCustomGroupNode(const NodeRef& node);
    void stopObservingCustomGroupNode(const NodeRef& node);
    void startObservingCustomGroupsNodeRecursively(const NodeRef& node);
    void stopObservingCustomGroupsNodeRecursively(const NodeRef& node);

    // ---- dates ----
    // Period bounds from the clock's now in the first-weekday calendar; `keepDate` also
    // remembers now as the day of the last full preparation.
    void prepareDates(bool keepDate);
    const std::optional<platform::Date>& previousDateGroupsDate() const { return m_previousDateGroupsDate; }
    int dayFromDate(platform::Date date) const;
    static bool observedDate(platform::Date date, platform::Date bound)
    {
        return date.timeIntervalSinceDate(bound) >= 0;
    }
    long yearFromDate(platform::Date date) const;
    platform::Date dateWithYear(long year) const;

    // ---- filing (shared with the equipment tree) ----
    void internalObserveActivity(const Activity* activity, bool ignoreDistance, bool ignoreDuration);
    // Files the object under the root of `groupType` (which also sorts as `sortType` when given);
    // answers the node (none when missing while removing or correcting).
    NodeRef observeObjectForType(ActivityGroupType groupType, const QString& value, const QString& title,
                                 qint64 sortKey, const platform::Object* object, std::optional<int> sortType = {});
    NodeRef observeObjectAndAddToRootNode(const NodeRef& root, ActivityGroupType groupType, const QString& value,
                                          const QString& title, qint64 sortKey, const platform::Object* object);
    // The fixed node of all objects.
    NodeRef observeObject(const platform::Object* object, ActivityGroupType groupType, int sortType,
                          const QString& value, const QString& title);
    void observeObjectActivityTypeId(const platform::Object* object, const QString& typeId,
                                     ActivityGroupType groupType);
    void observeObjectDistance(const platform::Object* object, double distance, ActivityGroupType groupType,
                               int sortType, double unitFactor, double distanceFactor, const QString& titleFormatKey,
                               const QString& valueUnit);
    void observeObjectRating(const platform::Object* object, std::optional<double> rating);
    void observeObjectTags(const platform::Object* object, const QStringList& tags);
    void observeObjectEquipmentIds(const platform::Object* object, const QStringList& equipmentIds);
    void internalObserveEquipment(const Equipment* item);
    NodeRef observeEquipment(const Equipment* item);
    void observeEquipmentDistance(const Equipment& item, double distance);
    void observeObjectBrand(const platform::Object* object, const QString& brand);
    void observeEquipmentRetired(const Equipment& item, bool retired);
    void observeEquipmentUsageCount(const Equipment& item, qint64 usageCount);
    static platform::PredicateRef regionComparisonPredicate(const QString& countryCode, const QString& division,
                                                            const QString& city, const QString& location,
                                                            const QString& route);

    // ---- archive "ActivityGroups" (the document stores only the user's groups) ----
    static void registerCoding();
    static platform::Ref<ActivityGroups> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("ActivityGroups"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    // Region, location and route of an activity: trimmed, empty when missing.
    struct Places {
        QString country;
        QString division;
        QString city;
        QString location;
        QString route;
    };
    // Place levels, from the country (0) to the route below a city (4).
    enum PlaceLevel : int { PlaceCountry = 0, PlaceDivision, PlaceCity, PlaceLocation, PlaceRoute };

    static Places placesOf(const Activity& activity);
    void observeActivityIsNewImport(const Activity& activity);
    // Looks up the levels above `fromLevel` and files the ones from it down.
    void observePlaces(const Activity& activity, const Places& places, int fromLevel);
    NodeRef observePlaceLevel(const Activity& activity, const Places& places, int level, const NodeRef& parent,
                              bool file);
    void observeLocation(const Activity& activity, const QString& location);
    void observeRouteAtLocation(const Activity& activity, const QString& route, const QString& location);
    void observeActivityDistance(const Activity& activity, double distance);
    void observeActivityDuration(const Activity& activity, double duration);
    void observeActivityDate(const Activity& activity, platform::Date date, bool overrideNodeProperties);
    void addDateNodeForActivity(const Activity& activity, const QString& title, const QString& value, qint64 sortKey,
                                std::optional<platform::Date> lowerBound, std::optional<platform::Date> upperBound,
                                bool overrideNodeProperties);
    // "keyPath" >= lower AND "keyPath" < upper, leaving out a missing (invalid) bound.
    static platform::PredicateRef rangePredicate(const QString& keyPath, const QVariant& lower, const QVariant& upper);
    // The visibility mask of a place level below the places root.
    static qint32 placeLevelMask(int level);
    void refileKind(const Activity& activity, ActivityGroupType kind, const QVariant& oldValue);
    void refilePlaces(const Activity& activity, ActivityGroupType kind, const QVariant& oldValue);
    void refileEquipmentKind(const Equipment& item, const QString& key, const QVariant& oldValue);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;
    void removeCustomGroupObservers(ActivityGroupNode& node);
    void registerUndoForKeyPath(const QString& keyPath, const NodeRef& node, const platform::KeyValueChange& change);
    void registerUndo(const QVariantMap& record);

    NodeRef m_groups;
    int m_observationMode = ObservationAdd;
    std::optional<double> m_counterDistanceDelta;
    std::optional<double> m_counterDurationDelta;
    ActivityDocument* m_tarvikData = nullptr;
    std::shared_ptr<const EquipmentItemLookup> m_tarvikEquipment;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    platform::UndoManager* m_undoManager = nullptr;
    platform::Calendar m_calendar;
    platform::Date m_today;
    platform::Date m_yesterday;
    platform::Date m_thisweekstart;
    platform::Date m_lastweekstart;
    platform::Date m_monthstart;
    platform::Date m_lastmonthstart;
    QString m_monthName;
    QString m_lastmonthName;
    platform::Date m_yearstart;
    long m_currentYear = 0;
    bool m_datesPrepared = false;
    bool m_metricUnitsForDistance;
    qint32 m_hiddenRootNodes;
    std::optional<platform::Date> m_previousDateGroupsDate;
    bool m_ignoreIsNewImportRemovals = false;
    const QZMapCountryISOIndex* m_countryCodes;
    bool m_isDirty = false;
    // The activities filed now: taking out one that never was must not lower shared nodes.
    // Weak, so that a new activity at a dead one's address is not taken for it.
    QHash<const Activity*, std::weak_ptr<const platform::Object>> m_filedActivities;
    // The same for equipment items, which the store files again after adding some.
    QHash<const Equipment*, std::weak_ptr<const platform::Object>> m_filedEquipment;
    // The custom groups observed now, so that none is observed twice or left behind.
    QHash<const ActivityGroupNode*, std::weak_ptr<ActivityGroupNode>> m_observedCustomNodes;
};
