// Track access and the value each track point contributes to a split.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/CaloriesFromHeartRate.h"
#include "src/core/calc/TrackPointTiming.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPointValuesNaN = std::numeric_limits<double>::quiet_NaN();

// B and F are the nearest altitudes before and after, dB and dF the step distances to them.
double interpolatedAltitude(double before, double distanceBefore, double after, double distanceAfter)
{
    if (std::isnan(before))
        return after;
    if (!std::isnan(after) && distanceBefore + distanceAfter > 0.0)
        return before + distanceBefore * (after - before) / (distanceBefore + distanceAfter);
    return before;
}

} // namespace

// Sets the switches that altitudeForTrackPoint, distanceFromTrackPoint, distanceBetween and
// splitProgressForType read, so it has to run before any value of a new generation is computed.
void TarvikDataCruncher::prepareDataFlagsForChartType(int chartType)
{
    const Activity* activity = m_activity;
    // Raw altitude is chosen only for elevation charts, and only when the activity has elevation
    // information but no track data with elevation.
    m_useRawAltitudeWhenRequestingAltitude = chartType == PVChartTypeElevation && activity
                                             && !activity->hasTrackDataAndElevationInformation()
                                             && activity->hasElevationInformation();
    // Recorded speed and recorded distance are used only when speed data is wanted and the
    // activity also has the matching timing information.
    m_usePrecalculatedSpeed = m_useSpeedDataIfAvailable && activity && activity->hasSpeedAndTimingInformation();
    m_usePrecalculatedDistance = m_useSpeedDataIfAvailable && activity && activity->hasDistanceAndTimingInformation();
    // Without coordinate-based distance, recorded distances are used even when the activity has no
    // distance and timing information.
    if (!m_useCoordinatesForDistanceCalculation)
        m_usePrecalculatedDistance = true;
    // The altitude source and the step distances may differ from the last generation's.
    m_zeroAltitudeRun.reset();
}

double TarvikDataCruncher::altitudeForTrackPoint(const TrackPoint& point) const
{
    // The altitude returned depends on m_useRawAltitudeWhenRequestingAltitude, which
    // prepareDataFlagsForChartType sets for the current chart type.
    return point.coordinate().conditionalAltitude(m_useRawAltitudeWhenRequestingAltitude);
}

double TarvikDataCruncher::distanceFromTrackPoint(const TrackPoint& point, const TrackPoint& other) const
{
    return point.distanceTo(other, !m_usePrecalculatedDistance);
}

double TarvikDataCruncher::distanceBetween(const PointAt& point, const PointAt& reference)
{
    // The step table serves only forward pairs of real track indices. Interpolated split ends
    // carry index -1, so they fail the test and fall through to the direct distance, as do
    // generations that use recorded distance.
    if (m_useStepDistances && !m_usePrecalculatedDistance && point.index > reference.index && reference.index >= 0) {
        // The table is built the first time it is needed and then kept in m_stepDistances.
        if (!m_stepDistances)
            trackStepDistances();
        return m_stepDistances->distanceBetween(*m_activityTrack, point.index, reference.index);
    }
    return distanceFromTrackPoint(*point.point, *reference.point);
}

std::shared_ptr<QZChartPoint> TarvikDataCruncher::addToPoints(QZChartPoints& points, double value, const QString& text,
                                                              double units, int chartType, qint64 startIndex,
                                                              qint64 endIndex)
{
    (void)chartType;
    points.push_back(QZChartPoint::chartDataPointWithValue(value, text, units, startIndex, endIndex));
    return points.back();
}

// ---- altitude interpolation ----

double TarvikDataCruncher::stepDistance(qint64 index)
{
    // Gives the distance of the single step from index - 1 to index, so index must be at least 1.
    const Track& track = *m_activityTrack;
    if (m_stepDistances && m_usesTrackStepDistances && !m_usePrecalculatedDistance)
        return m_stepDistances->distanceBetween(track, index, index - 1);
    // fabs keeps a step non-negative whatever sign distanceTo returns.
    return std::fabs(distanceFromTrackPoint(track[size_t(index)], track[size_t(index - 1)]));
}

// Finds the run of zero altitudes around index. before and after are the nearest points with a
// nonzero altitude, or -1 and count when the run reaches the start or the end of the track.
void TarvikDataCruncher::findZeroAltitudeRun(qint64 index)
{
    const Track& track = *m_activityTrack;
    const qint64 count = qint64(track.size());
    // Assigned, not emplaced: clang cannot default-construct a nested class with member
    // initializers through std::optional of the enclosing class.
    m_zeroAltitudeRun = ZeroAltitudeRun{};
    ZeroAltitudeRun& run = *m_zeroAltitudeRun;
    run.before = index - 1;
    while (run.before >= 0 && altitudeForTrackPoint(track[size_t(run.before)]) == 0.0)
        --run.before;
    run.after = index + 1;
    while (run.after < count && altitudeForTrackPoint(track[size_t(run.after)]) == 0.0)
        ++run.after;
    run.beforeAltitude = run.before >= 0 ? altitudeForTrackPoint(track[size_t(run.before)]) : kPointValuesNaN;
    run.afterAltitude = run.after < count ? altitudeForTrackPoint(track[size_t(run.after)]) : kPointValuesNaN;
    // With one side missing, cumulative stays empty, and interpolatedAltitudeAtPointIndex then
    // returns the known side, or NaN when neither side is known.
    if (std::isnan(run.beforeAltitude) || std::isnan(run.afterAltitude))
        return;
    // cumulative[k] holds the distance from run.before to run.before + k, and slot 0 stays 0. For
    // example, with before 4, after 7 and steps of 10, 20 and 30, it becomes [0, 10, 30, 60].
    run.cumulative.resize(size_t(run.after - run.before + 1));
    double sum = 0.0;
    for (qint64 point = run.before + 1; point <= run.after; ++point) {
        sum += stepDistance(point);
        run.cumulative[size_t(point - run.before)] = sum;
    }
}

// Walks out from index in both directions to the nearest nonzero altitudes and skips the altitude
// of index itself. This walk costs time in proportion to the gap, which is why it is kept for the
// rare case.
double TarvikDataCruncher::literalInterpolatedAltitude(qint64 index)
{
    const Track& track = *m_activityTrack;
    const qint64 count = qint64(track.size());
    // Adds each step it crosses to distance. stepDistance(max(point, next)) is the step between
    // point and next whichever way the walk goes.
    const auto nearest = [&](int direction, double& distance) {
        for (qint64 point = index; point + direction >= 0 && point + direction < count; point += direction) {
            const qint64 next = point + direction;
            distance += stepDistance(std::max(point, next));
            const double altitude = altitudeForTrackPoint(track[size_t(next)]);
            if (altitude != 0.0)
                return altitude;
        }
        // When the walk reaches the end of the track without a nonzero altitude, it returns NaN
        // and interpolatedAltitude uses the other side.
        return kPointValuesNaN;
    };
    double distanceBefore = 0.0;
    double distanceAfter = 0.0;
    const double before = nearest(-1, distanceBefore);
    const double after = nearest(+1, distanceAfter);
    return interpolatedAltitude(before, distanceBefore, after, distanceAfter);
}

double TarvikDataCruncher::interpolatedAltitudeAtPointIndex(qint64 index)
{
    // A missing track counts as empty, so every index gives NaN.
    const qint64 count = qint64(m_activityTrack ? m_activityTrack->size() : 0);
    if (index < 0 || index >= count)
        return kPointValuesNaN;
    // An interpolated split end can have altitude 0 between points that have one; rare, so
    // it walks. Every other zero lies in a run of zeros whose sums are made once.
    if (altitudeForTrackPoint((*m_activityTrack)[size_t(index)]) != 0.0)
        return literalInterpolatedAltitude(index);
    // Consecutive zero points reuse the cached run, so the scan and the sums are done once per run
    // rather than once per point.
    if (!m_zeroAltitudeRun || !m_zeroAltitudeRun->contains(index))
        findZeroAltitudeRun(index);
    const ZeroAltitudeRun& run = *m_zeroAltitudeRun;
    // With both distances 0, interpolatedAltitude returns the before altitude, or the after
    // altitude when before is NaN.
    if (run.cumulative.empty())
        return interpolatedAltitude(run.beforeAltitude, 0.0, run.afterAltitude, 0.0);
    // The distances passed are from the point before the run to index, and from index to the point
    // after the run.
    return interpolatedAltitude(run.beforeAltitude, run.summedTo(index), run.afterAltitude,
                                run.summedTo(run.after) - run.summedTo(index));
}

// ---- per-point values ----

double TarvikDataCruncher::crunchValueFromPoint(const TrackPoint& point, qint64 pointIndex,
                                                const TrackPoint& referencePoint, int basis, int chartType)
{
    // Index -1 stops distanceBetween from using the step table, so these points are measured
    // directly.
    return crunchValue(PointAt::of(point, -1), pointIndex, PointAt::of(referencePoint, -1), basis, chartType);
}

double TarvikDataCruncher::crunchValue(const PointAt& at, qint64 pointIndex, const PointAt& reference, int basis, int chartType)
{
    const TrackPoint& point = *at.point;
    // dt is the time between this point and its reference, and most cases scale by it.
    const double dt = secondsBetween(at.time, reference.time);
    // last is the reading from before this call. The altitude, calories and energy cases use it
    // even after they overwrite m_lastPointValue.
    const double last = m_lastPointValue;
    // A reading when valid, else the last one; the result becomes the last reading.
    const auto carried = [this](bool valid, double reading) {
        if (valid)
            m_lastPointValue = reading;
        return m_lastPointValue;
    };
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypePace:
        // On a distance basis, speed and pace add up time. On a time basis they add up distance,
        // taken from recorded speed × dt or measured.
        if (basis != PVChartBasisTime)
            return dt;
        return m_usePrecalculatedSpeed ? dt * point.speed().doubleValue() : distanceBetween(at, reference);
    case PVChartTypeDuration:
        return dt;
    case PVChartTypeDistance:
        return distanceBetween(at, reference);
    case PVChartTypeElevation:
    case PVChartTypeElevationRaw:
    case PVChartTypeGradient:
    case PVChartTypeAscent:
    case PVChartTypeClimb:
    case PVChartTypeRateOfClimb: {
        double altitude = altitudeForTrackPoint(point);
        // An altitude of 0 counts as missing and is interpolated from its neighbours.
        if (altitude == 0.0)
            altitude = interpolatedAltitudeAtPointIndex(pointIndex);
        // The altitude is stored before any return, so the next point's difference is taken from
        // this altitude.
        m_lastPointValue = altitude;
        if (chartType == PVChartTypeElevation)
            return altitude;
        if (chartType == PVChartTypeElevationRaw)
            return point.coordinate().altitudeRaw();
        // A previous altitude of 0 (no reading yet, such as a preset of 0) gives no difference for
        // this point.
        if (last == 0.0)
            return 0.0;
        if (chartType == PVChartTypeGradient) {
            const double distance = distanceBetween(at, reference);
            // For example, last 100, altitude 103 and a distance of 50 give a gradient of 0.06. A
            // zero distance gives NaN, which the split loop skips.
            return distance == 0.0 ? kPointValuesNaN : (altitude - last) / distance;
        }
        if (chartType == PVChartTypeAscent)
            return altitude - last;
        // Climb and rate of climb count only the rise. A drop of 5 gives 0, where ascent would
        // give -5.
        return std::max(altitude - last, 0.0);
    }
    case PVChartTypeHeartRate:
        return carried(point.isHeartrateValid(), double(point.heartrate().integerValue()));
    case PVChartTypeHeartRatePercentHRmax: {
        const double heartrate = carried(point.isHeartrateValid(), double(point.heartrate().integerValue()));
        const double maximum = m_athleteValues.maximumHeartrate;
        // The result is a fraction, not a percent: 150 with a maximum of 190 gives about 0.789.
        // NaN stands for a missing reading or an unknown maximum.
        return heartrate == 0.0 || maximum == 0.0 ? kPointValuesNaN : heartrate / maximum;
    }
    case PVChartTypeCadence:
        return carried(point.isCadenceValid(), double(point.cadence().integerValue()));
    case PVChartTypePower:
        return carried(point.isPowerValid(), double(point.power().integerValue()));
    case PVChartTypeCalories: {
        if (!m_athlete)
            return 0.0;
        const bool valid = point.isHeartrateValid();
        // A point without heart rate reuses the last reading and does not average.
        const double heartrate = valid ? double(point.heartrate().integerValue()) : last;
        m_lastPointValue = heartrate;
        const AthleteValuesOnDate& athlete = m_athleteValues;
        // A valid reading is averaged with the previous one. For example, last 120 and now 130
        // give 125 for this interval.
        return PVCaloriesFromHeartRate(athlete.gender, dt, valid ? (heartrate + last) / 2.0 : heartrate, athlete.weight,
                                       athlete.age, double(athlete.VO2max));
    }
    case PVChartTypeSamples:
    case PVChartTypeGears:
        // Each point counts as 1, so a split's sum is its number of points.
        return 1.0;
    case PVChartTypeEnergy:
        if (point.isPowerValid())
            m_lastPointValue = double(point.power().integerValue());
        // Uses the power from before this point for the interval, then stores the new one. For
        // example, a power of 200 over 5 s gives 1.0.
        return dt * last / 1000.0;
    case PVChartTypeTemperature:
        return carried(point.isTemperatureValid(), point.temperature().doubleValue());
    case PVChartTypeTrimp: {
        const double heartrate = carried(point.isHeartrateValid(), double(point.heartrate().integerValue()));
        const double reserve = m_athleteValues.maximumHeartrate - m_athleteValues.restingHeartrate;
        // A reading or reserve that is zero, negative or NaN adds nothing.
        if (!(heartrate > 0.0) || !(reserve > 0.0))
            return 0.0;
        // x is the share of the heart rate reserve. With rest 60, max 190 and heart rate 125, x =
        // 0.5, and the value is dt/60 × 0.32 × exp(trimpFactor × 0.5).
        const double x = (heartrate - m_athleteValues.restingHeartrate) / reserve;
        return dt / 60.0 * 0.64 * x * std::exp(m_athleteValues.trimpFactor * x);
    }
    case PVChartTypeVerticalOscillation:
        return carried(point.isVerticalOscillationValid(), point.verticalOscillation().doubleValue() * 1000.0);
    case PVChartTypeStanceTime:
        return carried(point.isStanceTimeValid(), point.stanceTime().doubleValue() * 1000.0);
    case PVChartTypeLeftRightBalance:
        // Centres the balance on 50: a reading of 50 gives 0, and 60 gives 0.1.
        return carried(point.isLeftRightBalanceValid(), (point.leftRightBalance().doubleValue() - 50.0) / 100.0);
    default:
        return 0.0;
    }
}

// ---- readings carried into a generation ----

bool TarvikDataCruncher::rememberLastPointValueForPoint(const TrackPoint& point, int chartType)
{
    // Returns whether the point had a reading, which tells presetLastPointValueToIndex to stop
    // searching.
    const auto remember = [this](bool valid, double reading) {
        if (valid)
            m_lastPointValue = reading;
        return valid;
    };
    switch (chartType) {
    case PVChartTypeHeartRate:
    case PVChartTypeHeartRatePercentHRmax:
        return remember(point.isHeartrateValid(), double(point.heartrate().integerValue()));
    case PVChartTypeCadence:
        return remember(point.isCadenceValid(), double(point.cadence().integerValue()));
    case PVChartTypePower:
        return remember(point.isPowerValid(), double(point.power().integerValue()));
    case PVChartTypeGradient: {
        // The test reads coordinate().altitude(). If the altitude selected by the flag is 0, the
        // point still counts as found but keeps the earlier reading.
        if (point.coordinate().altitude() == 0.0)
            return false;
        const double altitude = altitudeForTrackPoint(point);
        if (altitude != 0.0)
            m_lastPointValue = altitude;
        return true;
    }
    case PVChartTypeGears:
        if (!point.isGearInfoValid())
            return false;
        // Gears keep both tooth counts rather than m_lastPointValue, so
        // makeGearInfoAnnotationWithPoint compares against the gear in use before the range.
        m_lastFrontGearToothCount = point.gearInfoFrontToothCount();
        m_lastRearGearToothCount = point.gearInfoRearToothCount();
        return true;
    default:
        return false;
    }
}

void TarvikDataCruncher::presetLastPointValueToIndex(qint64 index, int chartType)
{
    const Activity* activity = m_activity;
    if (!activity || !m_activityTrack || m_activityTrack->empty() || index < 0)
        return;
    bool recorded = false;
    switch (chartType) {
    case PVChartTypeHeartRate:
    case PVChartTypeHeartRatePercentHRmax:
        recorded = activity->hasHeartrateTrackInformation();
        break;
    case PVChartTypeCadence:
        recorded = activity->hasCadenceTrackInformation();
        break;
    case PVChartTypePower:
        recorded = activity->hasPowerTrackInformation();
        break;
    case PVChartTypeGradient:
        recorded = activity->hasElevationInformation();
        break;
    case PVChartTypeGears:
        recorded = activity->hasGearInformation();
        break;
    default:
        break;
    }
    // Chart types that carry no reading, or activities without that data, skip the backward scan
    // over the whole track.
    if (!recorded)
        return;
    // Walks back from index, clamped to the last track index, until a point gives a reading.
    for (qint64 point = std::min(index, lastTrackIndex()); point >= 0; --point)
        if (rememberLastPointValueForPoint((*m_activityTrack)[size_t(point)], chartType))
            return;
}

double TarvikDataCruncher::presetReading(qint64 index, int chartType)
{
    // The switches of this generation decide which altitude the preset reads, and no reading
    // of an earlier generation leaks in.
    prepareDataFlagsForChartType(chartType);
    // 0 stands for "no reading" here, which the altitude cases of crunchValue treat as having no
    // previous altitude.
    m_lastPointValue = 0.0;
    presetLastPointValueToIndex(index, chartType);
    return m_lastPointValue;
}

// ---- extremes ----

double TarvikDataCruncher::twoPointAverageValueForValue(double value)
{
    // The first value passes unchanged, and each later one is averaged with the previous raw
    // value. For example, 4, 6, 2 gives 4, 5, 4.
    const double average = m_runningTwoPointAverageLastValue ? (*m_runningTwoPointAverageLastValue + value) / 2.0 : value;
    m_runningTwoPointAverageLastValue = value;
    return average;
}

void TarvikDataCruncher::setMinMaxValue(double value, int chartType)
{
    // Only speed, pace and gradient are smoothed before they count as extremes.
    if (chartType == PVChartTypeSpeed || chartType == PVChartTypePace || chartType == PVChartTypeGradient)
        value = twoPointAverageValueForValue(value);
    if (value < m_runningMinimumValue)
        m_runningMinimumValue = value;
    if (value > m_runningMaximumValue)
        m_runningMaximumValue = value;
}
