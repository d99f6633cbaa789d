// The pointer moving over a 1920 × 1080 map at zoom 12.4 with fifty tracks of 10,000 points
// each: every track looks for its nearest shown coordinate within 20 points and moves or hides
// its hover lens, as the map controller offers each mouse move to every track. The reference
// scans the same 500,000 map points, laid out flat, for the nearest one. Goal: at most 2 ms per
// mouse move. The gathered case starts every track at the centre, so that the pointer is
// within reach of all of them at once.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackController.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include "bench/support/OffscreenBenchmarks.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

constexpr QSize kHoverViewSize(1920, 1080);
constexpr double kHoverZoom = 12.4;
constexpr int kHoverTracks = 50;
constexpr int kHoverPointsPerTrack = 10000;
constexpr int kPointerPositions = 4096;

double hoverLoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0.0;
}

class HoverCursorCounter : public QZMapTrackControllerOwner {
public:
    void trackControllerSetCursor(const platform::Cursor&) override { ++changes; }
    qint64 changes = 0;
};

// A walk of about a metre and a half per point, wandering within its own part of the view.
QZMapTrackRef hoverWalkTrack(QRandomGenerator& random, const QZMap& map, bool gathered)
{
    auto track = std::make_shared<QZMapExtents::Track>();
    const QPointF start = gathered ? QPointF(random.bounded(40.0) + 940.0, random.bounded(40.0) + 520.0)
                                   : QPointF(random.bounded(1700.0) + 100.0, random.bounded(900.0) + 90.0);
    const Ref<QZMapCoordinate> origin = map.coordinateAtPoint(start);
    double latitude = origin->latitude(), longitude = origin->longitude();
    double heading = random.bounded(2.0 * M_PI);
    for (int i = 0; i < kHoverPointsPerTrack; ++i) {
        heading += random.bounded(0.2) - 0.1;
        latitude += 1.4e-5 * std::sin(heading);
        longitude += 2.1e-5 * std::cos(heading);
        track->push_back(QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude));
    }
    return track;
}

class HoverMap {
public:
    explicit HoverMap(bool gathered) : gathered(gathered), preferences(std::make_shared<QZMapPreferences>()), root(platform::Layer::make())
    {
        preferences->setTileLoadingDisabled(true);
        map = std::make_shared<QZMap>(preferences, QRectF(QPointF(), QSizeF(kHoverViewSize)));
        {
            platform::ScopedTransaction noAnimation(true);
            root->setBounds(QRectF(QPointF(), QSizeF(kHoverViewSize)));
        }
        map->setZoom(kHoverZoom);
        map->centerTo(QZMapCoordinate(50, 8));
        QRandomGenerator random(86);
        for (int i = 0; i < kHoverTracks; ++i)
            tracks.push_back(std::make_unique<QZMapTrackController>(preferences, map, &owner,
                                                                    hoverWalkTrack(random, *map, gathered), root.get(), nullptr,
                                                                    nullptr, nullptr));
        platform::ScopedTransaction noAnimation(true);
        for (const auto& track : tracks)
            track->updateTrackInFrame(QRectF(QPointF(), QSizeF(kHoverViewSize)), map->extents(), false, true);
    }
    // Half the positions a few points beside a track point (a hit), half anywhere in the view
    // (near the centre when gathered).
    std::vector<QPointF> pointerPath() const
    {
        QRandomGenerator random(87);
        std::vector<QPointF> path;
        for (int i = 0; i < kPointerPositions; ++i) {
            if (i % 2 == 0) {
                const auto& track = *tracks[size_t(random.bounded(kHoverTracks))]->track();
                const QPointF on = track[size_t(random.bounded(kHoverPointsPerTrack))]->mapPoint();
                path.push_back(on + QPointF(random.bounded(16.0) - 8.0, random.bounded(16.0) - 8.0));
            } else if (gathered) {
                path.push_back(QPointF(random.bounded(200.0) + 860.0, random.bounded(200.0) + 440.0));
            } else {
                path.push_back(QPointF(random.bounded(double(kHoverViewSize.width())),
                                       random.bounded(double(kHoverViewSize.height()))));
            }
        }
        return path;
    }

    bool gathered;
    std::shared_ptr<QZMapPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZMap> map;
    HoverCursorCounter owner;
    std::vector<std::unique_ptr<QZMapTrackController>> tracks;
};

void BM_TrackHoverMouseMove(benchmark::State& state)
{
    HoverMap map(state.range(0) != 0);
    const auto path = map.pointerPath();
    const platform::Event moved(platform::EventType::MouseMoved);
    const double load = hoverLoadAverage();
    size_t index = 0;
    qint64 taken = 0;
    for (auto _ : state) {
        const QPointF point = path[index++ % path.size()];
        platform::ScopedTransaction noAnimation(true);
        for (const auto& track : map.tracks)
            taken += track->respondToMoveToPoint(point, moved) ? 1 : 0;
    }
    state.counters["hits_per_move"] = double(taken) / double(state.iterations());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_TrackHoverMouseMove)->ArgName("gathered")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

// The nearest of all map points to the pointer, by a plain scan of a flat array.
void BM_PlainNearestPointScanReference(benchmark::State& state)
{
    HoverMap map(state.range(0) != 0);
    const auto path = map.pointerPath();
    std::vector<QPointF> points;
    for (const auto& track : map.tracks)
        for (const auto& coordinate : *track->track())
            points.push_back(coordinate->mapPoint());
    if (points.size() != size_t(kHoverTracks) * kHoverPointsPerTrack)
        state.SkipWithError("the reference would scan other points");
    // Both find a point within 20 of the same positions.
    for (size_t i = 0; i < 64; ++i) {
        double nearest = std::numeric_limits<double>::max();
        for (const QPointF p : points)
            nearest = std::min(nearest, (p.x() - path[i].x()) * (p.x() - path[i].x())
                                            + (p.y() - path[i].y()) * (p.y() - path[i].y()));
        bool anyTrackHit = false;
        for (const auto& track : map.tracks)
            anyTrackHit = anyTrackHit || track->mapCoordinateIndexNearPoint(path[i]) >= 0;
        // Thinning hides points, so the tracks may miss where a hidden point is near; never the reverse.
        if (anyTrackHit && nearest >= 400.0)
            state.SkipWithError("the tracks found a point the reference did not");
    }
    const double load = hoverLoadAverage();
    size_t index = 0;
    qint64 scanned = 0;
    for (auto _ : state) {
        const QPointF point = path[index++ % path.size()];
        double nearest = std::numeric_limits<double>::max();
        size_t found = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double dx = points[i].x() - point.x();
            const double dy = points[i].y() - point.y();
            const double distance = dx * dx + dy * dy;
            if (distance < nearest) {
                nearest = distance;
                found = i;
            }
        }
        scanned += qint64(points.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["points_per_move"] = double(scanned) / double(state.iterations());
    state.counters["load_avg"] = load;
}
BENCHMARK(BM_PlainNearestPointScanReference)
    ->ArgName("gathered")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
