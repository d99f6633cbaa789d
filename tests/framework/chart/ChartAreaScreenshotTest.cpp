/*
 * Renders a 1200 by 700 chart in two columns to a screenshot. The first column holds cadence bars
 * above heart rate and speed lines that share one horizontal axis. The second holds a pie of
 * workout kinds. The helpers build each series from a seeded generator so the picture repeats, and
 * named() gives each series a title and identifier and adds it to the main area before it is
 * arranged.
 */
#include "framework/drawing/QZColors.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/Transaction.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"
#include "tests/framework/chart/ChartHeartRateSample.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Speed over the same two hours, one point a second.
std::shared_ptr<QZChartSeries> twoHoursOfSpeed()
{
    // The base speed rises from 9 to 12 over the first 15 minutes. Until minute 55 it then
    // alternates four minutes at 15 with four at 11.5, and stays at 11.5 after that. Minute 20 is
    // 5 minutes into an 8-minute cycle, so it gets 11.5. Gaussian noise with a deviation of 0.4 is
    // added on top.
    std::mt19937 random(3600);
    std::normal_distribution<double> noise(0.0, 0.4);
    QZChartPoints points;
    for (qint64 second = 0; second < 7200; ++second) {
        const double minute = double(second) / 60.0;
        const double base = minute < 15 ? 9 + minute / 5 : (minute < 55 && std::fmod(minute - 15, 8) < 4 ? 15 : 11.5);
        points.push_back(std::make_shared<QZChartPoint>(
            QString(), std::vector<std::optional<double>>{base + noise(random)}, 1.0, second, second));
    }
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(1);
    series->addPoints(std::move(points));
    series->setXValueType(3);
    series->setUnitValue(1);
    series->setUnitLabel(QStringLiteral("km/h"));
    series->setChartColors({QZColors::blueColor()});
    return series;
}

// Cadence per five minutes as bars.
std::shared_ptr<QZChartSeries> cadenceBars()
{
    std::mt19937 random(24);
    std::uniform_real_distribution<double> spm(164, 182);
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(0);
    series->setUnitLabel(QStringLiteral("spm"));
    series->setXValueType(3);
    series->setUnitValue(1);
    // Twenty-four 300-second blocks cover the same two hours, each with a cadence drawn between
    // 164 and 182.
    for (int block = 0; block < 24; ++block)
        series->addNamedPoint(QString(), {spm(random)}, 300, block * 300, block);
    series->setChartColors({QZColors::chartBarColorForIndex(3)});
    return series;
}

std::shared_ptr<QZChartSeries> workoutKinds()
{
    auto pie = std::make_shared<QZChartSeries>();
    pie->setDisplayType(QZChartArea::kPieDisplayType);
    const QString kinds[] = {QStringLiteral("Easy"), QStringLiteral("Tempo"), QStringLiteral("Intervals"),
                             QStringLiteral("Long"), QStringLiteral("Race")};
    const double shares[] = {42, 18, 12, 23, 5};
    // The five shares sum to 100, and each slice gets its own bar colour.
    for (int i = 0; i < 5; ++i)
        pie->addNamedPoint(kinds[i], {shares[i]}, 1, i, i, QZColors::chartBarColorForIndex(i));
    pie->setChartColors({QZColors::chartBarColorForIndex(0)});
    return pie;
}

void named(QZChartMainArea& main, const std::shared_ptr<QZChartSeries>& series, const QString& title)
{
    series->setTitle(title);
    series->setIdentifier(title);
    main.addSeries(series);
}

} // namespace

TEST(ChartAreaScreenshot, TwoColumnsWithASharedAxisBarsAndAPie)
{
    tarvik::test::ChartAreaHost host(QSizeF(1200, 700));
    host.preferences->setShowGridLines(true);
    QZChartMainArea& main = *host.mainArea;
    {
        platform::ScopedTransaction still(true);
        host.container->setBackgroundColor(QZColors::lightGrayColor());
    }
    const auto heartRate = tarvik::test::twoHoursOfHeartRate(), speed = twoHoursOfSpeed();
    const auto cadence = cadenceBars(), kinds = workoutKinds();
    named(main, heartRate, QStringLiteral("Heart rate"));
    named(main, speed, QStringLiteral("Speed"));
    named(main, cadence, QStringLiteral("Cadence"));
    named(main, kinds, QStringLiteral("Workouts"));

    main.arrangeAreasWithData({{cadence, heartRate}, {kinds}}, false, true);
    QZChartArea& column = *main.areas()[0];
    main.areas()[0]->setSpace(0.64);
    main.areas()[1]->setSpace(0.36);
    column.areas()[0]->setSpace(0.38);
    column.areas()[1]->setSpace(0.62);
    QZChartArea& lines = *column.areas()[1];
    // Speed joins heart rate in the column's second leaf, where it is expected to use heart rate's
    // horizontal axis.
    lines.addControllerForSeries(speed);
    main.layout(true);
    // Four half-second clock steps, each followed by an animation frame and a drain of the main
    // queue, let animations and queued work settle before the checks and the render.
    for (int i = 0; i < 4; ++i) {
        host.clock.advance(0.5);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }

    EXPECT_EQ(lines.displayControllers()[1]->horizontalAxisProvider(), lines.displayControllers()[0]);
    for (QZChartArea* leaf : {column.areas()[0].get(), &lines, main.areas()[1]->areas()[0].get()}) {
        EXPECT_FALSE(leaf->scopeFrame().isNull());
        EXPECT_EQ(leaf->scopeLayer()->superlayer(), leaf->layer().get());
    }
    // Rendering at scale 2 doubles the pixel size to 2400 by 1400.
    const QImage image = host.widget.renderToImage(2.0);
    ASSERT_EQ(image.size(), QSize(2400, 1400));
    image.save(tarvik::test::screenshotPath(QStringLiteral("chart-areas")));
}
