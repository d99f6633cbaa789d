#pragma once

#include "framework/controls/QZMultiLineMetricMarker.h"

#include <memory>

class QZChartPointSelectionMarker;
class QZChartSeries;

// The metrics bubble of a selection, placed beside its two handles: after the right handle
// when the selection runs left to right and there is room, before the left handle otherwise,
// and kept below the top of its parent layer but never below y 0.
class QZChartMultiLineMetricMarker : public QZMultiLineMetricMarker {
public:
    static constexpr double kZPosition = 2400.0;

    QZChartMultiLineMetricMarker(std::shared_ptr<QZChartSeries> series,
                                 std::shared_ptr<QZChartPointSelectionMarker> startMarker,
                                 std::shared_ptr<QZChartPointSelectionMarker> endMarker,
                                 std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    const std::shared_ptr<QZChartPointSelectionMarker>& startMarker() const { return m_startMarker; }
    const std::shared_ptr<QZChartPointSelectionMarker>& endMarker() const { return m_endMarker; }

    void positionLayerFrameWithContentSize(QSizeF contentSize) override;

private:
    std::shared_ptr<QZChartSeries> m_series;
    std::shared_ptr<QZChartPointSelectionMarker> m_startMarker;
    std::shared_ptr<QZChartPointSelectionMarker> m_endMarker;
};
