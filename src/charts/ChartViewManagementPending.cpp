/*
 * Gives ChartViewManagementController its configuration setter and bodies for its observer,
 * notification, layout, accessory-window, series and key-value hooks. Most of these bodies do
 * nothing or return an empty result. Only setCurrentConfiguration changes the controller's state.
 */
#include "src/charts/ChartViewManagementController.h"

// Bodies still being written.
void ChartViewManagementController::setCurrentConfiguration(ConfigurationRef configuration)
{
    // Takes the reference by move. updateZonesOfChartSeries reads the zones configuration from
    // this value, so a series zoned while it is null gets no zones.
    m_currentConfiguration = std::move(configuration);
}
void ChartViewManagementController::startPreferenceObservers() {}
void ChartViewManagementController::stopPreferenceObservers() {}
void ChartViewManagementController::subscribeToNotifications() {}
void ChartViewManagementController::observeActivities() {}
void ChartViewManagementController::stopObservingActivities() {}
void ChartViewManagementController::buildCurveAddItems() {}
void ChartViewManagementController::saveLayout(const platform::CodedValue&) {}
// Yields no layout in every case.
std::optional<platform::CodedValue> ChartViewManagementController::suitableLayoutForChart() const { return std::nullopt; }
// Returns the given series unchanged and ignores the item.
ChartViewManagementController::SeriesRef ChartViewManagementController::setupActivitySeries(SeriesRef series,
                                                                                            const ItemRef&)
{
    return series;
}
// Yields an empty pointer, so no accessory window controller is made for the series.
std::unique_ptr<QZShapeWindowViewController>
ChartViewManagementController::chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(QZChartMainArea&,
                                                                                         const SeriesRef&, bool)
{
    return nullptr;
}
// Same as the series variant: no accessory window controller for a tool button either.
std::unique_ptr<QZShapeWindowViewController>
ChartViewManagementController::chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(QZChartMainArea&,
                                                                                             QZChartArea&)
{
    return nullptr;
}
void ChartViewManagementController::chartViewMainAreaRequestsRemovalOfSeries(QZChartMainArea&, const SeriesRef&) {}
void ChartViewManagementController::removeSeriesFromChart(const SeriesRef&) {}
void ChartViewManagementController::addSeriesToChart(const ChartAddCurveItem&, QZChartArea*) {}
void ChartViewManagementController::observeValueForKeyPath(const QString&, platform::Object*,
                                                           const platform::KeyValueChange&, const void*)
{
}
