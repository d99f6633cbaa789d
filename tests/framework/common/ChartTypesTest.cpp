/*
 * Checks the chart type tables: keys and localized names, how out-of-range type numbers are
 * answered, per-type defaults for y-value type, display type and stacking, athlete history item
 * keys and the menu item objects. Key lookups fall back to type 0's key for any number outside the
 * table, while name lookups return a null string. Name lookups for value types, display types and
 * summary intervals follow the same null-string rule. Unique keys and names are checked by looping
 * over every type up to kPVChartTypeCount.
 */
#include "framework/common/ChartTypes.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

TEST(ChartTypes, NamesAndKeys)
{
    EXPECT_EQ(PVChartTypeKey(PVChartTypeSamples), QStringLiteral("CT:Samples"));
    EXPECT_EQ(PVLocalizedNameForChartType(PVChartTypeSamples, false), QStringLiteral("Samples"));
    EXPECT_EQ(PVLocalizedNameForChartType(PVChartTypeSamples, true), QStringLiteral("Number of Activities"));
    EXPECT_EQ(PVLocalizedChartTypeName(PVChartTypeHeartRate), QStringLiteral("Heart Rate"));
    // Out-of-range numbers get the same key as type 0, so 0 sits in this list next to -1, 71 and
    // 1000.
    for (int outside : {0, 71, -1, 1000})
        EXPECT_EQ(PVChartTypeKey(outside), QStringLiteral("CT:Speed")) << outside;
    // 70 is the last number with a key of its own.
    EXPECT_EQ(PVChartTypeKey(70), QStringLiteral("CT:ATHLETE:HemoglobinA1c"));
    // Names, unlike keys, have no fallback: out-of-range types give a null string.
    EXPECT_TRUE(PVLocalizedNameForChartType(71, false).isNull());
    EXPECT_TRUE(PVLocalizedNameForChartType(-1, true).isNull());
    // Every type has its own key and an English name.
    QSet<QString> keys;
    // Collecting every key into a set and comparing its size with the count proves no two types
    // share a key.
    for (int type = 0; type < kPVChartTypeCount; ++type) {
        keys.insert(PVChartTypeKey(type));
        EXPECT_NE(PVLocalizedChartTypeName(type), PVChartTypeKey(type)) << type;
    }
    EXPECT_EQ(keys.size(), kPVChartTypeCount);

    EXPECT_EQ(PVLocalizedNameForChartValueType(PVChartValueTypeTotal), QStringLiteral("Total"));
    EXPECT_TRUE(PVLocalizedNameForChartValueType(5).isNull());
    EXPECT_EQ(PVLocalizedNameForChartDisplayType(PVChartDisplayTypePie), QStringLiteral("Pie"));
    EXPECT_TRUE(PVLocalizedNameForChartDisplayType(4).isNull());
    EXPECT_EQ(PVLocalizedNameForSummaryInterval(PVSummaryIntervalWeekly), QStringLiteral("Weekly"));
    EXPECT_TRUE(PVLocalizedNameForSummaryInterval(-1).isNull());
}

TEST(ChartTypes, PerTypeDefaults)
{
    // The second argument of the display-type lookup selects the history view (true) or the
    // activity view (false); the two can differ, as type 16 shows.
    struct Case {
        int type;
        int yValueType;
        int activityDisplay;
        int historyDisplay;
        bool stackable;
    };
    // Type 71 lies outside the table and reads as zeros and not stackable.
    for (const Case& c : {Case{0, 0, 1, 1, false}, Case{1, 3, 1, 1, false}, Case{2, 3, 0, 0, true}, Case{6, 1, 1, 1, false},
                          Case{10, 2, 1, 1, false}, Case{14, 1, 0, 0, true}, Case{15, 0, 1, 1, true},
                          Case{16, 0, 1, 0, false}, Case{35, 4, 2, 2, false}, Case{68, 0, 0, 0, true},
                          Case{70, 2, 2, 2, false}, Case{71, 0, 0, 0, false}}) {
        EXPECT_EQ(PVYValueTypeForChartType(c.type), c.yValueType) << c.type;
        EXPECT_EQ(PVDefaultDisplayTypeForChartType(c.type, false), c.activityDisplay) << c.type;
        EXPECT_EQ(PVDefaultDisplayTypeForChartType(c.type, true), c.historyDisplay) << c.type;
        EXPECT_EQ(PVChartTypeIsStackable(c.type), c.stackable) << c.type;
    }
    int stackable = 0;
    for (int type = 0; type < kPVChartTypeCount; ++type)
        stackable += PVChartTypeIsStackable(type);
    // Four of these seven (2, 14, 15, 68) appear in the case table above.
    EXPECT_EQ(stackable, 7);
    EXPECT_FALSE(PVChartTypeIsNotDuration(PVChartTypeDuration));
    EXPECT_TRUE(PVChartTypeIsNotDuration(PVChartTypePace));
}

TEST(ChartTypes, AthleteItemKeys)
{
    // Blood pressure is the one case here that maps to two item keys.
    EXPECT_EQ(PVHistoryItemKeysFromAthleteChartType(PVChartTypeLTTrimp), QStringList{"lactateThresholdTrimp"});
    EXPECT_EQ(PVHistoryItemKeysFromAthleteChartType(PVChartTypeAthleteBP),
              (QStringList{"bloodPressureSystolic", "bloodPressureDiastolic"}));
    // Non-athlete types, including 0 and the out-of-range 71, must throw; reaching ADD_FAILURE
    // means the call returned.
    for (int type : {0, 36, 57, 58, 62, 63, 65, 69, 71}) {
        try {
            PVHistoryItemKeysFromAthleteChartType(type);
            ADD_FAILURE() << type << " has no item keys";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.name(), platform::InternalInconsistencyException);
            EXPECT_EQ(e.reason(), QStringLiteral("Illegal chart type: Only athlete chart types allowed here"));
        }
    }
}

TEST(ChartTypes, MenuValues)
{
    const auto duration = std::make_shared<TarvikPrefsPrimaryChartType>(PVChartTypeDuration, QStringLiteral("Duration"));
    // The third argument becomes the verbose name; without it the key reads as an invalid
    // QVariant.
    const auto pace = std::make_shared<TarvikPrefsPrimaryChartType>(PVChartTypePace, QStringLiteral("Pace"), QStringLiteral("Laps"));
    EXPECT_FALSE(duration->supportsChartValueTypes());
    EXPECT_TRUE(pace->supportsChartValueTypes());
    EXPECT_EQ(pace->valueForKey(QStringLiteral("description")).toString(), QStringLiteral("Pace"));
    EXPECT_EQ(pace->valueForKey(QStringLiteral("verboseName")).toString(), QStringLiteral("Laps"));
    EXPECT_FALSE(duration->valueForKey(QStringLiteral("verboseName")).isValid());
    // A mapping exposes its number under the key "value".
    TarvikEnumDescriptionMapping mapping(3, QStringLiteral("Three"));
    EXPECT_EQ(mapping.valueForKey(QStringLiteral("value")).toUInt(), 3u);
}
