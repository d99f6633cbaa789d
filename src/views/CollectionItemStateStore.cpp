/*
 * Keeps a QVariantMap state per item, keyed by the item's raw address but holding only a weak
 * reference, so an entry never keeps its item alive. prepare prunes expired entries and then
 * inserts. stateOf and remove find an entry by address and then confirm with sameItem that it
 * belongs to the same owner, so a dead item's state is never handed to a new object at the same
 * address. isSetForAnyItem and count are const and cannot prune, so they skip expired entries
 * instead.
 */
#include "src/views/CollectionItemStateStore.h"

bool CollectionItemStateStore::sameItem(const Entry& entry, const platform::ObjectRef& item)
{
    // Owner comparison: an expired entry never matches a new object at the same address.
    return !entry.item.expired() && !entry.item.owner_before(item) && !item.owner_before(entry.item);
}

void CollectionItemStateStore::dropDeadEntries()
{
    // erase returns the following iterator, so the loop advances only when nothing was erased.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->item.expired())
            it = m_entries.erase(it);
        else
            ++it;
    }
}

CollectionItemStateStore::State CollectionItemStateStore::prepare(const platform::ObjectRef& item, State state)
{
    if (!item)
        return nullptr;
    if (!state)
        state = std::make_shared<QVariantMap>();
    dropDeadEntries();
    // QHash::insert replaces any entry already stored at this address.
    m_entries.insert(item.get(), Entry{item, state});
    return state;
}

CollectionItemStateStore::State CollectionItemStateStore::stateOf(const platform::ObjectRef& item) const
{
    if (!item)
        return nullptr;
    const auto it = m_entries.constFind(item.get());
    return it != m_entries.cend() && sameItem(*it, item) ? it->state : nullptr;
}

CollectionItemStateStore::State CollectionItemStateStore::remove(const platform::ObjectRef& item)
{
    if (!item)
        return nullptr;
    const auto it = m_entries.find(item.get());
    if (it == m_entries.end())
        return nullptr;
    // An entry at this address that belongs to a different owner is still erased, but its state is
    // not answered.
    State state = sameItem(*it, item) ? it->state : nullptr;
    m_entries.erase(it);
    return state;
}

bool CollectionItemStateStore::isSetForAnyItem(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.item.expired())
            continue;
        const QVariant value = entry.state->value(key);
        if (value.isValid() && value.toBool())
            return true;
    }
    return false;
}

qsizetype CollectionItemStateStore::count() const
{
    qsizetype live = 0;
    for (const Entry& entry : m_entries)
        live += entry.item.expired() ? 0 : 1;
    return live;
}
