#pragma once

#include "platform/core/SortDescriptor.h"

namespace platform {

// Orders group headings: objects without a value (nil or an empty text) always come last,
// in either direction; values compare by the user's locale.
class TarvikCollectionSortDescriptor : public SortDescriptor {
public:
    explicit TarvikCollectionSortDescriptor(QString key, bool ascending = true)
        : SortDescriptor(std::move(key), ascending, Comparison::LocalizedCompare)
    {
    }

    ComparisonResult compareObject(const QVariant& first, const QVariant& second) const override;
    using SortDescriptor::compareObject;
};

} // namespace platform
