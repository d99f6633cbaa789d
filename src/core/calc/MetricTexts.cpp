/*
 * Turns measured values into localised display strings, using the format keys declared in
 * MetricTexts.h and the unit preferences of the app.
 */
#include "src/core/calc/MetricTexts.h"

#include "src/core/model/TrackPointNumber.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "platform/core/Localization.h"

namespace metrictexts {

qint64 wholeNumber(std::optional<double> value)
{
    // An absent value becomes 0.0 before conversion, so it gives 0 like NaN does.
    return TrackPointNumber::toInteger(value.value_or(0.0));
}

QString smallDistanceText(double metres)
{
    // The value is converted to the preferred small unit by the transformer, and it is paired with
    // that same unit's name, so number and unit agree.
    return platform::localizedFormat(kSmallDistanceFormat, SmallDistanceValueTransformer().displayValue(metres),
                                     AppPreferences::sharedPreferences().smallDistanceUnitName());
}

QString caloriesText(qint64 calories)
{
    return platform::localizedFormat(kCaloriesFormat, calories);
}

QString twoValues(const QString& first, const QString& second)
{
    return platform::localizedFormat(QStringLiteral("METR-TWOVAL:%@\\U200A/\\U200A%@"), first, second);
}

} // namespace metrictexts
