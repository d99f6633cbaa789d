/*
 * Tests that zone sets and their holder survive being written and read back, and how older or
 * damaged archives from fixture files are read. Two helpers support the tests: one reads a named
 * case from a fixture file as a zone set, and the other lists the chart types of a holder's sets
 * in order. The edge cases pin down how the top zone index is derived when it is missing, out of
 * range or above the number of stored zones.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include "support/LogCapture.h"
#include "framework/common/ChartTypes.h"
#include "framework/drawing/QZColors.h"

#include <cmath>

namespace {

using Zones = TarvikDocumentZones;
using Holder = TarvikDocumentZonesPreferences;
const QString kZonesClass = QStringLiteral("TarvikDocumentZones");
const QString kHolderClass = QStringLiteral("TarvikDocumentZonesPreferences");

Zones::Ref zonesCase(const char* file, const char* key)
{
    return fixtureCase<Zones>(file, key, kZonesClass);
}

QList<int> zoneTypesOf(const Holder& holder)
{
    QList<int> types;
    for (const auto& zones : holder.zones())
        types << zones->type();
    return types;
}

TEST(ZonesArchiveTest, RoundTripOfHolderSetsAndZones)
{
    const auto holder = std::make_shared<Holder>();
    const auto heartRate = holder->zonesForChartType(PVChartTypeHeartRate);
    // Five zones give a top index of 4, while the set still stores all ten zones, as the read-back
    // check shows.
    heartRate->setNumberOfZones(5);
    heartRate->setZonesOptions(TarvikZonesOptionPercentOfReserve);
    heartRate->items()[2]->setName(QStringLiteral("Tempo"));
    heartRate->items()[2]->setColor(platform::Color::calibratedRGB(0.25, 0.5, 0.75));

    const auto read = roundTrip(holder);
    ASSERT_TRUE(read);
    EXPECT_EQ(zoneTypesOf(*read), zoneTypesOf(*holder));
    const auto readHeartRate = read->zonesForChartType(PVChartTypeHeartRate);
    EXPECT_EQ(readHeartRate->topZoneIndex(), 4);
    EXPECT_EQ(readHeartRate->zonesOptions(), TarvikZonesOptionPercentOfReserve);
    // minimumDifference is not read from the archive. Reading sets it from the chart type.
    EXPECT_EQ(readHeartRate->minimumDifference(), 0.01) << "value rules are set on reading";
    ASSERT_EQ(readHeartRate->items().size(), 10);
    const auto zone = readHeartRate->items()[2];
    EXPECT_EQ(zone->name(), QStringLiteral("Tempo"));
    EXPECT_EQ(zone->maxValue(), heartRate->items()[2]->maxValue());
    EXPECT_EQ(zone->color().redComponent(), 0.25);
    // Zones read back point to their new set, and each has its position as its index.
    EXPECT_EQ(zone->owner(), readHeartRate.get());
    EXPECT_EQ(zone->index(), 2);
    EXPECT_EQ(plainArchive(read), plainArchive(holder));
}

TEST(ZonesArchiveTest, OlderFormsOfAnotherWriter)
{
    const char* file = "preferences-zones-legacy.archive";
    const auto withoutTop = zonesCase(file, "setWithoutTopIndex");
    ASSERT_TRUE(withoutTop);
    // A set written without a top index reads with the last stored zone as top, here 9. A stored
    // value of 15 is brought down to 9 as well.
    EXPECT_EQ(withoutTop->topZoneIndex(), 9);
    EXPECT_EQ(withoutTop->zoneIndexOfValue(0.61), 1);
    EXPECT_EQ(withoutTop->items()[0]->color().blueComponent(), 0.75);
    const auto top15 = zonesCase(file, "setWithTopIndex15");
    ASSERT_TRUE(top15);
    EXPECT_EQ(top15->topZoneIndex(), 9);

    const auto holder = fixtureCase<Holder>(file, "holderWithoutVersion3", kHolderClass);
    ASSERT_TRUE(holder);
    // A holder from before version 3 still gives the same chart types, in the same order, as a new
    // holder.
    EXPECT_EQ(zoneTypesOf(*holder), (QList<int>{0, 1, 4, 6, 7, 8, 10}));
    EXPECT_EQ(holder->zones()[5]->items().size(), 10);
}

TEST(ZonesArchiveTest, SetsWithFewZonesNeverIndexPastTheirZones)
{
    const char* file = "preferences-zones-legacy.archive";
    const auto one = zonesCase(file, "setWithOneZone");
    ASSERT_TRUE(one);
    // With a single stored zone the top index is 0, and every value lands in that zone.
    EXPECT_EQ(one->topZoneIndex(), 0);
    one->reassignZoneColors();
    EXPECT_EQ(one->items()[0]->color(), QZColors::zoneColorWithIndex(0));
    EXPECT_EQ(one->zoneOfValue(500), one->items()[0]);

    const auto two = zonesCase(file, "setWithTwoZones");
    ASSERT_TRUE(two);
    // Raising the count to 3 gives top index 2, although only two zones are stored. A value above
    // the second bound therefore gets an index with no zone behind it.
    two->setNumberOfZones(3);
    EXPECT_EQ(two->topZoneIndex(), 2);
    EXPECT_EQ(two->zoneIndexOfValue(150), 1);
    EXPECT_EQ(two->zoneIndexOfValue(500), 2);
    EXPECT_FALSE(two->zoneOfValue(500)) << "the top index names no zone";
    EXPECT_TRUE(two->valueDescriptionOfZoneAtIndex(2, 0).isNull());
    EXPECT_TRUE(two->valueBoundsDescriptionOfZoneAtIndex(2, 0).isNull());
    two->reassignZoneColors();

    const auto none = zonesCase(file, "setWithoutZones");
    ASSERT_TRUE(none);
    // Without stored zones the top index is 0, and no value finds a zone, NaN included.
    EXPECT_EQ(none->topZoneIndex(), 0);
    for (double value : {-1.0, 0.0, 1e9, double(NAN)})
        EXPECT_FALSE(none->zoneOfValue(value));
    // Even with no zone stored, asking for five zones settles the top index at 2.
    none->setNumberOfZones(5);
    EXPECT_EQ(none->topZoneIndex(), 2);
    EXPECT_FALSE(none->zoneOfValue(1));
    EXPECT_TRUE(none->valueBoundsDescriptionOfZoneAtIndex(0, 0).isNull());
    // Recolouring and copying must cope with a set that has no zones, and the copy stays empty.
    none->reassignZoneColors();
    EXPECT_TRUE(none->copy()->items().isEmpty());
}

TEST(ZonesArchiveTest, DamagedValuesReadAsMissingKeys)
{
    tarvik::test::LogCapture log;
    const auto zones = zonesCase("preferences-damaged.archive", "setWithForeignItems");
    ASSERT_TRUE(zones);
    // Entries of other types among the zones are dropped and the remaining zones are renumbered,
    // so Hard ends up at index 1.
    ASSERT_EQ(zones->items().size(), 2) << "the text and the track settings among the zones are dropped";
    EXPECT_EQ(zones->items()[1]->name(), QStringLiteral("Hard"));
    EXPECT_EQ(zones->items()[1]->index(), 1);
    // A text in the top index slot counts as absent, so the top becomes the last remaining zone.
    EXPECT_EQ(zones->topZoneIndex(), 1) << "a text where the top index belongs reads as absent";
    EXPECT_EQ(zones->zoneIndexOfValue(150), 1);

    const auto holder = fixtureCase<Holder>("preferences-damaged.archive", "holderWithStringZones", kHolderClass);
    ASSERT_TRUE(holder);
    // A holder whose zones are stored as a string still ends up with seven sets.
    EXPECT_EQ(holder->zones().size(), 7);
    // The damaged entries log four lines in all.
    EXPECT_EQ(log.lines.size(), 4) << log.lines.join('\n').toStdString();
}

} // namespace
