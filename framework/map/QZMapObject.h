#pragma once

#include <memory>

class QZMapPreferences;

// The base of a map's working objects: each holds the one preferences object of its map view.
class QZMapObject {
public:
    explicit QZMapObject(std::shared_ptr<QZMapPreferences> preferences) : m_preferences(std::move(preferences)) {}
    virtual ~QZMapObject() = default;

    const std::shared_ptr<QZMapPreferences>& preferences() const { return m_preferences; }

private:
    std::shared_ptr<QZMapPreferences> m_preferences;
};
