/*
 * Computes the figures of an activity, or of a range of its track, in one forward pass.
 * StatisticsPass first picks a distance source from what the activity records, then fills the
 * heart rate, cadence and power in effect before the range. For each point it then adds the
 * channel readings, the altitude change, the distance from the previous distance point, and the
 * moving intervals that feed a ten-entry ring for windowed speed and maximum gradient.
 * writeResults turns those totals into TrackStatistics, preferring moving figures over totals and
 * recorded speeds over computed ones, and zeroes any total that is not finite. Helpers fill
 * channel values backwards and give the gradient at one point.
 */
#include "src/core/calc/TrackStatistics.h"

#include "src/core/calc/TrackPointReadings.h"
#include "src/core/model/Activity.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sums of one channel (heart rate, cadence or power) over the range.
struct ChannelSums {
    // The reading in effect; -1 until a first reading is seen, and it carries forward across
    // points that have none.
    qint64 current = -1;
    qint64 allSum = 0;
    // Counts steps, not readings: each step adds the value in effect.
    qint64 allCount = 0;
    // Only steps that start at a point that is not a stop.
    qint64 movingSum = 0;
    qint64 movingCount = 0;
    double weightedSum = 0.0;
    // Seconds of the steps that entered weightedSum.
    double weightingTime = 0.0;
    // Starts at the not-found value, so writeResults copies it only when `found` is set.
    qint64 minimum = TrackStatistics::kNotFoundInteger;
    qint64 maximum = 0;
    bool found = false;

    // An absent reading leaves the previous value in effect.
    void take(std::optional<qint64> reading)
    {
        if (reading)
            current = *reading;
    }
    void add(bool moving, double seconds, bool weightZero)
    {
        if (current < 0)
            return;
        allSum += current;
        ++allCount;
        if (!moving)
            return;
        movingSum += current;
        ++movingCount;
        maximum = std::max(maximum, current);
        minimum = std::min(minimum, current);
        found = true;
        // A step without positive seconds, or a zero reading when zeros are not weighted, stays
        // out of the time-weighted average.
        if (seconds > 0.0 && (weightZero || current != 0)) {
            weightedSum += double(current) * seconds;
            weightingTime += seconds;
        }
    }
    // Integer averages truncate.
    qint64 average() const
    {
        // Moving sums are used when the moving sum is non-zero, else all steps. The time-weighted
        // mean overrides both when any step was weighted: 100 for 30 s and 200 for 10 s give (3000
        // + 2000) / 40 = 125.
        const qint64 sum = movingSum != 0 ? movingSum : allSum;
        const qint64 count = movingCount != 0 ? movingCount : allCount;
        qint64 result = count > 0 ? sum / count : 0;
        if (weightingTime > 0.0)
            result = qint64(std::trunc(weightedSum / weightingTime));
        return result;
    }
};

// The last ten moving intervals, for the speed and gradient windows.
class IntervalRing {
public:
    static constexpr int kSize = 10;

    // Adds interval number `count` (from 0).
    void push(qint64 count, double distance, double seconds, double altitude)
    {
        // Slot count % 10 holds interval `count`, so interval 10 overwrites interval 0.
        m_entries[size_t(count % kSize)] = {distance, seconds, altitude};
        m_distance += distance;
        m_seconds += seconds;
    }
    // Drops interval number `count`, the oldest of the window.
    void drop(qint64 count)
    {
        // The slot is read, not cleared, so altitudeOf(count) still works until the slot is pushed
        // again.
        const Entry& oldest = m_entries[size_t(count % kSize)];
        m_distance -= oldest.distance;
        m_seconds -= oldest.seconds;
    }
    double altitudeOf(qint64 count) const { return m_entries[size_t(count % kSize)].altitude; }
    double distance() const { return m_distance; }
    double seconds() const { return m_seconds; }

private:
    struct Entry {
        double distance = 0.0;
        double seconds = 0.0;
        double altitude = 0.0;
    };
    std::array<Entry, kSize> m_entries{};
    double m_distance = 0.0;
    double m_seconds = 0.0;
};

// Coordinates and RecordedDistances have timing, so they give speeds; UntimedCoordinates gives
// distance only.
enum class DistanceSource { None, Coordinates, RecordedDistances, UntimedCoordinates };

class StatisticsPass {
public:
    StatisticsPass(const Activity& activity, const Track& track, const TrackStepDistances* steps)
        : m_activity(activity), m_track(track), m_steps(steps)
    {
        // Without coordinates but with elevation, points without a valid coordinate still count
        // for altitude.
        m_allAltitudes = !activity.hasTrackDataCoordinatesInformation() && activity.hasElevationInformation();
        if (activity.hasTrackDataAndTimingInformation())
            m_source = DistanceSource::Coordinates;
        else if (activity.hasDistanceAndTimingInformation())
            m_source = DistanceSource::RecordedDistances;
        else if (activity.hasTrackDataCoordinatesInformation())
            m_source = DistanceSource::UntimedCoordinates;
        // Moving intervals, speeds and moving distance are gathered only with a timed source.
        m_timed = m_source == DistanceSource::Coordinates || m_source == DistanceSource::RecordedDistances;
        m_recordedSpeeds = activity.hasSpeedAndTimingInformation();
    }

    void run(qint64 start, qint64 last)
    {
        // Backfill starts at `start` itself, because readings are otherwise taken only from the
        // second point onwards.
        if (start >= 1)
            fillDataBackwardsUsingTrack(m_activity, m_track, start, m_heartrate.current, m_cadence.current,
                                        m_power.current);
        // Each time stamp is read once.
        std::optional<platform::Date> previousTime;
        for (qint64 index = start; index <= last; ++index) {
            const TrackPoint& point = m_track[size_t(index)];
            const std::optional<platform::Date> time = point.timeStamp();
            // Each step from the previous point takes this point's readings over the step's
            // forward seconds.
            if (index > start)
                takeReadings(point, m_track[size_t(index - 1)], forwardSecondsBetween(time, previousTime));
            previousTime = time;
            const std::optional<double> altitude = countedAltitude(point);
            if (altitude)
                takeAltitude(*altitude);
            if (isDistancePoint(point))
                takeDistancePoint(index, time, altitude.value_or(0.0));
            if (m_recordedSpeeds)
                takeRecordedSpeed(point);
        }
    }

    void writeResults(qint64 start, qint64 last, TrackStatistics& results) const;

private:
    void takeReadings(const TrackPoint& point, const TrackPoint& previous, double seconds);
    std::optional<double> countedAltitude(const TrackPoint& point) const;
    void takeAltitude(double altitude);
    bool isDistancePoint(const TrackPoint& point) const;
    double distanceTo(qint64 index) const;
    void takeDistancePoint(qint64 index, const std::optional<platform::Date>& time, double altitude);
    void takeMovingInterval(double distance, double seconds, std::optional<double> altitude);
    void takeRecordedSpeed(const TrackPoint& point);

    const Activity& m_activity;
    const Track& m_track;
    const TrackStepDistances* m_steps;
    DistanceSource m_source = DistanceSource::None;
    bool m_allAltitudes = false;
    bool m_timed = false;
    bool m_recordedSpeeds = false;

    ChannelSums m_heartrate;
    ChannelSums m_cadence;
    ChannelSums m_power;
    qint64 m_powerInEffect = 0;
    double m_energy = 0.0;

    bool m_hasAltitude = false;
    double m_firstAltitude = 0.0;
    double m_lastAltitude = 0.0;
    double m_ascent = 0.0;
    double m_descent = 0.0;
    double m_lowest = std::numeric_limits<double>::max();
    double m_highest = -std::numeric_limits<double>::max();

    qint64 m_reference = -1;
    std::optional<platform::Date> m_referenceTime;
    double m_totalDistance = 0.0;
    double m_movingDistance = 0.0;
    double m_movingTime = 0.0;
    double m_currentSpeed = 0.0;
    double m_minSpeed = TrackStatistics::kNotFound;
    double m_maxSpeed = 0.0;
    double m_maxGradient = 0.0;
    qint64 m_movingIntervals = 0;
    IntervalRing m_ring;

    double m_recordedCurrent = -1.0;
    double m_recordedMin = TrackStatistics::kNotFound;
    double m_recordedMax = 0.0;
};

void StatisticsPass::takeReadings(const TrackPoint& point, const TrackPoint& previous, double seconds)
{
    // Heart rates below 20 are ignored and the previous value stays in effect.
    m_heartrate.take(integerReading(point.heartrate(), 20));
    m_cadence.take(integerReading(point.cadence(), 0));
    m_power.take(integerReading(point.power(), 0));
    // Whether the step moves depends on the point it starts from.
    const bool moving = !previous.isStop();
    m_heartrate.add(moving, seconds, true);
    // A cadence of 0 (coasting) would drag the time-weighted average down.
    m_cadence.add(moving, seconds, false);
    m_power.add(moving, seconds, true);
    // Energy for the step uses the power in effect before this point, which is then updated below.
    if (moving && m_powerInEffect > 0 && seconds > 0.0)
        m_energy += double(m_powerInEffect) * seconds;
    if (m_power.current >= 0)
        m_powerInEffect = m_power.current;
}

std::optional<double> StatisticsPass::countedAltitude(const TrackPoint& point) const
{
    if (!m_allAltitudes && !point.coordinate().isValid())
        return std::nullopt;
    // 0 means no altitude; a NaN is a damaged reading and is skipped like one.
    const double altitude = point.coordinate().altitude();
    // 0 is treated as no altitude, so a track at sea level reads as having none.
    if (altitude == 0.0 || !std::isfinite(altitude))
        return std::nullopt;
    return altitude;
}

void StatisticsPass::takeAltitude(double altitude)
{
    if (!m_hasAltitude) {
        m_hasAltitude = true;
        // The first altitude adds no ascent or descent.
        m_firstAltitude = m_lastAltitude = altitude;
    }
    const double difference = altitude - m_lastAltitude;
    if (difference > 0.0)
        m_ascent += difference;
    else if (difference < 0.0)
        m_descent += difference;
    m_lastAltitude = altitude;
    m_lowest = std::min(m_lowest, altitude);
    m_highest = std::max(m_highest, altitude);
}

bool StatisticsPass::isDistancePoint(const TrackPoint& point) const
{
    switch (m_source) {
    case DistanceSource::Coordinates:
        return hasUsablePosition(point);
    case DistanceSource::RecordedDistances:
        return isFiniteReading(point.distance());
    case DistanceSource::UntimedCoordinates:
        // Without timing every point counts; distanceTo returns 0 when either end lacks a usable
        // position.
        return true;
    case DistanceSource::None:
        break;
    }
    return false;
}

double StatisticsPass::distanceTo(qint64 index) const
{
    const TrackPoint& point = m_track[size_t(index)];
    const TrackPoint& reference = m_track[size_t(m_reference)];
    double distance = 0.0;
    // Recorded distances are differenced; reading them here is safe because isDistancePoint
    // admitted only finite ones.
    if (m_source == DistanceSource::RecordedDistances)
        distance = point.distance().doubleValue() - reference.distance().doubleValue();
    else if (m_source == DistanceSource::Coordinates || (hasUsablePosition(point) && hasUsablePosition(reference)))
        distance = geodesicDistance(m_track, m_steps, index, m_reference);
    // A non-finite distance counts as 0.
    return std::isfinite(distance) ? distance : 0.0;
}

void StatisticsPass::takeDistancePoint(qint64 index, const std::optional<platform::Date>& time, double altitude)
{
    // The first distance point only becomes the reference.
    if (m_reference >= 0) {
        const double distance = distanceTo(index);
        m_totalDistance += distance;
        const TrackPoint& reference = m_track[size_t(m_reference)];
        // An interval that starts at a stop adds to the total distance but not to the moving
        // figures.
        if (m_timed && !reference.isStop()) {
            const double seconds = forwardSecondsBetween(time, m_referenceTime);
            // Current speed changes only when time advanced; the interval is still taken with 0
            // seconds.
            if (seconds > 0.0)
                m_currentSpeed = distance / seconds;
            // An altitude of 0 is passed as none, so it never enters a gradient.
            takeMovingInterval(distance, seconds, altitude != 0.0 ? std::optional(altitude) : std::nullopt);
        }
    }
    m_reference = index;
    m_referenceTime = time;
}

void StatisticsPass::takeMovingInterval(double distance, double seconds, std::optional<double> altitude)
{
    const qint64 interval = m_movingIntervals;
    m_ring.push(interval, distance, seconds, altitude.value_or(0.0));
    // True from the tenth interval (index 9) on, when the ring holds ten intervals.
    const bool fullWindow = interval >= IntervalRing::kSize - 1;
    if (fullWindow && m_ring.seconds() != 0.0) {
        const double speed = m_ring.distance() / m_ring.seconds();
        // Minimum and maximum speed are taken over ten-interval windows, never over a single step.
        m_minSpeed = std::min(m_minSpeed, speed);
        m_maxSpeed = std::max(m_maxSpeed, speed);
    }
    m_movingDistance += distance;
    m_movingTime += seconds;
    if (fullWindow) {
        // The window now holds the last nine intervals: the gradient over them.
        const qint64 oldest = interval - (IntervalRing::kSize - 1);
        m_ring.drop(oldest);
        const double altitudeBefore = m_ring.altitudeOf(oldest);
        // No gradient is taken when either altitude is missing or the window distance is 0.
        if (altitude && m_ring.distance() != 0.0 && altitudeBefore != 0.0)
            m_maxGradient = std::max(m_maxGradient, (*altitude - altitudeBefore) / m_ring.distance());
    }
    ++m_movingIntervals;
}

void StatisticsPass::takeRecordedSpeed(const TrackPoint& point)
{
    if (!isFiniteReading(point.speed()))
        return;
    const double speed = point.speed().doubleValue();
    m_recordedCurrent = speed;
    // A recorded speed of 0 never becomes the minimum.
    if (speed > 0.0 && speed < m_recordedMin)
        m_recordedMin = speed;
    if (speed > m_recordedMax)
        m_recordedMax = speed;
}

void StatisticsPass::writeResults(qint64 start, qint64 last, TrackStatistics& results) const
{
    // Recorded speeds replace computed ones only when at least one finite recorded speed was read.
    const bool recorded = m_recordedSpeeds && m_recordedCurrent >= 0.0;
    results.lastSpeed = recorded ? m_recordedCurrent : m_currentSpeed;
    results.maxSpeed = recorded ? m_recordedMax : m_maxSpeed;
    const double minSpeed = recorded ? m_recordedMin : m_minSpeed;
    // The minimum is written only when one was found, else the field keeps its value.
    if (minSpeed < TrackStatistics::kNotFound)
        results.minSpeed = minSpeed;

    double elapsed = 0.0;
    // Elapsed time runs from the first to the last point of the range.
    if (start >= 0 && start < last && last < qint64(m_track.size()))
        elapsed = forwardSecondsBetween(m_track[size_t(last)], m_track[size_t(start)]);
    // The activity's duration stands in when the range has no forward time, such as a single point
    // or missing time stamps.
    if (elapsed == 0.0)
        elapsed = m_activity.duration().value_or(0.0);
    if (!std::isfinite(elapsed))
        elapsed = 0.0;
    results.rawDuration = elapsed;
    // Moving time and distance are preferred, with elapsed time and total distance as the
    // fallback.
    results.duration = m_movingTime != 0.0 ? m_movingTime : elapsed;
    results.rawDistance = m_totalDistance;
    results.distance = m_movingDistance != 0.0 ? m_movingDistance : m_totalDistance;
    results.averageSpeed = results.duration != 0.0 ? results.distance / results.duration : 0.0;

    results.ascent = m_ascent;
    results.descent = m_descent;
    results.lowElevation = m_lowest;
    results.highElevation = m_highest;
    // Net rise over distance, not the steepest part.
    results.averageGradient = results.distance != 0.0 ? (m_lastAltitude - m_firstAltitude) / results.distance : 0.0;
    results.maxGradient = m_maxGradient;

    results.averageHeartrate = m_heartrate.average();
    results.averageCadence = m_cadence.average();
    results.averagePower = m_power.average();
    if (m_heartrate.found)
        results.minHeartrate = m_heartrate.minimum;
    if (m_cadence.found)
        results.minCadence = m_cadence.minimum;
    if (m_power.found)
        results.minPower = m_power.minimum;
    results.maxHeartrate = m_heartrate.maximum;
    results.maxCadence = m_cadence.maximum;
    results.maxPower = m_power.maximum;
    results.totalEnergy = m_energy;
    // Time stamps or readings at the ends of the number range can still overflow a sum.
    for (double* figure : {&results.duration, &results.rawDuration, &results.distance, &results.rawDistance,
                           &results.averageSpeed, &results.averageGradient, &results.totalEnergy})
        if (!std::isfinite(*figure))
            *figure = 0.0;
}

} // namespace

void calculateAutomaticPropertiesInTrack(const Activity& activity, const Track& track, qint64 startIndex,
                                         qint64 endIndex, TrackStatistics& results, const TrackStepDistances* steps)
{
    const qint64 count = qint64(track.size());
    // The range is clamped to the track: indices −5 to 100 on 50 points become 0 to 49.
    const qint64 start = std::max<qint64>(startIndex, 0);
    const qint64 last = std::min(endIndex, count - 1);
    StatisticsPass pass(activity, track, steps);
    // An empty or reversed range skips the pass, but results are still written, with zero figures
    // and the activity's duration as elapsed time.
    if (startIndex <= endIndex && start < count)
        pass.run(start, last);
    pass.writeResults(start, last, results);
}

void fillDataBackwardsUsingTrack(const Activity& activity, const Track& track, qint64 startIndex, qint64& heartRate,
                                 qint64& cadence, qint64& power)
{
    if (startIndex < 0 || track.empty())
        return;
    // Only channels the activity records are searched, so the others keep their incoming values.
    bool needHeartrate = activity.hasHeartrateTrackInformation();
    bool needCadence = activity.hasCadenceTrackInformation();
    bool needPower = activity.hasPowerTrackInformation();
    const auto fill = [](bool& needed, qint64& value, std::optional<qint64> reading) {
        if (needed && reading) {
            value = *reading;
            needed = false;
        }
    };
    // The search walks back from startIndex, clamped to the track, and stops once every needed
    // channel holds the nearest valid reading.
    for (qint64 index = std::min(startIndex, qint64(track.size()) - 1); index >= 0; --index) {
        if (!needHeartrate && !needCadence && !needPower)
            break;
        const TrackPoint& point = track[size_t(index)];
        fill(needHeartrate, heartRate, integerReading(point.heartrate(), 20));
        fill(needCadence, cadence, integerReading(point.cadence(), 0));
        fill(needPower, power, integerReading(point.power(), 0));
    }
}

double gradientAtTrackIndex(const Activity& activity, qint64 index)
{
    const TrackRef track = activity.track();
    if (!track || track->size() < 2 || index < 0 || index >= qint64(track->size()))
        return 0.0;
    // Index 0 uses the step from point 0 to point 1; any other index uses the step that ends at
    // it.
    const qint64 later = std::max<qint64>(index, 1);
    const GeoCoordinate& from = (*track)[size_t(later - 1)].coordinate();
    const GeoCoordinate& to = (*track)[size_t(later)].coordinate();
    const double distance = from.distanceTo(to);
    const double gradient = (to.altitude() - from.altitude()) / distance;
    // A zero distance or a non-finite result gives 0; a rise of 2 m over 100 m gives 0.02.
    return distance != 0.0 && std::isfinite(gradient) ? gradient : 0.0;
}
