/*
 * Sorts objects with no value after all others in both directions, and reverses only the
 * comparison of two real values.
 */
#include "platform/core/TarvikCollectionSortDescriptor.h"

namespace platform {

namespace {

bool hasValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Among empty values only an empty QString counts as missing; any other valid, non-null value
    // counts as present.
    return !(value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty());
}

} // namespace

ComparisonResult TarvikCollectionSortDescriptor::compareObject(const QVariant& first, const QVariant& second) const
{
    const QVariant a = valueOfObject(first);
    const QVariant b = valueOfObject(second);
    const bool hasA = hasValue(a);
    const bool hasB = hasValue(b);
    if (!hasA || !hasB)
        return hasA == hasB ? OrderedSame : hasA ? OrderedAscending : OrderedDescending;
    const ComparisonResult result = compareValues(a, b);
    return ascending() ? result : ComparisonResult(-result);
}

} // namespace platform
