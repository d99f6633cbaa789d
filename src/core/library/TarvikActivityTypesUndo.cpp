/*
 * Turns observed changes into undo records and replays them. While observing, the store watches
 * each listed key of every type it holds and its own defaultActivityType key. Each notification
 * carrying one of the two contexts becomes a record of object, key path and old value, provided an
 * undo manager is set. Additions and removals are recorded with the type as the value. executeUndo
 * replays a record through the store's own setters and add or remove calls, so each replay records
 * its redo.
 */
#include "src/core/library/TarvikActivityTypes.h"

#include "src/core/library/UndoRecord.h"

#include "platform/core/UndoManager.h"

using Types = TarvikActivityTypes;

namespace {

const QString kDefaultActivityTypeKey = QStringLiteral("defaultActivityType");
constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;

} // namespace

const QStringList& Types::observedTypeKeys()
{
    static const QStringList keys = {
        QStringLiteral("name"),
        QStringLiteral("category"),
        QStringLiteral("color"),
        QStringLiteral("image"),
        QStringLiteral("active"),
        QStringLiteral("isDefault"),
        QStringLiteral("intensityAssignment"),
        QStringLiteral("usesNauticalUnits"),
        QStringLiteral("alwaysUsesLocalTimezone"),
        QStringLiteral("localizedActivityPartName"),
        QStringLiteral("localizedExerciseName"),
        QStringLiteral("localizedExerciseGroupName"),
        QStringLiteral("localizedExerciseCountedUnitsName"),
        QStringLiteral("localizedExerciseIsActiveName"),
        QStringLiteral("importCounter"),
        QStringLiteral("numberOfAchievements"),
        QStringLiteral("pendingAchievements"),
    };
    return keys;
}

// The early return makes repeated starts harmless. The flag is set before the types are visited
// because startObservingActivityType does nothing while it is false.
void Types::startObservingData()
{
    if (m_observeData)
        return;
    m_observeData = true;
    startObservingAllActivityTypes();
    addObserver(this, kDefaultActivityTypeKey, kOldAndNew, &kTarvikActivityTypesDefaultIdChangeContext);
}

// The types are released while the flag is still true; stopObservingActivityType returns early
// once it is false and would leave their observers in place.
void Types::stopObservingData()
{
    if (!m_observeData)
        return;
    removeObserver(this, kDefaultActivityTypeKey, &kTarvikActivityTypesDefaultIdChangeContext);
    stopObservingAllActivityTypes();
    m_observeData = false;
}

void Types::startObservingActivityType(TarvikActivityType& type)
{
    if (!m_observeData)
        return;
    for (const QString& key : observedTypeKeys())
        type.addObserver(this, key, kOldAndNew, &kTarvikActivityTypePropertyChangeContext);
}

void Types::stopObservingActivityType(TarvikActivityType& type)
{
    if (!m_observeData)
        return;
    for (const QString& key : observedTypeKeys())
        type.removeObserver(this, key, &kTarvikActivityTypePropertyChangeContext);
}

void Types::startObservingAllActivityTypes()
{
    for (const TypeRef& type : std::as_const(m_items))
        startObservingActivityType(*type);
}

void Types::stopObservingAllActivityTypes()
{
    for (const TypeRef& type : std::as_const(m_items))
        stopObservingActivityType(*type);
}

void Types::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                   const platform::KeyValueChange& change, const void* context)
{
    // Notifications with any other context are ignored.
    if (context == &kTarvikActivityTypePropertyChangeContext || context == &kTarvikActivityTypesDefaultIdChangeContext)
        registerUndoForKeyPath(keyPath, object, change);
}

void Types::registerUndoForKeyPath(const QString& keyPath, platform::Object* object,
                                   const platform::KeyValueChange& change)
{
    // Without an undo manager nothing is recorded, and the store is not marked dirty.
    if (m_undoManager && object)
        registerUndo(object->shared_from_this(), keyPath, change.oldValue);
}

void Types::registerUndoForActivityType(const TypeRef& type, const QString& change)
{
    if (m_undoManager)
        registerUndo(selfRef(), change, platform::kvc::toVariant(type));
}

void Types::registerUndo(const platform::ObjectRef& object, const QString& keyPath, const QVariant& value)
{
    // Every recorded change also marks the store dirty.
    m_undoManager->registerUndo(this, &Types::executeUndo, makeUndoDictionaryForObject(object, keyPath, value));
    setIsDirty(true);
}

void Types::executeUndo(const QVariantMap& record)
{
    const platform::ObjectRef object = undoRecordObject(record);
    const QString keyPath = undoRecordKeyPath(record);
    const QVariant value = undoRecordValue(record);
    // The default key restores the old default, which may be null and so clear it. An added type
    // is removed and a removed type is re-added; those public calls record the inverse.
    if (object.get() == this) {
        const TypeRef type = platform::kvc::fromVariant<TypeRef>(value);
        if (keyPath == kDefaultActivityTypeKey)
            setDefaultActivityType(type);
        else if (type && keyPath == kTarvikDataChangeActivityTypeAdded)
            removeActivityType(type);
        else if (type && keyPath == kTarvikDataChangeActivityTypeRemoved)
            addActivityType(type);
    } else if (const auto type = std::dynamic_pointer_cast<TarvikActivityType>(object)) {
        // Setting the old value back is observed like any edit, so the redo record is made by the
        // observation.
        type->setValueForKey(value, keyPath);
    }
}
