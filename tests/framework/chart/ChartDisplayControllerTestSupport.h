/*
 * Places one series display controller in a bare parent layer and runs its layout steps the way a
 * chart area would. This lets tests send events in parent-layer coordinates. layout() must run
 * before parentPoint(), because parentPoint() reads the content rect and scroll offsets that
 * layout sets. displayLayers() then draws whichever of the controller's layers exist.
 * eventWithModifiers() builds a left mouse-down event carrying only the given modifier flags.
 */
#pragma once

#include "framework/chart/QZChartHorizontalAxis.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/chart/QZChartVerticalAxis.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/Event.h"

#include <memory>

namespace tarvik::test {

// One display controller in a plain parent layer, laid out the way an area does it.
struct HostedDisplayController {
    // parentLayer is declared before controller, so it is initialised first and already holds the
    // layer when it is passed to the controller twice. Swapping the two member declarations would
    // pass an empty reference.
    HostedDisplayController(std::shared_ptr<QZChartSeries> series, std::shared_ptr<QZChartPreferences> preferences,
                            platform::LayerRef parent = platform::Layer::make())
        : parentLayer(std::move(parent)),
          controller(std::make_shared<QZChartSeriesDisplayController>(std::move(series), std::move(preferences),
                                                                      parentLayer, parentLayer))
    {
    }

    // The five layout steps, then the layers in the foreground.
    void layout(const QRectF& frame, double topBarHeight = 0.0)
    {
        // The parent bounds run from the origin to the frame's far corner, so a frame offset from
        // the origin still lies inside the parent.
        parentLayer->setBounds(QRectF(QPointF(0, 0), QSizeF(frame.right(), frame.bottom())));
        controller->prepareFitInFrame(frame);
        // Feeds the axis's own measured height back into the controller before the vertical axis
        // is prepared.
        controller->resetHorizontalAxisHeight(controller->horizontalAxis().height());
        controller->prepareVerticalAxisInFrame(frame);
        // Uses the vertical axis width measured by the previous step, so the steps must run in
        // this order.
        controller->fitInFrame(frame, controller->verticalAxis().width(), topBarHeight);
        controller->applyLayerFrames(true, controller.get());
    }
    // A frame whose horizontal axis comes out `axisWidth` points wide.
    void layoutWithAxisWidth(double axisWidth, double height = 300.0)
    {
        // The first pass measures how wide the axis comes out. The second widens the frame by the
        // shortfall. For example, asking for 400 with a 600 frame that yields 380 lays out again
        // at 620. This gives exactly axisWidth only if the axis grows point for point with the
        // frame.
        layout(QRectF(0, 0, axisWidth + 200, height));
        const double width = controller->horizontalAxisPositionRect().width();
        layout(QRectF(0, 0, axisWidth + 200 + (axisWidth - width), height));
    }
    // A point of the content's value coordinates in the parent layer.
    QPointF parentPoint(QPointF contentPoint) const
    {
        // The x uses the effective scroll offset, while the y uses the plain scroll offset.
        return contentPoint + controller->contentRect().topLeft() +
               QPointF(controller->effectiveScrollOffset().x(), controller->scrollOffset().y());
    }
    void displayLayers() const
    {
        // Layers the controller has not created are null and are skipped.
        for (const platform::LayerRef& layer : {controller->verticalAxisLayer(), controller->horizontalAxisLayer(),
                                                controller->contentLayer(), controller->selectionLayer(),
                                                controller->highlightLayer()})
            if (layer)
                layer->displayIfNeeded();
    }

    platform::LayerRef parentLayer;
    std::shared_ptr<QZChartSeriesDisplayController> controller;
};

inline platform::Event eventWithModifiers(unsigned modifiers)
{
    // Only the modifier flags are set on top of a plain left mouse-down event.
    platform::Event event(platform::EventType::LeftMouseDown);
    event.setModifierFlags(modifiers);
    return event;
}

} // namespace tarvik::test
