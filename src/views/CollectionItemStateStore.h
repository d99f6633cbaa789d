#pragma once

#include "platform/core/KeyValueCoding.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

// What a tile remembers between two visits of its renderer, keyed by item identity without
// keeping the item alive: a new object that reuses a dead item's address starts empty.
class CollectionItemStateStore {
public:
    using State = std::shared_ptr<QVariantMap>;

    // Stores `state` for the item, or a new empty one when null; replaces an earlier one.
    State prepare(const platform::ObjectRef& item, State state = nullptr);
    // The item's state, or null when it has none (or the stored one belonged to a dead item).
    State stateOf(const platform::ObjectRef& item) const;
    // Removes and answers the item's state.
    State remove(const platform::ObjectRef& item);
    // Whether any live item's state has the entry with a true (or non-zero) value.
    bool isSetForAnyItem(const QString& key) const;
    qsizetype count() const;

private:
    struct Entry {
        std::weak_ptr<platform::Object> item;
        State state;
    };
    static bool sameItem(const Entry& entry, const platform::ObjectRef& item);
    void dropDeadEntries();

    QHash<const platform::Object*, Entry> m_entries;
};
