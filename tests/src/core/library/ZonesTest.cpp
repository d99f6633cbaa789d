/*
 * Tests of zone sets covering several behaviours: their default bounds per chart type in metric
 * and imperial units, how a value finds its zone, and how the number of zones and the top index
 * interact. They also cover heart-rate option conversions, the factors that turn bounds into chart
 * values, bound texts, palette colours and copies. Helpers list a set's upper bounds and names in
 * order. ScopedUnitOptions switches the shared unit options for one block and restores them
 * afterwards, because default sets made under different unit options hold different bounds.
 */
#include "AthleteTestSupport.h"
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"

#include <cmath>

namespace {

using Zones = TarvikDocumentZones;

QList<double> boundsOf(const Zones& zones)
{
    QList<double> bounds;
    for (const auto& zone : zones.items())
        bounds << zone->maxValue();
    return bounds;
}

QStringList namesOf(const Zones& zones)
{
    QStringList names;
    for (const auto& zone : zones.items())
        names << zone->name();
    return names;
}

// Distances and speeds metric or imperial while it lives.
class ScopedUnitOptions {
public:
    // Saves the current options before overwriting them, so the destructor can put them back when
    // the block ends.
    explicit ScopedUnitOptions(qint64 options) : m_saved(AppPreferences::sharedPreferences().unitOptions())
    {
        AppPreferences::sharedPreferences().setUnitOptions(options);
    }
    ~ScopedUnitOptions() { AppPreferences::sharedPreferences().setUnitOptions(m_saved); }

private:
    qint64 m_saved;
};

TEST(ZonesTest, LookupsOfTheDefaultSets)
{
    const auto heartRate = Zones::zonesForChartType(PVChartTypeHeartRate);
    // Bounds are inclusive: 0.60 is still zone 0 and 0.61 is zone 1. NaN falls into the top zone,
    // and a negative value into zone 0.
    const std::pair<double, qint64> heartRateCases[] = {{0.55, 0}, {0.60, 0}, {0.61, 1}, {0.97, 8}, {0.99, 9},
                                                        {NAN, 9},  {-1, 0}};
    for (const auto& [value, index] : heartRateCases)
        EXPECT_EQ(heartRate->zoneIndexOfValue(value), index) << value;
    EXPECT_EQ(heartRate->zoneOfValue(0.61), heartRate->items()[1]);

    const auto power = Zones::zonesForChartType(PVChartTypePower);
    // With top index 3, every value above the third bound stays in zone 3, and zone 4 is no longer
    // visible.
    power->setTopZoneIndex(3);
    EXPECT_EQ(power->zoneIndexOfValue(120), 2);
    EXPECT_EQ(power->zoneIndexOfValue(160), 3);
    EXPECT_EQ(power->zoneIndexOfValue(1000), 3);
    EXPECT_TRUE(power->zoneOfValue(1000)->topZone());
    EXPECT_FALSE(power->items()[4]->visible());

    const auto gradient = Zones::zonesForChartType(PVChartTypeGradient);
    // Gradient mirrors negative values, so -0.05 finds the same zone as 0.05.
    EXPECT_TRUE(gradient->mirrorNegativeValues());
    EXPECT_EQ(gradient->zoneIndexOfValue(-0.05), 2);
    EXPECT_EQ(gradient->zoneIndexOfValue(0.05), 2);
}

TEST(ZonesTest, DefaultSetsInBothUnitSystems)
{
    registerLibraryClasses();
    {
        ScopedUnitOptions metric(kMetricUnitOptions);
        const auto speed = Zones::zonesForChartType(PVChartTypeSpeed);
        // The default bounds depend on the unit options in force when the set is made, so the
        // metric and imperial sets hold different values.
        EXPECT_DOUBLE_EQ(speed->items()[0]->maxValue(), 5 / 3.6);
        EXPECT_DOUBLE_EQ(Zones::zonesForChartType(PVChartTypePace)->items()[9]->maxValue(), 480);
        EXPECT_EQ(Zones::zonesForChartType(PVChartTypeElevation)->items()[3]->maxValue(), 750);
        EXPECT_EQ(speed->valueUnit(), platform::localized(QStringLiteral("UNIT:km/h")));
    }
    {
        ScopedUnitOptions imperial(0);
        EXPECT_DOUBLE_EQ(Zones::zonesForChartType(PVChartTypeSpeed)->items()[0]->maxValue(), 3 * 0.44704);
        const auto pace = Zones::zonesForChartType(PVChartTypePace);
        EXPECT_NEAR(pace->items()[0]->maxValue(), 223.694, 0.001);
        EXPECT_NEAR(pace->items()[9]->maxValue(), 484.670, 0.001);
        EXPECT_DOUBLE_EQ(Zones::zonesForChartType(PVChartTypeElevation)->items()[0]->maxValue(), 500 * 0.304799999536704);
    }

    const auto pace = Zones::zonesForChartType(PVChartTypePace);
    // Pace names group several zones under one number, so ten zones share six names.
    const QList<int> paceNames{1, 2, 2, 2, 3, 3, 4, 4, 5, 6};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pace->items()[i]->name(), platform::localized(QStringLiteral("Zone %1").arg(paceNames[i])));
        EXPECT_EQ(pace->items()[i]->color(), QZColors::zoneColorWithIndex(9 - i)) << "the palette runs backwards";
        EXPECT_EQ(pace->items()[i]->index(), i);
    }
    const auto cadence = Zones::zonesForChartType(PVChartTypeCadence);
    EXPECT_EQ(namesOf(*cadence).last(), platform::localized(QStringLiteral("Zone 10")));
    EXPECT_EQ(cadence->items()[2]->color(), QZColors::zoneColorWithIndex(2));
    EXPECT_EQ(cadence->topZoneIndex(), 9);
    EXPECT_EQ(boundsOf(*cadence).mid(8), (QList<double>{220, 220})) << "the tenth repeats the ninth";
    // Cadence values are whole numbers with a minimum step of 1, and they are shown without a
    // transformer.
    EXPECT_TRUE(cadence->valueIsInteger());
    EXPECT_EQ(cadence->minimumDifference(), 1);
    EXPECT_FALSE(cadence->valueTransformer());
    EXPECT_TRUE(Zones::zonesForChartType(PVChartTypeElevation)->allowsNegativeValues());

    // Making a default set for temperature throws, while the holder simply answers null for that
    // type.
    EXPECT_THROW(Zones::zonesForChartType(PVChartTypeTemperature), platform::Exception);
    const auto holder = TarvikDocumentZonesPreferences();
    QList<int> types;
    for (const auto& zones : holder.zones())
        types << zones->type();
    // A holder builds one set for each of these chart types, and zonesForChartType returns the
    // holder's own set object.
    EXPECT_EQ(types, (QList<int>{0, 1, 4, 6, 7, 8, 10}));
    EXPECT_EQ(holder.zonesForChartType(PVChartTypePower), holder.zones()[5]);
    EXPECT_FALSE(holder.zonesForChartType(PVChartTypeTemperature));
}

TEST(ZonesTest, NumberOfZonesKeepsThreeToTheStoredOnesAndPushesBoundsApart)
{
    const auto zones = Zones::zonesForChartType(PVChartTypeCadence);
    ObservedValues numbers(*zones, QStringLiteral("numberOfZones"));
    // Two is raised to three, and twelve is lowered to ten, the number of stored zones. The
    // observer sees only these two results.
    zones->setNumberOfZones(2);
    EXPECT_EQ(zones->numberOfZones(), 3);
    zones->setNumberOfZones(12);
    EXPECT_EQ(zones->numberOfZones(), 10);
    EXPECT_EQ(numbers.values, (QVariantList{qint64(3), qint64(10)}));

    // With every bound at 1, growing to seven zones lifts each of the ten stored bounds to at
    // least the previous one plus the minimum difference of 1. That gives the bounds 1 to 10.
    for (const auto& zone : zones->items())
        zone->setMaxValue(1);
    zones->setTopZoneIndex(2);
    zones->setNumberOfZones(7);
    EXPECT_EQ(boundsOf(*zones), (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The top index follows the new count: seven zones give top index 6.
    EXPECT_EQ(zones->topZoneIndex(), 6);
    // Shrinking to four zones leaves the bounds as they are.
    zones->setNumberOfZones(4);
    EXPECT_EQ(boundsOf(*zones).last(), 10) << "shrinking changes no bound";
}

TEST(ZonesTest, HeartRateOptionConversions)
{
    // The factors below show this entry's resting rate as 50 and its maximum as 190.
    const auto maximum = entryOn(localDate(2024, 3, 1), {}, 50, 190);
    const auto zones = Zones::zonesForChartType(PVChartTypeHeartRate);
    PostedNotifications notifications(zones.get(), {kTarvikDocumentZonesWillChangeZonesOptionsNotificationName,
                                                    kTarvikDocumentZonesDidChangeZonesOptionsNotificationName});
    ObservedValues options(*zones, QStringLiteral("zonesOptions"));
    // Converting to the option already set does nothing and posts no notifications.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionPercentOfMaximum, maximum.get());
    EXPECT_TRUE(notifications.posted.isEmpty()) << "the current option posts nothing";

    zones->convertHeartrateZonesToOption(TarvikZonesOptionAbsolute, maximum.get());
    // Each default percentage times 190, for example 0.6 × 190 = 114. The tenth bound repeats the
    // ninth.
    const QList<double> absolute{114, 129, 141, 150, 160, 167, 173, 179, 184, 184};
    EXPECT_EQ(boundsOf(*zones), absolute);
    EXPECT_EQ(zones->zonesOptions(), TarvikZonesOptionAbsolute);
    EXPECT_TRUE(zones->valueIsInteger());
    EXPECT_EQ(notifications.posted, (QStringList{kTarvikDocumentZonesWillChangeZonesOptionsNotificationName,
                                                 kTarvikDocumentZonesDidChangeZonesOptionsNotificationName}));
    EXPECT_EQ(options.values, QVariantList{qint64(TarvikZonesOptionAbsolute)});

    // Going back to percent of maximum divides each absolute bound by 190, so 114 becomes 0.6.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionPercentOfMaximum, maximum.get());
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(zones->items()[i]->maxValue(), absolute[i] / 190) << i;
    EXPECT_DOUBLE_EQ(zones->items()[0]->maxValue(), 0.6);

    // Percent of reserve subtracts the resting rate and divides by the reserve 190 − 50 = 140, so
    // (114 − 50) / 140 ≈ 0.457. Converting back to absolute restores 114.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionPercentOfReserve, maximum.get());
    EXPECT_DOUBLE_EQ(zones->items()[0]->maxValue(), (114.0 - 50) / 140);
    zones->convertHeartrateZonesToOption(TarvikZonesOptionAbsolute, maximum.get());
    EXPECT_EQ(zones->items()[0]->maxValue(), 114);

    // Without a resting heart rate the new option's defaults replace whatever was there.
    const auto noResting = entryOn(localDate(2024, 3, 1), {}, 0, 190);
    // With a resting rate of 0, the bounds are replaced by the option's defaults instead of being
    // converted, so the first bound is 0.46.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionPercentOfReserve, noResting.get());
    EXPECT_EQ(boundsOf(*zones).first(), 0.46);
    // A null entry also brings in the absolute defaults, which differ from the converted 114, 129
    // and so on.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionAbsolute, nullptr);
    EXPECT_EQ(boundsOf(*zones), (QList<double>{115, 130, 140, 150, 160, 167, 173, 180, 185, 185}));

    // A factor of exactly 1 leaves the bounds as they are.
    const auto one = entryOn(localDate(2024, 3, 1), {}, 1, 2);
    // A resting rate of 1 and a maximum of 2 give a factor of 1, so the bounds stay at 115 and
    // only the option changes.
    zones->convertHeartrateZonesToOption(TarvikZonesOptionPercentOfReserve, one.get());
    EXPECT_EQ(boundsOf(*zones).first(), 115);
    EXPECT_EQ(zones->zonesOptions(), TarvikZonesOptionPercentOfReserve);

    const auto power = Zones::zonesForChartType(PVChartTypePower);
    // A power set ignores the call and keeps option 0.
    power->convertHeartrateZonesToOption(TarvikZonesOptionAbsolute, maximum.get());
    EXPECT_EQ(power->zonesOptions(), 0) << "only heart-rate sets convert";
}

TEST(ZonesTest, FactorsTurnBoundsIntoChartValues)
{
    const auto item = entryOn(localDate(2024, 3, 1), {}, 50, 190);
    const auto heartRate = Zones::zonesForChartType(PVChartTypeHeartRate);
    double constant = -1;
    // For percent of maximum the factor is the maximum, 190, and the constant is 0. This matches
    // the conversions above, where 0.6 × 190 + 0 = 114.
    EXPECT_EQ(heartRate->heartrateFactorWithHistoryItem(item.get(), &constant), 190);
    EXPECT_EQ(constant, 0);
    heartRate->setZonesOptions(TarvikZonesOptionPercentOfReserve);
    // For reserve the factor is 190 − 50 = 140, and the constant is the resting rate, 50.
    EXPECT_EQ(heartRate->heartrateFactorWithHistoryItem(item.get(), &constant), 140);
    EXPECT_EQ(constant, 50);
    heartRate->setZonesOptions(TarvikZonesOptionAbsolute);
    // Absolute bounds need factor 1 and constant 0.
    EXPECT_EQ(heartRate->heartrateFactorWithHistoryItem(item.get(), &constant), 1);
    EXPECT_EQ(constant, 0);
    constant = -1;
    // A set that is not heart rate returns 0 and does not write the constant.
    EXPECT_EQ(Zones::zonesForChartType(PVChartTypePower)->heartrateFactorWithHistoryItem(item.get(), &constant), 0);
    EXPECT_EQ(constant, -1) << "left alone";

    const auto athlete = std::make_shared<TarvikAthlete>();
    // The athlete's log holds the entry, dated the same day as the activity, so the activity-based
    // lookup finds it.
    athlete->undoableAddWeightHistoryItems({item});
    auto activity = std::make_shared<Activity>();
    activity->setDate(localDate(2024, 3, 1, 12));
    heartRate->setZonesOptions(TarvikZonesOptionPercentOfMaximum);
    constant = -1;
    EXPECT_EQ(heartRate->zonesValueFactorForActivity(*activity, athlete.get(), &constant), 190);
    EXPECT_EQ(constant, 0);
    EXPECT_EQ(Zones::zonesForChartType(PVChartTypeSpeed)->zonesValueFactorForActivity(*activity, athlete.get(), &constant),
              3.6);
    // Trimp uses the reserve, 140, and the HRmax-percent chart uses the maximum, 190.
    EXPECT_EQ(Zones(PVChartTypeTrimp).zonesValueFactorForActivity(*activity, athlete.get(), &constant), 140);
    EXPECT_EQ(Zones(PVChartTypeHeartRatePercentHRmax).zonesValueFactorForActivity(*activity, athlete.get(), &constant),
              190);
    // Without an athlete, or for cadence, the factor is 1.
    EXPECT_EQ(Zones(PVChartTypeTrimp).zonesValueFactorForActivity(*activity, nullptr, &constant), 1);
    EXPECT_EQ(heartRate->zonesValueFactorForActivity(*activity, nullptr, &constant), 1) << "no log item";
    EXPECT_EQ(Zones::zonesForChartType(PVChartTypeCadence)->zonesValueFactorForActivity(*activity, athlete.get(), &constant),
              1);
}

TEST(ZonesTest, TextsOfBounds)
{
    const auto heartRate = Zones::zonesForChartType(PVChartTypeHeartRate);
    // The texts are built from descriptionOfValue, so the expectations assemble them from it
    // instead of hard-coding formatted numbers.
    const QString first = heartRate->descriptionOfValue(0.6, 0);
    const QString second = heartRate->descriptionOfValue(0.68, 0);
    ASSERT_FALSE(first.isEmpty());
    // The first zone reads as at most its bound, a middle zone as the previous bound to its own,
    // and the top zone as above the previous zone's bound, 0.97.
    EXPECT_EQ(heartRate->valueBoundsDescriptionOfZoneAtIndex(0, 0),
              platform::localized(QStringLiteral("OPERATOR:<=")) + QStringLiteral(" ") + first);
    EXPECT_EQ(heartRate->valueBoundsDescriptionOfZoneAtIndex(1, 0), first + QStringLiteral(" - ") + second);
    EXPECT_EQ(heartRate->items()[9]->valueBoundsDescriptionWithOptions(0),
              platform::localized(QStringLiteral("OPERATOR:>")) + QStringLiteral(" ")
                  + heartRate->descriptionOfValue(0.97, 0));
    // The negative flag negates both ends and swaps their order.
    EXPECT_EQ(heartRate->valueBoundsDescriptionOfZoneAtIndex(1, TarvikZonesTextNegative),
              QStringLiteral("-%1 - -%2").arg(second, first));
    EXPECT_EQ(heartRate->items()[1]->valueDescription(), second);
    EXPECT_EQ(heartRate->items()[9]->operatorName(), platform::localized(QStringLiteral("OPERATOR:>")));

    const auto gradient = Zones::zonesForChartType(PVChartTypeGradient);
    // The first gradient zone starts from 0 instead of an operator.
    EXPECT_EQ(gradient->valueBoundsDescriptionOfZoneAtIndex(0, 0),
              QStringLiteral("0 - ") + gradient->descriptionOfValue(0.02, 0));

    const auto cadence = Zones::zonesForChartType(PVChartTypeCadence);
    EXPECT_EQ(cadence->descriptionOfValue(80, 0), QStringLiteral("80.0")) << "without transformer";
    EXPECT_EQ(cadence->valueUnit(), platform::localized(QStringLiteral("UNIT:rpm")));

    const auto speed = Zones::zonesForChartType(PVChartTypeSpeed);
    const QString land = speed->descriptionOfValue(10, 0);
    // The nautical flag gives a different speed text, but only for that call.
    const QString sea = speed->descriptionOfValue(10, TarvikZonesTextNautical);
    EXPECT_NE(land, sea);
    EXPECT_TRUE(std::dynamic_pointer_cast<SpeedValueTransformer>(speed->valueTransformer()));
    EXPECT_EQ(speed->descriptionOfValue(10, 0), land) << "the nautical flag is switched off again";

    heartRate->setZonesOptions(TarvikZonesOptionAbsolute);
    EXPECT_EQ(heartRate->valueUnit(), platform::localized(QStringLiteral("UNIT:bpm")));
    heartRate->setZonesOptions(TarvikZonesOptionPercentOfReserve);
    EXPECT_EQ(heartRate->valueUnit(), platform::localized(QStringLiteral("UNIT:% HRres")));
    // Indexes outside 0 to 9 give a null string.
    EXPECT_TRUE(heartRate->valueBoundsDescriptionOfZoneAtIndex(10, 0).isNull());
    EXPECT_TRUE(heartRate->valueBoundsDescriptionOfZoneAtIndex(-1, 0).isNull());
}

TEST(ZonesTest, ColoursSpreadOverThePalette)
{
    const auto zones = Zones::zonesForChartType(PVChartTypePower);
    zones->setTopZoneIndex(3);
    // With top index 3, the four zones in use spread over palette indexes 0 to 9 in steps of 9 / 3
    // = 3.
    zones->reassignZoneColors();
    EXPECT_EQ(zones->items()[0]->color(), QZColors::zoneColorWithIndex(0));
    EXPECT_EQ(zones->items()[1]->color(), QZColors::zoneColorWithIndex(3));
    EXPECT_EQ(zones->items()[2]->color(), QZColors::zoneColorWithIndex(6));
    EXPECT_EQ(zones->items()[3]->color(), QZColors::zoneColorWithIndex(9));
    EXPECT_EQ(zones->items()[4]->color(), QZColors::zoneColorWithIndex(4)) << "zones out of use keep theirs";
}

TEST(ZonesTest, CopyHasItsOwnZonesPointingBackToIt)
{
    const auto zones = Zones::zonesForChartType(PVChartTypeHeartRate);
    zones->setTopZoneIndex(5);
    zones->setZonesOptions(TarvikZonesOptionPercentOfReserve);
    // The copy takes the top index, the option and the bounds, but every zone is a new object
    // owned by the copy, with its own index.
    const auto copy = zones->copy();
    EXPECT_EQ(copy->topZoneIndex(), 5);
    EXPECT_EQ(copy->zonesOptions(), TarvikZonesOptionPercentOfReserve);
    EXPECT_EQ(boundsOf(*copy), boundsOf(*zones));
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(copy->items()[i], zones->items()[i]);
        EXPECT_EQ(copy->items()[i]->owner(), copy.get());
        EXPECT_EQ(copy->items()[i]->index(), i);
    }
    // The top flag follows the copied top index, 5.
    EXPECT_TRUE(copy->items()[5]->topZone());

    const TarvikDocumentZonesPreferences holder;
    // Copying a holder copies its zone sets as well, with equal bounds.
    const auto holderCopy = holder.copy();
    EXPECT_NE(holderCopy->zones().first(), holder.zones().first());
    EXPECT_EQ(boundsOf(*holderCopy->zones()[3]), boundsOf(*holder.zones()[3]));
}

} // namespace
