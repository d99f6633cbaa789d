// The activity outline over 10,000 activities of five laps each with the default columns:
// scrolling by a page (rows never shown before, drawn anew), painting the same page again,
// and re-sorting by a column.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/views/ActivityListMainWindow.h"
#include "src/views/ActivityOutlineViewController.h"
#include "tests/src/views/ViewsTestDocument.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Each activity gets kLapsEach laps below it, so the document holds 10,000 activity rows and
// 50,000 lap rows.
constexpr int kActivities = 10000;
constexpr int kLapsEach = 5;
constexpr QSize kPage(1280, 760); // 40 rows of 18 points under the header

// Handed to the controller as its main window; the empty override means a change of lap selection
// in the outline reaches nothing else.
class SilentMainWindow : public ActivityListMainWindow {
public:
    void lapSelectionChanged(LapMetrics&) override {}
};

// Builds every activity once: the type cycles through four names, dates step 43,200 s from a fixed
// start, and the numbers vary with the index so that a sort by any column has work to do.
struct Document {
    tarvik::test::ViewsTestDocument fixture; // registrations and the stores
    QList<platform::Ref<Activity>> activities;

    Document()
    {
        // i % 4 chooses the type, so activity 6 is "Swimming" and activity 8 "Running" again.
        const char* types[] = {"Running", "Biking", "Swimming", "Hiking"};
        for (int i = 0; i < kActivities; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(QString::fromUtf8(types[i % 4]));
            activity->setDate(platform::Date(788947200.0 + i * 43200.0));
            // The modulo keeps distance within 1,000 to 50,999 and duration within 600 to 20,599;
            // for i = 1 they are 8,919 and 600 + 4,729 = 5,329, giving an average speed of about
            // 1.67.
            const double distance = 1000.0 + (i * 7919) % 50000;
            const double duration = 600.0 + (i * 104729) % 20000;
            activity->setDistance(distance);
            activity->setDuration(duration);
            activity->setAverageSpeed(distance / duration);
            activity->setAscent(double(i % 700));
            activity->setAverageHeartrate(120.0 + i % 50);
            activity->setCalories(double(200 + i % 900));
            activity->setAverageCadence(double(70 + i % 20));
            activity->setLocation(QStringLiteral("Place %1").arg(i % 300));
            activity->setRegionInfoCountryCode(QStringLiteral("NO"));
            activity->setRegionInfoDivision(QStringLiteral("Vestland"));
            activity->setRegionInfoCity(QStringLiteral("Bergen"));
            // Five laps, numbered 1 to 5, each carrying a fifth of the activity's distance and
            // duration.
            QList<platform::Ref<LapMetrics>> laps;
            for (int lap = 0; lap < kLapsEach; ++lap) {
                auto made = LapMetrics::lapMetricsWithActivity(activity.get(), -1, -1, lap + 1);
                made->setDistance(distance / kLapsEach);
                made->setDuration(duration / kLapsEach);
                laps << made;
            }
            activity->setLaps(laps);
            activities << activity;
        }
        // All 10,000 are added in one call after they are built, without undo.
        fixture.data->addActivitiesNotUndoable(activities);
    }
};

// A function-local static, so the document is built on the first call and then shared by every
// benchmark in the process.
Document& document()
{
    static Document made;
    return made;
}

// Members are built in declaration order: mainWindow exists before its address reaches the
// controller, and the window is made after the controller; destruction runs in reverse.
struct Outline {
    SilentMainWindow mainWindow;
    ActivityOutlineViewController controller{document().fixture.data, document().fixture.data->preferences(), &mainWindow};
    platform::Window window{QRectF(0, 0, kPage.width(), kPage.height())};

    Outline()
    {
        // The view is given the page's size before it goes into the window, so the page shows the
        // expected number of rows.
        controller.view()->setFrame(QRectF(0, 0, kPage.width(), kPage.height()));
        window.setContentView(controller.view());
        controller.activateView(true, nullptr, std::nullopt);
        // Expands the first object of the current collection, so its laps appear as rows on the
        // page.
        controller.outlineView()->expandItem(QVariant::fromValue(platform::ObjectRef(controller.currentObjectCollection().first())));
        window.orderFront();
        // Lets pending events run before any timing starts.
        QCoreApplication::processEvents();
    }
    // The widget that holds the rows; the benchmarks size their images by it and render it.
    QWidget* viewport() const { return controller.outlineView()->qtView()->viewport(); }
};

void BM_PaintOnePageOfRows(benchmark::State& state)
{
    Outline outline;
    // Allocated once, outside the loop, so each iteration times only the fill and the render.
    QImage image(outline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Read once: nothing scrolls here, so every iteration paints this same range.
    const auto [first, last] = outline.controller.outlineView()->visibleRowRange();
    for (auto _ : state) {
        image.fill(Qt::white);
        outline.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    // The range is inclusive: first 0 and last 39 count as 40 rows.
    state.counters["rows"] = last - first + 1;
    // A page with fewer rows would time less work than the benchmark claims, so the result is
    // marked as failed.
    if (last - first + 1 < 40)
        state.SkipWithError("fewer than 40 rows show");
}
BENCHMARK(BM_PaintOnePageOfRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One step of scrolling down by a page: the next 40 rows, none of them drawn before (the
// outline is taken back to the top only after the last page, where the rows are drawn again).
void BM_ScrollOnePage(benchmark::State& state)
{
    Outline outline;
    QImage image(outline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* scroller = outline.controller.outlineView()->qtView()->verticalScrollBar();
    long long rows = 0;
    for (auto _ : state) {
        // One page step further down; past the maximum the scroller goes back to 0.
        const int next = scroller->value() + scroller->pageStep();
        scroller->setValue(next > scroller->maximum() ? 0 : next);
        image.fill(Qt::white);
        outline.viewport()->render(&image);
        const auto [first, last] = outline.controller.outlineView()->visibleRowRange();
        // Summed over every step, and divided by the iterations below into the mean rows per step.
        rows += last - first + 1;
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
    // Also requires room for at least 100 page steps, so many pages of rows not drawn before come
    // before any wrap to the top.
    if (rows / state.iterations() < 40 || scroller->maximum() < 100 * scroller->pageStep())
        state.SkipWithError("each step must show a new page of at least 40 rows");
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reference: the same number of cells as plain text, with one font and no table.
void BM_ReferencePlainTextOfAPage(benchmark::State& state)
{
    // 15 texts in 40 rows make 600 drawText calls; the columns are 80 points apart, ending at
    // 1,200, within the 1,280 width.
    QImage image(kPage, QImage::Format_ARGB32_Premultiplied);
    const QStringList texts{"Jan 13, 2026", "18:30", "NO", "Vestland", "Bergen", "Place 12", "4:30:00", "14.30",
                            "3.2",          "18:53", "240", "144",      "1050",   "85",       ""};
    for (auto _ : state) {
        image.fill(Qt::white);
        // The painter is made inside the loop and ends with each iteration, so the next fill never
        // happens while a painter is active on the image.
        QPainter painter(&image);
        for (int row = 0; row < 40; ++row)
            for (int column = 0; column < texts.size(); ++column)
                painter.drawText(QRectF(column * 80, 20 + row * 18, 78, 18), Qt::AlignLeft | Qt::AlignVCenter, texts.at(column));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ReferencePlainTextOfAPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ResortByDistance(benchmark::State& state)
{
    Outline outline;
    platform::OutlineView& table = *outline.controller.outlineView();
    // The direction flips every iteration, so each call reverses the order it finds instead of
    // sorting rows already in order.
    bool ascending = true;
    for (auto _ : state) {
        table.setSortDescriptors({std::make_shared<platform::SortDescriptor>(QStringLiteral("distance"), ascending)});
        ascending = !ascending;
    }
    // The whole work: every activity arranged, and in order.
    const auto arranged = outline.controller.currentObjectCollection();
    // The loop flips ascending after each call, so the last direction set is its opposite.
    const bool lastAscending = !ascending;
    const bool sorted = std::is_sorted(arranged.begin(), arranged.end(), [&](const auto& a, const auto& b) {
        // A missing distance counts as -1, which puts it first when ascending.
        const double da = static_cast<Activity&>(*a).distance().value_or(-1), db = static_cast<Activity&>(*b).distance().value_or(-1);
        return lastAscending ? da < db : da > db;
    });
    // The arranged rows must match the store's count and hold at least kActivities, so nothing was
    // filtered out or lost.
    if (arranged.size() != document().fixture.data->countOfActivities() || arranged.size() < kActivities || !sorted)
        state.SkipWithError("the rows are not sorted by distance");
}
BENCHMARK(BM_ResortByDistance)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reference: a stable sort of the same activities by their distance, read directly.
void BM_ReferenceStableSortByDistance(benchmark::State& state)
{
    // A copy of the store's list, sorted in place each iteration; with the alternating direction
    // below, each sort undoes the previous one.
    auto activities = document().fixture.data->activities(); // the same set the outline sorts
    bool ascending = true;
    for (auto _ : state) {
        // A stable sort, so activities with equal distance keep their order from the previous
        // pass.
        std::stable_sort(activities.begin(), activities.end(), [&](const auto& a, const auto& b) {
            const double da = a->distance().value_or(-1), db = b->distance().value_or(-1);
            return ascending ? da < db : da > db;
        });
        ascending = !ascending;
        benchmark::DoNotOptimize(activities.data());
    }
}
BENCHMARK(BM_ReferenceStableSortByDistance)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
