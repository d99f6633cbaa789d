/*
 * Helpers shared by the chart marker tests. placedSeries builds a series whose point geometry is
 * set directly, with no drawer involved, so tests can predict anchor coordinates exactly.
 * RecordingSeriesDelegate writes each selection message as a line of text and answers every metric
 * request with a fixed metric of one row, counting the requests.
 */
#pragma once

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDelegate.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/controls/QZMarkerMetricsDrawer.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tarvik::test {

// A series of `values`, one point per unit, whose first value of each point has the geometry
// a drawer would give it: `width` wide, starting at x = index × width, standing on y = 0.
inline std::shared_ptr<QZChartSeries> placedSeries(const std::vector<double>& values, int displayType,
                                                   double width = 10.0)
{
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(displayType);
    qint64 index = 0;
    for (double value : values) {
        // Each point holds exactly one value, so the first entry of pointValues below is that
        // value.
        auto point = series->addNamedPoint(QString(), {value}, 1.0, index, index);
        QZChartDataPointValue& first = *point->pointValues()[0];
        first.origin = QPointF(double(index) * width, 0.0);
        // The height is the value itself, so a negative value gets a negative height, such as -8
        // for -8.
        first.dimensions = QSizeF(width, value);
        ++index;
    }
    return series;
}

// Records what a series tells its delegate, one line per message.
class RecordingSeriesDelegate : public QZChartSeriesDelegate {
public:
    void chartSeriesDidAddSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>& selection,
                                    const QZChartSeriesSelections&) override
    {
        // A selection from point 0 to point 2 is logged as "did-add 0-2".
        log << QStringLiteral("did-add %1-%2").arg(indexOf(selection->startPoint())).arg(indexOf(selection->endPoint()));
    }
    void chartSeriesDidUpdateSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>& selection,
                                       const QZChartSeriesSelections&) override
    {
        log << QStringLiteral("did-update %1-%2")
                   .arg(indexOf(selection->startPoint()))
                   .arg(indexOf(selection->endPoint()));
    }
    void chartSeriesWillRemoveAllSelections(const QZChartSeriesSelections& selections) override
    {
        // Two selections are logged as "will-remove-all 2".
        log << QStringLiteral("will-remove-all %1").arg(selections.size());
    }
    // Each call raises metricRequests, so tests can see that a bubble asked. The answer is a
    // single row whose text is "12.5 km".
    QVariant chartSeriesNeedsMetricsForSelection(QZChartSeries&, const std::shared_ptr<QZChartSeriesSelection>&) override
    {
        ++metricRequests;
        QZMarkerMetric row;
        row.insert(QZMarkerMetricTextInfoKey, QStringLiteral("12.5 km"));
        return QVariant::fromValue(QZMarkerMetrics{row});
    }
    // A null point is logged as index -1.
    static qint64 indexOf(const std::shared_ptr<QZChartPoint>& point) { return point ? point->pointIndex() : -1; }

    QStringList log;
    int metricRequests = 0;
};

} // namespace tarvik::test
