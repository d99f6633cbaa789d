/*
 * Tests the track controller's editing mode through the event fixture. Presses, drags, releases,
 * keys and modifier-flag changes go in; the delegate events come back as strings such as
 * "didSelect [..]" and "didMove [..]". The tests cover rubber-band weights in the dragging info,
 * selection with an anchor, Command toggling and Shift ranges, Control-only dragging and its
 * release, Escape restoring every point, editing mode hiding decorations, and a commit through the
 * map's inverse projection. Most tests start from makeStraightTrack and setEditing(true) and then
 * clear the log with events.take(), so each expectation sees only the events of its own steps.
 */
#include "MapTrackEventFixture.h"

#include "framework/common/GeometryFunctions.h"

namespace {

using namespace tarvik::test;
using platform::CommandKeyMask;
using platform::ControlKeyMask;
using platform::ShiftKeyMask;

// Weights of the neighbours 0 … 5 indexes from a dragged coordinate.
const double kWeights[] = {1.0, 0.8825, 0.6065, 0.3247, 0.1353, 0.0439};

class MapTrackEditingTest : public MapTrackEventFixture {
protected:
    std::vector<QPointF> mapPoints() const
    {
        std::vector<QPointF> points;
        for (const auto& coordinate : *track)
            points.push_back(coordinate->mapPoint());
        return points;
    }
    // Infos as "index:factor" with four decimals.
    QStringList infos() const
    {
        QStringList texts;
        // No dragging info gives an empty list, so infos() can be compared whether or not a drag
        // is under way.
        for (const auto& info : controller->draggingInfo().value_or(std::vector<QZMapTrackDraggingInfo>{}))
            texts << QStringLiteral("%1:%2").arg(info.trackIndex()).arg(info.dragFactor(), 0, 'f', 4);
        return texts;
    }
    static QString info(qint64 index, int distance)
    {
        // Formats exactly like infos(), four decimals, so the string lists compare equal.
        return QStringLiteral("%1:%2").arg(index).arg(kWeights[distance], 0, 'f', 4);
    }
};

TEST_F(MapTrackEditingTest, RubberbandWeightsAroundOneSelectedCoordinate)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    struct Case {
        qint64 selected;
        QStringList expected;
    };
    QStringList middle, start;
    for (int k = -5; k <= 5; ++k)
        middle << info(30 + k, std::abs(k));
    for (int k = 0; k <= 5; ++k)
        start << info(k, k);
    for (const Case& c : {Case{30, middle}, Case{0, start}}) {
        EXPECT_TRUE(down(pointOf(c.selected)));
        EXPECT_FALSE(controller->draggingInfo()); // built at the first movement
        drag(pointOf(c.selected) + QPointF(0, 10));
        EXPECT_EQ(infos(), c.expected);
        // Escape ends the drag, so the next case starts from a clean press.
        EXPECT_TRUE(key(platform::KeyCharacter::Escape));
        up(pointOf(c.selected));
    }
}

TEST_F(MapTrackEditingTest, NeighboursOfTwoSelectedCoordinatesTakeTheLargerWeight)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    click(pointOf(30));
    // Command adds 33 to the selection without dropping 30.
    click(pointOf(33), CommandKeyMask);
    down(pointOf(33));
    drag(pointOf(33) + QPointF(0, 10));
    QStringList expected;
    for (int k = 5; k >= 1; --k)
        expected << info(30 - k, k);
    // 31 and 32 are each one from a selected point, so both take the weight for distance 1; the
    // outer neighbours are weighted by their distance from the nearer selected point.
    expected << info(30, 0) << info(31, 1) << info(32, 1) << info(33, 0);
    for (int k = 1; k <= 5; ++k)
        expected << info(33 + k, k);
    EXPECT_EQ(infos(), expected);
}

TEST_F(MapTrackEditingTest, CoordinateSelectionWithAnchorToggleAndRange)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    struct Step {
        qint64 index;
        platform::EventModifierFlags flags;
        QStringList log;
    };
    const Step steps[] = {
        {10, 0, {"didSelect [10]"}},
        {14, ShiftKeyMask, {"didSelect [10,11,12,13,14]"}},      // the run from the anchor
        {20, CommandKeyMask, {"didSelect [10,11,12,13,14,20]"}}, // toggled on; the anchor moves
        {22, CommandKeyMask | ShiftKeyMask, {"didSelect [10,11,12,13,14,20,21,22]"}},
        {12, CommandKeyMask, {"didSelect [10,11,13,14,20,21,22]"}}, // toggled off
        // A press on a selected point keeps them all (to drag them); the release selects it alone.
        {11, 0, {"didSelect [10,11,13,14,20,21,22]", "didSelect [11]"}},
        {11, ShiftKeyMask, {"didSelect [11]"}}, // a run from the anchor to itself is that point
    };
    for (const Step& step : steps) {
        // click returns true when the controller handled the press and release.
        EXPECT_TRUE(click(pointOf(step.index), step.flags));
        EXPECT_EQ(events.take(), step.log) << step.index;
    }
    // The last step leaves 11 as the anchor.
    EXPECT_EQ(controller->lastSelectionClickedIndex(), 11);
    EXPECT_NE(controller->markerController().selectionPointMarker(*(*track)[11]), nullptr);
    EXPECT_EQ(controller->markerController().selectionPointMarker(*(*track)[10]), nullptr);

    // Command toggles the last one off; dragging then moves nothing.
    const auto before = mapPoints();
    // Command on the only selected point toggles it off, so the drag has nothing to move.
    EXPECT_TRUE(down(pointOf(11), CommandKeyMask));
    drag(pointOf(11) + QPointF(0, 40), CommandKeyMask);
    up(pointOf(11) + QPointF(0, 40), CommandKeyMask);
    EXPECT_EQ(events.take(), QStringList({"didSelect []"}));
    EXPECT_EQ(mapPoints(), before);

    // The application's own selection is not echoed; Escape clears it and says so.
    controller->selectCoordinates({(*track)[5], (*track)[6]});
    // The application's selection sets the anchor to the first point given, 5.
    EXPECT_EQ(controller->lastSelectionClickedIndex(), 5);
    EXPECT_TRUE(events.take().isEmpty());
    EXPECT_TRUE(key(platform::KeyCharacter::Escape));
    EXPECT_EQ(events.take(), QStringList({"didSelect []"}));
    EXPECT_FALSE(controller->hasSelectedCoordinates());
    // A key other than Escape is not handled.
    EXPECT_FALSE(key(u'a'));
    // Escape with the button down before any movement: the release selects nothing again.
    EXPECT_TRUE(down(pointOf(40)));
    EXPECT_TRUE(key(platform::KeyCharacter::Escape));
    drag(pointOf(40) + QPointF(0, 30));
    up(pointOf(40));
    // The press selects 40; Escape clears that selection, and neither the movement nor the release
    // adds anything.
    EXPECT_EQ(events.take(), QStringList({"didSelect [40]", "didSelect []"}));
    EXPECT_FALSE(controller->hasSelectedCoordinates());
}

TEST_F(MapTrackEditingTest, ControlFromMouseDownMovesOnlyTheSelectedCoordinates)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    click(pointOf(30));
    events.take();
    const auto before = mapPoints();
    const QPointF target = pointOf(30) + QPointF(0, 40);
    // Control held from the press moves the selected point only.
    EXPECT_TRUE(down(pointOf(30), ControlKeyMask));
    drag(pointOf(30) + QPointF(0, 20), ControlKeyMask);
    drag(target, ControlKeyMask);
    EXPECT_EQ((*track)[30]->mapPoint(), target);
    EXPECT_EQ((*track)[29]->mapPoint(), before[29]);
    EXPECT_EQ((*track)[31]->mapPoint(), before[31]);
    up(target, ControlKeyMask);
    EXPECT_EQ(events.take(), QStringList({"didSelect [30]", "didMove [30]"}));
    // Found where it was dropped, well away from where the track lay.
    EXPECT_EQ(controller->mapCoordinateIndexNearPoint(target), 30);
}

TEST_F(MapTrackEditingTest, ReleasingControlPullsTheNeighboursOverByTheirShare)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    click(pointOf(30));
    events.take();
    const auto before = mapPoints();
    // Pressed 6 points off the coordinate: it jumps to the pointer at the first movement.
    EXPECT_TRUE(down(pointOf(30) + QPointF(0, 6), ControlKeyMask));
    const QPointF target = pointOf(30) + QPointF(10, 46);
    drag(target, ControlKeyMask);
    // Clearing the flags mid-drag moves each neighbour by its weight times the selected point's
    // movement.
    EXPECT_FALSE(flags(0));
    const QPointF moved = target - before[30];
    for (int k = 1; k <= 5; ++k) {
        const double share = QZMapTrackController::rubberbandWeight(k);
        EXPECT_NEAR(QZPointDistance((*track)[30 + k]->mapPoint(), before[30 + k] + share * moved), 0.0, 1e-9) << k;
        EXPECT_NEAR(QZPointDistance((*track)[30 - k]->mapPoint(), before[30 - k] + share * moved), 0.0, 1e-9) << k;
    }
    // Index 36 is 6 away and does not move.
    EXPECT_EQ((*track)[36]->mapPoint(), before[36]);
    // Control again: they go back.
    EXPECT_FALSE(flags(ControlKeyMask));
    EXPECT_EQ((*track)[31]->mapPoint(), before[31]);
    EXPECT_FALSE(flags(0));
    up(target);
    // The commit reports 25 to 35: the selected point and its five neighbours on each side.
    EXPECT_EQ(events.take(), QStringList({"didSelect [30]", "didMove [25,26,27,28,29,30,31,32,33,34,35]"}));
}

TEST_F(MapTrackEditingTest, EscapeDuringADragPutsEveryPointBackAndEndsThePress)
{
    makeStraightTrack();
    controller->setEditing(true);
    events.take();
    click(pointOf(30));
    click(pointOf(31), CommandKeyMask);
    events.take();
    const auto latitude = (*track)[30]->latitude();
    std::vector<QPointF> placed;
    for (const auto& coordinate : *track)
        placed.push_back(map->devicePointForCoordinate(*coordinate));
    EXPECT_TRUE(down(pointOf(30)));
    drag(pointOf(30) + QPointF(30, 60));
    // 33 is three from 30 and two from 31, so it moves with them.
    EXPECT_GT(QZPointDistance((*track)[33]->mapPoint(), placed[33]), 10.0); // a neighbour followed
    EXPECT_TRUE(key(platform::KeyCharacter::Escape));
    EXPECT_FALSE(controller->draggingInfo());
    for (size_t i = 0; i < track->size(); ++i)
        EXPECT_NEAR(QZPointDistance((*track)[i]->mapPoint(), placed[i]), 0.0, 1e-6) << i;
    // The rest of the press neither moves nor commits nor selects.
    drag(pointOf(30) + QPointF(50, 80));
    EXPECT_NEAR(QZPointDistance((*track)[30]->mapPoint(), placed[30]), 0.0, 1e-6);
    up(pointOf(30) + QPointF(50, 80));
    // Only the press on an already-selected point logs; no didMove, so nothing was committed.
    EXPECT_EQ(events.take(), QStringList({"didSelect [30,31]"})); // the press on a selected point
    EXPECT_EQ((*track)[30]->latitude(), latitude);
    EXPECT_EQ(controller->selectedCoordinates().size(), 2u);
}

TEST_F(MapTrackEditingTest, EditingModeHidesDecorationsAndSelectionsAndRestoresThem)
{
    makeStraightTrack();
    controller->addSelectionWithStartIndex(10, 20);
    events.take();
    controller->setEditing(true);
    // Entering editing removes the selection 10–20 and reports it.
    EXPECT_EQ(events.take(), QStringList({"willRemoveAll [10-20]"}));
    EXPECT_FALSE(controller->haveSelections());
    EXPECT_EQ(controller->decorationLayerOverlay()->superlayer(), nullptr);
    EXPECT_TRUE(controller->decorationLayerOverlay()->isHidden());
    EXPECT_TRUE(controller->selectionLayer()->isHidden());
    controller->setEditing(true); // unchanged: nothing happens
    EXPECT_TRUE(events.take().isEmpty());
    click(pointOf(12));
    EXPECT_NE(controller->markerController().selectionPointMarker(*(*track)[12]), nullptr);
    controller->setEditing(false);
    EXPECT_EQ(controller->decorationLayerOverlay()->superlayer(), parent.get());
    EXPECT_FALSE(controller->decorationLayerOverlay()->isHidden());
    EXPECT_FALSE(controller->selectionLayer()->isHidden());
    // Leaving editing drops the selection markers, but the coordinate stays selected.
    EXPECT_EQ(controller->markerController().selectionPointMarker(*(*track)[12]), nullptr);
    EXPECT_TRUE(controller->isCoordinateSelected(*(*track)[12]));
}

TEST_F(MapTrackEditingTest, CommitLandsWhereTheInverseProjectionPutsThePoint)
{
    // At zoom 6 and latitude 60 the projection is far from linear across the frame, which the
    // commit check below relies on.
    map = makeTrackMap(6.0);
    map->centerTo(QZMapCoordinate(60.0, 10.0));
    for (int i = -2; i <= 2; ++i)
        track->push_back(map->coordinateAtPoint(QPointF(400.0 + 10.0 * i, 300.0)));
    controller = std::make_unique<QZMapTrackController>(preferences, map, &events, track, parent.get(), &events,
                                                        &events, &events);
    update(true);
    controller->setEditing(true);
    events.take();
    const auto& moved = (*track)[2];
    EXPECT_NEAR(moved->latitude(), 60.0, 0.01);
    const QPointF start = moved->mapPoint();
    const QPointF dropped = start + QPointF(0, 100);
    click(start);
    EXPECT_TRUE(down(start, ControlKeyMask));
    drag(dropped, ControlKeyMask);
    up(dropped, ControlKeyMask);
    // The click and the Control press each log a selection before the move.
    EXPECT_EQ(events.take(), QStringList({"didSelect [2]", "didSelect [2]", "didMove [2]"}));
    const auto exact = map->coordinateAtPoint(dropped);
    EXPECT_NEAR(moved->latitude(), exact->latitude(), 1e-9);
    EXPECT_NEAR(moved->longitude(), exact->longitude(), 1e-9);
    // Interpolating across the frame would have put it a good way off.
    const auto linear = map->extents()->mappingOfPoint(dropped, QRectF(0, 0, 800, 600));
    EXPECT_GT(std::abs(linear->latitude() - exact->latitude()), 0.01);
    // The extents follow the moved point.
    EXPECT_NEAR(controller->trackExtents()->northEastLatitude(), exact->latitude(), 1e-9);
}

} // namespace
