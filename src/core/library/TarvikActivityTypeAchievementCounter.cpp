/*
 * Keeps running totals for one activity type: how many activities there are, and their summed
 * distance and duration, with absent values added as zero. The totals grow in two ways. count adds
 * to them in place. counterByAddingActivity returns a new counter and leaves the receiver
 * unchanged, so a held counter can be swapped out whole. resetCounterWithActivities rebuilds the
 * totals from a list of ids looked up in a document. The three totals are read-only properties in
 * the key table and are archived under the same three keys that decode reads back.
 */
#include "src/core/library/TarvikActivityTypeAchievementCounter.h"

#include "src/core/model/Activity.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Format.h"

#include <mutex>

using Counter = TarvikActivityTypeAchievementCounter;

namespace {

// These keys are shared by the key table, encodeWithCoder and decode, so renaming one changes both
// the observable property name and the archive format.
const QString kNumberOfActivitiesKey = QStringLiteral("numberOfActivities");
const QString kSumDistanceKey = QStringLiteral("sumDistance");
const QString kSumDurationKey = QStringLiteral("sumDuration");

} // namespace

const platform::KeyTable& Counter::staticKeyTable()
{
    static const platform::KeyTable table = platform::KeyTableBuilder<Counter>(&Object::staticKeyTable())
                                                .readOnly(kNumberOfActivitiesKey, &Counter::numberOfActivities)
                                                .readOnly(kSumDistanceKey, &Counter::sumDistance)
                                                .readOnly(kSumDurationKey, &Counter::sumDuration)
                                                .build();
    return table;
}

Counter::TarvikActivityTypeAchievementCounter(qint64 numberOfActivities, double sumDistance, double sumDuration)
    : m_numberOfActivities(numberOfActivities), m_sumDistance(sumDistance), m_sumDuration(sumDuration)
{
}

platform::Ref<Counter> Counter::counterWithActivity(const Activity& activity)
{
    auto counter = std::make_shared<Counter>();
    counter->count(activity);
    return counter;
}

platform::Ref<Counter> Counter::counterByAddingActivity(const Activity& activity) const
{
    platform::Ref<Counter> counter = copy();
    counter->count(activity);
    return counter;
}

void Counter::count(const Activity& activity)
{
    m_numberOfActivities += 1;
    // value_or(0.0) means an activity without a distance or duration still raises the count but
    // leaves the sums as they were; e.g. one activity of 3000 m and one with no distance give a
    // count of 2 and a distance of 3000.
    m_sumDistance += activity.distance().value_or(0.0);
    m_sumDuration += activity.duration().value_or(0.0);
}

void Counter::resetCounterWithActivities(const QStringList& activityIds, const ActivityDocument& data)
{
    // The count takes every id given, found or not, while the sums below only take activities the
    // document returns; three ids with one unknown give a count of 3 but the sums of two.
    m_numberOfActivities = activityIds.size();
    m_sumDistance = 0.0;
    m_sumDuration = 0.0;
    for (const QString& activityId : activityIds) {
        if (const std::shared_ptr<Activity> activity = data.activityWithId(activityId)) {
            m_sumDistance += activity->distance().value_or(0.0);
            m_sumDuration += activity->duration().value_or(0.0);
        }
    }
}

platform::Ref<Counter> Counter::copy() const
{
    return std::make_shared<Counter>(m_numberOfActivities, m_sumDistance, m_sumDuration);
}

QString Counter::debugDescription() const
{
    const QString base = platform::stringWithFormat(QStringLiteral("<%@: 0x%llx>"), codingClassName(),
                                                    quintptr(static_cast<const void*>(this)));
    // Duration is stored in seconds and shown in hours, e.g. 7200 prints as "dur: 2h"; distance is
    // shown in metres with no decimals.
    return platform::stringWithFormat(QStringLiteral("%@ { num: %ld; dist: %.0fm; dur: %.0fh }"), base,
                                      m_numberOfActivities, m_sumDistance, m_sumDuration / 3600.0);
}

void Counter::registerCoding()
{
    static std::once_flag once;
    // call_once lets every caller register without checking first, and the class is registered a
    // single time even when several threads call at once.
    std::call_once(once, [] {
        platform::registerCodingClass<Counter>(QStringLiteral("TarvikActivityTypeAchievementCounter"),
                                               platform::ArchiveClass::Object, &Counter::decode);
    });
}

void Counter::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_numberOfActivities, kNumberOfActivitiesKey);
    coder.encodeDouble(m_sumDistance, kSumDistanceKey);
    coder.encodeDouble(m_sumDuration, kSumDurationKey);
}

platform::Ref<Counter> Counter::decode(platform::KeyedUnarchiver& coder)
{
    return std::make_shared<Counter>(coder.decodeInteger(kNumberOfActivitiesKey), coder.decodeDouble(kSumDistanceKey),
                                     coder.decodeDouble(kSumDurationKey));
}
