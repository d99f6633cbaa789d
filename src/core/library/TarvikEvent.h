#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <optional>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// One dated calendar entry of the user. Every archived property is observable (the
// events list records undo from that); timeOfDay changes with date. Main thread.
class TarvikEvent : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikEvent>;

    explicit TarvikEvent(platform::Date date = platform::Date());
    static Ref initWithDate(platform::Date date) { return std::make_shared<TarvikEvent>(date); }

    const std::optional<QString>& name() const { return m_name; }
    void setName(const std::optional<QString>& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    const std::optional<QString>& location() const { return m_location; }
    void setLocation(const std::optional<QString>& location)
    {
        setAndNotify(m_location, location, QStringLiteral("location"));
    }
    platform::Date date() const { return m_date; }
    void setDate(platform::Date date) { setAndNotify(m_date, date, QStringLiteral("date")); }
    // Plain-text notes.
    const std::optional<QString>& notes() const { return m_notes; }
    void setNotes(const std::optional<QString>& notes) { setAndNotify(m_notes, notes, QStringLiteral("notes")); }
    bool allDay() const { return m_allDay; }
    void setAllDay(bool value) { setAndNotify(m_allDay, value, QStringLiteral("allDay")); }
    // Length in seconds.
    std::optional<double> duration() const { return m_duration; }
    void setDuration(std::optional<double> value) { setAndNotify(m_duration, value, QStringLiteral("duration")); }
    // The same instant as date; setting it keeps the calendar day of date (in the user's
    // calendar) and takes the hour and minute of the given time, seconds 0.
    platform::Date timeOfDay() const { return m_date; }
    void setTimeOfDay(platform::Date time);

    // Archive class "TarvikEvent", secure keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikEvent"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    std::optional<QString> m_name;
    std::optional<QString> m_location;
    platform::Date m_date;
    std::optional<QString> m_notes;
    bool m_allDay = false;
    std::optional<double> m_duration;
};
