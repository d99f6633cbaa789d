// The chart panel as the main window shows it: two runs, speed and heart rate with its zones.
#include "ChartManagerTestSupport.h"

#include "src/charts/ChartViewController.h"

#include "framework/chart/QZChartView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/LayerRenderer.h"
#include "tests/support/Screenshots.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

class ChartPanelScreenshot : public tarvik::test::ChartManagerTest {};

TEST_F(ChartPanelScreenshot, TwoRunsWithSpeedAndHeartRateZones)
{
    platform::ScopedManualClock clock(platform::Date(0.0));
    useItems({lineItem(PVChartTypeSpeed),
              TarvikDocumentChartConfigurationItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 1, true)});
    const auto first = addActivity(tarvik::test::chartRunTrack(900.0), "Running", 0);
    const auto second = addActivity(tarvik::test::SyntheticTrack()
                                        .straight(600.0, 3.4)
                                        .straight(300.0, 2.6)
                                        .heartrate(tarvik::test::linear(135.0, 0.04))
                                        .altitude(tarvik::test::constant(40.0))
                                        .build(),
                                    "Running", 1);

    ChartViewController panel(chartPreferences, variableConfiguration, nullptr, nullptr, 0, data->activityTypeStore(),
                              data->athleteRef(), data->segments());
    // In a window, as the main window places it: the hosted layers take the view's size once shown.
    platform::Window window(QRectF(0, 0, 900, 400));
    panel.view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel.view());
    window.orderFront();
    panel.showActivities({first, second});
    for (int step = 0; step < 4; ++step) {
        clock.advance(0.5);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
        QCoreApplication::processEvents();
    }
    QZChartView& chart = *panel.chart();
    ASSERT_EQ(chart.allSeries().size(), 2u);
    for (const auto& series : chart.allSeries())
        EXPECT_EQ(series->subSeries().size(), 2u) << series->identifier().toStdString();
    const auto heartRate = chart.seriesWithId(PVChartTypeKey(PVChartTypeHeartRate));
    ASSERT_TRUE(heartRate);
    // Each run's curve carries the zones.
    ASSERT_EQ(heartRate->subSeries().size(), 2u);
    EXPECT_FALSE(heartRate->subSeries()[0]->zones().empty());

    // The chart draws on a transparent ground; the window's panel colour lies below it.
    const QImage drawn = platform::LayerRenderer::renderToImage(*chart.layer(), QSizeF(900, 400), 2.0);
    QImage image(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(drawn.devicePixelRatio());
    image.fill(QColor(246, 246, 246));
    QPainter(&image).drawImage(0, 0, drawn);
    ASSERT_EQ(image.size(), QSize(1800, 800));
    image.save(tarvik::test::screenshotPath(QStringLiteral("charts-activity-chart")));
}

} // namespace
