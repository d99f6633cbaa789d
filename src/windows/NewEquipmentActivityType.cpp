/*
 * Chooses and remembers the activity type for new objects. The type id is kept in the preferences'
 * last-new-object dictionary under a single key, which the reader looks up and the writer
 * replaces.
 */
#include "src/windows/NewEquipmentActivityType.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

TarvikActivityType::Ref TarvikActivityTypeForNewObject(const TarvikData& data)
{
    const TarvikActivityTypes* types = data.activityTypeStore().get();
    if (!types)
        return nullptr;
    // A stored id counts only while the type store still resolves it. The id of a deleted type
    // falls through to the next choice.
    if (const TarvikDocumentPreferences* preferences = data.preferences(); preferences && preferences->lastNewObjectInfo()) {
        const auto stored = preferences->lastNewObjectInfo()->find(kTarvikDocumentPreferencesLastNewActivityTypeIdKey);
        if (stored != preferences->lastNewObjectInfo()->cend())
            if (TarvikActivityType::Ref type = types->activityTypeForId(stored->toString()))
                return type;
    }
    // The first of the types in use; an empty or missing list falls through.
    if (const auto used = types->usedTypesInActivities(true, false); used && !used->isEmpty())
        return used->first();
    // Null if the document has no type with this id.
    return types->activityTypeForId(QStringLiteral("Biking"));
}

void TarvikStoreActivityTypeIdOfNewObject(TarvikDocumentPreferences& preferences, const QString& typeId)
{
    // Starts from the existing dictionary, or an empty one. insert replaces only this key, and the
    // whole dictionary is then written back.
    CodedDictionary info = preferences.lastNewObjectInfo().value_or(CodedDictionary());
    info.insert(kTarvikDocumentPreferencesLastNewActivityTypeIdKey, platform::CodedValue(typeId));
    preferences.setLastNewObjectInfo(info);
}
