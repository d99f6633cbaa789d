#pragma once

#include <QVariant>

#include <memory>
#include <vector>

class QZChartSeries;
class QZChartSeriesSelection;

using QZChartSeriesSelections = std::vector<std::shared_ptr<QZChartSeriesSelection>>;

// Told of a series' range selections; the application's selection coordinators adopt it.
// Every method is required.
class QZChartSeriesDelegate {
public:
    virtual ~QZChartSeriesDelegate() = default;
    // A click or a programmatic start made the selection and it was added to all selections.
    virtual void chartSeriesDidAddSelection(QZChartSeries& series, const std::shared_ptr<QZChartSeriesSelection>& selection,
                                            const QZChartSeriesSelections& allSelections) = 0;
    // The start or end point changed, by dragging or by the application.
    virtual void chartSeriesDidUpdateSelection(QZChartSeries& series,
                                               const std::shared_ptr<QZChartSeriesSelection>& selection,
                                               const QZChartSeriesSelections& allSelections) = 0;
    // A copy of the selections about to go.
    virtual void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections) = 0;
    // The content of the selection's metrics bubble (series with supportsMetrics).
    virtual QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries& series,
                                                         const std::shared_ptr<QZChartSeriesSelection>& selection) = 0;
};
