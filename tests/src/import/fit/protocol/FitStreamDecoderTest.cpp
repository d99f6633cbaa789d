/*
 * Builds FIT byte streams with FitTestWriter, runs them through decodeFit and checks the decoded
 * messages, the end answer and, on refusal, the reason and byte offset. Most tests decode one
 * stream at several chunk values or header sizes and expect the same result each time, so the
 * decoder must not depend on how its input is split. The refusal cases pin exact reason strings,
 * so a change to a decoder message must be made here too. The last test checks fitCrc and
 * fitCrcAdd against each other and against the CRC-16/ARC check value.
 */
#include "FitDecodeHelpers.h"
#include "FitTestWriter.h"

#include "src/import/fit/protocol/FitBaseType.h"
#include "src/import/fit/protocol/FitCrc.h"

#include <gtest/gtest.h>

using namespace fit;
using namespace fit::test;

namespace {

// Base-type bytes written into field definitions. FitTestWriter looks each one up with fitBaseType
// to get the element size it writes, so a field's size should be a multiple of that size unless a
// test wants a misaligned field.
constexpr std::uint8_t kUint8 = 0x02, kUint16 = 0x84, kSint32 = 0x85, kUint32 = 0x86, kEnum = 0x00, kByte = 0x0D,
                       kSint8 = 0x01;

// A record definition with time, position, heart rate and altitude.
void defineRecord(FitTestWriter& writer, std::uint8_t local = 0, bool bigEndian = false)
{
    // Field numbers 253, 0, 1, 3 and 2 are read back below as timestamp, latitude, longitude,
    // heart rate and altitude, so data values for this definition go in that order.
    writer.define(local, mesg::Record,
                  {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {3, 1, kUint8}, {2, 2, kUint16}}, bigEndian);
}

} // namespace

TEST(FitStreamDecoder, ReadsBothArchitecturesAndHeaderSizesToTheSameValues)
{
    // Both architecture bytes and both header sizes (12 without a header CRC, 14 with one) must
    // give the same five values. Big-endian changes only the byte order FitTestWriter uses for the
    // global number and the field values.
    for (const bool bigEndian : {false, true}) {
        for (const int headerSize : {12, 14}) {
            FitTestWriter writer;
            defineRecord(writer, 3, bigEndian);
            // The negative latitude is cast to uint32 first so the writer emits its four-byte
            // two's-complement form, and signedValue must read it back as -123456789.
            writer.data(3, {1000000000, std::uint64_t(std::uint32_t(-123456789)), 987654321, 150, 3000});
            const Decoded decoded = decodeFit(writer.file(headerSize));
            ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
            ASSERT_EQ(decoded.messages.size(), 1u);
            const FitMessage& m = decoded.messages[0];
            EXPECT_EQ(m.globalNumber, mesg::Record);
            EXPECT_EQ(m.raw(record::Timestamp), 1000000000u);
            EXPECT_EQ(m.signedValue(record::PositionLat), -123456789);
            EXPECT_EQ(m.signedValue(record::PositionLong), 987654321);
            EXPECT_EQ(m.raw(record::HeartRate), 150u);
            EXPECT_EQ(m.raw(record::Altitude), 3000u);
            EXPECT_FALSE(m.has(record::Speed)) << "a field the file does not define stays invalid";
        }
    }
}

// A compressed header carries only the low five bits of time, and the expected times follow the
// last full timestamp. That timestamp is 1030, whose low bits are 6, so offset 8 gives 1030 - 6 +
// 8 = 1032. Then 1032 has low bits 8 and offset 2 is smaller, so the count rolls over: 1032 - 8 +
// 2 + 32 = 1058.
TEST(FitStreamDecoder, CompressedTimestampsRollOverAgainstTheLastFullTime)
{
    FitTestWriter writer;
    writer.define(0, mesg::Record, {{3, 1, kUint8}});
    writer.compressed(0, 5, {100}); // before any full time stamp: no time
    writer.define(1, mesg::Event, {{253, 4, kUint32}, {0, 1, kEnum}});
    writer.data(1, {1000 + 30, 0}); // 1030: low five bits 6
    writer.compressed(0, 8, {101});  // 1032
    writer.compressed(0, 2, {102});  // rolls over: 1058
    const Decoded decoded = decodeFit(writer.file());
    ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
    // The event between the compressed records is decoded as well, so indexes 2 and 3 hold the
    // second and third compressed records.
    ASSERT_EQ(decoded.messages.size(), 4u);
    EXPECT_FALSE(decoded.messages[0].has(record::Timestamp));
    EXPECT_EQ(decoded.messages[0].raw(record::HeartRate), 100u);
    EXPECT_EQ(decoded.messages[2].raw(record::Timestamp), 1032u);
    EXPECT_EQ(decoded.messages[3].raw(record::Timestamp), 1058u);
}

TEST(FitStreamDecoder, SkipsDeveloperFieldsAndUnknownMessages)
{
    FitTestWriter writer;
    // The message with global number 65280 must be dropped without disturbing what follows. Its
    // eight-byte uint32 field holds two elements, {1, 2}.
    writer.define(0, 65280, {{1, 8, kUint32}}); // a manufacturer message: skipped
    writer.data(0, {{1, 2}});
    // Two developer fields of 5 and 2 bytes set the developer flag, so each data message for local
    // type 1 carries 7 trailing bytes that the decoder must step over.
    writer.define(1, mesg::Record, {{253, 4, kUint32}, {3, 1, kUint8}}, false, {{0, 5, 0}, {1, 2, 0}});
    writer.data(1, {77, 140}, QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
    writer.data(1, {78, 141}, QByteArray(7, '\xAA'));
    const Decoded decoded = decodeFit(writer.file());
    ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
    // Only the two records remain, and the values at index 1 show that skipping the first record's
    // developer bytes left the stream aligned.
    ASSERT_EQ(decoded.messages.size(), 2u);
    EXPECT_EQ(decoded.messages[1].raw(record::Timestamp), 78u);
    EXPECT_EQ(decoded.messages[1].raw(record::HeartRate), 141u);
}

TEST(FitStreamDecoder, FieldsOfOtherSizesAndTypes)
{
    FitTestWriter writer;
    // Heart rate declared as uint16, altitude misaligned (3 bytes of uint16), cadence of size 0,
    // temperature signed, compressed speed/distance as 3 raw bytes, hrv times as an array.
    writer.define(0, mesg::Record,
                  {{3, 2, kUint16}, {2, 3, kUint16}, {4, 0, kUint8}, {13, 1, kSint8}, {8, 3, kByte}, {6, 2, kUint16}});
    // Values follow the six fields: 151 in two bytes, and 2500 in a three-byte altitude field,
    // written as two bytes and one 0xFF pad. The zero-size cadence gets nothing, -5 takes a single
    // byte, the three single bytes are read back little-endian as 0x543210, and field 6 gets 300.
    writer.data(0, {151, 2500, {}, std::uint64_t(std::uint8_t(-5)), {0x10, 0x32, 0x54}, 300});
    writer.define(1, mesg::Record, {{3, 2, kUint16}});
    // A uint16 heart rate of 151 is accepted above, but 400 is out of uint8 range, so the field
    // must be absent rather than cut short.
    writer.data(1, {400}); // does not fit the profile's uint8: absent
    writer.define(2, mesg::Hrv, {{0, 10, kUint16}});
    // Ten bytes of uint16 give five elements. The 0xFFFF entries are kept in the array as written
    // and count toward arrayCount.
    writer.data(2, {{800, 810, 0xFFFF, 820, 0xFFFF}});
    const Decoded decoded = decodeFit(writer.file());
    ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
    ASSERT_EQ(decoded.messages.size(), 3u);
    const FitMessage& m = decoded.messages[0];
    EXPECT_EQ(m.raw(record::HeartRate), 151u);
    EXPECT_FALSE(m.has(record::Altitude)) << "misaligned";
    EXPECT_FALSE(m.has(record::Cadence));
    EXPECT_EQ(m.signedValue(record::Temperature), -5);
    EXPECT_EQ(m.raw(record::CompressedSpeedDistance), 0x543210u);
    EXPECT_EQ(m.raw(record::Speed), 300u);
    EXPECT_FALSE(decoded.messages[1].has(record::HeartRate));
    const FitMessage& hrv = decoded.messages[2];
    ASSERT_EQ(hrv.arrayCount, 5);
    EXPECT_EQ(hrv.array[0], 800);
    EXPECT_EQ(hrv.array[2], 0xFFFF);
    EXPECT_EQ(hrv.array[3], 820);
}

TEST(FitStreamDecoder, ChainedFilesDecodeToTheirEnd)
{
    // The first file has a 14-byte header and a little-endian record, and the second a 12-byte
    // header and a big-endian definition on local type 5. Both header sizes and both architectures
    // therefore meet in one stream.
    FitTestWriter first, second;
    defineRecord(first);
    first.data(0, {10, 1, 2, 100, 2600});
    second.define(5, mesg::Record, {{253, 4, kUint32}}, true);
    second.data(5, {20});
    const QByteArray chained = first.file() + second.file(12);
    // Every chunk value passed to decodeFit must yield the same two messages from the
    // concatenation.
    for (const std::size_t chunk : {0u, 1u, 3u, 8u}) {
        const Decoded decoded = decodeFit(chained, chunk);
        ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
        ASSERT_EQ(decoded.messages.size(), 2u);
        EXPECT_EQ(decoded.messages[1].raw(record::Timestamp), 20u);
    }
    // Each file ends with its own little-endian CRC-16/ARC, and that CRC run over a file plus its
    // own CRC returns to 0. The whole concatenation therefore also passes fitFileCrcMatches.
    EXPECT_TRUE(fitFileCrcMatches(FitTestWriter::bytes(chained), std::size_t(chained.size())));

    // A damaged second header ends with an error after the first file's messages.
    QByteArray damaged = chained;
    // Offset 9 of a header falls inside its ".FIT" signature. The error offset must be the start
    // of the second file, and the first file's message must still be returned.
    damaged[first.file().size() + 9] = 'X';
    const Decoded decoded = decodeFit(damaged);
    EXPECT_EQ(decoded.end, FitAnswer::Error);
    EXPECT_EQ(decoded.messages.size(), 1u);
    EXPECT_EQ(decoded.error.reason, "damaged header of a chained file");
    EXPECT_EQ(decoded.error.byteOffset, std::uint64_t(first.file().size()));
}

// A whole-stream CRC that the caller checked spares only a single file spanning the stream; each
// chained file's CRC is still checked.
TEST(FitStreamDecoder, ACheckedWholeStreamCrcSparesOnlyASingleFile)
{
    FitTestWriter first, second;
    defineRecord(first);
    first.data(0, {10, 1, 2, 100, 2600});
    second.define(5, mesg::Record, {{253, 4, kUint32}});
    second.data(5, {20});
    const QByteArray single = first.file();
    for (const std::size_t chunk : {0u, 3u}) {
        // The third argument gives how many bytes the caller has already CRC-checked. When that
        // covers a single file spanning the stream, decoding must still succeed at every chunk
        // value.
        const Decoded decoded = decodeFit(single, chunk, std::uint64_t(single.size()));
        ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
        ASSERT_EQ(decoded.messages.size(), 1u);
        EXPECT_EQ(decoded.messages[0].raw(record::HeartRate), 100u);
    }

    QByteArray chained = first.file() + second.file();
    // Flipping bits in the first file's last CRC byte breaks that file's CRC. Even though the
    // third argument covers the whole stream, the first of two chained files is still checked and
    // refused.
    chained[first.file().size() - 1] = char(chained[first.file().size() - 1] ^ 0x55);
    const Decoded decoded = decodeFit(chained, 0, std::uint64_t(chained.size()));
    EXPECT_EQ(decoded.end, FitAnswer::Error);
    // rfind with position 0 is a starts-with test, so only the prefix of the reason is pinned.
    EXPECT_EQ(decoded.error.reason.rfind("file CRC stored 0x", 0), 0u) << decoded.error.reason;
}

// Every refusal answers with a reason and the byte where it happened.
TEST(FitStreamDecoder, RefusesBadInputWithAReasonAndAnOffset)
{
    FitTestWriter good;
    defineRecord(good);
    good.data(0, {10, 1, 2, 100, 2600});
    const QByteArray file = good.file();

    struct Case {
        const char* name;
        QByteArray data;
        FitAnswer answer;
        std::string reason;
        std::uint64_t offset;
    };
    QByteArray badCrc = file;
    // Corrupting the last byte leaves the file CRC wrong. The expected offset, file.size() - 2, is
    // where the two CRC bytes begin.
    badCrc[file.size() - 1] = char(badCrc[file.size() - 1] ^ 0x55);
    QByteArray tooLong = file;
    // Byte 4 is the low byte of the little-endian data size, so the header now claims 10 more
    // record bytes than exist. The case rebuilds the file CRC with withCrc so that only the size
    // is wrong, and it pins neither reason nor offset.
    tooLong[4] = char(tooLong[4] + 10); // data size beyond the file
    FitTestWriter undefined;
    // Byte 0x07 is a normal data header for local type 7, which nothing has defined. It sits right
    // after the 14-byte header, hence offset 14.
    undefined.raw(QByteArray(1, '\x07'));
    FitTestWriter unknownType;
    unknownType.define(0, mesg::Record, {{3, 1, 0x1F}});
    FitTestWriter badArchitecture;
    // A definition header for local type 0 whose architecture byte is 7, which is neither of the
    // two values FitTestWriter writes (0 little-endian, 1 big-endian).
    badArchitecture.raw(QByteArray("\x40\x00\x07\x14\x00\x00", 6));

    const std::vector<Case> cases = {
        {"empty", {}, FitAnswer::Error, "no data", 0},
        {"not FIT", QByteArray("<?xml version=\"1.0\"?><gpx/>"), FitAnswer::Error, "not a FIT file header", 0},
        {"protocol 3", good.file(14, 0x30), FitAnswer::ProtocolVersionNotSupported, "protocol version 3.0 not supported", 0},
        {"file CRC", badCrc, FitAnswer::Error, "", std::uint64_t(file.size() - 2)},
        {"cut", file.left(20), FitAnswer::Error, "truncated at byte 20", 20},
        {"data size beyond the file", FitTestWriter::withCrc(tooLong.left(tooLong.size() - 2)), FitAnswer::Error,
         "", 0},
        {"undefined local type", undefined.file(), FitAnswer::Error, "data for the undefined local type 7", 14},
        {"unknown base type", unknownType.file(), FitAnswer::DataTypeNotSupported,
         "base type 0x1F of field 3 of message 20 not supported", 14},
        {"architecture", badArchitecture.file(), FitAnswer::Error, "unknown architecture 7", 14},
    };
    for (const Case& c : cases) {
        // Each case must give the same answer, reason and offset at every chunk value.
        for (const std::size_t chunk : {0u, 1u, 5u}) {
            const Decoded decoded = decodeFit(c.data, chunk);
            EXPECT_EQ(decoded.end, c.answer) << c.name;
            // An empty expected reason means the case checks only the answer and, where pinned,
            // the offset.
            if (!c.reason.empty()) {
                EXPECT_EQ(decoded.error.reason, c.reason) << c.name;
            }
            // The file CRC case leaves its expected reason empty, so only the reason's prefix is
            // checked here.
            if (std::string(c.name) == "file CRC") {
                EXPECT_EQ(decoded.error.reason.rfind("file CRC stored 0x", 0), 0u) << decoded.error.reason;
            }
            if (std::string(c.name) != "data size beyond the file") {
                EXPECT_EQ(decoded.error.byteOffset, c.offset) << c.name;
            }
        }
    }
}

TEST(FitStreamDecoder, AWidestDefinitionDecodesItsDataMessage)
{
    // 255 fields of 255 bytes: one data message of 65,025 bytes.
    std::vector<FieldDef> fields;
    for (int i = 0; i < 255; ++i)
        fields.push_back({std::uint8_t(i == 3 ? 3 : 100 + (i % 100)), 255, kByte});
    FitTestWriter writer;
    writer.define(0, mesg::Record, fields);
    // With no values, every one of the 65,025 bytes is written as 0xFF padding.
    writer.data(0, {});
    writer.define(1, mesg::Record, {{3, 1, kUint8}});
    // A short record after the long one checks that decoding stays aligned past it.
    writer.data(1, {60});
    for (const std::size_t chunk : {0u, 4096u}) {
        const Decoded decoded = decodeFit(writer.file(), chunk);
        ASSERT_EQ(decoded.end, FitAnswer::EndOfFile) << decoded.error.reason;
        ASSERT_EQ(decoded.messages.size(), 2u);
        EXPECT_FALSE(decoded.messages[0].has(record::HeartRate)) << "255 bytes of a byte type for a uint8 field";
        EXPECT_EQ(decoded.messages[1].raw(record::HeartRate), 60u);
    }
    // Cut inside the long message.
    const Decoded cut = decodeFit(writer.file().left(30000), 777);
    EXPECT_EQ(cut.end, FitAnswer::Error);
    EXPECT_EQ(cut.error.reason, "truncated at byte 30000");
}

TEST(FitCrc, MatchesTheProtocolsCheckValue)
{
    // CRC-16/ARC of "123456789".
    const char* text = "123456789";
    // Both the bulk fitCrc and the byte-wise fitCrcAdd must reach the check value from a start of
    // 0.
    EXPECT_EQ(fitCrc(0, reinterpret_cast<const std::uint8_t*>(text), 9), 0xBB3D);
    std::uint16_t crc = 0;
    for (int i = 0; i < 9; ++i)
        crc = fitCrcAdd(crc, std::uint8_t(text[i]));
    EXPECT_EQ(crc, 0xBB3D);
    // Every length and start against a byte at a time.
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 131 + 7);
    // Lengths 0 to 39 from offset 3, with the nonzero start 0x1234, compare bulk against
    // byte-wise. Length 0 must return the start unchanged.
    for (std::size_t length = 0; length < 40; ++length) {
        std::uint16_t slow = 0x1234;
        for (std::size_t i = 0; i < length; ++i)
            slow = fitCrcAdd(slow, bytes[3 + i]);
        EXPECT_EQ(fitCrc(0x1234, bytes.data() + 3, length), slow) << length;
    }
    // Two zero bytes have a CRC of 0 from a start of 0, yet they are too short to be a FIT file,
    // so fitFileCrcMatches must return false.
    EXPECT_FALSE(fitFileCrcMatches(reinterpret_cast<const std::uint8_t*>("\x00\x00"), 2)) << "2 bytes are not FIT";
}
