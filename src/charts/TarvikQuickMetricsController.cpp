/*
 * Builds the metric rows (a text plus a glyph or an image) of a stretch, a single point or a lap
 * of the loaded activity's track. Each of the three public requests picks a flag set, clears
 * m_metrics and calls updateMetrics. updateMetrics computes quick statistics over the range once
 * and appends, through addMetricNamed, one row for each requested figure the activity can supply.
 * Rows come in a fixed order, and absent data, empty values or out-of-range indexes just leave
 * rows out. A segment rank row is added whenever a match with a positive rank is set, whatever the
 * flags.
 */
#include "src/charts/TarvikQuickMetricsController.h"

#include "src/core/calc/MetricTexts.h"
#include "src/core/calc/QuickStatistics.h"
#include "src/core/calc/TarvikSegmentMatchInfo.h"
#include "src/core/calc/TrackStatistics.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

#include <QTimeZone>

using namespace metrictexts;

namespace {

// The rows of each request.
constexpr TarvikQuickMetricFlags quickMetricFlags(bool usePace)
{
    // Everything except coordinates and the lap number; pace and speed exclude each other.
    TarvikQuickMetricFlags flags;
    flags.showDuration = true;
    flags.showPace = usePace;
    flags.showSpeed = !usePace;
    flags.showDistance = true;
    flags.relativeToPreviousMarker = true;
    flags.showTimeOfDay = true;
    flags.showAltitude = true;
    flags.showGradient = true;
    flags.showHeartrate = true;
    flags.showCadence = true;
    flags.showPower = true;
    flags.showCalories = true;
    return flags;
}

constexpr TarvikQuickMetricFlags segmentMetricFlags(bool usePace)
{
    // Leaves out time of day, altitude, heart rate, cadence and calories.
    TarvikQuickMetricFlags flags;
    flags.showDuration = true;
    flags.showPace = usePace;
    flags.showSpeed = !usePace;
    flags.showDistance = true;
    flags.relativeToPreviousMarker = true;
    flags.showGradient = true;
    flags.showPower = true;
    return flags;
}

constexpr TarvikQuickMetricFlags lapMetricFlags(bool usePace)
{
    // The only set that asks for the lap number; it has no gradient, altitude or body figures.
    TarvikQuickMetricFlags flags;
    flags.showDuration = true;
    flags.showPace = usePace;
    flags.showSpeed = !usePace;
    flags.showDistance = true;
    flags.relativeToPreviousMarker = true;
    flags.showLapNumber = true;
    return flags;
}

// `holder` keeps the shared type alive while the returned raw pointer is used; the result is null
// when the type is not a TarvikActivityType.
const TarvikActivityType* typeOfActivity(const Activity& activity, std::shared_ptr<ActivityTypeInfo>& holder)
{
    holder = activity.activityType();
    return dynamic_cast<const TarvikActivityType*>(holder.get());
}

QString quickIntervalText(double seconds)
{
    TimeIntervalValueTransformer transformer;
    transformer.setShortFormatUnits(true);
    return transformer.stringForTimeInterval(seconds);
}

// Format keys that hold only texts or plain integers are filled without the locale's rules.
template <typename... Args>
QString plainFormat(const QString& key, const Args&... arguments)
{
    // The localized format is filled through stringWithFormat rather than localizedFormat, so no
    // locale number rules apply to the arguments.
    return platform::stringWithFormat(platform::localized(key), arguments...);
}

QString timeOfDayText(const Activity& activity, platform::Date date)
{
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::DateStyle::None);
    formatter.setTimeStyle(platform::DateFormatter::DateStyle::Medium);
    const QString& zoneName = activity.timeZoneName();
    // An empty or unknown zone name yields an invalid zone, which falls back to the system time
    // zone.
    const QTimeZone zone = zoneName.isEmpty() ? QTimeZone() : QTimeZone(zoneName.toUtf8());
    formatter.setTimeZone(zone.isValid() ? zone : QTimeZone::systemTimeZone());
    return formatter.stringFromDate(date);
}

QString coordinateText(const GeoCoordinate& coordinate, bool latitude)
{
    // Gives only the latitude part or only the longitude part; updateMetrics calls it once for
    // each, producing two rows.
    CoordinateValueTransformer transformer;
    transformer.setLatitudeOnly(latitude);
    transformer.setLongitudeOnly(!latitude);
    return transformer.stringForCoordinate(coordinate.latitude(), coordinate.longitude());
}

qint64 splitPointsBelow(const Track& track, qint64 index)
{
    // Counts split points strictly before `index`; the lap number is this plus one. Split points
    // at 10 and 20 give lap 2 for index 20 and lap 3 for index 25.
    qint64 count = 0;
    for (qint64 i = 0; i < index; ++i)
        count += track[size_t(i)].isSplitPoint() ? 1 : 0;
    return count;
}

} // namespace

TarvikQuickMetricsController::TarvikQuickMetricsController(platform::Ref<TarvikAthlete> athlete)
    : m_athlete(std::move(athlete))
{
}

QZMarkerMetrics TarvikQuickMetricsController::quickMetricsFromIndex(qint64 fromIndex, qint64 toIndex, bool usePace)
{
    return metricsWithFlags(fromIndex, toIndex, quickMetricFlags(usePace));
}

QZMarkerMetrics TarvikQuickMetricsController::segmentQuickMetricsFromIndex(qint64 fromIndex, qint64 toIndex,
                                                                           bool usePace)
{
    return metricsWithFlags(fromIndex, toIndex, segmentMetricFlags(usePace));
}

QZMarkerMetrics TarvikQuickMetricsController::lapMetricsAtIndex(qint64 index, bool absolute, bool usePace)
{
    // Absolute requests and requests without an activity start at 0; otherwise the lap start found
    // for index - 1 is clamped to at least 0.
    qint64 start = 0;
    if (!absolute && m_activity)
        start = std::max<qint64>(0, m_activity->trackPointStartIndexForLapEndingAtIndex(index - 1));
    return metricsWithFlags(start, index, lapMetricFlags(usePace));
}

QZMarkerMetrics TarvikQuickMetricsController::metricsWithFlags(qint64 fromIndex, qint64 toIndex,
                                                               const TarvikQuickMetricFlags& flags)
{
    // updateMetrics only appends, so clearing here makes each request start a new list.
    m_metrics.clear();
    updateMetrics(fromIndex, toIndex, flags);
    return m_metrics;
}

void TarvikQuickMetricsController::addMetricNamed(const QString& name, const std::optional<QString>& value)
{
    // Only a missing value drops the row; an empty string still makes one.
    if (!value)
        return;
    QZMarkerMetric metric{{QZMarkerMetricTextInfoKey, *value}};
    TarvikResources& resources = TarvikResources::sharedResources();
    // The metric's glyph is preferred; failing that, the "am_" image tinted white in a square
    // slot; with neither, the row has text only.
    const auto symbol = resources.metricSymbols().constFind(name);
    if (symbol != resources.metricSymbols().constEnd()) {
        metric.insert(kQZMarkerMetricSymbolInfoKey, *symbol);
    } else {
        const QSizeF slot(QZMarkerMetricsDrawer::kSymbolSlotWidth, QZMarkerMetricsDrawer::kSymbolSlotWidth);
        if (const auto image = resources.tintedImageNamed(QStringLiteral("am_") + name, platform::Color::white(), slot))
            metric.insert(QZMarkerMetricImageInfoKey, QVariant::fromValue(*image));
    }
    m_metrics.append(metric);
}

void TarvikQuickMetricsController::updateMetrics(qint64 fromIndex, qint64 toIndex, const TarvikQuickMetricFlags& flags)
{
    const TrackRef track = m_activity ? m_activity->track() : nullptr;
    const qint64 count = track ? qint64(track->size()) : 0;
    // Without an activity or a track the count is 0, so every index fails and nothing is appended.
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        return;
    const Activity& activity = *m_activity;
    const bool onePoint = fromIndex == toIndex;
    const qint64 high = std::max(fromIndex, toIndex);
    // From 40 to 10 with relative flags gives statistics over 10..40; a single point, or
    // non-relative flags, measure from 0 up to the higher index.
    const qint64 statisticsStart = flags.relativeToPreviousMarker && !onePoint ? std::min(fromIndex, toIndex) : 0;

    QuickStatistics stats;
    // The step distances are used only when their count matches the track's size; otherwise an
    // empty set is passed.
    const bool stepsFit = m_stepDistances && m_stepDistances->count() == count;
    quickStatsInTrack(activity, track, statisticsStart, high, onePoint, stats, m_athlete.get(),
                      stepsFit ? m_stepDistances : SharedStepDistances());
    const TrackStatistics& figures = stats.figures;
    // The end point is toIndex, not the higher index, so reversed indexes read point-level values
    // at the lower one.
    const TrackPoint& endPoint = (*track)[size_t(toIndex)];
    const TrackPoint& startPoint = (*track)[size_t(fromIndex)];

    std::shared_ptr<ActivityTypeInfo> typeHolder;
    const TarvikActivityType* type = typeOfActivity(activity, typeHolder);
    const bool nautical = type && type->usesNauticalUnits();
    const AppPreferences& preferences = AppPreferences::sharedPreferences();

    // Only types that have parts get a lap row.
    if (flags.showLapNumber && type && type->hasParts())
        addMetricNamed(QStringLiteral("laps"),
                       platform::localizedFormat(QStringLiteral("COLLECTION-PART:%@ %ld"),
                                                 type->localizedActivityPartName(),
                                                 1 + splitPointsBelow(*track, toIndex)));
    if (flags.showDuration) {
        if (figures.duration > 0.0)
            addMetricNamed(QStringLiteral("duration"), quickIntervalText(figures.duration));
        // A second row appears only when the raw duration differs, e.g. 3600 s moving against 3900
        // s raw.
        if (figures.rawDuration > 0.0 && figures.rawDuration != figures.duration)
            addMetricNamed(QStringLiteral("totalDuration"), quickIntervalText(figures.rawDuration));
    }
    if (flags.showDistance) {
        DistanceValueTransformer distance;
        distance.setUsesNauticalUnits(nautical);
        addMetricNamed(QStringLiteral("distance"),
                       platform::localizedFormat(kDistanceFormat, distance.displayValue(figures.distance),
                                                 nautical ? preferences.nauticalDistanceUnitName()
                                                          : preferences.distanceUnitName()));
    }
    // Pace and speed both need a positive average speed; a stretch without movement gets neither
    // row.
    if (flags.showPace && figures.averageSpeed > 0.0)
        addMetricNamed(QStringLiteral("average"),
                       platform::localizedFormat(kPaceFormat,
                                                 PaceValueTransformer().transformedValue(figures.averageSpeed).toString(),
                                                 preferences.shortPaceUnitName()));
    if (flags.showSpeed && figures.averageSpeed > 0.0) {
        SpeedValueTransformer speed;
        speed.setUsesNauticalUnits(nautical);
        addMetricNamed(QStringLiteral("speed"),
                       platform::localizedFormat(kSpeedFormat, speed.displayValue(figures.averageSpeed),
                                                 nautical ? preferences.nauticalSpeedUnitName()
                                                          : preferences.speedUnitName()));
    }
    // One point shows its altitude; a stretch shows ascent and descent side by side.
    if (flags.showAltitude)
        addMetricNamed(QStringLiteral("elevation"),
                       onePoint ? smallDistanceText(startPoint.coordinate().altitude())
                                : plainFormat(QStringLiteral("METR-TWOVAL:%@\\U200A/\\U200A%@"),
                                              smallDistanceText(figures.ascent), smallDistanceText(figures.descent)));
    if (flags.showGradient) {
        // Measured from the track start or at one point, the gradient is that at the higher index;
        // otherwise the stretch's average.
        const double gradient =
            statisticsStart == 0 || onePoint ? gradientAtTrackIndex(activity, high) : figures.averageGradient;
        addMetricNamed(QStringLiteral("gradient"), platform::localizedFormat(QStringLiteral("METR-GRAD:%.1f\\U200A%%"),
                                                                             GradientValueTransformer().displayValue(gradient)));
    }
    if (flags.showTimeOfDay)
        if (const auto time = endPoint.timeStamp())
            addMetricNamed(QStringLiteral("time"), timeOfDayText(activity, *time));
    if (flags.showCoordinate) {
        addMetricNamed(QStringLiteral("coordinate"), coordinateText(endPoint.coordinate(), true));
        addMetricNamed(QStringLiteral("coordinate_empty"), coordinateText(endPoint.coordinate(), false));
    }
    if (flags.showHeartrate && activity.hasHeartrateInformation()) {
        // Values under 20 are treated as no reading and leave the row out.
        const qint64 heartrate = onePoint ? endPoint.heartrate().integerValue() : figures.averageHeartrate;
        if (heartrate >= 20)
            addMetricNamed(QStringLiteral("heartrate"), platform::localizedFormat(kHeartrateFormat, heartrate));
    }
    if (flags.showCalories && stats.calories > 0)
        addMetricNamed(QStringLiteral("calories"), caloriesText(stats.calories));
    if (flags.showCadence && activity.hasCadenceInformation())
        addMetricNamed(QStringLiteral("cadence"),
                       platform::localizedFormat(kLongCadenceFormat,
                                                 onePoint ? endPoint.cadence().integerValue() : figures.averageCadence));
    // All three power rows need a valid power value at the end point, even for a stretch.
    if (flags.showPower && activity.hasPowerInformation() && endPoint.isPowerValid()) {
        addMetricNamed(QStringLiteral("power"),
                       platform::localizedFormat(kLongPowerFormat,
                                                 onePoint ? endPoint.power().integerValue() : figures.averagePower));
        // Effective power below 1 is left out; power and energy rows still appear.
        if (stats.effectivePower >= 1)
            addMetricNamed(QStringLiteral("power_effective"), platform::localizedFormat(kLongPowerFormat, stats.effectivePower));
        addMetricNamed(QStringLiteral("energy"),
                       platform::localizedFormat(kEnergyFormat, EnergyValueTransformer().displayValue(figures.totalEnergy)));
    }
    // Added regardless of the request's flags, so a rank shows in every list while the match is
    // set.
    if (m_matchInfo && m_matchInfo->rank() > 0)
        addMetricNamed(QStringLiteral("segmentRank"), plainFormat(QStringLiteral("METR-SEGMENT-RANK:%ld"), m_matchInfo->rank()));
}
