/*
 * Draws a pie chart into its own layer, acting as that layer's delegate. setColorInfo stores the
 * shares and their sum, then marks both the layer and the view for redraw. The layer then calls
 * drawLayer, which draws through drawInRect using the layer's bounds. The layer is anchored at its
 * origin, clips to its bounds and redraws whenever its bounds change.
 */
#include "framework/controls/QZSimplePieView.h"
#include "framework/drawing/QZDrawingUtilities.h"

#include <QPainter>

using namespace platform;

QZSimplePieView::QZSimplePieView(const QRectF& frame) : View(frame)
{
    LayerRef layer = Layer::make();
    layer->setDelegate(this);
    layer->setMasksToBounds(true);
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setNeedsDisplayOnBoundsChange(true);
    setLayer(layer);
    setWantsLayer(true);
}

QZSimplePieView::~QZSimplePieView()
{
    // The delegate is cleared so that the layer cannot call back into a view that is being
    // destroyed.
    if (layer())
        layer()->setDelegate(nullptr);
}

void QZSimplePieView::setColorInfo(ColorInfo colorInfo, double pieSum)
{
    m_colorInfo = std::move(colorInfo);
    m_pieSum = pieSum;
    if (layer())
        layer()->setNeedsDisplay();
    setNeedsDisplay();
}

void QZSimplePieView::drawInRect(QPainter& painter, const QRectF& rect) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The pie is drawn 1 point in from every edge, so 100x100 bounds give a 98x98 rectangle at
    // (1,1).
    QZDrawPie(painter, m_colorInfo, m_pieSum, rect.adjusted(1, 1, -1, -1));
}

void QZSimplePieView::drawLayer(Layer& layer, QPainter& context)
{
    // The counter goes up once per layer draw, before drawing, whatever the pie contains.
    ++m_drawCount;
    context.save();
    drawInRect(context, layer.bounds());
    context.restore();
}

std::optional<ActionRef> QZSimplePieView::actionForLayer(Layer&, const QString& key)
{
    // For the "contents" key an empty action is returned; for every other key no value is
    // returned.
    if (key == QLatin1String("contents"))
        return ActionRef();
    return std::nullopt;
}

bool QZSimplePieView::shouldInheritContentsScale(Layer&, double)
{
    return true;
}
