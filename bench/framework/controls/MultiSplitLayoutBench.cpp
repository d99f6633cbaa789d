// One sizing and layout pass of a main-window-like tree of nine areas with a view in every
// leaf, as a hide or reveal runs it at every frame while the chart area's length changes.
// Goal: under 2 ms, a small part of a 60 Hz frame. The reference sets the same frames on the
// same views with plain View::setFrame calls, which is the floor the pass builds on.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>

using namespace platform;

namespace {

using Area = QZMultiSplitLayoutArea;
using Frames = std::vector<std::pair<View*, QRectF>>;

Area::Ref leaf(const QString& name, double space, double minimum, double maximum, double preferred)
{
    return Area::areaWithName(name, space, minimum, maximum, preferred, false, {}, {new View});
}

// Sidebar | main | inspector; main stacks the status line under the content; the content is the
// list beside the detail, which stacks the map under the chart.
struct MainWindowLayout {
    MainWindowLayout()
    {
        window = std::make_unique<Window>(QRectF(0, 0, 1400, 900));
        split = new QZMultiSplitView(QRectF(0, 0, 1400, 900));
        window->setContentView(split);
        auto detail = Area::areaWithName(QStringLiteral("detail"), 0.55, 0, 0, 0, true,
                                         {leaf("map", 0.5, 120, 0, 0), leaf("chart", 0.5, 120, 0, 0)});
        auto content = Area::areaWithName(QStringLiteral("content"), 1, 0, 0, 0, false, {leaf("list", 0.45, 200, 0, 0), detail});
        auto main = Area::areaWithName(QStringLiteral("main"), 1, 400, 0, 0, true, {leaf("status", 0.01, 24, 24, 24), content});
        split->addAreas({leaf("sidebar", 0.01, 150, 400, 220), main, leaf("inspector", 0.01, 200, 0, 260)}, false);
        window->orderFront();
        chart = split->areaWithName("chart");
        chart->setAnimating(true);
    }

    // Every view under the split view with its frame.
    Frames frames() const
    {
        Frames all;
        const std::function<void(View*)> collect = [&](View* view) {
            for (View* sub : view->subviews()) {
                all.emplace_back(sub, sub->frame());
                collect(sub);
            }
        };
        collect(split);
        return all;
    }

    std::unique_ptr<Window> window;
    QZMultiSplitView* split = nullptr;
    Area* chart = nullptr;
};

// The chart's lengths over a hide: from its full length down to nothing.
std::vector<double> hidingLengths()
{
    std::vector<double> lengths;
    for (int step = 0; step < 16; ++step)
        lengths.push_back(std::round(380.0 * (1.0 - step / 15.0)));
    return lengths;
}

bool sameFrames(const Frames& a, const Frames& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !rectEqual(a[i].second, b[i].second))
            return false;
    return true;
}

void BM_SizingAndLayoutPassPerAnimationFrame(benchmark::State& state)
{
    MainWindowLayout layout;
    const std::vector<double> lengths = hidingLengths();
    size_t step = 0;
    for (auto _ : state) {
        layout.chart->setAnimatedFixedSize(lengths[step++ % lengths.size()]);
        layout.split->updateViewFramesInArea(layout.split->root());
    }
    // Six clip views with their views and five dividers, all where the last step put them.
    const Frames reached = layout.frames();
    layout.split->updateViewFramesInArea(layout.split->root());
    if (layout.chart->frame().height() != lengths[(step - 1) % lengths.size()] || !sameFrames(reached, layout.frames())
        || reached.size() != 17)
        state.SkipWithError("every view must be laid out for the chart's length");
}
BENCHMARK(BM_SizingAndLayoutPassPerAnimationFrame)->Unit(benchmark::kMicrosecond);

void BM_ReferenceSettingTheSameFrames(benchmark::State& state)
{
    MainWindowLayout layout;
    const std::vector<double> lengths = hidingLengths();
    std::vector<Frames> steps;
    for (double length : lengths) {
        layout.chart->setAnimatedFixedSize(length);
        layout.split->updateViewFramesInArea(layout.split->root());
        steps.push_back(layout.frames());
    }
    size_t step = 0;
    for (auto _ : state)
        for (const auto& [view, frame] : steps[step++ % steps.size()])
            view->setFrame(frame);
    if (!sameFrames(layout.frames(), steps[(step - 1) % steps.size()]))
        state.SkipWithError("every view must take its frame");
}
BENCHMARK(BM_ReferenceSettingTheSameFrames)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
