// Counting activities into an item's usage counters, the recount from the assigned
// activities, and the maintenance checks that the counters make due.
#include "src/core/library/Equipment.h"

#include "src/core/model/Activity.h"

#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/ValueTransformer.h"
#include "platform/ui/UserNotificationCenter.h"

#include <cmath>

namespace {

// These key-value coding names must match both the counter properties and the keys of Counters,
// since every counter change reads and writes through them.
const QString kDistance = QStringLiteral("distance");
const QString kDuration = QStringLiteral("duration");
const QString kUsageCount = QStringLiteral("usageCount");
const QString kAscent = QStringLiteral("ascent");
const QString kDescent = QStringLiteral("descent");
// Used only for the will and did announcements around firing and re-arming; no stored field backs
// it.
const QString kHasFiredChecks = QStringLiteral("hasFiredChecks");
// Seconds between scheduling a reminder and its delivery.
constexpr double kReminderDelay = 10.0;
// Recounts leave differences below this alone (rounding of stored sums).
constexpr double kRecountTolerance = 0.01;

bool isNumber(const QVariant& value)
{
    return platform::transformer::isNumber(value);
}

// An absent amount becomes an invalid QVariant, which changeCounterValueForKey rejects, so an
// activity without a distance leaves the distance counter as it is.
QVariant optionalNumber(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// Four amounts come from the activity and the usage count moves by one. For example, distance 1000
// with a 250 m activity counted out (direction -1) gives 750, and counting out a further 900 m
// clamps it to 0.
void Equipment::takeNoteOfActivity(const Activity& activity, double direction)
{
    if (m_isUmbrellaItem)
        return;
    // Only counting in fills the in-use date and the activity type, and only when the item has
    // none, so counting out never clears them.
    if (direction > 0.0) {
        if (!m_date && activity.date())
            setDate(activity.date());
        const std::optional<QString>& typeId = activity.activityTypeId();
        // An empty type id is skipped, so the item's type is never filled with an empty string.
        if (typeId && !typeId->isEmpty() && !m_activityTypeId)
            setActivityTypeId(typeId);
    }
    changeCounterValueForKey(kDuration, optionalNumber(activity.duration()), direction, true);
    changeCounterValueForKey(kDistance, optionalNumber(activity.distance()), direction, true);
    changeCounterValueForKey(kAscent, optionalNumber(activity.ascent()), direction, true);
    changeCounterValueForKey(kDescent, optionalNumber(activity.descent()), direction, true);
    changeCounterValueForKey(kUsageCount, QVariant(qint64(1)), direction, false);
}

// The amount's sign is dropped with fabs and direction supplies it: current 5, value -3, direction
// -1 gives 2. An absent current value reads as 0.
void Equipment::changeCounterValueForKey(const QString& key, const QVariant& value, double direction, bool isDouble)
{
    if (!isNumber(value) || value.toDouble() == 0.0 || std::isnan(value.toDouble()))
        return;
    const QVariant current = valueForKey(key);
    if (isDouble) {
        double total = std::fabs(value.toDouble()) * direction + current.toDouble();
        // Written as !(total >= 0) so a NaN total is also turned into 0.
        if (!(total >= 0.0))
            total = 0.0;
        setValueForKey(total, key);
    } else {
        // The integer amount passes through a double and is truncated back after the direction is
        // applied.
        const qint64 total = current.toLongLong() + qint64(std::fabs(double(value.toLongLong())) * direction);
        setValueForKey(std::max<qint64>(total, 0), key);
    }
}

void Equipment::applyCounterDelta(double delta, const QString& key)
{
    // The usage count is truncated to an integer and the others stay doubles. For example, 3 uses
    // with a delta of -5 gives max(-2, 0) = 0.
    const double total = std::max(valueForKey(key).toDouble() + delta, 0.0);
    if (key == kUsageCount)
        setValueForKey(qint64(total), key);
    else
        setValueForKey(total, key);
}

// ---- recount ----

void Equipment::resetCountersUsingAssignedActivitiesFrom(const ActivityList& activities,
                                                         EquipmentApplyDelegate* delegate)
{
    // Counters start at the offsets, then each activity whose equipment ids contain this item's id
    // adds once; the result is compared with the stored totals in applyCounters.
    Counters counters;
    presetCounters(counters);
    for (const platform::Ref<Activity>& activity : activities)
        if (activity->equipmentIds().contains(m_uniqueId))
            increaseCounters(counters, *activity);
    applyCounters(counters, delegate);
}

void Equipment::presetCounters(Counters& counters) const
{
    increaseCounterWithKey(kDistance, counters, m_initialDistance.value_or(0.0));
    increaseCounterWithKey(kDuration, counters, m_initialDuration.value_or(0.0));
    increaseCounterWithKey(kUsageCount, counters, m_initialUsageCount.value_or(0));
    increaseCounterWithKey(kAscent, counters, m_initialAscent.value_or(0.0));
    increaseCounterWithKey(kDescent, counters, m_initialDescent.value_or(0.0));
}

void Equipment::increaseCounters(Counters& counters, const Activity& activity) const
{
    increaseCounterWithKey(kDistance, counters, activity.distance().value_or(0.0));
    increaseCounterWithKey(kDuration, counters, activity.duration().value_or(0.0));
    increaseCounterWithKey(kUsageCount, counters, qint64(1));
    increaseCounterWithKey(kAscent, counters, activity.ascent().value_or(0.0));
    // Descent is added as a magnitude, so an activity holding a negative descent still raises it.
    increaseCounterWithKey(kDescent, counters, std::fabs(activity.descent().value_or(0.0)));
}

void Equipment::increaseCounterWithKey(const QString& key, Counters& counters, double value)
{
    // Zero and NaN are skipped, so a key that never gets a nonzero amount stays out of the map and
    // later reads as 0.
    if (value == 0.0 || std::isnan(value))
        return;
    counters.insert(key, counters.value(key).toDouble() + value);
}

void Equipment::increaseCounterWithKey(const QString& key, Counters& counters, qint64 value)
{
    if (value == 0)
        return;
    counters.insert(key, counters.value(key).toLongLong() + value);
}

void Equipment::applyCounters(const Counters& counters, EquipmentApplyDelegate* delegate)
{
    // Each counter is settled on its own against its own offset, so one counter's outcome never
    // affects another's.
    applyValueInCounters(counters, kDistance, QStringLiteral("initialDistance"), delegate);
    applyValueInCounters(counters, kDuration, QStringLiteral("initialDuration"), delegate);
    applyValueInCounters(counters, kUsageCount, QStringLiteral("initialUsageCount"), delegate);
    applyValueInCounters(counters, kAscent, QStringLiteral("initialAscent"), delegate);
    applyValueInCounters(counters, kDescent, QStringLiteral("initialDescent"), delegate);
}

void Equipment::applyValueInCounters(const Counters& counters, const QString& key, const QString& initialValueKey,
                                     EquipmentApplyDelegate* delegate)
{
    // Example: current 1200, recounted 1000 and no offset give a difference of 200, so
    // initialDistance becomes 200 and the total stays 1200. With an offset, or with a current
    // value below the recount, the counter takes the recounted value. The new offset is truncated,
    // so 200.7 becomes 200. A key missing from the recount reads as 0.
    const QVariant recounted = counters.value(key);
    const QVariant current = valueForKey(key);
    const bool hasOffset = valueForKey(initialValueKey).isValid();
    const double difference = current.toDouble() - recounted.toDouble();
    if (std::fabs(difference) < kRecountTolerance)
        return;
    if (hasOffset || difference < 0.0)
        applyValue(recounted, key, delegate);
    else
        // More than the activities account for: use before tracking, kept as an offset.
        applyValue(qint64(std::trunc(difference)), initialValueKey, delegate);
}

void Equipment::applyValue(const QVariant& value, const QString& key, EquipmentApplyDelegate* delegate)
{
    // With a delegate the item is left untouched and the delegate gets the value and key; without
    // one the value is set through key-value coding.
    if (delegate)
        delegate->equipmentNeedsToApplyValue(*this, value, key);
    else
        setValueForKey(value, key);
}

// ---- maintenance checks ----

bool Equipment::maintenanceCheckSatisfiesFiringCriteria(const MaintenanceCheck& check) const
{
    // Number checks fire once the counter reaches the threshold, so distance 5000 against a check
    // of 5000 fires. Absent counters read as 0. An expiry check fires only when now is strictly
    // after its date.
    const QVariant& value = check.value();
    const bool isDate = value.metaType() == QMetaType::fromType<platform::Date>();
    if (!value.isValid())
        return false;
    switch (check.type()) {
    case MaintenanceCheckTypeDistance:
        return isNumber(value) && m_distance.value_or(0.0) >= value.toDouble();
    case MaintenanceCheckTypeDuration:
        return isNumber(value) && m_duration.value_or(0.0) >= value.toDouble();
    case MaintenanceCheckTypeUsages:
        return isNumber(value) && m_usageCount.value_or(0) >= value.toLongLong();
    case MaintenanceCheckTypeExpiration:
        return isDate && platform::Clock::current().now() > value.value<platform::Date>();
    default:
        return false;
    }
}

std::optional<Equipment::CheckList> Equipment::maintenanceChecksSatisfyingFiringCriteria() const
{
    CheckList due;
    for (const MaintenanceCheck::Ref& check : m_maintenanceChecks)
        if (!check->fired() && maintenanceCheckSatisfiesFiringCriteria(*check))
            due.append(check);
    // Checks that have already fired are skipped; an empty result comes back as nullopt, so
    // callers test for presence rather than emptiness.
    return due.isEmpty() ? std::nullopt : std::optional(due);
}

void Equipment::fireMaintenanceChecks(const CheckList& checks, const std::optional<QString>& documentId)
{
    // One will/did pair wraps the whole loop, so observers see a single change however many checks
    // fire; each check is marked fired before its reminder is posted.
    willChangeValueForKey(kHasFiredChecks);
    for (const MaintenanceCheck::Ref& check : checks) {
        check->setFired(true);
        postUserNotificationForMaintenanceCheck(*check, documentId);
    }
    didChangeValueForKey(kHasFiredChecks);
}

void Equipment::postUserNotificationForMaintenanceCheck(const MaintenanceCheck& check,
                                                        const std::optional<QString>& documentId) const
{
    platform::UserNotification reminder;
    reminder.title = nameAndBrand().value_or(QString());
    reminder.subtitle = platform::localizedFormat(QStringLiteral("UI:Equipment:Warnings:%@"),
                                                  TarvikLocalizedMaintenanceCheckTypeName(check.type()).value_or(QString()));
    reminder.informativeText = check.message().value_or(QString());
    reminder.soundName = check.sound().value_or(QString());
    reminder.contentImage = picture();
    // The document and item ids are added only with a document id; without one the reminder
    // carries nothing that leads back to the item.
    if (documentId)
        reminder.userInfo = {{kTarvikEquipmentUserNotificationDocumentIdKey, *documentId},
                             {kTarvikEquipmentUserNotificationEquipmentIdKey, m_uniqueId}};
    // Uses the platform clock, the same one that the expiry check reads.
    reminder.deliveryDate = platform::Clock::current().now().addingTimeInterval(kReminderDelay);
    platform::UserNotificationCenter::defaultUserNotificationCenter().scheduleNotification(std::move(reminder));
}

void Equipment::resetMaintenanceChecks()
{
    // Every check of the item is considered, not a given subset; only those that have fired are
    // re-armed, inside one announced change.
    willChangeValueForKey(kHasFiredChecks);
    for (const MaintenanceCheck::Ref& check : m_maintenanceChecks)
        if (check->fired())
            check->setFired(false);
    didChangeValueForKey(kHasFiredChecks);
}
