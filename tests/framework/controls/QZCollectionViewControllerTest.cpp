/*
 * Tests QZCollectionViewController on its own, driving a 500 × 400 view with a recording delegate
 * and an array controller as bound content. Each test sets sizes, spacing or section identifiers
 * first, then binds "content" to "arrangedObjects", which runs the first layout pass. It then
 * checks the tile layers found in the container, the delegate's recorded calls and the
 * controller's layout numbers. The areas covered are bindings, section splitting, batched updates,
 * badges, layout arithmetic, pinned headers, layer reuse across scrolling and rendered pixels.
 */
#include "CollectionViewTestSupport.h"

#include "support/LogCapture.h"
#include "MarkerTestSupport.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <set>

using namespace platform;
using tarvik::test::makeObjects;
using tarvik::test::RecordingGridDelegate;

namespace {

// The fixture's member order matters: view is declared before grid, so its address and bounds are
// ready when grid is built. Members are destroyed in reverse order, so delegate goes before grid,
// which is why TearDown clears the delegate pointer.
class CollectionGridTest : public ::testing::Test {
protected:
    QZCollectionView view{QRectF(0, 0, 500, 400)};
    std::shared_ptr<QZCollectionViewController> grid =
        std::make_shared<QZCollectionViewController>(&view, nullptr, view.bounds());
    RecordingGridDelegate delegate;
    std::shared_ptr<QZArrayController> content = std::make_shared<QZArrayController>();

    void SetUp() override
    {
        grid->setDelegate(&delegate);
        // The container bounds are set inside a ScopedTransaction built with true (named
        // noAnimation), so the container matches the view before any test binds content.
        ScopedTransaction noAnimation(true);
        grid->containerLayer()->setBounds(view.bounds());
    }
    void TearDown() override { grid->setDelegate(nullptr); }

    void bindItems(qsizetype count, QSizeF size = QSizeF(100, 50), QSizeF spacing = QSizeF(10, 10))
    {
        // Size and spacing are set before binding because the bind itself runs the first layout
        // pass.
        grid->setItemSize(size);
        grid->setItemSpacing(spacing);
        content->setContent(makeObjects(count));
        grid->bind("content", content, "arrangedObjects");
    }
    // Tile layers present in the container.
    std::vector<QZCollectionItemLayer*> tileLayers() const
    {
        std::vector<QZCollectionItemLayer*> layers;
        // The dynamic_cast keeps only tile layers, skipping other container sublayers such as the
        // scroller.
        for (const LayerRef& layer : grid->containerLayer()->sublayers())
            if (auto* tile = dynamic_cast<QZCollectionItemLayer*>(layer.get()))
                layers.push_back(tile);
        return layers;
    }
    // Tiles in view; those prepared below it are hidden.
    std::set<qsizetype> shownIndexes(bool hidden = false) const
    {
        std::set<qsizetype> indexes;
        for (QZCollectionItemLayer* layer : tileLayers())
            if (layer->isHidden() == hidden)
                indexes.insert(layer->representedObjectIndex());
        return indexes;
    }
    std::set<qsizetype> visibleIndexes() const
    {
        const auto indexes = grid->visibleItemIndexes();
        // visibleItemIndexes() may return nothing, for example with empty content; that case
        // becomes an empty set.
        return indexes ? std::set<qsizetype>(indexes->indexes().begin(), indexes->indexes().end()) : std::set<qsizetype>();
    }
    // The top edge of the tile showing an index; NaN when it has none.
    double tileTop(qsizetype index) const
    {
        for (QZCollectionItemLayer* layer : tileLayers())
            if (layer->representedObjectIndex() == index)
                return layer->position().y() + layer->bounds().height();
        // NaN never compares equal, so an EXPECT_DOUBLE_EQ on a missing tile fails instead of
        // matching by chance.
        return std::nan("");
    }
    // The range is half-open: range(0, 3) is {0, 1, 2}.
    static std::set<qsizetype> range(qsizetype from, qsizetype to)
    {
        std::set<qsizetype> set;
        for (qsizetype i = from; i < to; ++i)
            set.insert(i);
        return set;
    }
};

} // namespace

// Model and bindings ------------------------------------------------------------------------

TEST_F(CollectionGridTest, StartsWithTheDefaultsOfItsLayersAndFlags)
{
    EXPECT_TRUE(grid->drawsBackground());
    EXPECT_FALSE(grid->requiresSelection());
    EXPECT_TRUE(grid->supportsMultiSelection());
    EXPECT_FALSE(grid->centersContent());
    EXPECT_TRUE(grid->pinSectionsToTop());
    EXPECT_TRUE(grid->containerLayer()->masksToBounds());
    // The z order is tiles 5, badges 10, section headers 20, fades 30 and the scroller 50 on top.
    EXPECT_EQ(grid->topFadeLayer()->zPosition(), 30.0);
    EXPECT_EQ(grid->bottomFadeLayer()->zPosition(), 30.0);
    EXPECT_EQ(grid->scrollerLayer()->zPosition(), 50.0);
    EXPECT_EQ(grid->scrollerLayer()->superlayer(), grid->containerLayer().get());
    EXPECT_EQ(grid->scrollBarWidth(), 12.0);
}

TEST_F(CollectionGridTest, EmptyContentGivesNoTilesAndNoDisplayOrBadgeCalls)
{
    bindItems(0);
    EXPECT_EQ(grid->numberOfItemLayers(), 0);
    EXPECT_TRUE(tileLayers().empty());
    EXPECT_TRUE(delegate.displayed.empty());
    EXPECT_TRUE(delegate.badgesAsked.empty());
    // With no tiles there is no visible index set at all, not an empty one.
    EXPECT_FALSE(grid->visibleItemIndexes());
}

TEST_F(CollectionGridTest, RebindingRemovesEveryTileWithOneRemovalEach)
{
    bindItems(40);
    auto before = shownIndexes();
    ASSERT_FALSE(before.empty());
    // Hidden tiles prepared below the view also get a removal call, so they join the expected set.
    before.merge(shownIndexes(true));
    auto other = std::make_shared<QZArrayController>();
    other->setContent(makeObjects(3));
    grid->bind("content", other, "arrangedObjects");
    // A multiset is used so that a second removal call for the same index would make the
    // comparison fail.
    std::multiset<qsizetype> removed;
    for (const auto& call : delegate.removed)
        removed.insert(call.index);
    EXPECT_EQ(removed, std::multiset<qsizetype>(before.begin(), before.end()));
    EXPECT_EQ(shownIndexes(), range(0, 3));

    EXPECT_EQ(grid->infoForBinding("content").value(ObservedKeyPathKey).toString(), "arrangedObjects");
    EXPECT_TRUE(grid->infoForBinding("value").isEmpty());
    grid->unbind("content");
    EXPECT_TRUE(tileLayers().empty());
    EXPECT_TRUE(grid->infoForBinding("content").isEmpty());
    // Unbinding a key that is not bound must not throw or log a failure.
    grid->unbind("content"); // unbinding what is not bound does nothing
}

TEST_F(CollectionGridTest, TilesAreKeyedByIdentity)
{
    grid->setItemSize(QSizeF(100, 50));
    const QList<ObjectRef> objects = makeObjects(3);
    // Two distinct objects get two tiles; one object listed twice, one tile at its later index.
    content->setContent({objects[0], objects[1], objects[2], objects[0]});
    grid->bind("content", content, "arrangedObjects");
    EXPECT_EQ(grid->numberOfItemLayers(), 3);
    EXPECT_EQ(grid->layerRepresentingItem(objects[0].get())->representedObjectIndex(), 3);
    EXPECT_EQ(grid->layerRepresentingItem(objects[1].get())->representedObjectIndex(), 1);
    // An object that is not in the content has no tile.
    EXPECT_EQ(grid->layerRepresentingItem(std::make_shared<Object>().get()), nullptr);
}

TEST_F(CollectionGridTest, SectionsStartWhereTheIdentifierChanges)
{
    grid->setSupportsSections(true);
    // A section starts at every change of identifier, even a change back: 7,7,9,7 gives starts 0,
    // 2 and 3, so the last 7 does not rejoin section 0.
    delegate.sectionIdentifiers = {7, 7, 9, 7};
    bindItems(4);
    ASSERT_TRUE(grid->sectionIndexes());
    EXPECT_EQ(*grid->sectionIndexes(), IndexSet({0, 2, 3}));
    // itemIndexForSectionIndex maps a section to the index of its first item.
    EXPECT_EQ(grid->itemIndexForSectionIndex(1), 2);
    EXPECT_EQ(grid->itemIndexForSectionIndex(2), 3);

    grid->setSupportsSections(false);
    EXPECT_FALSE(grid->sectionIndexes());
}

TEST_F(CollectionGridTest, ContentChangesInABatchUpdateOnceAtItsEnd)
{
    grid->setSupportsSections(true);
    bindItems(5);
    delegate.reset();
    // Batches nest, so two begins need two finishes. Each content update adds one to
    // delegate.enumerations.
    grid->beginChangingContent();
    grid->beginChangingContent();
    content->addObject(std::make_shared<Object>());
    content->addObject(std::make_shared<Object>());
    // The inner finish only lowers the depth, so no update runs yet.
    grid->finishedChangingContent();
    EXPECT_EQ(delegate.enumerations, 0);
    grid->finishedChangingContent();
    EXPECT_EQ(delegate.enumerations, 1);
    EXPECT_EQ(grid->numberOfItemLayers(), 7);

    // Outside a batch every change updates.
    content->addObject(std::make_shared<Object>());
    EXPECT_EQ(delegate.enumerations, 2);
}

TEST_F(CollectionGridTest, AnUnbalancedEndOfBatchLeavesLaterChangesWorking)
{
    grid->setSupportsSections(true);
    bindItems(5);
    delegate.reset();
    tarvik::test::LogCapture log;
    // A finish with no begin keeps the counter at 0 rather than going negative. It logs one line,
    // still updates once, and later changes keep updating.
    grid->finishedChangingContent();
    EXPECT_EQ(grid->contentUpdateCounter(), 0);
    EXPECT_EQ(delegate.enumerations, 1);
    EXPECT_EQ(log.lines.size(), 1);
    content->addObject(std::make_shared<Object>());
    EXPECT_EQ(delegate.enumerations, 2);
    EXPECT_EQ(grid->numberOfItemLayers(), 6);
}

TEST_F(CollectionGridTest, ANoticeBeforeARearrangementIsSkipped)
{
    grid->setSupportsSections(true);
    bindItems(5);
    delegate.reset();
    // With willRearrangeLater set, the notice from addObject is ignored and the tile count stays
    // at 5 until rearrangeObjects sends its own notice.
    content->setWillRearrangeLater(true);
    content->addObject(std::make_shared<Object>());
    EXPECT_EQ(delegate.enumerations, 0);
    EXPECT_EQ(grid->numberOfItemLayers(), 5);
    content->rearrangeObjects();
    EXPECT_EQ(delegate.enumerations, 1);
    EXPECT_EQ(grid->numberOfItemLayers(), 6);
}

TEST_F(CollectionGridTest, ContentThatIsNoListOrNoKeyGivesNoTiles)
{
    grid->setItemSize(QSizeF(100, 50));
    content->setContent(makeObjects(4));
    tarvik::test::LogCapture log;
    // Binding to a key whose value is not a list ("selectionIndexes") or to a missing key yields
    // zero tiles. Rebinding to arrangedObjects afterwards gives all 4.
    for (const QString keyPath : {QStringLiteral("selectionIndexes"), QStringLiteral("noSuchKey")}) {
        grid->bind("content", content, keyPath);
        EXPECT_EQ(grid->numberOfItemLayers(), 0) << keyPath.toStdString();
    }
    grid->bind("content", content, "arrangedObjects");
    EXPECT_EQ(grid->numberOfItemLayers(), 4);
}

TEST_F(CollectionGridTest, BadgesAndTheirTextAttributes)
{
    // Index 1 gets "3", index 2 an empty string and the rest a null QString. Only index 1 gets a
    // marker, so empty text also means no badge.
    delegate.badge = [](qsizetype index) { return index == 1 ? QStringLiteral("3") : index == 2 ? QStringLiteral("") : QString(); };
    bindItems(3);
    const QList<QZCollectionViewItem*> items = grid->items();
    for (QZCollectionViewItem* item : items) {
        const auto& layer = item->layer();
        EXPECT_EQ(layer->zPosition(), 5.0);
        EXPECT_TRUE(layer->masksToBounds());
        EXPECT_EQ(layer->anchorPoint(), QPointF(0, 0));
        EXPECT_EQ(item->badgeMarker() != nullptr, layer->representedObjectIndex() == 1);
        if (item->badgeMarker()) {
            EXPECT_EQ(item->badgeMarker()->badgeText(), "3");
            EXPECT_EQ(item->badgeMarker()->layerZPosition(), 10.0);
            EXPECT_EQ(item->badgeMarker()->layer()->superlayer(), layer.get());
            // It overhangs the tile's top-left corner.
            const QRectF frame = item->badgeMarker()->layer()->frame();
            EXPECT_LT(frame.left(), 0.0);
            // Together with a negative left edge, this shows the badge reaching past the tile's
            // left and top edges.
            EXPECT_GT(frame.bottom(), layer->bounds().height() - frame.height());
        }
    }

    // All four bubble states share one text attribute set and one shadow set: bold white
    // tail-truncated text over a black shadow of the same point size.
    const TextAttributes text = grid->markerBubbleNormalTextAttributes();
    const TextAttributes shadow = grid->markerBubbleNormalTextShadowAttributes();
    for (const TextAttributes& a : {grid->markerBubbleAttentionTextAttributes(), grid->markerBubbleSelectedTextAttributes(),
                                    grid->markerBubbleBackgroundTextAttributes()})
        EXPECT_EQ(a, text);
    for (const TextAttributes& a : {grid->markerBubbleAttentionTextShadowAttributes(),
                                    grid->markerBubbleSelectedTextShadowAttributes(),
                                    grid->markerBubbleBackgroundTextShadowAttributes()})
        EXPECT_EQ(a, shadow);
    EXPECT_TRUE(text.font->isBold());
    EXPECT_EQ(text.effectiveParagraphStyle().lineBreakMode, LineBreakMode::TruncateTail);
    EXPECT_EQ(text.foregroundColor, Color::calibratedWhite(1.0, 1.0));
    EXPECT_EQ(shadow.foregroundColor, Color::calibratedWhite(0.0, 1.0));
    EXPECT_EQ(text.font->pointSize(), shadow.font->pointSize());
}

TEST_F(CollectionGridTest, SectionHeadersBlurWhatLiesBelowAndNeverAnimate)
{
    grid->setSupportsSections(true);
    delegate.sectionIdentifiers = {1, 1, 2};
    // headerHeights maps a section index to its header height.
    delegate.headerHeights = {{0, 30}, {1, 30}};
    bindItems(3);
    QZCollectionViewSection* section = grid->sectionWithIndex(0);
    ASSERT_TRUE(section);
    const auto& layer = section->layer();
    EXPECT_EQ(layer->zPosition(), 20.0);
    EXPECT_TRUE(layer->masksToBounds());
    ASSERT_EQ(layer->backgroundFilters().size(), 1u);
    // The header blurs the tiles scrolling beneath it with a gaussian blur of 12.
    EXPECT_EQ(layer->backgroundFilters()[0], LayerFilter::gaussianBlur(12.0));
    // With no actions for these keys, header moves while pinning happen at once instead of
    // animating.
    for (const char* key : {"contents", "position", "bounds"})
        EXPECT_EQ(layer->actionForKey(key), nullptr) << key;
    EXPECT_EQ(layer->representedObjectIndex(), 0);
}

TEST_F(CollectionGridTest, TilesDrawWhetherTheBoundSelectionHoldsThem)
{
    bindItems(6);
    // Once selectionIndexes is bound, each draw call reports whether its index is in the
    // selection; delegate.drawn records (index, selected) pairs.
    grid->bind("selectionIndexes", content, "selectionIndexes");
    content->setSelectionIndexes(IndexSet{2, 4});
    delegate.drawn.clear();
    for (QZCollectionItemLayer* layer : tileLayers())
        layer->displayIfNeeded();
    std::set<std::pair<qsizetype, bool>> drawn(delegate.drawn.begin(), delegate.drawn.end());
    EXPECT_EQ(drawn, (std::set<std::pair<qsizetype, bool>>{{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}}));
    for (QZCollectionItemLayer* layer : tileLayers())
        EXPECT_EQ(layer->drawCounter(), 1);

    grid->unbind("selectionIndexes");
    EXPECT_TRUE(grid->infoForBinding("selectionIndexes").isEmpty());
    // After unbinding, the controller holds no selection.
    EXPECT_FALSE(grid->selectionIndexes());
}

// Layout ------------------------------------------------------------------------------------

TEST_F(CollectionGridTest, ColumnsFollowTheWidthLessTheScrollBar)
{
    bindItems(10);
    EXPECT_EQ(grid->columns(), 4); // trunc((500 - 12 + 10) / 110)
    // 10 items in 4 columns: 3 rows of 50 and 2 gaps of 10.
    EXPECT_DOUBLE_EQ(grid->totalHeightNeeded(), 170.0);
    EXPECT_EQ(grid->visibleRows(), 6); // trunc((400 + 10) / 60)
    EXPECT_EQ(grid->rows(), 8);

    // A zero item size is clamped to one column, one row and one visible row, and it produces no
    // tile layers.
    grid->setItemSize(QSizeF(0, 0));
    grid->updateItemLayers(false);
    EXPECT_EQ(grid->columns(), 1);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->visibleRows(), 1);
    EXPECT_EQ(grid->numberOfItemLayers(), 0);
}

TEST_F(CollectionGridTest, EverySectionStartsANewRow)
{
    grid->setSupportsSections(true);
    delegate.sectionIdentifiers = {1, 1, 1, 1, 1, 2, 2};
    delegate.headerHeights = {{0, 20}, {1, 20}};
    grid->setSectionTopSpacing(6);
    grid->setSectionBottomSpacing(4);
    bindItems(7);
    // Section 0: header 20 + 4, two rows; section 1: header 20 + 6 + 4, one row.
    EXPECT_DOUBLE_EQ(grid->totalHeightNeeded(), 24 + 2 * 60 + 30 + 60);
    // Item 4 opens the second row of section 0, one 60-point row below item 0.
    EXPECT_DOUBLE_EQ(tileTop(4), tileTop(0) - 60);
    // Item 5 starts section 1 on a fresh row although row 2 has free columns, so it sits one row
    // plus the 30-point section gap lower.
    EXPECT_DOUBLE_EQ(tileTop(5), tileTop(4) - 60 - 30);
    // The first tile of a section is always in column 0.
    EXPECT_EQ(grid->layerRepresentingItem(content->arrangedObjects()[5].get())->position().x(), 0.0);
}

TEST_F(CollectionGridTest, CentringMovesTheTilesIntoTheMiddle)
{
    grid->setCentersItemsVerticallyIfPossible(true);
    grid->setCentersContent(true);
    bindItems(3);
    // One row of 50 in 400 points rises by trunc(350 / 2); four columns leave 58 points across.
    EXPECT_EQ(grid->itemsContentRect(), QRectF(0, 175, 488, 50));
    // The tile top is 175 + 50 = 225.
    EXPECT_DOUBLE_EQ(tileTop(0), 225.0);
    // Half of the 58 spare points, 29, goes to the left.
    EXPECT_DOUBLE_EQ(grid->layerRepresentingItem(content->arrangedObjects()[0].get())->position().x(), 29.0);
}

TEST_F(CollectionGridTest, TheFirstVisibleTileIsFoundByRowsAndSections)
{
    grid->setSupportsSections(true);
    delegate.sectionIdentifiers = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
    delegate.headerHeights = {{0, 30}, {1, 30}};
    bindItems(12);
    // Each case gives a scroll offset, the expected first visible item, the points the offset
    // reaches into that row or header, and the section it falls in.
    struct Case {
        double offset;
        qsizetype first;
        double leftOver;
        qsizetype section;
    };
    // Headers of 30, rows of 60; section 0 holds 5 tiles (2 rows), section 1 holds 7 (2 rows).
    for (const Case& c : {Case{10, 0, 10, 0}, Case{95, 4, 5, 0}, Case{160, 5, 10, 1}, Case{170, 5, 20, 1},
                          Case{260, 9, 20, 1}, Case{1000, 12, 700, 2}}) {
        double leftOver = -1;
        qsizetype section = -1;
        EXPECT_EQ(grid->firstVisibleItemIndexForScrollOffset(c.offset, 12, &leftOver, &section), c.first) << c.offset;
        EXPECT_DOUBLE_EQ(leftOver, c.leftOver) << c.offset;
        EXPECT_EQ(section, c.section) << c.offset;
    }
    double leftOver = -1;
    qsizetype section = -1;
    // With a count of 0, the result is item 0 in section 0 whatever the offset.
    EXPECT_EQ(grid->firstVisibleItemIndexForScrollOffset(50, 0, &leftOver, &section), 0);
    EXPECT_EQ(section, 0);
}

TEST_F(CollectionGridTest, RowsAboveTheFirstStillShowInTheTopMargin)
{
    // A 40-point top margin puts the tile area's top edge at 400 − 40 = 360.
    grid->setContentSpacing(QZEdgeInsets{.left = 5, .right = 5, .top = 40, .bottom = 0});
    bindItems(200);
    const QRectF content = grid->itemsContentRect();
    EXPECT_DOUBLE_EQ(tileTop(0), content.bottom()); // the top edge of the tile area
    EXPECT_DOUBLE_EQ(content.bottom(), 360.0);

    grid->setScrollOffset(90); // one and a half rows
    // At offset 90, row 1 (item 4) has its top at 390.
    EXPECT_DOUBLE_EQ(tileTop(4), 360.0 + 90 - 60);
    // Row 0 shows in the top margin (its foot at 400 - 40 + 90 - 50 = 400), so it is placed too.
    EXPECT_DOUBLE_EQ(tileTop(0), 360.0 + 90);
    EXPECT_TRUE(shownIndexes().count(0));
    grid->setScrollOffset(200); // row 1's foot at 360 + 200 - 110 = 450: above the view
    EXPECT_FALSE(shownIndexes().count(4));
    // Row 2 (item 8) still reaches into the view.
    EXPECT_TRUE(shownIndexes().count(8));
}

TEST_F(CollectionGridTest, APinnedHeaderStaysOnTopUntilItsLastRowPushesItUp)
{
    grid->setSupportsSections(true);
    grid->setContentSpacing(QZEdgeInsets{.left = 0, .right = 0, .top = 20, .bottom = 0});
    // Section 0 gets 24 items (6 rows of 4) and section 1 gets the remaining 16.
    delegate.sectionIdentifiers.assign(40, 1);
    for (size_t i = 24; i < 40; ++i)
        delegate.sectionIdentifiers[i] = 2;
    delegate.headerHeights = {{0, 30}, {1, 30}};
    bindItems(40);
    const auto headerTop = [&](qsizetype k) {
        QZCollectionViewSection* s = grid->sectionWithIndex(k);
        // The value is NaN when the section has no header layer or is not visible, so the double
        // comparisons fail.
        return s && grid->isSectionVisibileWithIndex(k) ? s->layer()->position().y() + s->layer()->bounds().height()
                                                         : std::nan("");
    };
    // The pinned position is 400 minus the 20-point top margin.
    EXPECT_DOUBLE_EQ(headerTop(0), 380.0);
    // Section 0 has 6 rows (360 points after its 30-point header).
    for (double offset : {50.0, 150.0, 300.0}) {
        grid->setScrollOffset(offset);
        EXPECT_DOUBLE_EQ(headerTop(0), 380.0) << offset; // pinned below the top margin
    }
    // Once its last row is the first row in view, the header's foot stays on that row's foot.
    grid->setScrollOffset(340);
    EXPECT_DOUBLE_EQ(headerTop(0), 380.0);
    grid->setScrollOffset(360);
    const double lastRowTop = tileTop(20);
    ASSERT_FALSE(std::isnan(lastRowTop));
    EXPECT_DOUBLE_EQ(headerTop(0) - 30, lastRowTop - 50);
    EXPECT_GT(headerTop(0), 380.0);
    // Offset 420 is past section 0's 390 points (header plus rows), so section 1's header is now
    // the one pinned at 380.
    grid->setScrollOffset(420);
    EXPECT_DOUBLE_EQ(headerTop(1), 380.0);
}

TEST_F(CollectionGridTest, APassKeepsLayersForThePlacedTilesOnlyAndReusesThoseThatLeave)
{
    bindItems(1000);
    // Rows start at 0, 60, …, 360, so 7 rows of 4 (28 tiles) touch the 400-point view.
    EXPECT_EQ(shownIndexes(), range(0, 28)); // 7 rows of 4 reach into the 400-point view
    EXPECT_EQ(visibleIndexes(), range(0, 28));
    // Two more rows wait hidden below the view; a first pass, which draws a whole screen
    // anyway, draws them all.
    EXPECT_EQ(shownIndexes(true), range(28, 36));
    // Every layer in the container is counted by numberOfItemLayers, with no stray or leaked
    // layers.
    EXPECT_EQ(static_cast<qsizetype>(tileLayers().size()), grid->numberOfItemLayers());
    for (QZCollectionItemLayer* layer : tileLayers())
        if (layer->isHidden())
            EXPECT_EQ(layer->drawCounter(), 1) << layer->representedObjectIndex();
        else
            layer->displayIfNeeded();

    delegate.reset();
    // Scrolling one row pushes row 0 (items 0–3) out. Its 4 layers are reused for the new hidden
    // row 36–39, so the layer count stays at 36.
    grid->setScrollOffset(60); // one row
    EXPECT_EQ(shownIndexes(), range(4, 32));
    EXPECT_EQ(shownIndexes(true), range(32, 40));
    EXPECT_EQ(delegate.removed.size(), 4u);
    EXPECT_EQ(delegate.displayed.size(), 4u);
    EXPECT_EQ(grid->reusedLayers(), 4);
    EXPECT_EQ(static_cast<qsizetype>(tileLayers().size()), 36);
    // The row that came into view was drawn before; of the new row below, one tile per pass.
    qsizetype drawnBelow = 0;
    for (QZCollectionItemLayer* layer : tileLayers())
        if (layer->representedObjectIndex() >= 36)
            drawnBelow += layer->drawCounter();
        else
            EXPECT_EQ(layer->drawCounter(), 1) << layer->representedObjectIndex();
    EXPECT_EQ(drawnBelow, 1);
    // Each of the three small scrolls draws one more tile of the hidden row, so after them every
    // layer has drawn exactly once.
    grid->setScrollOffset(61);
    grid->setScrollOffset(62);
    grid->setScrollOffset(63);
    for (QZCollectionItemLayer* layer : tileLayers())
        EXPECT_EQ(layer->drawCounter(), 1) << layer->representedObjectIndex();

    // A jump far away: every tile loses its layer once and the layers go to the new tiles.
    delegate.reset();
    // At 6000 no current tile stays in range, so all 36 layers (items 4–39) get a removal, and
    // each is then found again through its new item.
    grid->setScrollOffset(6000);
    EXPECT_EQ(delegate.removed.size(), 36u);
    std::set<qsizetype> removed;
    for (const auto& call : delegate.removed)
        removed.insert(call.index);
    EXPECT_EQ(removed, range(4, 40));
    EXPECT_EQ(static_cast<qsizetype>(tileLayers().size()), grid->numberOfItemLayers());
    for (QZCollectionItemLayer* layer : tileLayers())
        EXPECT_EQ(grid->layerRepresentingItem(content->arrangedObjects()[layer->representedObjectIndex()].get()), layer);
}

TEST_F(CollectionGridTest, ALayoutPassTellsTheDelegateWhenItsTransactionCompletes)
{
    bindItems(10);
    delegate.completedTransactions = 0;
    grid->setScrollOffset(0);
    // The transaction is flushed and queued events are processed so that the completion callback
    // has a chance to reach the delegate.
    Transaction::flush();
    QCoreApplication::processEvents();
    EXPECT_GE(delegate.completedTransactions, 1);
}

// Pictures ----------------------------------------------------------------------------------

namespace {

QImage renderGrid(QZCollectionViewController& grid)
{
    // The container is rendered at scale 1.0 over white, at its own bounds size.
    return LayerRenderer::renderToImage(*grid.containerLayer(), grid.containerLayer()->bounds().size(), 1.0, Qt::white);
}

} // namespace

TEST_F(CollectionGridTest, TheRenderedGridShowsExactlyThePlacedTiles)
{
    grid->setContentSpacing(QZEdgeInsets{.left = 10, .right = 10, .top = 10, .bottom = 10});
    bindItems(60);
    // At offset 95, row 0's foot is at 400 − 10 + 95 − 50 = 435, above the view, so the first
    // placed tile is 4.
    grid->setScrollOffset(95);
    const QImage image = renderGrid(*grid);
    const auto placed = shownIndexes();
    // Every tile centre inside the view shows its own colour; no other tile is drawn.
    for (QZCollectionItemLayer* layer : tileLayers()) {
        // The sample point is 10 points in from the tile's corner, not its true centre; tiles
        // whose point falls outside 0–400 are skipped.
        const QPointF centre = layer->position() + QPointF(10, 10);
        if (centre.y() < 0 || centre.y() > 400)
            continue;
        const QColor expected = RecordingGridDelegate::colourOfIndex(layer->representedObjectIndex()).toQColor();
        const QColor seen = tarvik::test::pixelAt(image, 1.0, centre);
        // A tolerance of 3 allows for blending; only red and green are compared.
        EXPECT_NEAR(seen.red(), expected.red(), 3) << layer->representedObjectIndex();
        EXPECT_NEAR(seen.green(), expected.green(), 3);
    }
    EXPECT_EQ(*placed.begin(), 4);
    // The others wait wholly below the view.
    for (QZCollectionItemLayer* layer : tileLayers())
        if (!placed.contains(layer->representedObjectIndex()))
            EXPECT_LT(layer->position().y() + layer->bounds().height(), 0.0) << layer->representedObjectIndex();
}

TEST_F(CollectionGridTest, ScreenshotOfSectionsWithAPinnedHeaderOverBlurredTiles)
{
    grid->setSupportsSections(true);
    grid->setContentSpacing(QZEdgeInsets{.left = 10, .right = 10, .top = 10, .bottom = 10});
    grid->setSectionBottomSpacing(6);
    grid->setSectionTopSpacing(10);
    delegate.sectionIdentifiers.assign(30, 1);
    for (size_t i = 10; i < 30; ++i)
        delegate.sectionIdentifiers[i] = 2;
    delegate.headerHeights = {{0, 32}, {1, 32}};
    // Every fifth tile, starting at index 2, gets a numeric badge.
    delegate.badge = [](qsizetype index) { return index % 5 == 2 ? QString::number(index * 3 % 17 + 1) : QString(); };
    bindItems(30, QSizeF(100, 70), QSizeF(10, 10));
    grid->setScrollOffset(60); // the first header pinned over the second row of tiles
    const QImage image = renderGrid(*grid);
    // The screenshot directory is created first because saving fails if it is missing.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("controls-tile-grid-sections.png")));
    EXPECT_TRUE(grid->isSectionVisibileWithIndex(0));
}
