/*
 * Captures a range bar in three looks and saves them as one captioned screenshot sheet:
 * interactive with keyboard focus on the first divider and the fourth highlighted, not
 * interactive, and small with auxiliary markers and texts from an owner. Each capture waits for
 * animations to settle, then is cut out of the whole window grab. One pixel check confirms that a
 * zone's colour fills the space between its boundaries.
 */
#include "ValueRangeTestSupport.h"
#include "support/Screenshots.h"

#include "platform/graphics/Font.h"

#include <QDir>
#include <QPainter>

using namespace platform;
using namespace tarvik::test;

namespace {

// Stacks captioned images.
QImage stacked(const std::vector<std::pair<QString, QImage>>& images)
{
    // Each image gets a 24-point caption strip above it, and the sheet is as wide as the widest
    // image; two images 100 and 60 tall give a sheet 100 + 24 + 60 + 24 = 208 tall.
    int height = 0, width = 0;
    for (const auto& [caption, image] : images) {
        height += image.height() + 24;
        width = std::max(width, image.width());
    }
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(Font::systemFont(12.0).toQFont());
    int y = 0;
    for (const auto& [caption, image] : images) {
        // The caption's baseline sits at 17 inside its 24-point strip, and the image starts right
        // below the strip.
        painter.drawText(QPointF(8, y + 17), caption);
        painter.drawImage(0, y + 24, image);
        y += image.height() + 24;
    }
    return sheet;
}

} // namespace

class QZValueRangesScreenshotTest : public RangeBarTest {
protected:
    QImage grabBar()
    {
        // Settling first lets running animations finish, so the grab shows the final layout.
        settle();
        const QImage whole = window.widget()->grab().toImage();
        const QRectF frame = bar->frame(); // y-up in the window
        // The bar's frame is y-up but image rows run downwards, so its top row is the window
        // height minus its y and height; in a 200-high window, a frame at y 50 and 40 high starts
        // at row 110.
        return whole.copy(QRectF(frame.x(), whole.height() - frame.y() - frame.height(), frame.width(), frame.height()).toRect());
    }
};

TEST_F(QZValueRangesScreenshotTest, AFiveZoneBarInteractiveAndNot)
{
    setRanges({100, 120, 140, 155, 170, 190, kOpen}, true);
    input.key(Qt::Key_Tab); // the first divider takes the keyboard focus
    settle();
    controller().mouseMovedOverDivider(controller().dividers()[3].get());
    const QImage interactive = grabBar();
    // The zones' colours lie between their boundaries.
    const double middle = (xOfValue(140) + xOfValue(155)) / 2.0;
    // The content centre is y-up within the bar, so it is flipped against the bar's height to give
    // a row of the cropped image.
    const double barY = bar->bounds().height() - controller().contentRect().center().y();
    EXPECT_EQ(interactive.pixel(static_cast<int>(middle), static_cast<int>(barY)), ranges[3]->color().toQColor().rgb());

    // Moving focus away and ending the hover keeps the focus ring and the highlight out of the
    // second capture.
    window.makeFirstResponder(before);
    controller().mouseMovedAway();
    bar->preferences().setIsInteractive(false);
    // The same ranges are set again under the changed preference before the capture.
    setRanges({100, 120, 140, 155, 170, 190, kOpen}, true);
    const QImage still = grabBar();

    bar->preferences().setIsInteractive(true);
    bar->preferences().setSmallSize(true);
    RangeBarOwnerWithFixedTexts named;
    bar->setDelegate(&named);
    controller().setAuxiliaryMarkerValues({133, 162});
    bar->preferences().setAuxiliaryMarkerColor(Color::calibratedRGB(0.85, 0.9, 1.0));
    setRanges({100, 120, 140, 155, 170, 190, kOpen}, true);
    const QImage small = grabBar();

    ASSERT_TRUE(stacked({{QStringLiteral("Interactive: first divider focused, fourth highlighted"), interactive},
                         {QStringLiteral("Not interactive"), still},
                         {QStringLiteral("Small, with auxiliary markers"), small}})
                    .save(screenshotPath(QStringLiteral("controls-value-ranges"))));

    // The local owner is destroyed when the test returns, so the fixture's owner is put back
    // rather than leaving a pointer to it behind.
    bar->setDelegate(&owner);
}
