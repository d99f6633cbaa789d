/*
 * Checks the layer helpers: passing a contents scale down a whole sublayer tree, and software
 * rendering of a layer tree into a QPainter. Drawer counts delegate draw calls and fills its
 * layer's bounds inset by 4 with blue, and square makes a layer with a given frame. The rendering
 * test shows that hidden layers are drawn, that listed layers keep their background, border and
 * corner radius but skip delegate content, and that a layer with empty bounds is not drawn.
 */
#include "framework/drawing/LayerAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::Color;
using platform::Layer;
using platform::LayerRef;

namespace {

class Drawer : public platform::LayerDelegate {
public:
    void drawLayer(Layer& layer, QPainter& context) override
    {
        ++draws;
        context.fillRect(layer.bounds().adjusted(4, 4, -4, -4), Qt::blue);
    }
    int draws = 0;
};

LayerRef square(const QRectF& frame)
{
    LayerRef layer = Layer::make();
    layer->setFrame(frame);
    return layer;
}

} // namespace

TEST(LayerAdditionsTest, ContentsScaleForWholeTrees)
{
    LayerRef parent = Layer::make(), child = Layer::make(), grandchild = Layer::make();
    child->addSublayer(grandchild);
    parent->setContentsScale(2.0);
    // The child joins the parent at scale 2.0, and its own sublayer picks it up too, so the whole
    // subtree is covered.
    addSublayerAndUpdateContentsScale(*parent, child);
    EXPECT_EQ(child->superlayer(), parent.get());
    EXPECT_DOUBLE_EQ(grandchild->contentsScale(), 2.0);
    // The recursive setter reaches the grandchild two levels down.
    setContentsScaleRecursivelyQZFramework(*parent, 3.0);
    EXPECT_DOUBLE_EQ(grandchild->contentsScale(), 3.0);
}

TEST(LayerAdditionsTest, SoftwareRenderingDrawsHiddenLayersAndSkipsContentOnly)
{
    platform::ScopedTransaction noAnimation(true);
    Drawer drawer;
    LayerRef root = square(QRectF(0, 0, 60, 30));
    LayerRef hidden = square(QRectF(0, 0, 30, 30));
    hidden->setHidden(true);
    hidden->setDelegate(&drawer);
    LayerRef skipped = square(QRectF(30, 0, 30, 30));
    skipped->setDelegate(&drawer);
    skipped->setBackgroundColor(Color::calibratedRGB(1, 0, 0));
    skipped->setBorderColor(Color::calibratedRGB(0, 1, 0));
    skipped->setBorderWidth(2);
    skipped->setCornerRadius(6);
    root->addSublayer(hidden);
    root->addSublayer(skipped);
    LayerRef empty = square(QRectF(0, 0, 0, 0));
    empty->setDelegate(&drawer);
    root->addSublayer(empty); // empty bounds: not drawn

    const platform::Image image = platform::Image::drawn(QSizeF(60, 30), 1.0, [&](QPainter& p) {
        // false is passed as is. The list names the skipped layer, so its delegate draw is left
        // out while its background, border and rounded corners still render.
        renderInContextIgnoringHiddenIgnoringCache(*root, p, false, {skipped.get()});
    });
    const QImage& bits = image.bitmap();
    // One draw only: the hidden layer's. The skipped layer's content is left out and the empty
    // layer is never asked to draw.
    EXPECT_EQ(drawer.draws, 1);                              // the hidden layer only
    EXPECT_EQ(bits.pixelColor(15, 15), QColor(Qt::blue));    // hidden, drawn anyway
    EXPECT_EQ(bits.pixelColor(45, 15), QColor(Qt::red));     // background of the skipped layer
    EXPECT_EQ(bits.pixelColor(59, 15).green(), 255);         // its border
    EXPECT_EQ(bits.pixelColor(30, 0).alpha(), 0);            // rounded corner
}
