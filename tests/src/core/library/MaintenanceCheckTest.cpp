/*
 * Tests maintenance checks against an equipment item: the default value each type gets, the
 * thresholds at which a check is due, how value texts are read and shown under the distance unit
 * preference, the type names, and a round trip through an archived equipment store. Each test
 * builds checks with maintenanceCheckWithType and asks the fixture's item whether they are due.
 * The fixture's clock is what "now" means for dates, so advancing it moves expiration checks past
 * their date.
 */
#include "EquipmentTestSupport.h"

namespace {

using Check = MaintenanceCheck;

class MaintenanceCheckTest : public EquipmentTest {
protected:
    // The item, not the check, decides whether a check is due, so a test sets the item's usage
    // count, duration or distance before asking.
    bool due(const Check& check) const { return item->maintenanceCheckSatisfiesFiringCriteria(check); }

    // A fresh item for each test; checks are added to it only in the archive test, yet it answers
    // for any check it is given.
    Equipment::Ref item = std::make_shared<Equipment>();
};

TEST_F(MaintenanceCheckTest, SetTypeGivesEachTypeItsDefaultAndReArms)
{
    const auto distance = Check::maintenanceCheckWithType(MaintenanceCheckTypeDistance);
    EXPECT_EQ(distance->value(), QVariant(0.0));
    EXPECT_TRUE(due(*distance)) << "0 m is reached at once";

    const auto check = Check::maintenanceCheckWithType(MaintenanceCheckTypeDistance);
    check->setFired(true);
    // Both observers write into one list, so its order shows the steps of setType: the value is
    // first cleared (the empty entry), then set to the new type's default of 18000 s, and only
    // then is fired cleared.
    QStringList steps;
    auto observation = check->observe(QStringLiteral("value"), platform::ObservingOptionNew,
                                      [&](const platform::KeyValueChange& c) { steps << c.newValue.toString(); });
    auto fired = check->observe(QStringLiteral("fired"), platform::ObservingOptionNew,
                                [&](const platform::KeyValueChange& c) { steps << QStringLiteral("fired %1").arg(c.newValue.toBool()); });
    check->setType(MaintenanceCheckTypeDuration);
    EXPECT_EQ(steps, (QStringList{QString(), QStringLiteral("18000"), QStringLiteral("fired 0")}));
    EXPECT_EQ(check->value().toDouble(), 18000.0);
    check->setType(MaintenanceCheckTypeUsages);
    EXPECT_EQ(check->value(), QVariant(qint64(10)));
    check->setType(MaintenanceCheckTypeExpiration);
    EXPECT_EQ(check->value().value<platform::Date>(), clock.now());
    // A type number outside the known ones gets no default value at all.
    check->setType(7);
    EXPECT_FALSE(check->value().isValid());
    EXPECT_FALSE(due(*check)) << "an unknown type is never due";
}

TEST_F(MaintenanceCheckTest, DueRulesAtTheirThresholds)
{
    const auto uses = Check::maintenanceCheckWithType(MaintenanceCheckTypeUsages);
    // The usage default is 10, and the count reaches it at 10 but not at 9, so equality counts as
    // due.
    item->setUsageCount(9);
    EXPECT_FALSE(due(*uses));
    item->setUsageCount(10);
    EXPECT_TRUE(due(*uses));

    const auto duration = Check::maintenanceCheckWithType(MaintenanceCheckTypeDuration);
    // The same holds for duration: 18000 s is due, while 17999 s is not.
    item->setDuration(17999.0);
    EXPECT_FALSE(due(*duration));
    item->setDuration(18000.0);
    EXPECT_TRUE(due(*duration));

    // An expiration check defaults to now, and it becomes due only once the clock has moved past
    // that date, here after one second.
    const auto expiration = Check::maintenanceCheckWithType(MaintenanceCheckTypeExpiration);
    EXPECT_FALSE(due(*expiration)) << "a date equal to now has not passed";
    clock.advance(1.0);
    EXPECT_TRUE(due(*expiration));

    // A check built without a type has no value, so even a huge distance on the item leaves it not
    // due.
    const auto empty = std::make_shared<Check>();
    item->setDistance(1e9);
    EXPECT_FALSE(due(*empty)) << "no value, never due";
}

TEST_F(MaintenanceCheckTest, ValueTextsGoBothWaysThroughTheUnits)
{
    // Kilometres hold until the end of the test, so typed distances are read and shown in km while
    // the check keeps metres: "500" becomes 500000.
    ScopedDistanceUnits kilometres(true);
    const auto distance = Check::maintenanceCheckWithType(MaintenanceCheckTypeDistance);
    // Setting the value text re-arms a fired check, just as setType does.
    distance->setFired(true);
    distance->setValueStr(QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(distance->value().toDouble(), 500000.0);
    EXPECT_FALSE(distance->fired());
    EXPECT_EQ(distance->valueStr(), QStringLiteral("500"));
    EXPECT_EQ(distance->valueUnit(), platform::localized(QStringLiteral("UNIT:km")));

    const auto duration = Check::maintenanceCheckWithType(MaintenanceCheckTypeDuration);
    // The text shown for the five-hour default is kept and later read back to the same 18000 s,
    // which shows that formatting and parsing agree.
    const QString shown = duration->valueStr().value_or(QString());
    duration->setValueStr(QStringLiteral("1:00:00"));
    EXPECT_DOUBLE_EQ(duration->value().toDouble(), 3600.0);
    duration->setValueStr(shown);
    EXPECT_DOUBLE_EQ(duration->value().toDouble(), 18000.0);
    EXPECT_EQ(duration->valueUnit(), QStringLiteral("d:h:m:s"));

    const auto uses = Check::maintenanceCheckWithType(MaintenanceCheckTypeUsages);
    // Leading blanks and trailing words are ignored when a usage count is read, and the text shown
    // afterwards is the bare number.
    uses->setValueStr(QStringLiteral(" 25 times"));
    EXPECT_EQ(uses->value().toLongLong(), 25);
    EXPECT_EQ(uses->valueStr(), QStringLiteral("25"));
    EXPECT_EQ(uses->valueUnit(), QStringLiteral("times"));
    // Each numeric type drops its value on text it cannot read, rather than keeping the old value.
    for (const auto& check : {distance, duration, uses}) {
        check->setValueStr(QStringLiteral("soon"));
        EXPECT_FALSE(check->value().isValid()) << "text that does not parse leaves no value";
    }

    // An expiration's text is a day with no unit. Reading it back gives the start of that day,
    // which lies within the 24 hours before now.
    const auto expiration = Check::maintenanceCheckWithType(MaintenanceCheckTypeExpiration);
    const QString today = expiration->valueStr().value_or(QString());
    EXPECT_FALSE(today.isEmpty());
    EXPECT_FALSE(expiration->valueUnit());
    expiration->setValueStr(today);
    const platform::Date parsed = expiration->value().value<platform::Date>();
    EXPECT_LE(parsed, clock.now()) << "the start of the day shown";
    EXPECT_GT(parsed, clock.now().addingTimeInterval(-86400.0));
    // Unreadable date text clears the value, and with no value the check stays not due even a year
    // later.
    expiration->setValueStr(QStringLiteral("not a date"));
    EXPECT_FALSE(expiration->value().isValid());
    clock.advance(86400.0 * 365);
    EXPECT_FALSE(due(*expiration));
}

TEST_F(MaintenanceCheckTest, TypeNamesAndArchive)
{
    EXPECT_EQ(TarvikLocalizedMaintenanceCheckTypeName(MaintenanceCheckTypeDistance), QStringLiteral("Distance"));
    EXPECT_EQ(TarvikLocalizedMaintenanceCheckTypeName(MaintenanceCheckTypeExpiration), QStringLiteral("Date"));
    EXPECT_FALSE(TarvikLocalizedMaintenanceCheckTypeName(4));

    // The expiration check carries fired, a message and a sound, so the archive covers each of
    // them; the usage check keeps its defaults and has no sound.
    const auto expiration = Check::maintenanceCheckWithType(MaintenanceCheckTypeExpiration);
    expiration->setFired(true);
    expiration->setMessage(QStringLiteral("Renew the insurance"));
    expiration->setSound(QStringLiteral("bell"));
    const auto uses = Check::maintenanceCheckWithType(MaintenanceCheckTypeUsages);
    item->undoableAddMaintenanceCheck(expiration);
    item->undoableAddMaintenanceCheck(uses);
    // The item enters the store through act, and it is the store that is archived and read back.
    act([&] { store->addEquipment(item); });

    const auto read = equipmentFromArchive(archivedEquipment(store));
    ASSERT_TRUE(read);
    const auto checks = read->items().first()->maintenanceChecks();
    ASSERT_EQ(checks.size(), 2);
    // Read checks point back to the item they were read with, and they keep the order in which
    // they were added.
    EXPECT_EQ(checks[0]->owner(), read->items().first().get());
    EXPECT_EQ(checks[0]->type(), MaintenanceCheckTypeExpiration);
    EXPECT_TRUE(checks[0]->fired());
    EXPECT_EQ(checks[0]->value().value<platform::Date>(), clock.now());
    EXPECT_EQ(checks[0]->message(), QStringLiteral("Renew the insurance"));
    EXPECT_EQ(checks[0]->sound(), QStringLiteral("bell"));
    EXPECT_EQ(checks[1]->value().toLongLong(), 10);
    EXPECT_FALSE(checks[1]->sound());
}

} // namespace
