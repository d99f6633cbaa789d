// The two drawing costs that a scrolling tile grid pays every frame: the background blur of a
// pinned header (radius 12 over a 1200 × 60 strip) and the blur-6 shadow under a 60 × 60
// shape. Goals: under 2 ms and under 0.1 ms, so that the grid keeps 60 frames a second.
#include "bench/support/OffscreenBenchmarks.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const QSize kStrip(1200, 60);

// A frame of coloured tiles, as a tile grid scrolls them under its header.
QImage tileFrame(QSize size)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(247, 247, 247));
    QPainter painter(&frame);
    for (int x = 8; x < size.width(); x += 38)
        for (int y = 6; y < size.height(); y += 26)
            painter.fillRect(QRect(x, y, 32, 20), QColor::fromHsv((x * 7) % 360, 180, 230));
    return frame;
}

bool stripWasBlurred(const QImage& blurred, const QImage& sharp, const QRect& strip)
{
    long long difference = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            difference += blurred.pixel(x, y) != sharp.pixel(x, y);
    return difference > strip.width() * strip.height() / 4; // most pixels changed
}

// The renderer's step for a layer with a background blur: the strip of the frame beneath the
// header, blurred in place.
void BM_HeaderBackdropBlurRadius12(benchmark::State& state)
{
    const QImage sharp = tileFrame(QSize(kStrip.width(), 200));
    QImage frame = sharp.copy();
    const QRect strip(QPoint(0, 140), kStrip);
    const std::vector<LayerFilter> filters{LayerFilter::gaussianBlur(12.0, QStringLiteral("headerBlur"))};
    for (auto _ : state) {
        applyBackgroundFilters(frame, strip, filters, 1.0);
        benchmark::ClobberMemory();
    }
    if (!stripWasBlurred(frame, sharp, strip) || frame.pixel(5, 10) != sharp.pixel(5, 10))
        state.SkipWithError("the strip, and only the strip, must be blurred");
    state.SetItemsProcessed(state.iterations() * kStrip.width() * kStrip.height());
}
BENCHMARK(BM_HeaderBackdropBlurRadius12)->Unit(benchmark::kMicrosecond);

// Reference: Qt's own blur (the graphics-view blur effect) of the same strip at about the
// same strength, drawn into a frame.
void BM_ReferenceQtBlurEffect(benchmark::State& state)
{
    const QImage sharp = tileFrame(kStrip);
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(sharp));
    auto* effect = new QGraphicsBlurEffect;
    effect->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    item->setGraphicsEffect(effect);
    QImage target(kStrip, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        effect->setBlurRadius(24.0 + (round++ % 2) * 0.01); // a new radius: no cached result
        target.fill(Qt::transparent);
        QPainter painter(&target);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(kStrip)), QRectF(QPointF(0, 0), QSizeF(kStrip)));
        painter.end();
        benchmark::ClobberMemory();
    }
    if (!stripWasBlurred(target, sharp, QRect(QPoint(40, 0), QSize(kStrip.width() - 80, kStrip.height()))))
        state.SkipWithError("Qt's effect must blur the strip");
    state.SetItemsProcessed(state.iterations() * kStrip.width() * kStrip.height());
}
BENCHMARK(BM_ReferenceQtBlurEffect)->Unit(benchmark::kMicrosecond);

// A whole frame: 32 × 8 tile layers and a pinned header blurring them (argument 1), or the
// same frame without the blur (argument 0).
void BM_TileGridFrameWithPinnedHeader(benchmark::State& state)
{
    ScopedTransaction noAnimation(true);
    const QSizeF size(1200, 200);
    LayerRef root = Layer::make();
    root->setFrame(QRectF(QPointF(0, 0), size));
    root->setBackgroundColor(Color::calibratedWhite(0.97));
    for (int column = 0; column < 32; ++column)
        for (int row = 0; row < 8; ++row) {
            LayerRef tile = Layer::make();
            tile->setFrame(QRectF(8 + column * 37, 6 + row * 25, 32, 20));
            tile->setBackgroundColor(Color::calibratedHSB(column / 32.0, 0.7, 0.9));
            root->addSublayer(tile);
        }
    LayerRef header = Layer::make();
    header->setFrame(QRectF(0, size.height() - 60, size.width(), 60));
    header->setBackgroundColor(Color::calibratedWhite(1.0, 0.35));
    if (state.range(0))
        header->setBackgroundFilters({LayerFilter::gaussianBlur(12.0)});
    root->addSublayer(header);
    QImage frame(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        flipToYUp(painter, size.height());
        LayerRenderer::render(painter, *root);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TileGridFrameWithPinnedHeader)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 60 × 60 rounded shape with a blur-6 shadow, drawn into a frame.
void BM_ShapeWithShadowBlur6(benchmark::State& state)
{
    QImage frame(200, 200, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    flipToYUp(painter, 200);
    const BezierPath shape = BezierPath::roundedRect(QRectF(70, 70, 60, 60), 10, 10);
    Shadow shadow;
    shadow.setShadowColor(Color::calibratedWhite(0.0, 0.5));
    shadow.setShadowBlurRadius(6.0);
    shadow.setShadowOffset(QSizeF(0, -3));
    for (auto _ : state) {
        {
            ShadowScope shadowed(painter, shadow, shape.bounds());
            shape.fill(shadowed.painter(), Color::calibratedRGB(0.98, 0.85, 0.4));
        }
        benchmark::ClobberMemory();
    }
    painter.end();
    if (frame.pixelColor(100, 200 - 66).value() >= 255) // just below the shape: the shadow
        state.SkipWithError("the shadow must be drawn");
}
BENCHMARK(BM_ShapeWithShadowBlur6)->Unit(benchmark::kMicrosecond);

// Reference: the same shape filled by Qt without a shadow.
void BM_ReferenceShapeFill(benchmark::State& state)
{
    QImage frame(200, 200, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    flipToYUp(painter, 200);
    const QPainterPath shape = BezierPath::roundedRect(QRectF(70, 70, 60, 60), 10, 10).toPainterPath();
    const QColor color = Color::calibratedRGB(0.98, 0.85, 0.4).toQColor();
    for (auto _ : state) {
        painter.fillPath(shape, color);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceShapeFill)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
