/*
 * Formats a pace zone bound, given in seconds per kilometre, as a localized time followed by the
 * short pace unit name, converting it to seconds per mile when speed is not shown in metric units.
 */
#include "framework/common/transformers/ZoneValueTransformers.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Localization.h"

QVariant ZonesPaceValueTransformer::transformedValue(const QVariant& value) const
{
    std::optional<double> bound = platform::transformer::numberInput(value);
    if (!bound)
        return {};
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Seconds per kilometre times kilometres per mile gives seconds per mile.
    if (!preferences.metricUnitsForSpeed())
        *bound *= unitfactor::kKilometresPerMile;
    const QVariant time = TimeIntervalValueTransformer::transformedValue(*bound);
    // Input that is no number, or a time that cannot be formatted, gives an empty QVariant.
    if (!time.isValid())
        return {};
    return platform::localizedFormat(QStringLiteral("METR-PACE:%@\\U200A%@"), time.toString(), preferences.shortPaceUnitName());
}
