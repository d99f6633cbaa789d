// A track thumbnail of a 100,000-point track, beside the extents pass over the same points, and
// the grid's section enumeration of 10,000 activities grouped by month, beside reading their dates.
#include "bench/support/OffscreenBenchmarks.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/ModelRegistration.h"
#include "src/views/ActivityCollectionSections.h"
#include "src/views/ActivityTrackDrawer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {

const Track& longTrack()
{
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
        const platform::Image image = TrackThumbnailRenderer::thumbnail(longTrack(), QSizeF(91, 90));
        if (image.isNull())
            std::abort(); // the whole work must be done
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Thumbnail100kPoints)->Unit(benchmark::kMillisecond);

void BM_ReferenceExtentsOf100kPoints(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GeoMapExtents::geoMapExtentsWithTrack(longTrack()));
}
BENCHMARK(BM_ReferenceExtentsOf100kPoints)->Unit(benchmark::kMillisecond);

const QList<platform::Ref<Activity>>& manyActivities()
{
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
    ActivityCollectionSectionIndex index(QStringLiteral("dateGroup"));
    for (auto _ : state) {
        index.reset();
        for (const auto& activity : manyActivities())
            benchmark::DoNotOptimize(index.makeSectionIndexEntryForActivity(activity));
        if (index.sections().size() < 100)
            std::abort();
    }
}
BENCHMARK(BM_SectionEnumeration10kByMonth)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadingDates10k(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const auto& activity : manyActivities())
            sum += activity->date() ? activity->date()->timeIntervalSinceReferenceDate() : 0.0;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReferenceReadingDates10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { registerModelClasses(); });
}
