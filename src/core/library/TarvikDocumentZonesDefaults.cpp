/*
 * Builds the default zone sets and the default heart-rate bounds. defaultBounds picks a ten-value
 * table by chart type and converts speed, pace and elevation from the units chosen in the app
 * preferences into the stored SI units. zonesForChartType names and colours one zone per bound,
 * hands them to a new set and applies its rules. setDefaultHeartrateBounds writes one heart-rate
 * option's table over the bounds of an existing set. In every table the tenth bound repeats the
 * ninth.
 */
#include "src/core/library/TarvikDocumentZones.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/UnitFactors.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"

#include <array>

using Zones = TarvikDocumentZones;

namespace {

using Bounds = std::array<double, 10>;

// Metres per second in one mile per hour: 20 mph × 0.44704 ≈ 8.94 m/s.
constexpr double kMetresPerSecondPerMph = 0.44704;

// Heart-rate bounds of each option, as fractions or beats per minute.
constexpr Bounds kHeartratePercentOfMaximum{0.60, 0.68, 0.74, 0.79, 0.84, 0.88, 0.91, 0.94, 0.97, 0.97};
constexpr Bounds kHeartratePercentOfReserve{0.46, 0.56, 0.65, 0.71, 0.79, 0.84, 0.88, 0.92, 0.96, 0.96};
constexpr Bounds kHeartrateAbsolute{115, 130, 140, 150, 160, 167, 173, 180, 185, 185};

// Takes the array by value, so the caller's table is left as it is and a scaled copy comes back.
Bounds scaled(Bounds bounds, double factor)
{
    for (double& bound : bounds)
        bound *= factor;
    return bounds;
}

Bounds speedBounds(bool metric)
{
    // Metric bounds are in km/h, so 5 km/h ÷ 3.6 ≈ 1.39 m/s. Imperial bounds are in mph, so 3 mph
    // × 0.44704 ≈ 1.34 m/s.
    return metric ? scaled({5, 10, 15, 20, 25, 30, 40, 50, 60, 60}, 1.0 / 3.6)
                  : scaled({3, 6, 9, 12, 15, 20, 25, 30, 40, 40}, kMetresPerSecondPerMph);
}

// Seconds per kilometre, from 4:00 to 8:00 min/km or 6:00 to 13:00 min/mile.
Bounds paceBounds(bool metric)
{
    if (metric)
        return {240, 270, 300, 330, 360, 390, 420, 450, 480, 480};
    // A pace per mile divided by the kilometres in a mile gives the shorter pace per kilometre
    // that is stored.
    return scaled({360, 390, 420, 480, 540, 600, 660, 720, 780, 780}, 1.0 / unitfactor::kKilometresPerMile);
}

Bounds elevationBounds(bool metric)
{
    // Imperial bounds are in feet and are turned into metres.
    return metric ? Bounds{100, 300, 500, 750, 1000, 1250, 1500, 2000, 2500, 2500}
                  : scaled({500, 1000, 1500, 2000, 3000, 4000, 5000, 6500, 8000, 8000}, unitfactor::kMetresPerFoot);
}

Bounds defaultBounds(int type)
{
    // The preferences are read on every call, so a new default set follows the current unit
    // choice. Sets made earlier keep the bounds they were given.
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    switch (type) {
    case PVChartTypeSpeed: return speedBounds(preferences.metricUnitsForSpeed());
    case PVChartTypePace: return paceBounds(preferences.metricUnitsForSpeed());
    case PVChartTypeElevation: return elevationBounds(preferences.metricUnitsForElevation());
    // Heart-rate defaults are fractions of the maximum, which matches option 0 that a new set
    // starts with.
    case PVChartTypeHeartRate: return kHeartratePercentOfMaximum;
    case PVChartTypeCadence: return {60, 80, 100, 120, 140, 160, 180, 200, 220, 220};
    case PVChartTypePower: return {50, 100, 150, 200, 250, 300, 350, 400, 450, 450};
    case PVChartTypeGradient: return {0.02, 0.04, 0.06, 0.08, 0.10, 0.12, 0.14, 0.16, 0.18, 0.18};
    default: platform::raiseAssertion(QStringLiteral("No zones Definition for value type"));
    }
}

QString zoneName(int number)
{
    return platform::localized(QStringLiteral("Zone %1").arg(number));
}

} // namespace

Zones::Ref Zones::zonesForChartType(int type)
{
    // The bounds are fetched before the set is made, so a type without defaults asserts before any
    // set exists.
    const Bounds bounds = defaultBounds(type);
    auto zones = std::make_shared<Zones>(type);
    // Pace zones run from fast to slow: six names over ten zones, the palette reversed.
    static constexpr std::array<int, 10> kPaceZoneNames{1, 2, 2, 2, 3, 3, 4, 4, 5, 6};
    const bool pace = type == PVChartTypePace;
    ZoneList items;
    for (int n = 1; n <= numberOfZonesInItems(); ++n) {
        // Trace for pace: n = 1 gives name 1 and palette 9, and n = 10 gives name 6 and palette 0.
        // Any other type uses name n and palette n − 1.
        const int name = pace ? kPaceZoneNames[std::size_t(n - 1)] : n;
        const int paletteIndex = pace ? 10 - n : n - 1;
        items.append(TarvikDocumentZone::zoneWithName(zoneName(name), bounds[std::size_t(n - 1)],
                                                      QZColors::zoneColorWithIndex(paletteIndex), zones.get()));
    }
    // setItems makes zone index 9 the top. ensureZonesIntegrity then applies the type's value
    // rules and numbers the zones.
    zones->setItems(items);
    zones->ensureZonesIntegrity();
    return zones;
}

// An unknown option changes nothing. Only the first ten zones get new bounds, so any stored zones
// beyond them keep theirs.
void Zones::setDefaultHeartrateBounds(qint64 option)
{
    const Bounds* bounds = option == TarvikZonesOptionPercentOfMaximum   ? &kHeartratePercentOfMaximum
                           : option == TarvikZonesOptionPercentOfReserve ? &kHeartratePercentOfReserve
                           : option == TarvikZonesOptionAbsolute         ? &kHeartrateAbsolute
                                                                         : nullptr;
    if (!bounds)
        return;
    for (qsizetype i = 0; i < m_items.size() && i < qsizetype(bounds->size()); ++i)
        m_items[i]->setMaxValue((*bounds)[std::size_t(i)]);
}
