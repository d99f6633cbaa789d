/*
 * Exercises the tile grid's scrolling through the shared tile-grid fixture: checked and animated
 * offset changes, wheel and trackpad input, the scroller's thumb geometry and track paging,
 * section-header rubber banding, the delayed check that brings a selected tile back into view,
 * scroll-bar fading and fade layers, ending with saved screenshots. Time moves only when a test
 * calls clock.advance or settle, so animations, repeats and delayed checks are stepped by hand and
 * their timings can be asserted exactly. delegate.endedScrolling counts the scroll ends the grid
 * reports. The scroller's coordinates grow upward: at offset 0 the thumb sits at the high-y end of
 * the track, and lowering y on a drag raises the offset.
 */
#include "TileGridFixture.h"

#include "platform/ui/EventMapping.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>
#include <cmath>

using namespace platform;
using tarvik::test::indexes;

namespace {

class TileGridScrollTest : public tarvik::test::TileGridFixture {};

} // namespace

TEST_F(TileGridScrollTest, CheckedOffsetsAreRoundedAndClamped)
{
    bindItems(50); // ten rows of 100 in a 250-point view
    // Fifty tiles make 1000 points of content, so the maximum is 1000 − 250 = 750.
    ASSERT_EQ(grid.scrollOffsetMax(), 750.0);
    const struct {
        double asked, expected;
    } cases[] = {{-20, 0}, {770, 750}, {12.4, 12}, {12.6, 13}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        // Starting each case from 400 guarantees that every case is a change, so the call must
        // return true.
        grid.setScrollOffset(400);
        EXPECT_TRUE(grid.setScrollOffsetChecked(c.asked));
        EXPECT_EQ(grid.scrollOffset(), c.expected) << c.asked;
    }
    // The same offset again changes nothing.
    EXPECT_FALSE(grid.setScrollOffsetChecked(grid.scrollOffset()));
}

TEST_F(TileGridScrollTest, NotANumberGivesTheTopToTheRowsAndTheMaximumToTheScroller)
{
    bindItems(50);
    grid.setScrollOffset(std::nan(""));
    // While the offset is NaN, the tiles are still laid out from the first row.
    EXPECT_EQ(*grid.visibleItemIndexes()->indexes().begin(), 0); // shown from the top meanwhile
    grid.updateScroller();
    // Once the scroller is updated, the NaN offset is replaced by the maximum, not by 0.
    EXPECT_EQ(grid.scrollOffset(), 750.0);
}

TEST_F(TileGridScrollTest, AnimatedRequestsRestartOnlyForANewTargetAndReportTheirEnd)
{
    bindItems(50);
    // An animated request returns false because the offset has not moved yet; only the animation
    // is started.
    EXPECT_FALSE(grid.setScrollOffsetChecked(300, true));
    const auto first = grid.scrollAnimation();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->duration(), 0.15);
    EXPECT_EQ(first->endValue(), 300.0);
    // 300.2 rounds to the same target of 300, so the running animation is kept rather than
    // restarted.
    EXPECT_FALSE(grid.setScrollOffsetChecked(300.2, true));
    EXPECT_EQ(grid.scrollAnimation(), first);

    clock.advance(0.05);
    // A new target 0.05 s in replaces the animation; the replacement runs for 0.1 s and starts
    // from the rounded current offset.
    EXPECT_FALSE(grid.setScrollOffsetChecked(400, true));
    ASSERT_NE(grid.scrollAnimation(), first);
    EXPECT_EQ(grid.scrollAnimation()->duration(), 0.1);
    EXPECT_EQ(grid.scrollAnimation()->startValue(), std::round(grid.scrollOffset()));
    EXPECT_EQ(delegate.endedScrolling, 0); // a replaced animation ends silently

    // 0.2 s runs well past the replacement's 0.1 s, so it has finished and reports exactly one
    // end.
    clock.advance(0.2);
    EXPECT_EQ(grid.scrollOffset(), 400.0);
    EXPECT_FALSE(grid.isScrolling());
    EXPECT_EQ(delegate.endedScrolling, 1);
}

TEST_F(TileGridScrollTest, WheelTicksAnimateAndSumWhileTrackpadDeltasApplyAtOnce)
{
    bindItems(50);
    grid.setScrollOffset(300);
    Event tick(EventType::ScrollWheel);
    tick.setDelta(0, -1); // one notch towards later content
    view.scrollWheel(tick);
    ASSERT_TRUE(grid.isScrolling());
    // One notch is worth 10^1.2 ≈ 15.85 points; a negative delta raises the offset, so the target
    // is round(300 + 15.85) = 316.
    const double step = std::pow(10.0, 1.2);
    EXPECT_NEAR(step, 15.85, 0.01);
    EXPECT_EQ(grid.scrollAnimation()->endValue(), std::round(300 + step));

    // Ticks during the animation make one follow-up animation.
    view.scrollWheel(tick);
    view.scrollWheel(tick);
    EXPECT_NEAR(grid.accumulatedScrollDelta(), -2 * step, 1e-9);
    // At 0.16 s the first animation is over, and one follow-up consumes the sum: round(316 +
    // 31.70) = 348. No end is reported between the two.
    clock.advance(0.16);
    ASSERT_TRUE(grid.isScrolling());
    EXPECT_EQ(grid.scrollAnimation()->endValue(), std::round(std::round(300 + step) + 2 * step));
    EXPECT_EQ(grid.accumulatedScrollDelta(), 0.0);
    EXPECT_EQ(delegate.endedScrolling, 0);
    settle();
    EXPECT_EQ(delegate.endedScrolling, 1);

    Event swipe(EventType::ScrollWheel);
    swipe.setHasPreciseScrollingDeltas(true);
    swipe.setScrollingDelta(0, 30);
    const double before = grid.scrollOffset();
    // Precise deltas skip the animation: +30 lowers the offset by 30 at once.
    view.scrollWheel(swipe);
    EXPECT_EQ(grid.scrollOffset(), before - 30);
    EXPECT_FALSE(grid.isScrolling());

    // One during an animation ends it where the finger puts the content, and says so.
    grid.setScrollOffsetChecked(600, true);
    clock.advance(0.05);
    const double reached = grid.scrollOffset();
    // The swipe stops the running animation where it had reached, reports its end (the second
    // one), then applies its own −30.
    view.scrollWheel(swipe);
    EXPECT_FALSE(grid.isScrolling());
    EXPECT_EQ(delegate.endedScrolling, 2);
    settle();
    EXPECT_EQ(grid.scrollOffset(), reached - 30);
}

// A mouse wheel notch moves the grid about as far as it moves a list of 18-point rows: the
// desktop's lines a notch (three unless set otherwise).
TEST_F(TileGridScrollTest, AWheelNotchMovesTheGridAboutAsFarAsAList)
{
    // −120 is one standard notch in Qt's eighths-of-a-degree angle delta.
    const auto notch = [] {
        return QWheelEvent(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    };
    // 300 rows of 18 points in pixel scroll mode, so the scroll bar's value after one notch from 0
    // is the distance in points.
    QStandardItemModel rows(300, 1);
    for (int row = 0; row < rows.rowCount(); ++row)
        rows.setData(rows.index(row, 0), QSize(100, 18), Qt::SizeHintRole);
    QTreeView list;
    list.setModel(&rows);
    list.setUniformRowHeights(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(512, 250);
    list.show();
    // Lets the tree view lay itself out before the wheel event arrives.
    QApplication::processEvents();
    QWheelEvent forList = notch();
    QApplication::sendEvent(list.viewport(), &forList);
    const double listStep = list.verticalScrollBar()->value();
    ASSERT_GT(listStep, 0.0);

    bindItems(50);
    grid.setScrollOffset(0);
    // The same Qt notch is converted to the platform's event type, so both views receive identical
    // input.
    view.scrollWheel(EventMapping::wheelEvent(notch()));
    settle();
    const double gridStep = grid.scrollOffset();
    // The grid passes if its notch lands within 0.8 to 1.25 times the list's notch.
    EXPECT_GE(gridStep, 0.8 * listStep) << "list " << listStep;
    EXPECT_LE(gridStep, 1.25 * listStep) << "list " << listStep;
}

TEST_F(TileGridScrollTest, ContentThatFitsHasNoMaximumNoThumbAndNoPaging)
{
    // Five tiles fill a single 100-point row inside the 250-point view, so there is nothing to
    // scroll.
    bindItems(5);
    EXPECT_EQ(grid.scrollOffsetMax(), 0.0);
    EXPECT_TRUE(grid.scrollerThumbRectForScrollerRect(grid.scrollerRect()).isNull());
    grid.scrollByPageWithDirection(1);
    EXPECT_FALSE(grid.isScrolling());
    // A click on the track of a grid that cannot scroll must not start repeated paging.
    grid.scrollerClickedAtPoint(QPointF(6, 20));
    EXPECT_FALSE(grid.isRepeatingScrollerPaging());
    // An empty grid likewise.
    content->setContent({});
    EXPECT_TRUE(grid.scrollerThumbRectForScrollerRect(grid.scrollerRect()).isNull());
}

TEST_F(TileGridScrollTest, TheThumbIsAQuarterOfTheTrackFromTopToBottom)
{
    bindItems(50); // 1000 points of content in a 250-point view
    const QRectF track = grid.scrollerRect();
    EXPECT_EQ(track, QRectF(2, 1, 8, 248));
    const QRectF top = grid.scrollerThumbRectForScrollerRect(track, 0);
    // The thumb's height is a quarter of the track with a 20-point floor: max(20, 62) = 62. At
    // offset 0 its far edge meets the track's far edge.
    EXPECT_EQ(top.height(), std::max(20.0, 0.25 * track.height()));
    EXPECT_EQ(top.y() + top.height(), track.y() + track.height());
    const QRectF bottom = grid.scrollerThumbRectForScrollerRect(track, grid.scrollOffsetMax());
    EXPECT_EQ(bottom.y(), track.y());
    // A long content still leaves a thumb of 20 points.
    content->setContent(tarvik::test::makeObjects(5000));
    // 5000 tiles make 100000 points of content; a quarter-of-the-track share would be about 0.6
    // points, so the 20-point floor applies.
    EXPECT_EQ(grid.scrollerThumbRectForScrollerRect(grid.scrollerRect()).height(), 20.0);
    // The scroller's spacing insets the track.
    grid.setScrollerSpacing(QZEdgeInsets{.top = 52});
    EXPECT_EQ(grid.scrollerRect(), QRectF(2, 1, 8, 196));
}

TEST_F(TileGridScrollTest, AHeaderDraggedPastTheTopStretchesFiftyPointsAndBouncesBack)
{
    view.setSupportsSections(true);
    delegate.headerHeights = {{0, 30}};
    bindItems(50);
    const QPointF header(50, 240);
    ASSERT_TRUE(dynamic_cast<QZCollectionSectionLayer*>(grid.layerAtPoint(header)));
    view.mouseDown(mouse(EventType::LeftMouseDown, header));
    EXPECT_EQ(grid.scrollerState(), 2);
    // A 100-point drag moves the offset only part of the way past 0; 600 points hit the −50 limit.
    view.mouseDragged(mouse(EventType::LeftMouseDragged, header - QPointF(0, 100)));
    const double partWay = grid.scrollOffset();
    EXPECT_LT(partWay, 0.0);
    EXPECT_GT(partWay, -50.0);
    view.mouseDragged(mouse(EventType::LeftMouseDragged, header - QPointF(0, 600)));
    EXPECT_EQ(grid.scrollOffset(), -50.0);
    EXPECT_TRUE(grid.needsBounceBackAfterScroll());

    // Releasing the header animates back to 0 over 0.15 s and reports one end.
    view.mouseUp(mouse(EventType::LeftMouseUp, header - QPointF(0, 600)));
    ASSERT_TRUE(grid.isScrolling());
    EXPECT_EQ(grid.scrollAnimation()->duration(), 0.15);
    clock.advance(0.16);
    EXPECT_EQ(grid.scrollOffset(), 0.0);
    EXPECT_EQ(delegate.endedScrolling, 1);

    // Dragging up past the end stretches beyond the maximum the same way.
    grid.setScrollOffset(grid.scrollOffsetMax());
    grid.sectionHeaderClickedForScrollingAtPoint(header);
    // From the maximum, a drag the other way overshoots by the same 50 points.
    grid.sectionHeaderDraggedToPoint(header + QPointF(0, 600));
    EXPECT_EQ(grid.scrollOffset(), grid.scrollOffsetMax() + 50.0);
}

TEST_F(TileGridScrollTest, HoldingTheMouseOnTheTrackPagesUntilTheThumbReachesIt)
{
    // Tracing the thumb: it is 62 tall on a 248-point track, leaving 186 free points. At offset
    // 500 it spans y 63–125; at 750 it spans y 1–63, which covers the pointer at y 20.
    bindItems(50); // maximum 750, a page is 250
    const QPointF below(506, 20);
    ASSERT_EQ(grid.layerAtPoint(below), grid.scrollerLayer().get());
    view.mouseDown(mouse(EventType::LeftMouseDown, below));
    // A press below the thumb pages by one view height, 250.
    EXPECT_EQ(grid.scrollAnimation()->endValue(), 250.0);
    EXPECT_TRUE(grid.isRepeatingScrollerPaging());
    // At 0.44 s the first page has landed but no repeat has fired yet.
    clock.advance(0.44);
    EXPECT_EQ(grid.scrollOffset(), 250.0);
    // The first repeat fires at 0.45 s and runs 0.1 s; later repeats come every 0.3 s.
    clock.advance(0.02); // 0.45 s after the click
    ASSERT_TRUE(grid.isScrolling());
    EXPECT_EQ(grid.scrollAnimation()->endValue(), 500.0);
    EXPECT_EQ(grid.scrollAnimation()->duration(), 0.1);
    clock.advance(0.28);
    EXPECT_EQ(grid.scrollOffset(), 500.0);
    clock.advance(0.02); // 0.3 s later
    EXPECT_EQ(grid.scrollAnimation()->endValue(), 750.0);
    // The thumb has reached the pointer: no further repeat.
    EXPECT_FALSE(grid.isRepeatingScrollerPaging());
    EXPECT_EQ(grid.scrollerState(), 2);
    settle();
    EXPECT_EQ(grid.scrollOffset(), 750.0);
    view.mouseUp(mouse(EventType::LeftMouseUp, below));
    EXPECT_EQ(grid.scrollerState(), 1);
}

TEST_F(TileGridScrollTest, DraggingTheThumbScrollsByItsShareOfTheTrack)
{
    bindItems(50);
    // At offset 0 the thumb spans y 187–249, so y 230 lies on it.
    const QPointF onThumb(506, 230);
    view.mouseDown(mouse(EventType::LeftMouseDown, onThumb));
    EXPECT_EQ(grid.scrollerState(), 2);
    // 186 free points of track stand for 750 points of offset.
    view.mouseDragged(mouse(EventType::LeftMouseDragged, onThumb - QPointF(0, 62)));
    EXPECT_EQ(grid.scrollOffset(), 250.0);
    // Releasing well away from the scroller still ends the drag and reports one end.
    view.mouseUp(mouse(EventType::LeftMouseUp, QPointF(600, 0)));
    EXPECT_EQ(delegate.endedScrolling, 1);
    EXPECT_EQ(grid.scrollerState(), 0);
}

TEST_F(TileGridScrollTest, AResizeScrollsOnlyWhenNoSelectedTileIsInView)
{
    bindItems(50);
    selection->set(indexes({3, 45}));
    // Tile 3 sits in row 0, inside the view, so a resize leaves the offset alone.
    ASSERT_EQ(grid.scrollOffset(), 0.0); // tile 3 is in view
    resize(QSizeF(512, 240));
    settle();
    EXPECT_EQ(grid.scrollOffset(), 0.0);

    // At offset 300 the view shows 300–550; tile 3 (rows 0–100) and tile 45 (900–1000) are both
    // out of view.
    grid.setScrollOffsetChecked(300);
    const int checks = grid.frameResizeCounter();
    resize(QSizeF(512, 250));
    EXPECT_EQ(grid.frameResizeCounter(), checks + 1);
    // The resize's check waits just over 0.24 s, so nothing has moved yet.
    clock.advance(0.24);
    EXPECT_EQ(grid.scrollOffset(), 300.0);
    settle();
    // Tile 3 is 200 points above the view and tile 45 is 350 points below it, so the grid scrolls
    // to tile 3.
    EXPECT_EQ(grid.scrollOffset(), 0.0); // tile 3 was nearer than tile 45
}

TEST_F(TileGridScrollTest, TriggersWithinAQuarterSecondGiveOneCheck)
{
    bindItems(50);
    selection->set(indexes({3}));
    grid.setScrollOffsetChecked(300);
    // Triggers at 0, 0.1 and 0.2 s each restart the wait, so the check falls due at 0.2 + 0.25 =
    // 0.45 s.
    for (int i = 0; i < 3; ++i) {
        grid.triggerDelayedEnsureVisibilityOfNearestSelectedItem();
        clock.advance(0.1);
    }
    // 0.4 s after the first trigger: only the last one counts, still 0.05 s before its time.
    clock.advance(0.1);
    EXPECT_EQ(grid.scrollOffset(), 300.0);
    EXPECT_FALSE(grid.isScrolling());
    clock.advance(0.06);
    EXPECT_TRUE(grid.isScrolling());
}

TEST_F(TileGridScrollTest, TheDelayedCheckSkipsSelectedIndexesPastAShrunkContent)
{
    bindItems(50);
    selection->set(indexes({3, 45}));
    // Twenty tiles give four rows and a maximum of 150, while the selection still names 45.
    content->setContent(tarvik::test::makeObjects(20)); // the selection has not reported yet
    grid.setScrollOffsetChecked(150);
    grid.triggerDelayedEnsureVisibilityOfNearestSelectedItem();
    settle();
    // Index 45 is skipped, and the check scrolls to tile 3 at the top.
    EXPECT_EQ(grid.scrollOffset(), 0.0);
}

TEST_F(TileGridScrollTest, KeepingATileInViewScrollsTheLeastNeeded)
{
    bindItems(50);
    // The least scroll that brings a bottom edge at 600 into a 250-point view is 600 − 250 = 350.
    grid.ensureVisiblilityOfItemWithIndex(27); // row 5: bottom at 600
    settle();
    EXPECT_EQ(grid.scrollOffset(), 350.0);
    // Row 1's top at 100 lies above a view starting at 350, so the grid scrolls up just far enough
    // to reach it.
    grid.ensureVisiblilityOfItemWithIndex(7); // row 1: top at 100
    settle();
    EXPECT_EQ(grid.scrollOffset(), 100.0);
    // Tile 12 is in row 2, which begins at 200.
    grid.scrollItemToTop(content->arrangedObjects().at(12).get());
    settle();
    EXPECT_EQ(grid.scrollOffset(), 200.0);
}

TEST_F(TileGridScrollTest, TheScrollBarFadesWithTheMouse)
{
    bindItems(50);
    view.setFadesScrollBar(true);
    settle();
    EXPECT_EQ(grid.scrollerLayer()->opacity(), 0.0);
    view.mouseEntered(Event(EventType::MouseEntered));
    settle();
    EXPECT_EQ(grid.scrollerLayer()->opacity(), 1.0);
    view.mouseExited(Event(EventType::MouseExited));
    settle();
    EXPECT_EQ(grid.scrollerLayer()->opacity(), 0.0);
}

TEST_F(TileGridScrollTest, FadeLayersStraddleTheEdgesAndLeaveTheTopToPinnedHeaders)
{
    bindItems(50);
    view.setShowsFadeLayers(true);
    // Each fade layer is 12 points tall and centred on a view edge: y 0 for one and y 250 for the
    // other.
    EXPECT_EQ(grid.bottomFadeLayer()->frame(), QRectF(0, -6, 500, 12));
    EXPECT_EQ(grid.topFadeLayer()->frame(), QRectF(0, 244, 500, 12));
    EXPECT_TRUE(grid.topFadeLayer()->superlayer());
    view.setSupportsSections(true);
    grid.updateFadeFramesForFrame(view.bounds());
    // With sections, the layer named top is taken off its superlayer, leaving that edge to the
    // pinned headers.
    EXPECT_FALSE(grid.topFadeLayer()->superlayer());
    view.setShowsFadeLayers(false);
    EXPECT_FALSE(grid.bottomFadeLayer()->superlayer());
}

TEST_F(TileGridScrollTest, ScreenshotsOfAScrolledGridAndOfTheRubberBand)
{
    resize(QSizeF(560, 330));
    view.setContentSpacing(QZEdgeInsets{.left = 14, .right = 14, .top = 10, .bottom = 10});
    view.setShowsFadeLayers(true);
    bindItems(60, QSizeF(120, 80), QSizeF(10, 10));
    selection->set(indexes({9, 10, 14}));
    grid.setScrollOffsetChecked(150);
    settle();
    // TARVIK_SCREENSHOT_DIR is a build-time macro; the directory is created before the images are
    // saved into it.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QDir dir(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    QImage image = render();
    ASSERT_TRUE(image.save(dir.filePath("controls-tile-grid-scrolled.png")));
    // The fade layers shade the tiles along both edges.
    EXPECT_LT(image.pixelColor(70, 1).lightness(), image.pixelColor(70, 15).lightness());
    EXPECT_LT(image.pixelColor(70, image.height() - 2).lightness(), image.pixelColor(70, image.height() - 12).lightness());
    // The thumb sits part-way down the track at the right edge.
    const QRectF thumb = grid.scrollerThumbRectForScrollerRect(grid.scrollerRect());
    EXPECT_GT(thumb.y(), grid.scrollerRect().y());
    EXPECT_LT(thumb.y() + thumb.height(), grid.scrollerRect().bottom());

    view.setSupportsSections(true);
    // Items 0–19 form section 1 and items 20–59 form section 2, each with a 30-point header.
    delegate.sectionIdentifiers.assign(60, 1);
    for (size_t i = 20; i < 60; ++i)
        delegate.sectionIdentifiers[i] = 2;
    delegate.headerHeights = {{0, 30}, {1, 30}};
    content->setContent(tarvik::test::makeObjects(60));
    grid.setScrollOffset(0);
    grid.sectionHeaderClickedForScrollingAtPoint(QPointF(100, 300));
    // An 800-point drag is far past the stretch limit, so the offset rests at −50 for the
    // rubber-band screenshot.
    grid.sectionHeaderDraggedToPoint(QPointF(100, -500));
    EXPECT_EQ(grid.scrollOffset(), -50.0);
    image = render();
    ASSERT_TRUE(image.save(dir.filePath("controls-tile-grid-rubber-band.png")));
}
