/*
 * Checks overlays laid over an 800 × 600 map with tile loading turned off. Covered are placement
 * in the nine attachment areas, sliding out and in, update marking and sizing of text overlays,
 * round ruler lengths in both unit systems, the attribution following the units preference, and
 * the status box's background blur. box makes a button overlay whose 80 × 10 image sits inside
 * margins of 10, giving a 100 × 30 frame. status makes a text overlay, optionally drawn on the
 * map. Tests call updateContentAndPosition before reading frames.
 */
#include "framework/map/QZMap.h"
#include "framework/map/QZMapButton.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapTextOverlay.h"

#include "MapMarkerFixture.h"

#include <QLocale>

namespace {

class MapOverlaysTest : public tarvik::test::MapMarkerFixture {
protected:
    // Built when the fixture is created, before SetUp sets its zoom and centre.
    std::shared_ptr<QZMap> map = std::make_shared<QZMap>(preferences, QRectF(0, 0, 800, 600));

    void SetUp() override
    {
        preferences->setTileLoadingDisabled(true);
        map->setZoom(12);
        map->centerTo(QZMapCoordinate(47.0, 8.0));
        // A parent the same size as the map, so overlay frames line up with the map's content
        // rect.
        parent = makeParent(QSizeF(800, 600));
    }
    // A 100 × 30 overlay: an 80 × 10 image area inside margins of 10.
    std::shared_ptr<QZMapButton> box(int area)
    {
        auto overlay = std::make_shared<QZMapButton>(preferences, map, parent.get(), QSizeF(80, 10));
        overlay->setAttachmentArea(area);
        return overlay;
    }
    std::shared_ptr<QZMapTextOverlay> status(bool onMap = false)
    {
        return std::make_shared<QZMapTextOverlay>(preferences, map, parent.get(), onMap, false);
    }
};

} // namespace

TEST_F(MapOverlaysTest, OverlaysKeepToTheirAreaAndSlideOutPastTheNearestEdge)
{
    ASSERT_EQ(map->contentLayoutRect(), QRectF(0, 0, 800, 600));
    struct Case {
        int area;
        QPointF on, off;
    };
    // Areas 0–8 run from the bottom row to the top row and left to right in each row. x is 0, (800
    // − 100)/2 = 350 or 800 − 100 = 700; y is 600 − 30 = 570, (600 − 30)/2 = 285 or 0. Off-screen
    // spots lie past the nearest edge: −100 or 800 sideways, 600 or −30 for the centre column, and
    // the centre itself stays put.
    const Case cases[] = {
        {0, {0, 570}, {-100, 570}}, {1, {350, 570}, {350, 600}}, {2, {700, 570}, {800, 570}},
        {3, {0, 285}, {-100, 285}}, {4, {350, 285}, {350, 285}}, {5, {700, 285}, {800, 285}},
        {6, {0, 0}, {-100, 0}},     {7, {350, 0}, {350, -30}},   {8, {700, 0}, {800, 0}},
    };
    for (const Case& c : cases) {
        auto overlay = box(c.area);
        overlay->updateContentAndPosition();
        EXPECT_EQ(overlay->layerFrame(), QRectF(c.on, QSizeF(100, 30))) << c.area;
        // The visible frame is the layer frame less its margin of 10 on each side.
        EXPECT_EQ(overlay->visibleFrame(), QRectF(c.on + QPointF(10, 10), QSizeF(80, 10))) << c.area;
        // Every button overlay here sits at z 200, above the on-map text overlay's 195 checked
        // later.
        EXPECT_EQ(overlay->layerZPosition(), 200);
        overlay->slideOut();
        EXPECT_TRUE(overlay->offScreen());
        EXPECT_EQ(overlay->layerFrame(), QRectF(c.off, QSizeF(100, 30))) << c.area;
    }
    // An unknown area only takes the size.
    auto stray = box(11);
    stray->updateContentAndPosition();
    EXPECT_EQ(stray->layerFrame(), QRectF(0, 0, 100, 30));
}

TEST_F(MapOverlaysTest, SlidingAgainToWhereItIsDoesNothingAndSlidingInStartsFromOutside)
{
    auto overlay = box(2);
    overlay->updateContentAndPosition();
    // Sliding in while already in must neither add an animation nor move the overlay.
    overlay->slideIn(); // already in
    EXPECT_FALSE(overlay->layer()->hasAnimations());
    EXPECT_EQ(overlay->layer()->position(), QPointF(700, 570));

    overlay->slideOut();
    elapse(1.0);
    overlay->layer()->setPosition(QPointF(1, 1)); // a second slide out must not place it again
    overlay->slideOut();
    EXPECT_EQ(overlay->layer()->position(), QPointF(1, 1));

    // Starting from off-screen, the overlay is first placed outside the right edge and stays
    // marked off-screen until the next turn.
    overlay->slideIn();
    EXPECT_TRUE(overlay->offScreen());
    EXPECT_EQ(overlay->layer()->position(), QPointF(800, 570)); // placed outside at once
    turn();
    // After a turn and a little over 0.01 s, the model position is back in place while the slide
    // still animates.
    elapse(0.01 + 1e-3);
    EXPECT_FALSE(overlay->offScreen());
    EXPECT_EQ(overlay->layer()->position(), QPointF(700, 570));
    EXPECT_TRUE(overlay->layer()->hasAnimations()); // and slides in
}

TEST_F(MapOverlaysTest, TextsMarkAnUpdateOnlyWhenTheyChangeAndNeedRoom)
{
    auto overlay = status();
    overlay->setHeading(QStringLiteral("Loading tiles"));
    overlay->setText(QStringLiteral("12 of 40"));
    overlay->updateContentAndPosition();
    ASSERT_FALSE(overlay->needsUpdate());
    EXPECT_GT(overlay->layerFrame().width(), 40.0);
    // Setting the same heading again leaves no update pending; only a real change, like clearing
    // the text, marks one.
    overlay->setHeading(QStringLiteral("Loading tiles"));
    EXPECT_FALSE(overlay->needsUpdate());
    overlay->setText(QString());
    EXPECT_TRUE(overlay->needsUpdate());
    ASSERT_EQ(overlay->layer()->backgroundFilters().size(), 1u);
    // The text overlay blurs what lies behind it with a radius of 30, which the last test relies
    // on.
    EXPECT_EQ(overlay->layer()->backgroundFilters()[0].inputRadius, 30.0);

    // No content: hidden; a neighbour taking the whole row: no size at all.
    overlay->setHeading(QString());
    overlay->updateContentAndPosition();
    EXPECT_TRUE(overlay->isHidden());
    overlay->setText(QStringLiteral("Offline"));
    auto wide = std::make_shared<QZMapButton>(preferences, map, parent.get(), QSizeF(760, 10));
    // A 760-wide neighbour leaves no room in the 800-point row, so the content size comes out as
    // zero.
    overlay->setNeighborOverlay(wide);
    overlay->setNeedsUpdate();
    EXPECT_EQ(overlay->sizeOfContent(), QSizeF(0, 0));

    auto onMap = status(true);
    EXPECT_EQ(onMap->layerZPosition(), 195);
    // On the map, a text overlay sits lower, at 195, and has no margin.
    EXPECT_EQ(onMap->margin(), 0);
}

TEST_F(MapOverlaysTest, TheRulerShowsARoundLengthOfAboutAHundredPoints)
{
    double width = 0;
    QString text;
    ASSERT_TRUE(QZMapRulerOverlay::normalizedRulerWidth(1234, 600, *preferences, &width, &text));
    // 1234 m across 600 points is about 206 m per 100 points, which rounds to 200 m, drawn 600 ×
    // 200 / 1234 ≈ 97.2 points wide.
    EXPECT_NEAR(width, 600.0 * 200.0 / 1234.0, 1e-9);
    EXPECT_NEAR(width, 97.2, 0.05);
    EXPECT_EQ(text, QStringLiteral("200 ") + preferences->metricUnitsMeters());
    ASSERT_TRUE(QZMapRulerOverlay::normalizedRulerWidth(123400, 600, *preferences, &width, &text));
    EXPECT_EQ(text, QStringLiteral("20 ") + preferences->metricUnitsKilometers());

    preferences->setMetricUnitsForDistance(false);
    // 300 thousandths of a mile per 100 points round to a quarter mile.
    ASSERT_TRUE(QZMapRulerOverlay::normalizedRulerWidth(1800 * 1.609344, 600, *preferences, &width, &text));
    EXPECT_EQ(text, QLocale().toString(0.25, 'f', 2) + u' ' + preferences->imperialUnitsMiles());
    // 1.8 miles across 600 points puts a quarter mile at 600 × 0.25 / 1.8 ≈ 83.3 points.
    EXPECT_NEAR(width, 600.0 * 250.0 / 1800.0, 1e-9);

    // Zero, negative, NaN or infinite lengths, and a zero width below, all give no ruler.
    for (double metres : {0.0, -5.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(QZMapRulerOverlay::normalizedRulerWidth(metres, 600, *preferences, &width, &text)) << metres;
    EXPECT_FALSE(QZMapRulerOverlay::normalizedRulerWidth(1234, 0, *preferences, &width, &text));
}

TEST_F(MapOverlaysTest, TheAttributionFollowsTheUnitsSetting)
{
    auto attribution = std::make_shared<QZMapRulerOverlay>(preferences, map, parent.get());
    // Area 8 is the top-right corner, so the frame's right edge lands on 800 and its top on 0.
    attribution->setAttachmentArea(8);
    attribution->setText(QStringLiteral("© OpenStreetMap contributors"));
    attribution->updateContentAndPosition();
    EXPECT_GT(attribution->rulerSize().width(), 0.0);
    const QRectF frame = attribution->layerFrame();
    EXPECT_EQ(frame.x() + frame.width(), 800);
    EXPECT_EQ(frame.y(), 0);
    attribution->layer()->displayIfNeeded();
    double width = 0;
    QString metric, imperial;
    ASSERT_TRUE(attribution->normalizedRulerWidth(&width, &metric));
    EXPECT_GT(width, 40.0);
    EXPECT_LT(width, 260.0);

    preferences->setMetricUnitsForDistance(false);
    // Changing the units preference marks the layer for redrawing without any explicit update
    // call.
    EXPECT_TRUE(attribution->layer()->needsDisplay());
    ASSERT_TRUE(attribution->normalizedRulerWidth(&width, &imperial));
    EXPECT_NE(metric, imperial);
}

TEST_F(MapOverlaysTest, AStatusBoxBlursTheMapBehindIt)
{
    // Red left of x = 400, blue right of it, under a status box across the border.
    for (const auto& [x, colour] : {std::pair{0.0, platform::Color::calibratedRGB(1, 0, 0)},
                                    std::pair{400.0, platform::Color::calibratedRGB(0, 0, 1)}}) {
        auto half = platform::Layer::make();
        // Changes inside this transaction are applied without animation, so each half is in place
        // before the render.
        platform::ScopedTransaction noAnimation(true);
        half->setBounds(QRectF(0, 0, 400, 600));
        half->setPosition(QPointF(x, 0));
        half->setBackgroundColor(colour);
        parent->addSublayer(half);
    }
    auto overlay = status();
    overlay->setAttachmentArea(4);
    overlay->setHeading(QStringLiteral("Status"));
    overlay->setText(QStringLiteral("A long enough status text to cover both halves"));
    overlay->updateContentAndPosition();
    const QRectF box = overlay->visibleFrame();
    // The box must straddle the colour border by at least 20 points on each side for the blur to
    // mix the two.
    ASSERT_LT(box.left(), 380.0);
    ASSERT_GT(box.right(), 420.0);
    const QImage image = render();
    // Under the box, just left of the border, blue shows through from the right; beside it, pure red.
    const QColor under = tarvik::test::pixelAtPoint(image, QPointF(395, box.top() - 3));
    const QColor beside = tarvik::test::pixelAtPoint(image, QPointF(395, box.bottom() + 20));
    EXPECT_GT(under.blue(), under.green() + 4);
    // The sample beside the box is left exactly red, so any blue found under the box comes from
    // the blur.
    EXPECT_EQ(beside, QColor(255, 0, 0));
}
