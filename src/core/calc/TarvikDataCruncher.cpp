// Construction, options, unit conversion and the rules of each chart type.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/ChartDisplayValue.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"

#include <cmath>

// No activity, track or athlete: lastTrackIndex answers -1 and trackStepDistances answers null.
TarvikDataCruncher::TarvikDataCruncher() = default;

TarvikDataCruncher::TarvikDataCruncher(const TarvikAthlete* athlete) : m_athlete(athlete) {}

TarvikDataCruncher::TarvikDataCruncher(const Activity* activity, TrackRef track, const TarvikAthlete* athlete)
    : m_activity(activity), m_activityTrack(std::move(track)), m_athlete(athlete)
{
}

// Only the log is set and it is taken as given, not sorted here; activity and track stay empty.
TarvikDataCruncher::TarvikDataCruncher(TarvikAthleteWeightHistoryItem::List sortedHistory)
    : m_weightHistory(std::move(sortedHistory))
{
}

TarvikDataCruncher::~TarvikDataCruncher() = default;

std::unique_ptr<TarvikDataCruncher> TarvikDataCruncher::cruncherForActivity(const Activity& activity, TrackRef track,
                                                                            const TarvikAthlete* athlete)
{
    return std::make_unique<TarvikDataCruncher>(&activity, std::move(track), athlete);
}

std::unique_ptr<TarvikDataCruncher> TarvikDataCruncher::cruncherForActivity(const Activity& activity,
                                                                            const TarvikAthlete* athlete)
{
    // activity.track() is empty while the track is not loaded; the cruncher then has no track and
    // no step distances.
    return cruncherForActivity(activity, activity.track(), athlete);
}

std::unique_ptr<TarvikDataCruncher> TarvikDataCruncher::cruncherForSortedHistory(
    TarvikAthleteWeightHistoryItem::List sortedHistory)
{
    return std::make_unique<TarvikDataCruncher>(std::move(sortedHistory));
}

std::unique_ptr<TarvikDataCruncher> TarvikDataCruncher::cruncherForSummaryWithAthlete(const TarvikAthlete* athlete)
{
    return std::make_unique<TarvikDataCruncher>(athlete);
}

std::shared_ptr<const TrackStepDistances> TarvikDataCruncher::trackStepDistances()
{
    // Built once on first use and cached; without a track it stays null. A table accepted earlier
    // by setTrackStepDistances is answered as is.
    if (!m_stepDistances && m_activityTrack)
        m_stepDistances = std::make_shared<const TrackStepDistances>(*m_activityTrack);
    return m_stepDistances;
}

void TarvikDataCruncher::setTrackStepDistances(std::shared_ptr<const TrackStepDistances> distances)
{
    // The count check ties the table to this track: a 500-entry table offered for a 480-point
    // track is dropped, and the lazy one is built instead. Null or a missing track also leaves the
    // current table unchanged.
    if (distances && m_activityTrack && distances->count() == qsizetype(m_activityTrack->size()))
        m_stepDistances = std::move(distances);
}

// ---- unit conversion ----

double TarvikDataCruncher::convertValue(double value, int chartType) const
{
    // Metric-only generations skip the display conversion; otherwise the chart type and the
    // nautical flag pick the user's unit.
    return m_strictlyUseMetricUnits ? value : PVDisplayValueForChartType(chartType, m_useNauticalUnits, value);
}

bool TarvikDataCruncher::usesWeightedAverage(int chartType)
{
    return chartType == PVChartTypeGradient || chartType == PVChartTypeLeftRightBalance;
}

bool TarvikDataCruncher::producesAverageResult(int chartType)
{
    switch (chartType) {
    case PVChartTypeElevation:
    case PVChartTypeElevationRaw:
    case PVChartTypeHeartRate:
    case PVChartTypeCadence:
    case PVChartTypePower:
    case PVChartTypeTemperature:
    case PVChartTypeTrimp:
    case PVChartTypeTSL:
    case PVChartTypeVerticalOscillation:
    case PVChartTypeStanceTime:
    case PVChartTypeHumidity:
    case PVChartTypeTemperatureApparent:
    case PVChartTypeHeartRatePercentHRmax:
        return true;
    default:
        return false;
    }
}

bool TarvikDataCruncher::producesReziprocalResult(int chartType)
{
    return chartType == PVChartTypePace;
}

bool TarvikDataCruncher::producesCummulativeResultForChartType(int chartType, int valueType)
{
    return chartType == PVChartTypeDuration && valueType == PVChartValueTypeDelta;
}

bool TarvikDataCruncher::needsAverageValueNormalization(int chartType, int valueType)
{
    return chartType == PVChartTypePace && valueType == PVChartValueTypeAverage;
}

double TarvikDataCruncher::normalizedAverageValueWithValue(double value, int chartType, int valueType)
{
    // The average arrives as a rate whose reciprocal times 1000 gives the pace, e.g. 0.004 becomes
    // 250; zero or negative values pass through unchanged, so nothing is divided by zero.
    if (needsAverageValueNormalization(chartType, valueType) && value > 0.0)
        return 1.0 / value * 1000.0;
    return value;
}

double TarvikDataCruncher::roundedSplitValue(double value, int chartType)
{
    switch (chartType) {
    case PVChartTypeHeartRate:
    case PVChartTypeCadence:
    case PVChartTypePower:
    case PVChartTypeCalories:
    case PVChartTypeTemperature:
    case PVChartTypeTemperatureApparent:
        return std::round(value);
    default:
        return value;
    }
}

double TarvikDataCruncher::normalizeValue(double value, double splitDistance, double elapsedTime, int basis,
                                          int chartType) const
{
    double normalized = value;
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypeNormSpeed:
        // Distance basis: value is seconds over splitDistance metres, so 1000 m in 240 s gives
        // 1000×3600/(240×1000) = 15 km/h; a zero divisor gives 0 rather than infinity.
        if (basis == PVChartBasisDistance)
            normalized = value == 0.0 ? 0.0 : splitDistance * 3600.0 / (value * 1000.0);
        else if (basis == PVChartBasisTime)
            normalized = splitDistance == 0.0 ? 0.0 : value * 3600.0 / (splitDistance * 1000.0);
        break;
    case PVChartTypePace:
        if (basis == PVChartBasisDistance)
            normalized = splitDistance == 0.0 ? 0.0 : 1000.0 / splitDistance * value;
        else if (basis == PVChartBasisTime)
            normalized = value == 0.0 ? 0.0 : 1000.0 / value * splitDistance;
        break;
    case PVChartTypeDistance:
        normalized = value / 1000.0;
        break;
    case PVChartTypeRateOfClimb:
        // Climb per hour: 50 m over 600 s gives 50×3600/600 = 300 m/h; zero elapsed time gives 0.
        normalized = elapsedTime == 0.0 ? 0.0 : value * 3600.0 / elapsedTime;
        break;
    default:
        break;
    }
    // Every case, including the untouched types, ends here, so the result is in the user's unit
    // unless strictlyUseMetricUnits is set.
    return convertValue(normalized, chartType);
}
