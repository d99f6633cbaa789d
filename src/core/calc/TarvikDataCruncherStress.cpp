// Training stress: long- and short-term moving averages of the daily load, and their balance.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/Exception.h"

#include <array>
#include <cmath>

using platform::Calendar;
using platform::Date;

namespace {

// Fills the unused slot of a two-series point, so that each range is drawn in only one of the
// history and forecast series.
constexpr double kStressNaN = std::numeric_limits<double>::quiet_NaN();
// 1 − e^(−1/42) and 1 − e^(−1/7): about six weeks and one week.
constexpr double kLongTermFactor = 0.023528313347756735;
constexpr double kShortTermFactor = 0.1331221002498184;
// Number of ring slots, so a delta compares each day's averages with the ones stored seven daily
// ranges earlier.
constexpr size_t kDeltaDays = 7;

// The day's load: a missing (or unusable) stress level adds nothing.
double loadOf(const Activity& activity)
{
    // A NaN or infinite level is replaced by zero because each averaging step feeds the previous
    // average back in, and one such value would spoil every later day.
    const double level = activity.trainingStressLevel().value_or(0.0);
    return std::isfinite(level) ? level : 0.0;
}

} // namespace

// These four types are the only ones buildStressChartPoints accepts; the combined type (CS) puts
// all three series in one point.
bool TarvikDataCruncher::isStressChartType(int chartType)
{
    return chartType == PVChartTypeLTS || chartType == PVChartTypeSTS || chartType == PVChartTypeSB
           || chartType == PVChartTypeCS;
}

std::optional<QZChartPoints> TarvikDataCruncher::calendarStressChartFromOrderedActivities(
    const ActivityList& activities, int chartType, int valueType, const Activity* firstVisibleActivity,
    const Activity* lastVisibleActivity, qint64 forecastDays, std::optional<Date>& firstDateInTimeline)
{
    // Checked before the window members are set, so a wrong type leaves them untouched.
    if (!isStressChartType(chartType))
        platform::raiseAssertion(QStringLiteral("Must be called with stress related chart types!"));
    // The visible window is kept in members only for this call, and buildStressChartPoints reads
    // it from there.
    m_firstVisibleActivityInStressChart = firstVisibleActivity;
    m_lastVisibleActivityInStressChart = lastVisibleActivity;
    // The guard's destructor clears both members on every way out of this method, including an
    // exception from the chart build, so a later call never starts with the old window.
    struct ClearVisibleWindow {
        TarvikDataCruncher* cruncher;
        ~ClearVisibleWindow()
        {
            cruncher->m_firstVisibleActivityInStressChart = nullptr;
            cruncher->m_lastVisibleActivityInStressChart = nullptr;
        }
    } clear{this};

    CalendarChartRequest request;
    request.chartType = chartType;
    request.chartValueType = valueType;
    // Stress is computed per day, and empty days get NaN values instead of being skipped.
    request.interval = PVSummaryIntervalDaily;
    request.useNaNValuesForEmptyIntervals = true;
    // A negative forecast is clamped to zero before the extra range is added, for example 14 days
    // gives 15 additional end ranges and -3 gives 1.
    request.numberOfAdditionalEndRanges = std::max<qint64>(forecastDays, 0) + 1;
    CalendarChartLegend legend;
    std::optional<QZChartPoints> points = calendarChartPointsFromOrderedActivities(activities, request, legend);
    // firstDateInTimeline is left as the caller passed it when no points are produced.
    if (points)
        firstDateInTimeline = legend.firstDateInTimeline;
    return points;
}

void TarvikDataCruncher::buildStressChartPoints(QZChartPoints& results, const TarvikHistoryDateRanges& ranges,
                                                int chartType, int valueType, bool addForecastPoints,
                                                const Calendar& calendar)
{
    // Reset even when there are no ranges, so an empty chart never keeps the previous split value.
    m_lastSplitValue = 0.0;
    if (ranges.empty())
        return;
    // Both averages start at zero, so they ramp up over the first weeks of history instead of
    // starting at the first day's load.
    double longTerm = 0.0;
    double shortTerm = 0.0;
    // The values of the last seven days, for deltas against a week ago.
    std::array<double, kDeltaDays> longTermRing{};
    // Until seven ranges have passed, a slot still holds zero, and a delta then equals the value
    // itself.
    std::array<double, kDeltaDays> shortTermRing{};
    size_t ringPosition = 0;
    // With no first visible activity, every range is emitted; otherwise earlier ranges still warm
    // up the averages but produce no points.
    bool visible = !m_firstVisibleActivityInStressChart;
    // When forecast points are wanted, the loop runs past the last visible activity to the end of
    // the ranges.
    const bool stopsAtLastVisible = !addForecastPoints && m_lastVisibleActivityInStressChart;
    results.reserve(results.size() + ranges.size());
    // Reused for every range, and each branch below assigns it completely.
    std::vector<std::optional<double>> values;

    for (const TarvikHistoryDateRange& range : ranges) {
        double load = 0.0;
        bool lastRange = false;
        for (const Activity* activity : range.activities) {
            load += loadOf(*activity);
            // The whole range holding the first visible activity is emitted, including load from
            // activities listed before it.
            if (!visible && activity == m_firstVisibleActivityInStressChart)
                visible = true;
            // Also when the window is that one activity, so that it ends there.
            if (visible && stopsAtLastVisible && activity == m_lastVisibleActivityInStressChart)
                lastRange = true;
        }
        // Exponential smoothing: a 100 load day after zero history gives a long-term average of
        // about 2.35 and a short-term average of about 13.31.
        longTerm += (load - longTerm) * kLongTermFactor;
        shortTerm += (load - shortTerm) * kShortTermFactor;
        double longValue = longTerm;
        double shortValue = shortTerm;
        // Long-term minus short-term, so after that 100 load day the balance is about -10.96; hard
        // recent days push it below zero.
        double balance = longTerm - shortTerm;
        // The slot at ringPosition still holds the averages from seven ranges ago, because it is
        // overwritten only after this read.
        if (valueType == PVChartValueTypeDelta) {
            const double weekAgoLong = longTermRing[ringPosition];
            const double weekAgoShort = shortTermRing[ringPosition];
            longValue -= weekAgoLong;
            shortValue -= weekAgoShort;
            // The week-ago balance is rebuilt from the stored averages, since only the averages
            // are kept in the ring.
            balance -= weekAgoLong - weekAgoShort;
        }

        // The combined chart has no forecast split; its three values always form one point.
        if (chartType == PVChartTypeCS) {
            values = {longValue, shortValue, balance};
        } else {
            double value = 0.0;
            if (chartType == PVChartTypeLTS)
                value = longValue;
            else if (chartType == PVChartTypeSTS)
                value = shortValue;
            else if (chartType == PVChartTypeSB)
                value = balance;
            else
                platform::raiseAssertion(QStringLiteral(
                    "Illegal chart type: Only PVLTSChartType, PVSTSChartType, PVSBChartType allowed here"));
            // The forecast is drawn as a second series.
            if (!addForecastPoints)
                values = {value};
            else if (range.forecastRange)
                values = {kStressNaN, value};
            else
                values = {value, kStressNaN};
        }
        // Hidden ranges still advanced the averages above, so the first visible point already
        // carries the earlier history.
        if (visible)
            addHistoryStressValues(values, results, range.startDate, range.endDate, calendar);

        // Written after the delta read, so the same slot serves as this range's "week ago" value
        // seven ranges from now.
        longTermRing[ringPosition] = longTerm;
        shortTermRing[ringPosition] = shortTerm;
        // Leaving before the position advances ends the chart at the range holding the last
        // visible activity.
        if (lastRange)
            break;
        ringPosition = (ringPosition + 1) % kDeltaDays;
    }
}

std::shared_ptr<QZChartPoint> TarvikDataCruncher::addHistoryStressValues(const std::vector<std::optional<double>>& values,
                                                                         QZChartPoints& results, Date startDate,
                                                                         Date endDate, const Calendar& calendar)
{
    // The point's width is one calendar day measured through the calendar, not a fixed number of
    // seconds.
    const double day = calendar.dateByAddingUnit(platform::CalendarUnitDay, 1, startDate).timeIntervalSinceDate(startDate);
    // The point has no label; its start and end are whole seconds since the reference date, with
    // any fraction cut off by the cast.
    auto point = QZChartPoint::chartDataPointWithValues(values, QString(), day,
                                                        qint64(startDate.timeIntervalSinceReferenceDate()),
                                                        qint64(endDate.timeIntervalSinceReferenceDate()));
    results.push_back(point);
    return point;
}
