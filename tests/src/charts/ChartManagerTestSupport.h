/*
 * Shared fixture for the chart manager tests. SetUp registers the model and library classes,
 * coding and calculations, and forces metric units. It then builds a fresh document, chart
 * preferences, a variable configuration and a 900 by 400 chart view; TearDown undoes the global
 * parts. A test fills the chart with useItems and adds activities with addActivity before it calls
 * makeManager, which binds a new controller to the view's main area. area, seriesWithId and
 * seriesOfType then read what was drawn.
 */
#pragma once

// A chart manager in the activity mode over a chart view of its own, with activities made
// from synthetic tracks in an in-memory document (so that their types resolve). The chart
// configuration starts with the items a test gives.

#include "fixtures/SyntheticTrack.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "platform/core/Log.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

namespace tarvik::test {

// SetUp installs kChartMetricUnits as the app-wide unit options, and TearDown puts the saved value
// back.
inline constexpr qint64 kChartMetricUnits = 1982;
inline constexpr qint64 kChartImperialUnits = 0;

// A run of `seconds` at 3 m/s with heart rate, cadence, altitude and temperature.
inline Track chartRunTrack(double seconds = 600.0)
{
    // At 3 m/s the default of 600 seconds covers about 1800 m.
    return SyntheticTrack()
        .straight(seconds, 3.0)
        .heartrate(linear(120.0, 0.05))
        .cadence(constant(86.0))
        .altitude(linear(100.0, 0.02))
        .temperature(constant(18.0))
        .build();
}

// Heart rate over time alone: no coordinates, no distance.
inline Track chartIndoorTrack(double seconds = 300.0)
{
    Track track = SyntheticTrack().standStill(seconds).heartrate(linear(110.0, 0.1)).build();
    // Every point loses its coordinate, so the track has timing and heart rate but no positions
    // from which a distance could come.
    for (TrackPoint& point : track)
        point.coordinate() = GeoCoordinate();
    return track;
}

class ChartManagerTest : public ::testing::Test {
protected:
    using ItemRef = TarvikDocumentChartConfigurationItem::Ref;

    // Classes, coding and calculations are registered before TarvikData::makeNew, so the new
    // document can use them.
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        // The preferences are shared across tests, so the current unit options are saved and
        // restored in TearDown.
        m_savedUnits = AppPreferences::sharedPreferences().unitOptions();
        AppPreferences::sharedPreferences().setUnitOptions(kChartMetricUnits);
        data = TarvikData::makeNew();
        chartPreferences = std::make_shared<TarvikDocumentChartPreferences>();
        variableConfiguration = std::make_shared<TarvikDocumentVariableConfiguration>();
        view = std::make_unique<QZChartView>(QRectF(0, 0, 900, 400));
    }
    void TearDown() override
    {
        // The manager goes first, so it never outlives the view whose main area it was bound to.
        manager.reset();
        view.reset();
        platform::setLogSink(nullptr);
        AppPreferences::sharedPreferences().setUnitOptions(m_savedUnits);
        // Undoes TarvikActivityCalculations::install from SetUp.
        ActivityServices::installCalculations(nullptr);
    }

    TarvikDocumentChartConfiguration& chartConfiguration() const
    {
        return *variableConfiguration->defaultConfiguration()->chartConfiguration();
    }
    TarvikDocumentZonesPreferences& zonesConfiguration() const
    {
        return *variableConfiguration->defaultConfiguration()->zonesConfiguration();
    }
    // The default configuration's chart holds these items and nothing else.
    void useItems(const QList<ItemRef>& items) const
    {
        TarvikDocumentChartConfiguration& configuration = chartConfiguration();
        // Removing from the end keeps every index valid. Items are changed one at a time through
        // the configuration's own remove and insert calls.
        while (!configuration.items().isEmpty())
            configuration.removeObjectFromItemsAtIndex(configuration.items().size() - 1);
        for (const ItemRef& item : items)
            configuration.insertObjectInItemsAtIndex(item, configuration.items().size());
    }
    static ItemRef lineItem(int chartType, int kind = TarvikChartItemKindDefault)
    {
        return TarvikDocumentChartConfigurationItem::itemWithChartType(chartType, kind, 0, 1, false);
    }

    // The activity is added to the document so that its type string resolves through the
    // document's type store. selectionOrder sets its place among the selected activities.
    platform::Ref<Activity> addActivity(Track track, const char* type, qint64 selectionOrder)
    {
        auto activity = activityWithTrack(std::move(track));
        activity->setActivityTypeId(QString::fromUtf8(type));
        activity->setSelectionOrderIndex(selectionOrder);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }

    // Each call replaces the previous manager, which is released when the shared pointer is
    // reassigned. The final 0 selects the activity mode.
    ChartViewManagementController& makeManager()
    {
        manager = std::make_shared<ChartViewManagementController>(chartPreferences, variableConfiguration,
                                                                  data->segments(), nullptr, nullptr, 0);
        manager->setActivityTypes(data->activityTypeStore());
        manager->setShowAxisUnitLabels(true);
        // The main area is attached last, after the types and label setting are in place.
        manager->setChartMainArea(view->mainArea());
        return *manager;
    }

    QZChartMainArea& area() const { return *view->mainArea(); }
    std::shared_ptr<QZChartSeries> seriesWithId(const QString& id) const { return area().seriesWithId(id); }
    std::shared_ptr<QZChartSeries> seriesOfType(int chartType) const { return seriesWithId(PVChartTypeKey(chartType)); }

    TarvikData::Ref data;
    platform::Ref<TarvikDocumentChartPreferences> chartPreferences;
    TarvikDocumentVariableConfiguration::Ref variableConfiguration;
    std::unique_ptr<QZChartView> view;
    std::shared_ptr<ChartViewManagementController> manager;

private:
    // Unit options saved in SetUp and restored in TearDown.
    qint64 m_savedUnits = 0;
};

} // namespace tarvik::test
