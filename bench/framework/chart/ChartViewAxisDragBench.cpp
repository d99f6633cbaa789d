// A 1920×1080 chart view with three areas arranged automatically: one holding the 360,000-point
// noisy line, two holding 10,000-point lines, synchronized scrolling on, zoom 4, rendered as the
// layer host renders it (the view's layer tree into a kept image at scale 1). Measured: one step
// of dragging the big series' horizontal axis by 7 points, from the mouse-dragged event the view
// receives to the rendered frame (the main area's routing, the scroll, every synchronized
// controller scrolled and drawn again, the tree rendered). The reference in the same run is the
// same step on the display controller of the 360,000-point series alone, at the size it has in
// the chart view, in a parent layer of its own.
#include "bench/framework/chart/NoisyHeartRateSeries.h"
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/chart/QZChartView.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr double kViewWidth = 1920;
constexpr double kViewHeight = 1080;
constexpr double kStep = 7;

void renderLayerInto(QImage& image, platform::Layer& root)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, image.height());
    painter.scale(1, -1);
    platform::LayerRenderer::render(painter, root);
}

platform::Event mouseEvent(platform::EventType type, QPointF location, double timestamp)
{
    platform::Event event(type);
    event.setLocationInWindow(location);
    event.setTimestamp(timestamp);
    event.setClickCount(1);
    return event;
}

bool contentDrawn(const QZChartSeriesDisplayController& controller)
{
    for (const platform::LayerRef& layer : {controller.contentLayer(), controller.horizontalAxisLayer()})
        if (layer->needsDisplay() && !layer->isHidden())
            return false;
    return true;
}

// The chart view, its horizontal axis pressed where the big series shows it.
struct ViewScene {
    ViewScene() : view(QRectF(0, 0, kViewWidth, kViewHeight)), image(int(kViewWidth), int(kViewHeight), QImage::Format_ARGB32_Premultiplied)
    {
        view.preferences()->setShowGridLines(true);
        view.preferences()->setUsesSynchronizedScrolling(true);
        view.preferences()->setHorizontalZoom(4);
        big = noisyHeartRateSeries();
        big->setTitle(QStringLiteral("Heart rate"));
        view.addSeries(big);
        for (int i = 0; i < 2; ++i) {
            small.push_back(noisyHeartRateSeries(10000));
            small.back()->setTitle(QStringLiteral("Series %1").arg(i + 2));
            view.addSeries(small.back());
        }
        view.displayWithLayout(nullptr);
        QZChartMainArea& main = *view.mainArea();
        area = main.areaForSeries(big.get());
        controller = area->displayControllerForSeries(big.get());
        const QRectF axis = controller->horizontalAxisLayerFrame();
        grip = area->layer()->convertPointTo(QPointF(axis.center().x() - 200, axis.center().y()), main.layer().get());
        // Midway, so that drags both ways scroll.
        view.preferences()->setHorizontalScrollOffsetFactor(0.5);
        renderLayerInto(image, *view.layer());
        view.mouseDown(mouseEvent(platform::EventType::LeftMouseDown, grip, 0.0));
    }
    bool everyControllerDrawn() const
    {
        for (const auto& series : {big, small[0], small[1]})
            if (!contentDrawn(*view.controllerForSeries(series.get())))
                return false;
        return true;
    }

    QZChartView view;
    std::shared_ptr<QZChartSeries> big;
    std::vector<std::shared_ptr<QZChartSeries>> small;
    QZChartArea* area = nullptr;
    QZChartSeriesDisplayController* controller = nullptr;
    QPointF grip;
    double step = kStep; // kept across runs: the pointer goes on from where it is
    QImage image;
};

// The big series' controller alone, at its size in the chart view.
struct ControllerScene {
    explicit ControllerScene(const QRectF& frame)
        : preferences(std::make_shared<QZChartPreferences>()), root(platform::Layer::make()),
          image(int(frame.width()), int(frame.height()), QImage::Format_ARGB32_Premultiplied)
    {
        preferences->setShowGridLines(true);
        preferences->setUsesSynchronizedScrolling(true);
        preferences->setHorizontalZoom(4);
        {
            platform::ScopedTransaction still(true);
            root->setAnchorPoint(QPointF(0, 0));
            root->setBounds(QRectF(QPointF(0, 0), frame.size()));
        }
        controller = std::make_shared<QZChartSeriesDisplayController>(noisyHeartRateSeries(), preferences, root, root);
        const QRectF local(QPointF(0, 0), frame.size());
        controller->prepareFitInFrame(local);
        controller->resetHorizontalAxisHeight(controller->horizontalAxis().height());
        controller->prepareVerticalAxisInFrame(local);
        controller->fitInFrame(local, controller->verticalAxis().width(), 0);
        controller->applyLayerFrames(true, controller.get());
        preferences->setHorizontalScrollOffsetFactor(0.5);
        renderLayerInto(image, *root);
        const QRectF axis = controller->horizontalAxisLayerFrame();
        grip = QPointF(axis.center().x() - 200, axis.center().y());
        controller->respondToClickOrTapAtPoint(grip, nullptr);
    }

    std::shared_ptr<QZChartPreferences> preferences;
    platform::LayerRef root;
    std::shared_ptr<QZChartSeriesDisplayController> controller;
    QPointF grip;
    double step = kStep;
    QImage image;
};

ViewScene& viewScene()
{
    static ViewScene shared;
    return shared;
}

void BM_ChartViewAxisDragStep(benchmark::State& state)
{
    ViewScene& s = viewScene();
    double& step = s.step;
    double timestamp = 0.0;
    qint64 followed = 0;
    for (auto _ : state) {
        step = -step;
        timestamp += 0.016;
        const QPointF before = s.view.controllerForSeries(s.small[1].get())->scrollOffset();
        const QPointF bigBefore = s.controller->scrollOffset();
        s.view.mouseDragged(mouseEvent(platform::EventType::LeftMouseDragged, s.grip + QPointF(step, 0), timestamp));
        renderLayerInto(s.image, *s.view.layer());
        if (s.controller->scrollOffset() == bigBefore)
            state.SkipWithError("the big series did not scroll");
        followed += s.view.controllerForSeries(s.small[1].get())->scrollOffset() != before ? 1 : 0;
    }
    if (followed != qint64(state.iterations()) || !s.everyControllerDrawn())
        state.SkipWithError("a synchronized controller was left behind or undrawn");
    state.counters["areas"] = double(s.view.mainArea()->areas().size());
}
BENCHMARK(BM_ChartViewAxisDragStep)->Unit(benchmark::kMillisecond);

// The reference: the same drag step on the big series' controller alone.
void BM_ReferenceControllerAxisDragStep(benchmark::State& state)
{
    static ControllerScene s(viewScene().area->seriesDisplayFrame());
    double& step = s.step;
    double timestamp = 0.0;
    for (auto _ : state) {
        step = -step;
        timestamp += 0.016;
        const QPointF before = s.controller->scrollOffset();
        s.controller->respondToMouseDragToPoint(s.grip + QPointF(step, 0), timestamp, nullptr);
        renderLayerInto(s.image, *s.root);
        if (s.controller->scrollOffset() == before)
            state.SkipWithError("the series did not scroll");
    }
    if (!contentDrawn(*s.controller))
        state.SkipWithError("a layer was left undrawn");
}
BENCHMARK(BM_ReferenceControllerAxisDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
