/*
 * Checks how the chart manager names, stores and picks saved chart layouts. A layout ID is the
 * series identifiers sorted and joined with "|". A match is ranked by how many curves it shares,
 * how many it misses and its timestamp. Stored layouts survive an archive round trip, stay in the
 * configuration they were saved in when the configuration switches, and are neither saved nor
 * offered when the host turns layouts off. The fixture's helpers write layouts under "stored
 * <tag>" keys into the layout index and read the winning layout back by its "tag" value.
 */
#include "ChartManagerTestSupport.h"

#include "framework/chart/QZChartPreferences.h"
#include "platform/core/NotificationCenter.h"

using namespace tarvik::test;

namespace {
// Adds helpers that place hand-made layouts in the current chart configuration and report which
// one the manager chooses.
class ChartManagerLayouts : public ChartManagerTest {
protected:
    // A stored layout naming the series, with a timestamp (seconds since the reference date)
    // when one is given.
    static platform::CodedValue storedLayout(const QStringList& ids, std::optional<double> timestamp, const QString& tag)
    {
        // Keys and values are parallel lists. An untimed layout has no timestamp key at all,
        // rather than an empty one, which is what the "any timestamp beats none" case depends on.
        QList<platform::CodedValue> keys{platform::CodedValue(kQZChartLayoutAllSeriesIdsKey),
                                         platform::CodedValue(QStringLiteral("tag"))};
        QList<platform::CodedValue> idValues;
        for (const QString& id : ids)
            idValues << platform::CodedValue(id);
        QList<platform::CodedValue> values{platform::CodedValue::array(idValues), platform::CodedValue(tag)};
        if (timestamp) {
            keys << platform::CodedValue(kQZChartLayoutTimestampKey);
            values << platform::CodedValue(platform::Date(*timestamp));
        }
        return platform::CodedValue::dictionary(keys, values);
    }
    void store(const QStringList& ids, std::optional<double> timestamp, const QString& tag) const
    {
        // The "stored " prefix keeps these entries apart from real layout IDs and lets a case
        // remove one by its tag, as the second half of BestMatchOrderAndAcceptance does.
        chartConfiguration().layoutIndex().insert(QStringLiteral("stored ") + tag, storedLayout(ids, timestamp, tag));
    }
    QString bestFor(const QStringList& chartIds) const
    {
        const auto layout = manager->bestMatchingLayoutForSeriesIDs(chartIds);
        // Returning "none" instead of an empty optional lets every expectation compare plain
        // strings.
        return layout ? layout->valueForKey(QStringLiteral("tag")).toString() : QStringLiteral("none");
    }
    // Sets up the chart for one Running activity at index 0, so that matching runs against a
    // manager that already has a chart.
    void chooseDefaultConfiguration() { manager->setupChartForActivities({addActivity(chartRunTrack(), "Running", 0)}); }
};

const QString kA = QStringLiteral("CT:A"), kB = QStringLiteral("CT:B"), kC = QStringLiteral("CT:C"),
              kD = QStringLiteral("CT:D"), kE = QStringLiteral("CT:E"), kF = QStringLiteral("CT:F");
} // namespace

TEST_F(ChartManagerLayouts, LayoutIdsAreTheSortedIdentifiersJoined)
{
    // The identifiers are given out of order: "CT:Heart Rate" sorts before "CT:Speed" because 'H'
    // < 'S', so the ID comes out reversed from the input.
    EXPECT_EQ(ChartViewManagementController::layoutIDForSeries({QStringLiteral("CT:Speed"), QStringLiteral("CT:Heart Rate")}),
              QStringLiteral("CT:Heart Rate|CT:Speed"));
    // No series gives a null QString, not a lone separator.
    EXPECT_EQ(ChartViewManagementController::layoutIDForSeries({}), QString());
}

TEST_F(ChartManagerLayouts, BestMatchOrderAndAcceptance)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    makeManager();
    chooseDefaultConfiguration();
    // Empties the index so that only the layouts stored below compete.
    chartConfiguration().layoutIndex().clear();
    store({kA, kB}, 100.0, QStringLiteral("ab"));
    store({kA, kD, kE, kF, QStringLiteral("CT:G")}, 500.0, QStringLiteral("five"));

    // One curve more than a stored layout: matching 2 ≥ missing 1.
    EXPECT_EQ(bestFor({kA, kB, kC}), QStringLiteral("ab"));
    // Sharing one curve with the layout of five (and none with the other): only in carousel mode.
    EXPECT_EQ(bestFor({kF, kB + "x", kC + "x"}), QStringLiteral("none"));
    area().preferences()->setUsesCarouselMode(true);
    // The same request shares only kF with the five-curve layout: 1 match against 2 missing.
    // Carousel mode accepts that, while the default mode rejects it.
    EXPECT_EQ(bestFor({kF, kB + "x", kC + "x"}), QStringLiteral("five"));
    area().preferences()->setUsesCarouselMode(false);
    // Carousel mode is switched back off so the cases after this one run in the default mode.
    EXPECT_EQ(bestFor({QStringLiteral("CT:Nothing")}), QStringLiteral("none"));

    // Equal matching counts: the more recent wins, and any timestamp beats none.
    chartConfiguration().layoutIndex().clear();
    store({kA, kB, kC}, std::nullopt, QStringLiteral("untimed"));
    store({kA, kB, kD}, 200.0, QStringLiteral("older"));
    store({kA, kB, kE}, 300.0, QStringLiteral("newer"));
    // All three layouts match A and B with none missing. "newer" at 300 beats "older" at 200 and
    // the untimed one.
    EXPECT_EQ(bestFor({kA, kB}), QStringLiteral("newer"));
    chartConfiguration().layoutIndex().remove(QStringLiteral("stored newer"));
    chartConfiguration().layoutIndex().remove(QStringLiteral("stored older"));
    // With only the untimed layout left, a timed layout with equal counts wins even though its
    // timestamp is older than the one that was just removed.
    store({kA, kB, kD}, 200.0, QStringLiteral("timed"));
    EXPECT_EQ(bestFor({kA, kB}), QStringLiteral("timed"));

    // Worked counts: the request {A,B,F} against the layout {A,B,C,D} shares A and B (2), has F
    // missing from the layout (1), and leaves C and D additional (2).
    const QVariantMap record = ChartViewManagementController::matchDictionaryComparingSeriesIDs(
        {kA, kB, kF}, storedLayout({kA, kB, kC, kD}, 1.0, QStringLiteral("r")));
    EXPECT_EQ(record.value(kQZChartViewManagementLayoutNumberOfMatchingIDsKey).toLongLong(), 2);
    EXPECT_EQ(record.value(kQZChartViewManagementLayoutNumberOfMissingIDsKey).toLongLong(), 1);
    EXPECT_EQ(record.value(kQZChartViewManagementLayoutNumberOfAdditionalIDsKey).toLongLong(), 2);
    EXPECT_TRUE(record.contains(kQZChartViewManagementTimestampKey));
}

TEST_F(ChartManagerLayouts, TheChartFindsItsOwnLayoutAgainAlsoAfterTheDocumentWasSaved)
{
    useItems({lineItem(PVChartTypeSpeed), lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    // Saves under the ID built from the two shown series, which is the key checked just below.
    manager->saveChartLayoutInPreferences();
    const QString id = QStringLiteral("CT:Heart Rate|CT:Speed");
    ASSERT_TRUE(chartConfiguration().layoutIndex().contains(id));
    const platform::CodedValue saved = chartConfiguration().layoutIndex().value(id);
    // The saved timestamp is a Date value, the same kind storedLayout writes.
    ASSERT_EQ(saved.valueForKey(kQZChartLayoutTimestampKey).kind(), platform::CodedValue::Kind::Date);
    ASSERT_TRUE(manager->suitableLayoutForChart());
    EXPECT_EQ(*manager->suitableLayoutForChart(), saved);

    // Through the archive and back, the timestamp still decides between equal matches.
    chartConfiguration().layoutIndex().insert(QStringLiteral("stale"),
                                              storedLayout({QStringLiteral("CT:Speed"), kA}, 1.0, QStringLiteral("stale")));
    // Encodes the whole variable configuration and decodes it into a new object, then rebuilds the
    // manager on it.
    const auto reopened = TarvikDocumentVariableConfiguration::decodeFromArchive(variableConfiguration->encodeInArchive());
    ASSERT_TRUE(reopened);
    variableConfiguration = reopened;
    makeManager().setupChartForActivities({run});
    const CodedDictionary* index = manager->layoutIndex();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->value(id), saved);
    // Both layouts match CT:Speed and miss kB. The saved layout must win on its timestamp over the
    // stale layout's 1.0 second.
    const auto best = manager->bestMatchingLayoutForSeriesIDs({QStringLiteral("CT:Speed"), kB});
    ASSERT_TRUE(best);
    EXPECT_EQ(*best, saved);
}

TEST_F(ChartManagerLayouts, SwitchingTheConfigurationKeepsTheOldLayoutInTheOldOne)
{
    useItems({lineItem(PVChartTypeSpeed), lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setupChartForActivities({run});
    const auto oldConfiguration = manager->currentConfiguration();
    // Clears the index so that the only layout found in the old configuration afterwards is the
    // one written during the switch.
    chartConfiguration().layoutIndex().clear();

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The will-switch notice goes out before the new configuration is installed, while the manager
    // still holds the old one.
    center.post(kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName, variableConfiguration.get());
    // The type's own configuration, made fresh, without layouts.
    const auto fresh = std::make_shared<TarvikDocumentVariableConfiguration>()->defaultConfiguration();
    fresh->chartConfiguration()->layoutIndex().clear();
    ASSERT_TRUE(variableConfiguration->makeConfigurationForKey(QStringLiteral("Running"), fresh));
    // The did-switch notice follows the swap, after which the manager must pick up the new
    // "Running" configuration.
    center.post(kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName, variableConfiguration.get());

    EXPECT_NE(manager->currentConfiguration(), oldConfiguration);
    EXPECT_EQ(manager->currentConfiguration()->key(), QStringLiteral("Running"));
    EXPECT_EQ(oldConfiguration->chartConfiguration()->layoutIndex().keys(),
              QStringList{QStringLiteral("CT:Heart Rate|CT:Speed")});
    EXPECT_TRUE(manager->currentConfiguration()->chartConfiguration()->layoutIndex().isEmpty());
}

TEST_F(ChartManagerLayouts, NoLayoutsAreKeptWhenTheHostSaysNever)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    // The never flag is set before the chart is set up, so nothing is saved from the start.
    makeManager().setNeverUseChartLayouts(true);
    chooseDefaultConfiguration();
    manager->saveChartLayoutInPreferences();
    EXPECT_TRUE(chartConfiguration().layoutIndex().isEmpty());
    // Even a layout that matches the only curve exactly is not offered.
    store({QStringLiteral("CT:Heart Rate")}, 1.0, QStringLiteral("hr"));
    EXPECT_FALSE(manager->suitableLayoutForChart());
}
