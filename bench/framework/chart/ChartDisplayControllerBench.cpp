// A 1920×400 series display controller showing a 360,000-point noisy line (fill, zone bands,
// grid, both axes) at zoom 4 with a selection and a highlighted point, rendered as the layer host
// renders it (the layer tree into a kept image at scale 1). Measured: one scroll step (offset,
// content, selection, highlight and horizontal-axis layers drawn again, the tree rendered) and
// one zoom step (labels, thinning for the new width, coordinates, the layers drawn again,
// the tree rendered); the reference in the same run is the render of the same tree with
// nothing changed.
#include "bench/framework/chart/NoisyHeartRateSeries.h"
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr qint64 kPoints = 360000;
constexpr double kWidth = 1920;
constexpr double kHeight = 400;


// The controller in its parent layer, laid out in the five steps, with a selection and a
// highlighted point, rendered once so that every layer holds its contents.
struct DisplayScene {
    DisplayScene()
        : preferences(std::make_shared<QZChartPreferences>()), root(platform::Layer::make()),
          image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied)
    {
        preferences->setShowGridLines(true);
        preferences->setHorizontalZoom(4);
        auto series = noisyHeartRateSeries();
        {
            platform::ScopedTransaction still(true);
            root->setBounds(QRectF(0, 0, kWidth, kHeight));
            root->setBackgroundColor(QZColors::lightViewBackgroundGradientStartColor());
        }
        controller = std::make_shared<QZChartSeriesDisplayController>(series, preferences, root, root);
        const QRectF frame(0, 0, kWidth, kHeight);
        controller->prepareFitInFrame(frame);
        controller->resetHorizontalAxisHeight(controller->horizontalAxis().height());
        controller->prepareVerticalAxisInFrame(frame);
        controller->fitInFrame(frame, controller->verticalAxis().width(), 0);
        controller->applyLayerFrames(true, controller.get());
        controller->setNewScrollOffset(QPointF(-3000, 0));
        controller->startSelectionWithIdentifier(QVariant(), series, series->pointAtIndex(100000),
                                                 series->pointAtIndex(110000), false, true, true);
        highlight();
    }
    // A zoom clears the highlight; the scroll and the reference show one.
    void highlight()
    {
        controller->updateHighlightPoint(controller->series()->pointAtIndex(104000), 0);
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
    bool everyLayerDrawn() const
    {
        for (const platform::LayerRef& layer : {controller->contentLayer(), controller->selectionLayer(),
                                                controller->highlightLayer(), controller->horizontalAxisLayer()})
            if (layer->needsDisplay() && !layer->isHidden())
                return false;
        return true;
    }
    qint64 backgroundPixels() const
    {
        const QRgb background = QZColors::lightViewBackgroundGradientStartColor().toQColor().rgba();
        qint64 count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                count += row[x] == background ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<QZChartPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZChartSeriesDisplayController> controller;
    QImage image;
};

DisplayScene& scene()
{
    static DisplayScene shared;
    return shared;
}

void BM_ScrollStep(benchmark::State& state)
{
    DisplayScene& s = scene();
    double step = 7;
    qint64 redraws = 0;
    for (auto _ : state) {
        step = -step;
        if (!s.controller->setNewScrollOffset(s.controller->scrollOffset() + QPointF(step, 0), true))
            state.SkipWithError("the offset did not change");
        redraws += s.controller->contentLayer()->needsDisplay() ? 1 : 0;
        s.render();
    }
    if (redraws != qint64(state.iterations()) || !s.everyLayerDrawn())
        state.SkipWithError("a step left a layer undrawn");
    state.counters["background_pixels"] = double(s.backgroundPixels());
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state)
{
    DisplayScene& s = scene();
    bool wider = false;
    for (auto _ : state) {
        wider = !wider;
        s.preferences->setHorizontalZoom(wider ? 4.2 : 4.0);
        s.render();
    }
    if (!s.everyLayerDrawn())
        state.SkipWithError("a step left a layer undrawn");
    state.counters["visible_points"] = double(std::count_if(
        s.controller->series()->pointsData().begin(), s.controller->series()->pointsData().end(),
        [](const std::shared_ptr<QZChartPoint>& point) { return point->visible; }));
    s.preferences->setHorizontalZoom(4.0);
    s.highlight();
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// The reference: the same tree rendered with nothing changed (every layer composites its kept contents).
void BM_ReferenceRenderUnchanged(benchmark::State& state)
{
    DisplayScene& s = scene();
    for (auto _ : state)
        s.render();
    if (!s.everyLayerDrawn())
        state.SkipWithError("a layer was left to draw");
    state.counters["background_pixels"] = double(s.backgroundPixels());
}
BENCHMARK(BM_ReferenceRenderUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
