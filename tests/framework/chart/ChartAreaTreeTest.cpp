/*
 * Exercises the subarea tree of a chart main area hosted offscreen by ChartAreaHost: how subarea
 * counts grow and shrink, how space shares are redistributed, how series move between leaves while
 * each leaf keeps one selected series, and how arrangements, removal and clearing reshape the
 * tree. Each test gets a fresh host through the fixture, so no tree carries over between tests.
 * Series made by host.series are already added to the main area before any leaf is given a
 * controller for them.
 */
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::ChartAreaHost;

namespace {

// Collects the space share of each direct subarea in order, so a whole level's distribution can be
// compared with one vector literal.
std::vector<double> spacesOf(const QZChartArea& area)
{
    std::vector<double> spaces;
    for (const auto& subarea : area.areas())
        spaces.push_back(subarea->space());
    return spaces;
}

class ChartAreaTreeTest : public ::testing::Test {
protected:
    ChartAreaHost host;
    // Binds into host, which is declared first and so is fully built before this reference is
    // taken.
    QZChartMainArea& main = *host.mainArea;
};

} // namespace

TEST_F(ChartAreaTreeTest, SubareaCountsGrowAndShrinkAndRemovedAreasAreForgottenByTheMainArea)
{
    main.setNumberOfSubareas(5);
    const auto fourth = main.areas()[3], fifth = main.areas()[4];
    // The fifth area is marked clicked and the fourth hovered so that shrinking to three can be
    // checked to reset both pointers instead of leaving them on removed areas.
    main.setClickedArea(fifth.get());
    main.setMouseMovedArea(fourth.get());
    main.setNumberOfSubareas(3);
    EXPECT_EQ(main.areas().size(), 3u);
    EXPECT_EQ(main.clickedArea(), nullptr);
    EXPECT_EQ(main.mouseMovedArea(), nullptr);
    // fifth is still held by the shared pointer here, so it outlives its removal and its cleared
    // superArea can be read.
    EXPECT_EQ(fifth->superArea(), nullptr);

    // Growing from one back to three keeps the existing first area object and its space of 1.0,
    // and the two new areas start at 0.0.
    main.setNumberOfSubareas(1);
    main.areas()[0]->setSpace(1.0);
    const auto kept = main.areas()[0];
    main.setNumberOfSubareas(3);
    EXPECT_EQ(main.areas()[0], kept);
    EXPECT_EQ(spacesOf(main), (std::vector<double>{1.0, 0.0, 0.0}));
    // New areas are linked to both their parent and the main area, which are the same object at
    // this depth.
    EXPECT_EQ(main.areas()[2]->superArea(), &main);
    EXPECT_EQ(main.areas()[2]->mainArea(), &main);
}

TEST_F(ChartAreaTreeTest, SpacesAreRedistributedWhenAreasComeAndGo)
{
    main.setNumberOfSubareas(3);
    main.areas()[0]->setSpace(0.5);
    main.areas()[1]->setSpace(0.25);
    main.areas()[2]->setSpace(0.25);
    // Area 0's share of 0.5 is split evenly over the other two (0.25 + 0.25 = 0.5 each), while
    // area 0's own value is left as it was.
    main.redistributeSpaceOfArea(main.areas()[0].get());
    EXPECT_EQ(spacesOf(main), (std::vector<double>{0.5, 0.5, 0.5}));

    for (const auto& area : main.areas())
        area->setSpace(1.0 / 3.0);
    const auto added = main.addAreaAtIndex(3);
    // Four areas of a third each: the new area's share comes from the others so that every one
    // ends at 0.25, compared with EXPECT_DOUBLE_EQ because thirds don't sum exactly.
    main.redistributeSpaceToNewArea(added.get());
    for (double space : spacesOf(main))
        EXPECT_DOUBLE_EQ(space, 0.25);

    QZChartArea& single = *main.areas()[0];
    single.setNumberOfSubareas(1);
    single.areas()[0]->setSpace(0.7);
    // With a single child there is no sibling to take the share, so its 0.7 stays unchanged.
    single.redistributeSpaceOfArea(single.areas()[0].get());
    EXPECT_EQ(single.areas()[0]->space(), 0.7);
    EXPECT_EQ(main.areas()[1]->areaIndexPath(), (std::vector<qint64>{1, 0}));
}

TEST_F(ChartAreaTreeTest, AddingAndMovingSeriesKeepsOneSelectedSeriesPerArea)
{
    main.setNumberOfSubareas(2);
    QZChartArea& source = *main.areas()[0];
    QZChartArea& target = *main.areas()[1];
    const auto a = host.series("a"), b = host.series("b"), c = host.series("c"), d = host.series("d");
    source.addControllerForSeries(a);
    source.addControllerForSeries(b);
    source.addControllerForSeries(c);
    // The first series added to an empty leaf becomes its selection and gets a selected scope-bar
    // button; later ones are added unselected.
    EXPECT_EQ(source.selectedSeries(), a);
    EXPECT_FALSE(b->selected());
    ASSERT_TRUE(source.scopeBar());
    EXPECT_TRUE(source.scopeBar()->buttonRepresentingObject(a.get())->selected());

    // Moving the selected series from index 0 makes the series now at index 0 (b) the source's
    // selection; the empty target selects the arriving series, its controller's layer moves under
    // the target's layer, and the source bar drops a's button.
    source.moveSeries(a, &target, false, false);
    EXPECT_EQ(source.selectedSeries(), b); // index 0 was moved: the new index 0
    EXPECT_EQ(target.selectedSeries(), a);
    EXPECT_EQ(target.displayControllers().front()->parentLayer(), target.layer());
    EXPECT_FALSE(source.scopeBar()->buttonRepresentingObject(a.get()));

    source.addControllerForSeries(d);
    // The source selection follows the moved index clamped to the last remaining series: d left
    // index 2 of b, c, d, so index 1 (c) is selected; the target selects the arrival d and a is
    // deselected.
    source.moveSeries(d, &target, false, false); // index 2 of b, c, d
    EXPECT_EQ(source.selectedSeries(), c);
    EXPECT_EQ(target.selectedSeries(), d);
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(main.areaContainingSeries(d.get()), &target);
    EXPECT_EQ(main.areaForSeries(c.get()), &source);
}

TEST_F(ChartAreaTreeTest, NeighboursAreWrittenOnlyWhereTheyExist)
{
    main.setNumberOfSubareas(1);
    QZChartArea& leaf = *main.areas()[0];
    const auto a = host.series("a");
    leaf.addControllerForSeries(a);
    // Sentinels of -7 show which out-parameters the call actually writes.
    qint64 left = -7, right = -7;
    // A lone series has no neighbours: the call returns false and writes neither index.
    EXPECT_FALSE(leaf.neighborSeriesIndexesForSeries(a.get(), &left, &right));
    EXPECT_EQ(left, -7);
    EXPECT_EQ(right, -7);
    const auto b = host.series("b"), c = host.series("c");
    leaf.addControllerForSeries(b);
    leaf.addControllerForSeries(c);
    // a at index 0 has only a right neighbour at index 1; the call returns true yet left keeps its
    // sentinel.
    EXPECT_TRUE(leaf.neighborSeriesIndexesForSeries(a.get(), &left, &right));
    EXPECT_EQ(left, -7);
    EXPECT_EQ(right, 1);
    std::shared_ptr<QZChartSeries> leftSeries, rightSeries;
    // c is last of three, so only b exists as a neighbour and rightSeries stays null.
    EXPECT_TRUE(leaf.neighborSeriesForSeries(c.get(), &leftSeries, &rightSeries));
    EXPECT_EQ(leftSeries, b);
    EXPECT_EQ(rightSeries, nullptr);
}

TEST_F(ChartAreaTreeTest, RemovingTheOnlyLeafOfAColumnRemovesTheColumn)
{
    const auto a = host.series("a"), b = host.series("b");
    // Two groups build two columns of one leaf each, with the first series of each group selected.
    main.arrangeAreasWithData({{a}, {b}}, false, false);
    ASSERT_EQ(main.areas().size(), 2u);
    const auto column = main.areas()[0];
    QZChartArea* leaf = column->areas()[0].get();
    EXPECT_EQ(leaf->selectedSeries(), a);
    // Emptying the only leaf and removing it from display takes the now-empty column along; its
    // share passes to the remaining column (1.0) and the column is detached from both the area
    // tree and the layer tree.
    leaf->removeSeries(a);
    leaf->removeFromDisplay();
    ASSERT_EQ(main.areas().size(), 1u);
    EXPECT_EQ(main.areas()[0]->areas()[0]->selectedSeries(), b);
    EXPECT_EQ(main.areas()[0]->space(), 1.0); // the column's share went to the other
    EXPECT_EQ(column->superArea(), nullptr);
    EXPECT_EQ(column->layer()->superlayer(), nullptr);
}

TEST_F(ChartAreaTreeTest, TheLargestLeafWeighsItsShareByItsColumns)
{
    std::vector<std::shared_ptr<QZChartSeries>> all;
    for (const char* id : {"a", "b", "c", "d"})
        all.push_back(host.series(QString::fromLatin1(id)));
    // Two columns with two leaves each, so a leaf's size depends on its own share and its
    // column's.
    main.arrangeAreasWithData({{all[0], all[1]}, {all[2], all[3]}}, false, true);
    main.areas()[0]->setSpace(0.7);
    main.areas()[1]->setSpace(0.3);
    EXPECT_EQ(main.largestAreaContainingDisplayController(), main.areas()[0]->areas()[0].get());
    main.areas()[1]->areas()[1]->setSpace(0.9);
    // A leaf share of 0.9 in a 0.69 column outranks the leaves of the 0.7 column, so the column
    // share alone does not decide.
    main.areas()[1]->setSpace(0.69);
    EXPECT_EQ(main.largestAreaContainingDisplayController(), main.areas()[1]->areas()[1].get());

    // Once cleared and with all areas removed no leaf holds a controller, and the search returns
    // null.
    main.clear(true);
    main.removeAreas();
    EXPECT_EQ(main.largestAreaContainingDisplayController(), nullptr);
}

TEST_F(ChartAreaTreeTest, ArrangementsBuildTheirShapes)
{
    const auto a = host.series("a"), b = host.series("b"), c = host.series("c");
    // A flat arrangement still builds one unsplit column holding one leaf with all three
    // controllers, the first selected.
    main.arrangeSeriesInFlatArea({a, b, c}, true);
    ASSERT_EQ(main.areas().size(), 1u);
    const QZChartArea& column = *main.areas()[0];
    EXPECT_FALSE(column.splitSubareasVertically());
    ASSERT_EQ(column.areas().size(), 1u);
    const QZChartArea& leaf = *column.areas()[0];
    EXPECT_EQ(leaf.displayControllers().size(), 3u);
    EXPECT_EQ(leaf.selectedSeries(), a);

    // Rearranging replaces the previous tree: two columns at 0.5 each, the first split into two
    // leaves at 0.5; controllers live only in leaves, so the main area holds none.
    main.arrangeAreasWithData({{a, b}, {c}}, true, true);
    ASSERT_EQ(main.areas().size(), 2u);
    EXPECT_EQ(spacesOf(main), (std::vector<double>{0.5, 0.5}));
    EXPECT_FALSE(main.areas()[0]->splitSubareasVertically());
    EXPECT_EQ(spacesOf(*main.areas()[0]), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(main.areas()[0]->areas()[1]->selectedSeries(), b);
    EXPECT_TRUE(main.displayControllers().empty());
}

TEST_F(ChartAreaTreeTest, ClearingDropsTheFullViewButtonButKeepsTheToolButton)
{
    // The preference is set before any leaf gets a scope bar, since the full-view button comes
    // with the bar.
    host.preferences->setShowFullviewButton(true);
    main.setWantsToolButton(true);
    main.setNumberOfSubareas(1);
    QZChartArea& leaf = *main.areas()[0];
    const auto a = host.series("a");
    leaf.addControllerForSeries(a);
    ASSERT_TRUE(leaf.toggleFullviewButton());
    ASSERT_TRUE(leaf.toolButton());
    EXPECT_TRUE(leaf.toolButton()->permanent());
    EXPECT_EQ(leaf.scopeLayer()->name(), QStringLiteral("scope"));
    EXPECT_EQ(leaf.scopeLayer()->zPosition(), QZChartArea::kScopeZPosition);
    EXPECT_EQ(leaf.topFadeLayer()->zPosition(), QZChartArea::kTopFadeZPosition);

    // clear(true) drops the controllers and the full-view button and detaches the scope layer,
    // while the permanent tool button stays.
    leaf.clear(true);
    EXPECT_EQ(leaf.toggleFullviewButton(), nullptr);
    EXPECT_TRUE(leaf.toolButton());
    EXPECT_TRUE(leaf.displayControllers().empty());
    EXPECT_EQ(leaf.scopeLayer()->superlayer(), nullptr);
    leaf.addControllerForSeries(a);
    // Adding a series again reuses the existing bar, so no full-view button reappears.
    EXPECT_EQ(leaf.toggleFullviewButton(), nullptr); // made only with a new bar
    EXPECT_EQ(leaf.scopeBar()->items().size(), 2u);
}
