/*
 * Checks the tile grid's selection handling through the shared fixture, sized so that four
 * 100-point columns fit: arrow, Home, End, Space and page keys; clicks with Shift, Command and
 * toggle mode; required and single selection; repair of a bound selection that names missing
 * items; delivery of mouse events to the delegate in tile coordinates; and hit testing. Each test
 * checks the selection in two places: the bound value the grid writes into (selection->selection,
 * with selection->writes counting writes) and what the grid itself reports or draws.
 */
#include "TileGridFixture.h"

#include "support/LogCapture.h"

using namespace platform;
using tarvik::test::indexes;

namespace {

// Four columns of 100-point tiles, all rows in view.
class TileGridSelectionTest : public tarvik::test::TileGridFixture {
protected:
    void SetUp() override
    {
        TileGridFixture::SetUp();
        resize(QSizeF(412, 400));
    }
    // Returns the bound value as it was stored, which can differ from the grid's own repaired
    // copy.
    IndexSet selected() const { return selection->selection; }
};

} // namespace

// With four columns and ten items, the rows are 0–3, 4–7 and 8–9. Down from 5 gives 9, and down
// from 7 is clamped to the last item, 9. With sections, items 6 and up begin new rows, so down
// from 5 (second row, column 1) lands on 7.
TEST_F(TileGridSelectionTest, KeyStepsMoveByRowsAndSectionsAndGoOnWhereTheyLeadNowhere)
{
    const struct {
        qsizetype items;
        bool sections;
        qsizetype from;
        char16_t key;
        qsizetype expected; // -1: unchanged and not handled
    } cases[] = {
        {10, false, 9, FunctionKey::DownArrow, -1}, {10, false, 5, FunctionKey::DownArrow, 9},
        {10, false, 7, FunctionKey::DownArrow, 9},  {10, false, 2, FunctionKey::UpArrow, 0},
        {10, false, 0, FunctionKey::UpArrow, -1},   {12, true, 5, FunctionKey::DownArrow, 7},
        {12, true, 7, FunctionKey::UpArrow, 5},     {10, false, 0, FunctionKey::LeftArrow, -1},
        {10, false, 4, FunctionKey::RightArrow, 5}, {10, false, 9, FunctionKey::RightArrow, -1},
        {10, false, 4, FunctionKey::Home, 0},       {10, false, 4, FunctionKey::End, 9},
    };
    for (const auto& c : cases) {
        view.setSupportsSections(c.sections);
        // The first six items get section 0 and the rest section 1; this only matters when
        // sections are on.
        delegate.sectionIdentifiers.assign(static_cast<size_t>(c.items), 0);
        for (size_t i = 6; i < delegate.sectionIdentifiers.size(); ++i)
            delegate.sectionIdentifiers[i] = 1;
        bindItems(c.items);
        selection->set(indexes({c.from}));
        const bool handled = grid.keyDown(key(c.key, NumericPadKeyMask | FunctionKeyMask));
        EXPECT_EQ(handled, c.expected >= 0) << c.from << " key " << int(c.key);
        EXPECT_EQ(selected(), indexes({c.expected >= 0 ? c.expected : c.from})) << c.from;
    }
    // Arrows without the keypad flag, other keys and an empty grid go on.
    bindItems(10);
    selection->set(indexes({5}));
    EXPECT_FALSE(grid.keyDown(key(FunctionKey::DownArrow)));
    EXPECT_FALSE(grid.keyDown(key(u'a')));
    // In an empty grid, every one of these keys goes unhandled.
    bindItems(0);
    for (char16_t k : {FunctionKey::DownArrow, FunctionKey::UpArrow, FunctionKey::Home, FunctionKey::End})
        EXPECT_FALSE(grid.keyDown(key(k, NumericPadKeyMask))) << int(k);
}

TEST_F(TileGridSelectionTest, ArrowsWithoutASelectionStartAtEitherEnd)
{
    bindItems(10);
    // With nothing selected, Down selects the first tile and Up the last.
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::DownArrow, NumericPadKeyMask)));
    EXPECT_EQ(selected(), indexes({0}));
    selection->set({});
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::UpArrow, NumericPadKeyMask)));
    EXPECT_EQ(selected(), indexes({9}));
    // Shift extends from the anchor.
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::LeftArrow, NumericPadKeyMask | ShiftKeyMask)));
    EXPECT_EQ(selected(), indexes({8, 9}));
}

TEST_F(TileGridSelectionTest, ClicksSelectWithShiftRangesAndCtrlToggles)
{
    bindItems(12);
    click(centreOf(3));
    EXPECT_EQ(selected(), indexes({3}));
    click(centreOf(8), ShiftKeyMask);
    EXPECT_EQ(selected(), indexes({3, 4, 5, 6, 7, 8}));
    // A Shift-click inside the current range leaves both the range and the anchor at 3 unchanged.
    click(centreOf(5), ShiftKeyMask);
    EXPECT_EQ(selected(), indexes({3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(grid.lastSelectionIndex(), 3);
    // Ctrl stands for Command: it toggles one tile.
    click(centreOf(4), CommandKeyMask);
    EXPECT_EQ(selected(), indexes({3, 5, 6, 7, 8}));
    click(centreOf(10), CommandKeyMask);
    EXPECT_EQ(selected(), indexes({3, 5, 6, 7, 8, 10}));
    click(centreOf(1));
    EXPECT_EQ(selected(), indexes({1}));
}

TEST_F(TileGridSelectionTest, RequiredSelectionsSingleSelectionAndToggleMode)
{
    bindItems(12);
    view.setRequiresSelection(true);
    click(centreOf(2));
    // Command-clicking the only selected tile must not even write the bound value when a selection
    // is required.
    const int writes = selection->writes;
    click(centreOf(2), CommandKeyMask);
    EXPECT_EQ(selection->writes, writes);
    EXPECT_EQ(selected(), indexes({2}));
    // Three rows fill y 100–400 of the 400-point view, so y 20 falls on no tile.
    click(QPointF(50, 20)); // below the last row
    EXPECT_EQ(selected(), indexes({2}));

    view.setRequiresSelection(false);
    view.setSelectionToggleMode(true);
    click(centreOf(5));
    EXPECT_EQ(selected(), indexes({2, 5}));
    // In toggle mode, a plain click removes a tile that is already selected.
    click(centreOf(2));
    EXPECT_EQ(selected(), indexes({5}));

    view.setSupportsMultiSelection(false);
    // With multi-selection off, Shift is ignored and only the clicked tile is selected.
    click(centreOf(7), ShiftKeyMask);
    EXPECT_EQ(selected(), indexes({7}));
    click(QPointF(50, 20));
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(TileGridSelectionTest, SpaceAndPageKeysScrollAPageOrStepByVisibleRows)
{
    resize(QSizeF(412, 250));
    bindItems(40); // ten rows, two visible
    // Offset 500 with 250-point pages, so Shift-Space goes back to 250 and Space returns to 500.
    grid.setScrollOffsetChecked(500);
    EXPECT_TRUE(grid.keyDown(key(KeyCharacter::Space, ShiftKeyMask)));
    EXPECT_EQ(grid.scrollAnimation()->endValue(), 250.0);
    settle();
    EXPECT_TRUE(grid.keyDown(key(KeyCharacter::Space)));
    EXPECT_EQ(grid.scrollAnimation()->endValue(), 500.0);
    settle();

    selection->set(indexes({1}));
    settle();
    // Two rows of four are in view, so PageDown moves the selection 8 items, from 1 to 9.
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::PageDown)));
    EXPECT_EQ(selected(), indexes({9}));

    view.setSupportsSections(true);
    bindItems(40);
    selection->set(indexes({1}));
    settle();
    const double before = grid.scrollOffset();
    // With sections on, PageDown scrolls further down but leaves the selection where it was.
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::PageDown)));
    EXPECT_EQ(selected(), indexes({1}));
    EXPECT_GT(grid.scrollAnimation()->endValue(), before);
}

TEST_F(TileGridSelectionTest, ABoundSelectionPastTheContentIsShownRepairedAndLoggedOnce)
{
    bindItems(10);
    tarvik::test::LogCapture log;
    // Index 50 is past the ten items, so the grid keeps only {2} and logs the removal once.
    selection->set(indexes({2, 50}));
    ASSERT_TRUE(grid.currentSelectionIndexes());
    EXPECT_EQ(*grid.currentSelectionIndexes(), indexes({2}));
    EXPECT_EQ(selected(), indexes({2, 50})); // the bound value is not rewritten
    EXPECT_EQ(log.lines.count("QZCollectionView: Selection contained invalid indexes, removed"), 1);
    render();
    // delegate.drawn records an (index, selected) pair for each tile drawn.
    const auto drawnSelected = std::count(delegate.drawn.begin(), delegate.drawn.end(), std::pair<qsizetype, bool>(2, true));
    EXPECT_GE(drawnSelected, 1);
}

TEST_F(TileGridSelectionTest, MouseEventsReachTheDelegateInTileCoordinates)
{
    bindItems(12);
    const QPointF origin = tile(5)->frame().topLeft();
    // Locations reach the delegate relative to the tile's frame origin, so +(10, 20) arrives as
    // (10, 20).
    view.mouseDown(mouse(EventType::LeftMouseDown, origin + QPointF(10, 20)));
    view.mouseDragged(mouse(EventType::LeftMouseDragged, origin + QPointF(250, 30)));
    view.mouseUp(mouse(EventType::LeftMouseUp, origin + QPointF(250, 30)));
    ASSERT_EQ(delegate.mouse.size(), 3u);
    EXPECT_EQ(delegate.mouse[0].kind, 'd');
    EXPECT_EQ(delegate.mouse[0].index, 5);
    EXPECT_EQ(delegate.mouse[0].location, QPointF(10, 20));
    EXPECT_TRUE(delegate.mouse[0].selected);
    // Dragging over other tiles selects nothing further; the release counts for the clicked tile.
    EXPECT_EQ(delegate.mouse[1].kind, 'g');
    EXPECT_EQ(delegate.mouse[1].location, QPointF(250, 30));
    EXPECT_EQ(delegate.mouse[2].kind, 'u');
    EXPECT_EQ(delegate.mouse[2].index, 5);
    EXPECT_EQ(selected(), indexes({5}));

    delegate.mouse.clear();
    // The centre of a 100-point tile arrives as (50, 50) in that tile's coordinates.
    view.mouseMoved(mouse(EventType::MouseMoved, centreOf(1)));
    view.mouseMoved(mouse(EventType::MouseMoved, centreOf(2)));
    view.mouseExited(Event(EventType::MouseExited));
    std::string kinds;
    for (const auto& m : delegate.mouse)
        kinds += m.kind;
    // The dragged tile is left first, then each tile as the mouse moves on; no event with those.
    EXPECT_EQ(kinds, "amama");
    EXPECT_EQ(delegate.mouse[0].index, 5);
    EXPECT_EQ(delegate.mouse[1].index, 1);
    EXPECT_EQ(delegate.mouse[1].location, QPointF(50, 50));
    EXPECT_EQ(delegate.mouse[4].index, 2);
}

TEST_F(TileGridSelectionTest, ALayerThatStandsForNoTileTakesNoDragAndNoRelease)
{
    bindItems(12);
    const QPointF at = centreOf(5);
    view.mouseDown(mouse(EventType::LeftMouseDown, at));
    // Index −1 marks a layer that stands for no tile; the grid then sends neither the drag nor the
    // release.
    tile(5)->setRepresentedObjectIndex(-1); // handed back to the pool in between
    delegate.mouse.clear();
    view.mouseDragged(mouse(EventType::LeftMouseDragged, at));
    view.mouseUp(mouse(EventType::LeftMouseUp, at));
    EXPECT_TRUE(delegate.mouse.empty());

    // Twelve items end at index 11, so 40 stands for no tile either.
    tile(6)->setRepresentedObjectIndex(40); // past the end
    view.mouseDown(mouse(EventType::LeftMouseDown, centreOf(6)));
    delegate.mouse.clear();
    view.mouseDragged(mouse(EventType::LeftMouseDragged, centreOf(6)));
    view.mouseUp(mouse(EventType::LeftMouseUp, centreOf(6)));
    EXPECT_TRUE(delegate.mouse.empty());
}

TEST_F(TileGridSelectionTest, HitTestingFindsTheScrollBarTrackHeadersAndTiles)
{
    view.setSupportsSections(true);
    delegate.headerHeights = {{0, 30}};
    bindItems(12);
    // The track answers at x 406 but not at x 401, which lies beside it.
    EXPECT_EQ(grid.layerAtPoint(QPointF(406, 200)), grid.scrollerLayer().get());
    EXPECT_EQ(grid.layerAtPoint(QPointF(401, 200)), nullptr); // beside the track
    // The view's coordinates grow upward, so the 30-point header sits at y 370–400, above the
    // tiles.
    EXPECT_TRUE(dynamic_cast<QZCollectionSectionLayer*>(grid.layerAtPoint(QPointF(50, 390))));
    EXPECT_EQ(grid.layerAtPoint(centreOf(3)), tile(3));
    EXPECT_EQ(grid.layerAtPoint(QPointF(50, 20)), nullptr);
}

TEST_F(TileGridSelectionTest, SelectingATileOutOfViewScrollsItIn)
{
    resize(QSizeF(412, 250));
    bindItems(40);
    // With no selection, End selects the last tile and scrolls to the maximum; Shift+Home then
    // extends the selection over all 40 tiles and scrolls back to 0.
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::End)));
    settle();
    EXPECT_EQ(grid.scrollOffset(), grid.scrollOffsetMax());
    EXPECT_TRUE(grid.keyDown(key(FunctionKey::Home, ShiftKeyMask)));
    settle();
    EXPECT_EQ(grid.scrollOffset(), 0.0);
    EXPECT_EQ(selected().count(), 40);
}
