#pragma once

namespace platform {

// Result of a three-way comparison: -1 when the first is smaller, 1 when larger.
enum ComparisonResult : int {
    OrderedAscending = -1,
    OrderedSame = 0,
    OrderedDescending = 1,
};

} // namespace platform
