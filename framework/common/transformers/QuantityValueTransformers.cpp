/*
 * Converts model values in SI units to numbers in the units the shared preferences choose, and
 * back. NumberValueTransformer sends both directions through the virtual displayValue and
 * modelValue, which subclasses implement as matching pairs. Body size instead produces and parses
 * centimetre or feet-and-inch text. The preferences are read on each call, so a changed option
 * affects the next conversion without new instances.
 */
#include "framework/common/transformers/QuantityValueTransformers.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Localization.h"
#include "platform/core/NumberParsing.h"

#include <cmath>

using namespace unitfactor;
using platform::localized;
using platform::NumberParsing::doubleValue;
namespace tf = platform::transformer;

namespace {

const AppPreferences& quantityPreferences()
{
    return AppPreferences::sharedPreferences();
}

} // namespace

QVariant NumberValueTransformer::transformedValue(const QVariant& value) const
{
    // An absent number stays absent in both directions instead of becoming 0.
    const std::optional<double> number = tf::numberInput(value);
    return number ? QVariant(displayValue(*number)) : QVariant();
}

QVariant NumberValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    const std::optional<double> number = tf::numberInput(value);
    return number ? QVariant(modelValue(*number)) : QVariant();
}

// Distance

double DistanceValueTransformer::displayValue(double m) const
{
    // Flag order matters: the small unit wins over swim, and swim wins over nautical. With the
    // small unit flag set, only the elevation option counts.
    if (m_usesSmallUnit)
        return quantityPreferences().metricUnitsForElevation() ? m : m * kFeetPerMetre;
    if (m_usesSwimUnits)
        return quantityPreferences().metricUnitsForSwimDistance() ? m : m * kYardsPerMetre;
    // Nautical miles ignore the metric option: the metres are divided into kilometres, then
    // converted to nautical miles.
    if (m_usesNauticalUnits)
        return m * kNauticalMilesPerKilometre / 1000.0;
    return quantityPreferences().metricUnitsForDistance() ? m / 1000.0 : m * kMilesPerKilometre / 1000.0;
}

double DistanceValueTransformer::modelValue(double value) const
{
    if (m_usesSmallUnit)
        return quantityPreferences().metricUnitsForElevation() ? value : value * kMetresPerFoot;
    if (m_usesSwimUnits)
        return quantityPreferences().metricUnitsForSwimDistance() ? value : value * kMetresPerYard;
    if (m_usesNauticalUnits)
        return value * kKilometresPerNauticalMile * 1000.0;
    // Mirrors displayValue branch by branch, so a round trip with unchanged preferences gives back
    // the metres.
    return quantityPreferences().metricUnitsForDistance() ? value * 1000.0 : value * 1000.0 * kKilometresPerMile;
}

// Body size

QString BodySizeValueTransformer::stringForBodySize(double metres) const
{
    if (quantityPreferences().metricUnitsForBodySize()) {
        const double centimetres = metres * 100.0;
        // 1.8 m gives 180, with or without the cm unit name.
        if (m_useBodySizeUnits)
            return platform::localizedFormat(QStringLiteral("METR-SIZE-METR:%.0f\\U200A%@"), centimetres,
                                             localized(QStringLiteral("UNIT:cm")));
        return platform::localizedFormat(QStringLiteral("METR-SIZE-METR:%.0f"), centimetres);
    }
    const double f = metres * kFeetPerMetre;
    // For example, 5.99 ft is 5 whole feet and 11.88 inches. That rounds to 12, which is carried
    // into 6 feet 0 inches.
    double feet = std::trunc(f);
    double inches = std::round((f - feet) * 12.0);
    if (inches == 12.0) {
        feet += 1.0;
        inches = 0.0;
    }
    // The marks are the modifier prime and double prime characters, which bodySizeForString also
    // accepts.
    return platform::localizedFormat(QStringLiteral("METR-SIZE-IMSYM:%.0f%@ %.0f%@"), feet, QStringLiteral("\u02B9"), inches,
                                     QStringLiteral("\u02BA"));
}

QVariant BodySizeValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> metres = tf::numberInput(value);
    return metres ? QVariant(stringForBodySize(*metres)) : QVariant();
}

namespace {

struct Mark {
    // -1 means not found; findMark returns this default when no candidate matches.
    qsizetype position = -1;
    qsizetype length = 0;
};

// The first of the candidates that occurs in the text.
Mark findMark(const QString& text, const QStringList& candidates)
{
    // Candidates are tried in list order, not by their position in the text. Empty ones are
    // skipped, so an empty translation cannot match at 0.
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const qsizetype position = text.indexOf(candidate);
        if (position >= 0)
            return {position, candidate.size()};
    }
    return {};
}

} // namespace

double BodySizeValueTransformer::bodySizeForString(const QString& text)
{
    if (quantityPreferences().metricUnitsForBodySize())
        return doubleValue(text) / 100.0;
    const Mark feetMark = findMark(text, {localized(QStringLiteral("UNIT:ft")), QStringLiteral("\u02B9"), QStringLiteral("'")});
    const Mark inchMark = findMark(text, {localized(QStringLiteral("UNIT:in")), QStringLiteral("\u02BA"), QStringLiteral("\"")});
    double feet = 0.0;
    // The whole text is read as decimal feet, as in 5.9, in three cases: there is no feet mark,
    // the mark is at the very start, or an inch mark comes no more than one character after the
    // feet mark.
    if (feetMark.position <= 0 || (inchMark.position >= 0 && inchMark.position - feetMark.position <= 1)) {
        feet = doubleValue(text);
    } else {
        const qsizetype inchStart = feetMark.position + feetMark.length;
        // Without an inch mark the inches run to the end of the text, so 5' 11 still reads 11
        // inches. The max keeps the length from going negative.
        const qsizetype inchEnd = inchMark.position >= 0 ? inchMark.position : text.size();
        const double inches = doubleValue(text.mid(inchStart, std::max<qsizetype>(0, inchEnd - inchStart)));
        // 5ʹ 11ʺ gives 5 plus 11/12 feet, which is then converted to metres.
        feet = doubleValue(text.left(feetMark.position)) + inches / 12.0;
    }
    return feet * kMetresPerFoot;
}

QVariant BodySizeValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    // Text goes through the parser. A plain number is read as centimetres or feet, following the
    // same body size option.
    if (tf::isString(value))
        return bodySizeForString(value.toString());
    if (!tf::respondsToDoubleValue(value))
        tf::raiseForValue(QStringLiteral("Value (%@) is not an NSString and does not respond to -doubleValue."), value);
    const double number = tf::doubleValue(value);
    return quantityPreferences().metricUnitsForBodySize() ? number / 100.0 : number * kMetresPerFoot;
}

// Speed

double SpeedValueTransformer::displayValue(double v) const
{
    if (m_usesNauticalUnits)
        return v * 3600.0 * kNauticalMilesPerKilometre / 1000.0;
    // 10 m/s times 3600 s/h, divided by 1000 m/km, gives 36 km/h.
    return quantityPreferences().metricUnitsForSpeed() ? v * 3600.0 / 1000.0 : v * 3600.0 * kMilesPerKilometre / 1000.0;
}

double SpeedValueTransformer::modelValue(double value) const
{
    if (m_usesNauticalUnits)
        return value * kKilometresPerNauticalMile * 1000.0 / 3600.0;
    return quantityPreferences().metricUnitsForSpeed() ? value * 1000.0 / 3600.0 : value * kKilometresPerMile * 1000.0 / 3600.0;
}

// Percent

double PercentValueTransformer::displayValue(double fraction) const
{
    if (m_isIntegerPercentage)
        return fraction;
    const double percent = fraction * 100.0;
    // With rounding, 0.856 becomes 85.6 and then 86. modelValue does not undo the rounding, so 86
    // goes back as 0.86.
    return m_roundToInt ? std::round(percent) : percent;
}

double PercentValueTransformer::modelValue(double percent) const
{
    return m_isIntegerPercentage ? percent : percent / 100.0;
}

// Weight and temperature

double WeightValueTransformer::displayValue(double kg) const
{
    return quantityPreferences().metricUnitsForWeight() ? kg : kg * kPoundsPerKilogram;
}

double WeightValueTransformer::modelValue(double value) const
{
    return quantityPreferences().metricUnitsForWeight() ? value : value / kPoundsPerKilogram;
}

double TemperatureValueTransformer::displayValue(double celsius) const
{
    // 20 °C shows as 68 °F.
    return quantityPreferences().metricUnitsForTemperature() ? celsius : celsius * 1.8 + 32.0;
}

double TemperatureValueTransformer::modelValue(double value) const
{
    return quantityPreferences().metricUnitsForTemperature() ? value : (value - 32.0) / 1.8;
}

// Cholesterol and blood sugar

CholesterolDensityValueTransformer::CholesterolDensityValueTransformer()
    : MillimolesValueTransformer(kCholesterolDensityMgPerMmol, [] { return quantityPreferences().metricUnitsForCholesterol(); })
{
}

// Triglycerides follow the cholesterol option but use their own mg per mmol factor.
CholesterolTriglycerideValueTransformer::CholesterolTriglycerideValueTransformer()
    : MillimolesValueTransformer(kTriglycerideMgPerMmol, [] { return quantityPreferences().metricUnitsForCholesterol(); })
{
}

// The option is read through a captureless lambda on each call, so changing it takes effect
// without rebuilding the transformer.
BloodSugarValueTransformer::BloodSugarValueTransformer()
    : MillimolesValueTransformer(kBloodSugarMgPerMmol, [] { return quantityPreferences().metricUnitsForBloodSugar(); })
{
}
