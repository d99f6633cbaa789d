/*
 * Tests how the data set's archives are read and written. A new data set must write its core keys
 * in a fixed order, leave optional keys out until they are set, and read back to identical bytes.
 * Core archives that are truncated, not archives, or wrongly typed must fail with an error code.
 * Legacy archives are written by hand through HandWritten, an archive object that emits exactly
 * the keys a function gives it. They are loaded to check how activity types, equipment text and
 * energy are upgraded. The last test checks how deleted-id sets are cleaned against the activities
 * present.
 */
#include "DataTestSupport.h"
#include "support/ArchiveKeys.h"

#include "src/core/calc/QuickStatistics.h"
#include "src/core/library/ActivityGroupNode.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

using platform::CodedValue;
using platform::KeyedArchiver;
using tarvik::test::DataTest;

namespace {

// An archive object of some class with exactly the keys `write` puts there, as files of
// other versions or damaged files hold them.
class HandWritten : public platform::Coding {
public:
    HandWritten(QString className, std::function<void(KeyedArchiver&)> write)
        : m_className(std::move(className)), m_write(std::move(write))
    {
    }
    QString codingClassName() const override { return m_className; }
    // All writing is left to the stored function, so the archive holds only the keys it puts
    // there.
    void encodeWithCoder(KeyedArchiver& coder) const override { m_write(coder); }

private:
    QString m_className;
    std::function<void(KeyedArchiver&)> m_write;
};

// Archives one hand-written object of the given class under the given root key.
QByteArray handWritten(const QString& className, const QString& rootKey, std::function<void(KeyedArchiver&)> write)
{
    return KeyedArchiver::archivedData(CodedValue(std::make_shared<HandWritten>(className, std::move(write))), rootKey);
}

// Shortcut for a core archive: the data set's class name under the core root key that
// dataFromCoreArchive reads.
QByteArray handWrittenCore(std::function<void(KeyedArchiver&)> write)
{
    return handWritten(QStringLiteral("TarvikData"), kTarvikDataCoreArchiveKey, std::move(write));
}

// An activity as a legacy file stored it: its track inline and equipment as free text.
CodedValue legacyActivity(const platform::Ref<Activity>& activity, const QString& equipmentText)
{
    return CodedValue(std::make_shared<HandWritten>(QStringLiteral("Activity"), [=](KeyedArchiver& coder) {
        // Puts the coder in network-syncing mode before the activity encodes itself; the equipment
        // text is then written after it under its own key.
        setEncodeForNetworkSyncing(coder, true);
        activity->encodeWithCoder(coder);
        coder.encodeObject(CodedValue(equipmentText), QStringLiteral("equipment"));
    }));
}

QByteArray separatelyStored(const platform::Ref<Activity>& activity, const QString& equipmentText)
{
    // Wraps the legacy activity in an archive of its own under the activity root key, in the form
    // the act keys of a legacy file hold.
    return KeyedArchiver::archivedData(legacyActivity(activity, equipmentText), QStringLiteral("activity"));
}

QStringList equipmentNamesOf(const TarvikData& data, const Activity& activity)
{
    // Maps the activity's equipment ids to names through the store. Ids with no item are skipped,
    // and an item without a name gives an empty string.
    QStringList names;
    for (const QString& id : activity.equipmentIds())
        if (const auto item = data.equipmentStore()->findEquipmentWithId(id))
            names << item->name().value_or(QString());
    return names;
}

// Ten seconds of riding at 200 W, with one lap over all of it.
platform::Ref<Activity> powerRide()
{
    // Ten points one second apart from a fixed start; the 200 in each point matches the average
    // power set below.
    Track track;
    for (int i = 0; i < 10; ++i)
        track.emplace_back(platform::Date(700000000.0 + i), double(i), 47.0 + i * 0.0001, 8.0, 400.0,
                           TrackPointNumber(i * 8.0), TrackPointNumber(8.0), TrackPointNumber(),
                           TrackPointNumber(qint64(130)), TrackPointNumber(qint64(90)), TrackPointNumber(qint64(200)));
    auto ride = Activity::activityWithTrack(track);
    ride->setAveragePower(200.0);
    ride->setActivityTypeId(QStringLiteral("Biking"));
    // One lap over points 0 to 9, so in the energy test its energy must equal that of the whole
    // ride.
    ride->setLaps({LapMetrics::lapMetricsWithActivity(ride.get(), 0, 9, 1)});
    return ride;
}

using DataArchiveTest = DataTest;

TEST_F(DataArchiveTest, ANewDataSetWritesTheCoreKeysInOrderAndReadsBackToTheSameBytes)
{
    // A new data set has none of the optional id sets and no root file wrapper, and it already
    // observes its data.
    EXPECT_FALSE(data->deletedActivityImportHashes());
    EXPECT_FALSE(data->deletedActivityIdsLocal());
    EXPECT_FALSE(data->latestImportActivityIds());
    EXPECT_FALSE(data->rootFileWrapper());
    EXPECT_TRUE(data->observingData());

    // A custom root whose only group was deleted stays in the tree but is not written.
    const auto group = data->activityGroups()->defaultCustomGroup();
    data->activityGroups()->addCustomGroup(group);
    data->activityGroups()->deleteCustomGroup(group);
    // Only five core keys are written, in this order. The deleted group adds no key, and the
    // auxiliary properties key is written even though it is empty.
    EXPECT_EQ(tarvik::test::archivedObjectKeys(data->coreArchiveData(), u"core"),
              (QStringList{"activityTypesUpdatedV225", "energyUpdatedV2", "packageDocument", "activityTypes",
                           "auxiliaryProperties"}));
    // While empty, the auxiliary properties object writes no keys of its own.
    EXPECT_TRUE(tarvik::test::archivedObjectKeys(
                    KeyedArchiver::archivedData(CodedValue(data->auxiliaryProperties())))
                    .isEmpty());

    // Setting each optional value adds its key, and the expected list shows where each key lands
    // in the fixed write order.
    data->activityGroups()->addCustomGroup(data->activityGroups()->defaultCustomGroup());
    data->setDeletedActivityImportHashes(QSet<QString>{"h1", "h2"});
    data->setDeletedActivityIdsGlobal(QSet<QString>{"g"});
    data->setDeletedActivityIdsLocal(QSet<QString>{"l1", "l2", "l3"});
    data->setLatestImportActivityIds(QSet<QString>{"a"});
    data->setLatestImportActivityTypeIds(QSet<QString>{"t"});
    data->auxiliaryProperties()->setStravaDownloadState(
        CodedValue::dictionary({QStringLiteral("ids")}, {CodedValue::set({1, 2})}));
    const QByteArray written = data->coreArchiveData();
    EXPECT_EQ(tarvik::test::archivedObjectKeys(written, u"core"),
              (QStringList{"activityTypesUpdatedV225", "energyUpdatedV2", "packageDocument", "activityTypes",
                           "customActivityGroups", "deletedActivityImportHashes", "deletedActivityIdsGlobal",
                           "deletedActivityIdsLocal", "latestImportActivityIds", "latestImportActivityTypeIds",
                           "auxiliaryProperties"}));

    platform::Error error;
    // The error out-parameter is filled on failure, and its description is printed if the read
    // fails.
    const auto read = TarvikData::dataFromCoreArchive(written, &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    // Finishes setup after decoding, before the read data is queried and written again.
    read->finalizeDecodingSetupConnectionsAndStartObservingData();
    EXPECT_EQ(read->deletedActivityIdsLocal()->size(), 3);
    EXPECT_FALSE(read->auxiliaryProperties()->stravaDownloadState().isNil());
    // Writing the read data gives byte-identical output, so the round trip loses and reorders
    // nothing.
    EXPECT_EQ(read->coreArchiveData(), written);
}

TEST_F(DataArchiveTest, DamagedOrMistypedCoreArchivesAreDecodingErrors)
{
    // A valid archive, which the first case cuts in half.
    const QByteArray good = data->coreArchiveData();
    struct Case {
        const char* name;
        QByteArray archive;
    };
    // Each hand-written case sets packageDocument, so the failure comes from the single wrongly
    // typed value: numbers in an id set, text for the types, or a date in the Strava download
    // state.
    const Case cases[] = {
        {"cut short", good.left(good.size() / 2)},
        {"no archive", QByteArray("not an archive")},
        {"numbers in an id set", handWrittenCore([](KeyedArchiver& coder) {
             coder.encodeBool(true, QStringLiteral("packageDocument"));
             coder.encodeObject(CodedValue::set({1, 2}), QStringLiteral("deletedActivityIdsLocal"));
         })},
        {"text for the activity types", handWrittenCore([](KeyedArchiver& coder) {
             coder.encodeBool(true, QStringLiteral("packageDocument"));
             coder.encodeObject(CodedValue(QStringLiteral("Running")), QStringLiteral("activityTypes"));
         })},
        {"a date in a service's download state", handWrittenCore([](KeyedArchiver& coder) {
             coder.encodeBool(true, QStringLiteral("packageDocument"));
             coder.encodeObject(
                 CodedValue(std::make_shared<HandWritten>(
                     QStringLiteral("TarvikDataAuxiliaryProperties"),
                     [](KeyedArchiver& aux) {
                         aux.encodeObject(CodedValue::dictionary({QStringLiteral("since")}, {platform::Date(1.0)}),
                                          QStringLiteral("stravaDownloadState"));
                     })),
                 QStringLiteral("auxiliaryProperties"));
         })},
    };
    for (const Case& c : cases) {
        platform::Error error;
        // Each case must give no data and a non-zero error code.
        EXPECT_FALSE(TarvikData::dataFromCoreArchive(c.archive, &error)) << c.name;
        EXPECT_NE(error.code(), 0) << c.name;
    }

    // The same date is admitted in the HealthKit state.
    const QByteArray healthKit = handWrittenCore([](KeyedArchiver& coder) {
        coder.encodeBool(true, QStringLiteral("packageDocument"));
        coder.encodeObject(
            CodedValue(std::make_shared<HandWritten>(QStringLiteral("TarvikDataAuxiliaryProperties"),
                                                     [](KeyedArchiver& aux) {
                                                         aux.encodeObject(CodedValue::dictionary(
                                                                              {QStringLiteral("since")},
                                                                              {platform::Date(1.0)}),
                                                                          QStringLiteral("healthKitDownloadState"));
                                                     })),
            QStringLiteral("auxiliaryProperties"));
    });
    // Read with no error pointer. Success here shows that the date rule depends on the service
    // key.
    EXPECT_TRUE(TarvikData::dataFromCoreArchive(healthKit));
}

TEST_F(DataArchiveTest, ALegacyFileWithSeparateActivitiesIsUpgradedOnLoad)
{
    auto named = activity();
    named->setActivityTypeId(QStringLiteral("RUNNING"));
    auto unknown = activity();
    unknown->setActivityTypeId(QStringLiteral("Underwater Hockey"));
    // numberOfActivities says 3 but only act0 and act2 exist, so the missing act1 is skipped and
    // two activities load.
    const QByteArray legacy = handWritten(QStringLiteral("TarvikData"), QStringLiteral("data20"), [&](KeyedArchiver& coder) {
        coder.encodeBool(true, QStringLiteral("activitiesStoredSeparately"));
        coder.encodeInteger(3, QStringLiteral("numberOfActivities"));
        coder.encodeObject(CodedValue(separatelyStored(named, QStringLiteral("Shoe, Bike; Helmet"))),
                           QStringLiteral("act0"));
        coder.encodeObject(CodedValue(separatelyStored(unknown, QStringLiteral("A; B; C, D"))),
                           QStringLiteral("act2"));
        coder.encodeBool(true, QStringLiteral("energyUpdatedV2"));
    });

    platform::Error error;
    // Legacy reads take the root key that the archive was written under.
    const auto read = TarvikData::dataFromLegacyArchive(legacy, QStringLiteral("data20"), &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    ASSERT_EQ(read->activities().size(), 2);
    const auto& first = read->activities().at(0);
    const auto& second = read->activities().at(1);
    // The stored type id RUNNING is mapped to the known type id Running.
    EXPECT_EQ(first->activityTypeId(), QStringLiteral("Running"));
    // The unknown type name gets a new activity type with a new id, and that type's name is the
    // old text.
    const auto created = read->activityTypeStore()->activityTypeForId(second->activityTypeId().value_or(QString()));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name(), QStringLiteral("Underwater Hockey"));
    // The two texts show that each one is split at one kind of separator only: the first only at
    // its comma, the second only at its semicolons.
    EXPECT_EQ(equipmentNamesOf(*read, *first), (QStringList{"Shoe", "Bike; Helmet"}));
    EXPECT_EQ(equipmentNamesOf(*read, *second), (QStringList{"A", "B", "C, D"}));
    ASSERT_TRUE(read->athleteRef()) << "a file without an athlete gets a default one";
    EXPECT_TRUE(read->observingData());
    // Loaded activities can be looked up by their id.
    EXPECT_EQ(read->activityWithId(first->uniqueId()), first);
}

TEST_F(DataArchiveTest, ALegacyFileWithoutEnergyGetsItForActivityAndLaps)
{
    const auto ride = powerRide();
    auto idle = activity();
    // Stores the activities inline as an array under the activities key, with no energyUpdatedV2
    // flag, so energy must be computed on load.
    const QByteArray legacy = handWritten(QStringLiteral("TarvikData"), QStringLiteral("data"), [&](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue::array({legacyActivity(ride, QString()), legacyActivity(idle, QStringLiteral("   "))},
                                             true),
                           QStringLiteral("activities"));
    });
    const auto read = TarvikData::dataFromLegacyArchive(legacy, QStringLiteral("data"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->activities().size(), 2);
    const auto& readRide = read->activities().at(0);
    QuickStatistics expected;
    // The expected energy comes from quick statistics over points 0 to 9, which is the same span
    // as the lap.
    quickStatsInTrack(*ride, ride->track(), 0, 9, false, expected, nullptr);
    EXPECT_GT(expected.figures.totalEnergy, 0.0);
    EXPECT_DOUBLE_EQ(readRide->totalEnergy().value_or(0), expected.figures.totalEnergy);
    ASSERT_EQ(readRide->laps().size(), 1);
    EXPECT_DOUBLE_EQ(readRide->laps().first()->totalEnergy().value_or(0), expected.figures.totalEnergy);
    // Equipment text made only of spaces yields no equipment ids and adds nothing to the store.
    EXPECT_TRUE(read->activities().at(1)->equipmentIds().isEmpty());
    EXPECT_TRUE(read->equipmentStore()->items().isEmpty());
}

TEST_F(DataArchiveTest, SanitizingDeletedIdsDropsPresentActivities)
{
    const auto present = activity();
    data->addActivitiesNotUndoable({present});
    using Ids = std::optional<QSet<QString>>;
    struct Case {
        const char* name;
        Ids stored;
        Ids expected;
    };
    const Case cases[] = {
        {"none stays none", std::nullopt, std::nullopt},
        {"present ids are removed", QSet<QString>{present->uniqueId(), "gone"}, QSet<QString>{"gone"}},
        {"emptied becomes none", QSet<QString>{present->uniqueId()}, std::nullopt},
        {"untouched stays as it is", QSet<QString>{"gone", "old"}, QSet<QString>{"gone", "old"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data->sanitizeDeletedActivityIds(c.stored), c.expected) << c.name;
}

} // namespace
