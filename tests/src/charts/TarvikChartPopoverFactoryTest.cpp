// The application's chart popovers, opened from the series buttons of a real chart.
#include "ChartManagerTestSupport.h"

#include "src/charts/ChartAddCurveViewController.h"
#include "src/charts/ChartConfigurationItemViewController.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TarvikChartPopoverFactory.h"
#include "src/views/ZonesViewController.h"

#include "framework/chart/QZChartArea.h"
#include "framework/chart/QZChartView.h"
#include "framework/controls/QZScopeBar.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/Screenshots.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

using namespace tarvik::test;

namespace {

// Counts the zone editors asked for; makes the other popovers as the application does.
class ZonesCountingPopoverFactory : public TarvikChartPopoverFactory {
public:
    // Counts each zone editor request, then delegates to the application's factory so the popover
    // is the one the application itself would make.
    std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(const ChartZonesPopoverRequest& request) override
    {
        ++zonesRequests;
        return TarvikChartPopoverFactory::makeZonesPopover(request);
    }
    // Checked after the zones link is pressed, to show that the request went through the installed
    // factory.
    int zonesRequests = 0;
};

class ChartPopoverFactoryTest : public ChartManagerTest {
protected:
    // Each test installs this factory with setPopoverFactory, so it has to stay alive while the
    // manager or panel uses it.
    ZonesCountingPopoverFactory factory;
};

TEST_F(ChartPopoverFactoryTest, TheSeriesPopoverEditsItsItemAndRemovesItsSeriesThroughTheManager)
{
    // Item order matters below: heart rate is item 0, and after its removal the only item left is
    // speed.
    useItems({lineItem(PVChartTypeHeartRate), lineItem(PVChartTypeSpeed)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setPopoverFactory(&factory);
    manager->setupChartForActivities({run});
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);
    ASSERT_TRUE(heartRate);

    // The final false asks for the ordinary series popover; true, as used further down, asks for
    // the alternate form.
    auto popover = manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(area(), heartRate, false);
    auto* controller = dynamic_cast<ChartConfigurationItemViewController*>(popover.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->nibName(), QStringLiteral("ChartConfigurationDefaultItemView"));
    EXPECT_EQ(controller->series(), heartRate);
    // The controller edits the configuration item the series was built from.
    EXPECT_EQ(controller->configurationItem(), chartConfiguration().items().at(0));
    EXPECT_TRUE(controller->renameLineAverage());
    EXPECT_FALSE(controller->removeButtonHidden());
    EXPECT_EQ(controller->zonesPreferences(), variableConfiguration->defaultConfiguration()->zonesConfiguration());

    // An edit in the popover reaches the chart through the item.
    controller->view();
    // Choosing an entry in the display pop-up must change the live series' display type, which
    // shows the edit travelling from popover to item to chart.
    controller->displayPopupButton()->chooseItemAtIndex(0); // Bar - Average
    EXPECT_EQ(seriesOfType(PVChartTypeHeartRate)->displayType(), PVChartDisplayTypeBar);

    // Remove takes the series and its item out.
    controller->remove();
    // Removal empties both the chart's series and the configuration items.
    EXPECT_FALSE(seriesOfType(PVChartTypeHeartRate));
    ASSERT_EQ(chartConfiguration().items().size(), 1);
    EXPECT_EQ(chartConfiguration().items().at(0)->chartType(), PVChartTypeSpeed);

    // The alternate form is the zone editor; the tool button opens the add-curve chooser.
    const auto zones =
        manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(area(), seriesOfType(PVChartTypeSpeed), true);
    // For the speed series the alternate form is the zone editor.
    EXPECT_NE(dynamic_cast<ZonesViewController*>(zones.get()), nullptr);
    const auto chooser = manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(area(), area());
    EXPECT_NE(dynamic_cast<ChartAddCurveViewController*>(chooser.get()), nullptr);
}

// The activity chart in a window with a run; the popover of its speed series opened as a click does.
class ChartPopoverInWindowTest : public ChartPopoverFactoryTest {
protected:
    // Each frame advances the manual clock by 0.25, ticks the animation frames, drains queued
    // main-queue work and then processes Qt events. The order lets animations see the new time
    // before deferred work and events run. Four frames move the clock 1.0, eight move it 2.0.
    void runFrames(platform::ScopedManualClock& clock, int frames)
    {
        for (int step = 0; step < frames; ++step) {
            clock.advance(0.25);
            platform::AnimationFrames::shared().tick();
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(ChartPopoverInWindowTest, ASeriesButtonOpensThePopoverItsZonesLinkAsksForTheZoneEditorAndRemoveTakesTheSeries)
{
    // One fixed 1440x1000 screen at scale 1 and a manual clock starting at 0 make window placement
    // and animation timing the same on every machine.
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    platform::ScopedManualClock clock(platform::Date(0.0));
    useItems({lineItem(PVChartTypeSpeed), lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(900.0), "Running", 0);
    // A full chart panel with its own manager inside a real window, so popovers open from the
    // chart's areas the way a click opens them.
    ChartViewController panel(chartPreferences, variableConfiguration, nullptr, nullptr, 0, data->activityTypeStore(),
                              data->athleteRef(), data->segments());
    panel.chartManager().setPopoverFactory(&factory);
    platform::Window window(QRectF(200, 200, 900, 400));
    panel.view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel.view());
    window.makeKeyAndOrderFront();
    panel.showActivities({run});
    // Lets the chart lay out and its animations finish before areas and buttons are looked up.
    runFrames(clock, 4);

    QZChartView& chart = *panel.chart();
    const auto heartRate = chart.seriesWithId(PVChartTypeKey(PVChartTypeHeartRate));
    ASSERT_TRUE(heartRate);
    QZChartArea* area = chart.mainArea()->areaContainingSeries(heartRate.get());
    ASSERT_NE(area, nullptr);
    // The scope bar button anchors the popover; if the area has no scope bar, nullptr is passed,
    // as is done for speed below.
    QZScopeBarButton* button = area->scopeBar() ? area->scopeBar()->buttonRepresentingObject(heartRate.get()) : nullptr;
    area->displayScopeBarAccessoryForSeries(heartRate, button, false);
    QZShapeWindowController* popover = area->currentAccessoryWindowController();
    ASSERT_NE(popover, nullptr);
    auto* controller = dynamic_cast<ChartConfigurationItemViewController*>(popover->viewController());
    ASSERT_NE(controller, nullptr);
    // The area is the popover's alternate target, which is how the zones link reaches the area to
    // reopen the series in its alternate form.
    EXPECT_EQ(controller->alternateViewControllerTarget(), area);
    runFrames(clock, 4);

    // The zones link closes the popover and reopens the series in its alternate form: the zone editor.
    controller->zonesLinkButton()->sendAction();
    // Eight frames let the first popover close and the zone editor open in its place.
    runFrames(clock, 8);
    EXPECT_EQ(factory.zonesRequests, 1);
    QZShapeWindowController* zonesPopover = area->currentAccessoryWindowController();
    ASSERT_NE(zonesPopover, nullptr);
    EXPECT_NE(dynamic_cast<ZonesViewController*>(zonesPopover->viewController()), nullptr);

    // Remove in a shown popover takes the series out while the popover fades and lets go of itself.
    const auto speed = chart.seriesWithId(PVChartTypeKey(PVChartTypeSpeed));
    QZChartArea* speedArea = chart.mainArea()->areaContainingSeries(speed.get());
    ASSERT_NE(speedArea, nullptr);
    // Opened with no button to anchor to.
    speedArea->displayScopeBarAccessoryForSeries(speed, nullptr, false);
    ASSERT_NE(speedArea->currentAccessoryWindowController(), nullptr);
    auto* speedPopover =
        dynamic_cast<ChartConfigurationItemViewController*>(speedArea->currentAccessoryWindowController()->viewController());
    ASSERT_NE(speedPopover, nullptr);
    speedPopover->removeButton()->sendAction();
    // The frames let the fade finish; the heart rate series must survive the removal of speed.
    runFrames(clock, 8);
    EXPECT_FALSE(chart.seriesWithId(PVChartTypeKey(PVChartTypeSpeed)));
    EXPECT_TRUE(chart.seriesWithId(PVChartTypeKey(PVChartTypeHeartRate)));
    ASSERT_EQ(chartConfiguration().items().size(), 1);
}

TEST_F(ChartPopoverInWindowTest, ScreenshotOfALineSeriesPopover)
{
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    platform::ScopedManualClock clock(platform::Date(0.0));
    // Heart rate is set up with itemWithChartType and explicit arguments instead of lineItem.
    useItems({lineItem(PVChartTypeSpeed),
              TarvikDocumentChartConfigurationItem::itemWithChartType(PVChartTypeHeartRate, 0, 0, 1, true)});
    const auto run = addActivity(chartRunTrack(900.0), "Running", 0);
    ChartViewController panel(chartPreferences, variableConfiguration, nullptr, nullptr, 0, data->activityTypeStore(),
                              data->athleteRef(), data->segments());
    panel.chartManager().setPopoverFactory(&factory);
    platform::Window window(QRectF(200, 200, 900, 400));
    panel.view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel.view());
    window.makeKeyAndOrderFront();
    panel.showActivities({run});
    runFrames(clock, 4);

    const auto heartRate = panel.chart()->seriesWithId(PVChartTypeKey(PVChartTypeHeartRate));
    ASSERT_TRUE(heartRate);
    QZChartArea* area = panel.chart()->mainArea()->areaContainingSeries(heartRate.get());
    ASSERT_NE(area, nullptr);
    area->displayScopeBarAccessoryForSeries(heartRate, area->scopeBar()->buttonRepresentingObject(heartRate.get()), false);
    QZShapeWindowController* popover = area->currentAccessoryWindowController();
    ASSERT_NE(popover, nullptr);
    // Eight frames let the opening animation finish before the window is grabbed.
    runFrames(clock, 8);
    platform::Window& shape = *popover->shapeWindow();
    // The grab is drawn on a grey canvas with a 16 px margin on each side (32 in total), so the
    // popover's outline shows in the screenshot.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // Closing and running frames must leave the area without an accessory; the image saved
    // afterwards is the grab taken while the popover was open.
    popover->closeWindowAndMakeParentKey(false);
    runFrames(clock, 8);
    EXPECT_EQ(area->currentAccessoryWindowController(), nullptr);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("charts-configuration-popover"))));
}

} // namespace
