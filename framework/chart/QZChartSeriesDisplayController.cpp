/*
 * Lays out and draws one chart series in five layers: vertical axis, horizontal axis, content,
 * selection and highlight. A frame goes through prepareFitInFrame, prepareVerticalAxisInFrame and
 * fitInFrame, each reading what the step before stored (axis ranges and space reserves, then the
 * vertical axis rect, then the axis width). Those steps produce position rects, which
 * applyLayerFrames turns into layer frames. The controller is the delegate of its layers, and
 * drawLayer draws each one from the axes and the data drawer. Observed preference and series keys
 * trigger redraws. A horizontal axis provider lets several controllers share one horizontal axis
 * and scroll offset, and opacity decides which layers show in the foreground.
 */
#include "framework/chart/QZChartSeriesDisplayController.h"

#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartMeasurementController.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/controls/QZValueAnimation.h"
#include "framework/drawing/LayerAdditions.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::Layer;
using platform::LayerRef;

namespace {

// Moves the frame origin right and down. For the pie display type it is taken off both sides, so a
// frame (0,0,400,300) gives a plain frame (5,5,390,290).
constexpr double kPlainFrameInset = 5.0;
constexpr int kPieDisplayType = 3;
// For this layer key actionForLayer answers with an empty action rather than with no answer at
// all.
const QString kDisplayControllerContentsKey = QStringLiteral("contents");

} // namespace

// Extends Object's key table with scrollOffset and newScrollOffset, so that a call such as
// observe("scrollOffset") in setHorizontalAxisProvider has a property to watch. The cast picks the
// one-argument QPointF overload of setNewScrollOffset, because a two-argument form exists as well.
const platform::KeyTable& QZChartSeriesDisplayController::staticKeyTable()
{
    using C = QZChartSeriesDisplayController;
    // The function-local static builds the table once and shares it among all instances.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<C>(&Object::staticKeyTable())
            .property(QStringLiteral("scrollOffset"), &C::scrollOffset, &C::setScrollOffset)
            .property(QStringLiteral("newScrollOffset"), &C::newScrollOffset,
                      static_cast<void (C::*)(QPointF)>(&C::setNewScrollOffset))
            .build();
    return table;
}

// m_verticalAxisReader is built from *m_verticalAxis, and m_dataDrawer shares the m_selections
// vector. Both rely on those members being initialized before them.
QZChartSeriesDisplayController::QZChartSeriesDisplayController(std::shared_ptr<QZChartSeries> series,
                                                               std::shared_ptr<QZChartPreferences> preferences,
                                                               LayerRef parentLayer, LayerRef highlightParentLayer)
    : QZChartObject(preferences), m_series(std::move(series)), m_parentLayer(std::move(parentLayer)),
      m_highlightParentLayer(std::move(highlightParentLayer)),
      m_verticalAxis(std::make_unique<QZChartVerticalAxis>(preferences)),
      m_horizontalAxis(std::make_unique<QZChartHorizontalAxis>(preferences)),
      m_verticalAxisReader(std::make_unique<QZChartDataDrawerVerticalAxis>(*m_verticalAxis)),
      m_selections(std::make_shared<QZChartSeriesSelections>()),
      m_dataDrawer(std::make_unique<QZChartDataDrawer>(preferences, m_selections))
{
    // Observed before the marker controller is made, so that a zoom change has laid the
    // content out anew when the markers follow it.
    observePreferencesAndSeries();
    // The marker controller is created only if showMarkers is set at construction. Every later use
    // checks it for null.
    if (preferences->showMarkers())
        m_markerController = std::make_shared<QZChartMarkerController>(preferences, m_series, m_highlightParentLayer);
}

// The provider observation is dropped first, so that a scroll change in the provider can no longer
// call providerScrollOffsetDidChange on an object being destroyed.
QZChartSeriesDisplayController::~QZChartSeriesDisplayController()
{
    m_providerObservation.reset();
    m_horizontalAxisProvider.reset();
    m_dragLayer = nullptr;
    m_observations.clear();
    // The auto-scroll timer and the value animation are stopped, so they cannot fire into the
    // destroyed object.
    invalidateAutoScrollOffsetTimer();
    if (m_valueAnimation)
        m_valueAnimation->stopAnimation();
    // Clears each layer's delegate, so layers that outlive the controller no longer call back into
    // it.
    forEachLayer([](Layer& layer) { layer.setDelegate(nullptr); });
}

// Each token is kept in m_observations. The callbacks capture this, so they stay valid only while
// the tokens live; the destructor clears them.
void QZChartSeriesDisplayController::observePreferencesAndSeries()
{
    const auto& prefs = preferences();
    m_observations.push_back(m_series->observe(QStringLiteral("displaysAverage"), 0, [this](const auto&) {
        if (m_isVisible && m_contentLayer)
            m_contentLayer->setNeedsDisplay();
    }));
    // A new epsilon rebuilds the content at the current effective zoom and redraws the three data
    // layers. Hidden controllers skip both steps.
    m_observations.push_back(prefs->observe(QStringLiteral("lineEpsilon"), 0, [this](const auto&) {
        if (!m_isVisible)
            return;
        updateChartContentWithEpsilon(preferences()->lineEpsilon(), effectiveHorizontalZoom(), true);
        redrawContentLayers();
    }));
    // Old and new values are requested so that zoomDidChange receives both in the change.
    m_observations.push_back(prefs->observe(QStringLiteral("horizontalZoom"),
                                            platform::ObservingOptionNew | platform::ObservingOptionOld,
                                            [this](const platform::KeyValueChange& change) { zoomDidChange(change); }));
    m_observations.push_back(prefs->observe(QStringLiteral("horizontalScrollOffsetFactor"), 0,
                                            [this](const auto&) { scrollOffsetFactorDidChange(); }));
    m_observations.push_back(prefs->observe(QStringLiteral("showGridLines"), 0, [this](const auto&) {
        if (m_isVisible && m_contentLayer)
            m_contentLayer->setNeedsDisplay();
    }));
}

// Stops the timer, drops the highlight point and clears the measurement start point, but leaves
// all layers in place.
void QZChartSeriesDisplayController::cleanup()
{
    invalidateAutoScrollOffsetTimer();
    if (m_markerController)
        m_markerController->cleanup();
    m_highlightPoint.reset();
    if (m_measurementController)
        m_measurementController->setSelectionStartPoint(nullptr, nullptr);
}

// Covers the five own layers only, not the drag layer or a provider's layers. Null layers are
// skipped.
void QZChartSeriesDisplayController::forEachLayer(const std::function<void(Layer&)>& action) const
{
    for (const LayerRef& layer :
         {m_verticalAxisLayer, m_horizontalAxisLayer, m_contentLayer, m_selectionLayer, m_highlightLayer})
        if (layer)
            action(*layer);
}

// Unlike removeLayersFromSuperlayer, this also drops the drag layer and removes the marker layers.
// The layer objects are kept, so makeLayers reuses them.
void QZChartSeriesDisplayController::removeLayers()
{
    m_dragLayer = nullptr;
    removeLayersFromSuperlayer();
    if (m_markerController)
        m_markerController->removeLayers();
}

void QZChartSeriesDisplayController::removeLayersFromSuperlayer()
{
    forEachLayer([](Layer& layer) { layer.removeFromSuperlayer(); });
}

// Only stores the new parent. Layers still in another superlayer stay there, because
// setBoundsOfLayer re-adds only a layer that has no superlayer.
void QZChartSeriesDisplayController::setParentLayer(LayerRef parentLayer)
{
    m_parentLayer = std::move(parentLayer);
    if (m_markerController)
        m_markerController->setParentLayer(m_parentLayer);
}

void QZChartSeriesDisplayController::didMoveToNewArea()
{
    if (m_markerController)
        m_markerController->setScrollOffset(effectiveScrollOffset());
}

// Layers -------------------------------------------------------------------------------

LayerRef QZChartSeriesDisplayController::makeLayer(const QString& name, double zPosition, bool redrawOnBoundsChange)
{
    // With the anchor at (0,0), the position is the top-left corner, which matches
    // setBoundsOfLayer setting the position to frame.topLeft().
    LayerRef layer = Layer::make();
    layer->setAnchorPoint(QPointF(0.0, 0.0));
    // As delegate, this controller receives the displayLayer, drawLayer and actionForLayer calls
    // for the layer.
    layer->setDelegate(this);
    layer->setName(name);
    layer->setZPosition(zPosition);
    layer->setNeedsDisplayOnBoundsChange(redrawOnBoundsChange);
    return layer;
}

// Creates only the layers that are still null, so the repeated call from willBeginLayerFrameUpdate
// adds nothing once all five exist. Only the three data layers redraw on a bounds change.
void QZChartSeriesDisplayController::makeLayers(Layer& parent)
{
    const auto add = [&](LayerRef& layer, const QString& name, double z, bool redraw) {
        if (layer)
            return;
        layer = makeLayer(name, z, redraw);
        addSublayerAndUpdateContentsScale(parent, layer);
    };
    add(m_verticalAxisLayer, QStringLiteral("verticalAxis"), kVerticalAxisZPosition, false);
    add(m_horizontalAxisLayer, QStringLiteral("horizontalAxes"), kHorizontalAxisZPosition, false);
    add(m_contentLayer, QStringLiteral("chartContent"), kContentZPosition, true);
    add(m_selectionLayer, QStringLiteral("selection"), kSelectionZPosition, true);
    add(m_highlightLayer, QStringLiteral("highlight"), kHighlightZPosition, true);
}

// A null layer is ignored. A frame of zero width or height, such as (0,0,0,300), takes the layer
// out of the tree.
void QZChartSeriesDisplayController::setBoundsOfLayer(Layer* layer, const QRectF& frame)
{
    if (!layer)
        return;
    // A layer without area leaves the tree and comes back with the next frame that has one.
    if (frame.width() <= 0.0 || frame.height() <= 0.0) {
        layer->removeFromSuperlayer();
        return;
    }
    const QRectF bounds(QPointF(0.0, 0.0), frame.size());
    // A layer counts as unchanged only inside a skipped fit (m_fitUnchanged), when it is already
    // in the tree and its position and bounds match. Only then is the explicit redraw left out.
    const bool unchanged = m_fitUnchanged && layer->superlayer() && layer->position() == frame.topLeft() &&
                           layer->bounds() == bounds;
    layer->setPosition(frame.topLeft());
    layer->setBounds(bounds);
    if (!unchanged)
        layer->setNeedsDisplay();
    // Re-adding needs a parent layer. Without one, the layer stays detached until a later call.
    if (!layer->superlayer() && m_parentLayer)
        addSublayerAndUpdateContentsScale(*m_parentLayer, layer->shared_from_this());
}

// Layout -------------------------------------------------------------------------------

QRectF QZChartSeriesDisplayController::plainFrameForFrameRect(const QRectF& frame) const
{
    // Non-pie frames lose the right and top content spacing plus one inset. With frame
    // (0,0,400,300), right spacing 10 and top spacing 20, the plain frame is (5,5,385,275).
    QRectF plain(frame.x() + kPlainFrameInset, frame.y() + kPlainFrameInset, frame.width(), frame.height());
    if (m_series->displayType() == kPieDisplayType) {
        plain.setWidth(frame.width() - 2 * kPlainFrameInset);
        plain.setHeight(frame.height() - 2 * kPlainFrameInset);
    } else {
        plain.setWidth(frame.width() - (preferences()->chartContentRightSpacing() + kPlainFrameInset));
        plain.setHeight(frame.height() - (preferences()->chartContentTopSpacing() + kPlainFrameInset));
    }
    return plain;
}

// Sets both axes' ranges from the series. It moves the three rects to the plain origin and keeps
// their old sizes, which later steps replace.
void QZChartSeriesDisplayController::prepareFitInFrame(const QRectF& frame)
{
    const QRectF plain = plainFrameForFrameRect(frame);
    m_verticalAxis->setMinMax(m_series, true);
    m_horizontalAxis->setMinMax(m_series);
    m_verticalAxisPositionRect.moveTopLeft(plain.topLeft());
    m_horizontalAxisPositionRect.moveTopLeft(plain.topLeft());
    m_contentRect.moveTopLeft(plain.topLeft());
    // Pie charts reserve no axis space. Other types measure their reserves against the plain size,
    // for prepareVerticalAxisInFrame and fitInFrame to read.
    if (m_series->displayType() == kPieDisplayType) {
        m_verticalAxis->resetSpaceReserve();
        m_horizontalAxis->resetSpaceReserve();
    } else {
        m_verticalAxis->measureSpaceReserveWithAvailableSize(plain.size());
        m_horizontalAxis->measureSpaceReserveWithAvailableSize(plain.size());
    }
}

// Assigns the height only when it differs.
void QZChartSeriesDisplayController::resetHorizontalAxisHeight(double height)
{
    if (m_horizontalAxis->height() != height)
        m_horizontalAxis->setHeight(height);
}

// For non-pie types the rect is pushed along y by the larger of the vertical axis' bottom reserve
// and the horizontal axis height, and its height shrinks by the same amount.
void QZChartSeriesDisplayController::prepareVerticalAxisInFrame(const QRectF& frame)
{
    const QRectF plain = plainFrameForFrameRect(frame);
    m_verticalAxisPositionRect.setSize(plain.size());
    if (m_series->displayType() != kPieDisplayType) {
        const double bottom = std::max(m_verticalAxis->spaceReserveBottom(), m_horizontalAxis->height());
        m_verticalAxisPositionRect = QRectF(m_verticalAxisPositionRect.x(), m_verticalAxisPositionRect.y() + bottom,
                                            plain.width(), plain.height() - bottom);
    }
    // Labels may use half the rect width, truncated, less 5. A width of 385 allows 187.
    m_verticalAxis->buildLabelsForMaximumSize(QSizeF(std::trunc(m_verticalAxisPositionRect.width() * 0.5) - 5,
                                                     m_verticalAxisPositionRect.height()));
}

// The horizontal axis rect starts at the plain origin with the axis height. setX then moves its
// left edge by the larger of the horizontal left reserve and the vertical axis width; because
// QRectF::setX keeps the right edge, the width shrinks by the same amount.
void QZChartSeriesDisplayController::fitInFrame(const QRectF& frame, double verticalAxisWidth, double topBarHeight)
{
    const QRectF plain = plainFrameForFrameRect(frame);
    if (m_verticalAxis->width() != verticalAxisWidth)
        m_verticalAxis->setWidth(verticalAxisWidth);
    const bool pie = m_series->displayType() == kPieDisplayType;
    m_verticalAxisPositionRect.setWidth(m_verticalAxis->width());
    if (pie) {
        m_horizontalAxisPositionRect = QRectF();
    } else {
        m_horizontalAxisPositionRect =
            QRectF(plain.x(), plain.y(), plain.width(), m_horizontalAxis->height());
        const double left = std::max(m_horizontalAxis->spaceReserveLeft(), m_verticalAxis->width());
        m_horizontalAxisPositionRect.setX(m_horizontalAxisPositionRect.x() + left);
        QRectF labelled = m_horizontalAxisPositionRect;
        // Labels are built for the zoomed width, so a zoom of 2 spreads them over twice the
        // visible axis width.
        labelled.setWidth(labelled.width() * effectiveHorizontalZoom());
        m_horizontalAxis->buildLabelsForRect(labelled);
    }
    // The content rect sits beside the vertical axis and past the horizontal axis. With plain
    // (5,5,385,275), axis width 40 and axis height 20, it is (45,25,345,255).
    m_contentRect = QRectF(plain.x() + m_verticalAxisPositionRect.width(),
                           plain.y() + m_horizontalAxisPositionRect.height(),
                           plain.width() - m_verticalAxisPositionRect.width(),
                           plain.height() - m_horizontalAxisPositionRect.height());
    // adjust moves only the left edge, so a pie's content also loses 5 of its width.
    if (pie)
        m_contentRect.adjust(kPlainFrameInset, 0, 0, 0);
    m_topBarHeight = topBarHeight;
    // The content rebuild is skipped only when keeping is on and every fit input equals the stored
    // snapshot. setBoundsOfLayer then also avoids the redraw.
    m_fitUnchanged = m_keepsUnchangedFit && m_lastFitInputs == currentFitInputs();
    if (m_fitUnchanged)
        return;
    // The content is rebuilt at zoom 1.0 here, whereas the lineEpsilon observer passes the
    // effective zoom.
    updateChartContentWithEpsilon(preferences()->lineEpsilon(), 1.0, true);
    // Only a fit within a divider drag is trusted again; any other layout may follow a data change.
    if (m_keepsUnchangedFit)
        m_lastFitInputs = currentFitInputs();
}

// Clearing m_fitUnchanged stops a skip decision from an earlier fit from suppressing redraws after
// the mode changes.
void QZChartSeriesDisplayController::setKeepsUnchangedFit(bool keeps)
{
    m_keepsUnchangedFit = keeps;
    m_fitUnchanged = false;
}

// The snapshot includes the points buffer address, its count and the series' generation and
// preparation counters. A different buffer or a changed counter therefore makes the inputs unequal
// and forces a rebuild.
QZChartSeriesDisplayController::FitInputs QZChartSeriesDisplayController::currentFitInputs() const
{
    FitInputs inputs;
    inputs.contentRect = m_contentRect;
    inputs.verticalAxisRect = m_verticalAxisPositionRect;
    inputs.horizontalAxisRect = m_horizontalAxisPositionRect;
    inputs.verticalMin = m_verticalAxis->minValue();
    inputs.verticalMax = m_verticalAxis->maxValue();
    inputs.verticalZeroOffset = m_verticalAxis->zeroOffset();
    const QZChartHorizontalAxis& axis = effectiveHorizontalAxis();
    inputs.horizontalMin = axis.minValue();
    inputs.horizontalMax = axis.maxValue();
    inputs.zoom = effectiveHorizontalZoom();
    inputs.epsilon = preferences()->lineEpsilon();
    inputs.topBarHeight = m_topBarHeight;
    inputs.axisProvider = m_horizontalAxisProvider.get();
    inputs.pointsData = m_series->pointsData().data();
    inputs.pointCount = qint64(m_series->pointsData().size());
    inputs.displayType = m_series->displayType();
    inputs.pointsGeneration = m_series->pointsGeneration();
    inputs.contentPreparations = m_series->contentPreparations();
    return inputs;
}

// The layer spans from the origin to the rect's far corner. The rect (45,25,345,255) gives
// (0,0,390,280).
QRectF QZChartSeriesDisplayController::layerFrameFromPositionRect(const QRectF& rect)
{
    return QRectF(0.0, 0.0, rect.x() + rect.width(), rect.y() + rect.height());
}

QRectF QZChartSeriesDisplayController::contentLayerFrame() const
{
    // Adding the spacings back restores the full frame. With spacings 10 and 20, (0,0,390,280)
    // becomes (0,0,400,300).
    QRectF frame = layerFrameFromPositionRect(m_contentRect);
    frame.setWidth(frame.width() + preferences()->chartContentRightSpacing());
    frame.setHeight(frame.height() + preferences()->chartContentTopSpacing());
    return frame;
}

QRectF QZChartSeriesDisplayController::verticalAxisLayerFrame() const
{
    QRectF frame = layerFrameFromPositionRect(m_verticalAxisPositionRect);
    frame.setHeight(frame.height() + preferences()->chartContentTopSpacing());
    return frame;
}

QRectF QZChartSeriesDisplayController::horizontalAxisLayerFrame() const
{
    QRectF frame = layerFrameFromPositionRect(m_horizontalAxisPositionRect);
    frame.setWidth(frame.width() + preferences()->chartContentRightSpacing());
    return frame;
}

// Takes the width from the layer bounds and the y and height from the vertical axis rect, shifted
// by half a pixel.
QRectF QZChartSeriesDisplayController::verticalAxisFrameFromLayerBounds(const QRectF& bounds) const
{
    return QRectF(-0.5, m_verticalAxisPositionRect.y() - 0.5, bounds.width(), m_verticalAxisPositionRect.height());
}

// Shifts the bounds by half a pixel and by the content origin, then scales the width by the zoom.
// The origin uses the effective (possibly shared) horizontal scroll but the own vertical scroll.
QRectF QZChartSeriesDisplayController::contentLayerGeometryForLayer(const Layer& layer, QPointF* origin,
                                                                    QRectF* clipRect) const
{
    const QRectF bounds = layer.bounds();
    if (clipRect)
        *clipRect = bounds;
    QRectF rect = bounds.translated(-0.5, -0.5).translated(m_contentRect.topLeft());
    const double zoom = effectiveHorizontalZoom();
    if (zoom != 1.0)
        rect.setWidth(rect.width() * zoom);
    if (origin)
        *origin = rect.topLeft() + QPointF(effectiveScrollOffset().x(), m_scrollOffset.y());
    return rect;
}

void QZChartSeriesDisplayController::willBeginLayerFrameUpdate()
{
    // The highlight is cleared before the frames change, and the missing layers are made in the
    // current parent.
    clearHighlightSettingNewHighlight(false, true, true, true);
    if (m_parentLayer)
        makeLayers(*m_parentLayer);
    if (m_markerController && !m_markerController->hasParentLayer())
        m_markerController->setParentLayer(m_parentLayer);
}

void QZChartSeriesDisplayController::applyLayerFrames(bool isForeground,
                                                      QZChartSeriesDisplayController* foregroundDisplayController)
{
    // All frame and opacity changes below happen inside one scoped transaction that ends when the
    // method returns.
    platform::ScopedTransaction still(true);
    willBeginLayerFrameUpdate();
    // Content without room (an area narrower than its axis) leaves the tree with its layers.
    const bool contentHasRoom = m_contentRect.width() > 0.0 && m_contentRect.height() > 0.0;
    const QRectF content = contentHasRoom ? contentLayerFrame() : QRectF();
    setBoundsOfLayer(m_verticalAxisLayer.get(), verticalAxisLayerFrame());
    setBoundsOfLayer(m_horizontalAxisLayer.get(), horizontalAxisLayerFrame());
    setBoundsOfLayer(m_contentLayer.get(), content);
    // The highlight and selection layers share the content frame, so their drawings line up with
    // the content.
    setBoundsOfLayer(m_highlightLayer.get(), content);
    setBoundsOfLayer(m_selectionLayer.get(), content);
    setLayerVisibility(isForeground, foregroundDisplayController);
    didEndLayerFrameUpdate(isForeground);
}

void QZChartSeriesDisplayController::didEndLayerFrameUpdate(bool isForeground)
{
    // Reapplies the current scroll offset to the new frames.
    setNewScrollOffset(m_scrollOffset, false);
    if (!m_markerController)
        return;
    // The content layer frame starts at (0,0), so the marker offset here equals the content rect's
    // origin.
    m_markerController->setContentOffset(m_contentRect.topLeft() + contentLayerFrame().topLeft());
    // Markers are made and ordered in only for the foreground controller.
    if (isForeground) {
        m_markerController->makeMarkersIfNecessary();
        m_markerController->updateFramesAndMakeVisible();
        m_markerController->orderInMarkers();
    }
}

// Visibility ---------------------------------------------------------------------------

void QZChartSeriesDisplayController::setLayerOpacity(const LayerRef& layer, double opacity)
{
    if (layer)
        layer->setOpacity(opacity);
}

// Visibility is set through opacity only, so hidden layers stay in the tree and keep their
// contents.
void QZChartSeriesDisplayController::setLayerVisibility(bool visible,
                                                        QZChartSeriesDisplayController* foregroundDisplayController)
{
    if (visible) {
        setLayerOpacity(m_verticalAxisLayer, 1.0);
        // In the foreground, a shared axis shows the provider's horizontal axis layer and hides
        // the controller's own one.
        if (m_horizontalAxisProvider) {
            setLayerOpacity(m_horizontalAxisLayer, 0.0);
            setLayerOpacity(m_horizontalAxisProvider->m_horizontalAxisLayer, 1.0);
        } else {
            setLayerOpacity(m_horizontalAxisLayer, 1.0);
        }
        setLayerOpacity(m_contentLayer, 1.0);
        if (m_contentLayer)
            m_contentLayer->setZPosition(kForegroundContentZPosition);
        setLayerOpacity(m_highlightLayer, 1.0);
        setLayerOpacity(m_selectionLayer, 1.0);
    } else {
        setLayerOpacity(m_verticalAxisLayer, 0.0);
        // A background controller keeps its horizontal axis visible when it is the provider of the
        // new foreground controller, because that controller shows this layer.
        const bool providesForForeground = m_providesEffectiveHorizontalAxis && foregroundDisplayController &&
                                           foregroundDisplayController->m_horizontalAxisProvider.get() == this;
        if (!providesForForeground)
            setLayerOpacity(m_horizontalAxisLayer, 0.0);
        // The provider's layer is hidden only when the provider is neither the foreground
        // controller nor shared with it. If A and B both use P, sending A back keeps P's axis for
        // B.
        if (m_horizontalAxisProvider && m_horizontalAxisProvider.get() != foregroundDisplayController &&
            (!foregroundDisplayController ||
             m_horizontalAxisProvider != foregroundDisplayController->m_horizontalAxisProvider))
            setLayerOpacity(m_horizontalAxisProvider->m_horizontalAxisLayer, 0.0);
        // Background content stays faintly visible at kBackgroundContentOpacity, except pie
        // charts, which are hidden completely.
        setLayerOpacity(m_contentLayer, m_series->displayType() == kPieDisplayType ? 0.0 : kBackgroundContentOpacity);
        if (m_contentLayer)
            m_contentLayer->setZPosition(kContentZPosition);
        setLayerOpacity(m_highlightLayer, 0.0);
        setLayerOpacity(m_selectionLayer, 0.0);
    }
    if (m_markerController)
        m_markerController->setIsInForeground(visible);
}

void QZChartSeriesDisplayController::orderInAxes()
{
    // Passing this as the foreground controller makes the foreground branch apply to itself.
    setLayerVisibility(true, this);
    orderInMarkers();
}

void QZChartSeriesDisplayController::orderOutAxesWithNewForegroundDisplayController(
    QZChartSeriesDisplayController* foregroundDisplayController)
{
    setLayerVisibility(false, foregroundDisplayController);
    orderOutMarkers();
}

void QZChartSeriesDisplayController::orderInMarkers()
{
    if (!m_markerController)
        return;
    m_markerController->makeMarkersIfNecessary();
    m_markerController->updateFramesAndMakeVisible();
    m_markerController->orderInMarkers();
}

void QZChartSeriesDisplayController::orderOutMarkers()
{
    if (m_markerController)
        m_markerController->orderOutMarkers();
}

void QZChartSeriesDisplayController::setNeedsDisplay()
{
    forEachLayer([](Layer& layer) { layer.setNeedsDisplay(); });
}

// Unlike setNeedsDisplay, this leaves both axis layers alone.
void QZChartSeriesDisplayController::redrawContentLayers()
{
    for (const LayerRef& layer : {m_contentLayer, m_selectionLayer, m_highlightLayer})
        if (layer)
            layer->setNeedsDisplay();
}

// The filter goes on all five layers. removeDraggingIndicator clears every filter from them, not
// only this one.
void QZChartSeriesDisplayController::applyDraggingIndicator()
{
    forEachLayer([](Layer& layer) { layer.setFilters({platform::LayerFilter::PhotoEffectMono}); });
}

void QZChartSeriesDisplayController::removeDraggingIndicator()
{
    forEachLayer([](Layer& layer) { layer.setFilters({}); });
}

// Horizontal axis sharing ----------------------------------------------------------------

void QZChartSeriesDisplayController::setHorizontalAxisProvider(std::shared_ptr<QZChartSeriesDisplayController> provider)
{
    // Setting the same provider again is a no-op and keeps the existing observation.
    if (provider == m_horizontalAxisProvider)
        return;
    // The old observation is released before the provider is replaced, so the old provider stops
    // calling back.
    m_providerObservation.reset();
    m_horizontalAxisProvider = std::move(provider);
    if (m_horizontalAxisProvider)
        m_providerObservation = m_horizontalAxisProvider->observe(QStringLiteral("scrollOffset"), 0,
                                                                  [this](const auto&) { providerScrollOffsetDidChange(); });
}

void QZChartSeriesDisplayController::providerScrollOffsetDidChange()
{
    // Scroll changes in the provider matter only to visible controllers whose series supports
    // zoom. Their markers then follow the provider's offset.
    if (!m_isVisible || !m_series->supportsZoom())
        return;
    redrawContentLayers();
    if (m_markerController && m_horizontalAxisProvider)
        m_markerController->setScrollOffset(m_horizontalAxisProvider->scrollOffset());
}

QZChartHorizontalAxis& QZChartSeriesDisplayController::effectiveHorizontalAxis() const
{
    // The provider's axis, or the own axis when there is no provider.
    return m_horizontalAxisProvider ? m_horizontalAxisProvider->horizontalAxis() : *m_horizontalAxis;
}

QPointF QZChartSeriesDisplayController::effectiveScrollOffset() const
{
    // The provider's scroll offset, or the own offset when there is no provider.
    return m_horizontalAxisProvider ? m_horizontalAxisProvider->scrollOffset() : m_scrollOffset;
}

double QZChartSeriesDisplayController::effectiveHorizontalZoom() const
{
    // Series without zoom support always use 1.0, whatever the preference says.
    return m_series->supportsZoom() ? preferences()->horizontalZoom() : 1.0;
}

// The ratio of the own series' total units to the provider series' units. 50 against 200 gives
// 0.25. It is 1.0 without a provider, without either series, or when the provider's total is zero.
double QZChartSeriesDisplayController::horizontalAxisFactor() const
{
    const QZChartHorizontalAxis& effective = effectiveHorizontalAxis();
    if (&effective == m_horizontalAxis.get() || !effective.series() || !m_horizontalAxis->series())
        return 1.0;
    const double total = effective.series()->totalUnits();
    return total != 0.0 ? m_horizontalAxis->series()->totalUnits() / total : 1.0;
}

// Drawing ------------------------------------------------------------------------------

std::optional<platform::ActionRef> QZChartSeriesDisplayController::actionForLayer(Layer&, const QString& key)
{
    if (key == kDisplayControllerContentsKey)
        return platform::ActionRef();
    return std::nullopt;
}

// Only an empty highlight layer is handled here; every other layer returns false. The contents are
// replaced only while they are non-null, so repeated calls set no new empty image.
bool QZChartSeriesDisplayController::displayLayer(Layer& layer)
{
    // Without a highlighted point the highlight layer draws nothing, so it keeps no bitmap that
    // every scroll or resize step would allocate, clear and composite again.
    if (&layer != m_highlightLayer.get() || m_highlightPoint)
        return false;
    if (!layer.contents().isNull())
        layer.setContents(platform::Image());
    return true;
}

void QZChartSeriesDisplayController::drawLayer(Layer& layer, QPainter& context)
{
    // Each layer is matched by identity, and save and restore keep painter changes from leaking
    // between layers.
    context.save();
    if (&layer == m_verticalAxisLayer.get()) {
        const QRectF bounds = layer.bounds();
        // The vertical axis follows only the own vertical scroll. The horizontal axis uses the
        // effective scroll and the zoom.
        const QRectF axisRect = verticalAxisFrameFromLayerBounds(bounds).translated(0.0, m_scrollOffset.y());
        m_verticalAxis->drawVerticalAxis(context, axisRect, bounds.translated(-0.5, 0.5));
    } else if (&layer == m_horizontalAxisLayer.get()) {
        const QRectF bounds = layer.bounds();
        const double zoom = effectiveHorizontalZoom();
        const double scrollX = effectiveScrollOffset().x();
        const QRectF axisRect(m_horizontalAxisPositionRect.x() + scrollX - 0.5, -0.5,
                              m_horizontalAxisPositionRect.width() * zoom, bounds.height());
        m_horizontalAxis->drawHorizontalAxis(context, axisRect, bounds, m_horizontalAxisPositionRect.translated(-0.5, -0.5),
                                             scrollX, m_scrollerState, m_highlightSectionIndex);
    } else if (&layer == m_contentLayer.get()) {
        drawContentLayer(layer, context, 0);
    } else if (&layer == m_selectionLayer.get()) {
        drawContentLayer(layer, context, 1);
    } else if (&layer == m_highlightLayer.get() && m_highlightPoint) {
        // The same origin as contentLayerGeometryForLayer, without the zoom scaling of the width.
        const QPointF origin = m_contentRect.topLeft() + QPointF(effectiveScrollOffset().x(), m_scrollOffset.y()) -
                               QPointF(0.5, 0.5);
        m_dataDrawer->drawHighlightForSeries(context, *m_series, {m_highlightPoint}, m_highlightPointIndex, origin);
    }
    context.restore();
}

// Mode 0 draws the content with the grid, the zero line and the average line. Mode 1 draws only
// the series, for the selection layer.
void QZChartSeriesDisplayController::drawContentLayer(Layer& layer, QPainter& context, int drawerMode)
{
    QPointF origin;
    QRectF clip;
    contentLayerGeometryForLayer(layer, &origin, &clip);
    const bool pie = m_series->displayType() == kPieDisplayType;
    // The grid takes its vertical extent from the vertical axis layer and spans the content width.
    // It is drawn beneath the series.
    if (drawerMode == 0 && preferences()->showGridLines() && !pie && m_verticalAxisLayer) {
        QRectF grid = verticalAxisFrameFromLayerBounds(m_verticalAxisLayer->bounds());
        grid.setX(grid.x() + m_contentRect.x());
        grid.setWidth(m_contentRect.width());
        m_verticalAxis->drawVerticalAxisGridInRect(context, grid, effectiveScrollOffset().x());
    }
    m_dataDrawer->drawSeries(context, *m_series, *m_verticalAxisReader, origin, clip, true, true, drawerMode);
    if (drawerMode == 0 && !pie) {
        m_dataDrawer->drawZeroLineForAxis(context, *m_verticalAxisReader, origin, clip, true);
        if (m_series->displaysAverage())
            m_dataDrawer->drawAverageLineForAxis(context, *m_verticalAxisReader, origin, clip);
    }
}

void QZChartSeriesDisplayController::fillLayer(Layer& layer, QPainter& context, const platform::Color& color,
                                               double alpha)
{
    // Fills the whole bounds with the color at the given alpha.
    context.fillRect(layer.bounds(), color.withAlpha(alpha).toQColor());
}

void QZChartSeriesDisplayController::drawMeasurementLayer(Layer& layer, QPainter& context)
{
    // Without a measurement controller nothing is drawn. Otherwise it receives the zoomed content
    // rect, the origin and the clip.
    if (!m_measurementController)
        return;
    QPointF origin;
    QRectF clip;
    const QRectF rect = contentLayerGeometryForLayer(layer, &origin, &clip);
    m_measurementController->drawInRect(context, rect, origin, clip);
}

void QZChartSeriesDisplayController::setMeasurementController(std::shared_ptr<QZChartMeasurementController> controller)
{
    m_measurementController = std::move(controller);
}

// Matches by pointer against the series and its direct sub-series only. Deeper nesting is not
// searched.
bool QZChartSeriesDisplayController::containsSeries(const QZChartSeries* series) const
{
    if (series == m_series.get())
        return true;
    for (const std::shared_ptr<QZChartSeries>& sub : m_series->subSeries())
        if (sub.get() == series)
            return true;
    return false;
}
