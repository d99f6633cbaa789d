#pragma once

// What the calculation benchmarks share: the long ride they run on, the plain geodesic pass they
// are measured against, and their main().
#include "fixtures/RecordedRide.h"
#include "fixtures/SyntheticTrack.h"

#include "framework/map/QZMapCoordinate.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace tarvik::bench {

// The real ride repeated end to end, or a synthetic ride of loops and climbs without it.
inline Track longRide(qsizetype points)
{
    const Track ride = test::readRecordedRide(QStringLiteral(TARVIK_TESTDATA_DIR "/")
                                              + QString::fromLatin1(test::kRecordedRideSample));
    if (!ride.empty())
        return test::repeatedRide(ride, points);
    return test::SyntheticTrack()
        .loop(double(points - 1), 8.0, 25000.0)
        .altitude([](double seconds) { return 400.0 + 120.0 * std::sin(seconds / 900.0); })
        .heartrate([](double seconds) { return 130.0 + 20.0 * std::sin(seconds / 600.0); })
        .build();
}

// The geodesic distances between consecutive points, summed: the reference of every benchmark.
inline void measureGeodesicPass(benchmark::State& state, const Track& track)
{
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t index = 1; index < track.size(); ++index)
            sum += QZMapGeodesicDistance(track[index - 1].coordinate().latitude(), track[index - 1].coordinate().longitude(),
                                         track[index].coordinate().latitude(), track[index].coordinate().longitude());
        if (!(sum > 0.0))
            std::abort();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * qint64(track.size()));
}

inline int runBenchmarks(int argc, char** argv)
{
    // The unit options come from preferences of their own, never the user's.
    QTemporaryDir defaultsFolder;
    qputenv("TARVIK_USER_DEFAULTS", defaultsFolder.filePath(QStringLiteral("Tarvik.plist")).toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace tarvik::bench
