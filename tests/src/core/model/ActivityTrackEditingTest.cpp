// Undoable track edits: point values, lists, cuts, restores and option changes.
#include "ActivityTestDoubles.h"

#include "src/core/model/ActivityTrackEditing.h"
#include "src/core/model/TrackPointMarker.h"

#include "platform/core/Exception.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a 10-point track with undo recording and a fake document. Recording calculations
// are installed for the fixture's lifetime.
class TrackEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With grouping by event off, undo groups come only from explicit begin and end calls such
        // as those made by act.
        undo.setGroupsByEvent(false);
        activity->setUndoManager(&undo);
        activity->setTarvikData(&document);
    }

    // One user action: a top-level undo group around `edit`.
    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    // Notes "keyPath=value" of one key path and of backupAvailable at one point.
    quint64 recordPointChanges(qsizetype index, const QString& keyPath, QStringList& seen)
    {
        // Registers a callback for both the given key path and backupAvailable on one point, and
        // returns the token needed by removeObserver.
        return activity->trackPointObservers().addObserver(
            index, {keyPath, QStringLiteral("backupAvailable")},
            [&seen](qsizetype, const QString& changed, const QVariant& value) {
                seen << QStringLiteral("%1=%2").arg(changed, value.toString());
            });
    }

    std::vector<double> times() const
    {
        std::vector<double> result;
        // Time stamps in seconds since the reference date, one per point; trims and undos are
        // checked by comparing these lists.
        for (const TrackPoint& point : *activity->track())
            result.push_back(point.timeStamp()->timeIntervalSinceReferenceDate());
        return result;
    }

    ScopedCalculations calculations;
    FakeDocument document;
    platform::UndoManager undo;
    // lineTrack gives point i a heart rate of 120 + i, so point 2 starts at 122 and point 5 at
    // 125.
    platform::Ref<Activity> activity = Activity::activityWithTrack(lineTrack(10));
};

TEST_F(TrackEditingTest, PointChangeUndoesWithItsBackupAndRedoesWithoutASecond)
{
    act([&] { activity->modifyTrackPoint(2, QStringLiteral("heartrate"), 99); });
    EXPECT_EQ(activity->trackPointWithIndex(2)->heartrate().integerValue(), 99);
    ASSERT_TRUE(activity->trackPointWithIndex(2)->backupAvailable());
    // The first edit saves the point's untouched state as its backup.
    EXPECT_EQ(activity->trackPointWithIndex(2)->backup()->heartrate().integerValue(), 122);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Change Track"));
    EXPECT_TRUE(activity->trackIsDirty());

    // Undo puts 122 back and also drops the backup the edit created.
    undo.undo();
    EXPECT_EQ(activity->trackPointWithIndex(2)->heartrate().integerValue(), 122);
    EXPECT_FALSE(activity->trackPointWithIndex(2)->backupAvailable());

    undo.redo();
    // Redo brings back the same backup holding 122; it does not make a second backup from the
    // value 99.
    EXPECT_EQ(activity->trackPointWithIndex(2)->heartrate().integerValue(), 99);
    ASSERT_TRUE(activity->trackPointWithIndex(2)->backupAvailable());
    EXPECT_EQ(activity->trackPointWithIndex(2)->backup()->heartrate().integerValue(), 122);
    undo.undo();
    EXPECT_FALSE(activity->trackPointWithIndex(2)->backupAvailable());
}

TEST_F(TrackEditingTest, PointEditsAndTheirUndoKeepTheFlagsOfACountOverTheWholeTrack)
{
    // Copies the current track into a fresh activity and counts its flags from scratch, so the
    // edited activity's kept-up flags can be compared with a full recount.
    const auto countedAnew = [&] {
        const platform::Ref<Activity> copy = Activity::activityWithTrack(*activity->track());
        copy->updateTrackFlags();
        return copy->trackFlags();
    };
    activity->updateTrackFlags();
    ASSERT_TRUE(activity->hasTrackFlag(TrackFlagHeartrate));
    // Heart rates below 21 on all points but the last: the flag goes with the second to last.
    for (qint64 index = 0; index < 9; ++index) {
        // Each edit is its own group, so a later undo reverts only the last one.
        act([&] { activity->modifyTrackPoint(index, QStringLiteral("heartrate"), 20); });
        EXPECT_EQ(activity->trackFlags(), countedAnew()) << "edit " << index;
    }
    EXPECT_FALSE(activity->hasTrackFlag(TrackFlagHeartrate));
    // Undoing the last edit alone puts point 8 back to 128, and that brings the heart-rate flag
    // back.
    undo.undo();
    EXPECT_EQ(activity->trackFlags(), countedAnew());
    EXPECT_TRUE(activity->hasTrackFlag(TrackFlagHeartrate));
    // A speed of 0 on all but one point takes both speed flags along; moved points change none.
    for (qint64 index = 1; index < 10; ++index) {
        act([&] { activity->modifyTrackPoint(index, QStringLiteral("speed"), 0.0); });
        act([&] { activity->modifyTrackPoint(index, QStringLiteral("coordinate.latitude"), 48.0); });
    }
    EXPECT_EQ(activity->trackFlags(), countedAnew());
    EXPECT_FALSE(activity->hasTrackFlag(TrackFlagSpeed));
    EXPECT_FALSE(activity->hasTrackFlag(TrackFlagSpeedAndTiming));
    // The last pair of groups was point 9's speed and then its latitude; two undos revert both.
    undo.undo();
    undo.undo();
    EXPECT_EQ(activity->trackFlags(), countedAnew());
    EXPECT_TRUE(activity->hasTrackFlag(TrackFlagSpeed));
}

TEST_F(TrackEditingTest, PointObserversSeeEditsAndTheirUndo)
{
    QStringList seen;
    const quint64 token = recordPointChanges(2, QStringLiteral("heartrate"), seen);
    act([&] { activity->modifyTrackPoint(2, QStringLiteral("heartrate"), 99); });
    undo.undo();
    // An edit reports the new backup before the new value; its undo reports the old value and then
    // the loss of the backup.
    EXPECT_EQ(seen, (QStringList{"backupAvailable=true", "heartrate=99", "heartrate=122", "backupAvailable=false"}));
    activity->trackPointObservers().removeObserver(token);
}

TEST_F(TrackEditingTest, AnEditAfterASaveReachesTheNextTrackFile)
{
    ASSERT_TRUE(activity->makeTrackFileWrapper()); // the save leaves its cache behind
    act([&] { activity->modifyTrackPoint(2, QStringLiteral("heartrate"), 99); });
    // The edit comes after a save, and the next file must carry it rather than the cache the save
    // left behind.
    const auto file = activity->makeTrackFileWrapper();
    const TrackRef saved = Activity::trackFromTrackFileContents(*file->regularFileContents(), {});
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[2].heartrate().integerValue(), 99);
}

TEST_F(TrackEditingTest, TrimBeforeUndoRedo)
{
    const std::vector<double> before = times();
    // Trimming before index 3 removes points 0 to 2 and leaves 7. The simplified recalculation is
    // asked for.
    act([&] { activity->trimTrackBefore(3); });
    EXPECT_EQ(activity->numberOfTrackPoints(), 7);
    EXPECT_EQ(times(), std::vector<double>(before.begin() + 3, before.end()));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Trim Track"));
    EXPECT_TRUE(calculations.calculations->calls.contains(QStringLiteral("calculateSimplified")));

    undo.undo();
    EXPECT_EQ(activity->numberOfTrackPoints(), 10);
    EXPECT_EQ(times(), before);
    undo.redo();
    EXPECT_EQ(times(), std::vector<double>(before.begin() + 3, before.end()));
    undo.undo();
    EXPECT_EQ(times(), before);
}

TEST_F(TrackEditingTest, TrimAfterKeepsTheIndexAndUndoes)
{
    const std::vector<double> before = times();
    // Trimming after index 3 keeps points 0 to 3, and the end location moves to point 3's
    // coordinate.
    act([&] { activity->trimTrackAfter(3); });
    EXPECT_EQ(times(), std::vector<double>(before.begin(), before.begin() + 4));
    EXPECT_EQ(activity->endLocation()->latitude(), activity->trackPointWithIndex(3)->coordinate().latitude());
    undo.undo();
    EXPECT_EQ(times(), before);
    EXPECT_EQ(activity->numberOfTrackPoints(), 10);
    undo.redo();
    EXPECT_EQ(activity->numberOfTrackPoints(), 4);
}

TEST_F(TrackEditingTest, ExtentsFollowCoordinateEditsAndRestoresThroughUndoAndRedo)
{
    // Extents are computed first, so later changes are compared with a known value.
    activity->recalculateExtentsAndStartEndLocation();
    const GeoMapExtents before = activity->extents();
    act([&] { activity->modifyTrackPoint(4, QStringLiteral("heartrate"), 180); });
    // A heart-rate edit does not touch the extents.
    EXPECT_EQ(activity->extents(), before);
    act([&] { activity->modifyTrackPoint(4, QStringLiteral("coordinate.latitude"), 50.0); });
    // The track's latitudes lie between 47.000 and 47.009, so 50 becomes the north-east corner.
    EXPECT_EQ(activity->extents().northEast().latitude(), 50.0);
    // Restoring point 4 brings back its backed-up coordinate and, with it, the old extents.
    act([&] { activity->restoreTrackPoints({4}); });
    EXPECT_EQ(activity->extents(), before);
    undo.undo(); // the restore
    EXPECT_EQ(activity->extents().northEast().latitude(), 50.0);
    undo.redo();
    EXPECT_EQ(activity->extents(), before);
    // The first undo reverts the redone restore and the second reverts the latitude edit, which
    // also ends at the original extents.
    undo.undo();
    undo.undo(); // the edit
    EXPECT_EQ(activity->extents(), before);
}

TEST_F(TrackEditingTest, ListedCoordinateChangesMoveExtentsAndEnds)
{
    activity->recalculateExtentsAndStartEndLocation();
    const GeoMapExtents before = activity->extents();
    // A latitude of 46 on point 0 is below every other latitude, so it sets the south-west corner
    // and the start. A longitude of 9.0 on point 9 is above 8.009, so it sets the north-east
    // corner and the end.
    const QVariantList changes = {
        makeTrackPointChangeDescription(0, QStringLiteral("coordinate.latitude"), 46.0),
        makeTrackPointChangeDescription(9, QStringLiteral("coordinate.longitude"), 9.0),
    };
    act([&] { activity->modifyTrackPointsWithChanges(changes, QStringLiteral("UNDO:Move")); });
    EXPECT_EQ(activity->extents().southWest().latitude(), 46.0);
    EXPECT_EQ(activity->extents().northEast().longitude(), 9.0);
    EXPECT_EQ(activity->startLocation()->latitude(), 46.0);
    EXPECT_EQ(activity->endLocation()->longitude(), 9.0);
    undo.undo();
    EXPECT_EQ(activity->extents(), before);
    // After undo the start is back at point 0's original latitude of 47.0.
    EXPECT_EQ(activity->startLocation()->latitude(), 47.0);
}

TEST_F(TrackEditingTest, MarkersMoveWithACutAndComeBackWithItsUndo)
{
    for (qint64 index : {1, 4, 8})
        activity->addTrackMarkerAtTrackIndex(index)->setTitle(QString::number(index));
    const QList<platform::Ref<TrackPointMarker>> markers = activity->markers();
    const auto indexes = [this] {
        QList<qint64> result;
        for (const auto& marker : activity->markers())
            result.append(marker->index());
        return result;
    };
    // Cutting points 0 to 2 removes the marker at 1 and shifts the others down by three: 4 becomes
    // 1 and 8 becomes 5.
    act([&] { activity->trimTrackBefore(3); });
    EXPECT_EQ(indexes(), (QList<qint64>{1, 5})); // the one on a removed point is gone
    // The marker that survives is the same object, only re-indexed.
    EXPECT_EQ(activity->markers().first(), markers[1]);
    undo.undo();
    // Undo brings back the original marker objects, including the removed one, at their old
    // indexes.
    EXPECT_EQ(activity->markers(), markers);
    EXPECT_EQ(indexes(), (QList<qint64>{1, 4, 8}));
    undo.redo();
    EXPECT_EQ(indexes(), (QList<qint64>{1, 5}));
    undo.undo();

    // Keeping points 0 to 5 drops the marker at 8 and leaves the ones at 1 and 4 in place.
    act([&] { activity->trimTrackAfter(5); });
    EXPECT_EQ(indexes(), (QList<qint64>{1, 4}));
    undo.undo();
    EXPECT_EQ(activity->markers(), markers);
    EXPECT_EQ(indexes(), (QList<qint64>{1, 4, 8}));
}

TEST_F(TrackEditingTest, ListedChangesUndoInOneStepEvenWhenAPointRepeats)
{
    const QVariantList changes = {
        makeTrackPointChangeDescription(1, QStringLiteral("power"), 200),
        makeTrackPointChangeDescription(1, QStringLiteral("power"), 210),
        makeTrackPointChangeDescription(2, QStringLiteral("power"), 220),
    };
    // Point 1 is set twice in one list, and the later value 210 wins.
    act([&] { activity->modifyTrackPointsWithChanges(changes, QStringLiteral("UNDO:Estimate Power")); });
    EXPECT_EQ(activity->trackPointWithIndex(1)->power().integerValue(), 210);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Estimate Power"));
    // One undo reverts the whole list. The points had no power before, and point 1 ends with no
    // backup even though it was listed twice.
    undo.undo();
    EXPECT_FALSE(activity->trackPointWithIndex(1)->power());
    EXPECT_FALSE(activity->trackPointWithIndex(2)->power());
    EXPECT_FALSE(activity->trackPointWithIndex(1)->backupAvailable());
    undo.redo();
    EXPECT_EQ(activity->trackPointWithIndex(1)->power().integerValue(), 210);
    EXPECT_EQ(activity->trackPointWithIndex(2)->power().integerValue(), 220);
}

// Every channel of every point with its kind, and the same of its backup.
QStringList pointStates(const Activity& activity)
{
    // Writes each channel as "-" when absent, or as i or r plus the value with 17 significant
    // digits, so integer and real kinds and exact values all show. The backup's channels follow
    // when there is one.
    const auto channels = [](const TrackPoint& point) {
        QString text;
        for (int channel = 0; channel < TrackPoint::kChannelCount; ++channel) {
            const TrackPointNumber value = point.value(TrackPoint::Channel(channel));
            text += !value ? QStringLiteral("- ")
                           : QStringLiteral("%1%2 ").arg(value.isInteger() ? "i" : "r").arg(value.doubleValue(), 0, 'g', 17);
        }
        return text;
    };
    QStringList states;
    for (const TrackPoint& point : *activity.track())
        states << channels(point) + (point.backup() ? QStringLiteral("backup ") + channels(*point.backup()) : QString());
    return states;
}

TEST_F(TrackEditingTest, AChannelEditMatchesTheSameChangeDescriptionsThroughUndoAndRedo)
{
    // Point 3 has its backup already; point 1 is listed twice; point 2 loses its value.
    const std::vector<qint64> indexes{1, 1, 2, 3, 4};
    // Values line up with the indexes: nullopt clears point 2, and 12.5 gives point 4 a real
    // rather than an integer.
    const std::vector<TrackPointNumber> values{200, 210, std::nullopt, 230, 12.5};
    QVariantList changes;
    for (size_t k = 0; k < indexes.size(); ++k)
        changes << makeTrackPointChangeDescription(indexes[k], QStringLiteral("power"), values[k].toVariant());

    // A second activity with its own undo manager takes the same edit as a list of change
    // descriptions, so the two paths can be compared state by state.
    platform::UndoManager otherUndo;
    otherUndo.setGroupsByEvent(false);
    const platform::Ref<Activity> described = Activity::activityWithTrack(lineTrack(10));
    described->setUndoManager(&otherUndo);
    described->setTarvikData(&document);
    // Point 2 gets power 150 and point 3 a heart rate of 90 on both activities before the compared
    // edit, so both points already hold backups.
    for (const auto& target : {activity, described}) {
        target->modifyTrackPoint(2, QStringLiteral("power"), 150);
        target->modifyTrackPoint(3, QStringLiteral("heartrate"), 90);
    }
    QStringList seen;
    const quint64 token = recordPointChanges(2, QStringLiteral("power"), seen);
    QList<qint64> notified;
    // The track-change notification carries the edited indexes as passed, duplicates included.
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityTrackChangeNotificationName, activity.get(), [&](const platform::Notification& note) {
            notified = note.userInfo.value(kTarvikDataActivityTrackNotificationPointsKey).value<QList<qint64>>();
        });

    const QStringList start = pointStates(*activity);
    ASSERT_EQ(start, pointStates(*described));
    act([&] { activity->modifyTrackPointChannel(TrackPoint::Channel::Power, indexes, values, QStringLiteral("UNDO:Estimate Power")); });
    otherUndo.beginUndoGrouping();
    described->modifyTrackPointsWithChanges(changes, QStringLiteral("UNDO:Estimate Power"));
    otherUndo.endUndoGrouping();
    const QStringList edited = pointStates(*activity);
    EXPECT_EQ(edited, pointStates(*described));
    EXPECT_NE(edited, start);
    EXPECT_EQ(notified, (QList<qint64>{1, 1, 2, 3, 4}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Estimate Power"));

    // Two rounds of undo and redo show that repeating them reaches the same states each time.
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        otherUndo.undo();
        EXPECT_EQ(pointStates(*activity), start);
        EXPECT_EQ(pointStates(*described), start);
        undo.redo();
        otherUndo.redo();
        EXPECT_EQ(pointStates(*activity), edited);
        EXPECT_EQ(pointStates(*described), edited);
    }
    // backupAvailable never appears, because point 2 already had a backup. Only power changes:
    // cleared by the edit, 150 after each undo, cleared again after each redo.
    EXPECT_EQ(seen, (QStringList{"power=", "power=150", "power=", "power=150", "power="}));
    activity->trackPointObservers().removeObserver(token);
}

TEST_F(TrackEditingTest, AChannelEditOfPointsWithoutBackupsDropsThemOnUndo)
{
    QStringList seen;
    const quint64 token = recordPointChanges(4, QStringLiteral("cadence"), seen);
    const QStringList start = pointStates(*activity);
    // Index 99 is outside the 10-point track and is skipped, while point 4 is edited.
    act([&] { activity->modifyTrackPointChannel(TrackPoint::Channel::Cadence, {4, 99}, {70, 80}, QStringLiteral("UNDO:Cadence")); });
    EXPECT_EQ(activity->trackPointWithIndex(4)->cadence().integerValue(), 70);
    EXPECT_TRUE(activity->trackPointWithIndex(4)->backupAvailable());
    undo.undo();
    // Undo returns every point to its starting state, including dropping point 4's new backup.
    EXPECT_EQ(pointStates(*activity), start);
    undo.redo();
    EXPECT_TRUE(activity->trackPointWithIndex(4)->backupAvailable());
    EXPECT_EQ(seen.size(), 6); // backup and value each way, the index out of range ignored
    EXPECT_EQ(seen.first(), "backupAvailable=true");
    activity->trackPointObservers().removeObserver(token);
}

TEST_F(TrackEditingTest, RestoringAPointRecordsOnlyWhatChanged)
{
    act([&] { activity->modifyTrackPoint(5, QStringLiteral("power"), 300); });
    QVariantList descriptions;
    // Restoring collects a description for each thing it changed: the power value and then the
    // backup. Unchanged channels are not listed.
    activity->restoreTrackPoint(5, descriptions);
    ASSERT_EQ(descriptions.size(), 2);
    EXPECT_EQ(descriptions[0].toMap().value(kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey),
              QStringLiteral("power"));
    EXPECT_EQ(descriptions[1].toMap().value(kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey),
              QStringLiteral("backup"));
    EXPECT_FALSE(activity->trackPointWithIndex(5)->power());
    EXPECT_FALSE(activity->trackPointWithIndex(5)->backupAvailable());
}

TEST_F(TrackEditingTest, RestoreIsUndoable)
{
    act([&] { activity->modifyTrackPoint(5, QStringLiteral("heartrate"), 60); });
    act([&] { activity->restoreTrackPoints({5}); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Restore Track"));
    // The restore takes the point back to lineTrack's 120 + 5.
    EXPECT_EQ(activity->trackPointWithIndex(5)->heartrate().integerValue(), 125);
    undo.undo();
    EXPECT_EQ(activity->trackPointWithIndex(5)->heartrate().integerValue(), 60);
    // Undoing the restore gives back both the edited value and the backup.
    EXPECT_TRUE(activity->trackPointWithIndex(5)->backupAvailable());
}

TEST_F(TrackEditingTest, SplittingInsideALapAddsALap)
{
    // Without an athlete, preparing laps still yields a single lap over the whole track.
    activity->prepareLapsWithAthlete(nullptr);
    ASSERT_EQ(activity->laps().size(), 1);
    // Marking point 5 as a split point inside that lap splits it in two, and undo merges them
    // again.
    act([&] { activity->modifyTrackPoint(5, QStringLiteral("isSplitPoint"), true); });
    EXPECT_EQ(activity->laps().size(), 2);
    undo.undo();
    EXPECT_EQ(activity->laps().size(), 1);
}

TEST_F(TrackEditingTest, AnEditInsideALargerGroupKeepsItsName)
{
    // The outer group is named by the caller. The edit and the trim inside it keep that name, and
    // one undo reverts both.
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("UNDO:Sync"));
    undo.beginUndoGrouping();
    activity->modifyTrackPoint(1, QStringLiteral("cadence"), 90);
    activity->trimTrackBefore(2);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Sync"));
    undo.undo();
    EXPECT_EQ(activity->numberOfTrackPoints(), 10);
    EXPECT_FALSE(activity->trackPointWithIndex(1)->cadence());
}

TEST_F(TrackEditingTest, WithoutAnUndoManagerChangesStillApply)
{
    // With no undo manager the edits still apply, and nothing reaches the fixture's manager.
    activity->setUndoManager(nullptr);
    activity->trimTrackBefore(3);
    activity->modifyTrackPoint(0, QStringLiteral("heartrate"), 100);
    EXPECT_EQ(activity->numberOfTrackPoints(), 7);
    EXPECT_EQ(activity->trackPointWithIndex(0)->heartrate().integerValue(), 100);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TrackEditingTest, AttachingSomethingOtherThanATrackIsAProgrammingError)
{
    // An attachment that is not a track is refused with an exception.
    EXPECT_THROW(activity->attachToTrack(QVariant(5), kTarvikDataUndoTrackPointsAttachToEndContext),
                 platform::Exception);
}

TEST_F(TrackEditingTest, EstimatedPowerNeverReplacesMeasuredPower)
{
    // Every point carries measured power, and updateTrackFlags records that before the option is
    // asked for.
    for (qint64 i = 0; i < 10; ++i)
        activity->trackPointWithIndex(i)->setPower(qint64(200));
    activity->updateTrackFlags();
    activity->setUsesEstimatedPowerInformation(true);
    // Measured power blocks the estimate: no calculation is called and the option stays off.
    EXPECT_TRUE(calculations.calculations->calls.isEmpty());
    EXPECT_FALSE(activity->powerInformationIsEstimated());
}

TEST_F(TrackEditingTest, EstimatedPowerSwitchesOnAndOff)
{
    activity->updateTrackFlags();
    activity->setUsesEstimatedPowerInformation(true);
    EXPECT_TRUE(activity->powerInformationIsEstimated());
    // With no measured power, switching on computes power and then adds power segments.
    EXPECT_EQ(calculations.calculations->calls, (QStringList{"calculatePower", "addPowerSegments"}));
    // The calculations' estimate shows in the track flags.
    for (qint64 i = 0; i < 10; ++i)
        activity->trackPointWithIndex(i)->setPower(qint64(150));
    // Setting power on the points while the estimate is on, then recounting, puts the estimated
    // values in the track flags.
    activity->updateTrackFlags();
    calculations.calculations->calls.clear();
    activity->setUsesEstimatedPowerInformation(false);
    EXPECT_FALSE(activity->powerInformationIsEstimated());
    // Switching off removes the segments first and then resets the power.
    EXPECT_EQ(calculations.calculations->calls, (QStringList{"removePowerSegments", "resetPower"}));
}

TEST_F(TrackEditingTest, OptionChangesRecalculate)
{
    // The three calls together record exactly two calculateProperties calls and nothing else.
    activity->setUsesStopDetection(false);
    activity->updateWithStopDetection(false);
    activity->updateWithOriginalLapData(true);
    EXPECT_EQ(calculations.calculations->calls, (QStringList{"calculateProperties", "calculateProperties"}));
}

} // namespace
