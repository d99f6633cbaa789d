/*
 * Tests that changing a layer's contents cross-fades when a ContentsFadeTransition is answered for
 * the "contents" key, and changes at once when no action applies. A fade can come from the layer's
 * delegate or from its actions table. FadeScene builds a root and a child layer inside a
 * transaction with actions disabled, so the first red contents appear without a fade. The tests
 * then change the contents, advance a manual clock and sample the centre pixel through
 * LayerRenderer and a LayerHostWidget. After the fade's time has passed, a tick of the shared
 * AnimationFrames ends the fade.
 */
#include "platform/core/Clock.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::pixelYUp;

namespace {

// Fade length in the units of clock.advance; the tests sample at half of it and finish one and a
// half lengths later.
constexpr double kFadeDuration = 0.1;

// Fills its layer with one colour and asks for a cross-fade whenever its contents change.
class FadingFill : public LayerDelegate {
public:
    void drawLayer(Layer& layer, QPainter& context) override { context.fillRect(layer.bounds(), colour); }
    // Answers a fade only for the "contents" key while fades is true; every other key, and
    // "contents" with fades false, gets std::nullopt.
    std::optional<ActionRef> actionForLayer(Layer&, const QString& key) override
    {
        if (key == QLatin1String("contents") && fades)
            return ContentsFadeTransition::make(kFadeDuration, TimingFunction::easeInEaseOut());
        return std::nullopt;
    }
    QColor colour = Qt::red;
    bool fades = true;
};

struct FadeScene {
    FadeScene()
    {
        ScopedTransaction still(true); // the tree and its first contents appear at once
        root->setBounds(QRectF(0, 0, 40, 20));
        layer->setBounds(QRectF(0, 0, 40, 20));
        layer->setDelegate(&fill);
        root->addSublayer(layer);
        // Drawing now, rather than on a later frame, means the red contents exist before the test
        // takes its first sample.
        layer->setNeedsDisplay();
        layer->displayIfNeeded();
    }
    // Samples (20, 10) counted from the bottom-left, which is the middle of the 40 × 20 root.
    QColor rendered() const { return pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(40, 20)), 20, 10); }

    FadingFill fill;
    LayerRef root = Layer::make();
    LayerRef layer = Layer::make();
};

// Per-channel tolerance of 3 lets rounding of a half-way mix, such as 127 against 128, still count
// as a match.
bool closeColour(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

TEST(ContentsFadeTransition, RedrawnContentsCrossFadeInTheRendererAndTheHostWidget)
{
    // Time moves only through clock.advance, starting from Date(100.0), so each sample falls at a
    // known point in the fade.
    ScopedManualClock clock(Date(100.0));
    FadeScene scene;
    LayerHostWidget host;
    host.resize(40, 20);
    host.setRootLayer(scene.root);
    EXPECT_TRUE(closeColour(scene.rendered(), QColor(255, 0, 0)));

    scene.fill.colour = Qt::blue;
    scene.layer->setNeedsDisplay();
    scene.layer->displayIfNeeded();
    // The redraw starts the fade at once, and its progress is still 0 before any time passes.
    ASSERT_TRUE(scene.layer->presentedContentsFade());
    EXPECT_EQ(scene.layer->presentedContentsFade()->progress, 0.0);

    // With ease-in-ease-out, half the duration gives half the progress, so red 255 and blue 255
    // mix to about (128, 0, 128).
    clock.advance(kFadeDuration / 2);
    const QColor halfway(128, 0, 128);
    EXPECT_TRUE(closeColour(scene.rendered(), halfway));
    EXPECT_TRUE(closeColour(pixelYUp(host.renderToImage(), 20, 10), halfway));
    // grab() returns the widget's own y-down picture, so its pixel is read without pixelYUp.
    EXPECT_TRUE(closeColour(host.grab().toImage().pixelColor(20, 10), halfway));

    // The clock is now 1.5 durations past the start; the tick lets the finished fade be removed
    // before the final checks.
    clock.advance(kFadeDuration);
    AnimationFrames::shared().tick();
    EXPECT_FALSE(scene.layer->presentedContentsFade());
    EXPECT_TRUE(closeColour(scene.rendered(), QColor(0, 0, 255)));
    EXPECT_TRUE(closeColour(pixelYUp(host.renderToImage(), 20, 10), QColor(0, 0, 255)));
}

TEST(ContentsFadeTransition, SetContentsFadesThroughTheActionsTableAndNoActionChangesAtOnce)
{
    ScopedManualClock clock(Date(100.0));
    // Builds a 10 × 10 point image at scale 1, filled with one colour.
    const auto imageOf = [](const QColor& colour) {
        return Image::drawn(QSizeF(10, 10), 1.0, [&](QPainter& painter) { painter.fillRect(QRectF(0, 0, 10, 10), colour); });
    };
    LayerRef root = Layer::make();
    LayerRef layer = Layer::make();
    {
        ScopedTransaction still(true);
        root->setBounds(QRectF(0, 0, 10, 10));
        layer->setBounds(QRectF(0, 0, 10, 10));
        root->addSublayer(layer);
    }
    layer->setContents(imageOf(Qt::green)); // no action: at once
    EXPECT_FALSE(layer->presentedContentsFade());
    // The actions table answers the fade for "contents", so the next setContents fades even though
    // the layer has no delegate.
    layer->setActions({{QStringLiteral("contents"), ContentsFadeTransition::make(kFadeDuration)}});
    layer->setContents(imageOf(Qt::blue));
    clock.advance(kFadeDuration / 2);
    // Only the mix is checked here, because the timing of make(kFadeDuration) is left at its
    // default: both green and blue must be above 40, and alpha must stay opaque.
    const QColor mix = pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(10, 10)), 5, 5);
    EXPECT_GT(mix.green(), 40);
    EXPECT_GT(mix.blue(), 40);
    EXPECT_EQ(mix.alpha(), 255);

    // Inside a transaction without actions the contents change at once.
    clock.advance(kFadeDuration);
    // Ends the first fade before the next change, so any fade seen afterwards could only come from
    // the new setContents.
    AnimationFrames::shared().tick();
    {
        // Actions are disabled, so the table's fade is not used and green replaces blue
        // immediately.
        ScopedTransaction still(true);
        layer->setContents(imageOf(Qt::green));
    }
    EXPECT_FALSE(layer->presentedContentsFade());
    EXPECT_TRUE(closeColour(pixelYUp(LayerRenderer::renderToImage(*root, QSizeF(10, 10)), 5, 5), QColor(0, 255, 0)));
}
