#include "framework/common/DataCompression.h"

#include <zlib.h>

#include <limits>

namespace {

constexpr qsizetype kDeflateStep = 16384;
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr int kMemoryLevel = 8;

// zlib counts input in 32 bits; larger buffers would be cut short silently.
bool fitsOneCall(const QByteArray& data)
{
    return data.size() <= qsizetype(std::numeric_limits<uInt>::max());
}

void pointOutput(z_stream& stream, QByteArray& buffer, qsizetype used)
{
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + used);
    stream.avail_out = uInt(buffer.size() - used);
}

std::optional<QByteArray> deflateWithWindowBits(const QByteArray& data, int windowBits)
{
    if (data.isEmpty())
        return data;
    if (!fitsOneCall(data))
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());

    QByteArray output(kDeflateStep, Qt::Uninitialized);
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

std::optional<QByteArray> inflateWithWindowBits(const QByteArray& data, int windowBits, qsizetype maximumLength)
{
    if (data.isEmpty())
        return data;
    if (!fitsOneCall(data))
        return std::nullopt;
    const qsizetype length = data.size();
    const qsizetype step = length / 2;
    QByteArray output(std::min(length + step, maximumLength), Qt::Uninitialized);

    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(length);
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;

    int status = Z_OK;
    do {
        const qsizetype used = qsizetype(stream.total_out);
        if (used >= output.size()) {
            if (step == 0 || output.size() >= maximumLength)
                break; // full: no room to grow
            output.resize(std::min(output.size() + step, maximumLength));
        }
        pointOutput(stream, output, used);
        status = inflate(&stream, Z_SYNC_FLUSH);
    } while (status == Z_OK);
    const bool finished = status == Z_STREAM_END;
    const bool ended = inflateEnd(&stream) == Z_OK;
    if (!finished || !ended)
        return std::nullopt;
    output.truncate(qsizetype(stream.total_out));
    output.squeeze();
    return output;
}

} // namespace

std::optional<QByteArray> zlibDeflate(const QByteArray& data)
{
    return deflateWithWindowBits(data, kZlibWindowBits);
}

std::optional<QByteArray> zlibInflate(const QByteArray& data, qsizetype maximumLength)
{
    return inflateWithWindowBits(data, kZlibWindowBits, maximumLength);
}

std::optional<QByteArray> gzipDeflate(const QByteArray& data)
{
    return deflateWithWindowBits(data, kGzipWindowBits);
}

std::optional<QByteArray> gzipInflate(const QByteArray& data, qsizetype maximumLength)
{
    return inflateWithWindowBits(data, kAutoDetectWindowBits, maximumLength);
}

bool hasGzipHeader(const QByteArray& data)
{
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}
