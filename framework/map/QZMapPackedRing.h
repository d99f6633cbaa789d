#pragma once

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <cstring>

// A border ring stored as 16-byte records, one per vertex: longitude then latitude,
// each a little-endian IEEE 754 double. A trailing partial record is ignored.
namespace QZMapPackedRing {

inline constexpr qsizetype kRecordSize = 16;

inline qsizetype vertexCount(const QByteArray& ring)
{
    return ring.size() / kRecordSize;
}

inline double readDouble(const char* bytes)
{
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big)
        bits = __builtin_bswap64(bits);
    return std::bit_cast<double>(bits);
}

inline void appendDouble(QByteArray& ring, double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big)
        bits = __builtin_bswap64(bits);
    ring.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

inline double longitudeAt(const QByteArray& ring, qsizetype i)
{
    return readDouble(ring.constData() + i * kRecordSize);
}

inline double latitudeAt(const QByteArray& ring, qsizetype i)
{
    return readDouble(ring.constData() + i * kRecordSize + 8);
}

// Even-odd ray casting in plain degrees (longitude as x, latitude as y).
bool contains(const QByteArray& ring, double latitude, double longitude);

} // namespace QZMapPackedRing
