#pragma once

#include <QHash>
#include <QList>

#include <optional>

// The array itself when `other` is absent; otherwise a copy without every element
// equal to one of `other`'s (all occurrences), order kept.
template <typename T>
QList<T> arrayByRemovingObjectsFromArray(const QList<T>& array, const QList<T>* other)
{
    if (!other)
        return array;
    QList<T> result;
    result.reserve(array.size());
    for (const T& item : array) {
        if (!other->contains(item))
            result.append(item);
    }
    return result;
}

// Indexes objects by a key that `keyOf` reads from each (std::nullopt for no
// value: left out). A later object with the same key wins. An empty index is
// returned as std::nullopt.
template <typename Key, typename T, typename KeyOf>
std::optional<QHash<Key, T>> dictionaryFromArray(const QList<T>& array, KeyOf keyOf)
{
    QHash<Key, T> index;
    for (const T& item : array) {
        const std::optional<Key> key = keyOf(item);
        if (key)
            index.insert(*key, item);
    }
    if (index.isEmpty())
        return std::nullopt;
    return index;
}
