/*
 * Builds the markers of one series selection and keeps them in step with it: a point selection
 * marker for the start, one for the end, and a multi-line metric marker tied to both when metrics
 * are shown. The controller observes the selection from the end of its constructor until its
 * destructor. Point changes re-place the handles through the owner's setupMarker, and highlight
 * changes copy the selection's flags onto them. While metrics are requested and supported, the
 * metric marker is created or dropped as the preferences' showSelectionMetrics changes. Layer
 * calls go to both handles and to the metric marker when there is one.
 */
#include "framework/chart/QZChartSelectionMarkerController.h"

#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartMultiLineMetricMarker.h"
#include "framework/chart/QZChartPointSelectionMarker.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"

QZChartSelectionMarkerController::QZChartSelectionMarkerController(
    QZChartMarkerController* owner, std::shared_ptr<QZChartSeriesSelection> selection,
    std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer, bool, bool highlightingEndpoint,
    bool showMetrics)
    : QZChartObject(preferences), m_owner(owner), m_selection(std::move(selection))
{
    // Both handles start without a point. Only the end handle can highlight its endpoint; the
    // start handle always passes false.
    m_startMarker = std::make_shared<QZChartPointSelectionMarker>(nullptr, nullptr, preferences, parentLayer, false);
    m_endMarker =
        std::make_shared<QZChartPointSelectionMarker>(nullptr, nullptr, preferences, parentLayer, highlightingEndpoint);
    // Metrics need all three conditions: the caller asked for them, the selection has a series,
    // and that series supports them. Otherwise m_showsMetrics stays false and the preference is
    // never observed.
    if (showMetrics && m_selection->series() && m_selection->series()->supportsMetrics()) {
        m_showsMetrics = true;
        // The callback captures this, which is why the destructor resets the observation.
        m_metricsObservation = preferences->observe(QStringLiteral("showSelectionMetrics"), 0,
                                                    [this](const auto&) { showSelectionMetricsDidChange(); });
        // If the preference is already on, the metric marker is created now; otherwise it waits
        // for showSelectionMetricsDidChange.
        if (preferences->showSelectionMetrics())
            setupMetrics();
    }
    // Registering comes last, so observer callbacks always find both handles built.
    m_selection->addObserver(this);
}

QZChartSelectionMarkerController::~QZChartSelectionMarkerController()
{
    m_selection->removeObserver(this);
    m_metricsObservation.reset();
}

std::shared_ptr<QZChartSelectionMarkerController> QZChartSelectionMarkerController::chartSelectionMarkersWithOwner(
    QZChartMarkerController* owner, std::shared_ptr<QZChartSeriesSelection> selection,
    std::shared_ptr<QZChartPreferences> preferences, platform::Layer* parentLayer, bool visible,
    bool highlightingEndpoint, bool showMetrics)
{
    return std::make_shared<QZChartSelectionMarkerController>(owner, std::move(selection), std::move(preferences),
                                                              parentLayer, visible, highlightingEndpoint, showMetrics);
}

void QZChartSelectionMarkerController::setupMetrics()
{
    // Repeated calls keep the existing marker.
    if (m_metricMarker)
        return;
    // The metric marker is bound to both handles and shares the end handle's parent layer. It is
    // handed the raw selection pointer, which m_selection keeps alive for the controller's
    // lifetime.
    m_metricMarker = std::make_shared<QZChartMultiLineMetricMarker>(nullptr, m_startMarker, m_endMarker, preferences(),
                                                                    m_endMarker->parentLayer());
    m_metricMarker->setRepresentedObject(QVariant::fromValue(m_selection.get()));
    m_metricMarker->setDelegate(m_owner);
}

void QZChartSelectionMarkerController::removeMetrics()
{
    m_metricMarker.reset();
}

void QZChartSelectionMarkerController::showSelectionMetricsDidChange()
{
    if (preferences()->showSelectionMetrics()) {
        setupMetrics();
        // setupMetrics has just ensured a marker exists, so it is placed straight away without
        // animation.
        m_metricMarker->moveIntoPlaceWithAnimation(false);
    } else {
        removeMetrics();
    }
}

void QZChartSelectionMarkerController::selectionPointsDidChange(QZChartSeriesSelection&)
{
    // With no owner, or with the owner in the background, point changes are ignored. The handles
    // keep their old points until updateMarkers is called again.
    if (m_owner && m_owner->isInForeground())
        updateMarkers(false, false);
}

void QZChartSelectionMarkerController::selectionHighlightsDidChange(QZChartSeriesSelection&)
{
    updateHighlights();
}

void QZChartSelectionMarkerController::updateMarkers(bool force, bool)
{
    bool changed = false;
    const auto follow = [&](QZChartPointSelectionMarker& handle, const std::shared_ptr<QZChartPoint>& point) {
        // A missing point leaves the handle as it is. An unchanged point is skipped unless force
        // is set.
        if (!point || (!force && handle.point() == point))
            return;
        handle.setPoint(point);
        // The handle keeps its new point even when setupMarker refuses. It is then neither moved
        // nor counted as changed. With no owner, setupMarker is skipped and the handle is moved.
        if (m_owner && !m_owner->setupMarker(handle, *point, 0, false, 0.0))
            return;
        handle.moveIntoPlaceWithAnimation(false);
        changed = true;
    };
    follow(*m_startMarker, m_selection->startPoint());
    follow(*m_endMarker, m_selection->endPoint());
    // The metric marker is refreshed only when at least one handle actually moved.
    if (changed && m_metricMarker) {
        m_metricMarker->setNeedsUpdate();
        m_metricMarker->moveIntoPlaceWithAnimation(false);
    }
}

void QZChartSelectionMarkerController::updateHighlights()
{
    m_startMarker->setHighlit(m_selection->startHighlit());
    m_endMarker->setHighlit(m_selection->endHighlit());
}

void QZChartSelectionMarkerController::updateMarkerLocation()
{
    bool moved = false;
    // Handles without a point are skipped. Unlike updateMarkers, the owner is not consulted here.
    for (QZChartPointSelectionMarker* handle : {m_startMarker.get(), m_endMarker.get()}) {
        if (!handle->point())
            continue;
        handle->setNeedsUpdate();
        handle->moveIntoPlaceWithAnimation(false);
        moved = true;
    }
    if (moved && m_metricMarker)
        m_metricMarker->moveIntoPlaceWithAnimation(false);
}

void QZChartSelectionMarkerController::hide()
{
    m_startMarker->hide();
    m_endMarker->hide();
    if (m_metricMarker)
        m_metricMarker->hide();
}

std::shared_ptr<QZChartPoint> QZChartSelectionMarkerController::pointInMarker(QPointF point) const
{
    // The start handle is tested first, so where the two frames overlap the start point wins.
    if (m_startMarker->layerFrame().contains(point))
        return m_startMarker->point();
    if (m_endMarker->layerFrame().contains(point))
        return m_endMarker->point();
    return nullptr;
}

void QZChartSelectionMarkerController::setParentLayer(platform::Layer* parentLayer)
{
    m_startMarker->setParentLayer(parentLayer);
    m_endMarker->setParentLayer(parentLayer);
    if (m_metricMarker)
        m_metricMarker->setParentLayer(parentLayer);
}

void QZChartSelectionMarkerController::setLayerHidden(bool hidden)
{
    m_startMarker->setLayerHidden(hidden);
    m_endMarker->setLayerHidden(hidden);
    if (m_metricMarker)
        m_metricMarker->setLayerHidden(hidden);
}
