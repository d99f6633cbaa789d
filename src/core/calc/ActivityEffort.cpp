/*
 * Computes an activity's effort figures. Metric crunchers turn the track into 30-second splits,
 * the splits are combined as a fourth-power mean, and the result is divided by the threshold from
 * the athlete's log entry before the activity. calculateEffortWithAthlete writes TRIMP, intensity,
 * effective power and stress to the activity, while updateThresholdMeasuresForAthlete writes
 * better thresholds back to the athlete's history.
 */
#include "src/core/calc/ActivityEffort.h"

#include "src/core/calc/TarvikDataCruncher.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"

#include "framework/common/ChartTypes.h"

#include <cmath>

namespace {

// Length in seconds of each split averaged for normalisation.
constexpr double kNormalizationSplitSeconds = 30.0;
// Speed splits, which come in km/h, are scaled to metres per second before the fourth power is
// taken.
constexpr double kKilometresPerHourToMetresPerSecond = 1.0 / 3.6;
// Threshold power is this fraction of the best 20-minute power.
constexpr double kThresholdPowerFactor = 0.95;
// A pace segment whose units are shorter than this does not update the pace threshold.
constexpr double kShortestThresholdFlatStretch = 2500.0;
constexpr double kThresholdLoweringDelay = 1209600.0; // 14 days

// A cruncher of the activity's track in the chart units (km/h, W, TRIMP per point).
std::unique_ptr<TarvikDataCruncher> metricCruncher(const Activity& activity, const TrackRef& track,
                                                   const TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    auto cruncher = TarvikDataCruncher::cruncherForActivity(activity, track, athlete);
    cruncher->setStrictlyUseMetricUnits(true);
    cruncher->setTrackStepDistances(steps);
    return cruncher;
}

// The athlete's log on the day before the activity, with best guesses.
TarvikAthlete::ItemRef thresholdsBefore(const Activity& activity, const TarvikAthlete* athlete)
{
    return athlete ? athlete->historyItemForDate(activity.date(), -1, true) : nullptr;
}

double positiveOrZero(double value)
{
    // NaN, infinity, zero and negative values all become 0.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

} // namespace

double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, int chartType, double threshold,
                                           double pointFactor, qint64 startIndex, qint64 endIndex,
                                           double* normalizedValue, const SharedStepDistances& steps)
{
    // Example with pointFactor 1: splits of 200 W and 100 W give ((200⁴+100⁴)/2)^¼ ≈ 171 W.
    // Against a threshold of 250 W, the intensity is about 0.68.
    const auto splits = metricCruncher(activity, track, athlete, steps)
                            ->generateSplitsForBasis<CrunchedValues>(PVChartBasisTime, kNormalizationSplitSeconds,
                                                                     chartType, PVChartValueTypeAverage, startIndex,
                                                                     endIndex);
    if (!splits)
        return 0.0;
    double sum = 0.0;
    qint64 count = 0;
    for (const CrunchedValue& split : *splits) {
        // A split without a reading counts as absent.
        if (!std::isfinite(split.value))
            continue;
        sum += std::pow(split.value * pointFactor, 4.0);
        ++count;
    }
    // When every split is non-finite, the result is 0 and normalizedValue is left untouched.
    if (count == 0)
        return 0.0;
    const double normalized = std::pow(sum / double(count), 0.25);
    if (normalizedValue)
        *normalizedValue = normalized;
    const double intensity = normalized / threshold;
    // A threshold of 0 makes the intensity infinite, so it returns 0, although normalizedValue has
    // already been written.
    return std::isfinite(intensity) ? intensity : 0.0;
}

double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                           int intensityAssignment, int speedChartType, double* effectivePower,
                                           const SharedStepDistances& steps)
{
    const auto thresholds = thresholdsBefore(activity, athlete);
    // Without a log entry the result is 0 and effectivePower is left untouched.
    if (!thresholds)
        return 0.0;
    switch (intensityAssignment) {
    case TarvikIntensityAssignmentRunPace:
    case TarvikIntensityAssignmentPower: {
        const bool power = intensityAssignment == TarvikIntensityAssignmentPower;
        const double threshold =
            power ? thresholds->lactateThresholdPower().toDouble() : thresholds->lactateThresholdPace().toDouble();
        const int chartType = power ? PVChartTypePower : speedChartType;
        // The samples chart type, a non-positive threshold and a non-finite threshold each yield
        // 0.
        if (chartType == PVChartTypeSamples || !(threshold > 0.0) || !std::isfinite(threshold))
            return 0.0;
        double normalized = 0.0;
        const double intensity = calculateTrainingIntensityWithTrack(
            activity, track, athlete, chartType, threshold, power ? 1.0 : kKilometresPerHourToMetresPerSecond,
            startIndex, endIndex, &normalized, steps);
        // Only the power assignment reports normalised power.
        if (power && effectivePower)
            *effectivePower = normalized;
        return intensity;
    }
    case TarvikIntensityAssignmentSwimPace: {
        const double threshold = thresholds->lactateThresholdSwimPace().toDouble();
        const double speed = activity.averageSpeed().value_or(0.0);
        // Swimming uses the activity's stored average speed, so the track range is ignored.
        if (threshold == 0.0 || !(speed > 0.0))
            return 0.0;
        return positiveOrZero(speed / threshold);
    }
    case TarvikIntensityAssignmentTrimp: {
        const double threshold = thresholds->lactateThresholdTrimp().toDouble();
        const double duration = activity.duration().value_or(0.0);
        if (threshold == 0.0 || duration == 0.0)
            return 0.0;
        // TRIMP per second is divided by the threshold per hour converted to per second. Example:
        // 150 over 3600 s against a threshold of 100 gives 1.5.
        return positiveOrZero((activity.trimp().value_or(0.0) / duration) / (threshold / 3600.0));
    }
    default:
        return 0.0;
    }
}

double calculateTrainingIntensityWithTrack(const Activity& activity, const TrackRef& track,
                                           const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                           int intensityAssignment, double* effectivePower,
                                           const SharedStepDistances& steps)
{
    return calculateTrainingIntensityWithTrack(activity, track, athlete, startIndex, endIndex, intensityAssignment,
                                               PVChartTypeNormSpeed, effectivePower, steps);
}

double calculateTrainingStressLevelWithTrainingIntensity(const Activity& activity, double intensity,
                                                         int intensityAssignment)
{
    const double hours = activity.duration().value_or(0.0) / 3600.0;
    // Example: 1.5 h at intensity 0.8 with exponent 2 gives 1.5 × 0.64 × 100 = 96.
    const double exponent = intensityAssignment == TarvikIntensityAssignmentSwimPace ? 3.0 : 2.0;
    const double stress = hours * std::pow(intensity, exponent) * 100.0;
    return std::isfinite(stress) ? stress : 0.0;
}

double calculateThresholdPowerFrom20MinutesMaxPower(double power)
{
    return kThresholdPowerFactor * power;
}

double calculateTrimpWithAthlete(const Activity& activity, const TarvikAthlete* athlete, qint64 startIndex,
                                 qint64 endIndex, const SharedStepDistances& steps)
{
    const auto sequence = metricCruncher(activity, activity.track(), athlete, steps)
                              ->generateSequenceForBasis<CrunchedValues>(PVChartBasisTime, PVChartTypeTrimp,
                                                                         PVChartValueTypeAverage, startIndex, endIndex);
    if (!sequence)
        return 0.0;
    double trimp = 0.0;
    // Non-finite per-point values are skipped rather than added.
    for (const CrunchedValue& point : *sequence)
        if (std::isfinite(point.value))
            trimp += point.value;
    return trimp;
}

void calculateEffortWithAthlete(Activity& activity, const TarvikAthlete* athlete, qint64 startIndex, qint64 endIndex,
                                int intensityAssignment, const SharedStepDistances& steps)
{
    // With no assignment the activity is left completely unchanged.
    if (intensityAssignment == TarvikIntensityAssignmentNone)
        return;
    // The -1 marks that no power was written, so every non-power assignment clears effectivePower.
    double effectivePower = -1.0;
    const double intensity = calculateTrainingIntensityWithTrack(activity, activity.track(), athlete, startIndex,
                                                                 endIndex, intensityAssignment, &effectivePower, steps);
    activity.setTrainingIntensity(intensity);
    if (effectivePower >= 0.0 && std::isfinite(effectivePower))
        activity.setEffectivePower(std::round(effectivePower));
    else
        activity.setEffectivePower(std::nullopt);
    // Stress reads the intensity back from the activity, with 0 when none is stored.
    activity.setTrainingStressLevel(calculateTrainingStressLevelWithTrainingIntensity(
        activity, activity.trainingIntensity().value_or(0.0), intensityAssignment));
}

void calculateEffortWithAthlete(Activity& activity, const TarvikAthlete* athlete, int intensityAssignment,
                                const SharedStepDistances& steps)
{
    const TrackRef track = activity.track();
    const qint64 count = track ? qint64(track->size()) : 0;
    // A trackless swim still gets its effort, because the swim branch ignores the range, including
    // an end index of -1.
    if (count == 0 && intensityAssignment != TarvikIntensityAssignmentSwimPace)
        return;
    // TRIMP is stored before the effort is computed, because the TRIMP assignment divides
    // activity.trimp() by the duration.
    if (count > 0)
        activity.setTrimp(calculateTrimpWithAthlete(activity, athlete, 0, count - 1, steps));
    calculateEffortWithAthlete(activity, athlete, 0, count - 1, intensityAssignment, steps);
}

qint64 effectivePowerWithTrack(const Activity& activity, const TrackRef& track, qint64 averagePower, qint64 fromIndex,
                               qint64 toIndex, const TarvikAthlete* athlete, const SharedStepDistances& steps)
{
    // Without an athlete no threshold log could be read.
    if (averagePower < 1 || !athlete)
        return 0;
    double normalized = -1.0;
    calculateTrainingIntensityWithTrack(activity, track, athlete, fromIndex, toIndex, TarvikIntensityAssignmentPower,
                                        &normalized, steps);
    // Returns 0 when the intensity call left the -1 sentinel or produced a non-finite value.
    return normalized >= 0.0 && std::isfinite(normalized) ? qint64(std::llround(normalized)) : 0;
}

void updateThresholdMeasuresForAthlete(const Activity& activity, TarvikAthlete* athlete, int intensityAssignment)
{
    switch (intensityAssignment) {
    case TarvikIntensityAssignmentTrimp:
        if (const auto segment = activity.segmentOfType(7, 3600.0))
            conditionallyUpdateThresholdValueForKey(activity, QStringLiteral("lactateThresholdTrimp"), athlete,
                                                    segment->value());
        break;
    case TarvikIntensityAssignmentPower:
        if (const auto segment = activity.segmentOfType(6, 1200.0))
            conditionallyUpdateThresholdValueForKey(activity, QStringLiteral("lactateThresholdPower"), athlete,
                                                    calculateThresholdPowerFrom20MinutesMaxPower(segment->value()));
        break;
    case TarvikIntensityAssignmentRunPace:
        // Only a pace segment whose units reach kShortestThresholdFlatStretch can update the pace
        // threshold.
        if (const auto segment = activity.segmentOfType(3, 0.0); segment && segment->units() >= kShortestThresholdFlatStretch)
            conditionallyUpdateThresholdValueForKey(activity, QStringLiteral("lactateThresholdPace"), athlete,
                                                    segment->value());
        break;
    default:
        break;
    }
}

void conditionallyUpdateThresholdValueForKey(const Activity& activity, const QString& key, TarvikAthlete* athlete,
                                             double value)
{
    const auto measure = TarvikAthleteWeightHistoryItem::measureForKey(key);
    const auto date = activity.date();
    if (!athlete || !measure || !date || !std::isfinite(value))
        return;
    // Without a latest entry the recorded value counts as 0, so any positive value is added, while
    // zero or negative values never are.
    const auto latest = athlete->itemWithValueForKey(key, date);
    const double recorded = latest ? latest->value(*measure).toDouble() : 0.0;
    // Example: recorded 250 W and new 240 W; an entry 20 days older allows lowering, while one 10
    // days older does not. An entry without a date never allows lowering.
    const bool lowerAfterDelay = latest && value < recorded && latest->date()
                                 && date->timeIntervalSinceDate(*latest->date()) >= kThresholdLoweringDelay;
    if (!(value > recorded) && !lowerAfterDelay)
        return;
    if (const auto item = athlete->addItemToHistoryForDate(*date, false))
        item->setValue(*measure, value);
}
