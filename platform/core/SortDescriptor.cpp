/*
 * Orders objects by their values at a key path. Each descriptor reads a value from each object,
 * compares the two values and applies its direction. compareValues tries fast paths for same-typed
 * doubles and integers, then string rules chosen by Comparison, then predicate_values::compare.
 * Kind ranks and NaN rules give a consistent order even when values don't compare.
 * compareUsingDescriptors chains descriptors until one decides. sortedOrderUsingDescriptors builds
 * a stable permutation, reading each key value only once when every descriptor is a plain
 * SortDescriptor.
 */
#include "platform/core/SortDescriptor.h"
#include "platform/core/SortedOrder.h"

#include <numeric>

#include "platform/core/Date.h"
#include "platform/core/Predicate.h"
#include "platform/core/PredicateValues.h"

#include <QCollator>
#include <cmath>
#include <typeinfo>

namespace platform {

using namespace predicate_values;

// Custom without a comparator would have nothing to call, so it becomes Compare.
SortDescriptor::SortDescriptor(QString key, bool ascending, Comparison comparison)
    : m_key(std::move(key)), m_ascending(ascending), m_comparison(comparison == Comparison::Custom ? Comparison::Compare : comparison)
{
}

// An empty comparator also falls back to Compare.
SortDescriptor::SortDescriptor(QString key, bool ascending, Comparator comparator)
    : m_key(std::move(key)), m_ascending(ascending), m_comparison(comparator ? Comparison::Custom : Comparison::Compare),
      m_comparator(std::move(comparator))
{
}

QVariant SortDescriptor::valueOfObject(const QVariant& object) const
{
    // A key path that yields nothing becomes an invalid QVariant, which isNil counts as nil, so
    // that object sorts first in ascending order.
    return Expression::keyPath(m_key).valueWithObject(object).value_or(QVariant());
}

namespace {

ComparisonResult resultOf(int order)
{
    return order < 0 ? OrderedAscending : (order > 0 ? OrderedDescending : OrderedSame);
}

// Values that do not compare with each other still need a consistent order.
int kindRank(const QVariant& value)
{
    // Ranks: nil 0, numbers 1, strings 2, dates 3, anything else 4; ascending, nil goes before 5,
    // which goes before "a", which goes before any date.
    if (isNil(value))
        return 0;
    if (isNumber(value))
        return 1;
    if (isString(value))
        return 2;
    if (isDate(value))
        return 3;
    return 4;
}

// A number or date without a value (NaN) compares with nothing; it goes before the other
// values of its kind so that sorting still sees one consistent order.
bool isNotANumber(const QVariant& value)
{
    // Booleans and integers are never NaN here; among dates only Date is checked.
    if (isNumber(value))
        return std::isnan(value.toDouble());
    if (value.metaType() == QMetaType::fromType<Date>())
        return std::isnan(value.value<Date>().timeIntervalSinceReferenceDate());
    return false;
}

// Collators are costly to make and not shareable across threads. The C locale has
// no collation rules (no numeric mode either), so English rules stand in for it.
int collatorCompare(const QString& a, const QString& b, bool ignoreCase, bool numeric)
{
    // There are four collators, indexed [ignoreCase][numeric], built and configured on each
    // thread's first call with the locale current at that moment.
    thread_local QCollator collators[2][2];
    thread_local bool configured = false;
    if (!configured) {
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 2; ++n) {
                collators[c][n].setLocale(locale);
                collators[c][n].setCaseSensitivity(c ? Qt::CaseInsensitive : Qt::CaseSensitive);
                collators[c][n].setNumericMode(n != 0);
            }
        configured = true;
    }
    return collators[ignoreCase][numeric].compare(a, b);
}

} // namespace

ComparisonResult SortDescriptor::compareValues(const QVariant& first, const QVariant& second) const
{
    // The comparator gets the raw values; direction is applied later by the caller.
    if (m_comparison == Comparison::Custom)
        return m_comparator(first, second);
    // Two figures of one type, the common case of sorting by a column, without the general
    // rules' type tests; the same order as they give.
    const int type = first.typeId();
    if (type == second.typeId()) {
        if (type == QMetaType::Double) {
            const double a = *static_cast<const double*>(first.constData());
            const double b = *static_cast<const double*>(second.constData());
            if (std::isnan(a) || std::isnan(b))
                return resultOf(int(std::isnan(b)) - int(std::isnan(a)));
            return resultOf(a < b ? -1 : (a > b ? 1 : 0));
        }
        // Only Int against Int or LongLong against LongLong; an Int against a LongLong takes the
        // general path below.
        if (type == QMetaType::Int || type == QMetaType::LongLong) {
            const qlonglong a = first.toLongLong(), b = second.toLongLong();
            return resultOf(a < b ? -1 : (a > b ? 1 : 0));
        }
    }
    if (isString(first) && isString(second)) {
        const QString& a = *static_cast<const QString*>(first.constData());
        const QString& b = *static_cast<const QString*>(second.constData());
        switch (m_comparison) {
        case Comparison::CaseInsensitiveCompare:
            // Qt's own case-insensitive comparison, without locale rules.
            return resultOf(a.compare(b, Qt::CaseInsensitive));
        case Comparison::LocalizedCompare:
            return resultOf(a.localeAwareCompare(b));
        case Comparison::LocalizedCaseInsensitiveCompare:
            return resultOf(collatorCompare(a, b, true, false));
        case Comparison::LocalizedStandardCompare:
            // Numeric mode puts "file2" before "file10".
            return resultOf(collatorCompare(a, b, true, true));
        case Comparison::Compare:
            return resultOf(a.compare(b));
        // This case cannot be reached, because Custom returned above.
        case Comparison::Custom:
            break;
        }
    }
    const int firstKind = kindRank(first);
    const int secondKind = kindRank(second);
    // The NaN rule applies only within one kind; a NaN number against a string is ordered by kind.
    if (firstKind == secondKind) {
        const bool firstNaN = isNotANumber(first);
        const bool secondNaN = isNotANumber(second);
        if (firstNaN || secondNaN)
            return resultOf(int(secondNaN) - int(firstNaN));
    }
    // compare is called without options, so mixed Date and QDateTime, and int against double, are
    // ordered here.
    if (const std::optional<int> order = compare(first, second))
        return resultOf(*order);
    // Values of different kinds order by rank; two values of one kind that don't compare, such as
    // two lists, come out the same.
    return resultOf(firstKind - secondKind);
}

ComparisonResult SortDescriptor::compareObject(const QVariant& first, const QVariant& second) const
{
    const ComparisonResult result = compareValues(valueOfObject(first), valueOfObject(second));
    return m_ascending ? result : ComparisonResult(-result);
}

ComparisonResult SortDescriptor::compareObject(const ObjectRef& first, const ObjectRef& second) const
{
    return compareObject(kvc::toVariant(first), kvc::toVariant(second));
}

bool SortDescriptor::isEqual(const SortDescriptor& other) const
{
    // A subclass never equals a base descriptor, and a Custom descriptor doesn't equal even
    // itself.
    return typeid(*this) == typeid(other) && m_key == other.m_key && m_ascending == other.m_ascending
           && m_comparison == other.m_comparison && m_comparison != Comparison::Custom;
}

bool sortDescriptorsEqual(const QList<SortDescriptorRef>& a, const QList<SortDescriptorRef>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The same pointer, or two null pointers, counts as equal; a single null pointer does not.
        if (a.at(i) == b.at(i))
            continue;
        if (!a.at(i) || !b.at(i) || !a.at(i)->isEqual(*b.at(i)))
            return false;
    }
    return true;
}

ComparisonResult compareUsingDescriptors(const QVariant& first, const QVariant& second,
                                         const QList<SortDescriptorRef>& descriptors)
{
    for (const SortDescriptorRef& descriptor : descriptors) {
        // Null descriptors are skipped, both here and when sorting.
        if (!descriptor)
            continue;
        const ComparisonResult result = descriptor->compareObject(first, second);
        if (result != OrderedSame)
            return result;
    }
    return OrderedSame;
}

std::vector<qsizetype> sortedOrderUsingDescriptors(const QVariantList& objects, const QList<SortDescriptorRef>& descriptors)
{
    std::vector<qsizetype> order(size_t(objects.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    QList<SortDescriptorRef> used;
    for (const SortDescriptorRef& descriptor : descriptors)
        if (descriptor)
            used.append(descriptor);
    // A subclass may override compareObject, so cached key values would be wrong for it; an empty
    // list counts as plain and leaves the order unchanged.
    const bool plain = std::all_of(used.begin(), used.end(), [](const SortDescriptorRef& d) { return typeid(*d) == typeid(SortDescriptor); });
    if (!plain) {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return compareUsingDescriptors(objects.at(a), objects.at(b), used) == OrderedAscending;
        });
        return order;
    }
    // Plain descriptors compare the values of their keys: each object's values are read once
    // instead of at every comparison.
    const qsizetype keys = used.size();
    // Row-major layout: object i's value for key k sits at i * keys + k, so with 3 keys, object
    // 2's second key is at index 7.
    std::vector<QVariant> values(size_t(objects.size() * keys));
    for (qsizetype i = 0; i < objects.size(); ++i)
        for (qsizetype k = 0; k < keys; ++k)
            values[size_t(i * keys + k)] = used.at(k)->valueOfObject(objects.at(i));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < keys; ++k) {
            const SortDescriptor& descriptor = *used.at(k);
            ComparisonResult result = descriptor.compareValues(values[size_t(a * keys + k)], values[size_t(b * keys + k)]);
            if (!descriptor.ascending())
                result = ComparisonResult(-result);
            if (result != OrderedSame)
                return result == OrderedAscending;
        }
        // When every key finds the objects the same, the answer is "not less", and stable_sort
        // keeps their original order.
        return false;
    });
    return order;
}

QVariantList sortedUsingDescriptors(QVariantList objects, const QList<SortDescriptorRef>& descriptors)
{
    QVariantList sorted;
    sorted.reserve(objects.size());
    // A new list is built in the permuted order; the objects passed in are left unchanged.
    for (qsizetype index : sortedOrderUsingDescriptors(objects, descriptors))
        sorted.append(objects.at(index));
    return sorted;
}

} // namespace platform
