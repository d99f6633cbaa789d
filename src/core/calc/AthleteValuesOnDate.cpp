/*
 * Collects an athlete's values for one date: the age; the weight, VO2max and heart rates from a
 * history item, only when the lookup finds one; and the gender with its TRIMP weighting. A null
 * athlete leaves every default.
 */
#include "src/core/calc/AthleteValuesOnDate.h"

#include "src/core/library/TarvikAthlete.h"

AthleteValuesOnDate AthleteValuesOnDate::read(const TarvikAthlete* athlete, std::optional<platform::Date> date)
{
    AthleteValuesOnDate values;
    if (!athlete)
        return values;
    values.age = athlete->ageInYearsOn(date);
    if (const auto item = athlete->historyItemForDate(date, true)) {
        values.weight = item->weight().toDouble();
        values.VO2max = item->VO2max().toInteger();
        values.maximumHeartrate = double(item->maximumHeartrate().toInteger());
        values.restingHeartrate = double(item->restingHeartrate().toInteger());
    }
    values.gender = athlete->gender();
    values.trimpFactor = values.gender == 0 ? 1.92 : 1.67;
    return values;
}
