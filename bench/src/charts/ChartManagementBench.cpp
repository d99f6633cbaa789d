// The activity chart of one 100,000-point activity with the default configuration: built and
// laid out, one item's bar split changed, and the best stored layout found among 500; beside
// the data cruncher making the same points alone.
#include "bench/src/charts/ChartBenchDocument.h"
#include "fixtures/SyntheticTrack.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// The ride has 100,000 points; checks accept any series with at least half of them, 50,000.
constexpr qint64 kPoints = tarvik::bench::kLongRidePoints;
constexpr int kStoredLayouts = 500;

using tarvik::bench::longRideActivity;
using tarvik::bench::rideDocument;

// A 1280×720 chart view whose main area the manager lays its series into, with a variable
// configuration that the bar-split benchmark edits in place.
struct ChartBench {
    ChartBench()
    {
        // Called first so the ride is already in the document before its segments and activity
        // types are handed to the manager.
        longRideActivity();
        const TarvikData& data = rideDocument();
        manager = std::make_shared<ChartViewManagementController>(std::make_shared<TarvikDocumentChartPreferences>(),
                                                                  variableConfiguration, data.segments(), nullptr,
                                                                  nullptr, 0);
        manager->setActivityTypes(data.activityTypeStore());
        manager->setShowAxisUnitLabels(true);
        manager->setChartMainArea(view.mainArea());
    }
    // Every series holds the whole ride.
    void checkChart() const
    {
        // Requires at least five series, and every series whose display type isn't 0 must carry at
        // least 50,000 points. Display-type-0 series are exempt. A failure aborts the whole
        // process rather than skipping.
        const auto series = view.mainArea()->allSeries();
        if (series.size() < 5)
            std::abort();
        for (const auto& one : series)
            if (one->displayType() != 0 && one->count() < kPoints / 2)
                std::abort();
    }

    TarvikDocumentVariableConfiguration::Ref variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
    QZChartView view{QRectF(0, 0, 1280, 720)};
    std::shared_ptr<ChartViewManagementController> manager;
};

// Each iteration rebuilds and lays out the whole chart. Items processed counts the ride's points
// per iteration: 5 iterations report 500,000.
void BM_SetupChartForActivities(benchmark::State& state)
{
    ChartBench bench;
    for (auto _ : state) {
        bench.manager->setupChartForActivities({longRideActivity()});
        bench.view.mainArea()->layout(true);
        bench.checkChart();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SetupChartForActivities)->Unit(benchmark::kMillisecond);

// The reference: the cruncher alone makes the points of the same items.
void BM_ReferenceCruncherSamePoints(benchmark::State& state)
{
    ChartBench bench;
    bench.manager->setupChartForActivities({longRideActivity()});
    // The (chart type, value type) pairs are read once from the series the manager built, so the
    // reference crunches exactly the same items.
    std::vector<std::pair<int, int>> items;
    for (const auto& series : bench.view.mainArea()->allSeries()) {
        const auto item = ChartViewManagementController::itemRepresentedBySeries(*series);
        items.emplace_back(item->chartType(), item->valueType());
    }
    for (auto _ : state) {
        for (const auto& [chartType, valueType] : items) {
            // A new cruncher for each item and iteration, generating along the distance basis as
            // the chart does.
            auto cruncher = TarvikDataCruncher::cruncherForActivity(*longRideActivity(), nullptr);
            const auto points = cruncher->generateSequenceForBasis(PVChartBasisDistance, chartType, valueType);
            if (!points || qint64(points->size()) < kPoints / 2)
                std::abort();
            benchmark::DoNotOptimize(points->data());
        }
    }
    state.counters["series"] = double(items.size());
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ReferenceCruncherSamePoints)->Unit(benchmark::kMillisecond);

// The heart-rate item as bars, its split switched between 1 and 2 km: only its series is rebuilt.
void BM_BarSplitChangeOfOneItem(benchmark::State& state)
{
    ChartBench bench;
    // The last heart-rate item in the default configuration is picked.
    const auto& items = bench.variableConfiguration->defaultConfiguration()->chartConfiguration()->items();
    TarvikDocumentChartConfigurationItem::Ref heartRate;
    for (const auto& item : items)
        if (item->chartType() == PVChartTypeHeartRate)
            heartRate = item;
    // The display type and split are set before the chart is built, so the timed loop only changes
    // the split of an existing series.
    heartRate->setDisplayType(0);
    heartRate->setBarSplitIndex(5);
    bench.manager->setupChartForActivities({longRideActivity()});
    bench.view.mainArea()->layout(true);
    // The split index alternates 5→6→5…: the first iteration sets 6, the second 5, so each setter
    // call is a real change.
    qint64 splitIndex = 5;
    for (auto _ : state) {
        splitIndex = splitIndex == 5 ? 6 : 5;
        heartRate->setBarSplitIndex(splitIndex);
        // The series is read back right after the setter, so its rebuild falls inside the timing.
        // Fewer than 100 points aborts.
        if (bench.manager->seriesForConfigurationItem(heartRate)->count() < 100)
            std::abort();
    }
}
BENCHMARK(BM_BarSplitChangeOfOneItem)->Unit(benchmark::kMillisecond);

// 500 stored layouts over a pool of 30 curves, none of them exactly the chart's.
void BM_BestMatchingLayoutAmong500(benchmark::State& state)
{
    ChartBench bench;
    bench.manager->setupChartForActivities({longRideActivity()});
    // The index is emptied so the lookup sees only the 500 layouts made here.
    CodedDictionary* index = bench.manager->layoutIndex();
    index->clear();
    // The fixed seed 7 gives the same 500 layouts on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> curve(0, 29), count(2, 8);
    for (int layout = 0; layout < kStoredLayouts; ++layout) {
        QStringList ids;
        // Draws until `n` distinct curve ids are held, where `n` is between 2 and 8 out of the 30
        // curves numbered 0 to 29.
        for (int n = count(random); ids.size() < n;) {
            const QString id = QStringLiteral("CT:Curve %1").arg(curve(random));
            if (!ids.contains(id))
                ids << id;
        }
        QList<platform::CodedValue> idValues;
        for (const QString& id : ids)
            idValues << platform::CodedValue(id);
        // Appending the layout number keeps keys distinct even when two layouts draw the same ids.
        // Timestamps of 1e8 plus the layout number also differ for each layout.
        index->insert(ChartViewManagementController::layoutIDForSeries(ids) + QString::number(layout),
                      platform::CodedValue::dictionary(
                          {platform::CodedValue(kQZChartLayoutAllSeriesIdsKey), platform::CodedValue(kQZChartLayoutTimestampKey)},
                          {platform::CodedValue::array(idValues), platform::CodedValue(platform::Date(1.0e8 + layout))}));
    }
    // `CT:Speed` is never in the pool, so no stored layout matches this chart exactly and the
    // search must rank partial matches.
    const QStringList chart{QStringLiteral("CT:Curve 1"), QStringLiteral("CT:Curve 4"), QStringLiteral("CT:Curve 9"),
                            QStringLiteral("CT:Curve 16"), QStringLiteral("CT:Curve 25"), QStringLiteral("CT:Speed")};
    for (auto _ : state) {
        const auto layout = bench.manager->bestMatchingLayoutForSeriesIDs(chart);
        if (!layout)
            std::abort();
        benchmark::DoNotOptimize(layout->kind());
    }
    // Each lookup counts as 500 items, one for each stored layout it weighs.
    state.SetItemsProcessed(state.iterations() * kStoredLayouts);
}
BENCHMARK(BM_BestMatchingLayoutAmong500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runChartBenchmarks(argc, argv);
}
