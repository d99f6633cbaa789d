// The conversion of older documents on the shared queue, the segment tasks after opening and
// the memory of a long join, on real packages with the document's own track loader.
#include "PackageTestSupport.h"

#include "support/LogCapture.h"

#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"

#include <QCoreApplication>
#include <atomic>

namespace tarvik::test {
namespace {

using platform::CodedValue;

// An archive object of a class with exactly the keys `write` puts there, as older versions wrote.
class OlderVersionArchiveObject : public platform::Coding {
public:
    // The class name and the writer fully define the archived object. Only the keys the writer
    // encodes are present.
    OlderVersionArchiveObject(QString className, std::function<void(platform::KeyedArchiver&)> write)
        : m_className(std::move(className)), m_write(std::move(write))
    {
    }
    QString codingClassName() const override { return m_className; }
    // Encoding delegates to the stored writer on each call.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { m_write(coder); }

private:
    QString m_className;
    std::function<void(platform::KeyedArchiver&)> m_write;
};

// The most tracks of the activities that were loaded at once, counted as each track comes and goes.
class LoadedTrackWatch {
public:
    // One observation of "track" is registered per activity, so a load or release on any of them
    // triggers a recount.
    explicit LoadedTrackWatch(const TarvikData::ActivityList& activities) : m_activities(activities)
    {
        for (const auto& activity : activities)
            m_tokens.push_back(activity->observe(QStringLiteral("track"), 0, [this](const platform::KeyValueChange&) {
                // Each change recounts the loaded tracks across all watched activities. `most`
                // keeps the high-water mark, never the current count.
                qsizetype loaded = 0;
                for (const auto& each : m_activities)
                    loaded += each->track() ? 1 : 0;
                most = std::max(most, loaded);
            }));
    }
    // Stays 0 if no watched track ever changes.
    qsizetype most = 0;

private:
    TarvikData::ActivityList m_activities;
    // The observation tokens are held for the watch's lifetime, alongside the list they count
    // over.
    std::vector<platform::KeyValueObservation> m_tokens;
};

// Twenty-five minutes of riding with power rising by `watts` over the first.
Track powerRideTrack(double start, double watts)
{
    // 1500 points, one per numbered step from `start`.
    Track track = numberedTrack(1500, start);
    for (qsizetype i = 0; i < qsizetype(track.size()); ++i)
        track[size_t(i)].setPower(TrackPointNumber(qint64(watts + i % 20)));
    return track;
}

class DataUpgrade : public PackageTest {
protected:
    // As the document's upgrade runs it: on the shared queue while the main thread turns.
    void convert(TarvikData& document, int version, int options)
    {
        // The block captures the document by reference. This is valid only because convert does
        // not return until the operation has finished.
        const platform::OperationRef operation = platform::sharedOperationQueue().addOperationWithBlock(
            [&document, version, options] { document.upgradeDataFromPreviousVersion(version, options); });
        // The loop drains the main queue every millisecond while waiting, so work the upgrade
        // posts to the main queue can run during the wait.
        while (!operation->isFinished()) {
            platform::MainQueue::drain();
            QThread::msleep(1);
        }
    }

    // The package's segments as a version that lacked the given marks wrote them.
    void writeOlderSegments(const QString& package, const QStringList& marks)
    {
        // The archive claims the class TarvikSegments with an empty "items" array.
        auto older = std::make_shared<OlderVersionArchiveObject>(QStringLiteral("TarvikSegments"),
                                                                 [marks](platform::KeyedArchiver& coder) {
                                                                     coder.encodeObject(CodedValue::array({}, true),
                                                                                        QStringLiteral("items"));
                                                                     // Each given mark is encoded as true. An empty list
                                                                     // therefore writes a segments file carrying none of
                                                                     // them, which the tests treat as a file whose
                                                                     // segment recalculation is due.
                                                                     for (const QString& mark : marks)
                                                                         coder.encodeBool(true, mark);
                                                                 });
        // This replaces the package's "segments" file in place. The next open() reads the older
        // form.
        writeFile(package + QStringLiteral("/segments"),
                  platform::KeyedArchiver::archivedData(CodedValue(older), QStringLiteral("segments")));
    }

    // The activities as older versions archived them, each with its track inside.
    static QList<CodedValue> withInlineTracks(const TarvikData& document)
    {
        QList<CodedValue> items;
        for (const auto& activity : document.activities())
            items << CodedValue(std::make_shared<OlderVersionArchiveObject>(
                QStringLiteral("Activity"), [activity](platform::KeyedArchiver& each) {
                    // The network-syncing flag is set on each activity's coder before the activity
                    // encodes itself into it.
                    setEncodeForNetworkSyncing(each, true);
                    activity->encodeWithCoder(each);
                }));
        return items;
    }

    // The saved activities' ids and point counts.
    static QList<QPair<QString, qint64>> contentsOf(const TarvikData& document)
    {
        // Ids and point counts in document order. These pairs are compared before and after
        // conversion and reopening.
        QList<QPair<QString, qint64>> contents;
        for (const auto& activity : document.activities())
            contents << qMakePair(activity->uniqueId(), activity->numberOfTrackPoints());
        return contents;
    }
};

TEST_F(DataUpgrade, AVersion4PackageRecomputesRegionsOnlyWithTheRegionOptionButAlwaysRebuildsTheRest)
{
    addActivityWithTrack(120);
    ASSERT_TRUE(save());
    writeOlderSegments(packagePath(), {});
    // Each pass reopens the saved package, so the two option values start from the same state.
    for (const int options : {0, int(TarvikDataUpgradeRecalculateRegion)}) {
        auto opened = open();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->segments()->requiresSegmentRecalculationV50());
        Activity& activity = *opened->activities().front();
        const auto shoe = opened->equipmentStore()->addEquipmentNamed(QStringLiteral("Shoe"));
        // Changes the counters never saw, as an older version might have left them.
        opened->setUndoDisabled(true);
        activity.setEquipmentIds({shoe->uniqueId()});
        activity.setRegionInfoCountryCode(QStringLiteral("XX"));
        activity.setDistance(1.0);
        opened->setUndoDisabled(false);
        opened->preferencesRef()->setActivityCollectionGroupByKey(QStringLiteral("activityTypeId"));
        opened->preferencesRef()->setActivityCollectionGroupByAscending(true);
        ASSERT_EQ(shoe->usageCount().value_or(0), 0);

        convert(*opened, 4, options);
        // The test country code survives only when the region option is absent (options == 0).
        EXPECT_EQ(activity.regionInfoCountryCode() == QStringLiteral("XX"), options == 0) << options;
        EXPECT_EQ(activity.distance(), 1.0) << "no properties are recomputed for version 4";
        EXPECT_FALSE(opened->segments()->requiresSegmentRecalculationV50());
        // The conversion rebuilds the usage counter from the equipment ids, whichever options were
        // given.
        EXPECT_EQ(shoe->usageCount().value_or(0), 1);
        // The grouping preferences set above are replaced by "dateGroup", descending.
        EXPECT_EQ(opened->preferencesRef()->activityCollectionGroupByKey(), QStringLiteral("dateGroup"));
        EXPECT_FALSE(opened->preferencesRef()->activityCollectionGroupByAscending());
        EXPECT_FALSE(activity.track()) << "the track is given up again";
    }
}

TEST_F(DataUpgrade, AVersion3PackageRecomputesPropertiesWithOption1AndThresholdsWithOption2)
{
    for (const double watts : {180.0, 240.0}) {
        // Start times are watts days apart, so the two rides land on different days. For 180 W the
        // start is 700000000 + 180 × 86400 = 715552000.
        auto ride = Activity::activityWithTrack(powerRideTrack(700000000.0 + watts * 86400.0, watts));
        ride->setActivityTypeId(QStringLiteral("Biking"));
        act([&] { data->addActivity(ride); });
    }
    ASSERT_TRUE(save());
    struct Case {
        int options;
        bool recomputed;
        qsizetype thresholdItems;
    };
    // Option 1 recomputes properties. Option 3 (1 | 2) also updates thresholds and adds two
    // weight-history items for the two rides.
    for (const Case& c : {Case{0, false, 0}, Case{1, true, 0}, Case{3, true, 2}}) {
        auto opened = open();
        ASSERT_TRUE(opened);
        for (const auto& activity : opened->activities())
            activity->setDistance(1.0);
        // The count is taken before conversion, so only items the conversion adds are measured.
        const qsizetype items = opened->athleteRef()->countOfWeightHistory();
        convert(*opened, 3, c.options);
        for (const auto& activity : opened->activities())
            EXPECT_EQ(activity->distance().value_or(0) > 1000.0, c.recomputed) << c.options;
        EXPECT_EQ(opened->athleteRef()->countOfWeightHistory() - items, c.thresholdItems) << c.options;
    }
}

TEST_F(DataUpgrade, EachActivityIsOneStepPostedOnTheConvertingThreadWithUndoOff)
{
    TarvikData::ActivityList many;
    // Distances 1000 to 1249 make each of the 250 activities distinct.
    for (int i = 0; i < 250; ++i)
        many << activity(1000.0 + i);
    act([&] { data->addActivitiesUndoable(many); });
    ASSERT_TRUE(save());
    auto opened = open();
    ASSERT_TRUE(opened);
    // Clears the undo group from adding the activities, so canUndo afterwards shows whether the
    // conversion registered anything.
    undo.removeAllActions();
    QList<QPair<qint64, qint64>> steps;
    // The observer may run off the main thread, so the flag is atomic. It becomes true if any
    // single notification arrives on the main thread.
    std::atomic<bool> onMainThread = false;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataUpgradeStepNotificationName, opened.get(), [&](const platform::Notification& note) {
            onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
            steps << qMakePair(note.userInfo.value(kTarvikDataUpgradeProgressStepKey).toLongLong(),
                               note.userInfo.value(kTarvikDataUpgradeProgressTotalStepsKey).toLongLong());
        });
    convert(*opened, 3, TarvikDataUpgradeRecalculateActivities | TarvikDataUpgradeUpdateTrainingThresholds);
    ASSERT_EQ(steps.size(), 250);
    // Steps are zero-based, and each reports the same total: (0, 250) up to (249, 250).
    for (qint64 i = 0; i < 250; ++i)
        EXPECT_EQ(steps.at(i), qMakePair(i, qint64(250)));
    EXPECT_FALSE(onMainThread);
    EXPECT_FALSE(undo.canUndo());
    // Registration and the document's undo flag must both be restored after the conversion.
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(opened->undoDisabled());
}

TEST_F(DataUpgrade, AConversionHoldsOneTrackAtATimeKeepsUnsavedTracksAndTheSummariesOfDamagedOnes)
{
    for (int i = 0; i < 6; ++i)
        addActivityWithTrack(2000, 700000000.0 + i * 86400.0);
    ASSERT_TRUE(save());
    const QString damagedId = data->activities().at(2)->uniqueId();
    // The third activity's stored track is overwritten with unreadable bytes.
    writeFile(activityFile(packagePath(), QStringLiteral("tracks"), damagedId), QByteArray("not a track"));
    auto opened = open();
    ASSERT_TRUE(opened);
    const auto damaged = opened->activityWithId(damagedId);
    // This distance must survive, because the damaged track cannot supply a recomputed summary.
    damaged->setDistance(4321.0);
    // An edited track that is not saved yet stays in memory.
    const auto edited = opened->activities().at(4);
    edited->makeTrackAvailableImmediately();
    ASSERT_TRUE(edited->track());
    edited->setTrackIsDirty(true);
    TarvikData::ActivityList clean = opened->activities();
    // The edited activity always holds its track, so it is left out of the watch. Otherwise `most`
    // would count it with every other load.
    clean.removeAll(edited);
    LoadedTrackWatch watch(clean);
    LogCapture log;
    convert(*opened, 3, TarvikDataUpgradeRecalculateActivities);
    // A value of 1 means each clean track was released before the next one was loaded.
    EXPECT_EQ(watch.most, 1);
    EXPECT_TRUE(edited->track());
    EXPECT_EQ(damaged->distance(), 4321.0);
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("Upgrade: the track of activity %1 could not be read; its summary is kept").arg(damagedId)));
}

TEST_F(DataUpgrade, AJoinOfTwentyLongActivitiesHoldsTheNewTrackAndOneSourceTrack)
{
    for (int i = 0; i < 20; ++i) {
        addActivityWithTrack(50000, 700000000.0 + i * 60000.0);
        // Saved, the points leave memory: the sources never sit there together.
        ASSERT_TRUE(save());
        data->activities().back()->setTrack(nullptr);
    }
    auto opened = open();
    ASSERT_TRUE(opened);
    TarvikData::ActivityList sources = opened->activities();
    // Selection order indexes 0 to 19 follow the document order, giving the join its source order.
    for (qsizetype i = 0; i < sources.size(); ++i)
        sources.at(i)->setSelectionOrderIndex(i);
    // One source has unsaved changes: it keeps its track.
    const auto edited = sources.at(7);
    edited->makeTrackAvailableImmediately();
    edited->setNotes(QStringLiteral("edited"));
    edited->setTrackIsDirty(true);
    TarvikData::ActivityList clean = sources;
    clean.removeAll(edited);
    LoadedTrackWatch watch(clean);
    platform::Ref<Activity> joined;
    act([&] { joined = opened->createActivityByJoiningActivities(sources); });
    ASSERT_TRUE(joined);
    // All 20 × 50000 = 1,000,000 points end up in the joined activity.
    EXPECT_EQ(joined->numberOfTrackPoints(), 20 * 50000);
    // The new track is not among the watched activities, so 1 means only one source track at a
    // time.
    EXPECT_EQ(watch.most, 1);
    EXPECT_TRUE(edited->track());
    for (const auto& source : clean)
        EXPECT_FALSE(source->track());

    // A merge reads its recordings together and gives them up afterwards too.
    act([&] { EXPECT_TRUE(opened->createActivityByMergingActivities({clean.at(0), clean.at(1)})); });
    // After the merge, the two clean sources again hold no track.
    EXPECT_FALSE(clean.at(0)->track());
    EXPECT_FALSE(clean.at(1)->track());
}

TEST_F(DataUpgrade, OlderDocumentsConvertOnTheSharedQueueAndReopenAsCurrentPackages)
{
    for (int i = 0; i < 3; ++i)
        addActivityWithTrack(40 + i, 700000000.0 + i * 86400.0);
    ASSERT_TRUE(save());
    // The reference contents. Each converted and reopened document must match them.
    const QList<QPair<QString, qint64>> saved = contentsOf(*data);

    // A package of the previous type is laid out as today's.
    TarvikData::Ref previous = open();
    // An older package kept every activity with its track in one "activities" file.
    const QString older = packagePath(QStringLiteral("Older.tarvik5"));
    // The older package reuses four files of the current save unchanged. Only "activities" is
    // rewritten in the inline-track form.
    QDir().mkpath(older);
    for (const char* part : {"core", "athlete", "equipment", "preferences"})
        QFile::copy(packagePath() + "/" + part, older + "/" + part);
    writeFile(older + "/activities",
              platform::KeyedArchiver::archivedData(CodedValue::array(withInlineTracks(*data), true), "activities"));
    TarvikData::Ref olderPackage = open(older);
    // A legacy single file held the activities with their tracks inside the data.
    const QByteArray legacy = platform::KeyedArchiver::archivedData(
        CodedValue(std::make_shared<OlderVersionArchiveObject>(
            QStringLiteral("TarvikData"),
            [&](platform::KeyedArchiver& coder) {
                coder.encodeObject(CodedValue::array(withInlineTracks(*data), true), QStringLiteral("activities"));
            })),
        QStringLiteral("data"));
    platform::Error error;
    // On failure, `error` is filled and its description is printed by the assertion.
    TarvikData::Ref legacyData = TarvikData::dataFromLegacyArchive(legacy, QStringLiteral("data"), &error);
    ASSERT_TRUE(legacyData) << error.localizedDescription().toStdString();
    // The legacy archive carries no preferences file, so fresh preferences are supplied.
    legacyData->usePreferences(std::make_shared<TarvikDocumentPreferences>());

    // Each document is paired with the version number its upgrade starts from.
    const QList<QPair<TarvikData::Ref, int>> documents{{previous, 4}, {olderPackage, 3}, {legacyData, 2}};
    for (const auto& [document, version] : documents) {
        ASSERT_TRUE(document) << version;
        EXPECT_EQ(contentsOf(*document), saved) << version;
        // Conversion runs against the shared undo manager, like a document opened in the app.
        document->setUndoManager(&undo);
        convert(*document, version, TarvikDataUpgradeRecalculateActivities);
        // The first save after the conversion writes a whole current package.
        document->invalidateFileWrappers();
        const QString written = packagePath(QStringLiteral("Converted-%1.tarvik5").arg(version));
        // Each version is saved to its own package, so the reopen reads only what that conversion
        // wrote.
        ASSERT_TRUE(save(*document, written)) << version;
        auto reopened = open(written);
        ASSERT_TRUE(reopened) << version;
        EXPECT_EQ(contentsOf(*reopened), saved) << version;
        // Passes if the track loads now or was already loaded.
        ASSERT_TRUE(reopened->activities().front()->makeTrackAvailableImmediately() ||
                    reopened->activities().front()->track());
        // The first activity was created with 40 + 0 points.
        EXPECT_EQ(qsizetype(reopened->activities().front()->track()->size()), 40) << version;
    }
}

TEST_F(DataUpgrade, TheSegmentTasksAfterOpeningStartOnlyOneUpgradeAndNeedCoordinates)
{
    addActivityWithTrack(300);
    data->activities().front()->updateTrackFlags();
    ASSERT_TRUE(data->activities().front()->hasTrackDataCoordinatesInformation());
    ASSERT_TRUE(save());
    struct Case {
        QStringList marks;
        std::optional<qint32> startedType;
    };
    // Both due: only the recalculation starts. Neither due: nothing starts.
    for (const Case& c :
         {Case{{}, 0}, Case{{QStringLiteral("segments_v410"), QStringLiteral("segments_v504")}, std::nullopt}}) {
        writeOlderSegments(packagePath(), c.marks);
        auto opened = open();
        ASSERT_TRUE(opened);
        opened->startUpgradeTasksIfNecessary();
        const TarvikBackgroundTask::Ref& task = opened->backgroundProcessor().currentTask();
        EXPECT_EQ(task ? std::optional<qint32>(task->type()) : std::nullopt, c.startedType) << c.marks.join(',').toStdString();
        // An empty pending list shows that only one upgrade task was started.
        EXPECT_TRUE(opened->backgroundProcessor().pendingTasks().isEmpty());
        // The due flag is cleared in both cases once the tasks have been considered.
        EXPECT_FALSE(opened->segments()->requiresSegmentRecalculationV50());
    }

    // Without coordinates nothing is removed or queued, and the recalculation stays due.
    auto manual = TarvikData::makeNew();
    manual->addActivity(activity());
    const QString withoutCoordinates = packagePath(QStringLiteral("Manual.tarvik5"));
    ASSERT_TRUE(save(*manual, withoutCoordinates));
    writeOlderSegments(withoutCoordinates, {});
    auto opened = open(withoutCoordinates);
    ASSERT_TRUE(opened);
    opened->startUpgradeTasksIfNecessary();
    // The recalculation stays due, and the processor stays idle.
    EXPECT_TRUE(opened->segments()->requiresSegmentRecalculationV50());
    EXPECT_FALSE(opened->backgroundProcessor().isBusy());
}

} // namespace
} // namespace tarvik::test
