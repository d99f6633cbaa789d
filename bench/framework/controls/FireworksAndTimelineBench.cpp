// The celebration's fireworks with 14 launchers and 10 colours in full burst over a 1920 × 1080
// overlay: one frame is one 1/60 s step of the particles and their drawing (goal: under 6 ms).
// The timeline's objects drawer with 5,000 objects over ten years: one pass of prepare, two
// draws and finalize (goal: under 5 ms). The references draw the same number of images at
// positions worked out beforehand, with plain QPainter calls.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/common/DateAdditions.h"
#include "framework/controls/QZFireworksController.h"
#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerRenderer.h"
#include "../../../tests/framework/controls/DatedObject.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <random>

using namespace platform;

namespace {

using tarvik::test::Dated;

// The root layer's bounds and the canvas share this size, so a render covers the whole layer tree
// and nothing more.
constexpr QSize kOverlay(1920, 1080);
// One object in five becomes an entry, so 1,000 entries and 4,000 activities.
constexpr int kObjects = 5000;

// Fireworks ------------------------------------------------------------------------------------

struct Display {
    Display()
    {
        // The fixed seed makes every run burst the same particles, so particle counts and timings
        // can be compared.
        QZFireworksController::seedRandom(1);
        root->setBounds(QRectF(0, 0, kOverlay.width(), kOverlay.height()));
        fireworks = std::make_unique<QZFireworksController>(root.get(), 1.0, 14, 10, 20);
        fireworks->updateEmitters();
        fireworks->startRockets();
        // 540 steps of 1/60 s advance the clock 9 s before timing starts.
        for (int i = 0; i < 60 * 9; ++i) // every rocket launched and bursting
            clock.advance(1.0 / 60.0);
        canvas.fill(Qt::black);
    }
    // The clock is declared before installed, so it exists when it is installed. It outlives the
    // reset to nullptr, and the fireworks, built in the constructor body, are destroyed while it
    // is still installed.
    ManualClock clock{Date(1000.0)};
    struct Installed {
        explicit Installed(Clock* c) { Clock::install(c); }
        ~Installed() { Clock::install(nullptr); }
    } installed{&clock};
    LayerRef root = Layer::make();
    std::unique_ptr<QZFireworksController> fireworks;
    QImage canvas{kOverlay, QImage::Format_ARGB32_Premultiplied};
};

// Each frame advances the clock one step, clears to black and renders the root tree. The counter
// is the average particle count per frame. The check uses integer division, needs at least 2000
// particles per frame and needs all 10 emitter cells.
void BM_FireworksFrame(benchmark::State& state)
{
    Display display;
    std::size_t particles = 0;
    for (auto _ : state) {
        display.clock.advance(1.0 / 60.0);
        display.canvas.fill(Qt::black);
        QPainter painter(&display.canvas);
        flipToYUp(painter, kOverlay.height());
        LayerRenderer::render(painter, *display.root);
        // Read after rendering, so it counts the particles of the frame just drawn.
        particles += display.fireworks->mortor()->particleCount();
    }
    state.counters["particles"] = double(particles) / double(state.iterations());
    if (display.fireworks->mortor()->emitterCells().size() != 10 || particles / state.iterations() < 2000)
        state.SkipWithError("all ten rockets must be launched and bursting");
}
BENCHMARK(BM_FireworksFrame)->Unit(benchmark::kMillisecond);

// The same frame on a surface that is not a plain bitmap (as a window's is): the particles go
// through a bitmap of the emitter's own, added onto the surface in one piece.
void BM_FireworksFrameOnAPixmap(benchmark::State& state)
{
    // Same loop as the bitmap frame, but on a pixmap. Its check covers the particle average only,
    // not the emitter cells.
    Display display;
    QPixmap surface(kOverlay);
    std::size_t particles = 0;
    for (auto _ : state) {
        display.clock.advance(1.0 / 60.0);
        surface.fill(Qt::black);
        QPainter painter(&surface);
        flipToYUp(painter, kOverlay.height());
        LayerRenderer::render(painter, *display.root);
        particles += display.fireworks->mortor()->particleCount();
    }
    state.counters["particles"] = double(particles) / double(state.iterations());
    if (particles / state.iterations() < 2000)
        state.SkipWithError("all ten rockets must be bursting");
}
BENCHMARK(BM_FireworksFrameOnAPixmap)->Unit(benchmark::kMillisecond);

// The same number of sparks drawn additively at fixed places, from one tinted sprite.
void BM_ReferenceSparksDrawn(benchmark::State& state)
{
    Display display;
    // Taken once, after the 9 s warm-up, so the reference draws as many sparks as a burst frame
    // holds.
    const auto count = std::size_t(display.fireworks->mortor()->particleCount());
    QImage sprite = QZFireworksController::particleImageNamed(QStringLiteral("QZFireworksSpark")).bitmap();
    std::mt19937 random(3);
    std::vector<QRectF> places;
    for (std::size_t i = 0; i < count; ++i)
        places.emplace_back(random() % kOverlay.width(), random() % kOverlay.height(), 10, 10);
    QImage canvas(kOverlay, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        // Plus composition adds each sprite onto what is already there, and opacity 0.7 scales it,
        // so the cost includes blending.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const QRectF& place : places) {
            painter.setOpacity(0.7);
            painter.drawImage(place, sprite);
        }
    }
    state.counters["particles"] = double(count);
    if (count < 2000)
        state.SkipWithError("the reference must draw as many sparks as the display holds");
}
BENCHMARK(BM_ReferenceSparksDrawn)->Unit(benchmark::kMillisecond);

// Objects drawer -------------------------------------------------------------------------------

struct History {
    // Sets the timeline's visible range to the whole span, then places each object at a random
    // fraction of it from seed 5.
    History()
    {
        const Calendar& calendar = timeline.calendar();
        const auto day = [&calendar](int year, int month, int dayOfMonth) {
            DateComponents components;
            components.year = year;
            components.month = month;
            components.day = dayOfMonth;
            return calendar.dateFromComponents(components);
        };
        const Date start = day(2015, 1, 1);
        const Date end = day(2024, 12, 31);
        timeline.setRangeBegin(start, end, start, end, false);
        std::mt19937 random(5);
        const double span = end.timeIntervalSinceDate(start);
        for (int i = 0; i < kObjects; ++i)
            objects.push_back(std::make_shared<Dated>(start.addingTimeInterval(span * (random() % 100000) / 100000.0)));
        for (int i = 0; i < kObjects; ++i)
            (i % 5 ? activities : entries).push_back(objects[i].get());
        canvas.fill(Qt::transparent);
    }
    QZTimelineView timeline{QRectF(0, 0, 1300, 180)};
    QZTimelineObjectsBackgroundDrawer drawer{timeline.timelineController()};
    std::vector<std::shared_ptr<Dated>> objects;
    QZTimelineObjectsBackgroundDrawer::Objects activities, entries;
    QImage canvas{QSize(1300, 100), QImage::Format_ARGB32_Premultiplied};
    // The band lies inside the 1300 × 100 canvas: it ends at x 1225 and y 92.
    const QRectF band{25, 8, 1200, 84};
};

// One pass prepares the band, draws activities in green and entries in light red, then finalizes.
// Two cached colour images must remain, one per colour, and the band's middle pixel must not be
// transparent.
void BM_ObjectsDrawerPass(benchmark::State& state)
{
    History history;
    for (auto _ : state) {
        QPainter painter(&history.canvas);
        flipToYUp(painter, history.canvas.height());
        history.drawer.prepareDrawingInRect(history.band);
        history.drawer.drawObjects(painter, history.activities, history.band, QZColors::greenColor());
        history.drawer.drawObjects(painter, history.entries, history.band, QZColors::lightRedColor());
        history.drawer.finalizeDrawing();
    }
    if (history.drawer.cachedColorImageCount() != 2 || qAlpha(history.canvas.pixel(600, 50)) == 0)
        state.SkipWithError("every object must be drawn in its colour");
}
BENCHMARK(BM_ObjectsDrawerPass)->Unit(benchmark::kMillisecond);

// The same 5,000 images drawn at places worked out beforehand.
void BM_ReferenceObjectsDrawn(benchmark::State& state)
{
    History history;
    const QImage image(8, 7, QImage::Format_ARGB32_Premultiplied);
    std::vector<QRectF> places;
    std::mt19937 random(5);
    for (int i = 0; i < kObjects; ++i)
        places.emplace_back(25 + random() % 1200, 8 + random() % 84, 8, 7);
    for (auto _ : state) {
        QPainter painter(&history.canvas);
        for (const QRectF& place : places)
            painter.drawImage(place, image);
    }
    state.counters["objects"] = double(places.size());
}
BENCHMARK(BM_ReferenceObjectsDrawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
