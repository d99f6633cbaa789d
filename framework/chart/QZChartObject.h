#pragma once

#include "platform/core/Object.h"

#include <memory>

class QZChartPreferences;

// The base of a chart's working objects (areas, axes, display controllers, drawers, marker
// controllers): each holds the one preferences object of its chart view and reads it as it works.
class QZChartObject : public platform::Object {
public:
    explicit QZChartObject(std::shared_ptr<QZChartPreferences> preferences) : m_preferences(std::move(preferences)) {}
    const std::shared_ptr<QZChartPreferences>& preferences() const { return m_preferences; }

private:
    std::shared_ptr<QZChartPreferences> m_preferences;
};
