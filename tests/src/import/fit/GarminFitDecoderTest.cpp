/*
 * Tests GarminFitDecoder on FIT files built in memory. FitTestWriter takes local type definitions
 * of {field number, size, base type} and then data rows, and returns a whole file including its
 * CRC. RecordingFitDelegate decodes that file and keeps the points, laps, sessions, activities and
 * other messages the decoder reports, for comparison with the raw values written. RecordFile fixes
 * local types 0 to 2 as record, event and lap, so later definitions in a test start at 3.
 */
#include "RecordingFitDelegate.h"
#include "support/LogCapture.h"
#include "src/import/fit/protocol/FitTestWriter.h"

#include "src/import/fit/protocol/FitProfile.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace fit;
using fit::test::FitTestWriter;

namespace {

// FIT base-type bytes that go in the third slot of each definition triple.
constexpr std::uint8_t kUint8 = 0x02, kUint16 = 0x84, kSint32 = 0x85, kUint32 = 0x86, kEnum = 0x00, kByte = 0x0D,
                       kSint8 = 0x01;
// The all-ones values FIT reads as invalid for unsigned fields of 1, 2 and 4 bytes.
constexpr std::uint64_t kNone8 = 0xFF, kNone16 = 0xFFFF, kNone32 = 0xFFFFFFFF;
constexpr std::uint32_t kTime = 1000000000; // 2021-09-08

// Dereferences without a check, so it is only called with valid times.
platform::Date fitDate(std::uint32_t value) { return *GarminFitDecoder::timestampForFitDateTime(value); }

// Records with time, heart rate, temperature, altitude, enhanced altitude, compressed
// speed/distance and balance; every value given explicitly.
struct RecordFile {
    FitTestWriter writer;
    RecordFile()
    {
        // Record fields in row order: timestamp, heart rate, temperature as a signed byte,
        // altitude, enhanced altitude, the three compressed speed/distance bytes and the balance.
        // record() writes its values in this same order.
        writer.define(0, mesg::Record,
                      {{253, 4, kUint32}, {3, 1, kUint8}, {13, 1, kSint8}, {2, 2, kUint16}, {78, 4, kUint32},
                       {8, 3, kByte}, {30, 1, kUint8}});
        writer.define(1, mesg::Event, {{253, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}, {2, 2, kUint16}, {3, 4, kUint32}});
        // Lap rows carry a timestamp, a start time, a fixed 60000 that reads back as 60 s, and the
        // lap trigger.
        writer.define(2, mesg::Lap, {{253, 4, kUint32}, {2, 4, kUint32}, {8, 4, kUint32}, {24, 1, kEnum}});
    }
    // Every default is the invalid value for its type (0x7F for the signed temperature), so a call
    // sets only the values it passes.
    void record(std::uint32_t time, std::uint64_t heartRate, std::uint64_t temperature = 0x7F,
                std::uint64_t altitude = kNone16, std::uint64_t enhancedAltitude = kNone32,
                std::vector<std::uint64_t> compressed = {0xFF, 0xFF, 0xFF}, std::uint64_t balance = kNone8)
    {
        writer.data(0, {time, heartRate, temperature, altitude, enhancedAltitude, compressed, balance});
    }
    void event(std::uint32_t time, std::uint64_t event, std::uint64_t type, std::uint64_t data16 = kNone16,
               std::uint64_t data = kNone32)
    {
        writer.data(1, {time, event, type, data16, data});
    }
    void lap(std::uint64_t timestamp, std::uint64_t startTime, std::uint64_t trigger = 0)
    {
        writer.data(2, {timestamp, startTime, 60000, trigger});
    }
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    RecordingFitDelegate decode()
    {
        RecordingFitDelegate delegate;
        EXPECT_TRUE(delegate.decode(writer.file()));
        return delegate;
    }
};

// A 12-bit compressed distance d with speed s (1/100 m/s) as the record's three bytes.
std::vector<std::uint64_t> compressedSpeedDistance(unsigned speed, unsigned distance16)
{
    // Speed fills the low 12 bits and distance the high 12. For 350 (0x15E) and 4090 (0xFFA), byte
    // 0 is 0x5E, byte 1 is 0x01 | 0xA0 = 0xA1 and byte 2 is 0xFF.
    return {speed & 0xFF, ((speed >> 8) & 0x0F) | ((distance16 & 0x0F) << 4), distance16 >> 4};
}

} // namespace

TEST(GarminFitDecoder, ValidFitDataNeedsTheFileCrc)
{
    FitTestWriter writer;
    const QByteArray file = writer.file();
    // A file without records is valid; two bytes are too short; a changed byte 5 must be caught by
    // the file CRC, whose reason names the stored value; a valid file gives an empty reason, and
    // empty data fails to decode.
    EXPECT_TRUE(GarminFitDecoder::isValidFitData(file));
    EXPECT_FALSE(GarminFitDecoder::isValidFitData(file.left(2)));
    QByteArray damaged = file;
    damaged[5] = 'x';
    EXPECT_FALSE(GarminFitDecoder::isValidFitData(damaged));
    EXPECT_TRUE(GarminFitDecoder::invalidFitDataReason(damaged).startsWith("file CRC stored 0x"));
    EXPECT_EQ(GarminFitDecoder::invalidFitDataReason(file), QString());
    EXPECT_FALSE(RecordingFitDelegate().decode(QByteArray()));
}

TEST(GarminFitDecoder, ConvertsDatesAndPositions)
{
    EXPECT_EQ(GarminFitDecoder::timestampForFitDateTime(0)->toDateTime(),
              QDateTime(QDate(1989, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(GarminFitDecoder::timestampForFitDateTime(0xFFFFFFFF));
    EXPECT_EQ(GarminFitDecoder::localTimestampForFitDateTime(kTime), GarminFitDecoder::timestampForFitDateTime(kTime));

    FitTestWriter writer;
    writer.define(0, mesg::Record, {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}});
    // Positions are semicircles: 0x40000000 = 2^30, times 180 / (2^31 − 1), is just over 90
    // degrees north, and the negated value the same south.
    writer.data(0, {kTime, 0x40000000, std::uint64_t(std::uint32_t(-0x40000000))});
    writer.data(0, {kTime + 1, 0x7FFFFFFF, 0x7FFFFFFF}); // invalid position: nothing to report
    RecordingFitDelegate delegate;
    ASSERT_TRUE(delegate.decode(writer.file()));
    ASSERT_EQ(delegate.points.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.points[0].latitude, 0x40000000 * 180.0 / 2147483647.0);
    EXPECT_DOUBLE_EQ(delegate.points[0].longitude, -0x40000000 * 180.0 / 2147483647.0);
}

TEST(GarminFitDecoder, SkipsRecordsThatCarryNothing)
{
    RecordFile file;
    file.record(kTime, kNone8, 25);                       // only a temperature
    file.record(kTime + 1, 19);                           // a heart rate of 19
    file.record(kTime + 2, 20);                           // 20 is reported
    file.record(kNone32, 120);                            // no time
    file.record(kTime + 3, kNone8, 0x7F, 2500);           // 0 m and nothing else
    file.record(kTime + 4, 100, 0x7F, 2500);              // 0 m
    file.record(kTime + 5, 100, 0x7F, kNone16, 3000);     // enhanced altitude
    file.record(kTime + 6, 100, 0x7F, 3100, 3000);        // altitude first
    const RecordingFitDelegate d = file.decode();
    // Only four of the eight records are reported: the temperature alone, the heart rate of 19,
    // the untimed record and the 0 m record with nothing else are dropped. Altitude 2500 / 5 − 500
    // = 0 m and enhanced 3000 gives 100 m; when both are present, 3100 gives 120 m over the
    // enhanced 100.
    ASSERT_EQ(d.points.size(), 4u);
    EXPECT_EQ(d.points[0].heartrate, 20);
    // Missing values come back as −300 for temperature and −1 for distance and speed.
    EXPECT_EQ(d.points[0].temperature, -300.0);
    EXPECT_EQ(d.points[0].distance, -1.0);
    EXPECT_EQ(d.points[0].speed, -1.0);
    EXPECT_EQ(d.points[0].timestamp, fitDate(kTime + 2));
    EXPECT_EQ(d.points[1].altitude, 0.0);
    EXPECT_DOUBLE_EQ(d.points[2].altitude, 100.0);
    EXPECT_DOUBLE_EQ(d.points[3].altitude, 120.0);
}

TEST(GarminFitDecoder, AccumulatesCompressedDistancesPerSession)
{
    RecordFile file;
    // 350 / 100 = 3.5 m/s, and distance counts in 1/16 m, so 4090 units are 255.625 m. The next
    // raw 5 is below 4090, so the 12-bit counter wrapped: 4096 − 4090 + 5 = 11 units, or 0.6875 m.
    // After the session row the sum restarts, and 16 units make 1 m.
    file.record(kTime, 100, 0x7F, kNone16, kNone32, compressedSpeedDistance(350, 4090));
    file.record(kTime + 1, 100, 0x7F, kNone16, kNone32, compressedSpeedDistance(351, 5));
    file.writer.define(3, mesg::Session, {{2, 4, kUint32}, {5, 1, kEnum}, {6, 1, kEnum}});
    file.writer.data(3, {kTime, 1, 255});
    file.record(kTime + 2, 100, 0x7F, kNone16, kNone32, compressedSpeedDistance(0, 16));
    const RecordingFitDelegate d = file.decode();
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_DOUBLE_EQ(d.points[0].speed, 3.5);
    EXPECT_DOUBLE_EQ(d.points[0].distance, 4090 * 0.0625);
    EXPECT_DOUBLE_EQ(d.points[1].distance - d.points[0].distance, 0.6875) << "4090 then 5 add 11 units";
    EXPECT_DOUBLE_EQ(d.points[2].distance, 1.0) << "a session starts the accumulator anew";
}

TEST(GarminFitDecoder, LeftShareOfTheBalance)
{
    RecordFile file;
    // The top bit marks a right share. 0xB2 is 0x80 + 50, so right 50 leaves left 100 − 50 = 50.
    // 0x3C has no top bit and gives 60 as it stands. 0xFF is invalid, and 0xE5 is 0x80 + 101,
    // beyond 100.
    for (const std::uint64_t balance : {0xB2, 0x3C, 0xFF, 0xE5})
        file.record(kTime, 100, 0x7F, kNone16, kNone32, {0xFF, 0xFF, 0xFF}, balance);
    const RecordingFitDelegate d = file.decode();
    ASSERT_EQ(d.points.size(), 4u);
    EXPECT_EQ(d.points[0].leftRightBalance, 50);
    EXPECT_EQ(d.points[1].leftRightBalance, 60);
    EXPECT_EQ(d.points[2].leftRightBalance, kGarminFitNoBalance);
    EXPECT_EQ(d.points[3].leftRightBalance, kGarminFitNoBalance) << "a right share above 100";
}

TEST(GarminFitDecoder, TimerStopsAndStartsMarkTheFirstRecordAfterAsForcedStop)
{
    RecordFile file;
    file.event(kTime, 0, 0);     // start: the start time
    file.record(kTime + 1, 100);
    file.event(kTime + 2, 0, 4); // stop all
    file.record(kTime + 3, 101);
    file.event(kTime + 4, 0, 1); // a plain stop is ignored
    file.record(kTime + 5, 102);
    file.event(kTime + 6, 0, 0);
    file.record(kTime + 7, 103);
    file.record(kTime + 8, 104);
    file.writer.define(3, mesg::Activity, {{253, 4, kUint32}});
    file.writer.data(3, {kTime + 9});
    const RecordingFitDelegate d = file.decode();
    // After the stop-all at +2 the records at +3 and +5 are dropped, and the plain stop at +4
    // changes nothing. The start at +6 makes the next record (103) a forced stop, while 104 after
    // it is a normal point.
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_FALSE(d.points[0].forcedStop);
    EXPECT_EQ(d.points[1].heartrate, 103);
    EXPECT_TRUE(d.points[1].forcedStop);
    EXPECT_FALSE(d.points[2].forcedStop);
    ASSERT_EQ(d.activities.size(), 1u);
    // The activity's start is the first timer start, and its time is that of the activity message.
    EXPECT_EQ(d.activities[0].startTimestamp, fitDate(kTime));
    EXPECT_EQ(d.activities[0].timestamp, fitDate(kTime + 9));
}

TEST(GarminFitDecoder, LapsMarkTheNextRecordAsLapStartWithItsOffset)
{
    RecordFile file;
    file.lap(kTime + 10, kTime + 5, 2); // the later time wins; a distance lap is an auto lap
    file.lap(kTime + 3, kTime + 20);
    file.lap(kNone32, kNone32);         // no time: skipped
    file.record(kTime + 12, 100);
    file.record(kTime + 13, 100);
    file.record(kTime + 14, 100);
    const RecordingFitDelegate d = file.decode();
    // Each timed lap waits for one following record. The first, at max(+10, +5) = +10, marks the
    // record at +12 with offset 10 − 12 = −2. The second, at max(+3, +20) = +20, marks +13 with 20
    // − 13 = 7. +14 stays unmarked with offset 0. Trigger 2 makes the first lap an auto lap.
    ASSERT_EQ(d.laps.size(), 2u);
    EXPECT_EQ(d.autoLaps, (std::vector<bool>{true, false}));
    EXPECT_EQ(d.laps[1].timestamp, fitDate(kTime + 20));
    EXPECT_DOUBLE_EQ(d.laps[0].totalTime, 60.0);
    EXPECT_EQ(d.laps[0].avgHeartrate, -1);
    EXPECT_EQ(d.laps[0].swimStroke, "None") << "no stroke reads as the invalid value 255";
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_TRUE(d.points[0].isLapStart);
    EXPECT_DOUBLE_EQ(d.points[0].offset, -2.0);
    EXPECT_TRUE(d.points[1].isLapStart);
    EXPECT_DOUBLE_EQ(d.points[1].offset, 7.0);
    EXPECT_FALSE(d.points[2].isLapStart);
    EXPECT_DOUBLE_EQ(d.points[2].offset, 0.0);

    // A lap the delegate declines is not pending.
    RecordFile declined;
    declined.lap(kTime, kTime);
    declined.record(kTime + 1, 100);
    RecordingFitDelegate refusing;
    // With laps refused nothing is left waiting, so the next record is not a lap start.
    refusing.acceptLaps = false;
    ASSERT_TRUE(refusing.decode(declined.writer.file()));
    EXPECT_TRUE(refusing.laps.empty());
    ASSERT_EQ(refusing.points.size(), 1u);
    EXPECT_FALSE(refusing.points[0].isLapStart);
}

TEST(GarminFitDecoder, RecoveryHeartRateAndGearEvents)
{
    RecordFile file;
    // Event 21 of type 3 yields a recovery heart rate from the 32-bit data when it is valid,
    // otherwise from data16, giving 95 and then 110. The row with 19 and 12 yields none, and the
    // untimed row is skipped.
    file.event(kTime, 21, 3, 95, kNone32);
    file.event(kTime, 21, 3, 19, 12);
    file.event(kTime, 21, 3, 95, 110);
    file.event(kNone32, 21, 3, 95, 110); // no time
    // The packed data reads high to low as front teeth 50, front gear 2, rear teeth 17 and rear
    // gear 5; the event 43 row without data adds nothing.
    file.event(kTime, 42, 3, kNone16, (50u << 24) | (2u << 16) | (17u << 8) | 5u);
    file.event(kTime, 43, 3, kNone16, kNone32); // no data
    const RecordingFitDelegate d = file.decode();
    ASSERT_EQ(d.recoveryHeartrates.size(), 2u);
    EXPECT_EQ(d.recoveryHeartrates[0].first, 95);
    EXPECT_EQ(d.recoveryHeartrates[1].first, 110);
    ASSERT_EQ(d.gears.size(), 1u);
    EXPECT_EQ(d.gears[0].frontTeeth, 50);
    EXPECT_EQ(d.gears[0].front, 2);
    EXPECT_EQ(d.gears[0].rearTeeth, 17);
    EXPECT_EQ(d.gears[0].rear, 5);
}

TEST(GarminFitDecoder, SessionsActivitiesAndTheirCodes)
{
    // The decoder's codes are not the raw FIT numbers, and file types without a code, such as 8
    // and 33, map to 0.
    EXPECT_EQ(GarminFitDecoder::sportCode(254), 0);
    EXPECT_EQ(GarminFitDecoder::sportCode(255), 1);
    EXPECT_EQ(GarminFitDecoder::sportCode(1), 3);
    EXPECT_EQ(GarminFitDecoder::sportCode(48), 50);
    EXPECT_EQ(GarminFitDecoder::subSportCode(28), 0);
    EXPECT_EQ(GarminFitDecoder::fileTypeCode(4), 5u);
    EXPECT_EQ(GarminFitDecoder::fileTypeCode(32), 14u);
    EXPECT_EQ(GarminFitDecoder::fileTypeCode(8), 0u);
    EXPECT_EQ(GarminFitDecoder::fileTypeCode(33), 0u);
    EXPECT_EQ(GarminFitDecoder::swimStrokeName(0), "Freestyle");
    EXPECT_TRUE(GarminFitDecoder::swimStrokeName(6).isNull());

    FitTestWriter writer;
    writer.define(0, mesg::FileId, {{0, 1, kEnum}});
    writer.data(0, {4});
    writer.define(1, mesg::Hrv, {{0, 10, kUint16}});
    // One HRV field of five 16-bit values, of which only 800 and 810 are valid.
    writer.data(1, {{800, 810, 0xFFFF, 0xFFFF, 0xFFFF}});
    writer.define(2, mesg::Session, {{2, 4, kUint32}, {5, 1, kEnum}, {6, 1, kEnum}, {8, 4, kUint32}, {9, 4, kUint32},
                                     {11, 2, kUint16}});
    // 3600500 / 1000 = 3600.5 s and 1000050 / 100 = 10000.5 m. Invalid calories come back as −1,
    // while the second session's invalid distance reads 0.
    writer.data(2, {kTime, 1, 254, 3600500, 1000050, kNone16});
    writer.data(2, {kTime + 5000, 255, 3, kNone32, kNone32, 0});
    writer.define(3, mesg::Activity, {{253, 4, kUint32}});
    writer.data(3, {kTime + 9000});
    // This HRV row follows the activity message, so its 900 is not in that activity's RR data.
    writer.data(1, {{900, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}});
    RecordingFitDelegate d;
    ASSERT_TRUE(d.decode(writer.file()));
    EXPECT_EQ(d.fileTypes, std::vector<unsigned>{5});
    ASSERT_EQ(d.sessions.size(), 2u);
    EXPECT_EQ(d.sessions[0].sport, 3);
    EXPECT_EQ(d.sessions[0].subSport, 0);
    EXPECT_DOUBLE_EQ(d.sessions[0].distance, 10000.5);
    EXPECT_DOUBLE_EQ(d.sessions[0].totalTime, 3600.5);
    EXPECT_EQ(d.sessions[0].calories, -1);
    EXPECT_FALSE(d.sessions[0].startTimestamp) << "the decoder's start time, none yet";
    EXPECT_EQ(d.sessions[1].startTimestamp, fitDate(kTime)) << "the first session's start";
    EXPECT_EQ(d.sessions[1].sport, 1);
    EXPECT_EQ(d.sessions[1].subSport, 5);
    EXPECT_EQ(d.sessions[1].distance, 0.0);
    EXPECT_EQ(d.sessions[1].calories, 0);
    ASSERT_EQ(d.activities.size(), 1u);
    EXPECT_EQ(d.activities[0].rrData, QByteArray("\x20\x03\x2A\x03", 4)) << "800 and 810 ms";
}

TEST(GarminFitDecoder, WeightScaleBloodPressureAndLengths)
{
    FitTestWriter writer;
    writer.define(0, mesg::WeightScale, {{253, 4, kUint32}, {0, 2, kUint16}, {7, 2, kUint16}, {8, 1, kUint8}});
    // Weight 7250 / 100 = 72.5 and BMR 6000 / 4 = 1500; physique and fat percent are not given and
    // come back as −1.
    writer.data(0, {kTime, 7250, 6000, kNone8});
    writer.data(0, {kTime, kNone16, kNone16, kNone8}); // nothing: not reported
    writer.define(1, mesg::BloodPressure, {{253, 4, kUint32}, {0, 2, kUint16}, {1, 2, kUint16}, {6, 1, kUint8},
                                           {7, 1, kEnum}});
    writer.data(1, {kTime, 120, 80, 60, 0});
    writer.data(1, {kTime, 121, 81, 61, 1}); // irregular
    writer.define(2, mesg::Length, {{253, 4, kUint32}, {2, 4, kUint32}, {4, 4, kUint32}, {5, 2, kUint16},
                                    {6, 2, kUint16}, {7, 1, kEnum}, {12, 1, kEnum}});
    // Average speed 833 / 1000 = 0.833, stroke 2 reads as Breaststroke, and length type 1 means
    // active. The second row has no timestamp, so its start time +50 is used instead, and type 0
    // makes it inactive.
    writer.data(2, {kTime + 40, kTime + 10, 30000, 20, 833, 2, 1});
    writer.data(2, {kNone32, kTime + 50, 15000, kNone16, kNone16, kNone8, 0});
    RecordingFitDelegate d;
    ASSERT_TRUE(d.decode(writer.file()));
    ASSERT_EQ(d.weights.size(), 1u);
    EXPECT_DOUBLE_EQ(d.weights[0].weight, 72.5);
    EXPECT_DOUBLE_EQ(d.weights[0].bmr, 1500.0);
    EXPECT_EQ(d.weights[0].physique, -1);
    EXPECT_EQ(d.weights[0].fatpercent, -1.0);
    ASSERT_EQ(d.bloodPressures.size(), 2u);
    EXPECT_EQ(d.bloodPressures[0].heartrate, 60);
    // The irregular row's heart rate of 61 is reported as −1, while its pressures are kept.
    EXPECT_EQ(d.bloodPressures[1].heartrate, -1);
    EXPECT_EQ(d.bloodPressures[1].systolic, 121);
    ASSERT_EQ(d.lengths.size(), 2u);
    EXPECT_EQ(d.lengths[0].timestamp, fitDate(kTime + 40));
    EXPECT_TRUE(d.lengths[0].active);
    EXPECT_EQ(d.lengths[0].swimStroke, "Breaststroke");
    EXPECT_DOUBLE_EQ(d.lengths[0].avgSpeed, 0.833);
    EXPECT_EQ(d.lengths[1].timestamp, fitDate(kTime + 50));
    EXPECT_FALSE(d.lengths[1].active);
    EXPECT_EQ(d.lengths[1].totalStrokes, -1);
}

TEST(GarminFitDecoder, ADecodingErrorKeepsWhatWasReportedAndSaysWhy)
{
    RecordFile file;
    // Each record row is 1 header byte plus 16 data bytes. Cutting 30 bytes removes the 2-byte
    // CRC, the tenth record and 11 bytes of the ninth, so the 8 complete records are reported
    // before the error.
    for (std::uint32_t i = 0; i < 10; ++i)
        file.record(kTime + i, 100 + i);
    const QByteArray whole = file.writer.file();
    tarvik::test::LogCapture log;
    RecordingFitDelegate d;
    GarminFitDecoder decoder;
    decoder.setDelegate(&d);
    const QByteArray cut = whole.left(whole.size() - 30);
    EXPECT_FALSE(decoder.decodeData(cut));
    EXPECT_EQ(d.points.size(), 8u);
    EXPECT_EQ(decoder.lastErrorDescription(), QStringLiteral("truncated at byte %1").arg(cut.size()));
    EXPECT_EQ(log.lines, QStringList{"FIT: " + decoder.lastErrorDescription()});

    // Data for an undefined local type names its place.
    FitTestWriter undefined;
    // 0x05 is a data header for local type 5, which no definition introduced; the same decoder is
    // reused, and its last error now names this place.
    undefined.raw(QByteArray(1, '\x05'));
    EXPECT_FALSE(decoder.decodeData(undefined.file()));
    EXPECT_EQ(decoder.lastErrorDescription(), "data for the undefined local type 5 at byte 14");
}
