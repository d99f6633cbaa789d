/*
 * Renders small layer trees with LayerRenderer::renderToImage and reads pixels back with pixelYUp,
 * which counts rows from the bottom. The tests cover a colour-controls filter that greys one layer
 * but not its sibling, and a background blur that softens a striped backdrop only under the
 * blurring layer. They also check that a named blur radius animates through a key path while the
 * model value stays, that a blur spreads a layer past its bounds, that the Plus compositing filter
 * adds colours, and that applyLayerFilters leaves a bitmap unchanged for a motion blur and a line
 * overlay. Two of the scenes are rendered at both one and two device pixels per unit.
 */
#include "platform/core/Clock.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include "DrawingTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::pixelYUp;
using tarvik::test::solid;

namespace {

// Black and white stripes two pixels wide over 120 × 40.
Image stripes(double scale = 1.0)
{
    // A black stripe starts every 4 units and is 2 wide, giving 30 black stripes with white
    // between. Every stripe edge is a red step of 255 between neighbouring pixels, which is what
    // contrast() looks for.
    return Image::drawn(QSizeF(120, 40), scale, [](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, 120, 40), Qt::white);
        for (int x = 0; x < 120; x += 4)
            painter.fillRect(QRectF(x, 0, 2, 40), Qt::black);
    });
}

// Largest difference between neighbouring pixels of a row (y up) between two columns.
int contrast(const QImage& image, int row, int from, int to)
{
    // Compares each column x in [from, to) with x + 1, so column `to` is read as well and must lie
    // inside the image. Across an untouched stripe edge the result is 255; under a blur the steps
    // shrink and the result falls.
    int most = 0;
    for (int x = from; x < to; ++x)
        most = std::max(most, std::abs(pixelYUp(image, x, row).red() - pixelYUp(image, x + 1, row).red()));
    return most;
}

// A striped backdrop with a layer blurring it over x 40…80.
struct BlurredBackdrop {
    LayerRef root = Layer::make();
    LayerRef backdrop = Layer::make();
    LayerRef header = Layer::make();
    BlurredBackdrop()
    {
        root->setFrame(QRectF(0, 0, 120, 40));
        backdrop->setFrame(QRectF(0, 0, 120, 40));
        backdrop->setContents(stripes());
        // The header covers x 40…80 and y 10…30, so row 20 runs through it while rows 5 and 35
        // miss it.
        header->setFrame(QRectF(40, 10, 40, 20));
        header->setBackgroundFilters({LayerFilter::gaussianBlur(3.0, QStringLiteral("blur"))});
        // Adding the backdrop before the header puts the header above it, so the stripes are what
        // its background filter works on.
        root->addSublayer(backdrop);
        root->addSublayer(header);
    }
};

} // namespace

TEST(LayerFilterTest, ASaturationOfZeroTurnsARedLayerGrey)
{
    ScopedTransaction noAnimation(true);
    // The left red square gets the filter; the right one, identical but unfiltered, serves as the
    // reference.
    LayerRef root = solid(QRectF(0, 0, 40, 20), Color());
    LayerRef red = solid(QRectF(0, 0, 20, 20), Color::calibratedRGB(1, 0, 0));
    root->addSublayer(red);
    root->addSublayer(solid(QRectF(20, 0, 20, 20), Color::calibratedRGB(1, 0, 0)));
    red->setFilters({LayerFilter::colorControls(0.0, QStringLiteral("grayscaleFilter"))});
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage image = LayerRenderer::renderToImage(*root, QSizeF(40, 20), scale);
        // Point (10, 10) is the filtered square's centre; multiplying by scale finds the same
        // point in the 2× image, pixel (20, 20).
        const QColor grey = pixelYUp(image, 10 * scale, 10 * scale);
        EXPECT_EQ(grey.red(), grey.green());
        EXPECT_EQ(grey.green(), grey.blue());
        // Equal channels strictly between 30 and 80 mean a dark grey, neither black nor the white
        // a full-brightness mix would give.
        EXPECT_GT(grey.red(), 30);
        EXPECT_LT(grey.red(), 80); // red's luminance
        EXPECT_EQ(pixelYUp(image, 30 * scale, 10 * scale), QColor(Qt::red)); // only the filtered layer
    }
}

TEST(LayerFilterTest, ABackgroundBlurSoftensWhatLiesBeneathWithinTheLayersBoundsOnly)
{
    ScopedTransaction noAnimation(true);
    BlurredBackdrop scene;
    for (const int s : {1, 2}) {
        SCOPED_TRACE(s);
        // Drawing the contents at scale s and setting contentsScale s keeps the stripes sharp at
        // each render scale, so untouched areas still show full 255 steps.
        scene.backdrop->setContents(stripes(s));
        scene.backdrop->setContentsScale(s);
        const QImage image = LayerRenderer::renderToImage(*scene.root, QSizeF(120, 40), s);
        if (s == 1)
            tarvik::test::saveRendered(image, QStringLiteral("background-blur"));
        // Columns 42…77 stay 2 units inside the header's 40…80 span, so the blur's fall-off at its
        // edges is not sampled; the outside ranges likewise stop 2 units short of it.
        EXPECT_LT(contrast(image, 20 * s, 42 * s, 77 * s), 40);  // inside: the stripes are soft
        EXPECT_EQ(contrast(image, 20 * s, 0, 38 * s), 255);      // left of it: untouched
        EXPECT_EQ(contrast(image, 20 * s, 82 * s, 118 * s), 255); // right of it
        EXPECT_EQ(contrast(image, 5 * s, 42 * s, 77 * s), 255);  // below it
        EXPECT_EQ(contrast(image, 35 * s, 42 * s, 77 * s), 255); // above it
    }

    // The same through a host widget, whose pixels cannot be read back.
    LayerHostWidget host;
    // The widget shows the scene as the last loop pass left it, with stripes at contents scale 2,
    // and the widget is grabbed at one pixel per unit.
    host.resize(120, 40);
    host.setRootLayer(scene.root);
    const QImage shown = host.grab().toImage();
    EXPECT_LT(contrast(shown, 20, 42, 77), 40);
    EXPECT_EQ(contrast(shown, 20, 0, 38), 255);
}

TEST(LayerFilterTest, ANamedBlurRadiusAnimatesUnderItsKeyPath)
{
    // Time moves only through clock.advance here, so the checks sample the animation exactly 0.5
    // and 1.5 units after it is added.
    ScopedManualClock clock(Date(100.0));
    LayerRef layer = solid(QRectF(0, 0, 10, 10), Color::black());
    layer->setFilters({LayerFilter::gaussianBlur(2.0, QStringLiteral("blurFilter"))});
    // The key path names the filter by the name given to gaussianBlur, then the property. A name
    // no filter carries yields std::monostate, as checked below.
    const QString key = QStringLiteral("filters.blurFilter.inputRadius");
    EXPECT_EQ(std::get<double>(layer->modelValue(key)), 2.0);
    auto pulse = BasicAnimation::make(key);
    pulse->setFromValue(2.0);
    pulse->setToValue(10.0);
    pulse->setDuration(1.0);
    pulse->setTimingFunction(TimingFunction::linear());
    layer->addAnimation(pulse, QStringLiteral("pulseAnimation"));
    // Half way through a linear 2 → 10 over one unit, the radius is 2 + 0.5 × 8 = 6.
    clock.advance(0.5);
    EXPECT_NEAR(layer->presentedFilters()[0].inputRadius, 6.0, 1e-9);
    EXPECT_NEAR(std::get<double>(layer->presentationValue(key)), 6.0, 1e-9);
    EXPECT_EQ(layer->filters()[0].inputRadius, 2.0); // the model value stays
    EXPECT_TRUE(std::holds_alternative<std::monostate>(layer->modelValue(QStringLiteral("filters.other.inputRadius"))));
    // At 1.5 the one-unit animation is over, and the presented radius falls back to the model
    // value 2.
    clock.advance(1.0);
    EXPECT_EQ(layer->presentedFilters()[0].inputRadius, 2.0);
}

TEST(LayerFilterTest, ABlurFilterSpreadsTheLayerBeyondItsBounds)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = solid(QRectF(0, 0, 60, 60), Color());
    // The square spans 20…40 both ways, so row 30 crosses its middle. With radius 3, column 17
    // lies 3 units outside and still gets some alpha, the edge column 20 is less than opaque, the
    // centre stays opaque, and column 2 is out of reach.
    LayerRef square = solid(QRectF(20, 20, 20, 20), Color::black());
    root->addSublayer(square);
    square->setFilters({LayerFilter::gaussianBlur(3.0)});
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(60, 60));
    EXPECT_GT(pixelYUp(image, 17, 30).alpha(), 0);
    EXPECT_LT(pixelYUp(image, 20, 30).alpha(), 255);
    EXPECT_EQ(pixelYUp(image, 30, 30).alpha(), 255);
    EXPECT_EQ(pixelYUp(image, 2, 30).alpha(), 0);
}

TEST(LayerFilterTest, ThePlusCompositingFilterAddsColours)
{
    ScopedTransaction noAnimation(true);
    LayerRef root = solid(QRectF(0, 0, 20, 20), Color::calibratedRGB(1, 0, 0));
    LayerRef added = solid(QRectF(0, 0, 10, 20), Color::calibratedRGB(0, 0, 1));
    // Only the left blue half composites with Plus: red (1, 0, 0) plus blue (0, 0, 1) gives
    // magenta. The right half, drawn normally, covers the red.
    added->setCompositingFilter(Layer::CompositingFilter::Plus);
    root->addSublayer(added);
    root->addSublayer(solid(QRectF(10, 0, 10, 20), Color::calibratedRGB(0, 0, 1)));
    const QImage image = LayerRenderer::renderToImage(*root, QSizeF(20, 20));
    EXPECT_EQ(pixelYUp(image, 5, 10), QColor(Qt::magenta));
    EXPECT_EQ(pixelYUp(image, 15, 10), QColor(Qt::blue)); // source-over elsewhere
}

TEST(LayerFilterTest, FiltersWithoutACallerThatShowsThemLeaveThePixels)
{
    // bitmap() of the stripes gives the reference pixels; the copy is filtered in place and must
    // come back equal.
    const QImage original = stripes().bitmap();
    QImage filtered = original;
    applyLayerFilters(filtered, {LayerFilter::motionBlur(4.0), LayerFilter::lineOverlay()});
    EXPECT_EQ(filtered, original);
}
