#pragma once
// The main body of every benchmark that needs a Qt application: offscreen, so it runs without a
// display, with an optional set-up (class registration) before the benchmarks start.
#include <QByteArray>
#include <benchmark/benchmark.h>

#include <functional>

namespace tarvik::bench {

template <typename Application>
int runOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Maps in benchmarks load no tiles from the open tile hosts.
    if (qEnvironmentVariableIsEmpty("TARVIK_TILE_HOST_OVERRIDE"))
        qputenv("TARVIK_TILE_HOST_OVERRIDE", "off");
    Application application(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tarvik::bench
