#pragma once

#include "src/core/library/PlainKeyedDecoding.h"

#include <QVariantMap>

// Whether this build has the client credentials that the online service of a sync item kind
// needs; kinds without a service always have what they need. Nothing is logged.
bool syncItemServiceIsConfigured(int type);

// A stored authorisation as the service controllers take it.
QVariantMap variantMapOfInfo(const CodedDictionary& info);
