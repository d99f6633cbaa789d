// Land-and-sea placeholder tiles (256 pixels) drawn from the shipped place index, over coasts,
// islands and inland at zoom 0 to 16. Reference in the same run: QPainter's plain antialiased fill
// of the same rings, unsimplified and uncut, onto the same tiles (no borders).
#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapLandSeaAtlas.h"
#include "framework/map/QZMapPackedRing.h"

#include "MapBenchFixtures.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Side in pixels of both the atlas tiles and the reference images.
constexpr int kSide = 256;

// The address of a tile at zoom z: column x and row y, each from 0 to 2^z − 1.
struct BenchTile {
    int z;
    qint64 x, y;
};

// Projects to Web Mercator's unit square: x runs from 0 at −180° to 1 at 180°, and y from 0 at the
// northern limit to 1 at the southern one. Latitude is clamped to ±85.0511° because the square
// ends there; for example, (0, 0) maps to (0.5, 0.5).
QPointF unitSquarePoint(double latitude, double longitude)
{
    const double limit = 85.0511287798;
    const double radians = std::clamp(latitude, -limit, limit) * M_PI / 180.0;
    return {(longitude + 180.0) / 360.0, (1.0 - std::asinh(std::tan(radians)) / M_PI) / 2.0};
}

// Coasts with fjords and islands, a busy border region and open sea, at every other zoom.
const std::vector<BenchTile>& benchTiles()
{
    static const std::vector<BenchTile> tiles = [] {
        // Each pair is latitude then longitude, passed in that order to unitSquarePoint.
        const QPointF places[] = {{53.6, 8.4},  {61.0, 5.2},   {37.6, 24.8},  {-2.0, 118.0},
                                  {38.2, -76.3}, {35.4, 139.8}, {47.6, 9.5},   {10.0, -140.0}};
        std::vector<BenchTile> result;
        for (const QPointF& place : places)
            for (int z = 0; z <= 16; z += 2) {
                const QPointF unit = unitSquarePoint(place.x(), place.y());
                // There are 2^z tiles per side, and truncation picks the tile; for example, at z =
                // 2 a unit x of 0.523 gives 2.09, so column 2.
                const double tiles = std::ldexp(1.0, z);
                result.push_back({z, qint64(unit.x() * tiles), qint64(unit.y() * tiles)});
            }
        return result;
    }();
    return tiles;
}

struct RawRing {
    QPolygonF points;
    QRectF bounds;
};

// Every ring of the index as the reference draws it: projected, nothing left out.
const std::vector<RawRing>& rawRings(QZMapCountryIndex& index)
{
    // Built on the first call only, from the index passed then; later calls return the same rings
    // whatever index they are given.
    static const std::vector<RawRing> rings = [&] {
        std::vector<RawRing> result;
        for (const QString& code : index.index().keys()) {
            const Ref<QZMapCountry> country = index.countryWithCode(code);
            // Codes for which no country comes back add no rings.
            if (!country)
                continue;
            for (const auto& division : country->divisions())
                for (const QByteArray& data : division->polygonsData()) {
                    RawRing ring;
                    for (qsizetype i = 0; i < QZMapPackedRing::vertexCount(data); ++i)
                        ring.points << unitSquarePoint(QZMapPackedRing::latitudeAt(data, i),
                                                       QZMapPackedRing::longitudeAt(data, i));
                    // Bounds in unit-square coordinates let each tile skip rings whose box misses
                    // it.
                    ring.bounds = ring.points.boundingRect();
                    result.push_back(std::move(ring));
                }
        }
        return result;
    }();
    return rings;
}

void BM_LandSeaTile(benchmark::State& state)
{
    const auto atlas = QZMapLandSeaAtlas::sharedAtlas();
    // Reading the rings and simplifying each zoom band happen once, on first need: timed on the
    // first run, outside the loop.
    static const std::pair<double, double> preparation = [&] {
        QElapsedTimer clock;
        clock.start();
        // The first use of the atlas is timed as the load of the rings.
        atlas->isEmpty();
        const double load = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        // Drawing every tile once builds the zoom bands, and that time is the second figure.
        for (const BenchTile& tile : benchTiles())
            atlas->tileImage(tile.z, tile.x, tile.y, kSide);
        return std::pair{load, double(clock.nsecsElapsed()) / 1e6};
    }();
    // Checked after preparation, since an empty atlas can draw nothing to compare.
    if (atlas->isEmpty()) {
        state.SkipWithError("the place index resources are missing");
        return;
    }
    QElapsedTimer timer;
    // The slowest tile, each timed on its own (best of five).
    double worstMs = 0;
    for (const BenchTile& tile : benchTiles()) {
        // Each tile keeps its fastest of five draws, so a single stall does not count; the worst
        // of these minima is reported.
        double best = 1e9;
        for (int repeat = 0; repeat < 5; ++repeat) {
            timer.restart();
            benchmark::DoNotOptimize(atlas->tileImage(tile.z, tile.x, tile.y, kSide));
            best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        }
        worstMs = std::max(worstMs, best);
    }

    qint64 drawn = 0;
    for (auto _ : state) {
        for (const BenchTile& tile : benchTiles()) {
            const QImage image = atlas->tileImage(tile.z, tile.x, tile.y, kSide);
            // A null image adds nothing, so the check after the loop catches any tile that was not
            // drawn.
            drawn += image.isNull() ? 0 : 1;
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    const qint64 tileCount = qint64(benchTiles().size());
    if (drawn != tileCount * qint64(state.iterations()))
        state.SkipWithError("a tile was not drawn");
    state.counters["tiles"] = double(tileCount);
    // An iteration-invariant rate divides tiles times iterations by the elapsed time; inverting it
    // gives the time per tile.
    state.counters["per_tile"] = benchmark::Counter(
        double(tileCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["worst_tile_ms"] = worstMs;
    state.counters["rings_load_ms"] = preparation.first;
    state.counters["bands_and_first_draw_ms"] = preparation.second;
    state.counters["vertices"] = double(atlas->vertexCount());
    state.counters["load_avg"] = tarvik::bench::loadAverage();
}
BENCHMARK(BM_LandSeaTile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFillUnsimplified(benchmark::State& state)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    if (!index) {
        state.SkipWithError("the place index resources are missing");
        return;
    }
    const std::vector<RawRing>& rings = rawRings(*index);
    // Computed with the same bounding-box filter as the timed loop, outside the timing, to check
    // afterwards that no ring was skipped.
    qint64 expectedVertices = 0;
    for (const BenchTile& tile : benchTiles()) {
        const double tiles = std::ldexp(1.0, tile.z);
        // The tile's square in unit coordinates; for example, z = 1 with tile (1, 0) gives x 0.5,
        // y 0 and side 0.5.
        const QRectF reach(tile.x / tiles, tile.y / tiles, 1.0 / tiles, 1.0 / tiles);
        for (const RawRing& ring : rings)
            if (ring.bounds.intersects(reach))
                expectedVertices += ring.points.size();
    }
    qint64 vertices = 0;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (const BenchTile& tile : benchTiles()) {
            const double tiles = std::ldexp(1.0, tile.z);
            const QRectF reach(tile.x / tiles, tile.y / tiles, 1.0 / tiles, 1.0 / tiles);
            image.fill(QZMapLandSeaAtlas::seaColor());
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(QZMapLandSeaAtlas::landColor()));
            // Unit square to tile pixels.
            painter.setTransform(QTransform(kSide * tiles, 0, 0, kSide * tiles, -tile.x * kSide, -tile.y * kSide));
            for (const RawRing& ring : rings) {
                // The test uses bounding boxes only, so a ring whose box reaches the tile is drawn
                // even when its outline misses the tile.
                if (!ring.bounds.intersects(reach))
                    continue;
                // Winding fill, so self-overlapping parts of a ring stay filled.
                painter.drawPolygon(ring.points, Qt::WindingFill);
                vertices += ring.points.size();
            }
            // The painter is ended before the pixels are handed to DoNotOptimize, so that handoff
            // follows all of this tile's drawing.
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    // Each pass must have drawn exactly the vertices counted above.
    if (vertices != expectedVertices * qint64(state.iterations()))
        state.SkipWithError("a ring was left out");
    const qint64 tileCount = qint64(benchTiles().size());
    state.counters["per_tile"] = benchmark::Counter(
        double(tileCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["vertices_per_pass"] = double(expectedVertices);
    state.counters["load_avg"] = tarvik::bench::loadAverage();
}
BENCHMARK(BM_PlainFillUnsimplified)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
