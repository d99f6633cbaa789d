/*
 * Checks which popover requests the chart manager sends to its ChartPopoverFactory and with what
 * contents. RecordingPopoverFactory stores each request and returns no controller, so nothing is
 * shown and each case reads the recorded vectors instead. Series accessory buttons lead either to
 * a configuration-item popover or, on the alternate press for a type with zones, to a zones
 * popover. The tool button leads to an add-curve popover that comes with its own preview
 * controller.
 */
#include "ChartManagerTestSupport.h"

#include "framework/controls/QZShapeWindowController.h"
#include "src/charts/ChartPopoverFactory.h"
#include "src/core/library/TarvikDocumentHistoryPreferences.h"
#include "src/core/library/TarvikEquipment.h"

using namespace tarvik::test;

namespace {
// Keeps what it was asked for and makes nothing.
class RecordingPopoverFactory : public ChartPopoverFactory {
public:
    // Returning nullptr means no window is built. The request vectors are the only trace of the
    // call.
    std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(const ChartZonesPopoverRequest& request) override
    {
        zones.push_back(request);
        return nullptr;
    }
    std::unique_ptr<QZShapeWindowViewController> makeConfigurationItemPopover(
        const ChartConfigurationItemPopoverRequest& request) override
    {
        items.push_back(request);
        return nullptr;
    }
    std::unique_ptr<QZShapeWindowViewController> makeAddCurvePopover(const ChartAddCurvePopoverRequest& request) override
    {
        addCurve.push_back(request);
        return nullptr;
    }
    // One vector per popover kind, so a case can check both that the right kind was asked for and
    // that the others were not.
    std::vector<ChartZonesPopoverRequest> zones;
    std::vector<ChartConfigurationItemPopoverRequest> items;
    std::vector<ChartAddCurvePopoverRequest> addCurve;
};

class ChartManagerPopovers : public ChartManagerTest {
protected:
    // A fixture member, so it lives for the whole case. Managers are given only its address
    // through setPopoverFactory.
    RecordingPopoverFactory factory;
};
} // namespace

TEST_F(ChartManagerPopovers, SeriesButtonsOpenTheConfigurationOfTheirKindAndMode)
{
    struct Case {
        int kind;
        int mode;
        const char* nib;
        bool renameLineAverage;
    };
    // The nib depends on both the item kind and the mode. Kinds 3 and 4 use the same nib in both
    // modes, and only kind 0 in mode 0 asks to rename the line average.
    const Case cases[] = {
        {0, 0, "ChartConfigurationDefaultItemView", true},
        {0, 1, "ChartConfigurationHistoryItemView", false},
        {1, 0, "ChartConfigurationDistributionItemView", false},
        {1, 1, "ChartConfigurationHistoryDistributionItemView", false},
        {2, 0, "ChartConfigurationBestsItemView", false},
        {2, 1, "ChartConfigurationHistoryBestsItemView", false},
        {3, 0, "ChartConfigurationSwimItemView", false},
        {3, 1, "ChartConfigurationSwimItemView", false},
        {4, 0, "ChartConfigurationAthleteItemView", false},
        {4, 1, "ChartConfigurationAthleteItemView", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        std::shared_ptr<TarvikDocumentBaseChartPreferences> preferences = chartPreferences;
        // Mode 1 gets history preferences of its own. Mode 0 keeps the fixture's chart
        // preferences, which carry the zones preferences checked at the end of the loop.
        if (c.mode == 1)
            preferences = std::make_shared<TarvikDocumentHistoryPreferences>();
        // Each case builds its own manager on the stack, with the mode as the last argument, wired
        // to the shared recording factory.
        ChartViewManagementController manager(preferences, variableConfiguration, nullptr, nullptr, nullptr, c.mode);
        manager.setPopoverFactory(&factory);
        manager.setChartMainArea(view->mainArea());
        manager.setCurrentConfiguration(variableConfiguration->defaultConfiguration());
        const auto item = lineItem(PVChartTypeHeartRate, c.kind);
        auto series = QZChartMainArea::makeSeriesWithIdentifier(QStringLiteral("s"));
        series->setRepresentedObject(ChartViewManagementController::seriesRepresentedObjectForConfigurationItem(item));
        // Cleared each round so that the size check sees only this case's request.
        factory.items.clear();
        // false is the ordinary press, so a configuration-item popover is expected even for a
        // heart-rate item.
        manager.chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(area(), series, false);
        ASSERT_EQ(factory.items.size(), 1u);
        const ChartConfigurationItemPopoverRequest& request = factory.items.front();
        EXPECT_EQ(request.nibName, QString::fromLatin1(c.nib));
        EXPECT_EQ(request.renameLineAverage, c.renameLineAverage);
        EXPECT_EQ(request.item, item);
        EXPECT_EQ(request.series, series);
        EXPECT_EQ(request.delegate, &manager);
        EXPECT_TRUE(request.hideRemoveButton); // fewer than two series
        EXPECT_FALSE(request.groupByControlsHidden);
        // Zones preferences come with the request only in mode 0.
        EXPECT_EQ(bool(request.zonesPreferences), c.mode == 0);
    }
    // No ordinary press in the loop may have led to a zones popover.
    ASSERT_TRUE(factory.zones.empty());
}

TEST_F(ChartManagerPopovers, TheAlternateButtonOpensTheZonesOfTheActivityChart)
{
    useItems({lineItem(PVChartTypeHeartRate), lineItem(PVChartTypeSpeed)});
    // A sailing activity, so the zones request must carry useNauticalUnits.
    const auto sail = addActivity(chartRunTrack(), "Sailing", 0);
    makeManager().setPopoverFactory(&factory);
    manager->setupChartForActivities({sail});
    const auto heartRate = seriesOfType(PVChartTypeHeartRate);

    // true is the alternate press. Heart rate has a zone set, so a zones popover is expected
    // instead of the item popover.
    manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(area(), heartRate, true);
    ASSERT_EQ(factory.zones.size(), 1u);
    EXPECT_EQ(factory.zones[0].nibName, QStringLiteral("ZonesChartConfigurationView"));
    EXPECT_EQ(factory.zones[0].zones, zonesConfiguration().zonesForChartType(PVChartTypeHeartRate));
    EXPECT_TRUE(factory.zones[0].useNauticalUnits);
    EXPECT_EQ(factory.zones[0].variableConfiguration, variableConfiguration);

    // Temperature has no zone set: the ordinary popover, with its remove button now that there are two series.
    useItems({lineItem(PVChartTypeTemperature), lineItem(PVChartTypeSpeed)});
    // Rebuilds the chart from the new items so that a temperature series exists.
    manager->saveLayoutAndUpdateChart();
    manager->setEquipment(std::make_shared<TarvikEquipment>());
    manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(area(), seriesOfType(PVChartTypeTemperature), true);
    // Still 1: the alternate press on temperature did not add a zones request.
    EXPECT_EQ(factory.zones.size(), 1u);
    ASSERT_EQ(factory.items.size(), 1u);
    EXPECT_FALSE(factory.items[0].hideRemoveButton);
    EXPECT_FALSE(factory.items[0].showGearChangeEventCheckBox); // the run has no gears
    EXPECT_TRUE(factory.items[0].groupByControlsHidden);
}

TEST_F(ChartManagerPopovers, TheToolButtonOffersTheCurvesOnAPreviewCopy)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setPopoverFactory(&factory);
    manager->setupChartForActivities({run});
    // The add-curve request copies this list, so it must not be empty for the comparison to mean
    // anything.
    ASSERT_FALSE(manager->curveAddItems().isEmpty());

    // The area is passed both as the main area and as the context, which is why contextArea is
    // expected to be &area().
    manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(area(), area());
    ASSERT_EQ(factory.addCurve.size(), 1u);
    const ChartAddCurvePopoverRequest& request = factory.addCurve[0];
    EXPECT_EQ(request.items, manager->curveAddItems());
    EXPECT_EQ(request.contextArea, &area());
    EXPECT_EQ(request.delegate, manager.get());
    ASSERT_TRUE(request.previewController);
    // The preview shows the same activities but does not observe configuration items and offers no
    // series configuration, so its curves cannot change the document.
    EXPECT_EQ(request.previewController->currentActivities(), manager->currentActivities());
    EXPECT_FALSE(request.previewController->observesConfigurationItems());
    EXPECT_FALSE(request.previewController->seriesConfigurable());

    // The preview draws one curve into an area of its own and lets go of it.
    QZChartView preview(QRectF(0, 0, 300, 200));
    // Draws cadence directly, bypassing the configuration items.
    request.previewController->displaySeriesDirectlyInMainArea(preview.mainArea(), PVChartTypeCadence, 0);
    ASSERT_EQ(preview.mainArea()->allSeries().size(), 1u);
    EXPECT_FALSE(preview.mainArea()->allSeries()[0]->displaysAccessoryButton());
    // After drawing, the preview controller holds no main area.
    EXPECT_FALSE(request.previewController->chartMainArea());
    // The document's items are untouched: still the one heart-rate item.
    EXPECT_EQ(chartConfiguration().items().size(), 1);
}
