/*
 * Runs the protocol-level FitStreamDecoder over the real sample files and checks it from several
 * sides. Each file either reaches its end with a matching file CRC or fails with a listed reason.
 * Feeding the data in chunks must change no message, messages written back with FitTestWriter must
 * decode to the same values, and record values must match published CSV tables. sameMessage and
 * expectSameMessages compare message lists, writeBack rebuilds a file from messages, and csvNumber
 * and fitTimeOfCsvDate read the table cells.
 */
#include "FitDecodeHelpers.h"
#include "FitTestWriter.h"

#include "FitSamples.h"
#include "support/TestData.h"

#include "src/import/fit/protocol/FitBaseType.h"
#include "src/import/fit/protocol/FitCrc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace fit;
using namespace fit::test;

namespace {

// Unix time of the FIT epoch; subtracting it turns Unix seconds into FIT date_time seconds.
constexpr qint64 kFitEpochUnixTime = 631065600;

// The files that are refused, with the start of the reason; every other file decodes to its end.
const std::map<QString, std::string> kRefused = {
    {"fit/activity-filecrc.fit", "file CRC stored"},
    {"fit/activity-activity-filecrc.fit", "file CRC stored"},
    {"fit/activity-settings-corruptheader.fit", "damaged header of a chained file"},
    {"fit/activity-settings-nodata.fit", "truncated at byte 786"},
    {"fit/activity-unexpected-eof.fit", "truncated at byte 768"},
    // These two fail the file CRC too and are damaged inside.
    {"fit/nick.fit", "record runs past the end of the file's data"},
    {"fit/strava-android-app-201.10-b1218918.fit", "data for the undefined local type 11"},
};

// Two messages match when they share the global number, the array count, every profile slot value
// and the first arrayCount array entries. Only a's profile decides the slots, which relies on one
// global number always having one profile.
bool sameMessage(const FitMessage& a, const FitMessage& b)
{
    if (a.globalNumber != b.globalNumber || a.arrayCount != b.arrayCount)
        return false;
    for (std::uint8_t slot = 0; slot < a.profile->slotCount; ++slot) {
        if (a.values[slot] != b.values[slot])
            return false;
    }
    return std::equal(a.array.begin(), a.array.begin() + a.arrayCount, b.array.begin());
}

// The end answer and the message count are checked before any message, and the ASSERTs stop this
// comparison at the first difference.
void expectSameMessages(const Decoded& expected, const Decoded& actual, const QString& what)
{
    ASSERT_EQ(actual.end, expected.end) << qPrintable(what);
    ASSERT_EQ(actual.messages.size(), expected.messages.size()) << qPrintable(what);
    for (std::size_t i = 0; i < expected.messages.size(); ++i)
        ASSERT_TRUE(sameMessage(expected.messages[i], actual.messages[i])) << qPrintable(what) << " message " << i;
}

// Writes the messages back with the test writer, each message type defined once per
// architecture, alternating between them.
QByteArray writeBack(const std::vector<FitMessage>& messages)
{
    FitTestWriter writer;
    // Maps a global number and byte order to the local type defined for it. A new local number is
    // the size of the map at the time it is defined.
    std::map<std::pair<std::uint16_t, bool>, std::uint8_t> locals;
    bool bigEndian = false;
    for (const FitMessage& message : messages) {
        // bigEndian flips after every message, so two messages of one type in a row use two
        // definitions, one for each byte order.
        const auto key = std::make_pair(message.globalNumber, bigEndian);
        const FitMessageProfile& profile = *message.profile;
        if (!locals.count(key)) {
            const auto local = static_cast<std::uint8_t>(locals.size());
            std::vector<FieldDef> fields;
            for (std::uint8_t slot = 0; slot < profile.slotCount; ++slot) {
                const FitProfileField& field = profile.fields[slot];
                const FitBaseType* type = fitBaseType(field.baseType);
                // The field size follows the profile kind: 3 bytes for Bytes3, arrayCount elements
                // (at least one) for Array, otherwise the base type's size.
                std::uint8_t size = type->size;
                if (field.kind == FitSlotKind::Bytes3)
                    size = 3;
                else if (field.kind == FitSlotKind::Array)
                    size = static_cast<std::uint8_t>(std::max<int>(1, message.arrayCount) * type->size);
                // The high bit is set on the base type only for types wider than one byte.
                fields.push_back({field.fieldNumber, size, std::uint8_t(type->size > 1 ? 0x80 | field.baseType : field.baseType)});
            }
            writer.define(local, message.globalNumber, fields, bigEndian);
            locals[key] = local;
        }
        std::vector<FieldValue> values;
        for (std::uint8_t slot = 0; slot < profile.slotCount; ++slot) {
            const FitProfileField& field = profile.fields[slot];
            if (field.kind == FitSlotKind::Bytes3)
                values.push_back({message.raw(slot) & 0xFF, (message.raw(slot) >> 8) & 0xFF, message.raw(slot) >> 16});
            else if (field.kind == FitSlotKind::Array)
                values.push_back(std::vector<std::uint64_t>(message.array.begin(), message.array.begin() + message.arrayCount));
            else
                values.push_back(message.raw(slot));
        }
        writer.data(locals[key], values);
        // A new definition replaces the old one for an array of another length.
        if (message.globalNumber == mesg::Hrv)
            locals.erase(key);
        bigEndian = !bigEndian;
        // Starts again from local number 0 once 16 definitions exist, so local numbers stay below
        // 16.
        if (locals.size() >= 16)
            locals.clear();
    }
    return writer.file();
}

std::optional<double> csvNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Gives nullopt for any cell that does not read as a number, such as an empty cell.
    return ok ? std::optional<double>(value) : std::nullopt;
}

// "Sun Sep 25 06:00:22 PDT 2011" as a FIT date_time.
std::uint32_t fitTimeOfCsvDate(const QString& text)
{
    QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    // PDT gives an offset of -7 hours and any other zone word gives -8. The zone word is removed
    // before parsing because the format string has no field for it.
    const int offsetHours = parts.value(4) == "PDT" ? -7 : -8;
    parts.removeAt(4);
    QDateTime time = QDateTime::fromString(parts.join(' '), "ddd MMM d HH:mm:ss yyyy");
    time.setTimeZone(QTimeZone(offsetHours * 3600));
    return std::uint32_t(time.toSecsSinceEpoch() - kFitEpochUnixTime);
}

} // namespace

TEST(FitRealFiles, DecodeToTheirEndOrAreRefusedWithAReason)
{
    TARVIK_REQUIRE_SAMPLES();
    const QStringList samples = fitSamples();
    // The sample set must hold exactly 35 files, so adding or removing a sample changes this
    // count.
    ASSERT_EQ(samples.size(), 35);
    for (const QString& path : samples) {
        const QByteArray data = readSample(path);
        const Decoded decoded = decodeFit(data);
        const auto refused = kRefused.find(path);
        if (refused == kRefused.end()) {
            // Every accepted file must also pass the whole-file CRC.
            EXPECT_EQ(decoded.end, FitAnswer::EndOfFile) << qPrintable(path) << ": " << decoded.error.reason;
            EXPECT_TRUE(fitFileCrcMatches(FitTestWriter::bytes(data), std::size_t(data.size()))) << qPrintable(path);
        } else {
            EXPECT_EQ(decoded.end, FitAnswer::Error) << qPrintable(path);
            // rfind at position 0 tests that the reason begins with the listed text.
            EXPECT_EQ(decoded.error.reason.rfind(refused->second, 0), 0u) << qPrintable(path) << ": " << decoded.error.reason;
        }
    }
}

TEST(FitRealFiles, ChunksOfAnySizeGiveTheSameMessages)
{
    TARVIK_REQUIRE_SAMPLES();
    for (const QString& path : fitSamples()) {
        const QByteArray data = readSample(path);
        const Decoded whole = decodeFit(data);
        // Chunks of 1, 8 and 4093 bytes split headers, definitions and records at many positions.
        // Feeding one byte at a time is skipped for files over 400000 bytes.
        for (const std::size_t chunk : {1u, 8u, 4093u}) {
            if (chunk == 1 && data.size() > 400000)
                continue;
            expectSameMessages(whole, decodeFit(data, chunk), path + " in chunks of " + QString::number(chunk));
        }
    }
}

TEST(FitRealFiles, WrittenBackAndDecodedAgainGiveTheSameValues)
{
    TARVIK_REQUIRE_SAMPLES();
    for (const QString path : {"fit/garmin-edge-820-bike.fit", "fit/2019-02-17-062644-ELEMNT-297E-195-0.fit",
                               "fit/compressed-speed-distance.fit"}) {
        const Decoded original = decodeFit(readSample(path));
        ASSERT_EQ(original.end, FitAnswer::EndOfFile);
        // The rebuilt file alternates byte orders and redefines local types. Equal messages
        // therefore show that both orders and every redefinition decode alike.
        expectSameMessages(original, decodeFit(writeBack(original.messages)), path + " written back");
    }
}

// Every row of the published record tables matches the record of the same time (rows of one
// time in order). The tables carry a value forward where a record has none (the edge 500's
// pauses): there the row repeats the row before it.
TEST(FitRealFiles, RecordsMatchTheirPublishedTables)
{
    TARVIK_REQUIRE_SAMPLES();
    for (const QString name : {"garmin-edge-500-activity", "garmin-edge-820-bike", "garmin-fenix-5-bike",
                               "garmin-fenix-5-run", "garmin-fenix-5-walk"}) {
        const Decoded decoded = decodeFit(readSample("fit/" + name + ".fit"));
        // A multimap, because several records can share one timestamp. Each matched record is
        // erased, so the next row with the same time takes the next record.
        std::multimap<std::uint32_t, const FitMessage*> records;
        for (const FitMessage& m : decoded.messages) {
            if (m.globalNumber == mesg::Record && m.has(record::Timestamp))
                records.emplace(std::uint32_t(m.raw(record::Timestamp)), &m);
        }
        QFile csv(tarvik::test::samplePath("fit/" + name + "-records.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList header = QString::fromUtf8(csv.readLine()).trimmed().split(',');
        QStringList previous;
        int rows = 0, carried = 0;
        while (!csv.atEnd()) {
            const QStringList row = QString::fromUtf8(csv.readLine()).trimmed().split(',');
            const auto found = records.find(fitTimeOfCsvDate(row[0]));
            ASSERT_NE(found, records.end()) << qPrintable(name) << " " << qPrintable(row[0]);
            const FitMessage& m = *found->second;
            records.erase(found);
            struct Column {
                const char* name;
                std::uint8_t slot;
                double scale, offset, resolution;
                bool isSigned;
            };
            // Each column turns a raw value into a table value as raw / scale - offset; an
            // altitude raw value of 2600 gives 2600 / 5 - 500 = 20. Speed and altitude fall back
            // to their enhanced fields when the plain field is absent.
            const Column columns[] = {
                {"heart_rate", record::HeartRate, 1, 0, 0, false},
                {"cadence", record::Cadence, 1, 0, 0, false},
                {"speed", m.has(record::Speed) ? record::Speed : record::EnhancedSpeed, 1000, 0, 0.001, false},
                {"distance", record::Distance, 100, 0, 0.01, false},
                {"position_lat", record::PositionLat, 1, 0, 0, true},
                {"position_long", record::PositionLong, 1, 0, 0, true},
                {"altitude", m.has(record::Altitude) ? record::Altitude : record::EnhancedAltitude, 5, 500, 0.2, false},
                {"temperature", record::Temperature, 1, 0, 0, true},
            };
            for (const Column& column : columns) {
                // A column missing from the header gives index -1. Its cell then reads as empty,
                // which is not a number.
                const int index = header.indexOf(column.name);
                const std::optional<double> expected = csvNumber(row.value(index));
                const QString where = name + " " + column.name + " at " + row[0];
                // A record without the field may still have a value in the table, carried forward
                // from the row before. That cell must then equal the previous row's cell.
                if (!m.has(column.slot)) {
                    if (expected) {
                        EXPECT_EQ(row.value(index), previous.value(index)) << qPrintable(where);
                        ++carried;
                    }
                    continue;
                }
                ASSERT_TRUE(expected) << qPrintable(where);
                const double raw = column.isSigned ? double(m.signedValue(column.slot)) : double(m.raw(column.slot));
                // The tolerance is half the column's resolution plus a small margin, so speed must
                // lie within 0.0005 and altitude within 0.1.
                EXPECT_LE(std::abs(raw / column.scale - column.offset - *expected), column.resolution / 2 + 1e-6)
                    << qPrintable(where) << ": " << raw / column.scale - column.offset << " vs " << *expected;
            }
            previous = row;
            ++rows;
        }
        EXPECT_GT(rows, 10) << qPrintable(name);
        // Carried values must stay rare: fewer than rows/50 + 1, so 500 rows allow at most 10.
        EXPECT_LT(carried, rows / 50 + 1) << qPrintable(name);
    }
}

// The fuzz seeds, written by tools/fit/make_fit_seeds.py apart from this code, decode whole.
TEST(FitRealFiles, SeedsOfAnIndependentWriterDecodeWhole)
{
    // The seed corpus is reached by a relative path from the fixture directory. Exactly four seeds
    // must be there, and each must decode to its end with at least three messages.
    const QDir seeds(tarvik::test::fixturePath("../../fuzz/corpus/fuzz_fit_protocol"));
    const QStringList names = seeds.entryList({"*.fit"}, QDir::Files);
    ASSERT_EQ(names.size(), 4);
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const Decoded decoded = decodeFit(file.readAll());
        EXPECT_EQ(decoded.end, FitAnswer::EndOfFile) << qPrintable(name) << ": " << decoded.error.reason;
        EXPECT_GE(decoded.messages.size(), 3u) << qPrintable(name);
    }
}
