/*
 * Times drawing a 1920 × 1080 frame of 2,000 small layers after 200 of them move. Scene builds the
 * tree once with a fixed random seed: odd layers are drawn by a shared Badge delegate, even ones
 * by colour and border alone. moveSome picks the next 200 layers in turn and gives each a random
 * position. One benchmark makes the moves with actions disabled; the other makes them plainly
 * under a manual clock advanced one sixtieth of a second per frame before drawing.
 */
#include "bench/support/OffscreenBenchmarks.h"
#include "platform/core/Clock.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

using namespace platform;

namespace {

constexpr int kLayers = 2000;
constexpr int kMovedPerFrame = 200;
// The size of the root layer and of the image each frame is drawn into.
const QSize kScreen(1920, 1080);

class Badge : public LayerDelegate {
public:
    void drawLayer(Layer& layer, QPainter& context) override
    {
        context.setRenderHint(QPainter::Antialiasing);
        context.setBrush(QColor(40, 120, 200));
        context.setPen(QPen(Qt::black, 1));
        context.drawEllipse(layer.bounds().adjusted(2, 2, -2, -2));
    }
};

struct Scene {
    LayerRef root = Layer::make();
    std::vector<LayerRef> layers;
    Badge badge;
    // Seed 42 gives the same layer positions on every run.
    std::mt19937 random{42};

    Scene()
    {
        // The scene is set up with actions disabled, as the moves in BM_HostFrameMovedLayers are.
        ScopedTransaction noAnimation(true);
        root->setFrame(QRectF(QPointF(0, 0), QSizeF(kScreen)));
        root->setBackgroundColor(Color::calibratedWhite(0.95));
        for (int i = 0; i < kLayers; ++i) {
            LayerRef layer = Layer::make();
            layer->setFrame(QRectF(randomPoint(), QSizeF(32, 24)));
            // Odd layers get the delegate, even ones a hue of (i % 97) / 97 with a one-pixel black
            // border.
            if (i % 2) {
                layer->setDelegate(&badge); // drawn once, then cached
                layer->setNeedsDisplay();
            } else {
                layer->setBackgroundColor(Color::calibratedHSB((i % 97) / 97.0, 0.6, 0.9));
                layer->setBorderColor(Color::black());
                layer->setBorderWidth(1);
            }
            root->addSublayer(layer);
            layers.push_back(layer);
        }
    }

    QPointF randomPoint()
    {
        // The ranges keep a 32 × 24 layer fully on screen: x from 0 to 1888 and y from 0 to 1056.
        std::uniform_real_distribution<double> x(0, kScreen.width() - 32), y(0, kScreen.height() - 24);
        return QPointF(x(random), y(random));
    }

    void moveSome(int frame)
    {
        for (int i = 0; i < kMovedPerFrame; ++i)
            layers[static_cast<size_t>((frame * kMovedPerFrame + i) % kLayers)]->setPosition(randomPoint());
    }
};

void renderFrame(Scene& scene, QImage& target)
{
    QPainter painter(&target);
    // Moves the origin to the bottom-left and makes y grow upwards before the tree is drawn.
    painter.translate(0, kScreen.height());
    painter.scale(1, -1);
    LayerRenderer::render(painter, *scene.root);
}

// 200 layers jump to new places each frame (actions disabled), then the frame is drawn.
void BM_HostFrameMovedLayers(benchmark::State& state)
{
    Scene scene;
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    renderFrame(scene, target); // first frame draws the cached contents
    int frame = 0;
    for (auto _ : state) {
        {
            // The scope ends before drawing, so the moves are complete when the frame is rendered.
            ScopedTransaction noAnimation(true);
            scene.moveSome(frame++);
        }
        renderFrame(scene, target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostFrameMovedLayers)->Unit(benchmark::kMillisecond);

// The same with the moves animated: 200 new implicit animations per frame while earlier ones run.
void BM_HostFrameAnimatedLayers(benchmark::State& state)
{
    // A manual clock, moved on only by advance below.
    ScopedManualClock clock;
    Scene scene;
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    renderFrame(scene, target);
    int frame = 0;
    for (auto _ : state) {
        // Made outside any disabled transaction, so each move starts an implicit animation.
        scene.moveSome(frame++);
        clock.advance(1.0 / 60.0); // runs the animation frame timer
        renderFrame(scene, target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostFrameAnimatedLayers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
