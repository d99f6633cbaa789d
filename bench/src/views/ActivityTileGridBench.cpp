// A track thumbnail of a 100,000-point track, beside the extents pass over the same points; the
// grid's section enumeration of 10,000 activities grouped by month, beside reading their dates;
// and the frames of the tile grid of those activities (1,000 with 5,000-point tracks) at
// 1920 x 1080 while it scrolls one screen per second, beside frames that only composite the
// tiles already drawn.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/ArrayController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/WeatherData.h"
#include "src/views/ActivityCollectionSections.h"
#include "src/views/ActivityCollectionViewController.h"
#include "src/views/ActivityTrackDrawer.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

const Track& longTrack()
{
    // Built once, on first use: 100,000 points on a closed loop as t runs from 0 to just under 2π;
    // the first coordinate is 60.3 ± 0.05 with a ripple of 0.01 at 17 times the rate, the second
    // 5.3 ± 0.1, and the remaining values are fixed or empty.
    static const Track track = [] {
        Track points;
        constexpr int kPoints = 100000;
        for (int i = 0; i < kPoints; ++i) {
            const double t = 2 * M_PI * i / kPoints;
            points.emplace_back(std::nullopt, double(i), 60.3 + 0.05 * std::sin(t) + 0.01 * std::sin(17 * t),
                                5.3 + 0.1 * std::cos(t), 20.0, TrackPointNumber(), TrackPointNumber(),
                                TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber());
        }
        return points;
    }();
    return track;
}

void BM_Thumbnail100kPoints(benchmark::State& state)
{
    for (auto _ : state) {
        // A null image means the renderer returned without drawing, so the run stops instead of
        // timing less work.
        const platform::Image image = TrackThumbnailRenderer::thumbnail(longTrack(), QSizeF(91, 90));
        if (image.isNull())
            std::abort(); // the whole work must be done
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Thumbnail100kPoints)->Unit(benchmark::kMillisecond);

void BM_ReferenceExtentsOf100kPoints(benchmark::State& state)
{
    // Reads the same 100,000 points once for their extents, giving a floor against which to set
    // the thumbnail.
    for (auto _ : state)
        benchmark::DoNotOptimize(GeoMapExtents::geoMapExtentsWithTrack(longTrack()));
}
BENCHMARK(BM_ReferenceExtentsOf100kPoints)->Unit(benchmark::kMillisecond);

const QList<platform::Ref<Activity>>& manyActivities()
{
    // Dates run backwards from i = 0, half a day apart; every third activity (i = 0, 3, 6, ...) is
    // "Biking" and the rest are "Running".
    static const QList<platform::Ref<Activity>> activities = [] {
        QList<platform::Ref<Activity>> list;
        for (int i = 0; i < 10000; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(platform::Date(788947200.0 + (10000 - i) * 43200.0));
            activity->setActivityTypeId(i % 3 ? QStringLiteral("Running") : QStringLiteral("Biking"));
            list << activity;
        }
        return list;
    }();
    return activities;
}

void BM_SectionEnumeration10kByMonth(benchmark::State& state)
{
    // Keyed by "dateGroup"; reset at the top of each iteration, so every pass builds all sections
    // from empty.
    ActivityCollectionSectionIndex index(QStringLiteral("dateGroup"));
    for (auto _ : state) {
        index.reset();
        for (const auto& activity : manyActivities())
            benchmark::DoNotOptimize(index.makeSectionIndexEntryForActivity(activity));
        // Half a day apart, 10,000 activities span 5,000 days, about 164 months, so fewer than 100
        // sections means the grouping did not happen.
        if (index.sections().size() < 100)
            std::abort();
    }
}
BENCHMARK(BM_SectionEnumeration10kByMonth)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadingDates10k(benchmark::State& state)
{
    for (auto _ : state) {
        // An activity without a date adds 0.
        double sum = 0;
        for (const auto& activity : manyActivities())
            sum += activity->date() ? activity->date()->timeIntervalSinceReferenceDate() : 0.0;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReferenceReadingDates10k)->Unit(benchmark::kMillisecond);

// The grid's document: 10,000 activities two a day, every tenth with a 5,000-point track.
struct GridDocument {
    // Dates step back half a day per activity; distances run from 5,000 to 41,000 and durations
    // from 1,800 to 8,040; every fifth is tagged "race", and weather is set only where weatherData
    // returns an object.
    GridDocument()
    {
        data = TarvikData::makeNew();
        data->preferences()->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
        const QString types[] = {QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Swimming"),
                                 QStringLiteral("Hiking")};
        for (int i = 0; i < 10000; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(platform::Date(788947200.0 - i * 43200.0));
            activity->setActivityTypeId(types[i % 4]);
            activity->setDistance(5000.0 + (i % 37) * 1000.0);
            activity->setDuration(1800.0 + (i % 53) * 120.0);
            // Both values were set just above, so the dereferences read them.
            activity->setAverageSpeed(*activity->distance() / *activity->duration());
            activity->setAverageHeartrate(120.0 + i % 40);
            activity->setAscent(10.0 * (i % 30));
            activity->setCalories(300.0 + i % 700);
            activity->setLocation(QStringLiteral("Loop %1").arg(i % 17));
            activity->setRegionInfoCountryCode(QStringLiteral("NO"));
            activity->setRegionInfoDivision(QStringLiteral("Vestland"));
            activity->setTags(i % 5 ? QStringList{} : QStringList{QStringLiteral("race")});
            if (auto weather = activity->weatherData()) {
                weather->setTemperature(i % 25);
                weather->setCondition(QStringLiteral("overcast"));
            }
            // Every tenth activity, 1,000 in all, gets a 5,000-point track; the i in the ripple's
            // phase makes each track a different shape.
            if (i % 10 == 0) {
                auto track = std::make_shared<Track>();
                track->reserve(5000);
                for (int p = 0; p < 5000; ++p) {
                    const double t = 2 * M_PI * p / 5000;
                    track->emplace_back(std::nullopt, double(p), 60.3 + 0.02 * std::sin(t) + 0.004 * std::sin(9 * t + i),
                                        5.3 + 0.04 * std::cos(t), 20.0, TrackPointNumber(), TrackPointNumber(),
                                        TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber());
                }
                // Extents and track flags are recalculated after the track is set, so they are
                // computed from these points.
                activity->setTrack(track);
                activity->recalculateExtentsAndStartEndLocation();
                activity->updateTrackFlags();
            }
            objects << activity;
        }
    }
    TarvikData::Ref data;
    // Handed to the grid as its content.
    QList<platform::ObjectRef> objects;
};

constexpr QSizeF kScreen(1920, 1080);
// Ten screens at 60 frames each make 600 timed frames per iteration.
constexpr int kFramesPerScreen = 60;
constexpr int kScreens = 10;

// Renders one frame of the grid into the window's back buffer, as the window would.
void renderFrame(QZCollectionView& view, QImage& buffer)
{
    // The background is filled every frame, so nothing from the previous frame is left in the
    // buffer.
    buffer.fill(QColor(236, 236, 236));
    QPainter painter(&buffer);
    // Translating by the height and then scaling y by -1 flips the axis: a layer point at y 0
    // lands on the buffer's bottom row.
    painter.translate(0.0, kScreen.height());
    painter.scale(1.0, -1.0);
    platform::LayerRenderer::render(painter, *view.controller()->containerLayer());
}

double threadCpuMilliseconds()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's CPU time; 2 s and 500,000 ns give
    // 2,000.5 ms.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One frame per 1/60 s, `step` points further each; reports the worst and the mean frame, in
// wall time and in the main thread's CPU time (what other processes on a loaded machine take
// from the frame is in the first, not in the second).
void scrollFrames(benchmark::State& state, double step)
{
    // Static, so the document is built once and shared by both benchmarks, while each call makes
    // its own grid controller.
    static GridDocument document;
    ActivityCollectionViewController grid(document.data);
    grid.contentObjectsController()->setContent(document.objects);
    QZCollectionView& view = *grid.collectionV();
    view.setFrameSize(kScreen);
    QImage buffer(kScreen.toSize(), QImage::Format_ARGB32_Premultiplied);
    // The first render comes before the check; scrollOffsetMax must then reach ten screens, 10,800
    // points.
    renderFrame(view, buffer);
    if (grid.sectionIndex().sections().size() < 100 || view.controller()->scrollOffsetMax() < kScreens * kScreen.height())
        std::abort(); // the whole grid must be there
    // Filled across every iteration, so with three iterations the statistics cover 1,800 frames.
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        // Going back to the top and rendering there is outside the timed frames, so each iteration
        // starts from the same state.
        view.controller()->setScrollOffset(0.0);
        renderFrame(view, buffer);
        for (int frame = 1; frame <= kScreens * kFramesPerScreen; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadCpuMilliseconds();
            // With a step of 18, frame 600 lands at 10,800, exactly ten screens down.
            view.controller()->setScrollOffset(frame * step);
            renderFrame(view, buffer);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            cpu.push_back(threadCpuMilliseconds() - startCpu);
            wall.push_back(ms);
        }
        // The final offset must equal 600 steps, and at least 40 activities must be observed, or
        // the frames did not do the work they claim.
        if (view.controller()->scrollOffset() != kScreens * kFramesPerScreen * step || grid.observedActivityCount() < 40)
            std::abort();
    }
    // Takes the vector by value, so the nth_element reordering leaves the caller's samples as they
    // were; the index is p times (n - 1), truncated: with 1,800 frames, 0.99 picks index 1,781 and
    // 1.0 the largest.
    auto percentile = [](std::vector<double> times, double p) {
        auto at = times.begin() + std::ptrdiff_t(p * double(times.size() - 1));
        std::nth_element(times.begin(), at, times.end());
        return *at;
    };
    state.counters["frames"] = double(wall.size());
    state.counters["mean_ms"] = std::accumulate(wall.begin(), wall.end(), 0.0) / double(wall.size());
    state.counters["p99_ms"] = percentile(wall, 0.99);
    state.counters["worst_ms"] = percentile(wall, 1.0);
    // A frame counts as late at 16 ms or more.
    state.counters["late_frames"] = double(std::count_if(wall.begin(), wall.end(), [](double ms) { return ms >= 16.0; }));
    state.counters["p99_cpu_ms"] = percentile(cpu, 0.99);
    state.counters["worst_cpu_ms"] = percentile(cpu, 1.0);
}

void BM_GridScrollingOneScreenPerSecond(benchmark::State& state)
{
    // 1,080 / 60 = 18 points per frame, so one screen passes every 60 frames.
    scrollFrames(state, kScreen.height() / kFramesPerScreen);
}
BENCHMARK(BM_GridScrollingOneScreenPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceGridFramesWithoutScrolling(benchmark::State& state)
{
    // With a step of 0 every frame stays at offset 0.
    scrollFrames(state, 0.0);
}
BENCHMARK(BM_ReferenceGridFramesWithoutScrolling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The lambda carries the registrations of the model and library classes and of TarvikData's
    // coding to the runner.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
    });
}
