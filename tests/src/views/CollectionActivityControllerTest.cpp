/*
 * Tests for CollectionActivityController, which computes texts, badges, icons and metric rows for
 * an activity or lap tile and draws it. Each test builds a tile from the test document's type
 * store and sets the display mode, condensed mode, activity or lap before querying it. The texts
 * helper supplies placeholder values so metricKeys can be tested on which keys are present.
 * giveTrack adds a closed loop track so a tile has a line to draw. The screenshot test draws four
 * tile kinds side by side into one PNG.
 */
#include "ProbeTileRenderer.h"
#include "ViewsTestDocument.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/CollectionActivityController.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

using platform::Image;
using tarvik::test::ViewsTestDocument;
using tarvik::test::visit;

namespace {

QMap<QString, QString> texts(const QStringList& keys)
{
    // Each key gets a non-empty placeholder, so only which keys are present can affect metricKeys.
    QMap<QString, QString> map;
    for (const QString& key : keys)
        map.insert(key, key + QStringLiteral(" text"));
    return map;
}

// A loop around a point so the tile has a track line to draw.
void giveTrack(Activity& activity, int points)
{
    auto track = std::make_shared<Track>();
    for (int i = 0; i < points; ++i) {
        // Evenly spaced angles cover one full turn, so the last point sits next to the first and
        // the track closes.
        const double angle = 2 * M_PI * i / points;
        // Small sine and cosine offsets around a fixed point draw an oval, and the third harmonic
        // makes it uneven; the remaining fields are left empty.
        track->push_back(TrackPoint(std::nullopt, i, 60.39 + 0.02 * std::sin(angle) + 0.004 * std::sin(3 * angle),
                                    5.32 + 0.05 * std::cos(angle), 0, {}, {}, {}, {}, {}, {}));
    }
    activity.setTrack(track);
    // Extents and flags are recomputed after the track changes so the tile sees coordinates to
    // draw.
    activity.recalculateExtentsAndStartEndLocation();
    activity.updateTrackFlags();
}

} // namespace

TEST(CollectionActivityControllerTest, MetricRowsExpandOnlyWhileThereIsRoom)
{
    ViewsTestDocument document;
    CollectionActivityController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
    tile.setDisplayMode(0);
    const QStringList six{"date-inline", "duration", "distance", "elevation", "vitals", "powerAndEnergy"};
    QStringList seven = six;
    seven << "power_effective";
    const QStringList all{"heartrate", "calories", "power", "energy", "ascent", "descent"};
    // Each case gives the keys with values, the display mode, the condensed flag and the rows
    // expected in order; for example, mode 1 expands elevation into ascent and descent and vitals
    // into heartrate and calories, mode 2 expands nothing, and condensed drops the date.
    struct Case {
        QStringList present;
        int mode;
        bool condensed;
        QStringList rows;
    } cases[] = {
        {seven + all, 0, false, {"date-inline", "duration", "distance", "elevation", "vitals", "power_effective", "powerAndEnergy"}},
        {six + all, 0, false, {"date-inline", "duration", "distance", "elevation", "heartrate", "calories", "powerAndEnergy"}},
        {QStringList{"date", "duration", "vitals", "elevation"} + all, 1, false,
         {"date", "duration", "ascent", "descent", "heartrate", "calories"}},
        {QStringList{"date", "duration", "vitals"} + all, 2, false, {"date", "duration", "vitals"}},
        {QStringList{"date", "duration", "vitals"} + all, 1, true, {"duration", "vitals"}},
    };
    for (const Case& c : cases) {
        // One tile is reused across cases, so both modes are set every time.
        tile.setDisplayMode(c.mode);
        tile.setCondensedMode(c.condensed);
        // The mode and condensed flag are added to the failure message to identify the case.
        EXPECT_EQ(tile.metricKeys(texts(c.present)), c.rows) << c.mode << c.condensed;
    }
}

TEST(CollectionActivityControllerTest, ActivityAndLapHookAnswers)
{
    ViewsTestDocument document;
    CollectionActivityController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
    tile.setDisplayMode(0);
    const auto run = document.activities[3];
    // Selection order index 9 shows as badge "10", counting from one.
    run->setSelectionOrderIndex(9);
    tile.setActivity(run);
    EXPECT_TRUE(tile.hasContent());
    EXPECT_EQ(tile.badgeText(), QStringLiteral("10"));
    EXPECT_TRUE(tile.badgeColor().isNull()); // beyond the charts' maximum: the default red
    run->setSelectionOrderIndex(1);
    EXPECT_FALSE(tile.badgeColor().isNull());
    EXPECT_EQ(tile.textForButton(3), QStringLiteral("\u21BB 5"));
    EXPECT_EQ(tile.textForButton(4), QStringLiteral("\u25A2 1"));
    EXPECT_EQ(tile.headerText(), QStringLiteral("City half"));
    EXPECT_TRUE(tile.topItemLabelText().endsWith(QStringLiteral(" \u203A Bergen")));
    EXPECT_FALSE(tile.secondaryIconText().isEmpty()); // the temperature
    EXPECT_FALSE(tile.secondaryIconWithColor(platform::Color::black(), QSizeF(16, 16)).isNull());
    EXPECT_FALSE(tile.supportsGraphs()); // no coordinates: the metrics take the full width
    // A rating above the top of the scale is stored as 5.0 on the activity.
    tile.setRating(7);
    EXPECT_EQ(run->rating(), 5.0);

    tile.setActivity(document.activities[2]); // no region, no laps, no equipment
    EXPECT_EQ(tile.topItemLabelText(), QStringLiteral("Place unknown"));
    EXPECT_TRUE(tile.textForButton(3).isEmpty());
    EXPECT_EQ(tile.textForButton(4), QStringLiteral("\u25A2 -"));
    EXPECT_TRUE(tile.badgeText().isEmpty());

    // A lap tile: no weather, badge, label tab or extended features.
    tile.setActivity(run);
    // The lap is set after its activity.
    tile.setLap(run->laps().first());
    EXPECT_TRUE(tile.secondaryIconText().isEmpty());
    EXPECT_TRUE(tile.secondaryIconWithColor(platform::Color::black(), QSizeF(16, 16)).isNull());
    EXPECT_TRUE(tile.badgeText().isEmpty());
    EXPECT_TRUE(tile.badgeColor().isNull());
    EXPECT_FALSE(tile.supportsTopItemLabelText());
    EXPECT_TRUE(tile.topItemLabelText().isEmpty());
    EXPECT_FALSE(tile.supportsExtendedFeatures());
    EXPECT_TRUE(tile.headerText().isEmpty());
}

TEST(CollectionActivityControllerTest, NauticalTilesShowTheWind)
{
    ViewsTestDocument document;
    // A bare activity with the Sailing type and no weather values yet.
    auto sail = std::make_shared<Activity>();
    sail->setActivityTypeId(QStringLiteral("Sailing"));
    CollectionActivityController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
    tile.setActivity(sail);
    // Without a wind angle: a circle of radius 3, hollow in the middle.
    const Image circle = tile.secondaryIconWithColor(platform::Color::black(), QSizeF(20, 20));
    ASSERT_FALSE(circle.isNull());
    // The centre pixel stays transparent and a pixel to its right, on the ring, is inked.
    EXPECT_EQ(qAlpha(circle.bitmap().pixel(20, 20)), 0);
    EXPECT_GT(qAlpha(circle.bitmap().pixel(26, 20)), 0);
    EXPECT_TRUE(tile.secondaryIconText().isEmpty());
    sail->weatherData()->setWindSpeed(6.0);
    // Clearing and setting the activity again makes the tile read the new wind speed.
    tile.setActivity(nullptr);
    tile.setActivity(sail);
    EXPECT_FALSE(tile.secondaryIconText().isEmpty());
    // An angle: an arrow across the whole icon, far more ink than the small circle.
    const Image arrow = CollectionActivityController::windImage(90.0, platform::Color::black(), QSizeF(20, 20));
    auto ink = [](const Image& image) {
        int count = 0;
        for (int y = 0; y < image.bitmap().height(); ++y)
            for (int x = 0; x < image.bitmap().width(); ++x)
                count += qAlpha(image.bitmap().pixel(x, y)) > 0;
        return count;
    };
    // The arrow must have more than twice as many inked pixels as the circle.
    EXPECT_GT(ink(arrow), 2 * ink(circle));
}

// The screenshot: standard, compact, essential and lap tiles of the test document.
TEST(CollectionActivityScreenshotTest, StripOfActivityAndLapTiles)
{
    ViewsTestDocument document;
    giveTrack(*document.activities[0], 400);
    // Sized for tiles 226, 128, 128 and 180 wide plus five 10-point gaps, since x starts at 10 and
    // adds each width plus 10.
    const QSizeF sheet(226 + 128 + 128 + 180 + 50, 180);
    const Image image = Image::drawn(sheet, 2.0, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), sheet), QColor(236, 236, 236));
        double x = 10;
        auto place = [&](QSizeF size, int mode, const platform::Ref<Activity>& activity, bool lap) {
            CollectionActivityController tile(nullptr, document.data->activityTypeStore().get(), false, 0);
            tile.setDisplayMode(mode);
            tile.setActivity(activity);
            if (lap)
                tile.setLap(activity->laps().first());
            painter.save();
            // Each tile is aligned 5 points above the sheet's bottom edge, whatever its height.
            painter.translate(x, sheet.height() - size.height() - 5);
            visit(tile, activity, nullptr, false, [&] { tile.drawRect(painter, QRectF(QPointF(), size)); });
            painter.restore();
            x += size.width() + 10;
        };
        place(CollectionActivityController::kStandardActivityItemSize, 0, document.activities[0], false);
        place(CollectionActivityController::kCompactActivityItemSize, 1, document.activities[3], false);
        place(CollectionActivityController::kEssentialActivityItemSize, 2, document.activities[1], false);
        place(CollectionActivityController::kStandardLapItemSize, 0, document.activities[0], true);
    });
    const QString dir = QStringLiteral(TARVIK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.writePng(QDir(dir).filePath(QStringLiteral("views-activity-tiles.png"))));
}
