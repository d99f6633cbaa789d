// The track editor on a small track: rows, edits with undo, commands and selection.
#include "src/views/TrackEditorViewController.h"

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TreeController.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// Time stamp of the fixture's first point; the later points follow it second by second.
constexpr double kEditorTestStart = 700000000.0;
constexpr int kEditorTestPoints = 8;

// Eight points 1 s apart with heart rates; point 2 has no fix (but is ignored), points 4 and 5
// share a time stamp.
Track editorFixtureTrack()
{
    Track track;
    for (int i = 0; i < kEditorTestPoints; ++i) {
        const bool noFix = i == 2;
        // From index 5 on, the time drops by one second: points 4 and 5 share a time stamp, and
        // points 6 and 7 follow at +5 s and +6 s.
        const double time = kEditorTestStart + (i >= 5 ? i - 1 : i);
        // Latitude is 47 + i × 0.001, so point 1 sits at 47.001 and point 5 at 47.005, the values
        // the tests compare against. Point 2 gets 0/0, and heart rates run 120 + i.
        track.emplace_back(platform::Date(time), 0.0, noFix ? 0.0 : 47.0 + i * 0.001, noFix ? 0.0 : 8.0, 400.0 + i,
                           TrackPointNumber(i * 10.0), TrackPointNumber(3.0), TrackPointNumber(),
                           TrackPointNumber(qint64(120 + i)), TrackPointNumber(), TrackPointNumber());
    }
    // Point 2 is both without a fix and ignored; its row reports `isIgnored` as true.
    track[2].coordinate().setIsIgnored(true);
    return track;
}

// Lets a test switch whether the map side reports that it is applying coordinate changes.
struct FakeCoordinateSource : TrackViewCoordinateEditingSource {
    bool applying = false;
    bool isApplyingCoordinateChanges() const override { return applying; }
};

class TrackEditorTest : public ::testing::Test {
protected:
    // The classes are registered and the calculations installed before the data is made. Grouping
    // by event is off, so each begin/end pair a test writes is one undo step.
    void SetUp() override
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();
        undo.setGroupsByEvent(false);
        data->setUndoManager(&undo);
        activity = Activity::activityWithTrack(editorFixtureTrack());
        activity->updateTrackFlags();
        // The recorded heart rates do not count for this activity.
        activity->setTrackFlags(activity->trackFlags() & ~quint64(TrackFlagHeartrate));
        // The activity is added without an undo entry, so tests that expect `canUndo()` to be
        // false start from an empty undo stack.
        data->addActivitiesNotUndoable({activity});
        activity->setUndoManager(&undo);
        editor = std::make_unique<TrackEditorViewController>(data, nullptr, &undo);
        editor->setTrackViewManagementController(&map);
        editor->setActivity(activity);
        // Collects the userInfo of each track-point selection notification posted for this
        // activity; an empty map means an empty selection.
        selections = platform::NotificationCenter::defaultCenter().observe(
            kTarvikDataActivityTrackPointSelectionNotificationName, activity.get(),
            [this](const platform::Notification& note) { posted.append(note.userInfo); });
    }

    // Rows map one-to-one onto track points, so a row's index is also the point's index.
    TrackPointProxy& row(int index) const { return *editor->trackPointProxies().at(size_t(index)); }
    const TrackPoint& point(int index) const { return *activity->trackPointWithIndex(index); }

    void selectRows(const QList<qsizetype>& rows)
    {
        QList<platform::IndexPath> paths;
        for (const qsizetype index : rows)
            paths.append(platform::IndexPath{index});
        editor->proxyController().setSelectionIndexPaths(paths);
    }

    // One user action: sets a row value as the table does.
    void editRow(int index, const QString& key, const QVariant& value)
    {
        undo.beginUndoGrouping();
        row(index).setValueForKey(value, key);
        undo.endUndoGrouping();
    }

    // Asks the editor's menu validation with a bare item that carries only the action.
    bool enabled(const QString& action) const
    {
        platform::MenuItem item(QString(), action);
        return editor->validateMenuItem(item);
    }

    platform::UndoManager undo;
    std::shared_ptr<TarvikData> data;
    platform::Ref<Activity> activity;
    FakeCoordinateSource map;
    std::unique_ptr<TrackEditorViewController> editor;
    QList<QVariantMap> posted;
    platform::NotificationObservation selections;
};

// Row 2 has no coordinates, and heart rate is invalid in all rows because the flag was cleared.
TEST_F(TrackEditorTest, RowsShowTheTrackWithDerivedValues)
{
    ASSERT_EQ(editor->trackPointProxies().size(), size_t(kEditorTestPoints));
    EXPECT_FALSE(row(2).value("latitude").isValid());
    EXPECT_FALSE(row(2).value("longitude").isValid());
    EXPECT_TRUE(row(2).value("isIgnored").toBool());
    for (int index = 0; index < kEditorTestPoints; ++index)
        EXPECT_FALSE(row(index).value("heartrate").isValid()) << index;

    // Points 0 and 1 are one second apart, so the speed at row 1 equals the step distance.
    const double step = point(1).coordinate().distanceTo(point(0).coordinate());
    EXPECT_DOUBLE_EQ(row(0).value("distanceFromLastPoint").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(row(1).value("speedSinceLastPoint").toDouble(), step);
    // The point without fix has no distances; the next measures from the last fix.
    EXPECT_FALSE(row(2).value("distanceFromStart").isValid());
    // Row 3 measures from point 1, skipping point 2 without a fix. They are 2 s apart, so speed =
    // distance / 2, and 3 s have passed since the start.
    EXPECT_DOUBLE_EQ(row(3).value("distanceFromLastPoint").toDouble(),
                     point(3).coordinate().distanceTo(point(1).coordinate()));
    EXPECT_DOUBLE_EQ(row(3).value("speedSinceLastPoint").toDouble(),
                     row(3).value("distanceFromLastPoint").toDouble() / 2.0);
    EXPECT_DOUBLE_EQ(row(3).value("durationSinceStart").toDouble(), 3.0);
    // Equal time stamps: no speed, no duration between them.
    EXPECT_FALSE(row(5).value("speedSinceLastPoint").isValid());
    EXPECT_DOUBLE_EQ(row(5).value("durationSinceLastPoint").toDouble(), 0.0);
    // Distance from the start adds up the step distances row by row.
    EXPECT_DOUBLE_EQ(row(7).value("distanceFromStart").toDouble(),
                     row(6).value("distanceFromStart").toDouble() + row(7).value("distanceFromLastPoint").toDouble());
}

TEST_F(TrackEditorTest, AnEditIsOneUndoStepThatUndoAndRestoreTakeBack)
{
    // The edit writes to the point itself and keeps a backup of the old point in the row.
    editRow(5, "latitude", 47.25);
    EXPECT_DOUBLE_EQ(point(5).coordinate().latitude(), 47.25);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Change Track"));
    EXPECT_TRUE(row(5).pointBackupAvailable());

    // Undo brings back 47.005 and drops the backup. It records no new edit of its own, so nothing
    // is left to undo.
    undo.undo();
    EXPECT_DOUBLE_EQ(row(5).value("latitude").toDouble(), 47.005);
    EXPECT_DOUBLE_EQ(point(5).coordinate().latitude(), 47.005);
    EXPECT_FALSE(row(5).pointBackupAvailable());
    EXPECT_FALSE(undo.canUndo()) << "the undo wrote no new edit";

    undo.redo();
    EXPECT_DOUBLE_EQ(row(5).value("latitude").toDouble(), 47.25);
    // Row 5 has a backup again after the redo, so restore is enabled. After restoring, no selected
    // row has a backup and the command turns off.
    selectRows({5, 1});
    EXPECT_TRUE(enabled("restoreFromBackup:"));
    undo.beginUndoGrouping();
    editor->restoreFromBackup(nullptr);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Restore Track"));
    EXPECT_DOUBLE_EQ(row(5).value("latitude").toDouble(), 47.005);
    EXPECT_FALSE(row(5).pointBackupAvailable());
    EXPECT_FALSE(enabled("restoreFromBackup:"));
}

TEST_F(TrackEditorTest, TheForcedStopFlagAlsoSetsTheStopFlagInOneStep)
{
    // Setting the forced-stop flag also sets the stop flag, and one undo clears both with nothing
    // left on the stack.
    editRow(3, "isForcedStop", true);
    EXPECT_TRUE(point(3).isForcedStop());
    EXPECT_TRUE(point(3).isStop());
    undo.undo();
    EXPECT_FALSE(point(3).isForcedStop());
    EXPECT_FALSE(point(3).isStop());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TrackEditorTest, EditsMadeOnAnotherSidesBehalfAreNotWrittenBack)
{
    // Both guards are tried the same way. While either is on, a row edit changes neither the point
    // (still 47.001) nor the undo stack.
    const std::pair<const char*, std::function<void(bool)>> guards[] = {
        {"external update", [this](bool on) { editor->setExternalUpdateOfValuesInProgress(on); }},
        {"map applying coordinates", [this](bool on) { map.applying = on; }},
    };
    for (const auto& [name, setGuard] : guards) {
        setGuard(true);
        editRow(1, "latitude", 46.0);
        setGuard(false);
        EXPECT_DOUBLE_EQ(point(1).coordinate().latitude(), 47.001) << name;
        EXPECT_FALSE(undo.canUndo()) << name;
    }
    // A change the model makes itself reaches the rows and goes no further.
    int trackChanges = 0;
    const auto counting = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityTrackChangeNotificationName, activity.get(),
        [&](const platform::Notification&) { ++trackChanges; });
    undo.beginUndoGrouping();
    // A change made by the model updates rows 1 and 3. Only one track-change notice arrives,
    // showing the row update did not write the value back as a second change.
    activity->modifyTrackPointChannel(TrackPoint::Channel::Distance, {1, 3}, {TrackPointNumber(11.0), TrackPointNumber(33.0)},
                                      QStringLiteral("UNDO:Change Track"));
    undo.endUndoGrouping();
    EXPECT_DOUBLE_EQ(row(3).value("distance").toDouble(), 33.0);
    EXPECT_EQ(trackChanges, 1) << "no edit written back";
    undo.undo();
    EXPECT_FALSE(undo.canUndo());

    // Time stamps and derived values stay in the row.
    editRow(1, "timeStamp", QVariant::fromValue(platform::Date(kEditorTestStart + 99)));
    EXPECT_EQ(point(1).timeStamp(), platform::Date(kEditorTestStart + 1));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TrackEditorTest, CommandsFollowTheFirstSelectedRow)
{
    struct Case {
        QList<qsizetype> rows;
        bool trimBefore, trimAfter, split;
    };
    // Trimming before needs a row after the first, and trimming after or splitting needs a row
    // before the last. The first selected row decides, and with `{7, 3}` that is row 3. Restore
    // and delete stay disabled in every case here.
    const Case cases[] = {
        {{}, false, false, false},
        {{0}, false, true, true},
        {{3}, true, true, true},
        {{7}, true, false, false},
        {{7, 3}, true, true, true}, // the rows come in table order: 3 is the first
    };
    for (const Case& test : cases) {
        selectRows(test.rows);
        EXPECT_EQ(enabled("trimBefore:"), test.trimBefore) << test.rows.size();
        EXPECT_EQ(enabled("trimAfter:"), test.trimAfter) << test.rows.size();
        EXPECT_EQ(enabled("splitAt:"), test.split) << test.rows.size();
        EXPECT_FALSE(enabled("restoreFromBackup:"));
        EXPECT_FALSE(enabled("delete:"));
    }

    selectRows({});
    // With no selected row, the trim does nothing and all eight rows remain.
    editor->trimBefore(nullptr);
    EXPECT_EQ(editor->trackPointProxies().size(), size_t(kEditorTestPoints)) << "no row, no trim";

    // The first selected row is 1, so trimming before it removes only point 0. The rows follow:
    // there are seven, renumbered from 0, and row 0 holds the old point 1 at 47.001.
    selectRows({3, 1});
    undo.beginUndoGrouping();
    editor->trimBefore(nullptr);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Trim Track"));
    ASSERT_EQ(editor->trackPointProxies().size(), size_t(kEditorTestPoints - 1)) << "the rows follow the track";
    EXPECT_DOUBLE_EQ(row(0).value("latitude").toDouble(), 47.001);
    EXPECT_EQ(row(0).index(), 0);
}

// Splitting at row 0 adds two activities to the list. Apart from the edited one, they hold one
// point and all eight points.
TEST_F(TrackEditorTest, SplittingAtTheFirstRowGivesAOnePointActivity)
{
    const qsizetype before = data->activities().size();
    selectRows({0});
    undo.beginUndoGrouping();
    editor->splitAtFirstSelectedIndex();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Splitting Track"));
    ASSERT_EQ(data->activities().size(), before + 2);
    QList<qint64> counts;
    for (const auto& each : data->activities())
        if (each != activity)
            counts.append(each->numberOfTrackPoints());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (QList<qint64>{1, kEditorTestPoints}));
}

TEST_F(TrackEditorTest, RowSelectionsArePostedButMapSelectionsAreNot)
{
    // One notice for the pair, with the indexes sorted to `{2, 4}`. The first selected index is
    // therefore 2.
    selectRows({4, 2});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value(kTarvikDataActivityTrackNotificationPointsKey).value<QList<qint64>>(),
              (QList<qint64>{2, 4}));
    EXPECT_EQ(editor->firstSelectedTrackPointIndex(), 2);

    // Clearing the selection posts a second notice whose userInfo is empty.
    selectRows({});
    ASSERT_EQ(posted.size(), 2);
    EXPECT_TRUE(posted[1].isEmpty());

    platform::IndexSet fromMap;
    fromMap.addIndex(1);
    fromMap.addIndex(6);
    // A selection coming from the map updates the editor's selected indexes but posts nothing, so
    // the count stays at 2.
    editor->trackViewManagementControllerDidChangeCoordinateSelection(map, fromMap);
    EXPECT_EQ(editor->selectedTrackPointIndexes(), (QList<qint64>{1, 6}));
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(TrackEditorTest, SettingTheSelectionsValueEditsEverySelectedPointInOneStep)
{
    // A 1000-point track, every point with heart rate 120, checks that one value set over a large
    // selection is still a single undo step.
    Track track;
    for (int i = 0; i < 1000; ++i)
        track.emplace_back(platform::Date(kEditorTestStart + i), 0.0, 47.0 + i * 1e-4, 8.0, 400.0, TrackPointNumber(),
                           TrackPointNumber(), TrackPointNumber(), TrackPointNumber(qint64(120)), TrackPointNumber(),
                           TrackPointNumber());
    auto longer = Activity::activityWithTrack(std::move(track));
    longer->updateTrackFlags();
    longer->setUndoManager(&undo);
    editor->setActivity(longer);
    QList<qsizetype> all(1000);
    // Fills the list with 0 to 999, so every row is selected.
    std::iota(all.begin(), all.end(), 0);
    selectRows(all);

    undo.beginUndoGrouping();
    // Setting through the `selection` key path writes 140 to every selected point and backs up
    // each row.
    editor->proxyController().setValueForKeyPath(qint64(140), "selection.heartrate");
    undo.endUndoGrouping();
    for (int index : {0, 500, 999}) {
        EXPECT_EQ(longer->trackPointWithIndex(index)->heartrate().integerValue(), 140) << index;
        EXPECT_TRUE(editor->trackPointProxies()[size_t(index)]->pointBackupAvailable()) << index;
    }
    // One undo brings back 120 on the points and in the row values, and leaves nothing more to
    // undo.
    undo.undo();
    EXPECT_FALSE(undo.canUndo()) << "one step for all rows";
    EXPECT_EQ(longer->trackPointWithIndex(999)->heartrate().integerValue(), 120);
    EXPECT_EQ(editor->trackPointProxies()[999]->value("heartrate"), QVariant(qint64(120)));
}

} // namespace
