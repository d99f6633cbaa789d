#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QStringList>

class Activity;
class ActivityDocument;

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// Totals of a set of activities of one type (their number, distance in metres and
// duration in seconds), from which the type's achievements are derived.
class TarvikActivityTypeAchievementCounter : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    TarvikActivityTypeAchievementCounter() = default;
    TarvikActivityTypeAchievementCounter(qint64 numberOfActivities, double sumDistance, double sumDuration);

    // 1, the activity's distance and duration (absent numbers count as 0).
    static platform::Ref<TarvikActivityTypeAchievementCounter> counterWithActivity(const Activity& activity);
    // A new counter of these totals plus the activity; the receiver is unchanged.
    platform::Ref<TarvikActivityTypeAchievementCounter> counterByAddingActivity(const Activity& activity) const;
    // Adds the activity to the receiver.
    void count(const Activity& activity);
    // The number of ids, and the sums of the activities the document finds for them.
    void resetCounterWithActivities(const QStringList& activityIds, const ActivityDocument& data);

    platform::Ref<TarvikActivityTypeAchievementCounter> copy() const;
    QString debugDescription() const;

    qint64 numberOfActivities() const { return m_numberOfActivities; }
    double sumDistance() const { return m_sumDistance; }
    double sumDuration() const { return m_sumDuration; }

    // Archive class "TarvikActivityTypeAchievementCounter"; missing keys read as 0.
    static void registerCoding();
    static platform::Ref<TarvikActivityTypeAchievementCounter> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikActivityTypeAchievementCounter"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    qint64 m_numberOfActivities = 0;
    double m_sumDistance = 0.0;
    double m_sumDuration = 0.0;
};
