/*
 * Works with RR data held as a byte string of 16-bit little-endian values. appendRRValue and
 * rrDataFromNumbersInSource build it, and heartRateTrackWithRRData spreads the beats over whole
 * seconds. The variability is the population standard deviation of the beat rates found in the
 * gzip-inflated data.
 */
#include "src/core/calc/HeartrateVariability.h"

#include "src/core/model/Activity.h"

#include "framework/common/DataCompression.h"

#include <QtEndian>
#include <cmath>

namespace {

constexpr quint16 kLongestCountedBeat = 1000;
constexpr qint64 kLowestRate = 20;
constexpr qint64 kHighestRate = 200;

// The 16-bit values; a last odd byte is ignored.
QList<quint16> rrValuesOf(const QByteArray& data)
{
    QList<quint16> values;
    values.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        values.append(qFromLittleEndian<quint16>(data.constData() + i));
    return values;
}

} // namespace

void appendRRValue(qint64 milliseconds, QByteArray& data)
{
    char bytes[2];
    // Only the low 16 bits survive; for example, 70000 ms is stored as 4464.
    qToLittleEndian<quint16>(quint16(quint64(milliseconds) & 0xffff), bytes);
    data.append(bytes, 2);
}

QByteArray rrDataFromNumbersInSource(const QString& source)
{
    // Each part that is empty (from doubled spaces) or not a number appends 0, since toLongLong
    // answers 0 on failure.
    const QStringList parts = source.split(QLatin1Char(' '));
    QByteArray data;
    if (parts.size() > 1)
        for (const QString& part : parts)
            appendRRValue(part.toLongLong(), data);
    return data;
}

std::optional<QList<qint64>> heartRateTrackWithRRData(const QByteArray& data)
{
    QList<qint64> series;
    double elapsed = 0.0;
    qint64 lastFilled = -1;
    for (quint16 value : rrValuesOf(data)) {
        const double interval = value / 1000.0;
        // The range is tested before the conversion: a beat of 0 ms has no finite rate.
        const double rate = interval > 0.0 ? std::round(60.0 / interval) : 0.0;
        // For example, 800 ms gives 75 bpm, while 5000 ms gives 12, which is below the range and
        // becomes -1.
        const qint64 heartRate = rate >= double(kLowestRate) && rate <= double(kHighestRate) ? qint64(rate) : -1;
        const qint64 second = qint64(elapsed);
        // Each beat fills every second from the one after the last filled up to the second it
        // starts in, using its own rate. With 1500 ms beats, they start at 0, 1.5 and 3 s: they
        // fill second 0, second 1, then seconds 2 and 3.
        for (qint64 s = lastFilled + 1; s <= second; ++s)
            series.append(heartRate);
        lastFilled = std::max(lastFilled, second);
        elapsed += interval;
    }
    if (series.isEmpty())
        return std::nullopt;
    return series;
}

std::optional<double> heartrateVariabilityFromCompressedRRData(const Activity& activity)
{
    if (!activity.compressedRRData())
        return std::nullopt;
    const std::optional<QByteArray> data = gzipInflate(*activity.compressedRRData());
    if (!data)
        return std::nullopt;
    // Only beats of 1 to 1,000 ms count, in the sums and in their number alike.
    QList<double> rates;
    for (quint16 value : rrValuesOf(*data))
        if (value > 0 && value <= kLongestCountedBeat)
            rates.append(60000.0 / value);
    if (rates.isEmpty())
        return std::nullopt;
    double sum = 0.0;
    for (double rate : std::as_const(rates))
        sum += rate;
    const double mean = sum / double(rates.size());
    double squares = 0.0;
    for (double rate : std::as_const(rates))
        squares += (rate - mean) * (rate - mean);
    // The sum is divided by the count, not the count minus one. A single beat, or identical beats,
    // gives zero variance and so no value.
    const double variance = squares / double(rates.size());
    if (!(variance > 0.0) || !std::isfinite(variance))
        return std::nullopt;
    return std::sqrt(variance);
}

void calculateHeartrateVariability(Activity& activity)
{
    activity.setHeartrateVariability(heartrateVariabilityFromCompressedRRData(activity));
}
