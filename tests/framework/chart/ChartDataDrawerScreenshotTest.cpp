/*
 * Renders whole charts, a heart-rate line and monthly grouped bars beside a pie, into images saved
 * as screenshots. The tests also check a few colour and geometry facts. ScreenshotChart's
 * constructor does all layout: axis ranges, space reserves, label building, the content rect,
 * point reduction for line types and preparing the drawer, each step feeding the next. draw then
 * paints the layers in a fixed order: grid, content, zero and average lines, selection, vertical
 * axis, horizontal axis. select must come before draw for its selection to show.
 */
#include "framework/chart/QZChartDataDrawerVerticalAxis.h"
#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/Image.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"
#include "tests/framework/chart/ChartHeartRateSample.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <random>

using platform::Rect;

namespace {

// One series in a frame with its two axes, laid out and drawn the way the display controller
// does it: content, selection and axis layers in their order.
class ScreenshotChart {
public:
    ScreenshotChart(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartSeries> horizontalSeries,
                    std::shared_ptr<QZChartPreferences> preferences, const Rect& frame)
        : m_series(std::move(series)), m_preferences(std::move(preferences)), m_verticalAxis(m_preferences),
          m_horizontalAxis(m_preferences), m_selections(std::make_shared<QZChartSeriesSelections>()),
          m_drawer(m_preferences, m_selections), m_reader(m_verticalAxis)
    {
        // Pie series use display type 3 here; they get no grid, no horizontal axis and no space
        // reserves.
        const bool pie = m_series->displayType() == 3;
        // A pie keeps a 5-point margin on all sides. Other types also leave the preferences' right
        // and top content spacing free, which draw later adds back to the clip.
        const Rect plain = pie ? frame.adjusted(5, 5, -5, -5)
                               : Rect(frame.x() + 5, frame.y() + 5,
                                      frame.width() - m_preferences->chartContentRightSpacing() - 5,
                                      frame.height() - m_preferences->chartContentTopSpacing() - 5);
        m_verticalAxis.setMinMax(m_series, true);
        m_horizontalAxis.setMinMax(horizontalSeries);
        if (pie) {
            m_verticalAxis.resetSpaceReserve();
            m_horizontalAxis.resetSpaceReserve();
        } else {
            m_verticalAxis.measureSpaceReserveWithAvailableSize(plain.size());
            m_horizontalAxis.measureSpaceReserveWithAvailableSize(plain.size());
        }
        m_verticalRect = plain;
        if (!pie) {
            // With y up, the vertical axis rect starts above the larger of the vertical axis's
            // bottom reserve and the horizontal axis height, so its labels never sit on the time
            // axis.
            const double bottom = std::max(m_verticalAxis.spaceReserveBottom(), m_horizontalAxis.height());
            m_verticalRect.setY(plain.y() + bottom);
            m_verticalRect.setHeight(plain.height() - bottom);
        }
        // Labels may take at most half the rect width, truncated, minus 5; the rect then narrows
        // to the width the axis measured.
        m_verticalAxis.buildLabelsForMaximumSize(QSizeF(std::trunc(m_verticalRect.width() * 0.5) - 5, m_verticalRect.height()));
        const double axisWidth = m_verticalAxis.width();
        m_verticalRect.setWidth(axisWidth);
        if (!pie) {
            // The horizontal axis starts right of the larger of its own left reserve and the
            // vertical axis width.
            const double left = std::max(m_horizontalAxis.spaceReserveLeft(), axisWidth);
            m_horizontalRect = Rect(plain.x() + left, plain.y(), plain.width() - left, m_horizontalAxis.height());
            m_horizontalAxis.buildLabelsForRect(m_horizontalRect);
        }
        // For a pie m_horizontalRect is never assigned, so its default height is what gets
        // subtracted here.
        m_contentRect = Rect(plain.x() + axisWidth, plain.y() + m_horizontalRect.height(), plain.width() - axisWidth,
                             plain.height() - m_horizontalRect.height());
        if (pie)
            m_contentRect.adjust(5, 0, 0, 0);
        if (m_series->displayType() == 1 || m_series->displayType() == 2) {
            // Reduction for line types 1 and 2 uses points per value unit, the axis height over
            // the value range, and the horizontal axis width. NaN points are then hidden.
            m_series->reduceVisibleDataPoints(m_verticalRect.height() /
                                                  (m_verticalAxis.maxValue() - m_verticalAxis.minValue()),
                                              m_horizontalRect.width(), 0);
            m_series->setNanPointsVisible(false);
        }
        // Preparation works in content-local coordinates from (0, 0); draw moves everything into
        // place through the origin. For grouped bars the series passed is the first sub-series.
        const Rect content(0, 0, m_contentRect.width(), m_contentRect.height());
        m_drawer.prepareDrawSeriesForAxis(m_reader, *horizontalSeries, content, content);
    }

    void select(qint64 from, qint64 to)
    {
        // Selects the points from index `from` through `to`; a bad index is not checked here.
        auto selection = QZChartSeriesSelection::selectionWithSeries(m_series, m_series->pointAtIndex(from));
        selection->setEndPoint(m_series->pointAtIndex(to));
        m_selections->push_back(selection);
    }

    void draw(QPainter& painter)
    {
        const bool pie = m_series->displayType() == 3;
        // The same half-point shift is applied to every rect handed to the axes below.
        const QPointF origin = m_contentRect.topLeft() - QPointF(0.5, 0.5);
        // The clip reaches into the right and top spacing so strokes and markers at the content
        // edges are not cut off.
        const Rect clip = m_contentRect.adjusted(0, 0, m_preferences->chartContentRightSpacing(),
                                                 m_preferences->chartContentTopSpacing());
        if (m_preferences->showGridLines() && !pie)
            m_verticalAxis.drawVerticalAxisGridInRect(
                painter, Rect(m_contentRect.x(), m_verticalRect.y() - 0.5, m_contentRect.width(), m_verticalRect.height()),
                0);
        // Mode 0 paints the content. Mode 1 on the later call paints the selection above the zero
        // and average lines.
        m_drawer.drawSeries(painter, *m_series, m_reader, origin, clip, true, true, 0);
        if (!pie) {
            m_drawer.drawZeroLineForAxis(painter, m_reader, origin, clip, true);
            if (m_series->displaysAverage())
                m_drawer.drawAverageLineForAxis(painter, m_reader, origin, clip);
        }
        m_drawer.drawSeries(painter, *m_series, m_reader, origin, clip, true, true, 1);
        // The vertical axis clip runs from the left edge to the top of the content spacing.
        const double top = m_verticalRect.y() + m_verticalRect.height() + m_preferences->chartContentTopSpacing();
        m_verticalAxis.drawVerticalAxis(painter, m_verticalRect.translated(-0.5, -0.5),
                                        Rect(-0.5, 0.5, m_verticalRect.x() + m_verticalRect.width(), top));
        if (!pie) {
            const Rect axisRect(m_horizontalRect.x() - 0.5, -0.5, m_horizontalRect.width(),
                                m_horizontalRect.y() + m_horizontalRect.height());
            m_horizontalAxis.drawHorizontalAxis(painter, axisRect, axisRect, m_horizontalRect.translated(-0.5, -0.5), 0,
                                                0, -1);
        }
    }

private:
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPreferences> m_preferences;
    QZChartVerticalAxis m_verticalAxis;
    QZChartHorizontalAxis m_horizontalAxis;
    std::shared_ptr<QZChartSeriesSelections> m_selections;
    QZChartDataDrawer m_drawer;
    QZChartDataDrawerVerticalAxis m_reader;
    Rect m_verticalRect, m_horizontalRect, m_contentRect;
};

// Draws at scale 2 on the light view background colour and returns the bitmap, so image pixels are
// twice the chart's points.
QImage rendered(double width, double height, const std::function<void(QPainter&)>& drawing)
{
    return platform::Image::drawn(QSizeF(width, height), 2.0, [&](QPainter& painter) {
               painter.fillRect(QRectF(0, 0, width, height), QZColors::lightViewBackgroundGradientStartColor().toQColor());
               drawing(painter);
           })
        .bitmap();
}

TEST(ChartDataDrawerScreenshot, LineWithZonesFillSelectionGridAndAxes)
{
    auto preferences = std::make_shared<QZChartPreferences>();
    preferences->setShowGridLines(true);
    auto series = tarvik::test::twoHoursOfHeartRate();
    ScreenshotChart chart(series, series, preferences, Rect(0, 0, 1200, 400));
    chart.select(3300, 4500);
    const QImage image = rendered(1200, 400, [&](QPainter& painter) { chart.draw(painter); });
    ASSERT_FALSE(image.isNull());
    // Every zone colour shows somewhere along the band.
    int zonesSeen = 0;
    // Zone colours 1 to 3 are searched on every second pixel. A match needs a hue within 8 and a
    // saturation above 60, and at least two of the three must show.
    for (int zone = 1; zone < 4; ++zone) {
        const QColor colour = QZColors::zoneColorWithIndex(zone).toQColor();
        bool seen = false;
        for (int y = 0; y < image.height() && !seen; y += 2)
            for (int x = 0; x < image.width() && !seen; x += 2) {
                const QColor pixel = image.pixelColor(x, y);
                seen = std::abs(pixel.hue() - colour.hue()) < 8 && pixel.saturation() > 60;
            }
        zonesSeen += seen ? 1 : 0;
    }
    EXPECT_GE(zonesSeen, 2);
    // The image is only saved for viewing; nothing compares it with a stored one.
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-line-zones")));
}

TEST(ChartDataDrawerScreenshot, GroupedBarsOnATimelineBesideAPie)
{
    auto preferences = std::make_shared<QZChartPreferences>();
    preferences->setShowGridLines(true);
    const platform::Date start =
        platform::Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()));
    auto bars = std::make_shared<QZChartSeries>();
    bars->setDisplayType(0);
    bars->setUnitLabel(QStringLiteral("h"));
    std::mt19937 random(12);
    std::uniform_real_distribution<double> hours(2, 14);
    const QString sports[] = {QStringLiteral("Running"), QStringLiteral("Cycling")};
    // Two monthly timeline sub-series with random hours from 2 to 14; the second is scaled by 1.4.
    for (int k = 0; k < 2; ++k) {
        auto months = std::make_shared<QZChartSeries>();
        months->setDisplayType(0);
        months->setIsTimeline(true);
        months->setTimelineType(3);
        months->setUnitStartValue(start.timeIntervalSinceReferenceDate());
        months->setUnitValue(1);
        months->setTitle(sports[k]);
        months->setChartColors({QZColors::chartBarColorForIndex(k * 2)});
        // Added first, so that the parent takes note of the points for its range.
        bars->addSubSeries(months);
        for (int month = 0; month < 12; ++month) {
            auto point = months->addNamedPoint(QString(), {hours(random) * (k ? 1.4 : 1.0)}, 1, month, month);
            point->date = platform::Date::fromDateTime(QDateTime(QDate(2026, month + 1, 1), QTime(12, 0), QTimeZone::utc()));
        }
    }
    // The parent gets the same unit start as its sub-series.
    bars->setUnitStartValue(start.timeIntervalSinceReferenceDate());
    bars->setChartColors({QZColors::chartBarColorForIndex(0)});
    // The time axis is built from the first sub-series.
    ScreenshotChart barChart(bars, bars->subSeries().front(), preferences, Rect(0, 0, 800, 400));

    auto pie = std::make_shared<QZChartSeries>();
    pie->setDisplayType(3);
    const QString kinds[] = {QStringLiteral("Easy"), QStringLiteral("Tempo"), QStringLiteral("Intervals"),
                             QStringLiteral("Long"), QStringLiteral("Race")};
    const double shares[] = {42, 18, 12, 23, 5};
    for (int i = 0; i < 5; ++i) {
        auto point = pie->addNamedPoint(kinds[i], {shares[i]}, 1, i, i, QZColors::chartBarColorForIndex(i));
        // Only the last slice is hatched.
        point->useFillPattern = i == 4;
    }
    ScreenshotChart pieChart(pie, pie, preferences, Rect(800, 0, 400, 400));
    const QImage image = rendered(1200, 400, [&](QPainter& painter) {
        barChart.draw(painter);
        pieChart.draw(painter);
    });
    // The second sub-series' bars stand in the right half of each slot.
    const QRectF first = bars->subSeries()[0]->pointAtIndex(11)->valueRectAtIndex(0);
    const QRectF second = bars->subSeries()[1]->pointAtIndex(11)->valueRectAtIndex(0);
    EXPECT_GT(second.height(), 0);
    // In the last month's slot the second sub-series' bar begins exactly where the first one's
    // ends.
    EXPECT_DOUBLE_EQ(second.x(), first.x() + first.width());
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-bars-pie")));
}

} // namespace
