/*
 * Decodes the real sample files through GarminFitDecoder with a RecordingFitDelegate and checks
 * what reaches the delegate. The checks cover the HRV intervals, the point counts, compressed
 * speed and distance against a published table, and the bound an importer reserves its track from.
 * They also check that cut, damaged or concurrently decoded files behave. summaryOf reduces a
 * whole decode to one SHA-256 digest, so two runs can be compared exactly.
 */
#include "RecordingFitDelegate.h"

#include "support/LogCapture.h"
#include "src/import/fit/protocol/FitSamples.h"
#include "support/TestData.h"

#include "platform/core/OperationQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <mutex>

using fit::test::fitSamples;
using fit::test::readSample;

namespace {

// A digest of everything the delegate was told.
QByteArray summaryOf(const RecordingFitDelegate& d, bool answer)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes the raw bytes of each double, so values must match bit for bit rather than within a
    // tolerance. Integers and flags are widened to double first, including the answer on the next
    // line.
    const auto add = [&hash](double value) { hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value)); };
    add(answer);
    for (const GarminFitCoordinate& p : d.points) {
        for (const double value : {p.timestamp.timeIntervalSinceReferenceDate(), p.offset, p.latitude, p.longitude,
                                   p.altitude, p.distance, p.speed, double(p.heartrate), double(p.cadence),
                                   double(p.power), p.temperature, p.verticalOscillation, p.stanceTime,
                                   double(p.leftRightBalance), double(p.isLapStart), double(p.forcedStop)})
            add(value);
    }
    for (const GarminFitLap& lap : d.laps)
        add(lap.timestamp.timeIntervalSinceReferenceDate()), add(lap.distance), add(double(lap.avgHeartrate));
    for (const auto& s : d.sessions)
        add(s.distance), add(s.totalTime), add(double(s.sport)), add(double(s.rrData ? s.rrData->size() : -1));
    for (const auto& a : d.activities)
        hash.addData(a.rrData.value_or(QByteArray()));
    add(double(d.lengths.size()));
    return hash.result();
}

} // namespace

TEST(GarminFitRealFiles, EveryIntervalOfTheHrvMessagesIsKept)
{
    TARVIK_REQUIRE_SAMPLES();
    // Counted by tools/fit/count_hrv_intervals.py, written apart from the decoder.
    constexpr int kValidIntervals = 126;
    RecordingFitDelegate d;
    GarminFitDecoder decoder;
    decoder.setDelegate(&d);
    ASSERT_TRUE(decoder.decodeData(readSample("fit/garmin-edge-820-bike.fit")));
    QByteArray rr;
    // The intervals may arrive with the activities or stay in the decoder, so both sources are
    // joined. Each interval takes two bytes, so 126 intervals give 252 bytes.
    for (const auto& activity : d.activities)
        rr += activity.rrData.value_or(QByteArray());
    rr += decoder.RRData().value_or(QByteArray());
    EXPECT_EQ(rr.size(), 2 * kValidIntervals);
}

TEST(GarminFitRealFiles, TrackPointsOfTheSameActivityFiles)
{
    TARVIK_REQUIRE_SAMPLES();
    for (const auto& [path, count] : {std::pair{"same-activity/4801048867.fit", 5159u},
                                      std::pair{"same-activity/4078723797.fit", 8357u}}) {
        RecordingFitDelegate d;
        ASSERT_TRUE(d.decode(readSample(path))) << path;
        EXPECT_EQ(d.points.size(), count) << path;
    }
}

// The published table of the compressed file holds the speeds and distances as the decoder
// computes them from the 3-byte field.
TEST(GarminFitRealFiles, CompressedSpeedAndDistanceMatchTheirTable)
{
    TARVIK_REQUIRE_SAMPLES();
    RecordingFitDelegate d;
    ASSERT_TRUE(d.decode(readSample("fit/compressed-speed-distance.fit")));
    // Points are keyed by their time in seconds since the reference date. Each CSV row finds its
    // point by converting its FIT date_time the same way.
    std::map<double, const GarminFitCoordinate*> byTime;
    for (const GarminFitCoordinate& p : d.points)
        byTime[p.timestamp.timeIntervalSinceReferenceDate()] = &p;
    QFile csv(tarvik::test::samplePath("fit/compressed-speed-distance-records.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skips the header row.
    csv.readLine();
    int rows = 0;
    while (!csv.atEnd()) {
        const QStringList row = QString::fromUtf8(csv.readLine()).trimmed().split(',');
        const auto time = GarminFitDecoder::timestampForFitDateTime(row[0].toULongLong());
        const auto found = byTime.find(time->timeIntervalSinceReferenceDate());
        ASSERT_NE(found, byTime.end()) << qPrintable(row[0]);
        const GarminFitCoordinate& p = *found->second;
        // "null" in the table means the decoder must report a negative value for that field.
        // Otherwise the value must lie within half its resolution: distance within 0.03125 and
        // speed within 0.005. Heart rate and cadence have resolution 0, so they must match
        // exactly.
        const auto expect = [&](const QString& text, double actual, double resolution, const char* what) {
            if (text == "null") {
                EXPECT_LT(actual, 0) << what << " at " << qPrintable(row[0]);
            } else {
                EXPECT_NEAR(actual, text.toDouble(), resolution / 2 + 1e-9) << what << " at " << qPrintable(row[0]);
            }
        };
        expect(row[1], double(p.heartrate), 0, "heart rate");
        expect(row[2], p.speed, 0.01, "speed");
        expect(row[3], p.distance, 0.0625, "distance");
        expect(row[4], double(p.cadence), 0, "cadence");
        ++rows;
    }
    EXPECT_GT(rows, 300);
}

// Every real file cut at many points and with bytes changed at random decodes without a crash or
// hang, with and without the CRC test first; a cut file never answers YES.
TEST(GarminFitRealFiles, DamageSweep)
{
    TARVIK_REQUIRE_SAMPLES();
    tarvik::test::LogCapture log;
    // A fixed seed makes every run damage the same bytes.
    QRandomGenerator random(20261213);
    int decoded = 0;
    for (const QString& path : fitSamples()) {
        const QByteArray original = readSample(path);
        // Files over 400000 bytes get 6 cuts and 4 damaged copies instead of 40 and 30.
        const bool large = original.size() > 400000;
        const int cuts = large ? 6 : 40;
        for (int i = 1; i <= cuts; ++i) {
            // Cut i keeps i/(cuts+1) of the file. With 40 cuts, a 41000-byte file is cut at 1000,
            // 2000, up to 40000 bytes, so no cut is empty or whole.
            const QByteArray cut = original.left(qsizetype(original.size() * i / (cuts + 1)));
            RecordingFitDelegate d;
            // Only a cut at the end of a chained file ends cleanly, and then its CRC holds.
            if (d.decode(cut)) {
                EXPECT_TRUE(GarminFitDecoder::isValidFitData(cut)) << qPrintable(path) << " cut at " << cut.size();
            }
            ++decoded;
        }
        for (int i = 0; i < (large ? 4 : 30); ++i) {
            QByteArray damaged = original;
            // Copy i changes 1 + i % 8 random bytes, so between 1 and 8 bytes.
            for (int j = 0; j < 1 + i % 8; ++j)
                damaged[random.bounded(damaged.size())] = char(random.bounded(256));
            RecordingFitDelegate withoutTest;
            // The answer is ignored because this decode only has to return. The second decode runs
            // only when the CRC passes, as for an importer that tests the CRC first.
            withoutTest.decode(damaged);
            if (GarminFitDecoder::isValidFitData(damaged)) {
                RecordingFitDelegate withTest;
                withTest.decode(damaged);
            }
            ++decoded;
        }
    }
    EXPECT_GT(decoded, 1000);
    // The damage must produce many log lines, and the first must carry the "FIT: " prefix.
    EXPECT_TRUE(log.lines.size() > 1000 && log.lines.first().startsWith("FIT: ")) << qPrintable(log.lines.value(0));
}

TEST(GarminFitRealFiles, FilesDecodedAtOnceOnTheSharedQueueGiveTheSameResults)
{
    TARVIK_REQUIRE_SAMPLES();
    tarvik::test::LogCapture log;
    const QStringList samples = fitSamples();
    // Reference digests, made by decoding each file in turn on this thread.
    std::vector<QByteArray> sequential;
    for (const QString& path : samples) {
        RecordingFitDelegate d;
        const bool answer = d.decode(readSample(path));
        sequential.push_back(summaryOf(d, answer));
    }
    // Sized up front, so each operation writes only its own slot and the vector never reallocates
    // while operations run.
    std::vector<QByteArray> parallel(std::size_t(samples.size()));
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const QByteArray data = readSample(samples[i]);
            // The data is copied into the block, and each block owns its own delegate and decoder.
            // Only slot i of parallel is shared, and it has one writer per round.
            platform::sharedOperationQueue().addOperationWithBlock([data, i, &parallel] {
                RecordingFitDelegate d;
                const bool answer = d.decode(data);
                parallel[std::size_t(i)] = summaryOf(d, answer);
            });
        }
        // Every operation must finish before the slots are read. The second round repeats the
        // whole run against the same references.
        platform::sharedOperationQueue().waitUntilAllOperationsAreFinished();
        for (qsizetype i = 0; i < samples.size(); ++i)
            EXPECT_EQ(parallel[std::size_t(i)], sequential[std::size_t(i)]) << qPrintable(samples[i]);
    }
}

// The bound an importer reserves its track from: at a file's first point, the rest of the data
// holds no more records of that point's size than it tells, and records are most of these files.
TEST(GarminFitRealFiles, RecordsAheadBoundCoversThePointsToCome)
{
    TARVIK_REQUIRE_SAMPLES();
    struct BoundRecordingDelegate : RecordingFitDelegate {
        std::optional<qint64> boundAtFirstPoint;
        void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder& decoder,
                                                         const GarminFitCoordinate& point) override
        {
            // Reads the bound only at the first point, then forwards the call so the base class
            // still records every point.
            if (!boundAtFirstPoint)
                boundAtFirstPoint = decoder.recordsAheadBound();
            RecordingFitDelegate::garminFitDecoderFoundCoordinateWithTimestamp(decoder, point);
        }
    };
    for (const char* path : {"fit-large/large.fit", "fit-large/sample.fit", "same-activity/4801048867.fit"}) {
        BoundRecordingDelegate d;
        ASSERT_TRUE(d.decode(readSample(QString::fromLatin1(path)))) << path;
        ASSERT_TRUE(d.boundAtFirstPoint) << path;
        // The bound must cover all the points yet stay within twice their count.
        EXPECT_GE(*d.boundAtFirstPoint, qint64(d.points.size())) << path;
        EXPECT_LE(*d.boundAtFirstPoint, 2 * qint64(d.points.size())) << path;
    }
}
