/*
 * Checks the zoom control's layout, which presses and releases become zoom commands, how dragging
 * the thumb sets the autozoom speed, and the variant that shows only the zoom-all button.
 * RecordedCommands logs each command as text, so a test can compare the whole sequence. The
 * fixture's map has tile loading off, and control() lays out each new control before it is used.
 */
#include "framework/map/QZMap.h"
#include "framework/map/QZMapZoomControl.h"

#include "MapMarkerFixture.h"

namespace {

// Logs zoom-all as "all" and its option, with " extents" appended only when extents are given, and
// always reports success.
struct RecordedCommands : QZMapZoomCommands {
    QStringList commands;
    void zoomIn() override { commands << QStringLiteral("in"); }
    void zoomOut() override { commands << QStringLiteral("out"); }
    bool zoomAllWithOption(int option, const Ref<QZMapExtents>& extents) override
    {
        commands << QStringLiteral("all %1%2").arg(option).arg(extents ? QStringLiteral(" extents") : QString());
        return true;
    }
};

class MapZoomControlTest : public tarvik::test::MapMarkerFixture {
protected:
    // Built in the member initializer from the base fixture's preferences; SetUp then turns tile
    // loading off, zooms and centres it.
    std::shared_ptr<QZMap> map = std::make_shared<QZMap>(preferences, QRectF(0, 0, 800, 600));
    RecordedCommands commands;

    void SetUp() override
    {
        preferences->setTileLoadingDisabled(true);
        map->setZoom(10);
        map->centerTo(QZMapCoordinate(47.0, 8.0));
    }
    // Stops any running animation, such as the autozoom a thumb drag starts, before the map is
    // released.
    ~MapZoomControlTest() override { map->stopAllAnimationsImmediately(); }
    std::shared_ptr<QZMapZoomControl> control()
    {
        // The commands object is passed as a raw pointer; it is a fixture member, so it outlives
        // every control a test makes.
        auto zoom = QZMapZoomControl::make(preferences, map, &commands, parent.get());
        zoom->updateContentAndPosition();
        return zoom;
    }
    // A press followed by a release, with no move in between.
    static void click(QZMapZoomControl& zoom, QPointF down, QPointF up)
    {
        zoom.mouseDownAtPoint(down);
        zoom.mouseUpAtPoint(up);
    }
};

} // namespace

TEST_F(MapZoomControlTest, PartsStackFromZoomAllUpToZoomIn)
{
    auto zoom = control();
    EXPECT_TRUE(zoom->isActive());
    EXPECT_EQ(zoom->layer()->bounds().size(), QSizeF(42, 158));
    // The visible part is inset 10 on every side: 42 − 20 = 22 wide and 158 − 20 = 138 high.
    EXPECT_EQ(zoom->visibleBounds(), QRectF(10, 10, 22, 138));
    const QZMapZoomControl::PartRects parts = zoom->controlPartRectsWithRect(zoom->visibleBounds());
    EXPECT_EQ(parts.zoomAllButton, QRectF(10, 10, 22, 22));
    // Parts stack upward with y rising: zoom-all at 10–32, a gap of 12, zoom-out at 44–66, the
    // slider at 66–126 and zoom-in at 126–148.
    EXPECT_EQ(parts.bottomButton, QRectF(10, 44, 22, 22));
    EXPECT_EQ(parts.slider, QRectF(20, 66, 2, 60));
    EXPECT_EQ(parts.topButton, QRectF(10, 126, 22, 22));
    EXPECT_EQ(parts.thumb, QRectF(12, 66 + 6 + 18, 18, 12)); // the middle of a travel of 36
    EXPECT_EQ(parts.thumbInner, QRectF(20, 90, 2, 12));
    // When inactive, the control moves left by its full width of 42.
    EXPECT_TRUE(zoom->inactiveTransform() == QTransform::fromTranslate(-42, 0));

    // The thumb shows the autozoom speed and follows its every change.
    zoom->layer()->displayIfNeeded();
    map->setAutozoomDelta(0.35);
    EXPECT_TRUE(zoom->layer()->needsDisplay());
    // Delta +0.35 puts the thumb at the top of its 36-point travel (66 + 6 + 36 = 108) and −0.35
    // at the bottom (72).
    EXPECT_EQ(zoom->controlPartRectsWithRect(zoom->visibleBounds()).thumb.y(), 66 + 6 + 36);
    map->setAutozoomDelta(-0.35);
    EXPECT_EQ(zoom->controlPartRectsWithRect(zoom->visibleBounds()).thumb.y(), 66 + 6);
    map->setAutozoomDelta(0.0);
}

TEST_F(MapZoomControlTest, ButtonsCommandOnlyWhenPressAndReleaseFallOnThem)
{
    auto zoom = control();
    // The centres of the zoom-in, zoom-out and zoom-all buttons, each at 11 past its button's
    // lower corner.
    const QPointF in(21, 137), out(21, 55), all(21, 21);
    click(*zoom, in, in);
    click(*zoom, out, out);
    click(*zoom, all, all);
    click(*zoom, in, QPointF(21, 100)); // released outside
    click(*zoom, QPointF(40, 100), in); // pressed outside
    EXPECT_EQ(commands.commands, QStringList({"in", "out", "all 2"}));
    EXPECT_TRUE(zoom->pressed());

    // Moving over the zoom-out button returns true and highlights it; moving to a point off every
    // part clears the highlight and returns false.
    EXPECT_TRUE(zoom->mouseMoveAtPoint(out));
    EXPECT_TRUE(zoom->bottomButtonHighlit());
    EXPECT_FALSE(zoom->mouseMoveAtPoint(QPointF(5, 5)));
    EXPECT_FALSE(zoom->bottomButtonHighlit());
}

TEST_F(MapZoomControlTest, DraggingTheThumbSetsTheAutozoomSpeedWithinItsRange)
{
    auto zoom = control();
    const QZMapZoomControl::PartRects parts = zoom->controlPartRectsWithRect(zoom->visibleBounds());
    const QPointF thumb = parts.thumb.center();
    ASSERT_TRUE(zoom->mouseDownAtPoint(thumb));
    EXPECT_TRUE(zoom->thumbClicked());
    struct Case {
        double y, delta;
    };
    // The thumb's centre is at y 96. Far above clamps to +0.35, far below to −0.35, and the centre
    // gives 0. Nine points up is half of the 18-point half travel, so it gives 0.175.
    for (const Case& c : {Case{200, 0.35}, Case{0, -0.35}, Case{thumb.y(), 0.0}, Case{thumb.y() + 9, 0.35 / 2}})
        EXPECT_NEAR(zoom->autozoomDeltaFromThumbPoint(QPointF(thumb.x(), c.y), parts.slider), c.delta, 1e-12) << c.y;

    // The drag returns false yet starts autozooming. The release also returns false, clears
    // thumbClicked and issues no zoom command.
    EXPECT_FALSE(zoom->mouseDraggedToPoint(QPointF(thumb.x(), 200)));
    EXPECT_TRUE(map->isAutozooming());
    EXPECT_FALSE(zoom->mouseUpAtPoint(QPointF(thumb.x(), 200)));
    EXPECT_FALSE(zoom->thumbClicked());
    EXPECT_TRUE(commands.commands.isEmpty());
}

TEST_F(MapZoomControlTest, ZoomAllOnlyShowsAndAnswersJustThatButton)
{
    // Must be set before control(), which lays out the parts.
    preferences->setZoomAllButtonOnly(true);
    auto zoom = control();
    // Only the 22-point zoom-all button and its 10-point margins remain.
    EXPECT_EQ(zoom->layer()->bounds().size(), QSizeF(42, 42));
    const QZMapZoomControl::PartRects parts = zoom->controlPartRectsWithRect(zoom->visibleBounds());
    EXPECT_EQ(parts.zoomAllButton, QRectF(10, 10, 22, 22));
    EXPECT_TRUE(parts.topButton.isEmpty() && parts.bottomButton.isEmpty() && parts.slider.isEmpty() &&
                parts.thumb.isEmpty());
    click(*zoom, QPointF(21, 21), QPointF(21, 21));
    EXPECT_EQ(commands.commands, QStringList({"all 2"}));
    // A press at y 40, above the zoom-all button's top at 32, is not taken.
    EXPECT_FALSE(zoom->mouseDownAtPoint(QPointF(21, 40)));
}
