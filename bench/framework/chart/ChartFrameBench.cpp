// One frame of a 360,000-point noisy line with fill, zone bands, grid and both axes at 1920×400,
// drawn as the layers draw it while the user scrolls (prepared once for the width), with its
// reference in the same run: the frame's column vertex list drawn as one 1-pixel cosmetic
// polyline. Also: scale 2, the first frame after a new width, zoom 4, the frame without the
// vertex list, and 1,000 grouped bars.
#include "bench/framework/chart/NoisyHeartRateSeries.h"
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/chart/QZChartDataDrawer.h"
#include "framework/chart/QZChartDataDrawerValueAxis.h"
#include "framework/chart/QZChartDataDrawerVerticalAxis.h"
#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/drawing/QZColors.h"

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


// A line series in a 1920×400 view with its two axes, laid out as the display controller lays
// them out, its content `zoom` times as wide as the view and scrolled to the middle.
struct LineFrame {
    explicit LineFrame(double zoom)
        : series(noisyHeartRateSeries()), preferences(std::make_shared<QZChartPreferences>()), verticalAxis(preferences),
          horizontalAxis(preferences), drawer(preferences, nullptr), reader(verticalAxis), zoom(zoom)
    {
        preferences->setShowGridLines(true);
        const QRectF plain(5, 5, kWidth - 5 - preferences->chartContentRightSpacing(),
                           kHeight - 5 - preferences->chartContentTopSpacing());
        verticalAxis.setMinMax(series, true);
        horizontalAxis.setMinMax(series);
        verticalAxis.measureSpaceReserveWithAvailableSize(plain.size());
        horizontalAxis.measureSpaceReserveWithAvailableSize(plain.size());
        const double bottom = std::max(verticalAxis.spaceReserveBottom(), horizontalAxis.height());
        verticalRect = QRectF(plain.x(), plain.y() + bottom, plain.width(), plain.height() - bottom);
        verticalAxis.buildLabelsForMaximumSize(QSizeF(std::trunc(plain.width() * 0.5) - 5, verticalRect.height()));
        verticalRect.setWidth(verticalAxis.width());
        const double left = std::max(horizontalAxis.spaceReserveLeft(), verticalAxis.width());
        horizontalRect = QRectF(plain.x() + left, plain.y(), plain.width() - left, horizontalAxis.height());
        horizontalAxis.buildLabelsForRect(QRectF(horizontalRect.topLeft(), QSizeF(horizontalRect.width() * zoom,
                                                                                   horizontalRect.height())));
        contentRect = QRectF(plain.x() + verticalAxis.width(), plain.y() + horizontalRect.height(),
                             plain.width() - verticalAxis.width(), plain.height() - horizontalRect.height());
        scroll = -std::floor(horizontalRect.width() * (zoom - 1) / 2);
        series->reduceVisibleDataPoints(verticalRect.height() / (verticalAxis.maxValue() - verticalAxis.minValue()),
                                        horizontalRect.width() * zoom, 0);
        series->setNanPointsVisible(false);
        prepare();
    }
    void prepare()
    {
        const QRectF content(0, 0, contentRect.width() * zoom, contentRect.height());
        drawer.prepareDrawSeriesForAxis(reader, *series, content, content);
    }
    QPointF origin() const { return contentRect.topLeft() + QPointF(scroll - 0.5, -0.5); }
    // The content layer (grid, series, zero line) and the two axis layers.
    void draw(QPainter& painter)
    {
        const QRectF clip(0, 0, kWidth, kHeight);
        verticalAxis.drawVerticalAxisGridInRect(
            painter, QRectF(contentRect.x(), verticalRect.y() - 0.5, contentRect.width(), verticalRect.height()), scroll);
        drawer.drawSeries(painter, *series, reader, origin(), clip, true, true, 0);
        drawer.drawZeroLineForAxis(painter, reader, origin(), clip, true);
        verticalAxis.drawVerticalAxis(painter, verticalRect.translated(-0.5, -0.5), QRectF(-0.5, 0.5, 200, kHeight));
        const QRectF axisRect(horizontalRect.x() + scroll - 0.5, -0.5, horizontalRect.width() * zoom,
                              horizontalRect.y() + horizontalRect.height());
        horizontalAxis.drawHorizontalAxis(painter, axisRect, clip, horizontalRect.translated(-0.5, -0.5), scroll, 0, -1);
    }

    std::shared_ptr<QZChartSeries> series;
    std::shared_ptr<QZChartPreferences> preferences;
    QZChartVerticalAxis verticalAxis;
    QZChartHorizontalAxis horizontalAxis;
    QZChartDataDrawer drawer;
    QZChartDataDrawerVerticalAxis reader;
    double zoom;
    QRectF verticalRect, horizontalRect, contentRect;
    double scroll = 0;
};

// The frame's image, y-up as a layer delegate draws it.
struct Canvas {
    explicit Canvas(double scale)
        : image(int(kWidth * scale), int(kHeight * scale), QImage::Format_ARGB32_Premultiplied), scale(scale)
    {
    }
    template <typename Draw>
    void frame(Draw&& draw)
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(0, kHeight);
        painter.scale(1, -1);
        draw(painter);
    }
    qint64 inkedPixels() const
    {
        qint64 count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(row[x]) > 0 ? 1 : 0;
        }
        return count;
    }
    QImage image;
    double scale;
};

LineFrame& frameAtZoom(double zoom)
{
    static LineFrame one(1), four(4);
    return zoom == 1 ? one : four;
}

void lineFrame(benchmark::State& state, double zoom, double scale, bool lists)
{
    LineFrame& frame = frameAtZoom(zoom);
    frame.drawer.setUsesColumnVertexLists(lists);
    Canvas canvas(scale);
    canvas.frame([&](QPainter& painter) { frame.draw(painter); }); // the list for this scale's columns
    for (auto _ : state)
        canvas.frame([&](QPainter& painter) { frame.draw(painter); });
    frame.drawer.setUsesColumnVertexLists(true);
    state.counters["list_vertices"] = double(frame.drawer.columnVertexList(*frame.series, 0).size());
    state.counters["inked_pixels"] = double(canvas.inkedPixels());
}

void BM_LineFrame(benchmark::State& state) { lineFrame(state, 1, 1, true); }
BENCHMARK(BM_LineFrame)->Unit(benchmark::kMillisecond);

void BM_LineFrameScale2(benchmark::State& state) { lineFrame(state, 1, 2, true); }
BENCHMARK(BM_LineFrameScale2)->Unit(benchmark::kMillisecond);

void BM_LineFrameZoom4(benchmark::State& state) { lineFrame(state, 4, 1, true); }
BENCHMARK(BM_LineFrameZoom4)->Unit(benchmark::kMillisecond);

void BM_LineFrameWithoutVertexList(benchmark::State& state) { lineFrame(state, 1, 1, false); }
BENCHMARK(BM_LineFrameWithoutVertexList)->Unit(benchmark::kMillisecond);

// The first frame after a new width: the drawer prepares the series again (the thinning,
// which has its own benchmark, is not counted).
void BM_LineFirstFrameAfterNewWidth(benchmark::State& state)
{
    LineFrame& frame = frameAtZoom(1);
    Canvas canvas(1);
    for (auto _ : state) {
        frame.prepare();
        canvas.frame([&](QPainter& painter) { frame.draw(painter); });
    }
}
BENCHMARK(BM_LineFirstFrameAfterNewWidth)->Unit(benchmark::kMillisecond);

// Reference: the same vertex list as one 1-pixel cosmetic polyline, nothing else.
void BM_ReferenceVertexListPolyline(benchmark::State& state)
{
    LineFrame& frame = frameAtZoom(1);
    Canvas canvas(1);
    canvas.frame([&](QPainter& painter) { frame.draw(painter); });
    std::vector<QPointF> vertices;
    for (const QZChartLineVertex& vertex : frame.drawer.columnVertexList(*frame.series, 0))
        vertices.push_back(vertex.point + frame.origin());
    for (auto _ : state)
        canvas.frame([&](QPainter& painter) {
            painter.setPen(QPen(QColor(200, 30, 30), 0));
            painter.drawPolyline(vertices.data(), int(vertices.size()));
        });
    const qint64 inked = canvas.inkedPixels();
    // Every column of the view has ink: the whole line was drawn.
    if (inked < qint64(kWidth))
        state.SkipWithError("the polyline missed columns");
    state.counters["vertices"] = double(vertices.size());
    state.counters["inked_pixels"] = double(inked);
}
BENCHMARK(BM_ReferenceVertexListPolyline)->Unit(benchmark::kMillisecond);

// 1,000 bars: 500 slots of two grouped sub-series.
void BM_GroupedBarsFrame(benchmark::State& state)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> height(5, 140);
    auto parent = std::make_shared<QZChartSeries>();
    parent->setDisplayType(0);
    for (int k = 0; k < 2; ++k) {
        auto child = std::make_shared<QZChartSeries>();
        child->setDisplayType(0);
        child->setChartColors({QZColors::chartBarColorForIndex(k)});
        parent->addSubSeries(child);
        for (qint64 i = 0; i < 500; ++i)
            child->addNamedPoint(QString(), {height(random)}, 1, i, i);
    }
    auto preferences = std::make_shared<QZChartPreferences>();
    QZChartVerticalAxis verticalAxis(preferences);
    verticalAxis.setMinMax(parent, true);
    QZChartDataDrawerVerticalAxis axis(verticalAxis);
    QZChartDataDrawer drawer(preferences, nullptr);
    const QRectF content(0, 0, kWidth, kHeight);
    drawer.prepareDrawSeriesForAxis(axis, *parent, content, content);
    Canvas canvas(1);
    for (auto _ : state)
        canvas.frame([&](QPainter& painter) {
            drawer.drawSeries(painter, *parent, axis, QPointF(-0.5, -0.5), content, true, true, 0);
        });
    state.counters["inked_pixels"] = double(canvas.inkedPixels());
}
BENCHMARK(BM_GroupedBarsFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
