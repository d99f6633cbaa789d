#pragma once

#include "src/core/library/DocumentIdSource.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/EquipmentItemLookup.h"
#include "src/core/model/ActivityServices.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <memory>
#include <optional>

class ActivityGroups;
class TarvikActivityTypes;

namespace platform {
class KeyedUnarchiver;
class UndoManager;
} // namespace platform

// Key paths of the structural undo records.
inline const QString kTarvikDataChangeEquipmentAdded = QStringLiteral("TarvikDataChangeEquipmentAdded");
inline const QString kTarvikDataChangeEquipmentRemoved = QStringLiteral("TarvikDataChangeEquipmentRemoved");
inline const QString kTarvikDataChangeEquipmentMaintenanceCheckAdded =
    QStringLiteral("TarvikDataChangeEquipmentMaintenanceCheckAdded");
inline const QString kTarvikDataChangeEquipmentMaintenanceCheckRemoved =
    QStringLiteral("TarvikDataChangeEquipmentMaintenanceCheckRemoved");
// Contexts of the store's observations (compared by address).
inline const QString kTarvikEquipmentPropertyChangeContext = QStringLiteral("kTarvikEquipmentPropertyChangeContext");
inline const QString kTarvikEquipmentMaintenanceCheckChangeContext =
    QStringLiteral("kTarvikEquipmentMaintenanceCheckChangeContext");
inline const QString kTarvikEquipmentDeletedIdsChangeContext =
    QStringLiteral("kTarvikEquipmentDeletedIdsChangeContext");

// The equipment of one document: its items in order with an index by id, the grouping
// tree of the equipment sidebar, undo records of every change of an item or check while
// it observes and has an undo manager, the ids of deleted items that phone sync exchanges,
// the counting of activities into the items' counters, and the lookups of the activities,
// importers, power estimate and phone sync. Ids of no item are skipped everywhere; lookups
// give nothing rather than an empty collection. Main thread only; lives in a std::shared_ptr
// (its undo records hold it).
class TarvikEquipment : public platform::Object,
                        public platform::Coding,
                        public ActivityEquipmentStore,
                        private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using ItemRef = Equipment::Ref;
    using ItemList = QList<ItemRef>;
    using IdSet = QSet<QString>;
    using ActivityList = Equipment::ActivityList;

    // An empty store with its grouping tree in the application's distance units and
    // hidden root nodes; not observing.
    TarvikEquipment();
    ~TarvikEquipment() override;

    const ItemList& items() const { return m_items; }
    const platform::Ref<ActivityGroups>& activityGroups() const { return m_activityGroups; }
    // The activity grouping tree's view of the store (names and retired flags by id).
    std::shared_ptr<const EquipmentItemLookup> itemLookup() const;

    // ---- collaborators ----
    const std::shared_ptr<const DocumentIdSource>& preferences() const { return m_preferences; }
    void setPreferences(std::shared_ptr<const DocumentIdSource> preferences) { m_preferences = std::move(preferences); }
    std::optional<QString> documentId() const;
    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    // Also the types of the grouping tree.
    void setActivityTypes(platform::Ref<TarvikActivityTypes> types);
    platform::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(platform::UndoManager* undoManager);

    // ---- state ----
    bool observeData() const { return m_observeData; }
    void setObserveData(bool observe) { m_observeData = observe; }
    bool isDirty() const { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    bool didUpgradeActivityTypes() const { return m_didUpgradeActivityTypes; }
    bool currentlyResettingEquipmentCounters() const { return m_currentlyResettingEquipmentCounters; }
    // Tombstones: read from the archive and written back (global), or of items removed here (local).
    const std::optional<IdSet>& deletedEquipmentIdsGlobal() const { return m_deletedEquipmentIdsGlobal; }
    void setDeletedEquipmentIdsGlobal(std::optional<IdSet> ids);
    const std::optional<IdSet>& deletedEquipmentIdsLocal() const { return m_deletedEquipmentIdsLocal; }
    void setDeletedEquipmentIdsLocal(std::optional<IdSet> ids);
    // The set without the ids of present items; none for none or when nothing is left.
    std::optional<IdSet> sanitizedIdsSet(const std::optional<IdSet>& ids) const;

    // Older archives hold type names: each item's type becomes the id of the type of that
    // id or name (made when missing). Until an archive is saved again.
    void upgradeActivityTypesIfNecessary();

    // ---- grouping ----
    void makeGroups();
    void updateGroups() { makeGroups(); }
    void resetGroups();

    // ---- observation and undo ----
    void startObservingData();
    void stopObservingData();
    void startObservingEquipment(Equipment& item);
    void stopObservingEquipment(Equipment& item);
    void startObservingEquipment(Equipment& item, MaintenanceCheck& check);
    void stopObservingEquipment(Equipment& item, MaintenanceCheck& check);
    // The item's observed keys.
    static const QStringList& observedEquipmentKeys();
    static const QStringList& observedMaintenanceCheckKeys();
    void registerUndoForEquipment(const ItemRef& item, const QString& change);
    void registerUndoForEquipment(const ItemRef& item, const MaintenanceCheck::Ref& check, const QString& change);
    // Replays a record of object, key path and old value; what it changes records the redo.
    void executeUndo(const QVariantMap& record);

    // ---- adding and removing items ----
    // Refuses (with a log line) an item whose id is already here.
    void addEquipment(const ItemRef& item);
    void internalAddEquipment(const ItemRef& item);
    void removeEquipment(const ItemRef& item);
    void internalRemoveEquipment(const ItemRef& item);
    void addEquipmentToRemovedEquipmentIds(const Equipment& item);
    void undoEquipmentRemovalForEquipment(const ItemRef& item) { addEquipment(item); }
    void removeEquipmentWithIds(const QStringList& ids);
    // The item of that name, or a new one added undoably.
    ItemRef addEquipmentNamed(const QString& name);
    // The item of that name (a new one added unrecorded and ungrouped when missing) counts
    // the activity and joins its equipment ids.
    ItemRef assignEquipmentNamed(const QString& name, Activity& activity);
    // Takes over the other store's items whose ids are unknown here; the ids of the others
    // go into `equipmentIdsNotAdded`.
    void addUniqueItemsFrom(const TarvikEquipment& other, IdSet& equipmentIdsNotAdded);
    // Items from the phone: a known id is replaced by the received item, undoably, without
    // leaving a tombstone; of several items with one id the last counts.
    void addEquipmentFromNetworkSync(const ItemList& received);

    // ---- maintenance checks ----
    void addMaintenanceCheck(const MaintenanceCheck::Ref& check, const ItemRef& item);
    MaintenanceCheck::Ref addNewMaintenanceCheckToEquipment(const ItemRef& item);
    void removeMaintenanceCheck(const MaintenanceCheck::Ref& check, const ItemRef& item);

    // ---- lookups ----
    ItemRef findEquipmentWithId(const QString& equipmentId) const { return m_itemsById.value(equipmentId); }
    QHash<QString, ItemRef> equipmentIndex() const { return m_itemsById; }
    std::optional<ItemList> equipmentWithIds(const QStringList& ids) const;
    // The first item whose name equals `name` ignoring case in the user's locale.
    ItemRef findEquipmentNamed(const QString& name) const;
    ItemList itemsSortedByName() const;
    IdSet allEquipmentIds() const;
    std::optional<IdSet> allDeletedEquipmentIds() const;
    // Distinct non-empty names of the items in use and not among `except`.
    QStringList allUsedEquipmentNamesExcept(const ItemList& except) const;
    QStringList allUsedEquipmentNames() const { return allUsedEquipmentNamesExcept({}); }
    QStringList usedAndOrderedByNameEquipmentIdsExcept(const ItemList& except) const;
    std::optional<QList<qsizetype>> indexesOfEquipmentIds(const QStringList& ids) const;
    std::optional<QStringList> equipmentIdsForIndexes(const QList<qsizetype>& indexes) const;
    std::optional<QString> makeEquipmentListForIds(const QStringList& equipmentIds) const override;
    // Items in use with automatic assignment for that activity type, in order.
    std::optional<QStringList> autoAssignableItemIdsMatchingActivityTypeId(const QString& typeId) const;
    // The number of items in use; with any, how many of them have parts and how many not.
    qsizetype numberOfActiveEquipmentGroups(qsizetype* groups, qsizetype* items) const;

    // ---- parts ----
    // Every id reachable through parts, without the given ids; cycles and unknown ids end the walk.
    QStringList findPartsOf(const QStringList& equipmentIds) const override;
    void findPartsOfEquipmentWithId(const QString& equipmentId, IdSet& visitedParts, IdSet& parts) const;
    // The items and all their parts, each counted once; absent weights add nothing.
    double weightForEquipmentWithIds(const QStringList& ids) const override;
    // An item whose picture the user did not choose shows its parts' pictures.
    void updatePartsPictureForEquipment(const ItemRef& item);
    void updatePartsPicturesForAllGroupItems();

    // ---- counting activities ----
    // Ids of no item and umbrella items are skipped. With validation, the checks that the
    // activity makes due fire (with the document id).
    void takeNoteOfActivity(const Activity& activity, const QStringList& equipmentIds, double direction,
                            bool validatingMaintenanceChecks);
    void takeNoteOfActivity(const Activity& activity, const QStringList& equipmentIds)
    {
        takeNoteOfActivity(activity, equipmentIds, 1.0, true);
    }
    // Counts out the ids that left (without firing) and in the ids that came (with firing).
    void takeNoteOfEquipmentChangeForActivity(const Activity& activity, const QStringList& oldIds,
                                              const QStringList& newIds);
    void resetCountersForItems(const ItemList& items, const ActivityList& activities, EquipmentApplyDelegate* delegate);
    void resetCountersForAllItemsUsingAssignedActivitiesFrom(const ActivityList& activities)
    {
        resetCountersForItems(m_items, activities, nullptr);
    }

    // ---- archive "TarvikEquipment" ----
    static void registerCoding();
    static platform::Ref<TarvikEquipment> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikEquipment"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    class Lookup final : public EquipmentItemLookup {
    public:
        explicit Lookup(const TarvikEquipment& store) : m_store(store) {}
        std::optional<EquipmentItemSummary> findEquipmentWithId(const QString& equipmentId) const override;

    private:
        const TarvikEquipment& m_store;
    };

    static QVariant idSetValue(const std::optional<IdSet>& ids);
    static std::optional<IdSet> idSet(const QVariant& value);
    platform::Ref<TarvikEquipment> selfRef() const;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;
    void observeEquipmentChange(Equipment& item, const QString& key, const platform::KeyValueChange& change);
    void registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value);
    bool isUndoing() const;

    ItemList m_items;
    QHash<QString, ItemRef> m_itemsById;
    std::shared_ptr<const DocumentIdSource> m_preferences;
    platform::Ref<ActivityGroups> m_activityGroups;
    bool m_observeData = false;
    platform::UndoManager* m_undoManager = nullptr;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    std::optional<IdSet> m_deletedEquipmentIdsGlobal;
    std::optional<IdSet> m_deletedEquipmentIdsLocal;
    bool m_didUpgradeActivityTypes = false;
    bool m_isDirty = false;
    bool m_currentlyResettingEquipmentCounters = false;
    Lookup m_lookup{*this};
};
