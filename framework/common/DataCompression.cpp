#include "framework/common/DataCompression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kDeflateStep = 16384;
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr int kMemoryLevel = 8;
// Track archives inflate to about 2.4 times their size. A guess far above that costs
// address space only, but large blocks come fresh from the system each time instead of
// reusing memory the process already holds.
constexpr qsizetype kFirstGuessTenths = 25;
constexpr qsizetype kSmallestOutput = 16 * 1024;

// zlib counts input in 32 bits; larger buffers would be cut short silently.
bool fitsOneCall(const QByteArray& data)
{
    return data.size() <= qsizetype(std::numeric_limits<uInt>::max());
}

void pointOutput(z_stream& stream, QByteArray& buffer, qsizetype used)
{
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + used);
    stream.avail_out = uInt(std::min(buffer.size() - used, qsizetype(std::numeric_limits<uInt>::max())));
}

std::optional<QByteArray> deflateWithWindowBits(const QByteArray& data, int windowBits, int level)
{
    if (data.isEmpty())
        return data;
    if (!fitsOneCall(data))
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());

    // Room for the worst case: the part never written is never touched.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    int status = Z_OK;
    do {
        if (qsizetype(stream.total_out) >= output.size())
            output.resize(output.size() + kDeflateStep);
        pointOutput(stream, output, qsizetype(stream.total_out));
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK && stream.avail_out == 0);
    const bool finished = status == Z_STREAM_END;
    deflateEnd(&stream);
    if (!finished)
        return std::nullopt;
    output.truncate(qsizetype(stream.total_out));
    output.squeeze();
    return output;
}

// The length a gzip stream states in its last four bytes (modulo 2^32), believed as far
// as deflate can expand at all; 0 when there is none.
qsizetype statedGzipLength(const QByteArray& data)
{
    constexpr qsizetype kGzipMinimumLength = 18;
    constexpr qsizetype kDeflateMaximumRatio = 1032;
    if (!hasGzipHeader(data) || data.size() < kGzipMinimumLength)
        return 0;
    const auto* end = reinterpret_cast<const uchar*>(data.constData() + data.size());
    const qsizetype length =
        qsizetype(end[-4]) | qsizetype(end[-3]) << 8 | qsizetype(end[-2]) << 16 | qsizetype(end[-1]) << 24;
    return std::min(length, data.size() * kDeflateMaximumRatio);
}

std::optional<QByteArray> inflateWithWindowBits(const QByteArray& data, int windowBits, qsizetype maximumLength)
{
    if (data.isEmpty())
        return data;
    if (!fitsOneCall(data) || maximumLength <= 0)
        return std::nullopt;
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;

    // One buffer: first the stated length of a gzip stream, else a multiple of the input,
    // doubled when full. Pages that are never written are never touched, and a large
    // buffer grows in place or by remapping: neither guessing high nor growing copies the
    // output or fills memory that inflate is about to overwrite.
    const qsizetype stated = windowBits != kZlibWindowBits ? statedGzipLength(data) : 0;
    const qsizetype first = stated > 0 ? stated : std::max(data.size() * kFirstGuessTenths / 10, kSmallestOutput);
    QByteArray output(std::min(first, maximumLength), Qt::Uninitialized);
    qsizetype total = 0;
    int status = Z_OK;
    do {
        if (total == output.size()) {
            if (total >= maximumLength)
                break; // the limit is reached and the stream goes on
            output.resize(std::min(total * 2, maximumLength));
        }
        pointOutput(stream, output, total);
        const uLong before = stream.total_out;
        status = inflate(&stream, Z_SYNC_FLUSH);
        total += qsizetype(stream.total_out - before);
    } while (status == Z_OK);
    const bool finished = status == Z_STREAM_END;
    const bool ended = inflateEnd(&stream) == Z_OK;
    if (!finished || !ended)
        return std::nullopt;
    // Not squeezed: shrinking a large block hands it back to the system smaller than the
    // next read asks for, so every read would start again from fresh memory.
    output.truncate(total);
    return output;
}

} // namespace

std::optional<QByteArray> zlibDeflate(const QByteArray& data)
{
    return deflateWithWindowBits(data, kZlibWindowBits, Z_DEFAULT_COMPRESSION);
}

std::optional<QByteArray> zlibDeflateFast(const QByteArray& data)
{
    return deflateWithWindowBits(data, kZlibWindowBits, kZlibFastestLevel);
}

std::optional<QByteArray> zlibInflate(const QByteArray& data, qsizetype maximumLength)
{
    return inflateWithWindowBits(data, kZlibWindowBits, maximumLength);
}

std::optional<QByteArray> gzipDeflate(const QByteArray& data)
{
    return deflateWithWindowBits(data, kGzipWindowBits, Z_DEFAULT_COMPRESSION);
}

std::optional<QByteArray> gzipInflate(const QByteArray& data, qsizetype maximumLength)
{
    return inflateWithWindowBits(data, kAutoDetectWindowBits, maximumLength);
}

bool hasGzipHeader(const QByteArray& data)
{
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}
