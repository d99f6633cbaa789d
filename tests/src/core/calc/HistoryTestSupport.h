#pragma once

// Activities with summary figures on given days, for the history, stress and calendar chart tests.

#include "CalcTestSupport.h"

#include "framework/common/DateAdditions.h"

#include <QDateTime>
#include <QTimeZone>

namespace tarvik::test {

// Noon of a day in the machine's zone, the zone of the history charts' calendar.
inline platform::Date localNoon(int year, int month, int day)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::systemTimeZone()));
}

inline platform::Date localMidnight(int year, int month, int day)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::systemTimeZone()));
}

inline qint64 wholeSeconds(platform::Date date)
{
    return qint64(date.timeIntervalSinceReferenceDate());
}

inline platform::Ref<Activity> activityWith(std::optional<platform::Date> date, const QString& typeId = {},
                                            double duration = 3600.0, double distance = 10000.0,
                                            double heartrate = 0.0, double stress = 0.0,
                                            const QStringList& equipment = {})
{
    auto activity = std::make_shared<Activity>();
    activity->setDate(date);
    if (!typeId.isEmpty())
        activity->setActivityTypeId(typeId);
    activity->setDuration(duration);
    activity->setDistance(distance);
    activity->setAverageSpeed(duration > 0.0 ? distance / duration : 0.0);
    activity->setAverageHeartrate(heartrate);
    activity->setTrainingStressLevel(stress);
    activity->setEquipmentIds(equipment);
    return activity;
}

// The process-wide first weekday of the history calendar while it lives.
class ScopedFirstWeekday {
public:
    explicit ScopedFirstWeekday(int weekday) : m_saved(customFirstWeekDay()) { setCustomFirstWeekDay(weekday); }
    ~ScopedFirstWeekday() { setCustomFirstWeekDay(m_saved); }

private:
    int m_saved;
};

} // namespace tarvik::test
