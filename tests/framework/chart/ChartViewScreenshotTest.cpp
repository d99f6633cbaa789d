/*
 * Renders two screenshots of a 1280 × 720 chart view at scale 2, with four two-hour series laid
 * out in nested areas. The first adds a selection on the heart-rate series and a hover bubble. The
 * second starts a drag of the "Speed" button through a test drag runner and holds it over the
 * border below the lower group. Both settle animations by advancing a manual clock, ticking
 * animation frames and draining the main queue, so the images are deterministic.
 */
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "framework/chart/QZChartView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/LayerRenderer.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"
#include "tests/framework/chart/ChartHeartRateSample.h"
#include "tests/support/Screenshots.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Two hours at one point a second: a slow wave around `level` with some noise.
std::shared_ptr<QZChartSeries> chartViewSampleSeries(const QString& title, double level, double swing,
                                                     const QString& unit, const platform::Color& color,
                                                     unsigned seed)
{
    // Each series gets its own seed, so the noise differs between series but repeats from run to
    // run.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, swing * 0.05);
    QZChartPoints points;
    for (qint64 second = 0; second < 7200; ++second) {
        // A sine with argument second / 900 has a period of about 5655 s, so two hours show a
        // little more than one wave.
        const double value = level + swing * std::sin(double(second) / 900.0) + noise(random);
        points.push_back(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value}, 1.0,
                                                        second, second));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    series->setXValueType(3);
    series->setUnitValue(1);
    series->setUnitLabel(unit);
    series->setChartColors({color});
    series->setTitle(title);
    series->setIdentifier(title);
    return series;
}

void settleChartView(platform::ManualClock& clock)
{
    // Four half-second steps advance the clock by 2 s in total, each followed by a frame tick and
    // a queue drain.
    for (int step = 0; step < 4; ++step) {
        clock.advance(0.5);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
}

void addFourScreenshotSeries(QZChartView& view)
{
    view.preferences()->setShowGridLines(true);
    const auto heartRate = tarvik::test::twoHoursOfHeartRate();
    heartRate->setTitle(QStringLiteral("Heart rate"));
    heartRate->setIdentifier(QStringLiteral("Heart rate"));
    view.addSeries(heartRate);
    view.addSeries(chartViewSampleSeries(QStringLiteral("Speed"), 12, 2.5, QStringLiteral("km/h"),
                                         QZColors::blueColor(), 11));
    view.addSeries(chartViewSampleSeries(QStringLiteral("Power"), 210, 40, QStringLiteral("W"),
                                         QZColors::chartBarColorForIndex(2), 12));
    view.addSeries(chartViewSampleSeries(QStringLiteral("Cadence"), 86, 6, QStringLiteral("rpm"),
                                         QZColors::chartBarColorForIndex(3), 13));
    // Layout happens here, after all four series are added; the tests expect two top-level areas,
    // and the first of them holds two.
    view.displayWithLayout(nullptr);
}

class ChartViewDragScreenshot : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // The drag runner is removed before the base teardown, so later tests do not pick up this
        // test's runner.
        platform::DragRunner::install(nullptr);
        UiTest::TearDown();
    }
};

} // namespace

TEST(ChartViewScreenshot, FourSeriesArrangedAutomaticallyWithASelectionAndAHoverBubble)
{
    platform::ScopedManualClock clock(platform::Date(0.0));
    QZChartView view(QRectF(0, 0, 1280, 720));
    addFourScreenshotSeries(view);
    const auto heartRate = view.seriesWithId(QStringLiteral("Heart rate"));
    QZChartMainArea& main = *view.mainArea();
    ASSERT_EQ(main.areas().size(), 2u);
    ASSERT_EQ(main.areas()[0]->areas().size(), 2u);

    QZChartSeriesDisplayController& controller = *view.controllerForSeries(heartRate.get());
    // Selects points 1500 through 2700 of the heart-rate series.
    controller.startSelectionWithIdentifier(QVariant(), heartRate, heartRate->pointAtIndex(1500),
                                            heartRate->pointAtIndex(2700), false, true, true);
    QZChartArea& leaf = *main.areaForSeries(heartRate.get());
    // The hover point is 60 points right of the leaf's display centre, converted from the leaf's
    // layer into the main area's layer before it is handed over.
    const QPointF inLeaf = leaf.seriesDisplayFrame().center() + QPointF(60, 0);
    view.mainArea()->mouseMovedAtPoint(leaf.layer()->convertPointTo(inLeaf, main.layer().get()));
    settleChartView(clock);
    ASSERT_TRUE(controller.markerController()->highlightPointMarker());

    const QImage image = platform::LayerRenderer::renderToImage(*view.layer(), QSizeF(1280, 720), 2.0);
    // Scale 2.0 doubles the 1280 × 720 view to 2560 × 1440 pixels.
    ASSERT_EQ(image.size(), QSize(2560, 1440));
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-view")));
}

// The same chart while "Speed" is dragged onto the border below the lower group: the chart
// blurred behind the feedback, the border hot and the cancel message over the series' own area.
TEST_F(ChartViewDragScreenshot, ASeriesDraggedOverTheChartWithAHotBorderAndTheCancelMessage)
{
    platform::ScopedManualClock clock(platform::Date(0.0));
    auto installed = std::make_unique<platform::TestDragRunner>();
    platform::TestDragRunner& runner = *installed;
    platform::DragRunner::install(std::move(installed));
    platform::Window window(QRectF(0, 0, 1280, 720));
    auto* view = new QZChartView(QRectF(0, 0, 1280, 720));
    window.contentView()->addSubview(view);
    window.makeKeyWindow();
    view->preferences()->setDropCancelMessage(QStringLiteral("Drop here to leave the chart as it is"));
    addFourScreenshotSeries(*view);
    QZChartMainArea& main = *view->mainArea();
    const auto speed = view->seriesWithId(QStringLiteral("Speed"));
    QZChartArea& origin = *main.areaForSeries(speed.get());
    QZScopeBarButton& button = *origin.scopeBar()->buttonRepresentingObject(speed.get());
    const QPointF press = view->convertPointToView(
        button.layer()->convertRectTo(button.layer()->bounds(), main.layer().get()).center(), nullptr);
    platform::EventSimulator input(window);
    input.mouseDown(press);
    // Dragging 12 points after the press makes the view start exactly one drag session.
    input.mouseDragged(press + QPointF(12, 0));
    ASSERT_EQ(runner.started.size(), 1u);

    platform::TestDragSession drag(runner.started.back());
    QPointF border;
    // Scans down the column at x = 640 for the first y where the main area itself offers insertion
    // index 1.
    for (double y = 1; y < 720 && border.isNull(); y += 1) {
        qint64 index = -1;
        if (main.areaForSubareaInsertDivisionNearPoint(QPointF(640, y), &index) == &main && index == 1)
            border = QPointF(640, y);
    }
    ASSERT_FALSE(border.isNull());
    // The same position is sent four times before the animations settle.
    for (int update = 0; update < 4; ++update)
        drag.moveTo(window, border);
    settleChartView(clock);
    ASSERT_NE(main.dragFeedbackLayer(), nullptr);
    ASSERT_EQ(main.lastTargetSuperAreaInsertIndex(), 1);

    const QImage image = platform::LayerRenderer::renderToImage(*view->layer(), QSizeF(1280, 720), 2.0);
    ASSERT_EQ(image.size(), QSize(2560, 1440));
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-view-drag")));
    // The drag is cancelled after rendering, so the session ends inside the test.
    drag.cancel();
}
