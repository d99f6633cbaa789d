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
    Application application(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tarvik::bench
