/*
 * Tests for the summary, dashboard and equipment history preferences: their default configuration
 * sets and chart items, the value types allowed per chart type, settings that belong to the active
 * configuration, and how legacy archive cases are read. New sets come from make(), and archived
 * ones come from named root keys of one fixture file through historyCase. The local helpers read
 * configuration keys in store order or in default order, and the chart configuration of one key.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentEquipmentPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"

namespace {

constexpr const char* kHistoryPreferencesFixture = "preferences-history-legacy.archive";

QStringList keysOf(const TarvikDocumentVariableConfiguration& configuration)
{
    // Gives the keys in the order the configuration store holds them.
    return configuration.store().keys();
}

QStringList keysInDefaultOrder(const TarvikDocumentHistoryPreferences& preferences)
{
    // The default order comes from the init key entry of each default chart configuration info, in
    // the order the infos are listed.
    QStringList keys;
    for (const QVariantMap& info : preferences.defaultChartConfigurationInfos())
        keys << info.value(kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey).toString();
    return keys;
}

TarvikDocumentChartConfiguration::Ref chartsOf(const TarvikDocumentHistoryPreferences& preferences, const QString& key)
{
    // Expects a configuration with this key to exist, because the result is dereferenced at once.
    return preferences.variableConfiguration()->configurationWithKey(key)->chartConfiguration();
}

template <class T>
std::shared_ptr<T> historyCase(const char* key, const char* className)
{
    // Reads one root key of the legacy history fixture, decoded as the named class.
    return fixtureCase<T>(kHistoryPreferencesFixture, key, QString::fromLatin1(className));
}

} // namespace

TEST(HistoryPreferences, NewSetsHoldTheirDefaultConfigurationsInOrder)
{
    const auto summary = TarvikDocumentSummaryPreferences::make();
    const auto dashboard = TarvikDocumentDashboardPreferences::make();
    const auto equipment = TarvikDocumentEquipmentPreferences::make();
    // The standard configuration has the empty key and comes first, while summary and dashboard
    // list Training and Conditions in opposite order.
    EXPECT_EQ(keysInDefaultOrder(*summary), (QStringList{"", "Conditions", "Training", "Log", "Bests"}));
    EXPECT_EQ(keysInDefaultOrder(*dashboard), (QStringList{"", "Training", "Conditions", "Log", "Bests"}));
    EXPECT_EQ(keysOf(*summary->variableConfiguration()).size(), 5);
    EXPECT_EQ(keysOf(*dashboard->variableConfiguration()).size(), 5);
    EXPECT_EQ(summary->variableConfiguration()->configurationInfo().size(), 5);
    // Equipment preferences hold only the standard configuration, and it has no name.
    EXPECT_EQ(keysOf(*equipment->variableConfiguration()), QStringList{QString()});
    EXPECT_TRUE(equipment->variableConfiguration()->nameOfConfigurationWithKey(QString()).isNull());
    // Display names can differ from keys: "Log" is shown as "Athlete Log".
    EXPECT_EQ(summary->variableConfiguration()->nameOfConfigurationWithKey("Log"), "Athlete Log");
}

TEST(HistoryPreferences, TrainingAndStandardItemsDifferBetweenSummaryAndDashboard)
{
    const auto dashboardTraining = chartsOf(*TarvikDocumentDashboardPreferences::make(), "Training")->items();
    // The dashboard Training chart has three items, each smoothed at 0.2 with a 30-day forecast,
    // while the summary adds a fourth athlete LT Trimp item.
    ASSERT_EQ(dashboardTraining.size(), 3);
    for (const auto& item : dashboardTraining) {
        EXPECT_DOUBLE_EQ(item->smoothingLevel(), 0.2);
        EXPECT_EQ(item->forecastDays(), 30);
    }
    const auto summaryTraining = chartsOf(*TarvikDocumentSummaryPreferences::make(), "Training")->items();
    ASSERT_EQ(summaryTraining.size(), 4);
    EXPECT_EQ(summaryTraining[3]->chartType(), PVChartTypeLTTrimp);
    EXPECT_EQ(summaryTraining[3]->kind(), TarvikChartItemKindAthlete);

    // The standard configuration is the one with the empty key.
    const auto standard = chartsOf(*TarvikDocumentDashboardPreferences::make(), QString())->items();
    ASSERT_EQ(standard.size(), 3);
    EXPECT_EQ(standard[2]->chartType(), PVChartTypeSamples);
    EXPECT_TRUE(standard[0]->groupByActivityType() && standard[0]->stackedGroups());
    EXPECT_EQ(chartsOf(*TarvikDocumentDashboardPreferences::make(), "Bests")->items().size(), 3);
    EXPECT_EQ(chartsOf(*TarvikDocumentSummaryPreferences::make(), "Bests")->items().size(), 4);
}

TEST(HistoryPreferences, InitInfoEndsAtTheFirstMissingPart)
{
    // The info is built from the configuration, then the key, then the name, and stops at the
    // first missing part: no configuration gives 0 entries, no key gives 1, no name gives 2, and
    // all three give 3.
    const auto charts = TarvikDocumentHistoryPreferences::chartConfigurationWithItems({});
    EXPECT_TRUE(TarvikDocumentHistoryPreferences::chartConfigurationInitInfoWithConfig(nullptr, "k", "n").isEmpty());
    EXPECT_EQ(TarvikDocumentHistoryPreferences::chartConfigurationInitInfoWithConfig(charts, std::nullopt, "n").size(), 1);
    EXPECT_EQ(TarvikDocumentHistoryPreferences::chartConfigurationInitInfoWithConfig(charts, "k", std::nullopt).size(), 2);
    EXPECT_EQ(TarvikDocumentHistoryPreferences::chartConfigurationInitInfoWithConfig(charts, "k", "n").size(), 3);
}

TEST(HistoryPreferences, SummaryRestrictsValueTypesOfStressAndAthleteCharts)
{
    const auto summary = TarvikDocumentSummaryPreferences::make();
    // Chart types are passed as raw numbers: two allow only Total, two allow Total and Delta, and
    // the others checked have no restriction at all.
    EXPECT_EQ(summary->allowedValueTypesForChartType(37), QSet<int>{PVChartValueTypeTotal});
    EXPECT_EQ(summary->allowedValueTypesForChartType(64), QSet<int>{PVChartValueTypeTotal});
    for (const int type : {22, 70})
        EXPECT_EQ(summary->allowedValueTypesForChartType(type),
                  (QSet<int>{PVChartValueTypeTotal, PVChartValueTypeDelta}));
    for (const int type : {0, 57, 65, 71})
        EXPECT_FALSE(summary->allowedValueTypesForChartType(type)) << type;
    EXPECT_EQ(summary->totalChartValueType()->type(), PVChartValueTypeTotal);
    EXPECT_EQ(summary->deltaChartValueType()->type(), PVChartValueTypeDelta);
    // Equipment preferences define no distribution chart types, and their active interval starts
    // at 2.
    EXPECT_FALSE(TarvikDocumentEquipmentPreferences::make()->distributionChartTypes());
    EXPECT_EQ(TarvikDocumentEquipmentPreferences::make()->activeConfigurationInterval(), 2);
    EXPECT_EQ(TarvikDocumentDashboardPreferences::make()->currentInterval()->description(), "Weekly");
}

TEST(HistoryPreferences, SummarySettingsMoveWithTheActiveConfiguration)
{
    const auto summary = TarvikDocumentSummaryPreferences::make();
    // A new summary starts with filter selection 9 and interval 1 in its active configuration.
    EXPECT_EQ(summary->activeConfigurationFilterSelectionIndex(), 9);
    EXPECT_EQ(summary->activeConfigurationInterval(), 1);
    ObservedValues observed(*summary, QStringLiteral("activeConfigurationInterval"));
    // A change notifies observers once, with the new value.
    summary->setActiveConfigurationInterval(2);
    EXPECT_EQ(observed.values, QVariantList{2});

    // Each configuration keeps its own settings: Bests still shows interval 1, its log-table flag
    // does not reach the standard configuration, and switching back shows interval 2 again.
    summary->variableConfiguration()->setActiveConfigurationKey(QStringLiteral("Bests"));
    EXPECT_EQ(summary->activeConfigurationInterval(), 1);
    summary->setActiveConfigurationShowsLogItemsTable(true);
    summary->variableConfiguration()->setActiveConfigurationKey(QString());
    EXPECT_EQ(summary->activeConfigurationInterval(), 2);
    EXPECT_FALSE(summary->activeConfigurationShowsLogItemsTable());

    summary->setActiveConfigurationActivityGroupSelectionValues(QSet<QString>{"date:2024"});
    summary->setActiveConfigurationTimelineSelectionStartDate(platform::Date(1000.0));
    // Selection values and the timeline start date stay with the active configuration through
    // archiving and reading back.
    const auto copy = roundTrip(summary);
    EXPECT_EQ(copy->activeConfigurationInterval(), 2);
    EXPECT_EQ(copy->activeConfigurationActivityGroupSelectionValues(), QSet<QString>{"date:2024"});
    EXPECT_EQ(copy->activeConfigurationTimelineSelectionStartDate(), platform::Date(1000.0));
}

TEST(HistoryPreferences, ClearingASettingOfAConfigurationWithoutSettingsLeavesAnEmptyDictionary)
{
    const auto summary = TarvikDocumentSummaryPreferences::make();
    const auto active = summary->variableConfiguration()->activeConfiguration();
    ASSERT_FALSE(active->customConfiguration());
    // Clearing a setting with an empty coded value still creates the custom settings dictionary,
    // and the dictionary stays empty.
    summary->setActiveCustomConfigurationSettingWithKey(QStringLiteral("interval"), platform::CodedValue());
    ASSERT_TRUE(active->customConfiguration());
    EXPECT_TRUE(active->customConfiguration()->isEmpty());
}

TEST(HistoryPreferences, SummaryLayoutsAreResetOnceUnlessKept)
{
    // A summary archived without the marker has its standard layouts cleared when it is read, and
    // grid lines are on.
    const auto without = historyCase<TarvikDocumentSummaryPreferences>("summaryWithoutMarker", "TarvikDocumentSummaryPreferences");
    ASSERT_TRUE(without);
    EXPECT_TRUE(chartsOf(*without, QString())->layoutIndex().isEmpty());
    EXPECT_TRUE(without->showGridLines());
    // With the marker, the stored layouts and the configuration name are kept.
    const auto with = historyCase<TarvikDocumentSummaryPreferences>("summaryWithMarker", "TarvikDocumentSummaryPreferences");
    EXPECT_EQ(chartsOf(*with, QString())->layoutIndex().keys(), QStringList{"summary"});
    EXPECT_EQ(with->variableConfiguration()->nameOfConfigurationWithKey(QString()), "Mine");

    // The configuration made from the single configuration of old keeps its layouts.
    for (const auto& [key, layout] : {std::pair{"summaryWithHistoryConfiguration", "old"}, {"summaryWithHistoryItem", "item"}}) {
        // The single configuration from the old format is added as a sixth configuration and keeps
        // its own layouts.
        const auto legacy = historyCase<TarvikDocumentSummaryPreferences>(key, "TarvikDocumentSummaryPreferences");
        const auto store = legacy->variableConfiguration()->store();
        ASSERT_EQ(store.size(), 6) << key;
        // The added configuration is taken to be the first stored one whose key is 36 characters
        // long, and it gets the name "New Configuration".
        const auto added = std::find_if(store.begin(), store.end(), [](const auto& item) { return item->key().size() == 36; });
        ASSERT_NE(added, store.end());
        EXPECT_EQ((*added)->chartConfiguration()->layoutIndex().keys(), QStringList{layout});
        EXPECT_EQ(legacy->variableConfiguration()->nameOfConfigurationWithKey((*added)->key()), "New Configuration");
    }
}

TEST(HistoryPreferences, ArchivesWithoutConfigurationsReadTheDefaults)
{
    // Empty, foreign and damaged archives all fall back to the five default configurations.
    for (const char* key : {"summaryEmpty", "summaryWithForeignHistory", "summaryDamaged"}) {
        const auto summary = historyCase<TarvikDocumentSummaryPreferences>(key, "TarvikDocumentSummaryPreferences");
        ASSERT_TRUE(summary) << key;
        EXPECT_EQ(summary->variableConfiguration()->numberOfConfigurationItems(), 5) << key;
    }
    // The damaged case still gives its other settings: grid lines off, no start date, and one
    // collapsed group.
    const auto damaged = historyCase<TarvikDocumentSummaryPreferences>("summaryDamaged", "TarvikDocumentSummaryPreferences");
    EXPECT_FALSE(damaged->showGridLines());
    EXPECT_FALSE(damaged->startDate());
    EXPECT_EQ(damaged->collapsedActivityGroups(), QStringList{"Run"});
}

TEST(HistoryPreferences, DashboardRebuildsItsConfigurationsAndKeepsAKnownActiveKey)
{
    // An active key that the rebuilt configurations do not contain is replaced by the default
    // active key, while info keys and deselected types are still read.
    const auto unknown = historyCase<TarvikDocumentDashboardPreferences>("dashboardUnknownKey", "TarvikDocumentDashboardPreferences");
    EXPECT_EQ(unknown->variableConfiguration()->activeConfigurationKey(),
              TarvikDocumentDashboardPreferences::make()->variableConfiguration()->activeConfigurationKey());
    EXPECT_EQ(unknown->infoKeys(), (QStringList{"distance", "time"}));
    EXPECT_EQ(unknown->deselectedActivityTypeIds(), QSet<QString>{"Running"});

    const auto known = historyCase<TarvikDocumentDashboardPreferences>("dashboardKnownKey", "TarvikDocumentDashboardPreferences");
    // A known active key is kept, and it stays after another archive round trip.
    EXPECT_EQ(known->variableConfiguration()->activeConfigurationKey(), QStringLiteral("Log"));
    // A stored configuration set is not read: the defaults come back.
    EXPECT_EQ(known->variableConfiguration()->numberOfConfigurationItems(), 5);

    const auto copy = roundTrip(known);
    EXPECT_EQ(copy->variableConfiguration()->activeConfigurationKey(), QStringLiteral("Log"));
}

TEST(HistoryPreferences, EquipmentChartsAlwaysShowGridLines)
{
    // Grid lines are on for new equipment preferences and also for the equipmentWithoutGrid
    // fixture case.
    EXPECT_TRUE(TarvikDocumentEquipmentPreferences::make()->showGridLines());
    EXPECT_TRUE(historyCase<TarvikDocumentEquipmentPreferences>("equipmentWithoutGrid",
                                                                "TarvikDocumentEquipmentPreferences")
                    ->showGridLines());
}
