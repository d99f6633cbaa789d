/*
 * Renders nested views, a layer tree and a popup menu, saves each as a screenshot image and checks
 * sampled pixels. The view test builds a window whose content uses y-up coordinates, so each pixel
 * row it samples is the window height (330) minus a view y. The menu test grabs the popup from a
 * zero-delay timer, because popUpMenuPositioningItem does not return until the popup closes.
 */
#include "platform/graphics/BezierPath.h"
#include "support/Screenshots.h"
#include "platform/graphics/FocusRing.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/VisualEffectView.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

// Draws a caption in the 11-point system font and the label colour.
void caption(QPainter& painter, const QString& text, QPointF point)
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(11.0);
    attributes.foregroundColor = SystemColors::label();
    drawTextAtPoint(painter, text, point, attributes);
}

// A gradient from red to blue at an angle, with the angle written under it.
class GradientView : public View {
public:
    GradientView(const QRectF& frame, double angle) : View(frame), m_angle(angle) {}
    void drawRect(QPainter& painter, const QRectF&) override
    {
        const QRectF b = bounds();
        // The gradient fills all but the 18 points at the low-y edge, where the caption at y + 3
        // sits.
        Gradient(Color::calibratedRGB(0.9, 0.2, 0.2), Color::calibratedRGB(0.2, 0.3, 0.9)).drawInRect(painter, b.adjusted(0, 18, 0, 0), m_angle);
        caption(painter, QStringLiteral("%1°").arg(m_angle), QPointF(b.x() + 4, b.y() + 3));
    }

private:
    double m_angle;
};

// A rounded shape casting a soft shadow downwards, and a field with the focus ring.
class ShapesView : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const BezierPath shape = BezierPath::roundedRect(QRectF(20, 40, 100, 60), 12, 12);
        Shadow shadow;
        shadow.setShadowColor(Color::calibratedWhite(0.0, 0.5));
        shadow.setShadowBlurRadius(6.0);
        // A negative y offset moves the shadow down, because the view's y axis points up.
        shadow.setShadowOffset(QSizeF(0, -3));
        {
            ShadowScope shadowed(painter, shadow, shape.bounds());
            shape.fill(shadowed.painter(), Color::calibratedRGB(0.98, 0.85, 0.4));
        }
        caption(painter, QStringLiteral("shadow"), QPointF(20, 15));
        const BezierPath field = BezierPath::roundedRect(QRectF(150, 55, 110, 28), 5, 5);
        field.fill(painter, SystemColors::textBackground());
        field.stroke(painter, SystemColors::grid());
        drawFocusRing(painter, field);
        caption(painter, QStringLiteral("focus ring"), QPointF(150, 15));
    }
};

// Tiles scrolling under a pinned header that blurs them.
LayerRef tileGridWithPinnedHeader(QSizeF size)
{
    LayerRef root = Layer::make();
    root->setFrame(QRectF(QPointF(0, 0), size));
    root->setBackgroundColor(Color::calibratedWhite(0.97));
    // Makes 12 columns × 3 rows of 32 × 20 tiles on a 38 × 26 pitch; the last column spans x
    // 426–458 inside the 460-point strip, and each column takes hue column / 12.
    for (int column = 0; column < 12; ++column) {
        for (int row = 0; row < 3; ++row) {
            LayerRef tile = Layer::make();
            tile->setFrame(QRectF(8 + column * 38, 6 + row * 26, 32, 20));
            tile->setBackgroundColor(Color::calibratedHSB(column / 12.0, 0.7, 0.9));
            tile->setCornerRadius(4);
            root->addSublayer(tile);
        }
    }
    LayerRef header = Layer::make();
    // The header covers the top 30 points, y 50–80 of an 80-point strip, and lies over parts of
    // the upper tile rows.
    header->setFrame(QRectF(0, size.height() - 30, size.width(), 30));
    header->setBackgroundColor(Color::calibratedWhite(1.0, 0.35));
    header->setBackgroundFilters({LayerFilter::gaussianBlur(12.0, QStringLiteral("headerBlur"))});
    root->addSublayer(header);
    return root;
}

} // namespace

class ScreenshotTest : public tarvik::test::UiTest {};

TEST_F(ScreenshotTest, NestedYUpViewsWithGradientsShadowFocusRingAndBlurredBackdrop)
{
    ScopedTransaction noAnimation(true);
    Window window(QRectF(100, 100, 480, 330));
    window.setTitle(QStringLiteral("Views"));
    auto* background = new VisualEffectView(QRectF(0, 0, 480, 330));
    window.setContentView(background);
    // The panel spans window y 200–320 and holds three gradients at x 0, 155 and 310.
    auto* gradients = new View(QRectF(10, 200, 460, 120)); // nested: three gradients inside a panel
    background->addSubview(gradients);
    const double angles[] = {0, 90, 270};
    for (int i = 0; i < 3; ++i)
        gradients->addSubview(new GradientView(QRectF(i * 155, 0, 150, 120), angles[i]));
    background->addSubview(new ShapesView(QRectF(10, 90, 460, 110)));
    auto* strip = new View(QRectF(10, 5, 460, 80));
    strip->setLayer(tileGridWithPinnedHeader(QSizeF(460, 80)));
    strip->setWantsLayer(true);
    background->addSubview(strip);
    window.orderFront();

    const QImage image = window.widget()->grab().toImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("platform-ui-views"))));
    // The 270° gradient has its start colour (red) on top, the 90° one at the bottom.
    const QColor top270 = image.pixelColor(10 + 310 + 75, 330 - 318), bottom270 = image.pixelColor(10 + 310 + 75, 330 - 219);
    EXPECT_GT(top270.red(), top270.blue());
    EXPECT_GT(bottom270.blue(), bottom270.red());
    const QColor top90 = image.pixelColor(10 + 155 + 75, 330 - 318);
    EXPECT_GT(top90.blue(), top90.red());
    // The header over the tiles is blurred: neighbouring pixels differ little there.
    int sharpest = 0;
    // Row 260 is view y 70, which lies inside the header band (y 55–85 in the window); sharp tile
    // edges would give large jumps in red between neighbouring pixels, so a maximum under 30 shows
    // the blur.
    for (int x = 20; x < 460; ++x)
        sharpest = std::max(sharpest, std::abs(image.pixelColor(x, 330 - 70).red() - image.pixelColor(x + 1, 330 - 70).red()));
    EXPECT_LT(sharpest, 30);
}

TEST_F(ScreenshotTest, APoppedUpMenuDrawnByTheDesktopRunner)
{
    Window window(QRectF(100, 100, 300, 200));
    window.orderFront();
    auto menu = Menu::make(QStringLiteral("Activity"));
    MenuItem* sidebar = menu->addItem(QStringLiteral("Show Sidebar"), QStringLiteral("toggleSidebar:"), QStringLiteral("s"));
    sidebar->setKeyEquivalentModifierMask(CommandKeyMask | OptionKeyMask);
    sidebar->setState(ControlStateValueOn);
    sidebar->setEnabled(true);
    MenuItem* shoes = menu->addItem(QStringLiteral("Trail Shoes"), QStringLiteral("assignEquipment:"));
    shoes->setState(ControlStateValueMixed);
    menu->addSeparator();
    MenuItem* merge = menu->addItem(QStringLiteral("Merge Activities"), QStringLiteral("mergeSelectedActivities:"), QStringLiteral("M"));
    merge->setEnabled(false);
    menu->addItem(QStringLiteral("Inspector"), QStringLiteral("showInspector:"), QStringLiteral("i"));
    auto sortMenu = Menu::make(QStringLiteral("Sort By"));
    sortMenu->addItem(QStringLiteral("Date"), QStringLiteral("sortByDate:"));
    menu->addItem(QStringLiteral("Sort By"), QString())->setSubmenu(sortMenu);
    menu->setAutoenablesItems(false); // the states above are the picture's

    QImage image;
    int shownItems = 0;
    // The zero-delay timer fires inside the popup's event loop, reads the popup's item count and
    // image, then closes it.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        shownItems = static_cast<int>(popup->actions().size());
        image = popup->grab().toImage();
        popup->close();
    });
    // Closing the popup without picking an item is expected to make this return false.
    EXPECT_FALSE(menu->popUpMenuPositioningItem(shoes, QPointF(40, 150), window.contentView()));
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("platform-ui-menu"))));
    // The six actions are the four enabled or disabled items, the separator and the Sort By
    // submenu item.
    EXPECT_EQ(shownItems, 6);
    EXPECT_GT(image.height(), 6 * 15);
}
