/*
 * Tests the equipment tile controller: its text and badge hooks for an empty and a filled
 * Equipment, the static picture-fitting geometry, pixel probes showing the picture composited
 * plus-darker over the plain tile, and a PNG screenshot of both display modes. Each tile is built
 * on the test document's activity type store and handed an item with setEquipment. It is then
 * drawn inside visit with that same item, on a white ground at scale 1, so that points and pixels
 * match.
 */
#include "ProbeTileRenderer.h"
#include "ViewsTestDocument.h"

#include "src/core/library/MaintenanceCheck.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/CollectionEquipmentController.h"

#include <QDir>
#include <gtest/gtest.h>

using platform::Image;
using tarvik::test::ViewsTestDocument;
using tarvik::test::visit;

namespace {

// Tile sizes for display mode 0 and for mode 1, the wider compact tile, as paired in the probe
// cases and the screenshot.
constexpr QRectF kTile(0, 0, 150, 156);
constexpr QRectF kCompactTile(0, 0, 250, 156);

// A uniform 300 × 200 picture, so whichever part the tile shows, its colour equals the centre
// pixel read back as the source.
Image solidPicture(QColor color)
{
    QImage bitmap(300, 200, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromBitmap(bitmap);
}

Image drawTile(CollectionEquipmentController& tile, const platform::Ref<Equipment>& item, QRectF rect)
{
    // The white fill gives every pixel a known destination before the tile draws over it.
    return Image::drawn(rect.size(), 1.0, [&](QPainter& painter) {
        painter.fillRect(rect, Qt::white);
        visit(tile, item, nullptr, false, [&] { tile.drawRect(painter, rect); });
    });
}

QColor probe(const Image& image, QPointF point)
{
    // Bitmap rows run top-down while tile points are y-up, so the row is flipped: y 40 in a
    // 156-high image reads row 115.
    return image.bitmap().pixelColor(int(point.x()), image.bitmap().height() - 1 - int(point.y()));
}

} // namespace

TEST(CollectionEquipmentControllerTest, HookAnswers)
{
    ViewsTestDocument document;
    CollectionEquipmentController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
    auto item = std::make_shared<Equipment>();
    tile.setEquipment(item);
    EXPECT_EQ(tile.headerText(), QStringLiteral("Unnamed"));
    EXPECT_EQ(tile.topItemLabelText(), QString(14, QLatin1Char(' ')));
    EXPECT_EQ(tile.textForButton(3), QStringLiteral("No checks"));
    EXPECT_TRUE(tile.textForButton(4).isEmpty());
    EXPECT_TRUE(tile.secondaryIconWithColor(platform::Color::black(), QSizeF(16, 16)).isNull());
    EXPECT_TRUE(tile.badgeText().isEmpty());
    EXPECT_TRUE(tile.supportsHeader());
    EXPECT_FALSE(tile.supportsGraphs());

    // Two checks at indices 0 and 1 make button 3 count them, read back below as "Checks: 2".
    item->insertObjectInMaintenanceChecksAtIndex(MaintenanceCheck::maintenanceCheckWithType(0), 0);
    item->insertObjectInMaintenanceChecksAtIndex(MaintenanceCheck::maintenanceCheckWithType(0), 1);
    item->setSelectionOrderIndex(11); // no upper limit on equipment badges
    // Showing another item and then returning checks that the header follows the current equipment
    // and that later answers reflect the changes made to item.
    tile.setEquipment(document.shoes);
    EXPECT_EQ(tile.headerText(), QStringLiteral("Trail shoes"));
    tile.setEquipment(item);
    EXPECT_EQ(tile.textForButton(3), QStringLiteral("Checks: 2"));
    // The badge is one more than the selection order index: 11 gives "12".
    EXPECT_EQ(tile.badgeText(), QStringLiteral("12"));
    EXPECT_FALSE(tile.badgeColor().isNull());
    // The drawn warning sign stands in for a missing resource image.
    EXPECT_FALSE(CollectionEquipmentController::warningImage(platform::Color::black(), QSizeF(16, 16)).isNull());
}

TEST(CollectionEquipmentControllerTest, PictureIsFittedThenScaledToFill)
{
    // A wide picture in a square: fitted 100 x 50, then filling the square, centred.
    const QRectF rect = CollectionEquipmentController::pictureRect(QSizeF(200, 100), QRectF(10, 10, 100, 100));
    // Numbers: 200 × 100 fits the 100 × 100 square at half size (100 × 50), filling doubles it to
    // 200 × 100, and its centre stays at the square's x 10 + 50 = 60, overhanging 50 on each side.
    EXPECT_NEAR(rect.height(), 100, 1e-9);
    EXPECT_NEAR(rect.width(), 200, 1e-9);
    EXPECT_NEAR(rect.center().x(), 60, 1e-9);
    // An empty picture size gives a null rectangle.
    EXPECT_TRUE(CollectionEquipmentController::pictureRect(QSizeF(), QRectF(0, 0, 10, 10)).isNull());
}

// Pixel probes: the tile with its picture equals the tile without, composited plus-darker.
TEST(CollectionEquipmentControllerTest, PictureBackgroundIsPlusDarker)
{
    ViewsTestDocument document;
    auto plain = std::make_shared<Equipment>();
    auto pictured = std::make_shared<Equipment>();
    pictured->setPicture(solidPicture(QColor(200, 100, 50)));
    ASSERT_FALSE(pictured->scaledPicture().isNull());
    // Mode 1 shows the colour picture at full opacity on the compact tile; mode 0 shows the
    // grayscale picture at opacity 0.1 on the standard tile; each case probes one point.
    struct Case {
        int mode;
        QRectF rect;
        QPointF at;
        double opacity;
    } cases[] = {{1, kCompactTile, {200, 60}, 1.0}, {0, kTile, {75, 40}, 0.1}};
    for (const Case& c : cases) {
        CollectionEquipmentController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
        tile.setDisplayMode(c.mode);
        tile.setEquipment(plain);
        const QColor before = probe(drawTile(tile, plain, c.rect), c.at);
        tile.setEquipment(pictured);
        const QColor after = probe(drawTile(tile, pictured, c.rect), c.at);
        const Image& picture = c.mode == 1 ? pictured->scaledPicture() : pictured->scaledGrayscalePicture();
        const QColor source = picture.bitmap().pixelColor(picture.bitmap().width() / 2, picture.bitmap().height() / 2);
        // Plus-darker per channel: 1 − ((1 − d) + a(1 − s)), floored at 0. On white (d = 1) with s
        // = 0.8 this gives 0.98 at a = 0.1 and 0.8 at a = 1.
        auto expected = [&](double d, double s) { return std::max(0.0, 1.0 - ((1.0 - d) + c.opacity * (1.0 - s))); };
        // A tolerance of 3/255 allows for 8-bit rounding of both images.
        EXPECT_NEAR(after.redF(), expected(before.redF(), source.redF()), 3 / 255.0) << c.mode;
        EXPECT_NEAR(after.greenF(), expected(before.greenF(), source.greenF()), 3 / 255.0) << c.mode;
        EXPECT_NEAR(after.blueF(), expected(before.blueF(), source.blueF()), 3 / 255.0) << c.mode;
    }
}

// The screenshot: both equipment tile modes with a picture.
TEST(CollectionEquipmentScreenshotTest, BothModes)
{
    ViewsTestDocument document;
    auto item = document.shoes;
    QImage bitmap(300, 200, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(70, 130, 200));
    {
        QPainter painter(&bitmap);
        painter.setBrush(QColor(230, 180, 40));
        painter.drawEllipse(QRectF(60, 30, 180, 140));
    }
    item->setPicture(Image::fromBitmap(bitmap));
    item->setBrand(QStringLiteral("Trailmaker"));
    item->insertObjectInMaintenanceChecksAtIndex(MaintenanceCheck::maintenanceCheckWithType(0), 0);
    // Two tiles side by side with 10-point margins: x runs 10, then 170, ending at 430, which is
    // the sheet's width of 150 + 250 + 30.
    const QSizeF sheet(150 + 250 + 30, 170);
    const Image image = Image::drawn(sheet, 2.0, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(), sheet), QColor(236, 236, 236));
        double x = 10;
        for (int mode : {0, 1}) {
            CollectionEquipmentController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
            tile.setDisplayMode(mode);
            tile.setEquipment(item);
            const QRectF rect = mode == 1 ? kCompactTile : kTile;
            painter.save();
            painter.translate(x, 7);
            visit(tile, item, nullptr, false, [&] { tile.drawRect(painter, rect); });
            painter.restore();
            x += rect.width() + 10;
        }
    });
    // The directory comes from the TARVIK_SCREENSHOT_DIR definition and is created if absent.
    const QString dir = QStringLiteral(TARVIK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.writePng(QDir(dir).filePath(QStringLiteral("views-equipment-tiles.png"))));
}
