/*
 * Lays out a tree of chart areas and pushes the result onto their layers. positionLayers first
 * measures frames top-down: a parent splits its frame among its sub-areas, and a leaf places its
 * scope bar, top fade and series controllers and reports its vertical axis widths. Each parent
 * then fits its direct children using the widest width among them. applyLayout sets layer
 * positions and bounds, inside one transaction with actions disabled when asked, and
 * applyLayoutAnimations then moves out any scope bar that did not fit. Also draws the area's own
 * layers, renders images for export and dims areas while one is dragged; m_keepsUnchangedDrawings
 * lets layers whose size stayed the same skip a redraw.
 */
#include "framework/chart/QZChartArea.h"

#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Log.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

using platform::Layer;
using platform::LayerRef;

namespace {
// Bit in the preferences' print options; when set, imageRepresentation renders the live layer tree
// instead of redrawing the content.
constexpr quint64 kPrintOptionLayerTree = 4;
constexpr double kBackgroundImageFraction = 0.1;
constexpr double kDraggedAreaOpacity = 0.3;
constexpr double kOtherAreaOpacity = 0.7;
constexpr double kDraggingScopeOpacity = 0.4;

// Pie controllers never share a horizontal axis, do not count toward the shared axis height, and
// pool their vertical axis widths separately from other charts.
bool isPie(const QZChartSeriesDisplayController& controller)
{
    return controller.series()->displayType() == QZChartArea::kPieDisplayType;
}
} // namespace

// Passes false for finalization, so a root that is itself a leaf does not fit its controllers
// here; a root with sub-areas still fits its children inside layoutSubareasOrComponents.
void QZChartArea::layout(bool immediately)
{
    positionLayers(immediately, false);
}

void QZChartArea::positionLayers(bool immediately, bool finalizeIfNecessary)
{
    bool isLeaf = false;
    // isLeaf is set only when this area has no sub-areas.
    const QZChartAreaAxisWidths widths = layoutSubareasOrComponents(&isLeaf);
    if (finalizeIfNecessary && isLeaf)
        finalizeLayoutComponentsUsingVerticalAxisWidth(widths);
    applyLayout(immediately);
    applyLayoutAnimations();
}

// Recursive. A leaf returns its own axis widths. A parent returns an empty value, so widths stop
// at one level: each parent finalizes its direct children with the widest widths among them.
QZChartAreaAxisWidths QZChartArea::layoutSubareasOrComponents(bool* isLeaf)
{
    if (m_areas.empty()) {
        *isLeaf = true;
        return layoutComponents();
    }
    layoutSubareas();
    // Stays true once any child reports being a leaf.
    bool hasLeaf = false;
    QZChartAreaAxisWidths widest;
    for (const AreaRef& area : m_areas) {
        const QZChartAreaAxisWidths widths = area->layoutSubareasOrComponents(&hasLeaf);
        widest.width = std::max(widest.width, widths.width);
        widest.pieWidth = std::max(widest.pieWidth, widths.pieWidth);
    }
    // Example: children reporting widths 40 and 55 are both fitted with 55.
    if (hasLeaf)
        for (const AreaRef& area : m_areas)
            area->finalizeLayoutComponentsUsingVerticalAxisWidth(widest);
    return {};
}

// Whole points go to the sub-areas by their share; the points left over by truncation go one
// each to the first sub-areas. Sub-areas whose shares are all 0 divide the length equally.
void QZChartArea::layoutSubareas()
{
    const size_t count = m_areas.size();
    if (count == 0)
        return;
    const double width = m_frame.width(), height = m_frame.height();
    const double dw = dividerWidth();
    const double length = m_splitSubareasVertically ? height : width;
    const double dividers = double(count - 1) * dw;
    const double available = length - dividers;
    double sum = 0.0;
    for (const AreaRef& area : m_areas)
        sum += area->space();
    // A zero, negative, NaN or infinite sum falls back to an equal split.
    const bool equal = !(sum > 0.0) || !std::isfinite(sum);
    auto share = [&](const QZChartArea& area) {
        return std::trunc((equal ? 1.0 : area.space()) * available / (equal ? double(count) : sum));
    };
    double used = 0.0;
    for (const AreaRef& area : m_areas)
        used += share(*area);
    double remainder = length - used - dividers;
    double origin = 0.0;
    for (const AreaRef& area : m_areas) {
        double size = share(*area);
        if (remainder >= 1.0) {
            size += 1.0;
            remainder -= 1.0;
        }
        // A full-view sub-area takes the main area's frame, but the origin still advances by its
        // share, so its siblings keep their places.
        if (area->isFullviewArea() && m_mainArea)
            area->setFrame(m_mainArea->frame());
        else if (m_splitSubareasVertically)
            area->setFrame(QRectF(0, origin, width, size));
        else
            area->setFrame(QRectF(origin, 0, size, height));
        origin += size + dw;
    }
}

QZChartAreaAxisWidths QZChartArea::layoutComponents()
{
    layoutAreaComponents();
    return layoutSeriesControllerComponents();
}

void QZChartArea::layoutAreaComponents()
{
    // Frames are reset first, so an area without controllers ends with empty scope and fade
    // frames, and setBoundsOfLayerToFrame then detaches those layers.
    m_scopeFrame = m_topFadeFrame = QRectF();
    m_seriesDisplayFrame = QRectF(0, 0, m_frame.width(), m_frame.height());
    m_scheduleScopeBarFadeOut = false;
    if (m_displayControllers.empty())
        return;
    if (!preferences()->hidesLegend() && m_scopeBar) {
        const QSizeF size = m_scopeBar->sizeInFrame(m_seriesDisplayFrame);
        if (size.width() > 0 && size.height() > 0) {
            const QRectF display = m_seriesDisplayFrame;
            const double barHeight = size.height();
            // The bar is placed only when it is less than a third of the display height: with a
            // height of 90, a 30-point bar does not fit, since 90 / 3 is not greater than 30. A
            // bar that fits sits at the high-y edge; a floating bar overlaps the display instead
            // of shrinking it.
            if (display.height() / 3.0 > barHeight) {
                m_scopeFrame = QRectF(display.x(), display.y() + display.height() - barHeight, display.width(), barHeight);
                if (!preferences()->showScopebarFloating())
                    m_seriesDisplayFrame.setHeight(display.height() - barHeight);
            } else {
                // A bar that does not fit is placed just past the display edge and marked to be
                // moved out by applyComponentAnimations.
                m_scopeFrame = QRectF(display.x(), display.y() + display.height(), display.width(), barHeight);
                m_scheduleScopeBarFadeOut = true;
            }
        }
    }
    m_topFadeFrame = QRectF(m_seriesDisplayFrame.x(), m_seriesDisplayFrame.y() + m_seriesDisplayFrame.height() - kTopFadeHeight,
                            m_seriesDisplayFrame.width(), kTopFadeHeight);
}

QZChartAreaAxisWidths QZChartArea::layoutSeriesControllerComponents()
{
    // Provider links from the last layout are cleared first, so none survive a change of series.
    for (const ControllerRef& controller : m_displayControllers) {
        controller->setHorizontalAxisProvider(nullptr);
        controller->setProvidesEffectiveHorizontalAxis(false);
    }
    double axisHeight = 0.0;
    for (const ControllerRef& controller : m_displayControllers) {
        // The provider is the shareable controller with the same unit value and minimum increase
        // and the most total units; it may be the controller itself, which then gets no link.
        if (seriesControllerCanShareHorizontalAxis(*controller)) {
            const ControllerRef provider = effectiveHorizontalAxisProviderForSeries(*controller->series());
            if (provider && provider != controller) {
                controller->setHorizontalAxisProvider(provider);
                provider->setProvidesEffectiveHorizontalAxis(true);
            }
        }
        // Each controller is prepared before its horizontal axis height is read; the tallest
        // non-pie axis becomes the height given to every controller.
        controller->prepareFitInFrame(m_seriesDisplayFrame);
        if (!isPie(*controller))
            axisHeight = std::max(axisHeight, controller->horizontalAxis().height());
    }
    // Zero offsets are normalized, and the shared axis height is applied, before any vertical axis
    // is prepared and measured.
    normalizeVerticalAxisZeroOffsets();
    QZChartAreaAxisWidths widths;
    for (const ControllerRef& controller : m_displayControllers) {
        controller->resetHorizontalAxisHeight(axisHeight);
        controller->prepareVerticalAxisInFrame(m_seriesDisplayFrame);
        const double width = controller->verticalAxis().width();
        if (isPie(*controller))
            widths.pieWidth = std::max(widths.pieWidth, width);
        else
            widths.width = std::max(widths.width, width);
    }
    return widths;
}

void QZChartArea::finalizeLayoutComponentsUsingVerticalAxisWidth(QZChartAreaAxisWidths widths)
{
    layoutSeriesControllerComponentsUsingVerticalAxisWidth(widths);
}

void QZChartArea::layoutSeriesControllerComponentsUsingVerticalAxisWidth(QZChartAreaAxisWidths widths)
{
    // The bar height travels as a small signed number; a bar is never taller than that.
    const double barHeight = preferences()->showScopebarFloating()
                                 ? 0.0
                                 : double(qint8(std::clamp(std::trunc(m_scopeFrame.height()), -128.0, 127.0)));
    for (const ControllerRef& controller : m_displayControllers)
        controller->fitInFrame(m_seriesDisplayFrame, isPie(*controller) ? widths.pieWidth : widths.width, barHeight);
}

bool QZChartArea::seriesControllerCanShareHorizontalAxis(const QZChartSeriesDisplayController& controller) const
{
    return !isPie(controller) && !controller.series()->useCustomTextLabelsOnXAxis();
}

QZChartArea::ControllerRef QZChartArea::effectiveHorizontalAxisProviderForSeries(const QZChartSeries& series) const
{
    // On equal unit totals the earlier controller is kept, since only a strictly larger total
    // replaces it.
    ControllerRef provider;
    double largest = std::numeric_limits<double>::lowest();
    for (const ControllerRef& controller : m_displayControllers) {
        if (!seriesControllerCanShareHorizontalAxis(*controller))
            continue;
        const QZChartSeries& candidate = *controller->series();
        if (candidate.unitValue() != series.unitValue() || candidate.unitMinIncrease() != series.unitMinIncrease())
            continue;
        const double units = candidate.totalUnits();
        if (units > largest) {
            largest = units;
            provider = controller;
        }
    }
    return provider;
}

void QZChartArea::normalizeVerticalAxisZeroOffsets()
{
    // Only axes with a zero offset in [0, 1] are compared; offsets strictly inside (0, 1) are also
    // summed for the fallback mean.
    int offsetCount = 0, considered = 0;
    double offsetSum = 0.0;
    bool unified = true;
    QString firstLabel;
    double minValue = 0.0, maxValue = 0.0;
    for (const ControllerRef& controller : m_displayControllers) {
        const QZChartVerticalAxis& axis = controller->verticalAxis();
        const double zero = axis.zeroOffset();
        if (zero > 0.0 && zero < 1.0) {
            ++offsetCount;
            offsetSum += zero;
        }
        if (!(zero >= 0.0 && zero <= 1.0))
            continue;
        const QString& label = controller->series()->unitLabel();
        if (considered == 0) {
            // Axes count as unified only when every compared series has the same non-null unit
            // label and each maximum is within a factor of two of the running maximum.
            unified = !label.isNull();
            firstLabel = label;
            minValue = axis.minValue();
            maxValue = axis.maxValue();
        } else {
            if (label != firstLabel || label.isNull() ||
                !vaxisValueCanBeExpressedOnAxisUsingCurrentMax(axis.maxValue(), maxValue))
                unified = false;
            minValue = std::min(minValue, axis.minValue());
            maxValue = std::max(maxValue, axis.maxValue());
        }
        ++considered;
    }
    // Unified axes all take the combined minimum and maximum. Otherwise, with two or more offsets
    // inside (0, 1), every axis moves to their mean: offsets 0.2 and 0.4 give 0.3. Both branches
    // adjust every controller, including ones skipped above.
    if (unified && considered >= 2) {
        for (const ControllerRef& controller : m_displayControllers)
            controller->verticalAxis().adjustZeroOffsetToUnifiedMinValue(minValue, maxValue);
    } else if (offsetCount >= 2) {
        const double mean = offsetSum / offsetCount;
        for (const ControllerRef& controller : m_displayControllers)
            controller->verticalAxis().adjustMinMaxForNewZeroOffset(mean);
    }
}

// True only for two positive values whose larger is under twice the smaller: 60 and 100 pass (100
// < 120), 50 and 100 fail (100 is not < 100).
bool QZChartArea::vaxisValueCanBeExpressedOnAxisUsingCurrentMax(double value, double currentMax)
{
    if (!(value > 0.0 && currentMax > 0.0))
        return false;
    return std::max(value, currentMax) < 2.0 * std::min(value, currentMax);
}

double QZChartArea::dividerWidth() const
{
    return preferences()->areaDividerWidth();
}

void QZChartArea::applyLayout(bool immediately)
{
    // Sub-areas are applied with false, so the whole tree changes in this one transaction.
    if (immediately) {
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
    }
    // The background depends on the size alone.
    bool unchanged = m_keepsUnchangedDrawings;
    if (static_cast<const QZChartArea*>(m_mainArea) != this) {
        QPointF origin = m_frame.topLeft();
        // The frame origin is in the super-area's coordinates; it is converted into the main
        // area's layer coordinates when this layer is offset from the main layer.
        if (m_offsetLayerFromMain && m_superArea && m_mainArea)
            origin = m_superArea->layer()->convertPointTo(origin, m_mainArea->layer().get());
        unchanged = unchanged && m_layer->position() == origin && m_layer->bounds().size() == m_frame.size();
        m_layer->setPosition(origin);
        m_layer->setBounds(QRectF(QPointF(0, 0), m_frame.size()));
    }
    if (!unchanged)
        m_layer->setNeedsDisplay();
    applySubareaOrComponentLayout();
    if (immediately)
        platform::Transaction::commit();
}

void QZChartArea::applySubareaOrComponentLayout()
{
    if (!m_areas.empty()) {
        for (const AreaRef& area : m_areas) {
            // Sub-area layers are attached on first layout only.
            if (!area->layer()->superlayer())
                addSublayerAndUpdateContentsScale(*m_layer, area->layer());
            area->applyLayout(false);
        }
        return;
    }
    // While fading out, the scope layer keeps its previous frame, so orderOutScopeBar can move it
    // from there.
    if (m_scopeLayer && !m_scheduleScopeBarFadeOut)
        setBoundsOfLayerToFrame(m_scopeLayer, m_scopeFrame);
    if (m_scopeBar)
        m_scopeBar->setItemFrames();
    if (m_topFadeLayer)
        setBoundsOfLayerToFrame(m_topFadeLayer, m_topFadeFrame);
    applySeriesControllerComponentsFrames();
}

void QZChartArea::applySeriesControllerComponentsFrames()
{
    // Selected series show as foreground only when no full-view area is open or this area is the
    // full-view one.
    const bool foreground = !m_mainArea || !m_mainArea->hasFullviewArea() || isFullviewArea();
    QZChartSeriesDisplayController* selected = selectedDislayController();
    for (const ControllerRef& controller : m_displayControllers)
        controller->applyLayerFrames(foreground && controller->series()->selected(), selected);
}

void QZChartArea::applyLayoutAnimations()
{
    for (const AreaRef& area : m_areas)
        area->applyLayoutAnimations();
    if (m_areas.empty())
        applyComponentAnimations();
}

void QZChartArea::applyComponentAnimations()
{
    if (m_scheduleScopeBarFadeOut)
        orderOutScopeBar();
}

void QZChartArea::setBoundsOfLayerToFrame(const LayerRef& layer, const QRectF& frame)
{
    // An empty or NaN-sized frame detaches the layer instead of sizing it.
    if (!(frame.width() > 0) || !(frame.height() > 0)) {
        layer->removeFromSuperlayer();
        return;
    }
    const QRectF bounds(QPointF(0, 0), frame.size());
    // A moved layer keeps its drawing; a redraw is requested unless the flag is set, the layer is
    // attached and its bounds are unchanged.
    const bool unchanged = m_keepsUnchangedDrawings && layer->superlayer() && layer->bounds() == bounds;
    layer->setPosition(frame.topLeft());
    layer->setBounds(bounds);
    if (!unchanged)
        layer->setNeedsDisplay();
    if (!layer->superlayer())
        m_layer->addSublayer(layer);
}

void QZChartArea::setKeepsUnchangedDrawings(bool keeps)
{
    // Set on the whole sub-tree and on every controller, so one call covers the tree.
    m_keepsUnchangedDrawings = keeps;
    for (const AreaRef& area : m_areas)
        area->setKeepsUnchangedDrawings(keeps);
    for (const ControllerRef& controller : m_displayControllers)
        controller->setKeepsUnchangedFit(keeps);
}

// The bar keeps its size and slides up out of the area.
void QZChartArea::orderOutScopeBar()
{
    // The scope frame lies past the display edge here, so this position puts the bar out of the
    // area.
    if (m_scopeLayer)
        m_scopeLayer->setPosition(m_scopeFrame.topLeft());
}

// Drawing

void QZChartArea::drawLayer(Layer& layer, QPainter& context)
{
    context.save();
    if (&layer == m_layer.get()) {
        const QRectF bounds = layer.bounds();
        // A transparent background draws nothing on the area layer.
        if (preferences()->transparentBackground()) {
        } else if (m_displayControllers.empty() && !m_backgroundImage.isNull()) {
            drawBackgroundGradientInRect(context, bounds);
            const QRectF imageRect = QZIntegralAspectFitRect(bounds, QRectF(QPointF(0, 0), m_backgroundImage.size()));
            m_backgroundImage.drawInRect(context, imageRect, {}, platform::CompositeOperation::SourceOver,
                                         kBackgroundImageFraction);
        } else if (m_displayControllers.empty()) {
            fillLayer(layer, context, QZColors::viewBackgroundColor(), 1.0);
        } else if (!preferences()->areaBackgroundColor().isNull()) {
            // Source composition replaces the pixels, including their alpha, instead of blending
            // over them.
            context.setCompositionMode(QPainter::CompositionMode_Source);
            context.fillRect(bounds, preferences()->areaBackgroundColor().toQColor());
        } else {
            drawBackgroundGradientInRect(context, bounds);
        }
    } else if (&layer == m_scopeLayer.get()) {
        if (m_scopeBar)
            m_scopeBar->drawInRect(context, layer.bounds());
    } else if (&layer != m_topFadeLayer.get()) {
        platform::logLine(QStringLiteral("chart: other layer not drawn"));
    }
    context.restore();
}

bool QZChartArea::displayLayer(Layer& layer)
{
    // Layers that draw nothing keep no bitmap: a fresh one costs its first touch, and every
    // frame composites it. The main area draws its dividers and messages on its own layer.
    const bool isMain = static_cast<const QZChartArea*>(m_mainArea) == this;
    // Returns true, after dropping any contents held, only for the top fade layer and for a
    // non-main area layer with a transparent background.
    const bool drawsNothing = &layer == m_topFadeLayer.get()
                              || (&layer == m_layer.get() && !isMain && preferences()->transparentBackground());
    if (!drawsNothing)
        return false;
    if (!layer.contents().isNull())
        layer.setContents(platform::Image());
    return true;
}

std::optional<platform::ActionRef> QZChartArea::actionForLayer(Layer&, const QString& key)
{
    // An empty action is given for "contents"; nullopt is returned for every other key.
    if (key == QLatin1String("contents"))
        return platform::ActionRef();
    return std::nullopt;
}

void QZChartArea::drawBackgroundGradientInRect(QPainter& context, const QRectF& rect) const
{
    const platform::Gradient gradient(QZColors::lightViewBackgroundGradientStartColor(),
                                      QZColors::lightViewBackgroundGradientEndColor());
    gradient.drawInRect(context, rect, 270);
}

void QZChartArea::fillLayer(Layer& layer, QPainter& context, const platform::Color& color, double alpha) const
{
    context.fillRect(layer.bounds(), color.withAlpha(alpha).toQColor());
}

// Each divider is drawn after every sub-area but the last, using the painter's current brush.
// Frames are offset by rect's origin, so nested dividers land in this area's coordinates; with a
// vertical split a child frame (0, 0, w, 100) gets a divider at y = 100 of height dividerWidth.
void QZChartArea::drawDividersInRect(QPainter& context, const QRectF& rect) const
{
    const double dw = dividerWidth();
    const QBrush brush = context.brush();
    for (size_t i = 0; i < m_areas.size(); ++i) {
        const QRectF r = m_areas[i]->frame().translated(rect.topLeft());
        if (i + 1 < m_areas.size()) {
            if (m_splitSubareasVertically)
                context.fillRect(QRectF(r.x(), r.y() + r.height(), r.width(), dw), brush);
            else
                context.fillRect(QRectF(r.x() + r.width(), r.y(), dw, r.height()), brush);
        }
        m_areas[i]->drawDividersInRect(context, r);
    }
}

platform::Image QZChartArea::imageRepresentation(double scale) const
{
    const QSizeF size = m_frame.size();
    const bool isMain = static_cast<const QZChartArea*>(m_mainArea) == this;
    const bool layerTree = preferences()->printOptions() & kPrintOptionLayerTree;
    return platform::Image::drawn(size, scale, [&](QPainter& painter) {
        const QRectF bounds(QPointF(0, 0), size);
        auto drawSubareas = [&] {
            for (const AreaRef& area : m_areas)
                area->imageRepresentation(scale).drawInRect(painter, area->frame());
        };
        // With the layer-tree option, the main area composites its children's images over the view
        // background, and every other area renders its own layer shifted by minus its position, so
        // it lands at the image origin.
        if (layerTree) {
            if (isMain) {
                painter.fillRect(bounds, QZColors::viewBackgroundColor().toQColor());
                drawSubareas();
            } else {
                painter.translate(-m_layer->position());
                platform::LayerRenderer::render(painter, *m_layer);
            }
            return;
        }
        if (isMain)
            drawBackgroundGradientInRect(painter, bounds);
        // Otherwise parents composite child images at their frames, and a leaf renders only the
        // selected controller's content layer.
        if (!m_areas.empty()) {
            drawSubareas();
        } else if (const QZChartSeriesDisplayController* selected = selectedDislayController()) {
            if (const LayerRef& content = selected->contentLayer()) {
                painter.save();
                platform::LayerRenderer::render(painter, *content);
                painter.restore();
            }
        }
    });
}

// Only leaves change: the dragged area goes to 0.3 opacity and every other leaf to 0.7, and every
// leaf's scope bar goes to 0.4.
void QZChartArea::applyDraggingIndicator(const QZChartArea* area)
{
    if (!m_areas.empty()) {
        for (const AreaRef& subarea : m_areas)
            subarea->applyDraggingIndicator(area);
        return;
    }
    if (area == this) {
        m_layer->setOpacity(kDraggedAreaOpacity);
        for (const ControllerRef& controller : m_displayControllers)
            controller->applyDraggingIndicator();
    } else {
        m_layer->setOpacity(kOtherAreaOpacity);
    }
    if (m_scopeLayer)
        m_scopeLayer->setOpacity(kDraggingScopeOpacity);
}

// Restores full opacity across the same leaves and lets each controller undo its own indicator.
void QZChartArea::removeDraggingIndicator()
{
    if (!m_areas.empty()) {
        for (const AreaRef& subarea : m_areas)
            subarea->removeDraggingIndicator();
        return;
    }
    for (const ControllerRef& controller : m_displayControllers)
        controller->removeDraggingIndicator();
    m_layer->setOpacity(1.0);
    if (m_scopeLayer)
        m_scopeLayer->setOpacity(1.0);
}
