// The map's track manager: coordinates dragged on the map become one undoable change of the
// track, and the coordinate selection reaches the track editor.
#include "TrackManagerTestSupport.h"

#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "src/charts/TrackCoordinateChanges.h"
#include "src/core/model/ActivityTrackEditing.h"

namespace {

using tarvik::test::TrackManagerTest;

// Editor delegate that stores every coordinate selection the manager reports, in arrival order, so
// a test can count the reports and compare their index sets.
class RecordingTrackEditor : public TrackViewManagementControllerEditorDelegate {
public:
    void trackViewManagementControllerDidChangeCoordinateSelection(TrackViewCoordinateEditingSource&,
                                                                   const platform::IndexSet& trackIndexes) override
    {
        // Each report is appended as it arrives, with no merging, so two reports leave two
        // entries.
        selections.push_back(trackIndexes);
    }
    // Stays empty until the manager reports a selection, then holds one entry per report.
    std::vector<platform::IndexSet> selections;
};

class TrackManagerEditing : public TrackManagerTest {};

// Moves track points 5 and 6 on the map inside one explicit undo group. The activity must take the
// new values and the track change notifications must arrive while the manager's applying flag is
// set. The flag must clear afterwards, and a single undo must restore both the activity and the
// map.
TEST_F(TrackManagerEditing, DraggedCoordinatesAreOneUndoStepThatUndoMovesBack)
{
    const auto activity = showTwoLapRun();
    QZMapTrackController& controller = *info(activity)->mapTrackController;
    // These are the map coordinates that stand for track points 5 and 6. The assertion stops the
    // test before either is dereferenced if one is not found.
    const Ref<QZMapCoordinate> first = coordinateOfPoint(activity, 5), second = coordinateOfPoint(activity, 6);
    ASSERT_TRUE(first && second);
    // The original values are captured before any change, so every later expectation is an offset
    // from them or a return to them.
    const GeoCoordinate firstBefore = activity->trackPointWithIndex(5)->coordinate();
    const GeoCoordinate secondBefore = activity->trackPointWithIndex(6)->coordinate();

    // Holds one flag value per track change notification for this activity. Each value is read at
    // the moment the notification is delivered.
    std::vector<bool> applyingWhenNotified;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityTrackChangeNotificationName, activity.get(),
        [&](const platform::Notification&) { applyingWhenNotified.push_back(manager->isApplyingCoordinateChanges()); });

    // The first point moves by 0.001 in both fields, but the second moves only in longitude, by
    // 0.002. Point 6's latitude must therefore come through unchanged.
    first->setLatitude(firstBefore.latitude() + 0.001);
    first->setLongitude(firstBefore.longitude() + 0.001);
    second->setLongitude(secondBefore.longitude() + 0.002);
    // The grouping brackets the manager's call, so everything it registers forms one undo step. A
    // single undo then empties the stack.
    undo.beginUndoGrouping();
    manager->trackControllerDidMoveCoordinates(controller, {first, second});
    undo.endUndoGrouping();

    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(5)->coordinate().latitude(), firstBefore.latitude() + 0.001);
    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(5)->coordinate().longitude(), firstBefore.longitude() + 0.001);
    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(6)->coordinate().latitude(), secondBefore.latitude());
    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(6)->coordinate().longitude(), secondBefore.longitude() + 0.002);
    // Asserting a non-empty list keeps the loop below from passing when no notification arrived at
    // all.
    ASSERT_FALSE(applyingWhenNotified.empty());
    for (bool applying : applyingWhenNotified)
        EXPECT_TRUE(applying); // the map's own change is not applied back to it
    // The flag is only set while the change is being applied and is cleared once the call returns.
    EXPECT_FALSE(manager->isApplyingCoordinateChanges());
    EXPECT_EQ(undo.undoActionName(), platform::localized(QStringLiteral("UNDO:Coordinate change")));

    // Draining the main queue lets any work queued by the undo run before the activity and the map
    // are checked.
    undo.undo();
    platform::MainQueue::drain();
    // After one undo nothing is left to undo, which shows that both moved points formed a single
    // step.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(5)->coordinate().latitude(), firstBefore.latitude());
    EXPECT_DOUBLE_EQ(activity->trackPointWithIndex(6)->coordinate().longitude(), secondBefore.longitude());
    // The map track follows the undo.
    const Ref<QZMapCoordinate> firstOnMap = coordinateOfPoint(activity, 5);
    const Ref<QZMapCoordinate> secondOnMap = coordinateOfPoint(activity, 6);
    // The map coordinates are looked up again after the undo and compared with the values captured
    // before the move.
    ASSERT_TRUE(firstOnMap && secondOnMap);
    EXPECT_DOUBLE_EQ(firstOnMap->latitude(), firstBefore.latitude());
    EXPECT_DOUBLE_EQ(firstOnMap->longitude(), firstBefore.longitude());
    EXPECT_DOUBLE_EQ(secondOnMap->longitude(), secondBefore.longitude());
}

// trackCoordinateChangeDescriptions yields one description per field that differs, and only for an
// index inside the track. A reported move that changes nothing registers no undo step.
TEST_F(TrackManagerEditing, ChangeDescriptionsNameOnlyTheFieldsThatMovedInsideTheTrack)
{
    const auto activity = showTwoLapRun();
    const GeoCoordinate at3 = activity->trackPointWithIndex(3)->coordinate();
    // The point count is one past the last valid index, so it serves as the past-the-end case.
    const qint64 count = activity->numberOfTrackPoints();
    // Each case has a label for failure messages, a moved entry made of an index, a latitude and a
    // longitude, and the key paths expected in order.
    struct Case {
        const char* label;
        MovedTrackCoordinate moved;
        QStringList keyPaths;
    };
    // When both fields move, latitude is listed before longitude. The indexes -1, count and
    // kNotFound give no description at all, even though 1.0, 1.0 differs from the track's
    // coordinates.
    const Case cases[] = {
        {"longitude only", {3, at3.latitude(), at3.longitude() + 0.01}, {QStringLiteral("coordinate.longitude")}},
        {"latitude only", {3, at3.latitude() - 0.01, at3.longitude()}, {QStringLiteral("coordinate.latitude")}},
        {"both", {3, at3.latitude() + 0.01, at3.longitude() + 0.01},
         {QStringLiteral("coordinate.latitude"), QStringLiteral("coordinate.longitude")}},
        {"not moved", {3, at3.latitude(), at3.longitude()}, {}},
        {"past the end", {count, 1.0, 1.0}, {}},
        {"negative index", {-1, 1.0, 1.0}, {}},
        {"no track index", {TrackViewManagementPointIndexInfo::kNotFound, 1.0, 1.0}, {}},
    };
    for (const Case& test : cases) {
        // Each case passes a single moved coordinate, and the key path is read out of every
        // description map.
        const QVariantList changes = trackCoordinateChangeDescriptions(*activity, {test.moved});
        QStringList keyPaths;
        for (const QVariant& change : changes)
            keyPaths << change.toMap().value(kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey).toString();
        // The label is streamed so a failure names the case that broke.
        EXPECT_EQ(keyPaths, test.keyPaths) << test.label;
    }

    // Nothing to change: no undo step at all.
    QZMapTrackController& controller = *info(activity)->mapTrackController;
    // Point 3's map coordinate was never moved, so the reported move matches the track and no undo
    // step is registered.
    manager->trackControllerDidMoveCoordinates(controller, {coordinateOfPoint(activity, 3)});
    EXPECT_FALSE(undo.canUndo());
}

// A track change notification moves map coordinates only for the points named in its user info. An
// editor selection selects coordinates on the map only while the view is editing.
TEST_F(TrackManagerEditing, NotifiedTrackChangesMoveTheMapAndEditorSelectionsSelectOnIt)
{
    const auto activity = showTwoLapRun();
    QZMapTrackController& controller = *info(activity)->mapTrackController;
    const Ref<QZMapCoordinate> onMap = coordinateOfPoint(activity, 10);
    const double latitudeBefore = onMap->latitude();

    // Changed elsewhere without naming points: the map stays.
    activity->trackPointWithIndex(10)->coordinate().setLatitude(latitudeBefore + 0.5);
    // Point 10's latitude changed by 0.5, but this post names no points, so the map coordinate
    // keeps its old latitude.
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackChangeNotificationName, activity.get());
    EXPECT_DOUBLE_EQ(onMap->latitude(), latitudeBefore);
    // Naming the point moves it.
    platform::NotificationCenter::defaultCenter().post(
        kTarvikDataActivityTrackChangeNotificationName, activity.get(),
        {{kTarvikDataActivityTrackNotificationPointsKey, QVariant::fromValue(QList<qint64>{10})}});
    // The same change, posted again with point 10 named, is copied onto the same map coordinate
    // object.
    EXPECT_DOUBLE_EQ(onMap->latitude(), latitudeBefore + 0.5);

    // The editor's selection reaches the map only while the map edits.
    const QVariantMap selected{{kTarvikDataActivityTrackNotificationPointsKey, QVariant::fromValue(QList<qint64>{4, 7})}};
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackPointSelectionNotificationName,
                                                       activity.get(), selected);
    // The view is not editing yet, so the posted selection leaves the map without a selection.
    EXPECT_FALSE(controller.hasSelectedCoordinates());
    // With editing on, the identical post selects the coordinates.
    view->setEditing(true);
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityTrackPointSelectionNotificationName,
                                                       activity.get(), selected);
    // Exactly two coordinates are selected, in the order of the listed indexes: 4, then 7.
    ASSERT_EQ(controller.selectedCoordinates().size(), 2u);
    EXPECT_EQ(controller.selectedCoordinates()[0], coordinateOfPoint(activity, 4));
    EXPECT_EQ(controller.selectedCoordinates()[1], coordinateOfPoint(activity, 7));
}

// A selection on the map reaches the editor delegate as one index set of track indexes. A
// coordinate with no track index is left out.
TEST_F(TrackManagerEditing, SelectedCoordinatesReachTheEditorAsTrackIndexes)
{
    const auto activity = showTwoLapRun();
    RecordingTrackEditor editor;
    manager->setEditorDelegate(&editor);
    QZMapTrackController& controller = *info(activity)->mapTrackController;
    // This coordinate is built directly rather than taken from the track, so it carries no track
    // index.
    const auto stranger = QZMapCoordinate::mapCoordinateWithLatitude(1.0, 1.0); // converted elsewhere: no index

    // The coordinates are passed in the order 12, stranger, 3. The editor still receives the set
    // {3, 12}.
    manager->trackControllerDidSelectCoordinates(controller,
                                                 {coordinateOfPoint(activity, 12), stranger, coordinateOfPoint(activity, 3)});
    // One selection on the map produces exactly one report to the editor.
    ASSERT_EQ(editor.selections.size(), 1u);
    platform::IndexSet expected;
    expected.addIndex(3);
    expected.addIndex(12);
    EXPECT_EQ(editor.selections[0], expected);
}

} // namespace
