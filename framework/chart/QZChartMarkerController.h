#pragma once

#include "framework/chart/QZChartObject.h"
#include "framework/controls/QZMultiLineMetricMarker.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

#include <QPointF>
#include <map>
#include <memory>
#include <vector>

class QZChartAnnotationInfoMarker;
class QZChartPoint;
class QZChartPointHighlightMarker;
class QZChartSelectionMarkerController;
class QZChartSeries;
class QZChartSeriesSelection;
class QZMarker;

// Keeps the layer-drawn markers of one display controller's series in step with the chart:
// the annotation tags of annotated points, the hover bubble (in the highlight parent layer,
// kept within the main area's bounds) with its info card (in the series' layer-host window),
// and one QZChartSelectionMarkerController per selection, keyed by the selection's identity.
// Value origins are content coordinates; contentOffset and scrollOffset move them into the
// parent layer.
class QZChartMarkerController : public QZChartObject, public QZMultilineMetricMarkerDelegate {
public:
    QZChartMarkerController(std::shared_ptr<QZChartPreferences> preferences, std::shared_ptr<QZChartSeries> series,
                            platform::LayerRef highlightParentLayer);
    ~QZChartMarkerController() override;

    void cleanup();

    // Anchors the marker to one value of the point; false (marker untouched) for a value
    // index outside the point's values.
    bool setupMarker(QZMarker& marker, const QZChartPoint& point, qint64 valueIndex, bool applyLineOffsets,
                     double topBarHeight);
    void updateMarkerFrame(QZMarker& marker, const QZChartPoint* point, qint64 valueIndex, bool showIfHidden,
                           bool applyLineOffsets);
    void offsetMarker(QZMarker& marker, QPointF offset);
    void offsetMarkers(QPointF offset);
    void offsetSelectionMarkers(QPointF offset);
    QPointF scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(QPointF offset);
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(QPointF offset) { m_contentOffset = offset; }

    void addMarkersForSeries(const std::shared_ptr<QZChartSeries>& series);
    void addMarkers();
    void updateMarkerFramesShowingHiddenMarkers(bool showIfHidden);
    void makeMarkersIfNecessary();
    void updateFramesAndMakeVisible();
    void setMarkersHidden(bool hidden);
    void orderInMarkers() { setMarkersHidden(false); }
    void orderOutMarkers() { setMarkersHidden(true); }
    void removeLayers();
    bool hasParentLayer() const { return m_parentLayer != nullptr; }
    const platform::LayerRef& parentLayer() const { return m_parentLayer; }
    void setParentLayer(platform::LayerRef parentLayer);
    const platform::LayerRef& highlightParentLayer() const { return m_highlightParentLayer; }

    std::optional<QZMarkerMetrics> multiLineMetricMarkerNeedsMetricsForRepresentedObject(
        QZMultiLineMetricMarker& marker, const QVariant& representedObject) override;

    // The annotation, info or info-indicator marker of the point; null when none.
    QZMarker* annotationMarkerForPoint(const QZChartPoint* point) const;
    void annotationMarkerForPoint(const QZChartPoint* point, bool shouldActivate);
    void clearHighlightPointMarker();
    void updateHighlightMarkerForPoint(const std::shared_ptr<QZChartPoint>& point, qint64 valueIndex,
                                       double topBarHeight);
    const std::shared_ptr<QZChartPointHighlightMarker>& highlightPointMarker() const { return m_highlightPointMarker; }
    const std::shared_ptr<QZChartAnnotationInfoMarker>& highlightInfoMarker() const { return m_highlightInfoMarker; }

    // Selections are keyed by identity, never retained by the key.
    static const QZChartSeriesSelection* keyForSelection(const QZChartSeriesSelection* selection) { return selection; }
    void updateSelectionMarkers(bool showIfHidden, bool animated);
    void addSelection(const std::shared_ptr<QZChartSeriesSelection>& selection, bool highlightingEndpoint,
                      bool showMetrics);
    void removeSelection(const QZChartSeriesSelection* selection);
    void removeAllSelections();
    // The selection whose handle lies under the point (parent layer coordinates) and the
    // handle's chart point; null when no handle is hit.
    std::shared_ptr<QZChartSeriesSelection> selectionForMarkersAtPoint(QPointF point,
                                                                      std::shared_ptr<QZChartPoint>* chartPoint) const;
    void bounceSelection(const QZChartSeriesSelection* selection, int direction);
    QZChartSelectionMarkerController* selectionMarkers(const QZChartSeriesSelection* selection) const;
    size_t numberOfSelectionMarkers() const { return m_selectionMarkers.size(); }

    const std::vector<std::shared_ptr<QZMarker>>& markers() const { return m_markers; }
    bool isInForeground() const { return m_isInForeground; }
    void setIsInForeground(bool foreground) { m_isInForeground = foreground; }
    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }

private:
    std::shared_ptr<QZChartSeries> m_series;
    platform::LayerRef m_highlightParentLayer;
    platform::LayerRef m_parentLayer;
    std::vector<std::shared_ptr<QZMarker>> m_markers;
    QPointF m_contentOffset;
    QPointF m_scrollOffset;
    std::shared_ptr<QZChartPointHighlightMarker> m_highlightPointMarker;
    std::shared_ptr<QZChartAnnotationInfoMarker> m_highlightInfoMarker;
    std::map<const QZChartSeriesSelection*, std::shared_ptr<QZChartSelectionMarkerController>> m_selectionMarkers;
    bool m_isInForeground = false;
    platform::KeyValueObservation m_zoomObservation;
    // The point lists the last annotation scan read (each series with the generation of its
    // points, the series' own first): a series without annotated points is not scanned again
    // on every layout while its points stand.
    using ScannedPointLists = std::vector<std::pair<const QZChartSeries*, quint64>>;
    ScannedPointLists m_scannedPointLists;
    ScannedPointLists pointListsToScan() const;
    bool m_skippedHiddenAnnotation = false;
};
