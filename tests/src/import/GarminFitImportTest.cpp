/*
 * Tests the FIT import on real sample files and on small files built with FitTestWriter. Each
 * built file starts with a FileId message of a given type, then defines local message numbers and
 * writes data rows whose values follow the order of the field list. runImport calls importFitData
 * directly and captures the log lines it writes, while other tests go through
 * TarvikDataImport::importFromData. Most refusals must leave no activities or log items behind and
 * log one line starting with FIT: that names the problem.
 */
#include "src/import/GarminFitImport.h"

#include "framework/common/DataCompression.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/fit/GarminFitDecoder.h"
#include "src/import/fit/protocol/FitProfile.h"
#include "src/import/fit/protocol/FitSamples.h"
#include "src/import/fit/protocol/FitTestWriter.h"
#include "support/LogCapture.h"
#include "support/TestData.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using fit::test::FitTestWriter;
using fit::test::fitSamples;
using fit::test::readSample;
namespace mesg = fit::mesg;

namespace {

// These are the base-type bytes placed in each field definition, which is written as field number,
// size in bytes and base type.
constexpr std::uint8_t kUint8 = 0x02, kUint16 = 0x84, kSint32 = 0x85, kUint32 = 0x86, kEnum = 0x00;
// Base timestamp of the built files; records and other messages are placed at whole seconds after
// it.
constexpr std::uint32_t kTime = 1000000000;

// A file of the given FIT file type (4 activity, 9 weight, 10 settings...).
FitTestWriter writerOfType(std::uint64_t fileType)
{
    FitTestWriter writer;
    // Local message 0 is the FileId, whose single enum field 0 holds the file type.
    writer.define(0, mesg::FileId, {{0, 1, kEnum}});
    writer.data(0, {fileType});
    return writer;
}

void defineRecord(FitTestWriter& writer)
{
    // Local message 1 holds the record: timestamp field 253, two signed 32-bit position fields, a
    // one-byte heart rate and a 32-bit distance.
    writer.define(1, mesg::Record, {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {3, 1, kUint8},
                                    {5, 4, kUint32}});
}

void record(FitTestWriter& writer, std::uint32_t time, std::uint64_t heartRate = 120)
{
    // Every record sits at the same position, and the distance grows by 300 raw units per second
    // after kTime, so later records always lie farther along.
    writer.data(1, {time, 0x20000000, 0x10000000, heartRate, std::uint64_t(time - kTime) * 300});
}

// Session: start time, sport, sub-sport, timer time (ms), distance (cm), calories.
void session(FitTestWriter& writer, std::uint64_t sport, std::uint64_t calories = 100)
{
    // Each call redefines local message 2 before its row. The timer time of 600000 ms and distance
    // of 300000 cm are fixed, whatever records came before.
    writer.define(2, mesg::Session, {{2, 4, kUint32}, {5, 1, kEnum}, {6, 1, kEnum}, {8, 4, kUint32},
                                     {9, 4, kUint32}, {11, 2, kUint16}});
    writer.data(2, {kTime, sport, 0, 600000, 300000, calories});
}

// Holds the result of one direct import: the decoder's return value, the import it filled, and the
// log lines captured meanwhile.
struct Imported {
    bool answer = false;
    TarvikDataImport import;
    QStringList log;
};

void runImport(Imported& result, const QByteArray& data)
{
    // The capture collects log lines only while it lives, so it ends with this function.
    tarvik::test::LogCapture capture;
    result.answer = importFitData(result.import, data);
    result.log = capture.lines;
}

} // namespace

TEST(GarminFitImport, RealSamplesImportOrAreRefusedWithTheirReason)
{
    TARVIK_REQUIRE_SAMPLES();
    // Refused samples are matched by file name. Each refused sample must log exactly one FIT line,
    // and every other sample must import at least one activity without any.
    const QSet<QString> refused = {"activity-filecrc.fit", "activity-activity-filecrc.fit", "nick.fit",
                                   "strava-android-app-201.10-b1218918.fit", "activity-unexpected-eof.fit",
                                   "activity-settings-corruptheader.fit", "activity-settings-nodata.fit",
                                   "nametest.FIT"};
    const QStringList samples = fitSamples();
    // Guards against an empty or missing sample folder passing the loop with nothing checked.
    ASSERT_GE(samples.size(), 30);
    for (const QString& path : samples) {
        SCOPED_TRACE(path.toStdString());
        TarvikDataImport import;
        tarvik::test::LogCapture capture;
        const bool answer = import.importFromData(readSample(path));
        const QStringList lines = capture.lines.filter(QStringLiteral("FIT: "));
        if (refused.contains(path.section('/', -1))) {
            EXPECT_FALSE(answer);
            EXPECT_EQ(import.data().countOfActivities(), 0);
            EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        } else {
            EXPECT_TRUE(answer);
            EXPECT_GE(import.data().countOfActivities(), 1);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

TEST(GarminFitImport, RealActivitiesKeepEveryTrackPointAndTheirRRData)
{
    TARVIK_REQUIRE_SAMPLES();
    const struct {
        const char* path;
        qint64 points;
    } cases[] = {{"same-activity/4801048867.fit", 5159}, {"same-activity/4078723797.fit", 8357}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TarvikDataImport import;
        ASSERT_TRUE(import.importFromData(readSample(QString::fromLatin1(c.path))));
        qint64 points = 0;
        // Points are summed over all activities a file gives, since one file may close several.
        for (const auto& activity : import.data().activities())
            points += activity->countOfTrack();
        EXPECT_EQ(points, c.points);
    }
    TarvikDataImport import;
    ASSERT_TRUE(import.importFromData(readSample("fit/garmin-edge-820-bike.fit")));
    ASSERT_EQ(import.data().countOfActivities(), 1);
    const auto& compressed = import.data().activities().first()->compressedRRData();
    ASSERT_TRUE(compressed.has_value());
    // Every valid interval of the hrv messages, as counted apart from the decoder: 126.
    const std::optional<QByteArray> rr = gzipInflate(*compressed);
    ASSERT_TRUE(rr.has_value());
    // The inflated RR data uses two bytes per interval, so 126 intervals give 252 bytes.
    EXPECT_EQ(rr->size(), 2 * 126);
}

TEST(GarminFitImport, RefusalsNameTheProblem)
{
    FitTestWriter activity = writerOfType(4);
    defineRecord(activity);
    record(activity, kTime);
    QByteArray badCrc = activity.file();
    // Flipping bits of the last byte breaks the stored file CRC while the rest stays intact.
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x55);
    FitTestWriter settings = writerOfType(2);
    // Each case holds the data and the start of its one log line. The cases are the bad CRC, a
    // 14-byte header whose protocol byte 0x30 is read as version 3.0 and refused at byte 0, and a
    // settings file with no activity. The last is text that is not FIT, which must be refused with
    // no log line at all.
    const struct {
        QByteArray data;
        const char* line;
    } cases[] = {
        {badCrc, "FIT: file CRC stored 0x"},
        {activity.file(14, 0x30), "FIT: protocol version 3.0 not supported at byte 0"},
        {settings.file(), "FIT: the file holds no activity or athlete log data (FIT_FILE_SETTINGS)"},
        {QByteArray("<?xml version=\"1.0\"?><gpx></gpx>\n"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "not FIT");
        Imported result;
        runImport(result, c.data);
        EXPECT_FALSE(result.answer);
        EXPECT_EQ(result.import.data().countOfActivities(), 0);
        if (c.line) {
            ASSERT_EQ(result.log.size(), 1) << result.log.join('\n').toStdString();
            EXPECT_TRUE(result.log.first().startsWith(QString::fromLatin1(c.line))) << result.log.first().toStdString();
        } else {
            EXPECT_TRUE(result.log.isEmpty());
        }
    }
}

TEST(GarminFitImport, SessionsCloseActivitiesWithTheirOwnSport)
{
    FitTestWriter writer = writerOfType(4);
    defineRecord(writer);
    for (std::uint32_t t = 0; t < 5; ++t)
        record(writer, kTime + t);
    // Each session closes the activity made of the records before it, with that session's sport. A
    // calories value of 0 is stored as absent.
    session(writer, 1, 0); // running, calories 0
    for (std::uint32_t t = 100; t < 105; ++t)
        record(writer, kTime + t);
    session(writer, 2); // cycling
    Imported result;
    runImport(result, writer.file());
    ASSERT_TRUE(result.answer);
    const auto& activities = result.import.data().activities();
    ASSERT_EQ(activities.size(), 2);
    EXPECT_EQ(activities[0]->countOfTrack(), 5);
    EXPECT_EQ(activities[1]->countOfTrack(), 5);
    EXPECT_FALSE(activities[0]->calories().has_value());
    EXPECT_EQ(activities[1]->calories(), 100.0);
}

TEST(GarminFitImport, PoolSwimBecomesATracklessActivityOfItsLengths)
{
    FitTestWriter writer = writerOfType(4);
    defineRecord(writer);
    // Local message 3 is a length and 4 is a lap. Each interval of two lengths 30 s apart is
    // closed by a lap of 60000 ms.
    writer.define(3, mesg::Length, {{253, 4, kUint32}, {4, 4, kUint32}, {5, 2, kUint16}, {6, 2, kUint16},
                                    {7, 1, kEnum}, {12, 1, kEnum}});
    writer.define(4, mesg::Lap, {{253, 4, kUint32}, {2, 4, kUint32}, {8, 4, kUint32}});
    // Two intervals of two lengths, then a rest length; no record gives the swim a start time.
    for (int interval = 0; interval < 2; ++interval) {
        for (int n = 0; n < 2; ++n)
            writer.data(3, {kTime + 60 * interval + 30 * n + 30, 30000, 20, 833, 1, 1});
        writer.data(4, {kTime + 60 * interval + 60, kTime + 60 * interval, 60000});
    }
    // The fifth length, with zeros in its counts, is the rest.
    writer.data(3, {kTime + 200, 20000, 0, 0, 255, 0});
    record(writer, kTime + 10); // ignored during a swim
    session(writer, 5);          // swimming
    Imported result;
    runImport(result, writer.file());
    ASSERT_TRUE(result.answer);
    ASSERT_EQ(result.import.data().countOfActivities(), 1);
    const auto& swim = result.import.data().activities().first();
    EXPECT_EQ(swim->countOfTrack(), 0);
    // No timer start gave the swim a start time: it takes the time of its first length.
    ASSERT_TRUE(swim->date().has_value());
    EXPECT_EQ(*swim->date(), *GarminFitDecoder::timestampForFitDateTime(kTime + 30));
    const QVariantList laps = swim->originalLapData();
    // There are five laps, one per length. The first interval's lengths form exercise group 0, the
    // second's form group 1, and the rest length is not active.
    ASSERT_EQ(laps.size(), 5);
    EXPECT_EQ(laps[0].toMap().value("exerciseGroup").toLongLong(), 0);
    EXPECT_EQ(laps[2].toMap().value("exerciseGroup").toLongLong(), 1);
    EXPECT_EQ(laps[0].toMap().value("distance").toLongLong(), 25);
    EXPECT_FALSE(laps[4].toMap().value("isActiveExercise").toBool());
}

TEST(GarminFitImport, LogFilesAnswerYesAndWeightsBecomeLogItems)
{
    Imported empty;
    runImport(empty, writerOfType(9).file());
    // A weight-log file with no entries still counts as imported.
    EXPECT_TRUE(empty.answer);

    FitTestWriter writer = writerOfType(9);
    writer.define(1, mesg::WeightScale, {{253, 4, kUint32}, {0, 2, kUint16}, {1, 2, kUint16}});
    writer.data(1, {kTime, 7250, 1800}); // 72.5 kg, 18 % fat
    Imported result;
    runImport(result, writer.file());
    ASSERT_TRUE(result.answer);
    const TarvikAthlete* athlete = result.import.data().athlete();
    ASSERT_NE(athlete, nullptr);
    ASSERT_EQ(athlete->countOfWeightHistory(), 1);
    const auto& item = athlete->weightHistory().first();
    // Weight and fat fields carry a scale of 100, so 7250 gives 72.5 and 1800 gives 18.
    EXPECT_DOUBLE_EQ(item->weight().toDouble(), 72.5);
    EXPECT_DOUBLE_EQ(item->bodyFatPercent().toDouble(), 18.0);
    // Derived from the fat percent by the log item itself.
    EXPECT_TRUE(item->bodyFatMass().hasValue());
}

TEST(GarminFitImport, ACutFileLeavesNothingBehindThroughThePipeline)
{
    FitTestWriter writer = writerOfType(4);
    defineRecord(writer);
    for (std::uint32_t t = 0; t < 5; ++t)
        record(writer, kTime + t);
    session(writer, 1);
    for (std::uint32_t t = 100; t < 105; ++t)
        record(writer, kTime + t);
    const QByteArray whole = writer.file();
    // Cut inside the second activity's records, with a CRC that fits the cut data.
    const QByteArray cut = FitTestWriter::withCrc(whole.left(whole.size() - 2 - 20));
    Imported direct;
    runImport(direct, cut);
    EXPECT_FALSE(direct.answer);
    EXPECT_EQ(direct.import.data().countOfActivities(), 1); // the reader keeps what it added
    ASSERT_EQ(direct.log.size(), 1);
    EXPECT_TRUE(direct.log.first().startsWith("FIT: truncated at byte")) << direct.log.first().toStdString();

    TarvikDataImport import;
    tarvik::test::LogCapture capture;
    // Through the pipeline, the same file gives no activities at all, and the import is marked as
    // data in an unknown format.
    EXPECT_FALSE(import.importFromData(cut));
    EXPECT_EQ(import.data().countOfActivities(), 0);
    EXPECT_TRUE(import.importResult().dataInUnknownFormat);
}

namespace {

qint64 splitPointCount(const Activity& activity)
{
    qint64 count = 0;
    for (qint64 index = 0; index < activity.countOfTrack(); ++index)
        count += activity.trackPointWithIndex(index)->isSplitPoint() ? 1 : 0;
    return count;
}

} // namespace

TEST(GarminFitImport, SplitsComeFromLapTimesOnlyWhenNoRecordStartedALap)
{
    const auto lap = [](FitTestWriter& writer, std::uint32_t end, std::uint32_t start) {
        // A lap row holds the end timestamp, the start time and the elapsed time in ms.
        writer.data(4, {end, start, std::uint64_t(end - start) * 1000});
    };
    // Laps reported after all records: their times become the split points.
    FitTestWriter after = writerOfType(4);
    defineRecord(after);
    after.define(4, mesg::Lap, {{253, 4, kUint32}, {2, 4, kUint32}, {8, 4, kUint32}});
    for (std::uint32_t t = 0; t < 9; ++t)
        record(after, kTime + t);
    lap(after, kTime + 3, kTime);
    lap(after, kTime + 6, kTime + 3);
    lap(after, kTime + 8, kTime + 6);
    session(after, 1);
    // Records following each lap: the records' lap-start flags give the split points.
    FitTestWriter following = writerOfType(4);
    defineRecord(following);
    following.define(4, mesg::Lap, {{253, 4, kUint32}, {2, 4, kUint32}, {8, 4, kUint32}});
    for (std::uint32_t start : {0u, 3u, 6u}) {
        lap(following, kTime + start, kTime + start);
        for (std::uint32_t t = start; t < start + 3; ++t)
            record(following, kTime + t);
    }
    session(following, 1);

    qint64 counts[2] = {-1, -1};
    int n = 0;
    for (FitTestWriter* writer : {&after, &following}) {
        Imported result;
        runImport(result, writer->file());
        ASSERT_TRUE(result.answer);
        ASSERT_EQ(result.import.data().countOfActivities(), 1);
        const Activity& activity = *result.import.data().activities().first();
        EXPECT_EQ(activity.countOfTrack(), 9);
        EXPECT_EQ(activity.originalLapData().size(), 3);
        counts[n++] = splitPointCount(activity);
    }
    // Both layouts give three split points on nine track points and three laps.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 3);
}

TEST(GarminFitImport, DamagedRealFilesAreReadOrRefusedWithNothingLeftBehind)
{
    TARVIK_REQUIRE_SAMPLES();
    QRandomGenerator random(32);
    int refusedPastTheCrc = 0;
    // Seed 32 keeps the damage the same in every run.
    for (const char* path : {"fit/activity-small-fenix2-run.fit", "fit/garmin-edge-820-bike.fit", "fit/sample-activity.fit"}) {
        const QByteArray original = readSample(QString::fromLatin1(path));
        ASSERT_FALSE(original.isEmpty()) << path;
        for (int round = 0; round < 60; ++round) {
            QByteArray damaged = original;
            if (round % 2 == 0) {
                // Even rounds cut the file at a random length of at least one byte; odd rounds
                // overwrite four random bytes.
                damaged.truncate(random.bounded(qsizetype(1), original.size()));
            } else {
                for (int n = 0; n < 4; ++n)
                    damaged[random.bounded(original.size())] = char(random.bounded(256));
            }
            // Half the time with a CRC that fits, so the decoder meets the damage itself.
            if (round % 4 < 2)
                damaged = FitTestWriter::withCrc(damaged.left(damaged.size() - 2));
            SCOPED_TRACE(QStringLiteral("%1 round %2").arg(QLatin1String(path)).arg(round).toStdString());
            TarvikDataImport import;
            tarvik::test::LogCapture capture;
            if (import.importFromData(damaged)) {
                // An accepted file must not leave an activity open in the import.
                EXPECT_EQ(import.currentImportActivity(), nullptr);
            } else {
                EXPECT_EQ(import.data().countOfActivities(), 0);
                // A refused file whose CRC was made to fit means the decoder itself caught the
                // damage, and at least one such refusal is expected.
                refusedPastTheCrc += round % 4 < 2 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(refusedPastTheCrc, 0);
}

TEST(GarminFitImport, ARefusedWeightFileLeavesNoLogItems)
{
    FitTestWriter writer = writerOfType(9);
    writer.define(1, mesg::WeightScale, {{253, 4, kUint32}, {0, 2, kUint16}});
    writer.data(1, {kTime, 7250});
    writer.data(1, {kTime + 86400, 7200});
    const QByteArray whole = writer.file();
    // Cutting three bytes before the CRC ends the file inside the second weight row.
    const QByteArray cut = FitTestWriter::withCrc(whole.left(whole.size() - 2 - 3));
    TarvikDataImport import;
    tarvik::test::LogCapture capture;
    EXPECT_FALSE(import.importFromData(cut));
    // The first, complete row is not kept either, because a refused file adds no log items.
    EXPECT_EQ(import.data().athlete()->countOfWeightHistory(), 0);
}

TEST(GarminFitImport, AGearChangeWaitsForAFrontNumberAndGoesToTheNextPoint)
{
    FitTestWriter writer = writerOfType(4);
    defineRecord(writer);
    writer.define(3, mesg::Event, {{253, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}, {3, 4, kUint32}});
    // Event data: rear number, rear teeth, front number, front teeth, one byte each from bit 0.
    const auto gear = [](std::uint64_t frontNumber, std::uint64_t frontTeeth, std::uint64_t rearNumber,
                         std::uint64_t rearTeeth) {
        return rearNumber | (rearTeeth << 8) | (frontNumber << 16) | (frontTeeth << 24);
    };
    record(writer, kTime);
    // An event with front number 0 sets no gear. The next event's gear (front 2 with 50 teeth,
    // rear 4 with 15) goes onto the next point, index 2, and onto no later point.
    writer.data(3, {kTime, 43, 3, gear(0, 50, 3, 17)});
    record(writer, kTime + 1);
    writer.data(3, {kTime + 1, 43, 3, gear(2, 50, 4, 15)});
    record(writer, kTime + 2);
    record(writer, kTime + 3);
    session(writer, 2);
    Imported result;
    runImport(result, writer.file());
    ASSERT_TRUE(result.answer);
    const Activity& ride = *result.import.data().activities().first();
    ASSERT_EQ(ride.countOfTrack(), 4);
    EXPECT_EQ(ride.trackPointWithIndex(1)->gearInfo(), 0);
    EXPECT_EQ(ride.trackPointWithIndex(2)->gearInfo(), 2 | (50 << 8) | (4 << 16) | (15 << 24));
    EXPECT_EQ(ride.trackPointWithIndex(3)->gearInfo(), 0);
}

TEST(GarminFitImport, BloodPressureAndRecoveryHeartRateBecomeLogItems)
{
    // Log values inside an activity file without records still count as imported.
    FitTestWriter writer = writerOfType(4);
    writer.define(1, mesg::BloodPressure, {{253, 4, kUint32}, {0, 2, kUint16}, {1, 2, kUint16}, {6, 1, kUint8},
                                           {7, 1, kEnum}});
    writer.data(1, {kTime, 120, 80, 55, 0});
    writer.data(1, {kTime + 60, 125, 82, 19, 0}); // not a resting heart rate
    writer.define(2, mesg::Event, {{253, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}, {3, 4, kUint32}});
    writer.data(2, {kTime + 120, 21, 3, 42}); // recovery heart rate
    writer.data(2, {kTime + 180, 21, 3, 12}); // below any heart rate: nothing
    Imported result;
    runImport(result, writer.file());
    ASSERT_TRUE(result.answer);
    const TarvikAthlete* athlete = result.import.data().athlete();
    // There are three items: one per blood-pressure row and one for the recovery heart rate of 42.
    ASSERT_EQ(athlete->countOfWeightHistory(), 3);
    const auto& items = athlete->weightHistory();
    EXPECT_EQ(items[0]->restingHeartrate().toDouble(), 55);
    EXPECT_EQ(items[0]->bloodPressureSystolic().toDouble(), 120);
    EXPECT_EQ(items[0]->bloodPressureDiastolic().toDouble(), 80);
    // The second row's 19 gives no resting heart rate.
    EXPECT_FALSE(items[1]->restingHeartrate().hasValue());
    EXPECT_EQ(items[2]->recoveryHeartrate().toDouble(), 42);
    EXPECT_EQ(result.import.data().countOfActivities(), 0);
}

// Import hashes are stored in documents and compared with later imports: the real files keep the
// values they have always had.
TEST(GarminFitImport, RealFilesKeepTheirImportHashes)
{
    TARVIK_REQUIRE_SAMPLES();
    const struct {
        const char* path;
        const char* hash;
    } cases[] = {
        {"same-activity/4801048867.fit", "c1b954a7a25b18eb47ab0dbcf3c95358bf3e0658aa9375677268838b6c8e8d17"},
        {"fit/garmin-edge-820-bike.fit", "ea7f82044026fe468760068cb11c1435f81631ab35cdf6aa71de75f440496f00"},
        {"fit-large/sample.fit", "2234db0646cbe35f5dbde978c083eeefae81b883c698de8071e3857fe67f2bc8"},
        {"fit-large/large.fit", "c76f00b827f4ccff4c69959a6061b2e74b864086f57d7de4cb53e7d42f4d2465"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TarvikDataImport import;
        // The hash is read from the first activity that importFitData adds.
        ASSERT_TRUE(importFitData(import, readSample(QString::fromLatin1(c.path))));
        ASSERT_GE(import.data().countOfActivities(), 1);
        EXPECT_EQ(import.data().activities().first()->importHash(), QString::fromLatin1(c.hash));
    }
}
