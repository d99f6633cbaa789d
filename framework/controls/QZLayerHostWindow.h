#pragma once

#include "platform/graphics/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <memory>

// Hosts a plain layer that masks to its bounds and follows the screen's scale.
class QZLayerHostWindowContentView : public platform::View, public platform::LayerDelegate {
public:
    explicit QZLayerHostWindowContentView(const QRectF& frame = QRectF());
    bool isOpaque() const override { return false; }
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;
};

// A transparent window that floats above a view so that layers can be drawn beyond the view's
// bounds: no shadow, never key or main, and clicks pass through it to what lies below.
class QZLayerHostWindow : public platform::Window {
public:
    explicit QZLayerHostWindow(const QRectF& contentRect);
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
};

// The layer-host window of one view, made on first use.
class QZLayerHostWindowController {
public:
    explicit QZLayerHostWindowController(platform::View* targetView);
    ~QZLayerHostWindowController();
    QZLayerHostWindowController(const QZLayerHostWindowController&) = delete;
    QZLayerHostWindowController& operator=(const QZLayerHostWindowController&) = delete;

    platform::View* targetView() const { return m_targetView.data(); }
    QZLayerHostWindow* layerWindow() const { return m_layerWindow.get(); }
    void createWindow();
    // The layer that callers add their layers to; makes the window when needed.
    const platform::LayerRef& containerLayer();
    // Places the window around `frame` of `parent` (a layer of the target view's tree): the
    // frame grown by the buffer and scaled, with its origin on the window's anchor point.
    void showWindowForLayer(const platform::Layer* layer, const QRectF& frame, const platform::Layer* parent,
                            QPointF anchorPoint, QSizeF bufferSize, double maxScale);
    void removeFromView();

private:
    QPointer<platform::View> m_targetView;
    std::unique_ptr<QZLayerHostWindow> m_layerWindow;
};
