/*
 * Formats measured values as localized text. Each class converts the model number with its
 * superclass's displayValue, then fills a localized format with that number and a unit name from
 * the shared preferences. An absent number gives an invalid result instead of text. Pace takes its
 * superclass's text and only appends the short pace unit.
 */
#include "framework/common/transformers/DisplayValueTransformers.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/NumberConversion.h"
#include "platform/core/Localization.h"

using platform::localizedFormat;
namespace tf = platform::transformer;

namespace {

const AppPreferences& preferences()
{
    return AppPreferences::sharedPreferences();
}

// The converted number filled into the format with the unit name; nil stays nil.
template <class Transformer>
QVariant formatConverted(const Transformer& transformer, const QVariant& value, const QString& key, const QString& unitName)
{
    const std::optional<double> number = tf::numberInput(value);
    if (!number)
        return {};
    return localizedFormat(key, transformer.displayValue(*number), unitName);
}

} // namespace

QVariant DistanceDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    // integralOnly picks whole or two-decimal output. For example, 1234 m in metric shows as 1 or
    // 1.23 before the unit name.
    const QString key = m_integralOnly ? QStringLiteral("METR-DIST:%.0f\\U200A%@") : QStringLiteral("METR-DIST:%.2f\\U200A%@");
    // Only the nautical flag changes the unit name here, while the number conversion follows every
    // flag of DistanceValueTransformer.
    const QString unit = usesNauticalUnits() ? preferences().nauticalDistanceUnitName() : preferences().distanceUnitName();
    return formatConverted(*this, value, key, unit);
}

QVariant SpeedDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const QString unit = usesNauticalUnits() ? preferences().nauticalSpeedUnitName() : preferences().speedUnitName();
    return formatConverted(*this, value, QStringLiteral("METR-SPEED:%.1f\\U200A%@"), unit);
}

QVariant PaceDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    // An invalid pace from the superclass stays invalid instead of being put into the format.
    const QVariant pace = PaceValueTransformer::transformedValue(value);
    if (!pace.isValid())
        return {};
    return localizedFormat(QStringLiteral("METR-PACE:%@\\U200A%@"), pace.toString(), preferences().shortPaceUnitName());
}

QVariant GradientDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> fraction = tf::numberInput(value);
    if (!fraction)
        return {};
    // The fraction is shown as a percentage with one decimal: 0.053 gives 5.3 and a percent sign.
    // The %% in the key is the literal sign.
    return localizedFormat(QStringLiteral("METR-GRAD:%.1f\\U200A%%"), displayValue(*fraction));
}

QVariant SmallDistanceDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    return formatConverted(*this, value, QStringLiteral("METR-SDIST:%.0f\\U200A%@"), preferences().smallDistanceUnitName());
}

QVariant RoundingPercentDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> fraction = tf::numberInput(value);
    if (!fraction)
        return {};
    // For rounding classes the rounding happens in displayValue, and integer display then
    // truncates. So 0.856 becomes 86 and prints as 86, while an integer percentage of 85.7 prints
    // 85.
    const double percent = displayValue(*fraction);
    if (m_displayAsInteger)
        return localizedFormat(QStringLiteral("METR-PERCENT:%ld\\U200A%%"), truncatedInteger(percent));
    return localizedFormat(QStringLiteral("METR-HR:%.1f\\U200A%%"), percent);
}

QVariant EnergyDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> joules = tf::numberInput(value);
    if (!joules)
        return {};
    // 12345 J shows as 12 kJ. The unit is fixed in the key and is not read from the preferences.
    return localizedFormat(QStringLiteral("METR-ENE:%.0f\\U200AkJ"), displayValue(*joules));
}

QVariant WeightDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    return formatConverted(*this, value, QStringLiteral("METR-WEIGHT:%.1f\\U200A@%"), preferences().weightUnitName());
}

QVariant TemperatureDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    return formatConverted(*this, value, QStringLiteral("METR-TEMP:%.1f\\U200A%@"), preferences().temperatureUnitName());
}

QVariant CholesterolDensityDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    return formatConverted(*this, value, QStringLiteral("METR-CHOL:%.1f\\U200A%@"), preferences().cholesterolUnitName());
}

QVariant CholesterolTriglycerideDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    // This uses the same format key as the density class; only the superclass's conversion factor
    // differs.
    return formatConverted(*this, value, QStringLiteral("METR-CHOL:%.1f\\U200A%@"), preferences().cholesterolUnitName());
}

QVariant BloodSugarDisplayValueTransformer::transformedValue(const QVariant& value) const
{
    return formatConverted(*this, value, QStringLiteral("METR-GLUC:%.1f\\U200A%@"), preferences().bloodSugarUnitName());
}
