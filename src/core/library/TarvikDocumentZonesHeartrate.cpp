/*
 * Converts heart-rate bounds between the three options and gives the factors that turn stored
 * bounds into chart values. heartRatesOf reads the maximum and resting rates from a log item.
 * convertHeartrateZonesToOption uses those rates for an exact conversion through convertBounds
 * when they are usable, and falls back to the option's default bounds when they are not. The set's
 * option is recorded only after the bounds change. The factor methods map a stored bound to beats
 * per minute or to a chart value per activity.
 */
#include "src/core/library/TarvikDocumentZones.h"

#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/model/Activity.h"

#include "framework/common/ChartTypes.h"
#include "platform/core/NotificationCenter.h"

#include <cmath>

using Zones = TarvikDocumentZones;

namespace {

struct HeartRates {
    double maximum = 0.0; // M
    double resting = 0.0; // R; absent values read 0
};

// A null item gives 0 for both rates. That makes a conversion fall back to the defaults and gives
// heart-rate factors of 0.
HeartRates heartRatesOf(const TarvikAthleteWeightHistoryItem* item)
{
    if (!item)
        return {};
    return {item->maximumHeartrate().toDouble(), item->restingHeartrate().toDouble()};
}

} // namespace

void Zones::convertHeartrateZonesToOption(qint64 option, const TarvikAthleteWeightHistoryItem* item)
{
    // A set that is not of heart rate is left alone, and no notification is posted for it.
    if (option == m_zonesOptions || m_type != PVChartTypeHeartRate)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.post(kTarvikDocumentZonesWillChangeZonesOptionsNotificationName, this);
    const HeartRates rates = heartRatesOf(item);
    // Resting above 0 and maximum above resting keep the reserve positive, so no conversion
    // divides by zero. Example: maximum 190, resting 50, reserve 140.
    if (rates.resting > 0.0 && rates.maximum > rates.resting)
        convertBounds(m_zonesOptions, option, rates.maximum, rates.resting);
    else
        setDefaultHeartrateBounds(option);
    // The new option's value rules are taken only after the bounds are in that option. The
    // did-change notification follows both.
    setZonesOptions(option);
    center.post(kTarvikDocumentZonesDidChangeZonesOptionsNotificationName, this);
}

void Zones::convertBounds(qint64 from, qint64 to, double maximum, double resting)
{
    // new bound = (bound × scale + offset) ÷ divisor
    struct Conversion {
        double scale;
        double offset;
        double divisor;
    };
    // Example with maximum 190 and resting 50: from % max to absolute, 0.60 × 190 = 114 bpm. From
    // % reserve to % max, (0.46 × 140 + 50) ÷ 190 ≈ 0.602.
    const double reserve = maximum - resting;
    std::optional<Conversion> conversion;
    if (from == TarvikZonesOptionPercentOfMaximum && to == TarvikZonesOptionAbsolute)
        conversion = Conversion{maximum, 0.0, 1.0};
    else if (from == TarvikZonesOptionPercentOfReserve && to == TarvikZonesOptionAbsolute)
        conversion = Conversion{reserve, resting, 1.0};
    else if (from == TarvikZonesOptionAbsolute && to == TarvikZonesOptionPercentOfMaximum)
        conversion = Conversion{1.0, 0.0, maximum};
    else if (from == TarvikZonesOptionAbsolute && to == TarvikZonesOptionPercentOfReserve)
        conversion = Conversion{1.0, -resting, reserve};
    else if (from == TarvikZonesOptionPercentOfMaximum && to == TarvikZonesOptionPercentOfReserve)
        conversion = Conversion{maximum, -resting, reserve};
    else if (from == TarvikZonesOptionPercentOfReserve && to == TarvikZonesOptionPercentOfMaximum)
        conversion = Conversion{reserve, resting, maximum};
    // Returns without touching the bounds when no pair matches, such as equal or unknown options,
    // or when scale ÷ divisor is exactly 1.
    if (!conversion || conversion->scale / conversion->divisor == 1.0)
        return;
    const bool absolute = to == TarvikZonesOptionAbsolute;
    for (const ZoneRef& zone : std::as_const(m_items)) {
        // Every stored zone is converted, including those above the top zone, so a set grown later
        // holds bounds in the same option.
        const double bound = (zone->maxValue() * conversion->scale + conversion->offset) / conversion->divisor;
        // Whole beats; std::round takes halves away from zero.
        zone->setMaxValue(absolute ? std::round(bound) : bound);
    }
}

double Zones::heartrateFactorWithHistoryItem(const TarvikAthleteWeightHistoryItem* item, double* addConstant) const
{
    if (m_type != PVChartTypeHeartRate)
        return 0.0;
    const HeartRates rates = heartRatesOf(item);
    double factor = 0.0;
    double constant = 0.0;
    // Example for % reserve with maximum 190 and resting 50: factor 140 and constant 50, so a
    // stored 0.46 becomes 0.46 × 140 + 50 = 114.4 bpm. An unknown option returns 0 and leaves the
    // constant unwritten.
    switch (m_zonesOptions) {
    case TarvikZonesOptionAbsolute: factor = 1.0; break;
    case TarvikZonesOptionPercentOfReserve:
        factor = rates.maximum - rates.resting;
        constant = rates.resting;
        break;
    case TarvikZonesOptionPercentOfMaximum: factor = rates.maximum; break;
    default: return 0.0;
    }
    if (addConstant)
        *addConstant = constant;
    return factor;
}

double Zones::zonesValueFactorForActivity(const Activity& activity, const TarvikAthlete* athlete,
                                          double* addConstant) const
{
    if (m_type == PVChartTypeSpeed) {
        // Stored in m/s, charted in km/h.
        if (addConstant)
            *addConstant = 0.0;
        return 3.6;
    }
    // Types that need no heart rates return 1 without writing the constant.
    if (m_type != PVChartTypeHeartRate && m_type != PVChartTypeTrimp && m_type != PVChartTypeHeartRatePercentHRmax)
        return 1.0;
    const TarvikAthlete::ItemRef item = athlete ? athlete->historyItemForDate(activity.date(), true) : nullptr;
    if (!item)
        return 1.0;
    if (m_type == PVChartTypeHeartRate)
        return heartrateFactorWithHistoryItem(item.get(), addConstant);
    const HeartRates rates = heartRatesOf(item.get());
    // TRIMP gets the heart-rate reserve and % HRmax gets the maximum. The constant stays unwritten
    // for both.
    return m_type == PVChartTypeTrimp ? rates.maximum - rates.resting : rates.maximum;
}
