/*
 * Tests how a data set reacts to changes in activity, weather, athlete and its own properties.
 * Each test checks whether an edit is recorded for undo, stamped with a modified date, marks the
 * summary dirty, or is announced as a notification. The fixture subscribes in SetUp to the data
 * set's activity-property notification and collects each key path and activity pointer in order;
 * TearDown unsubscribes. It also forces location propagation on and restores the earlier setting
 * afterwards. Helpers add activities through an undoable action, then clear the undo stack and the
 * collected notifications. Timed behaviour is driven by advancing the test clock.
 */
#include "DataTestSupport.h"

#include "src/core/data/TarvikDataObservedKeys.h"
#include "src/core/library/ActivityGroupNode.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"

using tarvik::test::DataTest;

namespace {

class DataObservationTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Keeps the machine's own setting so TearDown can put it back after the location test has
        // relied on propagation being on.
        m_propagation = AppPreferences::sharedPreferences().applyLocationChangeToOtherActivities();
        AppPreferences::sharedPreferences().setApplyLocationChangeToOtherActivities(true);
        // The sender filter is data.get(), so only this test's data set is heard. Activities are
        // collected as raw pointers so tests compare identity rather than contents.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kTarvikDataDidChangeActivityPropertyNotificationName, data.get(),
            [this](const platform::Notification& notification) {
                const auto activity = platform::kvc::toObject(
                    notification.userInfo.value(kTarvikDataDidChangeActivityPropertyNotificationActivityKey));
                notified << notification.userInfo.value(kTarvikDataDidChangeActivityPropertyNotificationKeyPathKey)
                                .toString();
                notifiedActivities << activity.get();
            });
    }
    void TearDown() override
    {
        // Unsubscribes before the base teardown releases data, so the lambda capturing this can no
        // longer run.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        AppPreferences::sharedPreferences().setApplyLocationChangeToOtherActivities(m_propagation);
        DataTest::TearDown();
    }

    // An observed activity, its summary clean and its edits so far forgotten.
    platform::Ref<Activity> added(platform::Ref<Activity> made)
    {
        // The add goes through act so the data set starts observing the activity. The dirty flag,
        // undo stack and both notification lists are then reset, so only the test's own edits are
        // counted.
        act([&] { data->addActivity(made); });
        made->setSummaryIsDirty(false);
        undo.removeAllActions();
        notified.clear();
        notifiedActivities.clear();
        return made;
    }

    // An activity around 47° N 8° E whose stored track is not loaded.
    platform::Ref<Activity> placed(double offset = 0.0)
    {
        // Twelve points one second apart, each stepping 0.001° north and east. An offset of 0.0001
        // puts a second activity almost on top of the first; 5.0 puts it several degrees away.
        Track track;
        for (int i = 0; i < 12; ++i)
            track.emplace_back(platform::Date(700000000.0 + i), double(i), 47.0 + offset + i * 0.001,
                               8.0 + offset + i * 0.001, 400.0, TrackPointNumber(i * 10.0), TrackPointNumber(3.0),
                               TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber());
        auto made = Activity::activityWithTrack(track);
        // Extents and the start and end location are computed before the round trip, so the
        // returned copy has a position even though its points stay unloaded.
        made->recalculateExtentsAndStartEndLocation();
        made->updateTrackFlags();
        made->setActivityTypeId(QStringLiteral("Running"));
        return packageRoundTrip(made);
    }

    QStringList notified;
    QList<const void*> notifiedActivities;

private:
    // Value of the propagation preference found in SetUp, written back in TearDown.
    bool m_propagation = true;
};

// Every context name follows the key. For example, "notes" must map to
// "kTarvikDataActivityNotesChangeContext". Two keys use their own names. The set of contexts must
// also hold 58 distinct addresses, and every key must exist on a fresh Activity.
TEST_F(DataObservationTest, TheTableHoldsFiftyEightActivityKeysWithTheirContexts)
{
    const auto& keys = tarvikDataObservedActivityKeys();
    ASSERT_EQ(keys.size(), 58u);
    QSet<const void*> contexts;
    for (const auto& key : keys) {
        contexts.insert(key.context);
        if (key.key == QLatin1String("importFileHashes"))
            EXPECT_EQ(*key.context, QStringLiteral("kTarvikDataActivityImportFileHashChangeContext"));
        else if (key.key == QLatin1String("usesSpeedSensorDataIfAvailable"))
            EXPECT_EQ(*key.context, QStringLiteral("kPVUsesSpeedSensorDataIfAvailableActivityFlag"));
        else
            EXPECT_EQ(*key.context, QStringLiteral("kTarvikDataActivity") + key.key.at(0).toUpper() + key.key.mid(1) +
                                        QStringLiteral("ChangeContext"));
        auto probe = std::make_shared<Activity>();
        EXPECT_TRUE(probe->hasKey(key.key)) << key.key.toStdString();
    }
    EXPECT_EQ(contexts.size(), 58);
    EXPECT_EQ(tarvikDataObservedWeatherKeys().size(), 7u);
    EXPECT_EQ(*tarvikDataObservedWeatherKeys().front().context,
              QStringLiteral("kTarvikDataActivityWeatherTemperatureChangeContext"));
}

// The clock moves 100 s after the add, so the stamp can only come from this edit. The edit is
// undoable but unnamed. Undo clears both the notes and the modified date, which the activity did
// not hold before.
TEST_F(DataObservationTest, ANotesEditIsStampedRecordedAndAnnounced)
{
    const auto run = added(activity());
    clock.advance(100.0);
    act([&] { run->setNotes(QStringLiteral("Windy")); });
    EXPECT_EQ(run->modifiedDate(), platform::Date::now());
    EXPECT_TRUE(run->summaryIsDirty());
    EXPECT_EQ(notified, QStringList{QStringLiteral("notes")});
    EXPECT_EQ(notifiedActivities, QList<const void*>{run.get()});
    EXPECT_TRUE(undo.undoActionName().isEmpty());
    undo.undo();
    EXPECT_FALSE(run->notes());
    EXPECT_FALSE(run->modifiedDate());
}

TEST_F(DataObservationTest, SelectionOrderOnlyNotifiesAndModifiedDateOnlyRecords)
{
    const auto run = added(activity());
    const auto stamped = run->modifiedDate();
    // Changed outside act: it is only announced, with no undo action, no dirty summary and no new
    // stamp.
    run->setSelectionOrderIndex(3);
    EXPECT_EQ(notified, QStringList{QStringLiteral("selectionOrderIndex")});
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(run->summaryIsDirty());
    EXPECT_EQ(run->modifiedDate(), stamped);

    notified.clear();
    // The reverse case: the modified date itself is recorded for undo and dirties the summary, but
    // nothing is announced.
    act([&] { run->setModifiedDate(platform::Date(5.0)); });
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_TRUE(run->summaryIsDirty());
    EXPECT_EQ(run->modifiedDate(), platform::Date(5.0));
    undo.undo();
    EXPECT_EQ(run->modifiedDate(), stamped);
}

// Four neighbours: near lies 0.0001° away, located already has "Home", and far lies 5° away. Only
// near takes "Lake"; an existing location is kept and a distant one is left empty. Later, an
// activity added between them without undo must not receive text while undo or redo replays the
// edit.
TEST_F(DataObservationTest, LocationsPassOnlyToNearbyActivitiesWithoutOneAndNeverWhileReplaying)
{
    const auto edited = added(placed());
    const auto near = added(placed(0.0001));
    auto home = placed(0.0002);
    home->setLocation(QStringLiteral("Home"));
    const auto located = added(home);
    const auto far = added(placed(5.0));

    act([&] { edited->setLocation(QString()); });
    EXPECT_FALSE(near->location()) << "an empty text is never passed on";

    act([&] { edited->setLocation(QStringLiteral("Lake")); });
    EXPECT_EQ(near->location(), QStringLiteral("Lake"));
    EXPECT_EQ(located->location(), QStringLiteral("Home"));
    EXPECT_FALSE(far->location());
    // The flag that marks automatic location setting must be cleared once propagation has
    // finished.
    EXPECT_FALSE(data->automaticallySettingLocationsOrRoute());

    act([&] { edited->setLocation(QStringLiteral("Pond")); });
    const auto later = placed(0.00015);
    data->addActivitiesNotUndoable({later});
    undo.undo();
    EXPECT_EQ(edited->location(), QStringLiteral("Lake"));
    EXPECT_FALSE(later->location()) << "undoing does not pass the old text on";
    undo.redo();
    EXPECT_EQ(edited->location(), QStringLiteral("Pond"));
    EXPECT_FALSE(later->location()) << "redoing does not either";
}

// Writing the current value back gives no action name and no load request. A real toggle names the
// action and asks the loader for the track at once.
TEST_F(DataObservationTest, AnOptionSwitchedToItsValueNamesNothingAndRecomputesNothing)
{
    const auto run = added(placed());
    act([&] { run->setUsesStopDetection(run->usesStopDetection()); });
    EXPECT_TRUE(undo.undoActionName().isEmpty());
    EXPECT_TRUE(loader->requests.isEmpty());

    act([&] { run->setUsesStopDetection(!run->usesStopDetection()); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Change Stop Detection"));
    EXPECT_TRUE(loader->requests.contains(QStringLiteral("immediately")));
}

// The activity has 10000 m in 4000 s. Setting 12000 m gives 12000 / 4000 = 3 m/s, and the "all"
// group's usage distance grows by the 2000 m difference. A duration of 0 leaves no average speed.
// Two undos restore first the speed, then the distance and the empty speed the activity started
// with.
TEST_F(DataObservationTest, DistanceSetsTheAverageSpeedAndMovesTheGroupSums)
{
    const auto run = added(activity(10000.0, 4000.0));
    data->activityGroups()->makeGroupsForActivities({run});
    const auto root = data->activityGroups()->groups()->findNodeOfType(ActivityGroupTypeAll);
    const auto all = root ? root->findNodeOfValue(TarvikMakeValue(ActivityGroupTypeAll, QStringLiteral("all"))) : nullptr;
    ASSERT_TRUE(all);
    const double before = all->usageDistance();
    act([&] { run->setDistance(12000.0); });
    EXPECT_DOUBLE_EQ(run->averageSpeed().value_or(0), 3.0);
    EXPECT_DOUBLE_EQ(all->usageDistance(), before + 2000.0);
    act([&] { run->setDuration(0.0); });
    EXPECT_FALSE(run->averageSpeed());
    undo.undo();
    EXPECT_DOUBLE_EQ(run->averageSpeed().value_or(0), 3.0);
    undo.undo();
    EXPECT_DOUBLE_EQ(run->distance().value_or(0), 10000.0);
    EXPECT_FALSE(run->averageSpeed()) << "back to what it held before the edit";
    EXPECT_DOUBLE_EQ(all->usageDistance(), before);
}

// Inside a nested grouping whose outer level is already named "Outer", the observer leaves the
// name alone. A plain act gets the observer's own name.
TEST_F(DataObservationTest, ActionNamesAreLeftToTheOutermostGroup)
{
    const auto run = added(activity());
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("Outer"));
    undo.beginUndoGrouping();
    run->setUsesEstimatedPowerInformation(true);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Outer"));

    act([&] { run->setUsesEstimatedPowerInformation(false); });
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Calculate Power"));
}

// Covers three kinds of owner. A weather edit is announced under its own key, named, dirties the
// summary and can be undone. An athlete birthday clears the default flag and dirties the athlete.
// The data set's deleted ids and download state dirty the data set, and undo returns each to
// nothing.
TEST_F(DataObservationTest, WeatherAthleteAndOwnSetsAreRecorded)
{
    const auto run = added(activity());
    ASSERT_TRUE(run->weatherData());
    act([&] { run->weatherData()->setTemperature(21.5); });
    EXPECT_EQ(notified, QStringList{QStringLiteral("temperature")});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Weather"));
    EXPECT_TRUE(run->summaryIsDirty());
    undo.undo();
    EXPECT_FALSE(run->weatherData()->temperature());

    TarvikAthlete& athlete = *data->athleteRef();
    athlete.setBirthDayIsDefault(true);
    athlete.setIsDirty(false);
    act([&] { athlete.setBirthDay(platform::Date(-600000000.0)); });
    EXPECT_FALSE(athlete.birthDayIsDefault());
    EXPECT_TRUE(athlete.isDirty());
    undo.undo();
    EXPECT_TRUE(athlete.birthDayIsDefault());

    data->setIsDirty(false);
    act([&] { data->setDeletedActivityIdsGlobal(QSet<QString>{QStringLiteral("x")}); });
    EXPECT_TRUE(data->isDirty());
    undo.undo();
    EXPECT_FALSE(data->deletedActivityIdsGlobal());

    data->setIsDirty(false);
    const auto state = platform::CodedValue::dictionary({QStringLiteral("page")}, {2});
    act([&] { data->auxiliaryProperties()->setStravaDownloadState(state); });
    EXPECT_TRUE(data->isDirty());
    undo.undo();
    EXPECT_TRUE(data->auxiliaryProperties()->stravaDownloadState().isNil());
}

// While undo is disabled, edits leave no undo entry, no notification, no new stamp, no dirty
// summary and no pending custom-group recount.
TEST_F(DataObservationTest, NothingHappensWhileUndoIsDisabled)
{
    const auto run = added(activity());
    const auto stamped = run->modifiedDate();
    data->setUndoDisabled(true);
    run->setNotes(QStringLiteral("quiet"));
    run->setDistance(1.0);
    data->setUndoDisabled(false);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_EQ(run->modifiedDate(), stamped);
    EXPECT_FALSE(run->summaryIsDirty());
    EXPECT_FALSE(data->hasPendingCustomActivityGroupsUpdate());
}

// Calls the observer directly with values of the wrong class: numbers for a location and strings
// for a distance. The location counts as absent and is not passed to near. The distance change
// still marks the summary dirty.
TEST_F(DataObservationTest, ValuesOfAnotherClassCountAsAbsent)
{
    const auto edited = added(placed());
    const auto near = added(placed(0.0001));
    platform::KeyValueChange change;
    change.oldValue = 3.0;
    change.newValue = 42; // a number where a text belongs
    undo.beginUndoGrouping();
    data->observeValueForKeyPath(QStringLiteral("location"), edited.get(), change,
                                 &kTarvikDataActivityLocationChangeContext);
    change.oldValue = QStringLiteral("far");
    change.newValue = QStringLiteral("nearer");
    data->observeValueForKeyPath(QStringLiteral("distance"), edited.get(), change,
                                 &kTarvikDataActivityDistanceChangeContext);
    undo.endUndoGrouping();
    EXPECT_FALSE(near->location());
    EXPECT_TRUE(edited->summaryIsDirty());
}

// Ten note edits 0.25 s apart and then a distance edit each restart a 3 s wait. At 2.9 s after the
// last edit nothing has happened; at 3.1 s exactly one recount has run, and ten more seconds add
// none.
TEST_F(DataObservationTest, TenQuickEditsMakeOneCustomGroupRecountThreeSecondsAfterTheLast)
{
    const auto group = data->activityGroups()->defaultCustomGroup();
    act([&] { data->activityGroups()->addCustomGroup(group); });
    const auto run = added(activity(1000.0));
    int recounts = 0;
    auto token = group->observe(QStringLiteral("usageCounter"), 0, [&](const platform::KeyValueChange&) { ++recounts; });
    for (int i = 0; i < 10; ++i) {
        act([&] { run->setNotes(QString::number(i)); });
        clock.advance(0.25);
    }
    act([&] { run->setDistance(6000.0); });
    clock.advance(2.9);
    EXPECT_EQ(recounts, 0);
    clock.advance(0.2);
    EXPECT_EQ(recounts, 1);
    EXPECT_EQ(group->usageCounter(), 1);
    clock.advance(10.0);
    EXPECT_EQ(recounts, 1);

    act([&] { run->setNotes(QStringLiteral("last")); });
    EXPECT_TRUE(data->hasPendingCustomActivityGroupsUpdate());
    // A recount is still pending when the data set is released. Clearing undo first drops the
    // references its actions hold, so reset really frees the data set.
    undo.removeAllActions();
    data.reset();
    clock.advance(10.0);
    EXPECT_EQ(recounts, 1) << "a released data set recounts nothing";
}

// Two starts still keep one timer: 180 s gives 3 firings, one per 60 s, and none after stop. The
// data set's own start and stop follow the same rule.
TEST_F(DataObservationTest, TheDateGroupsTimerFiresEveryMinuteOnce)
{
    int fired = 0;
    TarvikDataDateGroupsUpdateHelper helper([&] { ++fired; });
    helper.startUpdate();
    helper.startUpdate();
    clock.advance(180.0);
    EXPECT_EQ(fired, 3);
    helper.stopUpdate();
    clock.advance(120.0);
    EXPECT_EQ(fired, 3);

    data->startRegularDateGroupsUpdates();
    data->startRegularDateGroupsUpdates();
    EXPECT_TRUE(data->hasRegularDateGroupsUpdates());
    clock.advance(60.0);
    data->stopRegularDateGroupsUpdates();
    EXPECT_FALSE(data->hasRegularDateGroupsUpdates());
}

} // namespace
