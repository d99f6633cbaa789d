/*
 * Decodes encoded polylines. Each value is a run of five-bit groups read into an accumulator, then
 * turned into a signed integer. Coordinates are running sums of these deltas, scaled to degrees by
 * the precision factor.
 */
#include "src/core/calc/EncodedPolyline.h"

#include <cstdint>

namespace {

constexpr int kMaximumGroups = 7;
constexpr double kPrecision = 0.00001;

} // namespace

double PVDecodePolylineValue(const char* bytes, qsizetype& position, qsizetype length, bool* damaged)
{
    if (position >= length)
        return 0.0;
    std::uint64_t accumulator = 0;
    int shift = 0;
    int groups = 0;
    int chunk = 0;
    do {
        // Each character minus 63 gives the low five data bits plus a continuation bit; a value
        // above 31 has the continuation bit set.
        chunk = int(static_cast<unsigned char>(bytes[position++])) - 63;
        // Groups are counted before their bits are used, so an eighth group rejects the value
        // before it is shifted past the 35 bits that seven groups fill.
        if (++groups > kMaximumGroups) {
            if (damaged)
                *damaged = true;
            return 0.0;
        }
        accumulator |= std::uint64_t(chunk & 0x1f) << shift;
        shift += 5;
    } while (chunk > 31 && position < length);
    // The format's values are 32-bit; wider input wraps as the published decoders do.
    const auto result = static_cast<std::int32_t>(static_cast<std::uint32_t>(accumulator));
    // The lowest bit carries the sign. For example, 3 gives ~1 = -2 and 4 gives 2.
    const std::int32_t value = (result & 1) ? ~(result >> 1) : (result >> 1);
    return double(value);
}

std::optional<QList<GeoCoordinate>> PVCoordinatesFromEncodedPolyline(const QString& polyline)
{
    const QByteArray bytes = polyline.toUtf8();
    const qsizetype length = bytes.size();
    QList<GeoCoordinate> coordinates;
    double latitude = 0.0;
    double longitude = 0.0;
    bool damaged = false;
    qsizetype position = 0;
    while (position < length) {
        latitude += PVDecodePolylineValue(bytes.constData(), position, length, &damaged);
        longitude += PVDecodePolylineValue(bytes.constData(), position, length, &damaged);
        if (damaged)
            return std::nullopt;
        // A point landing exactly on the origin is skipped, even when deltas sum back to it, but
        // the running sums keep it for the next delta.
        if (latitude == 0.0 && longitude == 0.0)
            continue;
        coordinates.append(GeoCoordinate::geoCoordinateWithLatitude(latitude * kPrecision, longitude * kPrecision, 0.0));
    }
    if (coordinates.isEmpty())
        return std::nullopt;
    return coordinates;
}
