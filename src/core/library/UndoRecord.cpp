/*
 * Packs an object, a key path and an old value into one map under the ActivityTrackEditing keys,
 * and reads each part back. An invalid value is stored as a QVariant holding std::nullptr_t and is
 * turned back into an invalid QVariant on reading.
 */
#include "src/core/library/UndoRecord.h"

#include "src/core/model/ActivityTrackEditing.h"

QVariant undoNullMarker()
{
    return QVariant::fromValue(nullptr);
}

bool isUndoNullMarker(const QVariant& value)
{
    // Matches by type alone, so any QVariant that carries a nullptr_t counts as the marker.
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

QVariantMap makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                        const QVariant& value)
{
    return {
        {kTarvikDataUndoObjectKey, QVariant::fromValue(object)},
        {kTarvikDataUndoKeyPathKey, keyPath},
        {kTarvikDataUndoValueKey, value.isValid() ? value : undoNullMarker()},
    };
}

platform::ObjectRef undoRecordObject(const QVariantMap& record)
{
    return platform::kvc::toObject(record.value(kTarvikDataUndoObjectKey));
}

QString undoRecordKeyPath(const QVariantMap& record)
{
    return record.value(kTarvikDataUndoKeyPathKey).toString();
}

QVariant undoRecordValue(const QVariantMap& record)
{
    const QVariant value = record.value(kTarvikDataUndoValueKey);
    return isUndoNullMarker(value) ? QVariant() : value;
}
