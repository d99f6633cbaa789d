#pragma once

#include <QtGlobal>
#include <initializer_list>
#include <vector>

namespace platform {

// A sorted set of non-negative indexes (selections, to-many changes).
class IndexSet {
public:
    static constexpr qsizetype NotFound = -1;

    IndexSet() = default;
    IndexSet(std::initializer_list<qsizetype> indexes);
    static IndexSet range(qsizetype location, qsizetype length);

    void addIndex(qsizetype index);
    void addIndexesInRange(qsizetype location, qsizetype length);
    void addIndexes(const IndexSet& other);
    void removeIndex(qsizetype index);
    void removeAllIndexes() { m_indexes.clear(); }
    // Moves every index at or after `index` by `delta`; indexes pushed below zero are dropped.
    void shiftIndexesStartingAtIndex(qsizetype index, qsizetype delta);

    bool containsIndex(qsizetype index) const;
    qsizetype count() const { return static_cast<qsizetype>(m_indexes.size()); }
    bool isEmpty() const { return m_indexes.empty(); }
    qsizetype firstIndex() const { return m_indexes.empty() ? NotFound : m_indexes.front(); }
    qsizetype lastIndex() const { return m_indexes.empty() ? NotFound : m_indexes.back(); }

    auto begin() const { return m_indexes.begin(); }
    auto end() const { return m_indexes.end(); }
    const std::vector<qsizetype>& indexes() const { return m_indexes; }

    bool operator==(const IndexSet&) const = default;

private:
    std::vector<qsizetype> m_indexes;
};

} // namespace platform
