// The store's observation of its items, their checks and its own tombstones: grouping,
// parts pictures, offsets moving counters, modification dates, re-armed checks and the
// undo records of every change.
#include "src/core/library/TarvikEquipment.h"

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/UndoRecord.h"

#include "platform/core/Clock.h"
#include "platform/core/UndoManager.h"
#include "platform/core/ValueTransformer.h"

using Store = TarvikEquipment;

namespace {

// Both old and new values are requested because each use needs them: grouping moves an item from
// its old group to its new one, an offset's delta is new minus old, and the undo record keeps the
// old value.
constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;
const QString kModifiedDateKey = QStringLiteral("modifiedDate");
const QString kPartIdsKey = QStringLiteral("partIds");
const QString kValueKey = QStringLiteral("value");
const QString kTypeKey = QStringLiteral("type");
// The store's two lists of deleted item ids, observed on the store itself; their changes are only
// recorded for undo and start no other bookkeeping.
const QStringList kDeletedIdsKeys = {QStringLiteral("deletedEquipmentIdsGlobal"),
                                     QStringLiteral("deletedEquipmentIdsLocal")};

// The counter that each offset moves.
const QHash<QString, QString>& countersOfOffsets()
{
    // Each offset key maps to the counter it moves. For example, initialDistance going from 10 to
    // 25 adds 15 to distance through applyCounterDelta. Both keys of each pair are in
    // observedEquipmentKeys.
    static const QHash<QString, QString> counters{
        {QStringLiteral("initialDuration"), QStringLiteral("duration")},
        {QStringLiteral("initialDistance"), QStringLiteral("distance")},
        {QStringLiteral("initialUsageCount"), QStringLiteral("usageCount")},
        {QStringLiteral("initialAscent"), QStringLiteral("ascent")},
        {QStringLiteral("initialDescent"), QStringLiteral("descent")},
    };
    return counters;
}

// None marks a key that does not group items; the other kinds name the one value type accepted for
// a grouping key.
enum class GroupedKind { None, Text, Number, List };

// What kind of value a key groups the item by; values of another kind count as none.
GroupedKind groupedKind(const QString& key)
{
    static const QHash<QString, GroupedKind> kinds{
        {QStringLiteral("activityTypeId"), GroupedKind::Text}, {QStringLiteral("brand"), GroupedKind::Text},
        {QStringLiteral("kind"), GroupedKind::Text},           {QStringLiteral("store"), GroupedKind::Text},
        {QStringLiteral("distance"), GroupedKind::Number},     {QStringLiteral("rating"), GroupedKind::Number},
        {QStringLiteral("usageCount"), GroupedKind::Number},   {QStringLiteral("retired"), GroupedKind::Number},
        {QStringLiteral("tags"), GroupedKind::List},
    };
    // Keys missing from the table, such as name or notes, give None, so observeEquipmentChange
    // skips grouping for them.
    return kinds.value(key, GroupedKind::None);
}

// Lets the value through only when it matches the kind: a string for Text, a number for Number, a
// string list for List. Anything else, null included, becomes an invalid QVariant. So a rating
// going from null to 4 reaches the groups as invalid to 4.
QVariant groupedValue(GroupedKind kind, const QVariant& value)
{
    const bool counts = (kind == GroupedKind::Text && value.typeId() == QMetaType::QString)
                        || (kind == GroupedKind::Number && platform::transformer::isNumber(value))
                        || (kind == GroupedKind::List && value.typeId() == QMetaType::QStringList);
    return counts ? value : QVariant();
}

} // namespace

// Every item key the store reacts to for grouping, parts pictures, modification dates, offsets and
// undo. A key left out of this list gets none of these, not even an undo record.
const QStringList& Store::observedEquipmentKeys()
{
    static const QStringList keys = {
        QStringLiteral("name"),           QStringLiteral("brand"),           QStringLiteral("kind"),
        QStringLiteral("date"),           QStringLiteral("retired"),         QStringLiteral("autoAssign"),
        QStringLiteral("activityTypeId"), QStringLiteral("picture"),         QStringLiteral("distance"),
        QStringLiteral("duration"),       QStringLiteral("usageCount"),      QStringLiteral("ascent"),
        QStringLiteral("descent"),        QStringLiteral("initialDuration"), QStringLiteral("initialDistance"),
        QStringLiteral("initialUsageCount"), QStringLiteral("initialAscent"), QStringLiteral("initialDescent"),
        QStringLiteral("tags"),           QStringLiteral("rating"),          QStringLiteral("weight"),
        QStringLiteral("price"),          QStringLiteral("store"),           QStringLiteral("purchasedOn"),
        QStringLiteral("notes"),          QStringLiteral("isUmbrellaItem"),  kPartIdsKey,
        kModifiedDateKey,                 QStringLiteral("userAssignedPicture"),
    };
    return keys;
}

const QStringList& Store::observedMaintenanceCheckKeys()
{
    // A change of any of these check keys is recorded for undo, and a change of value also clears
    // fired.
    static const QStringList keys = {kTypeKey, QStringLiteral("fired"), kValueKey, QStringLiteral("message"),
                                     QStringLiteral("sound")};
    return keys;
}

void Store::startObservingData()
{
    // Repeated calls do nothing, so no observer is added twice.
    if (m_observeData)
        return;
    m_observeData = true;
    for (const ItemRef& item : std::as_const(m_items))
        startObservingEquipment(*item);
    for (const QString& key : kDeletedIdsKeys)
        addObserver(this, key, kOldAndNew, &kTarvikEquipmentDeletedIdsChangeContext);
}

void Store::stopObservingData()
{
    // Stopping clears the flag last. The per-item stop calls return early while m_observeData is
    // false, so clearing it first would leave every observer registered.
    if (!m_observeData)
        return;
    for (const QString& key : kDeletedIdsKeys)
        removeObserver(this, key, &kTarvikEquipmentDeletedIdsChangeContext);
    for (const ItemRef& item : std::as_const(m_items))
        stopObservingEquipment(*item);
    m_observeData = false;
}

void Store::startObservingEquipment(Equipment& item)
{
    // While observation is off, nothing is registered for a newly added item or check; a later
    // startObservingData picks up every item in m_items together with its checks.
    if (!m_observeData)
        return;
    for (const QString& key : observedEquipmentKeys())
        item.addObserver(this, key, kOldAndNew, &kTarvikEquipmentPropertyChangeContext);
    for (const MaintenanceCheck::Ref& check : item.maintenanceChecks())
        startObservingEquipment(item, *check);
}

void Store::stopObservingEquipment(Equipment& item)
{
    if (!m_observeData)
        return;
    for (const QString& key : observedEquipmentKeys())
        item.removeObserver(this, key, &kTarvikEquipmentPropertyChangeContext);
    for (const MaintenanceCheck::Ref& check : item.maintenanceChecks())
        stopObservingEquipment(item, *check);
}

void Store::startObservingEquipment(Equipment&, MaintenanceCheck& check)
{
    if (!m_observeData)
        return;
    for (const QString& key : observedMaintenanceCheckKeys())
        check.addObserver(this, key, kOldAndNew, &kTarvikEquipmentMaintenanceCheckChangeContext);
}

void Store::stopObservingEquipment(Equipment&, MaintenanceCheck& check)
{
    if (!m_observeData)
        return;
    for (const QString& key : observedMaintenanceCheckKeys())
        check.removeObserver(this, key, &kTarvikEquipmentMaintenanceCheckChangeContext);
}

bool Store::isUndoing() const
{
    return m_undoManager && m_undoManager->isUndoing();
}

void Store::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                   const platform::KeyValueChange& change, const void* context)
{
    if (!object)
        return;
    // Contexts are compared by address, so the same key path can arrive from items, checks or the
    // store and still be told apart.
    if (context == &kTarvikEquipmentPropertyChangeContext) {
        if (auto* item = dynamic_cast<Equipment*>(object))
            observeEquipmentChange(*item, keyPath, change);
    } else if (context == &kTarvikEquipmentMaintenanceCheckChangeContext) {
        // The check's change is recorded before the re-arming below, so setFired(false), itself an
        // observed key, adds its own record after this one.
        registerUndo(object->shared_from_this(), keyPath, change.oldValue);
        // A new threshold re-arms the check; undo restores the flag through its own record.
        if (keyPath == kValueKey && !isUndoing())
            if (auto* check = dynamic_cast<MaintenanceCheck*>(object))
                check->setFired(false);
    } else if (context == &kTarvikEquipmentDeletedIdsChangeContext) {
        registerUndo(object->shared_from_this(), keyPath, change.oldValue);
    }
}

void Store::observeEquipmentChange(Equipment& item, const QString& key, const platform::KeyValueChange& change)
{
    const ItemRef itemRef = std::static_pointer_cast<Equipment>(item.shared_from_this());
    // Only keys with a grouping kind reach the activity groups, with both values first filtered by
    // groupedValue.
    if (const GroupedKind kind = groupedKind(key); kind != GroupedKind::None) {
        const QVariant oldValue = groupedValue(kind, change.oldValue);
        const QVariant newValue = groupedValue(kind, change.newValue);
        // The groups are told only when at least one side is a valid value of the key's kind; a
        // brand changing from one non-string to another is skipped.
        if (oldValue.isValid() || newValue.isValid())
            m_activityGroups->updateEquipment(item, key, oldValue, newValue);
    }
    if (key == kPartIdsKey)
        updatePartsPictureForEquipment(itemRef);
    // Every key except modifiedDate stamps the item with the current time. Leaving modifiedDate
    // out keeps the stamp from triggering another stamp. During undo, the date comes back from its
    // own record instead.
    if (key != kModifiedDateKey && !isUndoing())
        item.setModifiedDate(platform::Clock::current().now());
    // Undo and redo restore the counter through its own record: moving it here as well
    // would count the change twice.
    const auto counter = countersOfOffsets().constFind(key);
    // Unlike isUndoing, this also counts redo, so neither replay moves a counter.
    const bool replaying = m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing());
    // Counters also stay put while m_currentlyResettingEquipmentCounters is set.
    if (counter != countersOfOffsets().constEnd() && !m_currentlyResettingEquipmentCounters && !replaying) {
        const auto number = [](const QVariant& value) {
            // A non-number counts as zero. initialDistance going from null to 5 gives a delta of
            // 5; going from 5 to null gives -5.
            return platform::transformer::isNumber(value) ? value.toDouble() : 0.0;
        };
        const double delta = number(change.newValue) - number(change.oldValue);
        if (delta != 0.0)
            item.applyCounterDelta(delta, *counter);
    }
    // Every observed key is recorded last with its old value, including modifiedDate and the
    // offsets, so each of these changes has its own record.
    registerUndo(itemRef, key, change.oldValue);
}

// ---- undo ----

void Store::registerUndoForEquipment(const ItemRef& item, const QString& change)
{
    // Additions and removals are recorded on the store, with the item as the value; executeUndo
    // tells them apart by the key path.
    if (m_undoManager)
        registerUndo(selfRef(), change, platform::kvc::toVariant(item));
}

void Store::registerUndoForEquipment(const ItemRef& item, const MaintenanceCheck::Ref& check, const QString& change)
{
    // Additions and removals of checks are recorded on their item, with the check as the value.
    if (m_undoManager)
        registerUndo(item, change, platform::kvc::toVariant(check));
}

void Store::registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value)
{
    if (!m_undoManager)
        return;
    // The action holds the store: records of its items' changes must not outlive it.
    m_undoManager->registerUndo(this, [self = selfRef(), record = makeUndoDictionaryForObject(object, keyPath, value)] {
        self->executeUndo(record);
    });
    // Every recorded change marks the store dirty, whether it comes from an edit or from a
    // replayed record that is observed again.
    setIsDirty(true);
}

void Store::executeUndo(const QVariantMap& record)
{
    const platform::ObjectRef object = undoRecordObject(record);
    const QString keyPath = undoRecordKeyPath(record);
    const QVariant value = undoRecordValue(record);
    // The record is dispatched by its object: the store, an item or a check. On the store, a value
    // that decodes to an item means an addition or removal. Any other value is a store property,
    // such as a deleted-ids list, and is set back by key.
    if (object.get() == this) {
        if (const ItemRef item = platform::kvc::fromVariant<ItemRef>(value)) {
            if (keyPath == kTarvikDataChangeEquipmentAdded)
                removeEquipment(item);
            else if (keyPath == kTarvikDataChangeEquipmentRemoved)
                undoEquipmentRemovalForEquipment(item);
        } else {
            setValueForKey(value, keyPath);
        }
    } else if (const auto item = std::dynamic_pointer_cast<Equipment>(object)) {
        // On an item, a check value means a check was added or removed. Any other value is an old
        // property value, set back by key, which fires observation again and so records the redo.
        if (const auto check = platform::kvc::fromVariant<MaintenanceCheck::Ref>(value)) {
            if (keyPath == kTarvikDataChangeEquipmentMaintenanceCheckAdded)
                removeMaintenanceCheck(check, item);
            else if (keyPath == kTarvikDataChangeEquipmentMaintenanceCheckRemoved)
                addMaintenanceCheck(check, item);
        } else {
            item->setValueForKey(value, keyPath);
        }
    } else if (const auto check = std::dynamic_pointer_cast<MaintenanceCheck>(object)) {
        // A check's old property is set back by key. When the key is value, the observer leaves
        // fired alone because isUndoing is true.
        check->setValueForKey(value, keyPath);
    }
}
