/*
 * Checks the zlib and gzip helpers. It round-trips one-byte, short, random and highly repetitive
 * buffers in both stream forms, and checks that empty input is returned unchanged and that
 * truncated or foreign streams are refused. It also covers the inflation size limit, a gzip
 * trailer whose stated length disagrees with the data, and a reused ZlibDeflater that must match
 * one-shot fast deflation. Two local generators supply input that does not compress and input that
 * does.
 */
#include "framework/common/DataCompression.h"
#include "framework/common/ZlibDeflater.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray randomBytes(qsizetype size)
{
    // Uninitialized skips zero-filling, since the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so any failure reproduces.
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Text-like data that compresses well, as tracks do.
QByteArray repetitiveBytes(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // Whole records are appended until size is reached or passed, then truncate cuts the last one,
    // so the result is exactly size bytes. i % 997 varies the number so the data repeats without
    // being one record over and over.
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "<trkpt lat=\"48." + QByteArray::number(i % 997) + "\"/>";
    bytes.truncate(size);
    return bytes;
}

} // namespace

TEST(DataCompressionTest, RoundTripsInBothForms)
{
    // Sizes run from one byte to 10 MiB; the large random buffer barely shrinks, so output close
    // to the input size is covered too.
    const QByteArray inputs[] = {
        QByteArray("x"),
        QByteArray("Hello, training log"),
        randomBytes(100'000),
        repetitiveBytes(10 * 1024 * 1024),
        randomBytes(10 * 1024 * 1024),
    };
    for (const QByteArray& input : inputs) {
        const std::optional<QByteArray> zlib = zlibDeflate(input);
        const std::optional<QByteArray> gzip = gzipDeflate(input);
        ASSERT_TRUE(zlib && gzip) << input.size();
        EXPECT_EQ(zlibInflate(*zlib), input);
        EXPECT_EQ(zlibInflate(*zlibDeflateFast(input)), input);
        EXPECT_EQ(gzipInflate(*gzip), input);
        // gzipInflate is expected to accept the zlib form as well, while zlibInflate refuses the
        // gzip form on the next line.
        EXPECT_EQ(gzipInflate(*zlib), input); // automatic header detection
        EXPECT_FALSE(zlibInflate(*gzip)) << "zlib form only";
        EXPECT_TRUE(hasGzipHeader(*gzip));
        EXPECT_FALSE(hasGzipHeader(*zlib));
    }
}

TEST(DataCompressionTest, EmptyDataIsReturnedUnchanged)
{
    const QByteArray empty;
    // Every deflater must return an empty array for empty input rather than a header-only stream.
    for (auto* function : {&zlibDeflate, &zlibDeflateFast, &gzipDeflate})
        EXPECT_EQ(function(empty), empty);
    EXPECT_EQ(zlibInflate(empty), empty);
    EXPECT_EQ(gzipInflate(empty), empty);
}

TEST(DataCompressionTest, DamagedStreamsGiveNoData)
{
    const QByteArray input = repetitiveBytes(200'000);
    const QByteArray zlib = *zlibDeflate(input);
    const QByteArray gzip = *gzipDeflate(input);
    // Losing the last 10 bytes or half the stream must give no value at all, never partial output.
    EXPECT_FALSE(zlibInflate(zlib.left(zlib.size() - 10)));
    EXPECT_FALSE(zlibInflate(zlib.left(zlib.size() / 2)));
    EXPECT_FALSE(gzipInflate(gzip.left(gzip.size() - 4)));
    EXPECT_FALSE(zlibInflate(QByteArray("not compressed at all")));
    // A single byte is too short to be any complete stream.
    EXPECT_FALSE(gzipInflate(QByteArray(1, '\x78')));
}

TEST(DataCompressionTest, InflationStopsAtTheLimit)
{
    // 64 MB of zeros deflate to about 64 KB: a "bomb" a thousand times its size.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    const QByteArray bomb = *gzipDeflate(zeros);
    ASSERT_LT(bomb.size(), 100'000);
    // The second argument is the output limit; 1 MiB is far below the 64 MiB the bomb expands to,
    // so both forms must fail.
    EXPECT_FALSE(gzipInflate(bomb, 1024 * 1024));
    EXPECT_FALSE(zlibInflate(*zlibDeflate(zeros), 1024 * 1024));
    // A limit equal to the inflated length passes, so only output beyond the limit is refused.
    EXPECT_EQ(gzipInflate(bomb, zeros.size())->size(), zeros.size()) << "exactly at the limit still inflates";
    EXPECT_GE(kDefaultInflateLimit, qsizetype(256) * 1024 * 1024);
}

TEST(DataCompressionTest, AGzipTrailerStatingAnotherLengthIsRefused)
{
    const QByteArray input = repetitiveBytes(300'000);
    const QByteArray gzip = *gzipDeflate(input);
    // The last four gzip bytes hold the input length, least significant byte first; the loop
    // writes byte i as (stated >> 8i) & 0xff, so stated 1 becomes 01 00 00 00. Off by one either
    // way and the maximum value must all be refused.
    for (const quint32 stated : {quint32(1), quint32(input.size() - 1), quint32(input.size() + 1), quint32(0xffffffff)}) {
        SCOPED_TRACE(stated);
        QByteArray lying = gzip;
        for (int i = 0; i < 4; ++i)
            lying[lying.size() - 4 + i] = char((stated >> (8 * i)) & 0xff);
        EXPECT_FALSE(gzipInflate(lying));
    }
}

TEST(DataCompressionTest, AReusedDeflaterMakesTheStreamsOfFreshOnes)
{
    // Large before small and small before large: what an earlier buffer left in the kept
    // state or output room must not reach the next stream.
    const QByteArray inputs[] = {
        repetitiveBytes(3 * 1024 * 1024), QByteArray("x"), randomBytes(200'000), QByteArray(),
        repetitiveBytes(50'000),          randomBytes(12 * 1024 * 1024), repetitiveBytes(70'000),
    };
    // A single deflater handles every input, including the empty one, and each stream must equal a
    // fresh zlibDeflateFast result byte for byte, so no state carries over between calls.
    ZlibDeflater deflater(kZlibFastestLevel);
    for (const QByteArray& input : inputs) {
        const std::optional<QByteArray> stream = deflater.deflate(input);
        ASSERT_TRUE(stream) << input.size();
        EXPECT_EQ(*stream, *zlibDeflateFast(input)) << input.size();
        EXPECT_EQ(zlibInflate(*stream), input);
    }
}
