/*
 * Keeps a series' layer-drawn markers in step with the chart. It builds annotation markers from
 * annotated points, a hover bubble with an optional info card, and one selection-marker controller
 * per selection. setupMarker anchors every marker: it moves a value's content-coordinate origin
 * into the parent layer by adding the content and scroll offsets. Later scroll changes shift the
 * markers already placed by the difference instead of anchoring them again. A horizontal-zoom
 * observation anchors annotation and selection markers again. Selection controllers are updated
 * only while m_isInForeground is set, and an annotation scan is skipped while the series' point
 * lists and their generations match the last scan.
 */
#include "framework/chart/QZChartMarkerController.h"

#include "framework/chart/QZChartAnnotationInfoIndicatorMarker.h"
#include "framework/chart/QZChartAnnotationInfoMarker.h"
#include "framework/chart/QZChartAnnotationMarker.h"
#include "framework/chart/QZChartPointHighlightMarker.h"
#include "framework/chart/QZChartPointSelectionMarker.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSelectionMarkerController.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "framework/chart/QZChartMultiLineMetricMarker.h"
#include "platform/graphics/Transaction.h"

namespace {

// Point, value index and series of the marker kinds tied to one value.
struct MarkerValue {
    // Null for marker kinds other than the three annotation kinds; updateMarkerFrame then leaves
    // such a marker alone.
    const QZChartPoint* point = nullptr;
    qint64 valueIndex = 0;
};

// Tries the three annotation marker kinds in turn, and the first match supplies the point and
// value index. Any other kind yields a null point with index 0.
MarkerValue markerValueOf(const QZMarker& marker)
{
    if (auto* annotation = dynamic_cast<const QZChartAnnotationMarker*>(&marker))
        return {annotation->point().get(), annotation->valueIndex()};
    if (auto* info = dynamic_cast<const QZChartAnnotationInfoMarker*>(&marker))
        return {info->point().get(), info->valueIndex()};
    if (auto* indicator = dynamic_cast<const QZChartAnnotationInfoIndicatorMarker*>(&marker))
        return {indicator->point().get(), indicator->valueIndex()};
    return {};
}

// Accepts either QZMarkerMetrics stored directly or a QVariantList of rows, with each row
// converted by toMap; any other type gives no metrics.
std::optional<QZMarkerMetrics> metricsFromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QZMarkerMetrics>())
        return value.value<QZMarkerMetrics>();
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QZMarkerMetrics metrics;
        // A row that is not a map is appended as an empty map, since that is what QVariant::toMap
        // returns.
        for (const QVariant& row : value.toList())
            metrics.append(row.toMap());
        return metrics;
    }
    return std::nullopt;
}

} // namespace

QZChartMarkerController::QZChartMarkerController(std::shared_ptr<QZChartPreferences> preferences,
                                                 std::shared_ptr<QZChartSeries> series,
                                                 platform::LayerRef highlightParentLayer)
    : QZChartObject(std::move(preferences)), m_series(std::move(series)),
      m_highlightParentLayer(std::move(highlightParentLayer))
{
    // On a zoom change, annotation markers are anchored again without forcing hidden ones visible,
    // and selection markers update with animation.
    m_zoomObservation = this->preferences()->observe(QStringLiteral("horizontalZoom"), 0, [this](const auto&) {
        updateMarkerFramesShowingHiddenMarkers(false);
        updateSelectionMarkers(false, true);
    });
}

QZChartMarkerController::~QZChartMarkerController()
{
    // Dropped first so the callback, which captures this, cannot run while the markers below are
    // being released.
    m_zoomObservation.reset();
    m_selectionMarkers.clear();
    // Removes the bubble's and card's layers before releasing them.
    clearHighlightPointMarker();
}

// Clearing the scan record as well as the markers makes the next addMarkers scan the series again.
// Selection markers and offsets are kept.
void QZChartMarkerController::cleanup()
{
    m_markers.clear();
    m_scannedPointLists.clear();
    clearHighlightPointMarker();
}

bool QZChartMarkerController::setupMarker(QZMarker& marker, const QZChartPoint& point, qint64 valueIndex,
                                          bool applyLineOffsets, double topBarHeight)
{
    // Out-of-range indexes, including negative ones, return false before the marker is touched.
    if (valueIndex < 0 || valueIndex >= point.numberOfValues())
        return false;
    const QZChartDataPointValue& value = *point.pointValues()[size_t(valueIndex)];
    // The -0.5 puts the anchor on pixel centres. For example, a value origin (10, 20) with content
    // offset (5, 0) and scroll offset (0, -3) gives (14.5, 16.5).
    QPointF origin = value.origin + m_contentOffset + m_scrollOffset + QPointF(-0.5, -0.5);
    if (applyLineOffsets) {
        // For display types 1 and 2, a non-negative value moves down by 1 and a negative value
        // moves up by 1. Type 0 moves only non-negative values, and any other type is left as it
        // is. Without a series, type 1 is assumed.
        const double direction = value.doubleValue() < 0.0 ? -1.0 : 1.0;
        const int type = m_series ? m_series->displayType() : 1;
        if (type == 1 || type == 2)
            origin.ry() += direction;
        else if (type == 0 && direction > 0.0)
            origin.ry() += 1.0;
    }
    // Markers parented to the highlight layer need their origin and limits converted out of the
    // main parent layer. The limits are the parent's bounds with topBarHeight taken off the
    // height. This needs both layers.
    if (m_highlightParentLayer && marker.parentLayer() == m_highlightParentLayer.get() && m_parentLayer) {
        origin = m_parentLayer->convertPointTo(origin, m_highlightParentLayer.get());
        QRectF limits = m_parentLayer->convertRectTo(m_parentLayer->bounds(), m_highlightParentLayer.get());
        limits.setHeight(limits.height() - topBarHeight);
        marker.setAnchorLimits(limits);
    }
    marker.setAnchorOrigin(origin);
    marker.setAnchorDimensions(value.dimensions);
    marker.setAnchorRadius(value.radius);
    return true;
}

// A marker whose layer frame is 0 × 0 has never been placed, so it jumps into place. Otherwise its
// position is updated, and it is shown only if showIfHidden is set. No top bar height applies
// here.
void QZChartMarkerController::updateMarkerFrame(QZMarker& marker, const QZChartPoint* point, qint64 valueIndex,
                                                bool showIfHidden, bool applyLineOffsets)
{
    if (!point || !setupMarker(marker, *point, valueIndex, applyLineOffsets, 0.0))
        return;
    if (marker.layerFrame().width() == 0.0 && marker.layerFrame().height() == 0.0)
        marker.moveIntoPlaceWithAnimation(false);
    else
        marker.updatePositionWithAnimation(false, showIfHidden);
}

void QZChartMarkerController::offsetMarker(QZMarker& marker, QPointF offset)
{
    // Moves the anchor with animation and leaves hidden markers hidden.
    marker.setAnchorOrigin(marker.anchorOrigin() + offset);
    marker.updatePositionWithAnimation(true, false);
}

void QZChartMarkerController::offsetMarkers(QPointF offset)
{
    for (const std::shared_ptr<QZMarker>& marker : m_markers)
        offsetMarker(*marker, offset);
}

void QZChartMarkerController::offsetSelectionMarkers(QPointF offset)
{
    // Start and end handles move for every selection; the metric bubble moves only when the
    // controller has one.
    for (const auto& [key, controller] : m_selectionMarkers) {
        offsetMarker(*controller->startMarker(), offset);
        offsetMarker(*controller->endMarker(), offset);
        if (controller->metricMarker())
            offsetMarker(*controller->metricMarker(), offset);
    }
}

// Only the change is applied to markers already placed, because their anchors already include the
// old offset. For example, going from (0, 0) to (0, -12) moves every marker up by 12. Storing the
// new offset afterwards makes later setupMarker calls include it.
void QZChartMarkerController::setScrollOffset(QPointF offset)
{
    if (offset == m_scrollOffset)
        return;
    const QPointF difference = offset - m_scrollOffset;
    offsetMarkers(difference);
    offsetSelectionMarkers(difference);
    m_scrollOffset = offset;
}

// Creates one annotation marker, at value index 0 and in the main parent layer, for each visible
// point with a non-empty annotation. Hidden annotated points only set m_skippedHiddenAnnotation.
void QZChartMarkerController::addMarkersForSeries(const std::shared_ptr<QZChartSeries>& series)
{
    if (!series)
        return;
    for (const std::shared_ptr<QZChartPoint>& point : series->pointsData()) {
        if (point->annotation.isEmpty())
            continue;
        if (!point->visible) {
            m_skippedHiddenAnnotation = true;
            continue;
        }
        auto marker = std::make_shared<QZChartAnnotationMarker>(series, point, 0, preferences(), m_parentLayer.get());
        marker->setMarkerText(point->annotation);
        m_markers.push_back(std::move(marker));
    }
}

// Lists the main series first, then each sub-series, each with its points generation. Without a
// series the list is empty.
QZChartMarkerController::ScannedPointLists QZChartMarkerController::pointListsToScan() const
{
    ScannedPointLists lists;
    if (!m_series)
        return lists;
    lists.emplace_back(m_series.get(), m_series->pointsGeneration());
    for (const std::shared_ptr<QZChartSeries>& sub : m_series->subSeries())
        lists.emplace_back(sub.get(), sub->pointsGeneration());
    return lists;
}

// Scans only when there are no annotation markers yet.
void QZChartMarkerController::addMarkers()
{
    if (!m_markers.empty())
        return;
    ScannedPointLists lists = pointListsToScan();
    // With m_markers empty, a match means the same points were scanned before and had no visible
    // annotation, so a rescan would find nothing. An empty list never counts as a match.
    if (!lists.empty() && lists == m_scannedPointLists)
        return;
    m_skippedHiddenAnnotation = false;
    addMarkersForSeries(m_series);
    if (m_series)
        for (const std::shared_ptr<QZChartSeries>& sub : m_series->subSeries())
            addMarkersForSeries(sub);
    // A hidden annotated point may show later: then the scan must run again.
    m_scannedPointLists = m_skippedHiddenAnnotation ? decltype(lists)() : std::move(lists);
}

// Each marker is anchored again from its own point and value index, with line offsets applied.
void QZChartMarkerController::updateMarkerFramesShowingHiddenMarkers(bool showIfHidden)
{
    for (const std::shared_ptr<QZMarker>& marker : m_markers) {
        const MarkerValue value = markerValueOf(*marker);
        updateMarkerFrame(*marker, value.point, value.valueIndex, showIfHidden, true);
    }
}

void QZChartMarkerController::makeMarkersIfNecessary()
{
    if (m_markers.empty())
        addMarkers();
}

// Shows hidden markers and places selection markers without animation.
void QZChartMarkerController::updateFramesAndMakeVisible()
{
    updateMarkerFramesShowingHiddenMarkers(true);
    updateSelectionMarkers(true, false);
}

void QZChartMarkerController::setMarkersHidden(bool hidden)
{
    for (const std::shared_ptr<QZMarker>& marker : m_markers)
        marker->setLayerHidden(hidden);
    for (const auto& [key, controller] : m_selectionMarkers)
        controller->setLayerHidden(hidden);
}

void QZChartMarkerController::removeLayers()
{
    for (const std::shared_ptr<QZMarker>& marker : m_markers)
        marker->removeLayer();
}

// Info cards stay in the highlight parent layer, while every other annotation marker and each
// selection controller moves to the new parent.
void QZChartMarkerController::setParentLayer(platform::LayerRef parentLayer)
{
    m_parentLayer = std::move(parentLayer);
    for (const std::shared_ptr<QZMarker>& marker : m_markers) {
        const bool card = dynamic_cast<QZChartAnnotationInfoMarker*>(marker.get()) != nullptr;
        marker->setParentLayer(card ? m_highlightParentLayer.get() : m_parentLayer.get());
    }
    for (const auto& [key, controller] : m_selectionMarkers)
        controller->setParentLayer(m_parentLayer.get());
}

// The represented object must hold a QZChartSeriesSelection pointer that one of our controllers
// owns. The delegate receives that controller's shared selection. There are no metrics when
// nothing matches, when there is no delegate, or when the delegate's answer has an unrecognized
// type.
std::optional<QZMarkerMetrics> QZChartMarkerController::multiLineMetricMarkerNeedsMetricsForRepresentedObject(
    QZMultiLineMetricMarker&, const QVariant& representedObject)
{
    auto* selection = representedObject.value<QZChartSeriesSelection*>();
    if (!selection || !m_series || !m_series->delegate())
        return std::nullopt;
    // The delegate takes the selection as shared; the bubble's selection is one of ours.
    for (const auto& [key, controller] : m_selectionMarkers)
        if (controller->selection().get() == selection)
            return metricsFromVariant(m_series->delegate()->chartSeriesNeedsMetricsForSelection(
                *selection->series(), controller->selection()));
    return std::nullopt;
}

// A linear search by point identity; the first marker whose point matches wins.
QZMarker* QZChartMarkerController::annotationMarkerForPoint(const QZChartPoint* point) const
{
    if (!point)
        return nullptr;
    for (const std::shared_ptr<QZMarker>& marker : m_markers)
        if (markerValueOf(*marker).point == point)
            return marker.get();
    return nullptr;
}

// Does nothing when the point has no annotation marker.
void QZChartMarkerController::annotationMarkerForPoint(const QZChartPoint* point, bool shouldActivate)
{
    QZMarker* marker = annotationMarkerForPoint(point);
    if (!marker)
        return;
    if (shouldActivate)
        marker->activate();
    else
        marker->deactivate();
}

void QZChartMarkerController::clearHighlightPointMarker()
{
    if (m_highlightPointMarker)
        m_highlightPointMarker->removeLayer();
    if (m_highlightInfoMarker)
        m_highlightInfoMarker->removeLayer();
    m_highlightPointMarker.reset();
    m_highlightInfoMarker.reset();
}

void QZChartMarkerController::updateHighlightMarkerForPoint(const std::shared_ptr<QZChartPoint>& point,
                                                            qint64 valueIndex, double topBarHeight)
{
    // Invalid input leaves any current bubble and card as they are.
    if (!point || valueIndex < 0 || valueIndex >= point->numberOfValues())
        return;
    // The bubble is created lazily in the highlight parent layer. A new one is revealed, while an
    // existing one moves to the new value without animation.
    const bool newBubble = !m_highlightPointMarker;
    if (newBubble)
        m_highlightPointMarker =
            std::make_shared<QZChartPointHighlightMarker>(preferences(), m_highlightParentLayer.get());
    QZChartPointHighlightMarker& bubble = *m_highlightPointMarker;
    setupMarker(bubble, *point, valueIndex, true, topBarHeight);
    bubble.setSeries(m_series);
    bubble.setPoint(point);
    bubble.setValueIndex(valueIndex);
    bubble.setNeedsUpdate();
    if (newBubble)
        bubble.reveal();
    else
        bubble.moveIntoPlaceWithAnimation(false);

    // Per-value info from the series is preferred when it covers valueIndex. For example, with 2
    // value infos and valueIndex 3, the point's own annotationInfo is used.
    const QVariantList& infos = m_series ? m_series->valueInfos() : QVariantList();
    const QVariantMap info = !infos.isEmpty() && valueIndex < infos.size() ? infos.at(valueIndex).toMap()
                                                                            : point->annotationInfo;
    // No info means no card is created or updated for this value.
    if (info.isEmpty())
        return;
    const bool newCard = !m_highlightInfoMarker;
    // The card is created in the main parent layer and given the series' layer-host window
    // controller, or null without a series.
    if (newCard)
        m_highlightInfoMarker = std::make_shared<QZChartAnnotationInfoMarker>(
            preferences(), m_parentLayer.get(), m_series ? m_series->layerHostWindowController() : nullptr);
    QZChartAnnotationInfoMarker& card = *m_highlightInfoMarker;
    setupMarker(card, *point, valueIndex, true, topBarHeight);
    card.setMarkerInfo(info);
    card.setSeries(m_series);
    card.setPoint(point);
    card.setValueIndex(valueIndex);
    card.setNeedsUpdate();
    if (newCard)
        card.reveal();
    else
        card.moveIntoPlaceWithAnimation(false);
}

// Nothing happens in the background. When animated is false, a ScopedTransaction built with true
// spans all the controller updates and ends when the optional goes out of scope.
void QZChartMarkerController::updateSelectionMarkers(bool showIfHidden, bool animated)
{
    if (!m_isInForeground)
        return;
    std::optional<platform::ScopedTransaction> still;
    if (!animated)
        still.emplace(true);
    for (const auto& [key, controller] : m_selectionMarkers)
        controller->updateMarkers(true, showIfHidden);
}

// A controller already keyed by the same selection pointer is replaced. Outside the foreground,
// the new controller waits for a later updateSelectionMarkers.
void QZChartMarkerController::addSelection(const std::shared_ptr<QZChartSeriesSelection>& selection,
                                           bool highlightingEndpoint, bool showMetrics)
{
    if (!selection)
        return;
    auto controller = QZChartSelectionMarkerController::chartSelectionMarkersWithOwner(
        this, selection, preferences(), m_parentLayer.get(), true, highlightingEndpoint, showMetrics);
    m_selectionMarkers[keyForSelection(selection.get())] = controller;
    if (m_isInForeground)
        controller->updateMarkers(false, false);
}

// Erasing a selection that has no controller does nothing.
void QZChartMarkerController::removeSelection(const QZChartSeriesSelection* selection)
{
    m_selectionMarkers.erase(keyForSelection(selection));
}

void QZChartMarkerController::removeAllSelections()
{
    m_selectionMarkers.clear();
}

// Controllers are checked in map order, which is pointer order, and the first handle hit wins.
// chartPoint is optional and is left unchanged on a miss.
std::shared_ptr<QZChartSeriesSelection>
QZChartMarkerController::selectionForMarkersAtPoint(QPointF point, std::shared_ptr<QZChartPoint>* chartPoint) const
{
    for (const auto& [key, controller] : m_selectionMarkers) {
        if (std::shared_ptr<QZChartPoint> hit = controller->pointInMarker(point)) {
            if (chartPoint)
                *chartPoint = hit;
            return controller->selection();
        }
    }
    return nullptr;
}

// Bounces the handle being dragged: the end handle when the selection drags its end, otherwise the
// start handle. Unknown selections are ignored.
void QZChartMarkerController::bounceSelection(const QZChartSeriesSelection* selection, int direction)
{
    QZChartSelectionMarkerController* controller = selectionMarkers(selection);
    if (!controller)
        return;
    QZChartPointSelectionMarker& handle =
        controller->selection()->draggingEnd() ? *controller->endMarker() : *controller->startMarker();
    handle.bounceWithDirection(direction);
}

QZChartSelectionMarkerController* QZChartMarkerController::selectionMarkers(const QZChartSeriesSelection* selection) const
{
    auto found = m_selectionMarkers.find(keyForSelection(selection));
    return found == m_selectionMarkers.end() ? nullptr : found->second.get();
}
