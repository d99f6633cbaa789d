/*
 * Estimates an athlete's age, maximum and resting heart rates and daily basal and active metabolic
 * rates, and writes them into log entries where an entry lacks them or the caller asks to
 * overwrite. Heart rates follow an age formula, and checkMaximumHeartrates flags logged maxima
 * under 85 % of it. The basal rate tries the lean-mass, Mifflin-St Jeor and Harris-Benedict
 * formulas in turn, then a weight-only rule. The active rate multiplies the basal rate by a factor
 * from recent activity hours.
 */
#include "src/core/library/TarvikAthlete.h"

#include "src/core/model/Activity.h"

#include "framework/common/DateAdditions.h"

#include <cmath>

using platform::Date;
using Athlete = TarvikAthlete;

namespace {

// 365.25 days of 86400 seconds, so an interval of 63115200 seconds reads as 2.0 years.
constexpr double kSecondsPerYear = 31557600.0;

} // namespace

// ---- ages ----

double Athlete::ageSince(std::optional<Date> date)
{
    // Years from the date up to now; an absent date gives 0 rather than an empty value.
    return date ? Date::now().timeIntervalSinceDate(*date) / kSecondsPerYear : 0.0;
}

std::optional<qint64> Athlete::currentAgeInt() const
{
    return m_birthDay ? std::optional(qint64(currentAge())) : std::nullopt;
}

double Athlete::ageInYearsOn(std::optional<Date> date) const
{
    return date && m_birthDay ? approximateTimeIntervalInYearsSinceDate(*date, *m_birthDay) : 0.0;
}

// ---- heart rates ----

qint64 Athlete::calculateMaxHeartrateForAge(double age)
{
    // About 201.6 - 0.36 a; evaluated in exactly this order so that the truncated result
    // stays the same at every age.
    const double p = (-4.0 * age) / 1000.0 * 0.0006;
    const double q = ((0.112 * age + (0.119 * age + 199.1)) + 0.0) + 2.468;
    // The coefficients sum to -0.36 a and the constants to 201.568; at age 40 r is 187.1679,
    // truncated to 187.
    const double r = -0.591 * age + (p + q);
    return std::isfinite(r) ? qint64(std::trunc(r)) : 0;
}

void Athlete::calculateHeartratesForItem(Item& item, double age) const
{
    if (!item.date() || !m_birthDay)
        return;
    const qint64 maximum = calculateMaxHeartrateForAge(age);
    // Rejects estimates below 21, which the formula reaches only for ages above about 501.6 or for
    // a non-finite age.
    if (maximum < 21)
        return;
    // Only empty values are filled; the resting rate is a third of the maximum, so 187 gives 61.
    if (item.maximumHeartrate().toInteger() == 0)
        item.setMaximumHeartrate(maximum);
    if (item.restingHeartrate().toInteger() == 0)
        item.setRestingHeartrate(qint64(std::trunc(double(maximum) * 0.33)));
}

void Athlete::calculateHeartratesForItems(const ItemList& items) const
{
    if (!m_birthDay)
        return;
    for (const ItemRef& item : items)
        calculateHeartratesForItem(*item);
}

bool Athlete::checkMaximumHeartrates(bool remove)
{
    // Without a birthday no age, so no limit: nothing is implausible.
    if (!m_birthDay)
        return false;
    bool implausible = false;
    for (const ItemRef& item : std::as_const(m_weightHistory)) {
        if (!item->maximumHeartrate() || !item->date())
            continue;
        const qint64 maximum = calculateMaxHeartrateForAge(ageInYearsOn(item->date()));
        if (maximum <= 0)
            continue;
        const qint64 limit = qint64(std::trunc(double(maximum) * 0.85));
        // Example: at age 40 the limit is trunc(187 × 0.85) = 158, so a logged 150 is implausible
        // while 160 passes.
        if (limit >= 20 && item->maximumHeartrate().toInteger() < limit) {
            implausible = true;
            if (remove)
                item->setMaximumHeartrate({});
        }
    }
    return implausible;
}

// ---- metabolic rates ----

double Athlete::totalActiveHoursInActivities(const Activities& activities)
{
    double seconds = 0.0;
    for (const platform::Ref<Activity>& activity : activities)
        seconds += activity->duration().value_or(0.0);
    return seconds / 3600.0;
}

double Athlete::activityIntensityRatingFactorForDate(std::optional<Date> date, const Activities& activities)
{
    // Without a date the list stays empty and the factor is the base 1.2.
    Activities recent;
    if (date) {
        const Date weekBefore = dateBySubtractingUnits(*date, DateUnitDays, -7);
        for (const platform::Ref<Activity>& activity : activities)
            if (activity->date() && *activity->date() >= weekBefore && *activity->date() <= *date)
                recent.append(activity);
    }
    // Six active hours give 1.2 + 0.7 × 6 / 12 = 1.55; twelve hours give 1.9.
    return 1.2 + 0.7 * totalActiveHoursInActivities(recent) / 12.0;
}

void Athlete::calculateMetabolicRatesForItem(Item& item, unsigned options, bool overwrite, double activityLevelFactor,
                                             const Activities& activities) const
{
    const double w = item.weight().toDouble();
    if (w == 0.0)
        return;
    // m_size times 100; zero when unset, which rules out both height-based formulas.
    const double h = m_size.value_or(0.0) * 100.0;
    const double a = ageInYearsOn(item.date());
    const double f = item.bodyFatPercent().toDouble();
    double basal = 0.0;
    if (options & TarvikMetabolicCalculationCunningham) {
        double x = f / 100.0;
        // A NaN or above-100 % fat share counts as all fat, which leaves basal at 0 so the next
        // formula runs; 70 kg at 20 % gives 0.8 × 70 × 21.6 + 360 = 1569.6.
        if (std::isnan(x) || x > 1.0)
            x = 1.0;
        if (x > 0.0)
            basal = (1.0 - x) * w * 21.6 + 360.0;
    }
    // Without a fat percentage the lean-mass formula cannot run; Mifflin-St Jeor stands in.
    if (a > 0.0 && h > 0.0 && (options & (TarvikMetabolicCalculationMifflinStJeor | TarvikMetabolicCalculationCunningham))
        && basal == 0.0) {
        // Gender 0 adds 5, 1 subtracts 161, any other adds nothing; 30 years, 180 cm, 70 kg and
        // gender 0 give 1681.7.
        const double s = m_gender == 0 ? 5.0 : m_gender == 1 ? -161.0 : 0.0;
        basal = -4.92 * a + (6.25 * h + 9.99 * w) + s;
    }
    if (a > 0.0 && h > 0.0 && (options & TarvikMetabolicCalculationHarrisBenedict) && basal == 0.0) {
        if (m_gender == 1)
            basal = (1.85 * h + (9.563 * w + 655.1)) - 4.676 * a;
        else if (m_gender == 0)
            basal = (5.003 * h + (13.75 * w + 66.5)) - 6.755 * a;
    }
    // The last resort uses weight alone; a gender other than 0 or 1 keeps basal at 0 and the entry
    // is left unchanged.
    if (basal == 0.0) {
        if (m_gender == 1)
            basal = 7.0 * w + 700.0;
        else if (m_gender == 0)
            basal = 10.0 * w + 900.0;
    }
    if (!(basal > 0.0) || !std::isfinite(basal))
        return;
    const double factor =
        activityLevelFactor == 0.0 ? activityIntensityRatingFactorForDate(item.date(), activities) : activityLevelFactor;
    const double active = factor * basal;
    if (overwrite || item.basalMetabolicRate().toInteger() == 0)
        item.setBasalMetabolicRate(qint64(std::round(basal)));
    if (!(active > 0.0) || !std::isfinite(active))
        return;
    if (!overwrite && item.activeMetabolicRate().toInteger() != 0)
        return;
    item.setActiveMetabolicRate(qint64(std::round(active)));
}

void Athlete::calculateMetabolicRatesForItems(const ItemList& items, unsigned options, bool overwrite,
                                              double activityLevelFactor, const Activities& activities) const
{
    for (const ItemRef& item : items)
        calculateMetabolicRatesForItem(*item, options, overwrite, activityLevelFactor, activities);
}
