/*
 * Turns record messages into track points for the delegate. Records are ignored while the timer is
 * stopped, and those without a time, or carrying nothing besides temperature, are dropped.
 * Compressed speed and distance are unpacked, with a 12-bit rolling distance summed across records
 * of a session. The first point after each imported lap takes that lap's queued time, and the
 * first point after a timer restart is flagged as a forced stop.
 */
#include "src/import/fit/GarminFitDecoder.h"
#include "src/import/fit/GarminFitFieldValues.h"

using namespace garmin_fit;

namespace {

// Converts semicircles to degrees, since 2^31 semicircles make 180°; a raw 1073741824 gives about
// 90°.
constexpr double kSemicirclesToDegrees = 180.0 / 2147483647.0;
constexpr quint64 kNoCompressedSpeedDistance = 0xFFFFFF;

// Altitude is preferred over EnhancedAltitude, and both read raw / 5 − 500; for example, a raw
// 2600 gives 20 m. If neither is present the result is 0.
double altitudeOf(const fit::FitMessage& message)
{
    using namespace fit::record;
    if (message.has(Altitude))
        return double(message.raw(Altitude)) / 5.0 - 500.0;
    if (message.has(EnhancedAltitude))
        return double(message.raw(EnhancedAltitude)) / 5.0 - 500.0;
    return 0.0;
}

double degreesOf(const fit::FitMessage& message, std::uint8_t slot)
{
    return message.has(slot) ? double(message.signedValue(slot)) * kSemicirclesToDegrees : 0.0;
}

// A record that carries nothing worth a point (the temperature does not count).
bool carriesNothing(const GarminFitCoordinate& point)
{
    // A point with only one coordinate of zero also counts as having no position.
    return point.altitude == 0.0 && point.speed < 0 && (point.latitude == 0.0 || point.longitude == 0.0) &&
           point.distance < 0 && point.heartrate < kGarminFitLowestHeartRate && point.cadence < 0 && point.power < 0 &&
           point.verticalOscillation < 0 && point.stanceTime < 0 && point.leftRightBalance == kGarminFitNoBalance;
}

} // namespace

void GarminFitDecoder::processFitRecord(const fit::FitMessage& message)
{
    using namespace fit::record;
    if (m_currentlyStopped)
        return;
    const std::optional<platform::Date> time = dateValue(message, Timestamp);

    GarminFitCoordinate point;
    point.latitude = degreesOf(message, PositionLat);
    point.longitude = degreesOf(message, PositionLong);
    point.altitude = altitudeOf(message);
    point.distance = scaledValue(message, Distance, 100.0);
    point.speed = message.has(Speed) ? scaledValue(message, Speed, 1000.0) : scaledValue(message, EnhancedSpeed, 1000.0);
    // The low 12 bits hold speed in 1/100 m/s, and the high 12 bits hold distance. Example: bytes
    // 0x2C, 0x51, 0x0A give a speed of (1·256 + 44) / 100 = 3.00 m/s and distance16 = 10·16 + 5 =
    // 165.
    if (message.raw(CompressedSpeedDistance) != kNoCompressedSpeedDistance) {
        const quint64 packed = message.raw(CompressedSpeedDistance);
        const quint32 b0 = packed & 0xFF, b1 = (packed >> 8) & 0xFF, b2 = (packed >> 16) & 0xFF;
        point.speed = double((b1 & 0x0F) * 256 + b0) / 100.0;
        // A 12-bit distance in 1/16 m that rolls over; the accumulator keeps the whole.
        const quint32 distance16 = b2 * 16 + (b1 >> 4);
        // The unsigned difference, masked to 12 bits, survives the rollover. Example: a last value
        // of 4090 and a new value of 10 add 16.
        m_accumulatedDistance16 += (distance16 - m_lastDistance16) & 0xFFF;
        m_lastDistance16 = distance16;
        point.distance = m_accumulatedDistance16 * 0.0625;
    }
    point.heartrate = integerValue(message, HeartRate);
    point.cadence = integerValue(message, Cadence);
    point.power = integerValue(message, Power);
    point.temperature = message.has(Temperature) ? double(message.signedValue(Temperature)) : -300.0;
    point.verticalOscillation = scaledValue(message, VerticalOscillation, 10000.0);
    point.stanceTime = scaledValue(message, StanceTime, 10000.0);
    point.leftRightBalance = leftShareOfBalance(message.raw(LeftRightBalance));

    // The point is fully built before this test, because carriesNothing looks at all of its
    // values.
    if (!time || carriesNothing(point))
        return;
    point.timestamp = *time;
    // Each queued lap time marks exactly one point; offset is the lap time's interval since the
    // point's time.
    if (!m_lapTimestamps.isEmpty()) {
        point.isLapStart = true;
        point.offset = m_lapTimestamps.takeFirst().timeIntervalSinceDate(*time);
    }
    point.forcedStop = m_markNextPointAsStop;
    // The flag applies to one point only.
    m_markNextPointAsStop = false;
    if (m_delegate)
        m_delegate->garminFitDecoderFoundCoordinateWithTimestamp(*this, point);
}
