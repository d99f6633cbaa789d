/*
 * Implements AppPreferences' unit settings. Each boolean setter sets or clears one bit of
 * unitOptions, and each unit-name getter picks one of two localized keys by one of those booleans.
 * addUnitKeys registers the flag properties and the name getters with the key table. The varying
 * names are declared as depending on unitOptions, the value every flag setter changes when its bit
 * changes.
 */
#include "framework/common/AppPreferences.h"

#include "platform/core/Localization.h"

namespace {

// Chooses the metric or the other key by the flag and returns the text that platform::localized
// gives for it.
QString unitName(bool metric, const char* metricKey, const char* otherKey)
{
    return platform::localized(QString::fromLatin1(metric ? metricKey : otherKey));
}

} // namespace

// Sets or clears the bits of flag, e.g. options 0b101 with flag 0b010 and value true give 0b111;
// setUnitOptions is called only when the result differs, so an unchanged setting leaves
// unitOptions untouched.
void AppPreferences::setUnitOptionFlag(qint64 flag, bool value)
{
    const qint64 options = value ? (m_unitOptions | flag) : (m_unitOptions & ~flag);
    if (options != m_unitOptions)
        setUnitOptions(options);
}

// Each setter announces its own key and, when the bits change, unitOptions.
#define TARVIK_UNIT_SETTER(Name, key, flag)                 \
    void AppPreferences::set##Name(bool value)              \
    {                                                       \
        willChangeValueForKey(QStringLiteral(#key));        \
        setUnitOptionFlag(flag, value);                     \
        didChangeValueForKey(QStringLiteral(#key));         \
    }
// Each line expands into one setter; the second argument becomes the announced key string, so it
// has to match the key registered in addUnitKeys.
TARVIK_UNIT_SETTER(MetricUnitsForDistance, metricUnitsForDistance, UnitOptionDistance)
TARVIK_UNIT_SETTER(MetricUnitsForSpeed, metricUnitsForSpeed, UnitOptionSpeed)
TARVIK_UNIT_SETTER(MetricUnitsForElevation, metricUnitsForElevation, UnitOptionElevation)
TARVIK_UNIT_SETTER(MetricUnitsForTemperature, metricUnitsForTemperature, UnitOptionTemperature)
TARVIK_UNIT_SETTER(MetricUnitsForWeight, metricUnitsForWeight, UnitOptionWeight)
TARVIK_UNIT_SETTER(DhmsUnitsForTimeIntervals, dhmsUnitsForTimeIntervals, UnitOptionTimeIntervalDays)
TARVIK_UNIT_SETTER(MetricUnitsForBodySize, metricUnitsForBodySize, UnitOptionBodySize)
TARVIK_UNIT_SETTER(MetricUnitsForSwimDistance, metricUnitsForSwimDistance, UnitOptionSwimDistance)
TARVIK_UNIT_SETTER(MetricUnitsForCholesterol, metricUnitsForCholesterol, UnitOptionCholesterol)
TARVIK_UNIT_SETTER(MetricUnitsForBloodSugar, metricUnitsForBloodSugar, UnitOptionBloodSugar)
#undef TARVIK_UNIT_SETTER

QString AppPreferences::distanceUnitName() const { return unitName(metricUnitsForDistance(), "UNIT:km", "UNIT:mi."); }
// Small distances follow the elevation setting, not the distance one.
QString AppPreferences::smallDistanceUnitName() const { return unitName(metricUnitsForElevation(), "UNIT:m", "UNIT:ft"); }
QString AppPreferences::swimDistanceUnitName() const { return unitName(metricUnitsForSwimDistance(), "UNIT:m", "UNIT:yd"); }
// Both keys are the same, so the nautical names never change with the settings, which is why
// addUnitKeys registers them without the unitOptions dependency.
QString AppPreferences::nauticalDistanceUnitName() const { return unitName(true, "UNIT:nmi", "UNIT:nmi"); }
QString AppPreferences::speedUnitName() const { return unitName(metricUnitsForSpeed(), "UNIT:km/h", "UNIT:mph"); }
QString AppPreferences::nauticalSpeedUnitName() const { return unitName(true, "UNIT:kn", "UNIT:kn"); }
QString AppPreferences::paceUnitName() const { return unitName(metricUnitsForSpeed(), "UNIT:min/km", "UNIT:min/mi."); }
QString AppPreferences::swimPaceUnitName() const { return unitName(metricUnitsForSwimDistance(), "UNIT:min/100m", "UNIT:min/100yd"); }
QString AppPreferences::shortPaceUnitName() const { return unitName(metricUnitsForSpeed(), "UNIT:m/km", "UNIT:m/mi."); }
QString AppPreferences::temperatureUnitName() const { return unitName(metricUnitsForTemperature(), "UNIT:\\U2103", "UNIT:\\U2109"); }
QString AppPreferences::weightUnitName() const { return unitName(metricUnitsForWeight(), "UNIT:kg", "UNIT:lbs"); }
QString AppPreferences::timeIntervalUnitName() const { return unitName(dhmsUnitsForTimeIntervals(), "UNIT:d:h:m:s", "UNIT:h:m:s"); }
QString AppPreferences::bodySizeUnitName() const { return unitName(metricUnitsForBodySize(), "UNIT:cm", "UNIT:ft/in"); }
QString AppPreferences::cholesterolUnitName() const { return unitName(metricUnitsForCholesterol(), "UNIT:mmol/l", "UNIT:mg/dl"); }
QString AppPreferences::bloodSugarUnitName() const { return unitName(metricUnitsForBloodSugar(), "UNIT:mmol/l", "UNIT:mg/dl"); }

void AppPreferences::addUnitKeys(platform::KeyTableBuilder<AppPreferences>& b)
{
    using P = AppPreferences;
    // The whole bit set is readable and writable as one property; the flag properties below give
    // access to its single bits by name.
    b.property(QStringLiteral("unitOptions"), &P::unitOptions, &P::setUnitOptions);
    b.property(QStringLiteral("metricUnitsForDistance"), &P::metricUnitsForDistance, &P::setMetricUnitsForDistance);
    b.property(QStringLiteral("metricUnitsForSpeed"), &P::metricUnitsForSpeed, &P::setMetricUnitsForSpeed);
    b.property(QStringLiteral("metricUnitsForElevation"), &P::metricUnitsForElevation, &P::setMetricUnitsForElevation);
    b.property(QStringLiteral("metricUnitsForTemperature"), &P::metricUnitsForTemperature, &P::setMetricUnitsForTemperature);
    b.property(QStringLiteral("metricUnitsForWeight"), &P::metricUnitsForWeight, &P::setMetricUnitsForWeight);
    b.property(QStringLiteral("dhmsUnitsForTimeIntervals"), &P::dhmsUnitsForTimeIntervals, &P::setDhmsUnitsForTimeIntervals);
    b.property(QStringLiteral("metricUnitsForBodySize"), &P::metricUnitsForBodySize, &P::setMetricUnitsForBodySize);
    b.property(QStringLiteral("metricUnitsForSwimDistance"), &P::metricUnitsForSwimDistance, &P::setMetricUnitsForSwimDistance);
    b.property(QStringLiteral("metricUnitsForCholesterol"), &P::metricUnitsForCholesterol, &P::setMetricUnitsForCholesterol);
    b.property(QStringLiteral("metricUnitsForBloodSugar"), &P::metricUnitsForBloodSugar, &P::setMetricUnitsForBloodSugar);

    // Every name that varies with a setting is listed here so that each gets the same dependency;
    // the two nautical names are left out because they do not vary.
    const std::pair<const char*, QString (P::*)() const> names[] = {
        {"distanceUnitName", &P::distanceUnitName},       {"smallDistanceUnitName", &P::smallDistanceUnitName},
        {"swimDistanceUnitName", &P::swimDistanceUnitName}, {"speedUnitName", &P::speedUnitName},
        {"paceUnitName", &P::paceUnitName},               {"swimPaceUnitName", &P::swimPaceUnitName},
        {"shortPaceUnitName", &P::shortPaceUnitName},     {"temperatureUnitName", &P::temperatureUnitName},
        {"weightUnitName", &P::weightUnitName},           {"timeIntervalUnitName", &P::timeIntervalUnitName},
        {"bodySizeUnitName", &P::bodySizeUnitName},       {"cholesterolUnitName", &P::cholesterolUnitName},
        {"bloodSugarUnitName", &P::bloodSugarUnitName},
    };
    for (const auto& [key, getter] : names) {
        b.readOnly(QString::fromLatin1(key), getter);
        // Each name depends on unitOptions rather than on its own flag key, so a change made
        // through setUnitOptions directly also counts for the names.
        b.dependsOn(QString::fromLatin1(key), {QStringLiteral("unitOptions")});
    }
    b.readOnly(QStringLiteral("nauticalDistanceUnitName"), &P::nauticalDistanceUnitName);
    b.readOnly(QStringLiteral("nauticalSpeedUnitName"), &P::nauticalSpeedUnitName);
}
