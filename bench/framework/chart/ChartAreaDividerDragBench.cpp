// A 1600×900 main area split into four stacked leaves, each showing a 100,000-point noisy line
// (fill, zone bands, grid, both axes) under its scope bar, rendered as the layer host renders
// it (the layer tree into a kept image at scale 1). Measured: one step of dragging the divider
// between the second and third leaf by 3 points (new spaces, the layout of the whole tree in
// one transaction, every controller fitted again, the changed layers drawn, the tree rendered);
// the reference in the same run is the render of the same tree with nothing changed. Also: the
// layout part of a step without drawing.
#include "bench/framework/chart/NoisyHeartRateSeries.h"
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kPoints = 100000;
constexpr double kWidth = 1600;
constexpr double kHeight = 900;
constexpr qint64 kDividerIndex = 2;

struct AreaScene {
    AreaScene()
        : preferences(std::make_shared<QZChartPreferences>()), root(platform::Layer::make()),
          image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied)
    {
        preferences->setShowGridLines(true);
        {
            platform::ScopedTransaction still(true);
            root->setAnchorPoint(QPointF(0, 0));
            root->setBounds(QRectF(0, 0, kWidth, kHeight));
        }
        mainArea = QZChartMainArea::make(preferences, nullptr, root);
        mainArea->setFrame(QRectF(0, 0, kWidth, kHeight));
        std::vector<std::shared_ptr<QZChartSeries>> series;
        for (int i = 0; i < 4; ++i) {
            series.push_back(noisyHeartRateSeries(kPoints));
            series.back()->setTitle(QStringLiteral("Heart rate %1").arg(i + 1));
            mainArea->addSeries(series.back());
        }
        mainArea->arrangePointsEvenly(series, true);
        mainArea->layout(true);
        render();
    }
    void render()
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(0, kHeight);
        painter.scale(1, -1);
        platform::LayerRenderer::render(painter, *root);
    }
    // The divider's current height in the main area.
    double dividerY() const { return mainArea->areas()[kDividerIndex]->frame().y(); }
    bool everyLayerDrawn() const
    {
        for (const auto& leaf : mainArea->areas())
            for (const auto& controller : leaf->displayControllers())
                for (const platform::LayerRef& layer : {controller->contentLayer(), controller->verticalAxisLayer()})
                    if (layer->needsDisplay() && !layer->isHidden())
                        return false;
        return true;
    }

    std::shared_ptr<QZChartPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZChartMainArea> mainArea;
    QImage image;
};

AreaScene& scene()
{
    static AreaScene shared;
    return shared;
}

void BM_DividerDragStep(benchmark::State& state)
{
    AreaScene& s = scene();
    double step = 3;
    qint64 moved = 0;
    for (auto _ : state) {
        step = -step;
        const double before = s.dividerY();
        const QPointF from(100, before);
        const QPointF reached = s.mainArea->resizeAreasAtIndex(kDividerIndex, from, from + QPointF(0, step));
        moved += reached != from && s.dividerY() != before ? 1 : 0;
        s.render();
    }
    if (moved != qint64(state.iterations()) || !s.everyLayerDrawn())
        state.SkipWithError("a step did not move the divider or left a layer undrawn");
    state.counters["leaves"] = double(s.mainArea->areas().size());
}
BENCHMARK(BM_DividerDragStep)->Unit(benchmark::kMillisecond);

// The layout part of a step alone: new spaces, layout and fitting, nothing drawn.
void BM_DividerDragLayoutOnly(benchmark::State& state)
{
    AreaScene& s = scene();
    double step = 3;
    qint64 moved = 0;
    for (auto _ : state) {
        step = -step;
        const QPointF from(100, s.dividerY());
        moved += s.mainArea->resizeAreasAtIndex(kDividerIndex, from, from + QPointF(0, step)) != from ? 1 : 0;
    }
    if (moved != qint64(state.iterations()))
        state.SkipWithError("a step did not move the divider");
    s.render();
}
BENCHMARK(BM_DividerDragLayoutOnly)->Unit(benchmark::kMillisecond);

// The reference: the same tree rendered with nothing changed.
void BM_ReferenceRenderUnchanged(benchmark::State& state)
{
    AreaScene& s = scene();
    for (auto _ : state)
        s.render();
    if (!s.everyLayerDrawn())
        state.SkipWithError("a layer was left to draw");
}
BENCHMARK(BM_ReferenceRenderUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
