/*
 * Tests QZCollectionView hosted in a 600 × 400 window whose title bar overlaps its content. The
 * view adds the part of that overlap it lies under to its client's top spacing, recomputing on
 * every move, resize, overlap change or spacing change. Other tests check that a resize interrupts
 * an animated scroll, that a child-window grid follows its parent's main-window notices, the Tab
 * key loop, tile-to-view rectangle mapping and tracking areas.
 */
#include "CollectionViewTestSupport.h"

#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::makeObjects;
using tarvik::test::RecordingGridDelegate;

namespace {

// A 600 × 400 window whose title bar overlaps the top 52 points of its content.
class TileGridHostTest : public ::testing::Test {
protected:
    ScopedManualClock clock;
    Window window{QRectF(100, 100, 600, 400)};
    QZCollectionView* grid = new QZCollectionView(QRectF(0, 0, 600, 400));
    RecordingGridDelegate delegate;
    std::shared_ptr<QZArrayController> content = std::make_shared<QZArrayController>();

    void SetUp() override
    {
        window.setTitlebarOverlap(52);
        window.contentView()->addSubview(grid);
        grid->setDelegate(&delegate);
    }
    // The delegate member is destroyed before the window that holds grid, so the pointer is
    // cleared first.
    void TearDown() override { grid->setDelegate(nullptr); }

    // The controller holds the effective spacing; originalContentSpacing keeps the client's value.
    double topSpacing() const { return grid->controller()->contentSpacing().top; }
    double scrollerTopSpacing() const { return grid->controller()->scrollerSpacing().top; }
    void bindItems(qsizetype count)
    {
        grid->setItemSize(QSizeF(100, 100));
        content->setContent(makeObjects(count));
        grid->bind("content", content, "arrangedObjects");
    }
};

} // namespace

TEST_F(TileGridHostTest, TheOverlapOfTheTitleBarIsAddedToTheTopSpacingWithoutAccumulating)
{
    grid->setContentSpacing(QZEdgeInsets{.left = 10, .right = 10, .top = 0, .bottom = 4});
    EXPECT_EQ(topSpacing(), 52.0);
    EXPECT_EQ(scrollerTopSpacing(), 52.0);
    EXPECT_EQ(grid->contentSpacing().left, 10.0);
    EXPECT_EQ(grid->originalContentSpacing().top, 0.0);

    // Moving and resizing recompute from the client's spacing.
    grid->setFrameSize(QSizeF(600, 380));
    // A 380-point view at origin 0 tops out at 380, so only 380 − 348 = 32 points lie under the
    // 52-point overlap.
    EXPECT_EQ(topSpacing(), 32.0);
    grid->setFrameOrigin(QPointF(0, 20));
    // Raising the origin to 20 puts the top back at 400, under the full 52.
    EXPECT_EQ(topSpacing(), 52.0);
    grid->setFrameOrigin(QPointF(0, 0));
    grid->setFrameSize(QSizeF(600, 300)); // below the overlap
    EXPECT_EQ(topSpacing(), 0.0);
    EXPECT_EQ(scrollerTopSpacing(), 0.0);
    grid->setFrameSize(QSizeF(600, 400));
    window.setTitlebarOverlap(30);
    // The spacing follows the current overlap instead of adding to the earlier 52.
    EXPECT_EQ(topSpacing(), 30.0);
    window.setTitlebarOverlap(52);
    EXPECT_EQ(topSpacing(), 52.0);
    grid->setContentSpacing(QZEdgeInsets{.top = 5});
    window.setTitlebarOverlap(10);
    grid->viewWillAppearInSplitArea();
    // The client's 5 plus the new overlap of 10 gives 15, recomputed by viewWillAppearInSplitArea.
    EXPECT_EQ(topSpacing(), 15.0);

    grid->setIgnoreWindowContentLayoutRect(true);
    grid->setContentSpacing(QZEdgeInsets{});
    EXPECT_EQ(topSpacing(), 0.0);
    EXPECT_EQ(scrollerTopSpacing(), 0.0);
}

TEST_F(TileGridHostTest, WithoutAWindowOrAnOverlapTheSpacingPassesUnchanged)
{
    // A view outside any window keeps its spacing as given.
    QZCollectionView loose(QRectF(0, 0, 300, 200));
    loose.setContentSpacing(QZEdgeInsets{.top = 6});
    EXPECT_EQ(loose.contentSpacing().top, 6.0);
    window.setTitlebarOverlap(0);
    grid->setContentSpacing(QZEdgeInsets{.top = 6});
    EXPECT_EQ(topSpacing(), 6.0);
}

TEST_F(TileGridHostTest, AResizeDuringAScrollAnimationStopsItAndReportsTheEnd)
{
    bindItems(60);
    // The true argument starts an animated scroll that is still running.
    grid->controller()->setScrollOffsetChecked(300, true);
    ASSERT_TRUE(grid->controller()->isScrolling());
    grid->setFrameSize(QSizeF(600, 390));
    EXPECT_FALSE(grid->controller()->isScrolling());
    // The interrupted animation reports its end exactly once.
    EXPECT_EQ(delegate.endedScrolling, 1);
    // The container follows the view.
    EXPECT_EQ(grid->controller()->containerLayer()->bounds().size(), QSizeF(600, 390));
}

TEST_F(TileGridHostTest, AGridInAChildWindowTakesTheMainWindowNoticesOfItsParent)
{
    Window child(QRectF(150, 150, 300, 200));
    auto* inChild = new QZCollectionView(QRectF(0, 0, 300, 200));
    child.contentView()->addSubview(inChild);
    inChild->setDelegate(&delegate);
    inChild->setItemSize(QSizeF(100, 100));
    inChild->bind("content", content, "arrangedObjects");
    content->setContent(makeObjects(3));
    window.addChildWindow(&child);
    // Once the child window is attached, its grid observes the parent's key and main notices.
    EXPECT_TRUE(inChild->isObservingKeyNotification());

    // The lambda flushes pending layer changes first so needsDisplay reflects the notice just
    // posted.
    const auto tilesNeedDisplay = [&] {
        Transaction::flush();
        bool all = true;
        for (const ObjectRef& object : content->arrangedObjects())
            all = all && inChild->layerRepresentingItem(object.get())->needsDisplay();
        return all;
    };
    // Rendering draws every tile, clearing needsDisplay before the notices are posted.
    LayerRenderer::renderToImage(*inChild->controller()->containerLayer(), QSizeF(300, 200), 1.0, Qt::white);
    ASSERT_FALSE(tilesNeedDisplay());
    NotificationCenter::defaultCenter().post(WindowDidBecomeMainNotification, &child);
    EXPECT_FALSE(tilesNeedDisplay());
    NotificationCenter::defaultCenter().post(WindowDidResignMainNotification, &window);
    // The child becoming main changes nothing, but the parent resigning main marks every tile for
    // redraw.
    EXPECT_TRUE(tilesNeedDisplay());
    inChild->setDelegate(nullptr);
    window.removeChildWindow(&child);
}

TEST_F(TileGridHostTest, TabAndShiftTabMoveTheKeyFocusOn)
{
    auto* other = new QZCollectionView(QRectF(0, 0, 50, 50));
    window.contentView()->addSubview(other);
    grid->setNextKeyView(other);
    other->setNextKeyView(grid);
    ASSERT_TRUE(window.makeFirstResponder(grid));
    Event tab(EventType::KeyDown);
    tab.setCharacters(QStringLiteral("\t"));
    tab.setCharactersIgnoringModifiers(QStringLiteral("\t"));
    grid->keyDown(tab);
    EXPECT_EQ(window.firstResponder(), other);

    ASSERT_TRUE(window.makeFirstResponder(grid));
    Event backTab = tab;
    backTab.setModifierFlags(ShiftKeyMask);
    // Shift-Tab is sent as the back-tab character with the shift flag; in a two-view loop both
    // directions land on other.
    backTab.setCharacters(QString(QChar(KeyCharacter::BackTab)));
    backTab.setCharactersIgnoringModifiers(QString(QChar(KeyCharacter::BackTab)));
    grid->keyDown(backTab);
    EXPECT_EQ(window.firstResponder(), other);
}

TEST_F(TileGridHostTest, ARectangleInATileMapsToTheView)
{
    bindItems(12);
    grid->controller()->setScrollOffset(30);
    QZCollectionItemLayer* tile = grid->layerRepresentingItem(content->arrangedObjects().at(6).get());
    ASSERT_TRUE(tile);
    const QRectF inView = grid->convertRectFromLayer(QRectF(10, 20, 30, 40), tile);
    // Converting a rectangle from a tile adds the tile's frame origin: (10, 20) becomes its frame
    // x + 10, frame y + 20 with the same size.
    EXPECT_EQ(inView, QRectF(tile->frame().x() + 10, tile->frame().y() + 20, 30, 40));
    EXPECT_TRUE(grid->isOpaque());
    EXPECT_TRUE(grid->acceptsFirstResponder());
    // One tracking area over the bounds, replaced on every update.
    grid->updateTrackingAreas();
    // Two updates still leave one area covering the bounds, so each update replaces the old area
    // instead of adding one.
    grid->updateTrackingAreas();
    ASSERT_EQ(grid->trackingAreas().size(), 1u);
    EXPECT_EQ(grid->trackingAreas().front()->rect(), grid->bounds());
}
