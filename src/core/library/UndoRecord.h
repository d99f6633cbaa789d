#pragma once

#include "platform/core/KeyValueCoding.h"

#include <QVariantMap>

// Undo records of the document's stores: "object", "keyPath" and the old "value"
// (the keys of src/core/model/ActivityTrackEditing.h). "No value" travels as the
// null marker, so that a record always holds a value to set back.

QVariant undoNullMarker();
bool isUndoNullMarker(const QVariant& value);

QVariantMap makeUndoDictionaryForObject(const platform::ObjectRef& object, const QString& keyPath,
                                        const QVariant& value);
platform::ObjectRef undoRecordObject(const QVariantMap& record);
QString undoRecordKeyPath(const QVariantMap& record);
// The recorded value, with the null marker turned back into no value.
QVariant undoRecordValue(const QVariantMap& record);
