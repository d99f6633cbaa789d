#pragma once

// Helpers of the formatted-metrics and status tests: a document with the built-in
// activity types, the locale and the process time zone per case, and texts written
// with "_" where the display puts a hair space.

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "platform/core/Date.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace tarvik::test {

class TypesDocument : public ActivityDocument {
public:
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();

    ActivityTrackLoader* trackCoordinator() override { return nullptr; }
    const ActivityEquipmentStore* equipment() const override { return nullptr; }
    TarvikAthlete* athlete() const override { return nullptr; }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString&) const override { return false; }
    const ActivityTypeDirectory* activityTypes() const override { return types->activityTypeDirectory(); }

    // An activity of a built-in type ("Running", "Swimming", "Sailing") that reads this document's types.
    platform::Ref<Activity> activityOfType(const QString& typeId)
    {
        auto activity = std::make_shared<Activity>();
        activity->setTarvikData(this);
        activity->setActivityTypeId(typeId);
        return activity;
    }
};

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// The process runs in the named zone while it lives.
class ScopedProcessTimeZone {
public:
    explicit ScopedProcessTimeZone(const QByteArray& zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedProcessTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had;
};

inline platform::Date utcDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// "_" stands for the hair space between a value and its unit.
inline QString hair(const char* text)
{
    return QString::fromUtf8(text).replace(u'_', QChar(0x200A));
}

} // namespace tarvik::test
