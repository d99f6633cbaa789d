// 1,000 tiles through the tile cache from its disk cache: queue, file read, decode off the main
// thread, delivery. The reference reads and decodes the same files with QImage on one thread.
// Reported: tiles per second, and the main thread's CPU time per delivered tile.
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTileCache.h"
#include "platform/core/UserPlaces.h"

#include "bench/support/OffscreenBenchmarks.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <ctime>

namespace {

// 40 × 25 = 1,000 tiles at zoom 10, with x from 0 to 39 and y from 0 to 24.
constexpr int kColumns = 40, kRows = 25, kZoom = 10;
// Used for the tile folder's path and as the preferences' bundle id in the timed benchmark.
const QString kAppId = QStringLiteral("tarvik-bench");

// CPU seconds of the calling thread only, so work done on the decoding threads is not counted.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each tile is a flat colour with hue (x·37 + y·11) mod 360 and a centred "x/y" label; tile 2/3
// gets hue 107. The image is encoded to PNG in memory.
QByteArray tilePng(int x, int y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((x * 37 + y * 11) % 360, 120, 220));
    QPainter painter(&image);
    painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QStringLiteral("%1/%2").arg(x).arg(y));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tile files, written once for the run.
QString tileFolder(const QZMapProvider& provider)
{
    // Static, so the files are written once per process, by whichever benchmark calls first; the
    // provider passed on later calls is ignored. Files go to base/zoom/x/y.png.
    static const QString folder = [&] {
        const QString base = QDir(platform::UserPlaces::cachesPath()).filePath(kAppId + "/QZMap/" + provider.name());
        for (int x = 0; x < kColumns; ++x) {
            QDir().mkpath(QStringLiteral("%1/%2/%3").arg(base).arg(kZoom).arg(x));
            for (int y = 0; y < kRows; ++y) {
                QFile file(QStringLiteral("%1/%2/%3/%4.png").arg(base).arg(kZoom).arg(x).arg(y));
                file.open(QIODevice::WriteOnly);
                file.write(tilePng(x, y));
            }
        }
        return base;
    }();
    return folder;
}

void BM_TileCacheFromDisk(benchmark::State& state)
{
    // The preferences live for the whole benchmark. A new cache each iteration starts with no
    // tiles in memory, so every iteration reads all 1,000 files from disk.
    auto preferences = std::make_shared<QZMapPreferences>();
    preferences->setFixedAppBundleId(kAppId);
    // Provider index 5 is the same one the reference uses, so both benchmarks read the same
    // folder.
    const QZMapProviderRef provider = preferences->mapProviders().at(5);
    // Called before the loop so writing the files is not timed.
    tileFolder(*provider);
    double mainThreadSeconds = 0;
    qint64 delivered = 0;
    for (auto _ : state) {
        auto cache = std::make_shared<QZMapTileCache>(preferences, provider);
        // The main thread's share: the requests and the deliveries, not the harness's polling.
        double cpuStart = threadCpuSeconds();
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                cache->loadTileForZoom(kZoom, x, y, false);
        mainThreadSeconds += threadCpuSeconds() - cpuStart;
        int loaded = 0;
        // Recounts, after each wake, the tiles in the cache's list that have image data, until all
        // 1,000 do.
        while (loaded < kColumns * kRows) {
            // As the application's event loop: woken by each posted delivery.
            cpuStart = threadCpuSeconds();
            // Blocks until an event is posted, so idle waiting adds no main-thread CPU; only the
            // handling of each event is summed.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            mainThreadSeconds += threadCpuSeconds() - cpuStart;
            loaded = 0;
            for (const QZMapTileRef& tile : cache->tileList())
                loaded += tile->hasImageData() ? 1 : 0;
        }
        delivered += loaded;
    }
    // kIsRate divides by elapsed seconds, giving tiles per second across all iterations.
    state.counters["tiles_per_s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
    // Main-thread CPU over all iterations divided by all delivered tiles, in milliseconds.
    state.counters["main_ms_per_tile"] = mainThreadSeconds * 1000.0 / double(delivered);
}
BENCHMARK(BM_TileCacheFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_QImageReadAndDecodeOneThread(benchmark::State& state)
{
    auto preferences = std::make_shared<QZMapPreferences>();
    // Writes the tile files if this benchmark runs before the cache benchmark.
    const QString folder = tileFolder(*preferences->mapProviders().at(5));
    qint64 decoded = 0;
    for (auto _ : state) {
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) {
                QFile file(QStringLiteral("%1/%2/%3/%4.png").arg(folder).arg(kZoom).arg(x).arg(y));
                file.open(QIODevice::ReadOnly);
                const QImage image = QImage::fromData(file.readAll());
                // Counts only tiles decoded to width 256; a failed read or decode gives a null
                // image of width 0.
                decoded += image.width() == 256 ? 1 : 0;
            }
    }
    if (decoded != qint64(state.iterations()) * kColumns * kRows)
        state.SkipWithError("a tile did not decode");
    state.counters["tiles_per_s"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QImageReadAndDecodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The temporary directory lives until main returns and is then removed with the tile files.
    // The override must come before any benchmark, so that cachesPath() in tileFolder points into
    // it.
    QTemporaryDir caches;
    platform::UserPlaces::overrideCachesPath(caches.path());
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
