/*
 * Registers each common transformer class under its own class name so it can be created by name.
 * Archivable classes also get a decoder, so keyed archives can rebuild them. Each archivable class
 * is paired with the name of its superclass, which builds the hierarchy the archive uses, and
 * top-level classes hang under the generic object class. In this listing every superclass is
 * registered before its subclasses. registerCommonValueTransformers must run before any of these
 * classes is looked up by name or unarchived.
 */
#include "framework/common/transformers/ValueTransformerRegistration.h"

#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/common/transformers/DateValueTransformers.h"
#include "framework/common/transformers/LeftRightBalanceValueTransformer.h"
#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"
#include "framework/common/transformers/ZoneValueTransformers.h"

#include "platform/archive/CodedValue.h"
#include "platform/archive/KeyedUnarchiver.h"

namespace {

// Interface files may also hold archived transformers of these classes.
template <class T>
void registerArchivable(const QString& className, const QString& superclass)
{
    // Both registries get the same name, so a name found in an archive also resolves as a
    // transformer.
    platform::ValueTransformer::registerClass<T>(className);
    // The decoder default-constructs T and then reads the archived flags. For example, the long
    // and compact flags set by VerboseCompactTimeIntervalValueTransformer's constructor are
    // overwritten by the decoded values, while SwimPaceValueTransformer's swim-units setting is
    // not archived and so keeps its constructor value.
    platform::registerCodingClass<T>(className, superclass, [](platform::KeyedUnarchiver& coder) {
        auto transformer = std::make_shared<T>();
        transformer->decodeWithCoder(coder);
        return transformer;
    });
}

} // namespace

// The name is the stringized class identifier, so renaming a class changes its registry key.
// Lookups and archives that use the old name would then no longer resolve.
#define TARVIK_REGISTER(Class) platform::ValueTransformer::registerClass<Class>(QStringLiteral(#Class))
// The same stringized naming applies here, and the superclass is passed through unchanged.
#define TARVIK_REGISTER_ARCHIVABLE(Class, Superclass) registerArchivable<Class>(QStringLiteral(#Class), Superclass)

void registerCommonValueTransformers()
{
    // Classes registered under this name have no transformer superclass in the archive hierarchy.
    const QString root = platform::ArchiveClass::Object;
    // Archivable families, each class under its superclass
    TARVIK_REGISTER_ARCHIVABLE(TimeIntervalValueTransformer, root);
    // Superclass names are plain strings and must match the registered class names exactly, since
    // nothing here checks them.
    TARVIK_REGISTER_ARCHIVABLE(VerboseCompactTimeIntervalValueTransformer, QStringLiteral("TimeIntervalValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(PaceValueTransformer, QStringLiteral("TimeIntervalValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(SwimPaceValueTransformer, QStringLiteral("PaceValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(PaceDisplayValueTransformer, QStringLiteral("PaceValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(TimeIntervalDisplayValueTransformer, QStringLiteral("TimeIntervalValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(ZonesPaceValueTransformer, QStringLiteral("TimeIntervalValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(PercentValueTransformer, root);
    TARVIK_REGISTER_ARCHIVABLE(GradientValueTransformer, QStringLiteral("PercentValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(RoundingPercentValueTransformer, QStringLiteral("PercentValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(GradientDisplayValueTransformer, QStringLiteral("GradientValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(RoundingPercentDisplayValueTransformer, QStringLiteral("RoundingPercentValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(RoundingIntegerPercentDisplayValueTransformer,
                               QStringLiteral("RoundingPercentDisplayValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(IntegerPercentageDisplayValueTransformer,
                               QStringLiteral("RoundingPercentDisplayValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(ZonesGradientValueTransformer, QStringLiteral("GradientDisplayValueTransformer"));
    TARVIK_REGISTER_ARCHIVABLE(ZonesHeartratePercentValueTransformer,
                               QStringLiteral("RoundingPercentDisplayValueTransformer"));
    // Quantities
    TARVIK_REGISTER(DistanceValueTransformer);
    TARVIK_REGISTER(SmallDistanceValueTransformer);
    TARVIK_REGISTER(BodySizeValueTransformer);
    TARVIK_REGISTER(SpeedValueTransformer);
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
    TARVIK_REGISTER(SmallDistanceDisplayValueTransformer);
    TARVIK_REGISTER(EnergyDisplayValueTransformer);
    TARVIK_REGISTER(WeightDisplayValueTransformer);
    TARVIK_REGISTER(TemperatureDisplayValueTransformer);
    TARVIK_REGISTER(CholesterolDensityDisplayValueTransformer);
    TARVIK_REGISTER(CholesterolTriglycerideDisplayValueTransformer);
    TARVIK_REGISTER(BloodSugarDisplayValueTransformer);
    TARVIK_REGISTER(BodySizeDisplayValueTransformer);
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
    TARVIK_REGISTER(ZonesElevationValueTransformer);
    TARVIK_REGISTER(ZonesHeartrateAbsoluteValueTransformer);
}
