// A weekly history chart of 2,000 activities over five years with three items (total duration,
// total distance, average heart rate), built by the chart manager (goal: under 100 ms); beside
// it the calendar-chart cruncher making the same three series' points alone.
#include "bench/src/charts/ChartBenchDocument.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/ChartTypes.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <QApplication>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Each benchmark reports its items processed as iterations × 2,000, so the rate reads as
// activities per second.
constexpr int kActivities = 2000;
constexpr int kYears = 5;
// Five years have at least 260 weeks.
constexpr qsizetype kMinimumWeeks = 260;
constexpr double kDay = 86400.0;

struct ChartItem {
    int chartType;
    int valueType;
};
constexpr std::array<ChartItem, 3> kItems{{{PVChartTypeDuration, PVChartValueTypeTotal},
                                           {PVChartTypeDistance, PVChartValueTypeTotal},
                                           {PVChartTypeHeartRate, PVChartValueTypeAverage}}};

const QStringList kTypeIds{QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Hiking"),
                           QStringLiteral("Swimming")};

// Oldest first, as the history chart keeps them.
const ChartViewManagementController::ActivityList& activities()
{
    // The list is built on the first call and returned unchanged by every later call, so both
    // benchmarks, the totals and every check share the same 2,000 activities.
    static const ChartViewManagementController::ActivityList list = [] {
        ChartViewManagementController::ActivityList made;
        // 1 January 2019.
        const platform::Date start(567993600.0);
        // 5 × 365.25 × 86,400 / 2,000 = 78,894 s, about 0.91 days between activities, so a week
        // holds about seven or eight of them.
        const double step = kYears * 365.25 * kDay / kActivities;
        for (int index = 0; index < kActivities; ++index) {
            auto activity = std::make_shared<Activity>();
            // The extra offset is at most 12 × 900 = 10,800 s, well below the 78,894 s step, so
            // the dates still rise with the index and the list stays oldest first.
            activity->setDate(start.addingTimeInterval(index * step + index % 13 * 900.0));
            // The type cycles through the four ids in turn: index 5 is "Biking".
            activity->setActivityTypeId(kTypeIds[index % kTypeIds.size()]);
            // Durations run from 1,800 s to 1,800 + 119 × 30 = 5,370 s and are never zero, so the
            // division two lines down is always finite.
            activity->setDuration(1800.0 + index % 120 * 30.0);
            activity->setDistance(5000.0 + index % 250 * 100.0);
            // Both optionals read here were set on the two lines above.
            activity->setAverageSpeed(*activity->distance() / *activity->duration());
            // Heart rates cycle through 120 to 159.
            activity->setAverageHeartrate(120.0 + index % 40);
            made.append(activity);
        }
        return made;
    }();
    return list;
}

// The totals every series must reach: hours and kilometres.
std::array<double, 2> expectedTotals()
{
    double duration = 0.0;
    double distance = 0.0;
    for (const auto& activity : activities()) {
        duration += *activity->duration();
        distance += *activity->distance();
    }
    // The distance sum is divided by 1,000; the duration sum is returned as summed. The distance
    // repeats every 250 activities, each cycle summing 250 × 5,000 + 100 × 31,125 = 4,362,500 m,
    // so eight cycles give 34,900 km.
    return {duration, distance / 1000.0};
}

double pointSum(const QZChartPoints& points)
{
    // Points are added through pointValuesSum; NaN values are skipped, because the cruncher
    // request marks empty weeks with NaN and one of them would turn the whole sum into NaN.
    double sum = 0.0;
    for (const auto& point : points)
        if (!std::isnan(point->pointValuesSum()))
            sum += point->pointValuesSum();
    return sum;
}

// Every activity counted in the totals; the average series has a point per week.
void checkSeriesPoints(int position, const QZChartPoints& points)
{
    // Computed once, on the first check, over the same list the series were made from.
    static const std::array<double, 2> totals = expectedTotals();
    if (qsizetype(points.size()) < kMinimumWeeks)
        std::abort();
    // Only positions 0 and 1 (duration and distance, in kItems order) are compared against a
    // total, within a relative 1e-3: 34,900 km allows 34.9 km either way. The average heart rate
    // gets only the count check above.
    if (position < 2 && std::abs(pointSum(points) - totals[size_t(position)]) > 1e-3 * totals[size_t(position)])
        std::abort();
}

// Owns the preferences, the activity types, the view and the manager; the constructor leaves a
// history-mode manager drawing a weekly three-bar chart into the view.
struct HistoryBench {
    HistoryBench()
    {
        preferences->setActiveConfigurationInterval(PVSummaryIntervalWeekly);
        TarvikDocumentChartConfiguration& configuration =
            *preferences->variableConfiguration()->activeConfiguration()->chartConfiguration();
        // The items are removed from the back until none remain, so only the three kItems entries
        // are charted.
        while (!configuration.items().isEmpty())
            configuration.removeObjectFromItemsAtIndex(configuration.items().size() - 1);
        // Each item is appended at the current end, so the series keep kItems' order, which
        // checkChart and checkSeriesPoints rely on for their positions.
        for (const ChartItem& item : kItems)
            configuration.insertObjectInItemsAtIndex(
                TarvikDocumentChartConfigurationItem::itemWithChartType(item.chartType, TarvikChartItemKindDefault,
                                                                        item.valueType, PVChartDisplayTypeBar, false),
                configuration.items().size());
        // The manager is made only after the configuration holds its final items.
        manager = std::make_shared<ChartViewManagementController>(preferences, preferences->variableConfiguration(),
                                                                  nullptr, nullptr, nullptr,
                                                                  ChartViewManagementController::ModeHistory);
        manager->setActivityTypes(types);
        manager->setShowAxisUnitLabels(true);
        // The view's main area is the one checkChart later searches for the series.
        manager->setChartMainArea(view.mainArea());
    }
    void checkChart() const
    {
        for (size_t position = 0; position < kItems.size(); ++position) {
            // Each series is found by its chart type's key; a missing series aborts the run.
            const auto series = view.mainArea()->seriesWithId(PVChartTypeKey(kItems[position].chartType));
            if (!series)
                std::abort();
            checkSeriesPoints(int(position), series->pointsData());
        }
    }

    platform::Ref<TarvikDocumentSummaryPreferences> preferences = TarvikDocumentSummaryPreferences::make();
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    // Members are destroyed in reverse order of declaration, so the manager goes before the view,
    // types and preferences it was given.
    QZChartView view{QRectF(0, 0, 1280, 720)};
    std::shared_ptr<ChartViewManagementController> manager;
};

void BM_WeeklyHistoryChartOfThreeItems(benchmark::State& state)
{
    HistoryBench bench;
    for (auto _ : state) {
        // Setup, layout and the checks all run inside the timed loop.
        bench.manager->setupChartForActivities(activities());
        bench.view.mainArea()->layout(true);
        bench.checkChart();
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BM_WeeklyHistoryChartOfThreeItems)->Unit(benchmark::kMillisecond);

// The reference: the calendar-chart cruncher alone makes the same three series' points.
void BM_ReferenceCalendarCruncherSamePoints(benchmark::State& state)
{
    for (auto _ : state) {
        for (size_t position = 0; position < kItems.size(); ++position) {
            // One request per item, with the same chart type, value type and weekly interval as
            // the chart, and NaN for empty weeks, so the same checks apply to both benchmarks.
            TarvikDataCruncher::CalendarChartRequest request;
            request.chartType = kItems[position].chartType;
            request.chartValueType = kItems[position].valueType;
            request.interval = PVSummaryIntervalWeekly;
            request.useNaNValuesForEmptyIntervals = true;
            TarvikDataCruncher::CalendarChartLegend legend;
            // The activities are passed as they stand, oldest first.
            const auto points = TarvikDataCruncher::cruncherForSummaryWithAthlete(nullptr)
                                    ->calendarChartPointsFromOrderedActivities(activities(), request, legend);
            if (!points)
                std::abort();
            checkSeriesPoints(int(position), *points);
            // Keeps the points' storage in use, so the cruncher's work cannot be dropped as
            // unused.
            benchmark::DoNotOptimize(points->data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BM_ReferenceCalendarCruncherSamePoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runChartBenchmarks(argc, argv);
}
