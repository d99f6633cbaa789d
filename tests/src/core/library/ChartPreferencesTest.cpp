/*
 * Tests the chart preference set: the split values it maps from a basis and an index, the lists of
 * chart and value types it offers, how the simple-subdivision flag is tied to the subdivision, and
 * how it reads back from an archive, whether freshly written or stored in older forms. Each test
 * builds its own preferences, so no test depends on another. Archive and observation helpers come
 * from the shared support header.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentChartPreferences.h"

#include "platform/core/Localization.h"

namespace {

using ChartPreferences = TarvikDocumentChartPreferences;
// Class name handed to fixtureCase together with each legacy fixture key.
const QString kChartClass = QStringLiteral("TarvikDocumentChartPreferences");

// Flattens an optional list of chart type entries into their numeric types, keeping their order.
QList<int> chartTypesOf(const std::optional<ChartPreferences::ChartTypeList>& list)
{
    QList<int> types;
    // value_or supplies an empty list when the optional holds none, so an absent list yields an
    // empty result and the loop runs zero times.
    for (const auto& entry : list.value_or(ChartPreferences::ChartTypeList()))
        types << entry->type();
    return types;
}

TEST(ChartPreferencesTest, SplitValuesByBasisAndIndex)
{
    const ChartPreferences preferences;
    struct Case {
        int basis;
        qint64 index;
        double value;
    };
    // Each row is basis, index and expected value. Expected -1 covers a negative index, indexes 15
    // and 16, and bases outside 0 and 1. EXPECT_EQ compares doubles exactly, so each value must
    // come out exactly.
    const Case cases[] = {{0, 3, 0.4}, {1, 3, 90}, {0, 0, 0.1}, {1, 12, 7200}, {0, 13, -4}, {1, 15, -1},
                          {0, 15, -1}, {1, 16, -1}, {0, -1, -1}, {2, 3, -1}, {-1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(preferences.chartSplitValueForBasis(c.basis, c.index), c.value) << c.basis << ", " << c.index;
    // Sixteen split values match an index range of 0 through 15, which both maxima report.
    EXPECT_EQ(preferences.possibleSplitValues().size(), 16);
    EXPECT_EQ(preferences.maximumBarSplitIndex(), 15);
    EXPECT_EQ(preferences.chartSplitValueIndexMax(), 15);
    EXPECT_EQ(preferences.minimumBarSplitIndex(), 0);
}

TEST(ChartPreferencesTest, OfferedListsAndDisplayTypes)
{
    const ChartPreferences preferences;
    // The primary list runs from 0 through 16, then 33, 34, 35 and 63. Order is part of the check.
    EXPECT_EQ(chartTypesOf(preferences.primaryChartTypes()),
              (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 33, 34, 35, 63}));
    // The distribution constants are plain ints rather than entries, so they compare directly.
    EXPECT_EQ(preferences.distributionChartTypesConstants(), (QList<int>{0, 1, 4, 6, 7, 8, 10, 67}));
    EXPECT_EQ(chartTypesOf(preferences.bestsChartTypes()), (QList<int>{19, 20, 21, 31}));
    EXPECT_EQ(chartTypesOf(preferences.swimChartTypes()), (QList<int>{25, 26, 27, 28, 32}));
    // These two optional lists are absent for this class, so each optional tests false.
    EXPECT_FALSE(preferences.additionalPrimaryChartTypes());
    EXPECT_FALSE(preferences.athleteChartTypes());
    ASSERT_EQ(preferences.chartValueTypesForLines()->size(), 2);
    // The first description is compared with the localized text of its key, so the check holds
    // under any language.
    EXPECT_EQ(preferences.chartValueTypesForLines()->first()->description(), platform::localized(QStringLiteral("CVT:Value")));
    EXPECT_EQ(preferences.chartValueTypesForLines()->last()->type(), 3);
    EXPECT_EQ(preferences.chartValueTypesForBars()->size(), 4);
    EXPECT_EQ(preferences.primaryChartTypes()->last()->description(),
              platform::localized(QStringLiteral("CT:Heart Rate % HRmax")));
    // Display types 0 to 2 are supported and 3 is not.
    for (int displayType : {0, 1, 2})
        EXPECT_TRUE(preferences.supportsDisplayType(displayType));
    EXPECT_FALSE(preferences.supportsDisplayType(3));
    // Type 22 appears in none of the lists checked above.
    EXPECT_FALSE(preferences.allowedValueTypesForChartType(22));

    // The base class offers no lists and supports no display type. A subclass must set its own
    // lists.
    const TarvikDocumentBaseChartPreferences base;
    EXPECT_FALSE(base.primaryChartTypes());
    EXPECT_FALSE(base.distributionChartTypes());
    EXPECT_TRUE(base.distributionChartTypesConstants().isEmpty());
    EXPECT_FALSE(base.supportsDisplayType(0));
}

// A set whose distribution list is none offers its primary list.
class PrimaryOnlyPreferences : public TarvikDocumentBaseChartPreferences {
public:
    // chartTypes builds entries from type-and-key pairs. Only the primary member is set, so the
    // distribution list stays empty.
    PrimaryOnlyPreferences() { m_primaryChartTypes = chartTypes({{6, "CT:Heart Rate"}, {8, "CT:Power"}}); }
};

TEST(ChartPreferencesTest, DistributionFallsBackToThePrimaryList)
{
    // With no distribution list, the constants come from the primary list's types, 6 and 8.
    EXPECT_EQ(PrimaryOnlyPreferences().distributionChartTypesConstants(), (QList<int>{6, 8}));
}

TEST(ChartPreferencesTest, SubdivisionSimpleFollowsTheSubdivision)
{
    ChartPreferences preferences;
    // ObservedValues records each value reported for the named key, so the test checks
    // notifications as well as the final state.
    ObservedValues simple(preferences, QStringLiteral("subdivisionSimple"));
    // A subdivision of 2 is not the simple one, so the flag reads false.
    preferences.setSubdivision(2);
    EXPECT_FALSE(preferences.subdivisionSimple());
    // Turning the flag off sets subdivision 0 and turning it on sets 1. The recorded values are
    // false for the change to 2, then false, then true.
    preferences.setSubdivisionSimple(false);
    EXPECT_EQ(preferences.subdivision(), 0);
    preferences.setSubdivisionSimple(true);
    EXPECT_EQ(preferences.subdivision(), 1);
    EXPECT_EQ(simple.values, (QVariantList{false, false, true}));
}

TEST(ChartPreferencesTest, ArchiveRoundTripAndOlderForms)
{
    auto preferences = std::make_shared<ChartPreferences>();
    EXPECT_TRUE(preferences->showGridLines());
    preferences->setShowGridLines(false);
    preferences->setSelectionMetricsHidden(true);
    preferences->setSubdivision(2);
    preferences->setChartBasis(1);
    // roundTrip writes the object to an archive and reads it back. Every changed setting must
    // survive, while the chart type lists come from the class and not from the archive.
    const auto read = roundTrip(preferences);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->showGridLines());
    EXPECT_TRUE(read->selectionMetricsHidden());
    EXPECT_EQ(read->subdivision(), 2);
    EXPECT_EQ(read->chartBasis(), 1);
    EXPECT_EQ(read->distributionChartTypesConstants().size(), 8) << "the lists come from the class";

    // In this older case there is no stored subdivision, so it reads 1. The split maximum is still
    // 15, because it comes from the class.
    const auto before = fixtureCase<ChartPreferences>("preferences-chart-legacy.archive", "beforeSubdivision", kChartClass);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->subdivision(), 1);
    EXPECT_FALSE(before->showGridLines()) << "an archive without grid lines reads NO";
    EXPECT_TRUE(before->selectionMetricsHidden());
    EXPECT_EQ(before->chartBasis(), 1);
    EXPECT_EQ(before->maximumBarSplitIndex(), 15);

    // The sectionsHidden case reads subdivision 0 while grid lines stay on.
    const auto hidden = fixtureCase<ChartPreferences>("preferences-chart-legacy.archive", "sectionsHidden", kChartClass);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->subdivision(), 0);
    EXPECT_TRUE(hidden->showGridLines());
}

} // namespace
