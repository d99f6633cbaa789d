/*
 * Keeps a vector of non-negative indexes sorted in ascending order and free of duplicates, so
 * lookups can use binary search. Single additions insert at the lower_bound position. Merges and
 * shifts rebuild the vector in a form that is sorted again. Ranges that start above the current
 * last index are appended in bulk; overlapping ranges fall back to one insertion per index.
 */
#include "platform/core/IndexSet.h"

#include <algorithm>

namespace platform {

IndexSet::IndexSet(std::initializer_list<qsizetype> indexes)
{
    for (qsizetype index : indexes)
        addIndex(index);
}

IndexSet IndexSet::range(qsizetype location, qsizetype length)
{
    IndexSet set;
    set.addIndexesInRange(location, length);
    return set;
}

void IndexSet::addIndex(qsizetype index)
{
    if (index < 0)
        return;
    // lower_bound gives the first element not less than index, which serves both as the duplicate
    // check and as the insertion point that keeps the order.
    auto at = std::lower_bound(m_indexes.begin(), m_indexes.end(), index);
    if (at == m_indexes.end() || *at != index)
        m_indexes.insert(at, index);
}

void IndexSet::addIndexesInRange(qsizetype location, qsizetype length)
{
    if (length <= 0)
        return;
    // When the whole range lies above the last index, it can be appended in order. For example,
    // last index 4 and range (6, 3) push 6, 7 and 8. A negative start is clipped to 0.
    if (m_indexes.empty() || m_indexes.back() < location) {
        m_indexes.reserve(m_indexes.size() + static_cast<size_t>(length));
        for (qsizetype i = std::max<qsizetype>(location, 0); i < location + length; ++i)
            m_indexes.push_back(i);
        return;
    }
    for (qsizetype i = location; i < location + length; ++i)
        addIndex(i);
}

void IndexSet::addIndexes(const IndexSet& other)
{
    std::vector<qsizetype> merged;
    merged.reserve(m_indexes.size() + other.m_indexes.size());
    // set_union of two sorted, duplicate-free ranges yields a sorted, duplicate-free result, so no
    // extra sort is needed.
    std::set_union(m_indexes.begin(), m_indexes.end(), other.m_indexes.begin(), other.m_indexes.end(),
                   std::back_inserter(merged));
    m_indexes = std::move(merged);
}

void IndexSet::removeIndex(qsizetype index)
{
    auto at = std::lower_bound(m_indexes.begin(), m_indexes.end(), index);
    if (at != m_indexes.end() && *at == index)
        m_indexes.erase(at);
}

void IndexSet::shiftIndexesStartingAtIndex(qsizetype index, qsizetype delta)
{
    std::vector<qsizetype> shifted;
    shifted.reserve(m_indexes.size());
    for (qsizetype value : m_indexes) {
        if (value < index) {
            shifted.push_back(value);
        } else if (value + delta >= 0) {
            shifted.push_back(value + delta);
        }
    }
    // A negative delta can move shifted indexes onto or below unshifted ones. For example, {2, 5}
    // shifted from 5 by -3 gives {2, 2}, so the result is sorted and deduplicated again.
    std::sort(shifted.begin(), shifted.end());
    shifted.erase(std::unique(shifted.begin(), shifted.end()), shifted.end());
    m_indexes = std::move(shifted);
}

bool IndexSet::containsIndex(qsizetype index) const
{
    return std::binary_search(m_indexes.begin(), m_indexes.end(), index);
}

} // namespace platform
