#pragma once

#include "framework/chart/QZChartObject.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "platform/core/Object.h"

#include <QPointF>
#include <memory>

class QZChartMarkerController;
class QZChartMultiLineMetricMarker;
class QZChartPointSelectionMarker;

namespace platform {
class Layer;
}

// The markers of one selection: round handles at its start and end value and, for a series
// with metrics, the metrics bubble beside them (shown while the preferences' showSelectionMetrics
// is on, observed only when the selection was made with metrics). The handles follow the
// selection's points and highlights while the owner is in the foreground.
class QZChartSelectionMarkerController : public QZChartObject, public QZChartSeriesSelectionObserver {
public:
    // `visible` has no effect.
    QZChartSelectionMarkerController(QZChartMarkerController* owner, std::shared_ptr<QZChartSeriesSelection> selection,
                                     std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer,
                                     bool visible, bool highlightingEndpoint, bool showMetrics);
    ~QZChartSelectionMarkerController() override;
    static std::shared_ptr<QZChartSelectionMarkerController> chartSelectionMarkersWithOwner(
        QZChartMarkerController* owner, std::shared_ptr<QZChartSeriesSelection> selection,
        std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer, bool visible,
        bool highlightingEndpoint, bool showMetrics);

    void setupMetrics();
    void removeMetrics();
    // `showIfHidden` has no effect.
    void updateMarkers(bool force, bool showIfHidden);
    void updateHighlights();
    void updateMarkerLocation();
    void hide();
    // The chart point of the handle under the point (parent layer coordinates); null when none.
    std::shared_ptr<QZChartPoint> pointInMarker(QPointF point) const;
    void setParentLayer(platform::Layer* parentLayer);
    void setLayerHidden(bool hidden);

    const std::shared_ptr<QZChartSeriesSelection>& selection() const { return m_selection; }
    const std::shared_ptr<QZChartPointSelectionMarker>& startMarker() const { return m_startMarker; }
    const std::shared_ptr<QZChartPointSelectionMarker>& endMarker() const { return m_endMarker; }
    const std::shared_ptr<QZChartMultiLineMetricMarker>& metricMarker() const { return m_metricMarker; }
    bool showsMetrics() const { return m_showsMetrics; }
    bool observesMetricsPreference() const { return m_metricsObservation.isActive(); }

    void selectionPointsDidChange(QZChartSeriesSelection& selection) override;
    void selectionHighlightsDidChange(QZChartSeriesSelection& selection) override;

private:
    void showSelectionMetricsDidChange();

    QZChartMarkerController* m_owner;
    std::shared_ptr<QZChartSeriesSelection> m_selection;
    std::shared_ptr<QZChartPointSelectionMarker> m_startMarker;
    std::shared_ptr<QZChartPointSelectionMarker> m_endMarker;
    std::shared_ptr<QZChartMultiLineMetricMarker> m_metricMarker;
    bool m_showsMetrics = false;
    platform::KeyValueObservation m_metricsObservation;
};
