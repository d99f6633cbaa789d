// History charts: activities cut into calendar intervals, one summary value per interval.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/calc/TarvikDocumentZonesCounter.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/Exception.h"

#include <QSet>
#include <cmath>

using platform::Calendar;
using platform::CalendarUnit;
using platform::Date;

namespace {

// NaN marks a missing value and keeps it out of sums.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

qint64 wholeSeconds(Date date)
{
    // Seconds since the reference date are truncated to whole seconds for a point's start and end.
    return qint64(date.timeIntervalSinceReferenceDate());
}

bool activityMatches(const Activity& activity, const std::optional<QString>& typeId,
                     const std::optional<QString>& equipmentId)
{
    // When both filters are given, no activity matches. A type filter compares the activity's
    // optional type id, an equipment filter checks the activity's equipment ids, and with no
    // filter every activity matches.
    if (typeId && equipmentId)
        return false;
    if (typeId)
        return activity.activityTypeId() == typeId;
    if (equipmentId)
        return activity.equipmentIds().contains(*equipmentId);
    return true;
}

} // namespace

// ---- calendar tables ----

unsigned TarvikDataCruncher::calendarUnitsForNormalizationForInterval(int interval)
{
    // These are the date components kept when a date is cut down to the start of its interval. An
    // unknown interval keeps none.
    switch (interval) {
    case PVSummaryIntervalDaily:
        return platform::CalendarUnitYear | platform::CalendarUnitMonth | platform::CalendarUnitDay;
    case PVSummaryIntervalWeekly:
        return platform::CalendarUnitYear | platform::CalendarUnitMonth | platform::CalendarUnitDay
               | platform::CalendarUnitWeekday;
    case PVSummaryIntervalMonthly:
        return platform::CalendarUnitYear | platform::CalendarUnitMonth;
    case PVSummaryIntervalYearly:
        return platform::CalendarUnitYear;
    default:
        return 0;
    }
}

unsigned TarvikDataCruncher::gapCalendarUnitsForInterval(int interval)
{
    // This is the unit in which the gap between two interval starts is measured. Weekly gaps are
    // measured in days and turned into weeks by deltaForGap.
    switch (interval) {
    case PVSummaryIntervalDaily:
    case PVSummaryIntervalWeekly:
        return platform::CalendarUnitDay;
    case PVSummaryIntervalMonthly:
        return platform::CalendarUnitMonth;
    case PVSummaryIntervalYearly:
        return platform::CalendarUnitYear;
    default:
        return 0;
    }
}

TarvikCalendarStep TarvikDataCruncher::rangeUnitDeltaComponentsForInterval(int interval)
{
    // One step from an interval's start to the next one. An unknown interval gives an empty step.
    switch (interval) {
    case PVSummaryIntervalDaily:
        return {platform::CalendarUnitDay, 1};
    case PVSummaryIntervalWeekly:
        return {platform::CalendarUnitWeekOfYear, 1};
    case PVSummaryIntervalMonthly:
        return {platform::CalendarUnitMonth, 1};
    case PVSummaryIntervalYearly:
        return {platform::CalendarUnitYear, 1};
    default:
        return {};
    }
}

Date TarvikDataCruncher::normalizedDateForDate(Date date, int interval, const Calendar& calendar)
{
    // Keeps year, month and day as the interval asks and zeroes the time. It then moves to January
    // 1 for yearly, the 1st for monthly, or back to the week's first weekday for weekly.
    const unsigned units = calendarUnitsForNormalizationForInterval(interval);
    const platform::DateComponents all = calendar.components(date);
    platform::DateComponents parts;
    if (units & platform::CalendarUnitYear) {
        parts.era = all.era;
        parts.year = all.year;
    }
    if (units & platform::CalendarUnitMonth)
        parts.month = all.month;
    if (units & platform::CalendarUnitDay)
        parts.day = all.day;
    parts.hour = 0;
    parts.minute = 0;
    parts.second = 0;
    if (interval == PVSummaryIntervalYearly) {
        parts.month = 1;
        parts.day = 1;
    } else if (interval == PVSummaryIntervalMonthly) {
        parts.day = 1;
    } else if (interval == PVSummaryIntervalWeekly) {
        const int weekday = *all.weekday;
        // For weekly intervals the offset is never above 0. With first weekday 2 and weekday 5 it
        // is −3. With first weekday 2 and weekday 1 it starts at 1 and the week length is then
        // subtracted, giving −6. The day can fall below 1 and is passed to dateFromComponents as
        // is.
        int offset = calendar.firstWeekday() - weekday;
        if (calendar.firstWeekday() > weekday)
            offset -= Calendar::weekdayCount();
        if (offset > 0)
            platform::raiseAssertion(QStringLiteral("Dayoffset can't be more than 0"));
        parts.day = *parts.day + offset;
    }
    return calendar.dateFromComponents(parts);
}

qint64 TarvikDataCruncher::elapsedGapUnits(Date from, Date to, int interval, const Calendar& calendar)
{
    // The number of whole gap units from one date to the other, in the unit
    // gapCalendarUnitsForInterval picks; an unknown interval gives 0.
    switch (gapCalendarUnitsForInterval(interval)) {
    case platform::CalendarUnitDay:
        return calendar.daysFromDate(from, to);
    case platform::CalendarUnitMonth:
        return calendar.monthsFromDate(from, to);
    case platform::CalendarUnitYear:
        return calendar.yearsFromDate(from, to);
    default:
        return 0;
    }
}

qint64 TarvikDataCruncher::deltaForGap(qint64 elapsedGapUnits, int interval)
{
    switch (interval) {
    case PVSummaryIntervalDaily:
    case PVSummaryIntervalMonthly:
    case PVSummaryIntervalYearly:
        return elapsedGapUnits;
    case PVSummaryIntervalWeekly:
        // 14 days give a gap of 2 weeks, and 6 days give 0.
        return elapsedGapUnits / 7;
    default:
        return 0;
    }
}

// ---- date ranges ----

TarvikHistoryDateRange TarvikDataCruncher::dateRangeInfoDictionaryForActivities(QList<const Activity*> activities,
                                                                                Date startDate, Date endDate,
                                                                                bool hitGap, bool forecastRange)
{
    return {std::move(activities), startDate, endDate, hitGap, forecastRange};
}

void TarvikDataCruncher::fillGapInRanges(TarvikHistoryDateRanges& ranges, qint64 delta, Date fromDate,
                                         const Calendar& calendar, const TarvikCalendarStep& deltaComponents,
                                         bool forecastRange)
{
    // The running values are reset so the empty ranges start from nothing.
    m_runningSum = 0.0;
    m_runningSumWeighted = 0.0;
    m_runningDivisor = 0.0;
    m_runningMinimumValue = std::numeric_limits<double>::max();
    m_runningMaximumValue = -std::numeric_limits<double>::max();
    Date start = deltaComponents.after(fromDate, calendar);
    // Adds delta − 1 empty ranges after fromDate, each one step long. Every end is taken from
    // fromDate. With a monthly step from January and delta 3, this gives February–March and
    // March–April.
    for (qint64 k = 1; k < delta; ++k) {
        const Date end = deltaComponents.after(fromDate, calendar, k + 1);
        ranges.push_back(dateRangeInfoDictionaryForActivities({}, start, end, false, forecastRange));
        start = end;
    }
}

// Walks activities in the given order, which should be ascending by date, and groups them into one
// range per calendar interval. The open range is closed when a later interval starts. A gap of
// more than one step is either filled with empty ranges or, when empty intervals are hidden,
// marked on the next range through hitGap. Type ids not seen before are appended to
// usedActivityTypesIds. The return value is the first normalized date, or that of
// m_firstVisibleActivityInStressChart when it is set.
std::optional<Date> TarvikDataCruncher::buildHistoryDateRangesFromOrderedActivities(
    const ActivityList& activities, int interval, bool hidesEmptyIntervals, TarvikHistoryDateRanges& ranges,
    QStringList& usedActivityTypesIds, const Calendar& calendar, qint64 numberOfAdditionalEndRanges)
{
    const TarvikCalendarStep step = rangeUnitDeltaComponentsForInterval(interval);
    QSet<QString> knownTypeIds(usedActivityTypesIds.cbegin(), usedActivityTypesIds.cend());
    std::optional<Date> openStart;
    QList<const Activity*> openActivities;
    bool hitGap = false;
    // The previous normalized date and the end of its interval: a later date before that end
    // lies in the same interval, which saves the calendar for most activities.
    std::optional<Date> previous;
    Date previousEnd;
    std::optional<Date> firstDate;

    for (const platform::Ref<Activity>& reference : activities) {
        const Activity* activity = reference.get();
        // Activities that are null or have no date are skipped.
        if (!activity || !activity->date())
            continue;
        const Date date = *activity->date();
        // A date at or after the previous interval start and before that interval's end reuses the
        // previous start, so the calendar isn't asked again.
        const bool sameInterval = previous && date >= *previous && date < previousEnd;
        const Date normalized = sameInterval ? *previous : normalizedDateForDate(date, interval, calendar);
        if (!firstDate && (!m_firstVisibleActivityInStressChart || activity == m_firstVisibleActivityInStressChart))
            firstDate = normalized;

        if (previous && normalized != *previous) {
            // The next interval is one step on by construction.
            const qint64 gap = normalized == previousEnd
                                   ? 1
                                   : deltaForGap(elapsedGapUnits(*previous, normalized, interval, calendar), interval);
            // A gap that rounds to 0, such as a weekly start fewer than 7 days on, leaves the open
            // range open, and the activity joins it.
            if (gap >= 1) {
                // When the open range began at the previous interval start, its end is already
                // known as previousEnd.
                const Date end = *openStart == *previous ? previousEnd : step.after(*openStart, calendar);
                ranges.push_back(
                    dateRangeInfoDictionaryForActivities(std::move(openActivities), *openStart, end, hitGap, false));
                openActivities = {};
                // A gap of more than one step marks the next range as following skipped intervals.
                // The mark is cleared when the skipped intervals are filled with empty ranges
                // instead.
                hitGap = gap != 1;
                openStart.reset();
                if (gap > 1 && !hidesEmptyIntervals) {
                    // A gap of 3 adds 2 empty ranges between the closed range and the next one.
                    fillGapInRanges(ranges, gap, *previous, calendar, step, false);
                    hitGap = false;
                }
            }
        }
        if (!openStart)
            openStart = normalized;
        openActivities.append(activity);
        // Each new type id is recorded once, in order of first appearance.
        if (const auto& typeId = activity->activityTypeId(); typeId && !knownTypeIds.contains(*typeId)) {
            knownTypeIds.insert(*typeId);
            usedActivityTypesIds.append(*typeId);
        }
        // previous and previousEnd change only when a new interval starts.
        if (!sameInterval) {
            previous = normalized;
            previousEnd = step.after(normalized, calendar);
        }
    }
    // Closes the last open range.
    if (openStart && !openActivities.isEmpty())
        ranges.push_back(dateRangeInfoDictionaryForActivities(std::move(openActivities), *openStart,
                                                              step.after(*openStart, calendar), hitGap, false));
    // Adds numberOfAdditionalEndRanges − 1 empty forecast ranges, beginning where the last
    // interval ends.
    if (numberOfAdditionalEndRanges > 0 && previous)
        fillGapInRanges(ranges, numberOfAdditionalEndRanges, *previous, calendar, step, true);
    return firstDate;
}

// ---- per-activity figures and summaries ----

double TarvikDataCruncher::valueForActivity(const Activity& activity, int chartType, int valueType,
                                            double& resultDivisor) const
{
    // Gives one activity's figure for the chart type. Where an average is built from sum over
    // divisor, it may also set resultDivisor. Zero readings for most types become NaN and are left
    // out of the summary.
    const bool average = valueType == PVChartValueTypeAverage;
    const double duration = activity.duration().value_or(0.0);
    const double distance = activity.distance().value_or(0.0);
    const double speed = activity.averageSpeed().value_or(0.0);
    double result = 0.0;
    bool weighted = false;
    const auto positiveOrNaN = [](double value) { return value == 0.0 ? kNaN : value; };
    switch (chartType) {
    case PVChartTypeSpeed:
        if (average) {
            // Speed averages come from total distance over total duration. For example, 10000 and
            // 3600 give 36000, and divided by 3600 that is 10.
            result = distance * 3.6;
            resultDivisor = duration;
        } else {
            result = speed * 3.6;
        }
        break;
    case PVChartTypePace:
        // Zero speed gives a pace of 0. The average case returns distance over duration before
        // convertValue and weighting, so the summary can turn it into a pace. Otherwise a speed of
        // 4 gives 250.
        if (speed == 0.0) {
            result = 0.0;
        } else if (average) {
            // Metres over seconds: the summary turns the average speed into a pace.
            resultDivisor = duration;
            return distance;
        } else {
            result = 1.0 / speed * 1000.0;
        }
        break;
    case PVChartTypeDuration:
        result = duration;
        break;
    case PVChartTypeDistance:
        result = distance / 1000.0;
        break;
    case PVChartTypeHeartRate: {
        const double heartrate = activity.averageHeartrate().value_or(0.0);
        // Heart rates below 20 are treated as missing.
        result = heartrate < 20.0 ? kNaN : heartrate;
        weighted = true;
        break;
    }
    case PVChartTypeCadence:
        result = positiveOrNaN(activity.averageCadence().value_or(0.0));
        weighted = true;
        break;
    case PVChartTypePower:
        result = positiveOrNaN(activity.averagePower().value_or(0.0));
        weighted = true;
        break;
    case PVChartTypeEffectivePower:
        result = positiveOrNaN(activity.effectivePower().value_or(0.0));
        weighted = true;
        break;
    case PVChartTypeCalories:
        result = positiveOrNaN(activity.calories().value_or(0.0));
        break;
    case PVChartTypeClimb:
        result = activity.ascent().value_or(0.0);
        break;
    case PVChartTypeRateOfClimb:
        result = duration == 0.0 ? 0.0 : activity.ascent().value_or(0.0) * 3600.0 / duration;
        break;
    case PVChartTypeSamples:
        result = 1.0;
        break;
    case PVChartTypeEnergy:
        // The total energy is divided by 1000 and rounded, so 123456 becomes 123.
        result = positiveOrNaN(std::round(activity.totalEnergy().value_or(0.0) / 1000.0));
        weighted = true;
        break;
    case PVChartTypeTemperature:
    case PVChartTypeTemperatureApparent:
    case PVChartTypeHumidity:
    case PVChartTypeWindSpeed: {
        const TarvikWeatherData* weather = activity.weatherData().get();
        // Without weather data, or without the asked-for reading, the figure stays 0.
        if (chartType == PVChartTypeTemperature && weather && weather->hasTemperature())
            result = *weather->temperature();
        else if (chartType == PVChartTypeTemperatureApparent && weather && weather->hasTemperature())
            result = weather->apparentTemperature().value_or(0.0);
        else if (chartType == PVChartTypeHumidity && weather && weather->hasHumidity())
            result = *weather->humidity();
        else if (chartType == PVChartTypeWindSpeed && weather && weather->hasWindSpeed())
            result = *weather->windSpeed() * 3.6;
        break;
    }
    case PVChartTypeTrimp:
        result = activity.trimp().value_or(0.0);
        break;
    case PVChartTypeTSL:
        result = activity.trainingStressLevel().value_or(0.0);
        break;
    case PVChartTypeHeartRateVariability:
        result = activity.heartrateVariability().value_or(0.0);
        break;
    case PVChartTypeDescent:
        result = activity.descent().value_or(0.0);
        break;
    case PVChartTypeRateOfDescent:
        result = duration == 0.0 ? 0.0 : activity.descent().value_or(0.0) * 3600.0 / duration;
        break;
    default:
        break;
    }
    if (std::isnan(result))
        return kNaN;
    result = convertValue(result, chartType);
    // Weighted averages are summed as value × duration over total duration. For example, 150 for
    // 3600 s and 170 for 1800 s give (540000 + 306000) / 5400 ≈ 156.7. Negative results are not
    // weighted.
    if (weighted && average && result >= 0.0) {
        result *= duration;
        resultDivisor = duration;
    }
    return result;
}

bool TarvikDataCruncher::summaryChartTypeSupportsTotal(int chartType)
{
    // These chart types have no total across activities. For them, a total request falls back to
    // the average in summaryValueForType.
    switch (chartType) {
    case PVChartTypeSpeed:
    case PVChartTypePace:
    case PVChartTypeHeartRate:
    case PVChartTypeCadence:
    case PVChartTypePower:
    case PVChartTypeGradient:
    case PVChartTypeRateOfClimb:
    case PVChartTypeTemperature:
    case PVChartTypeHumidity:
    case PVChartTypeTemperatureApparent:
    case PVChartTypeWindSpeed:
    case PVChartTypeHeartRatePercentHRmax:
    case PVChartTypeHeartRateVariability:
    case PVChartTypeEffectivePower:
        return false;
    default:
        return true;
    }
}

bool TarvikDataCruncher::summaryChartTypeSupportsAverage(int chartType)
{
    return chartType != PVChartTypeSamples;
}

double TarvikDataCruncher::summaryValueForType(int chartType, int valueType, int /*interval*/)
{
    const double sum = m_runningSum;
    if (std::isnan(sum))
        return kNaN;
    // A zero divisor leaves the sum as the average.
    double average = m_runningDivisor == 0.0 ? sum : sum / m_runningDivisor;
    if (needsAverageValueNormalization(chartType, valueType))
        average = convertValue(normalizedAverageValueWithValue(average, chartType, valueType), chartType);
    if (valueType == PVChartValueTypeMinimum || valueType == PVChartValueTypeMaximum) {
        if (m_runningDivisor <= 0.0)
            return 0.0;
        // For chart types where producesReziprocalResult holds, minimum and maximum are swapped.
        // With no divisor counted, both give 0.
        const bool minimum = (valueType == PVChartValueTypeMinimum) != producesReziprocalResult(chartType);
        return minimum ? m_runningMinimumValue : m_runningMaximumValue;
    }
    const bool total = summaryChartTypeSupportsTotal(chartType);
    const bool averaged = summaryChartTypeSupportsAverage(chartType);
    if (valueType == PVChartValueTypeTotal)
        return total ? sum : averaged ? average : sum;
    double value = averaged ? average : total ? sum : average;
    // A delta is the change from the value of the previous call. buildHistoryChartPoints sets that
    // previous value to 0, so the first delta equals the first value.
    if (valueType == PVChartValueTypeDelta) {
        const double delta = value - m_lastSplitValue;
        m_lastSplitValue = value;
        value = delta;
    }
    return value;
}

// ---- history points ----

void TarvikDataCruncher::buildHistoryChartPoints(QZChartPoints& results, bool addingSubValues,
                                                 const TarvikHistoryDateRanges& ranges,
                                                 const std::optional<QString>& matchingActivityTypeId,
                                                 const std::optional<QString>& matchingEquipmentId, int chartType,
                                                 int valueType, int interval, bool useNanForMissing,
                                                 const Calendar& calendar)
{
    // Starts delta values from 0 for the first range.
    m_lastSplitValue = 0.0;
    if (!addingSubValues)
        results.reserve(results.size() + ranges.size());
    // Each range is summed on its own from its matching activities, then turned into one summary
    // value.
    for (size_t position = 0; position < ranges.size(); ++position) {
        const TarvikHistoryDateRange& range = ranges[position];
        resetRunningValues();
        bool matched = false;
        for (const Activity* activity : range.activities) {
            if (!activityMatches(*activity, matchingActivityTypeId, matchingEquipmentId))
                continue;
            matched = true;
            double divisor = 1.0;
            const double value = valueForActivity(*activity, chartType, valueType, divisor);
            if (std::isnan(value))
                continue;
            m_runningMinimumValue = std::min(m_runningMinimumValue, value);
            m_runningMaximumValue = std::max(m_runningMaximumValue, value);
            m_runningSum += value;
            m_runningDivisor += divisor;
        }
        // A range with no matching activity gives NaN or 0, depending on useNanForMissing.
        if (!matched)
            m_runningSum = useNanForMissing ? kNaN : 0.0;
        // The first pass appends one point per range, passing the range's hitGap as
        // setDateOnPoint, so only ranges after skipped intervals carry a date. A sub-value pass
        // adds a secondary value to the point at the same position, which relies on points and
        // ranges lining up one to one.
        if (!addingSubValues)
            addSummaryValueToResults(results, range.startDate, range.endDate, range.hitGap, PVChartBasisTime, chartType,
                                     valueType, interval, false, calendar);
        else if (position < results.size())
            addSecondaryValueToPoint(*results[position], chartType, valueType, interval);
    }
}

std::shared_ptr<QZChartPoint> TarvikDataCruncher::addSummaryValueToResults(QZChartPoints& results, Date startDate,
                                                                           Date endDate, bool setDateOnPoint, int basis,
                                                                           int chartType, int valueType, int interval,
                                                                           bool relativeDistribution,
                                                                           const Calendar& calendar)
{
    const TarvikCalendarStep step = rangeUnitDeltaComponentsForInterval(interval);
    // The point's width is one interval step from startDate, in seconds. A 30-day month gives
    // 2592000.
    const double width = step.after(startDate, calendar).timeIntervalSinceDate(startDate);
    std::vector<std::optional<double>> values;
    // In normal mode the point holds one summary value. While zone distributions are being
    // counted, it holds numberOfZonesInItems() + 1 values instead, one per zone index starting at
    // 0.
    if (!m_countingZoneDistribution) {
        values.push_back(summaryValueForType(chartType, valueType, interval));
    } else {
        // Without a counter (an empty range) every zone holds 0.
        const double total = m_zonesCounter ? m_zonesCounter->sumOfUnits() : 0.0;
        for (int zone = 0; zone <= TarvikDocumentZones::numberOfZonesInItems(); ++zone) {
            const double units = m_zonesCounter ? m_zonesCounter->unitsInZoneWithIndex(zone, false) : 0.0;
            // A zone value is NaN when its counter reads NaN, its share of the total when the
            // distribution is relative, its units on a time basis, or otherwise its units divided
            // by 1000 and converted as a distance.
            if (std::isnan(units))
                values.push_back(kNaN);
            else if (relativeDistribution)
                values.push_back(total == 0.0 ? kNaN : units / total);
            else if (basis == PVChartBasisTime)
                values.push_back(units);
            else
                values.push_back(convertValue(units / 1000.0, PVChartTypeDistance));
        }
    }
    auto point = QZChartPoint::chartDataPointWithValues(values, QString(), width, wholeSeconds(startDate),
                                                        wholeSeconds(endDate));
    if (setDateOnPoint)
        point->date = startDate;
    results.push_back(point);
    return point;
}

void TarvikDataCruncher::addSecondaryValueToPoint(QZChartPoint& point, int chartType, int valueType, int interval)
{
    // Uses the running values of the current range, the same as the primary value.
    point.addSecondaryValue(summaryValueForType(chartType, valueType, interval));
}

bool TarvikDataCruncher::historyDateRangesContainNonZeroValue(const TarvikHistoryDateRanges& ranges,
                                                              const std::optional<QString>& activityTypeId,
                                                              const std::optional<QString>& equipmentId,
                                                              int chartType, int valueType) const
{
    // Returns true as soon as one matching activity has a figure that is not 0.0.
    for (const TarvikHistoryDateRange& range : ranges) {
        for (const Activity* activity : range.activities) {
            if (!activityMatches(*activity, activityTypeId, equipmentId))
                continue;
            double divisor = 1.0;
            if (valueForActivity(*activity, chartType, valueType, divisor) != 0.0)
                return true;
        }
    }
    return false;
}
