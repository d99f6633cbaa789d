/*
 * Condenses a track into two 128-bit digests, one over time stamps and one over coordinates,
 * channel values and gear info, plus a point count and three flags. The result is written as a
 * fixed 42-byte little-endian record. ofTrack feeds each point's words into a Digester in point
 * order, so the same values in another order give other digests. decide answers only where the
 * flags allow equal digests to settle the comparison, and otherwise leaves the answer open.
 */
#include "src/core/model/TrackPointsFingerprint.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace {

constexpr quint8 kFormat = 1;
// Format byte, flags byte, an 8-byte count, then two words per digest: 1 + 1 + 8 + 32 = 42 bytes.
constexpr qsizetype kDataSize = 1 + 1 + 8 + 4 * 8;

// Two independent 64-bit lanes of a multiply-rotate hash (stable across machines and
// builds: the digests are stored).
class Digester {
public:
    // Each word changes both lanes, and the result depends on the order in which the words are
    // added.
    void add(quint64 word)
    {
        m_lanes[0] = std::rotl(m_lanes[0] + word * 0xC2B2AE3D27D4EB4FULL, 31) * 0x9E3779B185EBCA87ULL;
        m_lanes[1] = std::rotl(m_lanes[1] ^ (word * 0x165667B19E3779F9ULL), 27) * 0xD6E8FEB86659FD93ULL + 0x27D4EB2F165667C5ULL;
    }
    std::array<quint64, 2> finish(quint64 count) const
    {
        // The count is folded into both lanes after the last word.
        return {avalanche(m_lanes[0] ^ count), avalanche(m_lanes[1] + count * 0x9E3779B97F4A7C15ULL)};
    }

private:
    static quint64 avalanche(quint64 h)
    {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ULL;
        return h ^ (h >> 33);
    }
    std::array<quint64, 2> m_lanes{0x60EA27EEADC0B5D6ULL, 0x1B873593CC9E2D51ULL};
};

// The comparison's equality of doubles: a zero difference, so -0 equals 0.
quint64 bitsOf(double value, bool& isNaN)
{
    // A NaN sets the caller's flag and contributes the word 0.
    if (std::isnan(value)) {
        isNaN = true;
        return 0;
    }
    return std::bit_cast<quint64>(value == 0.0 ? 0.0 : value);
}

} // namespace

TrackPointsFingerprint TrackPointsFingerprint::ofTrack(const Track& track, bool storedSide)
{
    using Channel = TrackPoint::Channel;
    TrackPointsFingerprint print;
    print.m_pointCount = qint64(track.size());
    Digester times, values;
    bool everyTime = true, timeNaN = false, valueNaN = false;
    for (const TrackPoint& stored : track) {
        // With storedSide, a point that has a backup is read through its backup; every other point
        // is read as it is.
        const TrackPoint& point = storedSide && stored.backupAvailable() ? *stored.backup() : stored;
        if (const auto time = point.timeStamp()) {
            // A presence word of 1 or 0 comes first, so a missing time and a time of 0 produce
            // different word sequences.
            times.add(1);
            times.add(bitsOf(time->timeIntervalSinceReferenceDate(), timeNaN));
        } else {
            everyTime = false;
            times.add(0);
        }
        const GeoCoordinate& coordinate = point.coordinate();
        for (double value : {coordinate.latitude(), coordinate.longitude(), coordinate.altitudeRaw()})
            values.add(bitsOf(value, valueNaN));
        for (Channel channel : {Channel::Heartrate, Channel::Cadence, Channel::Power})
            values.add(quint64(point.value(channel).integerValue()));
        for (Channel channel : {Channel::Distance, Channel::Speed, Channel::Temperature, Channel::VerticalOscillation,
                                Channel::StanceTime, Channel::LeftRightBalance})
            values.add(bitsOf(point.value(channel).doubleValue(), valueNaN));
        values.add(quint64(point.gearInfo()));
    }
    // EveryTimePresent is set only when no point lacks a time.
    print.m_flags = quint8((everyTime ? EveryTimePresent : 0) | (timeNaN ? SomeTimeNaN : 0) | (valueNaN ? SomeValueNaN : 0));
    print.m_times = times.finish(quint64(print.m_pointCount));
    print.m_values = values.finish(quint64(print.m_pointCount));
    return print;
}

std::optional<bool> TrackPointsFingerprint::decide(const TrackPointsFingerprint& other, bool compareTimestampsOnly) const
{
    // Different point counts settle the answer without further checks.
    if (m_pointCount != other.m_pointCount)
        return false;
    const quint8 both = m_flags | other.m_flags;
    // A NaN time equals no time when times alone are compared, and matches any time otherwise.
    if (both & SomeTimeNaN)
        return std::nullopt;
    // A times-only comparison needs only the time digests, once no NaN time is flagged.
    if (compareTimestampsOnly)
        return m_times == other.m_times;
    // A missing time is skipped by the comparison, a NaN value matches anything; with
    // every time on both sides, other times still tell the tracks apart.
    if (!(m_flags & other.m_flags & EveryTimePresent))
        return std::nullopt;
    // Both sides have every time, so unequal time digests show a real difference.
    if (m_times != other.m_times)
        return false;
    if (both & SomeValueNaN)
        return std::nullopt;
    return m_values == other.m_values;
}

QByteArray TrackPointsFingerprint::data() const
{
    QByteArray data(kDataSize, Qt::Uninitialized);
    char* out = data.data();
    out[0] = char(kFormat);
    out[1] = char(m_flags);
    qToLittleEndian<qint64>(m_pointCount, out + 2);
    const quint64 words[] = {m_times[0], m_times[1], m_values[0], m_values[1]};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<quint64>(words[i], out + 10 + 8 * i);
    return data;
}

std::optional<TrackPointsFingerprint> TrackPointsFingerprint::fromData(const QByteArray& data)
{
    // A wrong size or format byte fails before any field is read.
    if (data.size() != kDataSize || quint8(data[0]) != kFormat)
        return std::nullopt;
    const char* in = data.constData();
    TrackPointsFingerprint print;
    print.m_flags = quint8(in[1]);
    print.m_pointCount = qFromLittleEndian<qint64>(in + 2);
    print.m_times = {qFromLittleEndian<quint64>(in + 10), qFromLittleEndian<quint64>(in + 18)};
    print.m_values = {qFromLittleEndian<quint64>(in + 26), qFromLittleEndian<quint64>(in + 34)};
    // A count of zero or less, or any flag bit outside the three defined, rejects the record.
    if (print.m_pointCount <= 0 || (print.m_flags & ~quint8(EveryTimePresent | SomeTimeNaN | SomeValueNaN)))
        return std::nullopt;
    return print;
}
