/*
 * Tests, through the controller's QZMapTrackMarkerController, how direction arrows are laid out on
 * a grid of 64-point cells. Cells are measured from the south-west map point of the track's
 * extents. Most tests build one bent track with one point per view point. The tests then read
 * cells from the arrows' coordinates and probe the grid size, cell blocking, hiding near the
 * mouse, animated removal, the hover bubble and the markers of a selection.
 */
#include "MapTrackFixture.h"

#include "framework/map/QZMapDirectionMarker.h"
#include "framework/map/QZMapHoverMarker.h"
#include "framework/map/QZMapPointHoverMultilineMetricMarker.h"
#include "framework/map/QZMapSelectionMarker.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"
#include "framework/map/QZMapStarMarker.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"

#include <set>

namespace {

using namespace tarvik::test;
using platform::Color;

class MapTrackMarkerControllerTest : public MapTrackFixture {
protected:
    QZMapTrackMarkerController& markers() { return controller->markerController(); }
    // Gives an empty list when allMarkersOfClass returns no value, so tests can take sizes and
    // iterate directly.
    std::vector<std::shared_ptr<QZMapDirectionMarker>> arrows()
    {
        return markers().allMarkersOfClass<QZMapDirectionMarker>().value_or(
            std::vector<std::shared_ptr<QZMapDirectionMarker>>{});
    }
    // The south-west corner of the track extents is the grid origin that gridPointForPoint
    // measures from.
    QPointF southWest() const { return controller->trackExtents()->southWest()->mapPoint(); }
    QPoint cellOf(QPointF point) { return markers().gridPointForPoint(point, southWest()); }
    // Because it is a set, its size equals the number of arrows only when no two arrows share a
    // cell.
    std::set<std::pair<int, int>> arrowCells()
    {
        std::set<std::pair<int, int>> cells;
        for (const auto& arrow : arrows()) {
            const QPoint cell = cellOf(arrow->coordinate()->mapPoint());
            cells.insert({cell.x(), cell.y()});
        }
        return cells;
    }
    // Up a column near the grid's left edge, then right along the top.
    void makeBentTrack()
    {
        // This first point is not joined by interpolation. addViewPolyline starts again at
        // (130,100), leaving a 30-point gap. The total is 1 + 1 + 300 + 270 = 572 points.
        track->push_back(coordinateAtView({100, 100}));
        addViewPolyline({{130, 100}, {130, 400}, {400, 400}}, 1.0);
        makeController();
        update(true);
    }
};

TEST_F(MapTrackMarkerControllerTest, TracksOfSixtyFourPixelsOrLessGetNoArrows)
{
    // Sixty-four 1-point steps give a track exactly 64 points long, and the grid gets no columns
    // at all.
    addViewPolyline({{100, 100}, {164, 100}}, 1.0);
    makeController();
    update(true);
    EXPECT_TRUE(arrows().empty());
    EXPECT_EQ(markers().directionMarkerGridColumns(), 0);

    // An extent of 65 × 30 gives 2 columns and 1 row, which is consistent with rounding each side
    // up to whole 64-point cells.
    markers().initializeDirectionMarkerGridWithExtents(QPointF(100, 100), QPointF(165, 130));
    EXPECT_EQ(markers().directionMarkerGridColumns(), 2);
    EXPECT_EQ(markers().directionMarkerGridRows(), 1);
}

TEST_F(MapTrackMarkerControllerTest, ArrowsStandAboutEveryHundredFiftyPixelsOnePerCell)
{
    makeBentTrack();
    const auto placed = arrows();
    ASSERT_GE(placed.size(), 3u);
    EXPECT_EQ(arrowCells().size(), placed.size());
    for (const auto& arrow : placed) {
        const QPointF point = arrow->coordinate()->mapPoint();
        const QPoint cell = cellOf(point);
        // The offset inside the cell is the point minus the origin minus the cell's corner (cell ×
        // 64). Bounds of 5 and 59 keep a 5-point margin on every side of the cell.
        const QPointF inCell = point - southWest() - QPointF(cell.x(), cell.y()) * 64.0;
        EXPECT_GE(inCell.x(), 5.0);
        EXPECT_LE(inCell.x(), 59.0);
        EXPECT_GE(inCell.y(), 5.0);
        EXPECT_LE(inCell.y(), 59.0);
        EXPECT_FALSE(arrow->isHidden());
    }
    // A pan changes nothing; a zoom or a performance mode rebuilds or removes them.
    update(false);
    // Compares the shared pointers themselves, so a pan must keep the very same arrow objects.
    EXPECT_EQ(arrows(), placed);
    controller->willSwitchToPerformanceMode(2, 0);
    EXPECT_TRUE(arrows().empty());
    controller->willSwitchToPerformanceMode(0, 2);
    // Only the count is compared, so the rebuilt arrows need not be the same objects as before.
    EXPECT_EQ(arrows().size(), placed.size());
}

TEST_F(MapTrackMarkerControllerTest, ArrowsKeepOutOfCellsHeldByVisibleMarkersInsideTheGrid)
{
    makeBentTrack();
    const auto before = arrowCells();
    ASSERT_FALSE(before.empty());
    // An annotation on the coordinate of the first arrow holds its cell.
    const auto firstArrow = arrows().front();
    // Finds the arrow's coordinate by searching the track, giving the index that the annotation
    // API takes.
    const size_t index = size_t(std::find(track->begin(), track->end(), firstArrow->coordinate()) - track->begin());
    const auto annotation = controller->addAnnotationMarkerAtCoordinate(qint64(index), QStringLiteral("Here"), Color::white());
    // Placed without animation, so layerPosition is final before its cell is read.
    annotation->moveIntoPlaceWithAnimation(false);
    const QPoint held = cellOf(annotation->layerPosition());
    markers().updateAutomaticMarkers();
    EXPECT_FALSE(arrowCells().count({held.x(), held.y()}));

    // A star right of the grid in the row below an arrow's cell in column 0 holds nothing.
    markers().removeMarkers({annotation});
    markers().updateAutomaticMarkers();
    // Chooses an arrow in column 0 with a row above 0, so that the row below it exists in the
    // grid.
    const auto columnZero = std::find_if(before.begin(), before.end(), [](const auto& c) { return c.first == 0 && c.second > 0; });
    ASSERT_NE(columnZero, before.end());
    const double columns = double(markers().directionMarkerGridColumns());
    // The x value lies 100 points past the grid's last column. The y value is the middle of the
    // row below (+32), so the star's cell is in no grid column.
    auto outside = coordinateAt(southWest().x() + columns * 64.0 + 100.0,
                                southWest().y() + (columnZero->second - 1) * 64.0 + 32.0);
    const auto star = markers().addStarMarkerForCoordinate(outside, Color::white());
    star->moveIntoPlaceWithAnimation(false);
    ASSERT_GE(cellOf(star->layerPosition()).x(), markers().directionMarkerGridColumns());
    ASSERT_EQ(cellOf(star->layerPosition()).y(), columnZero->second - 1);
    markers().updateAutomaticMarkers();
    // The arrow keeps its cell, because a marker whose cell is outside the grid's columns holds
    // nothing.
    EXPECT_TRUE(arrowCells().count(*columnZero));
}

TEST_F(MapTrackMarkerControllerTest, ArrowsMakeWayForTheMouseWithinTenPixels)
{
    makeBentTrack();
    const auto arrow = arrows().front();
    const QPointF at = arrow->coordinate()->mapPoint();
    // At 10.5 points the arrow stays shown. The offset (6, 8) is exactly 10 away (6² + 8² = 100)
    // and hides it, so the 10-point limit includes its boundary.
    markers().hideMarkersNearCoordinateTemporarily(*coordinateAt(at.x() + 10.5, at.y()), false);
    EXPECT_FALSE(arrow->isTemporarilyHidden());
    markers().hideMarkersNearCoordinateTemporarily(*coordinateAt(at.x() + 6.0, at.y() + 8.0), false);
    EXPECT_TRUE(arrow->isTemporarilyHidden());
    markers().showTemporarilyHiddenMarkers();
    EXPECT_FALSE(arrow->isTemporarilyHidden());
}

TEST_F(MapTrackMarkerControllerTest, AnimatedRemovalDropsExactlyTheConcealedArrows)
{
    makeBentTrack();
    const size_t count = arrows().size();
    ASSERT_GT(count, 0u);
    // Removal is animated, so the arrows are still counted right after the preference changes.
    preferences->setShowsDirectionMarkers(false); // animated removal
    EXPECT_EQ(arrows().size(), count);
    const auto star = controller->addStarMarkerForCoordinate(3, Color::white());
    // Half a second ends the removal. The star added meanwhile is then the only marker, and no
    // annotation markers exist.
    elapse(0.5);
    EXPECT_TRUE(arrows().empty());
    ASSERT_EQ(markers().markers().size(), 1u);
    EXPECT_EQ(markers().markers().front(), star);
    EXPECT_FALSE(markers().allMarkersOfClass<QZMapTrackAnnotationMarker>().has_value());
}

TEST_F(MapTrackMarkerControllerTest, HoverShowsItsBubbleOnlyWhenAsked)
{
    makeBentTrack();
    const auto coordinate = (*track)[50];
    markers().updateHoverCoordinate(coordinate, (*track)[49], false);
    EXPECT_FALSE(markers().isHoverMarkerHidden());
    EXPECT_TRUE(markers().hoverMetricMarker()->isHidden());
    // The coordinate is unchanged, so the flag passed here does not show the bubble. Only
    // showHoverMetricMarker does.
    markers().updateHoverCoordinate(coordinate, (*track)[49], true); // same coordinate: nothing new
    EXPECT_TRUE(markers().hoverMetricMarker()->isHidden());
    markers().showHoverMetricMarker(true);
    EXPECT_FALSE(markers().hoverMetricMarker()->isHidden());
    // A null coordinate hides both the hover marker and its bubble.
    markers().updateHoverCoordinate(nullptr);
    EXPECT_TRUE(markers().isHoverMarkerHidden());
    EXPECT_TRUE(markers().hoverMetricMarker()->isHidden());
}

TEST_F(MapTrackMarkerControllerTest, ASelectionGetsOneSetOfMarkersWithItsMetrics)
{
    makeBentTrack();
    const auto selection = controller->addSelectionWithStartIndex(10, 200);
    markers().addSelection(selection, true, Color());
    EXPECT_EQ(markers().numberOfSelectionMarkerControllers(), 1u);
    // Exactly one "didAdd" arrives, although both the controller and the marker controller were
    // given the selection.
    EXPECT_EQ(delegates.messages, QStringList{"didAdd"});
    auto* selectionMarkers = markers().selectionMarkerController(*selection);
    ASSERT_NE(selectionMarkers, nullptr);
    const auto& metric = selectionMarkers->metricMarker();
    // The selection's bubble sits on the coordinate at its end index, 200.
    EXPECT_EQ(metric->coordinate(), (*track)[200]);
    EXPECT_FALSE(metric->isHidden());
    EXPECT_EQ(markers().trackSelectionForMetricsMarker(metric.get()), selection);
    // Asks the bubble's own delegate chain, which ends in MapTrackDelegates' two fixed selection
    // rows.
    const auto rows = metric->delegate()->multiLineMetricMarkerNeedsMetricsForRepresentedObject(*metric, metric->representedObject());
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2);
    // A hit test at the bubble's centre must return that same marker.
    EXPECT_EQ(markers().selectionMetricsAtPoint(metric->transformedLayerFrame().center()), metric.get());
    markers().removeSelection(selection);
    EXPECT_EQ(markers().numberOfSelectionMarkerControllers(), 0u);
}

} // namespace
