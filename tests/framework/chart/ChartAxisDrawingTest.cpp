/*
 * Draws vertical and horizontal chart axes into offscreen images and checks the result.
 * RecordingAxis wraps each axis to collect the rectangle of every drawn label, and the overlap
 * tests sweep many value ranges, label kinds and sizes, requiring that no two label rectangles
 * overlap and that larger sizes show a minimum number of labels. Every axis is driven in the same
 * order: setMinMax, measureSpaceReserveWithAvailableSize, a build-labels call, then drawing. One
 * test samples pixels of the vertical axis's colour strip and dashed grid, and another writes a
 * picture of both axes to the temporary folder.
 */
#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/drawing/QZColors.h"
#include "tests/framework/chart/ChartAxisTestSupport.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QTimeZone>

#include <iostream>

using platform::Rect;
using tarvik::test::axisTestSeries;
using tarvik::test::labelRectsOverlap;
using tarvik::test::RecordingAxis;

namespace {

// Reduces recorded labels to their rectangles for labelRectsOverlap; only the vertical axis's
// record type is accepted.
std::vector<Rect> drawnRects(const std::vector<RecordingAxis<QZChartVerticalAxis>::DrawnLabel>& drawn)
{
    std::vector<Rect> rects;
    for (const auto& label : drawn)
        rects.push_back(label.rect);
    return rects;
}

// A vertical axis through its whole layout pass, drawn at the left of an image of the height.
std::vector<Rect> drawnVerticalLabels(const std::shared_ptr<QZChartSeries>& series, double height)
{
    RecordingAxis<QZChartVerticalAxis> axis;
    axis.setMinMax(series, false);
    axis.measureSpaceReserveWithAvailableSize(QSizeF(200, height));
    axis.buildLabelsForMaximumSize(QSizeF(200, height));
    // The image is 40 taller than the axis so the 20-point offset above it and the 20-high
    // rectangle just below it both fit.
    platform::Image::drawn(QSizeF(axis.width() + 10, height + 40), 1.0, [&](QPainter& painter) {
        axis.drawVerticalAxis(painter, Rect(0, 20, axis.width(), height), Rect(0, height + 20, 80, 20));
    });
    return drawnRects(axis.drawn);
}

// Same call order as the vertical case, on a horizontal axis with a unit label; labels are built
// for the full width while the image is capped at 2000, and since labels are recorded before
// drawing, the 19200 case still yields every rectangle.
std::vector<Rect> drawnHorizontalLabels(const std::shared_ptr<QZChartSeries>& series, double width)
{
    RecordingAxis<QZChartHorizontalAxis> axis;
    axis.setMinMax(series);
    axis.setUnitLabel(QStringLiteral("km"));
    axis.measureSpaceReserveWithAvailableSize(QSizeF(width, 300));
    axis.buildLabelsForRect(Rect(0, 0, width, axis.height()));
    const Rect rect(0, 0, width, axis.height());
    platform::Image::drawn(QSizeF(std::min(width, 2000.0), axis.height()), 1.0, [&](QPainter& painter) {
        axis.drawHorizontalAxis(painter, rect, rect, rect, 0, 0, -1);
    });
    std::vector<Rect> rects;
    for (const auto& label : axis.drawn)
        rects.push_back(label.rect);
    return rects;
}

// Three points at low, midpoint and high, so the series spans exactly low to high; both axes get
// the same value type.
std::shared_ptr<QZChartSeries> rangeSeries(double low, double high, int valueType)
{
    auto series = axisTestSeries({low, (low + high) / 2, high});
    series->setYValueType(valueType);
    series->setXValueType(valueType);
    series->setUnitLabel(QStringLiteral("bpm"));
    series->addColor(platform::Color::calibratedRGB(0.8, 0.1, 0.1));
    return series;
}

// Points of value 1 whose dates start at noon UTC on a fixed day and advance by unitsPerPoint
// each, for example 72 points spaced 3600 apart.
std::shared_ptr<QZChartSeries> calendarSeries(int type, int points, double unitsPerPoint)
{
    auto series = axisTestSeries(std::vector<double>(size_t(points), 1.0));
    series->setIsTimeline(true);
    series->setTimelineType(type);
    const platform::Date start =
        platform::Date::fromDateTime(QDateTime(QDate(2011, 12, 20), QTime(12, 0), QTimeZone::utc()));
    series->setUnitStartValue(start.timeIntervalSinceReferenceDate());
    series->setUnitValue(1);
    for (qint64 i = 0; i < series->count(); ++i)
        series->pointAtIndex(i)->date = platform::Date(start.timeIntervalSinceReferenceDate() + double(i) * unitsPerPoint);
    return series;
}

} // namespace

TEST(ChartAxisDrawingTest, VerticalLabelsNeverOverlap)
{
    // Ranges that cross zero, lie wholly below it, are very wide or very narrow, under four value
    // types.
    const std::shared_ptr<QZChartSeries> series[] = {
        rangeSeries(0, 100, 0),        rangeSeries(-50, 100, 0),  rangeSeries(120, 180, 1),
        rangeSeries(0, 3 * 3600, 3),   rangeSeries(-1e6, 1e6, 0), rangeSeries(0, 0.003, 0),
        rangeSeries(-7, -6.5, 2),      rangeSeries(0, 5, 1),
    };
    for (const auto& s : series) {
        for (double height : {40.0, 60.0, 120.0, 300.0, 800.0}) {
            const std::vector<Rect> rects = drawnVerticalLabels(s, height);
            EXPECT_FALSE(labelRectsOverlap(rects)) << s->minPointValue() << " to " << s->maxPointValue() << " in "
                                                   << height;
            // Short axes need only avoid overlap; from 120 tall up at least three labels must
            // show.
            if (height >= 120) {
                EXPECT_GE(rects.size(), 3u) << s->minPointValue() << " in " << height;
            }
        }
    }
}

TEST(ChartAxisDrawingTest, HorizontalLabelsNeverOverlap)
{
    std::vector<std::shared_ptr<QZChartSeries>> series;
    // Numeric x axes with fractional unit widths, two of them starting at 12.5.
    for (int type : {0, 1, 3}) {
        auto numeric = axisTestSeries(std::vector<double>(500, 1.0));
        numeric->setXValueType(type);
        numeric->setUnitValue(type == 3 ? 7.3 : 0.37);
        numeric->setUnitStartValue(type == 3 ? 0 : 12.5);
        series.push_back(numeric);
    }
    // Custom text labels where every third is short and the rest long, so label widths vary along
    // the axis.
    auto texts = axisTestSeries(std::vector<double>(40, 1.0));
    texts->setUseCustomTextLabelsOnXAxis(true);
    for (qint64 i = 0; i < texts->count(); ++i)
        texts->pointAtIndex(i)->setDisplayName(i % 3 ? QStringLiteral("Week %1").arg(i) : QStringLiteral("W%1").arg(i));
    series.push_back(texts);
    series.push_back(calendarSeries(0, 72, 3600));
    series.push_back(calendarSeries(1, 120, 86400));
    series.push_back(calendarSeries(3, 30, 86400 * 30.5));
    series.push_back(calendarSeries(4, 12, 86400 * 91.3));
    series.push_back(calendarSeries(5, 8, 86400 * 365.25));
    // Three sections of 30, 45 and 15 units, together the 90 points of the series.
    auto sections = axisTestSeries(std::vector<double>(90, 1.0));
    sections->setUnitValue(1);
    sections->setSections({QZChartSeriesSection::sectionWithUnits(30, QStringLiteral("Warm-up"), QStringLiteral("W")),
                           QZChartSeriesSection::sectionWithUnits(45, QStringLiteral("Intervals"), QStringLiteral("I")),
                           QZChartSeriesSection::sectionWithUnits(15, QStringLiteral("Cool-down"), QStringLiteral("C"))});
    series.push_back(sections);
    for (size_t i = 0; i < series.size(); ++i) {
        for (double width : {90.0, 150.0, 300.0, 800.0, 1920.0, 19200.0}) {
            const std::vector<Rect> rects = drawnHorizontalLabels(series[i], width);
            EXPECT_FALSE(labelRectsOverlap(rects)) << "series " << i << " in " << width;
            // On failure every rectangle is printed so the colliding labels can be found.
            if (labelRectsOverlap(rects)) {
                for (const auto& r : rects)
                    std::cerr << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "\n";
            }
            // From 300 wide at least two labels must appear.
            if (width >= 300) {
                EXPECT_GE(rects.size(), 2u) << "series " << i << " in " << width;
            }
        }
    }
}

TEST(ChartAxisDrawingTest, VerticalAxisPixels)
{
    // A plain axis, so real font measurement is used here.
    QZChartVerticalAxis axis(std::make_shared<QZChartPreferences>());
    auto series = rangeSeries(-50, 100, 0);
    axis.setMinMax(series, false);
    axis.measureSpaceReserveWithAvailableSize(QSizeF(100, 300));
    axis.buildLabelsForMaximumSize(QSizeF(100, 300));
    const double width = axis.width();
    const platform::Image image = platform::Image::drawn(QSizeF(width + 200, 300), 1.0, [&](QPainter& painter) {
        // Without antialiasing the grid dashes fall on whole pixels and can be counted.
        painter.setRenderHint(QPainter::Antialiasing, false);
        axis.drawVerticalAxis(painter, Rect(0, 0, width, 300), Rect(0, 280, 60, 20));
        axis.drawVerticalAxisGridInRect(painter, Rect(width, 0, 180, 300), 0);
    });
    const QImage& bitmap = image.bitmap();
    // QImage rows run top-down while y here counts upward, so y is flipped against the 300-pixel
    // height.
    const auto pixel = [&](double x, double y) { return bitmap.pixelColor(int(x), 300 - 1 - int(y)); };
    // The strip: the series colour at the zero line (one third up), fading out toward the top.
    const QColor atZero = pixel(width - 5, 101);
    const QColor nearTop = pixel(width - 5, 290);
    // A red component above 150 matches the series colour with 0.8 red.
    EXPECT_GT(atZero.red(), 150);
    EXPECT_GT(atZero.alpha(), nearTop.alpha());
    // A grid line at the entry of 40 (y = round(92.5 / 157.5 × 300)), dashed 1 on, 5 off.
    int dark = 0;
    // The scan covers 168 pixels; with 1 on and 5 off about one in six is lit, 168 / 6 = 28 within
    // 2, and both rows 175 and 176 are checked since rounding can place the line on either.
    for (int x = int(width) + 2; x < int(width) + 170; ++x)
        dark += pixel(x, 176).alpha() > 0 || pixel(x, 175).alpha() > 0 ? 1 : 0;
    EXPECT_NEAR(dark, 168 / 6, 2);
}

// A picture of both axes for a person to look at (written to the temporary folder).
TEST(ChartAxisDrawingTest, RendersBothAxes)
{
    const auto preferences = std::make_shared<QZChartPreferences>();
    std::vector<double> durations;
    for (int i = 0; i < 75; ++i)
        durations.push_back(3300.0 + 1500.0 * std::sin(double(i) / 6.0));
    auto series = axisTestSeries(durations);
    series->setYValueType(3);
    series->setIsTimeline(true);
    series->setTimelineType(1);
    const platform::Date start =
        platform::Date::fromDateTime(QDateTime(QDate(2012, 3, 4), QTime(12, 0), QTimeZone::utc()));
    series->setUnitStartValue(start.timeIntervalSinceReferenceDate());
    series->setUnitValue(86400);
    for (qint64 i = 0; i < series->count(); ++i)
        series->pointAtIndex(i)->date = platform::Date(start.timeIntervalSinceReferenceDate() + double(i) * 86400);
    series->setUnitLabel(QStringLiteral("h:mm"));
    series->addColor(platform::Color::calibratedRGB(0.2, 0.4, 0.9));
    QZChartVerticalAxis vertical(preferences);
    QZChartHorizontalAxis horizontal(preferences);
    vertical.setMinMax(series, false);
    horizontal.setMinMax(series);
    horizontal.setUnitLabel(QStringLiteral("day"));
    const QSizeF size(900, 300);
    vertical.measureSpaceReserveWithAvailableSize(size);
    horizontal.measureSpaceReserveWithAvailableSize(size);
    // The content height leaves room for the horizontal axis, the vertical axis's top reserve and
    // a margin of 10.
    const double contentHeight = size.height() - horizontal.height() - vertical.spaceReserveTop() - 10;
    vertical.buildLabelsForMaximumSize(QSizeF(200, contentHeight));
    const double left = vertical.width() + 10;
    const Rect content(left, horizontal.height(), size.width() - left - 30, contentHeight);
    // Labels are built for twice the visible width; axisRect then starts half a content width left
    // of the content, and that difference is passed as the offset when drawing.
    horizontal.buildLabelsForRect(Rect(0, 0, content.width() * 2, horizontal.height()));
    const Rect axisRect(content.x() - content.width() * 0.5, 0, content.width() * 2, horizontal.height());
    const platform::Image image = platform::Image::drawn(size, 2.0, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        vertical.drawVerticalAxisGridInRect(painter, content, 0);
        vertical.drawVerticalAxis(painter, Rect(10, content.y(), vertical.width(), content.height()),
                                  Rect(0, content.y() + content.height(), 100, vertical.spaceReserveTop() + 8));
        const Rect visible(content.x(), 0, content.width(), horizontal.height());
        painter.save();
        // The clip reaches 20 past the visible strip so labels at the right edge can show partly.
        painter.setClipRect(visible.adjusted(0, 0, 20, 0));
        horizontal.drawHorizontalAxis(painter, axisRect, visible, visible, axisRect.x() - content.x(), 0, 2);
        painter.restore();
    });
    const QString dir = QDir::temp().filePath(QStringLiteral("tarvik-rendered"));
    QDir().mkpath(dir);
    image.writePng(QDir(dir).filePath(QStringLiteral("chart-axes.png")));
    // The axis is wider than the visible strip, so a scroller thumb of non-zero width is expected.
    EXPECT_GT(horizontal.scrollerThumbRect().width(), 0);
}
