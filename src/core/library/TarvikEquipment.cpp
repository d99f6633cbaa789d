/*
 * Keeps a document's equipment items. The ordered list m_items and the index m_itemsById are kept
 * in step only by internalAddEquipment and internalRemoveEquipment, which also post the list
 * change notifications. The public add and remove methods also register undo, update the activity
 * groups, observe the item and record local tombstones. Deleted ids are kept in two optional sets,
 * global and local, which are null rather than empty when there are none. Lookups work by id, name
 * or list index, and part trees feed the weight and picture methods.
 */
#include "src/core/library/TarvikEquipment.h"

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/SortDescriptor.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

using Store = TarvikEquipment;

const platform::KeyTable& Store::staticKeyTable()
{
    // itemsSortedByName depends on items, so observers of the sorted list are told whenever the
    // list changes. The deleted-id sets cross the key table as QVariant, where an invalid variant
    // stands for no set.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Store>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("items"), &Store::items)
            .readOnly(QStringLiteral("itemsSortedByName"), &Store::itemsSortedByName)
            .computed(QStringLiteral("deletedEquipmentIdsGlobal"),
                      [](const Store& store) { return idSetValue(store.deletedEquipmentIdsGlobal()); },
                      [](Store& store, const QVariant& value) { store.setDeletedEquipmentIdsGlobal(idSet(value)); })
            .computed(QStringLiteral("deletedEquipmentIdsLocal"),
                      [](const Store& store) { return idSetValue(store.deletedEquipmentIdsLocal()); },
                      [](Store& store, const QVariant& value) { store.setDeletedEquipmentIdsLocal(idSet(value)); })
            .property(QStringLiteral("isDirty"), &Store::isDirty, &Store::setIsDirty)
            .dependsOn(QStringLiteral("itemsSortedByName"), {QStringLiteral("items")})
            .build();
    return table;
}

QVariant Store::idSetValue(const std::optional<IdSet>& ids)
{
    return ids ? QVariant::fromValue(*ids) : QVariant();
}

std::optional<Store::IdSet> Store::idSet(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.value<IdSet>();
}

// ---- set-up ----

Store::TarvikEquipment()
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // The groups are made once with the distance units chosen at construction.
    m_activityGroups = std::make_shared<ActivityGroups>(preferences.metricUnitsForDistance(),
                                                        qint32(preferences.equipmentGroupsHiddenRootNodes()));
}

Store::~TarvikEquipment()
{
    // Items outlive the store in undo records and selections: they must not call back.
    stopObservingData();
    // Only items that still point to this store are detached, so an item moved to another store
    // keeps its link.
    for (const ItemRef& item : std::as_const(m_items))
        if (item->tarvikEquipment() == this)
            item->setTarvikEquipment(nullptr);
}

platform::Ref<Store> Store::selfRef() const
{
    // Works only while the store is owned by a shared pointer, because it relies on
    // shared_from_this.
    return std::static_pointer_cast<Store>(std::const_pointer_cast<Object>(shared_from_this()));
}

std::shared_ptr<const EquipmentItemLookup> Store::itemLookup() const
{
    // The aliasing constructor shares ownership of the store while pointing to its lookup member,
    // so a held lookup keeps the whole store alive.
    return std::shared_ptr<const EquipmentItemLookup>(selfRef(), &m_lookup);
}

std::optional<EquipmentItemSummary> Store::Lookup::findEquipmentWithId(const QString& equipmentId) const
{
    const ItemRef item = m_store.findEquipmentWithId(equipmentId);
    if (!item)
        return std::nullopt;
    // An item without a name reports an empty string.
    return EquipmentItemSummary{item->name().value_or(QString()), item->isRetired()};
}

std::optional<QString> Store::documentId() const
{
    return m_preferences ? m_preferences->documentID() : std::nullopt;
}

void Store::setActivityTypes(platform::Ref<TarvikActivityTypes> types)
{
    m_activityTypes = std::move(types);
    // m_activityGroups is created in the constructor, so it is never null here.
    m_activityGroups->setActivityTypes(m_activityTypes);
}

void Store::setUndoManager(platform::UndoManager* undoManager)
{
    // When moving to another manager, actions aimed at this store are removed from the previous
    // one so it cannot call back.
    if (m_undoManager && m_undoManager != undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
    m_undoManager = undoManager;
}

void Store::setDeletedEquipmentIdsGlobal(std::optional<IdSet> ids)
{
    setAndNotify(m_deletedEquipmentIdsGlobal, std::move(ids), QStringLiteral("deletedEquipmentIdsGlobal"));
}

void Store::setDeletedEquipmentIdsLocal(std::optional<IdSet> ids)
{
    setAndNotify(m_deletedEquipmentIdsLocal, std::move(ids), QStringLiteral("deletedEquipmentIdsLocal"));
}

// Keeps only the ids no longer in the store. Example: {a, b} with a present gives {b}. An empty
// result comes back as no set.
std::optional<Store::IdSet> Store::sanitizedIdsSet(const std::optional<IdSet>& ids) const
{
    if (!ids)
        return std::nullopt;
    IdSet kept;
    for (const QString& equipmentId : *ids)
        if (!m_itemsById.contains(equipmentId))
            kept.insert(equipmentId);
    return kept.isEmpty() ? std::nullopt : std::optional(kept);
}

void Store::upgradeActivityTypesIfNecessary()
{
    if (m_didUpgradeActivityTypes || !m_activityTypes)
        return;
    for (const ItemRef& item : std::as_const(m_items)) {
        if (!item->activityTypeId())
            continue;
        // An item whose stored type id resolves, by id or by name, is rewritten to that type's
        // unique id. An item whose id does not resolve keeps it.
        if (const auto type = m_activityTypes->activityTypeForIdOrName(*item->activityTypeId(), true))
            item->setActivityTypeId(type->uniqueId());
    }
}

// ---- grouping ----

void Store::makeGroups()
{
    m_activityGroups->makeGroupsForEquipment(m_items);
}

void Store::resetGroups()
{
    m_activityGroups->resetGroupsWithEquipment(m_items);
}

// ---- adding and removing items ----

void Store::addEquipment(const ItemRef& item)
{
    if (m_itemsById.contains(item->uniqueId())) {
        // Two items under one id would leave one of them outside the index.
        platform::logLine(QStringLiteral("Equipment: not added %1, its id is taken").arg(item->debugDescription()));
        return;
    }
    // Undo is registered before the item enters the list, and then the groups and observation
    // follow.
    registerUndoForEquipment(item, kTarvikDataChangeEquipmentAdded);
    internalAddEquipment(item);
    m_activityGroups->addEquipment(item.get());
    startObservingEquipment(*item);
}

void Store::internalAddEquipment(const ItemRef& item)
{
    item->setTarvikEquipment(this);
    // The insertion index is the current size, taken before the append.
    const platform::IndexSet at{m_items.size()};
    const QString key = QStringLiteral("items");
    willChange(platform::ChangeKind::Insertion, at, key);
    m_items.append(item);
    didChange(platform::ChangeKind::Insertion, at, key);
    // The id index is filled after the list change is posted.
    m_itemsById.insert(item->uniqueId(), item);
}

void Store::removeEquipment(const ItemRef& item)
{
    // Only the very object held in the index is removed. A different object with the same id is
    // ignored.
    if (!item || m_itemsById.value(item->uniqueId()) != item)
        return;
    // item may refer to an entry of m_items that is erased at 811; this reference keeps the object
    // alive until the method ends.
    const ItemRef keepAlive = item;
    // The removed id becomes a local tombstone before the undo record is made.
    addEquipmentToRemovedEquipmentIds(*item);
    registerUndoForEquipment(item, kTarvikDataChangeEquipmentRemoved);
    m_activityGroups->removeEquipment(item.get());
    stopObservingEquipment(*item);
    internalRemoveEquipment(item);
}

void Store::internalRemoveEquipment(const ItemRef& item)
{
    // An item not found in the list, compared by reference, changes nothing.
    const qsizetype index = m_items.indexOf(item);
    if (index < 0)
        return;
    item->setTarvikEquipment(nullptr);
    m_itemsById.remove(item->uniqueId());
    const platform::IndexSet at{index};
    const QString key = QStringLiteral("items");
    willChange(platform::ChangeKind::Removal, at, key);
    m_items.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, key);
}

void Store::addEquipmentToRemovedEquipmentIds(const Equipment& item)
{
    // A missing set counts as empty, and an id already present changes nothing and posts no
    // change.
    IdSet ids = m_deletedEquipmentIdsLocal.value_or(IdSet());
    if (ids.contains(item.uniqueId()))
        return;
    ids.insert(item.uniqueId());
    setDeletedEquipmentIdsLocal(ids);
}

void Store::removeEquipmentWithIds(const QStringList& ids)
{
    for (const QString& equipmentId : ids)
        if (const ItemRef item = findEquipmentWithId(equipmentId))
            removeEquipment(item);
}

Store::ItemRef Store::addEquipmentNamed(const QString& name)
{
    // Names match case-insensitively, so "bike" returns an existing "Bike".
    if (ItemRef found = findEquipmentNamed(name))
        return found;
    const ItemRef item = Equipment::equipmentNamed(name);
    addEquipment(item);
    return item;
}

Store::ItemRef Store::assignEquipmentNamed(const QString& name, Activity& activity)
{
    ItemRef item = findEquipmentNamed(name);
    if (!item) {
        item = Equipment::equipmentNamed(name);
        // A new item made here skips undo registration and the group update that addEquipment
        // does.
        internalAddEquipment(item);
        startObservingEquipment(*item);
    }
    item->takeNoteOfActivity(activity);
    // The new id is appended to the end of the activity's equipment id list.
    activity.setEquipmentIds(activity.equipmentIds() + QStringList{item->uniqueId()});
    return item;
}

void Store::addUniqueItemsFrom(const TarvikEquipment& other, IdSet& equipmentIdsNotAdded)
{
    const ItemList theirs = other.items();
    // Works on a copy of the other store's list. Items whose ids are taken here are reported
    // rather than added, and the rest go through addEquipment with undo.
    for (const ItemRef& item : theirs) {
        if (m_itemsById.contains(item->uniqueId()))
            equipmentIdsNotAdded.insert(item->uniqueId());
        else
            addEquipment(item);
    }
}

void Store::addEquipmentFromNetworkSync(const ItemList& received)
{
    // Of several items under one id the last one counts.
    ItemList items;
    QHash<QString, qsizetype> positions;
    // Example: received [A1, B, A2] leaves [A2, B], with A2 taking A1's position.
    for (const ItemRef& item : received) {
        const auto known = positions.constFind(item->uniqueId());
        if (known == positions.constEnd()) {
            positions.insert(item->uniqueId(), items.size());
            items.append(item);
            continue;
        }
        platform::logLine(QStringLiteral("Equipment sync: %1 received twice, the later one is kept")
                              .arg(item->uniqueId()));
        items[*known] = item;
    }
    IdSet replaced;
    for (const ItemRef& item : std::as_const(items)) {
        if (const ItemRef present = findEquipmentWithId(item->uniqueId())) {
            // Removing the present item records a tombstone for its id (794), and that tombstone
            // is taken back at 891.
            removeEquipment(present);
            replaced.insert(item->uniqueId());
        }
    }
    // Every id was freed above, so the id check in addEquipment passes for these items.
    for (const ItemRef& item : std::as_const(items))
        addEquipment(item);
    // A replaced item is not deleted: a tombstone would make the phone delete it.
    if (!replaced.isEmpty() && m_deletedEquipmentIdsLocal) {
        // Set difference. An empty remainder becomes no set, and an unchanged set is not written
        // again.
        IdSet remaining = *m_deletedEquipmentIdsLocal - replaced;
        if (remaining != *m_deletedEquipmentIdsLocal)
            setDeletedEquipmentIdsLocal(remaining.isEmpty() ? std::nullopt : std::optional(remaining));
    }
}

// ---- maintenance checks ----

void Store::addMaintenanceCheck(const MaintenanceCheck::Ref& check, const ItemRef& item)
{
    // The check is added to the item first, then undo is registered and the check is observed.
    item->undoableAddMaintenanceCheck(check);
    registerUndoForEquipment(item, check, kTarvikDataChangeEquipmentMaintenanceCheckAdded);
    startObservingEquipment(*item, *check);
}

MaintenanceCheck::Ref Store::addNewMaintenanceCheckToEquipment(const ItemRef& item)
{
    const MaintenanceCheck::Ref check = MaintenanceCheck::maintenanceCheckWithType(MaintenanceCheckTypeDistance);
    addMaintenanceCheck(check, item);
    return check;
}

void Store::removeMaintenanceCheck(const MaintenanceCheck::Ref& check, const ItemRef& item)
{
    // A check that is not on the item changes nothing.
    if (!item->maintenanceChecks().contains(check))
        return;
    // The reverse of the add order: observation ends first, then undo is registered, then the
    // check is removed.
    stopObservingEquipment(*item, *check);
    registerUndoForEquipment(item, check, kTarvikDataChangeEquipmentMaintenanceCheckRemoved);
    item->undoableRemoveMaintenanceCheck(check);
}

// ---- lookups ----

std::optional<Store::ItemList> Store::equipmentWithIds(const QStringList& ids) const
{
    ItemList found;
    for (const QString& equipmentId : ids)
        if (const ItemRef item = findEquipmentWithId(equipmentId))
            found.append(item);
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

Store::ItemRef Store::findEquipmentNamed(const QString& name) const
{
    // Built once and shared by every call. It compares names with localized, case-insensitive
    // rules.
    static const platform::SortDescriptor byName(QString(), true,
                                                 platform::SortDescriptor::Comparison::LocalizedCaseInsensitiveCompare);
    for (const ItemRef& item : m_items)
        if (item->name() && byName.compareValues(*item->name(), name) == platform::OrderedSame)
            return item;
    return nullptr;
}

Store::ItemList Store::itemsSortedByName() const
{
    ItemList sorted = m_items;
    // A stable sort keeps the store's order among items that compare equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ItemRef& a, const ItemRef& b) {
        return a->nameAndBrandSortComparator(*b) == platform::OrderedAscending;
    });
    return sorted;
}

Store::IdSet Store::allEquipmentIds() const
{
    IdSet ids;
    for (const ItemRef& item : m_items)
        ids.insert(item->uniqueId());
    return ids;
}

std::optional<Store::IdSet> Store::allDeletedEquipmentIds() const
{
    // The union of the global and local sets, or no set when both are empty or absent.
    const IdSet all = m_deletedEquipmentIdsGlobal.value_or(IdSet()) + m_deletedEquipmentIdsLocal.value_or(IdSet());
    return all.isEmpty() ? std::nullopt : std::optional(all);
}

QStringList Store::allUsedEquipmentNamesExcept(const ItemList& except) const
{
    QStringList names;
    for (const ItemRef& item : m_items) {
        // Retired, excluded, unnamed and empty-named items are skipped. A name shared by several
        // items is listed once, by exact match.
        if (item->isRetired() || except.contains(item) || !item->name() || item->name()->isEmpty())
            continue;
        if (!names.contains(*item->name()))
            names.append(*item->name());
    }
    return names;
}

QStringList Store::usedAndOrderedByNameEquipmentIdsExcept(const ItemList& except) const
{
    QStringList ids;
    for (const ItemRef& item : itemsSortedByName())
        if (!item->isRetired() && !except.contains(item))
            ids.append(item->uniqueId());
    return ids;
}

std::optional<QList<qsizetype>> Store::indexesOfEquipmentIds(const QStringList& ids) const
{
    QList<qsizetype> indexes;
    // Indexes follow the order of the ids, and unknown ids are skipped.
    for (const QString& equipmentId : ids)
        if (const ItemRef item = findEquipmentWithId(equipmentId))
            indexes.append(m_items.indexOf(item));
    return indexes.isEmpty() ? std::nullopt : std::optional(indexes);
}

std::optional<QStringList> Store::equipmentIdsForIndexes(const QList<qsizetype>& indexes) const
{
    // Sorting puts the ids into store order, and indexes outside the list are skipped.
    QList<qsizetype> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    QStringList ids;
    for (qsizetype index : std::as_const(sorted))
        if (index >= 0 && index < m_items.size())
            ids.append(m_items[index]->uniqueId());
    return ids.isEmpty() ? std::nullopt : std::optional(ids);
}

std::optional<QString> Store::makeEquipmentListForIds(const QStringList& equipmentIds) const
{
    std::optional<QString> list;
    for (const QString& equipmentId : equipmentIds) {
        const ItemRef item = findEquipmentWithId(equipmentId);
        if (!item)
            continue;
        const QString name = item->name().value_or(QString());
        // The list starts with the first named item, so items with empty names before it add
        // nothing. After that every name, even an empty one, is appended through the localized
        // separator format. Unknown ids are skipped, and a list that never started is returned as
        // no value.
        if (!list) {
            if (!name.isEmpty())
                list = name;
        } else {
            *list += platform::localizedFormat(QStringLiteral("TAGLIST:, %@"), name);
        }
    }
    return list;
}

std::optional<QStringList> Store::autoAssignableItemIdsMatchingActivityTypeId(const QString& typeId) const
{
    QStringList ids;
    // The optional type id matches only when it is present and equal to typeId.
    for (const ItemRef& item : m_items)
        if (!item->isRetired() && item->autoAssign().value_or(false) && item->activityTypeId() == typeId)
            ids.append(item->uniqueId());
    return ids.isEmpty() ? std::nullopt : std::optional(ids);
}

qsizetype Store::numberOfActiveEquipmentGroups(qsizetype* groups, qsizetype* items) const
{
    qsizetype active = 0;
    qsizetype withParts = 0;
    for (const ItemRef& item : m_items) {
        if (item->isRetired())
            continue;
        ++active;
        if (item->partIds() && !item->partIds()->isEmpty())
            ++withParts;
    }
    // Only non-retired items count. Those with parts are reported as groups and the rest as plain
    // items. The out values are left untouched when no item is active.
    if (active > 0) {
        if (groups)
            *groups = withParts;
        if (items)
            *items = active - withParts;
    }
    return active;
}

// ---- parts ----

QStringList Store::findPartsOf(const QStringList& equipmentIds) const
{
    // visited is shared across every root, so a part reached twice, or a cycle of parts, is walked
    // once. The requested ids are then dropped from the result even when they are parts of each
    // other. The result order follows the set and is not fixed.
    IdSet visited;
    IdSet parts;
    for (const QString& equipmentId : equipmentIds)
        findPartsOfEquipmentWithId(equipmentId, visited, parts);
    for (const QString& equipmentId : equipmentIds)
        parts.remove(equipmentId);
    return QStringList(parts.cbegin(), parts.cend());
}

void Store::findPartsOfEquipmentWithId(const QString& equipmentId, IdSet& visitedParts, IdSet& parts) const
{
    if (visitedParts.contains(equipmentId))
        return;
    visitedParts.insert(equipmentId);
    const ItemRef item = findEquipmentWithId(equipmentId);
    if (!item || !item->partIds())
        return;
    for (const QString& partId : *item->partIds()) {
        // Part ids are collected even when no item holds them, and unknown ids end the walk there.
        parts.insert(partId);
        findPartsOfEquipmentWithId(partId, visitedParts, parts);
    }
}

double Store::weightForEquipmentWithIds(const QStringList& ids) const
{
    // A set, so an item named directly and also reached as a part is weighed once. Example: [bike,
    // wheel] where the wheel is a part of the bike counts each of them once. Items without a
    // weight add 0.
    IdSet counted(ids.cbegin(), ids.cend());
    for (const QString& part : findPartsOf(ids))
        counted.insert(part);
    double weight = 0.0;
    for (const QString& equipmentId : std::as_const(counted))
        if (const ItemRef item = findEquipmentWithId(equipmentId))
            weight += item->weight().value_or(0.0);
    return weight;
}

void Store::updatePartsPictureForEquipment(const ItemRef& item)
{
    // A picture the user assigned is kept, and so is the picture of an item without a parts list.
    if (item->userAssignedPicture() || !item->partIds())
        return;
    std::vector<platform::Image> pictures;
    for (const QString& partId : *item->partIds())
        if (const ItemRef part = findEquipmentWithId(partId))
            if (const platform::Image picture = part->picture(); !picture.isNull())
                pictures.push_back(picture);
    // With no part picture at all, the item keeps its current picture.
    if (!pictures.empty())
        item->setPicture(imageStackWithImages(pictures));
}

void Store::updatePartsPicturesForAllGroupItems()
{
    // Only items with a non-empty parts list get a stacked picture.
    for (const ItemRef& item : std::as_const(m_items))
        if (item->partIds() && !item->partIds()->isEmpty())
            updatePartsPictureForEquipment(item);
}
