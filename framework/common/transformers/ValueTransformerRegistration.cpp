#include "framework/common/transformers/ValueTransformerRegistration.h"

#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/common/transformers/DateValueTransformers.h"
#include "framework/common/transformers/LeftRightBalanceValueTransformer.h"
#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"
#include "framework/common/transformers/ZoneValueTransformers.h"

#define TARVIK_REGISTER(Class) platform::ValueTransformer::registerClass<Class>(QStringLiteral(#Class))

void registerCommonValueTransformers()
{
    TimeIntervalValueTransformer::registerCodingClasses();
    // Quantities
    TARVIK_REGISTER(TimeIntervalValueTransformer);
    TARVIK_REGISTER(VerboseCompactTimeIntervalValueTransformer);
    TARVIK_REGISTER(PaceValueTransformer);
    TARVIK_REGISTER(SwimPaceValueTransformer);
    TARVIK_REGISTER(DistanceValueTransformer);
    TARVIK_REGISTER(SmallDistanceValueTransformer);
    TARVIK_REGISTER(BodySizeValueTransformer);
    TARVIK_REGISTER(SpeedValueTransformer);
    TARVIK_REGISTER(PercentValueTransformer);
    TARVIK_REGISTER(GradientValueTransformer);
    TARVIK_REGISTER(RoundingPercentValueTransformer);
    TARVIK_REGISTER(CoordinateValueTransformer);
    TARVIK_REGISTER(ClassicCoordinateValueTransformer);
    TARVIK_REGISTER(WeightValueTransformer);
    TARVIK_REGISTER(TemperatureValueTransformer);
    TARVIK_REGISTER(EnergyValueTransformer);
    TARVIK_REGISTER(CholesterolDensityValueTransformer);
    TARVIK_REGISTER(CholesterolTriglycerideValueTransformer);
    TARVIK_REGISTER(BloodSugarValueTransformer);
    TARVIK_REGISTER(TarvikLeftRightBalanceValueTransformer);
    TARVIK_REGISTER(FriendlyTimeOfDayValueTransformer);
    TARVIK_REGISTER(DayOfWeekValueTransformer);
    // Display texts
    TARVIK_REGISTER(DistanceDisplayValueTransformer);
    TARVIK_REGISTER(SpeedDisplayValueTransformer);
    TARVIK_REGISTER(PaceDisplayValueTransformer);
    TARVIK_REGISTER(GradientDisplayValueTransformer);
    TARVIK_REGISTER(SmallDistanceDisplayValueTransformer);
    TARVIK_REGISTER(RoundingPercentDisplayValueTransformer);
    TARVIK_REGISTER(RoundingIntegerPercentDisplayValueTransformer);
    TARVIK_REGISTER(IntegerPercentageDisplayValueTransformer);
    TARVIK_REGISTER(EnergyDisplayValueTransformer);
    TARVIK_REGISTER(WeightDisplayValueTransformer);
    TARVIK_REGISTER(TemperatureDisplayValueTransformer);
    TARVIK_REGISTER(CholesterolDensityDisplayValueTransformer);
    TARVIK_REGISTER(CholesterolTriglycerideDisplayValueTransformer);
    TARVIK_REGISTER(BloodSugarDisplayValueTransformer);
    TARVIK_REGISTER(BodySizeDisplayValueTransformer);
    TARVIK_REGISTER(TimeIntervalDisplayValueTransformer);
    TARVIK_REGISTER(TarvikLeftRightBalanceDisplayValueTransformer);
    TARVIK_REGISTER(HeartrateDisplayAbsoluteValueTransformer);
    TARVIK_REGISTER(CadenceDisplayValueTransformer);
    TARVIK_REGISTER(PowerDisplayValueTransformer);
    TARVIK_REGISTER(CaloriesDisplayValueTransformer);
    TARVIK_REGISTER(UnitlessIntegerValueTransformer);
    TARVIK_REGISTER(UnitlessDoubleValueTransformer);
    TARVIK_REGISTER(VO2MaxDisplayValueTransformer);
    TARVIK_REGISTER(BloodPressureDisplayValueTransformer);
    TARVIK_REGISTER(SleepHoursDisplayValueTransformer);
    TARVIK_REGISTER(AgeYearsDisplayValueTransformer);
    TARVIK_REGISTER(SkinfoldDisplayValueTransformer);
    TARVIK_REGISTER(WindAngleDisplayValueTransformer);
    TARVIK_REGISTER(CurrencyDisplayValueTransformer);
    TARVIK_REGISTER(TarvikMilliUnitsUnitlessDisplayValueTransformer);
    TARVIK_REGISTER(TimezoneDisplayValueTransformer);
    TARVIK_REGISTER(HemoglobinA1CDisplayValueTransformer);
    // Zones
    TARVIK_REGISTER(ZonesSpeedValueTransformer);
    TARVIK_REGISTER(ZonesPaceValueTransformer);
    TARVIK_REGISTER(ZonesGradientValueTransformer);
    TARVIK_REGISTER(ZonesElevationValueTransformer);
    TARVIK_REGISTER(ZonesHeartratePercentValueTransformer);
    TARVIK_REGISTER(ZonesHeartrateAbsoluteValueTransformer);
}
