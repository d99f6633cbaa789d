#include "framework/chart/QZChartDataDrawerSpans.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/drawing/QZColors.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <random>

using tarvik::test::FixedValueAxis;
using tarvik::test::kNaN;
using tarvik::test::sameColor;
using tarvik::test::seriesOfValues;
using tarvik::test::YUpCanvas;

namespace {

struct LineFixture {
    LineFixture(std::shared_ptr<QZChartSeries> shown, double minValue, double maxValue, const QRectF& frame,
                double valueOffset = 0.0)
        : series(std::move(shown)), axis(series.get(), minValue, maxValue, valueOffset),
          preferences(std::make_shared<QZChartPreferences>()),
          selections(std::make_shared<QZChartSeriesSelections>()), drawer(preferences, selections), frame(frame)
    {
        drawer.prepareDrawSeriesForAxis(axis, *series, frame, frame);
    }
    QImage draw(int mode, double scale = 1.0, QPointF origin = {})
    {
        YUpCanvas canvas(int(frame.width()), int(frame.height()), scale);
        drawer.drawSeries(*canvas.painter, *series, axis, origin, frame, true, true, mode);
        return canvas.finished();
    }
    QColor at(const QImage& image, double x, double y, double scale = 1.0) const
    {
        return image.pixelColor(int(x * scale), int(image.height() - y * scale));
    }

    std::shared_ptr<QZChartSeries> series;
    FixedValueAxis axis;
    std::shared_ptr<QZChartPreferences> preferences;
    std::shared_ptr<QZChartSeriesSelections> selections;
    QZChartDataDrawer drawer;
    QRectF frame;
};

const platform::Color kLineColor = platform::Color::calibratedRGB(0.8, 0.1, 0.1);

TEST(ChartDataDrawerLines, VerticesFollowThePointOrigin)
{
    struct Case {
        int origin;
        qint64 points;
        double firstX;
    } cases[] = {{0, 4, 12.5}, {1, 4, 0}, {2, 4, 25}, {1, 1, 50}};
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows(size_t(c.points), std::vector<double>{10});
        auto series = seriesOfValues(rows, 1);
        series->setLinePointOrigin(c.origin);
        LineFixture f(series, 0, 100, QRectF(0, 0, 100, 100));
        EXPECT_DOUBLE_EQ(series->pointAtIndex(0)->valuePointAtIndex(0).x(), c.firstX) << c.origin << "/" << c.points;
        EXPECT_DOUBLE_EQ(series->pointAtIndex(0)->valuePointAtIndex(0).y(), 10);
    }
}

TEST(ChartDataDrawerLines, MissingValuesAreBridgedInOneLineAndDropToTheBaseInSeveral)
{
    LineFixture one(seriesOfValues({{50}, {kNaN}, {60}}, 1), 0, 100, QRectF(0, 0, 300, 100));
    const QZChartLineVertices& bridged = one.drawer.columnVertexList(*one.series, 0);
    ASSERT_EQ(bridged.size(), 2u);
    EXPECT_DOUBLE_EQ(bridged[1].point.x(), 250);

    LineFixture two(seriesOfValues({{50, 20}, {kNaN, std::numeric_limits<double>::infinity()}, {60, 30}}, 1), 0, 100,
                    QRectF(0, 0, 300, 100));
    for (qint64 j = 0; j < 2; ++j) {
        const QZChartLineVertices& dropped = two.drawer.columnVertexList(*two.series, j);
        ASSERT_EQ(dropped.size(), 3u);
        EXPECT_DOUBLE_EQ(dropped[1].point.x(), 150);
        EXPECT_DOUBLE_EQ(dropped[1].point.y(), 0);
    }
}

TEST(ChartDataDrawerLines, ALoneVertexIsACircleOfRadiusTwo)
{
    auto series = seriesOfValues({{50}}, 1);
    series->setChartColors({kLineColor});
    LineFixture f(series, 0, 100, QRectF(0, 0, 100, 100));
    const QImage image = f.draw(0, 4);
    // The ring around (50, 50) at radius 2; its middle shows only the relief under it, and
    // beyond it nothing is drawn.
    EXPECT_TRUE(sameColor(f.at(image, 52, 50, 4), kLineColor.toQColor()));
    EXPECT_TRUE(sameColor(f.at(image, 48, 50, 4), kLineColor.toQColor()));
    EXPECT_GT(f.at(image, 50.1, 50.1, 4).green(), 200);
    EXPECT_EQ(f.at(image, 54.5, 50, 4).alpha(), 0);

    // One visible point of a longer series gets the same circle.
    auto thinned = seriesOfValues({{50}, {50}, {50}}, 1);
    thinned->setChartColors({kLineColor});
    LineFixture g(thinned, 0, 100, QRectF(0, 0, 300, 100));
    g.drawer.setUsesColumnVertexLists(false);
    const QImage part = [&] {
        YUpCanvas canvas(300, 100, 4);
        g.drawer.drawSeries(*canvas.painter, *thinned, g.axis, QPointF(), QRectF(140, 0, 20, 100), true, true, 0);
        return canvas.finished();
    }();
    thinned->pointAtIndex(0)->visible = false;
    thinned->pointAtIndex(2)->visible = false;
    YUpCanvas canvas(300, 100, 4);
    g.drawer.drawSeries(*canvas.painter, *thinned, g.axis, QPointF(), QRectF(0, 0, 300, 100), true, true, 0);
    const QImage lone = canvas.finished();
    EXPECT_TRUE(sameColor(g.at(lone, 152, 50, 4), kLineColor.toQColor()));
    EXPECT_GT(g.at(lone, 150.1, 50.1, 4).green(), 200);
    EXPECT_TRUE(sameColor(g.at(part, 150.1, 50.1, 4), kLineColor.toQColor()));
}

TEST(ChartDataDrawerLines, FillLiesUnderTheLineAndNotAboveIt)
{
    auto series = seriesOfValues({{60}, {60}, {60}, {60}}, 1);
    series->setChartColors({kLineColor});
    LineFixture f(series, 0, 100, QRectF(0, 0, 200, 100));
    const QImage image = f.draw(0, 2);
    const QColor above = f.at(image, 100, 70, 2);
    const QColor line = f.at(image, 100, 60, 2);
    const QColor under = f.at(image, 100, 5, 2);
    EXPECT_EQ(above.alpha(), 0);
    EXPECT_TRUE(sameColor(line, kLineColor.toQColor()));
    // The fill is clear at the line and strongest at the base.
    const platform::Color end = QZColors::chartAreaFillEndColorForColor(kLineColor);
    EXPECT_NEAR(under.alphaF(), end.alphaComponent(), 0.05);
    EXPECT_GT(under.alpha(), f.at(image, 100, 50, 2).alpha());
    // The relief lies one point under the line.
    const QColor relief = f.at(image, 100, 58.6, 2);
    EXPECT_GT(relief.red(), 200);
    EXPECT_GT(relief.green(), 200);
}

TEST(ChartDataDrawerLines, ZoneColourChangesWhereTheLineCrossesTheBoundary)
{
    auto series = seriesOfValues({{90}, {130}, {130}}, 1);
    series->setLinePointOrigin(1);
    const platform::Color low = platform::Color::calibratedRGB(0, 0, 1);
    const platform::Color high = platform::Color::calibratedRGB(0, 1, 0);
    series->addZone(QStringLiteral("low"), low, 100);
    series->addZone(QStringLiteral("high"), high, 150);
    series->setChartColors({kLineColor});
    // Points 100 points apart: the first segment runs from x 0 to 100.
    LineFixture f(series, 0, 200, QRectF(0, 0, 300, 200));
    f.preferences->setFillSelectedLine(false);
    const QImage image = f.draw(0, 2);
    // Without a fill the band is 7 points deep under the line; the boundary at 25 % of the way.
    const auto bandAt = [&](double x) { return f.at(image, x, 90 + 40 * x / 100 - 4, 2); };
    EXPECT_TRUE(sameColor(bandAt(20), low.toQColor()));
    EXPECT_TRUE(sameColor(bandAt(24), low.toQColor()));
    EXPECT_TRUE(sameColor(bandAt(26), high.toQColor()));
    EXPECT_TRUE(sameColor(bandAt(60), high.toQColor()));
    // Below the band nothing.
    EXPECT_EQ(f.at(image, 60, 100, 2).alpha(), 0);
}

TEST(ChartDataDrawerLines, ThickSelectedLineWithoutFill)
{
    auto series = seriesOfValues({{50}, {50}, {50}}, 1);
    series->setChartColors({kLineColor});
    LineFixture f(series, 0, 100, QRectF(0, 0, 150, 100));
    f.preferences->setFillSelectedLine(false);
    f.preferences->setThickSelectedLine(true);
    const QImage image = f.draw(0, 4);
    EXPECT_TRUE(sameColor(f.at(image, 75, 51.6, 4), kLineColor.toQColor()));
    EXPECT_TRUE(sameColor(f.at(image, 75, 48.4, 4), kLineColor.toQColor()));
    EXPECT_EQ(f.at(image, 75, 52.3, 4).alpha(), 0);
    EXPECT_EQ(f.at(image, 75, 20, 4).alpha(), 0);
    // Round caps reach beyond the end vertices.
    EXPECT_GT(f.at(image, 23.6, 50, 4).alpha(), 100);

    auto dots = seriesOfValues({{50}, {50}, {50}}, 2);
    dots->setChartColors({kLineColor});
    LineFixture d(dots, 0, 100, QRectF(0, 0, 150, 100));
    d.preferences->setFillSelectedLine(false);
    d.preferences->setThickSelectedLine(true);
    const QImage dotImage = d.draw(0, 4);
    // A ring 2.8 wide around the middle vertex, not filled.
    EXPECT_GT(d.at(dotImage, 75 + 2.4, 50, 4).alpha(), 200);
    EXPECT_GT(d.at(dotImage, 75 + 3.6, 50, 4).alpha(), 100);
    EXPECT_EQ(d.at(dotImage, 75.2, 50.2, 4).alpha(), 0);
}

TEST(ChartDataDrawerLines, ASelectionOfOnePointIsOnlyItsStartLine)
{
    auto series = seriesOfValues({{50}, {70}, {40}}, 1);
    LineFixture f(series, 0, 100, QRectF(0, 0, 150, 100));
    f.selections->push_back(QZChartSeriesSelection::selectionWithSeries(series, series->pointAtIndex(1)));
    const QImage image = f.draw(1, 2);
    // From the base up to the vertex at (75, 70).
    for (double y : {2.0, 35.0, 69.0})
        EXPECT_GT(f.at(image, 75, y, 2).alpha(), 150) << y;
    EXPECT_EQ(f.at(image, 75, 73, 2).alpha(), 0);
    for (double x : {65.0, 85.0})
        EXPECT_EQ(f.at(image, x, 30, 2).alpha(), 0) << x;

    // A selection of two points fills the area under its line.
    f.selections->front()->setEndPoint(series->pointAtIndex(2));
    const QImage run = f.draw(1, 2);
    EXPECT_GT(f.at(run, 100, 30, 2).alpha(), 50);
    EXPECT_EQ(f.at(run, 60, 30, 2).alpha(), 0);
}

TEST(ChartDataDrawerLines, StackedFillsLieBetweenTheLinesAndTheFirstLineOnTop)
{
    const platform::Color one = platform::Color::calibratedRGB(1, 0, 0);
    const platform::Color two = platform::Color::calibratedRGB(0, 0, 1);
    // Value 2 is 0 in the middle: both lines meet there.
    auto series = seriesOfValues({{20, 30}, {20, 0}, {20, 30}}, 1);
    series->setStackedDisplay(true);
    series->setChartColors({one, two});
    series->setPreventMultiValueColorShading(false);
    LineFixture f(series, 0, 100, QRectF(0, 0, 150, 100));
    const QImage image = f.draw(0, 2);
    EXPECT_TRUE(sameColor(f.at(image, 75, 20, 2), one.toQColor()));
    // Under line 1 the fill of value 1; between the lines that of value 2.
    const QColor lower = f.at(image, 30, 5, 2), between = f.at(image, 30, 35, 2);
    EXPECT_GT(lower.alpha(), 0);
    EXPECT_GT(lower.red(), lower.blue());
    EXPECT_GT(between.alpha(), 0);
    EXPECT_GT(between.blue(), between.red());
}

// A noisy heart-rate-like series of `count` one-unit points.
std::shared_ptr<QZChartSeries> noisyLine(qint64 count)
{
    std::mt19937 random(77);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<std::vector<double>> rows;
    rows.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        rows.push_back({140 + 15 * std::sin(double(i) / 300.0) + noise(random)});
    return seriesOfValues(rows, 1);
}

// The pixels where two 1-pixel line images differ, and how many of them touch no pixel that
// both images light.
struct LineImageDifference {
    int differing = 0;
    int detached = 0;
};

LineImageDifference differenceOf(const QImage& a, const QImage& b)
{
    const auto bothLit = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < a.width() && y < a.height() && qAlpha(a.pixel(x, y)) > 0 &&
               qAlpha(b.pixel(x, y)) > 0;
    };
    LineImageDifference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            ++difference.differing;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touches = touches || bothLit(x + dx, y + dy);
            difference.detached += touches ? 0 : 1;
        }
    return difference;
}

TEST(ChartDataDrawerLines, TheColumnVertexListDrawsTheSameOnePixelLine)
{
    auto series = noisyLine(20000);
    const QRectF frame(0, 0, 1200, 400);
    for (double scale : {1.0, 2.0}) {
        LineFixture f(series, 0, 180, frame, 80);
        const QPointF origin(-0.5, 0);
        YUpCanvas probe(1200, 400, scale);
        // The first frame builds the list for the painter's columns.
        f.drawer.drawSeries(*probe.painter, *series, f.axis, origin, frame, true, true, 0);
        const auto polyline = [&](const std::vector<QPointF>& vertices) {
            YUpCanvas canvas(1200, 400, scale);
            canvas.painter->setPen(QPen(Qt::black, 0));
            canvas.painter->drawPolyline(vertices.data(), int(vertices.size()));
            return canvas.finished();
        };
        std::vector<QPointF> listed, every;
        for (const QZChartLineVertex& vertex : f.drawer.columnVertexList(*series, 0))
            listed.push_back(vertex.point + origin);
        for (const auto& point : series->pointsData())
            if (point->visible)
                every.push_back(point->valuePointAtIndex(0) + origin);
        ASSERT_LT(listed.size(), every.size());
        // The rasteriser's pixels at the joins of a polyline depend on the neighbouring
        // segments, which the list leaves out: the images may differ in single pixels at a
        // join, never in a pixel away from the line both draw.
        const LineImageDifference difference = differenceOf(polyline(listed), polyline(every));
        EXPECT_EQ(difference.detached, 0) << "scale " << scale;
        EXPECT_LT(difference.differing, 20) << "scale " << scale;
        RecordProperty(scale == 1 ? "differing_pixels_scale_1" : "differing_pixels_scale_2", difference.differing);
        // That is why the drawer strokes a dense line as per-column spans: those depend only on
        // each column's extremes and its neighbours' ends, which the list keeps, so both give
        // the same pixels exactly.
        const auto spans = [&](const std::vector<QPointF>& vertices) {
            YUpCanvas canvas(1200, 400, scale);
            canvas.painter->setRenderHint(QPainter::Antialiasing, false);
            QZChartSpans::strokeDenseLine(*canvas.painter, vertices, 1.0 / scale, Qt::black);
            return canvas.finished();
        };
        ASSERT_TRUE(QZChartSpans::isDense(*probe.painter, every));
        const QImage fromList = spans(listed);
        EXPECT_EQ(fromList, spans(every)) << "scale " << scale;
        const QImage blank = YUpCanvas(1200, 400, scale).finished();
        EXPECT_GT(differenceOf(fromList, blank).differing, 1000); // the line is there
    }
}

// Spans go straight into a plain image; under a clip they are laid over it from a buffer.
// Both give the same pixels, also where a stretch of columns shares no row at all.
TEST(ChartDataDrawerLines, SpansStraightIntoTheImageEqualSpansLaidOverIt)
{
    const auto draw = [](bool clipped) {
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 60, 40, 180));
        QPainter painter(&image);
        if (clipped)
            painter.setClipRect(QRect(0, 0, 64, 48));
        const QZChartColumnExtents extents(QZChartSpans::deviceColumnGrid(painter), 0, 63);
        const auto span = [](long long k, double& low, double& high, size_t& color) {
            low = k < 32 ? 20 - k % 5 : (k % 2 ? 2 : 30);
            high = k < 32 ? 30 + k % 7 : (k % 2 ? 18 : 46);
            color = k % 3 == 0 ? 1 : 0;
            return true;
        };
        QZChartSpans::fillSpans(painter, extents, 0, 64, {QColor(20, 40, 250, 120), QColor(0, 0, 0)}, span);
        QZChartSpans::fillSpansWithVerticalGradient(painter, extents, 0, 64, 0, 48, QColor(255, 255, 0, 90),
                                                    QColor(0, 255, 255, 200), span);
        painter.end();
        return image;
    };
    EXPECT_EQ(draw(false), draw(true));
}

TEST(ChartDataDrawerLines, FramesFromTheListEqualFramesFromEveryVertex)
{
    auto series = noisyLine(60000);
    const platform::Color zoneLow = platform::Color::calibratedRGB(0.2, 0.5, 1.0, 0.5);
    const platform::Color zoneHigh = platform::Color::calibratedRGB(1.0, 0.3, 0.2, 0.5);
    series->addZone(QStringLiteral("low"), zoneLow, 140);
    series->addZone(QStringLiteral("high"), zoneHigh, 200);
    const QRectF frame(0, 0, 2400, 300);
    series->reduceVisibleDataPoints(3.0, frame.width(), 0);
    LineFixture f(series, 0, 180, frame, 80);
    // Scrolled into the middle of content twice as wide as the 1200-point view.
    const QRectF view(0, 0, 1200, 300);
    const QPointF origin(-600.5, 0);
    const auto frameImage = [&](bool lists) {
        f.drawer.setUsesColumnVertexLists(lists);
        YUpCanvas canvas(1200, 300, 2);
        f.drawer.drawSeries(*canvas.painter, *series, f.axis, origin, view, true, true, 0);
        return canvas.finished();
    };
    const QImage withList = frameImage(true);
    EXPECT_EQ(withList, frameImage(false));
    // The fill and the zone bands are there.
    EXPECT_GT(withList.pixelColor(1200, 590).alpha(), 0);
}

} // namespace
