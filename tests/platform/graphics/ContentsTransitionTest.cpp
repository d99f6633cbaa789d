/*
 * Tests a delegate-driven contents fade and the Fill type. FadingFiller paints one colour. For
 * Layer::kContentsKey it answers a linear 0.1 fade when fade is true and an empty ActionRef when
 * it is false. filledLayer builds a 10 × 10 layer with that delegate inside a transaction with
 * actions disabled. The fade tests redraw it and follow the fade on a manual clock, sampling the
 * centre pixel. The Fill test checks that a pattern tiles its image upright, that a colour fill
 * paints plainly, and which fills are null.
 */
#include "platform/core/Clock.h"
#include "platform/graphics/Fill.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::pixelYUp;

namespace {

// Fills its layer with the current colour and answers a fade for "contents" when asked to.
class FadingFiller : public LayerDelegate {
public:
    void drawLayer(Layer& layer, QPainter& context) override { context.fillRect(layer.bounds(), color); }
    std::optional<ActionRef> actionForLayer(Layer&, const QString& key) override
    {
        // Three answers: a fade, an empty ActionRef that the tests treat as "no action", or
        // std::nullopt for any other key.
        if (key == Layer::kContentsKey)
            return fade ? ActionRef(ContentsFadeTransition::make(0.1, TimingFunction::linear())) : ActionRef();
        return std::nullopt;
    }
    QColor color = Qt::red;
    bool fade = true;
};

LayerRef filledLayer(FadingFiller& filler)
{
    // Bounds and delegate are set with actions disabled, so setting up the layer starts no
    // animation.
    ScopedTransaction noImplicitAnimation(true);
    LayerRef layer = Layer::make();
    layer->setBounds(QRectF(0, 0, 10, 10));
    layer->setDelegate(&filler);
    return layer;
}

} // namespace

TEST(ContentsTransitionTest, ARedrawFadesFromTheOldContentsOverTheTransitionsDuration)
{
    ScopedManualClock clock;
    FadingFiller filler;
    LayerRef layer = filledLayer(filler);
    layer->setNeedsDisplay();
    layer->displayIfNeeded(); // the first display has nothing to fade from
    EXPECT_FALSE(layer->presentedContentsFade());

    filler.color = Qt::blue;
    layer->setNeedsDisplay();
    layer->displayIfNeeded();
    const std::optional<Layer::ContentsFade> fade = layer->presentedContentsFade();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->progress, 0.0);
    // 0.05 is half of the 0.1 fade; with linear timing the progress is 0.5, so red and blue are
    // each about 0.5.
    clock.advance(0.05);
    const QColor halfway = pixelYUp(LayerRenderer::renderToImage(*layer, QSizeF(10, 10)), 5, 5);
    EXPECT_NEAR(halfway.redF(), 0.5, 0.05);
    EXPECT_NEAR(halfway.blueF(), 0.5, 0.05);
    EXPECT_GE(halfway.alpha(), 253); // opaque all the way through (but for rounding)
    // The clock is now 0.11 into a 0.1 fade, so no fade is presented any more, even though the
    // animation is only removed on the next frame.
    clock.advance(0.06);
    EXPECT_FALSE(layer->presentedContentsFade());
    clock.advance(1.0 / 60); // the next animation frame ends the transition
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_EQ(pixelYUp(LayerRenderer::renderToImage(*layer, QSizeF(10, 10)), 5, 5), QColor(Qt::blue));
}

TEST(ContentsTransitionTest, NoTransitionWithoutTheActionOrWithActionsDisabled)
{
    ScopedManualClock clock;
    FadingFiller filler;
    filler.fade = false; // "no action", as the tile grid answers
    LayerRef layer = filledLayer(filler);
    layer->setNeedsDisplay();
    layer->displayIfNeeded();
    layer->setNeedsDisplay();
    layer->displayIfNeeded();
    EXPECT_FALSE(layer->presentedContentsFade());

    filler.fade = true;
    // Actions stay disabled for the rest of the test, so the delegate's fade answer is not used.
    ScopedTransaction disabled(true);
    layer->setNeedsDisplay();
    layer->displayIfNeeded();
    EXPECT_FALSE(layer->presentedContentsFade());
    EXPECT_FALSE(layer->hasAnimations());
}

TEST(FillTest, APatternTilesItsImageUprightAndAColourFillsPlainly)
{
    QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    tile.setPixelColor(0, 0, Qt::black); // top-left pixel of the tile
    const Fill pattern = Fill::pattern(Image::fromBitmap(tile));
    EXPECT_TRUE(pattern.isPattern());
    // A pattern fill reports the special Color::pattern() rather than an ordinary colour.
    EXPECT_EQ(pattern.color(), Color::pattern());
    const Image drawn = Image::drawn(QSizeF(4, 4), 1.0, [&](QPainter& painter) { pattern.fillRect(painter, QRectF(0, 0, 4, 4)); });
    // Each 2 × 2 tile shows its black pixel at its top-left corner (y-up row 1 and 3).
    EXPECT_EQ(pixelYUp(drawn, 0, 3), QColor(Qt::black));
    EXPECT_EQ(pixelYUp(drawn, 2, 1), QColor(Qt::black));
    // y-up row 2 is the lower row of the top tiles, so it shows white.
    EXPECT_EQ(pixelYUp(drawn, 0, 2), QColor(Qt::white));

    const Fill colour = Color::calibratedRGB(0, 1, 0);
    EXPECT_FALSE(colour.isPattern());
    const Image green = Image::drawn(QSizeF(2, 2), 1.0, [&](QPainter& painter) { colour.fillRect(painter, QRectF(0, 0, 2, 2)); });
    EXPECT_EQ(pixelYUp(green, 1, 1), QColor(Qt::green));
    // Both a default Fill and a pattern made from an empty Image count as null.
    EXPECT_TRUE(Fill().isNull());
    EXPECT_TRUE(Fill::pattern(Image()).isNull());
}
