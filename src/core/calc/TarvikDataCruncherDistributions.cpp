// Zone and gear distributions: the split engine in counting mode, and the pie points made
// from the counts.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/DataAvailability.h"
#include "src/core/calc/TarvikDocumentZonesCounter.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/drawing/ChartColors.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <cmath>

namespace {

// Gear keys: front tooth count × 1000 + rear tooth count.
constexpr qint64 kGearKeyFactor = 1000;

// The position of a tooth count among all counts of the track, in ascending order.
qint64 positionOf(qint64 count, const std::set<qint64>& counts)
{
    return qint64(std::distance(counts.begin(), counts.lower_bound(count)));
}

} // namespace

// Counts each emitted split instead of making a point of it.
class TarvikDataCruncher::ZoneCountingSink final : public CrunchedPointSink {
public:
    explicit ZoneCountingSink(TarvikDataCruncher& cruncher) : m_cruncher(cruncher) {}
    void addPoint(const CrunchedValue& point, const QString&, int) override
    {
        m_cruncher.countDistributionSplit(point.value, point.units);
    }

private:
    TarvikDataCruncher& m_cruncher;
};

// Two modes, chosen by whether zones are set. With zones, the value is placed in a zone and its
// units are added under that zone's key. Without zones, the units go under a gear key built from
// the last front and rear tooth counts held by the cruncher.
void TarvikDataCruncher::countDistributionSplit(double value, double units)
{
    if (m_countingZones) {
        // A value without a number has no zone.
        if (std::isnan(value))
            return;
        // As zoneOfValue, without taking a reference on the zone at every point.
        const qint64 position =
            m_countingZones->zoneIndexOfValue((value - m_zonesEvaluationConstant) / m_zonesEvaluationFactor);
        const auto& zones = m_countingZones->items();
        // zoneIndexOfValue can give a position before the first or past the last item. Such values
        // are dropped rather than counted, which also keeps zones[position] in bounds.
        if (position < 0 || position >= zones.size())
            return;
        // A negative value is counted on the mirrored side only when the zones mirror negatives.
        // Otherwise it goes to the ordinary counter of whatever zone it falls in.
        const bool negative = value < 0.0 && m_countingZones->mirrorNegativeValues();
        // The counter is keyed by the zone's own index(), not by its position in items.
        m_zonesCounter->addUnits(units, zones[position]->index(), negative);
        return;
    }
    // Gears count only for the gears chart, and only from the first gear reading on.
    if (m_zonesCounter->chartType() == PVChartTypeGears && m_lastFrontGearToothCount != 0)
        m_zonesCounter->addUnits(units, m_lastFrontGearToothCount * kGearKeyFactor + m_lastRearGearToothCount, false);
}

// Runs the split engine over the range with a ZoneCountingSink, so every split ends up in
// m_zonesCounter instead of becoming a point. m_countingZoneDistribution is raised only while
// generation runs, and addSummaryValueToResults reads it. The tooth counts start at 0 so that no
// gear is counted until a gear reading has been seen.
void TarvikDataCruncher::countZoneDistribution(int basis, int chartType, int valueType, qint64 startIndex,
                                               qint64 endIndex)
{
    setSplitMode(0.0, true, false);
    m_countingZoneDistribution = true;
    m_lastFrontGearToothCount = 0;
    m_lastRearGearToothCount = 0;
    // The reading preset for startIndex is passed to generateSplitsForType as its starting value.
    const double preset = presetReading(startIndex, chartType);
    ZoneCountingSink sink(*this);
    generateSplitsForType(sink, basis, chartType, valueType, startIndex, endIndex, preset);
    m_countingZoneDistribution = false;
}

QZChartPoints TarvikDataCruncher::generateDistributionForBasis(int basis, int chartType, int valueType,
                                                               const TarvikDocumentZones* zones, double zonesFactor,
                                                               double zonesConstant, int legend, qint64 startIndex,
                                                               qint64 endIndex)
{
    // The counter lives on this stack frame. m_zonesCounter points at it only until the points are
    // built, and it is cleared before returning so that no pointer to the dead counter is left
    // behind.
    TarvikDocumentZonesCounter counter(basis, chartType);
    m_zonesCounter = &counter;
    m_countingZones = zones;
    m_zonesEvaluationFactor = zonesFactor;
    m_zonesEvaluationConstant = zonesConstant;
    m_distributionLegend = legend;
    // Gear charts need the sorted sets of all front and rear tooth counts of the current track,
    // for colour and shade, before any counting.
    if (chartType == PVChartTypeGears)
        setupGearInfo();
    countZoneDistribution(basis, chartType, valueType, startIndex, endIndex);
    // Reads m_zonesCounter and m_countingZones, so it must run before both are cleared.
    QZChartPoints points = chartPointsFromZoneDistributionCounters(basis);
    m_zonesCounter = nullptr;
    m_countingZones = nullptr;
    return points;
}

// Counts one activity's whole track into a counter the caller owns, so repeated calls can
// accumulate across activities. The cruncher's current activity, track and step distances are
// moved aside, replaced by the given ones for the count, and put back afterwards. When the chart
// type is unavailable for this activity or the track is null, it returns before anything is
// swapped or counted.
void TarvikDataCruncher::updateDistributionCountersForActivity(const Activity& activity, TrackRef track, int basis,
                                                               int chartType, const TarvikDocumentZones* zones,
                                                               TarvikDocumentZonesCounter& zonesCounter,
                                                               std::shared_ptr<const TrackStepDistances> stepDistances)
{
    m_strictlyUseMetricUnits = true;
    PVDataAvailability availability;
    PVDataAvailabilityInit(&availability);
    // The availability check uses the held metric distance setting when there is one.
    if (m_metricUnitsForDistance)
        PVDataAvailabilityRestrictToActivity(activity, &availability, *m_metricUnitsForDistance);
    else
        PVDataAvailabilityRestrictToActivity(activity, &availability);
    if (!PVChartTypeIsAvailable(unsigned(chartType), availability) || !track)
        return;

    const Activity* heldActivity = m_activity;
    TrackRef heldTrack = std::move(m_activityTrack);
    auto heldStepDistances = std::move(m_stepDistances);
    m_activity = &activity;
    m_activityTrack = std::move(track);
    setTrackStepDistances(std::move(stepDistances));
    m_countingZones = zones;
    m_zonesCounter = &zonesCounter;
    // The constant is zeroed first because zonesValueFactorForActivity writes it through the
    // pointer. Without zones, a factor of 1 and a constant of 0 leave values unchanged.
    m_zonesEvaluationConstant = 0.0;
    m_zonesEvaluationFactor = zones ? zones->zonesValueFactorForActivity(activity, m_athlete, &m_zonesEvaluationConstant)
                                    : 1.0;
    // Covers the track from index 0 to lastTrackIndex(), using the average value type.
    countZoneDistribution(basis, chartType, PVChartValueTypeAverage, 0, lastTrackIndex());
    m_countingZones = nullptr;
    m_zonesCounter = nullptr;
    m_activity = heldActivity;
    m_activityTrack = std::move(heldTrack);
    m_stepDistances = std::move(heldStepDistances);
}

// ---- points from the counts ----

void TarvikDataCruncher::setupGearInfo()
{
    // The sets are cleared so gears from an earlier track don't mix in. With no track they stay
    // empty, and then every gear gets colour position 0 and shade 0.
    m_allFrontGears.clear();
    m_allRearGears.clear();
    if (!m_activityTrack)
        return;
    for (const TrackPoint& point : *m_activityTrack)
        if (point.isGearInfoValid()) {
            m_allFrontGears.insert(point.gearInfoFrontToothCount());
            m_allRearGears.insert(point.gearInfoRearToothCount());
        }
}

QZChartPoints TarvikDataCruncher::chartPointsFromZoneDistributionCounters(int basis) const
{
    QZChartPoints result;
    // A zero total means nothing was counted. An empty result is returned, which also keeps the
    // fractions from dividing by zero.
    const double sum = m_zonesCounter->sumOfUnits();
    if (sum == 0.0)
        return result;
    if (m_countingZones) {
        const qint64 zoneCount = m_countingZones->numberOfZones();
        // Negative zones run from the highest index down to 0, then positive zones from 0 up. With
        // 5 zones the slices go 4−,3−,2−,1−,0−,0,1,2,3,4.
        addDistributionCountersToResult(result, zoneCount - 1, -1, sum, true, basis);
        addDistributionCountersToResult(result, 0, +1, sum, false, basis);
    } else {
        addGearDistributionCountersToResult(result, sum, basis);
    }
    return result;
}

void TarvikDataCruncher::addDistributionCountersToResult(QZChartPoints& result, qint64 startingAtIndex, int direction,
                                                         double sum, bool negative, int basis) const
{
    const auto& zones = m_countingZones->items();
    // The loop bound is clamped to the number of items, so zones[index] stays in range. The loop
    // walks by direction until it leaves [0, zoneCount). A zone whose counter reads NaN gets no
    // slice.
    const qint64 zoneCount = std::min<qint64>(m_countingZones->numberOfZones(), zones.size());
    for (qint64 index = startingAtIndex; index >= 0 && index < zoneCount; index += direction) {
        const double units = m_zonesCounter->unitsInZoneWithIndex(index, negative);
        if (!std::isnan(units))
            addDistributionCounter(units, sum, *zones[index], result, negative, basis);
    }
}

void TarvikDataCruncher::addDistributionCounter(double units, double sum, const TarvikDocumentZone& zone,
                                                QZChartPoints& result, bool negative, int basis) const
{
    // Each slice is the zone's share of all counted units, so 30 of 120 gives 0.25.
    const double fraction = units / sum;
    auto point = QZChartPoint::chartDataPointWithValue(
        fraction, legendTextForDistributionCounter(units, fraction, &zone, negative, basis), 1.0, 0, 0, zone.color());
    // Mirrored negative zones keep the zone colour but are drawn with a fill pattern.
    point->useFillPattern = negative;
    result.push_back(std::move(point));
}

QString TarvikDataCruncher::legendTextForDistributionCounter(double units, double fraction,
                                                             const TarvikDocumentZone* zone, bool negative,
                                                             int basis) const
{
    // m_distributionLegend picks the text: 0 gives the zone bounds, 1 the percentage, 2 the zone
    // name, 3 the counted amount, and anything else nothing. With no zone, as for gears, cases 0
    // and 2 give a null string.
    switch (m_distributionLegend) {
    case 0:
        if (!zone)
            return {};
        return zone->valueBoundsDescriptionWithOptions((negative ? TarvikZonesTextNegative : 0)
                                                       | (m_useNauticalUnits ? TarvikZonesTextNautical : 0));
    case 1:
        // A fraction of 0.25 is shown as 25.0 with a percent sign.
        return platform::localizedFormat(QStringLiteral("METR-DISTRIBUTION:%.1f\\U200A%%"), fraction * 100.0);
    case 2:
        return zone ? zone->name() : QString();
    case 3:
        return distributionLegendDescriptionForCounterValue(units, basis);
    default:
        return {};
    }
}

// Time counts are shown as a short-format duration, and distance counts as the display value with
// two decimals and the user's distance unit name. Any other basis gives a null string.
QString TarvikDataCruncher::distributionLegendDescriptionForCounterValue(double units, int basis)
{
    if (basis == PVChartBasisTime) {
        TimeIntervalValueTransformer transformer;
        transformer.setShortFormatUnits(true);
        return transformer.transformedValue(units).toString();
    }
    if (basis == PVChartBasisDistance) {
        const DistanceValueTransformer transformer;
        return platform::localizedFormat(QStringLiteral("METR-DIST:%.2f\\U200A%@"), transformer.displayValue(units),
                                         AppPreferences::sharedPreferences().distanceUnitName());
    }
    return {};
}

void TarvikDataCruncher::addGearDistributionCountersToResult(QZChartPoints& result, double sum, int basis) const
{
    // The counters are copied and sorted by gear key, so slices run by chainring and then by cog:
    // 34011 (34x11) comes before 34028, which comes before 50011.
    std::vector<TarvikDocumentZoneCounter> counters;
    for (const auto& entry : m_zonesCounter->counters())
        counters.push_back(entry.counter);
    std::sort(counters.begin(), counters.end(),
              [](const auto& a, const auto& b) { return a.zoneIndex() < b.zoneIndex(); });
    const double rearCount = double(m_allRearGears.size());
    for (const auto& counter : counters) {
        const double units = counter.units();
        if (std::isnan(units))
            continue;
        // Decodes the key: 50011 gives front 50 and rear 11.
        const qint64 front = counter.zoneIndex() / kGearKeyFactor;
        const qint64 rear = counter.zoneIndex() % kGearKeyFactor;
        const double fraction = units / sum;
        const QString legend = legendTextForDistributionCounter(units, fraction, nullptr, false, basis);
        const QString label = platform::stringWithFormat(QStringLiteral("%ldx%ld"), front, rear);
        // A null legend, as from cases 0 and 2 or a basis with no description, leaves the bare
        // gear label.
        const QString text = legend.isNull() ? label : platform::stringWithFormat(QStringLiteral("%@ %@"), label, legend);
        // The chainring picks the colour, the cog's position darkens it.
        const double shade = rearCount > 0.0 ? double(positionOf(rear, m_allRearGears)) / rearCount / 1.25 : 0.0;
        const platform::Color color =
            colorForMultiSeriesChartSeriesWithIndex(positionOf(front, m_allFrontGears)).shadow(shade);
        result.push_back(QZChartPoint::chartDataPointWithValue(fraction, text, 1.0, 0, 0, color));
    }
}
