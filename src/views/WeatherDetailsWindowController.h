#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Date.h"
#include "src/core/model/Activity.h"

#include <memory>
#include <optional>

class AppPreferences;
class QZMapCoordinate;
class WeatherDetailsViewController;

// The weather popover: an activity's record to edit (looked up when empty), or the current
// weather at a map point, read-only, in a fresh record that is stored nowhere.
class WeatherDetailsWindowController : public QZShapeWindowController {
public:
    WeatherDetailsWindowController(AppPreferences& preferences, const platform::Ref<Activity>& activity,
                                   platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());
    WeatherDetailsWindowController(AppPreferences& preferences, const std::shared_ptr<QZMapCoordinate>& coordinate,
                                   const std::optional<QString>& location, platform::Window* parentWindow = nullptr,
                                   const QRectF& anchorFrame = QRectF());

    WeatherDetailsViewController* weatherViewController() const;

    // Empty for a missing or invalid coordinate.
    static std::optional<QString> formattedCoordinate(const QZMapCoordinate* coordinate);
    // The date in the medium style without time; empty without a date.
    static std::optional<QString> formatActivityDate(const Activity& activity);
    // "Conditions on <date> in <place>": the region path, else the start coordinate, else
    // "Location unknown".
    static QString headingForActivity(const Activity& activity);
    static QString headingForLocation(const std::optional<QString>& location);
};
