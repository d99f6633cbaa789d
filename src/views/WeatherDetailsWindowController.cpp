/*
 * Builds the weather popover either for an activity or for a place at the present moment, choosing
 * the arguments passed to WeatherDetailsViewController. An activity passes its own record, start
 * location, date and nautical setting, and is editable. A place gets a fresh empty record, the
 * current time and no nautical units, and is read-only. The static helpers compose the heading
 * from the region path, the coordinate or a fallback, plus the date when one exists.
 */
#include "src/views/WeatherDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "framework/map/QZMapCoordinate.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/WeatherDetailsViewController.h"

#include <cmath>

using namespace platform;

namespace {

std::shared_ptr<QZMapCoordinate> startCoordinateOf(const Activity& activity)
{
    const std::optional<GeoCoordinate> start = activity.startLocation();
    // Null when the activity has no start location; the details view then never looks up weather
    // and hides refetch.
    return start ? std::make_shared<QZMapCoordinate>(start->latitude(), start->longitude()) : nullptr;
}

bool activityTypeUsesNauticalUnits(const Activity& activity)
{
    // Returns false unless the data is TarvikData with a type store, the activity has a type id,
    // and that id resolves to a type.
    const auto* data = dynamic_cast<const TarvikData*>(activity.tarvikData());
    if (!data || !data->activityTypeStore() || !activity.activityTypeId())
        return false;
    const auto type = data->activityTypeStore()->activityTypeForId(*activity.activityTypeId());
    return type && type->usesNauticalUnits();
}

} // namespace

WeatherDetailsWindowController::WeatherDetailsWindowController(AppPreferences& preferences, const Ref<Activity>& activity,
                                                               Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // readonly is false, so activity weather can be edited.
    setViewController(std::make_unique<WeatherDetailsViewController>(
        preferences, activity->weatherData(), startCoordinateOf(*activity), activity->date(), headingForActivity(*activity),
        false, activityTypeUsesNauticalUnits(*activity)));
}

WeatherDetailsWindowController::WeatherDetailsWindowController(AppPreferences& preferences,
                                                               const std::shared_ptr<QZMapCoordinate>& coordinate,
                                                               const std::optional<QString>& location, Window* parentWindow,
                                                               const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The empty record makes viewDidLoad look up conditions for now at this coordinate; the view
    // is read-only.
    setViewController(std::make_unique<WeatherDetailsViewController>(
        preferences, std::make_shared<TarvikWeatherData>(), coordinate, Clock::current().now(), headingForLocation(location), true, false));
}

WeatherDetailsViewController* WeatherDetailsWindowController::weatherViewController() const
{
    // The cast relies on both constructors installing a WeatherDetailsViewController.
    return static_cast<WeatherDetailsViewController*>(viewController());
}

std::optional<QString> WeatherDetailsWindowController::formattedCoordinate(const QZMapCoordinate* coordinate)
{
    if (!coordinate)
        return std::nullopt;
    const double latitude = coordinate->latitude(), longitude = coordinate->longitude();
    // Rejects NaN, infinities and out-of-range values; for example, latitude 91 yields no text.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90.0 || std::abs(longitude) > 180.0)
        return std::nullopt;
    return CoordinateValueTransformer().stringForCoordinate(latitude, longitude);
}

std::optional<QString> WeatherDetailsWindowController::formatActivityDate(const Activity& activity)
{
    if (!activity.date())
        return std::nullopt;
    DateFormatter formatter;
    formatter.setDateStyle(DateFormatter::DateStyle::Medium);
    // Date only, with no time of day.
    formatter.setTimeStyle(DateFormatter::DateStyle::None);
    return formatter.stringFromDate(*activity.date());
}

QString WeatherDetailsWindowController::headingForActivity(const Activity& activity)
{
    std::optional<QString> place = activity.regionPathWithSeparator(localized(QStringLiteral("UI:OSX:Label:Region-Path:Sentence:,")),
                                                                    true, false, false, true, true);
    // An empty region path counts as missing. The fallbacks go from region path to coordinate text
    // to the unknown-location string, so place is always set below.
    if (!place || place->isEmpty())
        place = formattedCoordinate(startCoordinateOf(activity).get());
    if (!place)
        place = localized(QStringLiteral("GRP:Location unknown"));
    // The date is mentioned only when the activity has one.
    if (const std::optional<QString> date = formatActivityDate(activity))
        return localizedFormat(QStringLiteral("UI:Weather:Label:Conditions on %@ in %@"), *date, *place);
    return localizedFormat(QStringLiteral("UI:Weather:Label:Conditions in %@"), *place);
}

QString WeatherDetailsWindowController::headingForLocation(const std::optional<QString>& location)
{
    // A missing or empty location gives an empty heading.
    if (!location || location->isEmpty())
        return QString();
    return localizedFormat(QStringLiteral("UI:Weather:Label:Current Conditions in %@"), *location);
}
