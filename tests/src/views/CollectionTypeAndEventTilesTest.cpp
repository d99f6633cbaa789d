#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEvent.h"
#include "src/views/CollectionActivityTypeController.h"
#include "src/views/CollectionEventController.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::Color;
using platform::Image;
using tarvik::test::ViewsTestDocument;

namespace {

constexpr QSizeF kTypeTile = CollectionActivityTypeController::kActivityTypeItemSize;

// One type tile as the chooser draws it (small border, label), at one pixel per point.
Image drawTypeTile(CollectionActivityTypeController& tile, bool selected)
{
    return Image::drawn(kTypeTile, 1.0, [&](QPainter& painter) {
        tile.setSelected(selected);
        tile.drawRect(painter, QRectF(QPointF(), kTypeTile));
        tile.setSelected(false);
    });
}

// The pixel under a point of the tile's y-up coordinates.
QColor pixelAt(const Image& image, double x, double y)
{
    return image.bitmap().pixelColor(int(x), int(image.bitmap().height() - 1 - y));
}

// Pixels of the rectangle (y-up) that are near black or near white and fully opaque.
std::pair<int, int> blackAndWhiteIn(const Image& image, const QRectF& rect)
{
    int black = 0, white = 0;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        for (int x = int(rect.left()); x < int(rect.right()); ++x) {
            const QColor c = pixelAt(image, x, y);
            black += c.alpha() == 255 && c.lightness() < 40;
            white += c.alpha() == 255 && c.lightness() > 215;
        }
    return {black, white};
}

class TypeTileTest : public ::testing::Test {
protected:
    ViewsTestDocument doc;
    TarvikActivityType::Ref running = doc.data->activityTypeStore()->activityTypeForId(QStringLiteral("Running"));
    CollectionActivityTypeController tile{nullptr, false, 0};

    void SetUp() override
    {
        ASSERT_TRUE(running);
        ASSERT_FALSE(running->imageWithColor(Color::black(), QSizeF(35, 35)).isNull());
        tile.setActivityType(running);
        tile.setSmallBorder(true);
        tile.setPrintLabel(true);
    }
    // The icon square and the label strip of the 54 x 64 tile.
    CollectionLabeledImageController::Layout layout() const
    {
        const QRectF visible(4, 4, 46, 56); // small border
        return tile.layoutForContentRect(visible.adjusted(3.5, 3.5, -3.5, -3.5), visible);
    }
};

} // namespace

TEST_F(TypeTileTest, ChooserTilesShowABlackIconOnTheBodyUntilADarkTypeIsSelected)
{
    const auto [icon, strip] = layout();
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_EQ(strip, QRectF(4, 4, 46, std::trunc(icon.y() - 4 - 3)));

    const Image plain = drawTypeTile(tile, false);
    EXPECT_FALSE(tile.drawsLightIcon());
    const QColor body = pixelAt(plain, 7, 40);
    EXPECT_EQ(body.rgb(), tile.backgroundColor().toQColor().rgb());
    const auto [plainBlack, plainWhite] = blackAndWhiteIn(plain, icon);
    EXPECT_GT(plainBlack, 20) << "the icon is black";
    EXPECT_GT(plainWhite, 5) << "with a white relief";
    // The strip is the body under half-transparent black, with the name in white.
    const QColor stripColor = pixelAt(plain, 8, 10);
    EXPECT_NEAR(stripColor.lightness(), body.lightness() / 2, 8);
    EXPECT_GT(blackAndWhiteIn(plain, strip).second, 10);

    running->setColor(Color::calibratedRGB(0.1, 0.15, 0.5));
    const Image chosen = drawTypeTile(tile, true);
    tile.setSelected(true);
    EXPECT_TRUE(tile.drawsLightIcon());
    tile.setSelected(false);
    EXPECT_EQ(pixelAt(chosen, 7, 40).rgb(), running->color().toQColor().rgb());
    const auto [chosenBlack, chosenWhite] = blackAndWhiteIn(chosen, icon);
    EXPECT_GT(chosenWhite, 20) << "the icon turns white";
    EXPECT_GT(chosenBlack, 5) << "with a black relief";

    // A light type keeps the black icon when selected; the override colour wins over the type's.
    running->setColor(Color::calibratedRGB(0.95, 0.9, 0.5));
    tile.setSelected(true);
    EXPECT_FALSE(tile.drawsLightIcon());
    tile.setOverrideColor(Color::calibratedRGB(0.1, 0.1, 0.1));
    EXPECT_TRUE(tile.drawsLightIcon());
    EXPECT_EQ(tile.effectiveBackgroundColor(), tile.overrideColor());
}

TEST_F(TypeTileTest, RoundTilesClipIconAndStripToTheOval)
{
    const Image square = drawTypeTile(tile, false);
    tile.setRoundItems(true);
    const Image round = drawTypeTile(tile, false);
    // The strip's lower left corner lies outside the oval: drawn square, empty round.
    EXPECT_EQ(square.bitmap().pixelColor(8, 64 - 1 - 10).alpha(), 255);
    EXPECT_EQ(pixelAt(round, 8, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(round, 8, 50).alpha(), 0);
    // Inside it the strip is drawn as before.
    EXPECT_EQ(pixelAt(round, 27, 8).rgb(), pixelAt(square, 27, 8).rgb());
    EXPECT_TRUE(tile.clipsToContentClipPath());
    // Without a type there is no content, and nothing but the body is drawn.
    tile.setActivityType(nullptr);
    EXPECT_FALSE(tile.hasContent());
}

TEST(CollectionEventControllerTest, RowsAppearOnlyForWhatTheEventHas)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto event = TarvikEvent::initWithDate(platform::Date(ViewsTestDocument::kFirstDay));
    event->setName(QStringLiteral("Club race"));
    event->setLocation(QStringLiteral("Harbour"));
    event->setDuration(5400);
    const auto rows = [&] {
        CollectionEventController tile(nullptr, true, 0);
        tile.setEvent(event);
        tile.setupMetrics();
        QStringList texts;
        for (const QZMarkerMetric& row : tile.metrics())
            texts << row.value(QZMarkerMetricTextInfoKey).toString();
        return texts;
    };
    const QStringList all = rows();
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0], QStringLiteral("Club race"));
    EXPECT_EQ(all[1], QStringLiteral("Harbour"));
    EXPECT_FALSE(all[2].contains(QLatin1Char(':'))) << "the date row has no time";
    EXPECT_TRUE(all[3].contains(QLatin1Char(':'))) << "the time row has no date";
    EXPECT_FALSE(all[4].isEmpty());

    event->setLocation(std::nullopt);
    event->setDuration(std::nullopt);
    event->setName(QString());
    const QStringList fewer = rows();
    EXPECT_EQ(fewer, (QStringList{all[2], all[3]}));

    CollectionEventController tile(nullptr, true, 0);
    EXPECT_FALSE(tile.displaysButtons());
    EXPECT_FALSE(tile.supportsExtendedFeatures());
    EXPECT_TRUE(tile.headerText().isEmpty());
}
