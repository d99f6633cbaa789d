// Charts of the athlete log: one point per entry over time, values carried across entries
// that lack them, and NaN days through long gaps.
#include "src/core/calc/TarvikDataCruncher.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/DateAdditions.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Exception.h"

#include <cmath>

namespace {

// Quiet NaN marks "no value" in every chart point built here: missing log values, unconvertible
// values and the points that fill gaps.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Whole days between two entries from which the days between get NaN points.
constexpr qint64 kGapDays = 2;

// Truncates the seconds since the reference date toward zero. Points use the result as their start
// and end indexes.
qint64 wholeSeconds(platform::Date date)
{
    return qint64(date.timeIntervalSinceReferenceDate());
}

// Gives nullopt when the key maps to no athlete measure. Otherwise it gives whatever optional the
// entry holds for that measure.
std::optional<double> logValue(const TarvikAthleteWeightHistoryItem& item, const QString& key)
{
    const std::optional<AthleteMeasure> measure = TarvikAthleteWeightHistoryItem::measureForKey(key);
    return measure ? item.value(*measure).optionalDouble() : std::nullopt;
}

// A log value in the chart's unit.
double convertedVital(double value, const QString& key, int chartType, double weightFactor, double bodySize)
{
    using namespace unitfactor;
    // Preferences are read on each call, so a changed unit setting applies to the next value
    // converted.
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    switch (chartType) {
    case PVChartTypeAthleteWeight:
    case PVChartTypeAthleteBone:
    case PVChartTypeAthleteMuscle:
        // Weight-like charts scale by the caller's weightFactor. That factor is 1.0 for metric, so
        // 70 stays 70; otherwise it is the pounds-per-kilogram factor.
        return value * weightFactor;
    case PVChartTypeAthleteBMI:
        // A weight shown as a BMI would be a wrong figure: without a body size there is none.
        return bodySize == 0.0 ? kNaN : value / (bodySize * bodySize);
    case PVChartTypeLTP:
        // A threshold speed of 0 has no pace.
        if (value == 0.0)
            return kNaN;
        // 1000 / value turns a threshold speed into time per 1000 distance units. For example, 4
        // gives 250. Non-metric speed units then scale that by kilometres per mile.
        return 1000.0 / value * (preferences.metricUnitsForSpeed() ? 1.0 : kKilometresPerMile);
    case PVChartTypeAthleteCholesterol:
        // Metric cholesterol passes through unchanged. Otherwise the triglyceride key uses its own
        // mg/mmol factor, and every other key uses the cholesterol factor.
        if (preferences.metricUnitsForCholesterol())
            return value;
        return value * (key == QStringLiteral("cholesterolTriglyceride") ? kTriglycerideMgPerMmol
                                                                          : kCholesterolDensityMgPerMmol);
    case PVChartTypeAthleteBloodSugar:
        return preferences.metricUnitsForBloodSugar() ? value : value * kBloodSugarMgPerMmol;
    case PVChartTypeLTSwimP:
        if (value == 0.0)
            return kNaN;
        // 100 / value gives time per 100 swim-distance units. For example, 2 gives 50. Non-metric
        // units scale it by metres per yard.
        return 100.0 / value * (preferences.metricUnitsForSwimDistance() ? 1.0 : kMetresPerYard);
    case PVChartTypeAthleteHR:
    case PVChartTypeAthleteVO2max:
    case PVChartTypeAthleteIntake:
    case PVChartTypeAthleteFat:
    case PVChartTypeAthleteFatPercent:
    case PVChartTypeAthleteWater:
    case PVChartTypeAthleteMetabolism:
    case PVChartTypeAthleteMetabolicAge:
    case PVChartTypeAthleteVisceralFat:
    case PVChartTypeAthleteVisceralFatPercent:
    case PVChartTypeAthleteSkin:
    case PVChartTypeAthleteBP:
    case PVChartTypeAthleteSleep:
    case PVChartTypeLTPow:
    case PVChartTypeLTTrimp:
    case PVChartTypeAthleteBoneDensity:
    case PVChartTypeAthleteHemoglobinA1c:
        // These chart types are charted in the unit the log stores.
        return value;
    default:
        // Any chart type not listed above, such as an activity chart type, raises an assertion.
        platform::raiseAssertion(QStringLiteral("Illegal chart type: Activity chart types not allowed here"));
    }
}

// The primary value plus numberOfValues - 1 secondary values are all NaN, so a gap point has as
// many values as the entry points beside it. A count of 0 or 1 gives just the primary value.
std::shared_ptr<QZChartPoint> nanPoint(qsizetype numberOfValues, double units, qint64 startIndex, qint64 endIndex)
{
    auto point = QZChartPoint::chartDataPointWithValue(kNaN, QString(), units, startIndex, endIndex);
    for (qsizetype value = 1; value < numberOfValues; ++value)
        point->addSecondaryValue(kNaN);
    return point;
}

} // namespace

// Returns one value per key, in key order. A key the entry lacks takes the last value found for
// that key earlier in this pass (m_lastValidVitals), or else the reference item's value. For
// example, weights 70, missing, 72 chart as 70, 70, 72.
std::vector<double> TarvikDataCruncher::vitalValuesOfItem(const TarvikAthleteWeightHistoryItem& item,
                                                          const QStringList& keys, int chartType, double weightFactor,
                                                          double additionalParameter,
                                                          const TarvikAthleteWeightHistoryItem* referenceItem)
{
    std::vector<double> values;
    values.reserve(size_t(keys.size()));
    for (const QString& key : keys) {
        std::optional<double> value = logValue(item, key);
        if (!value) {
            // A value carried from an earlier entry wins over the reference item. The reference
            // item is used only until some entry has supplied the key.
            if (const auto last = m_lastValidVitals.constFind(key); last != m_lastValidVitals.cend())
                value = *last;
            else if (referenceItem)
                value = logValue(*referenceItem, key);
        }
        // The unconverted value is stored, so a carried value is converted again for each entry
        // that reuses it.
        if (value)
            m_lastValidVitals.insert(key, *value);
        // The chart type is checked for every key, found or not.
        const double converted = convertedVital(value.value_or(kNaN), key, chartType, weightFactor, additionalParameter);
        // A key with no value anywhere stays NaN, whatever the conversion would give.
        values.push_back(value ? converted : kNaN);
    }
    return values;
}

// Appends one point for the entry. Its first value is primary and the rest are secondary. The
// point spans `units` seconds from `date`, and its indexes are the whole seconds at both ends.
void TarvikDataCruncher::addVitalForItem(const TarvikAthleteWeightHistoryItem& item, QZChartPoints& vitals,
                                         platform::Date date, double units, const QStringList& keys, int chartType,
                                         double weightFactor, double additionalParameter,
                                         const TarvikAthleteWeightHistoryItem* referenceItem)
{
    const std::vector<double> values =
        vitalValuesOfItem(item, keys, chartType, weightFactor, additionalParameter, referenceItem);
    // With no keys there is no value for a primary, so no point is added.
    if (values.empty())
        return;
    const qint64 start = wholeSeconds(date);
    auto point = QZChartPoint::chartDataPointWithValue(values.front(), QString(), units, start, start + qint64(units));
    for (size_t value = 1; value < values.size(); ++value)
        point->addSecondaryValue(values[value]);
    vitals.push_back(std::move(point));
}

// Splits the span of totalUnits seconds after fromDate into NaN points that end at calendar-day
// boundaries. For example, from midnight with 216000 s, the points are 86400, 86400 and 43200 s
// wide. Days of other lengths in the calendar give other widths.
void TarvikDataCruncher::fillGapInVitals(QZChartPoints& vitals, qsizetype numberOfValues, platform::Date fromDate,
                                         double totalUnits, const platform::Calendar& calendar)
{
    // A zero or negative span adds no points.
    if (totalUnits <= 0.0)
        return;
    platform::Date from = fromDate;
    // The first boundary is the start of the day after fromDate, so a span starting mid-day gets a
    // shorter first piece.
    platform::Date boundary = calendar.dateByAddingUnit(platform::CalendarUnitDay, 1, startOfDay(from, calendar));
    while (true) {
        const double toBoundary = boundary.timeIntervalSinceDate(from);
        const double width = std::min(toBoundary, totalUnits);
        const qint64 start = wholeSeconds(from);
        vitals.push_back(nanPoint(numberOfValues, width, start, start + qint64(width)));
        // A boundary that does not lie ahead (a damaged calendar) would never end the gap.
        if (toBoundary >= totalUnits || toBoundary <= 0.0)
            return;
        totalUnits -= toBoundary;
        from = boundary;
        boundary = calendar.dateByAddingUnit(platform::CalendarUnitDay, 1, boundary);
    }
}

// Builds one point per dated entry, in m_weightHistory order. Each point reaches the next entry,
// unless they are at least kGapDays calendar days apart. Then the point ends at the start of the
// next day, and NaN day points fill up to the next entry. Returns nullopt when no entry has a
// date.
std::optional<QZChartPoints> TarvikDataCruncher::calendarChartForAthleteHistoryWithChartType(
    int chartType, const QStringList& keys, double additionalParameter,
    const TarvikAthleteWeightHistoryItem* referenceItem, std::optional<platform::Date>& firstDateInTimeline)
{
    // Clearing here keeps values from an earlier chart from being carried into this one.
    m_lastValidVitals.clear();
    const double weightFactor =
        AppPreferences::sharedPreferences().metricUnitsForWeight() ? 1.0 : unitfactor::kPoundsPerKilogram;
    const platform::Calendar calendar = platform::Calendar::current();
    // Entries without a date have no place on a time axis.
    TarvikAthleteWeightHistoryItem::List entries;
    for (const auto& item : m_weightHistory)
        if (item && item->date())
            entries.append(item);
    // firstDateInTimeline is an in/out value. A date the caller already set is kept, and only an
    // unset one takes the first dated entry.
    if (!firstDateInTimeline && !entries.isEmpty())
        firstDateInTimeline = entries.front()->date();

    QZChartPoints vitals;
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const TarvikAthleteWeightHistoryItem& item = *entries[position];
        const platform::Date date = *item.date();
        const platform::Date next =
            position + 1 < entries.size() ? *entries[position + 1]->date() : date.addingTimeInterval(1.0);
        // For example, entries on Monday 08:00 and Wednesday 09:00 are 2 days apart. Monday's
        // point ends at Tuesday 00:00, and NaN points cover Tuesday and Wednesday up to 09:00.
        // Entries 1 day apart give a single point spanning up to the next entry.
        if (calendar.daysFromDate(date, next) < kGapDays) {
            addVitalForItem(item, vitals, date, next.timeIntervalSinceDate(date), keys, chartType, weightFactor,
                            additionalParameter, referenceItem);
            continue;
        }
        const platform::Date dayEnd = startOfNextDay(date, calendar);
        addVitalForItem(item, vitals, date, dayEnd.timeIntervalSinceDate(date), keys, chartType, weightFactor,
                        additionalParameter, referenceItem);
        fillGapInVitals(vitals, keys.size(), dayEnd, next.timeIntervalSinceDate(dayEnd), calendar);
    }
    // Clearing again keeps this pass's values from reaching later charts.
    m_lastValidVitals.clear();
    if (vitals.empty())
        return std::nullopt;
    return vitals;
}

// Builds a one-value, all-NaN timeline for a log with no entries. The first point covers the day
// of `start`. Day points follow from the next day up to today's start, then a one-second point
// ends the timeline. When today's start is not after `end`, fillGapInVitals adds nothing. Unlike
// the history chart, this overwrites firstDateInTimeline.
QZChartPoints TarvikDataCruncher::calendarChartForEmptyAthleteHistory(std::optional<platform::Date>& firstDateInTimeline)
{
    const platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    const platform::Date today = startOfDay(platform::Date::now(), calendar);
    // `start` is today's start passed through dateBySubtractingUnits with a count of -1 months.
    const platform::Date start = dateBySubtractingUnits(today, DateUnitMonths, -1, calendar);
    const platform::Date end = startOfNextDay(start, calendar);
    QZChartPoints points;
    points.push_back(nanPoint(1, end.timeIntervalSinceDate(start), 0, 0));
    fillGapInVitals(points, 1, end, today.timeIntervalSinceDate(end), calendar);
    points.push_back(nanPoint(1, 1.0, 0, 0));
    firstDateInTimeline = start;
    return points;
}
