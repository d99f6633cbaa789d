/*
 * Builds layer trees in a clear y-up host, renders them with LayerRenderer::renderToImage and
 * checks where they land. The checks cover frames from bounds, position and anchor, transforms, z
 * order, hiding and masks, group opacity, delegate drawing and caching, gravity, borders, corners,
 * shape and text layers, tree editing, conversion, hit testing, the host widget, scale inheritance
 * and filters. opaqueArea reports the bounding box of opaque pixels in top-down image rows, while
 * pixelYUp counts rows from the bottom. A y-up span y…y + h in a 100-row image therefore shows as
 * rows 100 − y − h to 99 − y. Filler counts its draws so a test can tell cached delegate content
 * from redrawn content.
 */
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/ShapeLayer.h"
#include "platform/graphics/TextLayer.h"
#include "platform/graphics/Transaction.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::kBlue;
using tarvik::test::kRed;
using tarvik::test::pixelYUp;
using tarvik::test::solid;

namespace {

LayerRef host(QSizeF size = QSizeF(100, 100))
{
    // Color() is used as an empty background: the tests expect no opaque pixels from the host
    // itself.
    return solid(QRectF(QPointF(0, 0), size), Color());
}

// Pixel rows (top-down) and columns where the image is opaque.
QRect opaqueArea(const QImage& image)
{
    // Unites a 1 × 1 rectangle for every pixel with alpha above 127. The result is the bounding
    // box rather than the exact shape, and an empty QRect when no pixel qualifies.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 127)
                area |= QRect(x, y, 1, 1);
    return area;
}

class Filler : public LayerDelegate {
public:
    void drawLayer(Layer& layer, QPainter& context) override
    {
        ++draws;
        const QRectF b = layer.bounds();
        // Fills the half of the bounds starting at their origin; as the layer draws y-up, that is
        // the lower half.
        context.fillRect(QRectF(b.x(), b.y(), b.width(), b.height() / 2), Qt::green); // lower half, y-up
    }
    int draws = 0;
};

} // namespace

TEST(LayerRenderTest, AnchorZeroPositionIsBottomLeftCornerInYUpHost)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef layer = Layer::make();
    layer->setBounds(QRectF(0, 0, 30, 10));
    // With the default anchor, the frame's origin equals the position, as the frame check
    // confirms.
    layer->setPosition(QPointF(10, 20));
    layer->setBackgroundColor(kRed);
    root->addSublayer(layer);
    EXPECT_EQ(layer->frame(), QRectF(10, 20, 30, 10));

    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(image, QStringLiteral("layer-anchor"));
    EXPECT_EQ(opaqueArea(image), QRect(10, 70, 30, 10)); // rows 70…79 of a 100-row image
    // (10, 79) is the layer's bottom-left pixel in the top-down image.
    EXPECT_EQ(image.pixelColor(10, 79), QColor(Qt::red));

    // Bounds origin shifts the drawing inside the layer, not the layer.
    layer->setBounds(QRectF(5, 5, 30, 10));
    // The background fills the bounds wherever their origin lies, so the opaque rectangle stays
    // (10, 70, 30, 10).
    EXPECT_EQ(opaqueArea(LayerRenderer::renderToImage(*root, QSizeF(100, 100))), QRect(10, 70, 30, 10));
}

TEST(LayerRenderTest, TransformTurnsAboutTheAnchor)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef layer = solid(QRectF(50, 50, 20, 10), kRed);
    QTransform quarter;
    quarter.rotate(90); // counter-clockwise in y-up space
    layer->setTransform(quarter);
    root->addSublayer(layer);
    // About the bottom-left corner: x 40…50, y-up 50…70.
    EXPECT_EQ(opaqueArea(LayerRenderer::renderToImage(*root, QSizeF(100, 100))), QRect(40, 30, 10, 20));
    // A quarter turn of the 20 × 10 layer about its bottom-left corner (50, 50) lays its width
    // along y and its height towards −x. That gives x 40…50 and y 50…70, rows 30…49, and the frame
    // reports the same box in y-up terms.
    EXPECT_EQ(layer->frame(), QRectF(40, 50, 10, 20));

    // About the centre: the centre stays at (60, 55).
    layer->setAnchorPoint(QPointF(0.5, 0.5));
    layer->setPosition(QPointF(60, 55));
    const QImage centred = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(centred, QStringLiteral("layer-rotated"));
    EXPECT_EQ(opaqueArea(centred), QRect(55, 35, 10, 20));
}

TEST(LayerRenderTest, ZPositionOrdersSiblingsOnly)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef below = solid(QRectF(0, 0, 50, 50), kRed);
    LayerRef above = solid(QRectF(25, 25, 50, 50), kBlue);
    root->addSublayer(below);
    root->addSublayer(above);
    EXPECT_EQ(pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(100, 100)), 40, 40), QColor(Qt::blue));
    // (40, 40) lies in the 25…50 overlap of both squares. The later sublayer draws on top, and z 1
    // lifts the earlier one above it for drawing and hit testing alike.
    below->setZPosition(1);
    EXPECT_EQ(pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(100, 100)), 40, 40), QColor(Qt::red));
    EXPECT_EQ(root->hitTest(QPointF(40, 40)), below.get());

    // A child's z does not lift it above its parent's siblings.
    LayerRef child = solid(QRectF(0, 0, 10, 10), Color::calibratedRGB(0, 1, 0));
    // The child sits at 0…10 inside above, i.e. 25…35 in root, so (30, 30) is also inside below.
    // Its z of 100 orders it only among above's sublayers, and once above goes to z −1 the whole
    // subtree falls under red.
    child->setZPosition(100);
    above->addSublayer(child); // at (25, 25) in root
    below->setZPosition(0);
    EXPECT_EQ(pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(100, 100)), 30, 30), QColor(Qt::green));
    above->setZPosition(-1);
    const QImage reordered = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    EXPECT_EQ(pixelYUp(reordered, 30, 30), QColor(Qt::red));
}

TEST(LayerRenderTest, HiddenLayersDrawNothingAndMasksClipSublayers)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef parent = solid(QRectF(10, 10, 40, 40), Color());
    LayerRef child = solid(QRectF(20, 20, 60, 60), kRed); // reaches beyond its parent
    parent->addSublayer(child);
    root->addSublayer(parent);
    // The child at (20, 20) inside the parent at (10, 10) spans 30…90 in root, rows 10…69, well
    // past the parent's 10…50.
    EXPECT_EQ(opaqueArea(LayerRenderer::renderToImage(*root, QSizeF(100, 100))), QRect(30, 10, 60, 60));

    parent->setMasksToBounds(true);
    const QImage masked = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(masked, QStringLiteral("layer-masked"));
    // Clipped to the parent, only x and y 30…50 remain, rows 50…69.
    EXPECT_EQ(opaqueArea(masked), QRect(30, 50, 20, 20));
    EXPECT_EQ(root->hitTest(QPointF(60, 60)), root.get()); // clipped away for hits too

    parent->setHidden(true);
    EXPECT_TRUE(opaqueArea(LayerRenderer::renderToImage(*root, QSizeF(100, 100))).isEmpty());
    // (35, 35) lies over the hidden parent and its child, so the hit falls through to root.
    EXPECT_EQ(root->hitTest(QPointF(35, 35)), root.get());
}

TEST(LayerRenderTest, GroupOpacityCompositesTheSubtreeOnce)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef group = solid(QRectF(0, 0, 100, 100), Color());
    group->addSublayer(solid(QRectF(0, 0, 60, 60), kRed));
    group->addSublayer(solid(QRectF(40, 40, 60, 60), kRed));
    group->setOpacity(0.5);
    root->addSublayer(group);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    // The overlap is no darker than the rest.
    EXPECT_NEAR(pixelYUp(image, 50, 50).alpha(), 128, 1);
    // Fading each square on its own would make the overlap about 0.5 + 0.5 × 0.5 = 0.75, alpha
    // 191. Matching 128 there and at (10, 10) means the subtree is flattened before opacity
    // applies.
    EXPECT_NEAR(pixelYUp(image, 10, 10).alpha(), 128, 1);
}

TEST(LayerRenderTest, DelegateDrawsYUpOnceUntilItNeedsDisplayAgain)
{
    ScopedTransaction noAnimation(true);
    Filler filler;
    LayerRef root = host();
    LayerRef layer = solid(QRectF(0, 0, 40, 40), Color());
    layer->setDelegate(&filler);
    layer->setContentsScale(2.0);
    root->addSublayer(layer);
    EXPECT_TRUE(opaqueArea(LayerRenderer::renderToImage(*root, QSizeF(100, 100))).isEmpty()); // not asked to draw yet

    layer->setNeedsDisplay();
    const QImage first = LayerRenderer::renderToImage(*root, QSizeF(100, 100), 2.0);
    EXPECT_EQ(opaqueArea(first), QRect(0, 160, 80, 40)); // lower half, device pixels
    // The contents are sized by contentsScale 2: 40 × 2 = 80 pixels each way.
    EXPECT_EQ(layer->contents().pixelSize(), QSize(80, 80));
    // A second render, at another scale, must reuse the drawn contents without asking the delegate
    // again.
    LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    EXPECT_EQ(filler.draws, 1); // cached

    // With needsDisplayOnBoundsChange set, a change of bounds makes the next render call the
    // delegate again.
    layer->setNeedsDisplayOnBoundsChange(true);
    layer->setBounds(QRectF(0, 0, 40, 20));
    LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    EXPECT_EQ(filler.draws, 2);
}

TEST(LayerRenderTest, ContentsGravityBorderAndCornerRadius)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef layer = solid(QRectF(10, 10, 60, 40), Color());
    layer->setContents(Image::drawn(QSizeF(10, 10), 1.0, [](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::blue); }));
    // The 10 × 10 image keeps its size and goes to the top-right of the layer (x 10…70, y 10…50),
    // i.e. x 60…70, y 40…50, where (65, 45) samples it.
    layer->setContentsGravity(ContentsGravity::TopRight);
    layer->setBorderColor(kRed);
    layer->setBorderWidth(2);
    root->addSublayer(layer);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(image, QStringLiteral("layer-gravity-border"));
    EXPECT_EQ(pixelYUp(image, 65, 45), QColor(Qt::blue));   // top-right corner area
    EXPECT_EQ(pixelYUp(image, 15, 15).alpha(), 0);          // inside, no background
    // Column 10 is the layer's first, inside the 2-unit border, and column 9 is just outside. The
    // corner pixel (69, 49) lies in both the image and the border.
    EXPECT_EQ(pixelYUp(image, 10, 30), QColor(Qt::red));    // border inside the left edge
    EXPECT_EQ(pixelYUp(image, 9, 30).alpha(), 0);           // not outside it
    EXPECT_EQ(pixelYUp(image, 69, 49), QColor(Qt::red));    // border drawn above the contents

    layer->setContents(Image());
    layer->setBorderWidth(0);
    layer->setBackgroundColor(kBlue);
    layer->setCornerRadius(10);
    const QImage rounded = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    // (10, 10) is the bottom-left corner pixel, which a radius of 10 rounds away, while (40, 30)
    // lies in the middle.
    EXPECT_EQ(pixelYUp(rounded, 10, 10).alpha(), 0); // the corner is cut
    EXPECT_EQ(pixelYUp(rounded, 40, 30), QColor(Qt::blue));
}

TEST(LayerRenderTest, ShapeAndTextLayers)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host(QSizeF(200, 100));
    auto shape = ShapeLayer::make();
    shape->setFrame(QRectF(0, 0, 10, 10));
    // No masksToBounds is set, so the 80 × 80 oval is drawn past the 10 × 10 frame.
    shape->setPath(BezierPath::ovalInRect(QRectF(0, 0, 80, 80))); // beyond its bounds
    shape->setFillColor(kBlue);
    shape->setStrokeColor(kRed);
    shape->setLineWidth(4);
    root->addSublayer(shape);
    auto text = TextLayer::make();
    text->setFrame(QRectF(100, 20, 100, 60));
    text->setString(QStringLiteral("Tarvik"));
    text->setFontSize(20);
    text->setForegroundColor(Color::black());
    root->addSublayer(text);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(200, 100));
    tarvik::test::saveRendered(image, QStringLiteral("layer-shape-text"));
    EXPECT_EQ(pixelYUp(image, 40, 40), QColor(Qt::blue));
    // The oval's top is at y 80 and the 4-unit stroke straddles it (78…82), so row 79 is stroke
    // and row 85 is past it.
    EXPECT_EQ(pixelYUp(image, 40, 79).red(), 255); // the stroke at the top of the oval
    EXPECT_EQ(pixelYUp(image, 40, 85).alpha(), 0);
    // The text layer spans y-up 20…80, image rows 20…79. The first copy takes rows 20…49, its
    // upper half; the second takes rows 60…99, its lowest 20 units and below.
    EXPECT_FALSE(opaqueArea(image.copy(100, 20, 100, 30)).isEmpty()); // text at the top of its layer
    EXPECT_TRUE(opaqueArea(image.copy(100, 60, 100, 40)).isEmpty());
}

TEST(LayerRenderTest, TreeEditingHitTestingAndConversion)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef a = solid(QRectF(10, 10, 50, 50), kRed);
    LayerRef b = solid(QRectF(5, 5, 10, 10), kBlue);
    LayerRef c = solid(QRectF(0, 0, 5, 5), kBlue);
    root->addSublayer(a);
    a->addSublayer(b);
    // insertSublayer at 0 puts c first; insertSublayerAbove then moves it directly above b, which
    // is last.
    a->insertSublayer(c, 0);
    EXPECT_EQ(a->sublayers().front(), c);
    a->insertSublayerAbove(c, b.get());
    EXPECT_EQ(a->sublayers().back(), c);
    a->addSublayer(root); // a layer cannot contain its ancestor
    EXPECT_EQ(root->superlayer(), nullptr);

    // b sits at (5, 5) in a, which sits at (10, 10) in root, so (1, 1) in b is (16, 16) in root
    // and back again. With nullptr, the rectangle comes out as in root, which lies at the origin.
    EXPECT_EQ(b->convertPointTo(QPointF(1, 1), root.get()), QPointF(16, 16));
    EXPECT_EQ(root->convertPointTo(QPointF(16, 16), b.get()), QPointF(1, 1));
    EXPECT_EQ(b->convertRectTo(QRectF(0, 0, 10, 10), nullptr), QRectF(15, 15, 10, 10));
    // (18, 18) is in b (15…25 in root) and not in c (10…15), while (40, 40) is only in a. A point
    // outside root gives nullptr.
    EXPECT_EQ(root->hitTest(QPointF(18, 18)), b.get());
    EXPECT_EQ(root->hitTest(QPointF(40, 40)), a.get());
    EXPECT_EQ(root->hitTest(QPointF(200, 200)), nullptr);

    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    EXPECT_EQ(a->sublayers().size(), 1u);
    // After c has left a, replaceSublayer puts c where b was and detaches b.
    a->replaceSublayer(b.get(), c);
    EXPECT_EQ(a->sublayers().front(), c);
    EXPECT_EQ(b->superlayer(), nullptr);
}

TEST(LayerRenderTest, HostWidgetFlipsAtItsRootAndRedrawsOnChange)
{
    LayerHostWidget widget;
    widget.resize(100, 50);
    LayerRef root = Layer::make();
    widget.setRootLayer(root);
    // Setting the root layer sizes it to the widget.
    EXPECT_EQ(root->bounds(), QRectF(0, 0, 100, 50));
    {
        ScopedTransaction noAnimation(true);
        root->addSublayer(solid(QRectF(0, 0, 20, 10), kRed));
    }
    const QImage image = widget.renderToImage();
    // A 20 × 10 layer at the origin lands at the bottom-left, rows 40…49 of the 50-row image, and
    // the grabbed widget shows the same.
    EXPECT_EQ(opaqueArea(image), QRect(0, 40, 20, 10));
    QImage grabbed = widget.grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(5, 45), QColor(Qt::red));
}

TEST(LayerRenderTest, ContentsScaleIsInheritedWhereDelegatesAgree)
{
    class Refuser : public LayerDelegate {
    public:
        // Refuses for every layer and scale.
        bool shouldInheritContentsScale(Layer&, double) override { return false; }
    } refuser;
    LayerRef root = Layer::make(), child = Layer::make(), own = Layer::make(), below = Layer::make();
    own->setDelegate(&refuser);
    own->addSublayer(below);
    root->addSublayer(child);
    root->addSublayer(own);
    inheritContentsScale(*root, 2.0);
    EXPECT_EQ(child->contentsScale(), 2.0);
    EXPECT_EQ(own->contentsScale(), 1.0);
    // own refuses and stays at 1.0, yet the walk still reaches below, which takes 2.0, so a
    // refusal stops at that layer rather than at its subtree.
    EXPECT_EQ(below->contentsScale(), 2.0); // its own delegate decides for each layer
}

TEST(LayerRenderTest, MonochromeFilterGreysTheWholeSubtree)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef dragged = solid(QRectF(0, 0, 60, 100), kRed);
    dragged->addSublayer(solid(QRectF(10, 10, 20, 20), kBlue));
    LayerRef other = solid(QRectF(60, 0, 40, 100), kRed);
    root->addSublayer(dragged);
    root->addSublayer(other);
    // The blue sublayer lies at 10…30 inside dragged, so (20, 20) samples blue and (45, 50)
    // samples dragged's red; other covers 60…100.
    dragged->setFilters({LayerFilter::PhotoEffectMono});
    dragged->setOpacity(0.5);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(image, QStringLiteral("layer-mono-filter"));
    const auto isGrey = [](QColor c) { return c.red() == c.green() && c.green() == c.blue(); };
    const QColor red = pixelYUp(image, 45, 50), blue = pixelYUp(image, 20, 20);
    EXPECT_TRUE(isGrey(red)) << red.name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(isGrey(blue)) << blue.name(QColor::HexArgb).toStdString();
    EXPECT_LT(blue.red(), red.red()); // blue is darker than red in luminance
    EXPECT_NEAR(red.alpha(), 128, 1); // opacity still applies
    EXPECT_EQ(pixelYUp(image, 80, 50), QColor(Qt::red)); // siblings keep their colour

    dragged->setFilters({});
    const QImage cleared = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    // With the filters gone, the same pixel is red again.
    EXPECT_GT(pixelYUp(cleared, 45, 50).red(), 250);
    EXPECT_LT(pixelYUp(cleared, 45, 50).green(), 5);
}

TEST(LayerRenderTest, ANewContentsScaleRedrawsDrawnContentButKeepsAnImage)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef pictured = solid(QRectF(0, 0, 50, 50), Color());
    pictured->setContents(Image::drawn(QSizeF(50, 50), 1.0, [](QPainter& p) { p.fillRect(QRectF(0, 0, 50, 50), Qt::blue); }));
    Filler filler;
    LayerRef drawn = solid(QRectF(50, 0, 50, 50), Color());
    drawn->setDelegate(&filler);
    drawn->setNeedsDisplay();
    root->addSublayer(pictured);
    root->addSublayer(drawn);
    // This first render calls the delegate once.
    LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    inheritContentsScale(*root, 2.0);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100), 2.0);
    tarvik::test::saveRendered(image, QStringLiteral("layer-contents-scale"));
    // Device pixel (50, 50) at scale 2 is unit (25, 25), inside the pictured layer.
    EXPECT_EQ(pixelYUp(image, 50, 50), QColor(Qt::blue)); // the image survives the new scale
    EXPECT_EQ(filler.draws, 2);                          // drawn content is drawn again, sharper
    // 50 units at scale 2 give 100 × 100 pixels.
    EXPECT_EQ(drawn->contents().pixelSize(), QSize(100, 100));
}

TEST(LayerRenderTest, HitTestingAgreesWithTheRenderedPictureUnderTransforms)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = host();
    LayerRef frame = solid(QRectF(0, 0, 100, 100), Color());
    // frame scales its sublayers and turned also rotates 30 degrees about its centre, so drawing
    // and hit testing both go through a chain of transforms.
    frame->setSublayerTransform(QTransform::fromScale(0.8, 0.9));
    LayerRef turned = solid(QRectF(30, 30, 40, 30), kRed);
    turned->setAnchorPoint(QPointF(0.5, 0.5));
    turned->setPosition(QPointF(50, 45));
    turned->setTransform(QTransform().rotate(30));
    LayerRef inner = solid(QRectF(2, 2, 12, 8), kBlue);
    turned->addSublayer(inner);
    frame->addSublayer(turned);
    root->addSublayer(frame);
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(100, 100));
    tarvik::test::saveRendered(image, QStringLiteral("layer-hit-testing"));
    int checked = 0;
    for (int y = 0; y < 100; y += 2)
        for (int x = 0; x < 100; x += 2) {
            const QColor pixel = pixelYUp(image, x, y);
            // Hit testing at the pixel's centre, x + 0.5, matches the pixel that was sampled.
            const Layer* hit = root->hitTest(QPointF(x + 0.5, y + 0.5));
            if (pixel == QColor(Qt::red))
                EXPECT_EQ(hit, turned.get()) << x << "," << y;
            else if (pixel == QColor(Qt::blue))
                EXPECT_EQ(hit, inner.get()) << x << "," << y;
            else if (pixel.alpha() == 0)
                EXPECT_TRUE(hit == frame.get() || hit == root.get()) << x << "," << y;
            else
                continue; // an antialiased edge
            ++checked;
        }
    // Every other pixel each way gives 50 × 50 = 2500 samples; more than 2400 checked leaves fewer
    // than 100 skipped as antialiased edges.
    EXPECT_GT(checked, 2400);
}

TEST(LayerRenderTest, NeedsDisplayInRectCollectsTheChangedPartsUntilTheNextDisplay)
{
    ScopedTransaction noAnimation(true);
    Filler filler;
    LayerRef layer = solid(QRectF(0, 0, 40, 40), Color());
    layer->setDelegate(&filler);
    layer->setNeedsDisplayInRect(QRectF());
    EXPECT_FALSE(layer->needsDisplay()); // an empty part changes nothing
    layer->setNeedsDisplayInRect(QRectF(1, 1, 4, 4));
    layer->setNeedsDisplayInRect(QRectF(10, 20, 2, 2));
    EXPECT_TRUE(layer->needsDisplay());
    // The pending rect is the union of (1, 1)…(5, 5) and (10, 20)…(12, 22), i.e. (1, 1, 11, 21).
    EXPECT_EQ(layer->needsDisplayRect(), QRectF(1, 1, 11, 21));
    layer->displayIfNeeded();
    EXPECT_EQ(filler.draws, 1);
    // displayIfNeeded draws once and then empties the pending rect.
    EXPECT_TRUE(layer->needsDisplayRect().isEmpty());
}
