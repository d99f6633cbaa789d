/*
 * Manages a set of zones for one chart type: the zones, the index of the top zone in use, the zone
 * options, and per-type rules derived from type and options. The rules are minimum gap, integer
 * values, negatives allowed and value transformer, and setZonesParameters refreshes them from type
 * and options. Each zone points back to the set through a raw owner pointer, which copy re-points
 * at the new set. ensureZonesIntegrity recomputes the rules, numbers the zones by position and
 * clamps the top index; setItems numbers nothing. zoneIndexOfValue maps a value to a zone by
 * scanning the bounds below the top zone.
 */
#include "src/core/library/TarvikDocumentZones.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/UnitFactors.h"
#include "framework/common/transformers/ZoneValueTransformers.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <cmath>

using Zones = TarvikDocumentZones;

const platform::KeyTable& Zones::staticKeyTable()
{
    // The type has no setter. numberOfZones observers hear of topZoneIndex changes, and valueUnit
    // observers hear of option changes.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Zones>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("type"), &Zones::type)
            .readOnly(QStringLiteral("items"), &Zones::items)
            .property(QStringLiteral("zonesOptions"), &Zones::zonesOptions, &Zones::setZonesOptions)
            .computed(QStringLiteral("valueTransformer"),
                      [](const Zones& zones) { return QVariant::fromValue(zones.valueTransformer()); })
            .readOnly(QStringLiteral("minimumDifference"), &Zones::minimumDifference)
            .readOnly(QStringLiteral("valueIsInteger"), &Zones::valueIsInteger)
            .readOnly(QStringLiteral("allowsNegativeValues"), &Zones::allowsNegativeValues)
            .property(QStringLiteral("topZoneIndex"), &Zones::topZoneIndex, &Zones::setTopZoneIndex)
            .property(QStringLiteral("numberOfZones"), &Zones::numberOfZones, &Zones::setNumberOfZones)
            .readOnly(QStringLiteral("mirrorNegativeValues"), &Zones::mirrorNegativeValues)
            .readOnly(QStringLiteral("chartTypeDescription"), &Zones::chartTypeDescription)
            .readOnly(QStringLiteral("valueUnit"), &Zones::valueUnit)
            .dependsOn(QStringLiteral("numberOfZones"), {QStringLiteral("topZoneIndex")})
            .dependsOn(QStringLiteral("valueUnit"), {QStringLiteral("zonesOptions")})
            .build();
    return table;
}

// The constructor computes no rules; they appear only after setZonesParameters runs, through
// setZonesOptions or ensureZonesIntegrity.
Zones::TarvikDocumentZones(int type) : m_type(type) {}

Zones::Ref Zones::copy() const
{
    // Each zone is copied and given the new set as owner, so the source set's zones are left
    // untouched.
    auto zones = std::make_shared<Zones>(m_type);
    for (const ZoneRef& zone : m_items) {
        ZoneRef copied = zone->copy();
        copied->setOwner(zones.get());
        zones->m_items.append(std::move(copied));
    }
    zones->m_zonesOptions = m_zonesOptions;
    // These fields are copied without notification; ensureZonesIntegrity then rebuilds the rules
    // and indices for the copy.
    zones->m_topZoneIndex = m_topZoneIndex;
    zones->ensureZonesIntegrity();
    return zones;
}

Zones::ZoneRef Zones::zoneAtIndex(qint64 index) const
{
    // An index outside the list gives null, which setZoneValue and zoneOfValue pass on or ignore.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

void Zones::setItems(const ZoneList& items)
{
    setAndNotify(m_items, items, QStringLiteral("items"));
    // The top index becomes the last position; an empty list passes -1 here, with no clamp.
    setTopZoneIndex(m_items.size() - 1);
}

void Zones::setZonesOptions(qint64 option)
{
    // An unchanged option returns early, so the rules are recomputed only on a real change.
    if (option == m_zonesOptions)
        return;
    setAndNotify(m_zonesOptions, option, QStringLiteral("zonesOptions"));
    setZonesParameters();
}

void Zones::setNumberOfZones(qint64 count)
{
    const qint64 used = std::min<qint64>(count, m_items.size());
    // Never fewer than three zones.
    const qint64 top = used < 4 ? 2 : used - 1;
    // Re-spacing happens only when more zones come into use; shrinking just moves the top index.
    if (top > m_topZoneIndex && !m_items.isEmpty()) {
        // Zones coming back into use may have bounds too close to the ones below; once a
        // shift was needed every later bound moves up by at least as much.
        double shift = 0.0;
        // Walks every zone, and each step compares against the bound already moved below it. For
        // example, with gap 1 and bounds 10, 10.5 and 20, the second bound becomes 11 (shift 0.5)
        // and the third 20.5.
        for (qsizetype i = 1; i < m_items.size(); ++i) {
            const double below = m_items[i - 1]->maxValue() + m_minimumDifference;
            double bound = m_items[i]->maxValue() + shift;
            if (below > bound) {
                shift += below - bound;
                bound = m_items[i]->maxValue() + shift;
            }
            if (shift > 0.0)
                m_items[i]->setMaxValue(bound);
        }
    }
    setTopZoneIndex(top);
}

bool Zones::mirrorNegativeValues() const
{
    // Only gradient sets mirror, so zoneIndexOfValue puts -5 in the same zone as 5.
    return m_type == PVChartTypeGradient;
}

QString Zones::chartTypeDescription() const
{
    return PVLocalizedChartTypeName(m_type);
}

QString Zones::valueUnit() const
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    switch (m_type) {
    case PVChartTypeSpeed: return preferences.speedUnitName();
    case PVChartTypePace: return preferences.paceUnitName();
    case PVChartTypeElevation: return preferences.smallDistanceUnitName();
    case PVChartTypeHeartRate:
        // Any heart-rate option other than absolute or percent of reserve reports the percent of
        // maximum unit.
        return platform::localized(m_zonesOptions == TarvikZonesOptionAbsolute         ? QStringLiteral("UNIT:bpm")
                                   : m_zonesOptions == TarvikZonesOptionPercentOfReserve ? QStringLiteral("UNIT:% HRres")
                                                                                         : QStringLiteral("UNIT:% HRmax"));
    case PVChartTypeCadence: return platform::localized(QStringLiteral("UNIT:rpm"));
    case PVChartTypePower: return platform::localized(QStringLiteral("UNIT:watt"));
    case PVChartTypeGradient: return platform::localized(QStringLiteral("UNIT:%"));
    default: return {};
    }
}

// An index outside the list is ignored.
void Zones::setZoneValue(double value, qint64 index)
{
    if (const ZoneRef zone = zoneAtIndex(index))
        zone->setMaxValue(value);
}

void Zones::reassignZoneColors()
{
    const qint64 top = m_topZoneIndex;
    const qint64 last = m_items.size() - 1;
    for (qint64 i = 0; i <= top && i <= last; ++i) {
        // A set of one zone has nothing to spread: it takes the first colour.
        const double paletteIndex = top > 0 ? std::round(double(i) / double(top) * double(last)) : 0.0;
        m_items[i]->setColor(QZColors::zoneColorWithIndex(int(paletteIndex)));
    }
}

void Zones::ensureZonesIntegrity()
{
    // Rules come first, then numbering, then the clamp. For example, top 7 with five zones becomes
    // 4, and an empty set with top -1 becomes 0.
    setZonesParameters();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i]->setIndex(i);
    qint64 top = m_topZoneIndex;
    if (!m_items.isEmpty())
        top = std::min<qint64>(top, m_items.size() - 1);
    top = std::max<qint64>(top, 0);
    if (top != m_topZoneIndex)
        setTopZoneIndex(top);
}

// A chart type outside the switch leaves all three outputs as the caller passed them.
void Zones::zoneMinDiff(double& minimumDifference, bool& isInteger, bool& allowsNegative) const
{
    struct Rules {
        double minimumDifference;
        bool isInteger;
        bool allowsNegative;
    };
    std::optional<Rules> rules;
    switch (m_type) {
    // The gap is one foot for elevation and one unit for pace, cadence, power and absolute heart
    // rate.
    case PVChartTypeSpeed: rules = Rules{1.0 / 3.6, false, false}; break; // 1 km/h
    case PVChartTypePace: rules = Rules{1.0, true, false}; break;
    case PVChartTypeElevation: rules = Rules{unitfactor::kMetresPerFoot, false, true}; break;
    case PVChartTypeHeartRate:
        rules = m_zonesOptions == TarvikZonesOptionAbsolute ? Rules{1.0, true, false} : Rules{0.01, false, false};
        break;
    case PVChartTypeCadence:
    case PVChartTypePower: rules = Rules{1.0, true, false}; break;
    case PVChartTypeGradient: rules = Rules{0.01, false, false}; break;
    default: break;
    }
    if (!rules)
        return;
    minimumDifference = rules->minimumDifference;
    isInteger = rules->isInteger;
    allowsNegative = rules->allowsNegative;
}

Zones::TransformerRef Zones::valueTransformerForZonesType() const
{
    // Cadence and power have rules but get no transformer, like any unlisted type.
    switch (m_type) {
    case PVChartTypeSpeed: return std::make_shared<ZonesSpeedValueTransformer>();
    case PVChartTypePace: return std::make_shared<ZonesPaceValueTransformer>();
    case PVChartTypeElevation: return std::make_shared<ZonesElevationValueTransformer>();
    case PVChartTypeHeartRate:
        if (m_zonesOptions == TarvikZonesOptionAbsolute)
            return std::make_shared<ZonesHeartrateAbsoluteValueTransformer>();
        return std::make_shared<ZonesHeartratePercentValueTransformer>();
    case PVChartTypeGradient: return std::make_shared<ZonesGradientValueTransformer>();
    default: return nullptr;
    }
}

void Zones::setZonesParameters()
{
    double minimumDifference = 0.0;
    bool isInteger = false;
    bool allowsNegative = false;
    zoneMinDiff(minimumDifference, isInteger, allowsNegative);
    // Each rule is set through setAndNotify, so its observers are told of the change.
    setAndNotify(m_minimumDifference, minimumDifference, QStringLiteral("minimumDifference"));
    setAndNotify(m_valueIsInteger, isInteger, QStringLiteral("valueIsInteger"));
    setAndNotify(m_allowsNegativeValues, allowsNegative, QStringLiteral("allowsNegativeValues"));
    setValueTransformer(valueTransformerForZonesType());
}

qint64 Zones::zoneIndexOfValue(double value) const
{
    // With fewer than two zones the top index is returned whatever the value is; for an empty set,
    // zoneOfValue then gives null.
    if (m_items.size() < 2)
        return m_topZoneIndex;
    if (mirrorNegativeValues())
        value = std::fabs(value);
    // The contiguous run of zones below the top zone whose bounds hold the value; zones
    // that the top index names but the set does not hold are skipped.
    qint64 index = m_topZoneIndex;
    // Starts just below the top zone and stops at the first bound under the value. For example,
    // with bounds 100, 140, 160 and 180 and top 3, the value 150 gives 2, 90 gives 0 and 200 stays
    // at 3.
    for (qint64 i = std::min<qint64>(m_topZoneIndex - 1, m_items.size() - 1); i >= 0; --i) {
        if (m_items[i]->maxValue() >= value)
            index = i;
        else
            break;
    }
    return index;
}

Zones::ZoneRef Zones::zoneOfValue(double value) const
{
    // Null when the index found lies outside the list, as for a top index past the last zone.
    return zoneAtIndex(zoneIndexOfValue(value));
}
