/*
 * Tests how the equipment store counts activities into and out of item counters (distance,
 * duration, ascent, descent and uses), when maintenance checks fire and schedule reminders, and
 * how a recount turns unexplained use into offsets. Each test builds items and checks through the
 * EquipmentTest fixture and makes most changes inside act. undo.undo() then reverts them one act
 * at a time, as the counter traces below show. Reminders are read back from reminders(), and the
 * delivery dates they carry come from the fixture's clock.
 */
#include "EquipmentTestSupport.h"

#include <limits>

namespace {

using Check = MaintenanceCheck;

class EquipmentCountingTest : public EquipmentTest {
protected:
    // Builds a check of the given type and value, sets the message only when one is given (so an
    // empty message leaves it unset), and adds it to the item through the store inside act so the
    // addition can be undone.
    Check::Ref addCheck(const Equipment::Ref& item, qint32 type, const QVariant& value,
                        const QString& message = QString())
    {
        const auto check = Check::maintenanceCheckWithType(type);
        check->setValue(value);
        if (!message.isEmpty())
            check->setMessage(message);
        act([&] { store->addMaintenanceCheck(check, item); });
        return check;
    }

    // Counts the activity into the items named by its own equipment ids, with the store's default
    // arguments. The count-outs below instead pass -1.0 and false.
    void countIn(const platform::Ref<Activity>& activity)
    {
        act([&] { store->takeNoteOfActivity(*activity, activity->equipmentIds()); });
    }
};

TEST_F(EquipmentCountingTest, CountingInAndOutKeepsCountersAtZeroOrAbove)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    // "GONE" matches no item; the test expects unknown ids to be skipped without disturbing the
    // count for the shoes.
    const auto run = equipmentActivity(10000.0, {shoes->uniqueId(), QStringLiteral("GONE")});
    run->setAscent(120.0);
    // The descent is stored negative but the counter is expected to read 110, so its magnitude is
    // what gets added.
    run->setDescent(-110.0);
    countIn(run);
    EXPECT_EQ(shoes->distance(), 10000.0);
    EXPECT_EQ(shoes->duration(), 3600.0);
    EXPECT_EQ(shoes->ascent(), 120.0);
    EXPECT_EQ(shoes->descent(), 110.0);
    EXPECT_EQ(shoes->usageCount(), 1);

    // An activity without a distance adds nothing to the distance counter but still adds one use.
    const auto indoor = equipmentActivity(std::nullopt, {shoes->uniqueId()}, std::nullopt);
    countIn(indoor);
    EXPECT_EQ(shoes->distance(), 10000.0) << "no distance adds none, but still one use";
    EXPECT_EQ(shoes->usageCount(), 2);
    const auto broken = equipmentActivity(std::numeric_limits<double>::quiet_NaN(), {shoes->uniqueId()});
    countIn(broken);
    EXPECT_EQ(shoes->distance(), 10000.0) << "not a number changes nothing";
    countIn(indoor);
    // A factor of -1.0 counts the activity out again. After these two count-outs the item is back
    // at 10000 m and two uses, the state that the undos at the end restore.
    act([&] { store->takeNoteOfActivity(*indoor, indoor->equipmentIds(), -1.0, false); });
    act([&] { store->takeNoteOfActivity(*broken, broken->equipmentIds(), -1.0, false); });

    const auto longer = equipmentActivity(25000.0, {shoes->uniqueId()});
    for (int i = 0; i < 3; ++i)
        act([&] { store->takeNoteOfActivity(*longer, longer->equipmentIds(), -1.0, false); });
    EXPECT_EQ(shoes->distance(), 0.0);
    EXPECT_EQ(shoes->usageCount(), 0);

    // Three undos revert the three count-outs of the longer activity, one act each.
    undo.undo();
    undo.undo();
    undo.undo();
    EXPECT_EQ(shoes->distance(), 10000.0);
    EXPECT_EQ(shoes->usageCount(), 2);
}

TEST_F(EquipmentCountingTest, UmbrellaItemsAreNeverCounted)
{
    const auto bike = addItem(QStringLiteral("Bike"), 5000.0);
    // Umbrella items are expected to keep their starting 5000 m and no uses through both a
    // count-in and a full recount.
    act([&] { bike->setIsUmbrellaItem(true); });
    const auto ride = equipmentActivity(40000.0, {bike->uniqueId()});
    countIn(ride);
    act([&] { store->resetCountersForAllItemsUsingAssignedActivitiesFrom({ride}); });
    EXPECT_EQ(bike->distance(), 5000.0);
    EXPECT_FALSE(bike->usageCount());
}

TEST_F(EquipmentCountingTest, TheFirstActivityFillsAMissingDateAndType)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    // The date is cleared so that the first counted activity has a missing date to fill.
    act([&] { shoes->setDate(std::nullopt); });
    const auto run = equipmentActivity(5000.0, {shoes->uniqueId()});
    run->setDate(platform::Date(700000000.0));
    run->setActivityTypeId(QStringLiteral("Running"));
    countIn(run);
    EXPECT_EQ(shoes->date(), platform::Date(700000000.0));
    EXPECT_EQ(shoes->activityTypeId(), QStringLiteral("Running"));

    const auto later = equipmentActivity(5000.0, {shoes->uniqueId()});
    later->setDate(platform::Date(800000000.0));
    later->setActivityTypeId(QStringLiteral("Hiking"));
    // Date and type are only filled while missing, so a later activity leaves the first activity's
    // values in place.
    countIn(later);
    EXPECT_EQ(shoes->date(), platform::Date(700000000.0));
    EXPECT_EQ(shoes->activityTypeId(), QStringLiteral("Running"));
}

TEST_F(EquipmentCountingTest, ACheckFiresOnceAtTheActivityThatMakesItDue)
{
    // The item starts at 499000 m against a check at 500000 m, so the next activity of 2000 m
    // (reaching 501000 m) crosses the threshold. The markup characters in the name are expected to
    // reach the reminder title unchanged.
    const auto shoes = addItem(QStringLiteral("Pegasus <Trail> & Road"), 499000.0);
    act([&] { shoes->setBrand(QStringLiteral("Nike")); });
    const auto check = addCheck(shoes, MaintenanceCheckTypeDistance, 500000.0, QStringLiteral("Replace the shoes"));
    act([&] { check->setSound(QStringLiteral("Glass")); });
    int announcements = 0;
    // Counts the notifications of hasFiredChecks: one when the check fires and one when it is
    // reset.
    auto observation = shoes->observe(QStringLiteral("hasFiredChecks"), platform::ObservingOptionNew,
                                      [&](const platform::KeyValueChange&) { ++announcements; });

    countIn(equipmentActivity(2000.0, {shoes->uniqueId()}));
    EXPECT_TRUE(check->fired());
    EXPECT_TRUE(shoes->hasFiredChecks());
    EXPECT_EQ(announcements, 1);
    const QList<platform::UserNotification> scheduled = reminders().scheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1);
    const platform::UserNotification& reminder = scheduled.first();
    // The reminder title is the item's name and brand joined with a comma and a space.
    EXPECT_EQ(reminder.title, QStringLiteral("Pegasus <Trail> & Road, Nike"));
    EXPECT_EQ(reminder.subtitle, QStringLiteral("Distance check is due"));
    EXPECT_EQ(reminder.informativeText, QStringLiteral("Replace the shoes"));
    EXPECT_EQ(reminder.soundName, QStringLiteral("Glass"));
    // The reminder is scheduled ten seconds after the fixture clock's current time.
    EXPECT_EQ(reminder.deliveryDate, clock.now().addingTimeInterval(10.0));
    EXPECT_EQ(reminder.userInfo, (QVariantMap{{kTarvikEquipmentUserNotificationDocumentIdKey, kTestDocumentId},
                                              {kTarvikEquipmentUserNotificationEquipmentIdKey, shoes->uniqueId()}}));

    // The second activity takes the item to 503000 m, but the check has fired already, so no
    // second reminder is scheduled.
    countIn(equipmentActivity(2000.0, {shoes->uniqueId()}));
    EXPECT_EQ(reminders().scheduledNotifications().size(), 1) << "fired already";

    // Resetting re-arms the check and clears the fired flag. This is announced as a second change
    // of hasFiredChecks.
    act([&] { shoes->resetMaintenanceChecks(); });
    EXPECT_FALSE(check->fired());
    EXPECT_EQ(announcements, 2);
    // At 503000 m the item was already past 500000 m before this activity, so the re-armed check
    // is not fired. A check fires only at the crossing.
    countIn(equipmentActivity(2000.0, {shoes->uniqueId()}));
    EXPECT_FALSE(check->fired()) << "due before this activity: not made due by it";

    // The two undos revert this count-in and the reset, which brings the fired flag back.
    undo.undo();
    undo.undo();
    EXPECT_TRUE(check->fired()) << "undo restores the fired flag";
}

TEST_F(EquipmentCountingTest, TwoChecksDueAtOneActivityFireInListOrder)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    // The uses check is reached by the first use, and the duration check by the activity's
    // duration (3600 s, as the first test's counter shows), which passes 3000 s.
    const auto uses = addCheck(shoes, MaintenanceCheckTypeUsages, qint64(1), QStringLiteral("first"));
    const auto hours = addCheck(shoes, MaintenanceCheckTypeDuration, 3000.0, QStringLiteral("second"));
    // A check without a value is expected never to fire, so only two reminders result.
    addCheck(shoes, MaintenanceCheckTypeDistance, QVariant(), QStringLiteral("no value"));
    countIn(equipmentActivity(1000.0, {shoes->uniqueId()}));
    EXPECT_TRUE(uses->fired());
    EXPECT_TRUE(hours->fired());
    const auto scheduled = reminders().scheduledNotifications();
    ASSERT_EQ(scheduled.size(), 2);
    EXPECT_EQ(scheduled[0].informativeText, QStringLiteral("first"));
    EXPECT_EQ(scheduled[1].informativeText, QStringLiteral("second"));
}

TEST_F(EquipmentCountingTest, AnExpiredDateFiresAtTheNextActivityOnce)
{
    const auto shoes = addItem(QStringLiteral("Shoes"));
    // The expiry date lies one day before the fixture clock's current time.
    const auto expiry =
        addCheck(shoes, MaintenanceCheckTypeExpiration, QVariant::fromValue(clock.now().addingTimeInterval(-86400.0)));
    // The true argument is passed alongside a -1.0 factor, and the test expects a count-out never
    // to fire a check, even one that is already due.
    act([&] { store->takeNoteOfActivity(*equipmentActivity(1000.0), {shoes->uniqueId()}, -1.0, true); });
    EXPECT_FALSE(expiry->fired()) << "counting out fires nothing";
    countIn(equipmentActivity(1000.0, {shoes->uniqueId()}));
    EXPECT_TRUE(expiry->fired());
    countIn(equipmentActivity(1000.0, {shoes->uniqueId()}));
    EXPECT_EQ(reminders().scheduledNotifications().size(), 1);

    // This expiry lies an hour in the future, so counting an activity now leaves it unfired.
    const auto later = addCheck(shoes, MaintenanceCheckTypeExpiration, QVariant::fromValue(clock.now().addingTimeInterval(3600.0)));
    countIn(equipmentActivity(1000.0, {shoes->uniqueId()}));
    EXPECT_FALSE(later->fired());
}

TEST_F(EquipmentCountingTest, MovingAnActivityCountsOutWithoutAndInWithFiring)
{
    const auto first = addItem(QStringLiteral("A"), 0.0);
    const auto second = addItem(QStringLiteral("B"), 0.0);
    const auto run = equipmentActivity(3000.0, {first->uniqueId()});
    countIn(run);
    // A uses check at 0 on the first item would be due at any count-in. It is added to show that
    // the count-out of the move leaves it unfired.
    const auto outCheck = addCheck(first, MaintenanceCheckTypeUsages, qint64(0));
    const auto inCheck = addCheck(second, MaintenanceCheckTypeUsages, qint64(1));
    act([&] {
        run->setEquipmentIds({second->uniqueId()});
        // The equipment ids are updated first, then the store is told the old and new lists. Items
        // only in the old list are counted out; items only in the new list are counted in, with
        // firing.
        store->takeNoteOfEquipmentChangeForActivity(*run, {first->uniqueId()}, {second->uniqueId()});
    });
    EXPECT_EQ(first->distance(), 0.0);
    EXPECT_EQ(first->usageCount(), 0);
    EXPECT_FALSE(outCheck->fired()) << "a count-out fires nothing";
    EXPECT_EQ(second->distance(), 3000.0);
    EXPECT_TRUE(inCheck->fired());

    // Ids in both lists are left alone, in any order.
    act([&] { store->takeNoteOfEquipmentChangeForActivity(*run, {second->uniqueId(), first->uniqueId()},
                                                          {first->uniqueId(), second->uniqueId()}); });
    EXPECT_EQ(second->usageCount(), 1);
}

TEST_F(EquipmentCountingTest, WithoutADocumentIdTheReminderCarriesNoUserInfo)
{
    // With the document id cleared, the reminder is still scheduled but its userInfo is empty.
    preferences->id.reset();
    const auto shoes = addItem(QStringLiteral("Shoes"));
    addCheck(shoes, MaintenanceCheckTypeUsages, qint64(1));
    countIn(equipmentActivity(1000.0, {shoes->uniqueId()}));
    ASSERT_EQ(reminders().scheduledNotifications().size(), 1);
    EXPECT_TRUE(reminders().scheduledNotifications().first().userInfo.isEmpty());
}

TEST_F(EquipmentCountingTest, ARecountKeepsUnexplainedUseAsAnOffset)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 100000.0);
    act([&] { shoes->setUsageCount(10); });
    // Only the first two activities belong to the shoes: 80000 m and two uses. The 99000 m
    // activity names another id and is ignored.
    const Equipment::ActivityList activities{equipmentActivity(50000.0, {shoes->uniqueId()}, std::nullopt),
                                             equipmentActivity(30000.0, {shoes->uniqueId()}, std::nullopt),
                                             equipmentActivity(99000.0, {QStringLiteral("OTHER")})};
    // Recount: 100000 m counted minus 80000 m explained gives an offset of 20000 m, and 10 uses
    // minus 2 gives 8. The counters themselves keep their values.
    act([&] { store->resetCountersForItems({shoes}, activities, nullptr); });
    EXPECT_EQ(shoes->distance(), 100000.0);
    EXPECT_EQ(shoes->initialDistance(), 20000.0);
    EXPECT_EQ(shoes->usageCount(), 10);
    EXPECT_EQ(shoes->initialUsageCount(), 8);
    EXPECT_FALSE(store->currentlyResettingEquipmentCounters());

    // A second recount over the same activities derives the same offset, so recounting twice
    // changes nothing.
    act([&] { store->resetCountersForItems({shoes}, activities, nullptr); });
    EXPECT_EQ(shoes->distance(), 100000.0);
    EXPECT_EQ(shoes->initialDistance(), 20000.0);

    // Fewer counted than the activities account for: the counter follows them.
    act([&] {
        shoes->setInitialDistance(std::nullopt);
        shoes->setDistance(60000.0);
    });
    // With the offset cleared and only 60000 m counted, the activities' 80000 m exceeds the
    // counter, and the counter is raised to 80000 m.
    act([&] { store->resetCountersForItems({shoes}, activities, nullptr); });
    EXPECT_EQ(shoes->distance(), 80000.0);
}

TEST_F(EquipmentCountingTest, SmallRecountDifferencesAndTheApplyDelegate)
{
    const auto shoes = addItem(QStringLiteral("Shoes"), 80000.005);
    const Equipment::ActivityList activities{equipmentActivity(80000.0, {shoes->uniqueId()}, std::nullopt)};
    act([&] { shoes->setUsageCount(1); });
    // 80000.005 m against 80000 m explained leaves a difference of 0.005 m, which is expected to
    // set no offset and leave the counter alone.
    act([&] { store->resetCountersForItems({shoes}, activities, nullptr); });
    EXPECT_EQ(shoes->distance(), 80000.005);
    EXPECT_FALSE(shoes->initialDistance());

    struct Recorder : EquipmentApplyDelegate {
        QStringList applied;
        void equipmentNeedsToApplyValue(Equipment&, const QVariant& value, const QString& key) override
        {
            applied << QStringLiteral("%1=%2").arg(key, value.toString());
        }
    } delegate;
    act([&] { shoes->setDistance(90000.0); });
    // This recount runs outside act and hands its result to the delegate. The 10000 m difference
    // arrives as one initialDistance value, and the item itself is not changed.
    store->resetCountersForItems({shoes}, activities, &delegate);
    EXPECT_EQ(delegate.applied, QStringList{QStringLiteral("initialDistance=10000")});
    EXPECT_EQ(shoes->distance(), 90000.0) << "the delegate applies, not the item";
}

} // namespace
