/*
 * Reduces lists of activities or equipment to StatusFigures. Both skip null references and pass
 * each item's distance, duration, ascent, descent and date to a CommonTotals. CommonTotals keeps
 * sums, maxima, counts of items with a positive distance or duration, and the date range.
 * CommonTotals::figures then copies these out with averages. Activities also collect a speed
 * range, calories and a distance-weighted power, while equipment marks speed as absent.
 */
#include "src/core/calc/TarvikDataStatus.h"

#include "src/core/calc/MetricTexts.h"
#include "src/core/library/Equipment.h"
#include "src/core/model/Activity.h"

#include <algorithm>
#include <cmath>

namespace {

// Absent and NaN figures count as 0.
double figure(const std::optional<double>& value)
{
    const double number = value.value_or(0.0);
    return std::isnan(number) ? 0.0 : number;
}

// The sums, maxima, counts and dates that activities and equipment share.
struct CommonTotals {
    double distance = 0, duration = 0, maxDistance = 0, maxDuration = 0, ascent = 0, descent = 0;
    qint64 itemsWithDistance = 0, itemsWithDuration = 0;
    std::optional<platform::Date> oldestDate, newestDate;

    void add(double itemDistance, double itemDuration, double itemAscent, double itemDescent,
             const std::optional<platform::Date>& date)
    {
        distance += itemDistance;
        duration += itemDuration;
        // Absolute values make the input sign irrelevant. Ascents of 120 and −30 sum to 150, and
        // descent is built up as a negative total, e.g. −80.
        ascent += std::abs(itemAscent);
        descent -= std::abs(itemDescent);
        maxDistance = std::max(maxDistance, itemDistance);
        maxDuration = std::max(maxDuration, itemDuration);
        // The comparison adds 1 or 0, counting only items with a positive value.
        itemsWithDistance += itemDistance > 0.0;
        itemsWithDuration += itemDuration > 0.0;
        // A missing date leaves the range unchanged, and the first dated item sets both ends.
        if (date && (!oldestDate || *date < *oldestDate))
            oldestDate = date;
        if (date && (!newestDate || *date > *newestDate))
            newestDate = date;
    }

    StatusFigures figures(qint64 count, const QString& nounKey) const
    {
        StatusFigures result;
        result.numberOfItems = count;
        result.itemNounKey = nounKey;
        result.distance = distance;
        result.duration = duration;
        result.maxDistance = maxDistance;
        result.maxDuration = maxDuration;
        // Averages divide by the items that had a value, not by the item count. For example,
        // distances of 10, 20 and 0 average 15.
        result.avgDistance = itemsWithDistance > 0 ? distance / double(itemsWithDistance) : 0.0;
        result.avgDuration = itemsWithDuration > 0 ? duration / double(itemsWithDuration) : 0.0;
        result.ascent = ascent;
        result.descent = descent;
        result.oldestDate = oldestDate;
        result.newestDate = newestDate;
        return result;
    }
};

} // namespace

StatusFigures TarvikDataStatus::aggregateActivities(const Activities& activities)
{
    CommonTotals totals;
    double minSpeed = StatusFigures::kNoMinimum, maxSpeed = 0.0;
    double minPower = StatusFigures::kNoMinimum, maxPower = 0.0, distancePower = 0.0, powerDistance = 0.0;
    qint64 calories = 0;
    for (const platform::Ref<Activity>& activity : activities) {
        if (!activity)
            continue;
        const double distance = figure(activity->distance());
        totals.add(distance, figure(activity->duration()), figure(activity->ascent()), figure(activity->descent()),
                   activity->date());
        calories += metrictexts::wholeNumber(activity->calories());
        const double speed = figure(activity->averageSpeed());
        // Only positive speeds widen the range. With none, minSpeed stays at kNoMinimum and
        // maxSpeed at 0.
        if (speed > 0.0) {
            minSpeed = std::min(minSpeed, speed);
            maxSpeed = std::max(maxSpeed, speed);
        }
        const double power = figure(activity->averagePower());
        // Power counts only with a distance, because the average is weighted by distance.
        if (distance > 0.0 && power > 0.0) {
            minPower = std::min(minPower, power);
            maxPower = std::max(maxPower, power);
            distancePower += distance * power;
            powerDistance += distance;
        }
    }
    // The count is the list size, with null entries included.
    StatusFigures figures = totals.figures(activities.size(), QStringLiteral("STATUS:Activities"));
    // The average speed is overall distance over overall duration. It is −1 when no duration was
    // summed, which suppresses the speed and pace entries.
    figures.avgSpeed = totals.duration > 0.0 ? totals.distance / totals.duration : -1.0;
    figures.minSpeed = minSpeed;
    figures.maxSpeed = maxSpeed;
    // For example, 10 km at 200 W and 30 km at 100 W give (2000 + 3000) / 40 = 125 W.
    figures.avgPower = powerDistance > 0.0 ? distancePower / powerDistance : 0.0;
    figures.minPower = minPower;
    figures.maxPower = maxPower;
    figures.calories = calories;
    return figures;
}

// Items have no speed, power or calories.
StatusFigures TarvikDataStatus::aggregateEquipment(const EquipmentItems& items)
{
    CommonTotals totals;
    for (const platform::Ref<Equipment>& item : items) {
        if (item)
            totals.add(figure(item->distance()), figure(item->duration()), figure(item->ascent()),
                       figure(item->descent()), item->date());
    }
    StatusFigures figures = totals.figures(items.size(), QStringLiteral("UI-EQ:items"));
    // minPower is never lowered here, so it stays at kNoMinimum and no power entries are built
    // either.
    figures.avgSpeed = -1.0;
    figures.avgPower = -1.0;
    return figures;
}
