#pragma once

#include "framework/calendar/QZCalendarPreferences.h"
#include "platform/core/Object.h"

// The base of the calendar's controller and units: the preferences they share.
class QZCalendarObject : public platform::Object {
public:
    explicit QZCalendarObject(QZCalendarPreferencesRef preferences) : m_preferences(std::move(preferences)) {}
    const QZCalendarPreferencesRef& preferences() const { return m_preferences; }

private:
    QZCalendarPreferencesRef m_preferences;
};
