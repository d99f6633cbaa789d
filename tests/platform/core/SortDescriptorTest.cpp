/*
 * Tests sort descriptors over lists of maps built by row. The tests cover the default order of
 * numbers, text, dates and missing values, and the Comparison modes and custom comparators. They
 * also cover secondary descriptors, a subclass's own order and descriptor equality, NaN handling,
 * and exact comparison of integer and floating values. The last test covers where
 * TarvikCollectionSortDescriptor places empty values. sortedUsingDescriptors applies the
 * descriptors in list order, with later ones breaking ties of earlier ones. names reduces each
 * result to its name keys so the expected order reads as a short list.
 */
#include "platform/core/Date.h"
#include "platform/core/SortDescriptor.h"
#include "platform/core/TarvikCollectionSortDescriptor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// An invalid QVariant leaves its key out, so row("c") has no size and row(QVariant()) has no name.
QVariantMap row(const QVariant& name, const QVariant& size = {})
{
    QVariantMap map;
    if (name.isValid())
        map.insert(QStringLiteral("name"), name);
    if (size.isValid())
        map.insert(QStringLiteral("size"), size);
    return map;
}

// A row with no name shows as "-", which keeps missing and empty names apart in the expected
// lists.
QStringList names(const QVariantList& rows)
{
    QStringList result;
    for (const QVariant& each : rows)
        result.append(each.toMap().value(QStringLiteral("name"), QStringLiteral("-")).toString());
    return result;
}

// A subclass with an order of its own: values before no value in either direction,
// an empty text counting as no value.
class ValuesFirstDescriptor : public SortDescriptor {
public:
    using SortDescriptor::SortDescriptor;
    ComparisonResult compareObject(const QVariant& first, const QVariant& second) const override
    {
        const QString a = valueOfObject(first).toString();
        const QString b = valueOfObject(second).toString();
        // Emptiness is decided before direction is applied, so empty and missing sink in both
        // directions; only the value comparison is flipped.
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() == b.isEmpty() ? OrderedSame : (a.isEmpty() ? OrderedDescending : OrderedAscending);
        const ComparisonResult result = compareValues(a, b);
        // Negating swaps Ascending and Descending and leaves Same unchanged.
        return ascending() ? result : ComparisonResult(-result);
    }
};

} // namespace

TEST(SortDescriptor, PlainCompareOrdersNumbersTextDatesAndNilFirst)
{
    const QVariantList rows = {row("b", 10), row("a", 2.5), row("c"), row("d", "text"), row("e", 2.5)};
    const auto bySize = std::make_shared<SortDescriptor>(QStringLiteral("size"));
    // Ascending puts the missing size first, then numbers by value, then text; a and e tie at 2.5
    // and keep input order.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {bySize})), QStringList({"c", "a", "e", "b", "d"}));
    const auto bySizeDown = std::make_shared<SortDescriptor>(QStringLiteral("size"), false);
    // Descending reverses the unequal values, yet a still precedes e, so ties keep input order in
    // both directions.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {bySizeDown})), QStringList({"d", "b", "a", "e", "c"}));

    const QVariant early = QVariant::fromValue(Date(10.0));
    const QVariant late = QVariant::fromValue(Date(20.0));
    EXPECT_EQ(SortDescriptor(QStringLiteral("x")).compareValues(early, late), OrderedAscending);
}

TEST(SortDescriptor, ComparisonsAndSecondaryDescriptors)
{
    const QVariantList rows = {row("file10", 1), row("File2", 1), row("file1", 2)};
    const auto plain = std::make_shared<SortDescriptor>(QStringLiteral("name"));
    const auto standard = std::make_shared<SortDescriptor>(QStringLiteral("name"), true, SortDescriptor::Comparison::LocalizedStandardCompare);
    const auto caseless = std::make_shared<SortDescriptor>(QStringLiteral("name"), true, SortDescriptor::Comparison::CaseInsensitiveCompare);
    const auto bySizeDown = std::make_shared<SortDescriptor>(QStringLiteral("size"), false);
    // Plain compare puts uppercase first and compares digits as characters, so file1 precedes
    // file10 only as its prefix.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {plain})), QStringList({"File2", "file1", "file10"}));
    // Standard compare ignores case and reads digit runs as numbers: 1, 2, 10.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {standard})), QStringList({"file1", "File2", "file10"}));
    // Ignoring case alone still compares digits as characters, so file10 comes before File2.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {caseless})), QStringList({"file1", "file10", "File2"}));
    // Size descending puts file1 with size 2 first, and the two size-1 rows are ordered by the
    // name descriptor.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {bySizeDown, plain})), QStringList({"file1", "File2", "file10"}));

    // Orders by text length; File2 and file1 tie at 5 characters and keep input order.
    const auto byLength = std::make_shared<SortDescriptor>(
        QStringLiteral("name"), true, [](const QVariant& a, const QVariant& b) {
            const qsizetype d = a.toString().size() - b.toString().size();
            return d < 0 ? OrderedAscending : (d > 0 ? OrderedDescending : OrderedSame);
        });
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {byLength})), QStringList({"File2", "file1", "file10"}));
}

TEST(SortDescriptor, SubclassesOrderTheirOwnWayAndCompareByClass)
{
    const QVariantList rows = {row("b"), row(""), row("a"), row(QVariant())};
    // Both directions end with the empty name and then the missing one.
    const auto up = std::make_shared<ValuesFirstDescriptor>(QStringLiteral("name"), true, SortDescriptor::Comparison::LocalizedCompare);
    const auto down = std::make_shared<ValuesFirstDescriptor>(QStringLiteral("name"), false, SortDescriptor::Comparison::LocalizedCompare);
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {up})), QStringList({"a", "b", "", "-"}));
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {down})), QStringList({"b", "a", "", "-"}));

    const auto plain = std::make_shared<SortDescriptor>(QStringLiteral("name"), true, SortDescriptor::Comparison::LocalizedCompare);
    const auto same = std::make_shared<ValuesFirstDescriptor>(QStringLiteral("name"), true, SortDescriptor::Comparison::LocalizedCompare);
    // The same subclass with the same key, direction and comparison is equal; a different class,
    // direction or list length is not.
    EXPECT_TRUE(sortDescriptorsEqual({up}, {same}));
    EXPECT_FALSE(sortDescriptorsEqual({up}, {plain}));
    EXPECT_FALSE(sortDescriptorsEqual({up}, {down}));
    EXPECT_FALSE(sortDescriptorsEqual({up}, {up, plain}));
}

TEST(SortDescriptor, ValuesWithoutANumberKeepOneConsistentOrder)
{
    const double nan = std::nan("");
    const QVariantList rows = {row("b", 3), row("n1", nan), row("a", 1), row("n2", nan), row("c", 2), row("t", "text"),
                               row("d", QVariant::fromValue(Date(nan))), row("e", QVariant::fromValue(Date(5.0)))};
    const auto bySize = std::make_shared<SortDescriptor>(QStringLiteral("size"));
    // NaN sorts before every number and the two NaN rows keep input order; text follows the
    // numbers, and a date of NaN time precedes a valid date.
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {bySize})), QStringList({"n1", "n2", "a", "c", "b", "t", "d", "e"}));
    const SortDescriptor plain(QStringLiteral("x"));
    EXPECT_EQ(plain.compareValues(nan, nan), OrderedSame);
    // NaN falls below even -1e300.
    EXPECT_EQ(plain.compareValues(nan, -1e300), OrderedAscending);
    EXPECT_EQ(plain.compareValues(1, nan), OrderedDescending);
}

TEST(SortDescriptor, FiguresOfOneTypeCompareAsFiguresOfMixedTypes)
{
    const SortDescriptor plain(QStringLiteral("x"));
    // As doubles, big and big - 1 round to the same value, so the expected Descending needs an
    // exact integer comparison.
    const qlonglong big = std::numeric_limits<qlonglong>::max();
    struct Case {
        QVariant first, second;
        ComparisonResult expected;
    };
    const Case cases[] = {
        {2.5, 10.0, OrderedAscending},       {-0.0, 0.0, OrderedSame},         {10, 2, OrderedDescending},
        {big, big - 1, OrderedDescending},   {qlonglong(7), 7, OrderedSame},    {2, 2.5, OrderedAscending},
        {QVariant(std::numeric_limits<double>::infinity()), 1e308, OrderedDescending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain.compareValues(c.first, c.second), c.expected) << c.first.toString().toStdString();
        // Swapping the arguments must negate the result, so each case also checks that the order
        // is antisymmetric.
        EXPECT_EQ(plain.compareValues(c.second, c.first), ComparisonResult(-c.expected)) << c.first.toString().toStdString();
    }
}

TEST(TarvikCollectionSortDescriptor, ObjectsWithoutAValueComeLastInBothDirections)
{
    const QVariantList rows = {row("b"), row(""), row("a"), row(QVariant())};
    const auto up = std::make_shared<TarvikCollectionSortDescriptor>(QStringLiteral("name"), true);
    const auto down = std::make_shared<TarvikCollectionSortDescriptor>(QStringLiteral("name"), false);
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {up})), QStringList({"a", "b", "", "-"}));
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {down})), QStringList({"b", "a", "", "-"}));

    // An empty text and a missing value both count as no value and tie.
    EXPECT_EQ(up->compareObject(row(""), row(QVariant())), OrderedSame);
    // Descending still puts a value before an empty one, so a compares as Ascending against it.
    EXPECT_EQ(down->compareObject(row("a"), row("")), OrderedAscending);
    EXPECT_EQ(down->compareObject(row(QVariant()), row("a")), OrderedDescending);
    // Mixed kinds follow the comparator without throwing.
    EXPECT_NO_THROW(sortedUsingDescriptors(QVariantList{row(3), row("x"), row(QVariant())}, {up}));
}
