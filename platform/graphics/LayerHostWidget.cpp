#include "platform/graphics/LayerHostWidget.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QEvent>
#include <QPainter>

namespace platform {

void inheritContentsScale(Layer& layer, double scale)
{
    if (!layer.delegate() || layer.delegate()->shouldInheritContentsScale(layer, scale))
        layer.setContentsScale(scale);
    for (const LayerRef& sublayer : layer.sublayers())
        inheritContentsScale(*sublayer, scale);
}

LayerHostWidget::LayerHostWidget(QWidget* parent) : QWidget(parent)
{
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
    m_root->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
}

void LayerHostWidget::paintEvent(QPaintEvent*)
{
    if (!m_root)
        return;
    QPainter painter(this);
    flipToYUp(painter, height());
    LayerRenderer::render(painter, *m_root);
}

void LayerHostWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitRootToSize();
}

void LayerHostWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        applyContentsScale();
}

QImage LayerHostWidget::renderToImage(double scale) const
{
    if (!m_root)
        return {};
    return LayerRenderer::renderToImage(*m_root, QSizeF(size()), scale);
}

} // namespace platform
