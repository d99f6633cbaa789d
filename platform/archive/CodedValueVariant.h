#pragma once

#include "platform/archive/CodedValue.h"

#include <QVariant>

namespace platform {

// The reverse of CodedValue::toVariant for a plain tree, keeping every value: maps become
// dictionaries, lists arrays, and numbers, strings, data, dates, UUIDs and URLs keep their kind
// (integers stay integers); a CodedValue held in the variant is taken as it is; invalid
// becomes null.
CodedValue codedValueFromVariant(const QVariant& value);

} // namespace platform
