/*
 * Builds the region information shown for a clicked map coordinate. regionNamesAt looks the
 * coordinate up in the country index and localizes the city name when the index also knows its
 * division. trackRegionContextInfo stores the coordinate, the frame and those names under the
 * track manager's keys. trackRegionDisplayName joins city, division and country into the display
 * name, which becomes the status text unless the coordinate itself is asked for.
 */
#include "src/charts/TrackRegionContext.h"

#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCountryCode.h"
#include "framework/map/QZMapCountryDivision.h"
#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapTrackControllerDelegates.h"
#include "platform/core/Localization.h"
#include "src/charts/TrackViewManagementController.h"

std::optional<QString> trackRegionDisplayName(const std::optional<QString>& city,
                                              const std::optional<QString>& division,
                                              const QZMapCountryCode* country)
{
    if (!country)
        return std::nullopt;
    // The parts are joined with the localized sentence comma. A city without a division is
    // dropped, so a city with no division gives the country name alone.
    const QString separator = platform::localized(QStringLiteral("UI:OSX:Label:Region-Path:Sentence:,"));
    if (city && division)
        return *city + separator + *division + separator + country->localizedName();
    if (division)
        return *division + separator + country->localizedName();
    return country->localizedName();
}

namespace {
struct RegionNames {
    QString countryCode;
    std::optional<QString> division;
    std::optional<QString> city;
    std::optional<double> cityDistance;
};

std::optional<RegionNames> regionNamesAt(QZMapCountryIndex* index, const QZMapCoordinate& coordinate)
{
    if (!index)
        return std::nullopt;
    const std::optional<QZMapRegion> region = index->regionForCoordinate(coordinate);
    if (!region)
        return std::nullopt;
    // City and distance stay unset when the region has no city name, so the status text then
    // carries no distance.
    RegionNames names{region->countryCode, region->divisionName, std::nullopt, std::nullopt};
    if (region->cityName.isEmpty())
        return names;
    names.cityDistance = region->cityDistance;
    names.city = region->cityName;
    // The raw city name is the fallback. It is replaced by the localized name only when both the
    // division and the city are found in the index.
    if (const auto division = index->divisionInCountryWithCode(region->countryCode, region->divisionName))
        if (const auto city = division->cityNamed(region->cityName))
            names.city = division->localizedNameForCity(*city);
    return names;
}
} // namespace

QVariantMap trackRegionContextInfo(QZMapCountryIndex* index, const Ref<QZMapCoordinate>& coordinate,
                                   bool coordinateStatusText, const std::optional<QRectF>& windowFrame)
{
    QVariantMap info;
    if (!coordinate)
        return info;
    info.insert(kTrackViewManagementControllerCoordinateContextInfoKey, QVariant::fromValue(coordinate));
    if (windowFrame)
        info.insert(kTrackViewManagementControllerWindowFrameContextInfoKey, *windowFrame);

    std::optional<QString> displayName;
    std::optional<QString> distanceText;
    if (const std::optional<RegionNames> names = regionNamesAt(index, *coordinate)) {
        const QZMapCountryCodeRef country = QZMapCountryIndex::countryISOIndex().value(names->countryCode);
        // Stored as the ISO-3 code when the ISO index knows the country, else as the code the
        // region gave.
        info.insert(kTrackViewManagementControllerRegionCountryCodeContextInfoKey,
                    country ? country->ISO3Code() : names->countryCode);
        if (names->division)
            info.insert(kTrackViewManagementControllerRegionDivisionContextInfoKey, *names->division);
        if (names->city)
            info.insert(kTrackViewManagementControllerRegionCityContextInfoKey, *names->city);
        displayName = trackRegionDisplayName(names->city, names->division, country.get());
        if (displayName)
            info.insert(kTrackViewManagementControllerRegionDisplayNameContextInfoKey, *displayName);
        if (names->cityDistance)
            distanceText = DistanceDisplayValueTransformer().transformedValue(*names->cityDistance).toString();
    }

    std::optional<QString> statusText;
    // With coordinateStatusText the status is the coordinate to six decimals. Otherwise it is
    // "name (distance)" when both exist, else the name alone. With no name, no status key is
    // written.
    if (coordinateStatusText)
        statusText = platform::localizedFormat(QStringLiteral("Lat %.6f; Lon: %.6f"), coordinate->latitude(),
                                               coordinate->longitude());
    else if (displayName && distanceText)
        statusText = platform::stringWithFormat(QStringLiteral("%@ (%@)"), *displayName, *distanceText);
    else
        statusText = displayName;
    if (statusText)
        info.insert(kTrackViewManagementControllerRegionStatusTextContextInfoKey, *statusText);
    return info;
}
