#pragma once

#include "platform/core/Comparison.h"
#include "platform/core/KeyValueCoding.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>

namespace platform {

// Orders objects by the value of a key path, ascending or descending. Subclasses
// override compareObject for orders of their own; they are held by SortDescriptorRef.
class SortDescriptor {
public:
    // How two values compare: plain (`compare:`: numbers, literal text, dates),
    // text ignoring case, the user's locale, the locale ignoring case, or the
    // locale with numbers in text read as numbers (as file browsers sort).
    enum class Comparison {
        Compare,
        CaseInsensitiveCompare,
        LocalizedCompare,
        LocalizedCaseInsensitiveCompare,
        LocalizedStandardCompare,
        Custom,
    };
    using Comparator = std::function<ComparisonResult(const QVariant&, const QVariant&)>;

    explicit SortDescriptor(QString key, bool ascending = true, Comparison comparison = Comparison::Compare);
    SortDescriptor(QString key, bool ascending, Comparator comparator);
    virtual ~SortDescriptor() = default;

    const QString& key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    Comparison comparison() const { return m_comparison; }

    // The order of two objects (model objects or dictionaries) by their values of the
    // key, with the direction applied. Never throws: an unknown key reads as nil.
    virtual ComparisonResult compareObject(const QVariant& first, const QVariant& second) const;
    ComparisonResult compareObject(const ObjectRef& first, const ObjectRef& second) const;

    // The object's value of the key; nil when the object does not know the key.
    QVariant valueOfObject(const QVariant& object) const;
    // Two values in ascending order by this descriptor's comparison. Nil comes first;
    // values of kinds that do not compare are ordered by kind, so sorting stays stable.
    ComparisonResult compareValues(const QVariant& first, const QVariant& second) const;

    // Same class, key, direction and comparison (custom comparators never compare equal).
    virtual bool isEqual(const SortDescriptor& other) const;

private:
    QString m_key;
    bool m_ascending;
    Comparison m_comparison;
    Comparator m_comparator;
};

using SortDescriptorRef = std::shared_ptr<const SortDescriptor>;

bool sortDescriptorsEqual(const QList<SortDescriptorRef>& a, const QList<SortDescriptorRef>& b);

// The first non-equal order of the descriptors, in their order.
ComparisonResult compareUsingDescriptors(const QVariant& first, const QVariant& second,
                                         const QList<SortDescriptorRef>& descriptors);

// Stable sorts: objects that all descriptors find equal keep their order.
QVariantList sortedUsingDescriptors(QVariantList objects, const QList<SortDescriptorRef>& descriptors);

template <class T>
QList<Ref<T>> sortedUsingDescriptors(QList<Ref<T>> objects, const QList<SortDescriptorRef>& descriptors)
{
    std::stable_sort(objects.begin(), objects.end(), [&](const Ref<T>& a, const Ref<T>& b) {
        return compareUsingDescriptors(kvc::toVariant(a), kvc::toVariant(b), descriptors) == OrderedAscending;
    });
    return objects;
}

} // namespace platform
