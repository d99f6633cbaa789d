#pragma once

#include "platform/core/SortDescriptor.h"

#include <vector>

namespace platform {

// The positions of the objects in their stable sorted order. Plain SortDescriptors read each
// object's key values once instead of at every comparison; subclasses compare as they define.
std::vector<qsizetype> sortedOrderUsingDescriptors(const QVariantList& objects, const QList<SortDescriptorRef>& descriptors);

// The same result as sortedUsingDescriptors, for large lists.
template <class T>
QList<Ref<T>> sortedInOrderUsingDescriptors(const QList<Ref<T>>& objects, const QList<SortDescriptorRef>& descriptors)
{
    QVariantList boxed;
    boxed.reserve(objects.size());
    for (const Ref<T>& object : objects)
        boxed.append(kvc::toVariant(object));
    QList<Ref<T>> sorted;
    sorted.reserve(objects.size());
    for (qsizetype index : sortedOrderUsingDescriptors(boxed, descriptors))
        sorted.append(objects.at(index));
    return sorted;
}

} // namespace platform
