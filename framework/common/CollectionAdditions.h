#pragma once

#include "platform/core/KeyValueCoding.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <type_traits>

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

// The same, reading each object's value for `key` by key-value coding; objects whose
// value is nil (an absent value, a null text, a null entry) are left out.
template <typename Key, typename T>
std::optional<QHash<Key, std::shared_ptr<T>>> dictionaryFromArray(const QList<std::shared_ptr<T>>& array,
                                                                  const QString& key)
{
    return dictionaryFromArray<Key>(array, [&key](const std::shared_ptr<T>& item) -> std::optional<Key> {
        const QVariant value = item ? item->valueForKey(key) : QVariant();
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        Key converted = platform::kvc::fromVariant<Key>(value);
        if constexpr (std::is_same_v<Key, QString>) {
            if (converted.isNull())
                return std::nullopt;
        }
        return converted;
    });
}
