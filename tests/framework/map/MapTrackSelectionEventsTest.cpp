#include "MapTrackEventFixture.h"

#include "framework/map/QZMapPagingMultilineMetricMarker.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"
#include "platform/ui/PoofEffect.h"

namespace {

using namespace tarvik::test;
using platform::CommandKeyMask;
using platform::ShiftKeyMask;

bool selectionImageIsEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

class MapTrackSelectionEventsTest : public MapTrackEventFixture {};

TEST_F(MapTrackSelectionEventsTest, NearestShownCoordinateWithinTwentyPoints)
{
    auto& tracks = makeStraightTrack();
    struct Case {
        QPointF offset; // from coordinate 10 (neighbours are 10 points apart along x)
        qint64 index;
    };
    const Case cases[] = {
        {{0, 20}, -1},    // exactly 20 misses
        {{0, 19.9}, 10},  // just inside hits
        {{5, 0}, 10},     // halfway to 11: the lower index
        {{-5, 3}, 9},     // halfway to 9
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(10) + c.offset), c.index) << c.offset.x() << c.offset.y();
    // 20 on a slant (12² + 16² = 20²) misses too.
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(0) + QPointF(-12, -16)), -1);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(0) + QPointF(-12, -15.9)), 0);
    // A thinned coordinate is no candidate; of its equally near neighbours the lower wins.
    (*track)[10]->setVisible(false);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(10)), 9);
}

TEST_F(MapTrackSelectionEventsTest, LongTracksAreSearchedInRunsWithTheSameAnswers)
{
    // 2 points apart: runs of points meet between 127 and 128, 255 and 256.
    for (int i = 0; i < 300; ++i)
        track->push_back(coordinateAtView(QPointF(100.0 + 2.0 * i, 300.0)));
    controller = std::make_unique<QZMapTrackController>(preferences, map, &events, track, parent.get(), &events,
                                                        &events, &events);
    update(true);
    pinMapPoints();
    const auto& tracks = *controller;
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(127) + QPointF(1, 5)), 127);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(256) + QPointF(0.9, -5)), 256);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(299) + QPointF(19.9, 0)), 299);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(299) + QPointF(20, 0)), -1);
    EXPECT_EQ(tracks.mapCoordinateIndexNearPoint(pointOf(150) + QPointF(0, 20)), -1);
}

TEST_F(MapTrackSelectionEventsTest, SelectionEndsNearerThanFifteenPointsWinTiesInListOrder)
{
    auto& tracks = makeStraightTrack();
    const auto first = tracks.addSelectionWithStartIndex(10, 12);
    const auto second = tracks.addSelectionWithStartIndex(12, 20);
    struct Case {
        QPointF point;
        QZMapTrackSelectionRef selection;
        qint64 index;
    };
    const Case cases[] = {
        {pointOf(11), first, 10},               // both ends of the first 10 away: its start
        {pointOf(12), first, 12},               // the first's end and the second's start coincide
        {pointOf(20) + QPointF(0, 14.9), second, 20},
        {pointOf(20) + QPointF(0, 15), nullptr, -7}, // exactly 15 misses and leaves the index alone
    };
    for (const Case& c : cases) {
        qint64 index = -7;
        EXPECT_EQ(tracks.findSelectionAndIndexNearMousePoint(c.point, &index), c.selection);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(MapTrackSelectionEventsTest, PressFifteenPointsFromAnEndStartsANewSelectionOnTheTrack)
{
    auto& tracks = makeStraightTrack();
    tracks.addSelectionWithStartIndex(10, 20);
    events.take();
    // Below the track: the selection's bubble stands above its end.
    const QPointF beside = pointOf(20) + QPointF(0, -15);
    EXPECT_TRUE(click(beside));
    EXPECT_EQ(events.take(), QStringList({"willRemoveAll [10-20]", "didAdd 20-20", "startedDragging 20-20",
                                          "didEndDragging"}));
    ASSERT_EQ(tracks.selections().size(), 1u);
    EXPECT_TRUE(tracks.selections()[0]->endHighlit());
}

TEST_F(MapTrackSelectionEventsTest, PlainCommandAndShiftClicks)
{
    auto& tracks = makeStraightTrack();
    // Shift without any selection adds a one-point selection.
    EXPECT_TRUE(click(pointOf(5), ShiftKeyMask));
    EXPECT_EQ(events.take(), QStringList({"didAdd 5-5", "startedDragging 5-5", "didEndDragging"}));
    // Command keeps it and adds another.
    EXPECT_TRUE(click(pointOf(30), CommandKeyMask));
    EXPECT_EQ(events.take(), QStringList({"didAdd 30-30", "startedDragging 30-30", "didEndDragging"}));
    // Shift extends the newest to the clicked point.
    EXPECT_TRUE(click(pointOf(40), ShiftKeyMask));
    EXPECT_EQ(events.take(), QStringList({"didUpdate 30-40", "startedDragging 30-40", "didEndDragging"}));
    // A plain click replaces them all.
    EXPECT_TRUE(click(pointOf(50)));
    EXPECT_EQ(events.take(), QStringList({"willRemoveAll [5-5 30-40]", "didAdd 50-50", "startedDragging 50-50",
                                          "didEndDragging"}));
    // Off the track: no selection is dragged, the track does not take the press.
    EXPECT_FALSE(click(QPointF(400, 100)));
    EXPECT_EQ(events.take(), QStringList({"startedDragging nil", "didEndDragging"}));
    EXPECT_EQ(tracks.selections().size(), 1u);
}

TEST_F(MapTrackSelectionEventsTest, DraggingTheStartPastTheEndKeepsTrackOrderWhenOrdered)
{
    auto& tracks = makeStraightTrack();
    const auto selection = tracks.addSelectionWithStartIndex(20, 30);
    events.take();
    EXPECT_TRUE(down(pointOf(20)));
    drag(pointOf(25));
    drag(pointOf(25) + QPointF(0, 3)); // the same index again: nothing to tell
    drag(pointOf(35));
    drag(QPointF(400, 100)); // off the track: the selection stays
    up(QPointF(400, 100));
    EXPECT_EQ(events.take(), QStringList({"startedDragging 20-30", "didUpdate 25-30", "didUpdate 35-30",
                                          "didEndDragging"}));
    EXPECT_EQ(selection->startIndex(), 35);
    const auto ordered = tracks.coordinatesForSelection(*selection, true);
    ASSERT_EQ(ordered.size(), 6u);
    EXPECT_EQ(ordered.front(), (*track)[30]);
    EXPECT_EQ(ordered.back(), (*track)[35]);
    EXPECT_TRUE(tracks.coordinatesForSelection(*selection, false).empty());
}

TEST_F(MapTrackSelectionEventsTest, MouseDownWithinOnePointOfTheHoverHappensThere)
{
    auto& tracks = makeStraightTrack();
    const QPointF hovered = pointOf(10) + QPointF(0, 19.5);
    EXPECT_TRUE(move(hovered));
    EXPECT_EQ(events.cursor_, QStringLiteral("pointingHand"));
    // 1.1 points off is pressed where it is, 20.6 points from the track.
    EXPECT_FALSE(click(hovered + QPointF(0, 1.1)));
    EXPECT_TRUE(tracks.selections().empty());
    // 0.8 points off on both axes is taken as the hover point.
    EXPECT_TRUE(click(hovered + QPointF(0.8, 0.8)));
    ASSERT_EQ(tracks.selections().size(), 1u);
    EXPECT_EQ(tracks.selections()[0]->startIndex(), 10);
}

TEST_F(MapTrackSelectionEventsTest, HoverHighlightsOnlyTheEndUnderTheMouse)
{
    auto& tracks = makeStraightTrack();
    const auto selection = tracks.addSelectionWithStartIndex(10, 20);
    EXPECT_TRUE(move(pointOf(10) + QPointF(0, 5)));
    EXPECT_TRUE(selection->startHighlit());
    EXPECT_FALSE(selection->endHighlit());
    const auto& hover = tracks.markerController().hoverMarker();
    EXPECT_EQ(hover->coordinate(), nullptr);
    EXPECT_TRUE(move(pointOf(15)));
    EXPECT_FALSE(selection->startHighlit());
    EXPECT_EQ(hover->coordinate(), (*track)[15]);
    EXPECT_FALSE(hover->isHidden());
    EXPECT_FALSE(move(QPointF(400, 100)));
    EXPECT_EQ(hover->coordinate(), nullptr);
    EXPECT_TRUE(hover->isHidden());
}

TEST_F(MapTrackSelectionEventsTest, SelectionsByIdentifier)
{
    auto& tracks = makeStraightTrack();
    const auto lap = std::make_shared<int>(7);
    const auto lookalike = std::make_shared<int>(7);
    tracks.updateSelectionWithId(lap, 3, 8);
    tracks.updateSelectionWithId(lap, 4, 8);
    tracks.updateSelectionWithId(lap, 4, 8); // unchanged: nothing to tell
    EXPECT_EQ(events.take(), QStringList({"didAdd 3-8", "didUpdate 4-8"}));
    ASSERT_EQ(tracks.selections().size(), 1u);
    EXPECT_EQ(tracks.selectionByIdentifier(lap), tracks.lastSelection());
    EXPECT_EQ(tracks.selectionByIdentifier(lookalike), nullptr); // found by the object, not its value
    // A selection without an identifier answers to itself.
    const auto own = tracks.addSelectionWithStartIndex(30, 31);
    EXPECT_EQ(tracks.selectionByIdentifier(own->identifier()), own);
    events.take();
    tracks.removeAllSelectionsWithIds({lookalike, own->identifier(), lap});
    EXPECT_EQ(events.take(), QStringList({"willRemove 30-31", "willRemove 4-8"}));
    EXPECT_FALSE(tracks.haveSelections());
    EXPECT_EQ(tracks.lastSelection(), nullptr);
}

TEST_F(MapTrackSelectionEventsTest, HighlightExtentsOnlyInsideTheTrack)
{
    auto& tracks = makeStraightTrack();
    EXPECT_EQ(tracks.highlightExtents(), nullptr);
    tracks.highlightTrackFromIndex(10, 20);
    const auto extents = tracks.highlightExtents();
    ASSERT_NE(extents, nullptr);
    EXPECT_DOUBLE_EQ(extents->southWestLongitude(), (*track)[10]->longitude());
    EXPECT_DOUBLE_EQ(extents->northEastLongitude(), (*track)[20]->longitude());
    tracks.highlightTrackFromIndex(10, 61);
    EXPECT_EQ(tracks.highlightExtents(), nullptr);
    tracks.highlightTrackFromIndex(-1, 20);
    EXPECT_EQ(tracks.highlightExtents(), nullptr);
}

TEST_F(MapTrackSelectionEventsTest, KeysAndModifiersOutsideEditingAreNotTaken)
{
    makeStraightTrack();
    EXPECT_FALSE(key(platform::KeyCharacter::Escape));
    EXPECT_FALSE(flags(platform::OptionKeyMask));
    EXPECT_FALSE(flags(0));
}

TEST_F(MapTrackSelectionEventsTest, AnEmptyTrackTakesNoEvent)
{
    makeController();
    controller->addSelectionWithStartIndex(0, 3);
    events.take();
    EXPECT_FALSE(move(QPointF(0, 0)));
    EXPECT_FALSE(down(QPointF(0, 0)));
    drag(QPointF(10, 0));
    EXPECT_FALSE(up(QPointF(10, 0)));
    EXPECT_EQ(controller->coordinatesForSelection(*controller->lastSelection(), true).size(), 0u);
}

TEST_F(MapTrackSelectionEventsTest, SelectionBeyondAShortenedTrackIsNeitherHitNorDrawn)
{
    auto& tracks = makeStraightTrack();
    const auto selection = tracks.addSelectionWithStartIndex(40, 50);
    const QPointF oldEnd = pointOf(50);
    std::vector<Ref<QZMapCoordinate>> shorter(track->begin(), track->begin() + 20);
    tracks.replaceCoordinates(shorter);
    // Before the points are placed again a press finds nothing, not even at their old places.
    EXPECT_FALSE(down(pointOf(5)));
    up(pointOf(5));
    update();
    events.take();
    qint64 index = -1;
    EXPECT_EQ(tracks.findSelectionAndIndexNearMousePoint(oldEnd, &index), nullptr);
    EXPECT_FALSE(move(oldEnd));
    EXPECT_TRUE(tracks.coordinatesForSelection(*selection, true).empty());
    EXPECT_TRUE(selectionImageIsEmpty(drawLayer(tracks.selectionLayer())));
    // A stretch that begins inside and runs past the end stops at the end.
    selection->updateStartIndex(15, 50);
    EXPECT_EQ(tracks.coordinatesForSelection(*selection, true).size(), 5u);
}

TEST_F(MapTrackSelectionEventsTest, SelectionBubbleClickedFoldsAndTornOffRemovesTheSelection)
{
    auto& tracks = makeStraightTrack();
    const auto bubbleOf = [&](const QZMapTrackSelectionRef& selection) {
        auto* handles = tracks.markerController().selectionMarkerController(*selection);
        EXPECT_NE(handles, nullptr);
        EXPECT_FALSE(handles->metricMarker()->isHidden());
        return handles->metricMarker();
    };
    const auto torn = tracks.addSelectionWithStartIndex(10, 30);
    const QPointF onBubble = bubbleOf(torn)->transformedLayerFrame().center();
    events.take();
    const int poofs = platform::poofEffectCount();
    EXPECT_TRUE(down(onBubble));
    drag(onBubble + QPointF(40, 40));
    EXPECT_EQ(events.cursor_, QStringLiteral("pointingHand"));
    drag(onBubble + QPointF(90, 60));
    EXPECT_EQ(events.cursor_, QStringLiteral("disappearingItem"));
    up(onBubble + QPointF(90, 60));
    EXPECT_EQ(events.take(), QStringList({"startedDragging nil", "willRemove 10-30"}));
    EXPECT_FALSE(tracks.haveSelections());
    EXPECT_EQ(platform::poofEffectCount(), poofs + 1);

    // Pressed and released in place, a selection's bubble folds.
    const auto folded = tracks.addSelectionWithStartIndex(40, 50);
    const auto bubble = bubbleOf(folded);
    bubble->setSupportsCollapse(true);
    const bool collapsed = bubble->collapsed();
    const QPointF onOther = bubble->transformedLayerFrame().center();
    events.take();
    EXPECT_TRUE(down(onOther));
    EXPECT_TRUE(up(onOther + QPointF(3, 0)));
    EXPECT_NE(bubble->collapsed(), collapsed);
    EXPECT_EQ(events.take(), QStringList({"startedDragging nil"}));
    EXPECT_TRUE(tracks.haveSelections());
}

TEST_F(MapTrackSelectionEventsTest, ApplicationBubblesClickedAndTornOffGoToTheMarkerDelegate)
{
    auto& tracks = makeStraightTrack();
    const auto paging = tracks.addPagingMultilineMetricMarkerAtCoordinate(15, 0);
    const auto fixed = tracks.addMultilineMetricMarkerAtCoordinate(45, 0);
    update();
    pinMapPoints();
    ASSERT_FALSE(paging->isHidden());
    ASSERT_FALSE(fixed->isHidden());
    const QPointF onPaging = paging->transformedLayerFrame().center();
    const QPointF onFixed = fixed->transformedLayerFrame().center();
    events.take();

    // Hovered, a bubble is taken and activated; the hover lens leaves the track.
    EXPECT_TRUE(move(onFixed));
    EXPECT_TRUE(fixed->isActive());
    // A fixed bubble pressed and released over itself is a click; released elsewhere, nothing.
    EXPECT_TRUE(down(onFixed));
    EXPECT_TRUE(up(onFixed));
    EXPECT_TRUE(down(onFixed));
    EXPECT_FALSE(up(QPointF(400, 100)));
    // A dragable one clicked in place, then pulled off.
    EXPECT_TRUE(down(onPaging));
    EXPECT_TRUE(up(onPaging + QPointF(2, 2)));
    const int poofs = platform::poofEffectCount();
    EXPECT_TRUE(down(onPaging));
    drag(onPaging + QPointF(90, 60));
    up(onPaging + QPointF(90, 60));
    EXPECT_EQ(events.take(), QStringList({"startedDragging nil", "didClickOnMetrics [45]", "startedDragging nil",
                                          "startedDragging nil", "didClickOnMetrics [15]", "startedDragging nil",
                                          "didTearOffMetrics [15]"}));
    EXPECT_EQ(platform::poofEffectCount(), poofs); // only a selection's bubble goes up in smoke
}

} // namespace
