#pragma once

#include "platform/graphics/Layer.h"

#include <QImage>
#include <QWidget>

namespace platform {

// A widget showing a layer tree. It flips y at its root (layers draw y-up), gives the
// tree its window's contents scale, keeps the root's frame at its own size unless told
// otherwise, and draws again whenever the tree changes or animates.
class LayerHostWidget : public QWidget, public LayerTreeObserver {
public:
    explicit LayerHostWidget(QWidget* parent = nullptr);
    ~LayerHostWidget() override;

    const LayerRef& rootLayer() const { return m_root; }
    void setRootLayer(const LayerRef& root);
    void setRootFollowsSize(bool follows) { m_rootFollowsSize = follows; }

    // The widget's content as it would be drawn now, at `scale` pixels per point.
    QImage renderToImage(double scale = 1.0) const;

    void layerTreeChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyContentsScale();
    void fitRootToSize();
    LayerRef m_root;
    bool m_rootFollowsSize = true;
    QImage m_offscreen; // kept between frames when the tree blurs its backdrop
};

// Gives `layer` and every layer below it `scale`, where their delegates agree.
void inheritContentsScale(Layer& layer, double scale);

} // namespace platform
