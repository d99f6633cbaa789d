#pragma once

#include "src/core/library/TarvikActivityType.h"

#include <QString>

class TarvikData;
class TarvikDocumentPreferences;

// The activity type a new object (an equipment item or an activity) starts with: the type
// last given to a new object when the document still has it, else the first type that
// activities use, in the order of the types list, else "Biking". Null only when the
// document has none of these.
TarvikActivityType::Ref TarvikActivityTypeForNewObject(const TarvikData& data);

// Remembers the type for the next new object; the other remembered values stay.
void TarvikStoreActivityTypeIdOfNewObject(TarvikDocumentPreferences& preferences, const QString& typeId);
