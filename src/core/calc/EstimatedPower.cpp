/*
 * Estimates a power value for every track point. The track is crunched twice against distance,
 * once for speed and once for gradient, with metric units and one shared step-distance table. Each
 * track point takes the value of the crunched point that starts at its index. powerWithSpeed turns
 * speed, gradient and total mass into watts. The result is written as one power-channel edit,
 * after which the power properties and the effort are recalculated. resetPower writes empty values
 * through the same path.
 */
#include "src/core/calc/EstimatedPower.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/ActivityPropertyCalculation.h"
#include "src/core/calc/AthleteValuesOnDate.h"
#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAirResistance = 0.185;
constexpr double kGravity = 9.81;
constexpr double kRollingResistance = 0.0053;
constexpr double kFastestSpeedKmh = 75.0;

// The properties recalculated after a power edit. The set is built once, on first use.
const QSet<QString>& powerKeys()
{
    static const QSet<QString> keys{QStringLiteral("averagePower"), QStringLiteral("minPower"),
                                    QStringLiteral("maxPower"), QStringLiteral("totalEnergy")};
    return keys;
}

CrunchedValues metricSequence(const Activity& activity, int chartType, const SharedStepDistances& steps)
{
    auto cruncher = TarvikDataCruncher::cruncherForActivity(activity, nullptr);
    // Forcing metric units keeps the sequence independent of the user's preference; the division
    // by 3.6 below treats speeds as km/h.
    cruncher->setStrictlyUseMetricUnits(true);
    cruncher->setTrackStepDistances(steps);
    if (!activity.hasTrackDataAndTimingInformation() && activity.hasSpeedAndTimingInformation())
        cruncher->setUseSpeedDataIfAvailable(true);
    // A failed generation gives an empty sequence. Empty speeds stop the calculation, while empty
    // gradients count as flat.
    return cruncher->generateSequenceForBasis<CrunchedValues>(PVChartBasisDistance, chartType, PVChartValueTypeAverage)
        .value_or(CrunchedValues());
}

// The value of the point starting at the index; the search position moves on when found.
std::optional<double> valueAtTrackIndex(const CrunchedValues& points, qint64 index, qsizetype& position)
{
    // Both the track index and the search position only move forward, so one pass over the track
    // walks each sequence once. A miss leaves the position where it was, so later indexes can
    // still match.
    const qsizetype found = chartPointWithTrackIndex(index, position, points);
    if (found < 0)
        return std::nullopt;
    position = found;
    return points[size_t(found)].value;
}

// Edits the power of the points, then the power figures and the effort. Power moves no point,
// so a step table made before the edit still holds.
void applyPowerChanges(Activity& activity, std::vector<qint64> indexes, std::vector<TrackPointNumber> powers,
                       TarvikAthlete* athlete, const SharedStepDistances& steps = {})
{
    // The edit is recorded as one undoable action under kPowerCalculationUndoActionName.
    activity.modifyTrackPointChannel(TrackPoint::Channel::Power, std::move(indexes), std::move(powers),
                                     kPowerCalculationUndoActionName);
    updateAutomaticPropertiesWithAthlete(activity, nullptr, powerKeys(), steps);
    calculateEffortWithAthlete(activity, athlete, intensityAssignmentForActivity(activity), steps);
}

TarvikAthlete* documentAthlete(const Activity& activity)
{
    return activity.tarvikData() ? activity.tarvikData()->athlete() : nullptr;
}

} // namespace

double powerWithSpeed(double speed, double gradient, double mass)
{
    // Cubic air drag plus gravity times mass times speed times the sum of gradient and rolling
    // resistance. For example, 10 m/s on the flat with 80 kg gives 185 + 41.6 ≈ 226.6 W. A steep
    // descent turns the sum negative, and the result is clamped to 0.
    const double power =
        kAirResistance * speed * speed * speed + kGravity * mass * speed * (gradient + kRollingResistance);
    return std::isnan(power) || power < 0.0 ? 0.0 : power;
}

qsizetype chartPointWithTrackIndex(qint64 trackIndex, qsizetype from, const CrunchedValues& points)
{
    // A negative start is treated as 0. The loop stops at the first point starting past the index,
    // so it finds matches only in points ordered by start index.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < qsizetype(points.size()); ++i) {
        const qint64 start = points[size_t(i)].startIndex;
        if (start == trackIndex)
            return i;
        if (start > trackIndex)
            break;
    }
    return -1;
}

void calculatePower(Activity& activity)
{
    const ActivityDocument* document = activity.tarvikData();
    const ActivityEquipmentStore* equipment = document ? document->equipment() : nullptr;
    // Without a document or an equipment store, the equipment weight is 0 kg.
    const double equipmentWeight = equipment ? equipment->weightForEquipmentWithIds(activity.equipmentIds()) : 0.0;
    calculatePowerWithAthlete(activity, documentAthlete(activity), equipmentWeight);
}

void calculatePowerWithAthlete(Activity& activity, TarvikAthlete* athlete, double equipmentWeight)
{
    const TrackRef track = activity.track();
    if (!track || track->empty())
        return;
    // One step table serves both sequences and the property update; this holds because the power
    // edit moves no point.
    const auto steps = std::make_shared<const TrackStepDistances>(*track);
    const CrunchedValues speeds = metricSequence(activity, PVChartTypeSpeed, steps);
    if (speeds.empty())
        return;
    const CrunchedValues gradients = metricSequence(activity, PVChartTypeGradient, steps);
    const double weight = AthleteValuesOnDate::read(athlete, activity.date()).weight;
    // Weights that are not finite count as 0 kg. With a total mass of 0, only the air term
    // remains.
    const double mass = (std::isfinite(weight) ? weight : 0.0) + (std::isfinite(equipmentWeight) ? equipmentWeight : 0.0);

    std::vector<qint64> indexes(track->size());
    std::vector<TrackPointNumber> powers;
    powers.reserve(track->size());
    qsizetype speedPosition = 0;
    qsizetype gradientPosition = 0;
    for (qint64 i = 0; i < qint64(track->size()); ++i) {
        const std::optional<double> kmh = valueAtTrackIndex(speeds, i, speedPosition);
        const std::optional<double> rise = valueAtTrackIndex(gradients, i, gradientPosition);
        // A speed that is not a number counts as the fastest one.
        const double speed = !kmh ? 0.0 : std::isnan(*kmh) ? kFastestSpeedKmh : std::min(*kmh, kFastestSpeedKmh);
        const double gradient = rise && std::isfinite(*rise) ? *rise : 0.0;
        const double power = powerWithSpeed(speed / 3.6, gradient, mass);
        indexes[size_t(i)] = i;
        // Every point gets a value rounded to whole watts. A point without a crunched start has
        // speed 0, and every term then vanishes to give 0 W.
        powers.emplace_back(qint64(std::llround(power)));
    }
    applyPowerChanges(activity, std::move(indexes), std::move(powers), athlete, steps);
}

void resetPower(Activity& activity)
{
    const TrackRef track = activity.track();
    if (!track)
        return;
    std::vector<qint64> indexes;
    // Only points that currently hold power are edited, and each gets a default-constructed value.
    for (qint64 i = 0; i < qint64(track->size()); ++i)
        if ((*track)[size_t(i)].power().isPresent())
            indexes.push_back(i);
    if (!indexes.empty()) {
        std::vector<TrackPointNumber> none(indexes.size());
        // No step table is passed, so the property and effort updates get an empty one.
        applyPowerChanges(activity, std::move(indexes), std::move(none), documentAthlete(activity));
    }
}
