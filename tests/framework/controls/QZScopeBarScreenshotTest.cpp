/*
 * Renders a scope bar that holds one item in each visible state into PNG files: once as a single
 * 900-point row with a placeholder, and once as several rows in 300 points. A StripDrawer set as
 * the host layer's delegate lets the layer call back into the bar's drawInRect for its strip.
 * renderBar builds the bar, measures it with sizeInFrame, sizes the host from that result, lays
 * the bar out for those bounds, and then paints the host into an image. The drawer's bar pointer
 * must be set before any drawing, and layout must follow the final bounds.
 */
#include "framework/controls/QZScopeBar.h"
#include "framework/drawing/LayerAdditions.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Menu.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Draws the strip of the bar whose host layer it serves, as a hosting view does.
class StripDrawer : public LayerDelegate {
public:
    // Null until renderBar points it at its bar; drawLayer dereferences it unchecked, so it has to
    // be set before the host first draws.
    QZScopeBar* bar = nullptr;
    void drawLayer(Layer& layer, QPainter& context) override { bar->drawInRect(context, layer.bounds()); }
};

// Bold small system font multiplied by scale, so 1.0 gives the normal item text and 0.9 gives text
// one tenth smaller.
TextAttributes scaledAttributes(double scale)
{
    TextAttributes text;
    text.font = Font::boldSystemFont(Font::smallSystemFontSize() * scale);
    return text;
}

// A bar with an item in every state, laid out in `width` points.
void renderBar(const QString& name, double width, bool multiline)
{
    LayerRef host = Layer::make();
    host->setAnchorPoint(QPointF(0, 0));
    StripDrawer drawer;
    host->setDelegate(&drawer);
    // The bar takes the host layer and two attribute sets, the second drawn at 0.9 of the small
    // system font size.
    QZScopeBar bar(host, scaledAttributes(1.0), scaledAttributes(0.9));
    drawer.bar = &bar;
    bar.setMultiline(multiline);
    bar.addLabel(QStringLiteral("Show:"));
    bar.addButton(QStringLiteral("Normal"), {}, {});
    bar.addButton(QStringLiteral("Selected"), Color::calibratedRGB(0.9, 0.3, 0.2), {})->setSelected(true);
    bar.addButton(QStringLiteral("Highlighted"), {}, {})->setHighlighted(true);
    bar.addButton(QStringLiteral("Pressed"), {}, {})->setPressed(true);
    bar.addSeparator();
    bar.addButton(QStringLiteral("Focused"), {}, {})->setFocused(true);
    bar.addButton(QStringLiteral("Disabled"), {}, {})->setEnabled(false);
    QZScopeBarButton* split = bar.addButton(QStringLiteral("Laps"), {}, {});
    auto menu = std::make_shared<Menu>(QStringLiteral("Laps"));
    menu->addItem(QStringLiteral("Lap 1"), QString());
    split->setMenu(menu);
    split->setHighlighted(true);
    split->setPopupHighlighted(true);
    bar.addButton(QStringLiteral("Grips"), {}, {})->setShowsDragIndicators(true);
    // The trailing 1 puts "Right" in the right-aligned group, so the single-row shot shows both
    // groups.
    bar.addButton(QStringLiteral("Right"), {}, {}, 1);

    // The 200-point height is only an upper bound, which leaves the several-row case room to stack
    // rows before the host is sized to the measured height.
    const QSizeF size = bar.sizeInFrame(QRectF(0, 0, width, 200));
    // The single row gets 10 extra points of height; the multiline host is exactly as tall as the
    // measured rows.
    host->setBounds(QRectF(0, 0, width, multiline ? size.height() : size.height() + 10));
    bar.updateLayoutForBounds(host->bounds());
    // The placeholder is shown after layout, because its slot is taken from the laid-out frames of
    // the groups.
    if (!multiline)
        bar.showPlaceHolderButton(QStringLiteral("Placeholder"), Color::calibratedRGB(0.2, 0.5, 0.9), {}, nullptr, false);

    const QRectF bounds = host->bounds();
    // The image matches the host's bounds and is drawn at scale 2.0.
    const Image image = Image::drawn(bounds.size(), 2.0, [&](QPainter& painter) {
        // A light grey fill first, so that partly transparent parts of the strip and items show
        // against a known colour.
        painter.fillRect(bounds, QColor(236, 236, 236));
        renderInContextIgnoringHiddenIgnoringCache(*host, painter, false, {});
    });
    // mkpath creates the screenshot directory if it is missing; writePng's result is asserted, so
    // a failed write fails the test.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.writePng(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"))));
}

} // namespace

TEST(QZScopeBarScreenshotTest, OneRowAndSeveralRows)
{
    renderBar(QStringLiteral("scope-bar-one-row"), 900, false);
    renderBar(QStringLiteral("scope-bar-several-rows"), 300, true);
}
