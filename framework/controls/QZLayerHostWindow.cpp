/*
 * Lets layers be drawn beyond a view by putting them in a borderless, click-through window over
 * it. The controller makes that window on first use. Its content view hosts a layer that masks to
 * bounds and inherits contents scale, and callers add their layers to it. showWindowForLayer maps
 * a layer frame to the screen and attaches the window as a child above the target's window.
 * removeFromView hides and detaches it, and destruction orders it out.
 */
#include "framework/controls/QZLayerHostWindow.h"
#include "framework/controls/QZBorderlessWindow.h"

#include <cmath>

using namespace platform;

QZLayerHostWindowContentView::QZLayerHostWindowContentView(const QRectF& frame) : View(frame)
{
    LayerRef layer = Layer::make();
    layer->setMasksToBounds(true);
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setDelegate(this);
    setLayer(layer); // before layer backing: the view hosts this layer
    setWantsLayer(true);
}

bool QZLayerHostWindowContentView::shouldInheritContentsScale(Layer&, double)
{
    return true;
}

QZLayerHostWindow::QZLayerHostWindow(const QRectF& contentRect) : Window(contentRect)
{
    makeBorderlessClearWindow(*this, contentRect, false);
    setAcceptsMouseMovedEvents(false);
    setIgnoresMouseEvents(true);
    setContentView(new QZLayerHostWindowContentView(QRectF()));
}

QZLayerHostWindowController::QZLayerHostWindowController(View* targetView) : m_targetView(targetView) {}

QZLayerHostWindowController::~QZLayerHostWindowController()
{
    if (m_layerWindow)
        m_layerWindow->orderOut();
}

void QZLayerHostWindowController::createWindow()
{
    if (m_layerWindow)
        return;
    // The window starts over the target's bounds in window coordinates, or an empty rect when the
    // target is gone.
    const QRectF content = m_targetView ? m_targetView->convertRectToView(m_targetView->bounds(), nullptr) : QRectF();
    m_layerWindow = std::make_unique<QZLayerHostWindow>(content);
}

const LayerRef& QZLayerHostWindowController::containerLayer()
{
    createWindow();
    return m_layerWindow->contentView()->layer();
}

void QZLayerHostWindowController::showWindowForLayer(const Layer*, const QRectF& frame, const Layer* parent, QPointF anchorPoint,
                                                     QSizeF bufferSize, double maxScale)
{
    createWindow();
    View* target = m_targetView.data();
    // Without a parent layer or a live target the rect is empty, so the window size comes from the
    // buffer and scale alone.
    const QRectF r = parent && target ? target->convertRectFromLayer(frame, parent) : QRectF();
    // Example: a 100x40 frame with a 20x10 buffer at scale 2 gives 240x100; an anchor of (0.5,
    // 0.5) then shifts the window by 120 and 50.
    const double w = (r.width() + bufferSize.width()) * maxScale;
    const double h = (r.height() + bufferSize.height()) * maxScale;
    // A target with no window gives an empty rect, which is still shifted by the anchor.
    QRectF placed = target && target->window() ? target->convertRectToScreen(QRectF(r.x(), r.y(), w, h)) : QRectF();
    placed.translate(-std::trunc(w * anchorPoint.x()), -std::trunc(h * anchorPoint.y()));
    // The window is attached only once, and only to a live target's window.
    if (!m_layerWindow->parentWindow() && target && target->window())
        target->window()->addChildWindow(m_layerWindow.get(), WindowOrderingMode::Above);
    m_layerWindow->setFrame(placed, true);
}

void QZLayerHostWindowController::removeFromView()
{
    if (!m_layerWindow)
        return;
    m_layerWindow->orderOut();
    if (Window* parent = m_layerWindow->parentWindow())
        parent->removeChildWindow(m_layerWindow.get());
}
