/*
 * Renders a two-hour heart-rate chart into a 2x image and saves it. The chart shows grid lines, a
 * selected interval with its figures, a hover bubble and an annotation tag. `HeartRateMetrics`
 * acts as the series delegate and hands back three fixed text rows whenever a selection asks for
 * metrics. `settleAnimations` advances the manual clock so marker animations finish before
 * rendering. Besides the saved picture, the test checks that the markers exist and are active, and
 * that the bubble's middle pixel differs from the background.
 */
#include "framework/chart/QZChartAnnotationMarker.h"
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartMultiLineMetricMarker.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "framework/chart/QZChartSelectionMarkerController.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/Transaction.h"
#include "tests/framework/chart/ChartDisplayControllerTestSupport.h"
#include "tests/framework/chart/ChartHeartRateSample.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

namespace {

// The figures of a heart-rate selection, as the application's coordinator gives them.
class HeartRateMetrics : public QZChartSeriesDelegate {
public:
    // Selection notifications are ignored; only the metrics request matters for the picture.
    void chartSeriesDidAddSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                    const QZChartSeriesSelections&) override {}
    void chartSeriesDidUpdateSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&,
                                       const QZChartSeriesSelections&) override {}
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections&) override {}
    // Three rows, each a metric map holding just its text under the text-info key.
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&) override
    {
        const auto row = [](const QString& text) {
            QZMarkerMetric metric;
            metric.insert(QZMarkerMetricTextInfoKey, text);
            return metric;
        };
        return QVariant::fromValue(QZMarkerMetrics{row(QStringLiteral("20:00 min")), row(QStringLiteral("Ø 168 bpm")),
                                                   row(QStringLiteral("max 176 bpm"))});
    }
};

// Four half-second steps, two seconds of manual time in all. Each step ticks the shared animation
// frames and drains the main queue, so queued follow-up work runs too.
void settleAnimations(platform::ManualClock& clock)
{
    for (int step = 0; step < 4; ++step) {
        clock.advance(0.5);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
}

} // namespace

TEST(ChartDisplayControllerScreenshot, AHeartRateLineWithSelectionHoverBubbleAndAnnotation)
{
    platform::ScopedManualClock clock(platform::Date(0.0));
    auto preferences = std::make_shared<QZChartPreferences>();
    preferences->setShowGridLines(true);
    auto series = tarvik::test::twoHoursOfHeartRate();
    HeartRateMetrics metrics;
    series->setDelegate(&metrics);
    // With metrics supported and the delegate set, the selection can carry a metric marker, which
    // is checked below.
    series->setSupportsMetrics(true);
    series->setSelected(true);
    // Row 5400 gets a lap annotation, later found through `annotationMarkerForPoint`.
    auto annotated = series->pointAtIndex(5400);
    annotated->annotation = QStringLiteral("Lap 4");

    platform::LayerRef root = platform::Layer::make();
    {
        platform::ScopedTransaction still(true);
        root->setBackgroundColor(QZColors::lightViewBackgroundGradientStartColor());
    }
    platform::LayerHostWidget host;
    host.resize(800, 400);
    host.setRootLayer(root);
    // Hosted under the root layer, so the widget's render picks up the chart's layers.
    tarvik::test::HostedDisplayController chart(series, preferences, root);
    chart.layout(QRectF(0, 0, 800, 400));
    auto& controller = *chart.controller;

    // The second interval block selected, with its handles and figures; the pointer on the lap.
    controller.startSelectionWithIdentifier(QVariant(), series, series->pointAtIndex(1500),
                                            series->pointAtIndex(2700), false, true, true);
    // The pointer goes 3 below the annotated vertex, in parent coordinates.
    const QPointF onLap = chart.parentPoint(annotated->valuePointAtIndex(0) - QPointF(0, 3));
    ASSERT_EQ(controller.respondToMoveAtPoint(onLap), annotated);
    settleAnimations(clock);

    // These are the markers of the only selection, started just above between points 1500 and
    // 2700.
    auto* handles = controller.markerController()->selectionMarkers(controller.selections()[0].get());
    ASSERT_TRUE(handles && handles->metricMarker());
    EXPECT_TRUE(handles->metricMarker()->hasFrame());
    ASSERT_TRUE(controller.markerController()->highlightPointMarker());
    auto* tag = dynamic_cast<QZChartAnnotationMarker*>(controller.markerController()->annotationMarkerForPoint(annotated.get()));
    ASSERT_TRUE(tag);
    EXPECT_TRUE(tag->isActive());

    // Scale 2 doubles the 800×400 widget to 1600×800 pixels.
    const QImage image = host.renderToImage(2.0);
    ASSERT_EQ(image.size(), QSize(1600, 800));
    // The bubble over the hovered value is drawn: its layer's middle is not the background.
    const QRectF bubble = controller.markerController()->highlightPointMarker()->layer()->frame();
    // Layer frames are y-up and image rows run down, so the row is (400 − y) · 2. A bubble centred
    // at (300, 250) reads pixel (600, 300).
    const QColor middle = image.pixelColor(int(bubble.center().x() * 2), int((400 - bubble.center().y()) * 2));
    EXPECT_NE(middle, QZColors::lightViewBackgroundGradientStartColor().toQColor());
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-display-controller")));
}
