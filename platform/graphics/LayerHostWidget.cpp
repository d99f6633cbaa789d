/*
 * Shows a layer tree in a widget. setRootLayer makes the widget the root's tree observer, so any
 * change in the tree calls update(). It also pushes the device pixel ratio down the tree as
 * contents scale and sizes the root to the widget. Painting renders straight to the widget with y
 * flipped. If a visible layer blurs its backdrop, painting goes through an offscreen buffer
 * instead. Resizes and screen changes refit the root's size and scale. The old root's observer is
 * cleared when the root is replaced or the widget is destroyed.
 */
#include "platform/graphics/LayerHostWidget.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

void inheritContentsScale(Layer& layer, double scale)
{
    // A layer without a delegate always takes the scale. Recursion goes on into sublayers even
    // when a delegate refuses.
    if (!layer.delegate() || layer.delegate()->shouldInheritContentsScale(layer, scale))
        layer.setContentsScale(scale);
    for (const LayerRef& sublayer : layer.sublayers())
        inheritContentsScale(*sublayer, scale);
}

LayerHostWidget::LayerHostWidget(QWidget* parent) : QWidget(parent)
{
    // The widget does not promise to cover every pixel, since layers may leave areas transparent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LayerHostWidget::~LayerHostWidget()
{
    if (m_root)
        m_root->setTreeObserver(nullptr);
}

void LayerHostWidget::setRootLayer(const LayerRef& root)
{
    if (m_root)
        m_root->setTreeObserver(nullptr);
    m_root = root;
    if (m_root) {
        m_root->setTreeObserver(this);
        applyContentsScale();
        fitRootToSize();
    }
    update();
}

void LayerHostWidget::layerTreeChanged()
{
    update();
}

void LayerHostWidget::applyContentsScale()
{
    if (m_root)
        inheritContentsScale(*m_root, devicePixelRatioF());
}

void LayerHostWidget::fitRootToSize()
{
    if (!m_root || !m_rootFollowsSize)
        return;
    ScopedTransaction transaction(true);
    // The root's frame starts at the origin and has the widget's size in points. After
    // setRootFollowsSize(false), the root keeps its own frame.
    m_root->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
}

namespace {

bool hasBackgroundFilters(const Layer& layer)
{
    // A hidden layer cuts off its whole subtree from the search. The search walks the visible tree
    // on every paint.
    if (layer.isHidden())
        return false;
    if (!layer.backgroundFilters().empty())
        return true;
    for (const LayerRef& sublayer : layer.sublayers())
        if (hasBackgroundFilters(*sublayer))
            return true;
    return false;
}

} // namespace

void LayerHostWidget::paintEvent(QPaintEvent* event)
{
    if (!m_root)
        return;
    QPainter painter(this);
    if (!hasBackgroundFilters(*m_root)) {
        flipToYUp(painter, height());
        LayerRenderer::render(painter, *m_root);
        return;
    }
    // A widget's pixels cannot be read back: a blurred backdrop needs the tree drawn offscreen.
    const double scale = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    // The buffer is kept and reallocated only when the pixel size changes. For example, a 300×200
    // widget at ratio 1.5 needs a 450×300 buffer.
    if (m_offscreen.size() != pixels)
        m_offscreen = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_offscreen.setDevicePixelRatio(scale);
    // Setting the ratio lets the renderer draw in points. Clearing to transparent removes the
    // previous frame from the reused buffer.
    m_offscreen.fill(Qt::transparent);
    {
        QPainter offscreen(&m_offscreen);
        flipToYUp(offscreen, height());
        LayerRenderer::render(offscreen, *m_root);
    }
    // The whole tree is rendered offscreen, but only the region being repainted is copied to the
    // widget.
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), m_offscreen);
}

void LayerHostWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitRootToSize();
}

void LayerHostWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // On a move to another screen, only the scale is reapplied; the size is left as it is.
    if (event->type() == QEvent::ScreenChangeInternal)
        applyContentsScale();
}

QImage LayerHostWidget::renderToImage(double scale) const
{
    // With no root, the result is a null image.
    if (!m_root)
        return {};
    return LayerRenderer::renderToImage(*m_root, QSizeF(size()), scale);
}

} // namespace platform
