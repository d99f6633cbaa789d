/*
 * Checks that sorting rows by their "name" entry puts rows with an empty or missing value after
 * every valued row in both directions, and that single comparisons agree. The helpers build
 * one-key rows and read the order back.
 */
#include "platform/core/TarvikCollectionSortDescriptor.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An invalid QVariant leaves the key out, so a missing value and an empty string can be tested
// apart.
QVariantMap row(const QVariant& name)
{
    QVariantMap map;
    if (name.isValid())
        map.insert(QStringLiteral("name"), name);
    return map;
}

// A missing key prints as "-", so the expected lists show where the keyless row ended up.
QStringList names(const QVariantList& rows)
{
    QStringList result;
    for (const QVariant& each : rows)
        result.append(each.toMap().value(QStringLiteral("name"), QStringLiteral("-")).toString());
    return result;
}

} // namespace

TEST(TarvikCollectionSortDescriptor, ObjectsWithoutAValueComeLastInBothDirections)
{
    const QVariantList rows = {row("b"), row(""), row("a"), row(QVariant())};
    const auto up = std::make_shared<TarvikCollectionSortDescriptor>(QStringLiteral("name"), true);
    const auto down = std::make_shared<TarvikCollectionSortDescriptor>(QStringLiteral("name"), false);
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {up})), QStringList({"a", "b", "", "-"}));
    EXPECT_EQ(names(sortedUsingDescriptors(rows, {down})), QStringList({"b", "a", "", "-"}));

    // Empty and missing compare as the same. A valued row stays ahead of either one even when the
    // descriptor runs descending.
    EXPECT_EQ(up->compareObject(row(""), row(QVariant())), OrderedSame);
    EXPECT_EQ(down->compareObject(row("a"), row("")), OrderedAscending);
    EXPECT_EQ(down->compareObject(row(QVariant()), row("a")), OrderedDescending);
    // Mixed kinds follow the comparator without throwing.
    EXPECT_NO_THROW(sortedUsingDescriptors(QVariantList{row(3), row("x"), row(QVariant())}, {up}));
}
